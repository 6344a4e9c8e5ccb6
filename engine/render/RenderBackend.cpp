/*
 * Counts a frame's work, then hands each call on to the backend's own Impl method. BeginFrame
 * zeroes the running counts, camera and shadow calls add to them, and EndFrame copies them for
 * lastFrameStats. Switches are judged against the previous Draw, so the pipeline's sort order
 * decides them.
 */
#include "engine/render/RenderBackend.h"

#include <algorithm>
#include <atomic>

#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

namespace vestrel {

RenderBackend::RenderBackend() {
    // Atomic, so backends made on different threads still get different serials; the first is 1.
    static std::atomic<std::uint64_t> next{1};
    serial_ = next++;
}

void RenderBackend::BeginFrame() {
    current_ = FrameStats{};
    lastMaterial_ = nullptr;
    lastShader_ = nullptr;
    lastVariant_.clear();
}

void RenderBackend::EndFrame() { last_ = current_; }

void RenderBackend::BeginCamera(const CameraItem& camera, const FrameLighting& lighting,
                                const RenderQuality& quality) {
    current_.cameras++;
    BeginCameraImpl(camera, lighting, quality);
}

void RenderBackend::EndCamera(const PostProcessSettings* post) {
    if (post) current_.postPasses++;
    EndCameraImpl(post);
}

void RenderBackend::Draw(const DrawItem& item) {
    if (!item.mesh || !item.material) return;
    current_.drawCalls++;
    // Three indices make a triangle: the sky cube's 36 add 12.
    current_.triangles += item.mesh->GetIndexCount(item.submesh) / 3;
    if (item.material != lastMaterial_) {
        current_.materialSwitches++;
        lastMaterial_ = item.material;
    }
    const void* shader = item.material->shader();
    // Two materials sharing shader and variant count two material switches but one shader switch.
    if (shader != lastShader_ || item.material->variantKey() != lastVariant_) {
        current_.shaderSwitches++;
        lastShader_ = shader;
        lastVariant_ = item.material->variantKey();
    }
    DrawImpl(item);
}

void RenderBackend::BeginShadowCascade(int cascade, const Matrix4x4& lightViewProjection) {
    // Indexes cascadeShadowDraws, so it stays within 0 to 3: a cascade of 5 counts under 3.
    cascade_ = std::clamp(cascade, 0, FrameLighting::MaxCascades - 1);
    BeginShadowCascadeImpl(cascade, lightViewProjection);
}

void RenderBackend::DrawShadowCaster(const DrawItem& item) {
    if (!item.mesh) return;
    current_.shadowCasterDraws++;
    current_.cascadeShadowDraws[static_cast<size_t>(cascade_)]++;
    DrawShadowCasterImpl(item);
}

void RenderBackend::DrawGui(GuiDrawList& list) {
    list.PlanBatches(guiBatches_);
    gui_ = GuiStats{};
    gui_.batches = int(guiBatches_.size());
    gui_.quads = list.CountQuads();
    gui_.glyphs = int(list.glyphs().size());
    // With no batches the backend is not called and drawCalls stays 0 from the reset.
    if (!guiBatches_.empty()) gui_.drawCalls = DrawGuiImpl(list, guiBatches_);
}

}  // namespace vestrel
