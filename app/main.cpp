#include <cstdio>
#include <string>
#include <vector>

#include "avatars/HumanoidMotionMirror.h"
#include "director/FixedCourseDemo.h"
#include "director/FrameTrace.h"
#include "engine/app/App.h"
#include "engine/app/CommandLine.h"
#include "engine/app/StartupHooks.h"
#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "world/CoastalStreet.h"

using namespace vestrel;


int main(int argc, char** argv) {
    Application::InstallQuitSignals();
    std::string error;
    auto cl = CommandLine::Parse(std::vector<std::string>(argv + 1, argv + argc), error);
    if (!cl) {
        std::fprintf(stderr, "vestrel: %s\n%s", error.c_str(), CommandLine::Usage().c_str());
        return 2;
    }
    if (cl->help) {
        std::fputs(CommandLine::Usage().c_str(), stdout);
        return 0;
    }
    StartupHooks::Add({{"Humanoid idol models", &HumanoidMotionMirror::InstallHooks}});
    App app;
    // The game's one root object: the director builds everything else. It
    // lives until the run ends, and so outlives every trace line.
    FixedCourseDemo* director = nullptr;
    auto createDirector = [&] { director = GameObject::Create("Fixed course demo")->AddComponent<FixedCourseDemo>(); };
    app.SetTraceFields([&] { return director ? FrameTraceFields(*director) : std::string(); });
    // Played live, the districts are built ahead in slices; a batch run or a
    // fixed frame time builds them at the switch, the same every time.
    CoastalStreet::SetBuildsAhead(!cl->batch && cl->frameTime <= 0);
    if (!app.Start(*cl, error) || !app.StartGame(createDirector, error)) {
        std::fprintf(stderr, "vestrel: %s\n", error.c_str());
        return 1;
    }
    return app.Run();
}
