#pragma once
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/render/Bounds.h"
#include "engine/render/MaterialPropertyBlock.h"

namespace vestrel {

class Material;
class Mesh;
struct DrawItem;

enum class ShadowCastingMode { Off, On, TwoSided, ShadowsOnly };

// What mesh renderers share: one material per submesh, shadow switches and a
// property block of per-renderer overrides (the renderer keeps its own copy).
class Renderer : public Component {
public:
    Renderer();
    ~Renderer() override;

    bool enabled = true;
    ShadowCastingMode shadowCastingMode = ShadowCastingMode::On;
    bool receiveShadows = true;

    const std::vector<std::shared_ptr<Material>>& sharedMaterials() const { return materials_; }
    void SetSharedMaterials(std::vector<std::shared_ptr<Material>> materials) { materials_ = std::move(materials); }
    std::shared_ptr<Material> sharedMaterial() const { return materials_.empty() ? nullptr : materials_[0]; }
    void SetSharedMaterial(std::shared_ptr<Material> m);
    // This renderer's own copy of its first material, made on first use so a
    // change does not reach other renderers.
    std::shared_ptr<Material> material();

    void SetPropertyBlock(const MaterialPropertyBlock& block) { block_ = block; }
    void GetPropertyBlock(MaterialPropertyBlock& out) const { out = block_; }
    bool HasPropertyBlock() const { return !block_.isEmpty(); }

    bool isVisible() const;
    Bounds bounds() const;  // world space
    // Appends one draw per submesh that has a material.
    void CollectDraws(std::vector<DrawItem>& out);

    static const std::vector<Renderer*>& all();
    // Meshes up to this size (kept readable) join the batched shadow draw,
    // as does a mesh this frame posed on the CPU.
    static constexpr int SmallCasterVertices = 2048;

protected:
    // For copies (CloneTo): switches, shared materials and the property block.
    void CopySettingsTo(Renderer& copy) const;
    // The mesh to draw this frame, in the object's local space; null for none.
    virtual Mesh* DrawMesh() = 0;
    // Bones for skinning on the GPU (see DrawItem::bones); null when none.
    virtual const std::vector<float>* BonePalette() { return nullptr; }
    virtual int BonesPerVertex() const { return 4; }
    // The world box of this frame's draw; by default the mesh's bounds moved along.
    virtual Bounds DrawBounds(Mesh& mesh, int submesh);
    // Whether `mesh`, as DrawMesh gave it, is this frame's own CPU copy, whose
    // shadow may join one batched shadow draw.
    virtual bool BatchesShadow(const Mesh&) const { return false; }

private:
    std::vector<std::shared_ptr<Material>> materials_;
    bool ownsMaterial_ = false;
    MaterialPropertyBlock block_;
};

}  // namespace vestrel
