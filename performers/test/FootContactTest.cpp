// The foot contact patch: where it lies and what its shader is given, for
// boots and for humanoid feet, and the shadow it draws under an infected.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "engine/core/Screen.h"
#include "engine/core/Transform.h"
#include "engine/model/test/ModelTestSupport.h"
#include "engine/render/Camera.h"
#include "engine/render/GlesBackend.h"
#include "engine/render/Graphics.h"
#include "engine/render/HeadlessGlContext.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/PrimitiveMeshes.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Shader.h"
#include "performers/FootContact.h"
#include "performers/InfectedMotion.h"

using namespace vestrel;
using vestrel::test::ExpectNear;

namespace {

// Checks the foot contact patch from its inputs to its pixels. The fixture builds a root with two
// boots as its children. Most tests then place the feet, construct a patch, call Sample and read
// the heel and toe vectors that the shader would receive. Construction creates the floor object,
// while Sample moves it and fills the inputs, so positions have to be set before Sample. The last
// test renders an infected's patch offscreen and compares floor brightness under a foot with an
// open spot.
class FootContactFixture : public vestrel::test::ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        root = GameObject::Create("Character")->transform();
        leftBoot = GameObject::Create("LeftBoot", root)->transform();
        rightBoot = GameObject::Create("RightBoot", root)->transform();
    }
    // Reads a shader input by its property name, so a renamed property shows up here as a failed
    // expectation.
    Vector4 Input(const FootContact& patch, const char* name) { return patch.Properties().GetVector(name); }
    Transform* root = nullptr;
    Transform* leftBoot = nullptr;
    Transform* rightBoot = nullptr;
};

}  // namespace

TEST_F(FootContactFixture, BootsFlatOnTheFloorCentreThePatchBetweenTheFeet) {
    // Checked first so that a missing shader stops the test here and not as a puzzling failure
    // further down.
    ASSERT_TRUE(Shader::Find("Coast/FootContact"));
    // Boots 88 mm up put their heel points on the floor.
    leftBoot->SetLocalPosition({-0.1f, 0.088f, 0.2f});
    // The boots are staggered by equal amounts, left ahead and right behind, so their own
    // positions cancel out of the centre and leave the heel and toe offsets.
    rightBoot->SetLocalPosition({0.1f, 0.088f, -0.2f});
    FootContact patch(root, leftBoot, rightBoot);
    ASSERT_TRUE(patch.Floor());
    EXPECT_EQ(patch.Floor()->parent(), root);
    EXPECT_EQ(patch.Floor()->gameObject()->name(), "Foot contact");
    EXPECT_EQ(patch.PatchRenderer()->shadowCastingMode, ShadowCastingMode::Off);
    EXPECT_FALSE(patch.PatchRenderer()->receiveShadows);
    patch.Sample();
    // The heel point lies 0.034 behind a boot and the toe point 0.125 ahead. The foremost point is
    // at 0.2 + 0.125 = 0.325 and the rearmost at -0.2 - 0.034 = -0.234, which puts the middle at
    // 0.0455.
    const float cz = (-0.034f + 0.125f) / 2;
    ExpectNear(patch.Floor()->localPosition(), {0, 0.019f, cz});
    Vector4 heel = Input(patch, "_LeftHeel"), toe = Input(patch, "_RightToe");
    EXPECT_NEAR(heel.x, -0.1f, 1e-5f);
    // Heights are given above the floor, not relative to the patch: the heel reads 0 although the
    // patch itself floats at 0.019.
    EXPECT_NEAR(heel.y, 0, 1e-5f);
    // In x and z the inputs are relative to the patch centre: 0.2 - 0.034 - 0.0455 = 0.1205. The
    // right toe comes out at -0.1205, the mirror image.
    EXPECT_NEAR(heel.z, 0.2f - 0.034f - cz, 1e-5f);
    EXPECT_NEAR(toe.y, 0.014f, 1e-5f);
    EXPECT_NEAR(toe.z, -0.2f + 0.125f - cz, 1e-5f);
    // Every character shares one mesh and one material.
    FootContact other(root, leftBoot, rightBoot);
    // Compares pointers, not values: equal but separate materials would fail.
    EXPECT_EQ(other.PatchRenderer()->sharedMaterial(), patch.PatchRenderer()->sharedMaterial());
    EXPECT_EQ(other.Floor()->gameObject()->GetComponent<MeshFilter>()->sharedMesh, FootContact::SharedPatch());
    EXPECT_EQ(FootContact::SharedPatch()->vertexCount(), 4);
}

