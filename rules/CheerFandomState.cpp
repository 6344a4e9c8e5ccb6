/*
 * Keeps the player's cheer sticks, the cheer given to each idol and the best result on each course
 * in one saved record. Load reads the record into lists and RebuildMaps turns those into the maps
 * that lookups and changes work on. Save goes the other way, rebuilding the lists from the maps
 * before writing. Public changes that take effect are saved at once, while AddCheer leaves saving
 * to its callers. Fandom levels are not stored but worked out from the cheer sent.
 */
#include "rules/CheerFandomState.h"

#include <algorithm>
#include <limits>

#include "rules/CappedCounter.h"
#include "rules/RecordFields.h"
#include "rules/RunnerCatalog.h"
#include "rules/SavedRecord.h"

namespace vestrel {

// Entry i is the cheer needed for level i + 1, so 15 reaches level 3. The values must keep rising,
// and RankTitles follows the same order.
const std::array<int, 10> CheerFandomState::LevelThresholds = {0, 5, 15, 30, 50, 75, 110, 155, 210, 280};
const std::array<std::string, 10> CheerFandomState::RankTitles = {
    "루키 팬",   "스테이지 팬", "라이브 서포터", "코어 팬덤", "하트 캡틴",
    "뮤즈 서포터", "앙코르 VIP", "스타 가디언",   "퀸즈 팬덤", "레전드 팬덤",
};

CheerFandomState CheerFandomState::Load() {
    CheerFandomState c;
    if (auto json = SavedRecord::Load(PrefKey)) {
        RecordFields f(*json);
        c.sticks = std::max(0, f.Int("sticks", 0));
        c.totalSent = std::max(0, f.Int("totalSent", 0));
        c.biasStageId = f.String("biasStageId");
        for (RecordFields& e : f.Objects("idols")) c.idols.push_back({e.String("id"), e.Int("sent", 0)});
        for (RecordFields& e : f.Objects("courseScores"))
            c.courseScores.push_back({e.String("id"), e.Int("bestScore", 0), e.Int("bestGrade", 0)});
        // This comes before the object can save, because Save overwrites the record under the same
        // key.
        f.KeepOriginalIfUnusable(PrefKey);
        c.RebuildMaps();
        return c;
    }
    // With no record to load, the welcome sticks are granted and saved at once, so the next load
    // finds a record and does not grant them again.
    c.sticks = WelcomeSticks;
    c.RebuildMaps();
    c.Save();
    return c;
}

// Entries without an id, and idols with no positive cheer, are dropped. If an id occurs twice, the
// later entry wins.
void CheerFandomState::RebuildMaps() {
    idolMap.clear();
    scoreMap.clear();
    for (const auto& e : idols)
        if (!e.id.empty() && e.sent > 0) idolMap[e.id] = e.sent;
    for (const auto& e : courseScores)
        if (!e.id.empty()) scoreMap[e.id] = e;
}

// The maps are the source here: anything placed only in the lists is lost, and so are entries that
// RebuildMaps dropped.
bool CheerFandomState::Save() {
    idols.clear();
    for (const auto& [id, sent] : idolMap)
        if (sent > 0) idols.push_back({id, sent});
    courseScores.clear();
    for (const auto& [id, entry] : scoreMap) courseScores.push_back(entry);

    OrderedJson record;
    record["sticks"] = sticks;
    record["totalSent"] = totalSent;
    record["biasStageId"] = biasStageId;
    OrderedJson idolList = OrderedJson::array();
    for (const auto& e : idols) idolList.push_back(OrderedJson{{"id", e.id}, {"sent", e.sent}});
    record["idols"] = std::move(idolList);
    OrderedJson scoreList = OrderedJson::array();
    for (const auto& e : courseScores)
        scoreList.push_back(OrderedJson{{"id", e.id}, {"bestScore", e.bestScore}, {"bestGrade", e.bestGrade}});
    record["courseScores"] = std::move(scoreList);
    return SavedRecord::Save(PrefKey, record);
}

int CheerFandomState::Sticks() const { return std::max(0, sticks); }
int CheerFandomState::TotalSent() const { return std::max(0, totalSent); }

void CheerFandomState::AddSticks(int amount) {
    if (amount <= 0) return;
    sticks = CappedCounter::Add(sticks, amount, MaxSticks);
    Save();
}

int CheerFandomState::SentTo(const std::string& runnerId) const {
    if (runnerId.empty()) return 0;
    auto it = idolMap.find(runnerId);
    return it == idolMap.end() ? 0 : it->second;
}

// Starts at 1 and adds one for each threshold reached. With 30 sent, 5, 15 and 30 are met, giving
// level 4; the top is 10.
int CheerFandomState::LevelForSent(int sent) {
    int level = 1;
    for (std::size_t i = 1; i < LevelThresholds.size(); ++i)
        if (sent >= LevelThresholds[i]) ++level;
    return level;
}

int CheerFandomState::FandomLevel(const std::string& runnerId) const { return LevelForSent(SentTo(runnerId)); }

float CheerFandomState::FandomLevelFraction(const std::string& runnerId) const {
    const int sent = SentTo(runnerId);
    const int level = LevelForSent(sent);
    // Level 10 has no next threshold, and reading LevelThresholds[10] would run past the array.
    // Below that, 40 sent is level 4, between 30 and 50, so the fraction is 10 / 20 = 0.5.
    if (level >= 10) return 1.0f;
    const float done = static_cast<float>(sent - LevelThresholds[level - 1]);
    const float span = static_cast<float>(std::max(1, LevelThresholds[level] - LevelThresholds[level - 1]));
    return std::clamp(done / span, 0.0f, 1.0f);
}

std::string CheerFandomState::FandomRankTitle(const std::string& runnerId) const {
    return RankTitles[std::clamp(FandomLevel(runnerId) - 1, 0, 9)];
}

// Takes the current level, not the next. Levels 4 and 5 both point to level 6, and 6 and 7 to
// level 8.
std::string CheerFandomState::FandomNextPerkHint(int currentLv) {
    if (currentLv <= 1) return "다음 Lv.2: 홈 터치 반응 강화 · +50 스타 젬";
    if (currentLv == 2) return "다음 Lv.3: 최애 컬러 무대 조명 · +50 스타 젬";
    if (currentLv == 3) return "다음 Lv.4: 일상복(Everyday) 해금 자격 · +50 스타 젬";
    if (currentLv <= 5) return "다음 Lv.6: 홈 실내 라운지 무료 해금 · +50 스타 젬";
    if (currentLv <= 7) return "다음 Lv.8: 라이브 포토카드 프레임 · +50 스타 젬";
    if (currentLv <= 9) return "다음 Lv." + std::to_string(currentLv + 1) + ": 레전드 팬덤 배지 · +50 스타 젬";
    return "★ Lv.10 레전드 팬덤 달성!";
}

// Callers check that the amount is positive, and compare the level before and after this call.
// Once the overall total is at its cap, an idol's own count still grows, so the two need not add
// up.
void CheerFandomState::AddCheer(const std::string& runnerId, int amount) {
    totalSent = CappedCounter::Add(totalSent, amount, MaxTotalSent);
    // The per-idol total has no cap of its own, but it must never wrap.
    idolMap[runnerId] = CappedCounter::Add(SentTo(runnerId), amount, std::numeric_limits<int>::max());
}

bool CheerFandomState::SendSticks(const std::string& runnerId, int count, bool& leveledUp) {
    leveledUp = false;
    if (count <= 0 || runnerId.empty() || sticks <= 0) return false;
    // Sends what is there when fewer sticks are held than asked for: a count of 10 with 3 sticks
    // sends 3 and still returns true.
    const int amount = std::min(count, sticks);
    const int before = FandomLevel(runnerId);
    sticks -= amount;
    AddCheer(runnerId, amount);
    leveledUp = FandomLevel(runnerId) > before;
    Save();
    return true;
}

// Gift cheer raises the totals like sticks do but takes none from the player.
bool CheerFandomState::SendGiftCheer(const std::string& runnerId, int cheerPower, bool& leveledUp) {
    leveledUp = false;
    if (cheerPower <= 0 || runnerId.empty()) return false;
    const int before = FandomLevel(runnerId);
    AddCheer(runnerId, cheerPower);
    leveledUp = FandomLevel(runnerId) > before;
    Save();
    return true;
}

void CheerFandomState::ToggleBiasStageTheme(const std::string& runnerId) {
    // Choosing the current idol again, or passing an empty id, clears the theme.
    biasStageId = runnerId.empty() || runnerId == biasStageId ? std::string() : runnerId;
    Save();
}

bool CheerFandomState::TryGetBiasStageColor(const std::vector<std::string>& rosterIds,
                                            const std::vector<Color>& runnerAccents, Color& color) const {
    // Callers get a fully transparent colour whenever the result is false.
    color = Color(0, 0, 0, 0);
    if (biasStageId.empty() || runnerAccents.empty()) return false;
    for (std::size_t i = 0; i < rosterIds.size(); ++i) {
        if (rosterIds[i] == biasStageId) {
            // Accents repeat when the roster is longer: with 5 accents, the idol at index 6 gets
            // accent 1.
            color = runnerAccents[i % runnerAccents.size()];
            return true;
        }
    }
    return false;
}

bool CheerFandomState::TryGetBiasStageColor(const std::vector<Color>& runnerAccents, Color& color) const {
    std::vector<std::string> ids;
    for (const RunnerProfile& idol : RunnerCatalog::All()) ids.push_back(idol.Id());
    return TryGetBiasStageColor(ids, runnerAccents, color);
}

int CheerFandomState::BestScore(const std::string& courseId) const {
    auto it = scoreMap.find(courseId);
    return it == scoreMap.end() ? 0 : it->second.bestScore;
}

int CheerFandomState::BestGrade(const std::string& courseId) const {
    auto it = scoreMap.find(courseId);
    return it == scoreMap.end() ? 0 : std::clamp(it->second.bestGrade, 0, 4);
}

int CheerFandomState::SOrHigherCourseCount() const {
    return static_cast<int>(
        std::count_if(scoreMap.begin(), scoreMap.end(), [](const auto& kv) { return kv.second.bestGrade > 2; }));
}

bool CheerFandomState::RecordCoursePerformance(const std::string& courseId, const StageScoreResult& result) {
    if (courseId.empty() || !result.Cleared) return false;
    CourseScoreEntry entry = scoreMap.count(courseId) ? scoreMap[courseId] : CourseScoreEntry{courseId, 0, 0};
    // Only a strictly higher score counts as a new best; a tie or a better grade alone returns
    // false. Score and grade are raised separately, so the stored pair may come from two different
    // runs.
    const bool newBest = result.TotalScore > entry.bestScore;
    entry.bestScore = std::max(entry.bestScore, result.TotalScore);
    entry.bestGrade = std::max(entry.bestGrade, static_cast<int>(result.Grade));
    scoreMap[courseId] = entry;
    Save();
    return newBest;
}

}  // namespace vestrel
