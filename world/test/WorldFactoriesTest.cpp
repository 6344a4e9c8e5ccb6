/*
 * Checks the helpers that make the coast's materials, simple solid pieces and paving geometry. The
 * fixture wires a WorldFactories by hand with one shared surface material and one parent for
 * fixtures, and points resource lookup at a temporary folder holding a generated picture. The
 * material tests compare pointers to tell copies from shared or cached objects, and look at the
 * surface again afterwards to see that it was left unchanged. The geometry tests need no kit,
 * since those helpers are static and fill a mesh or return points.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "engine/core/FileUtil.h"
#include "engine/core/GameObject.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Texture2D.h"
#include "world/PromenadeMesh.h"
#include "world/WorldFactories.h"
#include "world/test/WorldTestKit.h"

using namespace vestrel;

namespace {

// Rebuilds the kit, its surface and the picture folder for every test, so a paint cached in one
// test cannot reach the next.
class WorldFactoriesTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        // The process id keeps test processes running at the same time from writing to, or
        // deleting, one another's folder.
        root_ = std::filesystem::temp_directory_path() / ("vestrel-coast-" + std::to_string(::getpid()));
        Texture2D landing(2, 2, TextureFormat::RGBA32, false);
        // Held in a named variable because the string_view below only points at these bytes; they
        // have to live until the write returns.
        auto png = landing.EncodeToPNG();
        FileUtil::WriteAtomically(root_ / "Coast" / "BeachAccessLanding.png",
                                  std::string_view(reinterpret_cast<const char*>(png.data()), png.size()));
        // The temporary root supplies the generated landing picture, while the source tree's
        // assets stay reachable beside it.
        Resources::SetRoots({root_, VESTREL_SOURCE_DIR "/assets"});
        surface = std::make_shared<Material>(Shader::Find("lit"));
        surface->name = "Coast surface";
        // A recognisable map on the surface lets the tests tell an inherited texture from a
        // replaced or emptied one.
        surface->SetTexture("_BaseMap", Texture2D::GrayTexture());
        kit.surface = surface;
        kit.scenicFixtures = GameObject::Create("Scenic fixtures")->transform();
    }
    void TearDown() override {
        std::filesystem::remove_all(root_);
        WorldTest::TearDown();
    }
    std::filesystem::path root_;
    std::shared_ptr<Material> surface;
    WorldFactories kit;
};

}  // namespace

TEST_F(WorldFactoriesTest, MaterialsAreNamedCopiesOfTheSurface) {
    auto plain = kit.PromenadeMaterial("Railing", Color(0.2f, 0.3f, 0.4f), 0.5f);
    EXPECT_EQ(plain->name, "Railing");
    EXPECT_EQ(plain->shader(), surface->shader());
    EXPECT_EQ(plain->color(), Color(0.2f, 0.3f, 0.4f));
    EXPECT_FLOAT_EQ(plain->GetFloat("_Smoothness"), 0.5f);
    EXPECT_EQ(plain->mainTexture(), Texture2D::GrayTexture()) << "no texture keeps the surface's map";
    EXPECT_EQ(surface->color(), Color::white) << "the surface itself is untouched";

    auto landing = kit.PromenadeMaterial("Beach stair landings", Color::white, 0.27f, "BeachAccessLanding");
    ASSERT_TRUE(landing->mainTexture());
    EXPECT_EQ(landing->mainTexture()->name, "Coast/BeachAccessLanding");
    // Two separate materials must point at the same texture object, so asking again for a picture
    // does not load a second copy.
    EXPECT_EQ(kit.PromenadeMaterial("Again", Color::white, 0.27f, "BeachAccessLanding")->mainTexture(),
              landing->mainTexture())
        << "one picture, shared";
    EXPECT_NE(kit.PromenadeMaterial("Railing", Color::white, 0.5f), plain) << "nothing is cached";
    // Differs from passing no texture name at all: a name that cannot be found clears the map and
    // does not fall back to the surface's gray one.
    auto missing = kit.PromenadeMaterial("Sign", Color::white, 0.5f, "NoSuchPicture");
    EXPECT_FALSE(missing->mainTexture()) << "a missing picture leaves the map empty";

    auto lamp = kit.EmissiveMat("Lamp", Color::white, Color(2, 1.5f, 1), 0.4f);
    EXPECT_TRUE(lamp->IsKeywordEnabled("_EMISSION"));
    EXPECT_EQ(lamp->GetColor("_EmissionColor"), Color(2, 1.5f, 1));
    EXPECT_FALSE(surface->IsKeywordEnabled("_EMISSION"));
}

TEST_F(WorldFactoriesTest, RoadPaintIsCachedTransparentAndCastsNoShadow) {
    auto white = kit.RoadPaint(false), yellow = kit.RoadPaint(true);
    EXPECT_EQ(kit.RoadPaint(true), yellow);
    EXPECT_EQ(kit.RoadPaint(false), white);
    EXPECT_NE(white, yellow);
    EXPECT_EQ(kit.yellowEnamel, yellow);
    EXPECT_EQ(white->name, "White road enamel");
    EXPECT_EQ(yellow->name, "Ochre road enamel");
    EXPECT_EQ(yellow->color(), Color::FromBytes(225, 166, 62));
    for (const auto& paint : {white, yellow}) {
        // 2965 lies between the last opaque queue and the transparent one, so the paint blends
        // over the finished road yet is drawn before ordinary transparent objects.
        EXPECT_EQ(paint->renderQueue(), 2965);
        EXPECT_GT(paint->renderQueue(), RenderQueue::GeometryLast);
        EXPECT_LT(paint->renderQueue(), RenderQueue::Transparent);
        EXPECT_FALSE(paint->GetShaderPassEnabled("ShadowCaster"));
        EXPECT_TRUE(paint->IsKeywordEnabled("_SURFACE_TYPE_TRANSPARENT"));
        EXPECT_EQ(paint->GetTag("RenderType"), "Transparent");
        EXPECT_EQ(paint->mainTextureScale(), Vector2(0.84f, 0.84f));
        // Ordinary alpha blending without depth writes: the paint mixes with the road beneath and
        // does not hide what is drawn after it.
        RenderState state = paint->renderState();
        EXPECT_TRUE(state.blend);
        EXPECT_EQ(state.src, BlendFactor::SrcAlpha);
        EXPECT_EQ(state.dst, BlendFactor::OneMinusSrcAlpha);
        EXPECT_FALSE(state.zWrite);
    }
    // Queue and shadow pass are changed on the paints' own copies; on the shared surface the same
    // changes would affect everything drawn with it.
    EXPECT_EQ(surface->renderQueue(), RenderQueue::Geometry);
    EXPECT_TRUE(surface->GetShaderPassEnabled("ShadowCaster"));
}

TEST_F(WorldFactoriesTest, PiecesShareTheSurfaceAndCarryTheirColourInTheBlock) {
    Transform* red = kit.Piece(kit.scenicFixtures, PrimitiveType::Sphere, "Buoy", {1, 2, 3}, {2, 2, 2}, Color::red);
    // No parent is passed; FixtureBox hangs the box under kit.scenicFixtures by itself.
    Transform* box = kit.FixtureBox("Bench", 4, 0.2f, 5, 1.8f, 0.4f, 0.5f, Color::blue);
    EXPECT_EQ(red->parent(), kit.scenicFixtures);
    EXPECT_EQ(box->parent(), kit.scenicFixtures);
    EXPECT_EQ(red->localPosition(), Vector3(1, 2, 3));
    EXPECT_EQ(box->localScale(), Vector3(1.8f, 0.4f, 0.5f));
    EXPECT_EQ(box->gameObject()->name(), "Bench");
    auto* rr = red->gameObject()->GetComponent<MeshRenderer>();
    auto* br = box->gameObject()->GetComponent<MeshRenderer>();
    EXPECT_EQ(rr->sharedMaterial(), surface);
    EXPECT_EQ(br->sharedMaterial(), surface);
    MaterialPropertyBlock block;
    // Read only after both pieces exist. Were the renderers sharing one property block, the buoy
    // would come back blue, the colour set last.
    rr->GetPropertyBlock(block);
    EXPECT_EQ(block.GetColor("_BaseColor"), Color::red) << "the renderer kept its own copy";
    br->GetPropertyBlock(block);
    EXPECT_EQ(block.GetColor("_BaseColor"), Color::blue);
    EXPECT_NE(red->gameObject()->GetComponent<SphereCollider>(), nullptr);
    EXPECT_NE(box->gameObject()->GetComponent<BoxCollider>(), nullptr);
    // A null parent is accepted. The collider follows the primitive: sphere, box, capsule for the
    // cylinder, and a mesh collider for the flat quad.
    Transform* post = kit.Piece(nullptr, PrimitiveType::Cylinder, "Post", {}, Vector3::one, Color::white);
    EXPECT_NE(post->gameObject()->GetComponent<CapsuleCollider>(), nullptr);
    Transform* sheet = kit.Piece(nullptr, PrimitiveType::Quad, "Sheet", {}, Vector3::one, Color::white);
    EXPECT_NE(sheet->gameObject()->GetComponent<MeshCollider>(), nullptr);
}

TEST_F(WorldFactoriesTest, PavingProjectsFromAboveAndStepsFollowTheRhythm) {
    PromenadeMesh mesh(surface);
    // An upright face at x = 1. Its texture u is (x + y) / 2, so the lower corner gets 0.5 and the
    // upper 0.6; from x alone both would get 0.5 and the paving would smear up the riser. v is z /
    // 2.
    WorldFactories::PavedFace(mesh, {1, 0, 0}, {1, 0.2f, 0}, {1, 0.2f, 1}, {1, 0, 1}, 2);
    EXPECT_FLOAT_EQ(mesh.uv[0].x, 1 / 2.0f);
    EXPECT_FLOAT_EQ(mesh.uv[1].x, 1.2f / 2.0f);
    EXPECT_FLOAT_EQ(mesh.uv[2].y, 0.5f);

    PromenadeMesh up(surface), down(surface);
    WorldFactories::LevelPatch(up, 0, 2, 0, 3, 0.1f, 4);
    // Swapping the two x bounds reverses the winding, so the same patch faces down. The order of
    // the bounds therefore chooses the visible side.
    WorldFactories::LevelPatch(down, 2, 0, 0, 3, 0.1f, 4);
    EXPECT_EQ(up.normals[0], Vector3::up);
    EXPECT_EQ(down.normals[0], Vector3::down);
    EXPECT_EQ(up.vertices[0], Vector3(0, 0.1f, 0));

    auto ramp = WorldFactories::StepProfile(21);
    // Points 3i - 1 and 3i are the top and foot of riser i. At z = 21 they coincide, leaving only
    // the sloping line.
    for (int i = 1; i <= 3; ++i) EXPECT_EQ(ramp[3 * i - 1], ramp[3 * i]) << "risers collapse into a ramp";
    for (float z : {-8.0f, 50.0f}) {
        auto steps = WorldFactories::StepProfile(z);
        // Away from the ramp the three risers are each 0.216 m high, a drop of 0.648 m over them,
        // with the points running downward.
        for (int i = 1; i <= 3; ++i) EXPECT_NEAR(steps[3 * i - 1].y - steps[3 * i].y, 0.216f, 1e-5) << z;
        for (const Vector3& p : steps) EXPECT_EQ(p.z, z);
    }
    auto deepest = WorldFactories::StepProfile(6);
    // Points 0 and 3 are one tread apart, and x falls along the profile, so the difference is
    // positive.
    EXPECT_NEAR(deepest[0].x - deepest[3].x, 0.78f, 1e-5) << "k = 1 gives the deepest treads";
    EXPECT_EQ(deepest[0], Vector3(-5.99f, -0.008f, 6));
}
