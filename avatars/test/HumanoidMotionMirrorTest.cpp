// Binding a humanoid model to a performer rig and mirroring its poses: the
// height fit, the sole drop, a rebind, hips, limbs and grounding, hand signs
// and aims, and the face. The fixtures are small hand-built skeletons so each
// number can be worked out by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "avatars/HumanoidMotionMirror.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/model/Animator.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/PrimitiveMeshes.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "performers/PerformerMotion.h"

using namespace vestrel;

namespace {

// A null parent makes a root object, so its local position is also its world position; the
// pole-twist test builds its loose limbs that way.
Transform* Child(Transform* parent, const std::string& name, Vector3 local) {
    GameObject* go = GameObject::Create(name, parent);
    go->transform()->SetLocalPosition(local);
    return go->transform();
}

// A performer rig under the names the performer looks its bones up by:
// pelvis at 0.96 m, legs of 0.43 + 0.43 m with the boots at 0.04 m.
struct Rig {
    PerformerMotion* motion = nullptr;
    Transform *root = nullptr, *pelvis = nullptr, *bootL = nullptr, *bootR = nullptr, *wristL = nullptr;

    // With boots false the legs end at the knee and bootL and bootR stay null, so a test that
    // moves the boots must keep the default.
    explicit Rig(bool boots = true) {
        GameObject* go = GameObject::Create("Performer");
        root = go->transform();
        motion = go->AddComponent<PerformerMotion>();
        Transform* group = Child(root, "Group_0", {});
        // The pelvis, the torso and the leg meshes are siblings under Group_0. Moving the pelvis
        // therefore leaves the legs and arms where they are, and a jump has to move the boots as
        // well.
        pelvis = Child(group, "Group_1", {0, 0.96f, 0});
        Transform* torso = Child(group, "Torso", {0, 1.0f, 0});
        Transform* spine = Child(torso, "torso_01", {0, 0.25f, 0});
        Transform* head = Child(spine, "Group_9", {0, 0.4f, 0});
        Child(head, "MinaEyeL_0", {-0.03f, 0.05f, 0.08f});
        // Side -1 is the left and lies at negative x, and the same sign convention runs through
        // the idol and the finger records.
        for (int side : {-1, 1}) {
            const char* s = side < 0 ? "L" : "R";
            Transform* arm = Child(spine, std::string("arm_") + s + "_0", {side * 0.2f, 0.15f, 0});
            Transform* fore = Child(arm, std::string("forearm_") + s + "_0", {0, -0.28f, 0});
            Transform* wrist = Child(fore, std::string("wrist_") + s + "_0", {0, -0.25f, 0});
            if (side < 0) wristL = wrist;
        }
        for (int side : {1, -1}) {  // the first mesh group holds the right leg
            Transform* mesh = Child(group, side > 0 ? "SkinnedMesh_R" : "SkinnedMesh_L", {});
            // The hip joint sits at 0.9 m, so the boot ends at 0.9 - 0.43 - 0.43 = 0.04 m.
            Transform* thigh = Child(mesh, "thigh", {side * 0.1f, 0.9f, 0});
            Transform* knee = Child(thigh, "knee", {0, -0.43f, 0});
            if (!boots) continue;
            Transform* boot = Child(knee, side > 0 ? "RightBoot_0" : "LeftBoot_0", {0, -0.43f, 0});
            (side > 0 ? bootR : bootL) = boot;
        }
    }
};

// A humanoid model whose visible body is a box `height` tall standing on y = 0,
// feet bones at `footY`, arms hanging, and five fingers on each hand.
struct Idol {
    GameObject* go = nullptr;
    Animator* anim = nullptr;
    HumanoidMotionMirror* mirror = nullptr;
    Transform *hips = nullptr, *leftHand = nullptr, *leftFoot = nullptr, *rightFoot = nullptr;

