/*
 * Times five separate jobs on performers, their heads and their outfits. The cases that read files
 * first call the same root set-up; the mask case works only on a texture made in memory. Where a
 * job alters a performer, each round gets a new one, made and destroyed with the timer paused, so
 * no round works on a body that an earlier one has changed. A missing performer model skips its
 * case, whereas for the oversized archive a thrown error is the expected result.
 */
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <vector>

#include "avatars/CastHeadMount.h"
#include "avatars/CastHeadRuntime.h"
#include "avatars/PerformerIdolRig.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "engine/model/Model.h"
#include "performers/PerformerMotion.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"

using namespace vestrel;
namespace fs = std::filesystem;

// Reading a downloaded runner's casting head (the Snow stand-in: eleven
// parts, three embedded pictures, two texture files), mounting it on a
// performer as the avatar does, styling one built-in performer's outfit,
// refusing a gzip bomb of a gigabyte of zeros, and cutting the cloth mask of
// a 1024 x 1024 outfit.
namespace {

void Roots() {
    Log::SetDiagnosticsEnabled(false);
    Resources::SetRoots({VESTREL_MODEL_ASSETS, VESTREL_BENCH_ASSETS});
}

void BM_LoadSnowHead(benchmark::State& state) {
    Roots();
    fs::path file = fs::path(VESTREL_MODEL_ASSETS) / "CastHeads/snow/snow.casthead";
    GameObject* mount = GameObject::Create("Head bone");
    for (auto _ : state) {
        GameObject* head = CastHeadRuntime::LoadFromFile(file, mount->transform());
        benchmark::DoNotOptimize(head);
        // Destroyed inside the timed part, so the figure covers loading and removal together;
        // without this, heads would pile up under the mount from round to round.
        GameObject::DestroyImmediate(head);
    }
    state.counters["archive_kB"] = static_cast<double>(fs::file_size(file)) / 1024;
    Scene::Clear();
}
BENCHMARK(BM_LoadSnowHead)->Unit(benchmark::kMillisecond);

// A fresh performer for each round, built outside the timed part.
PerformerMotion* FreshPerformer(const std::shared_ptr<Model>& model) {
    // The model must not be null; both callers check it before their loops. The rig is cached here
    // so that this work stays out of their timed part, and they destroy the body through the
    // returned component's game object.
    GameObject* body = model->Instantiate(nullptr);
    PerformerMotion* motion = PerformerMotion::AddTo(body, *model);
    motion->EnsureRigCached();
    return motion;
}

void BM_MountSnowHeadOnPerformer(benchmark::State& state) {
    Roots();
    fs::path file = fs::path(VESTREL_MODEL_ASSETS) / "CastHeads/snow/snow.casthead";
    auto model = Model::Load("Performers/Harin");
    if (!model) return state.SkipWithError("no stand-in performer: build performer_assets");
    for (auto _ : state) {
        state.PauseTiming();
        PerformerMotion* motion = FreshPerformer(model);
        state.ResumeTiming();
        GameObject* head = CastHeadMount::Mount(*motion, "Performers/StarterJ/J", file);
        if (!head) state.SkipWithError("the Snow head did not mount");
        state.PauseTiming();
        GameObject::DestroyImmediate(motion->gameObject());
        state.ResumeTiming();
    }
    Scene::Clear();
}
BENCHMARK(BM_MountSnowHeadOnPerformer)->Unit(benchmark::kMillisecond);

void BM_StyleOneIdol(benchmark::State& state) {
    Roots();
    auto model = Model::Load("Performers/Harin");
    if (!model) return state.SkipWithError("no stand-in performer: build performer_assets");
    PerformerIdolRig::EnsureGlobalRealismTextures();
    // The stand-in bodies carry no pictures of their own, so an outfit
    // picture is what gives their materials something to restyle.
    auto outfit = std::make_shared<Texture2D>(256, 256, TextureFormat::RGBA32, false);
    outfit->SetPixels32(std::vector<Color32>(256 * 256, Color32(60, 80, 170)));
    std::size_t restyled = 0;
    for (auto _ : state) {
        state.PauseTiming();
        PerformerMotion* motion = FreshPerformer(model);
        state.ResumeTiming();
        PerformerIdolRig::ApplyIdolMaterials(motion->gameObject(), "Harin", "Sora", outfit, " (OTA Outfit)");
        state.PauseTiming();
        // Recounted from zero each round, so the counter shows one performer's slots and not a sum
        // over the rounds.
        restyled = 0;
        // Looks for the suffix handed to ApplyIdolMaterials above. The name test yields 0 or 1, an
        // empty slot adds 0, and a material used in two slots counts twice.
        for (Renderer* r : motion->gameObject()->GetComponentsInChildren<Renderer>(true))
            for (const auto& m : r->sharedMaterials()) restyled += m && m->name.find(" (OTA Outfit)") != std::string::npos;
        GameObject::DestroyImmediate(motion->gameObject());
        state.ResumeTiming();
    }
    state.counters["restyled_slots"] = static_cast<double>(restyled);
    Scene::Clear();
}
BENCHMARK(BM_StyleOneIdol)->Unit(benchmark::kMicrosecond);

void BM_RefuseGigabyteOfZeros(benchmark::State& state) {
    Roots();
    fs::path file = fs::path(VESTREL_CASTHEAD_HOSTILE) / "gigabyte-of-zeros.casthead";
    for (auto _ : state) {
        bool refused = false;
        // Only CastHeadError counts as a refusal. A normal return is reported as a benchmark
        // error, and an exception of an unrelated type is not caught here.
        try {
            CastHeadRuntime::LoadFromFile(file, nullptr);
        } catch (const CastHeadError&) {
            refused = true;
        }
        if (!refused) state.SkipWithError("the bomb was accepted");
    }
    // Shifting right by 20 divides by 1,048,576 and drops the remainder: a cap of 1,572,864 bytes
    // would show as 1.
    state.counters["inflate_cap_MiB"] = static_cast<double>(CastHeadRuntime::MaxTextBytes >> 20);
    Scene::Clear();
}
BENCHMARK(BM_RefuseGigabyteOfZeros)->Unit(benchmark::kMillisecond);

void BM_ClothMask1024(benchmark::State& state) {
    auto outfit = std::make_shared<Texture2D>(1024, 1024, TextureFormat::RGBA32, false);
    std::vector<Color32> px(1024 * 1024);
    // Alternates two colours in runs of 97 texels: 0 to 96 are blue, 97 to 193 light. As 97 does
    // not divide 1024, the runs shift from row to row instead of forming straight columns; row 1
    // starts 54 texels into run 10, a blue one.
    for (std::size_t i = 0; i < px.size(); ++i) px[i] = (i / 97) % 2 ? Color32(230, 180, 150) : Color32(40, 60, 140);
    outfit->SetPixels32(px);
    int w = 0, h = 0;
    for (auto _ : state) benchmark::DoNotOptimize(PerformerIdolRig::ClothMaskTexels(*outfit, w, h));
    state.counters["mask_texels"] = w * h;
}
BENCHMARK(BM_ClothMask1024)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
