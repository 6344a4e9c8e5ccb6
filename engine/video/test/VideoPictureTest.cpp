// Pictures through the GLES 3 renderer: the frame due at a known time lands
// in the render texture upright, fitted, and carrying its number.
#include <gtest/gtest.h>

#include <memory>

#include "engine/app/App.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Application.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "engine/render/GlesBackend.h"
#include "engine/render/Graphics.h"
#include "engine/render/HeadlessGlContext.h"
#include "engine/render/RenderTexture.h"
#include "engine/video/test/VideoTestKit.h"

namespace vestrel {
namespace {

using namespace videotest;

class VideoPictureTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The renderer's own shaders are committed assets.
        Resources::SetRoots({std::filesystem::path(VESTREL_SOURCE_DIR) / "assets"});
        context = new HeadlessGlContext(64, 64);
        if (context->ok()) Graphics::SetBackend(GlesBackend::Create());
    }
    static void TearDownTestSuite() {
        Graphics::SetBackend(nullptr);
        delete context;
        context = nullptr;
    }
    void SetUp() override {
        if (!context->ok() || !dynamic_cast<GlesBackend*>(Graphics::backend()))
            GTEST_SKIP() << "No GLES 3 context (" << context->error() << ")";
        App::ResetCore();
        Application::SetBatchMode(false);
        AudioSystem::InitializeSilent();
    }
    void TearDown() override {
        Scene::Clear();
        AudioSystem::Shutdown();
        App::ResetCore();
    }
    static HeadlessGlContext* context;
};
HeadlessGlContext* VideoPictureTest::context = nullptr;

// The picture inside the target, in texture pixels (bottom row first).
struct Area {
    int x, y, w, h;
};

bool Bright(const Image& img, int x, int y) {
    const Color32& p = img.pixels[std::size_t(y) * img.width + x];
    return (p.r + p.g + p.b) / 3 > 128;
}

// Reads the strip of cells along the picture's top edge (see ClipPainter):
// white, black, then twelve bits of the frame number. -1 when the two marker
// cells are not where an upright picture has them.
std::int64_t ReadNumber(const Image& img, Area a) {
    double cell = a.w / 16.0;
    int y = a.y + a.h - 1 - int(cell / 2);
    auto bit = [&](int k) { return Bright(img, a.x + int((k + 0.5) * cell), y); };
    if (!bit(0) || bit(1)) return -1;
    std::int64_t number = 0;
    for (int k = 2; k < 14; ++k) number = number * 2 + (bit(k) ? 1 : 0);
    return number;
}

struct Target {
    int width, height;
    Area picture;
    double at;  // seconds into the clip
};

TEST_F(VideoPictureTest, TheFrameDueIsInTheTextureWithItsNumber) {
    const Target targets[] = {
        {128, 72, {0, 0, 128, 72}, 1.0},
        // 4:3 around a 16:9 picture: black bars above and below.
        {256, 192, {0, 24, 256, 144}, 2.2},
    };
    for (const Target& t : targets) {
        SCOPED_TRACE(std::to_string(t.width) + "x" + std::to_string(t.height));
        EventLog log;
        VideoPlayer* player = MakePlayer(Clip("tiny.mp4"), log);
        auto texture = std::make_shared<RenderTexture>(t.width, t.height, 0);
        player->SetTargetTexture(texture);
        player->Play();
        ASSERT_TRUE(StepUntil([&] { return player->time() >= t.at; }, 1.0 / 60, 2000, player));
        ASSERT_TRUE(StepUntil([&] { return player->frame() == FrameAt(player->time()); }, 0.0, 200, player));
        auto img = Graphics::backend()->ReadRenderTexture(*texture);
        ASSERT_TRUE(img);
        EXPECT_EQ(ReadNumber(*img, t.picture), player->frame());
        EXPECT_EQ(player->frame(), FrameAt(t.at));
        if (t.picture.y > 0) {
            for (int y : {2, t.height - 3}) EXPECT_FALSE(Bright(*img, t.width / 2, y)) << "bar row " << y;
            EXPECT_TRUE(Bright(*img, 4, t.picture.y + t.picture.h - 4)) << "the white marker cell at the top left";
        }
        GameObject::DestroyImmediate(player->gameObject());
    }
}

}  // namespace
}  // namespace vestrel
