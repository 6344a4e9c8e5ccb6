#pragma once
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/FileUtil.h"
#include "engine/core/Screen.h"
#include "engine/render/GlesBackend.h"
#include "engine/render/Graphics.h"
#include "engine/render/HeadlessGlContext.h"
#include "engine/render/ImageCodec.h"
#include "engine/render/RenderSystem.h"
#include "world/test/CoastalStreetFixture.h"

namespace vestrel {

// Pixels whose colour differs noticeably between two renders of one size.
inline int DifferentPixels(const Image& a, const Image& b) {
    int n = 0;
    for (size_t i = 0; i < a.pixels.size() && i < b.pixels.size(); ++i) {
        Color x = a.pixels[i].ToColor(), y = b.pixels[i].ToColor();
        if (std::fabs(x.r - y.r) + std::fabs(x.g - y.g) + std::fabs(x.b - y.b) > 0.1f) ++n;
    }
    return n;
}

// VESTREL_TEST_KEEP=1 keeps the shots for a look, in a folder of the temp folder.
inline void KeepShot(const Image& img, const std::string& folder, const std::string& name) {
    if (!std::getenv("VESTREL_TEST_KEEP")) return;
    auto dir = std::filesystem::temp_directory_path() / folder;
    std::filesystem::create_directories(dir);
    auto png = ImageCodec::EncodePng(img);
    FileUtil::WriteAtomically(dir / name, std::string_view(reinterpret_cast<const char*>(png.data()), png.size()));
    std::printf("kept %s\n", (dir / name).string().c_str());
}

// An offscreen GLES 3 context of that size with its backend installed, or
// null with the reason in `why` where the machine has none.
inline std::unique_ptr<HeadlessGlContext> StartShots(int width, int height, std::string& why) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    auto context = std::make_unique<HeadlessGlContext>(width, height);
    if (!context->ok()) {
        why = "No GLES 3 context (" + context->error() + ")";
        return nullptr;
    }
    auto backend = GlesBackend::Create();
    if (!backend) {
        why = "No GLES 3 backend";
        return nullptr;
    }
    Graphics::SetBackend(std::move(backend));
    Screen::SetSize(width, height);
    return context;
}

// One frame of the scene, read back.
inline Image RenderShot() {
    RenderSystem::RenderFrame();
    auto img = Graphics::backend()->ReadScreenPixels();
    EXPECT_TRUE(img.has_value());
    return img ? *img : Image{};
}

// The world drawn through the GLES 3 renderer on an offscreen context of
// W x H; skipped where there is none.
template <int W, int H>
class OffscreenShotTest : public CoastalStreetTest {
protected:
    void SetUp() override {
        CoastalStreetTest::SetUp();
        std::string why;
        context = StartShots(W, H, why);
        if (!context) GTEST_SKIP() << why;
    }
    void TearDown() override {
        CoastalStreetTest::TearDown();
        context.reset();
    }
    std::unique_ptr<HeadlessGlContext> context;
};

}  // namespace vestrel
