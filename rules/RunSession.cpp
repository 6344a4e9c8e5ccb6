/*
 * Simulates a squad running a course, by cutting each frame into slices that end at the next
 * event. The constructor fixes the blockers first and then the runners, which all share the same
 * blocker list. Advance repeats StepSlice, which moves the runners, drains charge after damage,
 * ticks the timed effects, pulses the healer and checks for the end of the run. UseBurst acts
 * between those steps: it sets the timers and the chain stage that later slices count down. Charge
 * is not stored but derived from the lead distance past chargeAnchor, so whatever resets or drains
 * it moves that anchor.
 */
#include "rules/RunSession.h"

#include <algorithm>
#include <limits>

#include "engine/core/ArgumentError.h"
#include "rules/RunnerCatalog.h"

namespace vestrel {

namespace {

constexpr double Eps = RunSession::Epsilon;

// Level tables indexed by recommended level 2..11; below and above take the ends.
struct LevelRow {
    // The factors and bases in a row are not final values: the ForCourse functions multiply them
    // by StatScale of the same level.
    double blockerHpFactor;
    int blockerDamageBase;
    double alleyFactor;
    int crossingDamageBase;
};
constexpr LevelRow BelowTable{0.85, 160, 0.875, 880};
constexpr LevelRow AboveTable{2.25, 300, 1.5625, 1320};
// The damage base dips from 260 at level 7 to 250 at level 8, yet the scaled damage still rises,
// from 522 to 558, because StatScale grows faster.
constexpr LevelRow LevelTable[] = {
    {0.95, 180, 1.0, 880},     {1.35, 190, 1.0625, 920},  {1.45, 200, 1.125, 960},  {1.55, 220, 1.1875, 1000},
    {1.7, 240, 1.25, 1050},    {1.85, 260, 1.375, 1120},  {1.9, 250, 1.375, 1150},  {1.98, 260, 1.4375, 1185},
    {2.05, 270, 1.5, 1220},    {2.15, 285, 1.53, 1270},
};

const LevelRow& RowFor(int level) {
    if (level < 2) return BelowTable;
    if (level > 11) return AboveTable;
    // The two checks above keep the index within 0 to 9; level 5 reads row 3.
    return LevelTable[level - 2];
}

// Timers run while above the epsilon and snap to exactly 0 at or below it.
void CountDown(double& timer, double elapsed) {
    // TickTimers compares with exactly 0 to see that an effect has just ended, so a tiny remainder
    // must not survive here.
    timer = std::max(0.0, timer - elapsed);
    if (timer <= Eps) timer = 0;
}

}  // namespace

// Quadratic growth from 1 at level 1, with lower levels treated as level 1. Level 11 gives m = 10
// and 1.2 + 1 + 0.8 = 3, so a runner there has attack 300 and health 3000.
double RunSession::StatScale(int level) {
    double m = std::max(0, level - 1);
    return (m * 0.12 + 1) + (m * 0.008) * m;
}

int RunSession::RunnerAttack(int level) { return RoundJs(StatScale(level) * 100); }
int RunSession::RunnerMaxHealth(int level) { return RoundJs(StatScale(level) * 1000); }
double RunSession::BlockerHpFactor(int recommendedLevel) { return RowFor(recommendedLevel).blockerHpFactor; }

// At level 5 the factor is 1.55 and the scale 1.608, so 249.24 rounds to 249.
int RunSession::BlockerHealthForCourse(int recommendedLevel) {
    return RoundJs(BlockerHpFactor(recommendedLevel) * 100 * StatScale(recommendedLevel));
}

int RunSession::BlockerDamageForCourse(int recommendedLevel) {
    return RoundJs(RowFor(recommendedLevel).blockerDamageBase * StatScale(recommendedLevel));
}

double RunSession::AlleyDamageScaleForCourse(int recommendedLevel) {
    return RowFor(recommendedLevel).alleyFactor * StatScale(recommendedLevel);
}

int RunSession::CrossingDamageForCourse(int recommendedLevel) {
    return RoundJs(RowFor(recommendedLevel).crossingDamageBase * StatScale(recommendedLevel));
}

// A target rather than a promise: PlaceBlockers may place fewer on a short course.
int RunSession::BlockerCountForCourse(int recommendedLevel) {
    if (recommendedLevel <= 2) return 2;
    if (recommendedLevel <= 5) return 3;
    if (recommendedLevel <= 11) return 4;
    return 5;
}

double RunSession::FullBurstDurationForCount(int count) {
    if (count >= 3) return 8;
    if (count == 2) return 6;
    return 5;
}

RunSession::RunSession(int count, CaptureScenario scenario) : RunSession(SquadLineup::Default(count), scenario) {}

// A crossing of 0 keeps encounter false, so this run has no blockers, no time limit and no bursts.
RunSession::RunSession(const SquadLineup& lineup, CaptureScenario scenario)
    : RunSession(lineup, scenario, Length, Gate, 0, 0, 0, 1, 1, 0, {}, 1) {}

RunSession::RunSession(const SquadLineup& lineup, CaptureScenario scenario, double length, double gate,
                       double parkour, double warning, double crossing, int teamLevel_, int recommendedLevel_,
                       double secondVault, std::span<const RunnerStatMod> statMods, double healMult) {
    int n = lineup.Count();
    if (n < 1 || n > 3) throw ArgumentError("count", "A run needs 1 to 3 runners");
    // The negated comparison also rejects NaN, for which every ordering test is false.
    if (!(length > 1) || !std::isfinite(length)) throw ArgumentError("length", "Course length must be above 1 m");
    if (!(gate > 0) || !(gate < length)) throw ArgumentError("gate", "Gate must lie between the start and the finish");

    // Staged scenarios never become encounters, even on a course with a crossing. The flag and
    // both levels must be set before PlaceBlockers and AddRunners, which read them.
    encounter = crossing > 0 && scenario == CaptureScenario::CourseDefault;
    teamLevel = std::max(1, teamLevel_);
    recommendedLevel = std::max(1, recommendedLevel_);
    firstChargeSpan = encounter ? std::min(warning, FirstChargeMetres) : FirstChargeMetres;
    fullBurstDuration = FullBurstDurationForCount(n);
    healMultiplier = std::max(1.0, healMult);
    // Created even for a plain run, since Blockers() dereferences the pointer and each runner is
    // handed it.
    blockers = std::make_shared<std::vector<BlockerBeat>>();
    if (encounter) PlaceBlockers(parkour, crossing, secondVault);
    AddRunners(lineup, scenario, length, gate, parkour, crossing, statMods);
}

// Puts one blocker 5.8 m past each vault and spreads the rest evenly before the crossing. With
// parkour 20, crossing 140, level 5 and no second vault, three are wanted: one at 25.8, then two
// between 62 and 112, at about 78.7 and 95.3.
void RunSession::PlaceBlockers(double parkour, double crossing, double secondVault) {
    int count = BlockerCountForCourse(recommendedLevel);
    std::vector<double> at{parkour + 5.8};
    double spreadStart = parkour + 42;
    if (secondVault > 0) {
        at.push_back(secondVault + 5.8);
        spreadStart = secondVault + 22;
    }
    // Keeps the spread at least 10 m long when the crossing is near; candidates that then land too
    // far along are dropped below.
    double spreadEnd = std::max(spreadStart + 10, crossing - 28);
    int rest = std::max(0, count - static_cast<int>(at.size()));
    for (int i = 0; i < rest; ++i) {
        double candidate = spreadStart + (spreadEnd - spreadStart) * (i + 1) / (rest + 1);
        // A candidate too close to the crossing is dropped, not moved.
        if (candidate < crossing - 18) at.push_back(candidate);
    }
    // A second vault may lie anywhere relative to the first, so the order is restored before the
    // beats are built.
    std::stable_sort(at.begin(), at.end());
    int hp = BlockerHealthForCourse(recommendedLevel);
    int clash = BlockerDamageForCourse(recommendedLevel);
    for (double a : at) blockers->push_back(BlockerBeat{a, hp, hp, clash});
}

void RunSession::AddRunners(const SquadLineup& lineup, CaptureScenario scenario, double length, double gate,
                            double parkour, double crossing, std::span<const RunnerStatMod> statMods) {
    int n = lineup.Count();
    int baseHealth = encounter ? RunnerMaxHealth(teamLevel) : 1000;
    int baseAttack = encounter ? RunnerAttack(teamLevel) : 100;
    double pace = encounter ? MusicStagePace : 1.0;
    double alleyScale = encounter ? AlleyDamageScaleForCourse(recommendedLevel) : 1.0;
    int pressureDamage = encounter ? CrossingDamageForCourse(recommendedLevel) : 1000;

    runners.reserve(n);
    for (int p = 0; p < n; ++p) {
        bool last = p == n - 1;
        double stop = length;
        if (scenario == CaptureScenario::TailAtFinish) {
            stop = last ? length - 1 : length;
        } else if (scenario == CaptureScenario::BothAtGate) {
            stop = gate;
        } else {
            // In an encounter the last runner's stop is the crossing, short of the finish. A lone
            // runner is also the last one and stops there too.
            stop = (encounter && last) ? crossing : length;
            if (scenario == CaptureScenario::LeadAtGate && p == 0) stop = gate;
        }

        int performer = lineup.PerformerAt(p);
        int slot = lineup.SlotOf(performer);
        double lane;
        int maxHealth = baseHealth;
        int attack = baseAttack;
        double damageReduction = 0;
        std::optional<AlleySwipe> swipe;
        if (encounter) {
            // Spreads the lanes evenly from -0.84 to 0.84: two runners take the ends, and with
            // three the middle one gets 0.
            lane = n == 1 ? 0.0 : (2.0 * p / (n - 1) - 1) * 0.84;
            // Mods are matched by running position, not by performer. Runners beyond the end of
            // the list keep the team's base values.
            if (p < static_cast<int>(statMods.size())) {
                const RunnerStatMod& mod = statMods[p];
                // Zero or negative fields mean "not set": the level falls back to the team's and a
                // multiplier to 1. The bonus is added after rounding, so level 11 with HpMult 1.1
                // and BonusHp 50 gives 3300 + 50 = 3350.
                int levelHealth = mod.RunnerLevel > 0 ? RunnerMaxHealth(mod.RunnerLevel) : baseHealth;
                int levelAttack = mod.RunnerLevel > 0 ? RunnerAttack(mod.RunnerLevel) : baseAttack;
                double hm = mod.HpMult > 0 ? mod.HpMult : 1.0;
                double am = mod.AtkMult > 0 ? mod.AtkMult : 1.0;
                maxHealth = RoundJs(hm * levelHealth) + std::max(0, mod.BonusHp);
                attack = RoundJs(am * levelAttack) + std::max(0, mod.BonusAtk);
                damageReduction = mod.DamageReduction;
            }
            swipe = AlleySwipe(parkour, lane);
        } else {
            lane = (1 - slot) * 0.95;
        }
        // Each later runner is 0.08 slower before pace is applied: an encounter gives 5.76, 5.664
        // and 5.568, so the squad strings out.
        double speed = pace * (4.8 - 0.08 * p);
        runners.emplace_back(speed, stop, length, performer, slot, lane, maxHealth, attack, pressureDamage, alleyScale,
                             swipe, blockers, damageReduction);
    }
}

// Counts runners that have already stopped as well, so the lead does not fall back when the front
// runner leaves the course.
double RunSession::LeadDistance() const {
    double lead = 0;
    for (const Runner& r : runners) lead = std::max(lead, r.Distance());
    return lead;
}

bool RunSession::HasActiveHealer() const {
    for (const Runner& r : runners)
        if (r.OnCourse() && RunnerCatalog::RoleOf(r.Performer()) == RunnerRole::Healer) return true;
    return false;
}

double RunSession::Charge() const {
    if (!encounter) return 0;
    if (FullBurstActive() || burstStage > 0) return 1;
    // After the first burst the span is 56 m, so an anchor at 100 and a lead of 128 give 0.5. The
    // lower bound of 1 avoids dividing by a zero span when the course's warning distance is 0.
    return std::clamp((LeadDistance() - chargeAnchor) / std::max(1.0, ChargeSpan()), 0.0, 1.0);
}

bool RunSession::BurstReady() const {
    // The threshold sits just under 1 so that rounding in the division cannot hold back a full
    // charge. Once a chain has begun, the next stage is ready at once.
    return encounter && !complete && !FullBurstActive() && (burstStage > 0 || Charge() >= 0.999999999);
}

int RunSession::NextBurstStage() const {
    if (FullBurstActive()) return 0;
    if (Count() == 1) return 3;
    // A pair skips the middle stage and goes from 1 straight to 3.
    if (Count() == 2) return burstStage == 0 ? 1 : 3;
    return burstStage + 1;
}

std::string RunSession::NextBurstLabel() const {
    if (FullBurstActive()) return "FULL";
    if (!BurstReady()) return "";
    if (Count() == 1) return "BURST";
    switch (NextBurstStage()) {
        case 1: return "B-I";
        case 2: return "B-II";
        default: return "B-III";
    }
}

int RunSession::NextBurstRunnerIndex() const {
    if (Count() == 1) return 0;
    if (Count() == 2) return burstStage == 0 ? 0 : 1;
    return std::min(2, burstStage);
}

int RunSession::OnCourseFrom(int first) const {
    int n = Count();
    if (n == 0 || first < 0) return -1;
    for (int i = 0; i < n; ++i) {
        // Wraps past the end: with three runners and first = 2 the order is 2, 0, 1.
        int index = (first + i) % n;
        if (runners[index].OnCourse()) return index;
    }
    return -1;
}

void RunSession::Advance(double seconds) {
    if (!std::isfinite(seconds) || seconds < 0) throw ArgumentError("seconds", "Step time must be finite and not negative");
    if (complete) return;
    // No slice can then run past the limit, and StepSlice can end the run on it exactly.
    if (encounter) seconds = std::min(seconds, TimeLimit - elapsedSeconds);
    while (seconds > Eps && !complete) StepSlice(seconds);
}

double RunSession::SliceLength(double seconds) const {
    // The healer pulse is not among the cut points; it is checked after a slice, so it may fire
    // slightly after it falls due.
    double length = seconds;
    for (double timer : {opening, fullBurstRemaining, chainRemaining, shieldRemaining})
        if (timer > Eps && timer < length) length = timer;
    for (const Runner& r : runners) {
        double next = r.NextEventDistance();
        if (!std::isfinite(next)) continue;
        double t = r.TimeToDistance(next);
        // Events within epsilon of now are ignored, or the slice would have almost no length and
        // the loop would stall.
        if (t > Eps && t < length) length = t;
    }
    return length;
}

int RunSession::HealthSum() const {
    int sum = 0;
    for (const Runner& r : runners) sum += r.Health();
    return sum;
}

void RunSession::StepSlice(double& seconds) {
    double length = SliceLength(seconds);
    // Health and the effect flags are taken before anything moves, so the whole slice runs under
    // the effects active at its start, even one that ends with it.
    int healthBefore = HealthSum();
    bool isOpening = opening > Eps;
    bool fullBurst = fullBurstRemaining > Eps;
    bool shielded = shieldRemaining > Eps;

    double used = 0;
    for (Runner& r : runners) used = std::max(used, r.AdvanceSlice(length, isOpening, fullBurst, shielded));

    // Damage costs charge, once per slice whatever the number of hits.
    if (!fullBurst && encounter && burstStage == 0 && HealthSum() < healthBefore) {
        // On the first 88 m span a hit pushes the anchor 10.56 m forward. The cap at the lead
        // distance stops charge from going into debt. An open chain or full burst loses nothing.
        chargeAnchor = std::min(LeadDistance(), chargeAnchor + ChargeSpan() * HitChargeDrainFraction);
        lastChargeDrainAt = elapsedSeconds;
    }

    // When every runner stopped early the clock advances only to the last stop.
    double elapsed = used > Eps ? used : length;
    // Timers tick after the runners have moved, so an anchor reset in here uses their new
    // positions.
    TickTimers(elapsed);
    elapsedSeconds += elapsed;
    seconds = std::max(0.0, seconds - elapsed);

    if (encounter) {
        if (elapsedSeconds >= nextHealerPulseAt - Eps) HealerPulse();
        if (TimeLimit - elapsedSeconds <= Eps) {
            // Snaps the clock to the limit, and clearing seconds ends the loop in Advance.
            elapsedSeconds = TimeLimit;
            for (Runner& r : runners) r.TimeOut();
            seconds = 0;
        }
    }

    // Rebuilt from the runners after every slice: the run is complete when none is on course,
    // whether or not they finished.
    complete = true;
    finishers = 0;
    for (const Runner& r : runners) {
        complete = complete && !r.OnCourse();
        finishers += r.State() == RunnerState::Finished;
    }
}

void RunSession::TickTimers(double elapsed) {
    // Remembers which effects were running, because a timer at 0 afterwards does not tell one that
    // just ended from one that was idle.
    bool chainWasActive = chainRemaining > Eps;
    bool fullWasActive = fullBurstRemaining > Eps;
    CountDown(opening, elapsed);
    CountDown(fullBurstRemaining, elapsed);
    CountDown(shieldRemaining, elapsed);
    CountDown(chainRemaining, elapsed);
    // Recharging starts where the lead runner is when the full burst ends, so ground covered
    // during it earns nothing.
    if (fullWasActive && fullBurstRemaining == 0) chargeAnchor = LeadDistance();
    // A chain stage not fired in time lapses and the charge starts again.
    if (chainWasActive && chainRemaining == 0 && burstStage >= 1) {
        burstStage = 0;
        chargeAnchor = LeadDistance();
    }
}

// The pulse interval counts from now, not from the old due time, so a long frame
// cannot fire several pulses back to back.
void RunSession::HealerPulse() {
    if (!HasActiveHealer()) {
        nextHealerPulseAt = elapsedSeconds + HealerPulseInterval;
        return;
    }
    // In the loop below HealFraction stands left of the ||, so it still runs for later runners
    // once one has gained health.
    bool rose = false;
    for (Runner& r : runners)
        if (r.OnCourse() && r.Health() < r.MaxHealth()) rose = r.HealFraction(healMultiplier * HealerPulseFraction) || rose;
    if (rose) {
        lastHealAt = elapsedSeconds;
        healPulseCount += 1;
        nextHealerPulseAt = elapsedSeconds + HealerPulseInterval;
    } else {
        // Nobody gained health, so the pulse is not spent: it is tried again after half a second
        // instead of a full interval.
        nextHealerPulseAt = elapsedSeconds + 0.5;
    }
}

// Burst healing ignores healMultiplier and leaves the healer's pulse schedule alone. The time and
// count change only when some runner gained health.
bool RunSession::HealAll(double fraction) {
    bool rose = false;
    for (Runner& r : runners) rose = r.HealFraction(fraction) || rose;
    if (rose) {
        lastHealAt = elapsedSeconds;
        healPulseCount += 1;
    }
    return rose;
}

void RunSession::EscapeThreatened() {
    if (ThreatenedRunner().State() == RunnerState::Blocked) ThreatenedRunner().Escape();
}

// Clearing the stage and the chain timer keeps TickTimers from treating the finished chain as
// lapsed. The maxima never shorten an opening or shield that already has longer to run.
void RunSession::StartFullBurst() {
    burstStage = 0;
    chainRemaining = 0;
    fullBurstRemaining = fullBurstDuration;
    opening = std::max(opening, fullBurstDuration);
    shieldRemaining = std::max(shieldRemaining, fullBurstDuration);
}

// One call fires one stage. A lone runner goes straight to the full burst, a pair needs two calls
// and a trio three, with 4 seconds allowed before each follow-up.
bool RunSession::UseBurst() {
    if (!BurstReady()) return false;
    burstAt = elapsedSeconds;
    burstDistance = Threatened().Distance();
    if (burstStage == 0) {
        // Counted once per chain, at its first stage. From here ChargeSpan gives the recharge
        // distance, even if the chain lapses.
        burstCount += 1;
        opening = std::max(opening, BurstDuration);
        EscapeThreatened();
        HealAll(HasActiveHealer() ? 0.30 : 0.15);
        if (Count() == 1) {
            StartFullBurst();
        } else {
            burstStage = 1;
            chainRemaining = ChainWindowSeconds;
        }
    } else if (burstStage == 1 && Count() == 3) {
        shieldRemaining = std::max(shieldRemaining, ChainWindowSeconds);
        opening = std::max(opening, BurstDuration);
        EscapeThreatened();
        burstStage = 2;
        chainRemaining = ChainWindowSeconds;
    } else {
        // Reached at stage 1 by a pair and at stage 2 by a trio. Unlike the opening stage, this
        // one heals only when a healer is still on course.
        StartFullBurst();
        EscapeThreatened();
        if (HasActiveHealer()) HealAll(0.15);
    }
    return true;
}

}  // namespace vestrel
