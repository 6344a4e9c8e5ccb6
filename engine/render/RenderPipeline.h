#pragma once
#include <vector>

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

    static FrameLighting BuildLighting(const CameraItem& camera, const SceneFrame& frame);
    // An orthographic light view-projection that holds the camera's view out
    // to `distance`, snapped to whole shadow texels so it does not shimmer.
    static Matrix4x4 ShadowViewProjection(const CameraItem& camera, Vector3 lightDirection, float distance,
                                          int resolution);
    static bool InFrustum(const Matrix4x4& viewProjection, const Bounds& bounds);
    // A unit cube for the sky, shared.
    static Mesh* SkyMesh();
};

}  // namespace vestrel
