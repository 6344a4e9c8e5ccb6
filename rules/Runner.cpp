/*
 * Moves one runner along the course in time slices and keeps its health. AdvanceSlice turns
 * seconds into distance through MotionTime and DistanceAt, lets Move charge the alley damage and
 * ResolveBlocker the clashes, and hands over to HoldFrom once the runner stands at a stop point
 * short of the finish. HoldFrom frees the runner through Escape and runs the rest of the slice, or
 * ends in Caught. Stored health is baseHealth; the drain of a hold in progress is derived from
 * blockedSeconds until Escape writes it back.
 */
#include "rules/Runner.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "rules/RunSession.h"

namespace vestrel {

namespace {
constexpr double Eps = RunSession::Epsilon;
constexpr double Infinity = std::numeric_limits<double>::infinity();
}  // namespace

Runner::Runner(double speed_, double stop, double finish_, int performer_, int slot_, double lane_, int maxHealth_,
               int attack_, int pressureDamage, double alleyDamageScale_, std::optional<AlleySwipe> swipe_,
               Blockers blockers_, double damageReduction)
    : performer(performer_),
      slot(slot_),
      speed(speed_),
      lane(lane_),
      maxHealth(maxHealth_),
      attack(attack_),
      finish(finish_),
      stopAt(stop),
      ramp(swipe_ ? 0.7 : 0.0),
      baseHealth(maxHealth_),
      damageMult(std::clamp(1 - damageReduction, 0.4, 1.4)),
      swipe(swipe_),
      blockers(blockers_ ? std::move(blockers_) : std::make_shared<std::vector<BlockerBeat>>()),
      alleyStumbleAt(swipe_ ? swipe_->StumbleAt() : Infinity) {
    // These two are assigned in the body because damageMult is declared after them: members
    // initialise in declaration order, so an initialiser here would read it before it has a value.
    pressure = RunSession::RoundJs(damageMult * pressureDamage);
    alleyDamageScale = damageMult * alleyDamageScale_;
}

double Runner::CaptureProgress() const { return std::min(1.0, blockedSeconds / CaptureDelay); }

int Runner::Health() const {
    // Being caught reports 0 whatever baseHealth still holds. Otherwise half of CaptureDelay with
    // pressure 30 takes 15 off, so a base of 100 shows 85; Eps keeps floating-point noise from
    // lifting the ceiling by one.
    if (state == RunnerState::Caught) return 0;
    double drained = std::ceil(baseHealth - CaptureProgress() * pressure - Eps);
    return std::max(0, static_cast<int>(drained));
}

float Runner::HealthRatio() const {
    if (maxHealth <= 0) return 0;
    return static_cast<float>(Health()) / static_cast<float>(maxHealth);
}

double Runner::MotionTime(double at) const {
    // e is the distance since the push-off in seconds at full speed. Inside the ramp it equals t *
    // t / (2 * ramp), reaching ramp / 2 when t is ramp; solving for t gives the square root here
    // and the plain offset after it. DistanceAt is the exact inverse, so change both together.
    double e = (at - pushOffAt) / speed;
    if (e < ramp / 2) return std::sqrt(std::max(0.0, 2 * ramp * e));
    return e + ramp / 2;
}

double Runner::DistanceAt(double time) const {
    double u = time < ramp ? time * time / (2 * ramp) : time - ramp / 2;
    return pushOffAt + speed * u;
}

double Runner::TimeToDistance(double target) const {
    if (state != RunnerState::Running || target <= distance + Eps) return 0;
    return std::max(0.0, MotionTime(target) - MotionTime(distance));
}

double Runner::NextEventDistance() const {
    if (state != RunnerState::Running) return Infinity;
    double next = stopAt;
    if (nextBlockerIndex < static_cast<int>(blockers->size())) {
        // Looks just at the next unresolved blocker, which relies on the list being in course
        // order. Points within Eps of the runner are left out so that the next event lies ahead.
        double at = (*blockers)[nextBlockerIndex].At;
        if (at < next && at > distance + Eps) next = at;
    }
    if (!alleyStumbleApplied && std::isfinite(alleyStumbleAt) && alleyStumbleAt < next &&
        alleyStumbleAt > distance + Eps)
        next = alleyStumbleAt;
    return next;
}

// A hit never takes a runner below 1, and never lifts one that is already
// there (a runner freed with its health drained to 0 stays at 0).
void Runner::TakeDamage(int loss) { baseHealth = std::min(baseHealth, std::max(1, baseHealth - loss)); }

void Runner::Move(double to, bool immune, bool shielded) {
    if (swipe && !immune) {
        int a = swipe->DamageAt(distance);
        int b = swipe->DamageAt(to);
        if (b > a) {
            double c = (shielded ? 6.5 : 10.0) * alleyDamageScale;
            // Subtracting two rounded totals makes the loss independent of how the way is sliced.
            // With c at 2.4, damage steps 0 to 1 and 1 to 2 cost 2 and 3, together the rounded
            // 4.8; rounding each step alone would give 4.
            int loss = RunSession::RoundJs(c * b) - RunSession::RoundJs(c * a);
            if (loss >= 1) TakeDamage(loss);
        }
    }
    distance = to;
    if (!alleyStumbleApplied && std::isfinite(alleyStumbleAt) && to >= alleyStumbleAt - Eps) alleyStumbleApplied = true;
}

void Runner::ResolveBlocker(bool immune, bool fullBurst, bool shielded) {
    auto& list = *blockers;
    while (nextBlockerIndex < static_cast<int>(list.size()) && distance >= list[nextBlockerIndex].At - Eps) {
        // The index advances before the outcome is known, so this runner hits a blocker once.
        // RemainingHp lives in the list behind the shared pointer, so other holders of that list
        // meet the weakened blocker. A hit that breaks it costs no health.
        BlockerBeat& blocker = list[nextBlockerIndex++];
        if (blocker.RemainingHp <= 0) continue;
        int hit = fullBurst ? RunSession::RoundJs(attack * 1.5) : attack;
        if (hit < blocker.RemainingHp) {
            blocker.RemainingHp -= hit;
            if (!immune) {
                double k = shielded ? 0.65 : 1.0;
                TakeDamage(RunSession::RoundJs(damageMult * (k * blocker.ClashDamage)));
            }
        } else {
            blocker.RemainingHp = 0;
        }
    }
}

void Runner::Escape() {
    stopAt = finish;
    if (state != RunnerState::Blocked) return;
    // Progress and drained health are both computed from blockedSeconds, so they must be stored
    // before it is cleared, or the hold would cost nothing. A runner that is not blocked just has
    // its stop point lifted to the finish.
    releasedPressure = CaptureProgress();
    baseHealth = Health();
    blockedSeconds = 0;
    state = RunnerState::Running;
}

void Runner::TimeOut() {
    if (OnCourse()) state = RunnerState::TimedOut;
}

bool Runner::HealFraction(double fraction) {
    if (!OnCourse()) return false;
    int old = baseHealth;
    baseHealth = std::min(maxHealth, RunSession::RoundJs(maxHealth * fraction) + baseHealth);
    return baseHealth > old;
}

double Runner::AdvanceSlice(double seconds, bool opening, bool fullBurst, bool shielded) {
    if (seconds <= Eps) return 0;
    double left = seconds;
    if (state == RunnerState::Running) {
        double t0 = MotionTime(distance);
        double to = DistanceAt(t0 + seconds);
        // An opening lifts a stop point before the runner reaches it.
        if (opening && stopAt < finish && stopAt - to <= Eps) Escape();
        if (stopAt - to > Eps) {
            Move(to, fullBurst, shielded);
            ResolveBlocker(fullBurst, fullBurst, shielded);
            return seconds;
        }
        // Time left over after arriving at the stop point, which HoldFrom spends in the same
        // slice.
        left = std::max(0.0, t0 + seconds - MotionTime(stopAt));
        Move(stopAt, fullBurst, shielded);
        ResolveBlocker(fullBurst, fullBurst, shielded);
        // The exact comparison works because Escape copies finish into stopAt. It also ends the
        // recursion with HoldFrom: after an escape the runner can finish but not be held again.
        if (stopAt == finish) {
            state = RunnerState::Finished;
            return seconds - left;
        }
        state = RunnerState::Blocked;
    } else if (state != RunnerState::Blocked) {
        return 0;
    }
    return HoldFrom(seconds, left, opening, fullBurst, shielded);
}

// The held part of a slice: `left` of its `seconds` remain once the runner
// stands at its stop point.
double Runner::HoldFrom(double seconds, double left, bool opening, bool fullBurst, bool shielded) {
    if (opening) {
        // Freed by a burst: no ramp, it resumes at full speed.
        Escape();
        return (seconds - left) + AdvanceSlice(left, true, fullBurst, shielded);
    }
    int held = shielded ? RunSession::RoundJs(pressure * 0.65) : pressure;
    // The hold lasts until the delay is over or the health is used up. With pressure 50, a base of
    // 20 gives 0.4 * 0.8 = 0.32 seconds, and a base of 100 the full 0.8. The divisor of at least 1
    // covers zero pressure.
    double target = std::min(1.0, static_cast<double>(baseHealth) / std::max(1, held)) * CaptureDelay;
    double need = std::max(0.0, target - blockedSeconds);
    blockedSeconds += std::min(left, need);
    if (need - left > Eps) return seconds;
    blockedSeconds = target;
    left = std::max(0.0, left - need);
    // Must be decided before Escape, which overwrites baseHealth with the drained value.
    if (baseHealth <= held) {
        state = RunnerState::Caught;
        return seconds - left;
    }
    Escape();
    // MotionTime measures from pushOffAt with the current ramp, so both must be set before the
    // rest of the slice is run; the runner then accelerates from standstill again.
    pushOffAt = distance;
    ramp = 0.3;
    return (seconds - left) + AdvanceSlice(left, false, fullBurst, shielded);
}

}  // namespace vestrel