    // The defaults give a model that needs no scaling, since 1.73 m is also the height the fit
    // aims for, so tests that use them can read lengths in metres directly.
    explicit Idol(Transform* parent, float height = 1.73f, float footY = 0.08f) {
        go = GameObject::Create("Idol", parent);
        anim = go->AddComponent<Animator>();
        Transform* root = go->transform();
        // Creates the bone and registers it with the animator under its role in one step. Bind is
        // given the animator, so a bone made with Child alone has no role there.
        auto bone = [&](HumanBone role, Transform* p, const std::string& name, Vector3 local) {
            Transform* t = Child(p, name, local);
            anim->SetBoneTransform(role, t);
            return t;
        };
        hips = bone(HumanBone::Hips, root, "hips", {0, 0.9f, 0});
        Transform* spine = bone(HumanBone::Spine, hips, "spine", {0, 0.1f, 0});
        Transform* chest = bone(HumanBone::Chest, spine, "chest", {0, 0.15f, 0});
        Transform* upper = bone(HumanBone::UpperChest, chest, "upperChest", {0, 0.1f, 0});
        Transform* neck = bone(HumanBone::Neck, upper, "neck", {0, 0.15f, 0});
        Transform* head = bone(HumanBone::Head, neck, "head", {0, 0.1f, 0});
        bone(HumanBone::LeftEye, head, "eye_l", {-0.03f, 0.05f, 0.08f});
        using H = HumanBone;
        for (int side : {-1, 1}) {
            bool l = side < 0;
            std::string s = l ? "_l" : "_r";
            Transform* sh = bone(l ? H::LeftShoulder : H::RightShoulder, upper, "shoulder" + s, {side * 0.05f, 0.08f, 0});
            Transform* ua = bone(l ? H::LeftUpperArm : H::RightUpperArm, sh, "upperarm" + s, {side * 0.12f, 0, 0});
            Transform* la = bone(l ? H::LeftLowerArm : H::RightLowerArm, ua, "lowerarm" + s, {0, -0.27f, 0});
            Transform* hand = bone(l ? H::LeftHand : H::RightHand, la, "hand" + s, {0, -0.24f, 0});
            if (l) leftHand = hand;
            // Fingers hang down, index in front; the thumb sits forward and inward.
            const float z[4] = {0.03f, 0.01f, -0.01f, -0.03f};
            const H first = l ? H::LeftIndexProximal : H::RightIndexProximal;
            for (int f = 0; f < 4; ++f) {
                Transform* p = hand;
                for (int seg = 0; seg < 3; ++seg) {
                    Vector3 at = seg == 0 ? Vector3(0, -0.08f, z[f]) : Vector3(0, -0.03f, 0);
                    // The cast relies on the finger roles being consecutive in HumanBone: index,
                    // middle, ring, little, each as proximal, intermediate, distal. The middle
                    // finger's tip is f = 1, seg = 2, so first + 3 * 1 + 2 = first + 5. Reordering
                    // the enum would attach roles to the wrong joints.
                    p = bone(static_cast<H>(static_cast<int>(first) + 3 * f + seg), p,
                             "finger" + std::to_string(f) + std::to_string(seg) + s, at);
                }
            }
            // The thumb is built apart from the loop because its joints have their own offsets;
            // -side turns the x offset toward the body on both hands.
            Transform* t0 = bone(l ? H::LeftThumbProximal : H::RightThumbProximal, hand, "thumb0" + s, {-side * 0.01f, -0.03f, 0.04f});
            Transform* t1 = bone(l ? H::LeftThumbIntermediate : H::RightThumbIntermediate, t0, "thumb1" + s, {0, -0.03f, 0.01f});
            bone(l ? H::LeftThumbDistal : H::RightThumbDistal, t1, "thumb2" + s, {0, -0.025f, 0});
            Transform* ul = bone(l ? H::LeftUpperLeg : H::RightUpperLeg, hips, "thigh" + s, {side * 0.1f, -0.05f, 0});
            Transform* ll = bone(l ? H::LeftLowerLeg : H::RightLowerLeg, ul, "calf" + s, {0, -0.4f, 0});
            // The chain above leaves the calf at 0.9 - 0.05 - 0.4 = 0.45 m, so subtracting 0.45
            // here puts the foot bone exactly at footY.
            Transform* foot = bone(l ? H::LeftFoot : H::RightFoot, ll, "foot" + s, {0, footY - 0.45f, 0});
            (l ? leftFoot : rightFoot) = foot;
        }
        GameObject* body = GameObject::Create("Body", root);
        // The cube is centred on its origin, so lifting it by half its height puts its lower face
        // on y = 0. A 1.6 m idol has its centre at 0.8 and spans 0 to 1.6.
        body->transform()->SetLocalPosition({0, height / 2, 0});
        body->transform()->SetLocalScale({0.4f, height, 0.3f});
        body->AddComponent<MeshFilter>()->sharedMesh = PrimitiveMeshes::Get(PrimitiveType::Cube);
        body->AddComponent<MeshRenderer>();
        mirror = go->AddComponent<HumanoidMotionMirror>();
    }
    // A face mesh carrying the named shapes.
    SkinnedMeshRenderer* AddFace(std::initializer_list<const char*> shapes) {
        GameObject* face = GameObject::Create("Face", go->transform());
        // At 1.5 m the tiny triangle lies inside the default body box, so adding a face changes
        // neither the top nor the bottom of the model.
        face->transform()->SetLocalPosition({0, 1.5f, 0});
        auto mesh = std::make_shared<Mesh>();
        mesh->SetVertices({{0, 0, 0}, {0.01f, 0, 0}, {0, 0.01f, 0}});
        mesh->SetTriangles({0, 1, 2});
        // A frame needs one delta for each vertex, hence three; 100 is the weight at which the
        // shape is fully applied.
        for (const char* s : shapes) mesh->AddBlendShapeFrame(s, 100, std::vector<Vector3>(3, Vector3(0, 0.001f, 0)));
        auto* smr = face->AddComponent<SkinnedMeshRenderer>();
        smr->sharedMesh = mesh;
        return smr;
    }
};

class Mirror : public ::testing::Test {
protected:
    void SetUp() override {
        // Time is shared between tests, so it is reset here to keep a clock advanced by the blink
        // cases from reaching the next test.
        Time::Reset();
        Log::SetConsoleLevel(LogLevel::Error);
    }
    void TearDown() override { Scene::Clear(); }
};

// This is the height of the lower foot bone, not of the sole; callers subtract SoleDrop to get the
// sole.
float MinFootY(const Idol& idol) { return std::min(idol.leftFoot->position().y, idol.rightFoot->position().y); }

// The turn of a finger bone from its bind rotation, in degrees about its curl axis.
float CurlDegrees(const HumanoidMotionMirror::FingerBone& fb) {
    Quaternion q = Quaternion::Inverse(fb.bindLocalRot) * fb.bone->localRotation();
    float s = Vector3::Dot(Vector3(q.x, q.y, q.z), fb.curlAxisLocal);
    return 2 * std::atan2(s, q.w) * 57.29578f;
}

// The curl angle of a left-hand segment at a curl value: 0 straight, 1 relaxed, 2 fist.
float LeftDegrees(int finger, int segment, float curl) {
    static const float relaxed[5][3] = {{8, 10, 8}, {7, 10, 6}, {11, 15, 9}, {16, 20, 11}, {20, 24, 13}};
    static const float fist[5][3] = {{34, 42, 26}, {76, 90, 60}, {80, 94, 64}, {84, 96, 66}, {86, 98, 68}};
    float r = relaxed[finger][segment], f = fist[finger][segment];
    // Two straight pieces meet at the relaxed pose. The index's middle segment has r = 10 and f =
    // 90, so curl 0.05 gives 0.5 degrees, curl 1.85 gives 10 + 80 * 0.85 = 78, and curl 2 gives
    // 90.
    return curl <= 1 ? r * curl : r + (f - r) * (curl - 1);
}

// Side is -1 for left and 1 for right, whole values that compare exactly as floats. The result is
// null when no record matches, and it points into fingerBones, so it holds just as long as that
// list is unchanged.
const HumanoidMotionMirror::FingerBone* Record(const HumanoidMotionMirror& m, float side, int finger, int segment) {
    for (const auto& fb : m.fingerBones)
        if (fb.sideSign == side && fb.finger == finger && fb.segment == segment) return &fb;
    return nullptr;
}

}  // namespace

