#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <thread>
#include <time.h>
#include <unistd.h>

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
#include "engine/render/MeshRenderer.h"
#include "engine/render/NullBackend.h"
#include "engine/render/RenderBackend.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderSystem.h"
#include "rules/GwangalliCourse.h"
#include "world/CoastalStreet.h"
#include "world/MillakBend.h"
#include "world/test/WorldShots.h"

using namespace vestrel;

// The world root side by side: the start-up build, the first show of a
// district and of a Jongno course, and the three fixed shots on the null
// backend with their draw calls (sky and shadows included).
namespace {

namespace fs = std::filesystem;

fs::path ProbeFolder() {
    // Flat probes of the right size, so the Busan courses stage in full even
    // before the generated ones are there.
    static fs::path folder = [] {
        fs::path dir = fs::temp_directory_path() / ("vestrel-bench-probes-" + std::to_string(::getpid()));
        fs::create_directories(dir / "Coast");
        for (const char* name : {"Promenade", "District"}) {
            std::ofstream out(dir / "Coast" / (std::string(name) + "Irradiance.bytes"), std::ios::binary);
            for (int k = 0; k < 27; ++k) {
                float f = k % 9 == 0 ? 0.8f : 0.02f;
                char bytes[4];
                std::memcpy(bytes, &f, 4);
                out.write(bytes, 4);
            }
        }
        return dir;
    }();
    return folder;
}

void UseEngine() {
    Resources::SetRoots({VESTREL_BENCH_ASSETS, VESTREL_BUILT_ASSETS, ProbeFolder()});
    Log::SetConsoleLevel(LogLevel::Error);
    MillakBend::EnsureAlignment();
    Graphics::SetBackend(std::make_unique<NullBackend>());
    Screen::SetSize(1170, 2532);
    RenderSettings::Reset();
}

std::shared_ptr<Material> Surface() {
    auto surface = std::make_shared<Material>(Shader::Find("lit"));
    surface->name = "Coast surface";
    return surface;
}

const GwangalliCourse& FirstCourse(const std::vector<GwangalliCourse>& all, bool jongno) {
    for (const GwangalliCourse& c : all)
        if (!c.IsScenic() && c.IsJongno() == jongno) return c;
    return GwangalliCourse::Scenic();
}

struct Census {
    int objects = 0, vertices = 0;
    std::set<const Mesh*> meshes;
    std::set<const Material*> materials;
    std::set<const Texture*> textures;
    void Walk(Transform* t) {
        ++objects;
        GameObject* go = t->gameObject();
        if (auto* filter = go->GetComponent<MeshFilter>(); filter && filter->sharedMesh)
            if (meshes.insert(filter->sharedMesh.get()).second) vertices += filter->sharedMesh->vertexCount();
        if (auto* r = go->GetComponent<MeshRenderer>())
            for (const auto& m : r->sharedMaterials())
                if (m && materials.insert(m.get()).second)
                    if (auto tex = m->mainTexture()) textures.insert(tex.get());
        for (int i = 0; i < t->childCount(); ++i) Walk(t->GetChild(i));
    }
};

void BM_StartUpWorld(benchmark::State& state) {
    UseEngine();
    auto surface = Surface();
    Census census;
    for (auto _ : state) {
        GameObject* root = GameObject::Create("director");
        CoastalStreet world(root->transform(), surface, &CityDistricts::Shared());
        state.PauseTiming();
        census = Census{};
        census.Walk(root->transform());
        Scene::Clear();
        RenderSettings::Reset();
        state.ResumeTiming();
    }
    state.counters["objects"] = census.objects;
    state.counters["meshes"] = static_cast<double>(census.meshes.size());
    state.counters["vertices"] = census.vertices;
    state.counters["materials"] = static_cast<double>(census.materials.size());
    state.counters["textures"] = static_cast<double>(census.textures.size());
    Graphics::SetBackend(nullptr);
}
BENCHMARK(BM_StartUpWorld)->Unit(benchmark::kMillisecond);

// The first show of a course of the kind, on a fresh world: the district
// (or Jongno district) build, its props and the markers and stage lights.
void BM_FirstShowCourse(benchmark::State& state) {
    UseEngine();
    auto surface = Surface();
    std::vector<GwangalliCourse> all = GwangalliCourse::LoadAll();
    const GwangalliCourse& course = FirstCourse(all, state.range(0) == 1);
    for (auto _ : state) {
        state.PauseTiming();
        GameObject* root = GameObject::Create("director");
        auto world = std::make_unique<CoastalStreet>(root->transform(), surface, &CityDistricts::Shared());
        state.ResumeTiming();
        world->ShowCourse(course, nullptr);
        state.PauseTiming();
        world.reset();
        Scene::Clear();
        RenderSettings::Reset();
        state.ResumeTiming();
    }
    state.SetLabel(course.Id());
    Graphics::SetBackend(nullptr);
}
BENCHMARK(BM_FirstShowCourse)->Arg(0)->Arg(1)->ArgName("jongno")->Unit(benchmark::kMillisecond);

// The switch to the first course of a kind on a fresh world, as the live game
// makes it: what the course needs built ahead, hidden, a slice of about
// AheadSliceSeconds in each 60 Hz frame (PrepareAhead), then the switch itself
// (ShowCourse). Reports the main thread's worst of those frames (without the
// frame's own work) and how many frames there were; the iteration's time is
// the whole switch, frames' rest included. BM_FirstShowCourse is the same
// switch made at once. jongno:0 is the first Busan district course.
void BM_DistrictSwitchAhead(benchmark::State& state) {
    UseEngine();
    auto surface = Surface();
    std::vector<GwangalliCourse> all = GwangalliCourse::LoadAll();
    const GwangalliCourse& course = FirstCourse(all, state.range(0) == 1);
    CoastalStreet::SetBuildsAhead(true);
    using Clock = std::chrono::steady_clock;
    // The main thread's own time too: on a busy machine the wall clock
    // counts other programs' turns.
    auto threadNow = [] {
        timespec ts{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
        return ts.tv_sec * 1e3 + ts.tv_nsec * 1e-6;
    };
    auto ms = [](Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); };
    double worstWall = 0, worstCpu = 0, switchWall = 0;
    int frames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        GameObject* root = GameObject::Create("director");
        auto world = std::make_unique<CoastalStreet>(root->transform(), surface, &CityDistricts::Shared());
        world->ShowCourse(GwangalliCourse::Scenic(), nullptr);
        state.ResumeTiming();
        frames = 0;
        auto frame = [&](auto&& work) {
            Clock::time_point t = Clock::now();
            double cpu = threadNow();
            work();
            worstCpu = std::max(worstCpu, threadNow() - cpu);
            double wall = ms(Clock::now() - t);
            worstWall = std::max(worstWall, wall);
            ++frames;
            // The rest of a 60 Hz frame, in which the texture worker goes on.
            std::this_thread::sleep_until(t + std::chrono::microseconds(16667));
            return wall;
        };
        while (world->PreparingAhead() || frames == 0) frame([&] { world->PrepareAhead(course); });
        switchWall = std::max(switchWall, frame([&] { world->ShowCourse(course, nullptr); }));
        state.PauseTiming();
        world.reset();
        Scene::Clear();
        RenderSettings::Reset();
        state.ResumeTiming();
    }
    CoastalStreet::SetBuildsAhead(false);
    state.counters["worst_frame_ms"] = worstWall;
    state.counters["worst_frame_cpu_ms"] = worstCpu;
    state.counters["switch_frame_ms"] = switchWall;
    state.counters["frames"] = frames;
    state.SetLabel(course.Id());
    Graphics::SetBackend(nullptr);
}
BENCHMARK(BM_DistrictSwitchAhead)->Arg(0)->Arg(1)->ArgName("jongno")->Iterations(2)->Unit(benchmark::kMillisecond);

