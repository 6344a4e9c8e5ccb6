// Writes the performer, starter-head and infected stand-ins into an asset folder:
//   performergen --out DIR
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "tools/performergen/Infected.h"
#include "tools/performergen/Performers.h"

using namespace vestrel::performergen;
namespace fs = std::filesystem;

int main(int argc, char** argv) {
    if (argc != 3 || std::strcmp(argv[1], "--out") != 0) {
        std::fprintf(stderr, "usage: performergen --out DIR\n");
        return 2;
    }
    fs::path out = argv[2];
    auto write = [&](const FigureBuilder& f, const char* file) {
        if (f.Write().WriteGlb(out / file)) return true;
        std::fprintf(stderr, "performergen: cannot write %s\n", (out / file).string().c_str());
        return false;
    };
    bool ok = write(Performer("Mina"), "Performers/Mina.glb") && write(Performer("Harin"), "Performers/Harin.glb") &&
              write(StarterHead(), "Performers/StarterJ/J.glb");
    // Every encounter model falls back to its kind's "visitor" look, then to the alley's;
    // the coast look is the one most courses use.
    for (const char* kind : {"Alley", "Crossing"})
        for (const char* look : {"visitor", "Coast"})
            ok = ok && write(Infected(kind, look), (std::string("Encounters/") + kind + "-" + look + ".glb").c_str());
    return ok ? 0 : 1;
}
