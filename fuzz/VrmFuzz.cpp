// A VRM avatar file as a download may hold it: the bytes as a .vrm (glTF
// binary or text) that must carry everything itself, then the avatar's
// expressions at full weight and a second of its spring bones, leaving
// nothing that is not finite in its materials, weights or baked vertices.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/model/VrmAvatarLoader.h"
#include "engine/model/VrmInstance.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/ModelChecks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    vestrel::fuzz::Quiet();
    std::string error;
    int before = vestrel::Scene::objectCount();
    vestrel::VrmInstance* vrm = vestrel::VrmAvatarLoader::Load(std::span<const std::uint8_t>(data, size), "fuzz", nullptr, &error);
    if (!vrm) {
        vestrel::fuzz::Check(vestrel::Scene::objectCount() == before, "a refused avatar left objects behind");
        return 0;
    }
    for (const std::string& name : vrm->runtime.expressions.Names()) vrm->runtime.expressions.SetWeight(name, 1);
    vrm->runtime.expressions.Apply();
    for (int i = 0; i < 60; ++i) vrm->runtime.springBones.Update(1.0f / 60);
    vestrel::fuzz::CheckFiniteModel(*vrm->gameObject());
    vestrel::Scene::Clear();
    return 0;
}
