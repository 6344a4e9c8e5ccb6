#pragma once
// glTF 2.0 models as prefabs.
//
//   std::shared_ptr<Model> rock = Model::Load("Coast/BridgeCapeScan");  // .glb or .gltf; null when missing or bad
//   GameObject* go = rock->Instantiate(parent);     // a new hierarchy; meshes and materials shared
//   rock->meshes()[0];  rock->GetClip("Wave");  rock->extras();
//
// Space: glTF is right-handed with the asset's front along +z and its right
// along -x; the engine is left-handed with +x to the right. The loader
// mirrors x, which keeps up and front and puts the asset's right on +x:
// positions, normals and translations negate x; tangents negate x and their
// handedness w; rotations (x, y, z, w) become (x, -y, -z, w); matrices M
// become S M S with S = diag(-1, 1, 1); triangles swap two corners so that
// front faces stay front faces. Texture v runs up in the engine, so v' = 1 - v.
//
// Blend-shape weights are 0 to 100 in the engine (glTF's 0 to 1 times 100),
// in the renderers and in the clips.
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Json.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Vector3.h"
#include "engine/render/Bounds.h"
#include "engine/render/Mesh.h"
#include "engine/model/AnimationClip.h"

namespace vestrel {

class GameObject;
class Material;
class Transform;

// One node of the file, already in engine space.
struct ModelNode {
    std::string name;
    int parent = -1;
    std::vector<int> children;
    Vector3 localPosition;
    Quaternion localRotation;
    Vector3 localScale = Vector3::one;
    int mesh = -1;  // into Model::meshes()
    int fileMesh = -1;  // the file's own mesh index (files address shapes by it)
    std::vector<int> materials;  // into Model::materials(), one per submesh
    // Skinned: bone nodes (by node index, -1 for none), the root bone node and
    // the mesh's box in that bone's space at the bind pose.
    bool skinned = false;
    std::vector<int> bones;
    int rootBone = -1;
    Bounds localBounds;
    std::vector<float> blendShapeWeights;  // 0..100, the node's (else the mesh's) defaults
    Json extras;  // null when the node has none
};

class Model {
public:
    // Refusals before anything is allocated for them.
    static constexpr std::uint64_t MaxFileBytes = 256ull << 20;
    static constexpr int MaxNodes = 65536;
    static constexpr std::uint64_t MaxElements = 1u << 22;  // per accessor: 4M vertices is far beyond any game model
    static constexpr int MaxBones = 1024;
    // The largest magnitude taken in a vertex, a shape delta, a bind matrix,
    // a key or a node's placement: a thousand kilometres in metres, past any
    // scene the game draws, and small enough that a vertex skinned by a bind
    // matrix stays far inside the float range. An accessor past it refuses
    // the file; a node placement past it is left at rest.
    static constexpr float MaxCoordinate = 1e6f;
    static constexpr int MaxBlendShapes = 256;
    static constexpr int MaxJsonDepth = 64;

    // By asset path without extension; cached per path. Null, with a warning
    // naming the file and the reason, when missing or not a loadable glTF.
    static std::shared_ptr<Model> Load(std::string_view path);
    static void ClearCache();
    // External buffers and images are read only from `file`'s folder and below.
    static std::shared_ptr<Model> LoadFromFile(const std::filesystem::path& file, std::string* error);
    // .glb or .gltf bytes; external files are looked up under `folder` (none when empty).
    static std::shared_ptr<Model> LoadFromMemory(std::span<const std::uint8_t> bytes, const std::filesystem::path& folder,
                                                 std::string name, std::string* error);
    // Bytes that must carry everything themselves (a downloaded avatar): a
    // buffer or image that names any file, here or elsewhere, refuses the
    // whole model. Embedded and data-URI images are decoded as usual.
    static std::shared_ptr<Model> LoadSelfContained(std::span<const std::uint8_t> bytes, std::string name,
                                                    std::string* error);

    // A new hierarchy under `parent` (local placement): a root object named
    // like the model, the file's scene nodes below it, with mesh filters and
    // renderers or skinned renderers (bones bound to the new objects) and the
    // extras. Meshes and materials are the model's, shared by every instance.
    // A file with a humanoid map (VRM) gives the root an Animator holding it.
    GameObject* Instantiate(Transform* parent = nullptr) const;
    // The same, also giving the object made from each node (by node index).
    GameObject* Instantiate(Transform* parent, std::vector<GameObject*>& nodeObjects) const;

    // Turns everything half a turn about up (x and z negated), as if the
    // asset had been authored facing the other way: positions, rotations,
    // meshes with their shapes and bind poses, bounds and clips. For files
    // whose front is -z. Once, on a model of one's own (not a cached one).
    void TurnHalfAboutUp();
    // Set by the loader from the file's humanoid map.
    void SetHumanBones(std::vector<int> nodes) { humanBones_ = std::move(nodes); }

    const std::string& name() const { return name_; }
    const std::vector<ModelNode>& nodes() const { return nodes_; }
    const std::vector<int>& roots() const { return roots_; }
    const std::vector<std::shared_ptr<Mesh>>& meshes() const { return meshes_; }
    const std::vector<std::shared_ptr<Material>>& materials() const { return materials_; }
    const std::vector<std::shared_ptr<AnimationClip>>& clips() const { return clips_; }
    std::shared_ptr<AnimationClip> GetClip(std::string_view name) const;
    const Json& extras() const { return extras_; }
    // The file's top-level "extensions" object as written (null when none).
    const Json& extensions() const { return extensions_; }
    // Node index per HumanBone role (-1 for none); empty unless the file is
    // an avatar with a humanoid map. VRM 0.x files, which face -z, are turned
    // on loading to face +z like every other model.
    const std::vector<int>& humanBones() const { return humanBones_; }
    // The path clips use for a node: names from the scene root node down.
    std::string NodePath(int node) const;

private:
    friend class GltfReader;
    std::string name_;
    std::vector<ModelNode> nodes_;
    std::vector<int> roots_;
    std::vector<std::shared_ptr<Mesh>> meshes_;
    std::vector<std::shared_ptr<Material>> materials_;
    std::vector<std::shared_ptr<AnimationClip>> clips_;
    Json extras_;
    Json extensions_;
    std::vector<int> humanBones_;
};

}  // namespace vestrel
