/*
 * Draws the lobby's glass dock, the course ribbon and the squad dots, and sends a dock press to
 * the overlay it stands for. The dock reads fandom, casting, items and records afresh on each
 * call, turns them into four labels and highlights, and opens the pressed cell's overlay only
 * after all four are drawn. It sets its own GUI scale, while the ribbon and the dots draw into a
 * rect given by the caller, under the transform already in force. Positions come from HomeLayout,
 * and the text styles are shared with the rest of the kit.
 */
#include <algorithm>
#include <string>
#include <vector>

#include "audio_fx/StreetAudio.h"
#include "screens/DirectorActions.h"
#include "screens/DirectorContext.h"
#include "screens/HomeDock.h"
#include "screens/RewardVisuals.h"
#include "engine/core/Event.h"
#include "engine/core/Screen.h"
#include "engine/gui/GUI.h"
#include "rules/GameLocale.h"
#include "rules/RunnerCatalog.h"
#include "rules/StageTrackCatalog.h"
#include "screens/HomeLayout.h"

namespace vestrel {
namespace {
constexpr Color AuditionAccent{0.86f, 0.54f, 1, 1};
constexpr Color AlbumAccent{1, 0.48f, 0.84f, 1};
constexpr Color IdleCellFill{0.1f, 0.12f, 0.19f, 0.65f};
constexpr Color DockFill{0.05f, 0.06f, 0.11f, 0.62f};
constexpr Color DockRim{1, 1, 1, 0.22f};

// The roster's ids and accents, rebuilt only when a download changes the
// roster, so the dock's bias lookup allocates nothing per frame.
struct RosterAccents {
    std::vector<std::string> ids;
    std::vector<Color> accents;
    // The ids are compared in order, so a mere reshuffle also rebuilds: accents are looked up by
    // roster index and must line up with ids. Call this before reading ids, which it may replace.
    const std::vector<Color>& Current() {
        const auto& all = RunnerCatalog::All();
        bool same = ids.size() == all.size();
        for (std::size_t i = 0; same && i < all.size(); ++i) same = ids[i] == all[i].Id();
        if (!same) {
            ids.clear();
            accents.clear();
            for (std::size_t i = 0; i < all.size(); ++i) {
                ids.push_back(all[i].Id());
                accents.push_back(RewardVisuals::RunnerAccent(static_cast<int>(i)));
            }
        }
        return accents;
    }
};

// Without a current event nothing counts as hovered.
bool PointerIn(const Rect& r) {
    Event* e = Event::current;
    return e && r.Contains(e->mousePosition);
}
}  // namespace

std::string HomeDock::PerformerBadgedName(int index) { return RunnerCatalog::BadgedName(index); }

// The dock needs the fandom as well as the home state, and gives way to any overlay that covers
// it.
bool HomeDock::HomeDockShown() const {
    return ctx.cheerFandom && ctx.IsHome && !ctx.overlays.CoversHomeDock();
}

bool HomeDock::DrawHomeDockCell(const Rect& r, const std::string& label, HudIcon icon, Color accent, bool highlight,
                                Color dotColor) {
    bool hovered = PointerIn(r);
    // Hover beats highlight, and highlight beats the idle fill, so a highlighted cell still
    // answers the pointer.
    Color fill = hovered ? accent.WithAlpha(0.28f) : highlight ? accent.WithAlpha(0.16f) : IdleCellFill;
    RewardVisuals::DrawRoundedRect(r, fill, 10);
    if (hovered || highlight) RewardVisuals::DrawRoundedRim(r, accent.WithAlpha(hovered ? 0.9f : 0.6f), 1.1f, 10);
    RewardVisuals::DrawIcon({r.x + 8, r.y + r.height / 2 - 8, 16, 16}, icon, accent);
    // A long label ("Audition" and a six-figure gem count) shrinks to fit
    // its cell rather than lose both ends to the clip.
    GUIStyle& style = ctx.kit.cheerPillStyle;
    // The text starts past the 16-unit icon and stops 4 short of the right edge; a 94-wide cell
    // leaves it 65.
    Rect text(r.x + 25, r.y, r.width - 29, r.height);
    ctx.kit.measureLabel.text = label;
    style.normal.textColor = Color::white;
    while (style.fontSize > 8 && style.CalcSize(ctx.kit.measureLabel).x > text.width) style.fontSize--;
    GUI::Label(text, GUIContent(label), style);
    // The next cell shrinks from whatever size the shared style holds, so without this reset one
    // long label would leave the cells after it small too.
    style.fontSize = 11;
    if (highlight) RewardVisuals::DrawRoundedRect({r.x + r.width - 8, r.y + 3, 6, 6}, dotColor, 3);
    // An unstyled button over the whole cell takes the press, so icon, label and padding all
    // react.
    return GUI::Button(r, GUIContent::none, GUIStyle::none());
}

void HomeDock::DrawHomeMetaGlassDock() {
    ctx.kit.PrepareMenuStyles();
    ctx.kit.EnsureCheerStyles();
    float s = DirectorContext::GuiScale();
    // The transform is scaled until this function returns, so sizes below are in GUI units: 1170
    // pixels at a scale of 3 are 390 wide.
    GuiKit::ScaledFrame frame(s);
    float width = Screen::width() / s, height = Screen::height() / s;
    HomeDockLayout d = LayOutHomeDock(UsableSafeArea(GuiKit::NativeSafeRect(s), width, height));
    RewardVisuals::DrawRoundedRect(d.dock, DockFill, 14);
    RewardVisuals::DrawRoundedRim(d.dock, DockRim, 1, 14);

    // Static, so the cached roster outlives the call; a local one would be rebuilt on each draw.
    static RosterAccents roster;
    // Rose stays when there is no fandom or no bias colour is found.
    Color fandomAccent = RewardVisuals::CheerRose;
    int sticks = 0;
    if (ctx.cheerFandom) {
        Color bias;
        const std::vector<Color>& accents = roster.Current();
        if (ctx.cheerFandom->TryGetBiasStageColor(roster.ids, accents, bias)) fandomAccent = bias;
        sticks = ctx.cheerFandom->Sticks();
    }
    int gems = ctx.idolCasting ? ctx.idolCasting->StarGems() : 0;
    // Either a single pull or a contract exchange is enough to light the audition cell.
    bool canCast = ctx.idolCasting && (ctx.idolCasting->CanPull(1) || ctx.idolCasting->CanExchangeContract());
    bool canUpgrade = ctx.stageItems && ctx.economy && ctx.stageItems->HasAnyAffordableUpgrade(&*ctx.economy);
    int unlocked = StageTrackCatalog::CountUnlocked(&ctx.records, {});
    int tracks = static_cast<int>(StageTrackCatalog::Tracks().size());

    // The press is only noted here and acted on after the last cell, so each pass draws the same
    // four buttons before an opener changes what is on screen.
    int open = -1;
    if (DrawHomeDockCell(d.Cell(0), GameLocale::T("팬덤 ", "Fandom ", "ファンダム ", "粉丝 ") + std::to_string(sticks),
                         HudIcon::Heart, fandomAccent, sticks > 0, RewardVisuals::XpGold))
        open = 0;
    if (DrawHomeDockCell(d.Cell(1),
                         GameLocale::T("오디션 ", "Audition ", "オーディション ", "选秀 ") + std::to_string(gems),
                         HudIcon::Star, AuditionAccent, canCast, RewardVisuals::XpGold))
        open = 1;
    if (DrawHomeDockCell(d.Cell(2), GameLocale::T("무대 강화", "Stage", "ステージ", "舞台强化"), HudIcon::Diamond,
                         RewardVisuals::XpGold, canUpgrade, RewardVisuals::HpHigh))
        open = 2;
    std::string album = GameLocale::T("앨범", "Album", "音楽", "专辑") + " " + std::to_string(unlocked) + "/" +
                        std::to_string(tracks);
    // Three unlocked tracks leave the cell plain; the fourth lights it.
    if (DrawHomeDockCell(d.Cell(3), album, HudIcon::AlbumDisc, AlbumAccent, unlocked > 3, AlbumAccent)) open = 3;

    if (open >= 0) OpenFromHomeDock(open);
    // The backdrop between the cells is the dock's too: a press there must
    // not start an orbit or a tap on the stage behind it.
    Event* e = Event::current;
    // This comes after the cells because using up the press any earlier would keep it from their
    // buttons.
    if (e && e->type == EventType::MouseDown && d.dock.Contains(e->mousePosition)) e->Use();
}

void HomeDock::OpenFromHomeDock(int cell) {
    // The openers keep one roster overlay at a time and play their own tap.
    switch (cell) {
    case 0: ctx.actions->OpenCheerRoom(-1); break;
    case 1: ctx.actions->OpenCastingPanel(); break;
    case 2:
        ctx.actions->OpenItemsPanel(-1, static_cast<int>(ItemPanelMode::StageProduction), 0, ItemsReturnTarget::Home);
        break;
    case 3: ctx.actions->OpenMusicShelf("", ""); break;
    default: break;
    }
}

// Works without a selected course: the ribbon then counts as scenic, uses a recommended level of
// 1, leaves the title out and shows no survivors. An empty squad is rated level 1 without asking
// for its team level.
void HomeDock::DrawHomeVisualRibbon(const Rect& rect) {
    ctx.kit.EnsureCheerStyles();
    GuiKit::DrawGlassSurface(rect, false, false, 14);
    const GwangalliCourse* course = ctx.selectedCourse ? &*ctx.selectedCourse : nullptr;
    int teamLevel = ctx.squad.Count() > 0 ? ctx.actions->TeamLevel(ctx.squad) : 1;
    bool scenic = !course || course->IsScenic();
    Color difficulty = RewardVisuals::DifficultyColor(scenic, teamLevel, course ? course->RecommendedLevel() : 1);
    int bestSurvivors = 0;
    if (course) {
        auto it = ctx.records.find(course->Id());
        // A course without a record keeps the 0 set above.
        if (it != ctx.records.end()) bestSurvivors = it->second.BestSurvivors();
    }
    HomeRibbonLayout l = LayOutHomeRibbon(rect, ctx.clearStreak);
    RewardVisuals::DrawRoundedRect(l.difficultyDot, difficulty, 4);
    ctx.kit.cheerSubStyle.normal.textColor = scenic ? RewardVisuals::ScenicTeal : Color::white;
    if (course) GUI::Label(l.title, GUIContent(course->Title()), ctx.kit.cheerSubStyle);
    RewardVisuals::DrawCrownRow(l.crowns, bestSurvivors, 3, RewardVisuals::XpGold, std::nullopt, true);
    std::int64_t cheer = ctx.actions->TeamCheer();
    int tier = RewardVisuals::CheerTier(cheer);
    Color tierColor = RewardVisuals::CheerTierColor(tier);
    RewardVisuals::DrawIcon(l.tierIcon, RewardVisuals::CheerTierIcon(tier), tierColor);
    // The bar's colour lies 45% of the way from rose to the tier colour, so it hints at the tier
    // while staying a cheer bar.
    RewardVisuals::DrawColorBar(l.cheerBar, RewardVisuals::CheerTierFraction(cheer),
                                Color::Lerp(RewardVisuals::CheerRose, tierColor, 0.45f));
    if (l.flame) RewardVisuals::DrawIcon(*l.flame, HudIcon::Flame, RewardVisuals::FlameOrange);
}

void HomeDock::DrawSquadDotsOnButton(const Rect& rect) {
    for (int slot = 0; slot < 3; ++slot) {
        int performer = ctx.squad.Item(slot);
        // A negative performer marks a slot with nobody in it; it gets the dim colour and must not
        // reach the accent lookup, which takes a roster index.
        Color c = performer < 0 ? RewardVisuals::DimIcon : RewardVisuals::RunnerAccent(performer);
        // The radius is half the dot's 4.5 units, which makes it round.
        RewardVisuals::DrawRoundedRect(SquadDotRect(rect, slot), c, 2.25f);
    }
}

}  // namespace vestrel
