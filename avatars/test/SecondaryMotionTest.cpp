/*
 * Builds small skeletons in code, lets the secondary motion sort their bones by name and place,
 * and checks the records and the poses that come out. Nearly each test follows the same path: make
 * an idol, add the named bones it needs, call its setup, then run either one solver alone or whole
 * frames, a pose sync followed by a late update. Bones have to exist before setup, since the
 * records are made there, while poses are changed after it so that the rest pose is the standing
 * one. The scene is global state, so it is emptied around each test and between the cases that
 * build a new idol. One test reads model files from a folder named by an environment variable and
 * skips when they can't be read.
 */
#include "avatars/SecondaryMotion.h"

#include "avatars/HipCreaseCorrective.h"

#include <gtest/gtest.h>

#include <cmath>

#include "avatars/test/RepairFixtures.h"
#include "engine/core/Mathf.h"
#include "engine/core/FileUtil.h"
#include "engine/core/Scene.h"
#include "engine/model/Animator.h"
#include "engine/model/VrmAvatarLoader.h"
#include "engine/model/VrmInstance.h"

#include <cstdlib>
#include <filesystem>

using namespace vestrel;
using namespace vestrel::repairtest;

namespace {

// An idol standing at the origin facing +z (right is +x), on a rig root of its
// own, with a skirt ring, ribbons, bust, glutes and hair.
struct Idol : Model {
    GameObject* rig = GameObject::Create("Rig");
    SecondaryMotionBones b;
    SecondaryMotion sm;

    // Skeleton() has to run first, because Bone() looks its parent up with at(), which throws for
    // a name not yet made. The arm bones stay unset here; the test that needs them fills them in
    // before calling Set().
    Idol() {
        Skeleton();
        Bone("chest", {0, 1.25f, 0}, "spine_01");
        Bone("foot_l", {0.1f, 0.1f, 0}, "calf_l");
        Bone("foot_r", {-0.1f, 0.1f, 0}, "calf_r");
        b.hips = bones.at("pelvis");
        b.chest = bones.at("chest");
        b.head = bones.at("head");
        b.legs = {bones.at("thigh_l"), bones.at("calf_l"), bones.at("thigh_r"), bones.at("calf_r")};
        b.footL = bones.at("foot_l");
        b.footR = bones.at("foot_r");
    }
    // The pelvis is at 1.0 m, so the upper panels hang 2 cm below it, 13 cm out, at bearings 0,
    // 180, 90 and -90 degrees. The second front bone is 14 cm lower and 1 cm further out than its
    // parent, which gives the first one a segment length of about 0.1404 m.
    void Skirt() {
        Bone("WK_Skirt_Front_01", {0, 0.98f, 0.13f}, "pelvis");
        Bone("WK_Skirt_Front_02", {0, 0.84f, 0.14f}, "WK_Skirt_Front_01");
        Bone("WK_Skirt_Back_01", {0, 0.98f, -0.13f}, "pelvis");
        Bone("WK_Skirt_Right_01", {0.13f, 0.98f, 0}, "pelvis");
        Bone("WK_Skirt_Left_01", {-0.13f, 0.98f, 0}, "pelvis");
        Bone("WK_Skirt_BackLow_02", {0, 0.84f, -0.16f}, "pelvis");  // a lower panel with no upper parent
    }
    // Call this after the last bone is added and after `b` is complete: bones made later get no
    // record. It also takes the current pose as the rest pose, so limbs are turned only
    // afterwards.
    void Set() { sm.Setup(T(), rig->transform(), b, 0, false); }
    // Returns a reference into the record list, so a caller that keeps it sees the values of later
    // passes without looking up again. An unknown name throws, which fails the test at once
    // instead of handing back an empty record.
    const ClothSpringBone& Skirt(const std::string& name) const {
        for (const auto& c : sm.skirtBones)
            if (c.bone->gameObject()->name() == name) return c;
        throw std::runtime_error(name);
    }
    ClothSpringBone& SkirtMut(const std::string& name) { return const_cast<ClothSpringBone&>(Skirt(name)); }
    // A time of 0 makes sine waves driven by this clock start at zero, so a test can compare
    // against plain rest values. Fields not set here keep the defaults of SecondaryFrame.
    static SecondaryFrame Frame(float dt = 0.04f, float time = 0, bool inPlay = true) {
        SecondaryFrame f;
        f.deltaTime = dt;
        f.unscaledTime = time;
        f.inPlay = inPlay;
        return f;
    }
};

class SecondaryMotionTest : public ::testing::Test {
protected:
    // Models hold plain pointers and destroy nothing themselves, so objects left by an earlier
    // test would stay in the scene. Tests that loop over cases call Scene::Clear() again before
    // building the next idol for the same reason.
    void SetUp() override { Scene::Clear(); }
    void TearDown() override { Scene::Clear(); }
};

float AngleBetween(Quaternion a, Quaternion b) { return Quaternion::Angle(a, b); }

}  // namespace

