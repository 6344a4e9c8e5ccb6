/*
 * Times the coast builders one by one through a shared harness. Each case hands Run a function
 * that builds one part of the coast under the harness's current root; Run times that call alone,
 * then counts the vertices and empties the scene with the timer paused. Every round therefore
 * starts from the same bare scene, and the reported count belongs to the last round.
 */
#include <benchmark/benchmark.h>

#include <functional>
#include <memory>
#include <vector>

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
#include "rules/GwangalliCourse.h"
#include "world/CoastWalk.h"
#include "world/HarbourSets.h"
#include "world/Lookout.h"
#include "world/MillakBend.h"
#include "world/Promenade.h"
#include "world/WorldFactories.h"

using namespace vestrel;

// Each coast builder's start-up cost, with the vertices it hands the GPU, on
// the null renderer (uploads happen, CPU copies go). The coast build's budget
// is a share of the half second the whole start-up world may take.
namespace {

// Owns the scene and the null backend for one case: the constructor installs them and the
// destructor clears the scene before it drops the backend. The surface material is made once and
// shared by all rounds, while the scene objects are replaced by each Reset.
struct CoastBench {
    Transform* root = nullptr;
    WorldFactories world;
    CoastBench() {
        Resources::SetRoots({VESTREL_BENCH_ASSETS});
        Log::SetConsoleLevel(LogLevel::Error);
        MillakBend::EnsureAlignment();
        Graphics::SetBackend(std::make_unique<NullBackend>());
        world.surface = std::make_shared<Material>(Shader::Find("lit"));
        Reset();
    }
    ~CoastBench() {
        Scene::Clear();
        Graphics::SetBackend(nullptr);
    }
    // Clearing the scene destroys the objects that root and scenicFixtures point to, so both are
    // made anew here. Pointers copied from them before a Reset must not be used after it.
    void Reset() {
        Scene::Clear();
        root = GameObject::Create("World")->transform();
        world.scenicFixtures = GameObject::Create("Scenic coast fixtures", root)->transform();
    }
    // Walks the tree below root depth first; a mesh on root itself is not counted, and one shared
    // by several filters counts once for each. The walk is a std::function because a plain lambda
    // could not call itself by name.
    int Vertices() const {
        int count = 0;
        std::function<void(Transform*)> walk = [&](Transform* t) {
            for (int i = 0; i < t->childCount(); ++i) {
                Transform* c = t->GetChild(i);
                if (auto* f = c->gameObject()->GetComponent<MeshFilter>(); f && f->sharedMesh)
                    count += f->sharedMesh->vertexCount();
                walk(c);
            }
        };
        walk(root);
        return count;
    }
};

// The build function must read the root from its argument on every call, since Reset replaces it
// between rounds. Counting has to come before the Reset, which removes what was built.
void Run(benchmark::State& state, const std::function<void(CoastBench&)>& build) {
    CoastBench bench;
    int vertices = 0;
    for (auto _ : state) {
        build(bench);
        state.PauseTiming();
        vertices = bench.Vertices();
        bench.Reset();
        state.ResumeTiming();
    }
    state.counters["vertices"] = vertices;
}

void BM_BuildWalk(benchmark::State& s) { Run(s, [](CoastBench& b) { CoastWalk(b.world, b.root).BuildWalk(); }); }
void BM_BuildShore(benchmark::State& s) { Run(s, [](CoastBench& b) { CoastWalk(b.world, b.root).BuildShore(); }); }
// The promenade build ends with the shop walk, so the figure covers both.
void BM_BuildPromenadeAndShopWalk(benchmark::State& s) {
    Run(s, [](CoastBench& b) { Promenade(b.world, b.root).BuildPromenade(0); });
}
void BM_BuildLookoutRackAndBuoys(benchmark::State& s) {
    // One Lookout serves all three steps, so the figure is their sum.
    Run(s, [](CoastBench& b) {
        Lookout lookout(b.world, b.root);
        lookout.BuildLookout();
        lookout.BuildPaddleRack();
        lookout.BuildSwimMarkers();
    });
}
void BM_BuildBridgeLamps(benchmark::State& s) {
    Run(s, [](CoastBench& b) { Lookout(b.world, b.root).BuildBridgeLamps(); });
}
void BM_BuildHarbourSets(benchmark::State& s) {
    // Static, so the courses are loaded once and outside the timing, and the lambda can use them
    // without a capture.
    static const std::vector<GwangalliCourse> courses = GwangalliCourse::LoadAll();
    // One round builds a stage for each of the two matching courses, with the flag true for 07-16
    // and false for 07-17. If neither were in the list, the round would build nothing and report 0
    // vertices.
    Run(s, [](CoastBench& b) {
        for (const auto& course : courses)
            if (course.Id() == "07-16" || course.Id() == "07-17")
                HarbourSets(b.world, b.root).BuildHarbourStage(course, course.Id() == "07-16");
    });
}

}  // namespace

BENCHMARK(BM_BuildWalk)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildShore)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildPromenadeAndShopWalk)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildLookoutRackAndBuoys)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildBridgeLamps)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildHarbourSets)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
