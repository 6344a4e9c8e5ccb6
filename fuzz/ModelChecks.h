#pragma once
// What every loaded model or avatar must hold, whatever its file said: finite
// material values and blend shape weights, and skinned meshes that bake to
// finite vertices.
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "fuzz/FuzzSupport.h"

namespace vestrel::fuzz {

inline bool Finite(const Vector4& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z) && std::isfinite(v.w);
}

inline void CheckFiniteModel(const GameObject& root) {
    for (Renderer* r : root.GetComponentsInChildren<Renderer>(true))
        for (const auto& m : r->sharedMaterials())
            if (m)
                for (const auto& [id, value] : m->sheet().values()) Check(Finite(value.value), "a material value is not finite");
    for (SkinnedMeshRenderer* s : root.GetComponentsInChildren<SkinnedMeshRenderer>(true)) {
        if (!s->sharedMesh) continue;
        for (int i = 0; i < s->sharedMesh->blendShapeCount(); ++i)
            Check(std::isfinite(s->GetBlendShapeWeight(i)), "a blend shape weight is not finite");
        Mesh baked;
        s->BakeMesh(baked);
        for (const Vector3& v : baked.vertices())
            Check(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z), "a baked vertex is not finite");
    }
}

}  // namespace vestrel::fuzz
