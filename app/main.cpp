#include <cstdio>
#include <string>
#include <vector>

#include "engine/app/App.h"
#include "engine/app/CommandLine.h"

using namespace vestrel;

namespace {
// The game's first objects. The director is made here once it exists; until
// then the game adds nothing to the scene.
void CreateDirector() {}
}  // namespace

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
    if (!app.Start(*cl, error) || !app.StartGame(CreateDirector, error)) {
        std::fprintf(stderr, "vestrel: %s\n", error.c_str());
        return 1;
    }
    return app.Run();
}
