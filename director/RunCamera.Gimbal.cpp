/*
 * Adds hand-held movement to the live run camera. ApplyLiveGimbalRig gathers the runner's speed,
 * lane change, course curvature, vaults and strikes, GimbalTargets turns them into a target pose,
 * and the smoothed offsets in state follow that pose. Yaw, pitch, distance and bob are applied to
 * the caller's values here, the roll is returned for use after the camera is placed, and the
 * field-of-view offset waits in state for ComputeCinematicFov. The rig therefore has to run before
 * the field of view is computed.
 */
#include <cmath>

#include "director/CameraMath.h"
#include "director/RunCamera.h"
#include "director/DirectorContext.h"
#include "director/RunBursts.h"
#include "engine/core/Mathf.h"
#include "engine/core/Time.h"
#include "performers/PerformerMotion.h"
#include "performers/RunnerView.h"

namespace vestrel {
using namespace camera_math;

namespace {
// Offsets a strike adds at full weight. GimbalTargets scales them by the strike weight, so they
// fade in and out with the attack.
constexpr RunCamera::GimbalPose KickStrike{8.2f, -6.2f, 3.2f, -0.4f, 4.8f};
constexpr RunCamera::GimbalPose OtherStrike{4.2f, -3.1f, 1.7f, -0.22f, 2.5f};

void EaseToward(float& value, float target, float a) { value += (target - value) * a; }
}  // namespace

RunCamera::GimbalPose RunCamera::GimbalTargets(const GimbalInputs& in) {
    const GimbalPose& strike = in.kick ? KickStrike : OtherStrike;
    float c = in.clock, k = in.freedom, g = in.groove, v = in.vault, w = in.strikeWeight, side = in.side;
    GimbalPose pose;
    // Two sines of different speed and phase keep the sway from reading as a simple loop. Freedom
    // scales the sway down in close and burst shots, while the strike's share keeps its full size.
    pose.yaw = k * (3.1f * std::sin(0.62f * c) + 1.05f * std::sin(1.43f * c + 0.85f)) + w * strike.yaw * side;
    pose.pitch = k * (0.6f * std::cos(0.44f * c) + 1.3f * std::sin(0.88f * c + 0.4f)) - 1.6f * g - 4.6f * v +
                 1.4f * in.landing + w * strike.pitch;
    // Vault, strike, lane and groove can all lean the same way, so their sum is held to 4.5
    // degrees either side.
    pose.roll = std::clamp((side < 0 ? -1.3f : 1.3f) * v + w * strike.roll * side + k * in.laneTerm +
                               0.65f * std::sin(2.1f * c) * g,
                           -4.5f, 4.5f);
    pose.distance = w * strike.distance - 0.24f * v + 0.06f * in.impulse;
    pose.fov = 2.6f * v + w * strike.fov + 1.4f * in.impulse;
    return pose;
}

// A strike crossing halfway in knocks the camera once; the knock dies away.
void RunCamera::StepStrikeImpulse(float weight, bool kick, float dtc) {
    // Comparing with the last weight fires the knock only on the upward crossing; a strike held
    // above 0.52 does not fire it again. The last weight must be updated after this test.
    if (weight >= 0.52f && state.gimbalPrevAttackW < 0.52f) {
        state.gimbalImpactVel = 0;
        state.gimbalImpactImpulse = kick ? 1 : 0.58f;
    }
    state.gimbalPrevAttackW = weight;
    state.gimbalImpactImpulse = SmoothDamp(state.gimbalImpactImpulse, 0, state.gimbalImpactVel, 0.085f, 12, dtc);
}

// A hand-held feel for the live broadcast: slow sway, a roll into curves and
// lane changes, a push over vaults and a kick on strikes. Anything that
// takes the camera from the director lets it settle back to rest.
void RunCamera::ApplyLiveGimbalRig(Vector3& aim, Vector3& direction, float& distance, float& rollDeg,
                                         bool snap, float sw, float b, float beat, float chorus) {
    rollDeg = 0;
    float dtc = ClampedDt(Time::unscaledDeltaTime());
    bool validSubject =
        ctx.run && ctx.subject >= 0 && ctx.subject < ctx.run->Count() && ctx.run->Item(ctx.subject).OnCourse();
    bool live = !snap && !ctx.IsHome && ctx.run && !ctx.run->Complete() && !ctx.paused && ctx.autoCamera &&
                !ctx.dragging && !ctx.orbiting && sw < 0.1f && !state.portrait && !InManualHold() &&
                !bursts.IsRunFanServiceActive() && validSubject;
    if (!live) {
        // Forgetting the last strike weight lets a strike in progress knock the camera when the
        // rig goes live again.
        state.gimbalImpactVel = 0;
        state.gimbalPrevAttackW = 0;
        float a = snap ? 1 : Ease(8.5f, dtc);
        EaseToward(state.gimbalYawSmoothed, 0, a);
        EaseToward(state.gimbalPitchSmoothed, 0, a);
        EaseToward(state.gimbalRollSmoothed, 0, a);
        EaseToward(state.gimbalDistOffsetSmoothed, 0, a);
        EaseToward(state.gimbalFovOffsetSmoothed, 0, a);
        EaseToward(state.gimbalImpactImpulse, 0, a);
        // The roll still reaches the caller while it settles, so the horizon levels out gradually;
        // on a snap it is already 0.
        rollDeg = state.gimbalRollSmoothed;
        return;
    }

    state.gimbalClock += dtc;
    float c = state.gimbalClock;
    const Runner& runner = ctx.run->Item(ctx.subject);
    float pos = static_cast<float>(runner.Distance());
    RunnerView* view = ctx.RunView(ctx.subject);
    PerformerMotion* performer = view ? view->Performer() : nullptr;
    float n = C01(static_cast<float>(runner.Speed()) / 5.76f);
    float lane = static_cast<float>(runner.Lane());
    // Without this reset the gap between two runners' lanes would look like a very fast lane
    // change: two lanes in a 60th of a second is a speed of 120.
    if (state.gimbalLastSubject != ctx.subject) {
        state.gimbalLastSubject = ctx.subject;
        state.gimbalPrevLane = lane;
        state.gimbalPrevAttackW = 0;
    }
    float laneSpeed = (lane - state.gimbalPrevLane) / dtc;
    state.gimbalPrevLane = lane;
    const GwangalliCourse* course = ctx.activeCourse ? &*ctx.activeCourse : nullptr;
    float curvature = course ? course->SmoothCurvatureAt(pos) : 0;
    // Lane speed alone can add at most 0.55 * 3.5 = 1.925 degrees, and with the curve the term is
    // held to 2.2.
    float laneTerm = std::clamp(-42 * curvature - 0.55f * std::clamp(laneSpeed, -3.5f, 3.5f), -2.2f, 2.2f);

    float vault = 0, landing = 0;
    if (course) {
        float second = course->SecondRail();
        // The nearer rail counts, split at the midpoint: with rails at 60 and 100 the second takes
        // over past 80.
        float station = second > 0 && (second + course->Rail()) / 2 < pos ? second : course->Rail();
        float r = pos - station;
        // The push builds from 0.7 m before the rail to 0.5 m after it, and fades between 1.6 and
        // 2.8 m. The landing dip overlaps its end, running from 2 to 3.9 m with its peak at 2.95.
        if (r > -0.7f && r < 2.8f) vault = Smooth((r + 0.7f) / 1.2f) * (1 - Smooth((r - 1.6f) / 1.2f));
        if (r > 2 && r < 3.9f) landing = std::sin(Mathf::PI * C01((r - 2) / 1.9f));
    }

    bool strikes = b < 0.15f && performer;
    float w = strikes ? performer->BasicAttackWeight : 0;
    bool kick = performer && performer->BasicAttackIsKick;
    float side = performer ? performer->BasicAttackSide : 1;
    // The side multiplies the strike's yaw and roll, so a value near 0 would cancel them; it
    // counts as the right side of the sign, 1.
    if (std::abs(side) < 0.1f) side = 1;
    StepStrikeImpulse(w, kick, dtc);

    bool fullBurst = ctx.run->FullBurstActive();
    float k = (1 - 0.85f * b) * (1 - 0.65f * state.broadcastClose);
    float groove = k * C01(0.65f * chorus + (fullBurst ? 0.55f : 0));
    float impulse = state.gimbalImpactImpulse;
    GimbalPose pose = GimbalTargets({c, k, groove, vault, landing, w, kick, side, laneTerm, impulse});
    // Strikes and vaults are short, so the offsets chase them faster than they follow the idle
    // sway.
    float a = Ease(w > 0.1f || vault > 0.1f ? 14.0f : 6.0f, dtc);
    EaseToward(state.gimbalYawSmoothed, pose.yaw, a);
    EaseToward(state.gimbalPitchSmoothed, pose.pitch, a);
    EaseToward(state.gimbalRollSmoothed, pose.roll, a);
    EaseToward(state.gimbalDistOffsetSmoothed, pose.distance, a);
    EaseToward(state.gimbalFovOffsetSmoothed, pose.fov, a);

    direction = NormalizedOr(direction, Vector3::forward);
    direction = Quaternion::AngleAxis(state.gimbalYawSmoothed, Vector3::up) * direction;
    Vector3 axis = Vector3::Cross(Vector3::up, direction);
    // With a vertical view the cross product vanishes and there is no axis to pitch about, so the
    // pitch is left out.
    if (axis.sqrMagnitude() > 0.0001f)
        direction = Quaternion::AngleAxis(-state.gimbalPitchSmoothed, axis.normalized()) * direction;
    direction = direction.normalized();

    // The dip repeats every 1.28 m of course, not by time, and fades with the speed, so a standing
    // runner causes none.
    float bob = 0.024f * std::abs(std::sin(Mathf::PI * pos / 1.28f)) * n * k;
    aim += Vector3::up * (groove * (-0.055f - 0.014f * beat) - bob - 0.055f * landing - 0.052f * impulse);
    // While the player's pinch sets the distance, the rig leaves it alone.
    if (!HasRunZoom())
        distance = std::clamp(distance + state.gimbalDistOffsetSmoothed, MinRunZoomDistance, MaxRunZoomDistance);
    rollDeg = state.gimbalRollSmoothed;
}

}  // namespace vestrel
