#pragma once
#include <array>
#include <memory>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Matrix4x4.h"
#include "engine/core/Rect.h"
#include "engine/core/Vector3.h"
#include "engine/render/Bounds.h"

namespace vestrel {

class Cubemap;
class Material;
class Mesh;
class PropertySheet;
class RenderTexture;

// The plain records the pipeline works on, gathered from the scene's
// components each frame: nothing here knows about scene objects.

enum class LightType { Directional, Spot, Point };
enum class ShadowMode { None, Hard, Soft };
enum class CameraClearFlags { Skybox, SolidColor, Depth, Nothing };
enum class FogMode { Linear, Exponential, ExponentialSquared };
enum class AmbientMode { Trilight, Flat, Custom };

struct DrawItem {
    Mesh* mesh = nullptr;
    int submesh = 0;
    // Submeshes drawn from `submesh` on, as one draw: the shadow pass draws
    // depth alone, so a renderer's neighbouring submeshes go out together.
    int submeshSpan = 1;
    const Material* material = nullptr;
    const PropertySheet* block = nullptr;  // may be null
    Matrix4x4 objectToWorld;
    Bounds worldBounds;
    int layer = 0;
    bool castShadows = true;
    bool receiveShadows = true;
    bool shadowsOnly = false;  // casts, but the camera does not draw it
    // Re-posed on the CPU every frame (a skinned copy): its shadow is drawn
    // with every other such caster's as one mesh, in world space.
    bool shadowBatch = false;
    float sortDepth = 0;  // view depth, filled by the pipeline
    // Bone palette for skinning on the GPU: 12 floats (three matrix rows) per
    // bone, into the object's space; null for an unskinned draw.
    const std::vector<float>* bones = nullptr;
    int bonesPerVertex = 4;
};

struct LightItem {
    LightType type = LightType::Directional;
    Color color = Color::white;
    float intensity = 1;
    float range = 10;
    float spotAngle = 30;  // full cone, degrees
    float innerSpotAngle = 21.8f;
    Vector3 position;
    Vector3 direction{0, 0, 1};  // where the light shines
    ShadowMode shadows = ShadowMode::None;
    float shadowStrength = 1;
    float shadowBias = 0.05f;        // shadow texels
    float shadowNormalBias = 0.4f;   // shadow texels
    int cullingMask = -1;
    bool isSun = false;
};

struct CameraItem {
    Matrix4x4 worldToCamera;  // GL eye space (looks down -z)
    Matrix4x4 projection;
    Vector3 position;
    Vector3 forward{0, 0, 1};
    float fieldOfView = 60;
    float nearClip = 0.3f;
    float farClip = 1000;
    float aspect = 1;
    CameraClearFlags clearFlags = CameraClearFlags::Skybox;
    Color backgroundColor{0.19f, 0.3f, 0.47f, 0};
    int cullingMask = -1;
    RenderTexture* target = nullptr;  // null: the screen
    Rect viewport{0, 0, 1, 1};        // normalised
    bool postProcessing = false;
    bool allowHDR = true;
    bool allowMSAA = true;
    bool dithering = false;
    // Edge smoothing in the post pass: 0 none, 1 fast approximate, 2 the
    // subpixel morphological request (drawn with the same filter).
    int antialiasing = 0;
};

struct FogData {
    bool enabled = false;
    FogMode mode = FogMode::ExponentialSquared;
    Color color{0.5f, 0.5f, 0.5f, 1};
    float density = 0.01f;
    float start = 0;
    float end = 300;
};

// Lighting shared by every draw of one camera.
struct FrameLighting {
    bool hasMainLight = false;
    Vector3 mainLightDirection{0, -1, 0};  // toward where the light goes
    Color mainLightColor = Color::black;   // colour x intensity
    int mainLightCullingMask = -1;
    bool shadowsOn = false;
    bool softShadows = false;
    float shadowStrength = 1;
    float shadowDistance = 50;
    int shadowResolution = 2048;
    // Cascades: one tile of the shadow map each (the whole map for one, a
    // 2 x 2 grid for more), nearest first.
    static constexpr int MaxCascades = 4;
    int cascadeCount = 1;
    std::array<Matrix4x4, MaxCascades> worldToShadow{};  // world to the tile's [0,1]^3
    std::array<float, MaxCascades> cascadeEnd{};         // view distance where each ends
    std::array<float, MaxCascades> cascadeDepthBias{};   // in shadow-map depth units
    std::array<float, MaxCascades> cascadeNormalBias{};  // metres

    static constexpr int MaxAdditionalLights = 4;
    int additionalLightCount = 0;
    // xyz position (w 1) or the direction toward the light (w 0).
    std::array<Vector3, MaxAdditionalLights> lightPosition{};
    std::array<float, MaxAdditionalLights> lightIsPositional{};
    std::array<Color, MaxAdditionalLights> lightColor{};
    std::array<Vector3, MaxAdditionalLights> lightSpotDirection{};
    // x: 1 / range^2, y: cos(outer half angle), z: 1 / (cos inner - cos outer)
    std::array<Vector3, MaxAdditionalLights> lightAttenuation{};
    std::array<int, MaxAdditionalLights> lightCullingMask{};  // layers each light reaches

    AmbientMode ambientMode = AmbientMode::Trilight;
    Color ambientSky{0.21f, 0.23f, 0.26f, 1};
    Color ambientEquator{0.11f, 0.12f, 0.13f, 1};
    Color ambientGround{0.05f, 0.04f, 0.03f, 1};
    std::array<float, 27> ambientProbe{};  // 9 coefficients per channel, channel-major
    std::shared_ptr<Cubemap> reflection;
    float reflectionIntensity = 1;
    FogData fog;
};

// What the graphics tier sets and the pipeline reads each frame.
struct RenderQuality {
    float renderScale = 1;
    int msaaSamples = 1;
    int shadowResolution = 2048;
    float shadowDistance = 50;
    int shadowCascades = 1;
    bool hdr = false;
    int anisotropicLevel = 1;  // 0 off
    int textureMipLimit = 0;
};

struct FrameStats {
    int drawCalls = 0;        // camera passes, the sky included
    int triangles = 0;
    int materialSwitches = 0;
    int shaderSwitches = 0;
    int shadowCasterDraws = 0;
    std::array<int, FrameLighting::MaxCascades> cascadeShadowDraws{};  // of shadowCasterDraws
    int cameras = 0;
    int postPasses = 0;
};

}  // namespace vestrel
