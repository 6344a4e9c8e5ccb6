#pragma once
#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Vector3.h"
#include "engine/core/Vector4.h"
#include "engine/model/AnimationClip.h"
#include "engine/render/MaterialPropertyBlock.h"
#include "performers/HomeReaction.h"

namespace vestrel {

enum class BurstStyle;
class FootContact;
class GwangalliCourse;
class HumanoidMotionMirror;
class Model;
class Renderer;
class SkinnedMeshRenderer;
class SnowStageStyle;
class Transform;

// Base shapes of a hand, shared with the avatar layer.
enum class HandSign : std::int32_t { Relaxed = 0, Fist = 1, Peace = 2, FingerHeart = 3, Salute = 4, FingerGun = 5, Cupped = 6 };

// The animation of one performer rig: the component on the root of every
// performer model. It samples the authored clips by course distance, layers
// the procedural moves over them, and fills the output channels the avatar
// mirror and the run camera read after each pose. Every layer starts again
// from the clip pose of the same frame, so nothing builds up across frames.
class PerformerMotion : public Behaviour {
public:
    enum class EndingPose { BigHeart, FlowerFrame, CheekPoke, BlowKiss, FingerHeart, FingerGun, HairSweep, DoubleV,
                            ChinV, EyePeace, Crown };
    enum class EndingFormation { Vee, Line, Diagonal, Huddle };
    enum class StagePresence : std::int32_t { Classic = 0, Mina = 1, Harin = 2, J = 3, Snow = 4, Velvet = 5, Rose = 6 };

    // The face mesh the camera acknowledgement poses: its expression shapes,
    // the weights it had when a response began, and its lid material input.
    class LensSurface {
    public:
        explicit LensSurface(SkinnedMeshRenderer* skin);
        float Read(int index) const;
        void Write(int index, float weight);
        void Remember();
        void SetLidCompression(float lid);
        void Pose(float lid, float grin, float fullness);

        SkinnedMeshRenderer* skin = nullptr;
        int wink = -1, smile = -1, blink = -1, wide = -1, cheek = -1;
        bool fittedLids = false;
        MaterialPropertyBlock originalLidProperties, lidProperties;
        float lidCompression = 0;
        float originalWink = 0, originalSmile = 0, originalBlink = 0, originalWide = 0, originalCheek = 0;
    };

    static constexpr float FirstRail = 67.0f;
    static constexpr float EndingGather = 1.45f;
    static constexpr float EndingHit = 1.95f;
    static constexpr float EndingSettle = 0.35f;

    // How a bound mirror copies the pose. The avatar layer builds on this
    // folder, so it installs the call; with none installed nothing is synced.
    using MirrorSync = void (*)(HumanoidMotionMirror& mirror);
    static MirrorSync SyncPoseHook;

    // ---- editor-set values -------------------------------------------------
    std::shared_ptr<AnimationClip> stride, rail, rest;
    float cycle = 0;
    float railStart = 0, railEnd = 0;
    std::vector<Renderer*> lensEyes;
    bool expressiveStride = true;

    // Adds the component to an instance of a performer model and takes the
    // editor values from the model's "PerformerMotion" extras: clips by name,
    // distances, and the lens eyes as paths under the instance. A value the
    // file lacks stays unset, with one warning naming it.
    static PerformerMotion* AddTo(GameObject* instance, const Model& model);

    // ---- stage inputs ------------------------------------------------------
    void SetStagePerformance(float bpm, float chorusWeight, bool isPreChorus, float beatPulse, float totalBeats,
                             bool fullBurst);
    float StageMusicBpm() const { return stageMusicBpm; }
    void SetStageMusicBpm(float bpm) { stageMusicBpm = bpm; }
    void SetStagePresence(std::string_view performerId);
    StagePresence Presence() const { return presence; }
    float PresenceStridePhaseMeters() const;

