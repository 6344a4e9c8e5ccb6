#pragma once
#include <optional>

#include "engine/core/Color.h"
#include "engine/core/Vector3.h"

namespace vestrel {

struct DirectorContext;
class Camera;
class GwangalliCourse;
class RunBursts;
class RunEnding;
class RunSession;
class RunnerView;

// The run camera: the broadcast director that picks the shot and the runner
// to follow, the rig that frames them (follow, clearance, finish, burst
// snap), the hand-held gimbal and the cinematic look (stage lights, grade,
// depth of field, fog). A run start clears its state whole; the look's
// smoothing in `grade` carries over on purpose.
class RunCamera {
public:
    static constexpr float OperatorHoldSeconds = 2.8f;
    static constexpr float MinRunZoomDistance = 0.85f;
    static constexpr float MaxRunZoomDistance = 100;

    struct State {
        // The four shot weights, always eased together.
        float broadcastClose = 0;
        float broadcastTracking = 0;
        float broadcastCoast = 0;
        float broadcastFormation = 0;
        float manualHoldUntil = 0;
        // The tour: the director visits the squad's other members.
        bool tourMembersMode = false;
        // The close-up a single runner's camera menu offers, from the distance it was taken at.
        bool portrait = false;
        double portraitAt = 0;
        // Rig.
        Vector3 focus{0, 1, 0};
        Vector3 lastTarget;
        int lastFocusSubject = -1;
        Vector3 companionClearance;
        Vector3 clearanceVelocity;
        float directedRunDistance = 0;
        float pinchFieldOfView = 40;
        Vector3 cinematicLagFocus;
        Vector3 cinematicLagVel;
        bool cinematicLagPrimed = false;
        float cinematicLastSpeed = 0;
        // Gimbal.
        float gimbalClock = 0;
        float gimbalYawSmoothed = 0;
        float gimbalPitchSmoothed = 0;
        float gimbalRollSmoothed = 0;
        float gimbalDistOffsetSmoothed = 0;
        float gimbalFovOffsetSmoothed = 0;
        float gimbalImpactImpulse = 0;
        float gimbalImpactVel = 0;
        float gimbalPrevAttackW = 0;
        float gimbalPrevLane = 0;
        int gimbalLastSubject = -1;
    };
    State state;
    // The look's own state, kept between runs: the scene's fog as built, the
    // sun veil and exposure smoothing, and the district the grade was set for.
    struct Grade {
        Color baseFogColor{0.5f, 0.5f, 0.5f, 1};
        float baseFogDensity = 0;
        float cinematicSunVeil = 0;
        float cinematicExposureOffset = 0;
        std::optional<bool> gradedForJongno;
    };
    Grade grade;

    RunCamera(DirectorContext& ctx, const RunBursts& bursts, RunEnding& ending)
        : ctx(ctx), bursts(bursts), ending(ending) {}

    // ---- The broadcast director (.Director)
    void DirectRun(float dt);
    void UpdateRunDirection();
    void HoldCurrentView();
    bool InManualHold() const;
    // The player takes the shot: the director's hold ends at once.
    void ReleaseHold() { state.manualHoldUntil = 0; }
    void ResetShotWeights(int runners);
    // Drops every shot weight, for a shot the player picked by hand.
    void ClearShotWeights();
    // Drops the aim's shift off the other runners' heads, for a new subject.
    void ClearCompanionClearance();
    void SetTourMembersMode(bool on) { state.tourMembersMode = on; }
    void SetPortrait(bool on) { state.portrait = on; }
    // Turns the single runner's close-up on or off, taken at the runner's
    // distance `at`, and drops the shot weights.
    void TogglePortrait(double at);
    // Where the rig looks from; it eases from there to the subject.
    void SetFocus(Vector3 at) { state.focus = at; }
    // A pinch on a live run zooms from the distance the director last
    // framed, at the field of view it had then.
    void TakeZoomReference();
    static int BroadcastSubject(const RunSession& run, int center, double distance);
    void BroadcastAngle(double distance, float& yaw, float& elevation) const;
    static float CruisingShotWeight(const GwangalliCourse& course, float at);
    float PortraitCoastWeight() const;
    // The weight of a parked bicycle keeping the camera off it; 1 while the
    // world parks none.
    float BicycleCameraClearance() const;

    // ---- The rig (.cpp)
    void UpdateCamera(bool snap);
    void UpdateSpeedFeel(float burstWeight, float surveyWeight);
    float ComputeCinematicFov(float surveyWeight, float actionFrame, float burstSnapWeight, float chorusWeight,
                              float beatPulse, float dropFlash) const;
    Vector3 ApplyCinematicFollowLag(Vector3 targetFocus, Vector3 runnerForward, bool snap, float surveyWeight);
    static Vector3 ManualFramingOffset(Vector3 aim, Vector3 direction, float distance, const Camera& camera,
                                       Vector3 trackedEye, Vector3 companionEye);
    static void PlaceObserver(Camera& camera, Vector3 aim, Vector3 direction, float distance);
    static float FocalLengthForFov(float verticalFov);
    bool HasRunZoom() const;
    float ZoomFaceWeight() const;
    // Steps of UpdateCamera, in its order.
    float ActionFrame(const RunnerView& view, float& side) const;
    float FollowSubjectFocus(const RunnerView& view, bool snap, float fanWeight);
    float DirectedDistance(float surveyWeight, float actionFrame, float fanWeight, bool fanWindow);
    void FrameFinishers(Vector3& direction, float& distance, bool snap);
    Vector3 ClearCompanionHeads(Vector3 direction, float distance, float surveyWeight, bool snap);
    float ApplyBurstSnapCamera(Vector3& aim, Vector3& direction, float& distance, float surveyWeight);
    bool FanServiceWindowOpen() const;

    // ---- The gimbal (.Gimbal)
    void ApplyLiveGimbalRig(Vector3& aim, Vector3& direction, float& distance, float& rollDeg, bool snap,
                            float surveyWeight, float burstSnapWeight, float beatPulse, float chorusWeight);
    void StepStrikeImpulse(float weight, bool kick, float dtc);
    // What the gimbal leans toward this frame: degrees, metres and degrees.
    struct GimbalPose {
        float yaw = 0, pitch = 0, roll = 0, distance = 0, fov = 0;
    };
    struct GimbalInputs {
        float clock, freedom, groove, vault, landing, strikeWeight;
        bool kick;
        float side, laneTerm, impulse;
    };
    static GimbalPose GimbalTargets(const GimbalInputs& in);

    // ---- The look (.Cinematic)
    void InitCinematicRig();
    void SyncStageLights(bool snap, float surveyWeight, float beatPulse, float chorusWeight, float dropFlash);
    void SyncAtmosphereGrade(bool jongno);
    void SyncCinematicVisuals(bool jongno, bool snap, float surveyWeight, float beatPulse, float chorusWeight,
                              float dropFlash);
    void SyncLocalRunnerSpotFill(bool jongno, bool activeRun, float surveyWeight);
    void SyncCinematicFog(bool jongno, float surveyWeight);

private:
    DirectorContext& ctx;
    const RunBursts& bursts;
    RunEnding& ending;
};

}  // namespace vestrel
