// A downloaded runner's casting head: the archive's JSON text (gzipped here,
// so the fuzzer works on the text; input already in gzip is taken as it is).
// Loading either builds a head whose every index fits its mesh, or refuses
// with an error and leaves nothing of the head in the scene.
#include <exception>

#include "avatars/CastHeadRuntime.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/net/Gzip.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/Shader.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "fuzz/FuzzSupport.h"

using namespace vestrel;

namespace {

void CheckMesh(const Mesh& mesh) {
    for (int s = 0; s < mesh.subMeshCount(); ++s)
        for (std::uint32_t i : mesh.indices(s))
            fuzz::Check(i < static_cast<std::uint32_t>(mesh.vertexCount()), "a triangle index past the vertices");
    for (const BoneWeight& w : mesh.boneWeights())
        fuzz::Check(w.weight0 >= 0 && w.weight0 <= 1 && w.weight1 >= 0 && w.weight1 <= 1, "an anchor weight outside 0..1");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static bool once = [] {
        fuzz::Quiet();
        Shader::FromSource("Vestrel/Casting studio", "#pragma vestrel property _Surface float 0\nvoid main() {}\n");
        return true;
    }();
    (void)once;
    std::span<const std::uint8_t> input(data, size);
    bool gz = size >= 2 && data[0] == 0x1F && data[1] == 0x8B;
    std::vector<std::uint8_t> file = gz ? std::vector<std::uint8_t>(input.begin(), input.end()) : Gzip::Compress(input, 1);
    auto path = fuzz::Scratch() / "head.casthead";
    fuzz::WriteFile(path, std::string_view(reinterpret_cast<const char*>(file.data()), file.size()));

    GameObject* mount = GameObject::Create("Head bone");
    try {
        GameObject* root = CastHeadRuntime::LoadFromFile(path, mount->transform());
        fuzz::Check(root && root->transform()->parent() == mount->transform(), "a head built outside its parent");
        for (auto* f : root->GetComponentsInChildren<MeshFilter>(true)) CheckMesh(*f->sharedMesh);
        for (auto* r : root->GetComponentsInChildren<SkinnedMeshRenderer>(true)) CheckMesh(*r->sharedMesh);
    } catch (const std::exception&) {
        fuzz::Check(mount->transform()->childCount() == 0, "a refused head stayed under its parent");
        fuzz::Check(Scene::roots().size() == 1, "a refused head stayed in the scene");
    }
    Scene::Clear();
    return 0;
}
