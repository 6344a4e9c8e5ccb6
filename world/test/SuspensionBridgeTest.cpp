#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/render/Material.h"
#include "engine/render/MaterialPropertyBlock.h"
#include "engine/render/Shader.h"
#include "world/SuspensionBridge.h"
#include "world/test/BridgeTestKit.h"
#include "world/test/WorldTestKit.h"

namespace vestrel {

namespace {

using Bridge = SuspensionBridge;

struct Built {
    GameObject* root = GameObject::Create("World");
    std::shared_ptr<Material> surface = std::make_shared<Material>(Shader::Find("lit"));
    MaterialPropertyBlock tint;
    Bridge bridge{BridgeSite{root->transform(), surface, &tint}};
    Built() { bridge.BuildBridge(); }
};

}  // namespace

using SuspensionBridgeTest = BridgeTest;

TEST(SuspensionBridgeFrame, CableHangsInParabolasBetweenTheTowerTops) {
    struct Case {
        float z, height;
    } cases[] = {{-1, 18.35f}, {91, 18.35f}, {45, 6.73f}, {-47, 6.73f}, {137, 6.73f}, {68, 9.635f}};
    for (auto c : cases) EXPECT_NEAR(Bridge::CableHeight(c.z), c.height, 1e-4f) << "z = " << c.z;
}

TEST(SuspensionBridgeFrame, SegmentsCarryLampsPiersAndSuspendersWhereTheyBelong) {
    struct Segment {
        float z;
        bool lamps, pier;
    } segments[] = {{-283, false, true}, {-91, false, true}, {-67, true, true},  {-43, true, false},
                    {125, true, false},  {149, true, true},  {173, false, true}, {365, false, true}};
    for (auto s : segments) {
        EXPECT_EQ(Bridge::LitSegment(s.z), s.lamps) << "segment " << s.z;
        EXPECT_EQ(Bridge::ApproachPierSegment(s.z), s.pier) << "segment " << s.z;
    }
    int piers = 0;
    for (int n = 0; n < 28; ++n) piers += Bridge::ApproachPierSegment(-283 + 24.0f * n);
    EXPECT_EQ(piers, 20);
    // None at the anchors (the cable is at 6.73 there) nor at mid-span, none on odd segments.
    struct Cable {
        int D;
        bool suspender;
    } cable[] = {{0, false},  {2, false},  {4, true},  {19, false}, {20, true},
                 {38, false}, {40, false}, {76, true}, {78, false}};
    for (auto c : cable) EXPECT_EQ(Bridge::SuspenderAt(c.D), c.suspender) << "cable segment " << c.D;
}

TEST(SuspensionBridgeFrame, DeckPointSkewsTheAxisAndCrownsTheSouthTower) {
    ExpectNear(Bridge::DeckPoint(0, 0, 45), {-102, 0, 45}, 1e-5f, "mid-span");
    ExpectNear(Bridge::DeckPoint(0, 18.35f, Bridge::SouthTowerStation), Bridge::SouthTowerCrown, 1e-4f, "crown");
    ExpectNear(Bridge::DeckPoint(2, 1, 55), {-102 + 0.95f + 2, 1, 55}, 1e-4f, "offset and skew");
}

TEST(SuspensionBridgeFrame, AtlasPatchesAreInsetAndClamped) {
    // The truss cell (304, 8, 704, 240): one pixel in from each edge, v = 1 at the top.
    ExpectNear(Bridge::Patch(304, 8, 704, 240, 0, 1), {305.0f / 1024, 1 - 9.0f / 1024, 0}, 1e-6f, "top left");
    ExpectNear(Bridge::Patch(304, 8, 704, 240, 1, 0), {1007.0f / 1024, 1 - 247.0f / 1024, 0}, 1e-6f, "bottom right");
    ExpectNear(Bridge::Patch(304, 8, 704, 240, 1.7f, -3), Bridge::Patch(304, 8, 704, 240, 1, 0), 1e-7f, "clamped");

    // Up a pier column the photo stops at its top from y = 4.34 on.
    auto pier = Bridge::ApproachPierProjection(-283);
    Vector3 side(1, 0, 0);
    Vector2 top = Bridge::Patch(544, 416, 205, 300, 0.5f, 1);
    EXPECT_NEAR(pier({0, 4.34f, -283}, side).y, top.y, 1e-6f);
    EXPECT_NEAR(pier({0, 4.6f, -283}, side).y, top.y, 1e-6f);
    EXPECT_GT(top.y - pier({0, 4.2f, -283}, side).y, 1e-4f);

    // The two legs' sides take opposite edge strips of the tower cell.
    auto tower = Bridge::TowerProjection(-1);
    Vector3 centre = Bridge::DeckPoint(0, 0, -1);
    Vector2 left = tower(centre + Vector3(-2.5f, 5, 0), {-1, 0, 0});
    Vector2 right = tower(centre + Vector3(2.5f, 5, 0), {1, 0, 0});
    EXPECT_NEAR(left.x, Bridge::Patch(8, 8, 272, 764, 0.105f, 0).x, 1e-6f);
    EXPECT_NEAR(right.x, Bridge::Patch(8, 8, 272, 764, 0.895f, 0).x, 1e-6f);
    // A face across the bridge spans the cell's breadth instead.
    EXPECT_NEAR(tower(centre + Vector3(2.44f, 5, 0), {0, 0, -1}).x, Bridge::Patch(8, 8, 272, 764, 1, 0).x, 1e-6f);
}

// Each batch in beams of 24 vertices (six four-cornered faces), portals in
// 18 arch slices of four faces:
//   piers       2 tower plinths
//   roadway     28 segments x (2 decks + 4 floor beams + 4 deck braces)
//   steel       2 anchor cap slabs + 2 cables x 80 segments
//   suspenders  28 x 2 handrails + 30 lamp posts (10 lit segments x 3)
//               + 4 saddles + 2 x 34 suspenders (the even cable segments
//               where the cable clears 6.92 m: not at the anchors, not at
//               mid-span)
//   panels      28 x 2 truss planes x 4 panels x 6 members
//               + 20 approach piers x (foundation + 2 columns + cap portal)
//               + 2 anchor piers x (foundation + body)
//               + 2 towers x (foundation + 2 legs + 2 portals)
//   lamps       30 lamp heads
TEST(SuspensionBridgeFrame, EveryBatchHoldsItsSolidsWithin16BitIndices) {
    const int beam = 24, portal = 18 * 4 * 4;
    Bridge::Batches b = Bridge::Assemble();
    struct Case {
        const char* name;
        const BridgeMesh& mesh;
        int vertices;
    } cases[] = {
        {"piers", b.piers, 2 * beam},
        {"roadway", b.roadway, 28 * 10 * beam},
        {"steel", b.steel, (2 + 2 * 80) * beam},
        {"suspenders", b.suspenders, (28 * 2 + 30 + 4 + 2 * 34) * beam},
        {"panels", b.panels,
         28 * 2 * 4 * 6 * beam + 20 * (3 * beam + portal) + 2 * 2 * beam + 2 * (3 * beam + 2 * portal)},
        {"lamps", b.lamps, 30 * beam},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(static_cast<int>(c.mesh.vertices.size()), c.vertices) << c.name;
        EXPECT_EQ(c.mesh.uv.size(), c.mesh.vertices.size()) << c.name;
        EXPECT_EQ(c.mesh.indices.size() * 2, c.mesh.vertices.size() * 3) << c.name;
        EXPECT_LT(c.vertices, 65536) << c.name;
    }
}

TEST_F(SuspensionBridgeTest, SixPaintedUnshadowedObjectsUnderTheRoot) {
    Built w;
    struct Case {
        const char* name;
        Color paint;
        bool photo;
    } cases[] = {
        {Bridge::PiersName, Color::FromBytes(128, 137, 139), true},
        {Bridge::RoadwayName, Color::FromBytes(83, 91, 102), false},
        {Bridge::SteelName, Color::FromBytes(184, 187, 191), false},
        {Bridge::SuspendersName, Color::FromBytes(156, 164, 176), false},
        {Bridge::PanelsName, Color::FromBytes(255, 255, 255), true},
        {Bridge::LampsName, Color::FromBytes(249, 224, 185), false},
    };
    for (int i = 0; i < 6; ++i) {
        const Case& c = cases[i];
        MeshRenderer* r = w.bridge.renderers[i];
        ASSERT_TRUE(r) << c.name;
        EXPECT_EQ(r->gameObject()->name(), c.name);
        EXPECT_EQ(r->transform()->parent(), w.root->transform()) << c.name;
        Mesh* mesh = MeshOf(r);
        ASSERT_TRUE(mesh) << c.name;
        EXPECT_EQ(mesh->name, c.name);
        EXPECT_EQ(mesh->indexFormat(), IndexFormat::UInt16) << c.name;
        EXPECT_EQ(r->shadowCastingMode, ShadowCastingMode::Off) << c.name;
        MaterialPropertyBlock block;
        r->GetPropertyBlock(block);
        Color paint = block.GetColor("_BaseColor");
        EXPECT_NEAR(paint.r, c.paint.r, 1e-6f) << c.name;
        EXPECT_NEAR(paint.b, c.paint.b, 1e-6f) << c.name;
        auto mat = r->sharedMaterial();
        if (c.photo) {
            EXPECT_NE(mat, w.surface) << c.name;
            EXPECT_TRUE(mat->mainTexture()) << c.name << " has no photo";
        }
        ExpectSoundMesh(*mesh);
    }
    // Plain paint shares the surface; the lamps glow on their own copy.
    EXPECT_EQ(w.bridge.renderers[1]->sharedMaterial(), w.surface);
    auto lamp = w.bridge.renderers[5]->sharedMaterial();
    EXPECT_NE(lamp, w.surface);
    EXPECT_TRUE(lamp->IsKeywordEnabled("_EMISSION"));
    EXPECT_NEAR(lamp->GetColor("_EmissionColor").g, 0.41f, 1e-6f);
    EXPECT_FALSE(w.surface->IsKeywordEnabled("_EMISSION"));
    // The landings come with the bridge.
    ASSERT_TRUE(w.bridge.landings.headlands);
    EXPECT_EQ(w.bridge.landings.headlands->transform()->parent(), w.root->transform());
}

// The self-orienting faces turn out of their solids: the top of every
// upper-deck segment faces the sky.
TEST(SuspensionBridgeFrame, SolidsFaceOutward) {
    Bridge::Batches b = Bridge::Assemble();
    const BridgeMesh& road = b.roadway;
    int upFacing = 0;
    for (size_t t = 0; t + 2 < road.indices.size(); t += 6) {
        Vector3 p0 = road.vertices[road.indices[t]], p1 = road.vertices[road.indices[t + 1]],
                p2 = road.vertices[road.indices[t + 2]];
        Vector3 n = Vector3::Cross(p1 - p0, p2 - p0);
        float y = (p0.y + p1.y + p2.y) / 3;
        // The top of the upper deck (5.99 + 0.115).
        if (std::fabs(y - 6.105f) < 1e-3f && std::fabs(n.y) > 0) {
            EXPECT_GT(n.y, 0);
            ++upFacing;
        }
    }
    EXPECT_EQ(upFacing, 28);
}

}  // namespace vestrel
