#pragma once
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Renderer.h"

namespace vestrel {

// Draws the mesh of the MeshFilter on its object.
class MeshRenderer : public Renderer {
public:
    Component* CloneTo(GameObject& target) const override;

protected:
    Mesh* DrawMesh() override;
};

}  // namespace vestrel
