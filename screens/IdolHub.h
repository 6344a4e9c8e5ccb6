#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "engine/core/Color.h"
#include "engine/core/Rect.h"
#include "engine/core/Vector2.h"
#include "screens/DirectorActions.h"
#include "screens/Overlay.h"

namespace vestrel {

struct DirectorContext;
class ItemsOverlay;

// The idol hub: its frame and tabs, the squad page with the formation slots
// and the runner shelf (IdolHub.cpp), and the Profile, Gear and Photo tabs
// (IdolHub.Profile, .Gear, .Photo).
class IdolHub : public Overlay {
public:
    enum class ShelfGesture { None = 0, Press = 1, Scroll = 2, Carry = 3 };
    static constexpr Color ShelfGold{1.0f, 0.79f, 0.49f, 1.0f};
    static constexpr float CardGap = 8;

    IdolHub(DirectorContext& ctx, ItemsOverlay& items) : ctx(ctx), items(items) {}

    struct State {
        IdolHubTab idolHubTab = IdolHubTab::Squad;
        int idolHubPerformer = 0;
        // The formation slot the shelf fills next, -1 for the first free one.
        int editingSlot = -1;
        float shelfOffset = 0;
        bool hubPhotoSwiping = false;
        float hubPhotoDragX = 0, hubPhotoSlideOffset = 0;
        std::array<Rect, 3> formationSlots{};
        ShelfGesture shelfGesture = ShelfGesture::None;
        Vector2 shelfPress;
        float shelfPressOffset = 0;
        int pressedRunner = -1, pressedSlot = -1;
        std::string hubToastText;
        float hubToastUntil = -10;
        Vector2 hubGearScroll, hubProfileTileScroll;
        Vector2 hubPhotoSwipeStart;
        float hubPhotoSwipeAt = 0;
        std::int64_t hubPhotoRepaintFrame = -1;
    };
    State state;

    bool IsOpen() const override;
    void Open() override { OpenIdolHub(IdolHubTab::Squad, -1); }
    void Close() override { CloseIdolHub(); }
    // In the home menu's frame, as DrawMenu draws it.
    void Draw() override;

    void OpenIdolHub(IdolHubTab tab, int preferredPerformer);
    void CloseIdolHub();
    void DrawSquadPage(const Rect& safe);
    void DrawIdolHubTabBar(const Rect& bar);
    // The close button (and Escape) and the tab bar; false when the hub closed.
    bool DrawIdolHubCloseAndTabs(const Rect& close, const Rect& bar);
    void SyncIdolHubStagePreview();
    void StepIdolHubPerformer(int dir);
    void HandleShelfInput(const Rect& shelf, float cardWidth, float maxOffset, int target);
    void DrawShelfCard(const Rect& rect, int runner);
    // A press there belongs to a slot's or a card's own button, not to the shelf.
    bool IsPointOverSquadGearButton(Vector2 p, const Rect& shelf, float cardWidth) const;
    // A filled slot's gear button; true when it was pressed and the hub went to the Gear tab.
    bool DrawSlotGearButton(const Rect& button, int idol);
    void DrawIdolHubProfileTab(const Rect& area, bool compact);
    void DrawIdolHubGearTab(const Rect& area, bool narrow);
    void DrawIdolHubPhotoTab(const Rect& safe, bool wide);
    void ShowHubToast(const std::string& text, float seconds);
    // The hub idol clamped into the roster, -1 for an empty roster.
    int HubIdol() const;

private:
    DirectorContext& ctx;
    ItemsOverlay& items;
};

}  // namespace vestrel
