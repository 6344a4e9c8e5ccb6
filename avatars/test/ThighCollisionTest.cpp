/*
 * Checks the thigh shape used to keep a skirt off the legs, from measurement to use. Samples of
 * the body's surface are filed into four stations along the thigh, each station is reduced to one
 * radius, and the resulting profile is interpolated and combined with a tapered default to tell
 * how deep a point lies inside the leg. The first tests feed these steps by hand with small
 * numbers; the last two run the whole measurement on a skinned body built from two tubes.
 */
#include "avatars/ThighCollision.h"

#include <gtest/gtest.h>

#include <cmath>

#include "avatars/test/RepairFixtures.h"
#include "engine/core/Scene.h"

using namespace vestrel;
using namespace vestrel::repairtest;

namespace {

class ThighCollisionTest : public ::testing::Test {
protected:
    void SetUp() override { Scene::Clear(); }
    void TearDown() override { Scene::Clear(); }
};

// Two round thighs of radius `r` along the legs of Model::Skeleton, skinned to the thighs.
Geometry Thighs(float r) {
    Geometry g;
    for (float x : {0.1f, -0.1f}) {
        // Slots 3 and 5 are thigh_l and thigh_r in BodyBones, so the left leg lies at positive x.
        // Changing that list means changing these numbers too.
        Geometry t = Tube(r, 0.6f, 0.95f, 0.01f, 24, On(x > 0 ? 3 : 5));
        // Tube builds around the vertical axis, so each leg is moved sideways onto its bone
        // afterwards.
        for (Vector3& v : t.verts) v.x += x;
        Append(g, t);
    }
    return g;
}

// The order is the slot numbering that the weights in Thighs refer to.
const std::vector<std::string> BodyBones = {"pelvis", "spine_01", "head", "thigh_l", "calf_l", "thigh_r", "calf_r"};

// Needs Model::Skeleton to have run: at() throws for a bone that isn't there.
LegBones Legs(Model& m) {
    return {m.bones.at("thigh_l"), m.bones.at("calf_l"), m.bones.at("thigh_r"), m.bones.at("calf_r")};
}

}  // namespace

// Outside the stations the end values hold. In between the radius is linear: 0.1 is halfway from 0
// to 0.2, giving 0.075, and 0.325 is halfway from 0.2 to 0.45, giving 0.065.
TEST_F(ThighCollisionTest, SampleProfileInterpolatesBetweenStations) {
    const ThighCollision::Profile p{0.08f, 0.07f, 0.06f, 0.05f};
    struct Case { float u, want; } cases[] = {
        {-1, 0.08f}, {0, 0.08f}, {0.1f, 0.075f}, {0.2f, 0.07f}, {0.325f, 0.065f}, {0.75f, 0.05f}, {2, 0.05f}};
    for (const Case& c : cases) EXPECT_NEAR(ThighCollision::SampleProfile(p, c.u), c.want, 1e-6f) << c.u;
}

TEST_F(ThighCollisionTest, ProfileTakesThe85thPercentileAndNeedsTwelveSamplesEverywhere) {
    // Each station gets 1 to 12 mm in falling order, so picking an index without sorting first
    // would give the wrong radius.
    ThighCollision::Buckets b;
    for (auto& s : b)
        for (int i = 12; i >= 1; --i) s.push_back(0.001f * static_cast<float>(i));
    auto p = ThighCollision::ProfileFrom(b);
    ASSERT_TRUE(p);
    EXPECT_FLOAT_EQ((*p)[0], 0.011f);  // index 10 of 12, the 11th smallest
    EXPECT_EQ(ThighCollision::Describe(p), "11,11,11,11");
    // One station with 11 samples is enough to refuse the whole profile, even though the other
    // three are still full.
    b[2].pop_back();
    EXPECT_FALSE(ThighCollision::ProfileFrom(b));
    EXPECT_EQ(ThighCollision::Describe(std::nullopt), "none");
}

