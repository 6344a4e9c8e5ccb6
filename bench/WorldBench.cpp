#include <benchmark/benchmark.h>

#include <memory>

#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "engine/render/Graphics.h"
#include "engine/render/Material.h"
#include "engine/render/NullBackend.h"
#include "world/MillakBend.h"
#include "world/PromenadeMesh.h"

using namespace vestrel;

// The mesh kit's two hot paths: a large seafront batch built into its object
// with the Millak bend applied, and the bend itself, called for every
// southern vertex.
namespace {

void UseAssets() {
    Resources::SetRoots({VESTREL_BENCH_ASSETS});
    Log::SetConsoleLevel(LogLevel::Error);
    MillakBend::EnsureAlignment();
}

// 25,000 quads (100,000 vertices) of paving from z = 40 south to z = -210, so
// most of the batch goes through the bend.
void FillPaving(PromenadeMesh& m) {
    for (int row = 0; row < 2500; ++row) {
        float z = 40 - row * 0.1f;
        for (int col = 0; col < 10; ++col) {
            float x = -6 + col * 1.6f;
            m.Quad({x, 0, z - 0.1f}, {x, 0, z}, {x + 1.6f, 0, z}, {x + 1.6f, 0, z - 0.1f}, {x, z - 0.1f}, {x, z},
                   {x + 1.6f, z}, {x + 1.6f, z - 0.1f});
        }
    }
}

void BM_PromenadeBatch100kBent(benchmark::State& state) {
    UseAssets();
    Graphics::SetBackend(std::make_unique<NullBackend>());
    auto material = std::make_shared<Material>(Shader::Find("lit"));
    material->name = "Paving";
    for (auto _ : state) {
        PromenadeMesh m(material);
        FillPaving(m);
        m.Build(nullptr, 1, false, false, false);
        state.PauseTiming();
        Scene::Clear();
        state.ResumeTiming();
    }
    state.counters["vertices"] = 100000;
    Graphics::SetBackend(nullptr);
}
BENCHMARK(BM_PromenadeBatch100kBent)->Unit(benchmark::kMillisecond);

void BM_MillakBendMap(benchmark::State& state) {
    UseAssets();
    Vector3 p(3, 1, -13);
    for (auto _ : state) {
        Vector3 q = MillakBend::Map(p);
        benchmark::DoNotOptimize(q);
        p.z -= 0.37f;
        if (p.z < -470) p.z = -13;
    }
}
BENCHMARK(BM_MillakBendMap)->Unit(benchmark::kNanosecond);

}  // namespace

BENCHMARK_MAIN();
