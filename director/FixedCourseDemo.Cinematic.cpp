#include <algorithm>
#include <cmath>

#include "director/FixedCourseDemo.h"
#include "engine/core/Mathf.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "performers/RunnerView.h"

namespace vestrel {
namespace {
constexpr float FollowDistance = 7.5f;
constexpr float FollowSharpness = 6;
}  // namespace

// The broadcast director is not in yet: the camera simply keeps the subject
// in view from the orbit angles.
void FixedCourseDemo::DirectRun(float) {}

// Orbits the followed runner at the look's yaw (from behind, turning to its
// right) and elevation; snap frames jump, others ease toward the runner.
void FixedCourseDemo::UpdateCamera(bool snap) {
    if (!followCamera || !run) return;
    RunnerView* view = RunView(std::clamp(subject, 0, std::max(0, run->Count() - 1)));
    if (!view) return;
    Transform* root = view->Root();
    Vector3 target = root->position() + Vector3(0, 1, 0);
    float dt = std::clamp(Time::unscaledDeltaTime(), 0.004f, 0.05f);
    float k = snap ? 1.0f : std::clamp(1.0f - std::exp(-FollowSharpness * dt), 0.0f, 1.0f);
    cameraFocus = Vector3::Lerp(cameraFocus, target, k);
    float yaw = static_cast<float>(look.Yaw) * Mathf::Deg2Rad;
    float pitch = static_cast<float>(look.Elevation) * Mathf::Deg2Rad;
    Vector3 back = root->rotation() * Vector3(std::sin(yaw) * std::cos(pitch), 0, -std::cos(yaw) * std::cos(pitch));
    Vector3 eye = cameraFocus + back * (FollowDistance * zoomDistanceScale) +
                  Vector3(0, std::sin(pitch) * FollowDistance * zoomDistanceScale, 0);
    Transform* cam = followCamera->transform();
    cam->SetPosition(eye);
    cam->SetRotation(Quaternion::LookRotation(cameraFocus - eye));
}

}  // namespace vestrel