TEST_F(ThighCollisionTest, SamplesAreFiledByStationDistanceAndSide) {
    const Vector3 fwd = Vector3::forward;
    // The offset points from the thigh's axis to the sample, and sizes is the expected number of
    // entries at each station. The fifth offset leans about 11 degrees behind the side and still
    // counts; one pointing straight back doesn't.
    struct Case { float u, dist; Vector3 off; std::array<size_t, 4> sizes; } cases[] = {
        {0.1f, 0.05f, {1, 0, 0}, {1, 1, 0, 0}},         // between two stations: both
        {0.45f, 0.24f, {0, 0, 1}, {0, 0, 1, 0}},        // exactly at the distance limit
        {0.45f, 0.2401f, {0, 0, 1}, {0, 0, 0, 0}},      // a hair beyond
        {0.45f, 0.05f, {0, 0, -1}, {0, 0, 0, 0}},       // behind the thigh
        {0.45f, 0.05f, {1, 0, -0.19f}, {0, 0, 1, 0}},   // to the side, slightly back: kept
        {-0.06f, 0.05f, {1, 0, 0}, {0, 0, 0, 0}},       // above the hip
        {0.91f, 0.05f, {1, 0, 0}, {0, 0, 0, 0}},        // past the knee
    };
    for (const Case& c : cases) {
        ThighCollision::Buckets b;
        ThighCollision::AddThighSample(c.u, c.dist, c.off, fwd, b);
        for (size_t i = 0; i < 4; ++i) EXPECT_EQ(b[i].size(), c.sizes[i]) << c.u << " " << c.dist << " " << i;
    }
}

TEST_F(ThighCollisionTest, PenetrationOfTheTaperedModel) {
    ThighCollision tc;
    const Vector3 hip{0, 1, 0}, knee{0, 0.5f, 0};
    // The body of the thigh starts 12% of the way down: on this 0.5 m leg that is 6 cm, at y =
    // 0.94.
    const Vector3 shifted = hip + (knee - hip) * 0.12f;
    // The result is radius minus distance: positive is depth inside the thigh, negative is
    // clearance. A point 0.1 m out at the moved hip end, where the radius is 0.095, gives -0.005.
    struct Case { Vector3 p; float dot, scale; float want; } cases[] = {
        {shifted, 0, 1, 0.095f},              // on the axis at the (moved) hip end
        {knee, 0, 1, 0.084f},                 // and at the knee
        {knee, 0, 2, 0.168f},                 // scaled with the model
        {hip, 0, 1, 0.095f - 0.06f},          // level with the joint: 6 cm above the moved hip
        {shifted + Vector3(0.1f, 0, 0), 0, 1, -0.005f},
        {shifted, 0.55f, 1, 0.095f + 0.018f + 0.008f * 0.09f / 0.34f},  // a thigh lifted forward is fatter
    };
    for (const Case& c : cases)
        EXPECT_NEAR(tc.ThighPenetration(c.p, hip, knee, c.dot, c.scale, std::nullopt, Vector3::forward), c.want,
                    1e-5f)
            << c.p.y << " " << c.dot;
    // A leg with hip and knee 3 mm apart has no body.
    EXPECT_EQ(tc.ThighPenetration(hip, hip, hip + Vector3(0, -0.003f, 0), 0, 1, std::nullopt, Vector3::forward), 0);
    // A measured profile wider than the taper widens the front only.
    const std::optional<ThighCollision::Profile> wide = ThighCollision::Profile{0.12f, 0.12f, 0.12f, 0.12f};
    // At mid-thigh the taper alone has a radius of 0.0895. Straight ahead the wide profile raises
    // it to 0.124, so a point 0.1 m in front is 24 mm inside, while one 0.1 m to the side is 10.5
    // mm clear.
    const Vector3 mid = hip + (knee - hip) * 0.5f;
    EXPECT_NEAR(tc.ThighPenetration(mid + Vector3(0, 0, 0.1f), hip, knee, 0, 1, wide, Vector3::forward),
                0.124f - 0.1f, 1e-5f);  // straight ahead: the whole excess
    EXPECT_NEAR(tc.ThighPenetration(mid + Vector3(0.1f, 0, 0), hip, knee, 0, 1, wide, Vector3::forward),
                0.0895f - 0.1f, 1e-5f);
}

