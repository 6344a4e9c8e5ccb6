/*
 * Runs the cheer room, where the player picks an idol, sends her light sticks and sets her stage
 * light. Each pass of the overlay lays out the room, draws it and handles its presses in the same
 * calls, so state can change halfway through a pass. The selected performer index ties the parts
 * together: the thumbnails set it, the home stage shows that idol, and a send starts her reaction.
 * That reaction is only a start time here, which the live update reads to move the view. Toasts,
 * particles and reactions are timed on the unscaled clock.
 */
#include <algorithm>
#include <cstdio>
#include <string>

#include "audio_fx/StreetAudio.h"
#include "director/FixedCourseDemo.h"
#include "screens/RewardVisuals.h"
#include "engine/core/Event.h"
#include "engine/core/Random.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/gui/GUI.h"
#include "performers/RunnerView.h"
#include "rules/CheerFandomState.h"
#include "rules/RunnerCatalog.h"
#include "world/CoastalStreet.h"

namespace vestrel {
namespace {
using RV = RewardVisuals;

// A bare press area with no look of its own, laid over artwork that the caller has already drawn.
bool InvisibleButton(const Rect& r) { return GUI::Button(r, GUIContent::none, GUIStyle::none()); }

// The room's shade under its controls, faded in over a band across its
// leading edge (the top in portrait, the left in landscape) so that no hard
// line cuts across the idol standing behind it.
void DrawSoftShade(const Rect& hard, Color colour, bool fromLeft) {
    // In portrait, a hard edge 300 high gets a band of min(150, 110) = 110, from 55 above the edge
    // to 55 below it. Each of the 16 strips is then 6.875 high.
    constexpr int Steps = 16;
    float band = fromLeft ? std::min(0.5f * hard.width, 90.0f) : std::min(0.5f * hard.height, 110.0f);
    // The band straddles the old hard edge: half of it reaches past.
    Rect shade = fromLeft ? Rect(hard.x - band / 2, hard.y, hard.width + band / 2, hard.height)
                          : Rect(hard.x, hard.y - band / 2, hard.width, hard.height + band / 2);
    Rect core = fromLeft ? Rect(shade.x + band, shade.y, shade.width - band, shade.height)
                         : Rect(shade.x, shade.y + band, shade.width, shade.height - band);
    RV::DrawRoundedRect(core, colour, 0);
    float step = band / Steps;
    for (int i = 0; i < Steps; ++i) {
        // Sampled at the strip's middle and eased by smoothstep, so the fade has no visible kink
        // at either end: the first strip has about 0.3% of the full alpha and the last about
        // 99.7%.
        float t = (float(i) + 0.5f) / Steps;
        Color c = colour.WithAlpha(colour.a * t * t * (3 - 2 * t));
        Rect strip = fromLeft ? Rect(shade.x + step * float(i), shade.y, step, shade.height)
                              : Rect(shade.x, shade.y + step * float(i), shade.width, step);
        RV::DrawRoundedRect(strip, c, 0);
    }
}
bool PointerIn(const Rect& r) { return Event::current && r.Contains(Event::current->mousePosition); }

// The colour is written into the shared style and stays there after the call, so a style drawn by
// other means must have its colour set again.
void Text(const Rect& r, std::string_view text, GUIStyle& style, Color c) {
    style.normal.textColor = c;
    GUI::Label(r, GUIContent(text), style);
}

// The accent lifted toward white by t, keeping its alpha.
Color Lift(Color accent, float t) {
    return Color(accent.r + (1 - accent.r) * t, accent.g + (1 - accent.g) * t, accent.b + (1 - accent.b) * t, 1);
}

// The order is the roster's, so an accent's position is its performer index.
std::vector<Color> RunnerAccents() {
    std::vector<Color> accents;
    for (int i = 0; i < RunnerCatalog::Count(); ++i) accents.push_back(RV::RunnerAccent(i));
    return accents;
}

void AppendInt(std::string& s, long long v) {
    // The longest 64-bit value takes 20 characters with its sign, plus the terminator. A negative
    // result from snprintf appends nothing.
    char digits[24];
    int n = std::snprintf(digits, sizeof digits, "%lld", v);
    s.append(digits, std::size_t(std::max(n, 0)));
}
}  // namespace

void FixedCourseDemo::SpawnCheerBurstParticles(Vector2 origin, Color accent, int count) {
    cheerParticles.Spawn(origin, accent, count, Time::unscaledTime(), Random::Shared());
}

void FixedCourseDemo::DrawCheerParticles() { cheerParticles.Draw(Time::unscaledTime()); }

// There is one toast at a time: a new one replaces the text and the end time of the one showing.
void FixedCourseDemo::ShowCheerToast(const std::string& text, float seconds) {
    cheerToastText = text;
    cheerToastUntil = Time::unscaledTime() + seconds;
}

// Puts one idol alone on the home stage, making her view on first use. An index outside the roster
// or the view slots leaves the stage as it was.
void FixedCourseDemo::PreviewCheerPerformerOnHomeStage(int performer) {
    if (!(performer >= 0 && performer < RunnerCatalog::Count())) return;
    EnsureViewSlots();
    if (performer >= static_cast<int>(views.size())) return;
    // The home camera frames the featured idol's spot, so the cheer idol takes it.
    Vector3 spot;
    // Used when the featured idol has no view to take a place from: a half turn about the vertical
    // axis.
    Quaternion facing = Quaternion::Euler(0, 180, 0);
    int featured = HomeFeaturedPerformer();
    if (featured >= 0 && featured < static_cast<int>(views.size()) && views[featured]) {
        spot = views[featured]->Root()->localPosition();
        facing = views[featured]->Root()->localRotation();
    }
    if (!views[performer]) views[performer] = std::make_unique<RunnerView>(transform(), performer);
    // Hides the featured idol too unless she is the one previewed, as both would stand in the same
    // spot.
    for (std::size_t i = 0; i < views.size(); ++i)
        if (views[i]) views[i]->SetActive(static_cast<int>(i) == performer);
    views[performer]->Root()->SetLocalPositionAndRotation(spot, facing);
}

void FixedCourseDemo::UpdateCheerLiveReaction() {
    if (!IsHome || !overlays.cheerRoomOpen) return;
    int i = cheerSelectedPerformer;
    if (i < 0 || i >= static_cast<int>(views.size()) || !views[i] || !views[i]->IsActive()) return;
    PerformerMotion* motion = views[i]->Performer();
    if (!motion) return;
    // The home framing breathes only the featured idol; any other idol in
    // the room, squad member or not, would otherwise stand frozen.
    if (i != HomeFeaturedPerformer()) motion->SampleHomeIdle(homeTime);
    // The lens response is sampled after the idle pose and only within its duration, so once it
    // runs out the idle pose is left alone.
    float elapsed = Time::unscaledTime() - cheerReactStartAt;
    if (elapsed >= 0 && elapsed < CheerReactDuration) motion->SampleLensResponse(elapsed);
}

void FixedCourseDemo::SyncStageBiasColor() {
    if (!street || !cheerFandom) return;
    Color colour;
    // The colour is filled in by the call and used only when it reports an active theme; otherwise
    // the street gets the flag down and a clear colour.
    bool active = cheerFandom->TryGetBiasStageColor(RunnerAccents(), colour);
    street->SetStageBiasColor(active, active ? colour : Color(0, 0, 0, 0));
}

void FixedCourseDemo::DrawCheerFloatingControls() {
    if (!cheerFandom) return;
    if (IsHome) {
        if (HomeDockShown()) DrawHomeMetaGlassDock();
        return;
    }
    // Away from home the result menu draws the stage score card itself.
}

// Draws one send button and carries out its press. The caller must already have checked that the
// fandom state exists and that the selected performer is in the roster, since both are used here
// unchecked.
void FixedCourseDemo::DrawCheerSendButton(const Rect& rect, const CheerSendButton& button, Color accent) {
    if (button.enabled) {
        bool hovered = PointerIn(rect);
        GuiKit::DrawGlassSurface(rect, true, hovered, 13);
        RV::DrawRoundedRim(rect, accent.WithAlpha(hovered ? 0.95f : 0.65f), 1.4f, 13);
        Text(rect, button.label, kit.cheerBtnStyle, Color::white);
    } else {
        GuiKit::DrawGlassSurface(rect, false, false, 13);
        Text(rect, button.label, kit.cheerBtnStyle, Color(0.72f, 0.76f, 0.84f, 0.5f));
    }
    if (!button.enabled || !InvisibleButton(rect)) return;
    const RunnerProfile& idol = RunnerCatalog::All()[cheerSelectedPerformer];
    // The economy and the casting state are optional, and a null pointer stands for a missing one.
    CheerSendResult sent = SendCheer(*cheerFandom, economy ? &*economy : nullptr,
                                     idolCasting ? &*idolCasting : nullptr, idol.Id(), button.amount);
    // A send that did not go through leaves no trace: no reaction, burst, sound or toast.
    if (!sent.sent) return;
    cheerReactStartAt = Time::unscaledTime();
    // The burst grows with the sticks spent within limits: 1 stick gives 8 particles, 5 give 11,
    // and 12 or more give 18.
    SpawnCheerBurstParticles(Vector2(rect.x + rect.width / 2, rect.y - 12), accent,
                             std::clamp(sent.spent + 6, 8, 18));
    if (streetAudio) {
        if (sent.leveledUp) streetAudio->PlayLevelUp();
        else streetAudio->PlayRewardClaim();
    }
    ShowCheerToast(CheerSendToast(idol.DisplayName(), sent), 1.9f);
    if (streetAudio) streetAudio->PlayVoice(cheerSelectedPerformer, VoiceCue::Victory, true);
}

// A press that closes the room or leads to another screen returns at once, so the rest of the room
// is not drawn or pressed after it has been left.
void FixedCourseDemo::DrawCheerRoomOverlay() {
    if (!cheerFandom) {
        overlays.cheerRoomOpen = false;
        return;
    }
    int roster = RunnerCatalog::Count();
    // A runner sync may have shrunk the roster while the room was open.
    if (cheerSelectedPerformer < 0 || cheerSelectedPerformer >= roster) {
        cheerSelectedPerformer = 0;
        PreviewCheerPerformerOnHomeStage(0);
    }
    kit.PrepareMenuStyles();
    kit.EnsureCheerStyles();
    float s = GuiKit::NativeUiScale();
    GuiKit::ScaledFrame frame(s);
    Rect safe = GuiKit::NativeSafeRect(s);
    // The layout works in GUI units: 1170 pixels at a scale of 3 are 390 units.
    float W = Screen::width() / s, H = Screen::height() / s;
    // The last argument tells the layout whether there is a gear button, by the same test that
    // decides below whether it is drawn.
    CheerRoomLayout l = LayOutCheerRoom(W, H, safe, roster, stageItems.has_value());
    CheerRoomText& t = cheerText;

    DrawSoftShade(l.shade, Color(0.03f, 0.04f, 0.08f, l.landscape ? 0.5f : 0.56f), l.landscape);
    GuiKit::DrawGlassSurface(l.header, false, false, 15);
    RV::DrawIcon(l.heartIcon, HudIcon::Heart, RV::CheerRose);
    Text(l.title, "응원실", kit.cheerTitleStyle, Color::white);
    RV::DrawRoundedRect(l.stickPill, RV::CheerRose.WithAlpha(0.24f), 14);
    t.sticks = "응원봉 ";
    AppendInt(t.sticks, cheerFandom->Sticks());
    Text(l.stickPill, t.sticks, kit.cheerPillStyle, Color::white);

    Event* e = Event::current;
    bool escape = e && e->type == EventType::KeyDown && e->keyCode == KeyCode::Escape;
    // The button comes first in the condition, so it is drawn even on the pass where Escape closes
    // the room. The key is consumed so that nothing else acts on it.
    if (kit.DrawIconButton(l.close, HudIcon::Close, true, false) || escape) {
        if (escape) e->Use();
        CloseCheerRoom();
        return;
    }

    Color accent = RV::RunnerAccent(cheerSelectedPerformer);
    RV::DrawRoundedRect(l.card, Color(0.05f, 0.06f, 0.11f, 0.86f), 20);
    RV::DrawRoundedRim(l.card, accent.WithAlpha(0.72f), 1.5f, 20);

    const std::string& biasId = cheerFandom->BiasStageId();
    for (int i = 0; i < l.thumbCount; ++i) {
        const Rect& r = l.thumbs[i];
        bool selected = i == cheerSelectedPerformer;
        RV::DrawPortraitThumb(r, RunnerPortrait(i), selected ? RV::RunnerAccent(i) : GuiKit::MenuLine,
                              selected ? 2.4f : 1.1f, !IsPerformerUnlocked(i), true);
        if (!biasId.empty() && RunnerCatalog::All()[i].Id() == biasId) {
            // The badge is 15 wide and its star 11, which leaves a margin of 2 on each side.
            RV::DrawRoundedRect(Rect(r.x + 32, r.y - 2, 15, 15), Color(0.06f, 0.08f, 0.14f, 0.94f), 7.5f);
            RV::DrawIcon(Rect(r.x + 34, r.y, 11, 11), HudIcon::Star, RV::XpGold);
        }
        // The selected thumbnail still runs its button, but pressing it changes nothing.
        if (!InvisibleButton(r) || selected) continue;
        // A locked idol cannot be selected: the press leads to casting and the selection stays as
        // it was.
        if (!IsPerformerUnlocked(i)) {
            overlays.cheerRoomOpen = false;
            OpenCastingPanel();
            return;
        }
        cheerSelectedPerformer = i;
        PreviewCheerPerformerOnHomeStage(i);
        if (streetAudio) streetAudio->PlayUiSwitch();
        // The name, level and buttons below are drawn for the new idol in this same pass, so the
        // accent must change with her.
        accent = RV::RunnerAccent(i);
    }

    const RunnerProfile& idol = RunnerCatalog::All()[cheerSelectedPerformer];
    const std::string& id = idol.Id();
    int level = cheerFandom->FandomLevel(id);
    bool bias = !biasId.empty() && biasId == id;
    t.name = idol.DisplayName();
    t.name += " · Lv.";
    AppendInt(t.name, level);
    Text(l.nameLine, t.name, kit.cheerTitleStyle, Color::white);
    t.rank = cheerFandom->FandomRankTitle(id);
    t.rank += " · 응원 ";
    AppendInt(t.rank, cheerFandom->SentTo(id));
    Text(l.rankLine, t.rank, kit.cheerSubStyle, Lift(accent, 0.45f));

    if (stageItems) {
        int equipped = stageItems->EquippedCountFor(id);
        GuiKit::DrawGlassSurface(l.gear, equipped > 0, PointerIn(l.gear), 12);
        RV::DrawRoundedRim(l.gear, (equipped > 0 ? RV::BurstCyan : RV::XpGold).WithAlpha(0.72f), 1.2f, 12);
        t.gear = "장비 ";
        AppendInt(t.gear, equipped);
        t.gear += "/2";
        Text(l.gear, t.gear, kit.cheerBtnStyle, Color::white);
        if (InvisibleButton(l.gear)) {
            OpenItemsPanel(cheerSelectedPerformer, static_cast<int>(ItemPanelMode::CharacterGear), 0,
                           ItemsReturnTarget::CheerRoom);
            return;
        }
    }

    GuiKit::DrawGlassSurface(l.bias, bias, PointerIn(l.bias), 12);
    if (bias) RV::DrawRoundedRim(l.bias, accent.WithAlpha(0.9f), 1.5f, 12);
    Text(l.bias, bias ? "★ 조명 ON" : "☆ 조명", kit.cheerBtnStyle,
         bias ? Color::white : Color(0.84f, 0.88f, 0.95f, 0.86f));
    if (InvisibleButton(l.bias)) {
        cheerFandom->ToggleBiasStageTheme(id);
        SyncStageBiasColor();
        if (streetAudio) streetAudio->PlayUiSwitch();
        // Read back after the toggle, because the flag taken earlier in the pass still holds the
        // old choice.
        bool nowBias = cheerFandom->BiasStageId() == id;
        ShowCheerToast(CheerBiasToast(idol.DisplayName(), nowBias), 1.8f);
    }

    RV::DrawColorBar(l.levelBar, cheerFandom->FandomLevelFraction(id),
                     Color::LerpUnclamped(RV::CheerRose, accent, 0.45f), std::nullopt, l.levelBar.height / 2);

    // Filled once for all three, so a send from one button shows in the labels on the next pass.
    FillCheerSendButtons(cheerFandom->Sticks(), t.buttons);
    for (int b = 0; b < 3; ++b) DrawCheerSendButton(l.send[b], t.buttons[b], t.buttons[b].gold ? RV::XpGold : accent);

    RV::DrawRoundedRect(l.perk, accent.WithAlpha(0.14f), 9);
    // The level is asked for again, since a send just above may have raised it.
    t.perk = CheerFandomState::FandomNextPerkHint(cheerFandom->FandomLevel(id));
    Text(l.perk, t.perk, kit.cheerMicroCenterStyle, Lift(accent, 0.5f));

    if (Time::unscaledTime() < cheerToastUntil && !cheerToastText.empty()) {
        RV::DrawRoundedRect(l.toast, Color(0.05f, 0.06f, 0.11f, 0.84f), 14);
        Text(l.toast, cheerToastText, kit.cheerCalloutStyle, RV::XpGold);
    }
    // Drawn last, so the burst flies over the controls and the toast.
    DrawCheerParticles();
}

}  // namespace vestrel