TEST_F(SecondaryMotionTest, BoneNamesSortIntoKinds) {
    // Many rows are near misses that hold a matching word and still must be refused: "headhair"
    // has no separator before "hair", "breast_anchor_l" is an anchor, and a bare "chest" is the
    // spine bone, which becomes a bust bone only with a side suffix. Lower lids are refused
    // because just the upper ones are recorded.
    struct Case { const char* name; bool hair, lid, bust, glute; } cases[] = {
        {"hair_front_l_01", true, false, false, false},
        {"ponytail_02", true, false, false, false},
        {"headhair", false, false, false, false},
        {"head_hair_back", true, false, false, false},
        {"eyelid_upper_r", false, true, false, false},
        {"eyelid_lower_r", false, false, false, false},
        {"lid_up_bot", false, false, false, false},
        {"upperlid_l", false, true, false, false},
        {"breast_anchor_l", false, false, false, false},
        {"chest_l", false, false, true, false},
        {"chest_01_r", false, false, true, false},
        {"chest", false, false, false, false},
        {"pec_l", false, false, true, false},
        {"wk_bust_l", false, false, true, false},
        {"glute_l", false, false, false, true},
        {"hip_r", false, false, false, true},
        {"wk_hip_soft_l", false, false, false, true},
        {"butt_collider", false, false, false, false},
        {"head_glute", false, false, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SecondaryMotion::IsHairName(c.name), c.hair) << c.name;
        EXPECT_EQ(SecondaryMotion::IsUpperLidName(c.name), c.lid) << c.name;
        EXPECT_EQ(SecondaryMotion::IsBustName(c.name), c.bust) << c.name;
        EXPECT_EQ(SecondaryMotion::IsGluteName(c.name), c.glute) << c.name;
    }
}

TEST_F(SecondaryMotionTest, HairAndLidRecords) {
    Idol idol;
    idol.Bone("Hair_Front_L_01", {-0.06f, 1.55f, 0.08f}, "head");
    idol.Bone("Ponytail_01", {0, 1.55f, -0.1f}, "head");
    idol.Bone("Ponytail_02", {0, 1.45f, -0.1f}, "Ponytail_01");
    idol.Bone("EyeLid_Upper_R", {0.03f, 1.52f, 0.08f}, "head");
    idol.Bone("EyeLid_Lower_R", {0.03f, 1.5f, 0.08f}, "head");
    idol.Bone("Lid_Up_Bot", {-0.03f, 1.5f, 0.08f}, "head");
    idol.Set();
    const auto& h = idol.sm.hairBones;
    // Three of the six bones added are hair. The other three are lid bones, of which only the
    // upper one is kept, as the end of the test checks.
    ASSERT_EQ(h.size(), 3u);
    EXPECT_EQ(h[2].bone->gameObject()->name(), "Ponytail_02");  // deeper bones come last
    for (const HairSpringBone& r : h) {
        const std::string n = r.bone->gameObject()->name();
        if (n == "Hair_Front_L_01") {
            EXPECT_EQ(r.sideSign, -1);
            EXPECT_TRUE(r.isFront);
            EXPECT_EQ(r.depth, 0);
            EXPECT_FLOAT_EQ(r.segLen, 0.19f);  // no child: the default, hanging straight down
            EXPECT_NEAR((r.hangDirLocal - Vector3::down).magnitude(), 0, 1e-6f);
        } else if (n == "Ponytail_01") {
            // The bone sits on the midline and its name carries no side, so it belongs to neither.
            EXPECT_EQ(r.sideSign, 0);
            EXPECT_TRUE(r.isBack);
            EXPECT_NEAR(r.segLen, 0.1f, 1e-5f);
        } else {
            // Depth counts the hair bones above this one, here just Ponytail_01. It has no child
            // either, but a deeper bone gets a shorter default length than the 0.19 of a first
            // segment.
            EXPECT_EQ(r.depth, 1);
            EXPECT_FLOAT_EQ(r.segLen, 0.11f);
        }
    }
    ASSERT_EQ(idol.sm.upperLidBones.size(), 1u);
    EXPECT_EQ(idol.sm.upperLidBones[0]->gameObject()->name(), "EyeLid_Upper_R");
}

