/*
 * Runs the cheer room in immediate mode: each pass of DrawCheerRoomOverlay draws the controls and
 * handles their clicks on the spot, using the layout and payment rules of CheerRoom. OpenCheerRoom
 * picks the idol, and cheerSelectedPerformer then drives the stage preview, the texts and the
 * recipient of a send. A send stamps cheerReactStartAt, which UpdateCheerLiveReaction turns into
 * motion on her view, and leaves a toast that lasts until cheerToastUntil. Whether the room is
 * open is held in ctx.overlays, not in this class.
 */
#include <algorithm>
#include <cstdio>
#include <string>

#include "audio_fx/StreetAudio.h"
#include "screens/RewardVisuals.h"
#include "engine/core/Event.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/gui/GUI.h"
#include "performers/RunnerView.h"
#include "rules/CheerFandomState.h"
#include "rules/RunnerCatalog.h"
#include "screens/CheerRoomOverlay.h"
#include "screens/DirectorActions.h"
#include "screens/DirectorContext.h"

namespace vestrel {
namespace {
using RV = RewardVisuals;

// Puts a click area over something drawn separately; with no content and no style it shows nothing
// itself.
bool InvisibleButton(const Rect& r) { return GUI::Button(r, GUIContent::none, GUIStyle::none()); }

bool PointerIn(const Rect& r) { return Event::current && r.Contains(Event::current->mousePosition); }

// Writes the colour into the shared style, so a label drawn without setting its own colour would
// keep the last one used.
void Text(const Rect& r, std::string_view text, GUIStyle& style, Color c) {
    style.normal.textColor = c;
    GUI::Label(r, GUIContent(text), style);
}

// The accent lifted toward white by t, keeping its alpha.
Color Lift(Color accent, float t) {
    return Color(accent.r + (1 - accent.r) * t, accent.g + (1 - accent.g) * t, accent.b + (1 - accent.b) * t, 1);
}

// Appends in place to reuse the string's storage; 24 bytes hold the longest 64-bit value with its
// sign and terminator.
void AppendInt(std::string& s, long long v) {
    char digits[24];
    int n = std::snprintf(digits, sizeof digits, "%lld", v);
    s.append(digits, std::size_t(std::max(n, 0)));
}
}  // namespace

bool CheerRoomOverlay::IsOpen() const { return ctx.overlays.cheerRoomOpen; }

void CheerRoomOverlay::OpenCheerRoom(int preferredPerformer) {
    int index = preferredPerformer;
    // Open passes -1 to land here; an empty squad gives idol 0.
    if (!ctx.IsValidIdol(index)) index = ctx.squad.Count() > 0 ? ctx.squad.PerformerAt(ctx.squad.FocusIndex()) : 0;
    // Checks the squad's idol as well as the requested one. Without a casting record nothing
    // counts as locked here.
    if (ctx.idolCasting && !ctx.idolCasting->IsUnlocked(index)) index = 0;
    state.cheerSelectedPerformer = index;
    ctx.OpenRosterOverlayAlone(&OverlayRouter::cheerRoomOpen);
    ctx.actions->PreviewCheerPerformerOnHomeStage(state.cheerSelectedPerformer);
    if (ctx.streetAudio) ctx.streetAudio->PlayUiTap();
}

void CheerRoomOverlay::CloseCheerRoom() {
    ctx.overlays.cheerRoomOpen = false;
    // Far enough in the past that a reaction cut short by closing does not resume when the room
    // reopens.
    state.cheerReactStartAt = -10;
    ctx.actions->RestoreStageAfterOverlay();
}

void CheerRoomOverlay::ShowCheerToast(const std::string& text, float seconds) {
    state.cheerToastText = text;
    // Unscaled time, so the toast runs out even while game time is slowed or stopped. A new toast
    // replaces the old one at once.
    state.cheerToastUntil = Time::unscaledTime() + seconds;
}

void CheerRoomOverlay::UpdateCheerLiveReaction(float homeTime) {
    if (!ctx.IsHome || !ctx.overlays.cheerRoomOpen) return;
    int i = state.cheerSelectedPerformer;
    if (i < 0 || i >= static_cast<int>(ctx.views.size()) || !ctx.views[i] || !ctx.views[i]->IsActive()) return;
    PerformerMotion* motion = ctx.views[i]->Performer();
    if (!motion) return;
    // The home framing breathes only the featured idol; any other idol in
    // the room, squad member or not, would otherwise stand frozen.
    if (i != ctx.HomeFeaturedPerformer()) motion->SampleHomeIdle(homeTime);
    float elapsed = Time::unscaledTime() - state.cheerReactStartAt;
    // Runs for 1.45 s after a send; another send restamps the start and the response begins again
    // from 0.
    if (elapsed >= 0 && elapsed < CheerReactDuration) motion->SampleLensResponse(elapsed);
}

void CheerRoomOverlay::DrawCheerSendButton(const Rect& rect, const CheerSendButton& button, Color accent) {
    if (button.enabled) {
        bool hovered = PointerIn(rect);
        GuiKit::DrawGlassSurface(rect, true, hovered, 13);
        RV::DrawRoundedRim(rect, accent.WithAlpha(hovered ? 0.95f : 0.65f), 1.4f, 13);
        Text(rect, button.label, ctx.kit.cheerBtnStyle, Color::white);
    } else {
        GuiKit::DrawGlassSurface(rect, false, false, 13);
        Text(rect, button.label, ctx.kit.cheerBtnStyle, Color(0.72f, 0.76f, 0.84f, 0.5f));
    }
    // A disabled button never reaches InvisibleButton, so it takes no click.
    if (!button.enabled || !InvisibleButton(rect)) return;
    const RunnerProfile& idol = RunnerCatalog::All()[state.cheerSelectedPerformer];
    CheerSendResult sent = SendCheer(*ctx.cheerFandom, ctx.economy ? &*ctx.economy : nullptr,
                                     ctx.idolCasting ? &*ctx.idolCasting : nullptr, idol.Id(), button.amount);
    // A refused send leaves the toast, sound and reaction as they were.
    if (!sent.sent) return;
    state.cheerReactStartAt = Time::unscaledTime();
    // One stick gives 8 particles, five give 11, and twelve or more give 18. They start 12 units
    // above the middle of the button's top edge.
    ctx.SpawnCheerBurstParticles(Vector2(rect.x + rect.width / 2, rect.y - 12), accent,
                             std::clamp(sent.spent + 6, 8, 18));
    if (ctx.streetAudio) {
        if (sent.leveledUp) ctx.streetAudio->PlayLevelUp();
        else ctx.streetAudio->PlayRewardClaim();
    }
    ShowCheerToast(CheerSendToast(idol.DisplayName(), sent), 1.9f);
    if (ctx.streetAudio) ctx.streetAudio->PlayVoice(state.cheerSelectedPerformer, VoiceCue::Victory, true);
}

void CheerRoomOverlay::DrawCheerRoomOverlay() {
    // Everything below reads the fandom record without testing it again, so the room shuts itself
    // when there is none.
    if (!ctx.cheerFandom) {
        ctx.overlays.cheerRoomOpen = false;
        return;
    }
    int roster = RunnerCatalog::Count();
    // A runner sync may have shrunk the roster while the room was open.
    if (state.cheerSelectedPerformer < 0 || state.cheerSelectedPerformer >= roster) {
        state.cheerSelectedPerformer = 0;
        ctx.actions->PreviewCheerPerformerOnHomeStage(0);
    }
    ctx.kit.PrepareMenuStyles();
    ctx.kit.EnsureCheerStyles();
    float s = GuiKit::NativeUiScale();
    // frame is a scope object: it lasts until the function ends, early returns included, and the
    // rectangles in between are in GUI units. At a scale of 2 a screen 2400 pixels wide gives W =
    // 1200.
    GuiKit::ScaledFrame frame(s);
    Rect safe = GuiKit::NativeSafeRect(s);
    float W = Screen::width() / s, H = Screen::height() / s;
    CheerRoomLayout l = LayOutCheerRoom(W, H, safe, roster, ctx.stageItems.has_value());
    CheerRoomText& t = cheerText;

    // The room's shade under its controls fades in across its leading edge
    // (the top in portrait, the left in landscape), clear of the idol's chest.
    GuiKit::DrawSoftShade(l.shade, Color(0.03f, 0.04f, 0.08f, l.landscape ? 0.5f : 0.56f),
                          l.landscape ? GuiKit::SoftEdge::Left : GuiKit::SoftEdge::Top);
    GuiKit::DrawGlassSurface(l.header, false, false, 15);
    RV::DrawIcon(l.heartIcon, HudIcon::Heart, RV::CheerRose);
    Text(l.title, "응원실", ctx.kit.cheerTitleStyle, Color::white);
    RV::DrawRoundedRect(l.stickPill, RV::CheerRose.WithAlpha(0.24f), 14);
    t.sticks = "응원봉 ";
    AppendInt(t.sticks, ctx.cheerFandom->Sticks());
    Text(l.stickPill, t.sticks, ctx.kit.cheerPillStyle, Color::white);

    Event* e = Event::current;
    bool escape = e && e->type == EventType::KeyDown && e->keyCode == KeyCode::Escape;
    if (ctx.kit.DrawIconButton(l.close, HudIcon::Close, true, false) || escape) {
        // Consumes the key so that nothing handled later reacts to the same press.
        if (escape) e->Use();
        CloseCheerRoom();
        return;
    }

    Color accent = RV::RunnerAccent(state.cheerSelectedPerformer);
    RV::DrawRoundedRect(l.card, Color(0.05f, 0.06f, 0.11f, 0.86f), 20);
    RV::DrawRoundedRim(l.card, accent.WithAlpha(0.72f), 1.5f, 20);

    const std::string& biasId = ctx.cheerFandom->BiasStageId();
    for (int i = 0; i < l.thumbCount; ++i) {
        const Rect& r = l.thumbs[i];
        bool selected = i == state.cheerSelectedPerformer;
        RV::DrawPortraitThumb(r, ctx.RunnerPortrait(i), selected ? RV::RunnerAccent(i) : GuiKit::MenuLine,
                              selected ? 2.4f : 1.1f, !ctx.IsPerformerUnlocked(i), true);
        if (!biasId.empty() && RunnerCatalog::All()[i].Id() == biasId) {
            RV::DrawRoundedRect(Rect(r.x + 32, r.y - 2, 15, 15), Color(0.06f, 0.08f, 0.14f, 0.94f), 7.5f);
            RV::DrawIcon(Rect(r.x + 34, r.y, 11, 11), HudIcon::Star, RV::XpGold);
        }
        // InvisibleButton comes before the test of selected, so a click on the selected thumbnail
        // is still taken but changes nothing.
        if (!InvisibleButton(r) || selected) continue;
        if (!ctx.IsPerformerUnlocked(i)) {
            // A locked idol leads to casting instead. The flag is cleared directly, not through
            // CloseCheerRoom, so RestoreStageAfterOverlay is not called from here.
            ctx.overlays.cheerRoomOpen = false;
            ctx.actions->OpenCastingPanel();
            return;
        }
        state.cheerSelectedPerformer = i;
        ctx.actions->PreviewCheerPerformerOnHomeStage(i);
        if (ctx.streetAudio) ctx.streetAudio->PlayUiSwitch();
        // The rest of this pass already shows the new idol, so her accent must replace the old one
        // too.
        accent = RV::RunnerAccent(i);
    }

    const RunnerProfile& idol = RunnerCatalog::All()[state.cheerSelectedPerformer];
    const std::string& id = idol.Id();
    int level = ctx.cheerFandom->FandomLevel(id);
    bool bias = !biasId.empty() && biasId == id;
    t.name = idol.DisplayName();
    t.name += " · Lv.";
    AppendInt(t.name, level);
    Text(l.nameLine, t.name, ctx.kit.cheerTitleStyle, Color::white);
    t.rank = ctx.cheerFandom->FandomRankTitle(id);
    t.rank += " · 응원 ";
    AppendInt(t.rank, ctx.cheerFandom->SentTo(id));
    Text(l.rankLine, t.rank, ctx.kit.cheerSubStyle, Lift(accent, 0.45f));

    // The same condition was passed to the layout as gearLink; without it l.gear is an empty
    // rectangle.
    if (ctx.stageItems) {
        int equipped = ctx.stageItems->EquippedCountFor(id);
        GuiKit::DrawGlassSurface(l.gear, equipped > 0, PointerIn(l.gear), 12);
        RV::DrawRoundedRim(l.gear, (equipped > 0 ? RV::BurstCyan : RV::XpGold).WithAlpha(0.72f), 1.2f, 12);
        t.gear = "장비 ";
        AppendInt(t.gear, equipped);
        t.gear += "/2";
        Text(l.gear, t.gear, ctx.kit.cheerBtnStyle, Color::white);
        if (InvisibleButton(l.gear)) {
            ctx.actions->OpenItemsPanel(state.cheerSelectedPerformer, static_cast<int>(ItemPanelMode::CharacterGear), 0,
                           ItemsReturnTarget::CheerRoom);
            return;
        }
    }

    GuiKit::DrawGlassSurface(l.bias, bias, PointerIn(l.bias), 12);
    if (bias) RV::DrawRoundedRim(l.bias, accent.WithAlpha(0.9f), 1.5f, 12);
    Text(l.bias, bias ? "★ 조명 ON" : "☆ 조명", ctx.kit.cheerBtnStyle,
         bias ? Color::white : Color(0.84f, 0.88f, 0.95f, 0.86f));
    if (InvisibleButton(l.bias)) {
        ctx.cheerFandom->ToggleBiasStageTheme(id);
        ctx.SyncStageBiasColor();
        if (ctx.streetAudio) ctx.streetAudio->PlayUiSwitch();
        // Read again because bias dates from before the toggle.
        bool nowBias = ctx.cheerFandom->BiasStageId() == id;
        ShowCheerToast(CheerBiasToast(idol.DisplayName(), nowBias), 1.8f);
    }

    RV::DrawColorBar(l.levelBar, ctx.cheerFandom->FandomLevelFraction(id),
                     Color::LerpUnclamped(RV::CheerRose, accent, 0.45f), std::nullopt, l.levelBar.height / 2);

    // All three buttons are filled from one count before the first can be pressed, so a send shows
    // in their labels only on the next pass.
    FillCheerSendButtons(ctx.cheerFandom->Sticks(), t.buttons);
    for (int b = 0; b < 3; ++b) DrawCheerSendButton(l.send[b], t.buttons[b], t.buttons[b].gold ? RV::XpGold : accent);

    RV::DrawRoundedRect(l.perk, accent.WithAlpha(0.14f), 9);
    // Asks for the level again, as a send just above may have raised it since level was read.
    t.perk = CheerFandomState::FandomNextPerkHint(ctx.cheerFandom->FandomLevel(id));
    Text(l.perk, t.perk, ctx.kit.cheerMicroCenterStyle, Lift(accent, 0.5f));

    if (Time::unscaledTime() < state.cheerToastUntil && !state.cheerToastText.empty()) {
        RV::DrawRoundedRect(l.toast, Color(0.05f, 0.06f, 0.11f, 0.84f), 14);
        Text(l.toast, state.cheerToastText, ctx.kit.cheerCalloutStyle, RV::XpGold);
    }
    ctx.DrawCheerParticles();
}

}  // namespace vestrel
