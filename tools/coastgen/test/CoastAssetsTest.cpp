// Every binary coast asset the world loads by path is made by the build and
// decodes through the engine's own loaders; every coast shader parses,
// compiles on the GLES backend and draws.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <optional>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "engine/core/Screen.h"
#include "engine/core/FileUtil.h"
#include "engine/render/Camera.h"
#include "engine/render/Cubemap.h"
#include "engine/render/GlesBackend.h"
#include "engine/render/Graphics.h"
#include "engine/render/HeadlessGlContext.h"
#include "engine/render/ImageCodec.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MaterialFile.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/PrimitiveMeshes.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/SphericalHarmonicsL2.h"
#include "engine/render/Texture2D.h"

using namespace vestrel;

namespace {

// Generated files first, then the committed ones (materials, shaders).
void UseAssets() { Resources::SetRoots({VESTREL_GENERATED_ASSETS, VESTREL_SOURCE_DIR "/assets"}); }

// Every texture the coast builders load by path, with the size an atlas
// layout depends on (0: any).
struct TextureCase {
    const char* path;
    int width, height;
};
const TextureCase Textures[] = {
    {"Coast/EveningSky", 0, 0},     {"Coast/Horizon", 0, 0},        {"Coast/UpperBeach", 0, 0},
    {"Coast/DampBeach", 0, 0},      {"Coast/BeachFilm", 0, 0},      {"Coast/Sand", 0, 0},
    {"Coast/SwashSequence", 0, 0},  {"Coast/BridgeReturns", 0, 0},  {"Coast/SunsetFacets", 0, 0},
    {"Coast/BreakerFace", 0, 0},    {"Coast/WaveDetail", 0, 0},     {"Coast/OffshoreWave", 0, 0},
    {"Coast/BenchTimber", 0, 0},    {"Coast/Granite", 0, 0},        {"Coast/PineBark", 0, 0},
    {"Coast/PineBed", 0, 0},        {"Coast/PineBough", 0, 0},      {"Coast/RoadEnamel", 0, 0},
    {"Coast/BeachAccessLanding", 0, 0}, {"Coast/ShopwalkClay", 0, 0}, {"Coast/ServiceAsphalt", 0, 0},
    {"Coast/AccessTile", 0, 0},     {"Coast/SandyGutter", 0, 0},    {"Coast/SwimMarker", 0, 0},
    {"Coast/NetCord", 0, 0},        {"Coast/RoofBitumen", 0, 0},    {"Coast/ShopsBackLane", 0, 0},
    {"Coast/PierConcrete", 0, 0},   {"Coast/BridgeCapeStone", 0, 0}, {"Coast/RescuePlacard", 0, 0},
    // Atlases addressed in texels: the bridge photo cells in a 1024 square,
    // the paddle deck columns in a 512-texel width.
    {"Coast/BridgePanels", 1024, 1024}, {"Coast/PaddleDecks", 512, 0}, {"Coast/MeetingPlaces", 0, 0},
};

TEST(CoastAssets, EveryTextureDecodesAtItsLayoutSize) {
    UseAssets();
    for (const TextureCase& c : Textures) {
        auto tex = Texture2D::Load(c.path);
        ASSERT_TRUE(tex) << c.path;
        if (c.width) {
            EXPECT_EQ(tex->width(), c.width) << c.path;
        }
        if (c.height) {
            EXPECT_EQ(tex->height(), c.height) << c.path;
        }
    }
}

// The atlas cells must follow the world's list of meeting places: cell 7
// ("Rescue Steps", right column, bottom row) carries light lettering on the
// plaque's dark enamel, and so differs from the plain enamel of its border zone.
TEST(CoastAssets, MeetingPlacePlaquesCarryLettering) {
    UseAssets();
    auto atlas = Texture2D::Load("Coast/MeetingPlaces");
    ASSERT_TRUE(atlas);
    int w = atlas->width(), h = atlas->height();
    for (int i = 0; i < 8; ++i) {
        // The cell as the plaques address it, v counted from the bottom.
        float u0 = 0.5f * (i % 2), v0 = 0.75f - 0.25f * (i / 2);
        int bright = 0;
        for (int y = static_cast<int>(v0 * h) + 4; y < static_cast<int>((v0 + 0.25f) * h) - 4; ++y)
            for (int x = static_cast<int>(u0 * w) + 12; x < static_cast<int>((u0 + 0.5f) * w) - 12; ++x)
                if (atlas->GetPixel(x, y).grayscale() > 0.6f) ++bright;
        EXPECT_GT(bright, 150) << "cell " << i << " has no lettering";
    }
}

TEST(CoastAssets, ReflectionCubemapsLoadAsSixFaces) {
    UseAssets();
    for (const char* path : {"Coast/PromenadeReflection", "Coast/DistrictReflection"}) {
        auto cube = Cubemap::Load(path);
        ASSERT_TRUE(cube) << path;
        EXPECT_GE(cube->width(), 16) << path;
    }
}

SphericalHarmonicsL2 Probe(const char* path) {
    auto bytes = Resources::LoadBytes(path);
    SphericalHarmonicsL2 sh;
    if (!bytes || bytes->size() != 108) return sh;
    std::memcpy(sh.coefficients.data(), bytes->data(), 108);
    return sh;
}

// 108 little-endian floats of dusk light: brighter from the sky than from
// the ground, never negative, and in a range the lit shaders expect.
TEST(CoastAssets, AmbientProbesHoldDuskIrradiance) {
    UseAssets();
    for (const char* path : {"Coast/PromenadeIrradiance", "Coast/DistrictIrradiance"}) {
        auto bytes = Resources::LoadBytes(path);
        ASSERT_TRUE(bytes) << path;
        ASSERT_EQ(bytes->size(), 108u) << path;
        SphericalHarmonicsL2 sh = Probe(path);
        for (float f : sh.coefficients) ASSERT_TRUE(std::isfinite(f)) << path;
        Color up = sh.Evaluate({0, 1, 0}), down = sh.Evaluate({0, -1, 0});
        EXPECT_GT(up.grayscale(), down.grayscale()) << path;
        for (Vector3 n : {Vector3(1, 0, 0), Vector3(-1, 0, 0), Vector3(0, 0, 1), Vector3(0, -1, 0)}) {
            Color c = sh.Evaluate(n);
            EXPECT_GE(std::min({c.r, c.g, c.b}), 0.0f) << path;
            EXPECT_LT(std::max({c.r, c.g, c.b}), 1.5f) << path;
        }
    }
}

TEST(CoastAssets, MaterialFilesLoadWithTheirTextures) {
    UseAssets();
    for (const char* path : {"Coast/PromenadePaving", "Coast/PineNeedles", "Coast/AccessAsphalt"}) {
        auto m = MaterialFile::Load(path);
        ASSERT_TRUE(m) << path;
        EXPECT_TRUE(m->mainTexture()) << path;
    }
    // The granite paving copies these from the source material.
    auto paving = MaterialFile::Load("Coast/PromenadePaving");
    EXPECT_TRUE(paving->GetTexture("_DetailAlbedoMap"));
    auto needles = MaterialFile::Load("Coast/PineNeedles");
    EXPECT_TRUE(needles->IsKeywordEnabled("_ALPHATEST_ON"));
    EXPECT_EQ(needles->renderState().cull, CullMode::Off);
}

// The properties each world Part writes into its shader.
struct ShaderCase {
    const char* name;
    std::vector<const char*> properties;
};
const ShaderCase Shaders[] = {
    {"Coast/SunsetSky", {"_SkyTex", "_HorizonTex", "_NightMix"}},
    {"Coast/Bay",
     {"_SkyTex", "_HorizonTex", "_UpperBeach", "_DampBeach", "_BeachFilm", "_SandTex", "_SwashSequence",
      "_BridgeReturns", "_SunsetFacets", "_BreakerFace", "_WaveTex", "_OffshoreWave"}},
    {"Coast/PromenadeGranite",
     {"_BaseMap", "_BumpMap", "_DetailAlbedoMap", "_BaseColor", "_BumpScale", "_DetailAlbedoMapScale",
      "_Smoothness", "_DampStrength"}},
    {"Coast/BridgeCape", {"_BaseMap", "_Tint"}},
    {"Coast/BridgeGlow", {}},
};

TEST(CoastShaders, EveryShaderParsesWithTheNamedProperties) {
    UseAssets();
    for (const ShaderCase& c : Shaders) {
        Shader* s = Shader::Find(c.name);
        ASSERT_TRUE(s) << c.name;
        for (const char* p : c.properties) EXPECT_TRUE(s->FindProperty(Shader::PropertyToID(p))) << c.name << " " << p;
    }
    Material cape(Shader::Find("Coast/BridgeCape"));
    EXPECT_EQ(cape.renderState().cull, CullMode::Off) << "the landings' cards are seen from both sides";
    Material glow(Shader::Find("Coast/BridgeGlow"));
    RenderState additive = glow.renderState();
    EXPECT_TRUE(additive.blend);
    EXPECT_EQ(additive.dst, BlendFactor::One);
    EXPECT_FALSE(additive.zWrite);
}

// ------------------------------------------------------------ on the GPU

constexpr int W = 160, H = 120;

struct GpuScene {
    HeadlessGlContext context{W, H};
    bool ok = false;
    int errors = 0, listener = 0;
    GpuScene() {
        UseAssets();
        if (!context.ok()) return;
        auto backend = GlesBackend::Create();
        if (!backend) return;
        Graphics::SetBackend(std::move(backend));
        Screen::SetSize(W, H);
        listener = Log::AddListener([this](LogLevel level, const std::string&) {
            if (level == LogLevel::Error) ++errors;
        });
        ok = true;
    }
    ~GpuScene() {
        Log::RemoveListener(listener);
        Scene::Clear();
        RenderSettings::Reset();
        Graphics::SetBackend(nullptr);
    }
};

std::shared_ptr<Texture2D> Tex(const char* path) { return Texture2D::Load(path); }

// A 2 x 2 quad facing the camera, with the given first texture coordinates.
std::shared_ptr<Mesh> Quad(std::vector<Vector2> uv) {
    auto mesh = std::make_shared<Mesh>();
    mesh->SetVertices({{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}});
    mesh->SetNormals({{0, 0, -1}, {0, 0, -1}, {0, 0, -1}, {0, 0, -1}});
    mesh->SetTangents({{1, 0, 0, 1}, {1, 0, 0, 1}, {1, 0, 0, 1}, {1, 0, 0, 1}});
    mesh->SetUVs(0, std::move(uv));
    mesh->SetColors({Color::white, Color::white, Color::white, Color::white});
    mesh->SetTriangles({0, 2, 1, 0, 3, 2});
    return mesh;
}

// Two glow strips across the view, built as the bridge lamps build theirs.
std::shared_ptr<Mesh> GlowStrips() {
    std::vector<Vector3> v, n;
    std::vector<Vector2> uv;
    std::vector<Color> c;
    std::vector<int> tri;
    auto strip = [&](Vector3 a, Vector3 b, float radius, Color colour) {
        int base = static_cast<int>(v.size());
        Vector3 axis = (b - a).normalized();
        for (int k = 0; k < 4; ++k) {
            v.push_back(k < 2 ? a : b);
            n.push_back(axis);
            uv.push_back({k % 2 ? 1.0f : -1.0f, radius});
            c.push_back(colour);
        }
        for (int i : {0, 2, 1, 1, 2, 3}) tri.push_back(base + i);
    };
    strip({-1, 0, 0}, {1, 0, 0}, 0.12f, Color(0.2f, 0.58f, 0.78f, 1));
    strip({-1, -0.5f, 0}, {1, -0.5f, 0}, 0.12f, Color(0.89f, 0.64f, 0.37f, 1));
    auto mesh = std::make_shared<Mesh>();
    mesh->SetVertices(v);
    mesh->SetNormals(n);
    mesh->SetUVs(0, uv);
    mesh->SetColors(c);
    mesh->SetTriangles(tri);
    return mesh;
}

std::shared_ptr<Material> CoastMaterial(const char* shader) {
    auto m = std::make_shared<Material>(Shader::Find(shader));
    if (std::string(shader) == "Coast/Bay") {
        const char* maps[][2] = {{"_SkyTex", "Coast/EveningSky"},   {"_HorizonTex", "Coast/Horizon"},
                                 {"_UpperBeach", "Coast/UpperBeach"}, {"_DampBeach", "Coast/DampBeach"},
                                 {"_BeachFilm", "Coast/BeachFilm"},   {"_SandTex", "Coast/Sand"},
                                 {"_SwashSequence", "Coast/SwashSequence"}, {"_BridgeReturns", "Coast/BridgeReturns"},
                                 {"_SunsetFacets", "Coast/SunsetFacets"}, {"_BreakerFace", "Coast/BreakerFace"},
                                 {"_WaveTex", "Coast/WaveDetail"},    {"_OffshoreWave", "Coast/OffshoreWave"}};
        for (auto& [prop, path] : maps) m->SetTexture(prop, Tex(path));
        m->SetVectorArray("_SwimMarks", {{-37, -0.92f, -7, 0.67f}, {-45, -0.92f, 50, 0.88f}, {-40, -0.92f, 112, 0.74f}});
    } else if (std::string(shader) == "Coast/PromenadeGranite") {
        auto paving = MaterialFile::Load("Coast/PromenadePaving");
        m->SetTexture("_BaseMap", paving->mainTexture());
        m->SetTexture("_DetailAlbedoMap", paving->GetTexture("_DetailAlbedoMap"));
        m->SetColor("_BaseColor", Color(0.76f, 0.78f, 0.81f, 1));
        m->SetFloat("_Smoothness", 0.9f);
        m->SetFloat("_DampStrength", 0.44f);
    } else if (std::string(shader) == "Coast/BridgeCape") {
        m->SetTexture("_BaseMap", Tex("Coast/PineBough"));
        m->SetColor("_Tint", Color(130 / 255.0f, 145 / 255.0f, 143 / 255.0f, 1));
    }
    return m;
}

struct Shot {
    const char* shader;
    std::optional<Image> image;
};

// One frame: the dusk sky behind, and (unless the shader is the sky) a quad
// of the shader filling the middle of the view.
std::optional<Image> Render(const char* shader, bool night = false) {
    GameObject* cam = GameObject::Create("Camera");
    cam->AddComponent<Camera>();
    GameObject* sun = GameObject::Create("Sun");
    sun->transform()->SetLocalRotation(Quaternion::Euler(20, -60, 0));
    auto* light = sun->AddComponent<Light>();
    light->color = Color(1, 0.75f, 0.55f, 1);
    light->intensity = 1.2f;
    RenderSettings& rs = RenderSettings::Current();
    rs.sun = light;
    auto sky = std::make_shared<Material>(Shader::Find("Coast/SunsetSky"));
    sky->SetTexture("_SkyTex", Tex("Coast/EveningSky"));
    sky->SetTexture("_HorizonTex", Tex("Coast/Horizon"));
    sky->SetFloat("_NightMix", night ? 1.0f : 0.0f);
    rs.skybox = sky;
    rs.defaultReflectionMode = DefaultReflectionMode::Custom;
    rs.customReflection = Cubemap::Load("Coast/PromenadeReflection");
    rs.ambientMode = AmbientMode::Custom;
    rs.ambientProbe = Probe("Coast/PromenadeIrradiance");
    if (std::string(shader) != "Coast/SunsetSky") {
        GameObject* quad = GameObject::Create("Quad");
        quad->transform()->SetLocalPosition({0, 0, 2.2f});
        bool bay = std::string(shader) == "Coast/Bay";
        if (bay) {
            // Lying flat below the eye, as the foreshore does, sea to the left.
            quad->transform()->SetLocalPosition({0, -1.2f, 6});
            quad->transform()->SetLocalRotation(Quaternion::Euler(90, 0, 0));
            quad->transform()->SetLocalScale({8, 5, 1});
        }
        // The bay quad runs from 12 m out at sea (left) to 8 m up the beach (right).
        auto mesh = std::string(shader) == "Coast/BridgeGlow"
                        ? GlowStrips()
                        : Quad(bay ? std::vector<Vector2>{{-12, 0}, {8, 0}, {8, 0}, {-12, 0}}
                                   : std::vector<Vector2>{{0, 0}, {1, 0}, {1, 1}, {0, 1}});
        quad->AddComponent<MeshFilter>()->sharedMesh = mesh;
        quad->AddComponent<MeshRenderer>()->SetSharedMaterial(CoastMaterial(shader));
    }
    RenderSystem::RenderFrame();
    auto img = Graphics::backend()->ReadScreenPixels();
    Scene::Clear();
    RenderSettings::Reset();
    return img;
}

Color At(const Image& img, int x, int y) { return img.pixels[static_cast<size_t>(y * img.width + x)].ToColor(); }

// Each shader draws on the GLES backend without a compile or link error, and
// paints the middle of the view differently from the sky around it. The
// shots are kept side by side in one picture beside the test binary.
TEST(CoastShaders, EachDrawsHeadlessOnGles) {
    GpuScene gpu;
    if (!gpu.ok) GTEST_SKIP() << "No GLES 3 context (" << gpu.context.error() << ")";
    std::vector<Shot> shots;
    for (const ShaderCase& c : Shaders) shots.push_back({c.name, Render(c.name)});
    shots.push_back({"Coast/SunsetSky (night)", Render("Coast/SunsetSky", true)});
    EXPECT_EQ(gpu.errors, 0) << "a coast shader did not compile";

    const Image& sky = *shots[0].image;
    ASSERT_TRUE(shots[0].image);
    for (const Shot& s : shots) {
        ASSERT_TRUE(s.image) << s.shader;
        // The bay lies below the horizon; rows count from the bottom.
        int y = std::string(s.shader) == "Coast/Bay" ? H / 5 : H / 2;
        Color mid = At(*s.image, W / 2, y);
        EXPECT_TRUE(std::isfinite(mid.r) && mid.grayscale() > 0.0f) << s.shader << " left the middle black";
        if (std::string(s.shader).starts_with("Coast/SunsetSky")) continue;
        Color behind = At(sky, W / 2, y);
        float diff = std::abs(mid.r - behind.r) + std::abs(mid.g - behind.g) + std::abs(mid.b - behind.b);
        EXPECT_GT(diff, 0.02f) << s.shader << " drew nothing";
    }
    Color dusk = At(*shots[0].image, W / 2, H / 2), night = At(*shots.back().image, W / 2, H / 2);
    EXPECT_LT(night.grayscale(), dusk.grayscale()) << "the night mix darkens the sky";

    Image sheet;
    sheet.width = W * static_cast<int>(shots.size());
    sheet.height = H;
    sheet.pixels.resize(static_cast<size_t>(sheet.width * H));
    for (size_t i = 0; i < shots.size(); ++i)
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                sheet.pixels[static_cast<size_t>(y * sheet.width) + i * W + x] = shots[i].image->pixels[static_cast<size_t>(y * W + x)];
    auto png = ImageCodec::EncodePng(sheet);
    std::filesystem::path out = std::filesystem::path(VESTREL_TEST_OUTPUT) / "coast_shaders.png";
    EXPECT_TRUE(FileUtil::WriteAtomically(out, png)) << out;
}

}  // namespace
