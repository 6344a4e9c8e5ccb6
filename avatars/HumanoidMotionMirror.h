#pragma once
#include <array>
#include <cstddef>
#include <initializer_list>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Vector3.h"
#include "engine/model/HumanBone.h"
#include "avatars/HipCreaseCorrective.h"
#include "avatars/SecondaryMotion.h"
#include "performers/PerformerMotion.h"

namespace vestrel {

class Animator;
class Mesh;
class SkinnedMeshRenderer;
class Transform;

// Drives a ready-made humanoid idol model from a performer rig. The rig has
// its own proportions and rest pose, so every pose is carried over as each
// bone's turn away from its rest, re-applied on the model's own bind pose;
// limbs are aimed along the rig's bone directions, hands and fingers are
// built from the rig's hand channels, and the face from its face channels.
//
//   auto* mirror = model->AddComponent<HumanoidMotionMirror>();
//   if (mirror->Bind(performer, model->GetComponent<Animator>())) performer->AttachHumanoidOverlay(mirror);
//
// The performer's samplers call SyncPose through PerformerMotion::SyncPoseHook
// once InstallHooks has run.
class HumanoidMotionMirror : public Behaviour {
public:
    struct FingerBone {
        Transform* bone = nullptr;
        Quaternion bindLocalRot;
        Vector3 curlAxisLocal, spreadAxisLocal;
        float relaxedDegrees = 0, fistDegrees = 0;
        int finger = 0, segment = 0;
        float sideSign = -1;
    };
    struct FaceBlendTarget {
        SkinnedMeshRenderer* smr = nullptr;
        int blinkL = -1, blinkR = -1, smileL = -1, smileR = -1, cheekL = -1, cheekR = -1;
    };

    static constexpr float ClavicleProtractGain = 11, ClavicleMaxProtract = 11, ClavicleMaxRetract = -9;
    static constexpr float ClavicleElevateGain = 18, ClaviclePumpRollGain = 2.6f;
    static constexpr std::size_t ResetCapacity = 28, FingerCapacity = 30, FaceCapacity = 4, LidCapacity = 4;

    // Curl per finger (thumb .. little), then index and middle spread in degrees.
    static const std::array<std::array<float, 7>, 7> SignShapes;
    struct SignJoint {
        HandSign sign;
        int finger;
        float curl[3];
    };
    static const std::array<SignJoint, 2> SignJoints;
    static const std::array<float, 5> RunFist;

    HumanoidMotionMirror();

    // Points the performer's mirror calls at this class, and lets the runner
    // avatar mount idol models. Call once before the first avatar is built.
    static void InstallHooks();

    bool Bind(PerformerMotion* src, Animator* targetAnimator);
    void SyncPose();
    void RefitIdleDrape() {
        hasIdleClearance = false;
        secondary.RefitIdleDrape();
    }
    void LateUpdate() override;

    bool Bound() const { return bound; }
    Transform* HeadBone() const { return headForwardAnchor ? headForwardAnchor : head; }
    Transform* EyeBone() const { return leftEye ? leftEye : head; }
    Transform* LeftFootBone() const { return leftFoot; }
    Transform* RightFootBone() const { return rightFoot; }
    Transform* LeftToesBone() const { return leftToes; }
    Transform* RightToesBone() const { return rightToes; }
    float SoleDrop() const { return vadFootSoleDrop; }

    // The curl value of one finger segment for a hand sign at `time` seconds.
    static float SignCurl(const FingerBone& fb, HandSign sign, float time);
    // The blink weight 0..1 of the automatic blink at `t` seconds of real time.
    static float BlinkAt(float t);
    static int FindBlendShape(const Mesh& mesh, std::initializer_list<const char*> names);
    // Over the enabled renderers on active nodes under `root`.
    static float MeasureVisualHeight(Transform* root);
    static float MeasureLowestRendererY(Transform* root);

    // ---- state, public for the avatar layer's own tools and tests ----------
    PerformerMotion* source = nullptr;
    Transform* targetRoot = nullptr;
    bool bound = false;
    HipCreaseCorrective hipCrease;
    SecondaryMotion secondary;
    SecondaryFrame SecondaryFrameNow() const;
    float desiredStageHeight = 1.73f;
    Transform *hips = nullptr, *spine = nullptr, *chest = nullptr, *upperChest = nullptr, *neck = nullptr, *head = nullptr;
    Transform* headForwardAnchor = nullptr;
    Transform *leftEye = nullptr, *rightEye = nullptr;
    Transform *leftShoulder = nullptr, *leftUpperArm = nullptr, *leftLowerArm = nullptr, *leftHand = nullptr;
    Transform *rightShoulder = nullptr, *rightUpperArm = nullptr, *rightLowerArm = nullptr, *rightHand = nullptr;
    Transform *leftUpperArmTwist1 = nullptr, *leftUpperArmTwist2 = nullptr, *leftLowerArmTwist = nullptr;
    Transform *rightUpperArmTwist1 = nullptr, *rightUpperArmTwist2 = nullptr, *rightLowerArmTwist = nullptr;
    Transform *leftUpperLeg = nullptr, *leftLowerLeg = nullptr, *leftFoot = nullptr, *leftToes = nullptr;
    Transform *rightUpperLeg = nullptr, *rightLowerLeg = nullptr, *rightFoot = nullptr, *rightToes = nullptr;

