/*
 * Tests the burst effect from its raw assets up to its removal from the scene. The mesh, mask and
 * texture tests call the static builders directly and compare counts, positions and bytes. The
 * effect tests spawn a burst and read its layers' materials and transforms, posing it at a chosen
 * time through Sample; the removal test runs whole frames instead, so that the effect's own clock
 * advances. Scene, clock, roster and asset roots are shared by the whole process, so the fixture
 * puts them back after each test, and the last test empties the shared asset store before it
 * counts build steps.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "audio_fx/BurstFxAssets.h"
#include "audio_fx/BurstShockwaveFx.h"
#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Texture2D.h"
#include "rules/GameLocale.h"
#include "rules/RunnerCatalog.h"

using namespace vestrel;

namespace {

struct BurstFxTest : ::testing::Test {
    void SetUp() override {
        Resources::SetRoots({VESTREL_SOURCE_ASSETS});
        Time::Reset();
    }
    void TearDown() override {
        Scene::Clear();
        Time::Reset();
        RunnerCatalog::ClearOta();
        Resources::SetRoots({});
    }
    // Runs one whole frame. The clock moves first, so that the updates see this frame's time step,
    // and the scene's frame end comes last.
    static void Frame(double seconds) {
        Time::BeginFrame(seconds);
        Scene::RunUpdate();
        Scene::RunLateUpdate();
        Scene::EndFrame();
    }
    // Names of the direct children in sibling order, so a comparison with a list checks the order
    // of the layers as well as their presence.
    static std::vector<std::string> Children(const BurstShockwaveFx* fx) {
        std::vector<std::string> names;
        Transform* t = fx->transform();
        for (int i = 0; i < t->childCount(); ++i) names.push_back(t->GetChild(i)->gameObject()->name());
        return names;
    }
    static float Alpha(const std::shared_ptr<Material>& m) { return m->GetColor("_BaseColor").a; }
};

int Byte(float a) { return static_cast<int>(std::lround(a * 255)); }

}  // namespace

TEST_F(BurstFxTest, MeshesHaveTheirCountsAndKeyVertices) {
    struct Case {
        std::shared_ptr<Mesh> mesh;
        const char* name;
        int vertices, indices;
    };
    // The counts follow from the arguments. A strip of n segments has n + 1 pairs of vertices and
    // 6n indices, so the 32-segment cylinder has 66 and 192. The cone is a grid of 29 by 13
    // vertices, 377, with 28 * 12 * 6 = 2016 indices. Rays, shards and petals are separate quads
    // of 4 vertices and 6 indices each. Later checks pick meshes by their position in this table,
    // so a new row belongs at the end.
    const Case cases[] = {
        {BurstShockwaveFx::BuildFlatQuadMesh(), "BurstFlatQuad", 4, 6},
        {BurstShockwaveFx::BuildVerticalQuadMesh(), "BurstVerticalQuad", 4, 6},
        {BurstShockwaveFx::BuildCrossedBeamMesh(), "BurstBeamCross", 8, 12},
        {BurstShockwaveFx::BuildOpenCylinderMesh(32), "BurstDomainCylinder", 66, 192},
        {BurstShockwaveFx::BuildLightRayRingMesh(12), "BurstRayRing", 48, 72},
        {BurstShockwaveFx::BuildAscendingHelixRibbonMesh(2, 40), "BurstAscendingHelix", 164, 480},
        {BurstShockwaveFx::BuildForwardDragonHelixMesh(2, 38), "BurstForwardDragonHelix", 156, 456},
        {BurstShockwaveFx::BuildRuneBandRingMesh(40), "BurstRuneBandRing", 82, 240},
        {BurstShockwaveFx::BuildForwardQiConeMesh(28, 12), "BurstQiVortexCone", 377, 2016},
        {BurstShockwaveFx::BuildLotusCrownMesh(10, 6), "BurstSacredLotusCrown", 210, 720},
        {BurstShockwaveFx::BuildCrescentSlashArcMesh(24), "BurstCrescentArc", 50, 144},
        {BurstShockwaveFx::BuildShardSwarmMesh(48), "BurstStarlightShards", 192, 288},
        {BurstShockwaveFx::BuildPetalSwarmMesh(56), "BurstFloatingPetals", 224, 336},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.mesh->name, c.name);
        EXPECT_EQ(c.mesh->vertexCount(), c.vertices);
        EXPECT_EQ(c.mesh->GetIndexCount(0), c.indices);
        // Colours and normals run parallel to the vertices; a missing entry would leave a vertex
        // without its fade or its facing.
        EXPECT_EQ(static_cast<int>(c.mesh->colors().size()), c.vertices);
        EXPECT_EQ(static_cast<int>(c.mesh->normals().size()), c.vertices);
    }
    auto near = [](Vector3 a, Vector3 b) { return (a - b).magnitude() < 1e-4f; };
    // The flat quad faces up.
    EXPECT_GT(cases[0].mesh->normals()[0].y, 0.99f);
    // The cylinder has 33 columns for 32 segments: vertex 64 starts the closing column and stands
    // exactly on vertex 0, so the wall has no gap.
    const auto& cyl = cases[3].mesh->vertices();
    EXPECT_TRUE(near(cyl[64], cyl[0]));
    EXPECT_TRUE(near(cyl[0], {1, -0.15f, 0}));
    // Ray 0 is a wide, full-height card at (1, 0, 0); ray 1 narrow and 0.78 high.
    const auto& rays = cases[4].mesh->vertices();
    EXPECT_TRUE(near(rays[0], {1, 0, -0.24f}));
    EXPECT_TRUE(near(rays[2], {1, 1, 0.24f}));
    // Four vertices make a ray, so 4 to 7 belong to ray 1, and 6 is its upper corner just as 2 is
    // for ray 0. Its width of 0.28 compares with 0.48 for ray 0.
    EXPECT_NEAR(rays[6].y, 0.78f, 1e-5f);
    EXPECT_NEAR((rays[4] - rays[5]).magnitude(), 0.28f, 1e-4f);
    // Each helix strand ends in a point of alpha 0.
    for (int m : {5, 6}) {
        const Mesh& h = *cases[m].mesh;
        int segs = m == 5 ? 40 : 38;
        for (int k = 0; k < 2; ++k)
            for (int end : {0, segs}) {
                // A strand holds segs + 1 pairs, 2 * segs + 2 vertices, and the second strand
                // follows the first. For 40 segments, the end of strand 1 is 82 + 80 = 162, the
                // last pair of the 164 vertices.
                int b = k * (2 * segs + 2) + 2 * end;
                EXPECT_TRUE(near(h.vertices()[b], h.vertices()[b + 1])) << m << " " << k << " " << end;
                EXPECT_EQ(Byte(h.colors()[b].a), 0);
            }
        // Vertex segs opens pair segs / 2, which is the exact middle because both segment counts
        // are even: pair 20 of 0 to 40, pair 19 of 0 to 38.
        EXPECT_EQ(Byte(h.colors()[segs].a), 255);  // the middle pair of strand 0
    }
    // Vertices 24 and 25 are pair 12 of 0 to 24, the middle of the arc. One edge is opaque there
    // and the other has three quarters of the alpha, 191 of 255, while the arc's first vertex is
    // fully clear.
    const Mesh& arc = *cases[10].mesh;
    EXPECT_TRUE(near(arc.vertices()[25], {0, 0.121f, 0.58f}));
    EXPECT_NEAR(arc.vertices()[24].x, 0, 1e-5f);
    EXPECT_EQ(Byte(arc.colors()[25].a), 255);
    EXPECT_EQ(Byte(arc.colors()[24].a), 191);
    EXPECT_EQ(Byte(arc.colors()[0].a), 0);
    // Particle 0 of each swarm sits on +x at its first height.
    auto centre = [](const Mesh& m) {
        const auto& v = m.vertices();
        // The mean of a quad's four corners is its centre, however the quad is turned, so the
        // checks below don't depend on the particle's tilt.
        return (v[0] + v[1] + v[2] + v[3]) / 4;
    };
    Vector3 shard = centre(*cases[11].mesh), petal = centre(*cases[12].mesh);
    // The height range is cut into as many slots as there are particles, and each particle 0 sits
    // in the middle of the lowest slot: 0.1 + 2.25 * 0.5 / 48 is about 0.123 for the shards, and
    // the petals start near 0.101.
    EXPECT_NEAR(shard.y, 0.1f + 2.25f * 0.5f / 48, 1e-5f);
    EXPECT_NEAR(shard.z, 0, 1e-5f);
    EXPECT_GT(shard.x, 0.6f);
    EXPECT_NEAR(petal.y, 0.08f + 2.32f * 0.5f / 56, 1e-5f);
    EXPECT_NEAR(petal.z, 0, 1e-5f);
}

TEST_F(BurstFxTest, MasksHaveTheirPeaksCentresAndCorners) {
    using M = BurstShockwaveFx::Mask;
    struct Case {
        M mask;
        // Alpha bytes from 0 to 255. The peak is the largest value anywhere in the mask.
        int size, peak, centre, corner;  // -1: not checked
    };
    const Case cases[] = {
        {M::Ring, 256, 5, -1, 0},          {M::ArcaneAstrolabe, 512, 24, -1, 0}, {M::BaguaTaiji, 512, 20, -1, 0},
        {M::LotusMandala, 512, 20, -1, 0}, {M::EclipseSigil, 512, 14, -1, 0},    {M::RibbonEnergy, 256, 42, -1, -1},
        {M::RuneBand, 256, 24, -1, -1},    {M::QiVortex, 256, 255, -1, -1},      {M::LotusPetal, 256, 3, -1, -1},
        {M::SoftPetal, 128, 19, -1, -1},   {M::StarSparkle, 128, 241, -1, -1},   {M::CrescentBlade, 256, 255, -1, -1},
        {M::Beam, 128, 4, -1, -1},         {M::Backdrop, 128, 3, -1, -1},        {M::BackingDisc, 128, 115, 115, 10},
        {M::MoonCore, 128, 56, 56, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mask));
        auto a = BurstShockwaveFx::MaskAlpha(c.mask, c.size);
        int n = c.size * c.size;
        int peak = *std::max_element(a.get(), a.get() + n);
        EXPECT_NEAR(peak, c.peak, 1);
        // With an even size the true centre lies between four texels; this takes the one just past
        // it, (64, 64) in a mask of 128.
        int mid = c.size / 2;
        if (c.centre >= 0) { EXPECT_NEAR(a[mid * c.size + mid], c.centre, 1); }
        if (c.corner >= 0) {
            // The first and last texel of the first row, then the first and last of the last row.
            for (int k : {0, c.size - 1, n - c.size, n - 1}) EXPECT_NEAR(a[k], c.corner, 1);
        }
    }
    // The strips wrap along u: the jump across the seam is no larger than
    // the steepest step between neighbouring texels inside.
    for (M m : {M::RibbonEnergy, M::RuneBand, M::QiVortex}) {
        auto a = BurstShockwaveFx::MaskAlpha(m, 256);
        // Both maxima are taken over the whole mask and not row by row, so a seam passes if a step
        // as steep exists anywhere inside.
        int seam = 0, inside = 0;
        for (int i = 0; i < 256; ++i) {
            seam = std::max(seam, std::abs(a[i * 256] - a[i * 256 + 255]));
            for (int j = 1; j < 256; ++j) inside = std::max(inside, std::abs(a[i * 256 + j] - a[i * 256 + j - 1]));
        }
        EXPECT_LE(seam, inside) << static_cast<int>(m);
    }
    // Twelve rune cells across: at 12 x 16 texels the band repeats every 16.
    auto rune = BurstShockwaveFx::MaskAlpha(M::RuneBand, 192);
    // A cell is 192 / 12 = 16 texels wide, so each texel is compared with the one in the next
    // cell. The last cell has no right neighbour and is reached only as the partner of the
    // eleventh. One step of difference is left for rounding.
    int drift = 0;
    for (int i = 0; i < 192; ++i)
        for (int j = 0; j + 16 < 192; ++j) drift = std::max(drift, std::abs(rune[i * 192 + j] - rune[i * 192 + j + 16]));
    EXPECT_LE(drift, 1);
    // Trigram sector 0 (+x) holds three solid lines; sector 7 three broken ones.
    auto bagua = BurstShockwaveFx::MaskAlpha(M::BaguaTaiji, 512);
    // Maps mask coordinates from -1..1 to a texel: 0 gives 256, and 1 would give 512, so it is
    // clamped to 511.
    auto at = [&](float x, float y) {
        int j = std::clamp(static_cast<int>((x + 1) / 2 * 512), 0, 511), i = std::clamp(static_cast<int>((y + 1) / 2 * 512), 0, 511);
        return bagua[i * 512 + j];
    };
    // 0.39 is close to pi / 8, the middle of a 45 degree sector, where a broken line has its gap.
    // The second angle mirrors the first below the x axis, so the two samples share column 401 and
    // lie in rows 315 and 196.
    float s0 = 0.39f, s7 = 2 * 3.14159265f - 0.39f;
    EXPECT_GT(at(0.615f * std::cos(s0), 0.615f * std::sin(s0)), at(0.615f * std::cos(s7), 0.615f * std::sin(s7)));
}

TEST_F(BurstFxTest, TexturesAreWhiteMasksWithTheirWrapModes) {
    auto disc = BurstShockwaveFx::BuildBackingDiscTexture(16);
    auto qi = BurstShockwaveFx::BuildQiVortexTexture(16);
    EXPECT_EQ(disc->width(), 16);
    EXPECT_FALSE(disc->mipChain());
    // The texture isn't kept readable, yet bytePixels still gives the test its colours below.
    EXPECT_FALSE(disc->isReadable());
    EXPECT_EQ(disc->wrapModeU(), TextureWrapMode::Clamp);
    EXPECT_EQ(qi->wrapModeU(), TextureWrapMode::Repeat);
    for (const Color32& c : disc->bytePixels()) ASSERT_TRUE(c.r == 255 && c.g == 255 && c.b == 255);
    // The peak is a fraction of full alpha: 0.45 is the 115 of 255 that the mask table expects for
    // this disc. The tolerance is wider here because the texture has just 16 texels a side.
    EXPECT_NEAR(BurstShockwaveFx::MaskPeak(disc.get()), 0.45f, 0.02f);
    // Without a texture the peak counts as full.
    EXPECT_EQ(BurstShockwaveFx::MaskPeak(nullptr), 1);
}

TEST_F(BurstFxTest, StylesFollowTheRosterRoleAndId) {
    struct Case {
        const char* id;
        RunnerRole role;
        BurstStyle style;
    };
    // Rows with the same role but different styles show that the id can override the role: Noir
    // and guard are both defenders, and HARIN and sunny are both strikers.
    const Case cases[] = {
        {"velvet-star", RunnerRole::Healer, BurstStyle::HealBloom},
        {"Noir", RunnerRole::Defender, BurstStyle::EclipseSnap},
        {"HARIN", RunnerRole::Striker, BurstStyle::MartialPalm},
        {"wild-rose", RunnerRole::Striker, BurstStyle::MartialPalm},
        {"sunny", RunnerRole::Striker, BurstStyle::HeelStomp},
        {"guard", RunnerRole::Defender, BurstStyle::MartialPalm},
    };
    for (const Case& c : cases) {
        RunnerProfile p(c.id, "Test", RunnerGrade::R, RunnerAccess::FreeStarter, "", "", "", true, true, "Mina", "",
                        "", 1, "", c.role);
        int index = RunnerCatalog::RegisterOrUpdateOta(p);
        // The test profile must land behind the built-in roster. An assert stops here, since any
        // other index would make the style check read a different runner.
        ASSERT_GE(index, RunnerCatalog::BuiltInCount);
        EXPECT_EQ(BurstShockwaveFx::StyleForPerformer(index), c.style) << c.id;
    }
    // An index just below or just past the roster falls back to the heel stomp.
    EXPECT_EQ(BurstShockwaveFx::StyleForPerformer(-1), BurstStyle::HeelStomp);
    EXPECT_EQ(BurstShockwaveFx::StyleForPerformer(RunnerCatalog::Count()), BurstStyle::HeelStomp);
    // Index 4 shares the name of index 0, and a negative index is treated as 0.
    EXPECT_EQ(BurstShockwaveFx::SkillNameFor(0), BurstShockwaveFx::SkillNameFor(4));
    EXPECT_EQ(BurstShockwaveFx::SkillNameFor(-1), BurstShockwaveFx::SkillNameFor(0));
    // A performer index of -1 has no name to show, so the title opens with STAGE and the second
    // argument picks the skill.
    EXPECT_EQ(BurstShockwaveFx::SkillTitleFor(-1, 2), "STAGE  ·  " + BurstShockwaveFx::SkillNameFor(2));
    EXPECT_NE(BurstShockwaveFx::SkillNameFor(1), BurstShockwaveFx::SkillNameFor(3));
}

TEST_F(BurstFxTest, EachModeBuildsItsLayers) {
    struct Case {
        bool full, mini, simple;
        BurstStyle style;
        const char* name;
        std::vector<std::string> layers;
        bool light;
    };
    // The ten layers shared by the four styles in their full-size form, in the order they are
    // created.
    const std::vector<std::string> fantasy = {"StageDomainBackdrop", "StageLightRays", "SigilContrastDisc",
                                              "GroundMagicSigil", "HoverMagicTier", "ShockwaveRing",
                                              "ImpactSpotlight", "SecondaryRing", "HelixEnergyRibbons",
                                              "FantasyManaSwarm"};
    // The style's own layers come after the shared ones and the light comes last, so a layer
    // created at another point fails the comparison.
    auto with = [&](std::vector<std::string> extra) {
        std::vector<std::string> all = fantasy;
        all.insert(all.end(), extra.begin(), extra.end());
        all.push_back("BurstImpactLight");
        return all;
    };
    // The second row isn't a full burst and still has its whole set of layers, so that flag
    // doesn't thin them out. A mini burst keeps four ground and beam layers plus its petals and
    // has no light. The last row sets both mini and simple, and simple wins.
    const Case cases[] = {
        {true, false, false, BurstStyle::HeelStomp, "BurstFantasyFx_HeelStomp",
         with({"AstrolabeBandA", "AstrolabeBandB", "CelestialBackHalo"}), true},
        {false, false, false, BurstStyle::MartialPalm, "BurstFantasyFx_MartialPalm",
         with({"QiVortexCone", "PalmBaguaSeal", "QiCrescentBladeA", "QiCrescentBladeB"}), true},
        {true, false, false, BurstStyle::HealBloom, "BurstFantasyFx_HealBloom",
         with({"SacredLotusCrown", "HealHaloLower", "HealHaloUpper"}), true},
        {true, false, false, BurstStyle::EclipseSnap, "BurstFantasyFx_EclipseSnap",
         with({"EclipseMoonCore", "EclipseCoronaHalo", "VoidSlashArcA", "VoidSlashArcB"}), true},
        {false, true, false, BurstStyle::HealBloom, "BurstFantasyFx_HealBloom",
         {"SigilContrastDisc", "GroundMagicSigil", "ShockwaveRing", "ImpactSpotlight", "MateHealPetals"}, false},
        {true, true, true, BurstStyle::EclipseSnap, "BurstSimpleFx_EclipseSnap",
         {"SimpleSigil", "SimpleShockwaveRing"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BurstShockwaveFx* fx = BurstShockwaveFx::Spawn({1, 0, 2}, Quaternion::identity, Color::white, c.full, c.style,
                                                       c.mini, c.simple);
        EXPECT_EQ(fx->gameObject()->name(), c.name);
        EXPECT_EQ(Children(fx), c.layers);
        EXPECT_EQ(fx->impactLight != nullptr, c.light);
        EXPECT_EQ(fx->IsSimpleMode(), c.simple);
        // True includes inactive children, so a layer that starts hidden is checked too.
        for (auto* r : fx->gameObject()->GetComponentsInChildren<MeshRenderer>(true)) {
            int queue = r->sharedMaterial()->renderQueue();
            bool alphaLayer = r->gameObject()->name() == "StageDomainBackdrop" ||
                              r->gameObject()->name() == "SigilContrastDisc" || r->gameObject()->name() == "EclipseMoonCore";
            // The lower queue draws first, so the three alpha layers are laid down before the
            // glowing ones.
            EXPECT_EQ(queue, alphaLayer ? 3080 : 3120) << r->gameObject()->name();
            EXPECT_EQ(r->shadowCastingMode, ShadowCastingMode::Off);
            // The layers overlap one another, so none may write depth and hide the next; with
            // culling off, the flat cards show from both sides.
            EXPECT_FALSE(r->sharedMaterial()->renderState().zWrite);
            EXPECT_EQ(r->sharedMaterial()->renderState().cull, CullMode::Off);
        }
    }
}

TEST_F(BurstFxTest, TheFirstSampleStartsEveryWindowDark) {
    // Spawn has already taken the sample at time zero, so the values are read without any call
    // between.
    BurstShockwaveFx* fx = BurstShockwaveFx::Spawn({}, Quaternion::identity, true, BurstStyle::HeelStomp, false, false);
    for (auto* m : {&fx->backdropMat, &fx->raysMat, &fx->backingDiscMat, &fx->sigilMat, &fx->upperSigilMat,
                    &fx->ringMat, &fx->secondaryRingMat, &fx->ribbonMat, &fx->swarmMat, &fx->heroMatA, &fx->heroMatB,
                    &fx->heroMatC})
        EXPECT_EQ(Alpha(*m), 0);
    // The beam is the exception among the layers: it is lit from the first instant and fades
    // during the flash.
    EXPECT_NEAR(Alpha(fx->beamMat), 0.44f, 1e-6f);
    EXPECT_EQ(fx->impactLight->intensity, 0);
    EXPECT_NEAR(fx->ringTransform->localScale().x, 0.85f, 1e-6f);
    EXPECT_NEAR(fx->sigilTransform->localScale().x, 1.35f, 1e-6f);
    EXPECT_NEAR(fx->backdropTransform->localScale().x, 7, 1e-6f);
    // The beam fades out by the end of the flash; at the end of its life the
    // backdrop and the rays are gone.
    fx->Sample(BurstShockwaveFx::FlashDuration);
    EXPECT_NEAR(Alpha(fx->beamMat), 0, 1e-6f);
    fx->Sample(0.18f);
    EXPECT_NEAR(fx->impactLight->intensity, 1.65f, 1e-5f);
    fx->Sample(BurstShockwaveFx::FantasyDuration);
    EXPECT_NEAR(Alpha(fx->backdropMat), 0, 1e-6f);
    EXPECT_NEAR(Alpha(fx->raysMat), 0, 1e-6f);
    EXPECT_NEAR(fx->ringTransform->localScale().x, 24, 1e-4f);

    BurstShockwaveFx* mini = BurstShockwaveFx::Spawn({}, Quaternion::identity, false, BurstStyle::HealBloom, true, false);
    EXPECT_NEAR(Alpha(mini->beamMat), 0.40f, 1e-6f);
    // Sample sets an absolute time and removes nothing, so the effect can be posed at its end and
    // then, below, back at 0.6 s.
    mini->Sample(BurstShockwaveFx::FantasyDuration);
    EXPECT_NEAR(mini->ringTransform->localScale().x, 4, 1e-4f);
    mini->Sample(0.6f);
    EXPECT_GT(Alpha(mini->beamMat), 0);  // the healing beam lasts 0.78 s

    BurstShockwaveFx* palm = BurstShockwaveFx::Spawn({}, Quaternion::identity, true, BurstStyle::MartialPalm, false, false);
    // The palm strike travels: by 0.7 s its main ring has moved more than 5 forward in the
    // effect's own frame, with the second ring trailing it.
    palm->Sample(0.7f);
    EXPECT_GT(palm->ringTransform->localPosition().z, 5);
    EXPECT_GT(palm->secondaryRingTransform->localPosition().z, 1);
    EXPECT_NEAR(palm->ribbonTransform->localPosition().y, 1.06f, 1e-6f);

    // The simple form has its own, smaller end sizes: its ring stops at 9.5 where the full one
    // reaches 24.
    BurstShockwaveFx* simple = BurstShockwaveFx::Spawn({}, Quaternion::identity, true, BurstStyle::HeelStomp, false, true);
    EXPECT_NEAR(simple->ringTransform->localScale().x, 0.85f, 1e-6f);
    EXPECT_NEAR(simple->sigilTransform->localScale().x, 0.95f, 1e-6f);
    simple->Sample(BurstShockwaveFx::SimpleDuration);
    EXPECT_NEAR(simple->ringTransform->localScale().x, 9.5f, 1e-4f);
    EXPECT_NEAR(simple->sigilTransform->localScale().x, 3.45f, 1e-4f);
}

TEST_F(BurstFxTest, EclipseDiscsFaceTheCameraInTheEffectsFrame) {
    GameObject* eye = GameObject::Create("Eye");
    // Spawn takes no camera, so the tag is what marks this one as the main camera. It must stand
    // in place before the spawn, whose first sample already turns the discs.
    eye->SetTag("MainCamera");
    eye->AddComponent<Camera>();
    eye->transform()->SetPosition({0, 3, 10});
    // Turned to face +x, the effect has the camera (at +z) on its left.
    BurstShockwaveFx* fx =
        BurstShockwaveFx::Spawn({}, Quaternion::Euler(0, 90, 0), true, BurstStyle::EclipseSnap, false, false);
    EXPECT_NEAR(fx->heroB->localScale().x, 1.65f, 1e-5f);
    EXPECT_NEAR(fx->heroA->localScale().x, 0.924f, 1e-5f);
    Vector3 corona = fx->heroB->localPosition();
    EXPECT_NEAR(corona.x, 0.62f, 1e-4f);  // pushed away from the camera
    EXPECT_NEAR(corona.z, 0, 1e-4f);
    EXPECT_NEAR(fx->heroA->localPosition().x, 0.66f, 1e-4f);
    // Straight above: the discs keep the local forward.
    eye->transform()->SetPosition({0.05f, 8, 0});
    // The discs are placed again on each sample, so the moved camera takes effect only here. Its
    // offset of 0.05 to the side is too short to give a direction. With the local forward standing
    // in for it, the corona is pushed back to z = -0.62.
    fx->Sample(0.2f);
    EXPECT_NEAR(fx->heroB->localPosition().z, -0.62f, 1e-4f);
    EXPECT_NEAR(fx->heroB->localPosition().x, 0, 1e-4f);
}

TEST_F(BurstFxTest, AnEffectRemovesItselfOnTheFrameItsClockRunsOut) {
    struct Case {
        bool simple;
        // 81 frames are 1.35 s and 39 are 0.65 s; the effect is gone after the next one.
        int lastAliveFrame;  // at 60 frames a second
    };
    for (Case c : {Case{false, 81}, Case{true, 39}}) {
        BurstShockwaveFx* fx = BurstShockwaveFx::Spawn({}, Quaternion::identity, false, BurstStyle::HealBloom, false, c.simple);
        GameObject* go = fx->gameObject();
        // Counts the frame on which the effect disappears too, hence the + 1 below. The limit of
        // 200 frames, about 3.3 s, ends the loop if it never goes.
        int frames = 0;
        while (GameObject::Find(go->name()) && frames < 200) {
            Frame(1.0 / 60);
            ++frames;
        }
        EXPECT_EQ(frames, c.lastAliveFrame + 1) << c.simple;
    }
    // A frame without time still moves the clock a little.
    BurstShockwaveFx* fx = BurstShockwaveFx::Spawn({}, Quaternion::identity, false, BurstStyle::HeelStomp, false, false);
    // A step of zero is raised to 0.0001 s, so an effect can't stay at time zero for good.
    Frame(0);
    EXPECT_NEAR(fx->Elapsed(), 0.0001f, 1e-7f);
    // The setters take an absent material quietly (a layer without its shader).
    BurstShockwaveFx::SetDualHdrColor(nullptr, Color::white, Color::white, 1, 1, 1, 0);
    BurstShockwaveFx::SetAlphaMist(nullptr, Color::white, Color::white, 1, 0);
    BurstShockwaveFx::ConfigureFlow(nullptr, 0, 0, 0, 0, 0, 0, 0);
}

// Built ahead with no time to spare, the shared assets come one a call, and
// once they are all there the run's opening builds nothing more: every
// asset is still the object built ahead.
TEST_F(BurstFxTest, SharedAssetsBuiltAheadAreTheOnesARunUses) {
    // Earlier tests in the same process may have built the shared assets, and then the first call
    // would already report that it is done.
    BurstFxAssets::Shared() = BurstFxAssets{};
    // Starts at 1 because the loop counts just the calls that return false; the last one, which
    // returns true, is the 1.
    int calls = 1;
    while (!BurstShockwaveFx::BuildSharedAssetsAhead(0)) ++calls;
    EXPECT_GT(calls, 20);
    BurstFxAssets& a = BurstFxAssets::Shared();
    // These copies keep the first objects alive. If they were freed, a rebuilt asset could get the
    // same address and the comparisons below would pass by chance.
    std::shared_ptr<Mesh> quad = a.flatQuadMesh, swarm = a.petalSwarmMesh;
    std::shared_ptr<Texture2D> ring = a.ringTexture, moon = a.moonCoreTexture;
    ASSERT_TRUE(quad && swarm && ring && moon);
    BurstShockwaveFx::EnsureSharedAssets();
    EXPECT_EQ(a.flatQuadMesh, quad);
    EXPECT_EQ(a.petalSwarmMesh, swarm);
    EXPECT_EQ(a.ringTexture, ring);
    EXPECT_EQ(a.moonCoreTexture, moon);
    // Once complete, a further call reports it at once, even with no time to spend.
    EXPECT_TRUE(BurstShockwaveFx::BuildSharedAssetsAhead(0));
}
