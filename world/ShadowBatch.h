#pragma once
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Vector3.h"

namespace vestrel {

class GameObject;
class Material;
class PromenadeMesh;
class Transform;

// Triangles gathered to be drawn only into the shadow map, as one batch. The
// shadow pass draws every caster alike, whatever its material, so batches of
// many materials can cast as one: a draw per cascade instead of one each.
// Only positions reach the shadow map, so corners split for their normals
// or texture seams are welded into one point.
class ShadowBatch {
public:
    // Whether a batch drawn with the material casts shadows at all, and so
    // would cast the same through a shadow batch: a cut-out material casts
    // through its own map, which the batch's bare points lack.
    static bool Casts(const Material* material);

    // Takes a batch's triangles; the first material given draws the batch.
    void Add(const std::vector<Vector3>& points, const std::vector<int>& triangles,
             const std::shared_ptr<Material>& material);
    // Takes over the shadow of an object PromenadeMesh::Build made from
    // `batch` (null for none), when it casts one: its triangles join this
    // batch and the object itself stops casting.
    void TakeOver(GameObject* built, const PromenadeMesh& batch);
    bool empty() const { return triangles_.empty(); }

    // A shadows-only object of that name under parent, or null when nothing
    // was added; empties the batch.
    GameObject* Build(Transform* parent, const std::string& name);

private:
    struct Key {
        float x, y, z;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        size_t operator()(const Key& k) const;
    };
    std::vector<Vector3> points_;
    std::vector<int> triangles_;
    std::unordered_map<Key, int, KeyHash> welded_;
    std::shared_ptr<Material> material_;
};

}  // namespace vestrel
