/*
 * Builds the run camera's pose for a frame and passes it to the lights and speed effects.
 * UpdateCamera goes through fixed stages: focus on the runner, distance, direction, clearance of
 * other heads, burst snap, gimbal, field of view, follow lag, placement and roll. Aim, direction
 * and distance are handed along, and each stage changes what the one before left. Shot weights
 * come from the director's state, and the stages share a survey weight that fades the run framing
 * out on the overhead shot. The pose before obstacles is kept as the last camera, from which the
 * finish framing eases.
 */
#include <algorithm>
#include <array>
#include <cmath>

#include "director/CameraMath.h"
#include "audio_fx/RunSpeedFeelFx.h"
#include "audio_fx/StreetAudio.h"
#include "director/RunCamera.h"
#include "director/DirectorContext.h"
#include "director/RunBursts.h"
#include "director/RunEnding.h"
#include "engine/core/Mathf.h"
#include "engine/core/PortableMath.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "performers/PerformerMotion.h"
#include "performers/RunnerView.h"
#include "world/CoastalStreet.h"

namespace vestrel {
using namespace camera_math;

namespace {
const Vector3 Up = Vector3::up;

// Everything but the runners' own layer: the camera slides past idols and
// is stopped by the world.
int WorldLayers() { return ~(1 << RunnersLayer()); }

// The close shot's field of view, and half the width the fan-service close-up
// keeps in view at the idol's shoulders (her shoulders and sleeves and a
// little room).
constexpr float CloseShotFov = 28;
constexpr float FanShotHalfWidth = 0.34f;
}  // namespace

float RunCamera::FocalLengthForFov(float verticalFov) {
    // The clamp keeps the tangent away from 0 and bounds the result between 12 and about 137; a
    // field of view of 40 gives about 33.
    return 12 / PortableMath::Tan(std::clamp(verticalFov, 10.0f, 90.0f) * 0.5f * Mathf::Deg2Rad);
}

bool RunCamera::HasRunZoom() const { return ctx.pinchReferenceDistance.has_value(); }

// The argument is 0 at the normal zoom scale of 1, 0.5 at 0.725 and 1 at 0.45, so zooming in moves
// the focus from the body to the face.
float RunCamera::ZoomFaceWeight() const { return Smooth((1 - ctx.zoomDistanceScale) / 0.55f); }

bool RunCamera::FanServiceWindowOpen() const {
    // Following someone else, or taking over the camera, closes the window even while the wave
    // goes on.
    return bursts.IsRunFanServiceActive() && ctx.autoCamera && !ctx.dragging && !ctx.orbiting &&
           bursts.state.fanServiceRunner == ctx.subject;
}

// The early returns are fixed views that ignore the shot weights. After them each blend works on
// the result of the last, so at full weight the later shot wins: the close shot overrides
// tracking, which overrides survey and coast.
float RunCamera::ComputeCinematicFov(float sw, float actionFrame, float b, float chorus, float beat,
                                           float drop) const {
    if (!ctx.run) return 40;
    if (ctx.run->Complete() && ending.state.staged) return ctx.followCamera && ctx.CameraAspect() < 0.78f ? 48 : 40;
    if (ctx.IsHome || ctx.run->Complete() || state.portrait) return 40;
    if (HasRunZoom()) return state.pinchFieldOfView;
    float wide = ctx.followCamera && ctx.CameraAspect() < 0.85f ? 40 : 48;
    // Chorus, beat and drop at 1 open the base from 36 to 38.2.
    float f = 36 + chorus * (1.2f + 0.3f * beat) + 0.7f * drop;
    f = Lerp(f, wide, C01(state.broadcastCoast));
    f = Lerp(f, 43, C01(sw));
    f = Lerp(f, 34, C01(std::max(state.broadcastTracking, 0.85f * actionFrame)));
    f = Lerp(f, CloseShotFov, C01(state.broadcastClose));
    float env = bursts.ComputeBurstShutterEnvelope();
    // The envelope's widening and the steady full-burst widening exclude each other, so they do
    // not add up.
    if (env > 0.001f) f *= 1 + 0.08f * env;
    else if (ctx.run->FullBurstActive()) f += 2.2f;
    if (b > 0.001f) f = Lerp(f, 37 * (1 + 0.06f * env), C01(0.65f * b));
    // Added after the blends so that a strong shot weight does not swallow the gimbal's kick.
    f += state.gimbalFovOffsetSmoothed;
    return std::clamp(f, 24.0f, 58.0f);
}

// The focus trails a speeding-up runner a little, as a hand-held operator would.
Vector3 RunCamera::ApplyCinematicFollowLag(Vector3 target, Vector3 forward, bool snap, float sw) {
    bool validSubject = ctx.run && ctx.subject >= 0 && ctx.subject < ctx.run->Count();
    float speed = validSubject ? static_cast<float>(ctx.run->Item(ctx.subject).Speed()) : 0;
    bool applies = !snap && !ctx.IsHome && ctx.run && !ctx.run->Complete() && !ctx.paused && ctx.autoCamera &&
                   !ctx.dragging && sw < 0.08f && !state.portrait && !InManualHold() && state.cinematicLagPrimed;
    // Tracking the target and speed while the lag is off makes it start from rest: no jump in
    // focus and no false burst of acceleration on its first frame. An unprimed state also takes
    // this path.
    if (!applies) {
        state.cinematicLagFocus = target;
        state.cinematicLagVel = Vector3::zero;
        state.cinematicLagPrimed = true;
        state.cinematicLastSpeed = speed;
        return target;
    }
    float dtc = ClampedDt(Time::unscaledDeltaTime());
    float accel = (speed - state.cinematicLastSpeed) / dtc;
    state.cinematicLastSpeed = speed;
    // Braking clamps to 0, so the focus trails only on speeding up: an acceleration of 5 gives
    // 0.07 m, and 12 would give 0.168 but is held at 0.11.
    float lead = std::clamp(0.014f * std::clamp(accel, -8.0f, 12.0f), 0.0f, 0.11f);
    state.cinematicLagFocus =
        SmoothDamp(state.cinematicLagFocus, target - forward * lead, state.cinematicLagVel, 0.095f, 16, dtc);
    // The leash caps the trail at 0.14 m, and at 0.05 m in a full tracking or close shot, where
    // the same distance would show far more.
    float leash = 0.14f - 0.09f * C01(std::max(state.broadcastTracking, state.broadcastClose));
    Vector3 off = state.cinematicLagFocus - target;
    if (off.sqrMagnitude() > leash * leash) state.cinematicLagFocus = target + off.normalized() * leash;
    return state.cinematicLagFocus;
}

// Lifts and shifts the aim when another runner's head comes between the
// camera and the followed face.
Vector3 RunCamera::ManualFramingOffset(Vector3 aim, Vector3 direction, float distance, const Camera& camera,
                                             Vector3 trackedEye, Vector3 companionEye) {
    Vector3 v = aim + direction * distance - trackedEye;
    float len = v.magnitude();
    if (len < 0.1f) return Vector3::zero;
    Vector3 f = v / len;
    Vector3 r = Vector3::Cross(Up, f);
    r = r.sqrMagnitude() <= 1e-10f ? Vector3::zero : r.normalized();
    Vector3 c = companionEye - trackedEye;
    float along = Vector3::Dot(c, f);
    // Only a head between the two can block the view: at least 0.25 m in front of the face and
    // 0.15 m short of the camera.
    if (along < 0.25f || along > len - 0.15f) return Vector3::zero;
    float lateral = Vector3::Dot(c, r);
    // The half width of the blocking zone grows as the other head nears the face; halfway along it
    // is 0.445 m.
    float h = 0.39f + 0.11f * (1 - along / len);
    // Both differences are negative inside the zone, so cover is 1 within 0.06 m of the line of
    // sight and falls to 0 at the zone's edge.
    float cover = C01((std::abs(lateral) - h) / (0.06f - h));
    float u = Vector3::Dot(c, Vector3::Cross(f, r));
    // The height window: the offset applies fully while the other head is between 0.10 m below and
    // 0.45 m above the face as the camera sees it, and is gone at 0.28 below and 0.72 above.
    float w = Smooth((0.72f - u) / 0.27f) * Smooth((u + 0.28f) / 0.18f) * Smooth(cover);
    float g = std::clamp(lateral / 0.13f, -1.0f, 1.0f);
    // A head dead in the way calls for the full 0.58 m lift; one 0.13 m or more aside needs about
    // 0.10 m, as the sideways shift does the work.
    float lift = 0.58f * (1 - 0.82f * std::abs(g));
    float halfTan = PortableMath::Tan(camera.fieldOfView * 0.5f * Mathf::Deg2Rad);
    // The product is half the picture's width at the face's distance, so the shift stays within a
    // third of that and the face remains in frame.
    float shift = g * std::min(len * halfTan * camera.aspect() / 3, 0.72f);
    return (Up * lift - r * shift) * w;
}

// Stands the camera `distance` from `aim` along `direction`, short of any
// world geometry in between; a high overhead shot is lifted out of a roof
// from above instead, since pulling it in would dive through the roof.
void RunCamera::PlaceObserver(Camera& camera, Vector3 aim, Vector3 direction, float distance) {
    int layers = WorldLayers();
    Vector3 position;
    if (direction.y > 0.74f && distance >= 18) {
        position = aim + direction * distance;
        RaycastHit hit;
        // The ray starts 55 m up and ends 0.5 m below the camera, so it finds the roof's top side.
        // The maximum then only raises the camera, to 0.32 m above the surface.
        if (Physics::CheckSphere(position, 0.28f, layers, QueryTriggerInteraction::Ignore) &&
            Physics::Raycast(position + Up * 55, Vector3::down, hit, 55.5f, layers, QueryTriggerInteraction::Ignore))
            position.y = std::max(position.y, hit.point.y + 0.32f);
    } else {
        RaycastHit hit;
        if (Physics::SphereCast(aim, 0.26f, direction, hit, distance, layers, QueryTriggerInteraction::Ignore))
            distance = std::max(hit.distance - 0.12f, 0.3f);
        position = aim + direction * distance;
    }
    Transform* t = camera.transform();
    t->SetPosition(position);
    Vector3 look = aim - position;
    if (look.sqrMagnitude() > 1e-10f) t->SetRotation(Quaternion::LookRotation(look, Up));
}

// The encounter strike framing: how far the camera leans toward the coming
// strike (0..1) and to which side, on narrow screens only.
float RunCamera::ActionFrame(const RunnerView& view, float& side) const {
    // Set before the early returns because the caller uses the side whatever the weight.
    side = 1;
    const RunSession& session = *ctx.run;
    float aspect = ctx.CameraAspect();
    if (!ctx.activeCourse || !session.Encounter() || !ctx.autoCamera || state.portrait || ctx.dragging ||
        ctx.cameraMenuOpen || InManualHold() || aspect >= 0.92f)
        return 0;
    const GwangalliCourse& course = *ctx.activeCourse;
    const Runner& runner = session.Item(ctx.subject);
    float pos = static_cast<float>(runner.Distance());
    float second = course.SecondRail();
    float station = second > 0 && (second + course.Rail()) / 2 < pos ? second : course.Rail();
    // Signed distance past the point where the strike lands, negative while the runner is still
    // coming.
    float r = pos - station - PerformerMotion::StrikeOffset(view.Punch);
    side = view.StrikePoint.x < 0 ? -1.0f : 1.0f;
    // The threatened runner is matched by identity. For it the crossing replaces the rail when it
    // is the nearer of the two.
    if (&runner == &session.Threatened() && std::abs(pos - course.Crossing()) < std::abs(r)) {
        r = pos - course.Crossing();
        side = 1;
    }
    // Builds from 8 to 3 m before the strike and fades from 1 to 5 m after it. The screen term is
    // 0 at an aspect of 0.92 and full at 0.47.
    return Smooth((r + 8) / 5) * (1 - Smooth((r - 1) / 4)) * C01((0.92f - aspect) / 0.45f);
}

// Moves `focus` toward the followed runner's framing point; returns the
// strike framing weight.
float RunCamera::FollowSubjectFocus(const RunnerView& view, bool snap, float fanWeight) {
    Transform* root = view.Root();
    // The focus height is blended in order, so at full weight the later shot decides: coast over
    // close, tracking over coast, and fan service over them all.
    float h = state.portrait ? 1.58f : Lerp(1, 1.46f, C01(state.broadcastClose));
    h = Lerp(h, 1.36f, C01(state.broadcastCoast));
    h = Lerp(h, 1.39f, C01(state.broadcastTracking));
    if (fanWeight > 0.001f) h = Lerp(h, 1.49f, C01(fanWeight));
    // A high view looks 4.7 m to the runner's left and 2.4 m ahead.
    float overhead = C01((static_cast<float>(ctx.look.Elevation) - 42) / 11);
    Vector3 target = root->position() + Up * h + (root->rotation() * Vector3(-4.7f, 0, 2.4f)) * overhead;
    float side = 1;
    float actionFrame = ActionFrame(view, side);
    target += (root->rotation() * Vector3(0.38f * side, 0, 0.43f)) * actionFrame;
    target = Lerp(target, view.FramingFace(), ZoomFaceWeight());

    if (snap) {
        state.focus = target;
    } else {
        if (ctx.subject == state.lastFocusSubject) {
            // Carry the focus with the runner first, so the easing below
            // only settles framing changes instead of trailing the run.
            state.focus.z += target.z - state.lastTarget.z;
            // On the scenic course a sideways change is left to the easing below; elsewhere it is
            // carried along like the forward movement.
            if (!(ctx.activeCourse && ctx.activeCourse->IsScenic())) state.focus.x += target.x - state.lastTarget.x;
        }
        // Frame-rate independent easing; at 60 frames a second it closes about 18 percent of the
        // gap per frame.
        state.focus = Lerp(state.focus, target, C01(1 - std::exp(-12 * Time::unscaledDeltaTime())));
    }
    // Stored last, since the carry above needs the previous frame's subject and target.
    state.lastFocusSubject = ctx.subject;
    state.lastTarget = target;
    return actionFrame;
}

// The camera's distance from the orbit, the shot weights, the strike
// framing, the screen shape and the pinch.
float RunCamera::DirectedDistance(float sw, float actionFrame, float fanWeight, bool fanWindow) {
    bool complete = ctx.run->Complete();
    float aspect = ctx.CameraAspect();
    float el = static_cast<float>(ctx.look.Elevation);
    // The orbit starts at 3.65 m at an elevation of 15 and widens slowly; the survey weight then
    // takes it out to 45 m by an elevation of 53.
    float d = Lerp(3.65f + 3.75f * C01((el - 15) / 62), 45, sw);
    float portraitCoast = C01(PortraitCoastWeight());
    if (!complete) {
        d += 1.9f * state.broadcastFormation;
        d = Lerp(d, 2.05f, C01(state.broadcastClose));
        d = Lerp(d, Lerp(6.9f, 5.65f, portraitCoast), C01(state.broadcastCoast));
    }
    // Portrait replaces the blended distance outright but still gets the pull-back for narrow
    // screens.
    d = state.portrait ? 1.65f : d * (1 + 0.29f * actionFrame);
    // Narrow screens pull back so the runner keeps some room around it.
    d *= std::clamp(0.85f / aspect, 1.0f, 1.55f);
    // A finished run leaves before the pinch and before the directed distance is recorded, so the
    // zoom has no hold on the ending.
    if (complete) return d;
    // Blended in after the narrow-screen factor, so the tracking distance is used as given, with
    // its own tall-screen value.
    if (!state.portrait) d = Lerp(d, Lerp(1.88f, 2.13f, portraitCoast), C01(state.broadcastTracking));
    if (fanWindow) {
        // The waving idol keeps her head and shoulders in the picture: on a
        // phone (narrower than about 10:16) the given portrait distance would
        // cut her shoulders and fill the screen with her face, so there the
        // camera stands back until a shoulder-wide band fits the screen's
        // width at the close shot's lens.
        float fitWidth = FanShotHalfWidth / (aspect * PortableMath::Tan(CloseShotFov * 0.5f * Mathf::Deg2Rad));
        // At an aspect of 0.46 the fit asks for about 2.96 m and wins over 2.15; from about 0.64
        // up to 0.85 the 2.15 m holds.
        float fan = aspect < 0.85f ? std::max(2.15f, fitWidth) : 1.78f;
        d = Lerp(d, fan, C01(fanWeight));
    }
    // Recorded before the zoom is applied, because TakeZoomReference uses it as the base to scale.
    // Recording the zoomed value would compound the pinch.
    state.directedRunDistance = d;
    return std::clamp(ctx.zoomDistanceScale * ctx.pinchReferenceDistance.value_or(d), MinRunZoomDistance,
                      MaxRunZoomDistance);
}

// A finished run, before its ending is staged, frames the finishers as a
// group, right of centre on a wide screen, easing from the last camera.
void RunCamera::FrameFinishers(Vector3& direction, float& d, bool snap) {
    const RunSession& session = *ctx.run;
    RunnerView* view = ctx.RunView(ctx.subject);
    Vector3 centre = view && view->Root() ? view->Root()->position() : state.focus;
    // The box starts at the followed runner, so it is valid even if no finisher has a view.
    Vector3 low = centre, high = centre;
    for (int slot = 0; slot < session.Count(); ++slot) {
        if (session.Item(slot).State() != RunnerState::Finished) continue;
        RunnerView* other = ctx.RunView(slot);
        if (!other || !other->Root()) continue;
        low = Vector3::Min(low, other->Root()->position());
        high = Vector3::Max(high, other->Root()->position());
    }
    Vector3 c = (low + high) * 0.5f;
    float radius = ((high - low) * 0.5f).magnitude();
    float aspect = ctx.CameraAspect();
    float t = PortableMath::Tan(ctx.followCamera->fieldOfView * 0.5f * Mathf::Deg2Rad);
    bool landscape = aspect >= 1.2f;
    float k = landscape ? 0.54f : 0.88f;
    // Distance at which the group's radius plus 0.44 m fills the share k of the half width. At a
    // field of view of 40 and a radius of 1 m, an aspect of 1.78 gives about 4.1 m and 0.5 gives
    // about 9 m.
    float fit = std::max(3.6f, (radius + 0.44f) / std::max(0.08f, k * aspect * t));
    c += Up * (landscape ? 1.0f : 0.84f);
    if (landscape) c -= NormalizedOr(Vector3::Cross(direction, Up), Vector3::zero) * (0.38f * aspect * t * fit);
    // With no earlier camera to ease from, the group framing is taken at once.
    if (snap || !ctx.lastCamValid) {
        state.focus = c;
        d = fit;
        return;
    }
    float u = 1 - std::exp(-5.5f * ClampedDt(Time::unscaledDeltaTime()));
    // The last camera is rewritten at the end of each update, so these blends creep toward the
    // group frame by frame.
    state.focus = Lerp(ctx.lastCamFocus, c, C01(u));
    direction = Slerp(ctx.lastCamDir, NormalizedOr(direction, Vector3::forward), C01(u)).normalized();
    d = Lerp(ctx.lastCamDist, fit, C01(u));
}

// The aim offset that keeps the followed face clear of the other runners'
// heads, smoothed; returns the aim.
Vector3 RunCamera::ClearCompanionHeads(Vector3 direction, float d, float sw, bool snap) {
    const RunSession& session = *ctx.run;
    bool complete = session.Complete();
    RunnerView* view = ctx.RunView(ctx.subject);
    Vector3 offset;
    // With automatic camera only a squad of three is cleared; under manual control two runners are
    // enough. The overhead shot and portrait ask for no offset.
    if (!complete && session.Count() >= 2 && sw == 0 && !state.portrait && (!ctx.autoCamera || session.Count() == 3) &&
        view) {
        Vector3 face = view->FramingFace();
        for (int slot = 0; slot < session.Count(); ++slot) {
            if (slot == ctx.subject || !session.Item(slot).OnCourse()) continue;
            RunnerView* other = ctx.RunView(slot);
            if (!other || !other->Root()) continue;
            Vector3 o = ManualFramingOffset(state.focus, direction, d, *ctx.followCamera, face, other->FramingFace());
            // Keeps the strongest single offset. Adding them could let two heads on opposite sides
            // cancel out.
            if (o.sqrMagnitude() > offset.sqrMagnitude()) offset = o;
        }
    }
    // In these cases the offset is taken without smoothing, and the velocity is cleared so that
    // later smoothing starts at rest.
    if (snap || complete || sw > 0 || state.portrait) {
        state.companionClearance = offset;
        state.clearanceVelocity = Vector3::zero;
    } else {
        state.companionClearance = SmoothDamp(state.companionClearance, offset, state.clearanceVelocity, 0.16f, 1.4f,
                                              Time::unscaledDeltaTime());
    }
    return state.focus + state.companionClearance;
}

// The burst snap swings the camera in low and close on the bursting
// subject, shaking on the impact; returns the snap's weight.
float RunCamera::ApplyBurstSnapCamera(Vector3& aim, Vector3& direction, float& d, float sw) {
    float e = bursts.state.snapElapsed;
    RunnerView* view = ctx.RunView(ctx.subject);
    Transform* root = view ? view->Root() : nullptr;
    // The snap belongs to the followed runner only. Portrait, dragging, an open menu, a hold or
    // the overhead view keeps the framing the player already has.
    bool engaged = e >= 0 && e < 1.46f && !bursts.state.snapSimple && !ctx.run->Complete() &&
                   bursts.state.snapRunner == ctx.subject && ctx.subject >= 0 && ctx.subject < ctx.run->Count() &&
                   ctx.autoCamera && !state.portrait && !ctx.dragging && !ctx.cameraMenuOpen && sw < 0.05f &&
                   !InManualHold() && root;
    if (!engaged) return 0;
    float k = Smooth(e);
    float p = C01(e / 1.46f);
    Vector3 s = root->position() + Up * Lerp(1.04f, 0.86f, 0.16f + 0.26f * k);
    float snapEl = Lerp(11, 17.5f, 0.28f + 0.46f * k);
    float snapYaw = Lerp(48, 18, p) * bursts.burstSnapSide;
    Vector3 snapDir = root->rotation() * OrbitDirection(snapYaw, snapEl);
    // In over 0.18 s, full until 1.02 s and out by 1.46 s, which is also when the snap stops being
    // engaged, so it ends without a jump.
    float b = Smooth(e / 0.18f) * (1 - Smooth((e - 1.02f) / 0.44f));
    if (e >= 0.34f && e < 0.58f) {
        // The shake lasts from 0.34 to 0.58 s and dies away with the square of the time left:
        // halfway through, a quarter of the strength remains.
        float fall = 1 - (e - 0.34f) / 0.24f;
        float a = fall * fall * (bursts.state.snapFull ? 0.072f : 0.052f);
        s.x += 0.45f * a * std::sin(95 * e);
        s.y -= a * std::abs(std::cos(78 * e));
    }
    aim = Lerp(aim, s, C01(b));
    direction = Slerp(NormalizedOr(direction, Vector3::forward), snapDir.normalized(), b);
    // The snap still swings the direction during a pinch zoom but leaves the player's distance
    // alone.
    if (!HasRunZoom())
        d = Lerp(d, (ctx.CameraAspect() < 0.85f ? 3.65f : 2.9f) + (bursts.state.snapFull ? 0.25f : 0), C01(b));
    return b;
}

void RunCamera::UpdateCamera(bool snap) {
    if (!ctx.followCamera || !ctx.run) return;
    Camera& camera = *ctx.followCamera;
    const RunSession& session = *ctx.run;
    bool complete = session.Complete();
    float el = static_cast<float>(ctx.look.Elevation);

    // Checked before the view is fetched, so the rest of the update works with one subject
    // throughout.
    if (!complete && (ctx.subject < 0 || ctx.subject >= session.Count() || !session.Item(ctx.subject).OnCourse())) {
        // Nobody on the course leaves the camera on whom it followed.
        int next = session.OnCourseFrom(std::max(0, ctx.subject));
        if (next >= 0) ctx.subject = next;
    }
    RunnerView* view = ctx.RunView(ctx.subject);
    Transform* root = view ? view->Root() : nullptr;
    // A runner without a root still gives a usable frame: the orbit is then taken in world
    // directions around the last focus.
    Quaternion rootRotation = root ? root->rotation() : Quaternion::identity;
    bool fanWindow = FanServiceWindowOpen();
    float e = bursts.state.fanServiceElapsed;
    // The wave's weight rises over 0.28 s and falls from 1.89 to 2.25 s. It steers both the focus
    // height and the distance.
    float q = fanWindow ? Smooth(e / 0.28f) * (1 - Smooth((e - 1.89f) / 0.36f)) : 0;
    // Runs first because it updates state.focus, from which the finish framing and the head
    // clearance start.
    float actionFrame = !complete && root ? FollowSubjectFocus(*view, snap, q) : 0;

    float sw = Smooth((el - 42) / 11);  // the survey weight: 1 on the overhead shot
    float d = DirectedDistance(sw, actionFrame, q, fanWindow);
    Vector3 direction = rootRotation * OrbitDirection(static_cast<float>(ctx.look.Yaw), el);
    if (complete && ending.state.staged) ending.FrameEnding(state.focus, direction, d, snap);
    else if (complete) FrameFinishers(direction, d, snap);
    Vector3 aim = ClearCompanionHeads(direction, d, sw, snap);
    float b = ApplyBurstSnapCamera(aim, direction, d, sw);

    // No stage music plays without the audio, so the floor halo rests.
    float beat = 0, chorus = 0, drop = 0;
    // Outside an encounter the three values stay 0, so the lens, gimbal and bloom get no musical
    // movement.
    if (!ctx.IsHome && session.Encounter() && ctx.streetAudio) {
        float totalBeats;
        bool preChorus, isChorus;
        ctx.streetAudio->GetStageMusicPulse(float(session.ElapsedSeconds()), beat, chorus, preChorus, isChorus, drop,
                                        totalBeats);
        bool full = session.FullBurstActive();
        bool onCourse = ctx.subject >= 0 && ctx.subject < session.Count() && session.Item(ctx.subject).OnCourse();
        if (ctx.street) {
            ctx.street->UpdateStageMusicPulse(beat, chorus, preChorus, drop, full);
            ctx.street->UpdateStageFloorHalo(root ? root->position() : Vector3::zero, beat, chorus, full,
                                         !complete && onCourse);
        }
    } else if (ctx.street) {
        ctx.street->UpdateStageFloorHalo(Vector3::zero, 0, 0, false, false);
    }

    float roll = 0;
    // Must come before the field of view, which reads the offset the rig smooths here, and after
    // the snap, whose weight quiets the rig.
    ApplyLiveGimbalRig(aim, direction, d, roll, snap, sw, b, beat, chorus);
    float fov = ComputeCinematicFov(sw, actionFrame, b, chorus, beat, drop);
    if (!snap) fov = camera.fieldOfView + (fov - camera.fieldOfView) * Ease(7.5f, ClampedDt(Time::unscaledDeltaTime()));
    camera.fieldOfView = fov;
    aim = ApplyCinematicFollowLag(aim, rootRotation * Vector3::forward, snap, sw);
    // Stored before PlaceObserver shortens the distance for an obstacle, so a wall in the way does
    // not become the starting point of the finish easing.
    ctx.lastCamFocus = aim;
    ctx.lastCamDir = NormalizedOr(direction, Vector3::forward);
    ctx.lastCamDist = d;
    ctx.lastCamValid = true;
    PlaceObserver(camera, aim, direction, d);
    // PlaceObserver sets the whole rotation, so the roll goes on afterwards, about the camera's
    // own forward axis.
    if (std::abs(roll) > 0.01f) {
        Transform* t = camera.transform();
        t->SetRotation(t->rotation() * Quaternion::AngleAxis(roll, Vector3::forward));
    }
    // The lights are aimed from the camera's transform and therefore wait for the finished pose.
    SyncStageLights(snap, sw, beat, chorus, drop);
    UpdateSpeedFeel(b, sw);
}

void RunCamera::UpdateSpeedFeel(float b, float sw) {
    if (!ctx.speedFeelFx) return;
    // Hides the effects on leaving a live run, so streaks do not hang over the home screen, a
    // pause or the finish.
    if (ctx.IsHome || !ctx.run || ctx.run->Complete() || ctx.paused) {
        ctx.speedFeelFx->HideAll();
        return;
    }
    std::array<Vector3, 3> positions, forwards;
    int count = 0;
    // The arrays hold three runners; the loop stops when they are full and packs them without
    // gaps, so the count tells how many entries are valid.
    for (int slot = 0; slot < ctx.run->Count() && count < static_cast<int>(positions.size()); ++slot) {
        if (ctx.run->Item(slot).State() != RunnerState::Running) continue;
        RunnerView* view = ctx.RunView(slot);
        Transform* root = view ? view->Root() : nullptr;
        if (!root) continue;
        positions[count] = root->position();
        forwards[count] = root->forward();
        ++count;
    }
    bool valid = ctx.subject >= 0 && ctx.subject < ctx.run->Count();
    // A speed of 4.08 is the neutral factor 1. The clamp keeps a slow runner at 0.7 and a very
    // fast one at 1.8.
    float speedFactor =
        valid ? std::clamp(static_cast<float>(ctx.run->Item(ctx.subject).Speed()) / 4.08f, 0.7f, 1.8f) : 1.0f;
    bool full = ctx.run->FullBurstActive();
    // Streaks need a full burst and a fairly open shot; the burst snap, the overhead view,
    // portrait and strong tracking leave them out.
    bool streaks = full && b < 0.25f && sw < 0.35f && !state.portrait && state.broadcastTracking < 0.55f;
    bool jongno = ctx.street && ctx.street->IsJongnoActive();
    ctx.speedFeelFx->Update(ctx.followCamera, Time::deltaTime(), streaks, b < 0.25f, jongno, full, speedFactor,
                            positions, forwards, count);
}

}  // namespace vestrel
