#pragma once
#include <map>
#include <memory>
#include <string>

#include "engine/render/RenderBackend.h"

namespace vestrel {

class Shader;
class Material;
struct GlProgram;
struct GlTarget;
struct GlContextToken;

// The backend on OpenGL ES 3.0 through libepoxy: only calls and GLSL ES 3.00
// that phones have, so the same code runs on Android. It draws into whatever
// GLES 3 context is current when it is made (the window's, or a headless one).
class GlesBackend : public RenderBackend {
public:
    // Null, with the reason logged, when no GLES 3 context is current or the
    // engine's own shaders cannot be found.
    static std::unique_ptr<GlesBackend> Create();
    ~GlesBackend() override;

    const char* name() const override { return "gles3"; }
    void PrepareMesh(Mesh& mesh) override;
    void PrepareTexture(Texture& texture) override;

    void BeginFrame() override;
    void EndFrame() override;
    void BeginShadows(const FrameLighting& lighting) override;
    void EndShadows() override;

    std::optional<Image> ReadScreenPixels() override;
    std::optional<Image> ReadRenderTexture(RenderTexture& texture) override;
    bool WriteRenderTexture(RenderTexture& texture, std::span<const Color32> pixels) override;

    const std::string& rendererName() const { return rendererName_; }
    // The GL name of the texture's copy on this context, uploading it first if
    // needed; 0 when it has none (no pixels and never uploaded here).
    unsigned TextureName(Texture& texture);

    struct State;  // defined beside the GL code only

protected:
    void BeginShadowCascadeImpl(int cascade, const Matrix4x4& lightViewProjection) override;
    void BeginCameraImpl(const CameraItem& camera, const FrameLighting& lighting, const RenderQuality& quality) override;
    void EndCameraImpl(const PostProcessSettings* post) override;
    void DrawImpl(const DrawItem& item) override;
    void DrawShadowCasterImpl(const DrawItem& item) override;
    int DrawGuiImpl(GuiDrawList& list, const std::vector<GuiDrawList::Batch>& batches) override;
    // One material command of the GUI list; false when it has nothing to draw with.
    bool DrawGuiMaterial(GuiDrawList& list, const GuiDrawCommand& c);
    // The item's material properties (its property block first) into the
    // program's uniforms and texture units.
    void SetMaterialUniforms(GlProgram& program, const DrawItem& item);

private:
    GlesBackend();
    std::unique_ptr<State> s_;
    std::string rendererName_;
};

}  // namespace vestrel