TEST_F(Mirror, HeightFitScalesWithinItsRangeAndFallsBackOnOddWishes) {
    // Heights of 1.2 and below or 2.2 and above keep scale 1. Between them the scale is wish over
    // height, held to 0.88 to 1.08: 1.73 / 1.6 = 1.081 becomes 1.08, and 1.73 / 2.1 = 0.824
    // becomes 0.88. Wishes of 1.3 and 2.0 are replaced by 1.73, while 1.31 and 1.99 are still
    // taken and then run into the clamp.
    struct Case {
        float height, desired, scale;
    } cases[] = {
        {1.2f, 1.73f, 1},       {2.2f, 1.73f, 1},         {1.0f, 1.73f, 1},          {1.6f, 1.73f, 1.08f},
        {1.9f, 1.73f, 1.73f / 1.9f}, {2.1f, 1.73f, 0.88f}, {1.75f, 1.3f, 1.73f / 1.75f}, {1.75f, 2.0f, 1.73f / 1.75f},
        {1.75f, 1.31f, 0.88f},  {1.75f, 1.99f, 1.99f / 1.75f > 1.08f ? 1.08f : 1.99f / 1.75f},
        {1.8f, 1.85f, 1.85f / 1.8f},
    };
    for (const Case& c : cases) {
        Rig rig;
        Idol idol(rig.root, c.height);
        // The wish has to be set before Bind, because the scale is read right after it.
        idol.mirror->desiredStageHeight = c.desired;
        ASSERT_TRUE(idol.mirror->Bind(rig.motion, idol.anim)) << c.height;
        EXPECT_NEAR(idol.go->transform()->localScale().x, c.scale, 1e-4f) << c.height << " wishing " << c.desired;
        // Clearing inside the loop gives the next case an empty scene. The raw pointers in rig and
        // idol outlive their objects from here on, so nothing may use them after this.
        Scene::Clear();
    }
}

TEST_F(Mirror, SoleDropIsTheFootHeightAboveTheLowestRendererClamped) {
    // The box is 1.73 m tall, so the scale is 1 and the drop equals footY until it meets a limit:
    // 0.2 is cut to 0.145, 0 is raised to 0.045, and 0.09 passes unchanged.
    struct Case {
        float footY, drop;
    } cases[] = {{0.2f, 0.145f}, {0.0f, 0.045f}, {0.09f, 0.09f}};
    for (const Case& c : cases) {
        Rig rig;
        Idol idol(rig.root, 1.73f, c.footY);
        ASSERT_TRUE(idol.mirror->Bind(rig.motion, idol.anim));
        EXPECT_NEAR(idol.mirror->SoleDrop(), c.drop, 1e-4f) << c.footY;
        Scene::Clear();
    }
}

TEST_F(Mirror, BindRefusesModelsWithoutTheCoreBonesAndPerformersThatAreMissing) {
    Rig rig;
    Idol idol(rig.root);
    EXPECT_FALSE(idol.mirror->Bind(nullptr, idol.anim));
    EXPECT_FALSE(idol.mirror->Bind(rig.motion, nullptr));
    // Both refused calls must leave the mirror unbound, not half set up.
    EXPECT_FALSE(idol.mirror->Bound());
    Idol noHead(rig.root);
    // Every other role is still present, so the missing head alone has to cause the refusal.
    noHead.anim->SetBoneTransform(HumanBone::Head, nullptr);
    EXPECT_FALSE(noHead.mirror->Bind(rig.motion, noHead.anim));
    EXPECT_FALSE(noHead.mirror->Bound());
    noHead.mirror->SyncPose();  // unbound: nothing moves, nothing breaks
}

