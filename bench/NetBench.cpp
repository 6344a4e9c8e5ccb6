#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Random.h"
#include "engine/net/Gzip.h"
#include "engine/net/HttpClient.h"
#include "engine/net/HttpRequest.h"
#include "engine/net/Sha256.h"
#include "engine/net/test/LoopbackServer.h"

using namespace vestrel;

namespace {

// Stand-in for a casting-head archive's JSON: base64-like text with some
// repetition, which compresses about as well as the real thing (3 to 4 times).
std::vector<std::uint8_t> ArchiveLikeBytes(std::size_t size) {
    static constexpr char Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    Random random(11);
    std::vector<std::uint8_t> bytes(size);
    for (std::size_t i = 0; i < size; ++i) {
        bool repeat = i >= 64 && random.Range(0, 4) == 0;
        bytes[i] = repeat ? bytes[i - 64] : static_cast<std::uint8_t>(Alphabet[random.Range(0, 16)]);
    }
    return bytes;
}

void Sha256Throughput(benchmark::State& state) {
    auto bytes = ArchiveLikeBytes(16u << 20);
    for (auto _ : state) benchmark::DoNotOptimize(Sha256::Of(bytes));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(Sha256Throughput)->Unit(benchmark::kMillisecond);

// Bytes processed counts the inflated output.
void InflateThroughput(benchmark::State& state) {
    auto bytes = ArchiveLikeBytes(16u << 20);
    auto packed = Gzip::Compress(bytes);
    state.counters["ratio"] = static_cast<double>(bytes.size()) / static_cast<double>(packed.size());
    for (auto _ : state) {
        auto result = Gzip::Inflate(packed);
        benchmark::DoNotOptimize(result.bytes.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(InflateThroughput)->Unit(benchmark::kMillisecond);

// One frame's HttpClient::Step with three downloads of 4 MiB in flight from
// the loopback server; a finished download is replaced at once, so three
// always run. Bytes processed is what the steps moved.
void StepThreeDownloads(benchmark::State& state) {
    test::LoopbackServer server([](const std::string&) {
        test::LoopbackServer::Reply reply;
        reply.body.assign(4u << 20, 'r');
        return reply;
    });
    std::vector<std::shared_ptr<HttpRequest>> downloads(3);
    std::size_t moved = 0;
    for (auto _ : state) {
        for (auto& download : downloads) {
            if (download && !download->isDone()) continue;
            if (download) moved += download->bytes().size();
            download = HttpRequest::Get(server.Url("/runner.gz"));
        }
        HttpClient::Step();
    }
    for (auto& download : downloads) moved += download->bytesReceived();
    state.SetBytesProcessed(static_cast<std::int64_t>(moved));
    downloads.clear();
    HttpClient::Reset();
}
BENCHMARK(StepThreeDownloads)->Unit(benchmark::kMicrosecond);

void StepIdle(benchmark::State& state) {
    for (auto _ : state) HttpClient::Step();
}
BENCHMARK(StepIdle);

}  // namespace

BENCHMARK_MAIN();
