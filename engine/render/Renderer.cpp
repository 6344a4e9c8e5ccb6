/*
 * Keeps a list of the living renderers and turns each into draw items. The constructor and
 * destructor maintain the list; the render step walks it, asks isVisible and calls CollectDraws,
 * which gets the mesh and bones from the subclass and appends an item for each submesh that has
 * indices and a material.
 */
#include "engine/render/Renderer.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/RenderFrame.h"

namespace vestrel {
namespace {
std::vector<Renderer*>& Registry() {
    static std::vector<Renderer*> renderers;
    return renderers;
}
}  // namespace

Renderer::Renderer() { Registry().push_back(this); }

Renderer::~Renderer() {
    auto& r = Registry();
    r.erase(std::remove(r.begin(), r.end(), this), r.end());
}

const std::vector<Renderer*>& Renderer::all() { return Registry(); }

void Renderer::SetSharedMaterial(std::shared_ptr<Material> m) {
    if (materials_.empty())
        materials_.push_back(std::move(m));
    else
        materials_[0] = std::move(m);
    // Cleared so that the next material() copies the new material instead of handing out the
    // shared one for changes.
    ownsMaterial_ = false;
}

std::shared_ptr<Material> Renderer::material() {
    if (materials_.empty() || !materials_[0]) return nullptr;
    // The first call puts a copy in slot 0; later calls return that same copy until
    // SetSharedMaterial replaces it.
    if (!ownsMaterial_) {
        auto copy = std::make_shared<Material>(*materials_[0]);
        copy->name = materials_[0]->name + " (Instance)";
        materials_[0] = copy;
        ownsMaterial_ = true;
    }
    return materials_[0];
}

void Renderer::CopySettingsTo(Renderer& copy) const {
    copy.enabled = enabled;
    copy.shadowCastingMode = shadowCastingMode;
    copy.receiveShadows = receiveShadows;
    // Shared, not owned: the copy makes its own on its first material().
    copy.materials_ = materials_;
    copy.block_ = block_;
}

bool Renderer::isVisible() const {
    return enabled && gameObject()->activeInHierarchy() && !gameObject()->IsDestroyPending();
}

Bounds Renderer::DrawBounds(Mesh& mesh, int submesh) {
    const Matrix4x4& m = transform()->localToWorldMatrix();
    // A mesh that is not readable gives its whole bounds for each submesh, and so does a submesh
    // whose own box has zero extents.
    Bounds b = (mesh.isReadable() ? mesh.GetSubMeshBounds(submesh) : mesh.bounds()).Transformed(m);
    return b.extents == Vector3::zero ? mesh.bounds().Transformed(m) : b;
}

Bounds Renderer::bounds() const {
    Mesh* mesh = const_cast<Renderer*>(this)->DrawMesh();
    // With no mesh to draw, the result is a point at the object's position.
    if (!mesh) return Bounds(transform()->position(), Vector3::zero);
    return mesh->bounds().Transformed(transform()->localToWorldMatrix());
}

void Renderer::CollectDraws(std::vector<DrawItem>& out) {
    Mesh* mesh = DrawMesh();
    if (!mesh || mesh->vertexCount() == 0) return;
    const Matrix4x4& m = transform()->localToWorldMatrix();
    const std::vector<float>* bones = BonePalette();
    for (int sm = 0; sm < mesh->subMeshCount(); ++sm) {
        // A mesh with more submeshes than materials draws the rest with the last one.
        if (materials_.empty()) return;
        // With two materials and four submeshes, submeshes 0 to 3 take materials 0, 1, 1 and 1.
        const auto& mat = materials_[std::min(static_cast<size_t>(sm), materials_.size() - 1)];
        if (!mat || mesh->GetIndexCount(sm) == 0) continue;
        DrawItem d;
        d.mesh = mesh;
        d.submesh = sm;
        d.material = mat.get();
        // The item borrows raw pointers to this renderer's block, mesh and material, so it must be
        // used before any of them changes or goes.
        d.block = block_.isEmpty() ? nullptr : &block_.sheet;
        d.objectToWorld = m;
        d.worldBounds = DrawBounds(*mesh, sm);
        d.bones = bones;
        d.bonesPerVertex = BonesPerVertex();
        d.layer = gameObject()->layer();
        d.castShadows = shadowCastingMode != ShadowCastingMode::Off;
        d.receiveShadows = receiveShadows;
        d.shadowsOnly = shadowCastingMode == ShadowCastingMode::ShadowsOnly;
        // A draw with bones never joins the batch. Without them, a readable mesh of 2048 vertices
        // joins and one of 2049 does so only if BatchesShadow says yes.
        d.shadowBatch = !bones && (BatchesShadow(*mesh) || (mesh->isReadable() && mesh->vertexCount() <= SmallCasterVertices));
        out.push_back(d);
    }
}


}  // namespace vestrel
