// coastgen: writes the coast's binary assets (tiling textures, laid-out
// atlases, the dusk sky, reflection cubemaps and ambient probes) into an
// asset folder. The build runs it once per file so the files are made in
// parallel; with no file names it writes them all.
//
//   coastgen --out DIR [Coast/Granite.png ...]
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "tools/coastgen/CoastSky.h"
#include "tools/coastgen/CoastTextures.h"
#include "tools/coastgen/TextPainter.h"

using namespace vestrel::coastgen;

namespace {

using Writer = std::function<bool(const std::filesystem::path&, TextPainter&)>;

// Maps each asset name, as given on the command line, to the function that writes it. A name
// assigned twice keeps the later writer.
std::map<std::string, Writer> Writers() {
    std::map<std::string, Writer> w;
    // The lambdas hold references into the CoastTextures() list, so that list must outlive the
    // returned map.
    for (const TextureRecipe& r : CoastTextures())
        w[r.file] = [&r](const std::filesystem::path& file, TextPainter& text) {
            Canvas c = r.draw(text);
            return r.jpeg ? c.SaveJpeg(file, 85) : c.SavePng(file);
        };
    w["Coast/EveningSky.png"] = [](const auto& file, TextPainter&) { return EveningSky(512, 128).SavePng(file); };
    w["Coast/Horizon.png"] = [](const auto& file, TextPainter&) { return Horizon(1024, 64).SavePng(file); };
    w["Coast/PromenadeReflection.png"] = [](const auto& file, TextPainter&) {
        return CubeStrip(Setting::Promenade, 64).SavePng(file);
    };
    w["Coast/DistrictReflection.png"] = [](const auto& file, TextPainter&) {
        return CubeStrip(Setting::District, 64).SavePng(file);
    };
    w["Coast/PromenadeIrradiance.bytes"] = [](const auto& file, TextPainter&) {
        return SaveProbe(file, AmbientProbe(Setting::Promenade));
    };
    w["Coast/DistrictIrradiance.bytes"] = [](const auto& file, TextPainter&) {
        return SaveProbe(file, AmbientProbe(Setting::District));
    };
    return w;
}

int Usage() {
    std::fprintf(stderr, "usage: coastgen --out DIR [ASSET ...]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::filesystem::path out;
    std::vector<std::string> wanted;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // A trailing --out with no value fails this test and ends in Usage() through the dash
        // check below.
        if (a == "--out" && i + 1 < argc) out = argv[++i];
        else if (a == "--list") {
            // Answers before the check for --out, so listing needs no folder. Names come out in
            // the map's sorted order.
            for (const auto& [name, _] : Writers()) std::printf("%s\n", name.c_str());
            return 0;
        } else if (!a.empty() && a[0] == '-') return Usage();
        else wanted.push_back(a);
    }
    // Exit status 2 marks a bad command line; 1 marks an unknown name or a failed write.
    if (out.empty()) return Usage();
    auto writers = Writers();
    if (wanted.empty())
        for (const auto& [name, _] : writers) wanted.push_back(name);
    TextPainter text;
    // Only a warning: one missing face is enough to trigger it, yet the run goes on and can still
    // return 0, since most assets need no lettering and Draw skips a missing face.
    if (!text.ok()) std::fprintf(stderr, "coastgen: the Noto Sans CJK faces are missing; signs are drawn without text\n");
    // Names are looked up one at a time, so an unknown one stops the run only when reached, and
    // files written before it stay in place.
    for (const std::string& name : wanted) {
        auto it = writers.find(name);
        if (it == writers.end()) {
            std::fprintf(stderr, "coastgen: no asset named %s\n", name.c_str());
            return 1;
        }
        // The asset name doubles as the relative path: with --out build, Coast/Horizon.png goes to
        // build/Coast/Horizon.png.
        if (!it->second(out / name, text)) {
            std::fprintf(stderr, "coastgen: could not write %s\n", (out / name).c_str());
            return 1;
        }
    }
    return 0;
}