    // ---- rig ---------------------------------------------------------------
    void EnsureRigCached() { CacheStrideRig(); }
    void AttachHumanoidOverlay(HumanoidMotionMirror* overlay) { humanoidOverlay = overlay; }
    HumanoidMotionMirror* humanoidOverlay = nullptr;
    Transform* RigPelvis() const { return rigPelvis; }
    Transform* RigTorso() const { return rigTorso; }
    Transform* RigSpine() const { return rigSpine; }
    Transform* RigHead() const { return rigHead; }
    Transform* RigClavL() const { return rigClavL; }
    Transform* RigClavR() const { return rigClavR; }
    Transform* RigArmL() const { return rigArmL; }
    Transform* RigForearmL() const { return rigForearmL; }
    Transform* RigWristL() const { return rigWristL; }
    Transform* RigArmR() const { return rigArmR; }
    Transform* RigForearmR() const { return rigForearmR; }
    Transform* RigWristR() const { return rigWristR; }
    Transform* RigThighL() const { return rigThighL; }
    Transform* RigKneeL() const { return rigKneeL; }
    Transform* RigBootL() const { return rigBootL; }
    Transform* RigThighR() const { return rigThighR; }
    Transform* RigKneeR() const { return rigKneeR; }
    Transform* RigBootR() const { return rigBootR; }
    Transform* RigBelt() const { return rigBelt; }
    Transform* RigPonytail() const { return rigPonytail; }
    Transform* CollarAnchor() const { return collarAnchor; }
    float StridePhaseOffset() const { return stridePhaseOffset; }
    Vector3 ShinEndL() const { return shinEndL; }
    Vector3 ShinEndR() const { return shinEndR; }

    // ---- shared operations -------------------------------------------------
    void SignHand(bool left, HandSign sign, Vector3 fingers, Vector3 palm, float weight);
    static float Ease(float value, float from, float to);
    void ResetBasicAttack();
    void ResetContact();

    // ---- run poses ---------------------------------------------------------
    void SampleCourse(double distance, bool moving, float first, float second, float plant, float turnCurvature);
    // The clip distance of a course distance: the first rail at FirstRail, then
    // the second; `clearance` is the distance to the nearer rail window.
    float ClipDistance(float distance, float first, float second, float& clearance) const;
    void Sample(float distance, bool moving) { Sample(distance, moving, DistanceFromRailClip(distance)); }
    void Sample(float distance, bool moving, float railClearance);
    float DistanceFromRailClip(float distance) const { return std::max(railStart - distance, distance - railEnd); }
    void CacheStandingPose();
    void SampleOpening(float time);
    static void AimLeg(Transform* hip, Transform* knee, Transform* ankle, Vector3 shinEnd, Vector3 pole);
    void BraceOnFeet(float weight);
    static void AimTwoBone(Transform* arm, Transform* elbow, Transform* hand, Vector3 reach, Vector3 pole, float weight);
    // Metres of course per stride-clip cycle at the current tempo, never below 0.01.
    float StridePeriod() const;

    // ---- expressive stride and contact ------------------------------------
    void ApplyExpressiveStride(float strideCount, float danceWeight);
    static float StepAccent(float step, float peak);
    void ResetExpressiveUnkeyed();
    void ReactToContact(float avoid, float graze, float guard, float pressure, std::optional<Vector3> palm);
    void GuardHand(Transform* arm, Transform* elbow, Transform* hand, float weight, std::optional<Vector3> palm);

    // ---- camera acknowledgement and fan service ---------------------------
    void SampleLensResponse(float elapsed);
    void AcknowledgeLens(float strength);
    void ApplyLens(float lid, float grin, float cheek, float attention);
    void ReleaseLens();
    void SetAttention(float value);
    void TurnHeadToward(Vector3 lens, float weight, Transform* head, Vector3 eyes);
    void ReleaseHeadTurn();
    void StageHand(bool left, Vector3 offset, Vector3 pole, float amount, bool mirrorOffset);
    void SampleRunFanService(float age, float duration, int style);
    bool Responding() const { return responding; }
    float EyeAttention() const { return eyeAttention; }
    const std::vector<LensSurface>& ExpressionSurfaces() const { return expressionSurfaces; }
    static int LidCompressionId();
    static int LensAttentionId();

