/*
 * Times the mesh repairs applied to an avatar when it is bound. BM_ColdBind loads the model anew
 * in each iteration and runs the hair, skirt and crease steps itself, so that each gets its own
 * figure. BM_WarmBind loads once, repairs one copy to fill the caches, then times BindRepairs::Run
 * on further copies. Both keep loading, copying and destroying outside the timed part by pausing
 * the timer.
 */
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "avatars/BindRepairs.h"
#include "avatars/HairSkinSanitizer.h"
#include "avatars/HipCreaseCorrective.h"
#include "avatars/SkirtSkinTransfer.h"
#include "engine/core/FileUtil.h"
#include "engine/core/GameObject.h"
#include "engine/core/Instantiate.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/model/Animator.h"
#include "engine/model/HumanBone.h"
#include "engine/model/VrmAvatarLoader.h"
#include "engine/model/VrmInstance.h"

using namespace vestrel;

// The mesh repairs of one stand-in idol at bind: cold (fresh source meshes,
// every repair builds; the load is not timed) with each repair's share in
// milliseconds, and warm (a second copy of a model already repaired, served
// from the caches).
namespace {

// The benchmark argument is the index into this list, so a new entry also needs an Arg on both
// registrations.
const char* const Idols[] = {"Mina", "Harin"};  // a spring skirt with a slit; a body-hung skirt under a blouse

// A file that cannot be read gives an empty vector, which both benchmarks report as a skip.
std::vector<std::uint8_t> IdolBytes(const char* name) {
    auto bytes = FileUtil::ReadBytes(std::filesystem::path(VESTREL_MODEL_ASSETS) / "ExternalPerformers" /
                                     (std::string("WKVad_") + name + ".glb"));
    return bytes ? *bytes : std::vector<std::uint8_t>{};
}

// Collects the leg bones in the field order of Skeleton. The transforms belong to this one model,
// so each copy needs its own call. The model must contain an Animator, as the result is
// dereferenced.
BindRepairs::Skeleton Humanoid(GameObject* model) {
    const Animator& a = *model->GetComponentInChildren<Animator>(true);
    return {a.GetBoneTransform(HumanBone::Hips), a.GetBoneTransform(HumanBone::LeftUpperLeg),
            a.GetBoneTransform(HumanBone::LeftLowerLeg), a.GetBoneTransform(HumanBone::RightUpperLeg),
            a.GetBoneTransform(HumanBone::RightLowerLeg)};
}

double Ms(std::chrono::steady_clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

void BM_ColdBind(benchmark::State& state) {
    const char* name = Idols[state.range(0)];
    auto bytes = IdolBytes(name);
    if (bytes.empty()) {
        state.SkipWithError("no stand-in idol: build idol_assets");
        return;
    }
    // Sums over the iterations, in milliseconds; the counters divide them at the end.
    double hair = 0, skirt = 0, crease = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::string error;
        // A fresh load gives new source meshes. Reusing one model would let later iterations find
        // finished repairs in the caches and stop being cold.
        VrmInstance* vrm = VrmAvatarLoader::Load(bytes, name, nullptr, &error);
        if (!vrm) {
            state.SkipWithError(error.c_str());
            break;
        }
        Transform* root = vrm->Root()->transform();
        BindRepairs::Skeleton s = Humanoid(vrm->Root());
        // Made anew for each model, so no binding carries over from the previous iteration.
        HipCreaseCorrective corrective;
        state.ResumeTiming();
        // The steps BindRepairs::Run takes, timed one by one.
        auto t0 = std::chrono::steady_clock::now();
        // The order matters for the comparison with BindRepairs::Run: each step works on the
        // meshes the previous one left. DoNotOptimize keeps the results from being discarded as
        // unused.
        benchmark::DoNotOptimize(HairSkinSanitizer::Apply(root));
        auto t1 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(SkirtSkinTransfer::Apply(root, s.hips, false));
        auto t2 = std::chrono::steady_clock::now();
        corrective.Bind(root, s.hips, s.leftUpperLeg, s.leftLowerLeg, s.rightUpperLeg, s.rightLowerLeg, {0, 0, 1}, false);
        auto t3 = std::chrono::steady_clock::now();
        state.PauseTiming();
        // Neighbouring steps share a time stamp, so the three shares add up to the whole span from
        // t0 to t3.
        hair += Ms(t1 - t0);
        skirt += Ms(t2 - t1);
        crease += Ms(t3 - t2);
        GameObject::DestroyImmediate(vrm->Root());
        state.ResumeTiming();
    }
    // kAvgIterations divides by the iteration count: a sum of 30 ms over 10 iterations shows as 3.
    state.counters["hair_ms"] = benchmark::Counter(hair, benchmark::Counter::kAvgIterations);
    state.counters["skirt_ms"] = benchmark::Counter(skirt, benchmark::Counter::kAvgIterations);
    state.counters["crease_ms"] = benchmark::Counter(crease, benchmark::Counter::kAvgIterations);
    state.SetLabel(std::string(name) + ": every repair builds");
}
BENCHMARK(BM_ColdBind)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_WarmBind(benchmark::State& state) {
    const char* name = Idols[state.range(0)];
    auto bytes = IdolBytes(name);
    std::string error;
    // Empty bytes skip the load, so a missing file and a failed load both end in the check below.
    VrmInstance* source = bytes.empty() ? nullptr : VrmAvatarLoader::Load(bytes, name, nullptr, &error);
    if (!source) {
        state.SkipWithError("no stand-in idol: build idol_assets");
        return;
    }
    {
        // An untimed first bind fills the caches. This copy is then destroyed, but the source
        // stays alive for the copies below.
        GameObject* first = Instantiate(*source->Root());
        HipCreaseCorrective corrective;
        BindRepairs::Run(first->transform(), Humanoid(first), {0, 0, 1}, corrective, false);
        GameObject::DestroyImmediate(first);
    }
    for (auto _ : state) {
        state.PauseTiming();
        // Each iteration binds an untouched copy of the source, since a copy that has been through
        // Run is already repaired.
        GameObject* copy = Instantiate(*source->Root());
        BindRepairs::Skeleton s = Humanoid(copy);
        HipCreaseCorrective corrective;
        state.ResumeTiming();
        // This call is the timed work; the copy, its skeleton and its removal fall in the paused
        // stretches.
        benchmark::DoNotOptimize(BindRepairs::Run(copy->transform(), s, {0, 0, 1}, corrective, false));
        state.PauseTiming();
        GameObject::DestroyImmediate(copy);
        state.ResumeTiming();
    }
    // Destroyed after the loop because each iteration copies from it.
    GameObject::DestroyImmediate(source->Root());
    state.SetLabel(std::string(name) + ": a second copy, from the caches");
}
BENCHMARK(BM_WarmBind)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    Log::SetConsoleLevel(LogLevel::Error);  // the loader's notes on missing stage shaders
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
