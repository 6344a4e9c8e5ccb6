/*
 * Draws the idol hub's squad tab through a real GLES context, once in portrait and once in
 * landscape, keeps each picture, and projects the three faces through the follow camera to check
 * where they land. The context is made before the engine starts and before the backend is set. The
 * closing lines swap in the null backend while the local context is still alive.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "director/test/DirectorRig.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/GlesBackend.h"
#include "engine/render/HeadlessGlContext.h"
#include "performers/RunnerView.h"

using namespace vestrel;

namespace {

struct Shot {
    const char* name;
    int width, height;
};

class HomeSquadShot : public ::testing::TestWithParam<Shot> {};

// With the idol hub on its squad tab the three members stand side by side,
// and the camera keeps every face in the picture whatever the screen's shape.
TEST_P(HomeSquadShot, KeepsAllThreeFacesInThePicture) {
    const Shot& shot = GetParam();
    // The last argument of 0 keeps a video driver that the environment has already chosen.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    HeadlessGlContext context(shot.width, shot.height);
    if (!context.ok()) GTEST_SKIP() << "no GLES 3 context: " << context.error();
    test::StartEngine(true, shot.width, shot.height);
    Log::SetConsoleEnabled(false);
    Graphics::SetBackend(GlesBackend::Create());
    if (!Graphics::backend()) GTEST_SKIP() << "no GLES 3 backend";
    QualitySettings::Current().msaaSamples = 1;

    FixedCourseDemo* director = test::CreateDirector();
    director->squad = SquadLineup::Default(3);
    director->ReturnHome();
    director->overlays.squadPanelOpen = true;
    director->idolHub.state.idolHubTab = FixedCourseDemo::IdolHubTab::Squad;
    director->homeStage.SelectHomeChannel(0);  // poses the stage again
    // The second argument is true only on the third frame, the last one before the picture is
    // kept.
    for (int i = 0; i < 3; ++i) test::Frame(1.0 / 30, i == 2);
    test::KeepScreenPicture("vestrel-home-shots", std::string("home-squad-") + shot.name + ".png");

    // 40 is the squad framing; the single-idol hub uses 32.
    EXPECT_FLOAT_EQ(director->followCamera->fieldOfView, 40);
    float lowest = 1, highest = 0;
    for (int party = 0; party < 3; ++party) {
        RunnerView* view = director->views[director->squad.PerformerAt(party)].get();
        ASSERT_TRUE(view);
        EXPECT_TRUE(view->IsActive()) << party;
        Vector3 face = director->followCamera->WorldToViewportPoint(view->FramingFace());
        // A point behind the camera can still project to x and y between 0 and 1, so depth is
        // checked too.
        EXPECT_GT(face.z, 0) << party;
        EXPECT_TRUE(face.x > 0.02f && face.x < 0.98f && face.y > 0 && face.y < 1)
            << "member " << party << " at " << face.x << ", " << face.y;
        // Both bounds start at the opposite end, so the first face replaces them. Faces at 0.2,
        // 0.5 and 0.8 give a spread of 0.6.
        lowest = std::min(lowest, face.x);
        highest = std::max(highest, face.x);
    }
    EXPECT_GT(highest - lowest, 0.1f) << "the three stand apart, not on one spot";
    Scene::Clear();
    Graphics::SetBackend(std::make_unique<NullBackend>());
    Log::SetConsoleEnabled(true);
}

INSTANTIATE_TEST_SUITE_P(Shots, HomeSquadShot,
                         ::testing::Values(Shot{"portrait", 420, 780}, Shot{"landscape", 780, 420}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
