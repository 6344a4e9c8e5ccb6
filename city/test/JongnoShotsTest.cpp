#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "engine/core/FileUtil.h"
#include "engine/core/Screen.h"
#include "engine/render/GlesBackend.h"
#include "engine/render/Graphics.h"
#include "engine/render/HeadlessGlContext.h"
#include "engine/render/ImageCodec.h"
#include "engine/render/RenderSystem.h"
#include "rules/JongnoAlignment.h"
#include "world/test/CoastalStreetFixture.h"
#include "world/test/WorldShots.h"

using namespace vestrel;

namespace {

constexpr int W = 270, H = 480;

// Pixels whose colour differs noticeably between two renders of one size.
int DifferentPixels(const Image& a, const Image& b) {
    int n = 0;
    for (size_t i = 0; i < a.pixels.size() && i < b.pixels.size(); ++i) {
        Color x = a.pixels[i].ToColor(), y = b.pixels[i].ToColor();
        if (std::fabs(x.r - y.r) + std::fabs(x.g - y.g) + std::fabs(x.b - y.b) > 0.1f) ++n;
    }
    return n;
}

// VESTREL_TEST_KEEP=1 keeps the shots for a look, in the temp folder.
void Keep(const Image& img, const std::string& name) {
    if (!std::getenv("VESTREL_TEST_KEEP")) return;
    auto dir = std::filesystem::temp_directory_path() / "vestrel-jongno-shots";
    std::filesystem::create_directories(dir);
    auto png = ImageCodec::EncodePng(img);
    FileUtil::WriteAtomically(dir / name, std::string_view(reinterpret_cast<const char*>(png.data()), png.size()));
    std::printf("kept %s\n", (dir / name).string().c_str());
}

class JongnoShotsTest : public CoastalStreetTest {
protected:
    void SetUp() override {
        CoastalStreetTest::SetUp();
        Resources::AddRoot(VESTREL_BUILT_ASSETS);
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        context = std::make_unique<HeadlessGlContext>(W, H);
        if (!context->ok()) GTEST_SKIP() << "No GLES 3 context (" << context->error() << ")";
        auto backend = GlesBackend::Create();
        if (!backend) GTEST_SKIP() << "No GLES 3 backend";
        Graphics::SetBackend(std::move(backend));
        Screen::SetSize(W, H);
    }
    void TearDown() override {
        CoastalStreetTest::TearDown();
        context.reset();
    }
    std::unique_ptr<HeadlessGlContext> context;
};

}  // namespace

// A Jongno run at night from three places: the start, on the stream walk and
// before the stone gate. Each must show the district: hiding its root changes
// a good part of the picture.
TEST_F(JongnoShotsTest, StartStreamAndGateShowTheDistrict) {
    CoastalStreet& w = Street();
    sun->gameObject()->SetActive(false);
    AddShotSun(director->transform());
    Camera* camera = AddShotCamera(director->transform());
    auto render = [] {
        RenderSystem::RenderFrame();
        auto img = Graphics::backend()->ReadScreenPixels();
        EXPECT_TRUE(img.has_value());
        return img ? *img : Image{};
    };
    StageShot(w, Course("jn-02"), WorldShots[2], camera);
    auto look = [&](Vector3 eye, Vector3 target) {
        Vector3 e = JongnoAlignment::Map(eye), t = JongnoAlignment::Map(target);
        camera->transform()->SetPositionAndRotation(e, Quaternion::LookRotation(t - e));
    };
    struct Shot {
        const char* name;
        Vector3 eye, target;  // plan points; the start is the course's own
    };
    const Shot shots[] = {
        {"jongno-start", {}, {}},
        {"jongno-stream", {-9.5f, 1.2f, 40}, {-13, -0.2f, 110}},
        {"jongno-gate", {40, 2.2f, 206}, {40, 7, 246}},
    };
    for (const Shot& s : shots) {
        if (s.eye != Vector3()) look(s.eye, s.target);
        Image full = render();
        Keep(full, std::string(s.name) + ".png");
        w.jongnoDistrict->gameObject()->SetActive(false);
        int changed = DifferentPixels(full, render());
        w.jongnoDistrict->gameObject()->SetActive(true);
        EXPECT_GT(changed, W * H / 4) << s.name;
    }
}
