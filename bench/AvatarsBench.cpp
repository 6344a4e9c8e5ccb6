/*
 * Measures what avatars cost: loading one, drawing three with CPU or GPU skinning, and mirroring a
 * run pose onto three. The skinning benchmarks share Stage, which builds the scene and moves the
 * bones, and Frames, which times posing plus rendering; NullFrames and GlesFrames differ in the
 * backend they install around them. The backend, scene, resource roots and hooks are global, so
 * each benchmark that changes them puts them back before it returns. RatioReporter picks the four
 * skinning results out of the normal output and prints CPU against GPU at the end.
 */
#include <benchmark/benchmark.h>

#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "avatars/HumanoidMotionMirror.h"
#include "avatars/VrmIdolLoader.h"
#include "bench/AllocationCount.h"
#include "engine/core/FileUtil.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/QualitySettings.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "engine/core/Screen.h"
#include "engine/core/Transform.h"
#include "engine/model/Animator.h"
#include "engine/model/VrmAvatarLoader.h"
#include "engine/model/VrmInstance.h"
#include "engine/render/Camera.h"
#include "engine/render/GlesBackend.h"
#include "engine/render/Graphics.h"
#include "engine/render/HeadlessGlContext.h"
#include "engine/render/Light.h"
#include "engine/render/NullBackend.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/core/Time.h"
#include "performers/PerformerMotion.h"
#include "performers/RunnerView.h"

using namespace vestrel;

// Loading one stand-in idol (about 110 bones, seven skinned meshes, shapes
// and textures), and three idols on stage skinned every frame on the CPU or
// on the GPU (a bone palette of 100 to 150 bones each).
namespace {

// Shared by the headless GL context and the Screen size set in main, so both describe the same
// target.
constexpr int Width = 256, Height = 256;

// Gives an empty vector when the file cannot be read, which BM_LoadIdol turns into a skipped
// benchmark.
std::vector<std::uint8_t> IdolBytes(const char* name) {
    auto bytes = FileUtil::ReadBytes(std::filesystem::path(VESTREL_MODEL_ASSETS) / "ExternalPerformers" /
                                     (std::string("WKVad_") + name + ".glb"));
    return bytes ? *bytes : std::vector<std::uint8_t>{};
}

void BM_LoadIdol(benchmark::State& state) {
    auto bytes = IdolBytes("Mina");
    if (bytes.empty()) state.SkipWithError("no stand-in idol: build idol_assets");
    std::string error;
    for (auto _ : state) {
        // The destroy below is inside the timed loop too, so the figure covers a load and its
        // teardown, and idols do not pile up between iterations.
        VrmInstance* vrm = VrmAvatarLoader::Load(bytes, "Mina", nullptr, &error);
        if (!vrm) state.SkipWithError(error.c_str());
        else GameObject::DestroyImmediate(vrm->Root());
    }
    state.SetLabel("ms per idol");
}
BENCHMARK(BM_LoadIdol)->Unit(benchmark::kMillisecond);

// The pointers here belong to the scene, not to Stage, so they must not be used after
// Scene::Clear.
struct Stage {
    std::vector<VrmInstance*> idols;
    std::vector<SkinnedMeshRenderer*> skins;
    float t = 0;

