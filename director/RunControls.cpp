/*
 * Turns pointer events and touches into runner selection, camera orbiting, pinch zoom and pausing.
 * A press off the controls opens a drag, enough movement makes it an orbit, and a release without
 * orbiting is a tap that may select a runner or complete a double tap. Two-finger input takes a
 * separate path, which claims the pointer and clears the drag flags so that a pinch cannot also
 * orbit or tap. Both paths share their flags through the director context and ask the camera to
 * hold the player's view.
 */
#include <algorithm>
#include <cmath>
#include <limits>

#include "director/RunControls.h"
#include "audio_fx/StreetAudio.h"
#include "director/DirectorContext.h"
#include "director/RunCamera.h"
#include "director/RunEnding.h"
#include "director/RunTutorial.h"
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
constexpr float EndingZoomMin = 0.42f, EndingZoomMax = 3.2f;
constexpr float RunZoomMin = 0.45f, RunZoomMax = 2.6f;

bool Lifted(const Touch& t) { return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled; }

// As the engine's float comparison: equal within a relative 1e-6, or within
// a few of the smallest floats near zero.
bool SameSpan(float a, float b) {
    // Without the absolute floor two zero spans would count as different, because 0 < 0 is false.
    float tolerance =
        std::max(1e-6f * std::max(std::abs(a), std::abs(b)), 8 * std::numeric_limits<float>::denorm_min());
    return std::abs(b - a) < tolerance;
}
}  // namespace

// The drag flags are cleared here because HandleRunPointer ignores events while paused, so a
// release during the pause would leave them set.
void RunControls::ToggleRunPause() {
    ctx.paused = !ctx.paused;
    ctx.dragging = false;
    ctx.orbiting = false;
    camera.HoldCurrentView();
    if (ctx.streetAudio) ctx.streetAudio->SetPaused(ctx.paused);
}

void RunControls::SelectRunner(int slot) {
    if (!ctx.run || slot < 0 || slot >= ctx.run->Count() || !ctx.run->Item(slot).OnCourse()) return;
    // Compared before the subject is reassigned, so the switch sound plays only for a real change;
    // picking the same runner again still resets the shot and renews the hold.
    if (slot != ctx.subject && ctx.streetAudio) ctx.streetAudio->PlayUiSwitch();
    camera.SetTourMembersMode(false);
    camera.ClearShotWeights();
    camera.ClearCompanionClearance();
    ctx.subject = slot;
    tutorial.OnTutorialRunnerSwitch();
    camera.HoldCurrentView();
}

void RunControls::ResetCameraZoom() {
    ctx.zoomDistanceScale = 1;
    // With no reference distance, the next pinch falls back to the plain scale limits unless a new
    // one is taken.
    ctx.pinchReferenceDistance.reset();
}

void RunControls::ResetRunControls() {
    state = {};
    ResetCameraZoom();
    ctx.cameraMenuOpen = ctx.dragging = ctx.orbiting = false;
}

// The first tap selects at once instead of waiting to see whether a second follows. A second tap
// on the same slot within the window triggers the fan service, and the record is then wiped so a
// third tap starts a new pair.
void RunControls::HandleRunnerTapWithDoubleTap(int slot) {
    if (ctx.paused || slot < 0 || !ctx.run || slot >= ctx.run->Count() || !ctx.run->Item(slot).OnCourse()) return;
    float now = Time::unscaledTime();
    if (state.lastRunTapRunner == slot && now - state.lastRunTapAt <= RunDoubleTapSeconds) {
        state.lastRunTapRunner = -1;
        state.lastRunTapAt = -10;
        ctx.TriggerRunFanService(slot);
        return;
    }
    state.lastRunTapRunner = slot;
    state.lastRunTapAt = now;
    SelectRunner(slot);
}