    // ---- output channels ---------------------------------------------------
    std::optional<float> IdleClothTime;
    bool IsLocomotionActive = false;
    HandSign LeftHandSign = HandSign::Relaxed, RightHandSign = HandSign::Relaxed;
    HandSign LeftSignOver = HandSign::Relaxed, RightSignOver = HandSign::Relaxed;
    float LeftSignOverWeight = 0, RightSignOverWeight = 0;
    Vector3 LeftFingerAim, RightFingerAim, LeftPalmAim, RightPalmAim;
    float LeftAimWeight = 0, RightAimWeight = 0;
    float FaceJoy = 0, FaceEyesShut = 0, FaceWink = 0, RunFanSignWeight = 0;

    void OnDisable() override;

    // ---- home stage, tap reactions, signature idles and endings -----------
    // The home idle of the idol's presence, rebuilt from the rest clip; the
    // short form is the preview's, with the live clock on the home clock.
    void SampleHomeIdle(float time);
    void SampleHomeIdle(float time, float liveTime, HomeReaction reaction, float reactionAge);
    // With `sync` off (the base of the endings) neither the mirror nor the face is posed.
    void PoseHome(float time, float liveTime, HomeReaction reaction, float reactionAge, bool sync);
    void PlantSnowFoot(Transform* hip, Transform* knee, Transform* boot, Vector3 shinEnd, Vector3 target, float yaw);
    static void PoseStageLeg(Transform* hip, Transform* knee, Transform* boot, Vector3 hipOffset, Vector3 hipAngles,
                             float kneePitch, Vector3 target, float yaw);
    void LiveIdle(float t);
    // A three-octave sine noise in -1..1.
    static float Wander(float t, float seed);
    float HomeSmile(float t) const;

    static float HomeReactionLength(HomeReaction reaction);
    // Poses the reaction over the idle and returns how far it is shown, 0 to 1.
    float SampleHomeReaction(HomeReaction reaction, float age);

    void SignatureIdle(float time, float breath, float sway, float live);
    Vector3 OffHandDrift(float t, float reach) const;
    static float GesturePulse(float t, float period, float offset, float rise, float fall);
    static float SettlePulse(float t, float period, float seed);
    void StepAtRest(Vector3 offset);

    // Body shift, turns and foot steps of an ending, in the performer's axes.
    struct EndingStance {
        Vector3 hips, pelvis, torso, lead, back;
        float leadPitch = 0, backPitch = 0;
        EndingStance operator*(float w) const {
            return {hips * w, pelvis * w, torso * w, lead * w, back * w, leadPitch * w, backPitch * w};
        }
        EndingStance operator+(const EndingStance& o) const {
            return {hips + o.hips, pelvis + o.pelvis, torso + o.torso, lead + o.lead, back + o.back,
                    leadPitch + o.leadPitch, backPitch + o.backPitch};
        }
    };
    static const EndingStance HeelPop, HipPop;
    static EndingStance StanceFor(EndingPose pose);
    using EndingHand = std::function<void(bool lead, Vector3 offset, Vector3 pole, HandSign sign, float w,
                                          Vector3 fingers, Vector3 palm)>;
    using EndingBoth = std::function<void(Vector3 offset, Vector3 pole, HandSign sign, float w, Vector3 fingers,
                                          Vector3 palm)>;
    using EndingHead = std::function<void(float pitch, float yaw, float roll, float w)>;
    // `clock` is -1 until the group ending is staged; `wait` counts from the finish.
    void SampleEnding(EndingPose pose, float wait, float clock, float travel, bool mirror, float lean);
    void ApplyEnding(EndingPose pose, float clock, float travel, bool mirror, float lean, float dt);
    void PlaceEndingBody(const EndingStance& stance, float m);
    void ApplyEndingHands(EndingPose pose, float age, float w, const EndingHand& hand, const EndingBoth& both,
                          const EndingHead& head);
    // The hit weight at an ending clock: 0 before EndingHit, then up to 1 with a small overshoot.
    static float EndingHitAmount(float clock);
    // Footsteps of the walk to a formation spot `travel` metres away.
    static int EndingSteps(float travel);
    // Eyes shut by a wink that starts `start` seconds after the hit and repeats every `period`.
    static float Wink(float age, float w, float start, float period);
    // How a bound mirror refits its idle drape; installed by the avatar layer like SyncPoseHook.
    static MirrorSync RefitIdleDrapeHook;