    // Returns false at the first idol that fails to load, leaving the scene partly built; both
    // callers clear it afterwards.
    bool Build(bool gpu) {
        Scene::Clear();
        RenderSettings::Reset();
        QualitySettings::Reset();
        GameObject* cam = GameObject::Create("Camera");
        cam->transform()->SetPosition({0, 1.1f, -3.2f});
        auto* camera = cam->AddComponent<Camera>();
        camera->clearFlags = CameraClearFlags::SolidColor;
        GameObject::Create("Sun")->AddComponent<Light>();
        const char* names[] = {"Mina", "Harin", "Snow"};
        for (int i = 0; i < 3; ++i) {
            std::string error;
            VrmInstance* vrm = VrmAvatarLoader::Load(IdolBytes(names[i]), names[i], nullptr, &error);
            if (!vrm) return false;
            // Places the idols at x = -0.8, 0 and 0.8, so the three stand side by side before the
            // camera.
            vrm->Root()->transform()->SetPosition({(i - 1) * 0.8f, 0, 0});
            VrmIdolLoader::ApplyIdolIdlePose(vrm);
            for (auto* r : vrm->Root()->GetComponentsInChildren<SkinnedMeshRenderer>(true)) {
                // This is a request: a renderer may still skin on the CPU, which is why GlesFrames
                // asks UsesGpuSkinning after the frames have run.
                r->gpuSkinning = gpu;
                skins.push_back(r);
            }
            idols.push_back(vrm);
        }
        return true;
    }
    // A sway of the trunk and arms, so every frame's palette is new.
    void Pose() {
        // Time moves by a fixed step, not by the clock, so the sequence of poses is the same
        // however fast the machine is.
        t += 1.0f / 60;
        for (VrmInstance* v : idols)
            for (HumanBone b : {HumanBone::Spine, HumanBone::LeftUpperArm, HumanBone::RightUpperArm, HumanBone::Head})
                v->humanoid->GetBoneTransform(b)->SetLocalRotation(Quaternion::Euler(0, 10 * std::sin(t * 3), 8 * std::sin(t * 2)));
    }
};

// Expects a built stage and an installed backend. One frame runs before the timed loop so that
// first-use work does not count.
void Frames(benchmark::State& state, Stage& stage, bool gles) {
    stage.Pose();
    RenderSystem::RenderFrame();  // shaders compile, meshes upload
    if (gles) glFinish();
    for (auto _ : state) {
        stage.Pose();
        RenderSystem::RenderFrame();
        // GL only queues commands. Waiting for them to finish charges the GPU's work to the frame
        // that caused it.
        if (gles) glFinish();
    }
    state.SetLabel("us per frame, three idols");
}

// The CPU's share alone: the null backend draws nothing, so the frame is the
// pipeline plus the skinning (CPU) or the bone palettes and the blend shapes
// still applied on the CPU (GPU).
void NullFrames(benchmark::State& state, bool gpu) {
    Graphics::SetBackend(std::make_unique<NullBackend>());
    Stage stage;
    if (!stage.Build(gpu)) state.SkipWithError("no stand-in idols");
    else Frames(state, stage, false);
    // The scene goes before the backend, so its objects are destroyed while the backend they drew
    // with is still installed.
    Scene::Clear();
    Graphics::SetBackend(nullptr);
}
void BM_ThreeIdols_CpuSkinning_Null(benchmark::State& state) { NullFrames(state, false); }
void BM_ThreeIdols_GpuSkinning_Null(benchmark::State& state) { NullFrames(state, true); }

void GlesFrames(benchmark::State& state, bool gpu) {
    // Declared first so that it outlives the backend: the context is destroyed when the function
    // returns, after SetBackend(nullptr).
    HeadlessGlContext context(Width, Height);
    std::unique_ptr<GlesBackend> backend = context.ok() ? GlesBackend::Create() : nullptr;
    if (!backend) {
        state.SkipWithError(("no GLES 3 context: " + context.error()).c_str());
        for (auto _ : state) {}
        return;
    }
    Graphics::SetBackend(std::move(backend));
    Stage stage;
    if (!stage.Build(gpu)) state.SkipWithError("no stand-in idols");
    else Frames(state, stage, true);
    // Without this check a silent fallback would be reported as a GPU result. It must stay before
    // Scene::Clear, which destroys the renderers it reads.
    if (gpu)
        for (auto* r : stage.skins)
            if (!r->UsesGpuSkinning()) state.SkipWithError("a mesh fell back to the CPU");
    Scene::Clear();
    Graphics::SetBackend(nullptr);
}

void BM_ThreeIdols_CpuSkinning_Gles(benchmark::State& state) { GlesFrames(state, false); }
void BM_ThreeIdols_GpuSkinning_Gles(benchmark::State& state) { GlesFrames(state, true); }

// Wall time is reported because waiting in glFinish may use little CPU time; the null variants use
// it too, so the rows compare like with like.
BENCHMARK(BM_ThreeIdols_CpuSkinning_Null)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_ThreeIdols_GpuSkinning_Null)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_ThreeIdols_CpuSkinning_Gles)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_ThreeIdols_GpuSkinning_Gles)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The mirror alone for the three built-in idols: each performer's run pose is
// sampled once outside the timing (its own cost belongs to the performers'
// bench), then the three mirrored poses are timed, with the bytes they allocate.
void BM_MirrorThreeIdols(benchmark::State& state) {
    Graphics::SetBackend(std::make_unique<NullBackend>());
    Scene::Clear();
    Resources::SetRoots({VESTREL_MODEL_ASSETS, VESTREL_BENCH_ASSETS});
    // The hooks go in before the views are built. A view without a humanoid adds no mirror, and
    // the count of three below catches that.
    HumanoidMotionMirror::InstallHooks();
    GameObject* world = GameObject::Create("world");
    std::vector<std::unique_ptr<RunnerView>> views;
    std::vector<HumanoidMotionMirror*> mirrors;
    for (int i = 0; i < 3; ++i) {
        views.push_back(std::make_unique<RunnerView>(world->transform(), i));
        if (HumanoidMotionMirror* m = views.back()->Humanoid()) mirrors.push_back(m);
    }
    if (mirrors.size() != 3) state.SkipWithError("the idol models did not mount: build idol_assets and performer_assets");
    // The run pose, its own channels, but no mirror while it samples.
    PerformerMotion::SyncPoseHook = nullptr;
    // Each pose advances 0.2 along the course in 1/60 s, a speed of 12 per second; after the 30
    // warm-up poses d is about 16.
    float d = 10;
    auto pose = [&] {
        d += 0.2f;
        Time::BeginFrame(1.0 / 60);
        for (auto& v : views) v->Performer()->Sample(d, true);
    };
    // Warm-up rounds, so that buffers grown on first use are not counted in the bytes per frame.
    for (int i = 0; i < 30; ++i) {
        pose();
        for (HumanoidMotionMirror* m : mirrors) m->SyncPose();
    }
    long long bytes = 0;
    for (auto _ : state) {
        pose();
        // The counter covers the whole program and only grows, so the difference around the loop
        // gives the bytes requested by the syncs. Sampling has already finished by then.
        long long before = bench::allocatedBytes.load();
        auto t0 = std::chrono::steady_clock::now();
        for (HumanoidMotionMirror* m : mirrors) m->SyncPose();
        auto t1 = std::chrono::steady_clock::now();
        bytes += bench::allocatedBytes.load() - before;
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    }
    // The lower bound of 1 avoids dividing by zero when the benchmark was skipped and no iteration
    // ran.
    state.counters["bytes_alloc_per_frame"] = static_cast<double>(bytes) / static_cast<double>(std::max<long long>(1, state.iterations()));
    state.SetLabel("us per frame, three idols mirrored");
    // The views hang under the world object, so they are released before the scene is cleared.
    views.clear();
    Scene::Clear();
    HumanoidMotionMirror::InstallHooks();
    // These static hooks would outlive the benchmark, so they are emptied, and the resource roots
    // return to what main set.
    PerformerMotion::SyncPoseHook = nullptr;
    PerformerMotion::RefitIdleDrapeHook = nullptr;
    RunnerView::MountHumanoidHook = nullptr;
    Resources::SetRoots({VESTREL_BENCH_ASSETS});
    Graphics::SetBackend(nullptr);
}
// Manual time makes the library use the value passed to SetIterationTime, leaving out the sampling
// in each iteration.
BENCHMARK(BM_MirrorThreeIdols)->Unit(benchmark::kMicrosecond)->UseManualTime();

