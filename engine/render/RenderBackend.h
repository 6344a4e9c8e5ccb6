#pragma once
#include <cstdint>
#include <optional>
#include <span>

#include "engine/render/GuiDrawList.h"
#include "engine/render/ImageCodec.h"
#include "engine/render/PostProcessSettings.h"
#include "engine/render/RenderFrame.h"

namespace vestrel {

class Mesh;
class Texture;

// The interface between the pipeline and a graphics API. The pipeline decides
// what is drawn and in which order; a backend turns that into API calls (or,
// for the null backend, into counts only). The statistics are counted here,
// around each backend's own part, so both report the same for the same frame.
class RenderBackend {
public:
    RenderBackend();
    virtual ~RenderBackend() = default;
    virtual const char* name() const = 0;
    // Unique to this backend for the life of the process; GPU copies name
    // their maker by it.
    std::uint64_t serial() const { return serial_; }

    // Upload stale resource data; drop CPU copies that asked to go.
    virtual void PrepareMesh(Mesh& mesh) = 0;
    virtual void PrepareTexture(Texture& texture) = 0;

    void SetScreenSize(int width, int height) { screenWidth_ = width; screenHeight_ = height; }
    int screenWidth() const { return screenWidth_; }
    int screenHeight() const { return screenHeight_; }

    virtual void BeginFrame();
    virtual void EndFrame();

    // The main light's shadow map: cleared once, then each cascade's casters.
    virtual void BeginShadows(const FrameLighting& lighting) = 0;
    void BeginShadowCascade(int cascade, const Matrix4x4& lightViewProjection);
    void DrawShadowCaster(const DrawItem& item);
    virtual void EndShadows() = 0;

    void BeginCamera(const CameraItem& camera, const FrameLighting& lighting, const RenderQuality& quality);
    void Draw(const DrawItem& item);
    // Post-processing (null: none) and the copy into the camera's target.
    void EndCamera(const PostProcessSettings* post);

    // The GUI's draw list over the screen, whatever target the last camera
    // drew into; once a frame, after the cameras. The list's glyph pages are
    // uploaded (and marked clean) as needed.
    void DrawGui(GuiDrawList& list);
    // What the last DrawGui drew: batches, quads and glyphs of the list, and
    // the draw calls the backend made for them (none on the null backend).
    struct GuiStats {
        int batches = 0, quads = 0, glyphs = 0, drawCalls = 0;
    };
    const GuiStats& lastGuiStats() const { return gui_; }

    // The screen's pixels after the last frame, bottom row first; nothing
    // when the backend draws nothing.
    virtual std::optional<Image> ReadScreenPixels() { return std::nullopt; }
    // A render texture's pixels, bottom row first.
    virtual std::optional<Image> ReadRenderTexture(RenderTexture&) { return std::nullopt; }
    // Replaces a render texture's pixels (width × height, bottom row first),
    // for pictures made on the CPU such as video frames. False when the
    // backend keeps no pixels (null) or the sizes differ.
    virtual bool WriteRenderTexture(RenderTexture&, std::span<const Color32>) { return false; }

    const FrameStats& frameStats() const { return current_; }
    const FrameStats& lastFrameStats() const { return last_; }

protected:
    virtual void BeginCameraImpl(const CameraItem& camera, const FrameLighting& lighting,
                                 const RenderQuality& quality) = 0;
    virtual void EndCameraImpl(const PostProcessSettings* post) = 0;
    virtual void DrawImpl(const DrawItem& item) = 0;
    virtual void BeginShadowCascadeImpl(int cascade, const Matrix4x4& lightViewProjection) = 0;
    virtual void DrawShadowCasterImpl(const DrawItem& item) = 0;
    // Returns the draw calls made.
    virtual int DrawGuiImpl(GuiDrawList& list, const std::vector<GuiDrawList::Batch>& batches) = 0;

private:
    FrameStats current_, last_;
    GuiStats gui_;
    std::vector<GuiDrawList::Batch> guiBatches_;  // kept from frame to frame
    const Material* lastMaterial_ = nullptr;
    const void* lastShader_ = nullptr;
    std::string lastVariant_;
    int cascade_ = 0;
    std::uint64_t serial_;
    int screenWidth_ = 1280;
    int screenHeight_ = 720;
};

}  // namespace vestrel