    std::vector<Transform*> resetBones;
    std::vector<Quaternion> resetLocalRots;
    std::vector<Vector3> resetLocalPos;

    Quaternion srcPelvisRestRoot, srcTorsoRestRoot, srcSpineRestRoot, srcHeadRestRoot;
    Quaternion srcBootLRestRoot, srcBootRRestRoot, srcWristLRestRoot, srcWristRRestRoot;
    Vector3 srcArmLRestDir, srcArmRRestDir, srcRestPelvisLocal;
    float srcRestMinBootY = 0, srcRestLegLen = 0.86f;

    Quaternion vadHipsBindRoot, vadSpineBindRoot, vadChestBindRoot, vadUpperChestBindRoot, vadNeckBindRoot,
        vadHeadBindRoot, vadFootLBindRoot, vadFootRBindRoot;
    Vector3 vadBindHipsLocal;
    float vadFootSoleDrop = 0.095f, vadLegLen = 0.86f;
    Vector3 legLBendLocal, legRBendLocal, armLBendLocal, armRBendLocal;
    Vector3 handLThumbLocal = Vector3::forward, handRThumbLocal = Vector3::forward;
    Vector3 handLPalmLocal = Vector3::right, handRPalmLocal = Vector3::left;
    float smoothedHandRunBlend = 0, smoothedRunFactor = 0;
    bool hasIdleClearance = false;

    std::vector<FingerBone> fingerBones;
    Transform *indexKnuckleL = nullptr, *middleKnuckleL = nullptr, *littleKnuckleL = nullptr;
    Transform *indexKnuckleR = nullptr, *middleKnuckleR = nullptr, *littleKnuckleR = nullptr;
    std::vector<FaceBlendTarget> faceTargets;
    // Collected with the secondary-motion bones; the face poses them when
    // the model has no blink shapes.
    std::vector<Transform*> upperLidBones;
    std::vector<Quaternion> upperLidBindRots;
    float blinkSeed = 0;
    bool secondaryPending = false;
    float secondaryBounce = 0;

private:
    void LookUpBones(Animator& anim);
    void CacheUpperArmTwistBones(Transform* root);
    void RestorePreviousBind();
    void FitHeight();
    void RecordBones();
    void MeasurePerformerRest(Transform* sRoot);
    void MeasureModelBind(Animator& anim, Transform* sRoot);
    void MakeHeadForwardAnchor(Transform* sRoot);
    void RecordBone(Transform* t);

public:
    // Aims the chain upper -> lower -> end along the performer's chain and
    // turns it about its upper bone so elbow or knee point where the
    // performer's do; returns that turn in degrees.
    float SolveTwoBoneLimb(Transform* upper, Transform* lower, Transform* end, Transform* srcUpper, Transform* srcLower,
                           Transform* srcEnd, Vector3 bendPoleLocal, Vector3 fallbackPoleWorld, bool isLeg,
                           float sideSign, Transform* sRoot, Vector3 hipsPos);

private:
    static void ApplyFootRotation(Transform* foot, Transform* srcBoot, Quaternion srcRestRoot, Quaternion vadBindRoot,
                                  Quaternion sRootRot, Quaternion invSRoot);
    void ApplyClavicleMotion(Transform* clavicle, Transform* upperArm, Transform* srcUpper, Transform* srcLower,
                             Vector3 restArmDirTorso, Quaternion upperTorsoWorld, float bounceShrugDeg);
    static void ApplyUpperArmCounterTwist(Transform* upperArm, Transform* twist1, Transform* twist2, Transform* lowerArm,
                                          float appliedTwistDeg);
    float EstimateHandRunFactor();
    void Ground(Transform* sRoot);

    void CacheRelaxedFingers(Animator& anim, Transform* sRoot);
    void AddFingerSet(Animator& anim, const HumanBone (&bones)[12], Vector3 curlAxisWorld, float curlSign, float handSide);
    void AddThumbSet(Animator& anim, HumanBone prox, HumanBone inter, HumanBone distal, HumanBone indexInter,
                     HumanBone middleInter, Vector3 palmInwardWorld, Vector3 forwardWorld, float handSide);
    void PoseHands(float runBlend, Quaternion sRootRot, Quaternion invSRoot);
    static void ApplyForearmAndHandPose(Transform* lowerArm, Transform* lowerTwist, Transform* hand, Vector3 thumbLocal,
                                        Vector3 palmLocal, float sideSign, Transform* srcWrist,
                                        Quaternion srcWristRestRoot, Transform* sRoot, Quaternion sRootRot,
                                        Quaternion invSRoot, float runBlend);
    static void AimHand(Transform* hand, Transform* lowerArm, Transform* lowerTwist, Transform* indexKnuckle,
                        Transform* middleKnuckle, Transform* littleKnuckle, float sideSign, Vector3 fingersWorld,
                        Vector3 palmWorld, float weight);

    void CacheFaceExpressions(Transform* root);
    void ApplyFaceExpressions();
};

}  // namespace vestrel
