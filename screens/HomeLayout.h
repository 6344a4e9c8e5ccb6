#pragma once

#include <optional>

#include "engine/core/Rect.h"
#include "engine/core/Vector2.h"

namespace vestrel {

// The panels the home state can show instead of its lobby, in the order that
// decides which one wins when several flags are set at once.
enum class HomePanel { SpotPicker, CoursePicker, Squad, Settings, IdleEconomy, Ota, None };

struct HomePanelFlags {
    bool spotPicker = false, coursePicker = false, squad = false, settings = false, idleEconomy = false, ota = false;
};

HomePanel FirstOpenHomePanel(const HomePanelFlags& flags);

// A safe area with no room in it (a zero-size window, a platform that has not
// reported yet) would give negative widths to every rectangle below it.
Rect UsableSafeArea(const Rect& safe, float screenW, float screenH);

// Where the lobby's chrome stands, in virtual GUI units.
struct HomeLayout {
    float inset = 0, top = 0, left = 0;
    bool landscape = false;
    float ribbonWidth = 0;
    float dockY = 0, ribbonY = 0;
    // The idle supply pill, or nothing when the header is too narrow for it.
    std::optional<Rect> supplyPill;
    // The channel chevrons' top edge; nothing when the room between the
    // header and the ribbon is too short to hold them without covering it.
    std::optional<float> chevronY;

    Rect FullLookButton() const { return {left, top, 48, 48}; }
    Rect SettingsButton() const { return {left + 58, top, 48, 48}; }
    Rect DecorateButton() const { return {left + 116, top, 48, 48}; }
    Rect Ribbon() const { return {left, ribbonY, ribbonWidth, 36}; }
    Rect IdolsButton() const { return {left, dockY, 58, 56}; }
    Rect WorldTourButton() const { return {left + 66, dockY, ribbonWidth - 66, 56}; }
};

// The inset of all home chrome from the safe area's edges.
float HomeChromeInset(const Rect& safe);
constexpr float HomeHeaderButtonSize = 48;
// The header's right button slot.
Rect HomeHeaderRightButton(const Rect& safe);
// A block of width x height right-aligned with the header's right button, 8 below it.
Rect HomeMetaDockRect(const Rect& safe, float width, float height);

// The glass dock of four cells under the header's right corner: two columns
// of two in landscape, one column of four in portrait.
struct HomeDockLayout {
    bool landscape = false;
    Rect dock;
    float pad = 5, cellW = 98, gap = 5, cellH = 32;
    Rect Cell(int idx) const;
};
HomeDockLayout LayOutHomeDock(const Rect& safe);

// The course ribbon's pieces inside its rect; the cheer bar gives way to the
// flame from a clear streak of 2.
struct HomeRibbonLayout {
    Rect difficultyDot, title, crowns, tierIcon, cheerBar;
    std::optional<Rect> flame;
};
HomeRibbonLayout LayOutHomeRibbon(const Rect& rect, int clearStreak);

// Slot 0..2's dot along a button's bottom edge.
Rect SquadDotRect(const Rect& button, int slot);

// headerRight: the header's right button, whose row the supply pill shares.
HomeLayout LayOutHome(float screenW, float screenH, const Rect& safe, const Rect& headerRight);

// The home camera's lens and reach for one frame.
struct HomeLensInput {
    float aspect = 1;
    bool fullLook = false;
    bool squadFrame = false;  // the idol hub shows the whole squad
    bool hubOpen = false;
    int members = 1;
    float zoomScale = 1;
};

struct HomeLens {
    float fieldOfView = 32;
    float distance = 0;
    float height = 0;  // how far above the idol's feet the camera aims
    bool landscape = false;
};

HomeLens HomeLensFor(const HomeLensInput& in);

// The user's orbit of the home camera after a drag in virtual units; yaw
// wraps within -180..180, pitch stops at its bounds.
constexpr float HomeOrbitMinPitch = -8;
constexpr float HomeOrbitMaxPitch = 38;
constexpr float HomeFlickSeconds = 0.28f;
Vector2 OrbitHomeAngles(float yaw, float pitch, float deltaX, float deltaY);

// A press becomes an orbit once it strays more than this far, in virtual units.
constexpr float HomeOrbitSlop = 8;
bool PressBecomesOrbit(Vector2 press, Vector2 pointer, float scale);

enum class HomeRelease { None, NextChannel, PreviousChannel, EndOrbit, Tap };

// What a release on the stage means; travel in virtual units.
HomeRelease ClassifyHomeRelease(Vector2 travel, float seconds, bool orbiting, bool canFlick);

}  // namespace vestrel
