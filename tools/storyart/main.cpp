// storyart: writes the opening splash's title art (landscape and portrait)
// and the story's stand-in poster into an asset folder.
//
//   storyart --out DIR
#include <cstdio>
#include <filesystem>
#include <string>

#include "tools/storyart/StoryArt.h"

using namespace vestrel::storyart;

int main(int argc, char** argv) {
    std::filesystem::path out;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--out" && i + 1 < argc) out = argv[++i];
        else {
            std::fprintf(stderr, "usage: storyart --out DIR\n");
            return 2;
        }
    }
    if (out.empty()) {
        std::fprintf(stderr, "usage: storyart --out DIR\n");
        return 2;
    }
    TextPainter text;
    if (!text.ok()) std::fprintf(stderr, "storyart: the Noto Sans CJK faces are missing; the poster has no lettering\n");
    bool ok = SplashArt(960, 540).SavePng(out / "Splash/VestrelSplash.png") &&
              SplashArt(540, 960).SavePng(out / "Splash/VestrelSplashPortrait.png") &&
              Ep0Poster(960, 540, text).SavePng(out / "Story/Ep0Poster.png");
    if (!ok) {
        std::fprintf(stderr, "storyart: could not write the art under %s\n", out.c_str());
        return 1;
    }
    return 0;
}
