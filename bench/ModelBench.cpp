#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/model/AnimationClip.h"
#include "engine/model/Model.h"

using namespace vestrel;

namespace {

// The generated test figure (skinned, two blend shapes, two clips), read and
// converted from its files each time: the cost of a model load without the cache.
void BM_LoadSkinnedFigure(benchmark::State& state) {
    Log::SetConsoleEnabled(false);
    std::filesystem::path file = std::filesystem::path(VESTREL_MODEL_ASSETS) / "Test/Figure.gltf";
    std::string error;
    for (auto _ : state) {
        auto model = Model::LoadFromFile(file, &error);
        if (!model) state.SkipWithError(error.c_str());
        benchmark::DoNotOptimize(model);
    }
}
BENCHMARK(BM_LoadSkinnedFigure)->Unit(benchmark::kMillisecond);

void BM_LoadRockScan(benchmark::State& state) {
    std::filesystem::path file = std::filesystem::path(VESTREL_MODEL_ASSETS) / "Coast/BridgeCapeScan.glb";
    std::string error;
    for (auto _ : state) {
        auto model = Model::LoadFromFile(file, &error);
        if (!model) state.SkipWithError(error.c_str());
        benchmark::DoNotOptimize(model);
    }
}
BENCHMARK(BM_LoadRockScan)->Unit(benchmark::kMillisecond);

// A humanoid-sized rig: a spine of 6 and five limbs of 10 bones, 60 in all,
// each with a rotation curve of 31 keys over a second, the root also moving.
constexpr int Bones = 60;

GameObject* BuildRig(std::vector<std::string>& paths) {
    GameObject* root = GameObject::Create("Rig");
    std::vector<std::pair<Transform*, std::string>> made;
    Transform* spine = root->transform();
    std::string spinePath;
    for (int i = 0; i < 6; ++i) {
        std::string name = "Spine" + std::to_string(i);
        spine = GameObject::Create(name, spine)->transform();
        spinePath += (spinePath.empty() ? "" : "/") + name;
        paths.push_back(spinePath);
    }
    for (int limb = 0; limb < 5; ++limb) {
        Transform* t = spine;
        std::string path = spinePath;
        for (int i = 0; i < 10; ++i) {
            std::string name = "Limb" + std::to_string(limb) + "_" + std::to_string(i);
            t = GameObject::Create(name, t)->transform();
            t->SetLocalPosition({0, 0.1f, 0});
            path += "/" + name;
            paths.push_back(path);
        }
    }
    return root;
}

AnimationClip MakeClip(const std::vector<std::string>& paths, Interpolation interpolation) {
    AnimationClip clip("Stride");
    const int keys = 31;
    std::vector<float> times;
    for (int k = 0; k < keys; ++k) times.push_back(k / 30.0f);
    for (size_t b = 0; b < paths.size(); ++b) {
        std::vector<float> values;
        for (int k = 0; k < keys; ++k) {
            float a = 0.3f * std::sin(6.2831853f * times[static_cast<size_t>(k)] + static_cast<float>(b));
            if (interpolation == Interpolation::CubicSpline) values.insert(values.end(), {0, 0, 0, 0});
            values.insert(values.end(), {std::sin(a / 2), 0, 0, std::cos(a / 2)});
            if (interpolation == Interpolation::CubicSpline) values.insert(values.end(), {0, 0, 0, 0});
        }
        clip.AddCurve(paths[b], CurveProperty::Rotation, interpolation, times, values);
    }
    std::vector<float> root;
    for (int k = 0; k < keys; ++k) {
        if (interpolation == Interpolation::CubicSpline) root.insert(root.end(), {0, 0, 0});
        root.insert(root.end(), {0, 0.05f * std::sin(12.566f * times[static_cast<size_t>(k)]), 0});
        if (interpolation == Interpolation::CubicSpline) root.insert(root.end(), {0, 0, 0});
    }
    clip.AddCurve("", CurveProperty::Position, interpolation, times, root);
    return clip;
}

// Paths bound once, as a performer does: the per-frame cost. The world matrix
// of the last bone is read so the dirtied transforms are recomputed as a
// renderer would.
void BM_Sample60BoneClip(benchmark::State& state) {
    Scene::Clear();
    std::vector<std::string> paths;
    GameObject* rig = BuildRig(paths);
    auto interpolation = static_cast<Interpolation>(state.range(0));
    AnimationClip clip = MakeClip(paths, interpolation);
    auto binding = clip.Bind(rig);
    Transform* tip = rig->transform()->Find(paths.back());
    float t = 0;
    for (auto _ : state) {
        clip.Sample(binding, t);
        benchmark::DoNotOptimize(tip->localToWorldMatrix());
        t += 1.0f / 60.0f;
        if (t > clip.length()) t = 0;
    }
    Scene::Clear();
}
BENCHMARK(BM_Sample60BoneClip)->Arg(static_cast<int>(Interpolation::Linear))->Arg(static_cast<int>(Interpolation::CubicSpline))
    ->Unit(benchmark::kMicrosecond);

// The same with the paths looked up on every sample (SampleAnimation).
void BM_Sample60BoneClipUnbound(benchmark::State& state) {
    Scene::Clear();
    std::vector<std::string> paths;
    GameObject* rig = BuildRig(paths);
    AnimationClip clip = MakeClip(paths, Interpolation::Linear);
    float t = 0;
    for (auto _ : state) {
        clip.SampleAnimation(rig, t);
        t += 1.0f / 60.0f;
        if (t > clip.length()) t = 0;
    }
    Scene::Clear();
}
BENCHMARK(BM_Sample60BoneClipUnbound)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
