// citygen: writes the city districts' textures, sign sheets and inland relief
// under an asset folder. Usage: citygen --out DIR --assets SOURCE_ASSETS
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/core/FileUtil.h"
#include "tools/citygen/CityAtlases.h"

using namespace vestrel;
using namespace vestrel::citygen;

int main(int argc, char** argv) {
    std::filesystem::path out, assets;
    // Options are read in pairs, so a last argument without a value is ignored, and an unknown
    // option is skipped together with its value.
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--out")) out = argv[i + 1];
        else if (!std::strcmp(argv[i], "--assets")) assets = argv[i + 1];
    }
    if (out.empty() || assets.empty()) {
        std::fprintf(stderr, "usage: citygen --out DIR --assets SOURCE_ASSETS\n");
        return 2;
    }
    bool ok = true;
    // ok is captured by reference, so a picture that cannot be saved is reported and the run goes
    // on, but the exit code still becomes 1.
    AtlasWriter write = [&](const std::string& path, const Canvas& canvas) {
        if (!canvas.Save(out / (path + ".png"))) {
            std::fprintf(stderr, "citygen: cannot write %s\n", path.c_str());
            ok = false;
        }
    };
    WriteCoastAtlases(write);
    WriteJongnoAtlases(write);
    std::string error;
    // An unusable manifest ends the run before the relief is written.
    if (!WriteSignSheets(assets, write, error)) {
        std::fprintf(stderr, "citygen: %s\n", error.c_str());
        return 1;
    }
    std::string relief = ReliefBytes();
    std::filesystem::create_directories(out / "Coast");
    // The write stands left of && so that it still happens when an earlier picture has failed.
    ok = FileUtil::WriteAtomically(out / "Coast/GwanganRelief.bytes", relief) && ok;
    return ok ? 0 : 1;
}
