/*
 * Welds the corners of many batches into one point list, re-indexes their triangles onto it and
 * turns the result into a single shadows-only object. TakeOver receives a built object with the
 * batch behind it, passes the geometry to Add and then switches off the object's own casting.
 * Build comes last and resets everything. The hash table only speeds up the search for an equal
 * point, so it can be dropped between calls to Add.
 */
#include "world/ShadowBatch.h"

#include <algorithm>
#include <bit>
#include <cstdint>

#include "engine/core/GameObject.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "world/BatchObject.h"
#include "world/PromenadeMesh.h"

namespace vestrel {

bool ShadowBatch::Casts(const Material* material) {
    return material && material->shader() && material->GetShaderPassEnabled("ShadowCaster") &&
           !material->IsAlphaTested();
}

std::uint64_t ShadowBatch::Hash(Vector3 p) {
    // Widened to 64 bits before multiplying, so each product keeps its upper bits instead of
    // wrapping at 32.
    auto bits = [](float f) { return static_cast<std::uint64_t>(std::bit_cast<std::uint32_t>(f)); };
    return (bits(p.x) * 73856093u) ^ (bits(p.y) * 19349663u) ^ (bits(p.z) * 83492791u);
}

// The mask must be a power of two minus one, which is what Grow's table sizes give.
size_t ShadowBatch::Home(std::uint64_t hash, size_t mask) {
    // The product's high bits: the low bits of the point hash vary little.
    return static_cast<size_t>((hash * 0x9E3779B97F4A7C15ull) >> 32) & mask;
}

// Points weld when their hashes match and they compare equal: so a NaN
// corner never welds, nor +0 with -0 unless their hashes happen to meet.
int ShadowBatch::Weld(Vector3 p) {
    // Keeps the table at most half full, so the probe below must meet a free slot and end. It also
    // covers the empty table, and runs before the mask is taken because Grow changes the size.
    if ((points_.size() + 1) * 2 > welded_.size()) Grow();
    const std::uint64_t hash = Hash(p);
    const size_t mask = welded_.size() - 1;
    for (size_t i = Home(hash, mask);; i = (i + 1) & mask) {
        Slot& slot = welded_[i];
        if (slot.index == 0) {
            points_.push_back(p);
            slot = {hash, static_cast<int>(points_.size())};
            return slot.index - 1;
        }
        const Vector3 q = points_[static_cast<size_t>(slot.index - 1)];
        if (slot.hash == hash && q.x == p.x && q.y == p.y && q.z == p.z) return slot.index - 1;
    }
}

// Rebuilt from the points themselves, so that a table dropped to free its
// memory comes back as it was.
void ShadowBatch::Grow() {
    // With 32 points this gives bit_ceil(33) * 4 = 256 slots.
    welded_.assign(std::max<size_t>(64, std::bit_ceil(points_.size() + 1) * 4), Slot{});
    const size_t mask = welded_.size() - 1;
    for (size_t k = 0; k < points_.size(); ++k) {
        const std::uint64_t hash = Hash(points_[k]);
        size_t i = Home(hash, mask);
        while (welded_[i].index != 0) i = (i + 1) & mask;
        welded_[i] = {hash, static_cast<int>(k + 1)};
    }
}

void ShadowBatch::Add(const std::vector<Vector3>& points, const std::vector<int>& triangles,
                      const std::shared_ptr<Material>& material) {
    // Maps each index of the incoming batch to its welded point.
    std::vector<int> to(points.size());
    for (size_t v = 0; v < points.size(); ++v) to[v] = Weld(points[v]);
    auto valid = [&](int i) { return i >= 0 && static_cast<size_t>(i) < to.size(); };
    for (size_t t = 0; t + 2 < triangles.size(); t += 3) {
        // One bad index drops the whole triangle, which keeps the list in threes.
        if (!valid(triangles[t]) || !valid(triangles[t + 1]) || !valid(triangles[t + 2])) continue;
        for (size_t k = t; k < t + 3; ++k) triangles_.push_back(to[static_cast<size_t>(triangles[k])]);
    }
    if (!material_) material_ = material;
}

void ShadowBatch::TakeOver(GameObject* built, const PromenadeMesh& batch) {
    if (!built) return;
    auto* renderer = built->GetComponent<MeshRenderer>();
    // An object already taken over has casting off, so a second call adds nothing.
    if (!renderer || renderer->shadowCastingMode != ShadowCastingMode::On || !Casts(batch.material.get())) return;
    Add(batch.vertices, batch.indices, batch.material);
    renderer->shadowCastingMode = ShadowCastingMode::Off;
}

GameObject* ShadowBatch::Build(Transform* parent, const std::string& name) {
    GameObject* go = nullptr;
    if (!triangles_.empty()) {
        auto mesh = BatchObject::MakeMesh(name, points_, {}, {}, triangles_);
        mesh->UploadAndDropCpuCopy();
        go = BatchObject::Create(parent, name, std::move(mesh), material_);
        go->GetComponent<MeshRenderer>()->shadowCastingMode = ShadowCastingMode::ShadowsOnly;
    }
    *this = ShadowBatch();
    return go;
}

}  // namespace vestrel
