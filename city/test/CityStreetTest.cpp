// The game's street as the director builds it, the city's blocks and
// districts in it: what the coast's construction and a switch to Jongno
// leave standing once the city has filled them in.
#include <gtest/gtest.h>

#include <algorithm>

#include "city/test/CityStreetFixture.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Cubemap.h"
#include "engine/render/Light.h"
#include "engine/render/RenderSettings.h"
#include "rules/GwangalliCourse.h"
#include "rules/RunSession.h"
#include "rules/SquadLineup.h"
#include "rules/StageTrackCatalog.h"
#include "world/CoastLines.h"
#include "world/CoastalStreet.h"
#include "world/test/WorldTestKit.h"

using namespace vestrel;

namespace {

// No course is shown here, so these checks cover what Street() sets up before the first
// ShowCourse. The Jongno test below relies on the same lists.
TEST_F(CityStreetTest, ConstructionBuildsTheNamedRootsAndTheScenicProps) {
    CoastalStreet& w = Street();
    Transform* root = director->transform();
    // ASSERT rather than EXPECT, because the following lines dereference the pointer; a failed
    // ASSERT leaves the test body at once.
    ASSERT_NE(w.scenicFixtures, nullptr);
    EXPECT_EQ(w.scenicFixtures->gameObject()->name(), "Scenic coast fixtures");
    EXPECT_EQ(w.outerBlocks->gameObject()->name(), "Shared outer waterfront blocks");
    EXPECT_EQ(w.scenicFixtures->parent(), root);
    EXPECT_EQ(w.outerBlocks->parent(), root);

    // Every child of the root but the scenic fixtures is backdrop, the relief included.
    ASSERT_NE(w.inlandRelief, nullptr);
    ExpectNear(w.inlandRelief->localPosition(), {8, -0.45f, 134}, 1e-6f);
    // Switching to Jongno turns off the objects in this list, so a root child left out would still
    // stand in the night scene. The scenic fixtures stay out because a Busan district course
    // brings the backdrop back while keeping them hidden.
    auto& backdrop = w.gwangalliBackdrop;
    EXPECT_EQ(std::count(backdrop.begin(), backdrop.end(), w.scenicFixtures->gameObject()), 0);
    EXPECT_EQ(std::count(backdrop.begin(), backdrop.end(), w.outerBlocks->gameObject()), 1);
    EXPECT_EQ(std::count(backdrop.begin(), backdrop.end(), w.inlandRelief->gameObject()), 1);
    EXPECT_EQ(backdrop.size(), static_cast<size_t>(root->childCount() - 1));

    EXPECT_EQ(w.scenicRail->gameObject()->name(), "Promenade exercise hurdle");
    EXPECT_EQ(w.scenicRail->parent(), w.scenicFixtures);
    ExpectNear(w.scenicRail->localPosition(), {0, 0, 67}, 1e-5f);
    ExpectNear(w.scenicRail->localRotation() * Vector3::forward, {1, 0, 0}, 1e-5f);  // its z runs across
    EXPECT_EQ(w.scenicRail->childCount(), 4);
    EXPECT_EQ(w.scenicStartStripe->gameObject()->name(), "Start stripe");
    // From the beach side (x = -5.9) to the sett channel, 0.19 m inside the
    // kerb, so the carriageway never covers its far end.
    const float channel = CoastLines::WalkKerbX(0) - 0.19f;
    ExpectNear(w.scenicStartStripe->localScale(), {channel + 5.9f, 0.22f, 1}, 1e-5f);
    // Centre plus half the width is the stripe's right end. With the width of channel + 5.9
    // checked above, this also fixes the left end: channel - (channel + 5.9) = -5.9.
    EXPECT_NEAR(w.scenicStartStripe->localPosition().x + w.scenicStartStripe->localScale().x / 2, channel, 1e-5f);
    ExpectNear(w.scenicStartStripe->localRotation() * Vector3::back, Vector3::up, 1e-5f);  // lies flat, face up
    EXPECT_EQ(w.scenicRestArea->gameObject()->name(), "Seafront rest area");
    ExpectNear(w.scenicRestArea->localPosition(), {0, 0, 174}, 1e-6f);
    EXPECT_NE(w.scenicFixtures->Find("Folded service gates"), nullptr);
    // With no sky shader on disk yet the scene keeps its sky, and says nothing more.
    if (!Shader::Find("Coast/SunsetSky")) {
        EXPECT_EQ(RenderSettings::Current().skybox, nullptr);
    }
}

// Goes Busan, jn-01, jn-03, Busan on one street, so it covers both entering Jongno and swapping
// courses inside it before the way back is compared with the start.
TEST_F(CityStreetTest, JongnoIsNightAndBusanComesBackExactly) {
    CoastalStreet& w = Street();
    RenderSettings& scene = RenderSettings::Current();
    // This must be a copy taken before any course is shown. `scene` is a reference to the live
    // settings, and comparing it with itself at the end would prove nothing.
    RenderSettings before = scene;
    w.ShowCourse(Course("02-11"), nullptr);
    const GwangalliCourse& gate = Course("jn-01");
    w.ShowCourse(gate, nullptr);
    EXPECT_TRUE(w.IsJongnoActive());
    EXPECT_EQ(scene.fogColor, Color(10 / 255.0f, 14 / 255.0f, 30 / 255.0f, 1));
    EXPECT_FLOAT_EQ(scene.fogDensity, 0.0042f);
    EXPECT_EQ(sun->color, Color(0.6f, 0.74f, 1, 1));
    EXPECT_FLOAT_EQ(sun->intensity, 0.52f);
    EXPECT_EQ(scene.ambientMode, AmbientMode::Trilight);
    EXPECT_EQ(scene.ambientSkyColor, Color(0.13f, 0.17f, 0.32f, 1));
    EXPECT_FLOAT_EQ(scene.reflectionIntensity, 0.95f);
    ASSERT_NE(scene.customReflection, nullptr);
    EXPECT_EQ(scene.customReflection->name, "JongnoNightReflection");
    EXPECT_EQ(scene.customReflection->width(), 64);
    // static_pointer_cast checks nothing at run time, so this line holds only while the custom
    // reflection really is a Cubemap.
    EXPECT_FALSE(std::static_pointer_cast<Cubemap>(scene.customReflection)->isReadable());

    for (GameObject* backdrop : w.gwangalliBackdrop) EXPECT_FALSE(backdrop->activeSelf()) << backdrop->name();
    EXPECT_FALSE(Shown(w.scenicFixtures));
    EXPECT_FALSE(Shown(w.district));
    ASSERT_NE(w.jongnoDistrict, nullptr);
    EXPECT_EQ(w.jongnoDistrict->gameObject()->name(), "Jongno district");
    EXPECT_TRUE(Shown(w.donhwamun));
    EXPECT_FALSE(Shown(w.gwanghwamun));
    EXPECT_EQ(w.jongnoStartLine->gameObject()->name(), "Jongno start");
    ExpectNear(w.jongnoStartLine->localPosition(), gate.At(0, 0).position, 1e-4f);
    ExpectNear(w.jongnoFirstHurdle->localPosition(), gate.At(gate.Rail(), 0).position, 1e-4f);
    // The four numbers are scale x, scale y, offset x, offset y into a texture with three rows.
    // Here v runs from 0.6682 to 0.9982, just inside the top third (0.6667 to 1). The jn-03 plaque
    // below runs from 0.0015 to 0.3315, inside the bottom third. The small inset keeps a row's
    // neighbour out of its edges.
    ExpectNear4(BaseMapST(w.jongnoDestinationPlaques[0]), {0.996f, 0.33f, 0.002f, 2 / 3.0f + 0.0015f}, "jn-01");
    // The markers' root hangs under whichever district is in use: this one here, the Gwangalli
    // district in the test of course 02-12.
    EXPECT_EQ(w.speedMarkersRoot->parent(), w.jongnoDistrict);
    EXPECT_EQ(w.ActiveEncounterStage(&gate), w.jongnoDistrict);

    // Goes straight from one Jongno course to another, so the gates have to swap without a Busan
    // course in between to reset them.
    w.ShowCourse(Course("jn-03"), nullptr);
    EXPECT_FALSE(Shown(w.donhwamun));
    EXPECT_TRUE(Shown(w.gwanghwamun));
    ExpectNear4(BaseMapST(w.jongnoDestinationPlaques[1]), {0.996f, 0.33f, 0.002f, 0.0015f}, "jn-03");

    // Later changes to the Busan settings do not survive a switch back.
    scene.fogDensity = 0.5f;
    w.ShowCourse(Course("02-11"), nullptr);
    EXPECT_FALSE(w.IsJongnoActive());
    // EXPECT_EQ on floats allows no rounding, so the old values must be put back as they were, not
    // worked out again.
    EXPECT_EQ(scene.fogColor, before.fogColor);
    EXPECT_EQ(scene.fogDensity, before.fogDensity);
    EXPECT_EQ(scene.skybox, before.skybox);
    // The sun is a light and not part of RenderSettings, so `before` does not hold its values and
    // they are written out here.
    EXPECT_EQ(sun->color, Color(1, 0.9f, 0.8f, 1));
    EXPECT_EQ(sun->intensity, 1.5f);
    EXPECT_EQ(scene.ambientSkyColor, before.ambientSkyColor);
    EXPECT_EQ(scene.ambientEquatorColor, before.ambientEquatorColor);
    EXPECT_EQ(scene.ambientGroundColor, before.ambientGroundColor);
    EXPECT_EQ(scene.ambientMode, AmbientMode::Custom);
    EXPECT_FALSE(Shown(w.jongnoDistrict));
    for (GameObject* backdrop : w.gwangalliBackdrop) EXPECT_TRUE(backdrop->activeSelf());
}

TEST_F(CityStreetTest, TheScenicCourseBuildsNoDistrictAndNoMarkers) {
    CoastalStreet& w = Street();
    w.ShowCourse(GwangalliCourse::Scenic(), nullptr);
    // The district is built on demand: it stays null until a district course is first shown.
    EXPECT_EQ(w.district, nullptr);
    EXPECT_EQ(w.speedMarkersRoot, nullptr);
    EXPECT_TRUE(Shown(w.scenicFixtures));
    EXPECT_TRUE(Shown(w.scenicRail));
    EXPECT_EQ(w.activeStageTrack, StageTrackCatalog::DefaultTrackForCourse(&GwangalliCourse::Scenic()));
    const RenderSettings& scene = RenderSettings::Current();
    EXPECT_EQ(scene.ambientMode, AmbientMode::Custom);
    // The probe is indexed by channel, then coefficient, nine to a channel. Both values fit a test
    // probe whose float i holds (i + 1) / 100: float 0 gives 0.01, and (2, 8) is float 2 * 9 + 8 =
    // 26, giving 0.27.
    EXPECT_FLOAT_EQ(scene.ambientProbe(0, 0), 0.01f);
    EXPECT_FLOAT_EQ(scene.ambientProbe(2, 8), 0.27f);  // channel-major: float 26 is blue's last
    EXPECT_EQ(scene.defaultReflectionMode, DefaultReflectionMode::Custom);
    EXPECT_FLOAT_EQ(scene.reflectionIntensity, 0.86f);
    ExpectNear(w.inlandRelief->localScale(), Vector3::one, 1e-6f);
}

TEST_F(CityStreetTest, ADistrictCourseBuildsTheDistrictOnceAndPlacesItsProps) {
    CoastalStreet& w = Street();
    // Starting from the scenic course makes the relief's scale and the probe change on the switch,
    // instead of being right from the outset.
    w.ShowCourse(GwangalliCourse::Scenic(), nullptr);
    const GwangalliCourse& market = Course("02-12");  // to "Market Arcade", two hurdles
    w.ShowCourse(market, nullptr);
    ASSERT_NE(w.district, nullptr);
    // Kept so that the end of the test can tell the same district shown again from a second one
    // built in its place.
    Transform* district = w.district;
    EXPECT_EQ(district->gameObject()->name(), "Gwangalli district");
    EXPECT_TRUE(Shown(district));
    EXPECT_FALSE(Shown(w.scenicFixtures));
    ExpectNear(w.inlandRelief->localScale(), Vector3::one * 1.65f, 1e-6f);
    EXPECT_FLOAT_EQ(RenderSettings::Current().ambientProbe(0, 0), 1.01f);  // the district probe

    EXPECT_EQ(w.startLine->gameObject()->name(), "District start");
    Transform* line = w.startLine->Find("Line");
    ASSERT_NE(line, nullptr);
    ExpectNear(line->localPosition(), {0, 0.008f, 0}, 1e-6f);
    ExpectNear(w.startLine->localPosition(), market.At(0, 0).position, 1e-4f);
    ExpectNear(w.finishLine->localPosition(), market.At(market.Length(), 0).position, 1e-4f);
    ExpectNear(w.destinationPlaques[0]->transform()->parent()->localPosition(), {6.9f, 0.055f, 6}, 1e-6f);
    // Scale and offset again: u runs from 0.002 to 0.498 and v from 0.502 to 0.748, a cell half
    // the texture wide and a quarter high, inset by 0.002 on each side.
    ExpectNear4(BaseMapST(w.destinationPlaques[1]), {0.496f, 0.246f, 0.002f, 0.502f}, "Market Arcade");

    EXPECT_TRUE(Shown(w.firstHurdle));
    EXPECT_TRUE(Shown(w.secondHurdle));
    CoursePose rail = market.At(market.Rail(), 0);
    ExpectNear(w.firstHurdle->localPosition(), rail.position, 1e-4f);
    // The hurdle's z axis must point along the course's right at the rail, so that it spans the
    // road even where the course turns.
    ExpectNear(w.firstHurdle->localRotation() * Vector3::forward, rail.rotation * Vector3::right, 1e-4f);
    ExpectNear(w.secondHurdle->localPosition(), market.At(market.SecondRail(), 0).position, 1e-4f);
    EXPECT_EQ(w.firstHurdle->childCount(), w.scenicRail->childCount());

    ASSERT_NE(w.speedMarkersRoot, nullptr);
    EXPECT_EQ(w.speedMarkersRoot->gameObject()->name(), "Course speed markers");
    EXPECT_EQ(w.speedMarkersRoot->parent(), district);
    EXPECT_EQ(w.ActiveEncounterStage(&market), district);

    // Back to the scenic course: the district goes, the scenic props come back.
    w.ShowCourse(GwangalliCourse::Scenic(), nullptr);
    EXPECT_FALSE(Shown(district));
    EXPECT_FALSE(Shown(w.speedMarkersRoot));
    EXPECT_TRUE(Shown(w.scenicRail));
    w.ShowCourse(Course("02-11"), nullptr);  // one hurdle only
    EXPECT_EQ(w.district, district);
    EXPECT_TRUE(Shown(w.firstHurdle));
    // The second hurdle still exists from 02-12 and must be hidden, or it would stand on a course
    // that has only one.
    EXPECT_FALSE(Shown(w.secondHurdle));
}

TEST_F(CityStreetTest, AProbeOfTheWrongSizeFailsAndCachesNothing) {
    for (int floats : {0, 26, 28}) {
        SCOPED_TRACE(floats);
        // With 0 floats nothing is written afterwards, so that pass tests a missing file. Removing
        // a file that is not there is no error.
        fs::remove(probes / "Coast" / "DistrictIrradiance.bytes");
        if (floats) WriteProbe(probes, "District", floats);
        try {
            CoastalStreet::LoadIrradiance("District");
            // Reached only if LoadIrradiance returns. The try block is used in place of
            // EXPECT_THROW so that the message can be read as well.
            ADD_FAILURE() << "no error";
        } catch (const InvalidDataError& e) {
            EXPECT_STREQ(e.what(), "Missing or incomplete diffuse probe: District");
        }
    }
    // A byte too many or too few is as bad as a float.
    for (int extra : {-1, 1}) {
        // Written afresh on each pass, since the resize below leaves a damaged file. A full probe
        // is 27 floats of 4 bytes, 108 in all, so the passes try 107 and 109.
        WriteProbe(probes, "District", 27);
        fs::resize_file(probes / "Coast" / "DistrictIrradiance.bytes", 108 + extra);
        EXPECT_THROW(CoastalStreet::LoadIrradiance("District"), InvalidDataError) << 108 + extra;
    }

    CoastalStreet& w = Street();
    // The loop above leaves its 109-byte file on disk, and this switch depends on it. ShowCourse
    // must not let the error out, and must stop before it builds the district or scales the
    // relief.
    w.ShowCourse(Course("02-11"), nullptr);  // abandoned at the probe
    EXPECT_FALSE(w.districtLight.has_value());
    EXPECT_EQ(w.district, nullptr);
    ExpectNear(w.inlandRelief->localScale(), Vector3::one, 1e-6f);

    WriteProbe(probes, "District", 27, 1);  // mended: the next switch tries again
    w.ShowCourse(Course("02-11"), nullptr);
    ASSERT_TRUE(w.districtLight.has_value());
    // Channel 1, coefficient 0 is float 9, so 10 / 100 plus the 1 passed to WriteProbe gives 1.10.
    EXPECT_FLOAT_EQ((*w.districtLight)(1, 0), 1.10f);
    EXPECT_NE(w.district, nullptr);
}

// The Jongno encounter runs park the bicycle in the city's Jongno district.
TEST_F(CityStreetTest, TheJongnoBicycleIsParkedInTheDistrict) {
    CoastalStreet& w = Street();
    for (const char* id : {"jn-01", "jn-02"}) {
        const GwangalliCourse& c = Course(id);
        // The course is shown before the bicycle is prepared, since the Jongno district it is to
        // hang under has to exist by then.
        w.ShowCourse(c, nullptr);
        RunSession run = c.Start(SquadLineup::Default(3), CaptureScenario::CourseDefault, c.RecommendedLevel());
        ASSERT_TRUE(run.Encounter()) << id;
        w.PrepareBicycle(c, run, nullptr);
        ASSERT_TRUE(Shown(w.bicycle)) << id;
        EXPECT_EQ(w.bicycle->parent(), w.jongnoDistrict) << id;
    }
}

}  // namespace
