/*
 * Decides whom the run camera follows, from which angle, and how much each kind of shot counts.
 * DirectRun picks the subject, looks up the angle for the lead runner's distance, blends in the
 * cruising shot, then eases the shot weights in state and drags the look toward the target. It
 * does not place the camera: UpdateCamera and the lighting read the weights and the look
 * afterwards. Manual hold, portrait and pinch zoom keep their state here too, and a hold stops the
 * direction before it changes anything.
 */
#include <cmath>

#include "director/CameraMath.h"
#include "director/RunCamera.h"
#include "director/DirectorContext.h"
#include "director/RunBursts.h"
#include "engine/core/Mathf.h"
#include "engine/core/PortableMath.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "performers/RunnerView.h"
#include "world/CoastalStreet.h"

namespace vestrel {
using namespace camera_math;

namespace {
// The crown of the south bridge tower, in the director's space: the scenic
// course's landmark shot keeps it behind the runner.
constexpr Vector3 SouthTowerCrown{-106.37f, 18.35f, -1};
}  // namespace

// A three-runner squad starts on the wide formation shot.
void RunCamera::ResetShotWeights(int runners) {
    state.broadcastClose = state.broadcastTracking = state.broadcastCoast = 0;
    state.broadcastFormation = runners == 3 ? 1 : 0;
}

// Uses unscaled time, so slowing the game's clock does not slow the camera's settling.
void RunCamera::UpdateRunDirection() { DirectRun(Time::unscaledDeltaTime()); }

// Each call starts the full hold again from now. While it lasts DirectRun returns early, and the
// gimbal sway, the follow lag, the strike framing and the burst snap camera stand aside as well.
void RunCamera::HoldCurrentView() { state.manualHoldUntil = Time::unscaledTime() + OperatorHoldSeconds; }

bool RunCamera::InManualHold() const { return Time::unscaledTime() < state.manualHoldUntil; }

void RunCamera::ClearShotWeights() {
    state.broadcastClose = state.broadcastTracking = state.broadcastCoast = state.broadcastFormation = 0;
}

// The velocity is cleared with the offset; otherwise the next SmoothDamp would carry on the old
// movement from zero.
void RunCamera::ClearCompanionClearance() { state.companionClearance = state.clearanceVelocity = Vector3::zero; }

void RunCamera::TogglePortrait(double at) {
    state.portrait = !state.portrait;
    // The weights are dropped on entering and on leaving, so neither view inherits a half-blended
    // close or coast shot.
    ClearShotWeights();
    state.portraitAt = at;
}

void RunCamera::TakeZoomReference() {
    // Needs a distance that DirectedDistance has already recorded, and keeps the first reference
    // until it is cleared, so a continuing pinch scales from a fixed base. The field of view is
    // frozen with it, because ComputeCinematicFov returns this value while a reference exists.
    if (state.directedRunDistance <= 0 || ctx.pinchReferenceDistance) return;
    ctx.pinchReferenceDistance = state.directedRunDistance;
    state.pinchFieldOfView = ctx.followCamera ? ctx.followCamera->fieldOfView : 40;
}

// The ramp's argument is 0 at an aspect of 1.15, 0.5 at 0.83 and 1 at 0.51, so wide screens get
// nothing of the tall-screen framing.
float RunCamera::PortraitCoastWeight() const { return Smooth((ctx.CameraAspect() - 1.15f) / -0.64f); }

float RunCamera::BicycleCameraClearance() const {
    return ctx.street && ctx.run ? ctx.street->BicycleCameraClearance(*ctx.run) : 1;
}

// Tour mode: a runner held by the infected takes the camera at once; in the
// close-shot band the camera visits the squad's other members.
int RunCamera::BroadcastSubject(const RunSession& run, int center, double distance) {
    int count = run.Count();
    for (int i = 0; i < count; ++i) {
        // The second modulo keeps the slot in range for a negative centre: -1 in a squad of three
        // gives slot 2.
        int slot = ((center + i) % count + count) % count;
        if (run.Item(slot).State() == RunnerState::Blocked) return slot;
    }
    int offset = 0;
    // A squad of three shows the next member from 28 to 39 and the one after from 39 to 50; a
    // smaller squad stays on offset 1 for the whole band.
    if (distance >= 28 && distance < 50) offset = count == 3 && distance >= 39 ? 2 : 1;
    return run.OnCourseFrom(center + offset);
}

void RunCamera::BroadcastAngle(double d, float& yaw, float& elevation) const {
    if (!ctx.activeCourse) {
        // The bands below are tested in rising order, each relying on the ones before it for its
        // lower bound, so a new band must go in at its place by distance.
        yaw = 32, elevation = 15;
        return;
    }
    const GwangalliCourse& course = *ctx.activeCourse;
    RunnerView* view = ctx.RunView(ctx.subject);
    bool punch = view && view->Punch;
    bool scenic = course.IsScenic();
    double parkour = course.Rail(), second = course.SecondRail();
    if (d < 28) {
        yaw = 32, elevation = 15;
    } else if (d < 50) {
        yaw = -24, elevation = 12;
    } else if (d < 65 && d < parkour - 6) {
        // The swing takes 8 m: at 54 the argument is 0.5, and from 58 on the side view is held.
        // The band ends 6 m before the first rail, so the rail gets its own angle.
        float t = Smooth(static_cast<float>((d - 50) * 0.125));
        float a = scenic || punch ? 70 : -70;
        yaw = Lerp(-24, a, t), elevation = Lerp(12, 6.5f, t);
    } else if (!scenic) {
        bool vault = std::abs(d - parkour) < 8 || (second > 0 && std::abs(d - second) < 8);
        if (vault) yaw = punch ? 58 : -53, elevation = 10;
        else yaw = 32, elevation = 15;
    } else if (d < 76) {
        yaw = 76, elevation = 10;
    } else if (d < 102) {
        // The tower crown shot: on a tall screen the camera swings onto the
        // line from the crown through the runner.
        float c = C01(static_cast<float>((d - 76) / 26));
        float k = Smooth(c);
        yaw = Lerp(73, 51, k), elevation = Lerp(11, 7, k);
        // Blends in over the first quarter of the band, from 76 to 82.5, so the tower line does
        // not cut in. On a wide screen the portrait weight is 0 and the plain sweep from 73 to 51
        // stays.
        float w = C01(Smooth(C01(4 * c)) * PortraitCoastWeight());
        if (view && view->Root() && w > 0) {
            Transform* root = view->Root();
            Vector3 crown = ctx.root ? ctx.root->TransformPoint(SouthTowerCrown) : SouthTowerCrown;
            // Taken in the runner's local frame because the look yaw is relative to the runner
            // too; UpdateCamera turns the orbit direction by the runner's rotation.
            Vector3 v = root->InverseTransformDirection(root->position() - crown);
            float fov = ctx.followCamera ? ctx.followCamera->fieldOfView : 40;
            float half = PortableMath::Atan(ctx.CameraAspect() * PortableMath::Tan(fov * 0.5f * Mathf::Deg2Rad)) *
                         Mathf::Rad2Deg;
            // Half is the horizontal half angle of the view. At a field of view of 40 and an
            // aspect of 0.5 it is about 10.3 degrees, so the yaw is offset by 4.6 degrees at the
            // start and 2.8 at the end, leaving the crown beside the runner and not hidden behind.
            float aimYaw = PortableMath::Atan2(v.x, v.z) * Mathf::Rad2Deg + (0.45f - 0.18f * c) * half;
            yaw += w * SignedAngle(yaw, aimYaw);
            elevation += w * (6.8f - elevation);
        }
    } else if (d < 122) {
        yaw = -18, elevation = 10;
    } else if (d < 158) {
        yaw = -54, elevation = 14;
    } else {
        yaw = 20, elevation = 13;
    }
}

float RunCamera::CruisingShotWeight(const GwangalliCourse& course, float at) {
    auto window = [at](float start, float end) {
        // Two 5 m fades need room for a stretch between them, so a span shorter than 13 m gives no
        // cruising shot.
        if (end - start < 13) return 0.0f;
        return Smooth((at - start) / 5) * Smooth((end - at) / 5);
    };
    float length = static_cast<float>(course.Length());
    if (course.IsScenic()) return window(course.Gate() + 12, length - 18);
    float second = course.SecondRail();
    float v = second > 0 ? second - 9 : course.Gate() - 8;
    // The first stretch of a plain course closes at whichever comes first: 44 m past the rail, 8 m
    // before the gate, or 9 m before a second rail. A second rail of 0 or less means there is
    // none.
    float e1 = std::min({course.Rail() + 44, course.Gate() - 8, v});
    return std::max(window(course.Rail() + 18, e1), window(course.Crossing() + 12, length - 18));
}

void RunCamera::DirectRun(float dt) {
    if (!ctx.autoCamera || ctx.paused || ctx.dragging || ctx.cameraMenuOpen || !ctx.run || ctx.run->Complete()) return;
    if (InManualHold()) return;
    RunSession& session = *ctx.run;

    // Fan service overrules the normal direction while its runner is on the course: it takes the
    // subject, eases to a pure close shot at yaw 0 and elevation 10, and returns before any
    // distance band is read.
    if (bursts.IsRunFanServiceActive() && bursts.state.fanServiceRunner < session.Count() &&
        session.Item(bursts.state.fanServiceRunner).OnCourse()) {
        state.portrait = false;
        ctx.subject = bursts.state.fanServiceRunner;
        // The exponential makes the settling independent of the frame rate; a step of 0.1 s covers
        // about 48 percent of the gap.
        float a = C01(1 - std::exp(-6.5f * dt));
        state.broadcastClose += a * (1 - state.broadcastClose);
        state.broadcastTracking += a * (0 - state.broadcastTracking);
        state.broadcastCoast += a * (0 - state.broadcastCoast);
        state.broadcastFormation += a * (0 - state.broadcastFormation);
        ctx.look.Drag(a * SignedAngle(static_cast<float>(ctx.look.Yaw), 0), a * (10 - ctx.look.Elevation));
        return;
    }

    double d = session.LeadDistance();
    int previous = ctx.subject;
    // Outside tour mode the search starts at the present subject, so the camera stays with that
    // runner as long as it is on the course.
    int chosen =
        state.tourMembersMode ? BroadcastSubject(session, ctx.DefaultRunSubject, d) : session.OnCourseFrom(ctx.subject);
    // With nobody on the course there is no one new to follow.
    if (chosen >= 0) ctx.subject = chosen;
    if (ctx.subject < 0 || ctx.subject >= session.Count()) return;
    bool switched = ctx.subject != previous;

    float yaw = 32, elevation = 15;
    BroadcastAngle(d, yaw, elevation);
    const GwangalliCourse* course = ctx.activeCourse ? &*ctx.activeCourse : nullptr;
    // Over the last 16 m the yaw goes to 20 degrees on one side or the other, by comparing the
    // subject's lane with the next runner's.
    if (course && session.Count() >= 2 && d >= course->Length() - 16) {
        int next = session.OnCourseFrom(ctx.subject + 1);
        if (next >= 0 && next != ctx.subject)
            yaw = session.Item(next).Lane() > session.Item(ctx.subject).Lane() ? -20.0f : 20.0f;
    }
    state.portrait = false;

    float clearance = BicycleCameraClearance();
    float subjectDistance = static_cast<float>(session.Item(ctx.subject).Distance());
    float w = course ? CruisingShotWeight(*course, subjectDistance) * clearance : 0;
    float c = C01(w);
    yaw += c * SignedAngle(yaw, 24);
    elevation += c * (10 - elevation);

    // A new subject is a cut: the share becomes 1, so weights and angles land at once instead of
    // sweeping across from the former runner.
    float f = switched ? 1 : 1 - std::exp(-3 * dt);
    float g = C01(f);
    bool scenic = course && course->IsScenic();
    float formation = d < 25 && session.Count() == 3 ? 1 : 0;
    float close = d >= 28 && d < 50 ? clearance : 0;
    float coast = scenic && d >= 76 && d < 102 ? 1 : scenic && d >= 102 && d < 122 ? 0.3f : 0;
    state.broadcastClose += g * (close - state.broadcastClose);
    state.broadcastTracking += g * (w - state.broadcastTracking);
    state.broadcastCoast += g * (coast - state.broadcastCoast);
    state.broadcastFormation += g * (formation - state.broadcastFormation);

    // The look is moved by a share of the remaining angle rather than set, so it approaches the
    // target over several frames.
    ctx.look.Drag(f * SignedAngle(static_cast<float>(ctx.look.Yaw), yaw), f * (elevation - ctx.look.Elevation));
    // Has to follow the weights and the drag, since the snapped camera is built from both.
    if (switched) UpdateCamera(true);
}

}  // namespace vestrel
