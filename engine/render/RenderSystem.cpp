/*
 * Runs the render step of a frame. Start picks a backend, hands it to Graphics and hooks
 * RenderFrame into FrameHooks; from then on each call gathers settings, visible renderers and live
 * lights into one SceneFrame and gives it to RenderPipeline once per live camera. Quality and
 * lighting values are copied afresh in each frame that has a live camera, so a changed setting
 * shows in the next one.
 */
#include "engine/core/StableSort.h"
#include "engine/render/RenderSystem.h"

#include <algorithm>

#include "engine/core/FrameHooks.h"
#include "engine/core/QualitySettings.h"
#include "engine/core/Screen.h"
#include "engine/render/Camera.h"
#include "engine/core/Log.h"
#include "engine/render/GlesBackend.h"
#include "engine/render/Graphics.h"
#include "engine/render/NullBackend.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/PostProcessVolume.h"
#include "engine/render/RenderPipeline.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Renderer.h"

namespace vestrel {
namespace {

// The id FrameHooks gave the render step; zero means it is not installed.
int& HookId() {
    static int id = 0;
    return id;
}

RenderQuality FromQualitySettings() {
    const QualitySettings& q = QualitySettings::Current();
    RenderQuality r;
    r.renderScale = q.renderScale;
    r.msaaSamples = q.msaaSamples;
    r.shadowResolution = q.mainLightShadowResolution;
    r.shadowDistance = q.shadowDistance;
    r.shadowCascades = q.shadowCascades;
    r.hdr = q.hdr;
    // Disable gives level 0 and ForceEnable 16; whatever other setting there is gives 1.
    r.anisotropicLevel = q.anisotropicFiltering == AnisotropicFiltering::Disable ? 0
                         : q.anisotropicFiltering == AnisotropicFiltering::ForceEnable ? 16 : 1;
    r.textureMipLimit = q.globalTextureMipmapLimit;
    return r;
}

FrameLighting FromRenderSettings() {
    const RenderSettings& rs = RenderSettings::Current();
    FrameLighting l;
    l.ambientMode = rs.ambientMode;
    // The intensity is multiplied into the three colours here, while the probe's coefficients pass
    // through as they are.
    l.ambientSky = rs.ambientSkyColor * rs.ambientIntensity;
    l.ambientEquator = rs.ambientEquatorColor * rs.ambientIntensity;
    l.ambientGround = rs.ambientGroundColor * rs.ambientIntensity;
    l.ambientProbe = rs.ambientProbe.coefficients;
    if (rs.defaultReflectionMode == DefaultReflectionMode::Custom) l.reflection = rs.customReflection;
    l.reflectionIntensity = rs.reflectionIntensity;
    l.fog.enabled = rs.fog;
    l.fog.mode = rs.fogMode;
    l.fog.color = rs.fogColor;
    l.fog.density = rs.fogDensity;
    l.fog.start = rs.fogStartDistance;
    l.fog.end = rs.fogEndDistance;
    return l;
}

}  // namespace

void RenderSystem::Install() {
    if (HookId()) return;
    HookId() = FrameHooks::AddRender(&RenderSystem::RenderFrame);
}

void RenderSystem::Uninstall() {
    if (!HookId()) return;
    FrameHooks::Remove(HookId());
    HookId() = 0;
}

const char* RenderSystem::Start(bool batchMode) {
    std::unique_ptr<RenderBackend> backend;
    if (!batchMode) {
        backend = GlesBackend::Create();
        if (!backend) Log::Warning("Drawing nothing: the GLES 3 renderer could not start");
    }
    // Reached with no backend both in batch mode and after a failed GLES start; only the latter
    // logs a warning.
    if (!backend) backend = std::make_unique<NullBackend>();
    // Read before the move below leaves `backend` null.
    const char* name = backend->name();
    Graphics::SetBackend(std::move(backend));
    Install();
    return name;
}

void RenderSystem::RenderFrame() {
    RenderBackend* backend = Graphics::backend();
    if (!backend) return;
    // Nothing may throw into the frame loop: a bad frame is logged and skipped.
    try {
        RenderCameras(*backend);
    } catch (const std::exception& e) {
        Log::Error(std::string("Frame not rendered: ") + e.what());
        // A throw from the camera work skips the EndFrame at the end of RenderCameras, so the
        // frame is closed here instead.
        backend->EndFrame();
    }
}

void RenderSystem::RenderCameras(RenderBackend& b) {
    RenderBackend* backend = &b;
    if (Screen::width() > 0 && Screen::height() > 0) backend->SetScreenSize(Screen::width(), Screen::height());
    backend->BeginFrame();

    // The lists keep their room from frame to frame, so a warm frame takes nothing from the heap.
    static std::vector<Camera*> cameras;
    static SceneFrame frame;
    cameras.clear();
    for (Camera* c : Camera::allCameras())
        if (c->isLive()) cameras.push_back(c);
    if (!cameras.empty()) {
        // Lower depth draws first, and the stable sort keeps cameras of equal depth in list order:
        // depths 1, 0, 1 draw as second, first, third.
        StableSortInPlace(cameras.begin(), cameras.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });
        frame.items.clear();
        frame.lights.clear();
        frame.quality = FromQualitySettings();
        frame.environment = FromRenderSettings();
        frame.skybox = RenderSettings::Current().skybox.get();
        for (Renderer* r : Renderer::all())
            if (r->isVisible()) r->CollectDraws(frame.items);
        for (Light* l : Light::all())
            if (l->isLive()) frame.lights.push_back(l->ToItem());
        PostProcessSettings post = PostProcessVolume::Blend();
        // `frame` is static but `post` lives only in this block, so the pointer is good just for
        // the RenderCamera calls below and is set anew each time.
        frame.post = &post;
        for (Camera* c : cameras) RenderPipeline::RenderCamera(*backend, c->ToItem(), frame);
    }
    backend->EndFrame();
}

}  // namespace vestrel
