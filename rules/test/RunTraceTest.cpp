/*
 * Steps four fixed sessions to their end and checks them in two ways: the hash of their
 * step-by-step state against a stored value, and their final result in plain terms. A seeded
 * Random supplies the frame times, so a run repeats exactly as long as draws and burst attempts
 * keep their order. After each Advance the state goes from the RunSession through HashStep into a
 * TraceHash.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/core/Random.h"
#include "rules/RunSession.h"

using namespace vestrel;

// Golden traces: whole runs stepped at uneven frame times, every step's runner
// and burst state folded into one hash. The same hashes must come out on every
// machine the game ships to (the arm64 cross build runs this test too). After a
// deliberate rule change, run with VESTREL_PRINT_GOLDEN=1 and paste the new values.

namespace {

class TraceHash {
public:
    // 64-bit FNV-1a: xor a byte, then multiply, with the unsigned overflow wrapping on purpose.
    // The result depends on the order of the bytes, not just on their values.
    void Add(const void* data, std::size_t size) {
        const auto* bytes = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < size; ++i) {
            value ^= bytes[i];
            value *= 1099511628211ull;
        }
    }
    // Hashes the exact bit pattern, so a difference in the last bit shows, and 0.0 and -0.0 count
    // as different.
    void Add(double v) {
        std::uint64_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        AddInt(bits);
    }
    // Takes the bytes by shifting, lowest first, so the byte order of the machine does not matter.
    void AddInt(std::uint64_t v) {
        unsigned char le[8];
        for (int i = 0; i < 8; ++i) le[i] = static_cast<unsigned char>(v >> (8 * i));
        Add(le, 8);
    }
    std::uint64_t Value() const { return value; }

private:
    std::uint64_t value = 14695981039346656037ull;
};

// Adding, dropping or reordering a field here changes the golden values. Negative integers convert
// modulo 2^64, the same on any machine.
void HashStep(TraceHash& h, const RunSession& s) {
    for (const Runner& r : s.Runners()) {
        h.AddInt(static_cast<std::uint64_t>(r.State()));
        h.Add(r.Distance());
        h.AddInt(static_cast<std::uint64_t>(r.Health()));
        h.AddInt(static_cast<std::uint64_t>(r.BaseHealth()));
        h.Add(r.BlockedSeconds());
        h.AddInt(static_cast<std::uint64_t>(r.NextBlockerIndex()));
    }
    h.AddInt(static_cast<std::uint64_t>(s.BurstStage()));
    h.AddInt(static_cast<std::uint64_t>(s.BurstCount()));
    h.Add(s.ChainRemaining());
    h.Add(s.FullBurstRemaining());
    h.Add(s.ShieldRemaining());
    h.Add(s.Opening());
    h.Add(s.ChargeAnchor());
    h.Add(s.Charge());
    h.Add(s.ElapsedSeconds());
    h.AddInt(static_cast<std::uint64_t>(s.HealPulseCount()));
    h.AddInt(s.Complete() ? 1 : 0);
}

struct TraceRun {
    const char* name;
    std::uint64_t golden;
    std::uint64_t seed;
    int burstEvery;  // frames between burst attempts; 0 never bursts
    RunSession (*make)();
};

// Uneven frames: mostly 4 to 50 ms, now and then a long stall.
double FrameTime(Random& rng) {
    // A frame takes two draws in this order; one more draw or a swap would shift the frame times
    // that follow.
    double dt = 0.004 + rng.NextDouble() * 0.046;
    if (rng.Range(0, 40) == 0) dt += 0.25;
    return dt;
}

std::uint64_t Trace(const TraceRun& run, int& steps) {
    RunSession s = run.make();
    Random rng(run.seed);
    TraceHash h;
    steps = 0;
    // The cap keeps a session that never completes from hanging the test.
    while (!s.Complete() && steps < 100000) {
        // Also tries at step 0. UseBurst refuses while the charge is not ready, and the refusal is
        // simply ignored.
        if (run.burstEvery > 0 && steps % run.burstEvery == 0) s.UseBurst();
        s.Advance(FrameTime(rng));
        HashStep(h, s);
        ++steps;
    }
    return h.Value();
}

RunSession Scenic() {
    // The crossing distance of 0 makes this a run without an encounter.
    return RunSession(SquadLineup::Default(3), CaptureScenario::CourseDefault, 420, 300, 60, 150, 0, 3, 2, 0, {}, 1);
}

RunSession HarbourEncounter() {
    // One entry for each of the three runners. The last has a negative damage reduction, so extra
    // damage is part of this trace too.
    std::vector<RunnerStatMod> mods = {{5, 120, 10, 1.05f, 1.1f, 0.15f}, {0, 0, 0, 1, 1, 0}, {4, 0, 25, 1, 1.2f, -0.1f}};
    return RunSession(SquadLineup::Default(3), CaptureScenario::CourseDefault, 320, 150, 48, 70, 250, 4, 6, 120, mods,
                      1.2);
}

RunSession HardPair() {
    return RunSession(SquadLineup::Default(2), CaptureScenario::CourseDefault, 280, 140, 36, 60, 210, 2, 12, 0, {}, 1);
}

RunSession TimedOut() {
    return RunSession(SquadLineup::Default(2), CaptureScenario::CourseDefault, 800, 300, 40, 88, 560, 3, 5, 200, {}, 1);
}

const TraceRun Runs[] = {
    {"scenic", 0xbc1e33e378eb4b97ull, 11, 0, Scenic},
    {"harbour encounter", 0x796aa05a3a371550ull, 22, 5, HarbourEncounter},
    {"hard pair", 0xfbe0c97c2214e80cull, 33, 0, HardPair},
    {"timed out", 0xabf8c4de42ef8bf4ull, 44, 3, TimedOut},
};

}  // namespace

TEST(RunTrace, GoldenHashes) {
    bool print = std::getenv("VESTREL_PRINT_GOLDEN") != nullptr;
    for (const auto& run : Runs) {
        int steps = 0;
        std::uint64_t hash = Trace(run, steps);
        if (print) std::printf("%s: 0x%016llxull (%d steps)\n", run.name, static_cast<unsigned long long>(hash), steps);
        // EXPECT and not ASSERT, so a mismatch does not stop the loop and one run reports the
        // hashes of the whole table.
        EXPECT_EQ(hash, run.golden) << run.name << " gave 0x" << std::hex << hash;
    }
}

TEST(RunTrace, RunsCoverTheirOutcomes) {
    // Takes the session by value and hands it back finished. The seeds and burst intervals passed
    // below repeat those in `Runs`; change them together, or these outcomes describe other runs
    // than the hashed ones.
    auto finish = [](RunSession s, std::uint64_t seed, int burstEvery) {
        Random rng(seed);
        for (int step = 0; !s.Complete(); ++step) {
            if (burstEvery > 0 && step % burstEvery == 0) s.UseBurst();
            s.Advance(FrameTime(rng));
        }
        return s;
    };
    auto scenic = finish(Scenic(), 11, 0);
    EXPECT_FALSE(scenic.Encounter());
    EXPECT_EQ(scenic.Finishers(), 3);
    auto harbour = finish(HarbourEncounter(), 22, 5);
    EXPECT_GT(harbour.BurstCount(), 0);
    EXPECT_EQ(harbour.Finishers(), 3);
    auto hard = finish(HardPair(), 33, 0);
    EXPECT_EQ(hard.Threatened().State(), RunnerState::Caught);
    EXPECT_EQ(hard.Finishers(), 1);
    auto timed = finish(TimedOut(), 44, 3);
    EXPECT_EQ(timed.ElapsedSeconds(), 90);
    EXPECT_EQ(timed.Finishers(), 0);
}