    // ---- Snow costume layer (drape, trainers, gaze, greeting) -------------
    // Fits, or refits, Snow's costume for a mounted casting head: only a head
    // carrying her three hair pieces gets it.
    void FitCastingWardrobe(Transform* cast);
    bool HasSnowStyle() const { return snowStyle != nullptr; }
    SnowStageStyle* SnowStyle() const { return snowStyle.get(); }
    // The camera acknowledgement of a performer wearing it: eyes, head, smile.
    void SnowLensResponse(float e);
    std::shared_ptr<SnowStageStyle> snowStyle;

private:
    struct Leg {
        Transform *hip, *knee, *boot;
        Vector3 shinEnd;
    };
    void PlantEndingLeg(const Leg& leg, Vector3 shinEndPoint, Vector3 bootPoint, Vector3 step, float pitch, float side);
    void CollectEndingBones();
    // The belt pivots about its buckle point so it follows the pelvis under the torso.
    static void PivotBelt(Transform* belt, Quaternion torso, Quaternion pelvis);
    std::vector<Transform*> endingBones;
    std::vector<Vector3> endingFromPos;
    std::vector<Quaternion> endingFromRot;
    bool endingBonesBuilt = false, endingHeld = false, endingDrapeFitted = false;
    float lastEndingAge = 0, endingBreath = 0;

private:
    static constexpr int StanceCount = 18;
    static constexpr int ContactCount = 8;

    void CacheStrideRig();
    void SyncMirror();
    void SampleClip(const std::shared_ptr<AnimationClip>& clip, AnimationClip::Binding& binding, bool& warned,
                    const char* what, float time);
    void FillStanceJoints();
    void BuildExpressionSurfaces();

    float stageMusicBpm = 0;
    float stageChorusWeight = 0;
    bool stagePreChorus = false;
    float stageBeatPulse = 0;
    float stageTotalBeats = 0;
    bool stageFullBurst = false;
    StagePresence presence = StagePresence::Classic;

    Transform *indexKnuckle = nullptr, *littleKnuckle = nullptr, *rightIndexKnuckle = nullptr, *rightLittleKnuckle = nullptr;
    bool rigCached = false;
    float stridePhaseOffset = 0;
    Transform *rigPelvis = nullptr, *rigTorso = nullptr, *rigSpine = nullptr, *rigBelt = nullptr, *rigHead = nullptr;
    Transform *rigClavL = nullptr, *rigClavR = nullptr, *rigPonytail = nullptr;
    Quaternion rigSpineRestRot = Quaternion::identity;
    Transform *rigArmL = nullptr, *rigForearmL = nullptr, *rigWristL = nullptr;
    Transform *rigArmR = nullptr, *rigForearmR = nullptr, *rigWristR = nullptr;
    Transform *rigThighL = nullptr, *rigKneeL = nullptr, *rigThighR = nullptr, *rigKneeR = nullptr;
    Transform *rigBootL = nullptr, *rigBootR = nullptr;
    Vector3 shinEndL, shinEndR;

    // Clip bindings are made on the first sample of each clip; a missing
    // clip warns once and samples nothing.
    AnimationClip::Binding strideBinding, railBinding, restBinding;
    bool warnedStride = false, warnedRail = false, warnedRest = false, warnedCycle = false;

    // Camera acknowledgement.
    std::vector<LensSurface> expressionSurfaces;
    bool surfacesBuilt = false;
    std::vector<MaterialPropertyBlock> savedEyeProperties;
    MaterialPropertyBlock eyeProperties;
    bool responding = false;
    float eyeAttention = 0;
    Transform* turnedHead = nullptr;
    Quaternion strideHeadRotation = Quaternion::identity;

    // Standing and opening snapshots of the stance joints.
    std::array<Transform*, StanceCount> stanceJoints{};
    std::array<Vector3, StanceCount> standingPositions{}, openingPositions{};
    std::array<Quaternion, StanceCount> standingRotations{}, openingRotations{};
    bool hasStandingPose = false;
    bool openingPose = false;

