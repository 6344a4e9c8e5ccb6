// A headless picture of the rear runner kicking the alley bicycle over on a
// Jongno encounter run, seen from the pavement; without the bicycle the
// picture changes. VESTREL_TEST_KEEP=1 keeps it.
#include <gtest/gtest.h>

#include "engine/core/Quaternion.h"
#include "performers/RunnerView.h"
#include "rules/RunSession.h"
#include "rules/Runner.h"
#include "rules/SquadLineup.h"
#include "world/test/CoastalStreetFixture.h"
#include "world/test/ShotImages.h"
#include "world/test/WorldShots.h"

using namespace vestrel;

namespace {

constexpr int W = 480, H = 320;
using BicycleShot = OffscreenShotTest<W, H>;

TEST_F(BicycleShot, TheRearRunnerKicksTheBicycleOver) {
    Resources::SetRoots({probes, VESTREL_TEST_DATA, VESTREL_SOURCE_DIR "/assets", VESTREL_BUILT_ASSETS});
    CoastalStreet& w = Street();
    sun->gameObject()->SetActive(false);
    AddShotSun(director->transform());
    Camera* camera = AddShotCamera(director->transform());
    const GwangalliCourse& course = Course("jn-01");
    w.ShowCourse(course, nullptr);
    RunSession run = course.Start(SquadLineup::Default(3), CaptureScenario::CourseDefault, course.RecommendedLevel());
    int last = run.Count() - 1;
    const Runner& rider = run.Item(last);
    RunnerView view(director->transform(), rider.Performer());
    w.PrepareBicycle(course, run, &view);
    ASSERT_TRUE(Shown(w.bicycle));
    // A fifth of a second past the station: the boot has met the tyre and
    // the bicycle is sliding away and tipping.
    while (!run.Complete() && rider.Distance() < w.bicycleStation + 0.2 * rider.Speed()) run.Advance(0.01);
    ASSERT_EQ(rider.State(), RunnerState::Running);
    view.Pose(rider, course.FormationLane(rider.Distance(), static_cast<float>(rider.Lane())), course, true, false, 1,
              std::nullopt);
    w.SampleBicycle(run, &view);

    double d = w.bicycleStation;
    CoursePose eye = course.At(d - 1.2, -1.9f), at = course.At(d + 1.4, 0);
    Vector3 from = eye.position + Vector3(0, 1.1f, 0), to = at.position + Vector3(0, 0.55f, 0);
    camera->transform()->SetPosition(from);
    camera->transform()->SetRotation(Quaternion::LookRotation(to - from));
    Image shot = RenderShot();
    KeepShot(shot, "vestrel-bicycle-shots", "kick.png");

    w.bicycle->gameObject()->SetActive(false);
    EXPECT_GT(DifferentPixels(shot, RenderShot()), W * H / 100) << "the bicycle is in the picture";
}

}  // namespace