TEST_F(FootContactFixture, HumanoidFeetDropBySoleAndReachTheirToesAhead) {
    // The root turned a quarter, so "ahead" must be its own forward, not the world's.
    root->SetLocalRotation(Quaternion::Euler(0, 90, 0));
    Transform* leftFoot = GameObject::Create("LeftFoot", root)->transform();
    Transform* rightFoot = GameObject::Create("RightFoot", root)->transform();
    Transform* rightToe = GameObject::Create("RightToe", root)->transform();
    struct Case {
        float footHeight, soleDrop;
        bool toeBone;
        float heel, toe;  // expected heights above the floor
    } cases[] = {
        {0.1f, 0.1f, false, 0, 0},
        {0.1f, 0.01f, false, 0.08f, 0.073f},  // the drop is raised to 0.02
        {0.05f, 0.1f, true, 0, 0.065f},       // the toe bone at 0.1, lowered by 0.35 of the drop
    };
    // The heel is the foot height less the drop, never below the floor: 0.1 - 0.02 = 0.08 in the
    // second case, while 0.05 - 0.1 is held at 0 in the third. Without a toe bone the toe in the
    // second case sits 7 mm below the heel. With one it is 0.1 - 0.35 x 0.1 = 0.065.
    for (const Case& c : cases) {
        // Folds both inputs into one label: the cases read as 1.1, 0.2 and 1.05.
        SCOPED_TRACE(c.footHeight + 10 * c.soleDrop);
        leftFoot->SetLocalPosition({-0.1f, c.footHeight, 0});
        rightFoot->SetLocalPosition({0.1f, c.footHeight, 0});
        rightToe->SetLocalPosition({0.1f, 0.1f, 0.15f});
        // A new patch for each case, so a toe bone or drop bound earlier cannot carry over.
        FootContact patch(root, leftBoot, rightBoot);
        patch.BindExternalFeet(leftFoot, rightFoot, nullptr, c.toeBone ? rightToe : nullptr, c.soleDrop);
        EXPECT_FLOAT_EQ(patch.ExternalSoleDrop(), std::max(c.soleDrop, 0.02f));
        patch.Sample();
        Vector4 heel = Input(patch, "_RightHeel"), toe = Input(patch, "_RightToe");
        EXPECT_NEAR(heel.y, c.heel, 1e-5f);
        EXPECT_NEAR(toe.y, c.toe, 1e-5f);
        // With a toe bone the distance comes from the bone, so the fixed reach of 0.11 holds just
        // for the cases without one.
        if (!c.toeBone) {
            EXPECT_NEAR(toe.z - heel.z, 0.11f, 1e-5f);
        }
        // The left foot never gets a toe bone, so it must use the fallback even in the case where
        // the right foot has one.
        Vector4 leftHeel = Input(patch, "_LeftHeel"), leftToe = Input(patch, "_LeftToe");
        EXPECT_NEAR(leftToe.z - leftHeel.z, 0.11f, 1e-5f);
        // Equal x shows that the reach follows the root's forward. Along the world's forward, the
        // quarter turn would put the 0.11 into x.
        EXPECT_NEAR(leftToe.x, leftHeel.x, 1e-5f);
    }
}

TEST_F(FootContactFixture, BindingWithAFootMissingKeepsTheBoots) {
    Transform* leftFoot = GameObject::Create("LeftFoot", root)->transform();
    FootContact patch(root, leftBoot, rightBoot);
    // One missing foot refuses the whole binding: the given left foot is not taken either, and the
    // drop stays at 0.
    patch.BindExternalFeet(leftFoot, nullptr, nullptr, nullptr, 0.1f);
    EXPECT_EQ(patch.LeftFoot(), leftBoot);
    EXPECT_EQ(patch.ExternalSoleDrop(), 0);
    // A patch without both boots is left where it was.
    FootContact lame(root, leftBoot, nullptr);
    // An arbitrary place that sampling these boots would not produce, so any move by Sample would
    // show.
    lame.Floor()->SetLocalPosition({5, 5, 5});
    lame.Sample();
    ExpectNear(lame.Floor()->localPosition(), {5, 5, 5});
}

