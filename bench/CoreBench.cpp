#include <benchmark/benchmark.h>
#include <filesystem>
#include <unistd.h>

#include "engine/core/PlayerPrefs.h"

using namespace vestrel;

// The game saves the store at every change, so one write plus Save of a
// typical record is the cost of every tap that changes progress.
static void BM_PrefsWriteAndSave4KiB(benchmark::State& state) {
    auto dir = std::filesystem::temp_directory_path() / ("vestrel-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    PrefsStore store(dir / "prefs.json");
    std::string record = "{\"entries\":[";
    while (record.size() < 4096 - 3) record += "{\"k\":\"v\"},";
    record += "{}]}";
    int n = 0;
    for (auto _ : state) {
        record[20] = static_cast<char>('a' + (n++ % 26));
        store.SetString("vestrel.bench.record.v1", record);
        benchmark::DoNotOptimize(store.Save());
    }
    state.SetLabel("microseconds per write+save");
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_PrefsWriteAndSave4KiB)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
