#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "director/test/DirectorRig.h"
#include "engine/core/FileUtil.h"
#include "engine/gui/GuiLayer.h"
#include "engine/render/ImageCodec.h"
#include "engine/render/GlesBackend.h"
#include "engine/render/HeadlessGlContext.h"
#include "engine/render/Shader.h"
#include "screens/WorldGlobe.h"

using namespace vestrel;

namespace {

constexpr int Size = 256;
constexpr int MapW = 720, MapH = 360;  // half a degree a texel

struct Marker {
    const char* city;
    float lat, lon;
    Color32 colour;
};
const Marker Markers[] = {{"Busan", 35.18f, 129.08f, {255, 0, 0, 255}}, {"Seoul", 37.57f, 126.98f, {0, 255, 0, 255}}};

// A dark sea with one texel lit at each city, rows from the south pole.
std::shared_ptr<Texture2D> MarkedMap() {
    auto tex = std::make_shared<Texture2D>(MapW, MapH, TextureFormat::RGBA32, false);
    tex->sRGB = false;
    tex->SetFilterMode(FilterMode::Point);
    std::vector<Color32> px(std::size_t(MapW) * MapH, Color32(0, 0, 40, 255));
    for (const Marker& m : Markers) {
        int x = int((m.lon + 180) / 360 * MapW), y = int((m.lat + 90) / 180 * MapH);
        px[std::size_t(y) * MapW + x] = m.colour;
    }
    tex->SetPixels32(px);
    tex->Apply(false);
    return tex;
}

}  // namespace

// The GPU globe and the pins' projection agree: a texel marked at a city's
// latitude and longitude lands where ProjectLatLonToGlobe puts that city.
TEST(WorldGlobePicture, MarkedCitiesLandWhereTheProjectionSays) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    HeadlessGlContext context(Size, Size);
    if (!context.ok()) GTEST_SKIP() << "no GLES 3 context: " << context.error();
    test::StartEngine(true, Size, Size);
    Log::SetConsoleEnabled(false);
    Shader* shader = Shader::Find("World/WorldGlobe");
    ASSERT_TRUE(shader);
    FixedCourseDemo* d = test::CreateDirector();
    d->mapHub.art.worldAssetsAttempted = true;
    d->mapHub.art.worldEarthDayTex = MarkedMap();
    d->mapHub.art.worldGlobeMat = std::make_shared<Material>(shader);
    d->mapHub.art.worldGlobeMat->SetTexture("_MainTex", d->mapHub.art.worldEarthDayTex);
    auto backend = GlesBackend::Create();
    if (!backend) GTEST_SKIP() << "no GLES 3 backend";
    backend->SetScreenSize(Size, Size);

    struct View {
        float lon, lat, zoom;
    } views[] = {{128.0f, 36.3f, 6.6f}, {120.0f, 30.0f, 2.5f}};
    const Rect G(0, 0, Size, Size);
    for (const View& v : views) {
        GuiLayer::SetScreenSize(Size, Size);
        std::vector<Event> none;
        GuiLayer::RunFrame(none, [&] { d->mapHub.DrawGpuGlobeRect(G, v.lon, v.lat, v.zoom, 1, false, 100); });
        ASSERT_EQ(GuiLayer::drawList().CountBatches(), 1);
        backend->DrawGui(GuiLayer::drawList());
        auto image = backend->ReadScreenPixels();
        ASSERT_TRUE(image);
        for (const Marker& m : Markers) {
            Vector2 want;
            ASSERT_TRUE(globe::ProjectLatLonToGlobe(m.lat, m.lon, v.lon, v.lat, v.zoom, G, want)) << m.city;
            // The centre of the pixels in the marker's colour (rows bottom first).
            double sx = 0, sy = 0;
            int n = 0;
            for (int y = 0; y < Size; ++y)
                for (int x = 0; x < Size; ++x) {
                    Color32 c = image->pixels[std::size_t(y) * Size + x];
                    bool red = c.r > 60 && c.r > 3 * (c.g + c.b + 1) / 2 && c.b < 40;
                    bool green = c.g > 60 && c.g > 3 * (c.r + c.b + 1) / 2 && c.b < 40;
                    if (m.colour.r ? red : green) {
                        sx += x + 0.5;
                        sy += Size - y - 0.5;
                        ++n;
                    }
                }
            ASSERT_GT(n, 0) << m.city << " at zoom " << v.zoom;
            // A texel is half a degree across: its centre lies within a
            // quarter degree of the city, a few pixels at these zooms.
            EXPECT_NEAR(sx / n, want.x, 6) << m.city << " at zoom " << v.zoom;
            EXPECT_NEAR(sy / n, want.y, 6) << m.city << " at zoom " << v.zoom;
        }
    }
    Log::SetConsoleEnabled(true);
    Scene::Clear();
}

// The generated maps load into the material, and the two cities sit on the
// invented land, far out and dived in (VESTREL_TEST_KEEP=1 keeps the views).
TEST(WorldGlobePicture, GeneratedEarthPutsTheCitiesOnLand) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    HeadlessGlContext context(Size, Size);
    if (!context.ok()) GTEST_SKIP() << "no GLES 3 context: " << context.error();
    test::StartEngine(true, Size, Size);
    Log::SetConsoleEnabled(false);
    FixedCourseDemo* d = test::CreateDirector();
    d->mapHub.EnsureWorldGlobeAssets();
    ASSERT_TRUE(d->mapHub.art.worldGlobeMat) << "the globe shader or the generated day map is missing";
    EXPECT_TRUE(d->mapHub.art.worldEarthNightTex && d->mapHub.art.worldEarthSpecTex && d->mapHub.art.worldEarthCloudTex);
    auto backend = GlesBackend::Create();
    if (!backend) GTEST_SKIP() << "no GLES 3 backend";
    backend->SetScreenSize(Size, Size);
    struct View {
        const char* name;
        float lon, lat, zoom;
    } views[] = {{"far", 128.0f, 30.0f, 1.0f}, {"korea", 128.0f, 36.3f, 8.0f}};
    const Rect G(0, 0, Size, Size);
    for (const View& v : views) {
        std::vector<Event> none;
        // Noon over Korea, so the day side faces the camera.
        float now = (128.0f + 180.0f) / 360.0f / 0.0022f;
        GuiLayer::RunFrame(none, [&] { d->mapHub.DrawGpuGlobeRect(G, v.lon, v.lat, v.zoom, 1, false, now); });
        backend->DrawGui(GuiLayer::drawList());
        auto image = backend->ReadScreenPixels();
        ASSERT_TRUE(image);
        if (std::getenv("VESTREL_TEST_KEEP")) {
            auto dir = std::filesystem::temp_directory_path() / "vestrel-screens-tests";
            std::filesystem::create_directories(dir);
            auto png = ImageCodec::EncodePng(*image);
            FileUtil::WriteAtomically(dir / (std::string("globe-") + v.name + ".png"),
                                      std::span<const std::uint8_t>(png));
        }
        if (v.zoom < 4) continue;
        for (const Marker& m : Markers) {
            Vector2 p;
            ASSERT_TRUE(globe::ProjectLatLonToGlobe(m.lat, m.lon, v.lon, v.lat, v.zoom, G, p));
            Color32 c = image->pixels[std::size_t(Size - 1 - int(p.y)) * Size + int(p.x)];
            // Land is green to brown; the sea is blue above all.
            EXPECT_GT(int(c.r) + int(c.g), int(c.b) + 40) << m.city;
        }
    }
    Log::SetConsoleEnabled(true);
    Scene::Clear();
}
