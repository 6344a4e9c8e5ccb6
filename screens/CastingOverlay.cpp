/*
 * Draws the casting panel and handles its presses in the same pass, so a frame both shows the
 * state and may change it. A successful audition or contract exchange has its uncredited bonuses
 * zeroed, then goes to ApplyCastingPresentation, which stores the results and stamps the reveal
 * time. The content box is drawn before the buttons, so those cards first appear in the next Draw.
 * The stored results choose between the showcase and the roster preview, and the reveal time both
 * animates the cards and holds back further presses. The drawing helpers use ctx.idolCasting
 * unchecked and rely on DrawCastingOverlay to have tested it.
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
#include "rules/RunnerCatalog.h"
#include "screens/CastingOverlay.h"
#include "screens/CastingPanel.h"
#include "screens/DirectorActions.h"
#include "screens/DirectorContext.h"

namespace vestrel {
namespace {
using RV = RewardVisuals;
constexpr Color Violet{0.86f, 0.54f, 1, 1};

bool InvisibleButton(const Rect& r) { return GUI::Button(r, GUIContent::none, GUIStyle::none()); }
bool PointerIn(const Rect& r) { return Event::current && r.Contains(Event::current->mousePosition); }

// Leaves the colour set in the shared style, so each caller has to pass the colour it wants and
// can't count on an earlier one.
void Text(const Rect& r, const std::string& text, GUIStyle& style, Color c) {
    style.normal.textColor = c;
    GUI::Label(r, GUIContent(text), style);
}

// A centred label in a left-aligned style, the style left as it was.
void CentredText(const Rect& r, const std::string& text, GUIStyle& style, Color c) {
    // Only the alignment is put back, not the colour. The title and subtitle share these styles
    // with the centred headings and would be centred too if it stayed changed.
    TextAnchor saved = style.alignment;
    style.alignment = TextAnchor::MiddleCenter;
    Text(r, text, style, c);
    style.alignment = saved;
}

void DrawCroppedArt(const Rect& window, const Texture2D* art) {
    // A missing or empty texture draws nothing, which leaves the card's backing visible and keeps
    // zero sizes out of the crop.
    if (!art || art->width() <= 0 || art->height() <= 0) return;
    GUI::DrawTextureWithTexCoords(window, art, CastingArtCrop(window.width, window.height, float(art->width()),
                                                              float(art->height())));
}

std::string Fill(std::string pattern, const std::string& key, const std::string& value) {
    // Replaces each occurrence and searches from the start again every time. The key must not be
    // empty and the value must not contain it, or the loop would never end.
    for (std::size_t at; (at = pattern.find(key)) != std::string::npos;) pattern.replace(at, key.size(), value);
    return pattern;
}

std::string TwoDecimals(float v) {
    char text[32];
    // Keeps two places even for round values, so 1.5 reads "1.50"; the text is cut off if it would
    // overrun the buffer.
    std::snprintf(text, sizeof text, "%.2f", double(v));
    return text;
}

}  // namespace

bool CastingOverlay::CastingRevealRunning() const {
    // Measured on unscaled time, so a paused or slowed game clock does not stretch the wait.
    return Time::unscaledTime() - state.castingRevealAt < CastingRevealSeconds;
}

bool CastingOverlay::IsOpen() const { return ctx.overlays.castingPanelOpen; }

void CastingOverlay::OpenCastingPanel() {
    ctx.OpenRosterOverlayAlone(&OverlayRouter::castingPanelOpen);
    if (ctx.streetAudio) ctx.streetAudio->PlayUiTap();
}

void CastingOverlay::CloseCastingPanel() {
    // The flag is cleared before the stage is restored, so the restore already sees this panel as
    // closed.
    ctx.overlays.castingPanelOpen = false;
    ctx.actions->RestoreStageAfterOverlay();
}

void CastingOverlay::ForgetCastingResults() {
    // An empty list sends the content box back to the roster preview.
    state.lastCastingResults.clear();
    // The same start value as a fresh State: ten seconds before the clock's zero, so no reveal is
    // left half played.
    state.castingRevealAt = -10;
}

void CastingOverlay::DrawCastingOverlay() {
    // Without casting state there is nothing to draw, and clearing the flag keeps IsOpen from
    // reporting a panel that shows nothing.
    if (!ctx.idolCasting) {
        ctx.overlays.castingPanelOpen = false;
        return;
    }
    ctx.kit.PrepareMenuStyles();
    ctx.kit.EnsureCheerStyles();
    float s = GuiKit::NativeUiScale();
    GuiKit::ScaledFrame frame(s);
    Rect safe = GuiKit::NativeSafeRect(s);
    // The screen size is divided by the scale because the layout works in GUI units, as the safe
    // area does here.
    CastingPanelLayout l = LayOutCastingPanel(Screen::width() / s, Screen::height() / s, safe);

    RV::DrawRoundedRect(l.scrim, GuiKit::MenuScrim, 0);
    RV::DrawRoundedRect(l.panel, Color(0.05f, 0.05f, 0.11f, 0.95f), 20);
    RV::DrawRoundedRim(l.panel, Violet.WithAlpha(0.7f), 1.5f, 20);

    RV::DrawIcon(l.starIcon, HudIcon::Star, Violet);
    Text(l.title, "아이돌 오디션 · 스카우트", ctx.kit.cheerTitleStyle, Color::white);
    // The inner call fills {0} and the outer one {1}: 7 pulls and a rate of 1.5 give "SR+ 천장 7회 ·
    // 로스터 팬 유입 ×1.50".
    std::string sub = Fill(Fill("SR+ 천장 {0}회 · 로스터 팬 유입 ×{1}", "{0}",
                                std::to_string(ctx.idolCasting->PullsUntilGuaranteedSr())),
                           "{1}", TwoDecimals(ctx.idolCasting->RosterFanRateMultiplier()));
    Text(l.subtitle, sub, ctx.kit.cheerSubStyle, Color(0.86f, 0.82f, 0.98f, 0.88f));
    RV::DrawRoundedRect(l.gemPill, Violet.WithAlpha(0.22f), 14);
    RV::DrawRoundedRim(l.gemPill, Violet.WithAlpha(0.72f), 1.1f, 14);
    Text(l.gemPill, "젬 " + std::to_string(ctx.idolCasting->StarGems()), ctx.kit.cheerPillStyle, Color::white);

    Event* e = Event::current;
    bool escape = e && e->type == EventType::KeyDown && e->keyCode == KeyCode::Escape;
    if (ctx.kit.DrawIconButton(l.close, HudIcon::Close, true, false) || escape) {
        // Marks the key press as handled, so that the same Escape does not also act on something
        // drawn later.
        if (escape) e->Use();
        CloseCastingPanel();
        // Leaves before the buttons are drawn, so a panel closed in this frame can't also start an
        // audition in it.
        return;
    }

    RV::DrawRoundedRect(l.content, Color(0.08f, 0.08f, 0.16f, 0.9f), 16);
    RV::DrawRoundedRim(l.content, Violet.WithAlpha(0.35f), 1, 16);
    if (!state.lastCastingResults.empty()) DrawCastingResultsShowcase(l.content);
    else DrawCastingRosterPreview(l.content);

    DrawScoutContractBar(l.contract, Violet);
    std::string gems = " 스타 젬";
    // The shown cost, the CanPull count and the pull count passed on belong together; change them
    // as one, or the label and the charge drift apart.
    DrawCastingButton(l.buttons[0], "1회 오디션", std::to_string(IdolCastingState::SinglePullCost) + gems,
                      ctx.idolCasting->CanPull(1), Violet, 1);
    DrawCastingButton(l.buttons[1], "5연속 오디션 (SR+ 확정!)", std::to_string(IdolCastingState::FivePullCost) + gems,
                      ctx.idolCasting->CanPull(5), RV::XpGold, 5);
    // The compact layout never sets the hint's rectangle, so the text must be skipped there too.
    if (!l.compact)
        Text(l.hint, "스타 젬 획득: 첫 클리어 · 첫 S등급 · 그룹 팬덤 마일스톤 · 최애 팬덤 레벨업",
             ctx.kit.cheerMicroCenterStyle, Color(0.76f, 0.8f, 0.9f, 0.78f));
    ctx.DrawCheerParticles();
}

// Draws one audition button and, when pressed, carries the pull through to its presentation. The
// caller decides whether it is enabled; a disabled button is only painted.
void CastingOverlay::DrawCastingButton(const Rect& rect, const std::string& title, const std::string& costLabel,
                                       bool enabled, Color accent, int pullCount) {
    Color titleColor, costColor;
    if (enabled) {
        bool hovered = PointerIn(rect);
        GuiKit::DrawGlassSurface(rect, true, hovered, 14);
        RV::DrawRoundedRim(rect, accent.WithAlpha(hovered ? 0.98f : 0.78f), 1.6f, 14);
        titleColor = Color::white;
        // Blends the accent 45% of the way to white so the cost reads softer than the rim: a green
        // of 0.54 becomes 0.54 + 0.46 * 0.45, about 0.75.
        costColor = Color(accent.r + (1 - accent.r) * 0.45f, accent.g + (1 - accent.g) * 0.45f,
                          accent.b + (1 - accent.b) * 0.45f, accent.a + (1 - accent.a) * 0.45f);
    } else {
        GuiKit::DrawGlassSurface(rect, false, false, 14);
        titleColor = Color(0.7f, 0.74f, 0.82f, 0.48f);
        costColor = Color(0.65f, 0.7f, 0.78f, 0.45f);
    }
    // The two lines move up together on a short button, so the cost stays inside it.
    float lift = std::max(48 - rect.height, 0.0f) / 2;
    // At 48 high the lift is 0 and the cost line spans 25 to 43. At 40 the lift is 4, so the title
    // starts at 1 and the cost spans 17 to 35.
    Text(Rect(rect.x + 4, rect.y + 5 - lift, rect.width - 8, 20), title, ctx.kit.cheerBtnStyle, titleColor);
    CentredText(Rect(rect.x + 4, rect.y + 25 - 2 * lift, rect.width - 8, 18), costLabel, ctx.kit.cheerSubStyle,
                costColor);
    if (!enabled || !InvisibleButton(rect)) return;
    // A second tap while the cards still rise would pay again and hide the first draw unread.
    if (CastingRevealRunning()) return;
    // The economy and the fandom are optional; a null pointer stands for an absent one and the
    // pull is still made.
    auto results = ctx.idolCasting->PerformPull(pullCount, ctx.economy ? &*ctx.economy : nullptr,
                                            ctx.cheerFandom ? &*ctx.cheerFandom : nullptr);
    // A pull that yields nothing leaves the previous cards and their reveal time untouched.
    if (!results || results->empty()) return;
    // Must come before the presentation, which copies the results: the cards print the bonus fans
    // and sticks and should name only what was credited.
    KeepCreditedOnly(*results, ctx.economy.has_value(), ctx.cheerFandom.has_value());
    ApplyCastingPresentation(*results, Vector2(rect.x + rect.width / 2, rect.y - 40), accent);
}

// Shows progress towards a guaranteed performer and handles the exchange. The bar's fill, the gold
// rim and the exchange button all follow from the contract count and CanExchangeContract.
void CastingOverlay::DrawScoutContractBar(const Rect& rect, Color accent) {
    RV::DrawRoundedRect(rect, Color(0.08f, 0.09f, 0.16f, 0.9f), 12);
    bool ready = ctx.idolCasting->CanExchangeContract();
    if (ready) RV::DrawRoundedRim(rect, RV::XpGold, 1.4f, 12);
    else RV::DrawRoundedRim(rect, accent.WithAlpha(0.4f), 1, 12);

    int roster = RunnerCatalog::Count();
    // A negative index means no performer is locked; the button then offers a comeback in place of
    // a recruit.
    bool allOwned = ctx.idolCasting->FirstLockedPerformerIndex() < 0;
    int target = ContractTargetIndex(*ctx.idolCasting, roster);
    // The range check matters for an empty roster, where the target is still 0; the label then
    // falls back to "SR+".
    std::string name = target >= 0 && target < roster ? RunnerCatalog::All()[std::size_t(target)].DisplayName() : "SR+";
    int contracts = ctx.idolCasting->ScoutContracts();
    std::string label = "스카우트 계약서  " + std::to_string(contracts) + "/" +
                        std::to_string(IdolCastingState::ContractExchangeCost) + "  (" + name + " 확정)";
    // The 144 leaves room for the button: the text ends 134 from the bar's right edge and the
    // button begins 130 from it.
    Text(Rect(rect.x + 10, rect.y + 4, rect.width - 144, 15), label, ctx.kit.cheerMicroStyle, Color::white);
    Rect bar(rect.x + 10, rect.y + 23, rect.width - 144, 8);
    RV::DrawColorBar(bar, ContractFill(contracts), ready ? RV::XpGold : accent, std::nullopt, bar.height / 2);

    Rect area(rect.x + rect.width - 130, rect.y + 5, 124, rect.height - 10);
    GuiKit::DrawGlassSurface(area, ready, ready && PointerIn(area), 9);
    Text(area, allOwned ? "확정 컴백!" : "확정 영입!", ctx.kit.cheerMicroCenterStyle,
         ready ? RV::XpGold : Color(0.7f, 0.74f, 0.82f, 0.5f));
    // Waits for the running reveal as the audition buttons do, since an exchange would replace
    // cards that are still rising.
    if (!ready || !InvisibleButton(area) || CastingRevealRunning()) return;
    CastingPullResult result;
    // The result is used only after the exchange reports success; on failure the cards on show
    // stay.
    if (!ctx.idolCasting->TryExchangeContract(target, ctx.economy ? &*ctx.economy : nullptr,
                                              ctx.cheerFandom ? &*ctx.cheerFandom : nullptr, result))
        return;
    // Wrapped in a list of one so that it takes the same trimming and presentation as an audition.
    std::vector<CastingPullResult> one{result};
    KeepCreditedOnly(one, ctx.economy.has_value(), ctx.cheerFandom.has_value());
    // 62 is half the button's width of 124, so the burst starts at its centre.
    ApplyCastingPresentation(one, Vector2(area.x + 62, area.y + area.height / 2), RV::XpGold);
}

// Makes a finished draw visible and audible: it replaces the stored results, restarts the reveal,
// marks the performers in the album mask, then fires particles and sounds. An empty list changes
// nothing, which also makes the front() below valid.
void CastingOverlay::ApplyCastingPresentation(const std::vector<CastingPullResult>& res, Vector2 particleOrigin,
                                              Color accent) {
    if (res.empty()) return;
    state.lastCastingResults = res;
    state.castingRevealAt = Time::unscaledTime();
    bool anyNew = false;
    RunnerGrade best = res.front().Grade;
    for (const CastingPullResult& r : res) {
        // Negative indices are skipped because a negative shift is undefined, and the remainder
        // keeps the shift below the mask's 32 bits.
        if (r.PerformerIndex >= 0) ctx.albumMask |= int(1u << (r.PerformerIndex % 32));
        anyNew = anyNew || r.IsNewUnlock;
        // Relies on the grades being declared in ascending order, as does the SR comparison below.
        best = std::max(best, r.Grade);
    }
    int focus = CastingFocusIndex(res);
    // Five results give 24 particles and a single one 16. This stands before the audio check so
    // the burst also plays without sound.
    ctx.SpawnCheerBurstParticles(particleOrigin, anyNew ? RV::CheerRose : accent, res.size() > 4 ? 24 : 16);
    if (!ctx.streetAudio) return;
    // One new performer, or one grade of SR or higher, is enough for the bigger sound.
    if (anyNew || best >= RunnerGrade::SR) ctx.streetAudio->PlayLevelUp();
    else ctx.streetAudio->PlayRewardClaim();
    ctx.streetAudio->PlayVoice(focus, VoiceCue::Victory, true);
}

void CastingOverlay::DrawCastingResultsShowcase(const Rect& box) {
    // Results beyond the card limit are stored but not shown.
    int n = std::min(int(state.lastCastingResults.size()), CastingShowcaseLayout::MaxCards);
    CentredText(Rect(box.x + 10, box.y + 6, box.width - 20, 22),
                n == 1 ? "★ AUDITION RESULT ★" : "★ 5x STAR AUDITION RESULTS ★", ctx.kit.cheerTitleStyle, RV::XpGold);
    // Recomputed from the stamp each frame, so the animation needs no stepping and stays at 1 once
    // it has finished.
    float e = CastingRevealEase(Time::unscaledTime() - state.castingRevealAt);
    CastingShowcaseLayout l = LayOutCastingShowcase(box, n, e);
    for (int i = 0; i < l.count; ++i) {
        // The layout has the same count n or fewer, so i stays inside the results. A result
        // skipped below leaves its slot empty and the others keep their places.
        const CastingPullResult& r = state.lastCastingResults[std::size_t(i)];
        // A sync may have moved or removed the idol since the draw.
        if (!CastingResultStillInRoster(r)) continue;
        const Rect& c = l.cards[std::size_t(i)];
        // A new unlock takes rose for its rim whatever its grade; the name line keeps the grade's
        // own colour.
        Color accent = r.IsNewUnlock ? RV::CheerRose : RV::GradeColor(r.Grade);
        Color grade = RV::GradeColor(r.Grade);
        float art = l.artHeight;
        // Only the backing and the rim fade in with e; the art and the text use no fade and simply
        // move with the card.
        RV::DrawRoundedRect(c, Color(0.06f, 0.06f, 0.13f, 0.96f * e), 11);
        DrawCroppedArt(Rect(c.x + 3, c.y + 3, c.width - 6, art), ctx.LoadRunnerCardTexture(r.PerformerIndex));
        // Only a repeat of grade R gets the thin rim.
        bool strong = r.IsNewUnlock || r.Grade != RunnerGrade::R;
        RV::DrawRoundedRim(c, accent.WithAlpha(e), strong ? 2.2f : 1.2f, 11);
        Text(Rect(c.x + 2, c.y + art + 5, c.width - 4, 14),
             r.DisplayName + " [" + RunnerProfile::TagOf(r.Grade) + "]", ctx.kit.cheerMicroCenterStyle, grade);
        Text(Rect(c.x + 2, c.y + art + 18, c.width - 4, 14), CastingStatusText(r), ctx.kit.cheerMicroCenterStyle,
             r.IsNewUnlock ? RV::CheerRose : RV::XpGold);
        // The last of three lines set 13 apart; it ends 44 below the art height, inside the 46
        // that a two-row card normally keeps there.
        Text(Rect(c.x + 2, c.y + art + 31, c.width - 4, 13),
             "팬+" + std::to_string(r.BonusFans) + " 봉+" + std::to_string(r.BonusSticks), ctx.kit.cheerMicroCenterStyle,
             Color(0.84f, 0.92f, 1, 0.88f));
    }
}

void CastingOverlay::DrawCastingRosterPreview(const Rect& box) {
    int roster = RunnerCatalog::Count();
    std::string heading = "소속사 로스터 " + std::to_string(ctx.idolCasting->OwnedCount()) + "/" + std::to_string(roster) +
                          " · 신규 영입 시 방치 팬 유입↑ · 중복 시 컴백 +8%";
    // The line shrinks to show whole: its last words (the comeback bonus) matter most.
    GUIStyle headingStyle = ctx.kit.cheerSubStyle;
    CentredText(Rect(box.x + 10, box.y + 7, box.width - 20, 18), heading,
                ctx.kit.FitMenuLabel(headingStyle, heading, box.width - 20, ctx.kit.cheerSubStyle.fontSize, 8),
                Color(0.9f, 0.88f, 0.98f, 0.94f));
    // The count is clamped to the roster and to the card limit, so a larger roster shows only its
    // first performers.
    CastingPreviewLayout l = LayOutCastingPreview(box, roster);
    for (int i = 0; i < l.count; ++i) {
        const RunnerProfile& idol = RunnerCatalog::All()[std::size_t(i)];
        const Rect& c = l.cards[std::size_t(i)];
        bool owned = ctx.idolCasting->IsUnlocked(i);
        int lb = ctx.idolCasting->LimitBreakOf(idol.Id());
        float a = l.artHeight;
        RV::DrawRoundedRect(c, Color(0.05f, 0.06f, 0.11f, 0.92f), 12);
        // The tint is global to the GUI, so it is saved and put back right after the art;
        // otherwise the badge, the rim and later cards would be darkened too.
        Color savedTint = GUI::color;
        if (!owned) GUI::color = Color(0.45f, 0.48f, 0.58f, 0.92f);
        DrawCroppedArt(Rect(c.x + 4, c.y + 4, c.width - 8, a), ctx.LoadRunnerCardTexture(i));
        GUI::color = savedTint;
        if (!owned) {
            Rect badge(c.x + 10, c.y + 10, c.width - 20, 20);
            RV::DrawRoundedRect(badge, Color(0.08f, 0.04f, 0.14f, 0.88f), 6);
            Text(badge, "★ 오디션 영입 대상", ctx.kit.cheerMicroCenterStyle, RV::XpGold);
        }
        Color rim = RV::GradeColor(idol.Grade());
        if (!owned) rim.a = 0.45f;
        RV::DrawRoundedRim(c, rim, 1.3f, 12);
        Text(Rect(c.x + 4, c.y + a + 6, c.width - 8, 17), idol.DisplayName() + " [" + idol.GradeTag() + "]",
             ctx.kit.cheerBtnStyle, owned ? Color::white : Color(0.84f, 0.8f, 0.96f, 0.92f));
        Rect status(c.x + 4, c.y + a + 23, c.width - 8, 15);
        // Tests the comeback case first, as a plain owned performer has a level of 0. Each level
        // counts 8%, matching the heading: level 3 reads "★+3 컴백 (+24%)".
        if (owned && lb > 0)
            Text(status, "★+" + std::to_string(lb) + " 컴백 (+" + std::to_string(8 * lb) + "%)",
                 ctx.kit.cheerMicroCenterStyle, RV::XpGold);
        else if (owned)
            Text(status, "보유 중", ctx.kit.cheerMicroCenterStyle, Color(0.72f, 0.82f, 0.9f, 0.85f));
        else
            Text(status, "미영입 (스카우트)", ctx.kit.cheerMicroCenterStyle, Color(0.92f, 0.64f, 1, 0.96f));
    }
}

}  // namespace vestrel