TEST_F(SecondaryMotionTest, ClothRecordsByNameAndBearing) {
    Idol idol;
    idol.Skirt();
    idol.Bone("WK_Skirt_Mid_01", {0, 0.9f, 0}, "pelvis");  // straight below the hips
    idol.Bone("WK_Ribbon_Back_01", {0, 1.0f, -0.15f}, "pelvis");
    idol.Bone("WK_Tie_Tip", {0, 1.3f, 0.12f}, "chest");
    idol.Set();
    const auto& s = idol.sm.skirtBones;
    // Six panels come from Skirt() and one is the middle bone added here. The ribbon and the tie
    // go to their own list, checked further down.
    ASSERT_EQ(s.size(), 7u);
    for (size_t i = 1; i < s.size(); ++i) {  // by depth, then by bearing
        ASSERT_LE(s[i - 1].depth, s[i].depth);
        if (s[i - 1].depth == s[i].depth) { EXPECT_LE(s[i - 1].radialAngle, s[i].radialAngle); }
    }
    struct Case { const char* name; float depth, angle, fwd; } cases[] = {
        {"WK_Skirt_Front_01", 0, 0, 1},
        {"WK_Skirt_Right_01", 0, Mathf::PI / 2, 0},
        {"WK_Skirt_Left_01", 0, -Mathf::PI / 2, 0},
        {"WK_Skirt_Back_01", 0, Mathf::PI, -1},
        {"WK_Skirt_Mid_01", 0, 0, 1},  // no horizontal offset: the body's forward
        {"WK_Skirt_Front_02", 1, 0, 1},
    };
    for (const Case& c : cases) {
        const ClothSpringBone& r = idol.Skirt(c.name);
        EXPECT_EQ(r.depth, c.depth) << c.name;
        // Straight back may come out as plus or minus pi, depending on the sign of a zero offset,
        // so only the size of the angle is compared. The forward value is the cosine of the same
        // bearing: 1 in front, 0 at the side, -1 behind.
        EXPECT_NEAR(std::fabs(r.radialAngle), std::fabs(c.angle), 1e-4f) << c.name;
        EXPECT_NEAR(r.forwardDot, c.fwd, 1e-4f) << c.name;
    }
    const ClothSpringBone& lower = idol.Skirt("WK_Skirt_Front_02");
    // This has to stop the test before the next line, which turns the index into an unsigned one:
    // -1, the mark for no parent panel, would become a huge index. The index refers to the sorted
    // list, not to the order in which bones were made.
    ASSERT_GE(lower.parentSkirt, 0);
    EXPECT_EQ(s[static_cast<size_t>(lower.parentSkirt)].bone->gameObject()->name(), "WK_Skirt_Front_01");
    // Its name says second row, but it hangs straight on the pelvis, and the parent link follows
    // the hierarchy, not the name.
    EXPECT_EQ(idol.Skirt("WK_Skirt_BackLow_02").parentSkirt, -1);
    EXPECT_NEAR(idol.Skirt("WK_Skirt_Front_01").segLen, std::sqrt(0.14f * 0.14f + 0.01f * 0.01f), 1e-4f);

    ASSERT_EQ(idol.sm.ribbonBones.size(), 2u);
    EXPECT_EQ(idol.sm.ribbonBones[1].bone->gameObject()->name(), "WK_Tie_Tip");  // a lower segment
    EXPECT_TRUE(idol.sm.ribbonBones[0].isRibbon);
    EXPECT_FLOAT_EQ(idol.sm.ribbonBones[1].segLen, 0.085f);
}

