/*
 * Turns mouse and touch input into camera drags, pinch zoom and taps on runners. HandleRunPointer
 * follows a pointer from press to release: movement past a threshold makes it an orbit, and a
 * release without one is a tap. The pinch path reads the touches separately and clears the drag
 * flags when it claims the gesture, so one movement does not both zoom and orbit. The tap paths
 * share the last tapped runner and its time, where -1 stands for no earlier tap.
 */
#include <algorithm>
#include <cmath>
#include <limits>

#include "director/FixedCourseDemo.h"
#include "engine/core/Event.h"
#include "engine/core/Input.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "performers/RunnerView.h"

namespace vestrel {
namespace {
// These are multipliers on the camera distance, not distances, so a smaller value brings the
// camera nearer.
constexpr float EndingZoomMin = 0.42f, EndingZoomMax = 3.2f;
constexpr float RunZoomMin = 0.45f, RunZoomMax = 2.6f;

bool Lifted(const Touch& t) { return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled; }

// As the engine's float comparison: equal within a relative 1e-6, or within
// a few of the smallest floats near zero.
bool SameSpan(float a, float b) {
    // For spans near 200 the tolerance is 0.0002. The tiny second term keeps it above zero,
    // without which two spans of exactly 0 would fail the strict comparison below.
    float tolerance =
        std::max(1e-6f * std::max(std::abs(a), std::abs(b)), 8 * std::numeric_limits<float>::denorm_min());
    return std::abs(b - a) < tolerance;
}
}  // namespace

// The first tap selects the runner; a second on the same one within RunDoubleTapSeconds calls
// TriggerRunFanService instead. The pair is then forgotten, so a third quick tap starts a new one.
// Tapping A, B, A makes no pair, because B replaces A as the last tap.
void FixedCourseDemo::HandleRunnerTapWithDoubleTap(int slot) {
    if (paused || slot < 0 || !run || slot >= run->Count() || !run->Item(slot).OnCourse()) return;
    float now = Time::unscaledTime();
    if (lastRunTapRunner == slot && now - lastRunTapAt <= RunDoubleTapSeconds) {
        lastRunTapRunner = -1;
        lastRunTapAt = -10;
        TriggerRunFanService(slot);
        return;
    }
    lastRunTapRunner = slot;
    lastRunTapAt = now;
    SelectRunner(slot);
}

int FixedCourseDemo::RunnerUnderPointer(Vector2 pointer, float scale) const {
    if (!run || !followCamera) return -1;
    // The colliders must match where the runners stand now, or the ray would test positions from
    // before their latest move.
    Physics::SyncTransforms();
    // GUI y grows downwards and screen y upwards, so y is flipped after scaling. At scale 2 on a
    // screen 1600 high, the pointer (100, 200) becomes (200, 1200).
    Ray ray = followCamera->ScreenPointToRay(
        Vector3(pointer.x * scale, static_cast<float>(Screen::height()) - pointer.y * scale, 0));
    int nearest = -1;
    float nearestDistance = std::numeric_limits<float>::infinity();
    for (int slot = 0; slot < run->Count(); ++slot) {
        RunnerState state = run->Item(slot).State();
        if (state == RunnerState::Caught || state == RunnerState::Finished) continue;
        RunnerView* view = RunView(slot);
        if (!view || !view->TapTarget()) continue;
        RaycastHit hit;
        // The ray meets one runner's own collider at a time, so scenery in front does not block a
        // tap. On equal distances the lower slot stays.
        if (view->TapTarget()->Raycast(ray, hit, followCamera->farClipPlane) && hit.distance < nearestDistance) {
            nearest = slot;
            nearestDistance = hit.distance;
        }
    }
    return nearest;
}

// While paused the camera and the runners stand still, so nothing reaches
// them; over a control the control has the pointer.
void FixedCourseDemo::HandleRunPointer(Event& e, Vector2 pointer, bool overControl, float scale) {
    if (paused) return;
    // A pointer that is lost ends the gesture without counting as a tap, and the half of a double
    // tap already made is dropped.
    if (e.type == EventType::Ignore || e.type == EventType::MouseLeaveWindow) {
        dragging = orbiting = false;
        lastRunTapRunner = -1;
        lastRunTapAt = -10;
        return;
    }
    if (e.type == EventType::MouseDown && e.button == 0) {
        pressPosition = pointer;
        orbiting = false;
        // A press that began over a control leaves dragging false, so its later moves and its
        // release do nothing here.
        dragging = !overControl;
        if (dragging) cameraMenuOpen = false;
    } else if (e.type == EventType::MouseDrag && e.button == 0 && dragging) {
        // One drag counts once for the tutorial, however many moves it takes.
        if (!orbiting && (pointer - pressPosition).sqrMagnitude() > DragThreshold * DragThreshold) {
            orbiting = true;
            tutorial.OnTutorialCameraDrag();
        }
        if (!orbiting) return;
        // The floor on the scale keeps a zero from dividing the movement.
        Vector2 delta = e.delta / std::max(scale, 1e-3f);
        look.Drag(delta.x * 0.4, delta.y * -0.3);
        camera.HoldCurrentView();
        e.Use();
    } else if (e.type == EventType::MouseUp) {
        if (orbiting) camera.HoldCurrentView();
        // The tap has to be worked out before the next line clears the flags it depends on.
        bool tap = e.button == 0 && dragging && !orbiting;
        dragging = orbiting = false;
        if (!tap || !run) return;
        // With several runners the tap must hit one, and a miss falls through to the open-ground
        // case. A lone runner on the course takes a tap from anywhere.
        if (run->Count() >= 2) {
            int hit = RunnerUnderPointer(pointer, scale);
            if (hit >= 0) {
                HandleRunnerTapWithDoubleTap(hit);
                return;
            }
        } else if (run->Count() == 1 && run->Item(0).OnCourse()) {
            HandleRunnerTapWithDoubleTap(0);
            return;
        }
        // A tap on open ground counts toward a double tap on the followed runner.
        if (subject < 0 || subject >= run->Count() || !run->Item(subject).OnCourse()) return;
        // Unlike a tap on a runner, a first tap here selects nobody. Both share the same memory,
        // so one tap on the followed runner and one on the ground also make a pair.
        float now = Time::unscaledTime();
        if (lastRunTapRunner == subject && now - lastRunTapAt <= RunDoubleTapSeconds) {
            lastRunTapRunner = -1;
            lastRunTapAt = -10;
            TriggerRunFanService(subject);
        } else {
            lastRunTapRunner = subject;
            lastRunTapAt = now;
        }
    }
}

bool FixedCourseDemo::CameraPinchAllowed() const {
    if (overlays.AnyOverlayOpen() || overlays.audioSettingsOpen) return false;
    if (IsHome) return squad.Count() > 0;
    if (!run) return false;
    if (run->Complete()) return ending.state.staged;
    return !cameraMenuOpen;
}

void FixedCourseDemo::UpdateCameraPinch() {
    int touches = Input::touchCount();
    if (touches == 2) {
        ProcessCameraTouches(touches, Input::GetTouch(0), Input::GetTouch(1));
        return;
    }
    // With no fingers down and no claim held there is nothing to settle. For other counts only the
    // number matters, so blank touches are passed.
    if (touches == 0 && !pinchOwnsPointer) return;
    ProcessCameraTouches(touches, Touch{}, Touch{});
}

void FixedCourseDemo::ProcessCameraTouches(int touches, const Touch& a, const Touch& b) {
    bool allowed = CameraPinchAllowed();
    if (allowed && touches == 2 && !Lifted(a) && !Lifted(b)) {
        SampleCameraPinch(a, b);
        return;
    }
    if (allowed && touches >= 3) {
        // A third finger claims the gesture without zooming.
        pinchOwnsPointer = true;
        dragging = orbiting = ending.state.pressing = ending.state.orbiting = false;
        previousPinchSpan = 0;
        return;
    }
    // Zeroing the span stops the next pair from zooming against an old measurement. The claim
    // itself lasts until the last finger lifts.
    previousPinchSpan = 0;
    if (touches == 0 && pinchOwnsPointer) {
        // The lifted fingers' release arrives as a pointer event this very
        // frame; it must not count as a tap.
        pinchOwnsPointer = false;
        suppressPointerFrame = Time::frameCount();
    }
}

void FixedCourseDemo::SampleCameraPinch(const Touch& first, const Touch& second) {
    float span = (first.position - second.position).magnitude();
    bool sameFingers = pinchOwnsPointer && ((first.fingerId == pinchFingerA && second.fingerId == pinchFingerB) ||
                                            (first.fingerId == pinchFingerB && second.fingerId == pinchFingerA));
    // Zooming needs an earlier span from the same two fingers, in either order, so the first
    // sample of a pair is only stored.
    bool zooms = sameFingers && span > 1 && previousPinchSpan > 1 && first.phase != TouchPhase::Began &&
                 second.phase != TouchPhase::Began && !SameSpan(span, previousPinchSpan);
    if (zooms) {
        // Spreading the fingers from 200 to 250 at scale 1 gives 0.8, which moves the camera
        // nearer.
        float wanted = zoomDistanceScale * previousPinchSpan / span;
        if (IsResultScreen() && ending.state.staged) {
            ending.TakeEndingCameraControl();
            zoomDistanceScale = std::clamp(wanted, EndingZoomMin, EndingZoomMax);
        } else {
            if (IsLiveRun()) camera.TakeZoomReference();
            float lower = RunZoomMin, upper = RunZoomMax;
            if (pinchReferenceDistance && *pinchReferenceDistance > 0) {
                float r = *pinchReferenceDistance;
                // Dividing by the reference turns the distance limits into multipliers, and the
                // tighter of the two bounds holds at each end.
                lower = std::max(RunCamera::MinRunZoomDistance / r, RunZoomMin);
                upper = std::min(RunCamera::MaxRunZoomDistance / r, RunZoomMax);
            }
            // Written this way because std::clamp requires ordered bounds: should lower be 1.2 and
            // upper 1.0, the result is 1.2.
            zoomDistanceScale = std::max(lower, std::min(wanted, upper));
        }
    }
    pinchOwnsPointer = true;
    pinchFingerA = first.fingerId;
    pinchFingerB = second.fingerId;
    previousPinchSpan = span;
    dragging = orbiting = ending.state.pressing = ending.state.orbiting = false;
    if (!IsHome && (!run || !run->Complete())) camera.HoldCurrentView();
}

}  // namespace vestrel