// An infected stands on a pale floor seen from above: its patch darkens the
// floor under its feet and nowhere far from them.
TEST_F(FootContactFixture, ThePatchShadesTheFloorUnderAnInfectedsFeet) {
    constexpr int W = 96, H = 96;
    HeadlessGlContext context(W, H);
    // The backend is created only when the context came up; without one the test is skipped, not
    // failed, so it can run on machines without graphics.
    std::unique_ptr<RenderBackend> backend = context.ok() ? GlesBackend::Create() : nullptr;
    if (!backend) GTEST_SKIP() << "No GLES 3 context (" << context.error() << ")";
    // Ownership moves to Graphics here, so later reads go through Graphics::backend() and not the
    // emptied local pointer.
    Graphics::SetBackend(std::move(backend));
    Screen::SetSize(W, H);
    std::vector<std::string> errors;
    // Collects errors logged while setting up and drawing, so that a frame which looks right but
    // logged an error still fails.
    int hook = Log::AddListener([&](LogLevel level, const std::string& m) {
        if (level == LogLevel::Error) errors.push_back(m);
    });

    GameObject* floor = GameObject::Create("Floor");
    floor->transform()->SetLocalRotation(Quaternion::Euler(90, 0, 0));
    floor->transform()->SetLocalScale({4, 4, 1});
    floor->AddComponent<MeshFilter>()->sharedMesh = PrimitiveMeshes::Get(PrimitiveType::Quad);
    auto pale = std::make_shared<Material>(Shader::Find("unlit"));
    pale->SetColor("_BaseColor", Color(0.8f, 0.8f, 0.8f, 1));
    floor->AddComponent<MeshRenderer>()->SetSharedMaterial(pale);
    InfectedMotion* infected = InfectedMotion::CreateContact("Alley", "visitor", nullptr);
    ASSERT_TRUE(infected);
    // The pose comes before Ground, so that the patch is laid under the feet where they now stand.
    infected->Pose(0, 0, 0, false);
    infected->Ground();
    // Only the patch of the infected is drawn: its body would hide its feet from above.
    for (auto* r : infected->gameObject()->GetComponentsInChildren<Renderer>(true))
        if (r != infected->grounding->PatchRenderer()) r->enabled = false;
    GameObject* eye = GameObject::Create("Eye");
    auto* camera = eye->AddComponent<Camera>();
    camera->clearFlags = CameraClearFlags::SolidColor;
    // Black behind a floor of 0.8 means that a floor which failed to draw cannot pass for a lit
    // one.
    camera->backgroundColor = Color::black;
    camera->fieldOfView = 60;
    // Looking straight down from 3 m with a 60 degree view, the camera covers 3 x tan(30) = 1.73 m
    // to each side, which makes a pixel about 3.6 cm wide on the floor.
    eye->transform()->SetPositionAndRotation({0, 3, 0}, Quaternion::Euler(90, 0, 0));
    RenderSystem::RenderFrame();
    auto image = Graphics::backend()->ReadScreenPixels();
    Log::RemoveListener(hook);
    ASSERT_TRUE(image);
    for (const auto& e : errors) ADD_FAILURE() << e;
    // Projects a floor point to its pixel. The clamp keeps a point on the far edge, where the
    // viewport value is 1, from indexing one past the row or column. Red alone is enough because
    // the floor is grey.
    auto brightness = [&](Vector3 world) {
        Vector3 v = camera->WorldToViewportPoint(world);
        int x = std::clamp(static_cast<int>(v.x * W), 0, W - 1), y = std::clamp(static_cast<int>(v.y * H), 0, H - 1);
        return image->pixels[static_cast<size_t>(y) * W + x].ToColor().r;
    };
    Vector3 heel = infected->rightFoot->TransformPoint(FootContact::Heel);
    // The darkening lies on the floor, so the point is dropped there; left at heel height it could
    // project to a different pixel.
    heel.y = 0;
    const float open = brightness({0.9f, 0, 0.9f});
    // Shows that the floor was drawn and is bright away from the feet before the heel is compared
    // with it.
    EXPECT_GT(open, 0.5f);
    EXPECT_LT(brightness(heel), open - 0.2f);
}
