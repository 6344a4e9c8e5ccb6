// The story video's cost: decoding the 720p stand-in as the player does it,
// and the main thread's one job per frame, uploading the picture.
#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <thread>

#include "engine/core/Resources.h"
#include "engine/render/GlesBackend.h"
#include "engine/render/Graphics.h"
#include "engine/render/HeadlessGlContext.h"
#include "engine/render/RenderTexture.h"
#include "engine/video/VideoDecoder.h"
#include "engine/video/VideoQueue.h"

using namespace vestrel;

namespace {

double ProcessCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + t.tv_nsec * 1e-9;
}

// The decoding thread on the whole clip, pictures scaled for a 1280 x 720
// target and sound turned into 16-bit stereo, taken as fast as it comes.
// Counted as CPU of the whole process (decoder threads and this one) per
// second of video.
void BM_DecodeStory720p(benchmark::State& state) {
    double cpu = 0, seconds = 0;
    std::int64_t frames = 0;
    for (auto _ : state) {
        VideoQueue queue;
        queue.path = VESTREL_STORY_VIDEO;
        queue.presentPictures = true;
        queue.targetWidth = 1280;
        queue.targetHeight = 720;
        queue.wantSound = true;
        double start = ProcessCpuSeconds();
        std::thread worker([&] { VideoDecoder(queue).Run(); });
        bool done = false;
        double end = 0;
        while (!done) {
            for (const auto& report : queue.TakeReports()) {
                if (report.kind == VideoQueue::Report::Kind::Failed) state.SkipWithError(report.message.c_str());
                if (report.kind != VideoQueue::Report::Kind::Prepared) done = true;
            }
            std::int64_t skipped = 0;
            while (auto frame = queue.TakeDue(1e9, skipped)) {
                end = frame->end();
                queue.Recycle(std::move(frame));
                ++frames;
            }
            frames += skipped;
            queue.DropSound();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        worker.join();
        cpu += ProcessCpuSeconds() - start;
        seconds += end;
    }
    state.counters["cpu_ms_per_video_s"] = seconds > 0 ? 1000 * cpu / seconds : 0;
    state.counters["cpu_ms_per_frame"] = frames > 0 ? 1000 * cpu / double(frames) : 0;
}
BENCHMARK(BM_DecodeStory720p)->Unit(benchmark::kMillisecond)->UseRealTime();

// One 1280 x 720 picture into the render texture through the GLES 3 backend
// (Mesa's software renderer here): the main thread's whole share of a frame.
void BM_UploadFrame720p(benchmark::State& state) {
    Resources::SetRoots({VESTREL_SOURCE_ASSETS});
    HeadlessGlContext context(64, 64);
    if (!context.ok()) {
        state.SkipWithError("no GLES 3 context");
        return;
    }
    Graphics::SetBackend(GlesBackend::Create());
    if (!Graphics::backend()) {
        state.SkipWithError("no GLES 3 backend");
        return;
    }
    RenderTexture target(1280, 720, 0);
    std::vector<Color32> pixels(std::size_t(1280) * 720, Color32(40, 80, 160, 255));
    for (auto _ : state) {
        pixels[0].r++;
        benchmark::DoNotOptimize(Graphics::backend()->WriteRenderTexture(target, pixels));
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t(pixels.size() * sizeof(Color32)));
    Graphics::SetBackend(nullptr);
}
BENCHMARK(BM_UploadFrame720p)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
