// The idol hub's Profile tab: the roster as tiles, the hub idol's card with
// its stats and stamps, and training, the cheer room or the audition from it.
#include <algorithm>
#include <string>

#include "audio_fx/StreetAudio.h"
#include "screens/DirectorContext.h"
#include "screens/IdolHub.h"
#include "screens/ItemsOverlay.h"
#include "screens/RewardVisuals.h"
#include "engine/core/Time.h"
#include "engine/gui/GUI.h"
#include "rules/GameLocale.h"
#include "rules/RunSession.h"
#include "rules/RunnerCatalog.h"
#include "screens/IdolHubDrawing.h"
#include "screens/IdolHubLayout.h"
#include "screens/ItemsDrawing.h"

namespace vestrel {

namespace {
using RV = RewardVisuals;
using namespace items_drawing;
using namespace idol_hub_drawing;
}  // namespace

// The stored index is clamped on reading and not written back, so it may point past a roster that
// has shrunk: 7 in a roster of 5 reads as 4. An empty roster gives -1, which callers have to check
// before indexing.
int IdolHub::HubIdol() const {
    int count = RunnerCatalog::Count();
    return count <= 0 ? -1 : std::clamp(state.idolHubPerformer, 0, count - 1);
}

// Keeps a single message: a new one replaces the text and the end time of the one showing. Shown
// at 100 for 2.2 seconds, it ends at 102.2 on the unscaled clock.
void IdolHub::ShowHubToast(const std::string& text, float seconds) {
    state.hubToastText = text;
    state.hubToastUntil = Time::unscaledTime() + seconds;
}

// Draws the roster row, then the card of the chosen idol, then the buttons that fit that idol: the
// audition for a locked one, training and the cheer room for an unlocked one. A tile press ends
// the pass at once, because everything below was about to be drawn for the previous idol.
void IdolHub::DrawIdolHubProfileTab(const Rect& area, bool compact) {
    int idol = HubIdol();
    if (idol < 0) return;
    const std::vector<RunnerProfile>& all = RunnerCatalog::All();
    int count = static_cast<int>(all.size());
    float x = area.x, W = area.width, top = area.y;
    // With no casting record the whole roster counts as unlocked.
    auto unlocked = [&](int i) { return !ctx.idolCasting || ctx.IsPerformerUnlocked(i); };

    // Roster tiles; past a handful of idols the row scrolls instead of squeezing them.
    ProfileTileRow row = LayOutProfileTiles(W, count);
    Rect rowView(x, top, W, 40);
    // Both branches open a clipped area with its own origin, so tiles use the same local
    // coordinates either way. The one opened here must be the one endRow closes.
    if (row.scrolls) {
        ctx.kit.HandleMobileScrollView(106, rowView, state.hubProfileTileScroll, row.contentWidth - W, 0);
        state.hubProfileTileScroll =
            GUI::BeginScrollView(rowView, state.hubProfileTileScroll, Rect(0, 0, row.contentWidth, 40), false, false,
                                 GUIStyle::none(), GUIStyle::none());
    } else {
        GUI::BeginGroup(rowView);
    }
    // Shared by the normal end of the loop and the early return on a tile press; leaving either
    // without it would unbalance the GUI's begin and end calls.
    auto endRow = [&] {
        if (row.scrolls) GUI::EndScrollView();
        else GUI::EndGroup();
    };
    for (int i = 0; i < count; ++i) {
        Rect t = row.Tile(i);
        // Tiles wholly outside the visible stretch are skipped: with W 300 and a scroll of 120,
        // only those touching 120 to 420 are drawn.
        if (row.scrolls && (t.xMax() < state.hubProfileTileScroll.x || t.x > state.hubProfileTileScroll.x + W))
            continue;
        bool shown = i == idol;
        Color accent = RV::RunnerAccent(i);
        RV::DrawRoundedRect(t, shown ? accent.WithAlpha(0.26f) : Color(0.08f, 0.10f, 0.16f, 0.80f), 10);
        RV::DrawRoundedRim(t, shown ? accent : GuiKit::MenuLine, shown ? 1.5f : 0.9f, 10);
        RV::DrawPortraitThumb({t.x + 4, 4, 32, 32}, ctx.RunnerPortrait(i), shown ? accent : GuiKit::MenuLine,
                              1.1f, !unlocked(i), true);
        Text({t.x + 39, 4, t.width - 42, 16}, all[i].DisplayName(), ctx.kit.cheerSubStyle,
             shown ? Color::white : Color(0.80f, 0.85f, 0.94f, 0.80f));
        Text({t.x + 39, 20, t.width - 42, 15}, "L" + Num(ctx.actions->RunnerLevel(i)), ctx.kit.cheerMicroStyle,
             ShelfGold);
        // The tile already shown is no button, so pressing it neither plays the switch sound nor
        // poses the stage again.
        if (!shown && InvisibleButton(t)) {
            // The index has to be set before the stage sync, which poses whichever idol it names.
            state.idolHubPerformer = i;
            if (ctx.streetAudio) ctx.streetAudio->PlayUiSwitch();
            SyncIdolHubStagePreview();
            endRow();
            return;
        }
    }
    endRow();
    if (row.scrolls) GuiKit::DrawMobileScrollIndicator(rowView, state.hubProfileTileScroll, row.contentWidth, 40);

    const RunnerProfile& p = all[idol];
    bool owned = unlocked(idol);
    int level = ctx.actions->RunnerLevel(idol);
    Color accent = RV::RunnerAccent(idol);
    Rect card(x, top + 48, W, compact ? 132.0f : 144.0f);
    GuiKit::DrawGlassSurface(card, false, false, 14);
    RV::DrawRoundedRim(card, accent.WithAlpha(0.5f), 1.1f, 14);
    RV::DrawPortraitThumb({x + 10, card.y + 10, 56, 56}, ctx.RunnerPortrait(idol), RV::GradeColor(p.Grade()),
                          1.8f, !owned, true);
    // One line beside the funds chip: a narrow panel shrinks it rather than wrap it out of its row.
    float nameWidth = std::max(60.0f, (x + W - 84) - 16 - (x + 76));
    // The name gets W - 176 units, but no less than 60: a 300-wide panel leaves 124 beside the
    // portrait and the funds chip.
    std::string title = p.DisplayName() + "  Lv." + Num(level);
    // A copy, so turning off wrapping and clipping the text does not change the shared title style
    // for other screens.
    GUIStyle titleStyle = ctx.kit.ecoTitleStyle;
    titleStyle.wordWrap = false;
    titleStyle.clipping = TextClipping::Clip;
    Text({x + 76, card.y + 8, nameWidth, 22}, title, ctx.kit.FitMenuLabel(titleStyle, title, nameWidth, 16, 11),
         GuiKit::MenuIconWarm);
    if (ctx.economy) {
        Rect chip(x + W - 94, card.y + 10, 84, 22);
        RV::DrawRoundedRect(chip, RV::XpGold.WithAlpha(0.16f), 11);
        RV::DrawRoundedRim(chip, RV::XpGold.WithAlpha(0.62f), 1, 11);
        RV::DrawIcon({chip.x + 7, chip.y + 5, 12, 12}, HudIcon::Diamond, RV::XpGold);
        Text({chip.x + 20, chip.y, 57, 22}, IdleEconomy::FormatCompact(ctx.economy->Funds()), ctx.kit.ecoValueStyle,
             RV::XpGold);
    }
    RV::DrawIcon({x + 76, card.y + 32, 14, 14}, RoleIcon(p.Role()), RoleColor(p.Role()));
    RV::DrawStarRow({x + 94, card.y + 33, 64, 12}, RV::StarRankForLevel(level), 5, ShelfGold, {}, true);
    RV::DrawColorBar({x + 76, card.y + 52, W - 88, 7}, RV::XpFraction(ctx.actions->RunnerXp(idol)), ShelfGold);

    // These stay zero without an inventory, and the stats line then gets the level's own health
    // and attack with no bonus.
    int bonusHp = 0, bonusAtk = 0;
    float reduction = 0, heal = 0;
    if (ctx.stageItems)
        ctx.stageItems->GetEquippedCombatStats(p.Id(), ctx.squad.SlotOf(idol), bonusHp, bonusAtk, reduction, heal);
    Text({x + 12, card.y + 74, W - 24, 20},
         IdolProfileStatsLine(RunSession::RunnerMaxHealth(level), bonusHp, RunSession::RunnerAttack(level), bonusAtk,
                              reduction),
         ctx.kit.cheerSubStyle, Color(0.92f, 0.95f, 1, 0.96f));

    int n = ctx.actions->DistrictCourseCount();
    // The icon size depends on how many district courses have to share the card's width; a size of
    // zero or less ends the loop before anything is drawn.
    float s = StampIconSize(W - 24, n, 20);
    float sx = x + 12;
    for (const GwangalliCourse& course : ctx.courses) {
        if (s <= 0) break;
        if (course.IsScenic()) continue;
        // Looked up with find, so drawing never adds a record; a course without one shows a dim
        // stamp.
        auto it = ctx.records.find(course.Id());
        bool stamped = it != ctx.records.end() && it->second.Stamped(idol);
        RV::DrawIcon({sx, card.y + 100, s, s}, HudIcon::Stamp, stamped ? RV::XpGold : RV::DimIcon);
        sx += s + 4;
    }

    // Buttons start 10 units below the card, and a showing toast takes that place and moves them
    // 30 further down.
    float buttonsY = card.yMax() + 10;
    if (Time::unscaledTime() < state.hubToastUntil && !state.hubToastText.empty()) {
        Rect toast(x, card.yMax() + 10, W, 24);
        RV::DrawRoundedRect(toast, Color(0.24f, 0.16f, 0.28f, 0.90f), 8);
        Text(toast, state.hubToastText, ctx.kit.ecoBtnStyle, RV::XpGold);
        buttonsY += 30;
    }
    // On a low panel the buttons move up rather than leave the area: with a bottom edge at 600, y
    // is at most 556, even if they then cover the toast or the card.
    float y = std::min(buttonsY, area.yMax() - 44);

    // A locked idol gets only the way to the audition; returning here keeps training and the cheer
    // room out of reach.
    if (!owned) {
        if (ctx.kit.DrawIconTextButton({x, y, W, 44}, HudIcon::Star,
                                   GameLocale::T("오디션에서 영입하기", "Scout in Audition", "オーディションでスカウト",
                                                 "前往选秀招募"),
                                   true, false)) {
            ctx.overlays.squadPanelOpen = false;
            ctx.actions->OpenCastingPanel();
        }
        return;
    }
    // Without an economy the pass ends here, before the cheer button as well as the training
    // button.
    if (!ctx.economy) return;
    std::int64_t cost = IdleEconomy::UpgradeFundCost(level);
    bool afford = ctx.economy->CanAffordLevelUp(level);
    std::string label = GameLocale::T("트레이닝 ↑  (", "Train ↑  (", "育成 ↑  (", "培养 ↑  (") +
                        IdleEconomy::FormatCompact(cost) + ")";
    bool wasEnabled = GUI::enabled;
    // Combined with the earlier value, so a panel that is disabled as a whole stays disabled even
    // when the funds suffice. It is restored right after the button, before the cheer button is
    // handled.
    GUI::enabled = wasEnabled && afford;
    bool train = ctx.kit.DrawHomeButton({x, y, W - 80, 44}, label, afford, false);
    GUI::enabled = wasEnabled;
    // The ctx.economy checks the funds again: a refused level-up changes nothing.
    if (train && ctx.economy->TryLevelUpRunner(p.Id(), level)) {
        // Sound is optional: the level-up has already gone through, and the toast below shows with
        // or without it.
        if (ctx.streetAudio) {
            ctx.streetAudio->PlayLevelUp();
            ctx.streetAudio->PlayVoice(idol, VoiceCue::Victory, false);
        }
        // level was read before the purchase, so it is still the old one here: at 12 the toast
        // reads Lv.12 → Lv.13. The card above keeps the old level until the next pass.
        ShowHubToast(p.DisplayName() + " Lv." + Num(level) + " → Lv." + Num(level + 1) + "!", 2.2f);
    }
    // The ctx.kit's icon button leaves a 72-unit button too little room for its
    // label; this one keeps the heart small and the label in the cheer style.
    Rect cheer(x + W - 72, y, 72, 44);
    // The button's look and its press are separate: surface, icon and text are drawn first, and
    // the invisible button over the same rectangle takes the click.
    GuiKit::DrawGlassSurface(cheer, false, PointerIn(cheer), 16);
    RV::DrawIcon({cheer.x + 9, cheer.y + 15, 14, 14}, HudIcon::Heart, GuiKit::ButtonTint(false));
    Text({cheer.x + 25, cheer.y, cheer.width - 29, cheer.height}, GameLocale::T("응원", "Cheer", "応援", "应援"),
         ctx.kit.cheerBtnStyle, GuiKit::ButtonTint(false));
    if (InvisibleButton(cheer)) {
        // Lowers the flag directly instead of calling CloseIdolHub, which would play the back
        // sound and pose the home party just before the cheer room opens.
        ctx.overlays.squadPanelOpen = false;
        ctx.actions->OpenCheerRoom(idol);
    }
}

}  // namespace vestrel
