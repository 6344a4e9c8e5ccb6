/*
 * Draws the board on which idols are given their home spots, and carries the result to the stage.
 * OpenHomeSpotPicker copies the current channels and spots into state; from then on the buttons,
 * tray and map work on that copy. Draw shows either the board or the stage preview, depending on
 * ctx.overlays.spotPreviewing. ConfirmHomeSpot writes the copy through HomeSpotBook and hands the
 * channels to the stage, while CloseHomeSpotPicker and LeaveHomeSpotPicker end the picker without
 * writing. The overlay flags matter beyond drawing, since HomeSpotBook answers from the picks
 * while spotPickerOpen is set.
 */
#include "screens/HomeSpotPicker.h"

#include <algorithm>
#include <string>

#include "audio_fx/StreetAudio.h"
#include "screens/DirectorActions.h"
#include "screens/DirectorContext.h"
#include "screens/HomeLayout.h"
#include "screens/HomeSpotBook.h"
#include "screens/HudIcons.h"
#include "screens/MapHub.h"
#include "screens/RewardVisuals.h"
#include "engine/core/Event.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/gui/GUI.h"
#include "rules/RunnerCatalog.h"
#include "screens/WorldMap.h"

namespace vestrel {

// Places the top bar downward from the top and the buttons and tray upward from the bottom; the
// map takes what is left. For a safe area of 400 by 800 at the origin, c is 12, the buttons sit at
// y 740, the tray at 658, and the map runs from 64 for 586 units.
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
    // The 16 is the two gaps of 8 between the buttons. With a row of 376 this leaves 188 for
    // apply, and 96 + 8 + 76 + 8 + 188 fills the row exactly.
    float applyW = std::max(rowW - previewW - removeW - 16, 90.0f);
    l.preview = {rowX, rowY, previewW, 48};
    l.remove = {rowX + previewW + 8, rowY, removeW, 48};
    l.apply = {rowX + previewW + 8 + removeW + 8, rowY, applyW, 48};

    float mapY = top + 44 + 8;
    float trayH = l.wide ? 70 : 74;
    float trayY = rowY - 8 - trayH;
    // The floor keeps the height positive on a short screen, even where the map then reaches past
    // the top of the tray.
    l.map = {mapX, mapY, mapW, std::max(trayY - 8 - mapY, 140.0f)};
    l.tray = {mapX, trayY, mapW, trayH};
    return l;
}

const MapTexts SpotPreviewText{"미리보기", "Preview", "プレビュー", "预览"}, SpotRemoveText{"제거", "Remove", "外す", "移除"},
    SpotApplyText{"적용", "Apply", "適用", "应用"};

namespace {

// Restores the GUI's enabled state however the button below it ends.
struct EnabledScope {
    bool before = GUI::enabled;
    // Joined with the earlier state, so a button inside an already disabled area stays disabled.
    explicit EnabledScope(bool on) { GUI::enabled = before && on; }
    ~EnabledScope() { GUI::enabled = before; }
};

}  // namespace

bool HomeSpotPicker::IsOpen() const { return ctx.overlays.spotPickerOpen; }

void HomeSpotPicker::Draw() {
    float scale = DirectorContext::GuiScale();
    GuiKit::ScaledFrame frame(scale);
    // Screen sizes are divided by the scale because the layout works in GUI units, not pixels.
    float width = Screen::width() / scale, height = Screen::height() / scale;
    Rect safe = UsableSafeArea(GuiKit::NativeSafeRect(scale), width, height);
    ctx.overlays.spotPreviewing ? DrawHomeSpotPreview(safe) : DrawHomeSpotPicker(safe);
}

Color HomeSpotPicker::CityAccentColor(int chapter) {
    return chapter == 2 ? Color(0.96f, 0.5f, 0.88f, 1) : Color(0.36f, 0.86f, 1, 1);
}

const std::string& HomeSpotPicker::CityShortTag(int chapter) {
    // Static because the method returns a reference, which must not point into a local.
    static const MapTexts seoul{"서울", "SEL", "ソウル", "首尔"}, busan{"부산", "BSN", "釜山", "釜山"};
    return MapText(chapter == 2 ? seoul : busan);
}

