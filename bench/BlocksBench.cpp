#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

#include "city/ShopStreet.h"
#include "city/CityDistricts.h"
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
// a district course at every graphics tier, against the 250 budget; the
// Jongno courses' runs at every tier beside them.
namespace {

void UseEngine() {
    UseNullEngine({VESTREL_BENCH_BUILT_ASSETS, VESTREL_BENCH_ASSETS});
}

void BM_BuildCourseBlocks(benchmark::State& state) {
    UseEngine();
    GameObject* director = GameObject::Create("director");
    CoastalStreet world(director->transform(), CoastSurface(), &CityDistricts::Shared());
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

// The Busan courses the draw budget is checked on: the scenic course, then
// every coast round (the district ones); Jongno rounds have a city of their own.
std::vector<GwangalliCourse> BusanCourses() {
    std::vector<GwangalliCourse> out;
    for (GwangalliCourse& c : GwangalliCourse::LoadAll())
        if (!c.IsJongno()) out.push_back(std::move(c));
    return out;
}

// The run camera's framing every 20 m along one course at one tier, staged as
// the world's district shot is; the figures are the worst frame, where it
// stands, its shadow draws per cascade, and the mean, against the budget.
// With `bare`, also the worst of the same views without the district.
void RunAlongCourse(benchmark::State& state, const GwangalliCourse& course, GraphicsTier tier, bool bare,
                    const WorldShot& shot = WorldShots[1]) {
    QualitySettings::Reset();
    GraphicsQuality::Apply(tier, nullptr, nullptr, nullptr, nullptr, false);
    GameObject* root = GameObject::Create("director");
    CoastalStreet world(root->transform(), CoastSurface(), &CityDistricts::Shared());
    AddShotSun(root->transform());
    Camera* camera = AddShotCamera(root->transform());
    StageShot(world, course, shot, camera);
    CourseDraws draws;
    int worstBare = 0, worstDraws = -1;
    FrameStats worstFrame;
    for (auto _ : state) {
        worstBare = 0, worstDraws = -1;
        draws = DrawsAlongCourse(course, camera, [&](double) {
            const FrameStats& frame = Graphics::backend()->lastFrameStats();
            if (frame.drawCalls + frame.shadowCasterDraws > worstDraws)
                worstDraws = frame.drawCalls + frame.shadowCasterDraws, worstFrame = frame;
            if (!bare || !world.district) return;
            // The same view without the district: its own share of the frame.
            world.district->gameObject()->SetActive(false);
            worstBare = std::max(worstBare, FrameDraws());
            world.district->gameObject()->SetActive(true);
        });
    }
    state.counters["stations"] = draws.stations;
    state.counters["worst_draws"] = draws.worst;
    state.counters["worst_at_m"] = draws.worstAt;
    state.counters["worst_camera"] = worstFrame.drawCalls;
    for (size_t c = 0; c < worstFrame.cascadeShadowDraws.size() && c < size_t(QualitySettings::Current().shadowCascades); ++c)
        state.counters["worst_cascade" + std::to_string(c)] = worstFrame.cascadeShadowDraws[c];
    state.counters["mean_draws"] = draws.mean;
    state.counters["budget_share"] = draws.worst / 250.0;
    if (bare) state.counters["worst_without_district"] = worstBare;
    state.SetLabel((course.IsScenic() ? std::string("scenic ") : std::string()) + course.Id() + " tier " +
                   std::to_string(static_cast<int>(tier)));
    Scene::Clear();
    RenderSettings::Reset();
    QualitySettings::Reset();
    Graphics::SetBackend(nullptr);
}

// The district course of the world's district shot, with the district's share.
void BM_DistrictDrawsAlongCourse(benchmark::State& state) {
    UseEngine();
    for (const GwangalliCourse& c : BusanCourses())
        if (c.Id() == WorldShots[1].courseId)
            return RunAlongCourse(state, c, static_cast<GraphicsTier>(state.range(0)), true);
    state.SkipWithError("no district course");
}
BENCHMARK(BM_DistrictDrawsAlongCourse)->DenseRange(0, 3)->ArgName("tier")->Unit(benchmark::kMillisecond)->Iterations(1);

// Every Busan course (0 the scenic one) at every tier.
void BM_BusanDrawsAlongCourse(benchmark::State& state) {
    UseEngine();
    std::vector<GwangalliCourse> courses = BusanCourses();
    const auto index = static_cast<size_t>(state.range(0));
    if (index >= courses.size()) {
        state.SkipWithError("no such course");
        return;
    }
    RunAlongCourse(state, courses[index], static_cast<GraphicsTier>(state.range(1)), false);
}
BENCHMARK(BM_BusanDrawsAlongCourse)
    ->ArgsProduct({benchmark::CreateDenseRange(0, 7, 1), benchmark::CreateDenseRange(0, 3, 1)})
    ->ArgNames({"course", "tier"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// Every Jongno course at every tier, staged as the world's night shot: the
// budget holds for the whole game, not the coast alone.
void BM_JongnoDrawsAlongCourse(benchmark::State& state) {
    UseEngine();
    std::vector<GwangalliCourse> courses;
    for (GwangalliCourse& c : GwangalliCourse::LoadAll())
        if (c.IsJongno()) courses.push_back(std::move(c));
    const auto index = static_cast<size_t>(state.range(0));
    if (index >= courses.size()) {
        state.SkipWithError("no such course");
        return;
    }
    RunAlongCourse(state, courses[index], static_cast<GraphicsTier>(state.range(1)), false, WorldShots[2]);
}
BENCHMARK(BM_JongnoDrawsAlongCourse)
    ->ArgsProduct({benchmark::CreateDenseRange(0, 2, 1), benchmark::CreateDenseRange(0, 3, 1)})
    ->ArgNames({"course", "tier"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
