/*
 * Ties a renderer to its geometry: each DrawMesh call looks up the MeshFilter afresh, giving null
 * without a filter or mesh.
 */
#include "engine/render/MeshRenderer.h"

#include "engine/core/GameObject.h"

namespace vestrel {

Component* MeshRenderer::CloneTo(GameObject& target) const {
    auto* copy = target.AddComponent<MeshRenderer>();
    CopySettingsTo(*copy);
    return copy;
}

Mesh* MeshRenderer::DrawMesh() {
    auto* filter = GetComponent<MeshFilter>();
    return filter ? filter->sharedMesh.get() : nullptr;
}

}  // namespace vestrel
