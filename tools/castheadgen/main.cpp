// Writes the stand-in casting heads of the downloadable runners, and the
// hostile archives the loader's tests must refuse:
//   castheadgen --out ASSETS_DIR [--hostile DIR]
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "tools/castheadgen/CastHeadWriter.h"

using namespace vestrel::castheadgen;

int main(int argc, char** argv) {
    std::filesystem::path out, hostile;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--out") == 0) out = argv[i + 1];
        else if (std::strcmp(argv[i], "--hostile") == 0) hostile = argv[i + 1];
    }
    if (out.empty() || argc % 2 == 0) {
        std::fprintf(stderr, "usage: castheadgen --out ASSETS_DIR [--hostile DIR]\n");
        return 2;
    }
    if (!WriteRunnerHeads(out)) {
        std::fprintf(stderr, "castheadgen: cannot write the heads under %s\n", out.string().c_str());
        return 1;
    }
    if (!hostile.empty() && !WriteHostile(hostile)) {
        std::fprintf(stderr, "castheadgen: cannot write the hostile archives under %s\n", hostile.string().c_str());
        return 1;
    }
    return 0;
}