void HomeSpotPicker::OpenHomeSpotPicker() {
    int featured = ctx.HomeFeaturedPerformer();
    state.spotChannels = ctx.actions->HomeChannelRoster();
    state.spotPicks.clear();
    // Picks are read before the picker counts as open, so they start from the saved spots.
    ctx.overlays.spotPickerOpen = false;
    for (int idol : state.spotChannels) state.spotPicks[idol] = homeSpotBook.HomeSpotOf(idol);
    bool onBoard = std::find(state.spotChannels.begin(), state.spotChannels.end(), featured) != state.spotChannels.end();
    // The featured idol is selected if she is on the board, else the first one, else -1 for an
    // empty board. With channels 3 and 7 and idol 5 featured, idol 3 is selected.
    state.spotPickWho = onBoard ? featured : state.spotChannels.empty() ? -1 : state.spotChannels.front();
    const GwangalliCourse* course = state.spotPickWho >= 0 ? homeSpotBook.FindCourse(state.spotPicks[state.spotPickWho].CourseId) : nullptr;
    // The map opens on the chapter of the selected idol's course, or on the scenic one's when
    // there is no such course.
    hub.state.mapChapter = (course ? *course : GwangalliCourse::Scenic()).Chapter();
    // Drops any press, tap or drag left from the last time the picker was open.
    state.pieceDownWho = state.lastPieceTapWho = state.shelfDragWho = -1;
    state.shelfDragging = false;
    hub.state.cachedProjectedChapter = 0;
    ctx.overlays.spotPickerOpen = true;
    ctx.overlays.spotPreviewing = false;
    if (ctx.streetAudio) ctx.streetAudio->PlayUiTap();
}

SpotPickerLayout HomeSpotPicker::CurrentSpotPickerLayout() const {
    float scale = DirectorContext::GuiScale();
    return LayOutSpotPicker(UsableSafeArea(GuiKit::NativeSafeRect(scale), Screen::width() / scale, Screen::height() / scale));
}

// Each button is drawn and answered by the same call, so a press changes the board in the middle
// of the frame. Preview and apply return at once, since the board is no longer what should be
// drawn; remove goes on and draws the changed board.
void HomeSpotPicker::DrawHomeSpotPicker(const Rect& safe) {
    hub.EnsureMapPaths();
    float s = DirectorContext::GuiScale();
    RewardVisuals::DrawMapBackdrop({0, 0, Screen::width() / s, Screen::height() / s});
    SpotPickerLayout l = LayOutSpotPicker(safe);
    if (hub.DrawUnifiedMapHubTopBar(l.topBar.x, l.topBar.y, l.topBar.width, 44, MapHubTab::HomeSpot)) return;
    // A selected idol without a pick counts as none, which disables preview and remove.
    int who = state.spotPicks.count(state.spotPickWho) ? state.spotPickWho : -1;
    int boardCount = static_cast<int>(state.spotChannels.size());

    bool preview, remove, apply;
    {
        EnabledScope on(who >= 0);
        preview = ctx.kit.DrawIconTextButton(l.preview, HudIcon::Eye, MapText(SpotPreviewText), false, false, SpotLabelFloor);
    }
    if (preview) {
        EnterSpotPreview(who);
        return;
    }
    {
        // Remove needs a second idol on the board, which also keeps the index below from reaching
        // -1 after the erase.
        EnabledScope on(who >= 0 && boardCount > 1);
        remove = ctx.kit.DrawIconTextButton(l.remove, HudIcon::Clear, MapText(SpotRemoveText), false, false, SpotLabelFloor);
    }
    if (remove) {
        auto at = std::find(state.spotChannels.begin(), state.spotChannels.end(), who);
        if (at != state.spotChannels.end()) {
            int position = static_cast<int>(at - state.spotChannels.begin());
            state.spotChannels.erase(at);
            state.spotPicks.erase(who);
            // Selection moves to the idol who slid into the gap, or to the new last one. From 3,
            // 7, 9, removing 7 selects 9, and removing 9 selects 7.
            state.spotPickWho = state.spotChannels[std::min(position, static_cast<int>(state.spotChannels.size()) - 1)];
        }
        if (ctx.streetAudio) ctx.streetAudio->PlayUiBack();
    }
    {
        EnabledScope on(!state.spotChannels.empty());
        apply = ctx.kit.DrawIconTextButton(l.apply, HudIcon::Check, MapText(SpotApplyText), true, false, SpotLabelFloor);
    }
    if (apply) {
        if (ctx.streetAudio) ctx.streetAudio->PlayUiTap();
        ConfirmHomeSpot();
        return;
    }
    hub.DrawGwangalliOverworldMap(l.map, l.wide);
    DrawSpotRosterTray(l.tray, l.map);
    // Drawn last, so the dragged idol lies over both the map and the tray.
    DrawShelfDragGhost(l.map);
}

