// The runner download sync over the loopback server, stepped as the frame loop
// steps it: wall time, steps taken, the longest single step, and the peak of
// live heap bytes the sync added.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <new>
#include <random>
#include <string>

#include "avatars/ContentOta.h"
#include "avatars/OtaManifest.h"
#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/net/HttpClient.h"
#include "engine/net/test/LoopbackServer.h"
#include "rules/RunnerCatalog.h"

namespace {
// Counts for the whole process, across threads. The loopback server runs in this process too, so
// its reply copies are part of the peak.
std::atomic<long long> liveBytes{0};
std::atomic<long long> peakBytes{0};

// Raises the peak without a lock. When the exchange fails, `peak` is reloaded, and the loop ends
// once another thread has stored a value at least as high. With 100 live and a peak of 120, adding
// 50 stores 150.
void Track(long long delta) {
    long long now = liveBytes += delta;
    long long peak = peakBytes.load();
    while (now > peak && !peakBytes.compare_exchange_weak(peak, now)) {
    }
}
}  // namespace

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
// Counts the block's usable size, not the requested one, because delete gets just a pointer and
// must subtract the same amount. A size of zero becomes 1, since malloc(0) may return null, which
// would be taken for a failure here.
void* operator new(std::size_t size) {
    void* p = std::malloc(size ? size : 1);
    if (!p) throw std::bad_alloc();
    Track(static_cast<long long>(malloc_usable_size(p)));
    return p;
}
// The size has to be read before the block is freed.
void operator delete(void* p) noexcept {
    if (!p) return;
    Track(-static_cast<long long>(malloc_usable_size(p)));
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }
#pragma GCC diagnostic pop

namespace vestrel {
namespace {

namespace fs = std::filesystem;

// A fixed seed gives the same bytes, and so the same hashes, on every run.
std::string Noise(std::size_t size, unsigned seed) {
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (char& c : bytes) c = static_cast<char>(random());
    return bytes;
}

// Three runners of about a megabyte each: a head, two textures and the two images.
std::map<std::string, std::string> FeedFiles() {
    // Keys start with a slash to match the request path, while the manifest's paths have none.
    std::map<std::string, std::string> files;
    OtaManifest feed;
    feed.version = 1;
    feed.generation = 2;
    feed.hasRunners = true;
    unsigned seed = 1;
    for (const char* id : {"snow", "seraphina", "rose"}) {
        OtaRunnerEntry e;
        e.id = id;
        e.displayName = id;
        e.revision = 1;
        // Each call takes the next seed, so no two files share their content. The hash is taken
        // from the stored bytes, the very ones the server sends.
        auto add = [&](const std::string& path, std::size_t size) {
            files["/" + path] = Noise(size, seed++);
            return ContentOta::ComputeSha256Hex(files["/" + path]);
        };
        e.headFile = std::string(id) + "/" + id + ".casthead";
        e.sha256 = add(e.headFile, 800 * 1024);
        // Paths and hashes are parallel lists: index i of one belongs to index i of the other.
        for (const char* t : {"body.png", "face.png"}) {
            e.textures.push_back(std::string(id) + "/" + t);
            e.textureSha256.push_back(add(e.textures.back(), 96 * 1024));
        }
        e.cardFile = std::string(id) + "/card.png";
        e.cardSha256 = add(e.cardFile, 16 * 1024);
        e.outfitFile = std::string(id) + "/outfit.png";
        e.outfitSha256 = add(e.outfitFile, 32 * 1024);
        feed.runners.push_back(e);
    }
    // Written last, as it needs every runner's hashes. The feed is then 16 files: five for each
    // runner, 1040 KiB in all, and the manifest.
    files["/manifest.json"] = OtaManifestJson::Write(feed);
    return files;
}

void SyncThreeRunnersOverLoopback(benchmark::State& state) {
    Log::SetConsoleEnabled(false);
    fs::path dir = fs::temp_directory_path() / "vestrel-bench-ota";
    fs::remove_all(dir);
    Application::SetPersistentDataPath(dir / "data");
    // The server's handler reads this map by reference, so it is declared first and outlives the
    // server.
    const auto files = FeedFiles();
    test::LoopbackServer server([&](const std::string& path) {
        test::LoopbackServer::Reply reply;
        auto it = files.find(path);
        if (it == files.end()) {
            reply.status = 404;
        } else {
            reply.body = it->second;
        }
        return reply;
    });
    std::size_t total = 0;
    for (const auto& [path, bytes] : files) total += bytes.size();

    double steps = 0;
    double longestMs = 0;
    long long peak = 0;
    bool ok = true;
    for (auto _ : state) {
        state.PauseTiming();
        // An empty cache and catalogue make each iteration a full download; otherwise Added could
        // fall short of 3.
        fs::remove_all(dir / "cache");
        RunnerCatalog::ClearOta();
        state.ResumeTiming();

        // The baseline leaves out what is already live, such as the feed itself. Resetting the
        // peak to it stops an earlier iteration's high mark from carrying over: a base of 5 MiB
        // and a peak of 7 report 2.
        long long base = liveBytes.load();
        peakBytes = base;
        ContentOta::SyncResult result;
        FrameTask task = ContentOta::SyncFromUrl(server.Url("/manifest.json"), nullptr,
                                                 [&](const ContentOta::SyncResult& r) { result = r; }, dir / "cache");
        int count = 0;
        double longest = 0;
        // The client steps before the task, so the task can see what has just arrived. The wait
        // comes after the clock is read: it adds to the wall time but not to the longest step.
        for (;;) {
            auto t0 = std::chrono::steady_clock::now();
            HttpClient::Step();
            bool more = task.Step();
            longest = std::max(longest, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
            ++count;
            if (!more) break;
            HttpClient::Wait(1);
        }
        // One failed or partial sync marks the whole benchmark as failed.
        ok = ok && result.Ok && result.Added == 3;
        // Steps come from the last iteration, while the longest step and the peak are the worst of
        // all iterations.
        steps = count;
        longestMs = std::max(longestMs, longest);
        peak = std::max(peak, peakBytes.load() - base);
    }
    if (!ok) state.SkipWithError("the sync failed");
    state.counters["steps"] = steps;
    state.counters["longest_step_ms"] = longestMs;
    state.counters["peak_heap_MiB"] = static_cast<double>(peak) / (1024.0 * 1024.0);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * total));
    HttpClient::Reset();
    RunnerCatalog::ClearOta();
    fs::remove_all(dir);
}
// Real time is used because much of a sync is spent waiting, which CPU time would miss.
BENCHMARK(SyncThreeRunnersOverLoopback)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace vestrel

BENCHMARK_MAIN();