// A second bind must fit and measure the model as first bound, not the scaled
// and posed model the first bind left.
TEST_F(Mirror, RebindKeepsTheFittedScaleAndTheBindPoseAndOneAnchor) {
    Rig rig;
    // 1.6 m is chosen to expose a second measurement of the scaled model. The first fit gives
    // 1.08, making it 1.728 m tall; fitting that again would give 1.73 / 1.728, about 1.001, and
    // lose the scale.
    Idol idol(rig.root, 1.6f);
    ASSERT_TRUE(idol.mirror->Bind(rig.motion, idol.anim));
    // These are copies taken from the first bind, so the second bind cannot alter the values it is
    // compared with.
    std::vector<Quaternion> rots = idol.mirror->resetLocalRots;
    Quaternion hipsBind = idol.mirror->vadHipsBindRoot;
    Vector3 hipsLocal = idol.mirror->vadBindHipsLocal;

    rig.pelvis->SetLocalRotation(Quaternion::Euler(10, 25, 5));
    rig.pelvis->SetLocalPosition({0.05f, 0.85f, 0});
    idol.mirror->SyncPose();
    // The performer returns to rest without another SyncPose, so the idol still holds the moved
    // pose when it is bound again. A bind that recorded the current pose would fail the
    // comparisons below.
    rig.pelvis->SetLocalRotation(Quaternion::identity);
    rig.pelvis->SetLocalPosition({0, 0.96f, 0});

    ASSERT_TRUE(idol.mirror->Bind(rig.motion, idol.anim));
    EXPECT_NEAR(idol.go->transform()->localScale().x, 1.08f, 1e-5f);
    ASSERT_EQ(idol.mirror->resetLocalRots.size(), rots.size());
    for (std::size_t i = 0; i < rots.size(); ++i)
        EXPECT_LT(Quaternion::Angle(idol.mirror->resetLocalRots[i], rots[i]), 0.01f) << i;
    EXPECT_LT(Quaternion::Angle(idol.mirror->vadHipsBindRoot, hipsBind), 0.01f);
    EXPECT_NEAR(idol.mirror->vadBindHipsLocal.y, hipsLocal.y, 1e-4f);
    Transform* head = idol.anim->GetBoneTransform(HumanBone::Head);
    int anchors = 0;
    // Adding the comparison counts the children with that name; a bind that created an anchor each
    // time would give 2.
    for (int i = 0; i < head->childCount(); ++i) anchors += head->GetChild(i)->gameObject()->name() == "VadHeadForwardAnchor";
    EXPECT_EQ(anchors, 1);
    // HeadBone returns a child of the head bone, not the head bone itself.
    EXPECT_EQ(idol.mirror->HeadBone()->parent(), head);
    EXPECT_EQ(idol.mirror->EyeBone()->gameObject()->name(), "eye_l");
}

// Without boots nothing is grounded, so the hips show the scaled pelvis lift.
TEST_F(Mirror, PelvisLiftIsScaledByTheRatioOfLegLengths) {
    // The pelvis rises by 0.1 m and the hips should rise by that times vadLeg / srcLeg. 0.88 /
    // 0.80 gives 0.11 and equal legs give 0.1. 0.88 / 0.3 would be 2.93, but the expected 0.22
    // shows the ratio stopping at 2.2.
    struct Case {
        float srcLeg, vadLeg, lift;
    } cases[] = {{0.80f, 0.88f, 0.11f}, {0.3f, 0.88f, 0.22f}, {0.86f, 0.86f, 0.1f}};
    for (const Case& c : cases) {
        Rig rig(false);
        Idol idol(rig.root);
        ASSERT_TRUE(idol.mirror->Bind(rig.motion, idol.anim));
        // The leg lengths are overwritten after Bind so that the case's own numbers are in force
        // when SyncPose runs.
        idol.mirror->srcRestLegLen = c.srcLeg;
        idol.mirror->vadLegLen = c.vadLeg;
        idol.mirror->SyncPose();
        float rest = idol.hips->position().y;
        // With the pelvis at rest the hips stay at their bind height, 0.9 in model space, carried
        // through the fitted scale.
        EXPECT_NEAR(rest, idol.go->transform()->TransformPoint({0, 0.9f, 0}).y, 1e-4f);
        rig.pelvis->SetLocalPosition({0, 1.06f, 0});
        idol.mirror->SyncPose();
        EXPECT_NEAR(idol.hips->position().y - rest, c.lift, 1e-4f) << c.srcLeg;
        Scene::Clear();
    }
}