// The stored overlap is scaled by one minus the lift: entry 2 at half lift gives 0.03 * 0.5 =
// 0.015. At full lift, or with nothing stored, the result is 0.
TEST_F(ThighCollisionTest, RestOverlapFadesWithLift) {
    const std::optional<std::array<float, 3>> rest = std::array<float, 3>{0.01f, 0.02f, 0.03f};
    EXPECT_FLOAT_EQ(ThighCollision::RestOverlap(rest, 1, 0), 0.02f);
    EXPECT_FLOAT_EQ(ThighCollision::RestOverlap(rest, 2, 0.5f), 0.015f);
    EXPECT_FLOAT_EQ(ThighCollision::RestOverlap(rest, 0, 1), 0);
    EXPECT_FLOAT_EQ(ThighCollision::RestOverlap(std::optional<std::array<float, 3>>{}, 0, 0), 0);
}

TEST_F(ThighCollisionTest, ProfilesAreMeasuredFromTheBodyMeshOnly) {
    // The body is recognised by its renderer name, in any case and inside a longer name. The tubes
    // under "Skirt" are as good as the body's, so the "none" there comes from the name alone.
    // Radii are printed in millimetres: 0.07 m becomes 70.
    struct Case { const char* renderer; float radius; bool hasSkirt; const char* line; } cases[] = {
        {"Body", 0.07f, true, "WK_THIGH_PROFILE Idol L=[70,70,70,70] R=[70,70,70,70]"},
        {"Idol_BODY_mesh", 0.05f, true, "WK_THIGH_PROFILE Idol L=[50,50,50,50] R=[50,50,50,50]"},
        {"Skirt", 0.07f, true, "WK_THIGH_PROFILE Idol L=[none] R=[none]"},
        {"Body", 0.07f, false, nullptr},  // nothing to keep off the thighs: not measured
    };
    for (const Case& c : cases) {
        Scene::Clear();
        Model m;
        m.Skeleton();
        m.Skinned(c.renderer, MakeMesh("body", Thighs(c.radius)), BodyBones);
        LogCapture log;
        ThighCollision tc;
        tc.CacheThighProfiles(m.T(), nullptr, Legs(m), c.hasSkirt, true);
        // A null line stands for a case that isn't measured: no log entry and no stored profile.
        if (!c.line) {
            EXPECT_EQ(log.Count("WK_THIGH_PROFILE"), 0);
            EXPECT_FALSE(tc.profileL);
            continue;
        }
        ASSERT_EQ(log.Count("WK_THIGH_PROFILE"), 1) << c.renderer;
        // Compares the whole line, but only for entries that start with the tag, so other messages
        // may be logged too.
        for (const auto& l : log.lines)
            if (l.rfind("WK_THIGH_PROFILE", 0) == 0) { EXPECT_EQ(l, c.line); }
        EXPECT_FLOAT_EQ(tc.profileScale, 1);
    }
}

TEST_F(ThighCollisionTest, AnUnsoundBodyMeshIsSkipped) {
    Model m;
    m.Skeleton();
    Geometry g = Thighs(0.07f);
    // A single bad index on the first vertex, which belongs to the left thigh, discards the mesh
    // for both legs; the right profile is missing as well.
    g.weights[0].boneIndex0 = 99;  // beyond the renderer's bones
    m.Skinned("Body", MakeMesh("body", g), BodyBones);
    LogCapture log;
    ThighCollision tc;
    tc.CacheThighProfiles(m.T(), nullptr, Legs(m), true, false);
    EXPECT_FALSE(tc.profileL);
    EXPECT_FALSE(tc.profileR);
}
