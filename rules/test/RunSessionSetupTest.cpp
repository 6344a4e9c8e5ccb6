/*
 * Pins what a RunSession holds straight after construction, before any time is advanced.
 * CourseDefault together with a crossing makes an encounter, with blockers, an alley swipe and
 * pressure scaled by the course; the other setups tried here give plain runs. Course level and
 * team level act separately: the first drives blockers and damage, the second the runners' health
 * and attack.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include "engine/core/ArgumentError.h"
#include "rules/RunSession.h"
#include "rules/test/ExpectArgumentError.h"

using namespace vestrel;

namespace {

// NaN makes every ordered comparison false, so a range check that only looks for too-small values
// would let it through.
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double Inf = std::numeric_limits<double>::infinity();

RunSession Encounter(int count, double parkour, double crossing, int level, double secondVault = 0,
                     std::vector<RunnerStatMod> mods = {}, CaptureScenario scenario = CaptureScenario::CourseDefault) {
    return RunSession(SquadLineup::Default(count), scenario, 260, 114, parkour, 80, crossing, 1, level, secondVault,
                      mods, 1);
}

std::vector<double> BlockerStations(const RunSession& s) {
    std::vector<double> at;
    for (const auto& b : s.Blockers()) at.push_back(b.At);
    return at;
}

}  // namespace

TEST(RunSessionLevels, CurveAndCourseTables) {
    struct Case { int level; int attack, health, blockerHp, blockerDamage; double alley; int crossing; };
    const Case cases[] = {
        {1, 100, 1000, 85, 160, 0.875, 880},   {2, 113, 1128, 107, 203, 1.128, 993},
        {6, 180, 1800, 306, 432, 2.25, 1890},  {8, 223, 2232, 424, 558, 3.069, 2567},
        {11, 300, 3000, 645, 855, 4.59, 3810}, {12, 329, 3288, 740, 986, 5.1375, 4340},
        {0, 100, 1000, 85, 160, 0.875, 880},   {-7, 100, 1000, 85, 160, 0.875, 880},
    };
    // Levels 0 and -7 must read as level 1. Attack and health are rounded separately, as level 2
    // shows with 113 beside 1128, not 1130.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        EXPECT_EQ(RunSession::RunnerAttack(c.level), c.attack);
        EXPECT_EQ(RunSession::RunnerMaxHealth(c.level), c.health);
        EXPECT_EQ(RunSession::BlockerHealthForCourse(c.level), c.blockerHp);
        EXPECT_EQ(RunSession::BlockerDamageForCourse(c.level), c.blockerDamage);
        EXPECT_NEAR(RunSession::AlleyDamageScaleForCourse(c.level), c.alley, 1e-12);
        EXPECT_EQ(RunSession::CrossingDamageForCourse(c.level), c.crossing);
    }
    // Halves round towards positive infinity, so -2.5 gives -2 where std::round would give -3.
    EXPECT_EQ(RunSession::RoundJs(2.5), 3);
    EXPECT_EQ(RunSession::RoundJs(-2.5), -2);
    EXPECT_EQ(RunSession::FullBurstDurationForCount(1), 5);
    EXPECT_EQ(RunSession::FullBurstDurationForCount(2), 6);
    EXPECT_EQ(RunSession::FullBurstDurationForCount(3), 8);
}

TEST(RunSessionSetup, BlockerPlacement) {
    struct Case { int level; double parkour, crossing, secondVault; std::vector<double> at; };
    // The first blocker stands 5.8 m past the parkour point. The others split parkour + 42 to
    // crossing - 28 evenly: level 6 puts three in 82..172, 22.5 m apart. A second vault at 100
    // takes one of those three, at 105.8, and the remaining two divide 122..172 into thirds. With
    // the crossing at 105 that span would be negative, so 82..92 is used instead, giving
    // candidates 2.5 m apart.
    const Case cases[] = {
        {2, 40, 200, 0, {45.8, 127}},  // one spread candidate, at the midpoint of 82..172
        {3, 40, 200, 0, {45.8, 112, 142}},
        {6, 40, 200, 0, {45.8, 104.5, 127, 149.5}},
        {6, 40, 200, 100, {45.8, 105.8, 122 + 50.0 / 3, 122 + 100.0 / 3}},
        {12, 40, 200, 0, {45.8, 100, 118, 136, 154}},
        {6, 40, 105, 0, {45.8, 84.5}},  // 87 and 89.5 fall at or past crossing - 18
        {6, 40, 100, 0, {45.8}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "level " << c.level << " crossing " << c.crossing);
        auto s = Encounter(3, c.parkour, c.crossing, c.level, c.secondVault);
        auto at = BlockerStations(s);
        ASSERT_EQ(at.size(), c.at.size());
        for (std::size_t i = 0; i < at.size(); ++i) EXPECT_NEAR(at[i], c.at[i], 1e-9);
        EXPECT_EQ(s.Blockers()[0].MaxHp, RunSession::BlockerHealthForCourse(c.level));
        EXPECT_EQ(s.Blockers()[0].RemainingHp, s.Blockers()[0].MaxHp);
        EXPECT_EQ(s.Blockers()[0].ClashDamage, RunSession::BlockerDamageForCourse(c.level));
    }
}

TEST(RunSessionSetup, EncounterRunners) {
    auto s = Encounter(3, 40, 200, 6);
    ASSERT_TRUE(s.Encounter());
    ASSERT_EQ(s.Count(), 3);
    // Encounter speeds are 1.2 times the plain 4.8 - 0.08 * p, so the first is 5.76. Lanes rise
    // with the slot here, while in plain runs they fall.
    const double lanes[] = {-0.84, 0, 0.84}, speeds[] = {5.76, 5.664, 5.568};
    const int slots[] = {0, 1, 2}, performers[] = {2, 0, 1};
    for (int p = 0; p < 3; ++p) {
        const Runner& r = s.Item(p);
        EXPECT_NEAR(r.Lane(), lanes[p], 1e-12);
        EXPECT_NEAR(r.Speed(), speeds[p], 1e-12);
        EXPECT_EQ(r.Slot(), slots[p]);
        EXPECT_EQ(r.Performer(), performers[p]);
        EXPECT_EQ(r.MaxHealth(), 1000);
        EXPECT_EQ(r.Attack(), 100);
        // Pressure is the crossing damage of course level 6, although health and attack stay at
        // team level 1.
        EXPECT_EQ(r.Pressure(), 1890);
        EXPECT_DOUBLE_EQ(r.Ramp(), 0.7);
        // The last runner is held at the crossing and the others run on to 260. A lone runner
        // counts as the last, so it stops at 200 too.
        EXPECT_EQ(r.StopAt(), p == 2 ? 200 : 260);
    }
    // Only the last lane meets the alley disc.
    EXPECT_FALSE(std::isfinite(s.Item(0).AlleyStumbleAt()));
    EXPECT_FALSE(std::isfinite(s.Item(1).AlleyStumbleAt()));
    const auto& swipe = *s.Item(2).Swipe();
    // This is half the chord a lane cuts through a disc of radius 0.185 when it passes 0.09 from
    // the centre, about 0.162. The stumble then falls at 50 - 0.162 - 0.19 + 0.01, about 49.658.
    EXPECT_NEAR(swipe.HalfChord(), std::sqrt(0.034225 - 0.09 * 0.09), 1e-12);
    EXPECT_EQ(swipe.DamageAt(1000), 16);
    EXPECT_NEAR(s.Item(2).AlleyStumbleAt(), 50 - swipe.HalfChord() - 0.19 + 0.01, 1e-12);
    EXPECT_DOUBLE_EQ(s.FirstChargeSpan(), 80);
    EXPECT_DOUBLE_EQ(s.FullBurstDuration(), 8);

    auto single = Encounter(1, 40, 200, 6);
    EXPECT_EQ(single.Item(0).Lane(), 0);
    EXPECT_EQ(single.Item(0).StopAt(), 200);
    auto lead = Encounter(1, 40, 200, 6, 0, {}, CaptureScenario::LeadAtGate);
    EXPECT_FALSE(lead.Encounter());
    EXPECT_EQ(lead.Item(0).StopAt(), 114);
}

TEST(RunSessionSetup, ScenariosAndPlainRuns) {
    struct Case { CaptureScenario scenario; int count; std::vector<double> stops; };
    const Case cases[] = {
        {CaptureScenario::ClearStreet, 3, {260, 260, 260}},
        {CaptureScenario::LeadAtGate, 3, {114, 260, 260}},
        {CaptureScenario::BothAtGate, 2, {114, 114}},
        {CaptureScenario::TailAtFinish, 3, {260, 260, 259}},
        {CaptureScenario::TailAtFinish, 1, {259}},
    };
    for (const auto& c : cases) {
        auto s = Encounter(c.count, 40, 200, 6, 0, {}, c.scenario);
        EXPECT_FALSE(s.Encounter());
        EXPECT_TRUE(s.Blockers().empty());
        for (int p = 0; p < c.count; ++p) {
            const Runner& r = s.Item(p);
            EXPECT_EQ(r.StopAt(), c.stops[p]) << p;
            // The session was given course level 6 and a crossing at 200, yet outside an encounter
            // neither raises the pressure nor adds a swipe.
            EXPECT_EQ(r.MaxHealth(), 1000);
            EXPECT_EQ(r.Attack(), 100);
            EXPECT_EQ(r.Pressure(), 1000);
            EXPECT_NEAR(r.Speed(), 4.8 - 0.08 * p, 1e-12);
            EXPECT_NEAR(r.Lane(), (1 - r.Slot()) * 0.95, 1e-12);
            EXPECT_FALSE(r.Swipe().has_value());
            EXPECT_EQ(r.Ramp(), 0);
        }
    }
    RunSession home(3, CaptureScenario::ClearStreet);
    EXPECT_FALSE(home.Encounter());
    EXPECT_EQ(home.Item(0).Finish(), 174);
    EXPECT_EQ(home.TeamLevel(), 1);
    EXPECT_DOUBLE_EQ(home.FirstChargeSpan(), 88);
    RunSession course(SquadLineup::Default(2), CaptureScenario::CourseDefault);
    EXPECT_FALSE(course.Encounter());  // the default course has no crossing
    EXPECT_EQ(course.Item(1).StopAt(), 174);
}

TEST(RunSessionSetup, StatChanges) {
    std::vector<RunnerStatMod> mods(2);
    mods[0] = {4, 50, 7, 1.1f, 1.25f, 0.7f};   // own level, bonuses, reduction beyond the floor
    mods[1] = {0, -30, -5, 0, -2, -0.6f};      // team level, ignored negatives, ceiling
    auto s = RunSession(SquadLineup::Default(3), CaptureScenario::CourseDefault, 260, 114, 40, 80, 200, 3, 6, 0, mods,
                        0.5);
    EXPECT_EQ(s.TeamLevel(), 3);
    // The session was built with 0.5; a heal multiplier below 1 is raised to 1.
    EXPECT_EQ(s.HealMultiplier(), 1);
    // The factor is applied and rounded first, and the flat bonus is added afterwards, unscaled.
    EXPECT_EQ(s.Item(0).MaxHealth(), RunSession::RoundJs(1.1f * RunSession::RunnerMaxHealth(4)) + 50);
    EXPECT_EQ(s.Item(0).Attack(), RunSession::RoundJs(1.25 * RunSession::RunnerAttack(4)) + 7);
    // A reduction of 0.7 would leave 0.3 of the damage, but the floor is 0.4, so the pressure
    // below is 0.4 * 1890 = 756.
    EXPECT_NEAR(s.Item(0).DamageMult(), 0.4, 1e-12);
    EXPECT_EQ(s.Item(0).Pressure(), RunSession::RoundJs(0.4 * 1890));
    EXPECT_EQ(s.Item(1).MaxHealth(), RunSession::RunnerMaxHealth(3));
    EXPECT_EQ(s.Item(1).Attack(), RunSession::RunnerAttack(3));
    // A reduction of -0.6 would mean 1.6 times the damage; the ceiling holds it at 1.4.
    EXPECT_NEAR(s.Item(1).DamageMult(), 1.4, 1e-12);
    EXPECT_EQ(s.Item(2).MaxHealth(), RunSession::RunnerMaxHealth(3));  // beyond the array: squad values
    EXPECT_EQ(s.Item(2).DamageMult(), 1);
    EXPECT_NEAR(s.Item(2).AlleyDamageScale(), RunSession::AlleyDamageScaleForCourse(6), 1e-12);
}

TEST(RunSessionSetup, BadArgumentsNameTheParameter) {
    const auto lineup = SquadLineup::Default(2);
    auto make = [&](double length, double gate) {
        return [=] { RunSession(lineup, CaptureScenario::CourseDefault, length, gate, 40, 80, 100, 1, 1, 0, {}, 1); };
    };
    ExpectError("count", [] { RunSession(SquadLineup(), CaptureScenario::CourseDefault); });
    ExpectError("count", [] { RunSession(0, CaptureScenario::ClearStreet); });
    ExpectError("count", [] { RunSession(4, CaptureScenario::ClearStreet); });
    // A gate of 0.5 is itself out of range once the length is 0.5 or less, so the length has to be
    // checked first for the error to name it.
    for (double length : {1.0, 0.5, -3.0, NaN, Inf}) ExpectError("length", make(length, 0.5));
    // The gate must lie strictly between 0 and the length: 150 is refused here, while 149.9 passes
    // below.
    for (double gate : {150.0, 151.0, 0.0, -1.0, NaN}) ExpectError("gate", make(150, gate));
    EXPECT_NO_THROW(make(150, 149.9)());
}
