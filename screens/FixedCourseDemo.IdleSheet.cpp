/*
 * Draws the idle income sheet and carries out what is pressed on it, all within one immediate-mode
 * pass. Each frame reads the pending payout from the economy, draws it, and then offers the claims
 * and the runner training list. A successful claim goes on to the fandom and casting records, and
 * its result returns as a timed message above the list. The text styles are shared and keep the
 * last colour drawn with them, so the order of drawing and the colour resets between steps matter.
 */
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "audio_fx/StreetAudio.h"
#include "director/FixedCourseDemo.h"
#include "screens/RewardVisuals.h"
#include "engine/core/Event.h"
#include "engine/core/Time.h"
#include "engine/gui/GUI.h"
#include "rules/RunnerCatalog.h"
#include "screens/IdleSheet.h"

namespace vestrel {
namespace {
using RV = RewardVisuals;
constexpr Color GemAccent{0.86f, 0.54f, 1, 1};
// The resting colour of the small style, set again after a text in another colour.
constexpr Color SmallText{0.76f, 0.83f, 0.94f, 0.9f};

// Restores the alignment but leaves the colour changed in the shared style. A caller that needs
// the old colour must save it and put it back.
void Text(const Rect& r, const std::string& text, GUIStyle& style, Color c, TextAnchor align) {
    TextAnchor saved = style.alignment;
    style.normal.textColor = c;
    style.alignment = align;
    GUI::Label(r, GUIContent(text), style);
    style.alignment = saved;
}

// Output is cut to the buffer and always terminated; 1.5 becomes "1.50".
std::string TwoDecimals(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", v);
    return text;
}

// Never shows less than 1, so a tiny rate does not read as nothing: 0.004 per minute is 0.24 per
// hour, rounds to 0 and is raised to 1, while 2.5 per minute gives 150.
std::int64_t PerHour(double perMinute) { return std::max<std::int64_t>(1, std::int64_t(std::nearbyint(perMinute * 60))); }
}  // namespace

// The label takes whatever colour the small style holds at the time, so the caller sets that
// first. Label and value areas overlap in the middle (8 to 54 and 40 to 92 on a chip 100 wide);
// opposite alignment keeps short texts apart.
void FixedCourseDemo::DrawWalletChip(const Rect& r, const std::string& label, std::int64_t amount, Color accent) {
    GuiKit::DrawGlassSurface(r, false, false, 10);
    GUIStyle& small = kit.ecoSmallStyle;
    Text(Rect(r.x + 8, r.y + 3, 0.46f * r.width, r.height - 6), label, small, small.normal.textColor,
         TextAnchor::MiddleLeft);
    Color savedValue = kit.ecoValueStyle.normal.textColor;
    Text(Rect(r.x + 0.4f * r.width, r.y + 3, 0.6f * r.width - 8, r.height - 6), IdleEconomy::FormatCompact(amount),
         kit.ecoValueStyle, accent, TextAnchor::MiddleRight);
    kit.ecoValueStyle.normal.textColor = savedValue;
}

// Call only after the economy has granted a claim, with the amounts it returned. Sticks and gems
// go to their own records here, and one whose record is absent is left out of the message.
void FixedCourseDemo::ApplyFandomClaimBonus(int gotSticks, int milestoneGems, bool isGuerrilla, std::int64_t gotFans,
                                            std::int64_t gotFunds) {
    // The message reports only what a record actually took.
    IdleClaimCredit credit{gotFans, gotFunds, 0, 0};
    if (gotSticks > 0 && cheerFandom) {
        cheerFandom->AddSticks(gotSticks);
        credit.sticks = gotSticks;
    }
    if (milestoneGems > 0 && idolCasting) {
        idolCasting->AddGems(milestoneGems);
        credit.gems = milestoneGems;
    }
    int centre = CurrentHomePerformerIndex();
    // The centre index can be out of range or name a locked runner; then no gift cheer is sent,
    // but the rest of the claim stands.
    if (cheerFandom && centre >= 0 && centre < RunnerCatalog::Count() && IsPerformerUnlocked(centre)) {
        bool leveledUp = false;
        // A guerrilla claim cheers with 3 and a normal one with 1. A level gained this way adds 50
        // gems on top of the milestone: 100 milestone gems would be reported as 150.
        cheerFandom->SendGiftCheer(RunnerCatalog::All()[std::size_t(centre)].Id(), isGuerrilla ? 3 : 1, leveledUp);
        if (leveledUp && idolCasting) {
            idolCasting->AddGems(50);
            credit.gems += 50;
        }
    }
    // Chosen after the gift cheer, so gems from a level-up also bring the level-up sound.
    if (streetAudio) {
        if (credit.gems > 0) streetAudio->PlayLevelUp();
        else streetAudio->PlayRewardClaim();
    }
    idleToastMessage = IdleClaimMessage(credit, isGuerrilla);
    // Unscaled time keeps the message running out even when game time is slowed or stopped.
    idleToastUntil = Time::unscaledTime() + IdleClaimToastSeconds;
}

void FixedCourseDemo::DrawIdleEconomySheet(float width, float height, const Rect& safe) {
    if (!economy) {
        overlays.idlePanelOpen = false;
        return;
    }
    // Comes before the first use of the economy styles below.
    kit.PrepareEconomyStyles();
    // One clock reading serves the whole pass, so the payout shown, the fill, the cooldown and the
    // claim all refer to the same second.
    std::int64_t now = IdleEconomy::NowUtcSeconds();
    int buzz = CurrentBuzzLevel();
    double fanMult = CurrentFanRateMultiplier(), fundMult = CurrentFundRateMultiplier();
    // Only looks at the payout; nothing is collected until the claim below, which is given the
    // same level, multipliers and time.
    IdleEconomy::Payout pending = economy->PeekPendingFandom(buzz, fanMult, fundMult, now);
    float fill = economy->PendingFillFraction(now);
    // Changes just the colour of the storage bar, from 99 percent on. Claiming does not depend on
    // it.
    bool full = fill >= 0.99f;
    std::int64_t elapsed = economy->PendingElapsedSeconds(now);

    RV::DrawRoundedRect(Rect(0, 0, width, height), GuiKit::MenuScrim, 0);
    IdleSheetLayout l = LayOutIdleSheet(width, height, safe);
    const Rect& sheet = l.sheet;
    Event* e = Event::current;
    bool escape = e && e->type == EventType::KeyDown && e->keyCode == KeyCode::Escape;
    bool pressOutside = e && e->type == EventType::MouseDown && !sheet.Contains(e->mousePosition);
    if (escape || pressOutside) {
        overlays.idlePanelOpen = false;
        if (streetAudio) streetAudio->PlayUiBack();
        // Consumes the event so that controls drawn later in this pass do not react to the same
        // key or press.
        e->Use();
        return;
    }
    RV::DrawRoundedRect(sheet, Color(0.06f, 0.08f, 0.14f, 0.96f), 18);
    RV::DrawRoundedRim(sheet, RV::CheerRose.WithAlpha(0.55f), 1.3f, 18);

    GUIStyle& small = kit.ecoSmallStyle;
    RV::DrawIcon(l.heartIcon, HudIcon::Heart, RV::CheerRose);
    Text(l.title, economy->AgencyRankTitle(), kit.ecoTitleStyle, GuiKit::MenuIconWarm, TextAnchor::MiddleLeft);
    Text(l.subtitle, "화제성 Lv." + std::to_string(buzz) + " · 유입 배수 ×" + TwoDecimals(fanMult), small,
         Color(0.76f, 0.83f, 0.94f, 0.9f), TextAnchor::MiddleLeft);
    if (kit.DrawIconButton(l.close, HudIcon::Close, false, false)) {
        overlays.idlePanelOpen = false;
        if (streetAudio) streetAudio->PlayUiBack();
        return;
    }

    GuiKit::DrawGlassSurface(l.fansCard, false, false, 12);
    Text(l.fansText, "총 팬덤  " + IdleEconomy::FormatCompact(economy->TotalFans()) + "명", kit.ecoLabelStyle,
         Color::white, TextAnchor::MiddleLeft);
    // A reward below 1 means there is no further milestone to announce.
    if (economy->NextMilestoneGemReward() < 1)
        Text(l.milestoneText, "★ 글로벌 월드 투어 달성!", small, RV::XpGold, TextAnchor::MiddleRight);
    else
        Text(l.milestoneText,
             "다음 " + IdleEconomy::FormatCompact(economy->NextMilestoneTarget()) + " → +" +
                 std::to_string(economy->NextMilestoneGemReward()) + " 젬",
             small, Color(0.88f, 0.64f, 1, 0.96f), TextAnchor::MiddleRight);
    RV::DrawColorBar(l.milestoneBar, economy->NextMilestoneFraction(), RV::CheerRose);
    // The milestone text left its own colour in the small style, and the wallet chips take their
    // label colour from it.
    small.normal.textColor = SmallText;

    DrawWalletChip(l.wallets[0], "정산금", economy->Funds(), RV::XpGold);
    // A record that does not exist is shown as a balance of 0.
    DrawWalletChip(l.wallets[1], "응원봉", cheerFandom ? cheerFandom->Sticks() : 0, RV::CheerRose);
    DrawWalletChip(l.wallets[2], "스타젬", idolCasting ? idolCasting->StarGems() : 0, GemAccent);

    GuiKit::DrawGlassSurface(l.gauge, false, false, 14);
    Text(l.ratesText,
         "시간당 팬 +" + IdleEconomy::FormatCompact(PerHour(IdleEconomy::FansPerMinute(buzz, fanMult))) + " · 정산 +" +
             IdleEconomy::FormatCompact(PerHour(IdleEconomy::FundsPerMinute(buzz, fundMult))),
         small, SmallText, TextAnchor::MiddleLeft);
    Text(l.storageText, IdleEconomy::FormatDuration(elapsed) + " / 12:00:00", small, SmallText,
         TextAnchor::MiddleRight);
    RV::DrawColorBar(l.storageBar, fill, full ? RV::XpGold : RV::CheerRose);
    // The three pending amounts each recolour the value style, so its colour is kept here and
    // restored after them.
    Color savedValue = kit.ecoValueStyle.normal.textColor;
    Text(l.pendingFans, "팬 +" + IdleEconomy::FormatCompact(pending.fans), kit.ecoValueStyle, RV::CheerRose,
         TextAnchor::MiddleLeft);
    Text(l.pendingFunds, "정산 +" + IdleEconomy::FormatCompact(pending.funds), kit.ecoValueStyle, RV::XpGold,
         TextAnchor::MiddleCenter);
    Text(l.pendingSticks, "봉 +" + std::to_string(pending.sticks), kit.ecoValueStyle, RV::RouteCyan,
         TextAnchor::MiddleRight);
    kit.ecoValueStyle.normal.textColor = savedValue;

    bool guerrilla = economy->CanGuerrillaLive(now);
    bool wasEnabled = GUI::enabled;
    IdleClaimButton claimButton = IdleClaimButtonFor(pending.fans, pending.funds, pending.sticks);
    // Combined with the earlier state, so a sheet drawn while the GUI is disabled stays disabled.
    // The state is restored before the list is drawn.
    GUI::enabled = wasEnabled && claimButton.enabled;
    bool claim = kit.DrawHomeButton(l.claim, claimButton.label, claimButton.enabled, false);
    GUI::enabled = wasEnabled && guerrilla;
    bool live = kit.DrawHomeButton(l.guerrilla,
                                   guerrilla ? "게릴라 라이브 +2h"
                                             : IdleEconomy::FormatDuration(economy->GuerrillaCooldownRemaining(now)),
                                   guerrilla, false);
    GUI::enabled = wasEnabled;
    IdleEconomy::Payout got;
    // The claim itself decides: bonuses follow only when it returns true, so a press that the
    // economy turns down gives nothing. The amounts drawn above still show the state before the
    // claim until the next pass.
    if (claim && economy->ClaimIdleFandom(buzz, fanMult, fundMult, now, got))
        ApplyFandomClaimBonus(got.sticks, got.milestoneGems, false, got.fans, got.funds);
    else if (live && economy->ClaimGuerrillaLive(buzz, fanMult, fundMult, now, got))
        ApplyFandomClaimBonus(got.sticks, got.milestoneGems, true, got.fans, got.funds);

    int roster = RunnerCatalog::Count();
    // Checked after the claims, so a message set just now already appears in this pass, and the
    // list layout makes room for it.
    bool message = idleToastUntil > Time::unscaledTime() && !idleToastMessage.empty();
    IdleListLayout list = LayOutIdleList(l, message, roster);
    if (message) {
        RV::DrawRoundedRect(list.message, Color(0.24f, 0.16f, 0.28f, 0.9f), 8);
        Color savedBtn = kit.ecoBtnStyle.normal.textColor;
        Text(list.message, idleToastMessage, kit.ecoBtnStyle, RV::XpGold, TextAnchor::MiddleCenter);
        kit.ecoBtnStyle.normal.textColor = savedBtn;
    }
    Text(list.heading, "아이돌 트레이닝 (정산금 투자)", kit.ecoLabelStyle, GuiKit::MenuIconLight,
         TextAnchor::MiddleLeft);
    const Rect& view = list.view;
    // With no room for rows it leaves before the scroll view is opened, so there is none to close.
    if (view.height <= 0) return;
    float cw = list.contentWidth, ch = list.contentHeight;
    kit.HandleMobileScrollView(103, view, idleRunnerScroll, 0, ch - view.height);
    idleRunnerScroll = GUI::BeginScrollView(view, idleRunnerScroll, Rect(0, 0, cw, ch), false, false,
                                            GUIStyle::none(), GUIStyle::none());
    // Ends the loop without returning, so that the scroll view is still closed below.
    bool ended = false;
    for (int i = 0; i < roster && !ended; ++i) {
        const RunnerProfile& idol = RunnerCatalog::All()[std::size_t(i)];
        // Row positions are relative to the scrolled content. The first row, at 0 and 64 high, is
        // skipped once the scroll offset exceeds 64.
        float ry = IdleSheetLayout::RowPitch * float(i);
        // Rows scrolled out of the view are clipped away whole: skip their work.
        if (ry + 64 < idleRunnerScroll.y || ry > idleRunnerScroll.y + view.height) continue;
        bool unlocked = IsPerformerUnlocked(i);
        int level = RunnerLevel(i);
        bool affordable = unlocked && economy->CanAffordLevelUp(level);
        GuiKit::DrawGlassSurface(Rect(0, ry, cw, 64), false, false, 12);
        RV::DrawPortraitThumb(Rect(8, ry + 8, 48, 48), RunnerPortrait(i),
                              unlocked ? RV::GradeColor(idol.Grade()) : GuiKit::MenuLine, 1.6f, !unlocked, true);
        // Width taken by the buttons on the right: the audition button alone, gear and training
        // together (48 + 5 + 78 = 131), or training alone.
        float reserve = !unlocked ? 92.0f : stageItems ? 131.0f : 78.0f;
        // The 79 is 65 for the portrait side, 8 for the right margin and a gap of 6. With a
        // content width of 400 and both buttons, the text is 190 wide and ends at 255, just before
        // the gear button at 261. Narrow sheets keep at least 60.
        float nw = std::max(cw - reserve - 79, 60.0f);
        if (!unlocked) {
            Text(Rect(65, ry + 4, nw, 20), idol.DisplayName() + " [" + idol.GradeTag() + "] · 미영입",
                 kit.ecoLabelStyle, Color(0.7f, 0.74f, 0.84f, 0.85f), TextAnchor::MiddleLeft);
            Text(Rect(65, ry + 28, nw, 20), "오디션에서 스카우트 가능", small, Color(0.86f, 0.64f, 1, 0.92f),
                 TextAnchor::MiddleLeft);
            small.normal.textColor = SmallText;
            if (kit.DrawHomeButton(Rect(cw - 100, ry + 12, 92, 40), "오디션 →", true, false)) {
                // Closes this sheet before the casting panel opens.
                overlays.idlePanelOpen = false;
                OpenCastingPanel();
                ended = true;
            }
            continue;
        }
        Text(Rect(65, ry + 4, nw, 20), idol.DisplayName() + "  Lv." + std::to_string(level), kit.ecoLabelStyle,
             GuiKit::MenuIconWarm, TextAnchor::MiddleLeft);
        int bonusHp = 0, bonusAtk = 0;
        if (stageItems) {
            float reduction = 0, heal = 0;
            // Reduction and heal are filled in by the call but have no place in this row; only
            // health and attack are shown.
            stageItems->GetEquippedCombatStats(idol.Id(), squad.SlotOf(i), bonusHp, bonusAtk, reduction, heal);
        }
        // Level stats and gear bonus stay separate, and a zero bonus is left out: 100 health with
        // 15 from gear reads "HP 100(+15)".
        std::string stats = "HP " + std::to_string(RunSession::RunnerMaxHealth(level));
        if (bonusHp > 0) stats += "(+" + std::to_string(bonusHp) + ")";
        stats += " · ATK " + std::to_string(RunSession::RunnerAttack(level));
        if (bonusAtk >= 1) stats += "(+" + std::to_string(bonusAtk) + ")";
        Text(Rect(65, ry + 24, nw, 18), stats, small, SmallText, TextAnchor::MiddleLeft);
        Text(Rect(65, ry + 42, nw, 18),
             "비용  " + IdleEconomy::FormatCompact(IdleEconomy::UpgradeFundCost(level)) + " 정산금", small,
             affordable ? RV::XpGold : Color(0.75f, 0.56f, 0.58f, 0.9f), TextAnchor::MiddleLeft);
        small.normal.textColor = SmallText;
        if (stageItems) {
            int equipped = stageItems->EquippedCountFor(idol.Id());
            std::string gear = equipped > 0 ? "장비" + std::to_string(equipped) : "장비";
            if (kit.DrawHomeButton(Rect(cw - 139, ry + 12, 48, 40), gear, equipped > 0, false)) {
                // This return skips the common end of the list, so the scroll view has to be
                // closed here. The panel opens for this runner's gear and is told to come back to
                // this sheet.
                GUI::EndScrollView();
                OpenItemsPanel(i, static_cast<int>(ItemPanelMode::CharacterGear), 0, ItemsReturnTarget::IdleEconomy);
                return;
            }
        }
        GUI::enabled = wasEnabled && affordable;
        bool train = kit.DrawHomeButton(Rect(cw - 86, ry + 12, 78, 40), "트레이닝 ↑", affordable, false);
        GUI::enabled = wasEnabled;
        // Training happens only if the economy accepts it for the level read at the top of the
        // row. The message then reads the level again, so it can name both the old and the new
        // one.
        if (train && economy->TryLevelUpRunner(idol.Id(), level)) {
            if (streetAudio) {
                streetAudio->PlayLevelUp();
                streetAudio->PlayVoice(i, VoiceCue::Victory, false);
            }
            idleToastMessage = IdleTrainingMessage(idol.DisplayName(), level, RunnerLevel(i));
            idleToastUntil = Time::unscaledTime() + IdleTrainingToastSeconds;
        }
    }
    GUI::EndScrollView();
    // Drawn after the scroll view is closed, because it is placed by the view's position on the
    // sheet and must not scroll with the rows.
    GuiKit::DrawMobileScrollIndicator(view, idleRunnerScroll, cw, ch);
}

}  // namespace vestrel