    float activeTurnCurvature = 0;

    // Contact reaction snapshot.
    std::array<Transform*, ContactCount> contactJoints{};
    std::array<Quaternion, ContactCount> preContactRotations{};
    bool contactJointsBuilt = false;
    bool hasContactPose = false;
    Transform* collarAnchor = nullptr;
    Vector3 headBeforeContact, collarBeforeContact;

    // Strike snapshot, filled by the strikes.
    std::vector<Transform*> attackJoints;
    std::vector<Quaternion> preAttackRotations;
    std::vector<Vector3> preAttackPositions;
    bool hasAttackPose = false;

public:
    // Metres past a rail station at which the counter strike lands.
    static float StrikeOffset(bool punch) { return punch ? 4.0026f : 2.5f; }

    // Seconds of the ending clock at which the walk to the formation spot
    // starts and ends and the final turn ends.
    static void EndingWalkTiming(float travel, float& walkStart, float& walkEnd, float& turnEnd);

    // (sideways x, height, forward z, yaw degrees) of formation slot -1, 0 or +1
    // in a group of `count`.
    static Vector4 FormationSpot(EndingFormation formation, int slot, int count);

    static EndingPose EndingFor(const GwangalliCourse* course);

    // The current strike pose (counter strike, street kick or burst move):
    // how far in it is, 0 to 1, whether it is a kick and to which side (+1 or -1).
    float BasicAttackWeight = 0;
    bool BasicAttackIsKick = false;
    float BasicAttackSide = 1;
    static EndingFormation FormationFor(EndingPose pose);

    // Degrees about the vertical of the spinning endings at `clock` seconds
    // after the staging; 0 for the endings that do not spin.
    static float EndingSpin(EndingPose pose, float clock);

    // ---- strikes, kicks, burst moves and foot contact ----------------------
    // Where the fist (punch) or the boot (kick) lands, in performer space, at
    // the moment of the counter strike's hit.
    Vector3 MeasureStrike(bool punch);
    // The counter strike `metresFromHit` past its hit point (negative before).
    void SampleCounterStrike(float metresFromHit, bool punch);
    // The low kick of the bicycle set piece at `progress` 0..1.
    void SampleStreetKick(float progress);
    void ApplyBasicAttack(float progress, bool isKick, float sideSign, bool lowTap);
    // The burst move of `style` at `progress` 0..1.
    void SampleBurst(float progress, BurstStyle style);
    // A burst move's envelopes at a progress: the wind-up, the strike, the
    // move's weight and the strike's share of it.
    struct BurstEnvelope {
        float windUp, strike, weight, share;
    };
    static BurstEnvelope BurstEnvelopeAt(float progress);
    // The right boot in world space, or this performer's own position without one.
    Vector3 StompFootWorldPosition();
    // A new contact patch under `runner`, on the two boots.
    std::unique_ptr<FootContact> MakeFootContact(Transform* runner);

private:
    static constexpr int AttackCount = 19;
    void RecordAttackPose();
    void TwistUpperBody(float pitch, float yaw, float roll, float headCounterYaw, float headCounterPitch);
    void TwistUpper(float pitch, float yaw, float roll);
    void TwistSpineCarrying(float pitch, float yaw, float roll);
    void ApplyPunch(float p, float g, float a, float o, float w);
    void ApplyLowKick(float p, float g, float a, float o);
    void ApplyFullKick(float p, float g, float o);
    // Puts a boot at `goal` (performer space) and re-aims its leg with `pole`
    // (in the thigh's parent space, as the leg solver takes it).
    void StepFoot(bool left, Vector3 goal, Vector3 pole);
    bool LegReady(bool left) const;
    void ReachArm(bool left, Vector3 reach, Vector3 pole, float weight);
    bool warnedStrikeBone = false;
};


// The four burst moves, shared by the animation and the burst effects.
enum class BurstStyle { HeelStomp = 0, MartialPalm = 1, HealBloom = 2, EclipseSnap = 3 };

}  // namespace vestrel