void HomeSpotPicker::DrawHomeSpotPreview(const Rect& safe) {
    float s = DirectorContext::GuiScale();
    ctx.actions->DrawChannelFlip(Screen::width() / s, Screen::height() / s);
    float inset = std::min(0.05f * safe.width, 24.0f);
    bool back = ctx.kit.DrawIconButton({safe.x + inset, safe.y + inset, 48, 48}, HudIcon::Map, false, false);
    Event* key = Event::current;
    // Escape does the same as the map button; Use marks the key as handled, so it does not also
    // act elsewhere.
    if (!back && key && key->type == EventType::KeyDown && key->keyCode == KeyCode::Escape) {
        key->Use();
        back = true;
    }
    if (back) {
        // Only the preview ends; the picker stays open with its picks unchanged.
        ctx.overlays.spotPreviewing = false;
        if (ctx.streetAudio) ctx.streetAudio->PlayUiBack();
        return;
    }
    if (state.spotPickWho >= 0 && state.spotPickWho < RunnerCatalog::Count()) {
        RewardVisuals::DrawPortraitThumb({safe.x + safe.width - inset - 48, safe.y + inset, 48, 48},
                                         ctx.RunnerPortrait(state.spotPickWho), RewardVisuals::XpGold, 2.2f, false, true);
    }
    float applyW = std::min(safe.width - 2 * inset, 240.0f);
    if (ctx.kit.DrawIconButton({safe.x + safe.width / 2 - applyW / 2, safe.y + safe.height - inset - 56, applyW, 56},
                           HudIcon::Check, true, false)) {
        if (ctx.streetAudio) ctx.streetAudio->PlayUiTap();
        ConfirmHomeSpot();
    }
}

// Ignores an idol without a pick. The preview flag is set before the stage restarts, so the
// restart already runs in preview.
void HomeSpotPicker::EnterSpotPreview(int who) {
    if (!state.spotPicks.count(who)) return;
    state.spotPickWho = who;
    ctx.overlays.spotPreviewing = true;
    state.pieceDownWho = state.lastPieceTapWho = -1;
    ctx.actions->RestartHomeStage(-1, true);
    if (!ctx.streetAudio) return;
    ctx.streetAudio->PlayUiSwitch();
    ctx.streetAudio->PlayArrival(who);
}

// Only idols on the board are written, so one taken off it keeps her saved spot. Each
// PlaceHomeSpot call saves the whole table again.
void HomeSpotPicker::ConfirmHomeSpot() {
    for (int idol : state.spotChannels) {
        auto pick = state.spotPicks.find(idol);
        if (pick == state.spotPicks.end()) continue;
        const GwangalliCourse* course = homeSpotBook.FindCourse(pick->second.CourseId);
        // A pick whose course cannot be found is placed on the scenic one, at the same distance as
        // far as the clearance allows.
        homeSpotBook.PlaceHomeSpot(idol, course ? *course : GwangalliCourse::Scenic(), pick->second.Distance);
    }
    ctx.actions->SetHomeChannels(state.spotChannels);
    int selected = state.spotPickWho;
    // With the flag down, HomeSpotOf answers from the saved table again, so this has to come
    // before the stage restarts.
    ctx.overlays.spotPickerOpen = ctx.overlays.spotPreviewing = false;
    const std::vector<int>& channels = ctx.actions->HomeChannelRoster();
    auto at = std::find(channels.begin(), channels.end(), selected);
    // The stage takes a position in the roster, not an idol. The roster is read again after
    // SetHomeChannels, and an idol missing from it falls back to position 0.
    ctx.actions->RestartHomeStage(at == channels.end() ? 0 : static_cast<int>(at - channels.begin()), false);
    if (selected >= 0 && ctx.streetAudio) {
        ctx.streetAudio->PlayArrival(selected);
        ctx.streetAudio->PlayVoice(selected, VoiceCue::Greet, false);
    }
}

void HomeSpotPicker::CloseHomeSpotPicker() {
    if (ctx.streetAudio) ctx.streetAudio->PlayUiBack();
    // The flags drop before the party is posed, so HomeSpotOf gives the saved spots and the
    // unsaved picks have no effect.
    ctx.overlays.spotPickerOpen = ctx.overlays.spotPreviewing = false;
    state.pieceDownWho = state.shelfDragWho = -1;
    state.shelfDragging = false;
    ctx.actions->ResetHomeOrbit();
    ctx.actions->PoseHomeParty();
    ctx.actions->FrameHome();
}

void HomeSpotPicker::LeaveHomeSpotPicker() {
    ctx.overlays.CloseSpotPicker();
    // The picks and the shelf drag are left as they are; OpenHomeSpotPicker resets them before the
    // next use.
    state.pieceDownWho = -1;
    ctx.actions->ResetHomeOrbit();
}

}  // namespace vestrel
