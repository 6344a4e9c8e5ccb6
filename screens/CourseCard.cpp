/*
 * Draws the card of the selected course and acts on its clicks: the track chip opens the music
 * shelf, and the button starts the run or, with an empty squad, leads to filling the squad.
 * DrawSelectedCourseCard takes its positions from LayOutCourseCard, then fills the lower row from
 * the left with a running cursor while the right end stays free for the hearts. Starting a run or
 * opening the squad panel closes the map through hub first.
 */
#include "screens/CourseCard.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "audio_fx/StreetAudio.h"
#include "screens/RewardVisuals.h"
#include "engine/core/Event.h"
#include "engine/core/Input.h"
#include "engine/core/Time.h"
#include "engine/gui/GUI.h"
#include "rules/RunnerCatalog.h"
#include "rules/SquadTactics.h"
#include "rules/StageScoreResult.h"
#include "rules/StageTrackCatalog.h"
#include "screens/DirectorActions.h"
#include "screens/DirectorContext.h"
#include "screens/IdolHub.h"
#include "screens/MapHub.h"
#include "screens/WorldMap.h"
#include "screens/WorldMapDrawing.h"

namespace vestrel {
namespace {
using RV = RewardVisuals;
using namespace worldmap;

// A held Return sends repeats; only the press itself may start a run, or the
// key that opened the hub would run straight on into the course.
bool FreshReturn() {
    Event* e = Event::current;
    if (!e || e->type != EventType::KeyDown || e->keyCode != KeyCode::Return) return false;
    e->Use();
    // If the key is held, this must be the frame it went down; if Input does not see it held, the
    // event itself is believed.
    return !Input::GetKey(KeyCode::Return) || Input::GetKeyDown(KeyCode::Return);
}

void Chip(const Rect& r, Color k, float fillAlpha, float rimAlpha) {
    RV::DrawRoundedRect(r, WithAlpha(k, fillAlpha), 9.5f);
    RV::DrawRoundedRim(r, WithAlpha(k, rimAlpha), 1, 9.5f);
}
}  // namespace

// Works inwards from the button: a wide card 400 by 80 at the origin has its button at 277,
// content from 18 to 265 and crowns at 207. The divider lies at 38.4, and the 22-unit thumbnails
// are centred below it at 48.2.
CourseCardLayout LayOutCourseCard(const Rect& rect, bool wide) {
    CourseCardLayout l;
    l.buttonWidth = wide ? 114.0f : 94.0f;
    l.buttonLeft = rect.xMax() - 9 - l.buttonWidth;
    l.contentRight = l.buttonLeft - 12;
    l.contentLeft = rect.x + 18;
    l.contentWidth = std::max(80.0f, l.contentRight - l.contentLeft);
    l.crownLeft = l.contentRight - 58;
    l.titleTop = rect.y + (wide ? 9.0f : 10.0f);
    l.dividerY = rect.y + 0.48f * rect.height;
    l.thumb = wide ? 22.0f : 25.0f;
    l.rowTop = l.dividerY + (rect.yMax() - l.dividerY - l.thumb) / 2;
    l.chipTop = l.rowTop + (l.thumb - 19) / 2;
    l.trackChipWidth = std::min(114.0f, 0.44f * l.contentWidth);
    l.button = {l.buttonLeft, rect.y + 9, l.buttonWidth, rect.height - 18};
    return l;
}

float CourseCardTitleWidth(const CourseCardLayout& l, bool gift, bool noBadge) {
    // Room for the 20-unit gift or the 24-unit badge with its gaps. With crowns at 207 and content
    // at 18 the title gets 159 beside a gift, 153 beside a badge and 183 beside neither.
    float beside = gift ? 24.0f : noBadge ? 0.0f : 30.0f;
    return std::max(60.0f, l.crownLeft - beside - l.contentLeft - 6);
}

// Cheer of 1 to 5 gives one heart at 0.72, 6 or more gives two at fullAlpha, and 0 or less gives
// the default CardHearts.
CardHearts CardHeartsFor(std::int64_t nextClearCheer, float fullAlpha) {
    if (nextClearCheer <= 0) return {};
    if (nextClearCheer > 5) return {2, fullAlpha};
    return {1, 0.72f};
}

void CourseCard::EnsureCardStyles() {
    if (cardStylesReady) return;
    cardStylesReady = true;
    mapCardTitleStyle = GuiKit::BoldLineLabel(TextAnchor::MiddleLeft, 13);
    mapTrackTagStyle = GuiKit::BoldLineLabel(TextAnchor::MiddleCenter, 10);
}

// Passes the music mode, the pinned track, the course's play count and the records to
// ResolveRunTrack. Without audio it assumes AutoRemix, and a course absent from coursePlayCounts
// counts as played 0 times. The play count is not raised here, so drawing the card does not
// advance it.
const StageTrackInfo* CourseCard::PreviewNextTrackForCourse(const GwangalliCourse* course) const {
    if (!course) return &StageTrackCatalog::Tracks().front();
    RunMusicMode mode = ctx.streetAudio ? ctx.streetAudio->RunMusicMode() : RunMusicMode::AutoRemix;
    std::string_view pinned = ctx.streetAudio ? std::string_view(ctx.streetAudio->PinnedRunTrackId())
                                              : std::string_view(StageTrackCatalog::TrackGoldenWave);
    int playCount = 0;
    if (auto it = ctx.coursePlayCounts.find(course->Id()); it != ctx.coursePlayCounts.end()) playCount = it->second;
    return StageTrackCatalog::ResolveRunTrack(course, mode, pinned, playCount, &ctx.records);
}

void CourseCard::DrawSelectedCourseCard(const Rect& rect, bool wide) {
    if (!ctx.selectedCourse) return;
    EnsureCardStyles();
    const GwangalliCourse& course = *ctx.selectedCourse;
    // Used for a course without a record; looking it up with find keeps drawing from adding an
    // entry. Being static, it outlives the reference bound to it.
    static const CoastRunRecord fresh;
    auto found = ctx.records.find(course.Id());
    const CoastRunRecord& record = found == ctx.records.end() ? fresh : found->second;
    bool scenic = course.IsScenic();
    int members = ctx.squad.Count();
    int L = members > 0 ? ctx.actions->TeamLevel(ctx.squad) : 1;
    Color c = RV::DifficultyColor(scenic, L, course.RecommendedLevel());
    CourseCardLayout l = LayOutCourseCard(rect, wide);

    RV::DrawRoundedRect(rect, Color(0.07f, 0.11f, 0.18f, 0.92f), 18);
    RV::DrawRoundedRim(rect, WithAlpha(c, 0.52f), 1.4f, 18);
    RV::DrawRoundedRect({rect.x + 5, rect.y + 10, 5, rect.height - 20}, c, 2.5f);

    // Scenic courses get neither gift nor badge; elsewhere the gift wins until the first clear,
    // even if a grade exists.
    bool gift = !scenic && record.Clears() == 0;
    int grade = ctx.cheerFandom ? ctx.cheerFandom->BestGrade(course.Id()) : 0;
    bool noBadge = grade == 0 || scenic;

    std::string title = course.Title();
    float wt = CourseCardTitleWidth(l, gift, noBadge);
    mapCardTitleStyle.normal.textColor = scenic ? RV::ScenicTeal : Color::white;
    ctx.kit.FitMenuLabel(mapCardTitleStyle, title, wt, 13);
    float yt = l.titleTop, x0 = l.contentLeft, xr = l.contentRight, xc = l.crownLeft;
    GUI::Label({x0, yt - 1, wt, 21}, GUIContent(title), mapCardTitleStyle);

    if (gift) {
        RV::DrawIcon({xc - 22, yt - 1, 20, 20}, HudIcon::Gift, RV::XpGold);
    } else if (!noBadge) {
        StageGrade g = static_cast<StageGrade>(std::clamp(grade, 0, 4));
        Color gc = StageScoreResult::GradeColor(g);
        Rect badge(xc - 28, yt, 24, 18);
        RV::DrawRoundedRect(badge, WithAlpha(gc, 0.22f), 5);
        RV::DrawRoundedRim(badge, WithAlpha(gc, 0.85f), 1.1f, 5);
        mapTrackTagStyle.fontSize = 10;
        mapTrackTagStyle.normal.textColor = gc;
        GUI::Label(badge, GUIContent(StageScoreResult::GradeLabel(g)), mapTrackTagStyle);
    }
    RV::DrawCrownRow({xc, yt, 58, 18}, record.BestSurvivors(), 3, RV::XpGold);
    RV::DrawRoundedRect({x0, l.dividerY, l.contentWidth, 1}, GuiKit::MenuLine, 0);

    float s = l.thumb, yr = l.rowTop, yg = l.chipTop, wg = l.trackChipWidth;
    const StageTrackInfo* track = PreviewNextTrackForCourse(&course);
    std::string fallbackVibe;  // a view of the track's own tag copies nothing each frame
    // TrackVibeLabel's text is kept in fallbackVibe because vibe is only a view and is still read
    // below.
    std::string_view vibe = track ? std::string_view(track->VibeTag) : (fallbackVibe = StreetAudio::TrackVibeLabel(&course));
    Color k = track && track->IsRemix() ? Color(1, 0.42f, 0.84f, 1) : c;
    Rect trackChip(x0, yg, wg, 19);
    Chip(trackChip, k, 0.22f, 0.62f);
    mapTrackTagStyle.fontSize = 10;
    mapTrackTagStyle.normal.textColor = Color::Lerp(k, Color::white, 0.55f);
    GUI::Label(trackChip, GUIContent(vibe), mapTrackTagStyle);
    if (GUI::Button(trackChip, GUIContent::none, GUIStyle::none())) {
        ctx.actions->OpenMusicShelf(track ? track->AlbumId : std::string(), track ? track->Id : std::string());
        // Leaves before the start button, so one pass cannot open the shelf and begin a run.
        return;
    }

    float cursor = x0 + wg + 6;
    if (!scenic) {
        std::optional<std::vector<int>> levels = ctx.actions->RunnerLevelsFor(&ctx.squad);
        SquadTacticsSummary summary = SquadTactics::Evaluate(
            &ctx.squad, ctx.stageItems ? &*ctx.stageItems : nullptr, L, &course, ctx.idolCasting ? &*ctx.idolCasting : nullptr,
            levels ? std::span<const int>(*levels) : std::span<const int>());
        Color k2 = summary.ReadinessColor;
        Rect levelChip(cursor, yg, 54, 19);
        Chip(levelChip, k2, 0.18f, 0.65f);
        mapTrackTagStyle.normal.textColor = Color::Lerp(k2, Color::white, 0.35f);
        GUI::Label(levelChip, GUIContent("권장 Lv." + std::to_string(course.RecommendedLevel())), mapTrackTagStyle);
        cursor += 60;
    }

    // Keeps 42 units for two hearts, which reach 38 to the left of xr.
    float xl = xr - 42;
    bool stamped = false;
    // Stops at the first thumbnail that would pass xl, so later stamps are left out. On a wide
    // card 400 by 80 at the origin the level chip moves cursor to 192.68, and one 22-unit portrait
    // fits before 223.
    for (int idol = 0; idol < RunnerCatalog::Count() && cursor + s + 2 <= xl; ++idol) {
        if (!record.Stamped(idol)) continue;
        RV::DrawPortraitThumb({cursor, yr, s, s}, ctx.RunnerPortrait(idol), RV::XpGold, 1.3f, false, true);
        cursor += s + 4;
        stamped = true;
    }
    if (!stamped && xl >= cursor + 18) RV::DrawIcon({cursor, yr + (s - 18) / 2, 18, 18}, HudIcon::Stamp, RV::DimIcon);

    if (!scenic) {
        CardHearts hearts = CardHeartsFor(course.NextClearCheer(record.Clears()), RV::CheerRose.a);
        for (int h = hearts.count; h >= 1; --h)
            RV::DrawIcon({xr - 19.0f * h, yr + (s - 16) / 2, 16, 16}, HudIcon::Heart, WithAlpha(RV::CheerRose, hearts.alpha));
    }

    static const MapTexts start{"출발", "Start", "スタート", "出发"}, squadText{"편성", "Squad", "編成", "编队"};
    if (members > 0) {
        float t = Time::unscaledTime();
        // Swings between 0.82 and 0.90 of the button's height about every 1.4 s.
        float glow = (rect.height - 18) * (0.82f + 0.08f * (0.5f + 0.5f * std::sin(4.5f * t)));
        RV::DrawMapGlow(l.button.center(), glow, WithAlpha(RV::XpGold, 0.36f));
        bool go = ctx.kit.DrawIconTextButton(l.button, HudIcon::Play, MapText(start), true, false);
        // Return is looked at only with a squad and when the button was not pressed.
        if (go || FreshReturn()) {
            if (ctx.streetAudio) ctx.streetAudio->PlayUiTap();
            hub.CloseMapHubSilently();
            ctx.actions->BeginRun();
        }
    } else if (ctx.kit.DrawIconTextButton(l.button, HudIcon::Squad, MapText(squadText), true, false)) {
        // Back home with the idol hub open on the tab it was left at, to fill the ctx.squad.
        if (ctx.streetAudio) ctx.streetAudio->PlayUiTap();
        hub.CloseMapHubSilently();
        idolHub.state.editingSlot = -1;
        idolHub.state.shelfOffset = 0;
        ctx.overlays.squadPanelOpen = true;
    }
}

}  // namespace vestrel
