#pragma once
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace vestrel {

// The talent agency's saved record: funds, fans and agency rank, the fan
// milestones paid in star gems, idle income while away, the guerrilla live,
// the reward of a cleared run and the bonus XP bought for runners. The cheer
// sticks and star gems it pays out are handed to the caller, who adds them to
// their own records.
class IdleEconomy {
public:
    static constexpr std::int64_t MaxStorageSeconds = 43200;
    static constexpr int GuerrillaMinutes = 120;
    static constexpr std::int64_t GuerrillaCooldownSeconds = 72000;
    static constexpr std::int64_t CounterCap = 999999999;

    static const std::array<std::int64_t, 7> FanMilestones;
    static const std::array<int, 7> FanMilestoneGems;
    static const std::array<std::string, 7> AgencyRankNames;

    struct RunnerBonusEntry {
        std::string id;
        std::int64_t xp = 0;
    };

    // What a claim, a guerrilla live or a run clear pays.
    struct Payout {
        std::int64_t fans = 0;
        std::int64_t funds = 0;
        int sticks = 0;
        int milestoneGems = 0;
    };

    std::int64_t credits = 0;
    std::int64_t battleData = 0;
    std::int64_t totalFans = 0;
    int claimedMilestoneTier = 0;
    std::int64_t lastClaimUtc = 0;
    std::int64_t lastWipeoutUtc = 0;
    double creditRemainder = 0;
    double fanRemainder = 0;
    double stickRemainder = 0;
    std::vector<RunnerBonusEntry> runnerBonusXp;
    std::map<std::string, std::int64_t> bonusXpMap;  // working copy; not saved

    static IdleEconomy Load();
    bool Save();
    static std::int64_t NowUtcSeconds();

    std::int64_t Funds() const;
    std::int64_t Credits() const { return Funds(); }
    std::int64_t TotalFans() const;
    static int AgencyRankForFans(std::int64_t fans);
    int AgencyRank() const { return AgencyRankForFans(TotalFans()); }
    static std::string AgencyRankTitleFor(int rank);
    std::string AgencyRankTitle() const { return AgencyRankTitleFor(AgencyRank()); }
    float NextMilestoneFraction() const;
    std::int64_t NextMilestoneTarget() const;
    int NextMilestoneGemReward() const;

    static int BuzzLevelFor(int clearedCourses, int sRankCourses);
    static double FansPerMinute(int buzzLevel, double fanMult);
    static double FundsPerMinute(int buzzLevel, double fundMult);
    static double SticksPerHour(int buzzLevel);

    std::int64_t PendingElapsedSeconds(std::int64_t nowUtc) const;
    float PendingFillFraction(std::int64_t nowUtc) const;
    // What a claim would pay now; changes nothing (milestone gems stay 0).
    Payout PeekPendingFandom(int buzzLevel, double fanMult, double fundMult, std::int64_t nowUtc) const;
    bool CanGuerrillaLive(std::int64_t nowUtc) const;
    std::int64_t GuerrillaCooldownRemaining(std::int64_t nowUtc) const;

    std::int64_t BonusXpFor(const std::string& runnerId) const;
    static std::int64_t UpgradeFundCost(int currentLevel);
    bool CanAffordLevelUp(int currentLevel) const;

    // Each change saves the record before it returns.
    int AddFans(std::int64_t amount);  // star gems of the milestones passed
    void AddFunds(std::int64_t amount);
    // Both in one change, saved once; the star gems of the milestones passed.
    int AddFundsAndFans(std::int64_t funds, std::int64_t fans);
    bool TrySpendFunds(std::int64_t fundCost);
    bool ClaimIdleFandom(int buzzLevel, double fanMult, double fundMult, std::int64_t nowUtc, Payout& got);
    bool ClaimGuerrillaLive(int buzzLevel, double fanMult, double fundMult, std::int64_t nowUtc, Payout& got);
    // Pays funds, fans and milestone gems into `got` (no sticks).
    void GrantRunClearReward(int recommendedLevel, bool firstClear, bool scenic, float gradeMultiplier,
                             float fundMult, float fanMult, Payout& got);
    bool TryLevelUpRunner(const std::string& runnerId, int currentLevel);

    static std::string FormatCompact(std::int64_t value);
    static std::string FormatDuration(std::int64_t totalSeconds);

    void RebuildMap();
    void SyncListFromMap();

private:
    static inline const std::string PrefKey = "vestrel.economy.idle.v1";
    static constexpr std::int64_t StarterWelcomeSeconds = 600;

    struct PendingTotals {
        double fans = 0, funds = 0, sticks = 0;
    };
    PendingTotals Pending(int buzzLevel, double fanMult, double fundMult, std::int64_t nowUtc) const;
    void AddCredits(std::int64_t amount);
    int RaiseFans(std::int64_t amount);  // unsaved; the milestone gems
};

}  // namespace vestrel
