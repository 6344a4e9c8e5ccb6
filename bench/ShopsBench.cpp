/*
 * Measures how long the shop street takes to build, alone and as part of the whole start-up world.
 * Both benchmarks use the null engine and time only construction: removal happens while the timer
 * is paused, so each pass starts from the same scene. BM_BuildShops keeps one world and rebuilds
 * just the street in it, then reports the size of the result through Census.
 */
#include <benchmark/benchmark.h>

#include <memory>

#include "city/ShopStreet.h"
#include "city/CityDistricts.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/render/Graphics.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/NullBackend.h"
#include "engine/render/RenderSettings.h"
#include "world/CoastalStreet.h"
#include "world/MillakBend.h"

#include "bench/BenchWorld.h"

using namespace vestrel;

// The waterfront shop street's share of start-up (its objects, vertices and
// batch meshes), and the whole start-up world with it, against the world's
// half-second budget. Null renderer: uploads happen, CPU copies go.
namespace {

void UseEngine() {
    UseNullEngine({VESTREL_BENCH_BUILT_ASSETS, VESTREL_BENCH_ASSETS});
}

// Totals for everything below the transforms walked; the starting transform itself is not counted.
// Totals add up over calls, so two trees can share one census.
struct Census {
    int objects = 0, batches = 0, vertices = 0;
    void Walk(Transform* t) {
        for (int i = 0; i < t->childCount(); ++i) {
            Transform* c = t->GetChild(i);
            ++objects;
            // An object without a mesh still counts as an object. A mesh shared by several filters
            // is counted once for each.
            if (auto* f = c->gameObject()->GetComponent<MeshFilter>(); f && f->sharedMesh) {
                ++batches;
                vertices += f->sharedMesh->vertexCount();
            }
            Walk(c);
        }
    }
};

void BM_BuildShops(benchmark::State& state) {
    UseEngine();
    GameObject* director = GameObject::Create("director");
    CoastalStreet world(director->transform(), CoastSurface(), &CityDistricts::Shared());
    Census census;
    // Kept so that the world's own pointer can be put back after each pass.
    Transform* relief = world.inlandRelief;
    for (auto _ : state) {
        // Children from this index on were added by the pass and are removed after it.
        const int before = director->transform()->childCount();
        GameObject* parent = GameObject::Create("Scenic coast fixtures (bench)", director->transform());
        // The builder works on world.outerBlocks, so a temporary root takes its place and collects
        // this pass's blocks where they can be counted and destroyed.
        Transform* outer = world.outerBlocks;
        world.outerBlocks = GameObject::Create("Shared outer waterfront blocks (bench)", director->transform())->transform();
        CoastalStreet::ShopStreet(world, parent->transform()).Build();
        state.PauseTiming();
        // Starts from zero, so the counters describe one pass and not the sum of all.
        census = Census();
        census.Walk(parent->transform());
        census.Walk(world.outerBlocks);
        GameObject::DestroyImmediate(world.outerBlocks->gameObject());
        GameObject::DestroyImmediate(parent);
        // The relief and the city layers hang under the root: each pass makes its own.
        while (director->transform()->childCount() > before)
            GameObject::DestroyImmediate(director->transform()->GetChild(before)->gameObject());
        // Both fields would otherwise point at objects destroyed just above. The loop before this
        // removes index `before` each time, as later children move down: with 4 at the start and 7
        // left, index 4 goes three times.
        world.inlandRelief = relief;
        world.outerBlocks = outer;
        state.ResumeTiming();
    }
    state.counters["objects"] = census.objects;
    state.counters["batches"] = census.batches;
    state.counters["vertices"] = census.vertices;
    Scene::Clear();
    Graphics::SetBackend(nullptr);
}

// The start-up world: coast, shop street, bridge and lamps.
void BM_BuildWorldWithShops(benchmark::State& state) {
    UseEngine();
    for (auto _ : state) {
        GameObject* director = GameObject::Create("director");
        auto world = std::make_unique<CoastalStreet>(director->transform(), CoastSurface(), &CityDistricts::Shared());
        state.PauseTiming();
        // The world goes first, while the scene objects it was built on still exist.
        world.reset();
        Scene::Clear();
        MillakBend::EndParcel();
        RenderSettings::Reset();
        state.ResumeTiming();
    }
    Graphics::SetBackend(nullptr);
}

}  // namespace

BENCHMARK(BM_BuildShops)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildWorldWithShops)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
