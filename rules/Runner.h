#pragma once
#include <memory>
#include <optional>
#include <vector>

#include "rules/AlleySwipe.h"
#include "rules/BlockerBeat.h"
#include "rules/RunnerState.h"

namespace vestrel {

// One squad member inside a run. It accelerates from standstill to its speed
// over a short ramp and then holds that speed; clashes and the alley cost
// health, never pace. It stops only at its stop point, where it is held until it
// escapes or is caught.
class Runner {
public:
    static constexpr double CaptureDelay = 0.8;

    using Blockers = std::shared_ptr<std::vector<BlockerBeat>>;

    Runner(double speed, double stop, double finish, int performer, int slot, double lane, int maxHealth, int attack,
           int pressureDamage, double alleyDamageScale, std::optional<AlleySwipe> swipe, Blockers blockers,
           double damageReduction);

    RunnerState State() const { return state; }
    double Distance() const { return distance; }
    int Performer() const { return performer; }
    int Slot() const { return slot; }
    double Speed() const { return speed; }
    double Lane() const { return lane; }
    int MaxHealth() const { return maxHealth; }
    int Attack() const { return attack; }
    double Finish() const { return finish; }
    double StopAt() const { return stopAt; }
    double Ramp() const { return ramp; }
    double PushOffAt() const { return pushOffAt; }
    double BlockedSeconds() const { return blockedSeconds; }
    int BaseHealth() const { return baseHealth; }
    int Pressure() const { return pressure; }
    double AlleyDamageScale() const { return alleyDamageScale; }
    double DamageMult() const { return damageMult; }
    const std::optional<AlleySwipe>& Swipe() const { return swipe; }
    int NextBlockerIndex() const { return nextBlockerIndex; }
    double AlleyStumbleAt() const { return alleyStumbleAt; }
    bool AlleyStumbleApplied() const { return alleyStumbleApplied; }
    double ReleasedPressure() const { return releasedPressure; }
    void SetReleasedPressure(double value) { releasedPressure = value; }

    bool OnCourse() const { return state == RunnerState::Running || state == RunnerState::Blocked; }
    double CaptureProgress() const;
    // While held, the visible health drains linearly with the hold time.
    int Health() const;
    float HealthRatio() const;
    bool CrossingCleared() const { return stopAt == finish; }

    // Steps this runner by up to `seconds`; returns the seconds it actually used
    // (less when it finished or was caught within the slice).
    double AdvanceSlice(double seconds, bool opening, bool fullBurst, bool shielded);
    void Escape();
    void TimeOut();
    bool HealFraction(double fraction);
    double NextEventDistance() const;
    double TimeToDistance(double target) const;
    void Move(double to, bool immune, bool shielded);
    void ResolveBlocker(bool immune, bool fullBurst, bool shielded);
    double MotionTime(double at) const;
    double DistanceAt(double time) const;

private:
    RunnerState state = RunnerState::Running;
    double distance = 0;
    int performer;
    int slot;
    double speed;
    double lane;
    int maxHealth;
    int attack;
    double finish;
    double stopAt;
    double pushOffAt = 0;
    double ramp;
    double blockedSeconds = 0;
    int baseHealth;
    int pressure;
    double alleyDamageScale;
    double damageMult;
    std::optional<AlleySwipe> swipe;
    Blockers blockers;
    int nextBlockerIndex = 0;
    double alleyStumbleAt;
    bool alleyStumbleApplied = false;
    double releasedPressure = 0;

    void TakeDamage(int loss);
    double HoldFrom(double seconds, double left, bool opening, bool fullBurst, bool shielded);
};

}  // namespace vestrel