// Remembers results as they are reported, prints them as usual, and adds the ratios once all
// benchmarks are done.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    RatioReporter() : ConsoleReporter(OO_Tabular) {}
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& r : runs) {
            // With repetitions, the medians speak for the runs.
            if (r.error_occurred || (r.run_type == Run::RT_Aggregate && r.aggregate_name != "median")) continue;
            // Matches the function name alone, since UseRealTime adds a suffix to the full name. A
            // later row overwrites an earlier one, so the median, which comes after its
            // repetitions, wins.
            if (r.run_name.function_name == "BM_ThreeIdols_CpuSkinning_Null") cpuNull = r.GetAdjustedRealTime();
            if (r.run_name.function_name == "BM_ThreeIdols_GpuSkinning_Null") gpuNull = r.GetAdjustedRealTime();
            if (r.run_name.function_name == "BM_ThreeIdols_CpuSkinning_Gles") cpu = r.GetAdjustedRealTime();
            if (r.run_name.function_name == "BM_ThreeIdols_GpuSkinning_Gles") gpu = r.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        // Zero means that no result arrived, because the benchmark was filtered out or skipped. A
        // ratio above 1 favours the GPU: 300 us against 100 us prints 3.00 x.
        if (cpuNull > 0 && gpuNull > 0)
            std::printf("Three idols, CPU time of a frame: CPU skinning %.0f us, GPU skinning %.0f us (%.2f x)\n", cpuNull, gpuNull,
                        cpuNull / gpuNull);
        if (cpu > 0 && gpu > 0)
            std::printf("Three idols on GLES 3: CPU skinning %.0f us, GPU skinning %.0f us per frame (%.2f x)\n", cpu, gpu, cpu / gpu);
    }

private:
    double cpuNull = 0, gpuNull = 0, cpu = 0, gpu = 0;
};

}  // namespace

int main(int argc, char** argv) {
    // The default roots, which the mirror benchmark replaces for its own run and then restores.
    Resources::SetRoots({VESTREL_BENCH_ASSETS});
    Screen::SetSize(Width, Height);
    Log::SetConsoleLevel(LogLevel::Error);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
