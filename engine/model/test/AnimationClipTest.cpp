#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/ArgumentError.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/model/AnimationClip.h"
#include "engine/model/test/ModelTestSupport.h"
#include "engine/render/SkinnedMeshRenderer.h"

using namespace vestrel;
using vestrel::test::ExpectNear;
using vestrel::test::ModelTest;

namespace {
}  // namespace

// The figure's "Wave" clip holds one curve of each interpolation (see tools/modelgen).
TEST_F(ModelTest, FileClipSamplesBetweenKeysByEachInterpolation) {
    auto model = Figure();
    ASSERT_TRUE(model);
    auto wave = model->GetClip("Wave");
    ASSERT_TRUE(wave);
    EXPECT_FLOAT_EQ(wave->length(), 1.0f);
    GameObject* go = model->Instantiate();
    Transform* hips = go->transform()->Find("Figure/Hips");
    Transform* spine = go->transform()->Find("Figure/Hips/Spine");
    auto* body = go->transform()->Find("Figure/Body")->gameObject()->GetComponent<SkinnedMeshRenderer>();

    struct Case {
        float t;
        float hipsX;      // stepped: the key at or before t; the file's +x is the engine's -x
        float scale;      // cubic spline 1 -> 2, out-tangent 2 per second at the first key
        float spineDeg;   // linear (slerp) to a quarter turn about the file's z
        float smile, frown;  // linear weights, 0..100
    } cases[] = {
        {0.0f, 0, 1, 0, 0, 0},
        {0.25f, 0, 1.4375f, 22.5f, 25, 12.5f},
        {0.5f, -1, 1.75f, 45, 50, 25},
        {0.75f, -1, 1.9375f, 67.5f, 75, 37.5f},
        {3.0f, -2, 2, 90, 100, 50},  // past the end: the last keys
    };
    for (const Case& c : cases) {
        wave->SampleAnimation(go, c.t);
        EXPECT_NEAR(hips->localPosition().x, c.hipsX, 1e-5f) << c.t;
        EXPECT_NEAR(hips->localScale().y, c.scale, 1e-5f) << c.t;
        // The file turns about its z, which the mirror makes a turn the other way about the engine's z.
        Quaternion expected = Quaternion::AngleAxis(-c.spineDeg, Vector3::forward);
        EXPECT_NEAR(std::fabs(Quaternion::Dot(spine->localRotation(), expected)), 1.0f, 1e-5f) << c.t;
        EXPECT_NEAR(body->GetBlendShapeWeight(0), c.smile, 1e-4f) << c.t;
        EXPECT_NEAR(body->GetBlendShapeWeight(1), c.frown, 1e-4f) << c.t;
    }
}

TEST(AnimationClip, CodeMadeCurvesSampleOntoMatchingPaths) {
    auto root = GameObject::Create("Performer");
    auto arm = GameObject::Create("Arm", root->transform());
    GameObject::Create("Hand", arm->transform());
    AnimationClip clip("Reach");
    clip.AddCurve("Arm/Hand", CurveProperty::Position, Interpolation::Linear, {0, 2}, {0, 0, 0, 4, 2, 0});
    clip.AddCurve("Arm", CurveProperty::Scale, Interpolation::Step, {0, 1}, {1, 1, 1, 3, 3, 3});
    clip.AddCurve("", CurveProperty::Position, Interpolation::Linear, {1, 3}, {0, 0, 0, 0, 10, 0});
    clip.AddCurve("Arm/Missing", CurveProperty::Position, Interpolation::Linear, {0, 1}, {0, 0, 0, 1, 1, 1});
    EXPECT_FLOAT_EQ(clip.length(), 3);

    auto binding = clip.Bind(root);
    clip.Sample(binding, 0.5f);
    ExpectNear(root->transform()->Find("Arm/Hand")->localPosition(), {1, 0.5f, 0});
    ExpectNear(arm->transform()->localScale(), {1, 1, 1});
    ExpectNear(root->transform()->localPosition(), {0, 0, 0});  // before its first key: the first value
    clip.Sample(binding, 2.0f);
    ExpectNear(arm->transform()->localScale(), {3, 3, 3});
    ExpectNear(root->transform()->localPosition(), {0, 5, 0});

    // The same clip onto a second hierarchy with the same paths.
    auto other = GameObject::Create("Copy");
    auto otherArm = GameObject::Create("Arm", other->transform());
    auto otherHand = GameObject::Create("Hand", otherArm->transform());
    clip.SampleAnimation(other, 1.0f);
    ExpectNear(otherHand->transform()->localPosition(), {2, 1, 0});
    Scene::Clear();
}

TEST(AnimationClip, CubicSplineRotationsStayUnitLength) {
    auto root = GameObject::Create("Root");
    AnimationClip clip;
    // Big tangents pull the raw Hermite value far off the unit sphere.
    clip.AddCurve("", CurveProperty::Rotation, Interpolation::CubicSpline, {0, 1},
                  {0, 0, 0, 0, 0, 0, 0, 1, 5, 5, 0, 0, 0, 0, 0, 0, 0, 0.7071f, 0, 0.7071f, 0, 0, 0, 0});
    clip.SampleAnimation(root, 0.5f);
    Quaternion q = root->transform()->localRotation();
    EXPECT_NEAR(Quaternion::Dot(q, q), 1.0f, 1e-5f);
    Scene::Clear();
}

TEST(AnimationClip, RefusesKeysThatDoNotHoldTogether) {
    struct Case {
        const char* what;
        std::vector<float> times, values;
        Interpolation interpolation;
        const char* param;
    } cases[] = {
        {"no keys", {}, {}, Interpolation::Linear, "times"},
        {"times not increasing", {0, 1, 1}, std::vector<float>(9, 0), Interpolation::Linear, "times"},
        {"a time not finite", {0, NAN}, std::vector<float>(6, 0), Interpolation::Linear, "times"},
        {"too few values", {0, 1}, std::vector<float>(5, 0), Interpolation::Linear, "values"},
        {"cubic without tangents", {0, 1}, std::vector<float>(6, 0), Interpolation::CubicSpline, "values"},
        {"a value not finite", {0}, {0, INFINITY, 0}, Interpolation::Step, "values"},
    };
    for (const Case& c : cases) {
        AnimationClip clip;
        try {
            clip.AddCurve("A", CurveProperty::Position, c.interpolation, c.times, c.values);
            ADD_FAILURE() << c.what << " was accepted";
        } catch (const ArgumentError& e) {
            EXPECT_EQ(e.ParamName(), c.param) << c.what;
        }
        EXPECT_TRUE(clip.curves().empty()) << c.what;
    }
}