TEST_F(SecondaryMotionTest, BustAndGluteRecordsBySideAndHeight) {
    Idol idol;
    idol.Bone("Breast_Anchor_L", {-0.08f, 1.3f, 0.08f}, "chest");
    idol.Bone("Chest_L", {-0.08f, 1.3f, 0.08f}, "chest");
    idol.Bone("Bust_L_Tip", {-0.08f, 1.29f, 0.12f}, "Chest_L");
    idol.Bone("WK_Bust_Mid", {0.003f, 1.3f, 0.1f}, "chest");  // near the midline, no side in the name
    idol.Bone("WK_Bust_Left", {0.003f, 1.31f, 0.1f}, "chest");
    idol.Bone("Glute_R", {0.08f, 0.92f, -0.1f}, "pelvis");
    idol.Bone("Glute_Low", {0, 0.69f, -0.1f}, "pelvis");  // 0.31 m below the hips
    idol.Set();
    // The two bones at x = 0.003 show which rule wins: without a side in the name the position
    // decides, so the middle one counts as right (1), while "Left" in the name overrides the same
    // position and gives -1.
    struct Case { const char* name; float side; bool tip; } cases[] = {
        {"Chest_L", -1, false}, {"Bust_L_Tip", -1, true}, {"WK_Bust_Mid", 1, false}, {"WK_Bust_Left", -1, false}};
    // Five bones were added around the chest; the anchor is left out by its name.
    ASSERT_EQ(idol.sm.bustBones.size(), 4u);
    for (const Case& c : cases) {
        bool found = false;
        for (const BustSpringBone& r : idol.sm.bustBones)
            if (r.bone->gameObject()->name() == c.name) {
                found = true;
                EXPECT_EQ(r.sideSign, c.side) << c.name;
                EXPECT_EQ(r.isTip, c.tip) << c.name;
            }
        EXPECT_TRUE(found) << c.name;
    }
    // Glute_R is 8 cm below the hips and stays, while Glute_Low is dropped for its height although
    // its name starts with the same word.
    ASSERT_EQ(idol.sm.gluteBones.size(), 1u);
    EXPECT_EQ(idol.sm.gluteBones[0].sideSign, 1);
    EXPECT_NEAR((idol.sm.gluteBones[0].rightAxisParent - Vector3::right).magnitude(), 0, 1e-5f);
}

// Setup on a plain skeleton must leave empty lists, and a full frame over them must still run
// through and leave no pending work behind.
TEST_F(SecondaryMotionTest, AModelWithoutNamedBonesHasNoSecondaryMotion) {
    Idol idol;
    idol.Set();
    EXPECT_TRUE(idol.sm.hairBones.empty() && idol.sm.skirtBones.empty() && idol.sm.ribbonBones.empty() &&
                idol.sm.bustBones.empty() && idol.sm.gluteBones.empty());
    idol.sm.SyncPose(idol.rig->transform(), Idol::Frame(), 0);
    idol.sm.LateUpdate(idol.rig->transform(), Idol::Frame());
    EXPECT_FALSE(idol.sm.secondaryPending);
}

TEST_F(SecondaryMotionTest, SkirtPanelsRestOutwardByBearingWhenStill) {
    Idol idol;
    idol.Skirt();
    idol.Set();
    // Clock 0 stills the oscillator of the front and back panels (sin 0, sin 2 pi).
    idol.sm.SolveSkirt(idol.rig->transform(), 0, 0, 0, 0, 0.04f, false, Idol::Frame());
    // Expected angles are one fifth of a value that grows towards the back: 0.2 * 0.8 = 0.16
    // degrees in front, 0.2 * 6 = 1.2 behind. One call is enough to reach them because the flag
    // before the frame is false; the drop limit test passes true and sees the panels move step by
    // step.
    EXPECT_NEAR(idol.Skirt("WK_Skirt_Front_01").outAngle, 0.2f * 0.8f, 1e-4f);
    EXPECT_NEAR(idol.Skirt("WK_Skirt_Back_01").outAngle, 0.2f * (5.2f + 0.8f), 1e-4f);
    // Falling hips flare the skirt.
    idol.sm.SolveSkirt(idol.rig->transform(), 0, 0, 3.2f, 0, 0.04f, false, Idol::Frame());
    EXPECT_NEAR(idol.Skirt("WK_Skirt_Front_01").outAngle, 0.16f + 0.55f * 3.2f, 1e-4f);
    // A positive angle swings the panel away from the body.
    const ClothSpringBone& front = idol.Skirt("WK_Skirt_Front_01");
    // Turns the hanging direction from the bone's own space into world space. The front panel lies
    // on the +z side, so a positive z points away from the body.
    const Vector3 hang = front.bone->rotation() * front.hangDirLocal;
    EXPECT_GT(hang.z, 0);
}

