/*
 * Does the bookkeeping of an upload without a GPU: a stale mesh or texture gets a record stamped
 * with this backend's serial and the resource's version, and CPU arrays are dropped where asked.
 * Both draw hooks only prepare their mesh.
 */
#include "engine/render/NullBackend.h"

#include "engine/render/Cubemap.h"
#include "engine/render/Mesh.h"
#include "engine/render/Texture2D.h"

namespace vestrel {

void NullBackend::PrepareMesh(Mesh& mesh) {
    if (!mesh.gpu.StaleFor(serial())) return;
    // A mesh posed on the CPU changes every frame: its record is reused.
    if (!mesh.gpu.handle || mesh.gpu.handle->owner != serial()) mesh.gpu.handle = std::make_unique<GpuResource>();
    mesh.gpu.handle->owner = serial();
    mesh.gpu.handle->version = mesh.gpu.version;
    // The readable check keeps a later version change from dropping arrays that are already gone.
    if (mesh.dropAfterUpload() && mesh.isReadable()) mesh.DropCpuCopy();
}

void NullBackend::PrepareTexture(Texture& texture) {
    if (!texture.gpu.StaleFor(serial())) return;
    // Unlike a mesh's record, a texture's is made anew each time.
    texture.gpu.handle = std::make_unique<GpuResource>();
    texture.gpu.handle->owner = serial();
    texture.gpu.handle->version = texture.gpu.version;
    if (auto* t2 = dynamic_cast<Texture2D*>(&texture); t2 && t2->dropAfterUpload()) t2->DropCpuCopy();
    if (auto* cube = dynamic_cast<Cubemap*>(&texture); cube && cube->dropAfterUpload()) cube->DropCpuCopy();
}

void NullBackend::DrawImpl(const DrawItem& item) { PrepareMesh(*item.mesh); }

void NullBackend::DrawShadowCasterImpl(const DrawItem& item) { PrepareMesh(*item.mesh); }

}  // namespace vestrel
