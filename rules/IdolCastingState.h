#pragma once
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Random.h"
#include "rules/CastingPullResult.h"
#include "rules/StageScoreResult.h"

namespace vestrel {

class IdleEconomy;
class CheerFandomState;

// The casting record: star gems, pulls with their pity counter, scout
// contracts, owned idols and the limit breaks that duplicates raise. Idols are
// the roster's entries; the economy and the cheer record, when given, receive
// the funds, fans and sticks that each recruit pays.
class IdolCastingState {
public:
    static constexpr int WelcomeGems = 300;
    static constexpr int SinglePullCost = 150;
    static constexpr int FivePullCost = 700;
    static constexpr int PityThreshold = 10;
    static constexpr int ContractExchangeCost = 20;
    static constexpr int MaxLimitBreak = 5;
    static constexpr int MaxStarGems = 999999;
    static constexpr int MaxScoutContracts = 9999;

    struct BreakEntry {
        std::string id;
        int stars = 0;
    };

    int starGems = 0;
    int totalPulls = 0;
    int pityCount = 0;
    int scoutContracts = 0;
    std::vector<std::string> unlockedRunners;
    std::vector<BreakEntry> limitBreaks;
    std::map<std::string, int> breakMap;  // working copy; not saved
    std::set<std::string> unlockedSet;    // working copy; not saved

    static IdolCastingState Load();
    bool Save();

    int StarGems() const;
    int TotalPulls() const;
    int PityCount() const;
    int PullsUntilGuaranteedSr() const;
    int ScoutContracts() const;
    bool CanExchangeContract() const { return scoutContracts >= ContractExchangeCost; }

    bool IsUnlocked(int performerIndex) const;
    bool IsUnlocked(const std::string& runnerId) const;
    void EnsureUnlocked(const std::string& runnerId);
    int OwnedCount() const;
    // Album bits (roster index mod 32) of every idol a draw or an exchange has
    // granted: the saved record already tells them apart, as a free starter
    // only reaches the record through a duplicate's limit break and any other
    // idol only by being granted.
    int GrantedCardMask() const;
    int FirstLockedPerformerIndex() const;
    float RosterFanRateMultiplier() const;
    int LimitBreakOf(const std::string& runnerId) const;
    float LimitBreakStatMult(const std::string& runnerId) const;

    void AddGems(int amount);
    static int StageClearGems(const StageScoreResult& score, bool firstClear, bool isEncounter);

    bool CanPull(int count) const;
    // One draw for a count below 5, else five. Nothing when the gems are short
    // or the roster is empty (and nothing changes).
    std::optional<std::vector<CastingPullResult>> PerformPull(int count, IdleEconomy* eco, CheerFandomState* cheer);
    bool TryExchangeContract(int performerIndex, IdleEconomy* eco, CheerFandomState* cheer,
                             CastingPullResult& result);

    // The two steps of a pull: the draw (two numbers from the generator, the
    // rate first) and the grant of the drawn idol. Neither saves.
    CastingPullResult RollSingle(bool forceSrPlus, IdleEconomy* eco, CheerFandomState* cheer);
    CastingPullResult GrantPerformer(int chosen, IdleEconomy* eco, CheerFandomState* cheer);

    // The generator of the draws; the shared one unless a test gives its own.
    void UseRandom(Random* random) { random_ = random; }

    void RebuildMaps();

private:
    static inline const std::string PrefKey = "vestrel.casting.gems.v1";
    Random& Rng() const { return random_ ? *random_ : Random::Shared(); }
    Random* random_ = nullptr;
};

}  // namespace vestrel