TEST_F(SecondaryMotionTest, PanelsFallNoFasterThanTheDropLimit) {
    Idol idol;
    idol.Skirt();
    idol.Set();
    struct Case { const char* name; float start, limit; } cases[] = {
        {"WK_Skirt_Front_01", 28, 95}, {"WK_Skirt_BackLow_02", 10, 80}};
    for (const Case& c : cases) {
        ClothSpringBone& r = idol.SkirtMut(c.name);
        r.outAngle = c.start;
        // At -200 degrees per second a free panel would drop 8 degrees in a 0.04 s step. The
        // limits allow 95 * 0.04 = 3.8 for the upper panel and 80 * 0.04 = 3.2 for the lower one,
        // so the limit has to act from the first step.
        r.outVel = -200;
        for (int i = 0; i < 10; ++i) {
            const float before = r.outAngle;
            idol.sm.SolveSkirt(idol.rig->transform(), 0, 0, 0, 0, 0.04f, true, Idol::Frame());
            EXPECT_GE(r.outAngle, before - c.limit * 0.04f - 1e-4f) << c.name << " " << i;
        }
        EXPECT_LT(r.outAngle, c.start - 5) << c.name;  // it does come down
    }
}

TEST_F(SecondaryMotionTest, ARaisedThighPushesAndSlidesTheFrontPanel) {
    struct Case { bool kick; float limit; } cases[] = {{false, 62}, {true, 84}};
    for (const Case& c : cases) {
        Scene::Clear();
        Idol idol;
        idol.Skirt();
        idol.Set();
        // The left thigh swings up level and forward, under the front panel.
        idol.b.legs.upperL->SetRotation(Quaternion::Euler(-90, 0, 0));
        SecondaryFrame f = Idol::Frame();
        f.basicAttackIsKick = c.kick;
        // Set in both cases, so the kick flag alone is what raises the limit from 62 to 84
        // degrees.
        f.basicAttackWeight = 1;
        // Twenty steps of 0.04 s give the spring 0.8 s to climb.
        for (int i = 0; i < 20; ++i) idol.sm.ApplyClothAndRibbonPhysics(idol.rig->transform(), f);
        const ClothSpringBone& front = idol.Skirt("WK_Skirt_Front_01");
        EXPECT_GT(front.outAngle, 20) << c.kick;
        EXPECT_LE(front.outAngle, c.limit) << c.kick;
        EXPECT_GT(front.slide, 0);
        EXPECT_LE(front.slide, SecondaryMotion::MaxSkirtSlide + 1e-6f);
        // Its neighbours follow both its raise and its slide in what is shown.
        const ClothSpringBone& side = idol.Skirt("WK_Skirt_Right_01");
        EXPECT_GE(side.renderSlide, SecondaryMotion::SlideNeighbourShare * front.slide - 1e-6f);
        // With the front panel at its limit of 62 the share is 0.18 * 62 = 11.2 degrees, and 15.1
        // at 84. The cap of 28 would need a front angle above 155, so in this test the share is
        // what counts.
        EXPECT_GE(side.renderOutAngle, std::min(28.0f, 0.18f * front.outAngle) - 1e-4f);
    }
}

