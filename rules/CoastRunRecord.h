#pragma once
#include <string>
#include <vector>

#include "engine/core/Json.h"

namespace vestrel {

class RunSession;

// The saved record of one course: clears, the best result (most survivors, then
// fastest), the idols who finished it (album cards) and, per idol, the
// encounter runs survived to the finish (course stamps).
class CoastRunRecord {
public:
    static constexpr const char* DefaultKey = "vestrel.coast.02-03.v1";
    static constexpr int ClearXp = 100;
    static constexpr int XpPerLevel = 200;

    std::string storageKey;
    int cardMask = 0;
    int clears = 0;
    int minaSurvivalFinishes = 0;
    int harinSurvivalFinishes = 0;
    int starterJSurvivalFinishes = 0;
    std::vector<int> extraSurvivalFinishes;
    int bestSurvivors = 0;
    float bestSeconds = 0.0f;

    static std::string StorageKeyFor(const std::string& courseId) { return "vestrel.coast." + courseId + ".v1"; }

    // Never fails: a missing, unreadable or implausible record gives a fresh one
    // (unusable text is kept under the backup key). Nothing is written.
    static CoastRunRecord Load(const std::string& key);

    // Records a completed run with finishers once, saves at once, and returns
    // the card bits it added.
    int Record(RunSession& run);

    int CardMask() const;
    int Clears() const { return clears; }
    int BestSurvivors() const { return bestSurvivors; }
    float BestSeconds() const { return bestSeconds; }
    int SurvivalFinishes(int performer) const;
    bool Stamped(int performer) const { return SurvivalFinishes(performer) > 0; }

    OrderedJson ToJson() const;
    bool Save() const;

private:
    bool Plausible() const;
    void AddSurvivalFinish(int performer);
};

}  // namespace vestrel