TEST_F(Mirror, SolesRestOnTheGroundAndKeepAJumpsHeight) {
    Rig rig;
    // A root away from the origin makes the ground 0.5 m high, so grounding against world zero
    // instead of the performer's root would show up.
    rig.root->SetPosition({1, 0.5f, 2});
    Idol idol(rig.root);
    ASSERT_TRUE(idol.mirror->Bind(rig.motion, idol.anim));
    float drop = idol.mirror->SoleDrop();
    // No SyncPose has been called by the test yet, so Bind alone must already leave the lower sole
    // on the ground.
    EXPECT_NEAR(MinFootY(idol) - drop, 0.5f, 1e-4f);
    // Boots 0.3 m above rest are a jump and the soles keep that height. Boots 0.02 m below rest
    // must not push the soles under the ground, so 0 is expected.
    struct Case {
        float bootDelta, soleAbove;
    } cases[] = {{0.3f, 0.3f}, {-0.02f, 0}, {0, 0}};
    for (const Case& c : cases) {
        rig.bootL->SetLocalPosition({0, -0.43f + c.bootDelta, 0});
        rig.bootR->SetLocalPosition({0, -0.43f + c.bootDelta, 0});
        // The pelvis moves by the same amount as the boots because neither is a parent of the
        // other in the rig.
        rig.pelvis->SetLocalPosition({0, 0.96f + c.bootDelta, 0});
        idol.mirror->SyncPose();
        EXPECT_NEAR(MinFootY(idol) - drop - 0.5f, c.soleAbove, 1e-3f) << c.bootDelta;
        Quaternion twice = idol.hips->rotation();
        Vector3 at = idol.hips->position();
        // Syncing an unchanged performer again must change nothing. A ground correction added on
        // top of the previous one would make the hips creep frame by frame.
        idol.mirror->SyncPose();
        EXPECT_LT(Quaternion::Angle(idol.hips->rotation(), twice), 0.01f);
        EXPECT_LT(Vector3::Distance(idol.hips->position(), at), 1e-5f);
    }
}

// Knees are held to 55 degrees of pole twist; elbows take all of it.
TEST_F(Mirror, PoleTwistIsLimitedForKneesOnly) {
    Rig rig;
    Idol idol(rig.root);
    ASSERT_TRUE(idol.mirror->Bind(rig.motion, idol.anim));
    // A knee asked for 70 stops at 55 and one asked for -80 stops at -55, while -40 is under the
    // limit and passes whole. The elbow takes the full 70.
    struct Case {
        bool leg;
        float want, turned;
    } cases[] = {{true, 70, 55}, {false, 70, 70}, {true, -40, -40}, {true, -80, -55}};
    for (const Case& c : cases) {
        Transform* upper = Child(nullptr, "upper", {5, 1, 0});
        Transform* lower = Child(upper, "lower", {0, -0.4f, 0});
        Transform* end = Child(lower, "end", {0, -0.4f, 0});
        Transform* su = Child(nullptr, "srcUpper", {5, 1, 0});
        Transform* sl = Child(su, "srcLower", {0, -0.4f, 0});
        // The performer's joint points `want` degrees about up from forward.
        Vector3 bend = Quaternion::AngleAxis(c.want, Vector3::up) * Vector3::forward;
        // Pulling the end back against the bend makes the joint point along the bend. The lower
        // segment is then longer than the idol's 0.4 m, which does not matter here because the
        // checks compare directions, not lengths.
        Transform* se = Child(nullptr, "srcEnd", sl->position() + Vector3::down * 0.4f - bend * 0.2f);
        float angle = idol.mirror->SolveTwoBoneLimb(upper, lower, end, su, sl, se, Vector3::forward, Vector3::forward,
                                                    c.leg, -1, nullptr, Vector3::zero);
        // About the limb's own axis (down), a turn toward the right reads negative.
        EXPECT_NEAR(std::fabs(angle), std::fabs(c.turned), 0.05f) << c.want;
        EXPECT_EQ(angle > 0, Vector3::Dot(upper->forward(), Vector3::right) < 0) << c.want;
        Vector3 pole = upper->TransformDirection(Vector3::forward);
        // This measures the result on the bone itself, so the returned angle and the applied turn
        // are checked separately.
        EXPECT_NEAR(Vector3::Angle(pole, Vector3::forward), std::fabs(c.turned), 0.1f) << c.want;
        // The limit holds back the upper bone's twist alone; the lower segment must still point
        // exactly where the performer's does, even at 70 or -80.
        Vector3 lowerDir = (end->position() - lower->position()).normalized();
        EXPECT_NEAR(Vector3::Angle(lowerDir, (se->position() - sl->position()).normalized()), 0, 0.05f);
    }
}