TEST_F(SecondaryMotionTest, SpringsStayBoundedAtTheLongestStepAndIgnoreTeleports) {
    Idol idol;
    idol.Skirt();
    idol.Bone("WK_Ribbon_Back_01", {0, 1.0f, -0.15f}, "pelvis");
    idol.Bone("Chest_L", {-0.08f, 1.3f, 0.08f}, "chest");
    idol.Bone("Glute_L", {-0.08f, 0.92f, -0.1f}, "pelvis");
    idol.Set();
    Transform* rig = idol.rig->transform();
    for (int i = 0; i < 500; ++i) {
        // A runner bobbing and weaving at the longest frame the springs take, and a 60 s stall.
        const float t = 0.04f * static_cast<float>(i);
        idol.T()->SetPosition({0.05f * std::sin(9 * t), 0.04f * std::sin(13 * t), 3 * t});
        idol.sm.SyncPose(rig, Idol::Frame(i == 250 ? 60.0f : 0.04f, t), 0.03f * std::sin(13 * t));
        idol.sm.LateUpdate(rig, Idol::Frame(i == 250 ? 60.0f : 0.04f, t));
        for (const auto& r : idol.sm.skirtBones) {
            // These are asserts so that a spring that diverges ends the test at its first bad
            // frame instead of reporting hundreds of later ones.
            ASSERT_TRUE(std::isfinite(r.outAngle) && std::isfinite(r.outVel));
            ASSERT_LE(std::fabs(r.outVel), 2000);
        }
        ASSERT_LE(std::fabs(idol.sm.ribbonBones[0].outAngle), 12.5f);
        ASSERT_LE(std::fabs(idol.sm.bustBones[0].pitchAngle), 15);
        ASSERT_LE(std::fabs(idol.sm.gluteBones[0].yawAngle), 10.5f);
    }
    // A teleport of 20 m between frames adds nothing to the motion estimates.
    const Vector3 accel = idol.sm.smoothedHipsAccel;
    idol.T()->SetPosition(idol.T()->position() + Vector3(20, 0, 0));
    idol.sm.SyncPose(rig, Idol::Frame(), 0);
    idol.sm.LateUpdate(rig, Idol::Frame());
    EXPECT_LE((idol.sm.smoothedHipsAccel - accel).magnitude(), accel.magnitude() + 1e-4f);
    EXPECT_LT(std::fabs(idol.sm.smoothedHipsVel.x), 1);
}

TEST_F(SecondaryMotionTest, BustSettlesOnBreathingWhenStill) {
    Idol idol;
    idol.Bone("Chest_L", {-0.08f, 1.3f, 0.08f}, "chest");
    idol.Set();
    Transform* rig = idol.rig->transform();
    for (int i = 0; i < 400; ++i) {
        const float t = 0.02f * static_cast<float>(i);
        idol.sm.SyncPose(rig, Idol::Frame(0.02f, t), 0.05f);  // the bounce has no effect standing still
        idol.sm.LateUpdate(rig, Idol::Frame(0.02f, t));
        // The first 4 s let the spring settle. The remaining frames span about one full breath, as
        // 2 pi / 1.6 is 3.9 s, and the tolerance leaves room for the spring to trail the 0.55
        // degree wave.
        if (i > 200) { EXPECT_NEAR(idol.sm.bustBones[0].pitchAngle, 0.55f * std::sin(1.6f * t), 0.1f) << i; }
    }
}

TEST_F(SecondaryMotionTest, UprightCorrectionIsLimitedTo30Degrees) {
    // A tilt of 50 is corrected by 30 and keeps 20. The last row is a dead zone: 0.03 degrees is
    // left alone, and the tolerance of 0.01 is tight enough to notice if it weren't.
    struct Case { float tilt, want; } cases[] = {{10, 10}, {29, 29}, {50, 30}, {170, 30}, {0.03f, 0}};
    for (const Case& c : cases) {
        const Vector3 headUp = Quaternion::AngleAxis(c.tilt, Vector3::forward) * Vector3::up;
        const Quaternion q = SecondaryMotion::UprightCorrection(headUp);
        EXPECT_NEAR(AngleBetween(q, Quaternion::identity), c.want, 0.01f) << c.tilt;
        // The size of the turn says nothing about its direction, so this checks that the head
        // really ends up closer to vertical; 170 degrees, for example, must come down to 140.
        if (c.want > 0) { EXPECT_LT(Vector3::Angle(q * headUp, Vector3::up), c.tilt); }  // toward upright
    }
}

TEST_F(SecondaryMotionTest, ARaisedArmPushesTheLockOnItsSide) {
    // Right lock, neither front nor back; the right arm straight up, far (then close).
    struct Case { float armX; float push; } cases[] = {{0.2f, 0.55f * 13}, {0.1f, 0.55f * 13 + 14}};
    for (const Case& c : cases) {
        Scene::Clear();
        Idol idol;
        Transform* lock = idol.Bone("Hair_Side_R", {0.08f, 1.55f, 0}, "head");
        idol.b.upperArmR = idol.Bone("upperarm_r", {c.armX, 1.35f, 0}, "spine_01");
        idol.b.lowerArmR = idol.Bone("lowerarm_r", {c.armX, 1.65f, 0}, "upperarm_r");
        idol.Set();
        // Has to be read before the sway pass, which writes the new rotation onto the same bone.
        const Quaternion rest = lock->rotation();
        idol.sm.ApplyHairSecondarySway(idol.rig->transform(), Idol::Frame(0.04f, 0));
        // The clock at 0 stills the wave and the head has not moved yet.
        const Quaternion want = Quaternion::AngleAxis(-4 * 0.55f, Vector3::forward) *
                                Quaternion::AngleAxis(c.push, Vector3::right) * rest;
        EXPECT_LT(AngleBetween(lock->rotation(), want), 0.05f) << c.armX;
    }
}

