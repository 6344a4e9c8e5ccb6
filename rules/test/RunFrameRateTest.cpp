#include <gtest/gtest.h>

#include <vector>

#include "rules/RunSession.h"

using namespace vestrel;

// A run is cut at every event, so the frame rate must not change where and when
// runners meet blockers, stop points and the finish. Only what happens between
// frames moves with it: a burst tap acts at the next frame boundary (at most one
// frame late), and a healer pulse is applied at the end of the slice in which it
// falls due (health only).

namespace {

struct Outcome {
    std::vector<RunnerState> states;
    std::vector<double> finishAt;  // exact finish time, -1 when not finished
    int finishers = 0;
    int bursts = 0;
    double released = 0;  // capture progress of the threatened runner at its release
};

// Burst taps: one when the threatened runner passes `tapAt` metres (0: none), and
// one whenever it has been held `tapAfterHeld` seconds (0: never).
struct Taps {
    double tapAt = 0;
    double tapAfterHeld = 0;
};

Outcome RunAt(RunSession s, double hz, Taps taps) {
    Outcome out;
    out.finishAt.assign(s.Count(), -1);
    std::vector<double> predicted(s.Count(), -1);
    bool tapped = false;
    while (!s.Complete()) {
        const Runner& threatened = s.Threatened();
        if (taps.tapAt > 0 && !tapped && threatened.Distance() >= taps.tapAt) tapped = s.UseBurst();
        if (taps.tapAfterHeld > 0 && threatened.State() == RunnerState::Blocked &&
            threatened.BlockedSeconds() >= taps.tapAfterHeld)
            s.UseBurst();
        // A runner with no stop left runs at constant pace to the finish, so its
        // finish time is known exactly from the frame before it arrives.
        for (int i = 0; i < s.Count(); ++i) {
            const Runner& r = s.Item(i);
            if (r.State() == RunnerState::Running && r.CrossingCleared())
                predicted[i] = s.ElapsedSeconds() + r.TimeToDistance(r.Finish());
        }
        s.Advance(1.0 / hz);
        for (int i = 0; i < s.Count(); ++i)
            if (s.Item(i).State() == RunnerState::Finished && out.finishAt[i] < 0) out.finishAt[i] = predicted[i];
    }
    for (const Runner& r : s.Runners()) out.states.push_back(r.State());
    out.finishers = s.Finishers();
    out.bursts = s.BurstCount();
    out.released = s.Threatened().ReleasedPressure();
    return out;
}

RunSession Course(int count, int level, int team, double length, double parkour, double crossing, double secondVault) {
    return RunSession(SquadLineup::Default(count), CaptureScenario::CourseDefault, length, length / 2, parkour, 70,
                      crossing, team, level, secondVault, {}, 1);
}

struct Case {
    const char* name;
    RunSession (*make)();
    Taps taps;
    double tolerance;
};

const Case Cases[] = {
    {"plain race", [] { return RunSession(3, CaptureScenario::ClearStreet); }, {}, 1e-9},
    // Blockers, the alley, a completed hold at the crossing and healer pulses.
    {"encounter without bursts", [] { return Course(3, 3, 3, 320, 48, 250, 120); }, {}, 1e-9},
    // The threatened runner is caught; its partner finishes.
    {"capture", [] { return Course(2, 12, 2, 280, 36, 210, 0); }, {}, 1e-9},
    // A burst 10 m before the crossing: its opening lifts the stop whatever frame it lands on.
    {"burst before the crossing", [] { return Course(3, 3, 3, 320, 48, 250, 120); }, {240, 0}, 1e-9},
    // A chain opened 20 m before the crossing, its second stage tapped while the
    // runner is held: the release moves with the tap frame, one frame at 30 Hz.
    {"burst frees the held runner", [] { return Course(3, 3, 3, 320, 48, 250, 120); }, {230, 0.2}, 1.0 / 30 + 1e-9},
    {"pair chain frees the held runner", [] { return Course(2, 4, 2, 300, 40, 230, 0); }, {210, 0.2},
     1.0 / 30 + 1e-9},
};

}  // namespace

TEST(RunFrameRate, SameFinishersAndTimesAt30To120Hz) {
    for (const auto& c : Cases) {
        SCOPED_TRACE(c.name);
        Outcome reference = RunAt(c.make(), 60, c.taps);
        if (c.taps.tapAt > 0) {
            EXPECT_GT(reference.bursts, 0);
        }
        // Each burst case reaches the rule it is about: a release by burst, or no hold at all.
        if (c.taps.tapAfterHeld > 0) {
            EXPECT_GT(reference.released, 0.2);
            EXPECT_LT(reference.released, 0.5);
        } else if (c.taps.tapAt > 0) {
            EXPECT_EQ(reference.released, 0);
        }
        for (double hz : {30.0, 120.0}) {
            SCOPED_TRACE(hz);
            Outcome o = RunAt(c.make(), hz, c.taps);
            EXPECT_EQ(o.states, reference.states);
            EXPECT_EQ(o.finishers, reference.finishers);
            for (std::size_t i = 0; i < o.finishAt.size(); ++i)
                EXPECT_NEAR(o.finishAt[i], reference.finishAt[i], c.tolerance) << "runner " << i;
        }
    }
}
