#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "rules/RunSession.h"

using namespace vestrel;

// Every allocation of the program is counted, so a benchmark can show that the
// per-frame rule code allocates nothing.
namespace {
std::atomic<long long> allocatedBytes{0};
std::atomic<long long> allocationCount{0};
}  // namespace

// GCC takes the malloc/free pair of these replacements for a mismatch with new/delete.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
    allocatedBytes += static_cast<long long>(size);
    ++allocationCount;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace {

// An encounter course too long to finish in 90 s: blockers, the alley, the
// crossing hold, healer pulses, and every burst fired as soon as it is ready.
RunSession LongEncounter() {
    return RunSession(SquadLineup::Default(3), CaptureScenario::CourseDefault, 800, 300, 40, 88, 560, 4, 6, 200, {}, 1);
}

constexpr double Frame = 1.0 / 60;

}  // namespace

// One full 90-second encounter run with three runners at 60 Hz, set-up included.
static void BM_EncounterRun90s60Hz(benchmark::State& state) {
    long long steps = 0;
    long long stepBytes = 0;
    for (auto _ : state) {
        RunSession s = LongEncounter();
        long long before = allocatedBytes.load();
        while (!s.Complete()) {
            s.UseBurst();
            s.Advance(Frame);
            ++steps;
        }
        stepBytes += allocatedBytes.load() - before;
        benchmark::DoNotOptimize(s.ElapsedSeconds());
    }
    state.counters["time_per_step"] =
        benchmark::Counter(static_cast<double>(steps), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["runs_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["steps_per_run"] = static_cast<double>(steps) / static_cast<double>(state.iterations());
    state.counters["step_bytes_alloc"] = static_cast<double>(stepBytes) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_EncounterRun90s60Hz)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