TEST_F(Mirror, HandSignsCurlEachFingerSegment) {
    Rig rig;
    Idol idol(rig.root);
    ASSERT_TRUE(idol.mirror->Bind(rig.motion, idol.anim));
    HumanoidMotionMirror& m = *idol.mirror;
    // Two hands of five fingers with three segments each.
    ASSERT_EQ(m.fingerBones.size(), 30u);
    PerformerMotion& p = *rig.motion;
    struct Case {
        const char* what;
        HandSign sign;
        float run;
        int finger, segment;
        float curl;
    } cases[] = {
        {"peace thumb", HandSign::Peace, 0, 0, 1, 2},      {"peace index", HandSign::Peace, 0, 1, 1, 0.05f},
        {"peace ring", HandSign::Peace, 0, 3, 2, 2},       {"heart index base", HandSign::FingerHeart, 0, 1, 0, 1.5f},
        {"heart index tip", HandSign::FingerHeart, 0, 1, 2, 0.2f}, {"heart thumb base", HandSign::FingerHeart, 0, 0, 0, 1.75f},
        {"heart thumb tip", HandSign::FingerHeart, 0, 0, 2, 0}, {"heart little", HandSign::FingerHeart, 0, 4, 1, 2},
        {"gun middle", HandSign::FingerGun, 0, 2, 0, 2},   {"salute index", HandSign::Salute, 0, 1, 2, 0.1f},
        {"running index", HandSign::Peace, 1, 1, 1, 1.85f}, {"running middle", HandSign::Peace, 1, 2, 1, 1.9f},
        {"running little", HandSign::Peace, 1, 4, 0, 2},   {"running thumb", HandSign::Peace, 1, 0, 1, 1.85f},
    };
    for (const Case& c : cases) {
        p.IdleClothTime = 0.0f;
        p.LeftHandSign = c.sign;
        // The blend is written directly and the locomotion flag is set to agree with it, so a
        // single SyncPose shows the settled hand for both run = 0 and run = 1.
        m.smoothedHandRunBlend = c.run;
        p.IsLocomotionActive = c.run > 0;
        m.SyncPose();
        const auto* fb = Record(m, -1, c.finger, c.segment);
        ASSERT_TRUE(fb) << c.what;
        EXPECT_NEAR(CurlDegrees(*fb), LeftDegrees(c.finger, c.segment, c.curl), 0.05f) << c.what;
    }
    // Peace spreads index and middle apart; a right index at fist turns the other way.
    p.IsLocomotionActive = false;
    m.smoothedHandRunBlend = 0;
    p.LeftHandSign = HandSign::Peace;
    p.RightHandSign = HandSign::Fist;
    m.SyncPose();
    const auto* index = Record(m, -1, 1, 0);
    const auto* middle = Record(m, -1, 2, 0);
    // Undoing bind and curl from the left leaves just the spread, which fixes the order as bind,
    // then curl, then spread. The curl removed is 0.05 of the relaxed base angle: 0.35 degrees for
    // the index and 0.55 for the middle finger.
    Quaternion iq = Quaternion::Inverse(index->bindLocalRot * Quaternion::AngleAxis(0.05f * 7, index->curlAxisLocal)) *
                    index->bone->localRotation();
    Quaternion mq = Quaternion::Inverse(middle->bindLocalRot * Quaternion::AngleAxis(0.05f * 11, middle->curlAxisLocal)) *
                    middle->bone->localRotation();
    // Index and middle turn 9 degrees in opposite directions, 18 degrees apart in all.
    EXPECT_NEAR(2 * std::atan2(Vector3::Dot({iq.x, iq.y, iq.z}, index->spreadAxisLocal), iq.w) * 57.29578f, 9, 0.05f);
    EXPECT_NEAR(2 * std::atan2(Vector3::Dot({mq.x, mq.y, mq.z}, middle->spreadAxisLocal), mq.w) * 57.29578f, -9, 0.05f);
    // A positive spread leans the index out toward its own side of the hand.
    Vector3 across = m.indexKnuckleL->position() - m.littleKnuckleL->position();
    Vector3 finger = index->bone->GetChild(0)->position() - index->bone->position();
    // A lean of 9 degrees gives a dot product near sin 9, about 0.16, so 0.05 checks the direction
    // with room to spare.
    EXPECT_GT(Vector3::Dot(finger.normalized(), across.normalized()), 0.05f);
    // A left index base at fist turns by +76; the right hand mirrors the sign.
    EXPECT_NEAR(CurlDegrees(*Record(m, 1, 1, 0)), -76, 0.05f);
}

TEST_F(Mirror, StrikesAndFanServiceCloseOrOpenTheRightHands) {
    Rig rig;
    Idol idol(rig.root);
    ASSERT_TRUE(idol.mirror->Bind(rig.motion, idol.anim));
    HumanoidMotionMirror& m = *idol.mirror;
    PerformerMotion& p = *rig.motion;
    // The striking hand closes fully at 2. The other hand, and both hands in a kick, go 0.96 of
    // the way from relaxed to fist, so curl 1.96, which is 15 + 79 * 0.96 = 90.8 degrees on this
    // segment. Running holds 1.9, and the fan sign opens the right hand alone.
    struct Case {
        const char* what;
        float attack, side;
        bool kick;
        float fan, run;
        float leftCurl, rightCurl;  // of the middle finger's intermediate segment
    } cases[] = {
        {"right punch", 1, 1, false, 0, 0, 1 + 0.96f, 2},
        {"left punch", 1, -1, false, 0, 0, 2, 1 + 0.96f},
        {"kick", 1, 1, true, 0, 0, 1 + 0.96f, 1 + 0.96f},
        {"running fist", 0, 1, false, 0, 1, 1.9f, 1.9f},
        {"fan peace", 0, 1, false, 1, 1, 1.9f, 0.05f},
    };
    for (const Case& c : cases) {
        p.IdleClothTime.reset();
        p.LeftHandSign = p.RightHandSign = HandSign::Relaxed;
        // The peace override is set at full weight in each case, yet it is expected to open the
        // hand just where RunFanSignWeight is 1, so the other cases also show that it stays
        // without effect.
        p.RightSignOver = HandSign::Peace;
        p.RightSignOverWeight = 1;
        p.RunFanSignWeight = c.fan;
        p.BasicAttackWeight = c.attack;
        p.BasicAttackSide = c.side;
        p.BasicAttackIsKick = c.kick;
        p.IsLocomotionActive = c.run > 0;
        m.smoothedHandRunBlend = c.run;
        m.SyncPose();
        for (float side : {-1.0f, 1.0f}) {
            const auto* fb = Record(m, side, 2, 1);
            float curl = side < 0 ? c.leftCurl : c.rightCurl;
            // The breathing of a relaxed base hand is mostly closed over; allow for its share.
            float wobble = c.attack > 0 && curl < 2 ? 0.04f * 0.08f * 1.45f * std::fabs(fb->fistDegrees - fb->relaxedDegrees) : 0.0f;
            // The factor is +1 for the left hand and -1 for the right, since their curls have
            // opposite signs.
            EXPECT_NEAR(CurlDegrees(*fb), side * -LeftDegrees(2, 1, curl), 0.05f + wobble) << c.what << " side " << side;
        }
    }
}