int RunControls::RunnerUnderPointer(Vector2 pointer, float scale) const {
    if (!ctx.run || !ctx.followCamera) return -1;
    // Brings the colliders up to date with transforms moved since the last physics sync, so the
    // ray tests the runners where they now stand.
    Physics::SyncTransforms();
    Ray ray = ctx.followCamera->ScreenPointToRay(
        Vector3(pointer.x * scale, static_cast<float>(Screen::height()) - pointer.y * scale, 0));
    int nearest = -1;
    float nearestDistance = std::numeric_limits<float>::infinity();
    for (int slot = 0; slot < ctx.run->Count(); ++slot) {
        RunnerState at = ctx.run->Item(slot).State();
        if (at == RunnerState::Caught || at == RunnerState::Finished) continue;
        RunnerView* view = ctx.RunView(slot);
        if (!view || !view->TapTarget()) continue;
        RaycastHit hit;
        // Tests this one collider only, so scenery never blocks a tap; where runners overlap, the
        // nearest hit wins.
        if (view->TapTarget()->Raycast(ray, hit, ctx.followCamera->farClipPlane) && hit.distance < nearestDistance) {
            nearest = slot;
            nearestDistance = hit.distance;
        }
    }
    return nearest;
}

// While paused the camera and the runners stand still, so nothing reaches
// them; over a control the control has the pointer.
void RunControls::HandleRunPointer(Event& e, Vector2 pointer, bool overControl, float scale) {
    if (ctx.paused) return;
    // The release may never arrive after this, so the drag and any half-finished double tap are
    // dropped.
    if (e.type == EventType::Ignore || e.type == EventType::MouseLeaveWindow) {
        ctx.dragging = ctx.orbiting = false;
        state.lastRunTapRunner = -1;
        state.lastRunTapAt = -10;
        return;
    }
    if (e.type == EventType::MouseDown && e.button == 0) {
        pressPosition = pointer;
        ctx.orbiting = false;
        ctx.dragging = !overControl;
        if (ctx.dragging) ctx.cameraMenuOpen = false;
    } else if (e.type == EventType::MouseDrag && e.button == 0 && ctx.dragging) {
        // One drag counts once for the tutorial, however many moves it takes.
        if (!ctx.orbiting && (pointer - pressPosition).sqrMagnitude() > ctx.DragThreshold * ctx.DragThreshold) {
            ctx.orbiting = true;
            tutorial.OnTutorialCameraDrag();
        }
        if (!ctx.orbiting) return;
        // Converts the movement to GUI units, with a floor against a zero scale. At scale 3, a
        // sideways move of 30 becomes 10 and turns the look by 4.
        Vector2 delta = e.delta / std::max(scale, 1e-3f);
        ctx.look.Drag(delta.x * 0.4, delta.y * -0.3);
        camera.HoldCurrentView();
        e.Use();
    } else if (e.type == EventType::MouseUp) {
        if (ctx.orbiting) camera.HoldCurrentView();
        // Must be read before the next line clears the flags it depends on.
        bool tap = e.button == 0 && ctx.dragging && !ctx.orbiting;
        ctx.dragging = ctx.orbiting = false;
        if (!tap || !ctx.run) return;
        // With several runners a tap has to hit one, and a miss falls through to the open-ground
        // case. With a single runner on course, a tap anywhere off the controls counts as a tap on
        // that runner.
        if (ctx.run->Count() >= 2) {
            int hit = RunnerUnderPointer(pointer, scale);
            if (hit >= 0) {
                HandleRunnerTapWithDoubleTap(hit);
                return;
            }
        } else if (ctx.run->Count() == 1 && ctx.run->Item(0).OnCourse()) {
            HandleRunnerTapWithDoubleTap(0);
            return;
        }
        // A tap on open ground counts toward a double tap on the followed runner.
        if (ctx.subject < 0 || ctx.subject >= ctx.run->Count() || !ctx.run->Item(ctx.subject).OnCourse()) return;
        float now = Time::unscaledTime();
        // Shares its record with HandleRunnerTapWithDoubleTap, so a tap on a runner followed by
        // one on open ground can still make a pair.
        if (state.lastRunTapRunner == ctx.subject && now - state.lastRunTapAt <= RunDoubleTapSeconds) {
            state.lastRunTapRunner = -1;
            state.lastRunTapAt = -10;
            ctx.TriggerRunFanService(ctx.subject);
        } else {
            state.lastRunTapRunner = ctx.subject;
            state.lastRunTapAt = now;
        }
    }
}

