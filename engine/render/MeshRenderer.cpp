#include "engine/render/MeshRenderer.h"

#include "engine/core/GameObject.h"

namespace vestrel {

Mesh* MeshRenderer::DrawMesh() {
    auto* filter = GetComponent<MeshFilter>();
    return filter ? filter->sharedMesh.get() : nullptr;
}

}  // namespace vestrel