TEST_F(Mirror, RelaxedAndCuppedHandsBreatheWithinTheirAmplitude) {
    // A bare record is enough, as the test sets just the finger and the side before calling
    // SignCurl.
    HumanoidMotionMirror::FingerBone fb;
    for (int finger = 0; finger < 5; ++finger)
        for (float t = 0; t < 10; t += 0.37f) {
            fb.finger = finger;
            fb.sideSign = finger % 2 ? 1.0f : -1.0f;
            // Relaxed therefore stays between 0.884 and 1.116, and cupped within 0.0725 of its own
            // resting curl.
            EXPECT_LE(std::fabs(HumanoidMotionMirror::SignCurl(fb, HandSign::Relaxed, t) - 1), 0.08f * 1.45f + 1e-6f);
            float cupped = HumanoidMotionMirror::SignShapes[6][static_cast<std::size_t>(finger)];
            EXPECT_LE(std::fabs(HumanoidMotionMirror::SignCurl(fb, HandSign::Cupped, t) - cupped), 0.05f * 1.45f + 1e-6f);
            // A fist does not breathe, so its curl is exactly 2 at each sampled time.
            EXPECT_FLOAT_EQ(HumanoidMotionMirror::SignCurl(fb, HandSign::Fist, t), 2);
        }
}

// An aim points the hand's fingers along the wanted direction; fingers along
// the palm normal name no orientation and leave the hand as it was.
TEST_F(Mirror, HandAimsFollowTheDirectionAndIgnoreParallelAxes) {
    Rig rig;
    Idol idol(rig.root);
    ASSERT_TRUE(idol.mirror->Bind(rig.motion, idol.anim));
    HumanoidMotionMirror& m = *idol.mirror;
    PerformerMotion& p = *rig.motion;
    // The idle time stays fixed across the syncs, so a difference between two poses comes from the
    // aim and not from time passing.
    p.IdleClothTime = 0.0f;
    p.LeftAimWeight = 0;
    m.SyncPose();
    Quaternion unaimed = idol.leftHand->rotation();

    p.LeftAimWeight = 1;
    p.LeftFingerAim = Vector3::forward;
    p.LeftPalmAim = Vector3::up;
    m.SyncPose();
    // The wrist to the middle knuckle stands for the direction of the fingers.
    Vector3 fingers = (m.middleKnuckleL->position() - idol.leftHand->position()).normalized();
    EXPECT_LT(Vector3::Angle(fingers, Vector3::forward), 0.5f);

    // The palm is tried along the fingers, against them and at three times unit length, because a
    // parallel test that assumes unit vectors could miss the last one.
    for (Vector3 palm : {Vector3::forward, Vector3::back, Vector3::forward * 3.0f}) {
        p.LeftPalmAim = palm;
        m.SyncPose();
        Quaternion q = idol.leftHand->rotation();
        // The cross product of parallel vectors is zero, and normalizing it carelessly can yield
        // NaN, which would spread through the hand's children.
        EXPECT_TRUE(std::isfinite(q.x) && std::isfinite(q.w));
        EXPECT_LT(Quaternion::Angle(q, unaimed), 0.01f);
    }
}

TEST_F(Mirror, BlinkClockClosesTheEyesOnceEveryCycle) {
    // The eyes are shut at 4.2 s and again at 8.6 s, one cycle of 4.4 s later. At 4.27 they are
    // half open again on a smoothstep: 3 * 0.25 - 2 * 0.125 = 0.5.
    struct Case {
        float t, blink;
    } cases[] = {{4.2f, 1}, {4.12f, 0.5f}, {4.0f, 0}, {4.35f, 0}, {8.6f, 1}, {0, 0}, {4.27f, 3 * 0.5f * 0.5f - 2 * 0.125f}};
    for (const Case& c : cases) EXPECT_NEAR(HumanoidMotionMirror::BlinkAt(c.t), c.blink, 1e-3f) << c.t;
}

