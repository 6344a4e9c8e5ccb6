/*
 * Times the per-frame secondary motion of three avatars, the set-up of that motion on one avatar,
 * and the engine's spring chains without any model. Mount does the shared preparation: it reads a
 * model file, loads it, hangs it under a new rig and binds the motion to both. Loading stays
 * outside the timed loops. The frame benchmark also runs a warm-up first, then tracks allocations
 * through a global byte counter.
 */
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "avatars/SecondaryMotion.h"
#include "bench/AllocationCount.h"
#include "engine/core/FileUtil.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/model/Animator.h"
#include "engine/model/SpringBone.h"
#include "engine/model/VrmAvatarLoader.h"
#include "engine/model/VrmInstance.h"

using namespace vestrel;

// Secondary motion of three stand-in idols on their rigs, per frame: the
// hair sway of a mirrored pose and the late-update cloth, bust and glutes.
namespace {

const char* const Idols[] = {"Mina", "J", "Snow"};

std::vector<std::uint8_t> IdolBytes(const char* name) {
    auto bytes = FileUtil::ReadBytes(std::filesystem::path(VESTREL_MODEL_ASSETS) / "ExternalPerformers" /
                                     (std::string("WKVad_") + name + ".glb"));
    // A file that can't be read gives an empty vector, which Mount turns into its error message.
    return bytes ? *bytes : std::vector<std::uint8_t>{};
}

// Destroying rig also removes model, which Mount makes its child; the pointers own nothing
// themselves.
struct Mounted {
    GameObject* rig = nullptr;
    GameObject* model = nullptr;
    SecondaryMotion motion;
};

// Returns false if the file is missing, the load fails or the model has no humanoid. The motion is
// bound only on success, so don't use m.motion after a false result.
bool Mount(Mounted& m, const char* name, std::string& error) {
    auto bytes = IdolBytes(name);
    if (bytes.empty()) {
        error = "no stand-in idol: build idol_assets";
        return false;
    }
    VrmInstance* vrm = VrmAvatarLoader::Load(bytes, name, nullptr, &error);
    if (!vrm || !vrm->humanoid) return false;
    m.rig = GameObject::Create(std::string("Rig_") + name);
    m.model = vrm->Root();
    // Parenting comes before Setup so that the motion is bound with the model already in place
    // under its rig.
    m.model->transform()->SetParent(m.rig->transform(), false);
    m.motion.Setup(m.model->transform(), m.rig->transform(), SecondaryMotionBones::FromAnimator(*vrm->humanoid),
                   0.37f, false);
    return true;
}

void BM_SecondaryMotionThreeIdols(benchmark::State& state) {
    Scene::Clear();
    std::vector<Mounted> idols(3);
    std::string error;
    for (int i = 0; i < 3; ++i)
        if (!Mount(idols[static_cast<size_t>(i)], Idols[i], error)) {
            // Leaves before the timed loop, so the benchmark shows up as skipped with the reason.
            state.SkipWithError(error.c_str());
            return;
        }
    // Counts the bones being simulated, to give the time per frame a scale.
    size_t records = 0;
    for (const Mounted& m : idols)
        records += m.motion.hairBones.size() + m.motion.skirtBones.size() + m.motion.ribbonBones.size() +
                   m.motion.bustBones.size() + m.motion.gluteBones.size();
    float t = 0;
    // Used by both the warm-up and the timed loop, so the motion carries on without a jump between
    // them. Time advances by a fixed 1/30 s, whatever the real frame takes, which keeps the
    // movement the same on any machine.
    auto frame = [&] {
        t += 1.0f / 30;
        SecondaryFrame f;
        f.deltaTime = 1.0f / 30;
        f.unscaledTime = t;
        for (size_t i = 0; i < idols.size(); ++i) {
            // A runner's forward motion with a bob and a weave.
            Transform* rig = idols[i].rig->transform();
            // The rigs run side by side, 1 unit apart, at 5 units per second, or about 0.17 per
            // frame. The sines keep the springs from settling into a steady state.
            rig->SetPosition({static_cast<float>(i) + 0.05f * std::sin(9 * t), 0.04f * std::sin(13 * t), 5 * t});
            // SyncPose comes before LateUpdate in each frame, and both get the same frame data.
            idols[i].motion.SyncPose(rig, f, 0.03f * std::sin(13 * t));
            idols[i].motion.LateUpdate(rig, f);
        }
    };
    for (int i = 0; i < 30; ++i) frame();  // warm-up
    // Read after the warm-up, so that first-use allocations are left out of the figure: 6,000
    // bytes over 100 iterations report 60.
    const long long before = bench::allocatedBytes.load();
    for (auto _ : state) frame();
    state.counters["alloc_bytes_per_frame"] =
        static_cast<double>(bench::allocatedBytes.load() - before) / static_cast<double>(state.iterations());
    state.counters["records"] = static_cast<double>(records);
    state.SetLabel("us per frame, three idols");
    for (Mounted& m : idols) GameObject::DestroyImmediate(m.rig);
}
BENCHMARK(BM_SecondaryMotionThreeIdols)->Unit(benchmark::kMicrosecond);

void BM_SecondaryMotionSetup(benchmark::State& state) {
    Scene::Clear();
    Mounted m;
    std::string error;
    if (!Mount(m, "Mina", error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    const Animator& a = *m.model->GetComponentInChildren<Animator>(true);
    // Binds the same motion to the same rig again on every pass. The bone lookup in FromAnimator
    // is part of the time; reading and loading the model are not.
    for (auto _ : state)
        m.motion.Setup(m.model->transform(), m.rig->transform(), SecondaryMotionBones::FromAnimator(a), 0, false);
    state.SetLabel("ms per binding, with the thigh profile");
    GameObject::DestroyImmediate(m.rig);
}
BENCHMARK(BM_SecondaryMotionSetup)->Unit(benchmark::kMillisecond);

// The engine's spring chains alone: 24 pivots at a fixed 60 Hz.
void BM_SpringManager(benchmark::State& state) {
    Scene::Clear();
    GameObject* root = GameObject::Create("Groom");
    SpringManager manager;
    for (int i = 0; i < 24; ++i) {
        SpringBone b;
        b.pivot = GameObject::Create("Pivot", root->transform())->transform();
        b.tipLocal = {0, -0.26f, -0.05f};
        b.stiffness = 0.09f;
        b.drag = 0.56f;
        b.springForce = {0, -0.0018f, -0.0008f};
        b.limitY = b.limitZ = true;
        b.minY = -8, b.maxY = 8, b.minZ = -7, b.maxZ = 9;
        // The list receives a copy, so every setting must be made before this line.
        manager.bones.push_back(b);
    }
    // Runs once the list is complete and before the first Update.
    manager.Initialize();
    float t = 0;
    for (auto _ : state) {
        t += 1.0f / 30;
        // Moving the root drags all 24 pivots along, so the springs have something to react to in
        // each iteration.
        root->transform()->SetPosition({0.1f * std::sin(7 * t), 0, 5 * t});
        benchmark::DoNotOptimize(manager.Update(1.0f / 30));
    }
    state.SetLabel("us per frame, 24 pivots");
    GameObject::DestroyImmediate(root);
}
BENCHMARK(BM_SpringManager)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
