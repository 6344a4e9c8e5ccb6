/*
 * Measures three costs on the null backend: building the Jongno district, the warp by itself, and
 * the draw calls seen from stations along a course. Each benchmark calls UseEngine before it
 * builds anything. The build and warp loops make fresh input for every iteration with the timer
 * paused, since both change what they are given. The draw benchmark keeps one world and reports
 * counts, so its time matters less than its counters.
 */
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

#include "city/CityDistricts.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/QualitySettings.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "engine/core/Screen.h"
#include "engine/render/Graphics.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/NullBackend.h"
#include "engine/render/RenderBackend.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderSystem.h"
#include "rules/GwangalliCourse.h"
#include "rules/JongnoAlignment.h"
#include "world/CoastalStreet.h"
#include "world/MillakBend.h"
#include "world/PromenadeMesh.h"
#include "world/test/WorldShots.h"
#include "bench/BenchWorld.h"

using namespace vestrel;

// The Jongno district: its one-off build (and the warp's share of it), its
// size, and the draw calls of a run along a Jongno course.
namespace {

// The survey is made ready here, ahead of the loops, so its cost doesn't land in the first timed
// build or warp.
void UseEngine() {
    UseNullEngine({VESTREL_BENCH_ASSETS});
    JongnoAlignment::EnsureSurvey();
}

// Walk adds to the totals and never clears them, so every count needs a fresh Census. The starting
// transform counts too: a root with two leaf children gives 3 objects. A mesh shared by several
// filters is counted once for each.
struct Census {
    int objects = 0, meshes = 0, vertices = 0, largest = 0;
    void Walk(Transform* t) {
        ++objects;
        if (auto* filter = t->gameObject()->GetComponent<MeshFilter>(); filter && filter->sharedMesh) {
            ++meshes;
            vertices += filter->sharedMesh->vertexCount();
            largest = std::max(largest, filter->sharedMesh->vertexCount());
        }
        for (int i = 0; i < t->childCount(); ++i) Walk(t->GetChild(i));
    }
};

void BM_BuildJongnoDistrict(benchmark::State& state) {
    UseEngine();
    auto surface = CoastSurface();
    Census census;
    for (auto _ : state) {
        // The street's constructor stays outside the timing; only BuildJongnoDistrict is measured.
        state.PauseTiming();
        GameObject* root = GameObject::Create("director");
        auto world = std::make_unique<CoastalStreet>(root->transform(), surface, &CityDistricts::Shared());
        state.ResumeTiming();
        world->BuildJongnoDistrict();
        state.PauseTiming();
        census = Census{};
        census.Walk(world->jongnoDistrict);
        // The street hangs on a transform of this scene, so it is destroyed before the scene is
        // cleared.
        world.reset();
        Scene::Clear();
        RenderSettings::Reset();
        state.ResumeTiming();
    }
    // These sizes come from the last iteration alone, not a sum or a mean.
    state.counters["objects"] = census.objects;
    state.counters["meshes"] = census.meshes;
    state.counters["vertices"] = census.vertices;
    state.counters["largest_mesh"] = census.largest;
    Graphics::SetBackend(nullptr);
}
BENCHMARK(BM_BuildJongnoDistrict)->Unit(benchmark::kMillisecond);

// The warp alone on the district's largest flat piece, the 159 m x 300 m
// asphalt, and on the 280 m stream walls: the bulk of its cost at build time.
void BM_WarpGroundAndWalls(benchmark::State& state) {
    UseEngine();
    int points = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Warp works on the mesh's own arrays, so reusing the mesh would warp points that had
        // already been moved.
        PromenadeMesh mesh(nullptr);
        WorldFactories::LevelPatch(mesh, -7, 152, -34, 266, -0.012f, 4);
        mesh.Board(-7.3f, -0.55f, 110, 1, 1.35f, 280, 0.02f);
        mesh.Board(-18.2f, -0.55f, 110, 1.4f, 1.45f, 280, 0.02f);
        state.ResumeTiming();
        JongnoAlignment::Warp(mesh.vertices, mesh.normals, mesh.uv, mesh.indices);
        points = static_cast<int>(mesh.vertices.size());
    }
    state.counters["points"] = points;
    Graphics::SetBackend(nullptr);
}
BENCHMARK(BM_WarpGroundAndWalls)->Unit(benchmark::kMillisecond);

// Draw calls, shadow draws included, with the shot camera every 20 m along
// a Jongno course; the figures are the worst and the mean.
void BM_DrawsAlongCourse(benchmark::State& state) {
    UseEngine();
    QualitySettings::Reset();
    std::vector<GwangalliCourse> all = GwangalliCourse::LoadAll();
    const GwangalliCourse* course = nullptr;
    int index = 0;
    // The index moves on only at Jongno courses, because the && stops early at the others:
    // argument 1 picks the second Jongno course, wherever it stands in the list. The pointer
    // refers into `all`, which must stay alive and unchanged.
    for (const GwangalliCourse& c : all)
        if (c.IsJongno() && index++ == state.range(0)) course = &c;
    if (!course) {
        state.SkipWithError("no such Jongno course");
        return;
    }
    GameObject* root = GameObject::Create("director");
    CoastalStreet world(root->transform(), CoastSurface(), &CityDistricts::Shared());
    AddShotSun(root->transform());
    Camera* camera = AddShotCamera(root->transform());
    StageShot(world, *course, WorldShots[2], camera);
    CourseDraws draws;
    for (auto _ : state) draws = DrawsAlongCourse(*course, camera);
    state.counters["stations"] = draws.stations;
    state.counters["worst_draws"] = draws.worst;
    state.counters["worst_at_m"] = draws.worstAt;
    state.counters["mean_draws"] = draws.mean;
    state.SetLabel(course->Id());
    Scene::Clear();
    RenderSettings::Reset();
    Graphics::SetBackend(nullptr);
}
// DenseRange includes both ends, so courses 0, 1 and 2 run. One iteration is enough, as the result
// is a count.
BENCHMARK(BM_DrawsAlongCourse)->DenseRange(0, 2)->ArgName("course")->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
