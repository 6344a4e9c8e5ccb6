/*
 * Draws the end-of-run cards in immediate mode: the result card with its buttons, the stage score
 * card, and the switch that hides the interface. Nothing is kept between passes here; each call
 * works out its layout again from the safe area, the run and the saved result. ResultScoreCardRect
 * is the shared anchor, so the result card and the hide switch can keep clear of the score card.
 * The counting bars follow result.revealElapsed from the values before the run to the present
 * ones. DrawVisualResultCard reports a button press as a Choice and leaves the change of screen to
 * its caller.
 */
#include "director/RunResultCard.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "audio_fx/StreetAudio.h"
#include "director/RunEnding.h"
#include "rules/GwangalliCourse.h"
#include "rules/IdleEconomy.h"
#include "screens/AlbumOverlay.h"
#include "screens/DirectorActions.h"
#include "screens/DirectorContext.h"
#include "screens/GuiKit.h"
#include "screens/RewardVisuals.h"
#include "engine/core/Event.h"
#include "engine/core/Input.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/gui/GUI.h"
#include "engine/render/Texture2D.h"
#include "rules/GameLocale.h"
#include "rules/RunnerCatalog.h"

namespace vestrel {
namespace {
using RV = RewardVisuals;

float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
// Eases in and out with zero slope at both ends, so an input of 0.25 gives 0.156 and 0.5 stays
// 0.5. Input outside 0 to 1 is held at the ends.
float Smooth01(float v) {
    float c = Clamp01(v);
    return c * c * (3 - 2 * c);
}
Color Blend(Color a, Color b, float t) { return Color::Lerp(a, b, t); }
void Fill(const Rect& r, Color c, float radius) { RV::DrawRoundedRect(r, c, radius); }
void Rim(const Rect& r, Color c, float width, float radius) { RV::DrawRoundedRim(r, c, width, radius); }
// Adds only a hit area, with no content or style of its own, so the visible button has to be drawn
// separately over the same rectangle.
bool InvisibleButton(const Rect& r) { return GUI::Button(r, GUIContent::none, GUIStyle::none()); }
bool PointerIn(const Rect& r) { return Event::current && r.Contains(Event::current->mousePosition); }

// The colour is written into the caller's shared style and stays there, which is why a colour is
// passed on every call.
void Text(const Rect& r, const std::string& text, GUIStyle& style, Color c) {
    style.normal.textColor = c;
    GUI::Label(r, GUIContent(text), style);
}

// A key-down of `key` in this pass, consumed; a held key's repeats are
// swallowed without acting (a repeat: the key is held but went down in an
// earlier frame), or holding Return runs course after course.
bool KeyPressed(KeyCode key) {
    // The event is consumed before the repeat test, so a swallowed repeat can't reach a later
    // control either. A key already released by the time it is polled still counts as a press,
    // which keeps very quick taps.
    Event* e = Event::current;
    if (!e || e->type != EventType::KeyDown || e->keyCode != key) return false;
    e->Use();
    return !Input::GetKey(key) || Input::GetKeyDown(key);
}

// A comma goes in wherever the digits still to come are a multiple of three: in 8071 that is at i
// = 1, giving "8,071". The i > 0 test prevents a leading comma in numbers such as 123456, and the
// sign is added last so it doesn't upset the grouping.
std::string Thousands(long long value) {
    std::string digits = std::to_string(value < 0 ? -value : value), out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return value < 0 ? "-" + out : out;
}

bool Landscape(float width, float height) { return width >= 1.2f * height; }

// The stage score card's total ("8,071 pt  젬+240") takes a line of its own
// and its bonus a second one where the column between the grade badge and
// the cheer-room button is too narrow for both (a 4:3 tablet's card).
bool ScoreTotalOnTwoLines(float cardWidth) { return cardWidth - 76 - 77 - 9 < 120; }
// ResultScoreCardRect adds this to the card's height and DrawResultStageScoreCard moves the bars
// down by it, so both must use the same value. With the widths above, the second line appears on
// cards narrower than 282.
constexpr float ScoreBonusLine = 18;
}  // namespace

// One finisher is enough for a clear, however many runners were caught. Without a run the headline
// is empty.
std::string RunResultCard::ResultHeadline() const {
    if (!ctx.run) return {};
    bool fail = ctx.run->Finishers() == 0;
    // The limit sits just under 90 so that a clock stopping a hair short still reads as time up.
    // DrawVisualResultCard repeats this test for its icon and colour, so change both together.
    if (fail && ctx.run->Encounter() && ctx.run->ElapsedSeconds() >= 89.999) return "TIME UP";
    if (fail) return "FAIL";
    char text[48];
    std::snprintf(text, sizeof text, "CLEAR · %.1fs", ctx.run->ElapsedSeconds());
    return text;
}

// Repeats the row sizes used in DrawVisualResultCard, which places the card's top from this
// height; a change to one needs the same change in the other. A roomy encounter card with three
// runners, rewards and no new card is 26 + 44 + 126 + 30 + 22 = 248 high.
float RunResultCard::ResultCardHeight(const Rect& safe) const {
    bool compact = safe.height < 420;
    bool newCard = result.newCardMask != 0;
    // Gems alone don't open the reward row; they are only added to a row that funds or fans have
    // opened.
    bool rewards = result.lastRunFunds >= 1 || result.lastRunFans > 0;
    float header = newCard ? (compact ? 52.0f : 62.0f) : (compact ? 38.0f : 44.0f);
    float row = compact ? 36.0f : 42.0f;
    float cheer = ctx.run && ctx.run->Encounter() ? 30.0f : 0.0f;
    return (rewards ? 26.0f : 0.0f) + header + row * float(ctx.run ? ctx.run->Count() : 0) + cheer + 22;
}

// Rounds up and stops at 1, so 2.4 seconds left reads 3 and the label doesn't show 0 once the
// delay has passed.
int RunResultCard::NextStageSecondsLeft(float revealElapsed) {
    return std::max(int(std::ceil(AutoNextDelay - revealElapsed)), 1);
}

// Draws from back to front and handles presses in the same pass. A null `next`, or a run with no
// finishers, gives the two-button row instead of the one leading to the next course.
RunResultCard::Choice RunResultCard::DrawVisualResultCard(float width, float height, const Rect& safe, float left,
                                                          float bottom, float inset, const GwangalliCourse* next) {
    if (!ctx.run) return Choice::None;
    ctx.kit.PrepareMenuStyles();
    ctx.kit.EnsureCheerStyles();
    ctx.kit.PrepareEconomyStyles();
    bool compact = safe.height < 420;
    float g = safe.width - 2 * inset;
    // In landscape the card takes 45% of the safe width, held between 300 and 410 but no wider
    // than the inset area: 800 gives 360. Otherwise it fills the inset area.
    float CW = Landscape(width, height) ? std::min(g, std::clamp(0.45f * safe.width, 300.0f, 410.0f)) : g;
    int finishers = ctx.run->Finishers(), count = ctx.run->Count();
    bool fail = finishers == 0, encounter = ctx.run->Encounter();
    bool timeUp = fail && encounter && ctx.run->ElapsedSeconds() >= 89.999;
    bool newCard = result.newCardMask != 0;
    bool rewards = result.lastRunFunds >= 1 || result.lastRunFans > 0;
    float HH = newCard ? (compact ? 52.0f : 62.0f) : (compact ? 38.0f : 44.0f);
    float RH = compact ? 36.0f : 42.0f;
    float cheerRow = encounter ? 30.0f : 0.0f;
    float CH = ResultCardHeight(safe);
    // The 60 leaves room below the card for the 52-high buttons and a gap of 8.
    float T = bottom - 60 - CH;
    // On a 4:3 tablet the stage score card, placed top right beside this
    // card, would reach over its top right corner: the card ends before it
    // (the buttons under it keep their width; the score card ends above them).
    if (result.lastStageScore.Cleared) {
        Rect score = ResultScoreCardRect(safe);
        // The card is narrowed only if the two would meet both vertically and horizontally. The
        // floor of 220 wins over the gap of 8. The height doesn't depend on the width, so T stays
        // valid.
        if (score.yMax() + 8 > T && score.x < left + CW + 8) CW = std::max(score.x - 8 - left, 220.0f);
    }
    float buttonsW = Landscape(width, height) ? std::min(g, std::clamp(0.45f * safe.width, 300.0f, 410.0f)) : g;
    // The reveal runs over 0.85 seconds and feeds the crowns, XP and cheer counts.
    float e = Smooth01(result.revealElapsed / 0.85f);
    // A pulse between 0 and 1, about once a second, on unscaled time so that it keeps beating when
    // game time is slowed or stopped.
    float p = 0.5f + 0.5f * std::sin(Time::unscaledTime() * 6);

    if (ctx.kit.menuShade) GUI::DrawTexture(Rect(0, T - 52, width, height - T + 52), ctx.kit.menuShade.get());
    GuiKit::DrawGlassSurface(Rect(left, T, CW, CH), false, false, 18);

    bool everyone = finishers == count;
    Color headColor = timeUp ? RV::XpAmber : fail ? RV::HpLow : RV::XpGold;
    // A time-up is also a fail, so it has to be tested first or its clock icon would never show.
    HudIcon headIcon = timeUp ? HudIcon::Clock : fail ? HudIcon::BrokenHeart : everyone ? HudIcon::Trophy : HudIcon::Crown;
    float IS = compact ? 30.0f : 34.0f;
    RV::DrawIcon(Rect(left + 12, T + 10 + (HH - IS) / 2 - 2, IS, IS), headIcon, headColor);
    float tx = left + 12 + IS + 8;
    float cardX = left + CW - 54;
    float headEnd = newCard ? cardX - 10 : left + CW - 14;
    ctx.kit.cheerTitleStyle.alignment = TextAnchor::MiddleLeft;
    Text(Rect(tx, T + 12, std::max(headEnd - tx, 80.0f), 18), ResultHeadline(), ctx.kit.cheerTitleStyle, headColor);
    int crowns = std::max(3, count);
    // Crowns light one by one: with three finishers, one at the start, two when e is 0.5 and three
    // above about 0.67. A fail is handled apart because the clamp's lower bound of 1 would exceed
    // an upper bound of 0.
    int lit = fail ? 0 : std::clamp(int(std::ceil(std::max(e, 0.2f) * float(finishers))), 1, finishers);
    RV::DrawCrownRow(Rect(tx, T + 32, 64, 18), lit, crowns, RV::XpGold, std::nullopt, true);
    if (!fail && encounter && ctx.clearStreak > 1) {
        // A streak of 2 or 3 clears shows one flame, 4 to 6 two, and 7 or more three.
        int flames = ctx.clearStreak >= 7 ? 3 : ctx.clearStreak >= 4 ? 2 : 1;
        for (int i = 0; i < flames; ++i)
            RV::DrawIcon(Rect(tx + 70 + 16.0f * i, T + 32, 16, 16), HudIcon::Flame,
                         Blend(RV::FlameOrange, RV::XpGold, Clamp01(0.25f * p + 0.28f * i)));
    }
    if (newCard) {
        // Only one card of the mask gets a thumbnail, and pressing it opens the album at that same
        // card. The press doesn't return, so the rest of the result card is still drawn.
        int idol = AlbumOverlay::FirstCardInMask(result.newCardMask);
        Rect card(cardX, T + 10, 42, HH - 4);
        RV::DrawPortraitThumb(card, ctx.LoadRunnerCardTexture(idol), Blend(RV::XpGold, Color::white, Clamp01(0.5f * p)),
                              2.2f, false, false);
        RV::DrawIcon(Rect(card.x + 28, card.y - 4, 16, 16), HudIcon::Star, RV::XpGold);
        if (InvisibleButton(card)) {
            album.OpenAt(idol);
        }
    }

    float Y0 = T + 10 + HH + 4;
    Fill(Rect(left + 12, Y0 - 4, CW - 24, 1), GuiKit::MenuLine, 0);
    float xa = left + 12, xb = xa + 43, xe = left + CW - 12;
    for (int i = 0; i < count; ++i) {
        const Runner& runner = ctx.run->Item(i);
        int performer = runner.Performer();
        float y = Y0 + RH * i, yc = y + (RH - 4) / 2;
        // These two aren't opposites: a runner in another state is neither, and keeps its real
        // health ratio without a cross.
        bool out = runner.State() == RunnerState::Caught || runner.State() == RunnerState::TimedOut;
        bool done = runner.State() == RunnerState::Finished;
        RV::DrawPortraitThumb(Rect(xa, yc - 17, 34, 34), ctx.RunnerPortrait(performer), done ? RV::XpGold : RV::HpLow,
                              done ? 1.8f : 1.3f, out, true);
        int level = ctx.actions->RunnerLevel(performer);
        // Earlier levels and XP are read for the first three runners only. The i < 3 test must
        // come before the index; later runners show no level-up and their XP bar stands still.
        bool levelled = done && encounter && i < 3 && result.prevLevel[i] < level;
        // The performer check guards the shift, since shifting by a negative amount is undefined.
        bool stamped = performer >= 0 && (result.newStampMask >> performer & 1);
        // The stars need 64 at the right end, and a stamp another 24; the bars get what is left,
        // but at least 40.
        float K = stamped ? 88.0f : 64.0f;
        float BW = std::max(xe - xb - K - 6, 40.0f);
        float ratio = out ? 0 : runner.HealthRatio();
        RV::DrawColorBar(Rect(xb, y + 6, BW, 8), ratio, done ? RV::HealthColor(ratio) : RV::HpLow);
        if (encounter) {
            std::int64_t now = ctx.actions->RunnerXp(performer);
            std::int64_t prev = i < 3 ? result.prevXp[i] : now;
            double shown = double(prev) + Clamp01(e) * double(now - prev);
            // The bar wraps every 200 XP. Going from 180 to 230, halfway through the reveal the
            // count is 205 and the fill 0.025.
            float fill = float(std::fmod(shown, 200.0) / 200.0);
            // After a level-up the wrapped bar may be nearly empty, so near the end of the reveal
            // it is held at 0.15 or more.
            if (levelled && e > 0.85f) fill = std::max(fill, 0.15f);
            Color xp = levelled ? Blend(RV::XpGold, Color::white, Clamp01(0.6f * p)) : RV::XpGold;
            RV::DrawColorBar(Rect(xb, y + 20, BW, 8), fill, xp);
        } else {
            RV::DrawColorBar(Rect(xb, y + 20, BW, 6), done ? 1.0f : 0.0f, RV::ScenicTeal);
        }
        Color star = levelled ? Blend(RV::XpGold, Color::white, Clamp01(0.55f * p)) : RV::XpGold;
        RV::DrawStarRow(Rect(xe - K, yc - 7, 60, 14), RV::StarRankForLevel(level), 5, star, std::nullopt, true);
        if (stamped)
            RV::DrawIcon(Rect(xe - 22, yc - 11, 22, 22), HudIcon::Stamp,
                         Blend(RV::XpGold, RV::CheerRose, Clamp01(0.25f * p)));
        else if (out)
            RV::DrawIcon(Rect(xe - 18, yc - 9, 16, 16), HudIcon::Close, RV::HpLow);
    }

    if (encounter) {
        float Y1 = Y0 + RH * count + 4;
        Fill(Rect(xa, Y1 - 3, CW - 24, 1), GuiKit::MenuLine, 0);
        std::int64_t team = ctx.actions->TeamCheer();
        // The tier is taken from the counted-up value, so the icon changes at the moment the count
        // crosses a tier, not at the start of the reveal.
        auto shown = std::int64_t(std::nearbyint(double(result.prevCheer) + Clamp01(e) * double(team - result.prevCheer)));
        int tier = RV::CheerTier(shown), before = RV::CheerTier(result.prevCheer);
        Color tierColor = RV::CheerTierColor(tier);
        if (tier > before) tierColor = Blend(tierColor, Color::white, Clamp01(0.5f * p));
        RV::DrawIcon(Rect(xa, Y1 + 4, 22, 22), RV::CheerTierIcon(tier), tierColor);
        // Leaves 26 for the next tier's icon, or 48 when the gift is drawn as well. The limit here
        // must agree with the runCheer > 5 test below.
        float barWidth = std::max(CW - 24 - 28 - (result.runCheer < 6 ? 26 : 48), 40.0f);
        RV::DrawColorBar(Rect(xa + 28, Y1 + 9, barWidth, 11), RV::CheerTierFraction(shown),
                         Blend(RV::CheerRose, tierColor, 0.45f));
        // Tier 5 is the last, so there the same icon is repeated, lit instead of dimmed.
        int nextTier = std::min(tier + 1, 5);
        RV::DrawIcon(Rect(xa + 28 + barWidth + 6, Y1 + 5, 19, 19), RV::CheerTierIcon(nextTier),
                     tier >= 5 ? tierColor : RV::DimIcon);
        if (result.runCheer > 5)
            RV::DrawIcon(Rect(xe - 21, Y1 + 4, 21, 21), HudIcon::Gift,
                         Blend(RV::XpGold, Color::white, Clamp01(0.45f * p)));
    }
    if (rewards) {
        float Y2 = Y0 + RH * count + cheerRow + 4;
        Rect pill(xa, Y2, CW - 24, 22);
        Fill(pill, Color(0.06f, 0.09f, 0.15f, 0.78f), 8);
        std::string line = "정산 +" + IdleEconomy::FormatCompact(result.lastRunFunds) + "  ·  팬 +" +
                           IdleEconomy::FormatCompact(result.lastRunFans);
        if (result.lastRunGems >= 1) line += "  ·  젬 +" + std::to_string(result.lastRunGems);
        Text(pill, line, ctx.kit.ecoBtnStyle, RV::XpGold);
    }

    float by = bottom - 52;
    bool home = false;
    if (finishers > 0 && next) {
        // Replay returns at once, while Home is only noted, so the rest of the row is still drawn
        // and the back sound is played in one place for both rows.
        if (ctx.kit.DrawIconButton(Rect(left, by, 48, 52), HudIcon::Replay, false, false)) return Choice::Replay;
        home = ctx.kit.DrawIconButton(Rect(left + 55, by, 48, 52), HudIcon::Home, false, false);
        if (DrawAutoNextCheckboxButton(Rect(left + 110, by, 74, 52), ctx.autoNextCourse)) {
            ctx.actions->SetAutoNextCourse(!ctx.autoNextCourse, true);
            if (ctx.streetAudio) ctx.streetAudio->PlayUiSwitch();
        }
        std::string label = next->Round();
        // The countdown is display only; reaching its end doesn't make this method return
        // NextCourse.
        if (ctx.autoNextCourse) label += " · " + std::to_string(NextStageSecondsLeft(result.revealElapsed)) + "s";
        bool go = ctx.kit.DrawIconTextButton(Rect(left + 191, by, std::max(buttonsW - 191, 90.0f), 52), HudIcon::NextStage,
                                         label, true, false);
        // Return works as a shortcut only in this row. A click skips the key test, so the key
        // event is consumed only when it is needed.
        if (go || KeyPressed(KeyCode::Return)) return Choice::NextCourse;
    } else {
        float bw = (buttonsW - 10) / 2;
        if (ctx.kit.DrawIconTextButton(Rect(left, by, bw, 52), HudIcon::Replay,
                                   GameLocale::T("다시 달리기", "Run Again", "もう一度", "再跑一次"), true, false))
            return Choice::Replay;
        home = ctx.kit.DrawIconTextButton(Rect(left + bw + 10, by, bw, 52), HudIcon::Home,
                                      GameLocale::T("홈", "Home", "ホーム", "主页"), false, false);
    }
    if (!home) return Choice::None;
    if (ctx.streetAudio) ctx.streetAudio->PlayUiBack();
    return Choice::Home;
}

// Reports the press without changing the setting; the caller flips it and plays the sound.
bool RunResultCard::DrawAutoNextCheckboxButton(const Rect& B, bool isOn) {
    ctx.kit.PrepareMenuStyles();
    GuiKit::DrawGlassSurface(B, isOn, PointerIn(B), 14);
    Rect box(B.x + 8, B.y + B.height / 2 - 8, 16, 16);
    Fill(box, isOn ? RV::XpGold : Color(0.08f, 0.11f, 0.18f, 0.85f), 5);
    Rim(box, isOn ? Color::white : GuiKit::MenuLine, 1.4f, 5);
    if (isOn) RV::DrawIcon(Rect(box.x + 2, box.y + 2, 12, 12), HudIcon::Check, Color(0.08f, 0.10f, 0.16f, 1));
    std::string label = GameLocale::T("자동", "Auto", "自動", "自动");
    float w = B.width - 30;
    GUIStyle& style = ctx.kit.FitMenuLabel(ctx.kit.menuButton, label, w, 13);
    Text(Rect(B.x + 28, B.y, w, B.height), label, style, isOn ? GuiKit::MenuIconWarm : GuiKit::MenuIconLight);
    return InvisibleButton(B);
}

void RunResultCard::DrawEndingHideUiToggle(const Rect& safe, float inset, bool landscape) {
    if (!ctx.run || !ctx.run->Complete()) return;
    float y = safe.y + inset;
    // With the interface showing, the switch sits below the score card, or 56 lower when there is
    // none. With it hidden, the switch moves up into the free corner.
    if (!ending.state.hideUi)
        y = result.lastStageScore.Cleared ? safe.y + (landscape ? inset : 8) + ResultScoreCardRect(safe).height + 8
                                             : safe.y + inset + 56;
    Rect r(safe.x + safe.width - inset - 44, y, 44, 44);
    bool clicked;
    if (ending.state.hideUi) {
        Color saved = GUI::color;
        // GUI::color is global, so it is put back straight after the button; otherwise everything
        // drawn later would be faded too.
        GUI::color = Color(1, 1, 1, 0.62f);
        clicked = ctx.kit.DrawIconButton(r, HudIcon::EyeOff, true, false);
        GUI::color = saved;
        // The key test stands on the left so that Escape is consumed even if the button was
        // clicked. Escape only brings the interface back; it doesn't hide it.
        clicked = KeyPressed(KeyCode::Escape) || clicked;
    } else {
        clicked = ctx.kit.DrawIconButton(r, HudIcon::Eye, false, false);
    }
    if (clicked) {
        ending.state.hideUi = !ending.state.hideUi;
        if (ctx.streetAudio) ctx.streetAudio->PlayUiSwitch();
    }
}

// A safe area of 600 by 450 counts as wide and gives a card of 270, under the 282 limit, so its
// height grows from 92 to 110. The 1.15 limit here is separate from the 1.2 in Landscape.
Rect RunResultCard::ResultScoreCardRect(const Rect& safe) {
    float height = safe.height < 430 ? 82.0f : 92.0f;
    if (safe.width >= 1.15f * safe.height) {
        float width = std::min(0.45f * safe.width, 348.0f), margin = std::min(0.05f * safe.width, 24.0f);
        if (ScoreTotalOnTwoLines(width)) height += ScoreBonusLine;
        return Rect(safe.x + safe.width - margin - width, safe.y + margin, width, height);
    }
    // In a tall area the card is centred with at least 10 on each side, up to 368 wide.
    float width = std::min(safe.width - 20, 368.0f);
    if (ScoreTotalOnTwoLines(width)) height += ScoreBonusLine;
    return Rect(safe.x + (safe.width - width) / 2, safe.y + 8, width, height);
}

void RunResultCard::DrawResultStageScoreCard() {
    if (!result.lastStageScore.Cleared) return;
    float scale = GuiKit::NativeUiScale();
    GuiKit::ScaledFrame frame(scale);
    ctx.kit.EnsureCheerStyles();
    // The safe area is asked for at the same scale as the frame, so the layout and the drawing
    // share one unit.
    Rect safe = GuiKit::NativeSafeRect(scale);
    // The fade lasts about 0.36 seconds and touches only the card's background and rim.
    float s = Smooth01(result.revealElapsed * 2.8f);
    bool low = safe.height < 430;
    Rect placed = ResultScoreCardRect(safe);
    float SH = placed.height, SW = placed.width, x = placed.x, y = placed.y;
    const StageScoreResult& score = result.lastStageScore;
    Color GC = StageScoreResult::GradeColor(score.Grade);
    Fill(Rect(x, y, SW, SH), Color(0.06f, 0.07f, 0.12f, 0.86f * s), 16);
    Rim(Rect(x, y, SW, SH), GC.WithAlpha(0.85f * s), 1.6f, 16);
    Rect badge(x + 9, y + 9, 58, SH - 18);
    Fill(badge, GC.WithAlpha(0.18f), 12);
    Rim(badge, GC.WithAlpha(0.72f), 1.2f, 12);
    Text(Rect(x + 9, y + 11, 58, SH - 38), StageScoreResult::GradeLabel(score.Grade), ctx.kit.cheerGradeStyle, GC);
    char multiplier[24];
    std::snprintf(multiplier, sizeof multiplier, "×%.2f", score.RewardMultiplier);
    Text(Rect(x + 9, y + SH - 27, 58, 15), multiplier, ctx.kit.cheerMicroCenterStyle, Blend(GC, Color::white, 0.5f));

    // The 77 here, and the 76 and 9 of the text column below, are the numbers ScoreTotalOnTwoLines
    // subtracts; move them together.
    Rect button(x + SW - 77, y + 10, 68, SH - 20);
    GuiKit::DrawGlassSurface(button, true, PointerIn(button), 12);
    Rim(button, RV::CheerRose.WithAlpha(0.78f), 1.2f, 12);
    RV::DrawIcon(Rect(button.x + 25, button.y + 6, 18, 18), HudIcon::Heart, RV::CheerRose);
    Text(Rect(button.x, button.y + 25, 68, 16), "+" + std::to_string(score.EarnedSticks), ctx.kit.cheerBtnStyle,
         Color::white);
    Text(Rect(button.x, button.y + button.height - 17, 68, 15), "응원실 →", ctx.kit.cheerMicroCenterStyle,
         Color(1, 0.84f, 0.90f, 0.94f));
    if (InvisibleButton(button)) ctx.actions->OpenCheerRoom(ctx.RunPerformer(ctx.subject));

    float x2 = x + 76, w2 = std::max(button.x - x2 - 9, 80.0f);
    std::string total = Thousands(score.TotalScore) + " pt", bonus;
    // Only one bonus is shown: gems come first, then fans, then the mark for a new best score.
    if (result.lastRunGems > 0) bonus = "젬+" + std::to_string(result.lastRunGems);
    else if (result.lastRunFans > 0) bonus = "팬+" + IdleEconomy::FormatCompact(result.lastRunFans);
    else if (score.IsNewBestScore) bonus = "NEW!";
    bool twoLines = ScoreTotalOnTwoLines(SW);
    if (!twoLines && !bonus.empty()) total += "  " + bonus;
    GUIStyle& big = ctx.kit.cheerBigNumStyle;
    // The shared style's size is saved because both fits work on that style. Each fit gets the
    // saved size, and it is restored afterwards so other labels keep theirs.
    int bigSize = big.fontSize;
    Text(Rect(x2, y + 6, w2, 20), total, twoLines ? ctx.kit.FitMenuLabel(big, total, w2, bigSize) : big, Color::white);
    if (twoLines && !bonus.empty())
        Text(Rect(x2, y + 6 + ScoreBonusLine, w2, 20), bonus, ctx.kit.FitMenuLabel(big, bonus, w2, bigSize), Color::white);
    big.fontSize = bigSize;
    // Each bar measures its score against its own full mark, so a BEAT score of 3000 fills 0.75. A
    // score above the mark is held at a full bar.
    struct Part {
        const char* label;
        float fill;
        Color color;
    } parts[] = {{"BEAT", score.BeatScore / 4000.0f, RV::BurstGold},
                 {"LIVE", score.SurvivalScore / 3500.0f, RV::HpHigh},
                 {"DROP", score.ClimaxScore / 2500.0f, RV::CheerRose}};
    // The rows are packed to fit the card: on a low one the last label ends at 28 + 2 × 16 + 14 =
    // 74 of 82, on a taller one at 81 of 92.
    float rowY = y + (low ? 28 : 31) + (twoLines ? ScoreBonusLine : 0), step = low ? 16.0f : 18.0f;
    for (const Part& part : parts) {
        Text(Rect(x2, rowY, 36, 14), part.label, ctx.kit.cheerMicroStyle, part.color);
        RV::DrawColorBar(Rect(x2 + 38, rowY + 4, w2 - 38, 6), Clamp01(part.fill), part.color);
        rowY += step;
    }
}

}  // namespace vestrel
