#pragma once
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Color.h"
#include "engine/core/Matrix4x4.h"
#include "engine/core/QualitySettings.h"
#include "engine/core/Ray.h"
#include "engine/core/Rect.h"
#include "engine/render/RenderFrame.h"

namespace vestrel {

class RenderTexture;

// A view into the scene from its object's pose, looking along +z. Cameras
// render in order of depth; a camera with a target texture draws into it
// instead of the screen. Screen points are pixels from the bottom left, with
// z the distance in front of the camera. A camera that clears only depth (or
// nothing) draws over the picture of the camera before it, when both draw the
// same size (viewport, render scale, MSAA and HDR alike).
class Camera : public Behaviour {
public:
    Camera();
    ~Camera() override;

    float fieldOfView = 60;  // vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000;
    CameraClearFlags clearFlags = CameraClearFlags::Skybox;
    Color backgroundColor{0.19f, 0.3f, 0.47f, 0};
    int cullingMask = -1;
    float depth = 0;
    RenderTexture* targetTexture = nullptr;  // not owned
    Rect rect{0, 0, 1, 1};                   // normalised viewport
    bool allowHDR = true;
    bool allowMSAA = true;
    bool renderPostProcessing = false;
    bool dithering = false;
    bool requiresDepthTexture = false;
    AntiAliasingMode antialiasing = AntiAliasingMode::None;
    AntiAliasingQuality antialiasingQuality = AntiAliasingQuality::High;

    int pixelWidth() const;
    int pixelHeight() const;
    float aspect() const;
    Matrix4x4 worldToCameraMatrix() const;
    Matrix4x4 projectionMatrix() const;

    Ray ScreenPointToRay(Vector3 screenPoint) const;
    Ray ViewportPointToRay(Vector3 viewportPoint) const;
    Vector3 WorldToScreenPoint(Vector3 world) const;
    Vector3 WorldToViewportPoint(Vector3 world) const;
    Vector3 ScreenToWorldPoint(Vector3 screenPoint) const;
    Vector3 ViewportToWorldPoint(Vector3 viewportPoint) const;

    bool isLive() const;
    CameraItem ToItem() const;

    // The first live camera tagged "MainCamera", or null.
    static Camera* main();
    static const std::vector<Camera*>& allCameras();
};

}  // namespace vestrel