void RunControls::UpdateCameraPinch() {
    int touches = Input::touchCount();
    if (touches == 2) {
        ProcessCameraTouches(touches, Input::GetTouch(0), Input::GetTouch(1));
        return;
    }
    // Once a pinch has claimed the pointer, the call with zero touches must still go through,
    // because that is where the claim is released.
    if (touches == 0 && !ctx.pinchOwnsPointer) return;
    ProcessCameraTouches(touches, Touch{}, Touch{});
}

void RunControls::ProcessCameraTouches(int touches, const Touch& a, const Touch& b) {
    bool allowed = ctx.CameraPinchAllowed();
    if (allowed && touches == 2 && !Lifted(a) && !Lifted(b)) {
        SampleCameraPinch(a, b);
        return;
    }
    if (allowed && touches >= 3) {
        // A third finger claims the gesture without zooming.
        ctx.pinchOwnsPointer = true;
        ctx.dragging = ctx.orbiting = ending.state.pressing = ending.state.orbiting = false;
        previousPinchSpan = 0;
        return;
    }
    // Forgetting the span makes the next two-finger sample a fresh baseline, so the zoom does not
    // jump when a finger returns. While one finger remains down the pinch keeps the pointer.
    previousPinchSpan = 0;
    if (touches == 0 && ctx.pinchOwnsPointer) {
        // The lifted fingers' release arrives as a pointer event this very
        // frame; it must not count as a tap.
        ctx.pinchOwnsPointer = false;
        ctx.suppressPointerFrame = Time::frameCount();
    }
}

void RunControls::SampleCameraPinch(const Touch& first, const Touch& second) {
    float span = (first.position - second.position).magnitude();
    // The two touches may be reported in either order, so both pairings match.
    bool sameFingers = ctx.pinchOwnsPointer && ((first.fingerId == pinchFingerA && second.fingerId == pinchFingerB) ||
                                            (first.fingerId == pinchFingerB && second.fingerId == pinchFingerA));
    bool zooms = sameFingers && span > 1 && previousPinchSpan > 1 && first.phase != TouchPhase::Began &&
                 second.phase != TouchPhase::Began && !SameSpan(span, previousPinchSpan);
    if (zooms) {
        // Spreading the fingers shortens the distance: at scale 1, a span growing from 200 to 250
        // gives 0.8.
        float wanted = ctx.zoomDistanceScale * previousPinchSpan / span;
        if (ctx.IsResultScreen() && ending.state.staged) {
            ending.TakeEndingCameraControl();
            ctx.zoomDistanceScale = std::clamp(wanted, EndingZoomMin, EndingZoomMax);
        } else {
            if (ctx.IsLiveRun()) camera.TakeZoomReference();
            float lower = RunZoomMin, upper = RunZoomMax;
            if (ctx.pinchReferenceDistance && *ctx.pinchReferenceDistance > 0) {
                float r = *ctx.pinchReferenceDistance;
                // Turns the distance limits into scale limits. With a reference of 1.5 the lower
                // bound is 0.85 / 1.5, about 0.57, while the upper stays 2.6; with 50 the upper
                // drops to 2.
                lower = std::max(RunCamera::MinRunZoomDistance / r, RunZoomMin);
                upper = std::min(RunCamera::MaxRunZoomDistance / r, RunZoomMax);
            }
            // For a very small reference lower can exceed upper; this nesting then yields lower,
            // where std::clamp would be undefined.
            ctx.zoomDistanceScale = std::max(lower, std::min(wanted, upper));
        }
    }
    ctx.pinchOwnsPointer = true;
    pinchFingerA = first.fingerId;
    pinchFingerB = second.fingerId;
    previousPinchSpan = span;
    ctx.dragging = ctx.orbiting = ending.state.pressing = ending.state.orbiting = false;
    // The hold is skipped at home and once the run is complete.
    if (!ctx.IsHome && (!ctx.run || !ctx.run->Complete())) camera.HoldCurrentView();
}

}  // namespace vestrel
