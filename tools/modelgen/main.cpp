// Writes the stand-in models into an asset folder:
//   modelgen --out DIR        the models the build generates
//   modelgen --corpus DIR     small variants for the loader's fuzz corpus
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "engine/render/ImageCodec.h"
#include "tools/modelgen/StandIns.h"

using namespace vestrel;
using namespace vestrel::modelgen;
namespace fs = std::filesystem;

namespace {
// 4 x 4 checker of skin and white, so a test can tell the picture was read.
std::vector<std::uint8_t> SkinPng() {
    Image img;
    img.width = img.height = 4;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            img.pixels.push_back((x + y) % 2 ? Color32{255, 255, 255, 255} : Color32{230, 150, 120, 255});
    return ImageCodec::EncodePng(img);
}

bool SaveBytes(const fs::path& file, const std::vector<std::uint8_t>& bytes) {
    fs::create_directories(file.parent_path());
    FILE* f = std::fopen(file.string().c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

int Fail(const fs::path& file) {
    std::fprintf(stderr, "modelgen: cannot write %s\n", file.string().c_str());
    return 1;
}
}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 || (std::strcmp(argv[1], "--out") != 0 && std::strcmp(argv[1], "--corpus") != 0)) {
        std::fprintf(stderr, "usage: modelgen --out DIR | --corpus DIR\n");
        return 2;
    }
    fs::path out = argv[2];
    auto png = SkinPng();
    if (std::strcmp(argv[1], "--corpus") == 0) {
        if (!TestFigure(png, true).WriteGltf(out / "figure-embedded.gltf", true)) return Fail(out / "figure-embedded.gltf");
        if (!TestFigure(png, true).WriteGlb(out / "figure.glb")) return Fail(out / "figure.glb");
        if (!BridgeCapeScan(8, 4).WriteGlb(out / "rock-small.glb")) return Fail(out / "rock-small.glb");
        return 0;
    }
    if (!SaveBytes(out / "Test/FigureSkin.png", png)) return Fail(out / "Test/FigureSkin.png");
    if (!TestFigure(png, false).WriteGltf(out / "Test/Figure.gltf", false)) return Fail(out / "Test/Figure.gltf");
    if (!BridgeCapeScan(64, 32).WriteGlb(out / "Coast/BridgeCapeScan.glb")) return Fail(out / "Coast/BridgeCapeScan.glb");
    return 0;
}
