#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "DirectorRig.h"
#include "engine/core/FileUtil.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/GlesBackend.h"
#include "engine/render/HeadlessGlContext.h"
#include "engine/render/ImageCodec.h"
#include "performers/RunnerView.h"

using namespace vestrel;

namespace {
constexpr double Step = 1.0 / 30.0;

void Keep(const std::string& name) { test::KeepScreenPicture("vestrel-camera-shots", name); }

struct SeriesCase {
    const char* name;
    const char* course;
    int width, height;
};

class CameraSeries : public ::testing::TestWithParam<SeriesCase> {};

// A whole run as the broadcast films it: every frame the followed runner is
// in the picture, the horizon stays within the gimbal's roll, and the camera
// moves smoothly except on a cut to another runner.
TEST_P(CameraSeries, FollowsTheRunSmoothly) {
    const SeriesCase& c = GetParam();
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    HeadlessGlContext context(c.width, c.height);
    if (!context.ok()) GTEST_SKIP() << "no GLES 3 context: " << context.error();
    test::StartEngine(true, c.width, c.height);
    Graphics::SetBackend(GlesBackend::Create());
    if (!Graphics::backend()) GTEST_SKIP() << "no GLES 3 backend";

    FixedCourseDemo* director = test::CreateDirector();
    // Mesa's software rasteriser stalls resolving multisampled targets after
    // an earlier context of another size; the series is about the camera's
    // motion, not its edges.
    QualitySettings::Current().msaaSamples = 1;
    director->scenario = CaptureScenario::CourseDefault;
    director->squad = SquadLineup::Default(3);
    auto it = std::find_if(director->courses.begin(), director->courses.end(),
                           [&](const GwangalliCourse& course) { return course.Id() == c.course; });
    ASSERT_NE(it, director->courses.end());
    director->AdvanceSelectedCourse(&*it);
    director->BeginRun();
    ASSERT_TRUE(director->IsLiveRun());

    Transform* cam = director->followCamera->transform();
    Vector3 previous = cam->position();
    int previousSubject = director->subject;
    float worstStep = 0, worstRoll = 0;
    int shots = 0, frames = 0;
    for (; frames < 2400 && director->IsLiveRun(); ++frames) {
        double lead = director->run->LeadDistance();
        bool sample = frames % 240 == 239;
        test::Frame(Step, sample);
        if (!director->IsLiveRun()) break;
        if (sample) {
            char name[96];
            std::snprintf(name, sizeof name, "%s-%02d-%03.0fm.png", c.name, shots++, lead);
            Keep(name);
        }
        Vector3 eye = cam->position();
        // Measured against the camera's distance: a shot change swings the
        // camera round the runner over several frames, a jump does it in one.
        float step = (eye - previous).magnitude() / std::max(director->lastCamDist, 0.3f);
        if (director->subject == previousSubject) worstStep = std::max(worstStep, step);
        previous = eye;
        previousSubject = director->subject;
        worstRoll = std::max(worstRoll, std::abs(std::asin(std::clamp(cam->right().y, -1.0f, 1.0f))) * 57.2958f);

        RunnerView* view = director->RunView(director->subject);
        ASSERT_TRUE(view);
        Vector3 seen = director->followCamera->WorldToViewportPoint(view->Root()->position() + Vector3(0, 1, 0));
        ASSERT_GT(seen.z, 0) << "frame " << frames;
        ASSERT_TRUE(seen.x > 0 && seen.x < 1 && seen.y > 0 && seen.y < 1)
            << "the runner left the picture at frame " << frames << ": " << seen.x << ", " << seen.y;
    }
    EXPECT_GT(frames, 600);
    EXPECT_LE(worstRoll, 4.6f);
    if (std::getenv("VESTREL_TEST_KEEP"))
        std::printf("%s: worst step %.3f of the distance, roll %.2f\n", c.name, worstStep, worstRoll);
    EXPECT_LT(worstStep, 0.25f);
    Scene::Clear();
    Graphics::SetBackend(std::make_unique<NullBackend>());
}

INSTANTIATE_TEST_SUITE_P(Runs, CameraSeries,
                         ::testing::Values(SeriesCase{"scenic-landscape", "02-03", 780, 420},
                                           SeriesCase{"scenic-portrait", "02-03", 420, 780},
                                           SeriesCase{"encounter-landscape", "02-11", 780, 420},
                                           SeriesCase{"encounter-portrait", "02-11", 420, 780}),
                         [](const auto& info) {
                             std::string n = info.param.name;
                             std::replace(n.begin(), n.end(), '-', '_');
                             return n;
                         });

}  // namespace
