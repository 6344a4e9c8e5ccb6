#include <cstdio>
#include <string>
#include <vector>

#include "engine/app/App.h"
#include "engine/app/CommandLine.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "engine/gui/GuiLayer.h"
#include "engine/render/RenderSystem.h"

using namespace vestrel;

int main(int argc, char** argv) {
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
    App app;
    if (!app.Start(*cl, error)) {
        std::fprintf(stderr, "vestrel: %s\n", error.c_str());
        return 1;
    }
    RenderSystem::Start(cl->batch);
    GuiLayer::Install();
    AudioSystem::Initialize();
    int code = app.Run();
    AudioSystem::Shutdown();
    return code;
}
