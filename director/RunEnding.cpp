/*
 * Plays the end of a run in two halves that share one state and one clock. PoseEndings adds up how
 * long each finisher has waited, calls StageEnding when the run is complete, then moves the
 * runners along the paths that were stored there. FrameEnding builds the camera pose from the
 * stored centre, facing and half width, so its values mean something only after staging.
 * HandleEndingPointer turns drags and wheel steps into the orbit angles and zoom that FrameEnding
 * reads on its next call.
 */
#include "director/RunEnding.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "director/CameraMath.h"
#include "screens/DirectorContext.h"
#include "engine/core/Event.h"
#include "engine/core/Mathf.h"
#include "engine/core/PortableMath.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "performers/RunnerView.h"
#include "rules/RunnerState.h"

namespace vestrel {
using namespace camera_math;

namespace {
const Vector3 Up = Vector3::up;
constexpr float Pi = 3.14159265358979f;
constexpr float WaitBeforeStaging = 0.35f;
// Longest distance probed for open space; a probe that hits nothing counts as exactly this much.
constexpr float OpenSpaceReach = 6.5f;

// Drops the height, so path lengths and headings stay level even when two points differ in y.
Vector3 Ground(Vector3 v) { return Vector3(v.x, 0, v.z); }

float EndingZoomClamp(float scale) { return std::clamp(scale, 0.42f, 3.2f); }
}  // namespace

// Runs two passes over at most three slots, the size of the state arrays. The first updates the
// waits and the clock, the second poses the finishers from them, so a group staged in this call is
// already posed at clock 0. Negative time counts as zero.
void RunEnding::PoseEndings(float seconds) {
    if (!ctx.run || !ctx.activeCourse) return;
    PerformerMotion::EndingPose pose = PerformerMotion::EndingFor(&*ctx.activeCourse);
    seconds = std::max(seconds, 0.0f);
    int slots = std::min(ctx.run->Count(), 3);
    bool allWaited = true;
    for (int slot = 0; slot < slots; ++slot) {
        if (ctx.run->Item(slot).State() != RunnerState::Finished) continue;
        state.wait[slot] += seconds;
        // One finisher still short of the wait holds back the whole group, so a late arrival is
        // not pulled into formation at once.
        if (state.wait[slot] < WaitBeforeStaging) allWaited = false;
    }
    if (ctx.run->Complete() && ctx.run->Finishers() > 0) {
        // The clock does not advance in the call that stages, so the first staged pose is the
        // start of the path.
        if (!state.staged && allWaited) StageEnding(pose);
        else if (state.staged) state.clock += seconds;
    }
    for (int slot = 0; slot < slots; ++slot) {
        if (ctx.run->Item(slot).State() != RunnerState::Finished) continue;
        RunnerView* view = ctx.RunView(slot);
        if (!view || !view->Root()) continue;
        float travel = 0;
        if (state.staged) {
            Vector3 from = state.from[slot], to = state.to[slot];
            travel = Ground(to - from).magnitude();
            float walkStart = 0, walkEnd = 0, turnEnd = 0;
            PerformerMotion::EndingWalkTiming(travel, walkStart, walkEnd, turnEnd);
            float clock = state.clock;
            Vector3 position;
            Quaternion rotation;
            // A path longer than 0.16 gets a real walk: turn to the heading, cross, then turn to
            // the final facing. Anything shorter slides and turns in one blend, as its direction
            // would be too small to give a steady heading.
            if (travel > 0.16f) {
                float walked = Smooth((clock - walkStart) / std::max(walkEnd - walkStart, 0.05f));
                position = from + (to - from) * walked;
                Quaternion heading = Quaternion::LookRotation(Ground(to - from).normalized(), Up);
                float turnIn = Smooth(clock / std::max(walkStart + 0.24f, 0.22f));
                Quaternion first = Quaternion::Slerp(state.fromRot[slot], heading, turnIn);
                // The last turn overlaps the end of the walk. With walkStart 0.2, walkEnd 1.2 and
                // turnEnd 1.5 it begins at 0.96 and lasts 0.54 seconds. The lower limits keep the
                // divisor above zero when the timings fall together.
                float turnOutStart = std::max(walkStart, walkEnd - 0.24f);
                float turnOut = Smooth((clock - turnOutStart) / std::max(turnEnd - turnOutStart, 0.24f));
                rotation = Quaternion::Slerp(first, state.toRot[slot], turnOut);
            } else {
                float e = Smooth(clock / std::max(turnEnd, 0.05f));
                position = Lerp(from, to, e);
                rotation = Quaternion::Slerp(state.fromRot[slot], state.toRot[slot], e);
            }
            float spin = PerformerMotion::EndingSpin(pose, clock) * state.spinSign[slot];
            // The spin is multiplied on the right, so it turns about the runner's own up axis on
            // top of the blended rotation.
            view->Root()->SetPositionAndRotation(position, rotation * Quaternion::AngleAxis(spin, Up));
        }
        // Runs before staging too, with clock -1 and no lean, so a waiting finisher still gets a
        // pose.
        view->ShowEnding(pose, state.wait[slot], state.staged ? state.clock : -1, travel, state.mirror[slot],
                         state.staged ? state.lean[slot] : 0);
    }
}

// Fixes everything the ending needs once: camera references, group centre, facing, and each
// finisher's start and target. Later calls only read the paths, so runners must not be moved by
// other code in between, or they jump back onto them.
void RunEnding::StageEnding(PerformerMotion::EndingPose pose) {
    if (!ctx.run) return;
    std::vector<int> finished;
    for (int slot = 0; slot < std::min(ctx.run->Count(), 3); ++slot) {
        RunnerView* view = ctx.RunView(slot);
        if (ctx.run->Item(slot).State() == RunnerState::Finished && view && view->Root()) finished.push_back(slot);
    }
    // Leaves before touching the state, so staged stays false and PoseEndings tries again on its
    // next call.
    if (finished.empty()) return;

    state.hideUiBlend = 0;
    state.clock = 0;
    state.staged = true;
    state.hideUi = false;
    state.orbitYaw = state.orbitPitch = 0;
    state.craneYawLast = state.cranePitchLast = 0;
    state.userMovedCamera = false;
    ctx.pinchReferenceDistance.reset();
    ctx.zoomDistanceScale = 1;
    // FrameEnding uses the difference from these two angles, so wherever the player was looking at
    // this moment counts as zero.
    state.baseLookYaw = static_cast<float>(ctx.look.Yaw);
    state.baseLookElevation = static_cast<float>(ctx.look.Elevation);
    state.camBlendPrimed = ctx.lastCamValid;
    if (ctx.lastCamValid) {
        state.camEntryFocus = ctx.lastCamFocus;
        state.camEntryDir = NormalizedOr(ctx.lastCamDir, Vector3::forward);
        // The lower limit keeps the distance positive, which FrameEnding needs because it takes
        // its logarithm.
        state.camEntryDist = std::max(ctx.lastCamDist, 1.2f);
    }

    Vector3 centre;
    for (int slot : finished) centre += ctx.RunView(slot)->Root()->position();
    centre = centre / static_cast<float>(finished.size());

    // The subject's heading is the first choice even if that runner did not finish; the first
    // finisher stands in when the subject has no view.
    RunnerView* followed = ctx.RunView(ctx.subject);
    if (!followed || !followed->Root()) followed = ctx.RunView(finished.front());
    Vector3 facing = NormalizedOr(Ground(followed->Root()->forward()), Vector3::forward);

    // Turn the group toward open space, trying first the side the camera looks from.
    float yaw = SignedAngle(0, static_cast<float>(ctx.look.Yaw));
    // Picks which side is tried first. A look yaw of -20 gives m = -1 and the order 0, -22, 22,
    // -44 and so on; a yaw of -60 lies outside the range and keeps m = 1.
    float m = std::abs(yaw) > 6 && std::abs(yaw) <= 55 && yaw < 0 ? -1.0f : 1.0f;
    const float offsets[] = {0, 22 * m, -22 * m, 44 * m, -44 * m, 68 * m, -68 * m};
    Vector3 base = facing;
    float best = -1;
    // Leaves out the runners' own layer, or the group would block its own probes.
    int layers = ~(1 << RunnersLayer());
    for (float offset : offsets) {
        Vector3 dir = Quaternion::AngleAxis(offset, Up) * base;
        RaycastHit hit;
        float free = Physics::SphereCast(centre + Up * 1.2f, 0.3f, dir, hit, OpenSpaceReach, layers,
                                         QueryTriggerInteraction::Ignore)
                         ? hit.distance
                         : OpenSpaceReach;
        // A later direction must beat the best by more than 0.35, so small gains do not turn the
        // group: after 3.0, a reading of 3.3 is ignored and 3.4 wins. The first direction is taken
        // in any case because best starts at -1.
        if (free > best + 0.35f) {
            best = free;
            facing = dir;
        }
        if (free >= OpenSpaceReach) break;
    }
    state.centre = centre;
    state.facing = facing;
    Vector3 side = NormalizedOr(Vector3::Cross(facing, Up), Vector3::zero);

    PerformerMotion::EndingFormation formation = PerformerMotion::FormationFor(pose);
    int count = static_cast<int>(finished.size());
    int middle = -1;
    // With three finishers the subject takes the middle if it finished, otherwise the second
    // finisher in slot order. With one or two there is no middle slot.
    if (count == 3) {
        bool followedFinished = std::find(finished.begin(), finished.end(), ctx.subject) != finished.end();
        middle = followedFinished ? ctx.subject : finished[1];
    }
    std::vector<int> across;
    for (int slot : finished)
        if (slot != middle) across.push_back(slot);
    auto acrossOf = [&](int slot) { return Vector3::Dot(ctx.RunView(slot)->Root()->position() - centre, side); };
    // Orders the outer runners by where they stand now along the side axis; the first gets place
    // -1 and the other place 1.
    std::stable_sort(across.begin(), across.end(), [&](int a, int b) { return acrossOf(a) < acrossOf(b); });

    // Three runners on a narrow portrait screen stand at 0.8 of the normal spacing. halfWidth
    // below includes this factor, so the camera fit follows it.
    float spread = ctx.CameraAspect() < 0.78f && count == 3 ? 0.8f : 1.0f;
    state.halfWidth = 0;
    for (int slot : finished) {
        int place = 0;
        bool mirrored = false;
        if (count > 1 && slot != middle) {
            bool firstAcross = across.front() == slot;
            place = firstAcross ? -1 : 1;
            mirrored = !firstAcross;
        }
        Vector4 spot = PerformerMotion::FormationSpot(formation, place, count);
        Transform* root = ctx.RunView(slot)->Root();
        state.from[slot] = root->position();
        state.fromRot[slot] = root->rotation();
        // The target keeps the runner's own height; only the ground position comes from the
        // formation.
        state.to[slot] = Vector3(centre.x + spread * spot.x * side.x + spot.z * facing.x, root->position().y,
                                 centre.z + spread * spot.x * side.z + spot.z * facing.z);
        // Turns the angle in spot.w into a sideways share of the facing. At 10 degrees the tangent
        // is about 0.176, with opposite signs for the two outer places and zero for the middle.
        float lean = PortableMath::Tan(spot.w * Mathf::Deg2Rad) * static_cast<float>(place);
        state.toRot[slot] = Quaternion::LookRotation(NormalizedOr(facing - side * lean, facing), Up);
        state.mirror[slot] = mirrored;
        state.lean[slot] = static_cast<float>(place) * -5;
        state.spinSign[slot] = mirrored ? -1.0f : 1.0f;
        state.halfWidth = std::max(state.halfWidth, std::abs(spread * spot.x));
    }
}

// Works out the full pose for the current clock, then blends from the run camera's last pose
// during the first 0.85 seconds. With snap set, the card blend jumps to its target and the entry
// blend is skipped.
void RunEnding::FrameEnding(Vector3& focusOut, Vector3& direction, float& distance, bool snap) {
    float clock = std::max(state.clock, 0.0f);
    float aspect = ctx.CameraAspect();
    bool landscape = aspect >= 1.2f;
    float h = PortableMath::Tan((ctx.followCamera ? ctx.followCamera->fieldOfView : 40) * 0.5f * Mathf::Deg2Rad);

    float target = state.hideUi ? 1.0f : 0.0f;
    if (snap) state.hideUiBlend = target;
    else state.hideUiBlend += (target - state.hideUiBlend) * Ease(7.5f, ClampedDt(Time::unscaledDeltaTime()));
    float blend = state.hideUiBlend;

    float margin = landscape ? 0.48f : 0.34f, k = landscape ? 0.56f : 0.91f;
    // Takes the largest of a width fit, a height fit and a floor. At aspect 1.78, a 40 degree view
    // and half width 1, these are about 4.08, 3.24 and 3.25, so width decides. The 0.08 limit
    // keeps a very thin screen from dividing by almost nothing.
    float fit = std::max({(margin + state.halfWidth) / std::max(k * aspect * h, 0.08f), 1.18f / h,
                          landscape ? 3.25f : 3.15f});
    // A single swell between 1.95 and 2.5 seconds that brings the camera up to 3.5 percent closer,
    // strongest at 2.225.
    float bump = std::sin(Pi * C01((clock - 1.95f) / 0.55f));
    float push = 1.1f - 0.1f * Smooth(clock / 2.2f);
    float hide = landscape ? 1 : 1 - 0.08f * blend;

    float yawDrift = 0, pitchDrift = 0, distanceDrift = 1;
    if (!state.userMovedCamera && clock > 1.95f) {
        float a = (clock - 1.95f) * 0.44879895f;
        // The ramp is needed because the pitch wave starts at sin(0.4), not at zero; without it
        // the camera would jump when the drift begins. One yaw swing takes about 14 seconds.
        float ramp = Smooth((clock - 1.95f) / 1.1f);
        yawDrift = 11.5f * std::sin(a) * ramp;
        pitchDrift = 2.4f * std::sin(0.7f * a + 0.4f) * ramp;
        distanceDrift = 1 + 0.03f * std::sin(-0.5f * a) * ramp;
    }
    // Kept for TakeEndingCameraControl, which adds the drift last shown to the player's own orbit.
    state.craneYawLast = yawDrift;
    state.cranePitchLast = pitchDrift;

    float yaw = yawDrift + state.orbitYaw + SignedAngle(state.baseLookYaw, static_cast<float>(ctx.look.Yaw));
    float pitch = std::clamp(pitchDrift + (static_cast<float>(ctx.look.Elevation) - state.baseLookElevation) + 7.5f -
                                 2 * Smooth(clock / 1.95f) + state.orbitPitch,
                             -6.0f, 74.0f);
    float pr = pitch * Mathf::Deg2Rad;
    Vector3 dir = NormalizedOr(Quaternion::AngleAxis(yaw, Up) * (state.facing * std::cos(pr) + Up * std::sin(pr)),
                               state.facing);
    float d = std::clamp((1 - 0.035f * bump) * push * fit * hide * distanceDrift * ctx.zoomDistanceScale, 0.85f,
                         std::max(2.8f * fit, 11.5f));
    // In landscape the stage score card holds the top right, where the group
    // stands: the camera aims higher so the faces come down below the card,
    // and back to the middle as the cards hide.
    Vector3 f = state.centre + Up * (landscape ? 1.0f + 0.36f * (1 - blend) : 0.84f + 0.13f * blend);
    // Beside the result card the group sits off-centre, and returns to the centre as the card hides.
    if (landscape) f -= NormalizedOr(Vector3::Cross(dir, Up), Vector3::zero) * (aspect * h * d * 0.38f * (1 - blend));

    if (!snap && clock < 0.85f && state.camBlendPrimed) {
        float e = Smooth(clock / 0.85f);
        Vector3 entry = state.camEntryDir;
        // Straight through the group would swing over it; bend the entry to one side.
        if (Vector3::Dot(entry, dir) < -0.94f)
            entry = Slerp(entry, NormalizedOr(Vector3::Cross(Up, dir), Vector3::right), 0.25f).normalized();
        dir = NormalizedOr(Slerp(entry, dir, e), dir);
        // Blends the distance by its logarithm, so the zoom changes by an even ratio: halfway from
        // 2 to 8 is 4, not 5.
        d = std::exp(Lerp(std::log(state.camEntryDist), std::log(d), e));
        f = Lerp(state.camEntryFocus, f, e);
    }
    focusOut = f;
    direction = dir;
    distance = d;
}

// The first drag or wheel step ends the drift for the rest of this ending. The angles last shown
// move into the orbit, and later calls do nothing.
void RunEnding::TakeEndingCameraControl() {
    if (state.userMovedCamera) return;
    state.userMovedCamera = true;
    // The camera stays where the drift had brought it.
    state.orbitYaw += state.craneYawLast;
    state.orbitPitch = std::clamp(state.orbitPitch + state.cranePitchLast, -12.0f, 66.0f);
    state.craneYawLast = state.cranePitchLast = 0;
}

void RunEnding::HandleEndingPointer() {
    Event* e = Event::current;
    if (!e) return;
    // Clearing the press here keeps a drag that was interrupted by a pinch from resuming with the
    // old press point.
    if (!state.staged || !ctx.run || !ctx.run->Complete() || ctx.pinchOwnsPointer ||
        ctx.suppressPointerFrame == Time::frameCount()) {
        state.pressing = state.orbiting = false;
        return;
    }
    float scale = ctx.GuiScale();
    Vector2 pointer = e->mousePosition / scale;
    if (e->type == EventType::ScrollWheel) {
        // Checked before control is taken, so an almost purely sideways scroll does not stop the
        // drift.
        if (std::abs(e->delta.y) <= 0.001f) return;
        TakeEndingCameraControl();
        ctx.zoomDistanceScale = EndingZoomClamp(ctx.zoomDistanceScale * (e->delta.y > 0 ? 1.12f : 0.89f));
        e->Use();
    } else if (e->type == EventType::MouseDown && e->button == 0) {
        state.pressing = true;
        state.orbiting = false;
        state.pressPosition = pointer;
    } else if (e->type == EventType::MouseDrag && e->button == 0 && state.pressing) {
        float reach = DirectorContext::DragThreshold;
        // Once the threshold is passed, orbiting stays set until release, even if the pointer
        // returns to its start. Movement before that point is not added to the orbit.
        if ((pointer - state.pressPosition).sqrMagnitude() > reach * reach) state.orbiting = true;
        if (!state.orbiting) return;
        TakeEndingCameraControl();
        Vector2 delta = e->delta / scale;
        state.orbitYaw += delta.x * 0.4f;
        state.orbitPitch = std::clamp(state.orbitPitch + delta.y * -0.3f, -12.0f, 66.0f);
        e->Use();
    } else if (e->type == EventType::MouseUp) {
        // The release is used up only after a real drag, so a plain click stays available to other
        // controls.
        if (state.orbiting) e->Use();
        state.pressing = state.orbiting = false;
    }
}

}  // namespace vestrel
