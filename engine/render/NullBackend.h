#pragma once
#include "engine/render/RenderBackend.h"

namespace vestrel {

// Draws nothing and keeps no GPU data, but goes through every step of the
// frame, so batch runs and tests see the same draw calls, triangles and
// material and shader switches a screen would.
class NullBackend : public RenderBackend {
public:
    const char* name() const override { return "null"; }
    void PrepareMesh(Mesh& mesh) override;
    void PrepareTexture(Texture& texture) override;
    void BeginShadows(const FrameLighting&) override {}
    void EndShadows() override {}

protected:
    void BeginCameraImpl(const CameraItem&, const FrameLighting&, const RenderQuality&) override {}
    void EndCameraImpl(const PostProcessSettings*) override {}
    void BeginShadowCascadeImpl(int, const Matrix4x4&) override {}
    void DrawImpl(const DrawItem& item) override;
    void DrawShadowCasterImpl(const DrawItem& item) override;
    // Counted by the base; nothing to draw.
    int DrawGuiImpl(GuiDrawList&, const std::vector<GuiDrawList::Batch>&) override { return 0; }
};

}  // namespace vestrel
