#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "avatars/BustSpringBone.h"
#include "avatars/ClothSpringBone.h"
#include "avatars/HairSpringBone.h"
#include "avatars/ThighCollision.h"
#include "engine/core/Application.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Vector3.h"

namespace vestrel {

class Animator;
class HipCreaseCorrective;
class Transform;

// The humanoid bones of a bound idol model that its secondary motion reads.
struct SecondaryMotionBones {
    Transform* hips = nullptr;
    Transform* chest = nullptr;
    Transform* upperChest = nullptr;
    Transform* head = nullptr;
    Transform* headForward = nullptr;  // an anchor whose forward is the face's
    LegBones legs;
    Transform* upperArmL = nullptr;
    Transform* lowerArmL = nullptr;
    Transform* upperArmR = nullptr;
    Transform* lowerArmR = nullptr;
    Transform* footL = nullptr;
    Transform* footR = nullptr;

    static SecondaryMotionBones FromAnimator(const Animator& humanoid);
};

// What one frame of secondary motion needs to know of the game and of the
// performer it mirrors.
struct SecondaryFrame {
    float deltaTime = 1.0f / 60;  // the scaled frame time
    float unscaledTime = 0;       // since start
    bool inPlay = true;           // false in an edit-time preview without the frame loop
    bool hasPerformer = true;
    std::optional<float> idleClothTime;  // the idle clock while an idle or ending pose is held
    bool basicAttackIsKick = false;
    float basicAttackWeight = 0;

    // The scaled frame time and unscaled clock of the engine this frame.
    static SecondaryFrame FromTime();
    // The springs' step, clamped so that a stalled frame cannot kick them.
    float SpringDt() const;
};

// Soft parts of a bound idol model that the performer rig does not animate:
// hair chains, skirt panels, ribbons and ties, bust and glutes. Set up once
// per binding from the model's bone names; then the hair sways with every
// mirrored pose and the rest runs once per frame in the late update, after
// all posing of the frame.
class SecondaryMotion {
public:
    static constexpr float MaxSkirtSlide = 0.072f;
    static constexpr float SlideMargin = 0.018f;
    static constexpr float SlideNeighbourShare = 0.68f;

    // Scans the model once: records the springs, measures the thighs, fits
    // the skirt at rest and restarts the motion estimates. `sRoot` is the
    // performer rig's root. Replaces any earlier set-up.
    // `afterHair` runs between the hair scan and the cloth scan: the binding's
    // mesh repairs go there, so the cloth and thigh caches see repaired meshes.
    void Setup(Transform* root, Transform* sRoot, const SecondaryMotionBones& bones, float blinkSeed = 0,
               bool batchMode = Application::isBatchMode(), const std::function<void()>& afterHair = {});

    // The bind-time steps of Setup, for a binding that runs mesh repairs between them.
    void CacheHairAndLidBones(Transform* root, Transform* sRoot);
    void CacheClothAndRibbonBones(Transform* root, Transform* sRoot);
    void CacheBustBones(Transform* root, Transform* sRoot);
    void CacheGluteBones(Transform* root, Transform* sRoot);
    void ResetMotionEstimates();

    // Per mirrored pose, after the pose and face: sways the hair, then marks
    // the frame's cloth and springs as due (run at once outside play).
    void SyncPose(Transform* sRoot, const SecondaryFrame& frame, float pelvisBounceY);
    // Engine late update: runs the due secondary motion once.
    void LateUpdate(Transform* sRoot, const SecondaryFrame& frame);
    void ApplySecondaryMotion(Transform* sRoot, const SecondaryFrame& frame);

    void ApplyClothAndRibbonPhysics(Transform* sRoot, const SecondaryFrame& frame);
    void SolveSkirt(Transform* sRoot, float t, float runFactor, float flightFlare, float yawVelocity, float dt,
                    bool simulate, const SecondaryFrame& frame);
    void SampleIdleHem(float time);
    void ApplyBustPhysics(Transform* sRoot, float pelvisBounceY, const SecondaryFrame& frame);
    void ApplyGlutePhysics(Transform* sRoot, float pelvisBounceY, const SecondaryFrame& frame);
    void ApplyHairSecondarySway(Transform* sRoot, const SecondaryFrame& frame);
    // Forgets the idle drape so the next idle frame measures it again.
    void RefitIdleDrape() { hasIdleClearance = false; }

    void ApplySlide(ClothSpringBone& sb) { ApplySlide(sb, sb.slide); }
    static void ApplySlide(ClothSpringBone& sb, float slide);
    static void ApplyRotation(ClothSpringBone& sb, float outAngle);
    // The turn that brings the head's bind up back toward world up, at most 30 degrees.
    static Quaternion UprightCorrection(Vector3 headUp);

    // Bone name rules, on the lower-case name.
    static bool IsHairName(const std::string& lower);
    static bool IsUpperLidName(const std::string& lower);
    static bool IsBustName(const std::string& lower);
    static bool IsGluteName(const std::string& lower);

    // The motion estimate kept for the cloth (rate 9, yaw ±220) or, without
    // cloth, by the glutes (rate 12, yaw ±240).
    void UpdateHipsEstimate(Transform* sRoot, float dt, float rate, float yawClamp);

    SecondaryMotionBones bones;
    Transform* modelRoot = nullptr;
    HipCreaseCorrective* hipCrease = nullptr;  // owned by the binding; switched by the cloth pass

    float smoothedRunFactor = 0;
    bool hasIdleClearance = false;
    std::vector<HairSpringBone> hairBones;
    Vector3 headBindUpLocal{0, 1, 0};
    std::vector<Transform*> upperLidBones;
    std::vector<Quaternion> upperLidBindRots;
    std::vector<ClothSpringBone> skirtBones, ribbonBones;
    std::vector<BustSpringBone> bustBones, gluteBones;
    Vector3 prevChestPos, prevChestVel;
    float prevChestYaw = 0;
    bool hasPrevChest = false;
    Vector3 smoothedChestAccel;
    float smoothedChestYawVel = 0;
    Vector3 prevHipsPos, prevHipsVel;
    float prevHipsYaw = 0;
    bool hasPrevHips = false;
    Vector3 smoothedHipsVel, smoothedHipsAccel;
    float smoothedYawVel = 0;
    Vector3 prevHeadPos, smoothedHeadAccel;
    bool hasPrevHead = false;
    float blinkSeed = 0;
    ThighCollision thighs;
    bool secondaryPending = false;
    float secondaryBounce = 0;

private:
    float FeetSpread() const;
};

}  // namespace vestrel
