/*
 * Times the bridge's construction at two depths. One case only assembles geometry in memory, so it
 * sets up no asset roots, backend or scene; the other prepares all three and builds a bridge with
 * its landings under a new root each round. Both report a vertex count beside the time, taken from
 * the last round.
 */
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "engine/model/Model.h"
#include "engine/render/Graphics.h"
#include "engine/render/Material.h"
#include "engine/render/MaterialPropertyBlock.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/NullBackend.h"
#include "world/SuspensionBridge.h"

using namespace vestrel;

// The bridge is built once at start-up, inside the world's half-second
// budget: the six bridge batches alone, and the whole build with both
// landings (textures decoded, the scanned rock loaded), on the null backend.
namespace {

void UseAssets() {
    Resources::SetRoots({VESTREL_BENCH_BUILT_ASSETS, VESTREL_BENCH_ASSETS});
    Log::SetConsoleLevel(LogLevel::Error);
}

// A renderer without a mesh still counts as a batch but adds no vertices, and a mesh shared by two
// renderers adds its vertices twice.
void Count(benchmark::State& state, GameObject* root) {
    int vertices = 0, batches = 0;
    for (MeshRenderer* r : root->GetComponentsInChildren<MeshRenderer>()) {
        ++batches;
        if (auto* f = r->GetComponent<MeshFilter>(); f && f->sharedMesh) vertices += f->sharedMesh->vertexCount();
    }
    state.counters["vertices"] = vertices;
    state.counters["batches"] = batches;
}

void BM_BridgeBatches(benchmark::State& state) {
    int vertices = 0;
    for (auto _ : state) {
        SuspensionBridge::Batches b = SuspensionBridge::Assemble();
        vertices = static_cast<int>(b.piers.vertices.size() + b.roadway.vertices.size() + b.steel.vertices.size() +
                                    b.suspenders.vertices.size() + b.panels.vertices.size() + b.lamps.vertices.size());
        benchmark::DoNotOptimize(b);
    }
    state.counters["vertices"] = vertices;
    state.counters["batches"] = 6;
}
BENCHMARK(BM_BridgeBatches)->Unit(benchmark::kMillisecond);

void BM_BridgeWithLandings(benchmark::State& state) {
    UseAssets();
    Graphics::SetBackend(std::make_unique<NullBackend>());
    auto surface = std::make_shared<Material>(Shader::Find("lit"));
    MaterialPropertyBlock tint;
    GameObject* root = nullptr;
    for (auto _ : state) {
        // Untimed: the previous round's objects and cached models go, so each round pays for
        // loading its models again. The root is created after the clear, which would otherwise
        // take it too.
        state.PauseTiming();
        Scene::Clear();
        Model::ClearCache();
        root = GameObject::Create("World");
        state.ResumeTiming();
        SuspensionBridge bridge(BridgeSite{root->transform(), surface, &tint});
        bridge.BuildBridge();
    }
    // Must come before the clear below: it walks the objects of the last round, which are still in
    // the scene.
    Count(state, root);
    Scene::Clear();
    Graphics::SetBackend(nullptr);
}
BENCHMARK(BM_BridgeWithLandings)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
