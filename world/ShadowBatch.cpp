#include "world/ShadowBatch.h"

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

size_t ShadowBatch::KeyHash::operator()(const Key& k) const {
    auto bits = [](float f) { return static_cast<size_t>(std::bit_cast<std::uint32_t>(f)); };
    return (bits(k.x) * 73856093u) ^ (bits(k.y) * 19349663u) ^ (bits(k.z) * 83492791u);
}

void ShadowBatch::Add(const std::vector<Vector3>& points, const std::vector<int>& triangles,
                      const std::shared_ptr<Material>& material) {
    std::vector<int> to(points.size());
    for (size_t v = 0; v < points.size(); ++v) {
        const Vector3 p = points[v];
        auto [at, added] = welded_.try_emplace(Key{p.x, p.y, p.z}, static_cast<int>(points_.size()));
        if (added) points_.push_back(p);
        to[v] = at->second;
    }
    auto valid = [&](int i) { return i >= 0 && static_cast<size_t>(i) < to.size(); };
    for (size_t t = 0; t + 2 < triangles.size(); t += 3) {
        if (!valid(triangles[t]) || !valid(triangles[t + 1]) || !valid(triangles[t + 2])) continue;
        for (size_t k = t; k < t + 3; ++k) triangles_.push_back(to[static_cast<size_t>(triangles[k])]);
    }
    if (!material_) material_ = material;
}

void ShadowBatch::TakeOver(GameObject* built, const PromenadeMesh& batch) {
    if (!built) return;
    auto* renderer = built->GetComponent<MeshRenderer>();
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