TEST_F(SecondaryMotionTest, IdleHemIsAPureFunctionOfTheIdleClockUntilRefit) {
    Idol idol;
    idol.Skirt();
    idol.Set();
    Transform* rig = idol.rig->transform();
    SecondaryFrame f = Idol::Frame();
    f.idleClothTime = 1.5f;
    idol.sm.ApplyClothAndRibbonPhysics(rig, f);
    const ClothSpringBone& front = idol.Skirt("WK_Skirt_Front_01");
    const Quaternion first = front.bone->localRotation();
    const float clearance = front.idleClearance;
    // Only the general clock moves on while the idle clock stays at 1.5, so the same hem pose must
    // come back. A spring carrying state from the first call, or a wave on the wrong clock, would
    // show up here.
    f.unscaledTime = 7;
    idol.sm.ApplyClothAndRibbonPhysics(rig, f);
    EXPECT_LT(AngleBetween(front.bone->localRotation(), first), 1e-3f);
    // A raised thigh changes nothing until the drape is refitted.
    idol.b.legs.upperL->SetRotation(Quaternion::Euler(-90, 0, 0));
    idol.sm.bones.legs = idol.b.legs;
    idol.sm.ApplyClothAndRibbonPhysics(rig, f);
    // The clearance is kept from the earlier fit, although the thigh now stands under the panel.
    // RefitIdleDrape() makes the next pass measure it again.
    EXPECT_FLOAT_EQ(front.idleClearance, clearance);
    idol.sm.RefitIdleDrape();
    idol.sm.ApplyClothAndRibbonPhysics(rig, f);
    EXPECT_GT(front.idleClearance, clearance + 5);
}

// The stand-in idols carry hair, skirt, ribbon and tie bones by the naming
// contract and a body mesh to measure the thighs from.
TEST_F(SecondaryMotionTest, StandInIdolsGetSpringsAndThighProfiles) {
    const char* assets = std::getenv("VESTREL_MODEL_ASSETS");
    for (const char* name : {"Mina", "J"}) {
        std::optional<std::vector<std::uint8_t>> bytes;
        if (assets)
            bytes = FileUtil::ReadBytes(std::filesystem::path(assets) / "ExternalPerformers" /
                                        (std::string("WKVad_") + name + ".glb"));
        // Covers both an unset variable and a file that can't be read. The skip leaves the whole
        // test, so a missing first idol means the second isn't tried.
        if (!bytes) GTEST_SKIP() << "no stand-in idols: build idol_assets";
        std::string error;
        VrmInstance* vrm = VrmAvatarLoader::Load(*bytes, name, nullptr, &error);
        ASSERT_TRUE(vrm && vrm->humanoid) << error;
        GameObject* rig = GameObject::Create("Rig");
        // Passing false keeps the local pose, so the model sits at the rig's origin and is carried
        // along when the rig runs below.
        vrm->Root()->transform()->SetParent(rig->transform(), false);
        SecondaryMotion sm;
        // Has to be alive before Setup(), which writes the counted line. A new one for each idol
        // keeps the count at one.
        LogCapture log;
        sm.Setup(vrm->Root()->transform(), rig->transform(), SecondaryMotionBones::FromAnimator(*vrm->humanoid), 0,
                 true);
        EXPECT_FALSE(sm.hairBones.empty()) << name;
        EXPECT_FALSE(sm.skirtBones.empty()) << name;
        EXPECT_TRUE(sm.thighs.profileL && sm.thighs.profileR) << name;
        EXPECT_EQ(log.Count("WK_THIGH_PROFILE"), 1) << name;
        for (const ClothSpringBone& c : sm.skirtBones) EXPECT_TRUE(c.restRotL && c.restNearR);
        // A few seconds of running keep every panel within its limits.
        for (int i = 0; i < 90; ++i) {
            const float t = 0.033f * static_cast<float>(i);
            rig->transform()->SetPosition({0, 0.03f * std::sin(12 * t), 5 * t});
            SecondaryFrame f;
            f.deltaTime = 0.033f;
            f.unscaledTime = t;
            sm.SyncPose(rig->transform(), f, 0.03f * std::sin(12 * t));
            sm.LateUpdate(rig->transform(), f);
        }
        for (const ClothSpringBone& c : sm.skirtBones) {
            // Depth is a float, 0 for upper and 1 for lower panels, so 0.5 separates them. Lower
            // panels may swing from -28 to 10 degrees, upper ones from -3 to 62, the limit without
            // a kick.
            EXPECT_GE(c.outAngle, c.depth > 0.5f ? -28 : -3) << name;
            EXPECT_LE(c.outAngle, c.depth > 0.5f ? 10 : 62) << name;
        }
        GameObject::DestroyImmediate(rig);
    }
}

