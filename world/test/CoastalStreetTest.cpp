/*
 * Drives one CoastalStreet through its public steps and reads back the objects, property blocks
 * and render settings it leaves. Many tests call ShowCourse or ShowHomeScenery several times on
 * the same street, because what matters is the change from one state to the next: what is rebuilt,
 * what is hidden and what comes back. The expected light values come from the probe files the
 * fixture writes, and the building records from the test data folder.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSettings.h"
#include "rules/GwangalliCourse.h"
#include "rules/StageTrackCatalog.h"
#include "world/CoastalStreet.h"
#include "world/test/CoastalStreetFixture.h"
#include "world/test/WorldTestKit.h"

using namespace vestrel;

namespace {

TEST_F(CoastalStreetTest, TheGateCastersAreWheelsAtTwoHeights) {
    CoastalStreet& w = Street();
    std::vector<Transform*> casters;
    // Looks at direct children only and keeps their order, so casters[0] is the one on the
    // negative x side.
    for (int i = 0; i < w.scenicFixtures->childCount(); ++i)
        if (w.scenicFixtures->GetChild(i)->gameObject()->name() == "Gate caster")
            casters.push_back(w.scenicFixtures->GetChild(i));
    ASSERT_EQ(casters.size(), 2u);
    ExpectNear(casters[0]->localPosition(), {-4.85f, 0.075f, 114}, 1e-5f);
    ExpectNear(casters[1]->localPosition(), {4.85f, 0.075f, 114}, 1e-5f);
    // Both casters stand at y 0.075, so their own positions cannot show the difference in height.
    // The centre of the mesh bounds, taken through the caster's transform, can: 0.064 for the
    // first and 0.078 for the second.
    auto wheelCentre = [](Transform* caster) {
        const Mesh& mesh = *caster->gameObject()->GetComponent<MeshFilter>()->sharedMesh;
        EXPECT_EQ(mesh.name, "Service gate rubber wheel");
        return caster->TransformPoint(mesh.bounds().center).y;
    };
    EXPECT_NEAR(wheelCentre(casters[1]) - wheelCentre(casters[0]), 0.014f, 1e-4f);
    EXPECT_NEAR(wheelCentre(casters[0]), 0.064f, 1e-4f);
}

TEST_F(CoastalStreetTest, PlaquesShowTheCellOfTheirDestination) {
    CoastalStreet& w = Street();
    std::array<MeshRenderer*, 2> plaques{};
    // Fills the array with the two plaque renderers that NameMeetingPoint later writes to.
    w.BuildMeetingPoint(w.scenicFixtures, "Probe point", plaques);
    ASSERT_TRUE(plaques[0] && plaques[1]);
    EXPECT_EQ(plaques[0]->transform()->parent()->gameObject()->name(), "Waiting area");
    // The vector is scale x, scale y, offset x, offset y. The sheet has two columns and four rows,
    // so a cell is 0.5 by 0.25, and 0.002 is trimmed from each side: 0.5 - 0.004 = 0.496 and 0.25
    // - 0.004 = 0.246. The first cell is at the top left, with offsets 0 + 0.002 and 0.75 + 0.002;
    // the next row down starts at 0.502.
    struct Case {
        const char* destination;
        Vector4 st;
    } cases[] = {
        {"Seafront Rest Area", {0.496f, 0.246f, 0.002f, 0.752f}},
        {"Market Arcade", {0.496f, 0.246f, 0.002f, 0.502f}},
        {"Rescue Steps", {0.496f, 0.246f, 0.502f, 0.002f}},  // right column, bottom row
        {"Nowhere Pier", {0.496f, 0.246f, 0.002f, 0.752f}},  // not listed: the first cell
    };
    // The same plaques are renamed each time, so a cell left over from the destination before
    // would show up.
    for (const Case& c : cases) {
        CoastalStreet::NameMeetingPoint(plaques, c.destination);
        ExpectNear4(BaseMapST(plaques[0]), c.st, c.destination);
        ExpectNear4(BaseMapST(plaques[1]), c.st, c.destination);
    }
}

TEST_F(CoastalStreetTest, MarkersAreRebuiltOnlyForANewCourseOrTrack) {
    CoastalStreet& w = Street();
    const GwangalliCourse& course = Course("02-11");
    w.ShowCourse(course, nullptr);
    // The instance id tells a kept object from a rebuilt one with the same name and contents.
    int first = w.speedMarkersRoot->gameObject()->GetInstanceID();
    w.ShowCourse(course, nullptr);
    EXPECT_EQ(w.speedMarkersRoot->gameObject()->GetInstanceID(), first);

    const StageTrackInfo* noir = StageTrackCatalog::Find(StageTrackCatalog::TrackSeoulNoir);
    ASSERT_NE(noir, nullptr);
    // The course is the same and only the track differs, which must be enough to rebuild the
    // markers.
    w.ShowCourse(course, noir);
    EXPECT_NE(w.speedMarkersRoot->gameObject()->GetInstanceID(), first);
    EXPECT_EQ(GameObject::FindByInstanceID(first), nullptr);  // gone at once, not at the frame's end
    EXPECT_EQ(w.speedMarkersTrackId, noir->Id);
    EXPECT_EQ(w.stageVerseColor, noir->VerseColor);
    EXPECT_EQ(w.stageChorusColor, noir->ChorusColor);
    EXPECT_EQ(w.stageBarMat->color(), noir->VerseColor);
}

TEST_F(CoastalStreetTest, HarbourCoursesShowTheirSetAndNoHurdles) {
    CoastalStreet& w = Street();
    // The two harbour courses are shown one after the other, so the second must not bring back
    // hurdles the first has hidden.
    for (const char* id : {"07-16", "07-17"}) {
        w.ShowCourse(Course(id), nullptr);
        EXPECT_FALSE(Shown(w.firstHurdle)) << id;
        EXPECT_FALSE(Shown(w.secondHurdle)) << id;
    }
    w.ShowCourse(Course("07-17"), nullptr);
    ExpectNear(w.destinationPlaques[0]->transform()->parent()->localPosition(), {3.4f, 0, 0}, 1e-6f);
    // Leaving the harbour has to undo its changes: the meeting point moves to the other side of
    // the course and the first hurdle is shown again.
    w.ShowCourse(Course("09-15"), nullptr);
    ExpectNear(w.destinationPlaques[0]->transform()->parent()->localPosition(), {-6.9f, 0.055f, 0}, 1e-6f);
    EXPECT_TRUE(Shown(w.firstHurdle));
}

TEST_F(CoastalStreetTest, HomeSceneryHidesTheCoursePropsAndDimsTheProbe) {
    CoastalStreet& w = Street();
    w.ShowHomeScenery(Course("02-12"));
    EXPECT_TRUE(Shown(w.district));
    for (Transform* prop : {w.startLine, w.finishLine, w.firstHurdle, w.secondHurdle, w.speedMarkersRoot})
        EXPECT_FALSE(Shown(prop)) << prop->gameObject()->name();
    // The first District coefficient is 0.01 * 1 + 1 = 1.01, and home scenery takes 0.76 of it,
    // about 0.768. The scene gets a dimmed copy; if the cached probe were scaled instead, each
    // visit would darken it further.
    EXPECT_FLOAT_EQ(RenderSettings::Current().ambientProbe(0, 0), 1.01f * 0.76f);
    EXPECT_FLOAT_EQ((*w.districtLight)(0, 0), 1.01f);  // the cache keeps full light

    // Going back to a course puts the undimmed probe in the scene again.
    w.ShowCourse(Course("02-12"), nullptr);
    EXPECT_FLOAT_EQ(RenderSettings::Current().ambientProbe(0, 0), 1.01f);
    EXPECT_TRUE(Shown(w.startLine));
    EXPECT_TRUE(Shown(w.speedMarkersRoot));

    // On the scenic course the fixtures' root stays on, so the rail, the start stripe and the rest
    // area have to be hidden one by one.
    w.ShowHomeScenery(GwangalliCourse::Scenic());
    EXPECT_TRUE(Shown(w.scenicFixtures));
    EXPECT_FALSE(Shown(w.scenicRail));
    EXPECT_FALSE(Shown(w.scenicStartStripe));
    EXPECT_FALSE(Shown(w.scenicRestArea));
}

// With the probe unreadable the scene keeps its light; going home again and
// again must not dim that light step by step.
TEST_F(CoastalStreetTest, HomeWithAnUnreadableProbeDoesNotDimFurther) {
    // The file goes before Street is first called, so the street has no chance to read and keep
    // it.
    fs::remove(probes / "Coast" / "PromenadeIrradiance.bytes");
    // Some light is added first because dimming is a multiplication: a probe of zeros would come
    // out equal however often it was scaled.
    RenderSettings::Current().ambientProbe.AddAmbientLight(Color(0.5f, 0.5f, 0.5f, 1));
    SphericalHarmonicsL2 before = RenderSettings::Current().ambientProbe;
    CoastalStreet& w = Street();
    // One visit could hide a slow drift; three would leave 0.76 * 0.76 * 0.76, about 0.44 of the
    // light, if each one dimmed what it found.
    for (int visit = 0; visit < 3; ++visit) w.ShowHomeScenery(GwangalliCourse::Scenic());
    EXPECT_EQ(RenderSettings::Current().ambientProbe, before);
    EXPECT_FALSE(w.promenadeLight.has_value());
}

TEST_F(CoastalStreetTest, GwanganBuildingsAreIndexedByWayFirstRecordWins) {
    CoastalStreet& w = Street();
    GwanganGeoData& geo = w.LoadGwanganGeo();
    EXPECT_FLOAT_EQ(geo.boulevardLampSpacing, 18.5f);
    EXPECT_EQ(geo.districtFloors, (std::vector<int>{3, 4, 5}));
    EXPECT_EQ(geo.ledColorTempKelvin, 0);  // missing from the fixture
    GwanganBuildingGeo info;
    ASSERT_TRUE(w.TryGetBuildingGeo(101, info));
    EXPECT_EQ(info.floors, 4);
    EXPECT_EQ(info.shopKind, "cafe");
    EXPECT_FALSE(w.TryGetBuildingGeo(999, info));
    // Comparing addresses shows that the second call hands back the same object, not an equal one
    // read again.
    EXPECT_EQ(&w.LoadGwanganGeo(), &geo);  // loaded once

    // The first street already holds its data, so a new one is needed to see the empty roots.
    // Missing data gives an empty set of buildings and failed lookups, not an error.
    Resources::SetRoots({probes});  // no data at all
    CoastalStreet bare(GameObject::Create("bare")->transform(), surface, city);
    EXPECT_TRUE(bare.LoadGwanganGeo().buildings.empty());
    EXPECT_FALSE(bare.TryGetBuildingGeo(101, info));
}

TEST_F(CoastalStreetTest, PlaceTurnsThePropAfterThePose) {
    GameObject* prop = GameObject::Create("prop");
    CoursePose pose{{1, 2, 3}, Quaternion::Euler(0, 30, 0)};
    CoastalStreet::Place(prop->transform(), pose, 90);
    // The position is taken from the pose unchanged. Both turns are about y, so they add up: 30 +
    // 90 = 120 degrees.
    ExpectNear(prop->transform()->localPosition(), {1, 2, 3}, 1e-6f);
    EXPECT_NEAR(prop->transform()->localEulerAngles().y, 120, 1e-3f);
}

}  // namespace
