#pragma once
#include <memory>
#include <optional>
#include <string>

#include "engine/core/Vector3.h"
#include "performers/PerformerMotion.h"

namespace vestrel {

class CapsuleCollider;
class FootContact;
class GameObject;
class InfectedMotion;
class GwangalliCourse;
class HumanoidMotionMirror;
class Material;
class Runner;
class Transform;

// One runner's avatar: a root on the course with a tap target and the
// performer model of the idol's body, posed every frame. Where the performer
// model cannot be loaded the avatar is a capsule in the idol's colour and
// `Performer` is missing, which every caller allows for.
class RunnerView {
public:
    static int IgnoreRaycastLayer();

    // A humanoid idol model bound to a performer: what the avatar keeps of it.
    struct HumanoidMount {
        HumanoidMotionMirror* mirror = nullptr;
        Transform *head = nullptr, *eye = nullptr;
        Transform *leftFoot = nullptr, *rightFoot = nullptr, *leftToes = nullptr, *rightToes = nullptr;
        float soleDrop = 0;
    };
    // Binds an instantiated idol model to the performer; no mirror when it
    // cannot be bound. The avatar layer builds on this folder and installs it;
    // with none installed every runner keeps its performer body.
    using MountHumanoid = HumanoidMount (*)(PerformerMotion& performer, GameObject& instance);
    static MountHumanoid MountHumanoidHook;
    // Dresses the built performer of roster index `index` in body `body`: a
    // casting head and the outfit restyle when no idol model covers it, and
    // the face's shadow settings. Installed by the avatar layer; with none the
    // performer keeps its own look. Never throws: a bad download is logged.
    using DressPerformer = void (*)(PerformerMotion& performer, int index, const std::string& body, bool humanoidMounted);
    static DressPerformer DressPerformerHook;
    // The idol model name of a runner id, after the fixed table of built-in ids.
    static std::string HumanoidModelName(const std::string& id, const std::string& displayName);

    // Builds the avatar of roster index `index` under `parent`; throws
    // ArgumentError for an index outside the roster.
    RunnerView(Transform* parent, int index);
    ~RunnerView();
    RunnerView(const RunnerView&) = delete;
    RunnerView& operator=(const RunnerView&) = delete;

    Transform* Root() const { return root; }
    CapsuleCollider* TapTarget() const { return tapTarget; }
    PerformerMotion* Performer() const { return performer; }
    // The head bone, when the performer has one.
    Transform* Head() const { return head; }
    // The bound idol model's mirror, when one is mounted.
    HumanoidMotionMirror* Humanoid() const { return humanoid; }
    // win(start, peak, hold, end) of a distance: rises from start to peak, falls from hold to end.
    static float ContactBeat(float distance, float start, float peak, float hold, float end);
    // How far a runner in `lane` swerves from the first rail's infected, `pastRail` metres past its contact.
    static float AvoidWeight(float lane, float pastRail);
    int Index() const { return index; }
    bool Punch = false;
    Vector3 StrikePoint;

    // The camera's framing point of the face, in world space.
    Vector3 FramingFace() const;

    // Places the avatar on the course at the runner's distance and `lane`.
    void Pose(const Runner& runner, float lane, const GwangalliCourse& course, bool courseSurvival, bool threatened,
              float crossingWeight, std::optional<Vector3> palm);
    void ShowOpening(float time);
    void ShowEnding(PerformerMotion::EndingPose pose, float wait, float clock, float travel, bool mirror, float lean);
    // The kicking toe, a point on the right boot, in the root's space; none
    // without a performer or its boot.
    std::optional<Vector3> KickToe() const;
    // Where a stomp burst lands: under the stomping foot, at the root's height.
    Vector3 StompGroundPosition() const;
    // The burst move of `style` at `progress` 0..1, over this frame's run pose.
    void ApplyBurst(float progress, BurstStyle style);
    // The infected closing in on a held runner outside encounter runs; null
    // until the first such hold, or when no encounter model loads.
    InfectedMotion* Pursuer() const { return pursuer; }
    FootContact* Grounding() const { return grounding.get(); }

    void SetActive(bool active);
    bool IsActive() const;

private:
    int index;
    GameObject* rootObject = nullptr;
    Transform* root = nullptr;
    CapsuleCollider* tapTarget = nullptr;
    std::shared_ptr<Material> paint;
    PerformerMotion* performer = nullptr;
    Transform* head = nullptr;
    Transform* eye = nullptr;
    std::unique_ptr<FootContact> grounding;
    InfectedMotion* pursuer = nullptr;
    bool pursuerTried = false;
    HumanoidMotionMirror* humanoid = nullptr;

    bool TryMountExternalHumanoid(GameObject* performerBody);

    void BuildCapsule();
    void SampleGrounding();
    void ShowPursuer(bool shown);
};

}  // namespace vestrel
