#pragma once
#include <array>
#include <vector>

#include "engine/core/Mathf.h"
#include "engine/render/RenderBackend.h"

namespace vestrel {

class Material;
class Mesh;

// Everything one frame draws, gathered from the scene.
struct SceneFrame {
    std::vector<DrawItem> items;
    std::vector<LightItem> lights;
    FrameLighting environment;  // ambient, fog and reflection; lights are added per camera
    const Material* skybox = nullptr;
    RenderQuality quality;
    const PostProcessSettings* post = nullptr;
};

// The backend-independent part of drawing a camera: culling, the main
// light's shadow map, then opaque geometry sorted to spare state changes, the
// sky, and transparent geometry back to front.
class RenderPipeline {
public:
    static void RenderCamera(RenderBackend& backend, const CameraItem& camera, const SceneFrame& frame);

    // The frame's lights as the shaders take them; the same for every camera.
    static FrameLighting BuildLighting(const SceneFrame& frame);
    // An orthographic light view-projection that holds the camera's view
    // between two distances, snapped to whole shadow texels so it does not
    // shimmer; `radius` gets the half width it covers.
    static Matrix4x4 ShadowViewProjection(const CameraItem& camera, Vector3 lightDirection, float sliceNear,
                                          float sliceFar, int resolution, float* radius = nullptr);
    // The main light's view (down -z along the light), shared by every cascade.
    static Matrix4x4 ShadowView(Vector3 lightDirection);
    // Where a cascade's casters can stand: over every point that samples the
    // cascade, as the light sees it, and no further than `reach` towards the
    // light; kept as a box in the light's view and the world box around it.
    struct CasterRegion {
        Matrix4x4 lightView;
        Bounds light, world;
        // The outline the light sees of the slice: a caster's own outline
        // must meet it. Each axis keeps the outline's extent along it, grown
        // by the margin; the first three are across the world's axes as the
        // light sees them, the rest across the outline's edges.
        struct Axis {
            float x = 0, y = 0, lo = 0, hi = 0;
        };
        std::array<Axis, 11> axes{};
        int axisCount = 0;
        bool empty = false;
        bool Holds(const Bounds& casterWorldBounds) const;
    };
    // The region of the cascade between two eye distances, its receivers
    // grown by `margin` metres each way. Given the bounds of what the camera
    // draws that takes shadows, only the part of the slice within those that
    // reach into it counts: the rest samples nothing, and with none there
    // the region holds no caster at all.
    static CasterRegion ShadowCasterRegion(const CameraItem& camera, const Matrix4x4& lightView, float sliceNear,
                                           float sliceFar, float margin, float reach,
                                           const std::vector<Bounds>* receivers = nullptr);
    // Where each of `count` cascades ends, as a share of the shadow distance.
    static std::array<float, 4> CascadeSplits(int count);
    static bool InFrustum(const Matrix4x4& viewProjection, const Bounds& bounds);
    // The frame's shadow casters under a light's culling mask into `out`:
    // neighbouring submeshes of one renderer as one draw, and the casters
    // marked shadowBatch within `reach` of `eye`, when more than one, as one
    // batched draw.
    static void ShadowCasters(const std::vector<DrawItem>& items, int lightCullingMask, std::vector<DrawItem>& out,
                              Vector3 eye = Vector3::zero, float reach = Mathf::Infinity);
    // A unit cube for the sky, shared.
    static Mesh* SkyMesh();
};

}  // namespace vestrel
