#pragma once
#include <array>
#include <map>
#include <string>
#include <vector>

#include "engine/core/Color.h"
#include "rules/StageScoreResult.h"

namespace vestrel {

// The fan club's saved record: cheer sticks on hand, the cheer sent to each
// idol (its fandom level), the bias idol and the best stage score per course.
class CheerFandomState {
public:
    static constexpr int WelcomeSticks = 5;
    static constexpr int MaxSticks = 999999;
    static constexpr int MaxTotalSent = 9999999;
    static const std::array<int, 10> LevelThresholds;
    static const std::array<std::string, 10> RankTitles;

    struct IdolEntry {
        std::string id;
        int sent = 0;
    };
    struct CourseScoreEntry {
        std::string id;
        int bestScore = 0;
        int bestGrade = 0;  // a StageGrade value
    };

    int sticks = 0;
    int totalSent = 0;
    std::string biasStageId;
    std::vector<IdolEntry> idols;
    std::vector<CourseScoreEntry> courseScores;
    std::map<std::string, int> idolMap;                // working copy; not saved
    std::map<std::string, CourseScoreEntry> scoreMap;  // working copy; not saved

    static CheerFandomState Load();
    bool Save();

    int Sticks() const;
    int TotalSent() const;
    const std::string& BiasStageId() const { return biasStageId; }

    void AddSticks(int amount);
    int SentTo(const std::string& runnerId) const;
    int FandomLevel(const std::string& runnerId) const;
    float FandomLevelFraction(const std::string& runnerId) const;
    std::string FandomRankTitle(const std::string& runnerId) const;
    static std::string FandomNextPerkHint(int currentLv);

    bool SendSticks(const std::string& runnerId, int count, bool& leveledUp);
    bool SendGiftCheer(const std::string& runnerId, int cheerPower, bool& leveledUp);

    void ToggleBiasStageTheme(const std::string& runnerId);
    // The bias idol's accent: `runnerAccents` taken at the first roster index
    // whose id is the bias, modulo the table's length. False (and a zero colour)
    // with no bias, or when the bias idol is no longer in the roster.
    bool TryGetBiasStageColor(const std::vector<std::string>& rosterIds, const std::vector<Color>& runnerAccents,
                              Color& color) const;
    // The same over the roster of the runner catalogue.
    bool TryGetBiasStageColor(const std::vector<Color>& runnerAccents, Color& color) const;

    int BestScore(const std::string& courseId) const;
    int BestGrade(const std::string& courseId) const;
    int SOrHigherCourseCount() const;
    // Keeps the best score and, separately, the best grade of a cleared run;
    // true when the score is a new best.
    bool RecordCoursePerformance(const std::string& courseId, const StageScoreResult& result);

    void RebuildMaps();

private:
    static inline const std::string PrefKey = "vestrel.fandom.cheer.v1";
    static int LevelForSent(int sent);
    void AddCheer(const std::string& runnerId, int amount);
};

}  // namespace vestrel