// One frame of a fixed shot, the world staged once outside the timing.
void BM_Shot(benchmark::State& state) {
    UseEngine();
    QualitySettings::Reset();
    std::vector<GwangalliCourse> all = GwangalliCourse::LoadAll();
    const WorldShot& shot = WorldShots[state.range(0)];
    const GwangalliCourse* course = &GwangalliCourse::Scenic();
    for (const GwangalliCourse& c : all)
        if (c.Id() == shot.courseId) course = &c;
    GameObject* root = GameObject::Create("director");
    CoastalStreet world(root->transform(), Surface(), &CityDistricts::Shared());
    AddShotSun(root->transform());
    Camera* camera = AddShotCamera(root->transform());
    StageShot(world, *course, shot, camera);
    for (auto _ : state) RenderSystem::RenderFrame();
    const FrameStats& stats = Graphics::backend()->lastFrameStats();
    state.counters["draw_calls"] = stats.drawCalls;
    state.counters["shadow_draws"] = stats.shadowCasterDraws;
    state.counters["all_draws"] = stats.drawCalls + stats.shadowCasterDraws;
    state.counters["triangles"] = stats.triangles;
    state.SetLabel(shot.name);
    Scene::Clear();
    RenderSettings::Reset();
    Graphics::SetBackend(nullptr);
}
BENCHMARK(BM_Shot)->DenseRange(0, 2)->ArgName("shot")->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