TEST_F(SecondaryMotionTest, TheHipsEstimateIsKeptByTheClothOrElseByTheGlutes) {
    struct Case { bool ribbon; float rate; } cases[] = {{false, 12}, {true, 9}};
    for (const Case& c : cases) {
        Scene::Clear();
        Idol idol;
        idol.Bone("Glute_L", {-0.08f, 0.92f, -0.1f}, "pelvis");
        if (c.ribbon) idol.Bone("WK_Ribbon_Back_01", {0, 1.0f, -0.15f}, "pelvis");
        idol.Set();
        Transform* rig = idol.rig->transform();
        idol.sm.SyncPose(rig, Idol::Frame(), 0);
        idol.sm.LateUpdate(rig, Idol::Frame());
        EXPECT_EQ(idol.sm.smoothedHipsVel, Vector3::zero);  // the first frame only starts the estimate
        idol.T()->SetPosition({0, 0, 0.1f});                  // 2.5 m/s forward over 0.04 s
        idol.sm.SyncPose(rig, Idol::Frame(), 0);
        idol.sm.LateUpdate(rig, Idol::Frame());
        // The raw speed is 0.1 / 0.04 = 2.5 m/s. Smoothing at rate 12 lets through 38 percent,
        // 0.95 m/s; rate 9 lets through 30 percent, 0.76 m/s. The result therefore tells which
        // pass kept the estimate.
        EXPECT_NEAR(idol.sm.smoothedHipsVel.z, 2.5f * (1 - std::exp(-c.rate * 0.04f)), 1e-4f) << c.ribbon;
    }
}

TEST_F(SecondaryMotionTest, TheClothPassSwitchesTheHipCreaseOnlyForSkirts) {
    struct Case { bool skirt; bool creased; } cases[] = {{true, true}, {false, false}};
    for (const Case& c : cases) {
        Scene::Clear();
        Idol idol;
        if (c.skirt) idol.Skirt();
        // Present in both cases, so the cloth pass has work to do even without a skirt and the
        // skirt is the only difference.
        idol.Bone("WK_Ribbon_Back_01", {0, 1.0f, -0.15f}, "pelvis");
        SkinnedMeshRenderer* body = idol.Skinned("Body", MakeMesh("body", Hips::BodyTube()), Hips::BodyBones);
        HipCreaseCorrective crease;
        auto& b = idol.bones;
        // Bound while the legs still hang straight, before the thigh is turned below.
        crease.Bind(idol.T(), b["pelvis"], b["thigh_l"], b["calf_l"], b["thigh_r"], b["calf_r"], {0, 0, 1}, false);
        // Without this the case that expects no crease would also pass with a corrective that
        // never bound.
        ASSERT_TRUE(crease.Active());
        idol.sm.hipCrease = &crease;
        idol.Set();
        b["thigh_l"]->SetRotation(Quaternion::Euler(-60, 0, 0));
        idol.sm.ApplyClothAndRibbonPhysics(idol.rig->transform(), Idol::Frame());
        // MakeMesh() adds no blend shape, so index 0 is the one from the crease. Each case builds
        // its own mesh, so no shape carries over from the case before.
        EXPECT_EQ(body->GetBlendShapeWeight(0) > 1, c.creased) << c.skirt;
    }
}
