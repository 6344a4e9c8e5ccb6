#pragma once
#include <cmath>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "rules/BlockerBeat.h"
#include "rules/Runner.h"
#include "rules/RunnerState.h"
#include "rules/RunnerStatMod.h"
#include "rules/SquadLineup.h"

namespace vestrel {

// One run of a squad along one course: a deterministic simulation in metres and
// seconds, stepped by whatever frame time the caller passes. Time is cut at every
// event (blocker, stop point, alley mark, end of a timed effect), so runners meet
// them exactly whatever the frame rate.
class RunSession {
public:
    static constexpr double Length = 174;
    static constexpr double Gate = 114;
    static constexpr double TimeLimit = 90;
    static constexpr double Epsilon = 1e-9;
    static constexpr double BurstDuration = 2.5;
    static constexpr double ChainWindowSeconds = 4.0;
    static constexpr double FirstChargeMetres = 88.0;
    static constexpr double RechargeMetres = 56.0;
    static constexpr double HitChargeDrainFraction = 0.12;
    static constexpr double MusicStagePace = 1.2;
    static constexpr double HealerPulseInterval = 7.5;
    static constexpr double HealerPulseFraction = 0.12;

    // The default 174 m course with its gate at 114 m: a plain run, used to pose
    // the home party.
    RunSession(int count, CaptureScenario scenario);
    RunSession(const SquadLineup& lineup, CaptureScenario scenario);
    RunSession(const SquadLineup& lineup, CaptureScenario scenario, double length, double gate, double parkour,
               double warning, double crossing, int teamLevel, int recommendedLevel, double secondVault,
               std::span<const RunnerStatMod> statMods, double healMult);

    // Runners share the blocker objects; a copy would share them with the original.
    RunSession(const RunSession&) = delete;
    RunSession& operator=(const RunSession&) = delete;
    RunSession(RunSession&&) = default;
    RunSession& operator=(RunSession&&) = default;

    // Half up, as every integer of a run is rounded.
    // Saturates at the ends of int (and gives 0 for NaN): the level curves are
    // asked about any level a saved record or a course file holds.
    static std::int32_t RoundJs(double value) {
        double r = std::floor(value + 0.5);
        if (!(r == r)) return 0;
        if (r >= 2147483647.0) return INT32_MAX;
        if (r <= -2147483648.0) return INT32_MIN;
        return static_cast<std::int32_t>(r);
    }

    static double StatScale(int level);
    static int RunnerAttack(int level);
    static int RunnerMaxHealth(int level);
    static double BlockerHpFactor(int recommendedLevel);
    static int BlockerHealthForCourse(int recommendedLevel);
    static int BlockerDamageForCourse(int recommendedLevel);
    static double AlleyDamageScaleForCourse(int recommendedLevel);
    static int CrossingDamageForCourse(int recommendedLevel);
    static int BlockerCountForCourse(int recommendedLevel);
    static double FullBurstDurationForCount(int count);

    // Steps the run by `seconds` of scaled frame time.
    void Advance(double seconds);
    // Fires the next burst when one is ready.
    bool UseBurst();

    int Count() const { return static_cast<int>(runners.size()); }
    const Runner& Item(int index) const { return runners.at(index); }
    const std::vector<Runner>& Runners() const { return runners; }
    const std::vector<BlockerBeat>& Blockers() const { return *blockers; }

    int TeamLevel() const { return teamLevel; }
    int RecommendedLevel() const { return recommendedLevel; }
    int Finishers() const { return finishers; }
    bool Complete() const { return complete; }
    double ElapsedSeconds() const { return elapsedSeconds; }
    bool Encounter() const { return encounter; }
    int BurstCount() const { return burstCount; }
    int BurstStage() const { return burstStage; }
    double ChainRemaining() const { return chainRemaining; }
    double FullBurstRemaining() const { return fullBurstRemaining; }
    double ShieldRemaining() const { return shieldRemaining; }
    double Opening() const { return opening; }
    double BurstAt() const { return burstAt; }
    double LastHealAt() const { return lastHealAt; }
    double LastChargeDrainAt() const { return lastChargeDrainAt; }
    int HealPulseCount() const { return healPulseCount; }
    double BurstDistance() const { return burstDistance; }
    double FirstChargeSpan() const { return firstChargeSpan; }
    double FullBurstDuration() const { return fullBurstDuration; }
    double HealMultiplier() const { return healMultiplier; }
    double ChargeAnchor() const { return chargeAnchor; }
    double NextHealerPulseAt() const { return nextHealerPulseAt; }
    // Set by the course record once it has recorded the finished run.
    bool Recorded() const { return recorded; }
    void SetRecorded(bool value) { recorded = value; }

    // The last runner: the one held at the crossing, whose release a burst forces.
    const Runner& Threatened() const { return runners.back(); }
    double LeadDistance() const;
    bool HasActiveHealer() const;
    bool BurstUsed() const { return burstCount > 0; }
    bool FullBurstActive() const { return fullBurstRemaining > Epsilon; }
    double ChargeSpan() const { return burstCount > 0 ? RechargeMetres : firstChargeSpan; }
    double Charge() const;
    bool BurstReady() const;
    int NextBurstStage() const;
    std::string NextBurstLabel() const;
    int NextBurstRunnerIndex() const;
    // First on-course runner trying indices cyclically from `first`; -1 when none.
    int OnCourseFrom(int first) const;

private:
    std::vector<Runner> runners;
    std::shared_ptr<std::vector<BlockerBeat>> blockers;
    double firstChargeSpan = FirstChargeMetres;
    double fullBurstDuration = 5;
    double healMultiplier = 1;
    double chargeAnchor = 0;
    int teamLevel = 1;
    int recommendedLevel = 1;
    int finishers = 0;
    bool complete = false;
    double elapsedSeconds = 0;
    bool encounter = false;
    int burstCount = 0;
    int burstStage = 0;
    double chainRemaining = 0;
    double fullBurstRemaining = 0;
    double shieldRemaining = 0;
    double opening = 0;
    double burstAt = 0;
    double lastHealAt = -10;
    double lastChargeDrainAt = -10;
    int healPulseCount = 0;
    double nextHealerPulseAt = HealerPulseInterval;
    double burstDistance = 0;
    bool recorded = false;

    void PlaceBlockers(double parkour, double crossing, double secondVault);
    void AddRunners(const SquadLineup& lineup, CaptureScenario scenario, double length, double gate, double parkour,
                    double crossing, std::span<const RunnerStatMod> statMods);

    void StepSlice(double& seconds);
    double SliceLength(double seconds) const;
    int HealthSum() const;
    void TickTimers(double elapsed);
    void HealerPulse();
    bool HealAll(double fraction);
    void EscapeThreatened();
    void StartFullBurst();
    Runner& ThreatenedRunner() { return runners.back(); }
};

}  // namespace vestrel
