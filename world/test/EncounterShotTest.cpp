// A headless picture of an encounter run as the squad reaches the crossing:
// the crossing contact and the crossing group stand in the street, and
// hiding them changes the picture. VESTREL_TEST_KEEP=1 keeps it.
#include <gtest/gtest.h>

#include "engine/core/Quaternion.h"
#include "performers/InfectedMotion.h"
#include "rules/RunSession.h"
#include "rules/SquadLineup.h"
#include "world/test/CoastalStreetFixture.h"
#include "world/test/ShotImages.h"
#include "world/test/WorldShots.h"

using namespace vestrel;

namespace {

constexpr int W = 480, H = 320;
using EncounterShot = OffscreenShotTest<W, H>;

TEST_F(EncounterShot, TheCrossingInfectedStandInTheStreet) {
    Resources::SetRoots({probes, VESTREL_TEST_DATA, VESTREL_SOURCE_DIR "/assets", VESTREL_BUILT_ASSETS});
    CoastalStreet& w = Street();
    // Switched off before the shot's own sun is added, so that the scene is not lit by both.
    sun->gameObject()->SetActive(false);
    AddShotSun(director->transform());
    Camera* camera = AddShotCamera(director->transform());
    const GwangalliCourse& course = Course("02-11");
    w.ShowCourse(course, nullptr);
    // The run is stepped by 0.05 until the threatened runner is within 5 m of the crossing. The
    // loop also ends if the run completes first, which the assertion after it rules out.
    RunSession run(SquadLineup::Default(3), CaptureScenario::CourseDefault, course.Length(), course.Gate(), course.Rail(),
                   course.Warning(), course.Crossing(), 1, course.RecommendedLevel(), course.SecondRail(), {}, 1);
    while (!run.Complete() && run.Threatened().Distance() < course.Crossing() - 5) run.Advance(0.05);
    ASSERT_FALSE(run.Complete());
    w.ShowEncounters(course, run);
    ASSERT_TRUE(w.CrossingContact());
    EXPECT_TRUE(w.CrossingContact()->copy->activeInHierarchy());

    double d = run.Threatened().Distance();
    // The eye is 4 m behind the runner, 0.6 to the side and 2.1 up, looking at a point 4 m ahead.
    // With the runner about 5 m short, that point is about 1 m before the crossing.
    CoursePose eye = course.At(d - 4, 0.6f), at = course.At(d + 4, 0);
    Vector3 from = eye.position + Vector3(0, 2.1f, 0), to = at.position + Vector3(0, 0.9f, 0);
    camera->transform()->SetPosition(from);
    camera->transform()->SetRotation(Quaternion::LookRotation(to - from));
    Image shot = RenderShot();
    KeepShot(shot, "vestrel-encounter-shots", "crossing.png");

    RunSession plain(SquadLineup::Default(3), CaptureScenario::ClearStreet, course.Length(), course.Gate(),
                     course.Rail(), course.Warning(), course.Crossing(), 1, course.RecommendedLevel(),
                     course.SecondRail(), {}, 1);
    // Course, camera and light stay as they were, so a difference comes from the encounter being
    // hidden. One percent of 480 x 320 is 1536 pixels, enough to rule out a few stray ones.
    w.ShowEncounters(course, plain);
    EXPECT_GT(DifferentPixels(shot, RenderShot()), W * H / 100) << "the infected are in the picture";
}

}  // namespace
