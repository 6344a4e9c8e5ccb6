/*
 * Checks the song catalogue and its lyric tables: that rows agree with each other, which tracks a
 * set of course records unlocks, which track a run plays and which lyric line shows at a given
 * time. A course id leads to a default track, that track to a remix and a lyric key, and the key
 * to a table of timed lines. The unlock tests build records by hand, while one test loads the real
 * course files to prove that both sides use the same ids. Language and resource roots are global,
 * so the tests that change them put them back.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "engine/core/Resources.h"
#include "rules/GameLocale.h"
#include "rules/GwangalliCourse.h"
#include "rules/StageLyrics.h"
#include "rules/StageTrackCatalog.h"

using namespace vestrel;

namespace {

using C = StageTrackCatalog;

// Builds records in which just the clear count matters. The storage key is filled in as well, so
// that each entry is a consistent record for its id.
CourseRecords WithClears(std::initializer_list<std::pair<const char*, int>> clears) {
    CourseRecords records;
    for (auto [id, count] : clears) {
        CoastRunRecord record;
        record.storageKey = CoastRunRecord::StorageKeyFor(id);
        record.clears = count;
        records[id] = record;
    }
    return records;
}

// Reads the id straight from the returned pointer, so the resolver has to find some track for
// every case passed in here.
std::string Resolve(const char* course, bool jongno, RunMusicMode mode, const char* pinned, int plays,
                    const CourseRecords* records) {
    return C::ResolveRunTrack(course, jongno, mode, pinned, plays, records)->Id;
}

}  // namespace

TEST(StageTrackCatalog, RowsAreConsistent) {
    ASSERT_EQ(C::Albums().size(), 3u);
    ASSERT_EQ(C::Tracks().size(), 14u);
    // The map has as many entries as the list, which proves the ids unique: a duplicate would
    // collapse into one entry.
    EXPECT_EQ(C::ById().size(), 14u);
    EXPECT_EQ(C::AlbumById().size(), 3u);
    for (const StageTrackInfo& track : C::Tracks()) {
        SCOPED_TRACE(track.Id);
        // Compares addresses. A lookup must return the catalogue's own row and not a copy, which
        // lets callers compare tracks by pointer.
        EXPECT_EQ(C::Find(track.Id), &track);
        EXPECT_TRUE(C::FindAlbum(track.AlbumId));
        EXPECT_EQ(track.ResourcePath.rfind("Audio/", 0), 0u);
        EXPECT_EQ(track.FallbackResourcePath.rfind("Audio/", 0), 0u);
        EXPECT_EQ(track.CanUseInRun, !track.IsLounge());
        const StageTrackInfo* base = C::Find(track.BaseTrackId);
        // The checks below read through this pointer, so the test stops if a base id names no
        // track.
        ASSERT_TRUE(base);
        if (track.IsRemix()) {
            EXPECT_EQ(base->Version, StageTrackVersion::Original);
            // Album order puts a remix directly after its original, so the two numbers differ by
            // exactly one.
            EXPECT_EQ(base->TrackNumber + 1, track.TrackNumber);
            EXPECT_EQ(base->LyricKey, track.LyricKey);  // a remix sings its original's words
            EXPECT_EQ(C::RemixForBaseTrack(base->Id), &track);
        } else {
            // An original names itself as its base, so following the base id works for any track
            // without a special case.
            EXPECT_EQ(base, &track);
        }
        // Every lyric key names a lyric table; only the lounge tracks have none.
        EXPECT_EQ(StageLyrics::HasLyrics(&track), !track.IsLounge());
        if (!track.LyricKey.empty()) {
            EXPECT_TRUE(StageLyrics::LinesForKey(track.LyricKey));
        }
    }
    EXPECT_EQ(C::CountInAlbum(C::AlbumGwangalli), 6);
    EXPECT_EQ(C::CountInAlbum(C::AlbumJongno), 6);
    EXPECT_EQ(C::CountInAlbum(C::AlbumLounge), 2);
    EXPECT_FALSE(C::Find(""));
    EXPECT_FALSE(C::Find("Gwangalli_Golden_Wave"));
    EXPECT_FALSE(C::RemixForBaseTrack(""));
    // A lounge track has no remix, so the lookup gives null and not the track itself.
    EXPECT_FALSE(C::RemixForBaseTrack(C::TrackHomeTwilight));
}

TEST(StageTrackCatalog, TextsStandAsWritten) {
    const StageAlbumInfo* album = C::FindAlbum(C::AlbumGwangalli);
    ASSERT_TRUE(album);
    EXPECT_EQ(album->SubtitleJa, "釜山・広安里デビューEP・オリジナル＆リミックス");
    EXPECT_EQ(album->SecondaryColor, Color(1, 0.72f, 0.36f, 1));
    EXPECT_EQ(C::FindAlbum(C::AlbumLounge)->Chapter, 0);

    const StageTrackInfo* overdrive = C::Find(C::TrackUnderBridgeOverdrive);
    ASSERT_TRUE(overdrive);
    EXPECT_EQ(overdrive->VibeTag, "♪ Overdrive Mix");
    EXPECT_FLOAT_EQ(overdrive->ChorusDropAt, 23.36f);
    // Offset and scale map the remix clock onto the original's: original time = offset + remix
    // time x scale. Ten seconds into this mix stands for 56 + 10.6154 = 66.6154 s of the original.
    EXPECT_FLOAT_EQ(overdrive->LyricSourceOffset, 56.0f);
    EXPECT_FLOAT_EQ(overdrive->LyricTempoScale, 1.06154f);
    EXPECT_EQ(overdrive->UnlockHintEn, "Clear 1-5~1-7 ×2 or 6 total");
    EXPECT_EQ(C::Find(C::TrackUnderBridge)->UnlockHintEn, "Clear 1-5 – 1-7");
    EXPECT_EQ(C::Find(C::TrackPauseIntermission)->UnlockHintZh, "默认解锁");
    // An empty course list goes with a track that is open from the start.
    EXPECT_TRUE(C::Find(C::TrackPauseIntermission)->UnlockCourseIds.empty());

    // A remix adds its mix name in brackets, while an original shows its bare title.
    EXPECT_EQ(C::Find(C::TrackGoldenHourNightcore)->FullDisplayTitle(), "Golden Hour (Sunset Nightcore)");
    EXPECT_EQ(C::Find(C::TrackGoldenWave)->FullDisplayTitle(), "Golden Wave");

    GameLocale::Set(AppLanguage::Ja, false);
    EXPECT_EQ(C::LocalizedRunModeLabel(RunMusicMode::AutoRemix), "リミックス循環");
    EXPECT_EQ(album->LocalizedSubtitle(), album->SubtitleJa);
    GameLocale::Set(AppLanguage::Zh, false);
    // A mode outside the enumeration gets the label of the pinned mode. The resolver treats such a
    // value differently: it plays the course default.
    EXPECT_EQ(C::LocalizedRunModeLabel(static_cast<RunMusicMode>(9)), "指定曲目");
    EXPECT_EQ(C::Find(C::TrackSeoulNoir)->LocalizedUnlockHint(), "通关 2-1 益善洞解锁");
    GameLocale::Set(AppLanguage::Ko, false);
    EXPECT_EQ(C::LocalizedRunModeLabel(RunMusicMode::CourseDefault), "코스 기본");
    // The language is shared by the whole process, so it is put back for later tests.
    GameLocale::Reset();
}

TEST(StageTrackCatalog, UnlockCourseIdsAreTheCatalogueCourses) {
    std::set<std::string> ids;
    // Collects the ids of all tracks into one set, where repeats vanish. A mistyped or newly added
    // id makes the comparison fail.
    for (const StageTrackInfo& track : C::Tracks()) ids.insert(track.UnlockCourseIds.begin(), track.UnlockCourseIds.end());
    EXPECT_EQ(ids, (std::set<std::string>{"02-03", "02-11", "02-12", "07-13", "08-14", "09-15", "07-16", "07-17",
                                          "jn-01", "jn-02", "jn-03"}));
}

TEST(StageTrackCatalog, CoursesOfTheCourseFiles) {
    // Remembered so that the end of the test can restore them, because other tests may depend on
    // the same roots.
    std::vector<std::filesystem::path> roots = Resources::Roots();
    Resources::SetRoots({VESTREL_SOURCE_DIR "/assets"});
    std::vector<GwangalliCourse> courses = GwangalliCourse::LoadAll();
    std::set<std::string> loaded;
    // Ids that really exist in the course files. An unlock rule naming any other id could never be
    // met.
    for (const GwangalliCourse& course : courses) loaded.insert(course.Id());
    for (const StageTrackInfo& track : C::Tracks())
        for (const std::string& id : track.UnlockCourseIds) EXPECT_TRUE(loaded.count(id)) << track.Id << " names " << id;

    struct Case {
        const char* course;
        const char* track;
        const char* remix;
    };
    const Case cases[] = {
        {"02-03", C::TrackGoldenWave, C::TrackGoldenWaveClub},   {"02-11", C::TrackGoldenWave, C::TrackGoldenWaveClub},
        {"08-14", C::TrackGoldenHour, C::TrackGoldenHourNightcore}, {"07-17", C::TrackUnderBridge, C::TrackUnderBridgeOverdrive},
        {"jn-01", C::TrackSeoulNoir, C::TrackSeoulNoirMidnight}, {"jn-03", C::TrackConquerCrown, C::TrackConquerCrownEncore},
    };
    for (const Case& c : cases) {
        auto it = std::find_if(courses.begin(), courses.end(), [&](const GwangalliCourse& k) { return k.Id() == c.course; });
        // Must hold before the iterator is read in the lines below.
        ASSERT_NE(it, courses.end()) << c.course;
        EXPECT_EQ(C::DefaultTrackForCourse(&*it)->Id, c.track) << c.course;
        EXPECT_EQ(C::RemixForCourse(&*it)->Id, c.remix) << c.course;
        // Compares table addresses: going by course and going by the default track's lyric key
        // must reach the same table.
        EXPECT_EQ(&StageLyrics::LinesFor(&*it), StageLyrics::LinesForKey(C::Find(c.track)->LyricKey)) << c.course;
    }
    // The cast picks the course overload over the one taking an id; without a course the choice
    // falls back to Golden Wave.
    EXPECT_EQ(C::DefaultTrackForCourse(static_cast<const GwangalliCourse*>(nullptr))->Id, C::TrackGoldenWave);
    // Two clears are enough to open the remix, and play number 1 is one on which AutoRemix uses
    // it.
    CourseRecords records = WithClears({{"jn-01", 2}});
    const GwangalliCourse* noir = &*std::find_if(courses.begin(), courses.end(),
                                                 [](const GwangalliCourse& k) { return k.Id() == "jn-01"; });
    EXPECT_EQ(C::ResolveRunTrack(noir, RunMusicMode::AutoRemix, "", 1, &records)->Id, C::TrackSeoulNoirMidnight);
    // A pinned track that is unlocked is used even when there is no course to take a default from.
    EXPECT_EQ(C::ResolveRunTrack(nullptr, RunMusicMode::PinnedTrack, C::TrackGoldenWave, 0, &records)->Id,
              C::TrackGoldenWave);
    LyricLine line;
    float alpha = 0;
    EXPECT_TRUE(StageLyrics::TryGetLine(&GwangalliCourse::Scenic(), 12.0f, line, alpha));
    // Done last, after the lookups that use the loaded courses.
    Resources::SetRoots(roots);
}

TEST(StageTrackCatalog, DefaultTrackOfACourse) {
    struct Case {
        const char* course;
        bool jongno;
        const char* track;
    };
    // The flag picks the chapter, not the id: "jn-01" without it gives Golden Wave. Within Jongno
    // an unlisted id such as "jn-09" falls back to Seoul Noir, and an empty id gives Golden Wave
    // whatever the flag says.
    const Case cases[] = {
        {"07-13", false, C::TrackGoldenHour},   {"08-14", false, C::TrackGoldenHour},
        {"07-16", false, C::TrackUnderBridge},  {"09-15", false, C::TrackUnderBridge},
        {"jn-02", true, C::TrackStylishSpeed},  {"jn-03", true, C::TrackConquerCrown},
        {"jn-01", true, C::TrackSeoulNoir},     {"jn-09", true, C::TrackSeoulNoir},
        {"02-03", false, C::TrackGoldenWave},   {"jn-01", false, C::TrackGoldenWave},
        {"", true, C::TrackGoldenWave},
    };
    for (const Case& c : cases) EXPECT_EQ(C::DefaultTrackForCourse(c.course, c.jongno)->Id, c.track) << c.course;
    EXPECT_EQ(C::RemixForCourse("jn-02", true)->Id, C::TrackStylishSpeedClub);
}

TEST(StageTrackCatalog, UnlocksFollowTheCourseRecords) {
    EXPECT_FALSE(C::IsUnlocked(nullptr, nullptr));
    // Golden Wave is open with no records at all, so a new player has something to play in a run.
    EXPECT_TRUE(C::IsUnlocked(C::Find(C::TrackGoldenWave), nullptr));
    EXPECT_FALSE(C::IsUnlocked(C::Find(C::TrackGoldenHour), nullptr));
    CourseRecords none;
    EXPECT_EQ(C::CountUnlocked(&none, C::AlbumGwangalli), 1);
    // Golden Wave plus the two lounge tracks.
    EXPECT_EQ(C::CountUnlocked(&none, ""), 3);
    EXPECT_EQ(C::CountUnlocked(nullptr, ""), 3);

    // One clear of a listed course opens the original but not yet its remix.
    CourseRecords one = WithClears({{"07-13", 1}});
    EXPECT_TRUE(C::IsUnlocked(C::Find(C::TrackGoldenHour), &one));
    EXPECT_FALSE(C::IsUnlocked(C::Find(C::TrackGoldenHourNightcore), &one));
    // The two clears may come from different courses of the list; they are added up.
    CourseRecords two = WithClears({{"07-13", 1}, {"08-14", 1}});
    EXPECT_TRUE(C::IsUnlocked(C::Find(C::TrackGoldenHourNightcore), &two));
    // 2 + 1 + 1 = 4 clears, which open the remix by total count although its original stays
    // locked.
    CourseRecords spread = WithClears({{"jn-01", 2}, {"09-15", 1}, {"02-11", 1}});
    EXPECT_TRUE(C::IsUnlocked(C::Find(C::TrackGoldenHourNightcore), &spread));  // four clears anywhere
    EXPECT_FALSE(C::IsUnlocked(C::Find(C::TrackGoldenHour), &spread));          // an original needs its courses

    // The scenic course counts toward its own list but never toward a total.
    CourseRecords scenic = WithClears({{"02-03", 50}});
    EXPECT_EQ(C::TotalSurvivalClears(&scenic), 0);
    EXPECT_FALSE(C::IsUnlocked(C::Find(C::TrackGoldenWaveClub), &scenic));
    // One clear each of 02-11 and jn-02 makes a total of 2, and that opens the club mix which
    // fifty scenic clears alone could not.
    CourseRecords scenicPlus = WithClears({{"02-03", 50}, {"02-11", 1}, {"jn-02", 1}});
    EXPECT_EQ(C::TotalSurvivalClears(&scenicPlus), 2);
    EXPECT_TRUE(C::IsUnlocked(C::Find(C::TrackGoldenWaveClub), &scenicPlus));

    // Counters near their cap add up without wrapping.
    CourseRecords huge = WithClears({{"jn-01", INT32_MAX}, {"jn-02", INT32_MAX}, {"02-11", -5}});
    // Two counters at the 32-bit limit sum to more than 32 bits hold, so the total stays at
    // INT32_MAX instead of turning negative.
    EXPECT_EQ(C::TotalSurvivalClears(&huge), INT32_MAX);
    // There is no record for jn-03 here; the total alone opens this track.
    EXPECT_TRUE(C::IsUnlocked(C::Find(C::TrackConquerCrownEncore), &huge));
}

TEST(StageTrackCatalog, RunTrackByMusicMode) {
    // Two clears open the remix of this course, and the single clear in the next record does not.
    // The cases below use that difference.
    CourseRecords unlocked = WithClears({{"jn-02", 2}});
    CourseRecords original = WithClears({{"jn-02", 1}});
    using M = RunMusicMode;
    struct Case {
        M mode;
        const char* pinned;
        int plays;
        const CourseRecords* records;
        const char* track;
    };
    // AutoRemix plays the original on even play counts and the remix on odd ones, provided the
    // remix is unlocked. A count of -1 is odd but still gives the original. A pinned track that is
    // locked, unknown or barred from runs falls back to the course default, and so does a mode
    // outside the enumeration.
    const Case cases[] = {
        {M::AutoRemix, "", 0, &unlocked, C::TrackStylishSpeed},
        {M::AutoRemix, "", 1, &unlocked, C::TrackStylishSpeedClub},
        {M::AutoRemix, "", 2, &unlocked, C::TrackStylishSpeed},
        {M::AutoRemix, "", 3, &unlocked, C::TrackStylishSpeedClub},
        {M::AutoRemix, "", -1, &unlocked, C::TrackStylishSpeed},
        {M::AutoRemix, "", 1, &original, C::TrackStylishSpeed},  // remix still locked
        {M::AutoRemix, "", 1, nullptr, C::TrackStylishSpeed},
        {M::CourseDefault, "", 1, &unlocked, C::TrackStylishSpeed},
        {M::PinnedTrack, C::TrackStylishSpeedClub, 0, &unlocked, C::TrackStylishSpeedClub},
        {M::PinnedTrack, C::TrackGoldenWave, 0, nullptr, C::TrackGoldenWave},
        {M::PinnedTrack, C::TrackConquerCrown, 0, &unlocked, C::TrackStylishSpeed},  // locked
        {M::PinnedTrack, C::TrackHomeTwilight, 0, &unlocked, C::TrackStylishSpeed},  // never in a run
        {M::PinnedTrack, "no_such_track", 0, &unlocked, C::TrackStylishSpeed},
        {static_cast<M>(7), C::TrackGoldenWave, 1, &unlocked, C::TrackStylishSpeed},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Resolve("jn-02", true, c.mode, c.pinned, c.plays, c.records), c.track)
            << static_cast<int>(c.mode) << " " << c.pinned << " " << c.plays;
}

TEST(StageLyrics, TablesAreOrderedAndSized) {
    struct Case {
        const char* key;
        std::size_t lines;
    };
    const Case cases[] = {{"golden_wave", 14}, {"golden_hour", 22}, {"under_bridge", 16},
                          {"seoul_noir", 12},  {"stylish_speed", 18}, {"conquer_crown", 18}};
    std::size_t total = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        const std::vector<LyricLine>* lines = StageLyrics::LinesForKey(c.key);
        ASSERT_TRUE(lines);
        EXPECT_EQ(lines->size(), c.lines);
        // Lines must have a positive length and may touch but not overlap. The lookup takes the
        // first line that contains a time, so an overlap would hide the start of the later line.
        for (std::size_t i = 0; i < lines->size(); ++i) {
            EXPECT_LT((*lines)[i].Start, (*lines)[i].End);
            EXPECT_FALSE((*lines)[i].Text.empty());
            if (i > 0) {
                EXPECT_LE((*lines)[i - 1].End, (*lines)[i].Start);
            }
        }
        total += lines->size();
    }
    // The sum of the six tables: 14 + 22 + 16 + 12 + 18 + 18.
    EXPECT_EQ(total, 100u);
    EXPECT_FALSE(StageLyrics::LinesForKey(""));
    // Keys are matched with their case.
    EXPECT_FALSE(StageLyrics::LinesForKey("Golden_Wave"));
    // Compares addresses, so the course must lead to the shared table itself and not to a copy
    // with equal text.
    EXPECT_EQ(&StageLyrics::LinesFor("jn-03", true), &StageLyrics::JongnoConquerCrown());
    EXPECT_EQ(&StageLyrics::LinesFor("", false), &StageLyrics::GwangalliGoldenWave());
}

TEST(StageLyrics, LineAtATrackTime) {
    const StageTrackInfo* wave = C::Find(C::TrackGoldenWave);
    const LyricLine& first = StageLyrics::GwangalliGoldenWave()[0];
    struct Case {
        float time;
        // The return value of the lookup: whether the line is visible enough to draw.
        bool shown;
        // Whether a line contains the time at all. It can be true while shown is false, at the
        // very start or end of a fade.
        bool found;
        float alpha;
        float start;
    };
    const Case cases[] = {
        {12.0f, true, true, 1.0f, 10.4f},
        {10.405f, false, true, 0.0023f, 10.4f},  // just into the fade-in
        {14.9f, false, true, 0.0f, 10.4f},       // line 1 ends as line 2 begins: first match, faded out
        {15.0f, true, true, 0.58299f, 14.9f},    // 0.1 s into line 2's 0.18 s fade-in
        {25.0f, false, false, 0.0f, 0.0f},       // between lines 3 and 4
        {-0.5f, false, false, 0.0f, 0.0f},
        {200.0f, false, false, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time);
        // A new line for each case, so that empty text can only mean nothing was found.
        LyricLine line;
        // Starts outside the valid range to show that alpha is written even when no line matches.
        float alpha = -1;
        EXPECT_EQ(StageLyrics::TryGetLine(wave, c.time, line, alpha), c.shown);
        EXPECT_EQ(!line.Text.empty(), c.found);
        EXPECT_NEAR(alpha, c.alpha, 1e-4);
        EXPECT_FLOAT_EQ(line.Start, c.start);
    }
    LyricLine line;
    float alpha = 0;
    ASSERT_TRUE(StageLyrics::TryGetLine(wave, 12.0f, line, alpha));
    EXPECT_EQ(line.Text, first.Text);
    EXPECT_FLOAT_EQ(line.End, 14.9f);
    EXPECT_FALSE(line.Highlight);
    // The cast selects the overload that takes a track. A missing track has no line, and neither
    // does a lounge track, which has no lyric table.
    EXPECT_FALSE(StageLyrics::TryGetLine(static_cast<const StageTrackInfo*>(nullptr), 12.0f, line, alpha));
    EXPECT_FALSE(StageLyrics::TryGetLine(C::Find(C::TrackHomeTwilight), 12.0f, line, alpha));
    // The overload taking a course id finds the lyrics through the course's default track, here
    // Golden Wave.
    EXPECT_TRUE(StageLyrics::TryGetLine("02-03", false, 12.0f, line, alpha));
}

TEST(StageLyrics, RemixMapsItsTimeOntoTheOriginal) {
    const StageTrackInfo* nightcore = C::Find(C::TrackGoldenHourNightcore);
    // The excerpt used by this remix begins at this line of the original, index 10 and so the
    // eleventh.
    const LyricLine& eleventh = StageLyrics::GwangalliGoldenHour()[10];
    LyricLine line;
    float alpha = 0;
    // One second of the remix is 62 + 1.09836 = 63.098 s of the original, inside the line that
    // ends there at 64.4.
    ASSERT_TRUE(StageLyrics::TryGetLine(nightcore, 1.0f, line, alpha));
    EXPECT_EQ(line.Text, eleventh.Text);
    EXPECT_TRUE(line.Highlight);
    EXPECT_FLOAT_EQ(line.Start, 0.0f);
    // Start and end come back in remix time, so a caller can compare them with its own clock: 2.4
    // s of the original last about 2.185 s here.
    EXPECT_NEAR(line.End, (64.4f - 62.0f) / 1.09836f, 1e-4);
    EXPECT_FLOAT_EQ(alpha, 1.0f);

    // At the first instant the fade-in stands at zero. The call returns false, yet still hands
    // back the line it found.
    EXPECT_FALSE(StageLyrics::TryGetLine(nightcore, 0.0f, line, alpha));
    EXPECT_EQ(line.Text, eleventh.Text);
    EXPECT_FLOAT_EQ(alpha, 0.0f);
}
