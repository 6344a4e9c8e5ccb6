/*
 * Prepares a humanoid model to be driven by a performer rig and connects the mirror to the
 * performer and runner code through static hooks. Bind undoes any earlier bind, samples the
 * performer, looks up the model's bones, fits its height and measures both skeletons at rest;
 * SyncPose later turns those measurements into poses. The order matters: scale comes before any
 * length is measured, and the measuring comes before anything is posed. The recorded bone lists
 * serve both the per-sync reset and a later rebind. LateUpdate lets the secondary motion follow
 * the final pose.
 */
#include "avatars/HumanoidMotionMirror.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <functional>
#include <string>

#include "avatars/BindRepairs.h"
#include "avatars/CastHeadMount.h"
#include "avatars/MirrorMath.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/model/Animator.h"
#include "engine/render/Renderer.h"
#include "performers/RunnerView.h"

namespace vestrel {

using namespace mirror_math;

namespace {

// MakeHeadForwardAnchor searches the head's children for this name, so a rebind reuses the node
// rather than adding another.
constexpr const char* AnchorName = "VadHeadForwardAnchor";

// Calls f on a node before its children, inactive ones included. The start node must not be null.
void Visit(Transform* t, const std::function<void(Transform*)>& f) {
    f(t);
    for (int i = 0; i < t->childCount(); ++i) Visit(t->GetChild(i), f);
}

// Renderers that draw: enabled, on active nodes and with a box of some size.
template <typename F>
void ForVisibleBounds(Transform* root, F&& f) {
    if (!root) return;
    for (Renderer* r : root->gameObject()->GetComponentsInChildren<Renderer>(false)) {
        if (!r->enabled || !r->gameObject()->activeInHierarchy()) continue;
        Bounds b = r->bounds();
        if (b.size().sqrMagnitude() >= 1e-6f) f(b);
    }
}

// A missing bone yields the identity, so the measuring code can pass optional bones straight in.
Quaternion RootRelative(Quaternion inv, Transform* t) { return t ? inv * t->rotation() : Quaternion::identity; }

// Idol models mounted by the runner avatar: bind a fresh instance to its
// performer and hand back what the avatar keeps of it.
RunnerView::HumanoidMount BindForRunnerView(PerformerMotion& performer, GameObject& instance) {
    RunnerView::HumanoidMount mount;
    Animator* anim = instance.GetComponentInChildren<Animator>(true);
    // Without an animator, or when Bind refuses, the caller receives a mount with its default
    // values. After a refused Bind the mirror component still stays on the instance.
    if (!anim) return mount;
    auto* mirror = instance.GetComponent<HumanoidMotionMirror>();
    if (!mirror) mirror = instance.AddComponent<HumanoidMotionMirror>();
    if (!mirror->Bind(&performer, anim)) return mount;
    mount.mirror = mirror;
    mount.head = mirror->HeadBone();
    mount.eye = mirror->EyeBone();
    mount.leftFoot = mirror->LeftFootBone();
    mount.rightFoot = mirror->RightFootBone();
    mount.leftToes = mirror->LeftToesBone();
    mount.rightToes = mirror->RightToesBone();
    mount.soleDrop = mirror->SoleDrop();
    return mount;
}

// These two give the performer hooks a plain function to point at, each forwarding to the mirror
// it is handed.
void SyncThroughHook(HumanoidMotionMirror& mirror) { mirror.SyncPose(); }
void RefitThroughHook(HumanoidMotionMirror& mirror) { mirror.RefitIdleDrape(); }

}  // namespace

HumanoidMotionMirror::HumanoidMotionMirror() {
    // RecordBones stores at most 26 bones, so this capacity spares the three lists from growing
    // during a bind.
    resetBones.reserve(ResetCapacity);
    resetLocalRots.reserve(ResetCapacity);
    resetLocalPos.reserve(ResetCapacity);
    fingerBones.reserve(FingerCapacity);
    faceTargets.reserve(FaceCapacity);
    upperLidBones.reserve(LidCapacity);
    upperLidBindRots.reserve(LidCapacity);
    // Quaternion fields start as the zero quaternion until Bind measures them.
    const Quaternion zero(0, 0, 0, 0);
    for (Quaternion* q : {&srcPelvisRestRoot, &srcTorsoRestRoot, &srcSpineRestRoot, &srcHeadRestRoot, &srcBootLRestRoot,
                          &srcBootRRestRoot, &srcWristLRestRoot, &srcWristRRestRoot, &vadHipsBindRoot, &vadSpineBindRoot,
                          &vadChestBindRoot, &vadUpperChestBindRoot, &vadNeckBindRoot, &vadHeadBindRoot,
                          &vadFootLBindRoot, &vadFootRBindRoot})
        *q = zero;
}

void HumanoidMotionMirror::InstallHooks() {
    // The hooks are static and shared by all performers and runner views. A second call just
    // stores the same functions again.
    PerformerMotion::SyncPoseHook = &SyncThroughHook;
    PerformerMotion::RefitIdleDrapeHook = &RefitThroughHook;
    RunnerView::MountHumanoidHook = &BindForRunnerView;
    RunnerView::DressPerformerHook = &CastHeadMount::DressRunner;
}

void HumanoidMotionMirror::LateUpdate() {
    secondaryPending = false;
    // Every sampler of the frame has posed the model by now; the soft parts
    // (and the hip crease, from the cloth pass) follow the final pose once.
    if (bound && source) secondary.LateUpdate(source->transform(), SecondaryFrameNow());
}

// SyncPose and LateUpdate both build their frame here, so the secondary motion gets its inputs in
// the same form from either. The performer's values are copied only when there is one, and
// hasPerformer tells the two cases apart.
SecondaryFrame HumanoidMotionMirror::SecondaryFrameNow() const {
    SecondaryFrame frame = SecondaryFrame::FromTime();
    frame.hasPerformer = source != nullptr;
    if (source) {
        frame.idleClothTime = source->IdleClothTime;
        frame.basicAttackIsKick = source->BasicAttackIsKick;
        frame.basicAttackWeight = source->BasicAttackWeight;
    }
    return frame;
}

// Null arguments or a non-human animator are refused before anything changes, so an existing bind
// survives. A failure after that point leaves bound false, and SyncPose then does nothing until a
// later Bind succeeds.
bool HumanoidMotionMirror::Bind(PerformerMotion* src, Animator* targetAnimator) {
    if (!src || !targetAnimator || !targetAnimator->isHuman()) return false;
    // A rebind starts from the model as it was first bound: the recorded bones
    // go back to their bind pose, or the posed skeleton would become the new
    // bind pose and every mirrored turn would be measured from it.
    bound = false;
    RestorePreviousBind();

    source = src;
    targetRoot = targetAnimator->transform();
    src->EnsureRigCached();
    // The pose this sample leaves on the rig is what MeasurePerformerRest records as rest, so it
    // has to come before the measuring.
    src->Sample(0, false);
    // The mirror writes the bones from here on, and an active animator would compete with it for
    // them.
    targetAnimator->SetEnabled(false);

    LookUpBones(*targetAnimator);
    // These four are used later without null checks. The other bones are optional, and the steps
    // that need them skip when they are absent.
    if (!hips || !head || !leftUpperLeg || !rightUpperLeg) return false;

    Transform* sRoot = src->transform();
    // Scaling must come first, because the leg length, hip position and sole drop are measured in
    // world space and would otherwise belong to the unscaled model.
    FitHeight();
    RecordBones();
    MeasurePerformerRest(sRoot);
    MeasureModelBind(*targetAnimator, sRoot);
    smoothedRunFactor = 0;
    smoothedHandRunBlend = 0;
    MakeHeadForwardAnchor(sRoot);

    CacheRelaxedFingers(*targetAnimator, sRoot);
    CacheFaceExpressions(targetRoot);
    int id = targetRoot->gameObject()->GetInstanceID();
    // Shifts the blink timing between models. An instance id of 100 leaves 3 and gives 0.129; the
    // largest seed is 96 * 0.043, about 4.13. Taking the remainder before abs keeps the value in
    // range for negative ids.
    blinkSeed = static_cast<float>(std::abs(id % 97)) * 0.043f;

    SecondaryMotionBones soft = SecondaryMotionBones::FromAnimator(*targetAnimator);
    if (headForwardAnchor) soft.headForward = headForwardAnchor;
    // The secondary motion holds a pointer to a member of this same object. hipCrease is declared
    // before secondary and so is destroyed after it.
    secondary.hipCrease = &hipCrease;
    // The mesh repairs run on the scaled model in its bind pose, after the
    // hair and eyelid bones are known and before the cloth, thigh, bust and
    // glute caches, which must see the repaired meshes.
    secondary.Setup(targetRoot, sRoot, soft, blinkSeed, Application::isBatchMode(), [&] {
        BindRepairs::Run(targetRoot, {hips, leftUpperLeg, leftLowerLeg, rightUpperLeg, rightLowerLeg}, sRoot->forward(),
                         hipCrease, Application::isBatchMode());
    });
    // The secondary scan found the eyelid bones the face falls back on.
    upperLidBones = secondary.upperLidBones;
    upperLidBindRots = secondary.upperLidBindRots;
    secondaryPending = false;
    secondaryBounce = 0;

    // SyncPose returns at once while bound is false, so the flag has to be set before this first
    // pose.
    bound = true;
    SyncPose();
    return true;
}

// Works from the lists of the previous bind, so it must run before they are refilled; on a first
// bind they are empty and nothing happens. The values are local, which makes the order of bones
// irrelevant. The recorded transforms must still exist, even when the new model is a different
// one.
void HumanoidMotionMirror::RestorePreviousBind() {
    for (std::size_t i = 0; i < resetBones.size(); ++i) {
        resetBones[i]->SetLocalRotation(resetLocalRots[i]);
        resetBones[i]->SetLocalPosition(resetLocalPos[i]);
    }
    for (const FingerBone& fb : fingerBones) fb.bone->SetLocalRotation(fb.bindLocalRot);
    for (std::size_t i = 0; i < upperLidBones.size() && i < upperLidBindRots.size(); ++i)
        upperLidBones[i]->SetLocalRotation(upperLidBindRots[i]);
}

void HumanoidMotionMirror::LookUpBones(Animator& a) {
    auto b = [&](HumanBone role) { return a.GetBoneTransform(role); };
    hips = b(HumanBone::Hips);
    spine = b(HumanBone::Spine);
    chest = b(HumanBone::Chest);
    upperChest = b(HumanBone::UpperChest);
    neck = b(HumanBone::Neck);
    head = b(HumanBone::Head);
    leftEye = b(HumanBone::LeftEye);
    rightEye = b(HumanBone::RightEye);
    leftShoulder = b(HumanBone::LeftShoulder);
    leftUpperArm = b(HumanBone::LeftUpperArm);
    leftLowerArm = b(HumanBone::LeftLowerArm);
    leftHand = b(HumanBone::LeftHand);
    rightShoulder = b(HumanBone::RightShoulder);
    rightUpperArm = b(HumanBone::RightUpperArm);
    rightLowerArm = b(HumanBone::RightLowerArm);
    rightHand = b(HumanBone::RightHand);
    // The twist bones are found by node name rather than by humanoid role. The search starts at
    // targetRoot, which Bind has set by now.
    CacheUpperArmTwistBones(targetRoot);
    leftUpperLeg = b(HumanBone::LeftUpperLeg);
    leftLowerLeg = b(HumanBone::LeftLowerLeg);
    leftFoot = b(HumanBone::LeftFoot);
    leftToes = b(HumanBone::LeftToes);
    rightUpperLeg = b(HumanBone::RightUpperLeg);
    rightLowerLeg = b(HumanBone::RightLowerLeg);
    rightFoot = b(HumanBone::RightFoot);
    rightToes = b(HumanBone::RightToes);
}

void HumanoidMotionMirror::CacheUpperArmTwistBones(Transform* root) {
    // Cleared first, so that a rebind to a model without twist bones does not keep pointers into
    // the old one.
    leftUpperArmTwist1 = leftUpperArmTwist2 = leftLowerArmTwist = nullptr;
    rightUpperArmTwist1 = rightUpperArmTwist2 = rightLowerArmTwist = nullptr;
    if (!root) return;
    struct Slot {
        const char* name;
        Transform** field;
    };
    const Slot slots[] = {{"upperarm_twist_01_l", &leftUpperArmTwist1}, {"upperarm_twist_02_l", &leftUpperArmTwist2},
                          {"lowerarm_twist_01_l", &leftLowerArmTwist},  {"upperarm_twist_01_r", &rightUpperArmTwist1},
                          {"upperarm_twist_02_r", &rightUpperArmTwist2}, {"lowerarm_twist_01_r", &rightLowerArmTwist}};
    // Names must match in full, ignoring case. The walk does not stop at a match, so among
    // duplicates the last one visited wins.
    Visit(root, [&](Transform* t) {
        std::string n = mirror_math::LowerCase(t->gameObject()->name());
        for (const Slot& s : slots)
            if (n == s.name) *s.field = t;
    });
}

float HumanoidMotionMirror::MeasureVisualHeight(Transform* root) {
    float top = -1e30f, bottom = 1e30f;
    ForVisibleBounds(root, [&](const Bounds& b) {
        top = std::max(top, b.max().y);
        bottom = std::min(bottom, b.min().y);
    });
    // With nothing visible, top stays below bottom and a typical height of 1.75 is returned.
    return top > bottom ? top - bottom : 1.75f;
}

float HumanoidMotionMirror::MeasureLowestRendererY(Transform* root) {
    float lowest = 1e30f;
    bool any = false;
    ForVisibleBounds(root, [&](const Bounds& b) {
        lowest = std::min(lowest, b.min().y);
        any = true;
    });
    // Without visible renderers the root's own height serves as the floor, or zero if there is no
    // root.
    return any ? lowest : (root ? root->position().y : 0.0f);
}

void HumanoidMotionMirror::FitHeight() {
    // Measured through the scale a previous bind set, so that a rebind fits
    // the model's own height and not the already fitted one.
    float current = targetRoot->localScale().x;
    float h = MeasureVisualHeight(targetRoot);
    // A model scaled to 0.96 that now measures 1.728 is 1.80 tall by itself. Fitting that to 1.73
    // gives about 0.961, whatever scale it had before.
    if (std::fabs(current) > 1e-4f) h /= current;
    // A height outside this range is not taken as a standing figure, and the scale is left as it
    // is. A NaN fails the test as well.
    if (!(h > 1.2f && h < 2.2f)) return;
    float target = desiredStageHeight > 1.3f && desiredStageHeight < 2.0f ? desiredStageHeight : 1.73f;
    // The limits favour the model's own build over an exact fit: at a height of 1.50 the wanted
    // 1.153 becomes 1.08, and the model ends up 1.62 tall.
    float s = std::clamp(target / h, 0.88f, 1.08f);
    targetRoot->SetLocalScale({s, s, s});
}

// The three lists are parallel and are read by a shared index, so they must grow together. Null
// bones are left out of all three.
void HumanoidMotionMirror::RecordBone(Transform* t) {
    if (!t) return;
    resetBones.push_back(t);
    resetLocalRots.push_back(t->localRotation());
    resetLocalPos.push_back(t->localPosition());
}

void HumanoidMotionMirror::RecordBones() {
    resetBones.clear();
    resetLocalRots.clear();
    resetLocalPos.clear();
    for (Transform* t : {hips, spine, chest, upperChest, neck, head, leftShoulder, leftUpperArm, leftUpperArmTwist1,
                         leftUpperArmTwist2, leftLowerArm, leftLowerArmTwist, leftHand, rightShoulder, rightUpperArm,
                         rightUpperArmTwist1, rightUpperArmTwist2, rightLowerArm, rightLowerArmTwist, rightHand,
                         leftUpperLeg, leftLowerLeg, leftFoot, rightUpperLeg, rightLowerLeg, rightFoot})
        RecordBone(t);
}

void HumanoidMotionMirror::MeasurePerformerRest(Transform* sRoot) {
    const PerformerMotion& p = *source;
    Quaternion inv = Quaternion::Inverse(sRoot->rotation());
    // This must be the same choice of bone that SyncPose makes, or the turn would be measured
    // against another bone's rest.
    Transform* torso = p.RigTorso() ? p.RigTorso() : p.RigSpine();
    srcPelvisRestRoot = RootRelative(inv, p.RigPelvis());
    srcTorsoRestRoot = RootRelative(inv, torso);
    srcSpineRestRoot = p.RigSpine() ? RootRelative(inv, p.RigSpine()) : srcTorsoRestRoot;
    srcHeadRestRoot = RootRelative(inv, p.RigHead());
    srcBootLRestRoot = RootRelative(inv, p.RigBootL());
    srcBootRRestRoot = RootRelative(inv, p.RigBootR());
    srcWristLRestRoot = RootRelative(inv, p.RigWristL());
    srcWristRRestRoot = RootRelative(inv, p.RigWristR());
    // The direction is kept in root space. At rest the torso has no turn yet, so
    // ApplyClavicleMotion can compare it with a torso-space direction. A missing arm counts as
    // hanging straight down.
    auto armDir = [&](Transform* arm, Transform* fore) {
        return arm && fore ? Normalize(inv * (fore->position() - arm->position())) : Vector3::down;
    };
    srcArmLRestDir = armDir(p.RigArmL(), p.RigForearmL());
    srcArmRRestDir = armDir(p.RigArmR(), p.RigForearmR());
    srcRestPelvisLocal = p.RigPelvis() ? sRoot->InverseTransformPoint(p.RigPelvis()->position()) : Vector3(0, 0.96f, 0);
    auto bootY = [&](Transform* b) { return b ? sRoot->InverseTransformPoint(b->position()).y : 0.09f; };
    srcRestMinBootY = std::min(bootY(p.RigBootL()), bootY(p.RigBootR()));
    if (p.RigThighL() && p.RigKneeL() && p.RigBootL()) {
        float len = Vector3::Distance(p.RigThighL()->position(), p.RigKneeL()->position()) +
                    Vector3::Distance(p.RigKneeL()->position(), p.RigBootL()->position());
        // A missing or implausibly short leg keeps the earlier length, 0.86 to begin with, so the
        // hip ratio in SyncPose stays sensible.
        if (len > 0.4f) srcRestLegLen = len;
    }
}

namespace {
// The direction from the palm's centre line toward the thumb, in hand space.
Vector3 ComputeThumbEdgeLocal(Transform* hand, Transform* thumbProx, Transform* middleProx, Vector3 fallbackWorld) {
    if (!hand) return Vector3::forward;
    // The fallback direction stands when a finger bone is missing or the thumb lies almost on the
    // palm's centre line, where no sideways direction can be told.
    Vector3 d = fallbackWorld;
    if (thumbProx && middleProx) {
        Vector3 m = Normalize(middleProx->position() - hand->position());
        Vector3 v = Project(thumbProx->position() - hand->position(), m);
        if (Vector3::Dot(v, v) > 1e-5f) d = Normalize(v);
    }
    return Normalize(hand->InverseTransformDirection(d));
}
}  // namespace

// The bind rotations are taken relative to the performer's root, not the model's, because SyncPose
// multiplies them by that root again. The model must therefore face the same way as the performer
// at this moment; any difference would be kept in each pose.
void HumanoidMotionMirror::MeasureModelBind(Animator& a, Transform* sRoot) {
    Quaternion inv = Quaternion::Inverse(sRoot->rotation());
    vadHipsBindRoot = RootRelative(inv, hips);
    vadHeadBindRoot = RootRelative(inv, head);
    vadSpineBindRoot = RootRelative(inv, spine);
    vadChestBindRoot = RootRelative(inv, chest);
    vadUpperChestBindRoot = RootRelative(inv, upperChest);
    vadNeckBindRoot = RootRelative(inv, neck);
    vadFootLBindRoot = RootRelative(inv, leftFoot);
    vadFootRBindRoot = RootRelative(inv, rightFoot);
    vadBindHipsLocal = sRoot->InverseTransformPoint(hips->position());
    if (leftLowerLeg && leftFoot) {
        // The left leg stands for both sides here.
        float len = Vector3::Distance(leftUpperLeg->position(), leftLowerLeg->position()) +
                    Vector3::Distance(leftLowerLeg->position(), leftFoot->position());
        if (len > 0.4f) vadLegLen = len;
    }
    float lowest = MeasureLowestRendererY(targetRoot);
    // The sole drop is the distance from the lower foot bone to the lowest visible point. Ankles
    // at 0.10 over a floor of 0 give 0.10. A garment hanging to -0.10 would give 0.20, which the
    // clamp cuts to 0.145.
    if (leftFoot && rightFoot)
        vadFootSoleDrop = std::clamp(std::min(leftFoot->position().y, rightFoot->position().y) - lowest, 0.045f, 0.145f);
    Vector3 forward = sRoot->forward(), right = sRoot->right();
    // Knees bend forward and elbows backward. Each direction is stored in the upper bone's own
    // space, so SolveTwoBoneLimb can see where the joint faces after the bone has been turned.
    legLBendLocal = Normalize(leftUpperLeg->InverseTransformDirection(forward));
    legRBendLocal = Normalize(rightUpperLeg->InverseTransformDirection(forward));
    if (leftUpperArm) armLBendLocal = Normalize(leftUpperArm->InverseTransformDirection(-forward));
    if (rightUpperArm) armRBendLocal = Normalize(rightUpperArm->InverseTransformDirection(-forward));
    if (leftHand) {
        handLThumbLocal = ComputeThumbEdgeLocal(leftHand, a.GetBoneTransform(HumanBone::LeftThumbProximal),
                                                a.GetBoneTransform(HumanBone::LeftMiddleProximal), forward);
        // The left palm is taken to face the performer's right, and the right palm the left, so
        // both point inward.
        handLPalmLocal = Normalize(leftHand->InverseTransformDirection(right));
    }
    if (rightHand) {
        handRThumbLocal = ComputeThumbEdgeLocal(rightHand, a.GetBoneTransform(HumanBone::RightThumbProximal),
                                                a.GetBoneTransform(HumanBone::RightMiddleProximal), forward);
        handRPalmLocal = Normalize(rightHand->InverseTransformDirection(-right));
    }
}

void HumanoidMotionMirror::MakeHeadForwardAnchor(Transform* sRoot) {
    Transform* anchor = nullptr;
    for (int i = 0; i < head->childCount() && !anchor; ++i)
        if (head->GetChild(i)->gameObject()->name() == AnchorName) anchor = head->GetChild(i);
    if (!anchor) anchor = GameObject::Create(AnchorName)->transform();
    anchor->SetParent(head, false);
    anchor->SetLocalPosition(Vector3::zero);
    // Set in world space after parenting, while the head is still in its bind pose. The anchor
    // then looks along the performer's forward at rest, however the head bone's own axes lie, and
    // turns with the head from there.
    anchor->SetRotation(Quaternion::LookRotation(sRoot->forward(), sRoot->up()));
    headForwardAnchor = anchor;
}

}  // namespace vestrel