TEST_F(Mirror, FaceShapesFollowJoyWinkAndShutEyes) {
    // Joy adds 60 to the resting smile of 20 and 50 to the resting cheek of 8. A wink closes the
    // right eye alone, shut eyes count just while idle, and the blink at 4.2 s closes both without
    // idling.
    struct Case {
        const char* what;
        bool idle;
        float joy, wink, shut, time;
        float blinkL, blinkR, smile, cheek;
    } cases[] = {
        {"resting", true, 0, 0, 0, 0, 0, 0, 20, 8},       {"joy", true, 1, 0, 0, 0, 0, 0, 80, 58},
        {"wink", true, 0, 1, 0, 0, 0, 100, 20, 8},        {"shut at home", true, 0, 0, 1, 0, 100, 100, 20, 8},
        {"shut running", false, 0, 0, 1, 0, 0, 0, 20, 8}, {"blink", false, 0, 0, 0, 4.2f, 100, 100, 20, 8},
    };
    for (const Case& c : cases) {
        Time::Reset();
        Rig rig;
        Idol idol(rig.root);
        // The names mix a mesh prefix, capitals and plain spelling, so the lookup has to find
        // shapes regardless of these.
        SkinnedMeshRenderer* face =
            idol.AddFace({"Face.eyeBlinkLeft", "EYEBLINKRIGHT", "mouthSmileLeft", "mouthSmileRight", "cheekSquintLeft",
                          "cheekSquintRight", "other"});
        ASSERT_TRUE(idol.mirror->Bind(rig.motion, idol.anim));
        ASSERT_EQ(idol.mirror->faceTargets.size(), 1u);
        // A zero seed takes out the model's own offset, so the frame time lands on the blink clock
        // unchanged; it has to be set after Bind and before the sync.
        idol.mirror->blinkSeed = 0;
        Time::BeginFrame(c.time);
        PerformerMotion& p = *rig.motion;
        if (c.idle) p.IdleClothTime = 0.0f;
        else p.IdleClothTime.reset();
        p.FaceJoy = c.joy;
        p.FaceWink = c.wink;
        p.FaceEyesShut = c.shut;
        idol.mirror->SyncPose();
        EXPECT_NEAR(face->GetBlendShapeWeight(0), c.blinkL, 1e-2f) << c.what;
        EXPECT_NEAR(face->GetBlendShapeWeight(1), c.blinkR, 1e-2f) << c.what;
        EXPECT_NEAR(face->GetBlendShapeWeight(2), c.smile, 1e-3f) << c.what;
        EXPECT_NEAR(face->GetBlendShapeWeight(3), c.smile, 1e-3f) << c.what;
        EXPECT_NEAR(face->GetBlendShapeWeight(4), c.cheek, 1e-3f) << c.what;
        EXPECT_NEAR(face->GetBlendShapeWeight(5), c.cheek, 1e-3f) << c.what;
        // A shape that matches none of the known names must keep weight 0.
        EXPECT_EQ(face->GetBlendShapeWeight(6), 0) << c.what;
        Scene::Clear();
    }
}

TEST_F(Mirror, SharedShapesAreFoundOnceAndCheeksAloneDoNotMakeAFace) {
    Rig rig;
    Idol idol(rig.root);
    // This face comes first and has cheeks alone, so a single target below means it was passed
    // over.
    idol.AddFace({"cheek_L", "cheek_R"});
    SkinnedMeshRenderer* shared = idol.AddFace({"Head.blink", "smile"});
    ASSERT_TRUE(idol.mirror->Bind(rig.motion, idol.anim));
    ASSERT_EQ(idol.mirror->faceTargets.size(), 1u);
    const auto& t = idol.mirror->faceTargets[0];
    EXPECT_EQ(t.smr, shared);
    // One blink shape serves both eyes and one smile both corners, so left and right share an
    // index; -1 marks a shape the mesh lacks.
    EXPECT_EQ(t.blinkL, 0);
    EXPECT_EQ(t.blinkR, 0);
    EXPECT_EQ(t.smileL, 1);
    EXPECT_EQ(t.smileR, 1);
    EXPECT_EQ(t.cheekL, -1);
}

TEST_F(Mirror, WithoutFaceShapesTheUpperLidsCloseInstead) {
    Rig rig;
    Idol idol(rig.root);
    ASSERT_TRUE(idol.mirror->Bind(rig.motion, idol.anim));
    Transform* head = idol.anim->GetBoneTransform(HumanBone::Head);
    Transform* lidL = Child(head, "Eyelid_Upper_L", {});
    Transform* lidR = Child(head, "eyelid_upper_r", {});
    // The two lists run in parallel, left lid first, and must have equal length. They are filled
    // by hand after Bind, with identity as the open pose.
    idol.mirror->upperLidBones = {lidL, lidR};
    idol.mirror->upperLidBindRots = {Quaternion::identity, Quaternion::identity};
    idol.mirror->blinkSeed = 0;
    rig.motion->FaceWink = 1;
    idol.mirror->SyncPose();
    EXPECT_NEAR(Quaternion::Angle(lidL->localRotation(), Quaternion::identity), 0, 0.01f);
    // The wink turns the right lid by 24 degrees and leaves the left at its bind rotation, while
    // shut eyes turn the left lid by 22.
    EXPECT_NEAR(Quaternion::Angle(lidR->localRotation(), Quaternion::AngleAxis(24, Vector3::right)), 0, 0.01f);
    rig.motion->IdleClothTime = 0.0f;
    rig.motion->FaceEyesShut = 1;
    idol.mirror->SyncPose();
    EXPECT_NEAR(Quaternion::Angle(lidL->localRotation(), Quaternion::AngleAxis(22, Vector3::right)), 0, 0.01f);
}
