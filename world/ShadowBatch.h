#pragma once
#include <cstdint>
#include <memory>
#include <string>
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
    // Frees the table that welds the points added so far; a later Add
    // builds it again.
    void DropWelding() { welded_ = {}; }

    // A shadows-only object of that name under parent, or null when nothing
    // was added; empties the batch.
    GameObject* Build(Transform* parent, const std::string& name);

private:
    // The welding table: open addressing over points_, a slot holding a
    // point's hash and its index + 1 (0 for free). A flat array rather than
    // a node per point: a large batch welds a few hundred thousand, and
    // freeing that many nodes stalls whichever thread frees the memory next.
    struct Slot {
        std::uint64_t hash = 0;
        int index = 0;
    };
    static std::uint64_t Hash(Vector3 p);
    static size_t Home(std::uint64_t hash, size_t mask);
    int Weld(Vector3 p);
    void Grow();
    std::vector<Vector3> points_;
    std::vector<int> triangles_;
    std::vector<Slot> welded_;
    std::shared_ptr<Material> material_;
};

}  // namespace vestrel
