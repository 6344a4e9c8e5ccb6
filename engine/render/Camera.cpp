/*
 * Turns a camera's transform and lens settings into matrices, converts points between world,
 * viewport and screen, and packs the result into a CameraItem. Cameras enter a shared list on
 * construction and leave it on destruction, and main() searches that list. Screen conversions map
 * pixels through rect and then rely on the viewport versions. Results are computed on each call,
 * so they follow changes to the transform, target or screen size.
 */
#include "engine/render/Camera.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Mathf.h"
#include "engine/core/PortableMath.h"
#include "engine/core/Screen.h"
#include "engine/render/RenderTexture.h"

namespace vestrel {
namespace {
// The static inside the function is built on first use, so it exists before any camera's
// constructor adds to it.
std::vector<Camera*>& Registry() {
    static std::vector<Camera*> cameras;
    return cameras;
}
}  // namespace

Camera::Camera() { Registry().push_back(this); }

Camera::~Camera() {
    auto& r = Registry();
    r.erase(std::remove(r.begin(), r.end(), this), r.end());
}

// Includes cameras that are not live. The reference is to the list itself, so creating or
// destroying a camera while iterating over it invalidates the iterators.
const std::vector<Camera*>& Camera::allCameras() { return Registry(); }

Camera* Camera::main() {
    // With several live cameras tagged MainCamera, the one constructed first wins.
    for (Camera* c : Registry())
        if (c->isLive() && c->CompareTag("MainCamera")) return c;
    return nullptr;
}

bool Camera::isLive() const {
    return enabled() && gameObject()->activeInHierarchy() && !gameObject()->IsDestroyPending();
}

int Camera::pixelWidth() const {
    int w = targetTexture ? targetTexture->width() : Screen::width();
    // At least one pixel, so an empty rect cannot make aspect() divide by zero.
    return std::max(1, static_cast<int>(std::lround(static_cast<float>(w) * rect.width)));
}

int Camera::pixelHeight() const {
    int h = targetTexture ? targetTexture->height() : Screen::height();
    return std::max(1, static_cast<int>(std::lround(static_cast<float>(h) * rect.height)));
}

float Camera::aspect() const { return static_cast<float>(pixelWidth()) / static_cast<float>(pixelHeight()); }

Matrix4x4 Camera::worldToCameraMatrix() const {
    // The camera's unscaled pose, then z flipped into GL's eye space.
    Matrix4x4 pose = Matrix4x4::TRS(transform()->position(), transform()->rotation(), Vector3::one);
    // The camera looks along its own +z, which becomes -z in eye space. That is why the depth
    // returned by WorldToViewportPoint is -eye.z, positive in front of the camera.
    return Matrix4x4::Scale({1, 1, -1}) * pose.inverse();
}

Matrix4x4 Camera::projectionMatrix() const {
    float n = std::max(nearClipPlane, 1e-4f);
    // Keeps far at least slightly beyond near, so the depth range never collapses to zero.
    float f = std::max(farClipPlane, n + 1e-3f);
    return Matrix4x4::Perspective(Mathf::Clamp(fieldOfView, 0.01f, 179.0f), aspect(), n, f);
}

Vector3 Camera::WorldToViewportPoint(Vector3 world) const {
    Vector3 eye = worldToCameraMatrix().MultiplyPoint3x4(world);
    Vector4 clip = projectionMatrix() * Vector4(eye, 1);
    // Close to the camera's own plane the division by w would blow up, so x and y become 0 and
    // only the depth is meaningful.
    if (std::fabs(clip.w) < 1e-12f) return {0, 0, -eye.z};
    return {(clip.x / clip.w) * 0.5f + 0.5f, (clip.y / clip.w) * 0.5f + 0.5f, -eye.z};
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) const {
    Vector3 v = WorldToViewportPoint(world);
    float fullW = static_cast<float>(targetTexture ? targetTexture->width() : Screen::width());
    float fullH = static_cast<float>(targetTexture ? targetTexture->height() : Screen::height());
    // With rect.x = 0.5 and rect.width = 0.5 on an 800 pixel target, viewport x = 0.5 becomes 400
    // + 0.5 * 400 = 600.
    return {rect.x * fullW + v.x * static_cast<float>(pixelWidth()), rect.y * fullH + v.y * static_cast<float>(pixelHeight()), v.z};
}

Vector3 Camera::ViewportToWorldPoint(Vector3 p) const {
    float tanHalf = PortableMath::Tan(0.5f * fieldOfView * Mathf::Deg2Rad);
    // p.z is the depth along the view direction, not the distance from the camera. The field of
    // view is vertical, so only x is scaled by the aspect: at 90 degrees and aspect 1, (1, 0.5,
    // 10) gives local (10, 0, 10).
    Vector3 local((p.x * 2 - 1) * tanHalf * aspect() * p.z, (p.y * 2 - 1) * tanHalf * p.z, p.z);
    return transform()->position() + transform()->rotation() * local;
}

Vector3 Camera::ScreenToWorldPoint(Vector3 s) const {
    float fullW = static_cast<float>(targetTexture ? targetTexture->width() : Screen::width());
    float fullH = static_cast<float>(targetTexture ? targetTexture->height() : Screen::height());
    return ViewportToWorldPoint({(s.x - rect.x * fullW) / static_cast<float>(pixelWidth()),
                                 (s.y - rect.y * fullH) / static_cast<float>(pixelHeight()), s.z});
}

Ray Camera::ViewportPointToRay(Vector3 p) const {
    float n = std::max(nearClipPlane, 1e-4f);
    // The depth in p is ignored; the ray begins on the near plane and points away from the
    // camera's position.
    Vector3 onNear = ViewportToWorldPoint({p.x, p.y, n});
    return Ray(onNear, onNear - transform()->position());
}

Ray Camera::ScreenPointToRay(Vector3 s) const {
    float fullW = static_cast<float>(targetTexture ? targetTexture->width() : Screen::width());
    float fullH = static_cast<float>(targetTexture ? targetTexture->height() : Screen::height());
    return ViewportPointToRay({(s.x - rect.x * fullW) / static_cast<float>(pixelWidth()),
                               (s.y - rect.y * fullH) / static_cast<float>(pixelHeight()), 0});
}

CameraItem Camera::ToItem() const {
    CameraItem c;
    c.worldToCamera = worldToCameraMatrix();
    c.projection = projectionMatrix();
    c.position = transform()->position();
    c.forward = transform()->forward();
    c.fieldOfView = fieldOfView;
    // The same limits as in projectionMatrix, so the clip distances in the item agree with its
    // projection.
    c.nearClip = std::max(nearClipPlane, 1e-4f);
    c.farClip = std::max(farClipPlane, c.nearClip + 1e-3f);
    c.aspect = aspect();
    c.clearFlags = clearFlags;
    c.backgroundColor = backgroundColor;
    c.cullingMask = cullingMask;
    c.target = targetTexture;
    c.viewport = rect;
    c.postProcessing = renderPostProcessing;
    c.allowHDR = allowHDR;
    c.allowMSAA = allowMSAA;
    c.dithering = dithering;
    c.antialiasing = static_cast<int>(antialiasing);
    return c;
}

}  // namespace vestrel
