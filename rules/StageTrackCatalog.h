#pragma once
#include <map>
#include <string>
#include <vector>

#include "rules/CoastRunRecord.h"
#include "rules/StageAlbumInfo.h"
#include "rules/StageTrackInfo.h"

namespace vestrel {

class GwangalliCourse;

enum class RunMusicMode { CourseDefault = 0, AutoRemix = 1, PinnedTrack = 2 };

// The course records by course id, as the director keeps them.
using CourseRecords = std::map<std::string, CoastRunRecord, std::less<>>;

// The fixed soundtrack: three albums, fourteen tracks, which track a course and
// a run play, and which tracks the player's course records have unlocked.
// A course is given as the course itself (null for none) or by its id and
// chapter (`isJongno`: a course of the Seoul chapter; an empty id for none).
class StageTrackCatalog {
public:
    static constexpr const char* AlbumGwangalli = "gwangalli_ep";
    static constexpr const char* AlbumJongno = "jongno_ep";
    static constexpr const char* AlbumLounge = "lounge_special";
    static constexpr const char* TrackGoldenWave = "gwangalli_golden_wave";
    static constexpr const char* TrackGoldenWaveClub = "gwangalli_golden_wave_club";
    static constexpr const char* TrackGoldenHour = "gwangalli_golden_hour";
    static constexpr const char* TrackGoldenHourNightcore = "gwangalli_golden_hour_nightcore";
    static constexpr const char* TrackUnderBridge = "gwangalli_under_bridge";
    static constexpr const char* TrackUnderBridgeOverdrive = "gwangalli_under_bridge_overdrive";
    static constexpr const char* TrackSeoulNoir = "jongno_seoul_noir";
    static constexpr const char* TrackSeoulNoirMidnight = "jongno_seoul_noir_midnight";
    static constexpr const char* TrackStylishSpeed = "jongno_stylish_speed";
    static constexpr const char* TrackStylishSpeedClub = "jongno_stylish_speed_club";
    static constexpr const char* TrackConquerCrown = "jongno_conquer_crown";
    static constexpr const char* TrackConquerCrownEncore = "jongno_conquer_crown_encore";
    static constexpr const char* TrackHomeTwilight = "home_twilight";
    static constexpr const char* TrackPauseIntermission = "pause_intermission";
    // The scenic course's clears never count toward a total.
    static constexpr const char* ScenicCourseId = "02-03";

    static const std::vector<StageAlbumInfo>& Albums();
    static const std::vector<StageTrackInfo>& Tracks();
    static const std::map<std::string, const StageTrackInfo*, std::less<>>& ById();
    static const std::map<std::string, const StageAlbumInfo*, std::less<>>& AlbumById();

    // Nothing (null) for an empty or unknown id.
    static const StageTrackInfo* Find(std::string_view trackId);
    static const StageAlbumInfo* FindAlbum(std::string_view albumId);

    // Never null.
    static const StageTrackInfo* DefaultTrackForCourse(const GwangalliCourse* course);
    static const StageTrackInfo* DefaultTrackForCourse(std::string_view courseId, bool isJongno);
    static const StageTrackInfo* RemixForBaseTrack(std::string_view baseTrackId);
    static const StageTrackInfo* RemixForCourse(const GwangalliCourse* course);
    static const StageTrackInfo* RemixForCourse(std::string_view courseId, bool isJongno);

    static std::vector<const StageTrackInfo*> TracksInAlbum(std::string_view albumId);
    static int CountInAlbum(std::string_view albumId);

    static bool IsUnlocked(const StageTrackInfo* track, const CourseRecords* records);
    static int TotalSurvivalClears(const CourseRecords* records);
    // All albums for an empty album id.
    static int CountUnlocked(const CourseRecords* records, std::string_view albumId);

    // `coursePlayCount`: runs already started on the course since the program
    // started. Never null.
    static const StageTrackInfo* ResolveRunTrack(const GwangalliCourse* course, RunMusicMode mode,
                                                 std::string_view pinnedTrackId, int coursePlayCount,
                                                 const CourseRecords* records);
    static const StageTrackInfo* ResolveRunTrack(std::string_view courseId, bool isJongno, RunMusicMode mode,
                                                 std::string_view pinnedTrackId, int coursePlayCount,
                                                 const CourseRecords* records);

    static std::string LocalizedRunModeLabel(RunMusicMode mode);
};

}  // namespace vestrel
