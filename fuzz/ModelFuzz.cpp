// A model file as an asset folder or a download may hold it: the bytes as a
// .gltf or .glb with no folder for external files, then an instance of
// whatever loaded, with its clips sampled: never a crash, and never a value
// that is not finite in its materials, weights or baked vertices.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/model/Model.h"
#include "fuzz/ModelChecks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static bool quiet = (vestrel::Log::SetConsoleEnabled(false), true);
    (void)quiet;
    std::string error;
    auto model = vestrel::Model::LoadFromMemory(std::span<const std::uint8_t>(data, size), {}, "fuzz", &error);
    if (model) {
        vestrel::GameObject* go = model->Instantiate();
        for (const auto& clip : model->clips()) {
            clip->SampleAnimation(go, 0.0f);
            clip->SampleAnimation(go, clip->length() * 0.37f);
        }
        vestrel::fuzz::CheckFiniteModel(*go);
        vestrel::Scene::Clear();
    }
    return 0;
}
