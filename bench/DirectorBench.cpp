#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "screens/GuiKit.h"
#include "screens/HudIcons.h"
#include "engine/core/Event.h"
#include "engine/core/Screen.h"
#include "engine/gui/GuiLayer.h"
#include "engine/render/Graphics.h"
#include "engine/render/NullBackend.h"

using namespace vestrel;

namespace {

// What a process pays once: all fifty icons rasterised and uploaded.
void BM_BuildAllIconTextures(benchmark::State& state) {
    Graphics::SetBackend(std::make_unique<NullBackend>());
    for (auto _ : state) {
        for (int i = 0; i < HudIcons::Count; ++i) benchmark::DoNotOptimize(HudIcons::Build(static_cast<HudIcon>(i)));
    }
    Graphics::SetBackend(nullptr);
}
BENCHMARK(BM_BuildAllIconTextures)->Unit(benchmark::kMillisecond);

// One frame (layout and repaint) of the kit sheet at a phone's size, textures
// already built, on the null backend: the GUI cost of a full screen. The
// textures are made before the backend so they keep the pixels the GUI
// records; made after it, they drop them on upload and the null backend has
// no GL copy to show instead.
void BM_KitSheetFrame(benchmark::State& state) {
    Graphics::SetBackend(nullptr);
    HudIcons::Cache.clear();
    const int width = 1080, height = 2400;
    Screen::SetSize(width, height);
    GuiLayer::SetScreenSize(width, height);
    GuiKit kit;
    float s = GuiKit::NativeUiScale();
    auto sheet = [&] {
        GuiKit::ScaledFrame frame(s);
        kit.DrawSheet(float(width) / s, float(height) / s);
    };
    std::vector<Event> none;
    GuiLayer::RunFrame(none, sheet);
    Graphics::SetBackend(std::make_unique<NullBackend>());
    for (auto _ : state) {
        GuiLayer::RunFrame(none, sheet);
        benchmark::DoNotOptimize(GuiLayer::drawList().commands().size());
    }
    state.counters["commands"] = double(GuiLayer::drawList().commands().size());
    state.counters["batches"] = double(GuiLayer::drawList().CountBatches());
    Graphics::SetBackend(nullptr);
    Screen::Reset();
}
BENCHMARK(BM_KitSheetFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
