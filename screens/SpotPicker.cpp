/*
 * Runs the screen on which the player chooses which idols stand at home and where.
 * OpenHomeSpotPicker copies the roster and the saved spots into spotChannels and spotPicks, and
 * the buttons work on those copies. ConfirmHomeSpot alone writes them back, while
 * CloseHomeSpotPicker and LeaveHomeSpotPicker end the picker without saving. The preview is a
 * second flag on top of the open picker, so leaving it returns to the map with the picks intact.
 */
#include "screens/SpotPicker.h"

#include <algorithm>
#include <string>

#include "audio_fx/StreetAudio.h"
#include "director/FixedCourseDemo.h"
#include "screens/HudIcons.h"
#include "screens/RewardVisuals.h"
#include "engine/core/Event.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/gui/GUI.h"
#include "rules/RunnerCatalog.h"
#include "screens/WorldMap.h"

namespace vestrel {

// Places the top bar from the top and the buttons and tray from the bottom; the map gets what is
// left between them.
SpotPickerLayout LayOutSpotPicker(const Rect& safe) {
    SpotPickerLayout l;
    float c = std::clamp(0.03f * safe.width, 10.0f, 16.0f);
    float mapW = std::min(safe.width - 2 * c, 780.0f);
    float mapX = safe.x + safe.width / 2 - mapW / 2;
    float top = safe.y + c;
    l.wide = safe.width >= 1.15f * safe.height;
    l.topBar = {mapX, top, mapW, 44};

    float rowW = std::min(mapW, 380.0f);
    float rowX = safe.x + safe.width / 2 - rowW / 2;
    float rowY = safe.y + safe.height - c - 48;
    float previewW = l.wide ? 108.0f : 96.0f;
    float removeW = l.wide ? 86.0f : 76.0f;
    // Apply takes the rest of the row: 376 wide in the narrow form leaves 188 after 96, 76 and two
    // gaps of 8. The floor of 90 takes over once the row is under 278.
    float applyW = std::max(rowW - previewW - removeW - 16, 90.0f);
    l.preview = {rowX, rowY, previewW, 48};
    l.remove = {rowX + previewW + 8, rowY, removeW, 48};
    l.apply = {rowX + previewW + 8 + removeW + 8, rowY, applyW, 48};

    float mapY = top + 44 + 8;
    float trayH = l.wide ? 70 : 74;
    float trayY = rowY - 8 - trayH;
    // For a safe area of 400 by 800 from 0, the map starts at 64, the tray at 658 and the buttons
    // at 740, so the map is 586 high. It is never made shorter than 140.
    l.map = {mapX, mapY, mapW, std::max(trayY - 8 - mapY, 140.0f)};
    l.tray = {mapX, trayY, mapW, trayH};
    return l;
}

const MapTexts SpotPreviewText{"미리보기", "Preview", "プレビュー", "预览"}, SpotRemoveText{"제거", "Remove", "外す", "移除"},
    SpotApplyText{"적용", "Apply", "適用", "应用"};

namespace {

// Restores the GUI's enabled state however the button below it ends.
struct EnabledScope {
    // The member is set before the constructor body runs, so it holds the state from before the
    // change. Combining it with the new value keeps a button disabled inside a GUI that is already
    // disabled.
    bool before = GUI::enabled;
    explicit EnabledScope(bool on) { GUI::enabled = before && on; }
    ~EnabledScope() { GUI::enabled = before; }
};

}  // namespace

Color FixedCourseDemo::CityAccentColor(int chapter) {
    return chapter == 2 ? Color(0.96f, 0.5f, 0.88f, 1) : Color(0.36f, 0.86f, 1, 1);
}

const std::string& FixedCourseDemo::CityShortTag(int chapter) {
    // The tables are static because the function returns a reference, which must stay valid after
    // the call.
    static const MapTexts seoul{"서울", "SEL", "ソウル", "首尔"}, busan{"부산", "BSN", "釜山", "釜山"};
    return MapText(chapter == 2 ? seoul : busan);
}

void FixedCourseDemo::OpenHomeSpotPicker() {
    int featured = HomeFeaturedPerformer();
    spotChannels = HomeChannelRoster();
    spotPicks.clear();
    // Picks are read before the picker counts as open, so they start from the saved spots.
    overlays.spotPickerOpen = false;
    for (int idol : spotChannels) spotPicks[idol] = homeSpotBook.HomeSpotOf(idol);
    bool onBoard = std::find(spotChannels.begin(), spotChannels.end(), featured) != spotChannels.end();
    // The featured idol is selected if it is on the roster, otherwise the first one; an empty
    // roster gives -1, which disables Preview and Remove.
    spotPickWho = onBoard ? featured : spotChannels.empty() ? -1 : spotChannels.front();
    const GwangalliCourse* course = spotPickWho >= 0 ? homeSpotBook.FindCourse(spotPicks[spotPickWho].CourseId) : nullptr;
    // Opens the map on the city where the selected idol stands, or on the scenic course's city
    // when nobody is selected or the course id is unknown.
    mapHub.state.mapChapter = (course ? *course : GwangalliCourse::Scenic()).Chapter();
    // Forgets presses, taps and tray drags from an earlier visit, so the first touch is not taken
    // for the second half of a double tap.
    pieceDownWho = lastPieceTapWho = shelfDragWho = -1;
    shelfDragging = false;
    mapHub.state.cachedProjectedChapter = 0;
    overlays.spotPickerOpen = true;
    overlays.spotPreviewing = false;
    if (streetAudio) streetAudio->PlayUiTap();
}

SpotPickerLayout FixedCourseDemo::CurrentSpotPickerLayout() const {
    float scale = GuiScale();
    return LayOutSpotPicker(UsableSafeArea(GuiKit::NativeSafeRect(scale), Screen::width() / scale, Screen::height() / scale));
}

void FixedCourseDemo::DrawHomeSpotPicker(const Rect& safe) {
    mapHub.EnsureMapPaths();
    float s = GuiScale();
    RewardVisuals::DrawMapBackdrop({0, 0, Screen::width() / s, Screen::height() / s});
    SpotPickerLayout l = LayOutSpotPicker(safe);
    // When the top bar returns true, the rest of the picker is skipped for this pass.
    if (mapHub.DrawUnifiedMapHubTopBar(l.topBar.x, l.topBar.y, l.topBar.width, 44, MapHubTab::HomeSpot)) return;
    // A selection without a pick counts as none, so the buttons below never act on an idol missing
    // from spotPicks.
    int who = spotPicks.count(spotPickWho) ? spotPickWho : -1;
    int boardCount = static_cast<int>(spotChannels.size());

    bool preview, remove, apply;
    {
        // The scope ends right after the button is drawn, so the changed GUI state reaches neither
        // the next button nor the action that follows.
        EnabledScope on(who >= 0);
        preview = kit.DrawIconTextButton(l.preview, HudIcon::Eye, MapText(SpotPreviewText), false, false, SpotLabelFloor);
    }
    if (preview) {
        EnterSpotPreview(who);
        return;
    }
    {
        // Removal needs at least two idols on the board. The choice of a new selection below
        // relies on this, as it indexes the list after the erase.
        EnabledScope on(who >= 0 && boardCount > 1);
        remove = kit.DrawIconTextButton(l.remove, HudIcon::Clear, MapText(SpotRemoveText), false, false, SpotLabelFloor);
    }
    if (remove) {
        auto at = std::find(spotChannels.begin(), spotChannels.end(), who);
        if (at != spotChannels.end()) {
            // Taken before the erase, which invalidates the iterator.
            int position = static_cast<int>(at - spotChannels.begin());
            spotChannels.erase(at);
            spotPicks.erase(who);
            // Selects the idol that moved into the gap, or the new last one: removing index 2 of 3
            // leaves two idols and selects index 1.
            spotPickWho = spotChannels[std::min(position, static_cast<int>(spotChannels.size()) - 1)];
        }
        if (streetAudio) streetAudio->PlayUiBack();
    }
    {
        EnabledScope on(!spotChannels.empty());
        apply = kit.DrawIconTextButton(l.apply, HudIcon::Check, MapText(SpotApplyText), true, false, SpotLabelFloor);
    }
    if (apply) {
        if (streetAudio) streetAudio->PlayUiTap();
        ConfirmHomeSpot();
        return;
    }
    mapHub.DrawGwangalliOverworldMap(l.map, l.wide);
    DrawSpotRosterTray(l.tray, l.map);
    // Drawn last so that the dragged card lies over both the map and the tray.
    DrawShelfDragGhost(l.map);
}

void FixedCourseDemo::DrawHomeSpotPreview(const Rect& safe) {
    float s = GuiScale();
    DrawChannelFlip(Screen::width() / s, Screen::height() / s);
    float inset = std::min(0.05f * safe.width, 24.0f);
    bool back = kit.DrawIconButton({safe.x + inset, safe.y + inset, 48, 48}, HudIcon::Map, false, false);
    Event* key = Event::current;
    // Escape does the same as the map button, and is used up so that nothing behind the preview
    // reacts to it too.
    if (!back && key && key->type == EventType::KeyDown && key->keyCode == KeyCode::Escape) {
        key->Use();
        back = true;
    }
    if (back) {
        // Only the preview flag is cleared: the picker stays open and the picks are unchanged.
        overlays.spotPreviewing = false;
        if (streetAudio) streetAudio->PlayUiBack();
        return;
    }
    if (spotPickWho >= 0 && spotPickWho < RunnerCatalog::Count()) {
        RewardVisuals::DrawPortraitThumb({safe.x + safe.width - inset - 48, safe.y + inset, 48, 48},
                                         RunnerPortrait(spotPickWho), RewardVisuals::XpGold, 2.2f, false, true);
    }
    float applyW = std::min(safe.width - 2 * inset, 240.0f);
    if (kit.DrawIconButton({safe.x + safe.width / 2 - applyW / 2, safe.y + safe.height - inset - 56, applyW, 56},
                           HudIcon::Check, true, false)) {
        if (streetAudio) streetAudio->PlayUiTap();
        ConfirmHomeSpot();
    }
}

void FixedCourseDemo::EnterSpotPreview(int who) {
    // An idol without a pick has no spot to show, so the call does nothing.
    if (!spotPicks.count(who)) return;
    spotPickWho = who;
    overlays.spotPreviewing = true;
    // The press that led here is forgotten, so that after the return to the map it neither goes on
    // as a hold nor counts as a first tap.
    pieceDownWho = lastPieceTapWho = -1;
    homeTime = 0;
    homeReaction = HomeReaction::None;
    ResetHomeOrbit();
    zoomDistanceScale = 1;
    pinchReferenceDistance.reset();
    homeChannelAt = Time::unscaledTime();
    // The party is posed before the camera is framed, the same order as on confirming and closing.
    PoseHomeParty();
    FrameHome();
    if (!streetAudio) return;
    streetAudio->PlayUiSwitch();
    streetAudio->PlayArrival(who);
}

void FixedCourseDemo::ConfirmHomeSpot() {
    for (int idol : spotChannels) {
        auto pick = spotPicks.find(idol);
        if (pick == spotPicks.end()) continue;
        const GwangalliCourse* course = homeSpotBook.FindCourse(pick->second.CourseId);
        // A pick whose course is no longer found is saved on the scenic course, with its distance
        // unchanged.
        homeSpotBook.PlaceHomeSpot(idol, course ? *course : GwangalliCourse::Scenic(), pick->second.Distance);
    }
    SetHomeChannels(spotChannels);
    int selected = spotPickWho;
    overlays.spotPickerOpen = overlays.spotPreviewing = false;
    // The roster is read back after SetHomeChannels, because the index must fit the list home
    // uses. An idol that is not in it falls back to the first channel.
    const std::vector<int>& channels = HomeChannelRoster();
    auto at = std::find(channels.begin(), channels.end(), selected);
    homeChannelIndex = at == channels.end() ? 0 : static_cast<int>(at - channels.begin());
    homeTime = 0;
    zoomDistanceScale = 1;
    homeReaction = HomeReaction::None;
    ResetHomeOrbit();
    pinchReferenceDistance.reset();
    PoseHomeParty();
    FrameHome();
    if (selected >= 0 && streetAudio) {
        streetAudio->PlayArrival(selected);
        streetAudio->PlayVoice(selected, VoiceCue::Greet, false);
    }
}

// Makes no sound and neither poses nor frames the home scene; the tray drag fields are left as
// they are.
void FixedCourseDemo::LeaveHomeSpotPicker() {
    overlays.CloseSpotPicker();
    pieceDownWho = -1;
    ResetHomeOrbit();
}

// Leaves homeSpotBook untouched, so the edits are lost: the next opening fills the picks from the
// saved spots again.
void FixedCourseDemo::CloseHomeSpotPicker() {
    if (streetAudio) streetAudio->PlayUiBack();
    overlays.spotPickerOpen = overlays.spotPreviewing = false;
    pieceDownWho = shelfDragWho = -1;
    shelfDragging = false;
    ResetHomeOrbit();
    PoseHomeParty();
    FrameHome();
}

}  // namespace vestrel
