/*
 * Checks the street's rhythm lighting: where bars, dashes and portals land along a course, which
 * light groups a level turns on, how the music pulse recolours shared materials, and how the
 * finished markers are merged for drawing. The tests take a street from the fixture and build its
 * markers through ShowCourse or, for made-up courses, through EnsureCourseSpeedMarkers. They then
 * look the results up by object name under the street's marker and laser roots. A rebuild brings
 * new roots, so lookups start from the street's fields again after one.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "rules/GwangalliCourse.h"
#include "rules/StageTrackCatalog.h"
#include "world/CoastalStreet.h"
#include "world/test/CoastalStreetFixture.h"

using namespace vestrel;

namespace {

using StageLightingTest = CoastalStreetTest;

// Visits a parent before its children, depth first, and includes the starting transform itself.
void Walk(Transform* t, const std::function<void(Transform*)>& visit) {
    visit(t);
    for (int i = 0; i < t->childCount(); ++i) Walk(t->GetChild(i), visit);
}

// Matches the whole name at any depth, the root included. No match gives an empty vector, which
// the tests use to prove that something was not built.
std::vector<Transform*> Named(Transform* root, std::string_view name) {
    std::vector<Transform*> out;
    Walk(root, [&](Transform* t) {
        if (t->gameObject()->name() == name) out.push_back(t);
    });
    return out;
}

// A straight 200 m course along +z, with the stations given.
GwangalliCourse StraightCourse(const char* id, float parkour, float crossing) {
    // The numbers go in through std::to_string, so 50 becomes 50.000000, still a valid JSON
    // number. The id is pasted in unescaped and must not contain quotes or backslashes. The single
    // piece starts at x = z = 0 with no yaw, so a marker's local z equals its distance along the
    // course.
    std::string text = R"({"rounds": [{"id": ")" + std::string(id) + R"(", "round": "9-1", "from": "A", "to": "B", "railLook": "Coast",
        "alleyLook": "Coast", "crossingLook": "Coast", "chapter": 1, "length": 200, "parkour": )" +
                       std::to_string(parkour) + R"(, "secondVault": 0, "gate": 120, "warning": 60, "crossing": )" +
                       std::to_string(crossing) + R"(, "recommendedLevel": 1,
        "pieces": [{"start": 0, "length": 200, "x": 0, "z": 0, "yaw": 0, "curvature": 0}]}]})";
    auto rounds = GwangalliCourse::ReadRounds(text, "test");
    // GoogleTest's ASSERT macros need a function returning void, so a bad fixture is reported by
    // throwing, which fails the calling test before rounds[0] is touched.
    if (rounds.size() != 1) throw std::logic_error("fixture course unreadable");
    return rounds[0];
}

// Spacing is four beats times 60 / bpm seconds times 5.76 m/s, held to 9.2..12.4 m. At 125 bpm a
// beat lasts 0.48 s, giving 11.06 m, inside the limits; 60 bpm would give 23.04 m and is cut to
// 12.4; 180 bpm would give 7.68 m and is raised to 9.2.
TEST(StageTiming, BeatBarsAreFourBeatsOfRunningWithinLimits) {
    struct Case {
        float bpm, spacing;
    } cases[] = {{30, 12.4f}, {60, 12.4f}, {125, 4 * 0.48f * 5.76f}, {180, 9.2f}, {240, 9.2f}};
    for (const Case& c : cases) EXPECT_NEAR(CoastalStreet::BeatBarSpacing(c.bpm), c.spacing, 1e-4f) << c.bpm;
}

// On a straight course along +z the bars stand at whole multiples of the
// spacing, clear of the rail and the crossing; the dashes every 5.2 m from 7.5.
TEST_F(StageLightingTest, BarsAndDashesFollowTheTempoAndKeepClearOfTheStations) {
    CoastalStreet& w = Street();
    const GwangalliCourse& course = Course("02-11");  // straight, from z = -8
    for (const char* trackId : {StageTrackCatalog::TrackGoldenWave, StageTrackCatalog::TrackStylishSpeed}) {
        const StageTrackInfo* track = StageTrackCatalog::Find(trackId);
        ASSERT_NE(track, nullptr);
        w.ShowCourse(course, track);
        float spacing = CoastalStreet::BeatBarSpacing(track->Bpm);
        auto bars = Named(w.speedMarkersRoot, "StageBeatBar");
        ASSERT_FALSE(bars.empty()) << trackId;
        for (Transform* bar : bars) {
            // The course starts at z = -8, so adding 8 turns a local z into metres from the start,
            // the unit that Rail() and Crossing() are compared in.
            float d = bar->localPosition().z + 8;
            // std::remainder measures to the nearest multiple, on either side. With fmod, a bar a
            // hair short of a multiple would read as almost a full spacing off.
            EXPECT_NEAR(std::remainder(d, spacing), 0, 1e-3f) << trackId << " at " << d;
            EXPECT_GE(std::fabs(d - course.Rail()), 4.8f);
            EXPECT_GE(std::fabs(d - course.Crossing()), 5.2f);
            EXPECT_NEAR(bar->localPosition().y, 0.032f, 1e-5f);
        }
        auto dashes = Named(w.speedMarkersRoot, "SpeedDash");
        ASSERT_FALSE(dashes.empty());
        for (Transform* dash : dashes) {
            float d = dash->localPosition().z + 8;
            // Taking off the 7.5 m start leaves whole steps: dashes fall at 7.5, 12.7, 17.9 and so
            // on, with gaps where the rail's clearance drops one.
            EXPECT_NEAR(std::remainder(d - 7.5f, 5.2f), 0, 1e-2f) << d;
            EXPECT_GE(std::fabs(d - course.Rail()), 4.5f);
            EXPECT_LT(d, course.Length() - 7.5);
            EXPECT_NEAR(std::fabs(dash->localPosition().x), 2.38f, 1e-5f);  // 0.44 x 6 clamps to 2.38
        }
        // The whole promenade course is promenade: no bollards on it.
        EXPECT_TRUE(Named(w.speedMarkersRoot, "SpeedBollard").empty());
    }
}

TEST_F(StageLightingTest, PortalsStandAtTheMusicStations) {
    CoastalStreet& w = Street();
    // Golden Wave's drop, 42.3 s in, falls past the crossing: it is pulled
    // back to 18 m before it; the pre-chorus portal fits 22 m before that.
    GwangalliCourse roomy = StraightCourse("t-01", 50, 190);
    w.activeStageTrack = nullptr;
    // ShowCourse is bypassed here, so the test itself supplies the district transform and clears
    // the active track before asking for markers.
    w.district = GameObject::Create("district", director->transform())->transform();
    w.EnsureCourseSpeedMarkers(&roomy, false);
    ASSERT_NE(w.speedMarkersRoot->Find("StageChorusDropArch"), nullptr);
    // The crossing is at 190, so the drop lands at 190 - 18 = 172 and the pre-chorus portal at 172
    // - 22 = 150, still well past the rail at 50.
    EXPECT_NEAR(w.speedMarkersRoot->Find("StageChorusDropArch")->localPosition().z, 172, 1e-3f);
    ASSERT_NE(w.speedMarkersRoot->Find("StagePreChorusPortal"), nullptr);
    EXPECT_NEAR(w.speedMarkersRoot->Find("StagePreChorusPortal")->localPosition().z, 150, 1e-3f);
    EXPECT_NEAR(w.speedMarkersRoot->Find("StageIntroPylons")->localPosition().z, 3, 1e-3f);
    EXPECT_NEAR(w.speedMarkersRoot->Find("StageFinalePylons")->localPosition().z, 197.8f, 1e-3f);
    EXPECT_EQ(Named(w.ssrLaserFanRoot, "SsrLaserFan").size(), 3u);
    // Three fans of six lasers.
    EXPECT_EQ(Named(w.ssrLaserFanRoot, "ConcertSkyLaser").size(), 18u);
    EXPECT_EQ(Named(w.speedMarkersRoot->Find("StageChorusDropArch"), "StageSkyBeam").size(), 2u);
    EXPECT_NE(w.speedMarkersRoot->Find("StageChorusDropArch/ChorusDiamondCrest"), nullptr);

    // A late rail pushes the drop to 28 m past it, leaving no room for the pre-chorus.
    GwangalliCourse cramped = StraightCourse("t-02", 145, 190);
    w.EnsureCourseSpeedMarkers(&cramped, false);
    // The two limits conflict: 28 m past the rail is 145 + 28 = 173, while 18 m before the
    // crossing is 172. The rail's limit wins.
    EXPECT_NEAR(w.speedMarkersRoot->Find("StageChorusDropArch")->localPosition().z, 173, 1e-3f);
    // Also shows that the portal from the roomy layout does not outlive the rebuild. One laser fan
    // goes with it, three becoming two.
    EXPECT_EQ(w.speedMarkersRoot->Find("StagePreChorusPortal"), nullptr);
    EXPECT_EQ(Named(w.ssrLaserFanRoot, "SsrLaserFan").size(), 2u);
}

TEST_F(StageLightingTest, TheLightingLevelIsClampedAndSwitchesTheRoots) {
    CoastalStreet& w = Street();
    w.ShowCourse(Course("02-12"), nullptr);
    struct Case {
        int asked, stored;
        // Levels are held to 1..9. The rows sit on both sides of the two switches: spots come on
        // between 3 and 4, lasers and the outer foot halo between 6 and 7.
        bool spots, lasers;
    } cases[] = {{-4, 1, false, false}, {0, 1, false, false}, {3, 3, false, false}, {4, 4, true, false},
                 {6, 6, true, false},   {7, 7, true, true},    {10, 9, true, true},  {99, 9, true, true}};
    for (const Case& c : cases) {
        w.SetStageLightingLevel(c.asked);
        EXPECT_EQ(w.stageLightingLevel, c.stored) << c.asked;
        EXPECT_EQ(w.srFloorLightsRoot->gameObject()->activeSelf(), c.spots) << c.asked;
        EXPECT_EQ(w.ssrLaserFanRoot->gameObject()->activeSelf(), c.lasers) << c.asked;
        EXPECT_EQ(w.stageFootOuterHalo->gameObject()->activeSelf(), c.lasers) << c.asked;
    }
    // A rebuild applies the stored level to the new roots.
    w.ShowCourse(Course("09-15"), nullptr);
    // The loop ended with 99 stored as 9, and nothing sets the level again after the rebuild, so
    // the new root can only be active if the build applied it.
    EXPECT_TRUE(w.ssrLaserFanRoot->gameObject()->activeSelf());
}

TEST_F(StageLightingTest, ThePulseTintsTheSharedMaterials) {
    CoastalStreet& w = Street();
    w.ShowCourse(Course("02-12"), nullptr);
    Color verse = w.stageVerseColor;
    Color bias(0.9f, 0.1f, 0.5f, 1);
    w.SetStageBiasColor(bias);
    w.UpdateStageMusicPulse(0, 0, false, 0, false);
    // With the pulse at rest the bars take the verse colour moved 72% of the way to the bias
    // colour. The verse colour was copied beforehand, so the expectation does not depend on what
    // the update does.
    Color expected = Color::Lerp(verse, bias, 0.72f);
    Color bar = w.stageBarMat->color();
    EXPECT_NEAR(bar.r, expected.r, 1e-5f);
    EXPECT_NEAR(bar.g, expected.g, 1e-5f);
    EXPECT_NEAR(bar.b, expected.b, 1e-5f);
    // Level 1, no beat: bars glow at 0.7, portals at 1.05, rings at 0.82 of the bars.
    Color barGlow = w.stageBarMat->GetColor("_EmissionColor");
    EXPECT_NEAR(barGlow.r, expected.r * 0.7f, 1e-5f);
    EXPECT_NEAR(w.stagePortalMat->GetColor("_EmissionColor").g, expected.g * 1.05f, 1e-5f);
    EXPECT_NEAR(w.stageBollardRingMat->GetColor("_EmissionColor").b, expected.b * 0.7f * 0.82f, 1e-5f);
    EXPECT_NEAR(w.stageBeamMat->color().a, 0.08f, 1e-6f);
    EXPECT_NEAR(w.stageBeamRoseMat->color().a, 0.92f * 0.08f, 1e-6f);

    // The full chorus on a beat at level 7.
    w.SetStageBiasColor(std::nullopt);
    // Clearing the bias lets the chorus colour through unmixed, so the glow below is that colour
    // times a single factor.
    w.SetStageLightingLevel(7);
    w.UpdateStageMusicPulse(1, 1, false, 0, false);
    // Works out as 1.42 x (1.2 + 1.55) = 3.905, against 0.7 for the resting bars at level 1.
    float h = 1.42f * ((0.55f + 0.65f) * 1 + (0.85f + 0.7f));
    EXPECT_NEAR(w.stageBarMat->GetColor("_EmissionColor").r, w.stageChorusColor.r * h, 1e-4f);
}

TEST_F(StageLightingTest, TheFloorHaloFollowsTheSubjectOnlyInTheChorus) {
    CoastalStreet& w = Street();
    w.ShowCourse(Course("02-12"), nullptr);
    ASSERT_NE(w.stageFootHalo, nullptr);
    EXPECT_EQ(w.stageFootHalo->gameObject()->name(), "StageCenterSpotlightHalo");
    EXPECT_FALSE(w.stageFootHalo->gameObject()->activeSelf());  // hidden at every build
    const Mesh& ring = *w.stageFootHalo->gameObject()->GetComponent<MeshFilter>()->sharedMesh;
    // 64 vertices and 64 triangles fit a closed band of 32 segments: two circles of 32 points and
    // two triangles a segment, with no doubled vertices at the seam.
    EXPECT_EQ(ring.vertexCount(), 64);
    EXPECT_EQ(ring.TriangleCount(), 64);

    w.UpdateStageFloorHalo({3, 0, 40}, 0.5f, 0.02f, false, true);
    // A trace of chorus, 0.02, is not enough to show the halo; the same call with 1 is.
    EXPECT_FALSE(w.stageFootHalo->gameObject()->activeSelf());
    w.UpdateStageFloorHalo({3, 0, 40}, 0.5f, 1, false, true);
    ASSERT_TRUE(w.stageFootHalo->gameObject()->activeSelf());
    ExpectNear(w.stageFootHalo->position(), {3, 0, 40}, 1e-4f);
    EXPECT_NEAR(w.stageFootHalo->localScale().x, 1.0f, 1e-6f);
    EXPECT_NEAR(w.stageHaloMat->color().a, 0.22f + 0.14f, 1e-6f);
    w.UpdateStageFloorHalo(Vector3::zero, 0, 0, false, false);  // at home
    EXPECT_FALSE(w.stageFootHalo->gameObject()->activeSelf());
}

// The markers keep their layout objects but draw a handful of merged meshes
// holding exactly their triangles.
TEST_F(StageLightingTest, MarkersDrawAsOneMeshPerMaterial) {
    CoastalStreet& w = Street();
    w.SetStageLightingLevel(9);
    w.ShowCourse(Course("02-12"), nullptr);
    int drawn = 0, layoutTriangles = 0, mergedTriangles = 0;
    Walk(w.speedMarkersRoot, [&](Transform* t) {
        auto* r = t->gameObject()->GetComponent<MeshRenderer>();
        // The two foot halos move and toggle on their own, so they stay out of the count; an
        // enabled one would add triangles with no layout counterpart.
        if (!r || t == w.stageFootHalo || t == w.stageFootOuterHalo) return;
        int triangles = t->gameObject()->GetComponent<MeshFilter>()->sharedMesh->TriangleCount();
        // Merging switches the source renderers off but leaves their meshes in place, so a
        // disabled renderer marks layout and an enabled one marks what is drawn. A marker still
        // drawing itself would count only on the merged side and upset the balance.
        if (r->enabled) {
            ++drawn;
            mergedTriangles += triangles;
        } else {
            layoutTriangles += triangles;
        }
    });
    // Keeps the equality below from passing as 0 == 0 when nothing was built.
    EXPECT_GT(layoutTriangles, 0);
    EXPECT_EQ(mergedTriangles, layoutTriangles);
    EXPECT_LE(drawn, 16);
}

}  // namespace
