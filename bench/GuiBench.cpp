#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <cstdlib>
#include <vector>

#include "bench/GuiScreen150.h"
#include "engine/gui/GUISkin.h"
#include "engine/core/Resources.h"
#include "engine/render/GlesBackend.h"
#include "engine/render/HeadlessGlContext.h"

using namespace vestrel;
using namespace vestrel::bench;

namespace {

void BM_GuiFrame150(benchmark::State& state) { RunFrames(state, false); }
BENCHMARK(BM_GuiFrame150)->Unit(benchmark::kMicrosecond);

// The same frame with every label's text new each frame (a counter ticking
// in each): the cost of laying out text that no cache has seen.
void BM_GuiFrame150FreshText(benchmark::State& state) { RunFrames(state, true); }
BENCHMARK(BM_GuiFrame150FreshText)->Unit(benchmark::kMicrosecond);

// The vertex build alone, from the recorded list of the static frame.
void BM_GuiVertices150(benchmark::State& state) {
    Frame150 frame;
    frame.Run();
    for (auto _ : state) {
        BuildGuiVertices(GuiLayer::drawList(), frame.vertices);
        benchmark::DoNotOptimize(frame.vertices.quads.data());
    }
    frame.Count(state);
}
BENCHMARK(BM_GuiVertices150)->Unit(benchmark::kMicrosecond);

// Cutting material rects to their clips, as planning and drawing a material
// quad do: one wholly inside, one cut by an upright clip, one by a turned one.
void BM_GuiMaterialClip(benchmark::State& state) {
    GuiDrawCommand commands[3];
    for (GuiDrawCommand& c : commands) {
        c.kind = GuiDrawCommand::Kind::Material;
        c.rect = Rect(100, 200, 300, 300);
        c.clip = Rect(0, 0, 540, 960);
    }
    commands[1].clip = Rect(50, 350, 540, 100);
    const float k = 0.70710678f;  // a 45-degree clip frame about the rect's centre
    commands[2].clipFromScreen = {k, -k, k, k, -250 * k - 350 * k + 250, 250 * k - 350 * k + 350};
    commands[2].clip = Rect(150, 250, 200, 200);
    GuiClippedRect shown;
    int corners = 0;
    for (auto _ : state) {
        for (const GuiDrawCommand& c : commands) {
            ClipGuiMaterialRect(c, shown);
            corners += shown.count;
        }
        benchmark::DoNotOptimize(corners);
    }
    state.SetItemsProcessed(state.iterations() * 3);
}
BENCHMARK(BM_GuiMaterialClip);

// Drawing the recorded frame with the GLES 3 backend into a hidden window
// (Mesa's software rasteriser here), finished with glFinish.
void BM_GuiRender150(benchmark::State& state) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    const int w = 1080, h = 2400;
    HeadlessGlContext context(w, h);
    if (!context.ok()) {
        state.SkipWithError("no GLES 3 context");
        return;
    }
    const char* assets = std::getenv("VESTREL_ASSETS");
    Resources::SetRoots({assets ? assets : VESTREL_BENCH_ASSETS});
    auto backend = GlesBackend::Create();
    if (!backend) {
        state.SkipWithError("no GLES 3 backend");
        return;
    }
    backend->SetScreenSize(w, h);
    GuiLayer::SetScreenSize(w, h);
    Screen150 screen;
    std::vector<Event> none;
    GuiLayer::RunFrame(none, [&] { screen.OnGUI(); });
    for (auto _ : state) {
        backend->DrawGui(GuiLayer::drawList());
        glFinish();
    }
    state.counters["drawCalls"] = backend->lastGuiStats().drawCalls;
}
BENCHMARK(BM_GuiRender150)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
