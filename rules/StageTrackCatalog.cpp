/*
 * Holds the album and track tables and answers which track a run plays and which tracks the player
 * has unlocked. Lookups by id go through maps of pointers into the tables, so the results stay
 * valid for the life of the program and callers do not own them. A run's track starts from the
 * course's default; depending on the music mode, its remix or a pinned track may replace it if
 * IsUnlocked agrees. Unlocking is worked out from the course records on each call, with no state
 * kept here.
 */
#include "rules/StageTrackCatalog.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "rules/GameLocale.h"
#include "rules/GwangalliCourse.h"

namespace vestrel {

namespace {

// Built on the first call and constant from then on, which keeps the row addresses stable for the
// maps and returned pointers. The four description texts run Korean, English, Japanese, Chinese.
const std::vector<StageAlbumInfo>& AlbumRows() {
    static const std::vector<StageAlbumInfo> rows = {
        {"gwangalli_ep", "1ST MINI ALBUM", "Gwangalli Twilight",
         "부산 광안리 데뷔 EP · 오리지널 & 리믹스",
         "Busan Debut EP · Originals & Remixes",
         "釜山・広安里デビューEP・オリジナル＆リミックス",
         "釜山广安里出道EP · 原曲与混音",
         "TourCards/BlueHour", {0.3f, 0.9f, 0.88f, 1.0f}, {1.0f, 0.72f, 0.36f, 1.0f}, 1},
        {"jongno_ep", "2ND MINI ALBUM", "Seoul Noir",
         "서울 종로 컴백 EP · 오리지널 & 리믹스",
         "Seoul Jongno Comeback EP · Originals & Remixes",
         "ソウル鍾路カムバックEP・オリジナル＆リミックス",
         "首尔钟路回归EP · 原曲与混音",
         "TourCards/SeoulNoir", {1.0f, 0.36f, 0.46f, 1.0f}, {1.0f, 0.78f, 0.34f, 1.0f}, 2},
        {"lounge_special", "SPECIAL SINGLE", "Backstage Lounge",
         "로비 & 휴식 전용 라운지 컬렉션",
         "Home Lobby & Intermission Lounge Collection",
         "ロビー＆ブレイク専用ラウンジコレクション",
         "大厅与休息专属酒廊合集",
         "TourCards/HoneySunset", {1.0f, 0.78f, 0.44f, 1.0f}, {0.66f, 0.56f, 1.0f, 1.0f}, 0},
    };
    return rows;
}

const std::vector<StageTrackInfo>& TrackRows() {
    using V = StageTrackVersion;
    // Fields are filled by position, so a new one must be added at the same place in every row. An
    // original names itself as base track and a remix names its original. A remix's tempo scale is
    // its tempo divided by the original's: 132 / 125 = 1.056, and the slowed 116 / 130 = 0.89231;
    // change them together. The two numbers after the course list are the required course clears
    // and total clears, which the unlock texts repeat in words: 2 and 4 read "×2 or 4 total".
    static const std::vector<StageTrackInfo> rows = {
        // 1
        {"gwangalli_golden_wave", "gwangalli_ep", 1, "Golden Wave", "", "♪ Tropical Pop", V::Original,
         "Audio/GwangalliStageKpop", "Audio/GwangalliRunBgm", "gwangalli_golden_wave",
         "golden_wave", 0.0f, 1.0f, 125.0f, 42.3f, {0.3f, 0.89f, 0.86f, 1.0f}, {1.0f, 0.72f, 0.36f, 1.0f},
         true, true, {"02-03", "02-11", "02-12"}, 0, 0,
         "기본 해금", "Unlocked",
         "初期解放", "默认解锁"},
        // 2
        {"gwangalli_golden_wave_club", "gwangalli_ep", 2, "Golden Wave", "Neon Club Remix", "♪ Club Remix", V::Remix,
         "Audio/GwangalliStageClubRemix", "Audio/GwangalliStageKpop", "gwangalli_golden_wave",
         "golden_wave", 0.0f, 1.056f, 132.0f, 40.06f, {0.22f, 0.94f, 1.0f, 1.0f}, {1.0f, 0.38f, 0.84f, 1.0f},
         false, true, {"02-11", "02-12"}, 2, 2,
         "1-1/1-2 2회 또는 총 2회 완주", "Clear 1-1/1-2 ×2 or 2 total",
         "1-1/1-2を2回 または累計2回", "1-1/1-2通关2次或累计2次"},
        // 3
        {"gwangalli_golden_hour", "gwangalli_ep", 3, "Golden Hour", "", "♪ Sunset Funk", V::Original,
         "Audio/GwangalliSunsetKpop", "Audio/GwangalliStageKpop", "gwangalli_golden_hour",
         "golden_hour", 0.0f, 1.0f, 122.0f, 43.3f, {1.0f, 0.68f, 0.38f, 1.0f}, {1.0f, 0.38f, 0.64f, 1.0f},
         false, true, {"07-13", "08-14"}, 1, 0,
         "1-3 또는 1-4 완주 해금", "Clear 1-3 or 1-4",
         "1-3 または 1-4 クリアで解放", "通关 1-3 或 1-4 解锁"},
        // 4
        {"gwangalli_golden_hour_nightcore", "gwangalli_ep", 4, "Golden Hour", "Sunset Nightcore", "♪ Nightcore Mix", V::Remix,
         "Audio/GwangalliSunsetNightcoreRemix", "Audio/GwangalliSunsetKpop", "gwangalli_golden_hour",
         "golden_hour", 62.0f, 1.09836f, 134.0f, 39.33f, {1.0f, 0.56f, 0.72f, 1.0f}, {1.0f, 0.86f, 0.32f, 1.0f},
         false, true, {"07-13", "08-14"}, 2, 4,
         "1-3/1-4 2회 또는 총 4회 완주", "Clear 1-3/1-4 ×2 or 4 total",
         "1-3/1-4を2回 または累計4回", "1-3/1-4通关2次或累计4次"},
        // 5
        {"gwangalli_under_bridge", "gwangalli_ep", 5, "Under the Bridge", "", "♪ Neon Bridge", V::Original,
         "Audio/GwangalliNeonKpop", "Audio/GwangalliStageKpop", "gwangalli_under_bridge",
         "under_bridge", 0.0f, 1.0f, 130.0f, 36.0f, {0.24f, 0.92f, 1.0f, 1.0f}, {1.0f, 0.3f, 0.84f, 1.0f},
         false, true, {"09-15", "07-16", "07-17"}, 1, 0,
         "1-5 ~ 1-7 완주 해금", "Clear 1-5 – 1-7",
         "1-5〜1-7 クリアで解放", "通关 1-5~1-7 解锁"},
        // 6
        {"gwangalli_under_bridge_overdrive", "gwangalli_ep", 6, "Under the Bridge", "Hyper Overdrive", "♪ Overdrive Mix", V::Remix,
         "Audio/GwangalliNeonOverdriveRemix", "Audio/GwangalliNeonKpop", "gwangalli_under_bridge",
         "under_bridge", 56.0f, 1.06154f, 138.0f, 23.36f, {0.54f, 0.44f, 1.0f, 1.0f}, {0.24f, 1.0f, 0.92f, 1.0f},
         false, true, {"09-15", "07-16", "07-17"}, 2, 6,
         "1-5~1-7 2회 또는 총 6회 완주", "Clear 1-5~1-7 ×2 or 6 total",
         "1-5〜1-7を2回 または累計6回", "1-5~1-7通关2次或累计6次"},
        // 7
        {"jongno_seoul_noir", "jongno_ep", 1, "Seoul Noir", "", "♪ Hanok Noir", V::Original,
         "Audio/JongnoStageKpop", "Audio/GwangalliStageKpop", "jongno_seoul_noir",
         "seoul_noir", 0.0f, 1.0f, 130.0f, 25.9f, {1.0f, 0.34f, 0.4f, 1.0f}, {1.0f, 0.78f, 0.32f, 1.0f},
         false, true, {"jn-01"}, 1, 0,
         "2-1 익선동 완주 해금", "Clear 2-1 Ikseon-dong",
         "2-1 益善洞クリアで解放", "通关 2-1 益善洞解锁"},
        // 8
        {"jongno_seoul_noir_midnight", "jongno_ep", 2, "Seoul Noir", "Midnight Velvet", "♪ Slowed Reverb", V::Remix,
         "Audio/JongnoStageMidnightRemix", "Audio/JongnoStageKpop", "jongno_seoul_noir",
         "seoul_noir", 0.0f, 0.89231f, 116.0f, 29.03f, {0.76f, 0.42f, 0.96f, 1.0f}, {1.0f, 0.5f, 0.64f, 1.0f},
         false, true, {"jn-01"}, 2, 3,
         "2-1 2회 또는 총 3회 완주", "Clear 2-1 ×2 or 3 total",
         "2-1を2回 または累計3回", "2-1通关2次或累计3次"},
        // 9
        {"jongno_stylish_speed", "jongno_ep", 3, "Stylish Speed", "", "♪ Stream Garage", V::Original,
         "Audio/JongnoStreamKpop", "Audio/JongnoStageKpop", "jongno_stylish_speed",
         "stylish_speed", 0.0f, 1.0f, 125.0f, 34.5f, {0.24f, 0.88f, 1.0f, 1.0f}, {0.68f, 0.44f, 1.0f, 1.0f},
         false, true, {"jn-02"}, 1, 0,
         "2-2 청계천 완주 해금", "Clear 2-2 Cheonggyecheon",
         "2-2 清渓川クリアで解放", "通关 2-2 清溪川解锁"},
        // 10
        {"jongno_stylish_speed_club", "jongno_ep", 4, "Stylish Speed", "2-Step Club", "♪ 2-Step Remix", V::Remix,
         "Audio/JongnoStreamClubRemix", "Audio/JongnoStreamKpop", "jongno_stylish_speed",
         "stylish_speed", 60.0f, 1.072f, 134.0f, 37.13f, {0.32f, 0.96f, 0.86f, 1.0f}, {0.84f, 0.46f, 1.0f, 1.0f},
         false, true, {"jn-02"}, 2, 5,
         "2-2 2회 또는 총 5회 완주", "Clear 2-2 ×2 or 5 total",
         "2-2を2回 または累計5回", "2-2通关2次或累计5次"},
        // 11
        {"jongno_conquer_crown", "jongno_ep", 5, "Conquer the Crown", "", "♪ Royal Anthem", V::Original,
         "Audio/JongnoFinaleKpop", "Audio/JongnoStageKpop", "jongno_conquer_crown",
         "conquer_crown", 0.0f, 1.0f, 130.0f, 36.9f, {1.0f, 0.8f, 0.38f, 1.0f}, {1.0f, 0.28f, 0.5f, 1.0f},
         false, true, {"jn-03"}, 1, 0,
         "2-3 광화문 완주 해금", "Clear 2-3 Gwanghwamun",
         "2-3 光化門クリアで解放", "通关 2-3 光化门解锁"},
        // 12
        {"jongno_conquer_crown_encore", "jongno_ep", 6, "Conquer the Crown", "Encore Arena", "♪ Arena Remix", V::Remix,
         "Audio/JongnoFinaleEncoreRemix", "Audio/JongnoFinaleKpop", "jongno_conquer_crown",
         "conquer_crown", 63.0f, 1.04615f, 136.0f, 27.53f, {1.0f, 0.86f, 0.42f, 1.0f}, {1.0f, 0.34f, 0.74f, 1.0f},
         false, true, {"jn-03"}, 2, 7,
         "2-3 2회 또는 총 7회 완주", "Clear 2-3 ×2 or 7 total",
         "2-3を2回 または累計7回", "2-3通关2次或累计7次"},
        // 13
        {"home_twilight", "lounge_special", 1, "Twilight Lounge", "Home Theme", "♪ Chill Pop", V::Lounge,
         "Audio/HomeStageKpop", "Audio/GwangalliHomeBgm", "home_twilight",
         "", 0.0f, 1.0f, 108.0f, 28.0f, {1.0f, 0.78f, 0.44f, 1.0f}, {0.46f, 0.88f, 0.98f, 1.0f},
         true, false, {}, 0, 0,
         "기본 해금", "Unlocked",
         "初期解放", "默认解锁"},
        // 14
        {"pause_intermission", "lounge_special", 2, "Midnight Intermission", "76 BPM Lounge", "♪ Twilight Lo-Fi", V::Lounge,
         "Audio/PauseBgm", "Audio/GwangalliHomeBgm", "pause_intermission",
         "", 0.0f, 1.0f, 76.0f, 24.0f, {0.62f, 0.58f, 0.96f, 1.0f}, {0.98f, 0.72f, 0.48f, 1.0f},
         true, false, {}, 0, 0,
         "기본 해금", "Unlocked",
         "初期解放", "默认解锁"},
    };
    return rows;
}

// The transparent comparator lets a string_view be looked up without building a std::string. The
// values point into the row vector, which must outlive the map and not be resized.
template <typename Row>
using IdIndex = std::map<std::string, const Row*, std::less<>>;

// A later row with the same id wins.
template <typename Row>
IdIndex<Row> IndexById(const std::vector<Row>& rows) {
    IdIndex<Row> index;
    for (const Row& row : rows) index[row.Id] = &row;
    return index;
}

template <typename Row>
const Row* FindIn(const IdIndex<Row>& index, std::string_view id) {
    // An empty id means that nothing was chosen, so it gives null without a search.
    if (id.empty()) return nullptr;
    auto it = index.find(id);
    return it == index.end() ? nullptr : it->second;
}

// Clears summed wide and saturated, so records near the counter cap cannot wrap.
int SaturatedSum(std::int64_t sum) { return sum > INT_MAX ? INT_MAX : static_cast<int>(sum); }

// A course without a record counts as 0 clears, and so does a negative counter, which would
// otherwise cancel out clears made on other courses.
int ClearsOf(const CourseRecords& records, std::string_view courseId) {
    auto it = records.find(courseId);
    return it == records.end() ? 0 : std::max(0, it->second.Clears());
}

}  // namespace

const std::vector<StageAlbumInfo>& StageTrackCatalog::Albums() { return AlbumRows(); }
const std::vector<StageTrackInfo>& StageTrackCatalog::Tracks() { return TrackRows(); }

const std::map<std::string, const StageTrackInfo*, std::less<>>& StageTrackCatalog::ById() {
    // The index is built once, on first use, and calls Tracks() itself, so the table exists before
    // any pointer into it is taken.
    static const auto byId = IndexById(Tracks());
    return byId;
}

const std::map<std::string, const StageAlbumInfo*, std::less<>>& StageTrackCatalog::AlbumById() {
    static const auto byId = IndexById(Albums());
    return byId;
}

const StageTrackInfo* StageTrackCatalog::Find(std::string_view trackId) { return FindIn(ById(), trackId); }

const StageAlbumInfo* StageTrackCatalog::FindAlbum(std::string_view albumId) { return FindIn(AlbumById(), albumId); }

// Exact course ids are tested before the chapter flag, so "jn-02" and "jn-03" get their own tracks
// whatever isJongno says. Other non-empty ids with the flag set, such as "jn-01", get Seoul Noir.
// What remains, for example "02-11" or an empty id, gets Golden Wave, and with an empty id the
// flag is ignored.
const StageTrackInfo* StageTrackCatalog::DefaultTrackForCourse(std::string_view courseId, bool isJongno) {
    const char* id = TrackGoldenWave;
    if (courseId == "07-13" || courseId == "08-14") id = TrackGoldenHour;
    else if (courseId == "07-16" || courseId == "07-17" || courseId == "09-15") id = TrackUnderBridge;
    else if (courseId == "jn-02") id = TrackStylishSpeed;
    else if (courseId == "jn-03") id = TrackConquerCrown;
    else if (!courseId.empty() && isJongno) id = TrackSeoulNoir;
    const StageTrackInfo* track = Find(id);
    // Falling back to the first row keeps the result non-null even if a track id constant and the
    // table drift apart; callers read its Id without a check.
    return track ? track : &Tracks().front();
}

const StageTrackInfo* StageTrackCatalog::DefaultTrackForCourse(const GwangalliCourse* course) {
    // No course is passed on as an empty id, which leads to Golden Wave.
    return course ? DefaultTrackForCourse(course->Id(), course->IsJongno()) : DefaultTrackForCourse("", false);
}

const StageTrackInfo* StageTrackCatalog::RemixForCourse(const GwangalliCourse* course) {
    return RemixForBaseTrack(DefaultTrackForCourse(course)->Id);
}

const StageTrackInfo* StageTrackCatalog::ResolveRunTrack(const GwangalliCourse* course, RunMusicMode mode,
                                                         std::string_view pinnedTrackId, int coursePlayCount,
                                                         const CourseRecords* records) {
    return course ? ResolveRunTrack(course->Id(), course->IsJongno(), mode, pinnedTrackId, coursePlayCount, records)
                  : ResolveRunTrack("", false, mode, pinnedTrackId, coursePlayCount, records);
}

// Returns the first matching remix in table order, so a second remix of the same original would
// not be reached. The remix test is needed because originals name themselves as base. The result
// is null for a track without a remix, such as the lounge tracks, and for a remix's own id.
const StageTrackInfo* StageTrackCatalog::RemixForBaseTrack(std::string_view baseTrackId) {
    if (baseTrackId.empty()) return nullptr;
    for (const StageTrackInfo& track : Tracks())
        if (track.IsRemix() && track.BaseTrackId == baseTrackId) return &track;
    return nullptr;
}

const StageTrackInfo* StageTrackCatalog::RemixForCourse(std::string_view courseId, bool isJongno) {
    return RemixForBaseTrack(DefaultTrackForCourse(courseId, isJongno)->Id);
}

// Tracks come out in table order, which is why each album's rows are listed by track number. An
// unknown or empty album id gives an empty list, unlike CountUnlocked, where an empty id means all
// albums.
std::vector<const StageTrackInfo*> StageTrackCatalog::TracksInAlbum(std::string_view albumId) {
    std::vector<const StageTrackInfo*> tracks;
    for (const StageTrackInfo& track : Tracks())
        if (track.AlbumId == albumId) tracks.push_back(&track);
    return tracks;
}

int StageTrackCatalog::CountInAlbum(std::string_view albumId) {
    return static_cast<int>(TracksInAlbum(albumId).size());
}

// Adds up the clears of every recorded course but the scenic one: 3 clears on "07-13", 2 on
// "jn-01" and 5 on "02-03" make 5. The 64-bit sum is cut to the int range only at the end.
int StageTrackCatalog::TotalSurvivalClears(const CourseRecords* records) {
    if (!records) return 0;
    std::int64_t sum = 0;
    for (const auto& [courseId, record] : *records)
        if (courseId != ScenicCourseId) sum += std::max(0, record.Clears());
    return SaturatedSum(sum);
}

// A track opens by any one of three ways: starter flag, total clears, or clears on its own
// courses. Without records only starters are open. The Golden Hour remix needs 2 clears across
// "07-13" and "08-14" or 4 in total, so one clear on each opens it, while 3 clears on other
// courses do not.
bool StageTrackCatalog::IsUnlocked(const StageTrackInfo* track, const CourseRecords* records) {
    if (!track) return false;
    if (track->StarterUnlocked) return true;
    if (!records) return false;
    // A requirement of 0 means the track has no total-clears route; without the first test it
    // would be met by every player.
    if (track->RequiredTotalClears > 0 && TotalSurvivalClears(records) >= track->RequiredTotalClears) return true;
    if (track->UnlockCourseIds.empty()) return false;
    std::int64_t sum = 0;
    for (const std::string& courseId : track->UnlockCourseIds) sum += ClearsOf(*records, courseId);
    // Clears are pooled over the listed courses, not required on each. The minimum of 1 keeps a
    // row with a requirement of 0 from opening before its course has been cleared.
    return SaturatedSum(sum) >= std::max(1, track->RequiredCourseClears);
}

// Starter tracks are included, so the count is above zero for the full catalog even with null
// records.
int StageTrackCatalog::CountUnlocked(const CourseRecords* records, std::string_view albumId) {
    int count = 0;
    for (const StageTrackInfo& track : Tracks())
        if ((albumId.empty() || track.AlbumId == albumId) && IsUnlocked(&track, records)) ++count;
    return count;
}

const StageTrackInfo* StageTrackCatalog::ResolveRunTrack(std::string_view courseId, bool isJongno, RunMusicMode mode,
                                                         std::string_view pinnedTrackId, int coursePlayCount,
                                                         const CourseRecords* records) {
    // Worked out first because every mode falls back to it, which is what keeps the result from
    // being null.
    const StageTrackInfo* fallback = DefaultTrackForCourse(courseId, isJongno);
    if (mode == RunMusicMode::AutoRemix) {
        // Once the remix is unlocked, the original and the remix take turns.
        const StageTrackInfo* remix = RemixForBaseTrack(fallback->Id);
        // The count covers earlier runs, so the first run (0) plays the original, the second (1)
        // the remix and the third (2) the original again. A negative count gives the original.
        bool remixTurn = coursePlayCount > 0 && coursePlayCount % 2 == 1;
        // While the remix is locked its turns play the original too. Turns follow the play count
        // and not the moment of unlocking, so the first run after an unlock may still be the
        // original's turn.
        return remixTurn && remix && IsUnlocked(remix, records) ? remix : fallback;
    }
    if (mode == RunMusicMode::PinnedTrack) {
        const StageTrackInfo* pinned = Find(pinnedTrackId);
        // An empty or unknown id, a track not meant for runs and a locked track each end in the
        // course default. The lounge tracks are unlocked from the start, so CanUseInRun is what
        // keeps them out of a run.
        return pinned && pinned->CanUseInRun && IsUnlocked(pinned, records) ? pinned : fallback;
    }
    // Reached by CourseDefault and by any mode value without a branch above, such as a number
    // outside the enum.
    return fallback;
}

// The texts are passed in the same language order as in the tables: Korean, English, Japanese,
// Chinese. A new mode needs its own case here, or it will be labelled as a pinned track.
std::string StageTrackCatalog::LocalizedRunModeLabel(RunMusicMode mode) {
    switch (mode) {
        case RunMusicMode::CourseDefault: return GameLocale::T("코스 기본", "Course Default", "コース標準", "路线原曲");
        case RunMusicMode::AutoRemix: return GameLocale::T("반복 리믹스", "Auto Remix", "リミックス循環", "循环混音");
        default: return GameLocale::T("지정 선곡", "Pinned Track", "指定トラック", "指定曲目");
    }
}

}  // namespace vestrel
