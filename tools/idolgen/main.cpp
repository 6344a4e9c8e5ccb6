// Writes the stand-in idol models into an asset folder:
//   idolgen --out DIR
// as DIR/ExternalPerformers/WKVad_<name>.glb, VRM 1.0 files.
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "tools/idolgen/Idols.h"

using namespace vestrel::idolgen;
namespace fs = std::filesystem;

int main(int argc, char** argv) {
    if (argc != 3 || std::strcmp(argv[1], "--out") != 0) {
        std::fprintf(stderr, "usage: idolgen --out DIR\n");
        return 2;
    }
    fs::path out = argv[2];
    for (const IdolSpec& idol : Idols()) {
        fs::path file = out / "ExternalPerformers" / ("WKVad_" + idol.name + ".glb");
        if (!BuildIdol(idol).WriteGlb(file)) {
            std::fprintf(stderr, "idolgen: cannot write %s\n", file.string().c_str());
            return 1;
        }
    }
    return 0;
}
