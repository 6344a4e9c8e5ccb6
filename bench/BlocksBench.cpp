#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

#include "city/ShopStreet.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/QualitySettings.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "engine/core/Screen.h"
#include "engine/core/Transform.h"
#include "engine/render/Graphics.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/NullBackend.h"
#include "engine/render/RenderBackend.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderSystem.h"
#include "rules/GraphicsQuality.h"
#include "rules/GwangalliCourse.h"
#include "world/CoastalStreet.h"
#include "world/MillakBend.h"
#include "world/test/WorldShots.h"
#include "bench/BenchWorld.h"

using namespace vestrel;

// The Busan course district: its one-off build when the first district
// course is shown, and the draw calls (shadow draws included) of a run along
// a district course at every graphics tier, against the 250 budget.
namespace {

void UseEngine() {
    UseNullEngine({VESTREL_BENCH_BUILT_ASSETS, VESTREL_BENCH_ASSETS});
}

void BM_BuildCourseBlocks(benchmark::State& state) {
    UseEngine();
    GameObject* director = GameObject::Create("director");
    CoastalStreet world(director->transform(), CoastSurface());
    int objects = 0, meshes = 0, vertices = 0;
    for (auto _ : state) {
        GameObject* district = GameObject::Create("Gwangalli district (bench)", director->transform());
        CoastalStreet::ShopStreet(world, district->transform()).BuildCourseBlocks();
        state.PauseTiming();
        objects = meshes = vertices = 0;
        for (auto* f : district->GetComponentsInChildren<MeshFilter>()) {
            ++meshes;
            if (f->sharedMesh) vertices += f->sharedMesh->vertexCount();
        }
        objects = static_cast<int>(district->GetComponentsInChildren<Transform>().size());
        GameObject::DestroyImmediate(district);
        state.ResumeTiming();
    }
    state.counters["objects"] = objects;
    state.counters["meshes"] = meshes;
    state.counters["vertices"] = vertices;
    Scene::Clear();
    Graphics::SetBackend(nullptr);
}
BENCHMARK(BM_BuildCourseBlocks)->Unit(benchmark::kMillisecond);

// The run camera's framing every 20 m along the district course of the
// world's district shot; the figures are the worst, where it stands, and
// the mean, with the tier's shadow distance and cascades.
void BM_DistrictDrawsAlongCourse(benchmark::State& state) {
    UseEngine();
    const auto tier = static_cast<GraphicsTier>(state.range(0));
    QualitySettings::Reset();
    GraphicsQuality::Apply(tier, nullptr, nullptr, nullptr, nullptr, false);
    std::vector<GwangalliCourse> all = GwangalliCourse::LoadAll();
    const WorldShot& shot = WorldShots[1];
    const GwangalliCourse* course = nullptr;
    for (const GwangalliCourse& c : all)
        if (c.Id() == shot.courseId) course = &c;
    if (!course) {
        state.SkipWithError("no district course");
        return;
    }
    GameObject* root = GameObject::Create("director");
    CoastalStreet world(root->transform(), CoastSurface());
    AddShotSun(root->transform());
    Camera* camera = AddShotCamera(root->transform());
    StageShot(world, *course, shot, camera);
    CourseDraws draws;
    int worstBare = 0;
    for (auto _ : state) {
        worstBare = 0;
        draws = DrawsAlongCourse(*course, camera, [&](double) {
            // The same view without the district: its own share of the frame.
            world.district->gameObject()->SetActive(false);
            worstBare = std::max(worstBare, FrameDraws());
            world.district->gameObject()->SetActive(true);
        });
    }
    state.counters["stations"] = draws.stations;
    state.counters["worst_draws"] = draws.worst;
    state.counters["worst_at_m"] = draws.worstAt;
    state.counters["mean_draws"] = draws.mean;
    state.counters["budget_share"] = draws.worst / 250.0;
    state.counters["worst_without_district"] = worstBare;
    state.SetLabel(std::string(course->Id()) + " tier " + std::to_string(state.range(0)));
    Scene::Clear();
    RenderSettings::Reset();
    QualitySettings::Reset();
    Graphics::SetBackend(nullptr);
}
BENCHMARK(BM_DistrictDrawsAlongCourse)->DenseRange(0, 3)->ArgName("tier")->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
