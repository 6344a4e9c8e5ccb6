/*
 * Draws a modal panel that shows idle earnings, pays them out and spends funds on training
 * performers. It is immediate-mode GUI: the pass that draws a button also learns of its click and
 * acts on it. Draw sets up scaled coordinates, then DrawIdleEconomySheet samples the clock and
 * rates once, paints from top to bottom and sends successful claims to ApplyFandomClaimBonus.
 * Claims and training share one toast message with an expiry time, while visibility is a flag in
 * the overlay state. Text styles are shared objects that drawing recolours, so the order of draws
 * and colour resets matters.
 */
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "audio_fx/StreetAudio.h"
#include "screens/RewardVisuals.h"
#include "engine/core/Event.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/gui/GUI.h"
#include "rules/RunnerCatalog.h"
#include "screens/DirectorActions.h"
#include "screens/DirectorContext.h"
#include "screens/IdleEconomySheet.h"
#include "screens/HomeLayout.h"
#include "screens/IdleSheet.h"

namespace vestrel {
namespace {
using RV = RewardVisuals;
constexpr Color GemAccent{0.86f, 0.54f, 1, 1};
// Resting colour of the shared small style; the sheet puts it back after drawing small text in
// another colour.
constexpr Color SmallText{0.76f, 0.83f, 0.94f, 0.9f};

// Puts the alignment back but leaves the new colour on the style. Callers that share a style must
// restore its colour themselves, or later text drawn with the style's own colour inherits this
// one.
void Text(const Rect& r, const std::string& text, GUIStyle& style, Color c, TextAnchor align) {
    TextAnchor saved = style.alignment;
    style.normal.textColor = c;
    style.alignment = align;
    GUI::Label(r, GUIContent(text), style);
    style.alignment = saved;
}

// Keeps trailing zeros, so 1.5 becomes "1.50". An extremely large value would be cut to fit the
// buffer, not written past it.
std::string TwoDecimals(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", v);
    return text;
}

std::int64_t PerHour(double perMinute) { return std::max<std::int64_t>(1, std::int64_t(std::nearbyint(perMinute * 60))); }
}  // namespace

bool IdleEconomySheet::IsOpen() const { return ctx.overlays.idlePanelOpen; }

void IdleEconomySheet::Open() { ctx.overlays.idlePanelOpen = true; }

void IdleEconomySheet::Close() { ctx.overlays.idlePanelOpen = false; }

// Sizes are divided by the GUI scale because everything below works in scaled units: 1080 pixels
// at scale 2 is a width of 540. The frame object lives until the function returns, so it spans the
// whole sheet.
void IdleEconomySheet::Draw() {
    float scale = DirectorContext::GuiScale();
    GuiKit::ScaledFrame frame(scale);
    float width = Screen::width() / scale, height = Screen::height() / scale;
    DrawIdleEconomySheet(width, height, UsableSafeArea(GuiKit::NativeSafeRect(scale), width, height));
}

// The label is drawn in whatever colour the small style holds, so the caller must reset that style
// first. The two text boxes overlap but align to opposite sides: in a chip 100 wide the label
// spans 8 to 54 and the amount 40 to 92.
void IdleEconomySheet::DrawWalletChip(const Rect& r, const std::string& label, std::int64_t amount, Color accent) {
    GuiKit::DrawGlassSurface(r, false, false, 10);
    GUIStyle& small = ctx.kit.ecoSmallStyle;
    Text(Rect(r.x + 8, r.y + 3, 0.46f * r.width, r.height - 6), label, small, small.normal.textColor,
         TextAnchor::MiddleLeft);
    Color savedValue = ctx.kit.ecoValueStyle.normal.textColor;
    Text(Rect(r.x + 0.4f * r.width, r.y + 3, 0.6f * r.width - 8, r.height - 6), IdleEconomy::FormatCompact(amount),
         ctx.kit.ecoValueStyle, accent, TextAnchor::MiddleRight);
    ctx.kit.ecoValueStyle.normal.textColor = savedValue;
}

// Runs after a claim has succeeded. Sticks and gems are added here, whereas fans and funds are
// only passed on to the message.
void IdleEconomySheet::ApplyFandomClaimBonus(int gotSticks, int milestoneGems, bool isGuerrilla, std::int64_t gotFans,
                                            std::int64_t gotFunds) {
    // The message reports only what a record actually took.
    IdleClaimCredit credit{gotFans, gotFunds, 0, 0};
    if (gotSticks > 0 && ctx.cheerFandom) {
        ctx.cheerFandom->AddSticks(gotSticks);
        credit.sticks = gotSticks;
    }
    if (milestoneGems > 0 && ctx.idolCasting) {
        ctx.idolCasting->AddGems(milestoneGems);
        credit.gems = milestoneGems;
    }
    // The performer at the centre of the home screen also gets a cheer, of 3 for a guerrilla claim
    // and 1 otherwise. The range test comes before the unlock check and the catalog lookup, so
    // neither sees a bad index. A level gained adds 50 gems to any milestone gems: 100 and 50 are
    // reported as 150.
    int centre = ctx.actions->CurrentHomePerformerIndex();
    if (ctx.cheerFandom && centre >= 0 && centre < RunnerCatalog::Count() && ctx.IsPerformerUnlocked(centre)) {
        bool leveledUp = false;
        ctx.cheerFandom->SendGiftCheer(RunnerCatalog::All()[std::size_t(centre)].Id(), isGuerrilla ? 3 : 1, leveledUp);
        if (leveledUp && ctx.idolCasting) {
            ctx.idolCasting->AddGems(50);
            credit.gems += 50;
        }
    }
    // Chosen after the cheer, so gems from a level gained there also select the level-up sound.
    if (ctx.streetAudio) {
        if (credit.gems > 0) ctx.streetAudio->PlayLevelUp();
        else ctx.streetAudio->PlayRewardClaim();
    }
    // Overwrites any toast still showing. Expiry is measured in unscaled time, so slowing or
    // pausing the game's time scale does not prolong it.
    state.idleToastMessage = IdleClaimMessage(credit, isGuerrilla);
    state.idleToastUntil = Time::unscaledTime() + IdleClaimToastSeconds;
}

void IdleEconomySheet::DrawIdleEconomySheet(float width, float height, const Rect& safe) {
    // Without an economy there is nothing to show, so the panel closes itself instead of staying
    // open and blank.
    if (!ctx.economy) {
        ctx.overlays.idlePanelOpen = false;
        return;
    }
    ctx.kit.PrepareEconomyStyles();
    // One timestamp serves the preview, the gauge, the cooldown and both claims, so a second
    // ticking over mid-pass cannot make them disagree.
    std::int64_t now = IdleEconomy::NowUtcSeconds();
    int buzz = ctx.CurrentBuzzLevel();
    double fanMult = ctx.actions->CurrentFanRateMultiplier(), fundMult = ctx.actions->CurrentFundRateMultiplier();
    // Only a preview. The claims below receive the same buzz, multipliers and time.
    IdleEconomy::Payout pending = ctx.economy->PeekPendingFandom(buzz, fanMult, fundMult, now);
    float fill = ctx.economy->PendingFillFraction(now);
    // Affects only the bar's colour, which turns gold from 99% on.
    bool full = fill >= 0.99f;
    std::int64_t elapsed = ctx.economy->PendingElapsedSeconds(now);

    RV::DrawRoundedRect(Rect(0, 0, width, height), GuiKit::MenuScrim, 0);
    IdleSheetLayout l = LayOutIdleSheet(width, height, safe);
    const Rect& sheet = l.sheet;
    // Handled before any control is drawn. Use() marks the event as consumed and the return ends
    // the pass, so the closing press cannot also trigger a button. Either flag being true implies
    // that e is not null.
    Event* e = Event::current;
    bool escape = e && e->type == EventType::KeyDown && e->keyCode == KeyCode::Escape;
    bool pressOutside = e && e->type == EventType::MouseDown && !sheet.Contains(e->mousePosition);
    if (escape || pressOutside) {
        ctx.overlays.idlePanelOpen = false;
        if (ctx.streetAudio) ctx.streetAudio->PlayUiBack();
        e->Use();
        return;
    }
    RV::DrawRoundedRect(sheet, Color(0.06f, 0.08f, 0.14f, 0.96f), 18);
    RV::DrawRoundedRim(sheet, RV::CheerRose.WithAlpha(0.55f), 1.3f, 18);

    GUIStyle& small = ctx.kit.ecoSmallStyle;
    RV::DrawIcon(l.heartIcon, HudIcon::Heart, RV::CheerRose);
    Text(l.title, ctx.economy->AgencyRankTitle(), ctx.kit.ecoTitleStyle, GuiKit::MenuIconWarm, TextAnchor::MiddleLeft);
    Text(l.subtitle, "화제성 Lv." + std::to_string(buzz) + " · 유입 배수 ×" + TwoDecimals(fanMult), small,
         Color(0.76f, 0.83f, 0.94f, 0.9f), TextAnchor::MiddleLeft);
    if (ctx.kit.DrawIconButton(l.close, HudIcon::Close, false, false)) {
        ctx.overlays.idlePanelOpen = false;
        if (ctx.streetAudio) ctx.streetAudio->PlayUiBack();
        return;
    }

    GuiKit::DrawGlassSurface(l.fansCard, false, false, 12);
    Text(l.fansText, "총 팬덤  " + IdleEconomy::FormatCompact(ctx.economy->TotalFans()) + "명", ctx.kit.ecoLabelStyle,
         Color::white, TextAnchor::MiddleLeft);
    // A next reward below 1 is taken to mean that no milestone is left, so the closing message
    // replaces the target.
    if (ctx.economy->NextMilestoneGemReward() < 1)
        Text(l.milestoneText, "★ 글로벌 월드 투어 달성!", small, RV::XpGold, TextAnchor::MiddleRight);
    else
        Text(l.milestoneText,
             "다음 " + IdleEconomy::FormatCompact(ctx.economy->NextMilestoneTarget()) + " → +" +
                 std::to_string(ctx.economy->NextMilestoneGemReward()) + " 젬",
             small, Color(0.88f, 0.64f, 1, 0.96f), TextAnchor::MiddleRight);
    RV::DrawColorBar(l.milestoneBar, ctx.economy->NextMilestoneFraction(), RV::CheerRose);
    // The milestone text left its own colour on the small style, and the wallet labels below draw
    // with whatever it holds.
    small.normal.textColor = SmallText;

    DrawWalletChip(l.wallets[0], "정산금", ctx.economy->Funds(), RV::XpGold);
    DrawWalletChip(l.wallets[1], "응원봉", ctx.cheerFandom ? ctx.cheerFandom->Sticks() : 0, RV::CheerRose);
    DrawWalletChip(l.wallets[2], "스타젬", ctx.idolCasting ? ctx.idolCasting->StarGems() : 0, GemAccent);

    GuiKit::DrawGlassSurface(l.gauge, false, false, 14);
    Text(l.ratesText,
         "시간당 팬 +" + IdleEconomy::FormatCompact(PerHour(IdleEconomy::FansPerMinute(buzz, fanMult))) + " · 정산 +" +
             IdleEconomy::FormatCompact(PerHour(IdleEconomy::FundsPerMinute(buzz, fundMult))),
         small, SmallText, TextAnchor::MiddleLeft);
    Text(l.storageText, IdleEconomy::FormatDuration(elapsed) + " / 12:00:00", small, SmallText,
         TextAnchor::MiddleRight);
    RV::DrawColorBar(l.storageBar, fill, full ? RV::XpGold : RV::CheerRose);
    // Saved once for the three pending amounts, each of which recolours the value style.
    Color savedValue = ctx.kit.ecoValueStyle.normal.textColor;
    Text(l.pendingFans, "팬 +" + IdleEconomy::FormatCompact(pending.fans), ctx.kit.ecoValueStyle, RV::CheerRose,
         TextAnchor::MiddleLeft);
    Text(l.pendingFunds, "정산 +" + IdleEconomy::FormatCompact(pending.funds), ctx.kit.ecoValueStyle, RV::XpGold,
         TextAnchor::MiddleCenter);
    Text(l.pendingSticks, "봉 +" + std::to_string(pending.sticks), ctx.kit.ecoValueStyle, RV::RouteCyan,
         TextAnchor::MiddleRight);
    ctx.kit.ecoValueStyle.normal.textColor = savedValue;

    bool guerrilla = ctx.economy->CanGuerrillaLive(now);
    // Each button is enabled only if the GUI already was, so a disabled state set by the caller is
    // kept. It is restored before the list, whose buttons combine with it again.
    bool wasEnabled = GUI::enabled;
    IdleClaimButton claimButton = IdleClaimButtonFor(pending.fans, pending.funds, pending.sticks);
    GUI::enabled = wasEnabled && claimButton.enabled;
    bool claim = ctx.kit.DrawHomeButton(l.claim, claimButton.label, claimButton.enabled, false);
    GUI::enabled = wasEnabled && guerrilla;
    bool live = ctx.kit.DrawHomeButton(l.guerrilla,
                                   guerrilla ? "게릴라 라이브 +2h"
                                             : IdleEconomy::FormatDuration(ctx.economy->GuerrillaCooldownRemaining(now)),
                                   guerrilla, false);
    GUI::enabled = wasEnabled;
    // Filled by the claim call and read only when that call returns true. At most one claim is
    // paid in a pass; the pending figures drawn above keep their earlier values until the next
    // one.
    IdleEconomy::Payout got;
    if (claim && ctx.economy->ClaimIdleFandom(buzz, fanMult, fundMult, now, got))
        ApplyFandomClaimBonus(got.sticks, got.milestoneGems, false, got.fans, got.funds);
    else if (live && ctx.economy->ClaimGuerrillaLive(buzz, fanMult, fundMult, now, got))
        ApplyFandomClaimBonus(got.sticks, got.milestoneGems, true, got.fans, got.funds);

    int roster = RunnerCatalog::Count();
    // Evaluated after the claims, so a new toast appears in the same pass. The result also feeds
    // the list layout, which has to place the message.
    bool message = state.idleToastUntil > Time::unscaledTime() && !state.idleToastMessage.empty();
    IdleListLayout list = LayOutIdleList(l, message, roster);
    if (message) {
        RV::DrawRoundedRect(list.message, Color(0.24f, 0.16f, 0.28f, 0.9f), 8);
        Color savedBtn = ctx.kit.ecoBtnStyle.normal.textColor;
        Text(list.message, state.idleToastMessage, ctx.kit.ecoBtnStyle, RV::XpGold, TextAnchor::MiddleCenter);
        ctx.kit.ecoBtnStyle.normal.textColor = savedBtn;
    }
    Text(list.heading, "아이돌 트레이닝 (정산금 투자)", ctx.kit.ecoLabelStyle, GuiKit::MenuIconLight,
         TextAnchor::MiddleLeft);
    const Rect& view = list.view;
    // Leaves before BeginScrollView, so no scroll view is left open when the sheet has no room for
    // the list.
    if (view.height <= 0) return;
    float cw = list.contentWidth, ch = list.contentHeight;
    ctx.kit.HandleMobileScrollView(103, view, state.idleRunnerScroll, 0, ch - view.height);
    // From here rows use content coordinates, with the first row at y 0. The built-in scroll bars
    // get empty styles; the indicator drawn after the list takes their place.
    state.idleRunnerScroll = GUI::BeginScrollView(view, state.idleRunnerScroll, Rect(0, 0, cw, ch), false, false,
                                            GUIStyle::none(), GUIStyle::none());
    // Lets a click leave the loop while still reaching EndScrollView below.
    bool ended = false;
    for (int i = 0; i < roster && !ended; ++i) {
        const RunnerProfile& idol = RunnerCatalog::All()[std::size_t(i)];
        float ry = IdleSheetLayout::RowPitch * float(i);
        // Rows scrolled out of the view are clipped away whole: skip their work.
        if (ry + 64 < state.idleRunnerScroll.y || ry > state.idleRunnerScroll.y + view.height) continue;
        bool unlocked = ctx.IsPerformerUnlocked(i);
        int level = ctx.actions->RunnerLevel(i);
        bool affordable = unlocked && ctx.economy->CanAffordLevelUp(level);
        GuiKit::DrawGlassSurface(Rect(0, ry, cw, 64), false, false, 12);
        RV::DrawPortraitThumb(Rect(8, ry + 8, 48, 48), ctx.RunnerPortrait(i),
                              unlocked ? RV::GradeColor(idol.Grade()) : GuiKit::MenuLine, 1.6f, !unlocked, true);
        // Width kept free for the buttons at the right: locked rows have one, unlocked rows have
        // training and, with items, gear. With content 360 wide, a row with gear gives text 360 -
        // 131 - 79 = 150, so it runs from 65 to 215 and the gear button starts at 221. The minimum
        // of 60 wins on very narrow lists, where text may then run under the buttons.
        float reserve = !unlocked ? 92.0f : ctx.stageItems ? 131.0f : 78.0f;
        float nw = std::max(cw - reserve - 79, 60.0f);
        if (!unlocked) {
            Text(Rect(65, ry + 4, nw, 20), idol.DisplayName() + " [" + idol.GradeTag() + "] · 미영입",
                 ctx.kit.ecoLabelStyle, Color(0.7f, 0.74f, 0.84f, 0.85f), TextAnchor::MiddleLeft);
            Text(Rect(65, ry + 28, nw, 20), "오디션에서 스카우트 가능", small, Color(0.86f, 0.64f, 1, 0.92f),
                 TextAnchor::MiddleLeft);
            small.normal.textColor = SmallText;
            if (ctx.kit.DrawHomeButton(Rect(cw - 100, ry + 12, 92, 40), "오디션 →", true, false)) {
                ctx.overlays.idlePanelOpen = false;
                ctx.actions->OpenCastingPanel();
                ended = true;
            }
            continue;
        }
        Text(Rect(65, ry + 4, nw, 20), idol.DisplayName() + "  Lv." + std::to_string(level), ctx.kit.ecoLabelStyle,
             GuiKit::MenuIconWarm, TextAnchor::MiddleLeft);
        // These stay 0 without stage items, which drops the bracketed bonus from the text.
        // Reduction and heal are there only because the call returns them; the row does not show
        // them.
        int bonusHp = 0, bonusAtk = 0;
        if (ctx.stageItems) {
            float reduction = 0, heal = 0;
            ctx.stageItems->GetEquippedCombatStats(idol.Id(), ctx.squad.SlotOf(i), bonusHp, bonusAtk, reduction, heal);
        }
        std::string stats = "HP " + std::to_string(RunSession::RunnerMaxHealth(level));
        if (bonusHp > 0) stats += "(+" + std::to_string(bonusHp) + ")";
        stats += " · ATK " + std::to_string(RunSession::RunnerAttack(level));
        if (bonusAtk >= 1) stats += "(+" + std::to_string(bonusAtk) + ")";
        Text(Rect(65, ry + 24, nw, 18), stats, small, SmallText, TextAnchor::MiddleLeft);
        Text(Rect(65, ry + 42, nw, 18),
             "비용  " + IdleEconomy::FormatCompact(IdleEconomy::UpgradeFundCost(level)) + " 정산금", small,
             affordable ? RV::XpGold : Color(0.75f, 0.56f, 0.58f, 0.9f), TextAnchor::MiddleLeft);
        small.normal.textColor = SmallText;
        if (ctx.stageItems) {
            int equipped = ctx.stageItems->EquippedCountFor(idol.Id());
            std::string gear = equipped > 0 ? "장비" + std::to_string(equipped) : "장비";
            if (ctx.kit.DrawHomeButton(Rect(cw - 139, ry + 12, 48, 40), gear, equipped > 0, false)) {
                // This path returns at once, so it must close the scroll view itself, before
                // another panel is opened.
                GUI::EndScrollView();
                ctx.actions->OpenItemsPanel(i, static_cast<int>(ItemPanelMode::CharacterGear), 0, ItemsReturnTarget::IdleEconomy);
                return;
            }
        }
        // Set for this one button and restored right after, so an unaffordable row does not
        // disable the rows below it.
        GUI::enabled = wasEnabled && affordable;
        bool train = ctx.kit.DrawHomeButton(Rect(cw - 86, ry + 12, 78, 40), "트레이닝 ↑", affordable, false);
        GUI::enabled = wasEnabled;
        // A click alone is not enough: sound and toast follow only if the economy accepts the
        // purchase.
        if (train && ctx.economy->TryLevelUpRunner(idol.Id(), level)) {
            if (ctx.streetAudio) {
                ctx.streetAudio->PlayLevelUp();
                ctx.streetAudio->PlayVoice(i, VoiceCue::Victory, false);
            }
            // Here level is still the value read before training, while RunnerLevel is asked again
            // for the new one. The toast shows from the next pass, since this pass has already
            // decided whether to draw a message.
            state.idleToastMessage = IdleTrainingMessage(idol.DisplayName(), level, ctx.actions->RunnerLevel(i));
            state.idleToastUntil = Time::unscaledTime() + IdleTrainingToastSeconds;
        }
    }
    // Reached both when the rows run out and when the audition button ended the loop early.
    GUI::EndScrollView();
    GuiKit::DrawMobileScrollIndicator(view, state.idleRunnerScroll, cw, ch);
}

}  // namespace vestrel
