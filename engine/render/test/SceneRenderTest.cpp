/*
 * Renders small scenes through the GLES backend, reads the pixels back and checks that lighting,
 * shadows, fog, post effects, skinning, textures and cameras change the picture as they should.
 * The GlScene fixture keeps one GL context and backend for the whole suite, and skips its tests
 * when there is none. A test builds a scene, usually LitScene or CardScene, calls Render, and
 * compares averaged patches or pixel counts, mostly between two renders that differ in one
 * setting. Scene objects, RenderSettings, QualitySettings and global textures are shared state, so
 * they have to be cleared or reset between tests.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/core/FileUtil.h"
#include "engine/core/FrameHooks.h"
#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "engine/core/Screen.h"
#include "engine/render/Camera.h"
#include "engine/render/Cubemap.h"
#include "engine/render/GlesBackend.h"
#include "engine/render/Graphics.h"
#include "engine/render/HeadlessGlContext.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/NullBackend.h"
#include "engine/render/PostProcessVolume.h"
#include "engine/render/PrimitiveMeshes.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Renderer.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/render/Texture2D.h"

using namespace vestrel;

namespace {

// The context, the Screen size and the pixel positions in the tests all use this size; its centre
// is pixel (80, 60).
constexpr int W = 160, H = 120;

// The environment variable wins over the source tree's assets, so the tests can run against assets
// kept elsewhere.
void UseAssets() {
    const char* assets = std::getenv("VESTREL_ASSETS");
    Resources::SetRoots({assets ? assets : VESTREL_SOURCE_DIR "/assets"});
}

MeshRenderer* AddMesh(const char* name, PrimitiveType shape, std::shared_ptr<Material> mat, Vector3 pos,
                      Vector3 scale, Quaternion rot = Quaternion::identity) {
    // The object belongs to the scene, not to the caller, so the returned renderer is good only
    // until Scene::Clear.
    GameObject* go = GameObject::Create(name);
    go->transform()->SetLocalPosition(pos);
    go->transform()->SetLocalRotation(rot);
    go->transform()->SetLocalScale(scale);
    go->AddComponent<MeshFilter>()->sharedMesh = PrimitiveMeshes::Get(shape);
    auto* r = go->AddComponent<MeshRenderer>();
    r->SetSharedMaterial(std::move(mat));
    return r;
}

std::shared_ptr<Material> Lit(Color c, float smoothness = 0.2f) {
    auto m = std::make_shared<Material>(Shader::Find("lit"));
    m->SetColor("_BaseColor", c);
    m->SetFloat("_Smoothness", smoothness);
    return m;
}

// Blend factors 5 and 1 are SrcAlpha and One: the colour times its alpha is added to what is
// already drawn. Depth is not written, both sides are drawn, and queue 3040 comes after the
// transparent default of 3000.
std::shared_ptr<Material> Additive(Color c) {
    auto m = std::make_shared<Material>(Shader::Find("unlit"));
    m->SetFloat("_Surface", 1);
    m->SetFloat("_Blend", 2);
    m->SetInt("_SrcBlend", 5);
    m->SetInt("_DstBlend", 1);
    m->SetInt("_ZWrite", 0);
    m->SetInt("_Cull", 0);
    m->SetRenderQueue(3040);
    m->SetColor("_BaseColor", c);
    return m;
}

// A ground, a box that shadows it, the sun, fog, an additive quad and a
// vignetting volume, each switchable so a render can be compared with one
// that lacks the effect.
struct LitScene {
    Camera* camera = nullptr;
    Light* sun = nullptr;
    MeshRenderer* box = nullptr;
    MeshRenderer* glow = nullptr;
    PostProcessVolume* volume = nullptr;

    LitScene() {
        RenderSettings::Reset();
        auto& rs = RenderSettings::Current();
        rs.ambientSkyColor = Color(0.35f, 0.38f, 0.45f);
        rs.ambientEquatorColor = Color(0.3f, 0.3f, 0.3f);
        rs.ambientGroundColor = Color(0.2f, 0.18f, 0.16f);
        rs.fogColor = Color(0.6f, 0.75f, 0.95f);
        rs.fogMode = FogMode::ExponentialSquared;
        // In the usual formula exp(-(distance * density)^2), the box about 8.4 m away keeps some
        // 87% of its colour, while ground 47 m away keeps about 1%. Near checks thus stay readable
        // while the far one is nearly all fog.
        rs.fogDensity = 0.045f;
        rs.skybox = std::make_shared<Material>(Shader::Find("skybox"));

        GameObject* cam = GameObject::Create("Camera");
        cam->SetTag("MainCamera");
        cam->transform()->SetPosition({0, 3.2f, -7});
        // The view direction is the target minus the camera's own position, so the two copies of
        // (0, 3.2, -7) must be changed together.
        cam->transform()->SetRotation(Quaternion::LookRotation(Vector3(0, 0.6f, 2) - Vector3(0, 3.2f, -7)));
        camera = cam->AddComponent<Camera>();
        camera->fieldOfView = 55;
        camera->farClipPlane = 200;
        camera->renderPostProcessing = true;

        GameObject* light = GameObject::Create("Daylight");
        light->transform()->SetRotation(Quaternion::Euler(40, 200, 0));
        sun = light->AddComponent<Light>();
        sun->color = Color(1, 0.95f, 0.9f);
        sun->intensity = 1.1f;
        sun->shadows = LightShadows::Soft;
        sun->shadowStrength = 0.9f;
        sun->shadowBias = 1.25f;
        sun->shadowNormalBias = 1.2f;
        // The settings now refer to this light, which is why the destructor resets them as well as
        // emptying the scene.
        rs.sun = sun;

        AddMesh("Ground", PrimitiveType::Plane, Lit(Color(0.45f, 0.45f, 0.43f)), {0, 0, 20}, {6, 1, 6});
        // With its centre at 0.6 and edges of 1.2 the box stands on the ground, its top at y = 1.2
        // and its front face at z = 0.4. The tests probe those coordinates, so moving the box
        // means moving them too.
        box = AddMesh("Box", PrimitiveType::Cube, Lit(Color(0.8f, 0.25f, 0.2f), 0.5f), {0, 0.6f, 1}, {1.2f, 1.2f, 1.2f});
        glow = AddMesh("Glow", PrimitiveType::Quad, Additive(Color(0.1f, 0.9f, 0.3f, 0.8f)), {-2.2f, 1.2f, 0},
                       {1.2f, 1.2f, 1.2f});

        GameObject* vol = GameObject::Create("Twilight colour");
        volume = vol->AddComponent<PostProcessVolume>();
        volume->profile = std::make_shared<VolumeProfile>();
        auto& v = volume->profile->settings.vignette;
        v.active = true;
        v.intensity = 0.55f;
        v.smoothness = 0.5f;
    }
    // The sun stands behind the box, so its shadow falls toward the camera:
    // where the light's ray through a point on the box's front face meets the ground.
    Vector3 BoxShadowSpot() const {
        // Follows the ray until y reaches 0. The forward vector is about (-0.26, -0.64, -0.72), so
        // from height 0.9 it takes 1.4 units and lands near (-0.37, 0, -0.61). This needs a sun
        // that points downward; a level one would divide by zero.
        Vector3 dir = sun->transform()->forward();
        Vector3 onFace(0, 0.9f, 0.4f);
        return onFace + dir * (-onFace.y / dir.y);
    }
    ~LitScene() {
        Scene::Clear();
        RenderSettings::Reset();
    }
};

// Shares one context and backend among the tests, since these are set up once per suite, while
// Screen and the quality settings are set anew before each test.
class GlScene : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        UseAssets();
        // The context comes first because creating the backend makes GL calls, which need a
        // current one. If either step fails no GLES backend is installed, and SetUp turns that
        // into a skip.
        context_ = new HeadlessGlContext(W, H);
        if (context_->ok()) {
            auto backend = GlesBackend::Create();
            if (backend) Graphics::SetBackend(std::move(backend));
        }
    }
    static void TearDownTestSuite() {
        // The backend goes before the context, so that whatever it releases in GL still has a
        // context to be released in.
        Graphics::SetBackend(nullptr);
        delete context_;
        context_ = nullptr;
    }
    void SetUp() override {
        // The cast gives null both for a missing backend and for one of another kind. Skipping
        // here also keeps the test body from running, so the tests can use the backend without
        // checking it.
        if (!context_->ok() || !dynamic_cast<GlesBackend*>(Graphics::backend()))
            GTEST_SKIP() << "No GLES 3 context (" << context_->error()
                         << "); set SDL_VIDEODRIVER=offscreen with Mesa installed to run the GL renders";
        Screen::SetSize(W, H);
        // Tests change sample counts, render scale, HDR and cascades without putting them back;
        // this reset keeps those changes out of the next test.
        QualitySettings::Reset();
        QualitySettings::Current().shadowDistance = 30;
        QualitySettings::Current().mainLightShadowResolution = 1024;
    }
    Image Render() {
        RenderSystem::RenderFrame();
        auto img = Graphics::backend()->ReadScreenPixels();
        // A failed read is recorded as a test failure, and the empty image lets the test carry on
        // without touching a missing value.
        EXPECT_TRUE(img.has_value());
        return img ? *img : Image{};
    }
    static HeadlessGlContext* context_;
};
HeadlessGlContext* GlScene::context_ = nullptr;

// Mean colour of a square of pixels around a screen point (bottom-left origin).
Color Region(const Image& img, Vector3 screen, int half = 2) {
    Color sum(0, 0, 0, 0);
    int n = 0;
    for (int y = static_cast<int>(screen.y) - half; y <= static_cast<int>(screen.y) + half; ++y)
        for (int x = static_cast<int>(screen.x) - half; x <= static_cast<int>(screen.x) + half; ++x) {
            if (x < 0 || y < 0 || x >= img.width || y >= img.height) continue;
            // Row 0 is the bottom row: in a 160 wide image pixel (80, 60) is entry 60 * 160 + 80 =
            // 9680.
            sum = sum + img.pixels[static_cast<size_t>(y) * img.width + x].ToColor();
            ++n;
        }
    return n ? sum / static_cast<float>(n) : sum;
}

// A plain mean of the channels, with no weighting for the eye; enough for comparing two patches of
// like colour.
float Brightness(Color c) { return (c.r + c.g + c.b) / 3; }

// VESTREL_TEST_KEEP=1 keeps the renders for a look, in the temp folder.
void Save(const Image& img, const char* name) {
    if (!std::getenv("VESTREL_TEST_KEEP")) return;
    auto dir = std::filesystem::temp_directory_path() / "vestrel-render-tests";
    std::filesystem::create_directories(dir);
    auto png = ImageCodec::EncodePng(img);
    // The view only borrows the bytes of png, which must stay alive until the write returns.
    FileUtil::WriteAtomically(dir / name, std::string_view(reinterpret_cast<const char*>(png.data()), png.size()));
    std::printf("kept %s\n", (dir / name).string().c_str());
}

}  // namespace

TEST_F(GlScene, ShadowFogAdditiveQuadAndVignetteShowInTheScreenshot) {
    LitScene scene;
    auto& rs = RenderSettings::Current();
    rs.fog = true;
    // This render has every effect on. Each later one switches a single effect off and then on
    // again, so a difference can come only from that effect.
    Image full = Render();
    Save(full, "render_scene.png");

    Vector3 shadowSpot = scene.BoxShadowSpot();
    // 2.6 m to the side, at the same depth, is clear of the shadow: the box is 1.2 wide and the
    // light shifts the shadow by only about half a metre the other way.
    Vector3 litSpot = shadowSpot + Vector3(2.6f, 0, 0);
    Color shadowed = Region(full, scene.camera->WorldToScreenPoint(shadowSpot));
    Color lit = Region(full, scene.camera->WorldToScreenPoint(litSpot));
    EXPECT_LT(Brightness(shadowed), Brightness(lit) * 0.8f) << "the box casts no shadow";

    // The box is red, its sunlit top brighter than its front in its own shade.
    Color front = Region(full, scene.camera->WorldToScreenPoint({0, 0.6f, 0.4f}), 1);
    // The sun shines toward the camera, so the front face gets ambient light only while the top is
    // lit directly. A half size of 1 keeps the patch on the narrow top face.
    Color top = Region(full, scene.camera->WorldToScreenPoint({0, 1.2f, 1.0f}), 1);
    EXPECT_GT(top.r, top.g * 1.5f);
    EXPECT_GT(Brightness(top), Brightness(front) * 1.3f);

    // Additive quad: adds green, takes nothing away.
    Vector3 glowAt = scene.camera->WorldToScreenPoint({-2.2f, 1.2f, 0});
    scene.glow->enabled = false;
    Image noGlow = Render();
    scene.glow->enabled = true;
    Color with = Region(full, glowAt), without = Region(noGlow, glowAt);
    EXPECT_GT(with.g, without.g + 0.2f);
    // The 0.02 allows for rounding; red may not drop by more, as it would if the quad covered what
    // lies behind it.
    EXPECT_GE(with.r + 0.02f, without.r);

    // Fog: the far ground moves toward the fog colour.
    Vector3 far = scene.camera->WorldToScreenPoint({0, 0, 40});
    rs.fog = false;
    Image noFog = Render();
    rs.fog = true;
    Color fogged = Region(full, far), clear = Region(noFog, far);
    // Sums the three channel differences, so smaller means closer in colour.
    auto distTo = [](Color a, Color b) { return std::fabs(a.r - b.r) + std::fabs(a.g - b.g) + std::fabs(a.b - b.b); };
    Color fogSrgb = rs.fogColor;
    // The fogged ground must be at least 40% closer to the fog colour than the clear ground, not
    // merely different from it.
    EXPECT_LT(distTo(fogged, fogSrgb), distTo(clear, fogSrgb) * 0.6f);

    // Vignette: corners darker, the centre untouched.
    scene.volume->SetEnabled(false);
    Image noVignette = Render();
    scene.volume->SetEnabled(true);
    // With the default half size of 2 the corner patch covers pixels 1 to 5, wholly inside the
    // image.
    Vector3 corner(3, 3, 0), centre(W / 2.0f, H / 2.0f, 0);
    EXPECT_LT(Brightness(Region(full, corner)), Brightness(Region(noVignette, corner)) * 0.75f);
    EXPECT_NEAR(Brightness(Region(full, centre)), Brightness(Region(noVignette, centre)), 0.03f);
}

TEST_F(GlScene, CameraDrawsIntoARenderTexture) {
    LitScene scene;
    // The two formats store colour differently, yet the same background must read back the same
    // from both.
    for (auto format : {RenderTextureFormat::ARGB32, RenderTextureFormat::ARGBHalf}) {
        RenderTexture target(64, 48, 24, format);
        scene.camera->targetTexture = &target;
        scene.camera->clearFlags = CameraClearFlags::SolidColor;
        scene.camera->backgroundColor = Color(0, 0.5f, 1, 1);
        scene.camera->transform()->SetRotation(Quaternion::LookRotation(Vector3::up));  // nothing but background
        RenderSystem::RenderFrame();
        auto img = Graphics::backend()->ReadRenderTexture(target);
        // An assert, not an expectation, because the next lines dereference the image.
        ASSERT_TRUE(img);
        EXPECT_EQ(img->width, 64);
        // Entry 24 * 64 + 32 is pixel (32, 24), the middle of the target, where the scene's
        // vignette leaves the colour alone.
        Color c = img->pixels[static_cast<size_t>(24 * 64 + 32)].ToColor();
        EXPECT_LT(c.r, 0.05f);
        EXPECT_NEAR(c.g, 0.5f, 0.02f) << "colours come back as set, whatever the storage";
        EXPECT_GT(c.b, 0.95f);
    }
}

TEST_F(GlScene, MeshesOver65535VerticesDrawWith32BitIndices) {
    LitScene scene;
    // The box's front face at z = 0.4 would hide the test triangle at z = 0.5.
    scene.box->gameObject()->SetActive(false);
    // A long strip of 70,000 vertices whose last triangles sit in front of the camera.
    auto mesh = std::make_shared<Mesh>();
    // The other vertices share one point far below the ground, so triangle 0, 1, 2 has no area and
    // draws nothing. Were indices cut to 16 bits, 69,997 would become 4,461, one of those points,
    // and the visible triangle would vanish.
    std::vector<Vector3> v(70000, Vector3(0, -50, 0));
    v[69997] = {-0.8f, 0.1f, 0.5f};
    v[69998] = {-0.8f, 1.4f, 0.5f};
    v[69999] = {0.8f, 0.1f, 0.5f};
    mesh->SetVertices(v);
    mesh->SetTriangles({0, 1, 2, 69997, 69998, 69999});
    ASSERT_EQ(mesh->indexFormat(), IndexFormat::UInt32);
    mesh->UploadAndDropCpuCopy();
    auto unlit = std::make_shared<Material>(Shader::Find("unlit"));
    unlit->SetColor("_BaseColor", Color(1, 0, 1, 1));
    GameObject* go = GameObject::Create("Strip");
    go->AddComponent<MeshFilter>()->sharedMesh = mesh;
    go->AddComponent<MeshRenderer>()->SetSharedMaterial(unlit);
    // Fog and vignette are off so that the magenta reaches the screen unmixed.
    RenderSettings::Current().fog = false;
    scene.volume->SetEnabled(false);
    Image img = Render();
    // At x = -0.4 the slanted edge is at about y = 1.08, so the point at y = 0.5 is well inside
    // the triangle.
    Color c = Region(img, scene.camera->WorldToScreenPoint({-0.4f, 0.5f, 0.5f}), 1);
    EXPECT_GT(c.r, 0.9f);
    EXPECT_LT(c.g, 0.1f);
    EXPECT_GT(c.b, 0.9f);
}

TEST_F(GlScene, TexturesSampleRightSideUpAndKeepTheirColours) {
    // Four texels: bottom-left red, bottom-right green, top-left blue, top-right mid grey.
    auto tex = std::make_shared<Texture2D>(2, 2, TextureFormat::RGBA32, false);
    tex->SetPixels32({Color32(255, 0, 0), Color32(0, 255, 0), Color32(0, 0, 255), Color32(128, 128, 128)});
    // Without blending each texel fills a flat 16 by 16 block of the 32 pixel target. The points
    // at 8 and 24 lie in the middle of those blocks, which allows exact comparison.
    tex->SetFilterMode(FilterMode::Point);
    tex->Apply(false, true);
    EXPECT_FALSE(tex->isReadable());
    auto mat = std::make_shared<Material>(Shader::Find("unlit"));
    mat->SetTexture("_BaseMap", tex);

    GameObject* cam = GameObject::Create("Camera");
    cam->transform()->SetPosition({0, 0, -1});
    auto* camera = cam->AddComponent<Camera>();
    camera->clearFlags = CameraClearFlags::SolidColor;
    camera->fieldOfView = 90;  // the 2 m quad at 1 m fills the view exactly
    RenderTexture target(32, 32);
    camera->targetTexture = &target;
    AddMesh("Quad", PrimitiveType::Quad, mat, {0, 0, 0}, {2, 2, 1});
    RenderSystem::RenderFrame();
    auto img = Graphics::backend()->ReadRenderTexture(target);
    ASSERT_TRUE(img);
    auto at = [&](int x, int y) { return img->pixels[static_cast<size_t>(y) * 32 + x]; };
    EXPECT_EQ(at(8, 8), Color32(255, 0, 0));
    EXPECT_EQ(at(24, 8), Color32(0, 255, 0));
    EXPECT_EQ(at(8, 24), Color32(0, 0, 255));
    // Only this texel can reveal a missing or doubled sRGB conversion: 0 and 255 stay put under
    // it, while 128 would move far away.
    Color32 grey = at(24, 24);
    EXPECT_NEAR(grey.r, 128, 1);  // through sRGB decoding and encoding unchanged
    // Empties the scene while target still exists, since the camera holds a plain pointer to it.
    Scene::Clear();
}

TEST_F(GlScene, ShadowsHoldWithCascades) {
    LitScene scene;
    scene.volume->SetEnabled(false);
    Vector3 shadowSpot = scene.BoxShadowSpot();
    // The cascade count changes between frames of one living scene, so the renderer must pick up
    // the new number without a rebuild.
    for (int cascades : {2, 4}) {
        QualitySettings::Current().shadowCascades = cascades;
        Image img = Render();
        if (cascades == 4) Save(img, "render_cascades.png");
        Color shadowed = Region(img, scene.camera->WorldToScreenPoint(shadowSpot));
        Color lit = Region(img, scene.camera->WorldToScreenPoint(shadowSpot + Vector3(2.6f, 0, 0)));
        EXPECT_LT(Brightness(shadowed), Brightness(lit) * 0.8f) << cascades << " cascades";
        // The ground and the box are one batched caster, drawn into each cascade it reaches.
        EXPECT_GE(Graphics::backend()->lastFrameStats().shadowCasterDraws, 2) << "casters drawn into more than one cascade";
    }
}

// A cut-out surface casts where its own pass keeps it and nowhere else: the
// box with its map wholly cut away leaves the ground lit.
TEST_F(GlScene, ACutOutSurfaceCastsOnlyWhereItIsKept) {
    LitScene scene;
    // The vignette would darken the two compared ground points by different amounts.
    scene.volume->SetEnabled(false);
    Vector3 shadowSpot = scene.BoxShadowSpot();
    for (std::uint8_t alpha : {255, 0}) {
        auto map = std::make_shared<Texture2D>(1, 1, TextureFormat::RGBA32, false);
        // One texel gives the whole box a single alpha: 255 reads as 1 and passes the 0.5 cutoff,
        // 0 falls below it.
        map->SetPixels32({Color32(255, 255, 255, alpha)});
        map->Apply();
        auto cut = Lit(Color(0.8f, 0.25f, 0.2f));
        cut->SetTexture("_BaseMap", map);
        // The cutoff and the map's alpha take effect through this keyword; the material is
        // otherwise an ordinary lit one.
        cut->EnableKeyword("_ALPHATEST_ON");
        cut->SetFloat("_Cutoff", 0.5f);
        scene.box->SetSharedMaterial(cut);
        Image img = Render();
        float shadowed = Brightness(Region(img, scene.camera->WorldToScreenPoint(shadowSpot)));
        float lit = Brightness(Region(img, scene.camera->WorldToScreenPoint(shadowSpot + Vector3(2.6f, 0, 0))));
        // Both bounds are needed: the first shows that cut-out surfaces cast at all, the second
        // that the shadow pass reads the map too.
        if (alpha) EXPECT_LT(shadowed, lit * 0.8f) << "the kept box casts no shadow";
        else EXPECT_GT(shadowed, lit * 0.9f) << "the cut-away box still casts";
    }
}

TEST_F(GlScene, GpuSkinningDrawsWhatCpuSkinningDraws) {
    LitScene scene;
    scene.volume->SetEnabled(false);
    scene.glow->enabled = false;
    // A tall strip bound to two bones: the top bends away when the tip bone moves.
    auto mesh = std::make_shared<Mesh>();
    std::vector<Vector3> v;
    std::vector<BoneWeight> w;
    // Five rows of two vertices from y = 0 to 2, so row r holds vertices 2r and 2r + 1. The weight
    // moves evenly from the root to the tip: all root at the bottom, half and half in row 2, all
    // tip at the top.
    for (int row = 0; row <= 4; ++row)
        for (float x : {-0.4f, 0.4f}) {
            v.push_back({x, row * 0.5f, 0});
            BoneWeight b;
            b.boneIndex0 = 0;
            b.boneIndex1 = 1;
            b.weight1 = row / 4.0f;
            b.weight0 = 1 - b.weight1;
            w.push_back(b);
        }
    std::vector<int> t;
    for (int row = 0; row < 4; ++row) {
        int i = row * 2;
        t.insert(t.end(), {i, i + 2, i + 1, i + 1, i + 2, i + 3});
    }
    mesh->SetVertices(v);
    mesh->SetTriangles(t);
    mesh->RecalculateNormals();
    mesh->SetBoneWeights(w);
    // A bind pose takes a mesh point into its bone's space. The tip was bound at height 2, so the
    // top row lands at that bone's origin height and then follows wherever the tip is placed.
    mesh->SetBindposes({Matrix4x4::identity, Matrix4x4::Translate({0, -2, 0})});
    GameObject* go = GameObject::Create("Skinned");
    go->transform()->SetPosition({1.8f, 0, -0.5f});
    GameObject* root = GameObject::Create("Root", go->transform());
    GameObject* tip = GameObject::Create("Tip", root->transform());
    tip->transform()->SetLocalPosition({0.9f, 1.8f, 0});
    tip->transform()->SetLocalRotation(Quaternion::Euler(0, 0, -40));
    auto* skin = go->AddComponent<SkinnedMeshRenderer>();
    skin->sharedMesh = mesh;
    // The order matters: weights name bones by their position in this list, and the bind poses
    // follow the same order.
    skin->bones = {root->transform(), tip->transform()};
    auto mat = Lit(Color(0.2f, 0.4f, 0.9f));
    // Drawing both sides keeps the strip visible however it is wound or bent.
    mat->SetInt("_Cull", 0);
    skin->SetSharedMaterial(mat);

    // Then the same with the top row held by no bone (it stays where it was
    // bound), and with half of the middle row's weight on bone indices outside
    // the renderer's bones (that half is dropped).
    // Last, the first weights again with the tip as bone 149 of 150, as on an
    // idol: a palette far past what plain uniforms hold.
    const std::vector<BoneWeight> asBound = w;
    enum class Weights { AsBound, TopRowUnweighted, MiddleRowOnBonesOutOfRange, TipIsBone149 };
    // The order of the cases matters because w is edited in place. The middle-row case still has
    // its top row unweighted from the case before, and the last case starts again from asBound.
    for (Weights weights : {Weights::AsBound, Weights::TopRowUnweighted, Weights::MiddleRowOnBonesOutOfRange,
                            Weights::TipIsBone149}) {
        if (weights == Weights::TipIsBone149) {
            w = asBound;
            // Moves the tip from index 1 to 149 in the weights, the bind poses and the bone list
            // alike. The other entries are the root, so the pose is the same as in the first case.
            for (BoneWeight& b : w) b.boneIndex1 = 149;
            std::vector<Matrix4x4> bind(150, Matrix4x4::identity);
            bind[149] = Matrix4x4::Translate({0, -2, 0});
            skin->bones.assign(150, root->transform());
            skin->bones[149] = tip->transform();
            mesh->SetBindposes(bind);
            mesh->SetBoneWeights(w);
        }
        if (weights == Weights::TopRowUnweighted) {
            // The last two entries are the top row, vertices 8 and 9.
            for (size_t i = w.size() - 2; i < w.size(); ++i) w[i].weight0 = w[i].weight1 = 0;
            mesh->SetBoneWeights(w);
        }
        if (weights == Weights::MiddleRowOnBonesOutOfRange) {
            // Vertices 4 and 5 are the middle row. The renderer has two bones, so 7 and -1 name
            // none, and only the 0.25 on each real bone counts.
            for (size_t i = 4; i < 6; ++i) {
                w[i].boneIndex2 = 7;
                w[i].boneIndex3 = -1;
                w[i].weight2 = w[i].weight3 = 0.25f;
                w[i].weight0 = w[i].weight1 = 0.25f;
            }
            mesh->SetBoneWeights(w);
        }
        const char* what = weights == Weights::AsBound            ? ""
                           : weights == Weights::TopRowUnweighted ? ", top row unweighted"
                           : weights == Weights::MiddleRowOnBonesOutOfRange ? ", middle row on bones out of range"
                                                                            : ", tip as bone 149 of 150";
        skin->gpuSkinning = false;
        Image cpu = Render();
        skin->gpuSkinning = true;
        // Without this a silent fall back to the CPU would compare the same method with itself and
        // pass.
        EXPECT_TRUE(skin->UsesGpuSkinning()) << what;
        Image gpu = Render();
        if (weights == Weights::AsBound) Save(gpu, "render_skinned.png");
        ASSERT_EQ(cpu.pixels.size(), gpu.pixels.size());
        int differing = 0, blue = 0;
        for (size_t i = 0; i < cpu.pixels.size(); ++i) {
            const Color32 a = cpu.pixels[i], b = gpu.pixels[i];
            if (std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) > 12) ++differing;
            // Counts pixels of the strip's own blue, so that two equally empty pictures cannot
            // pass as a match.
            if (b.b > b.r + 30 && b.b > b.g + 20) ++blue;
        }
        EXPECT_GT(blue, 80) << "the strip is on screen";
        EXPECT_LT(differing, 12) << "edge pixels at most" << what;
    }
}

namespace {

// An unlit orange card, tilted so its edges cross pixels, on black, 4 m away.
struct CardScene {
    Camera* camera;
    PostProcessVolume* volume;
    // The volume starts with a fresh profile, and each test switches on just the effects it needs.
    // The camera stays at the origin and looks along +z at the card.
    CardScene() {
        RenderSettings::Reset();
        GameObject* cam = GameObject::Create("Camera");
        camera = cam->AddComponent<Camera>();
        camera->clearFlags = CameraClearFlags::SolidColor;
        camera->backgroundColor = Color::black;
        camera->renderPostProcessing = true;
        auto m = std::make_shared<Material>(Shader::Find("unlit"));
        m->SetColor("_BaseColor", Color(0.8f, 0.4f, 0.2f));
        AddMesh("Card", PrimitiveType::Quad, m, {0, 0, 4}, {1.6f, 1.6f, 1}, Quaternion::Euler(0, 0, 17));
        volume = GameObject::Create("Volume")->AddComponent<PostProcessVolume>();
        volume->profile = std::make_shared<VolumeProfile>();
    }
    // Objects left behind would appear in the next test's frames. The render settings are not
    // restored here but by the next scene's constructor.
    ~CardScene() { Scene::Clear(); }
};

// The card's red is 0.8 * 255 = 204 and the background is 0, so the values from 21 to 179 are
// mixtures of the two. The count therefore measures how soft the card's edges are.
int MidTones(const Image& img) {
    int n = 0;
    for (const auto& p : img.pixels)
        if (p.r > 20 && p.r < 180) ++n;
    return n;
}

}  // namespace

TEST_F(GlScene, PostEffectsChangeThePictureAsTheirSettingsSay) {
    CardScene scene;
    Image plain = Render();
    const Vector3 centre(W / 2.0f, H / 2.0f, 0);
    const Vector3 outside(W / 2.0f + 34, H / 2.0f, 0);  // black, a few pixels off the card
    Color card = Region(plain, centre);
    ASSERT_NEAR(card.r, 0.8f, 0.01f);  // unlit colours come out as given

    auto& s = scene.volume->profile->settings;
    s.colorAdjustments.active = true;
    s.colorAdjustments.postExposure = 1;
    Color brighter = Region(Render(), centre);
    // One stop doubles the linear light: green 0.4 is about 0.13 linear, doubles to 0.27 and shows
    // as about 0.55, well above 1.25 times. Red starts at 0.8 and would run into white, so it is
    // not the channel to test.
    EXPECT_GT(brighter.g, card.g * 1.25f) << "one stop up";

    s.colorAdjustments.postExposure = 0;
    s.colorAdjustments.saturation = -100;
    Color grey = Region(Render(), centre);
    EXPECT_NEAR(grey.r, grey.b, 0.02f) << "no colour left";
    // Back to the defaults, so that the next effect is judged on its own.
    s.colorAdjustments = {};

    s.whiteBalance = {true, 60, 0};
    Color warm = Region(Render(), centre);
    EXPECT_GT(warm.r - warm.b, card.r - card.b) << "warmer";
    s.whiteBalance = {};

    // The threshold of 0.2 is below the card's brightness, so the card itself feeds the bloom.
    s.bloom = {true, 0.2f, 2.0f, 0.8f, Color::white};
    Color glow = Region(Render(), outside, 1);
    EXPECT_GT(glow.r, Region(plain, outside, 1).r + 0.05f) << "light spills past the card";
    s.bloom = {};

    scene.camera->antialiasing = AntiAliasingMode::Fxaa;
    EXPECT_GT(MidTones(Render()), MidTones(plain)) << "edges softened";
    scene.camera->antialiasing = AntiAliasingMode::None;

    s.depthOfField.active = true;
    s.depthOfField.mode = DepthOfFieldMode::Bokeh;
    s.depthOfField.focalLength = 85;
    s.depthOfField.aperture = 1.4f;
    s.depthOfField.focusDistance = 4;  // on the card
    Image sharp = Render();
    s.depthOfField.focusDistance = 0.5f;
    Image blurred = Render();
    // The same lens is used for both renders and only the focus distance moves, from the card's 4
    // m to 0.5 m, so the extra mid tones come from defocus.
    EXPECT_GT(MidTones(blurred), MidTones(sharp) + 250) << "out of focus";
    EXPECT_NEAR(Region(sharp, centre).r, card.r, 0.01f) << "in focus";
}

// A small light far out of focus spreads into a soft, dim disc: it is not
// copied once per lens tap into a scatter of sharp little images.
TEST_F(GlScene, ABrightSpeckOutOfFocusSpreadsSoftly) {
    QualitySettings::Current().hdr = true;  // the light is brighter than white, as at home
    RenderSettings::Reset();
    Camera* camera = GameObject::Create("Camera")->AddComponent<Camera>();
    camera->clearFlags = CameraClearFlags::SolidColor;
    camera->backgroundColor = Color::black;
    camera->renderPostProcessing = true;
    camera->antialiasing = AntiAliasingMode::None;
    auto m = std::make_shared<Material>(Shader::Find("unlit"));
    // A value of 400 leaves enough light to see after it is spread over a wide disc; clamped to 1
    // it would fade to almost nothing.
    m->SetColor("_BaseColor", Color(400, 400, 400));
    AddMesh("Speck", PrimitiveType::Quad, m, {0, 0, 4}, {0.06f, 0.06f, 1});
    auto* volume = GameObject::Create("Volume")->AddComponent<PostProcessVolume>();
    volume->profile = std::make_shared<VolumeProfile>();
    auto& s = volume->profile->settings;
    s.depthOfField.active = true;
    s.depthOfField.mode = DepthOfFieldMode::Bokeh;
    s.depthOfField.focalLength = 85;
    s.depthOfField.aperture = 1.0f;
    s.depthOfField.focusDistance = 0.3f;
    Image blurred = Render();
    // The image is a copy of the pixels, so the scene can go before the checks.
    Scene::Clear();
    // Around the speck, outside its own pixels: lit, but short of the
    // saturated copies each lens tap used to leave.
    int lit = 0, brightest = 0;
    for (int y = H / 2 - 24; y <= H / 2 + 24; ++y)
        for (int x = W / 2 - 24; x <= W / 2 + 24; ++x) {
            int dx = x - W / 2, dy = y - H / 2;
            // Skips the 3 by 3 block around the centre, where the sum is at most 2. Two pixels out
            // along an axis gives 4 and is counted.
            if (dx * dx + dy * dy < 4) continue;
            const auto& p = blurred.pixels[static_cast<size_t>(y) * blurred.width + x];
            brightest = std::max(brightest, int(p.r));
            if (p.r > 2) ++lit;
        }
    // The two limits work together: enough lit pixels rule out a speck that stays small, and the
    // cap rules out one that spreads as full-strength copies.
    EXPECT_GT(lit, 20) << "the speck spreads";
    EXPECT_LT(brightest, 200) << "no sharp copies of the speck";
}

TEST_F(GlScene, MsaaAndRenderScaleFromTheQualitySettings) {
    CardScene scene;
    Image plain = Render();
    QualitySettings::Current().msaaSamples = 4;
    EXPECT_GT(MidTones(Render()), MidTones(plain) + 50) << "multisampled edges";
    // Multisampling goes off again, so the softer edges below can come only from the scaling.
    QualitySettings::Current().msaaSamples = 1;
    QualitySettings::Current().renderScale = 0.5f;
    Image half = Render();
    // The scene is drawn at half size but the screenshot keeps the full 160 pixels, so the result
    // must have been scaled up.
    EXPECT_EQ(half.width, W);
    EXPECT_NEAR(Region(half, {W / 2.0f, H / 2.0f, 0}).r, Region(plain, {W / 2.0f, H / 2.0f, 0}).r, 0.01f);
    EXPECT_GT(MidTones(half), MidTones(plain)) << "scaled up from half size";
}

TEST_F(GlScene, LightsReachOnlyTheLayersInTheirMask) {
    LitScene scene;
    scene.volume->SetEnabled(false);
    Vector3 top = scene.camera->WorldToScreenPoint({0, 1.2f, 1.0f});
    Color lit = Region(Render(), top, 1);
    scene.box->gameObject()->SetLayer(3);
    // Clears bit 3 and leaves the others, so the sun skips the box's layer alone. The camera still
    // draws the box, now by ambient light only.
    scene.sun->cullingMask = ~(1 << 3);
    Color unlit = Region(Render(), top, 1);
    EXPECT_LT(Brightness(unlit), Brightness(lit) * 0.6f);
}

TEST_F(GlScene, ARenderTextureDrawnByOneCameraTexturesTheNext) {
    auto target = std::make_shared<RenderTexture>(16, 16);
    GameObject* first = GameObject::Create("Portrait camera");
    auto* portrait = first->AddComponent<Camera>();
    portrait->depth = -1;  // renders before the screen camera
    portrait->targetTexture = target.get();
    portrait->clearFlags = CameraClearFlags::SolidColor;
    portrait->backgroundColor = Color(0.1f, 0.8f, 0.3f, 1);

    GameObject* second = GameObject::Create("Screen camera");
    second->transform()->SetPosition({0, 0, -1});
    auto* screen = second->AddComponent<Camera>();
    screen->clearFlags = CameraClearFlags::SolidColor;
    screen->backgroundColor = Color::black;
    screen->fieldOfView = 90;
    auto mat = std::make_shared<Material>(Shader::Find("unlit"));
    mat->SetTexture("_BaseMap", target);
    AddMesh("Card", PrimitiveType::Quad, mat, {0, 0, 0}, {2, 2, 1});
    // One frame runs both cameras, so the first one's picture must be finished by the time the
    // card samples it.
    Image img = Render();
    Color c = Region(img, {W / 2.0f, H / 2.0f, 0});
    EXPECT_NEAR(c.r, 0.1f, 0.03f);
    EXPECT_NEAR(c.g, 0.8f, 0.03f);
    EXPECT_EQ(Graphics::backend()->lastFrameStats().cameras, 2);
    Scene::Clear();
}

TEST_F(GlScene, HdrKeepsLightAboveOneForTheBloom) {
    CardScene scene;
    GameObject* card = GameObject::Find("Card");
    auto glow = std::make_shared<Material>(Shader::Find("lit"));
    // With a black base colour the card shows little but its emission, so the glow can be put down
    // to that.
    glow->SetColor("_BaseColor", Color::black);
    glow->EnableKeyword("_EMISSION");
    glow->SetColor("_EmissionColor", Color(1.6f, 1.2f, 0.8f, 1));  // brighter than white
    card->GetComponent<MeshRenderer>()->SetSharedMaterial(glow);
    scene.volume->profile->settings.bloom = {true, 1.04f, 1.5f, 0.7f, Color::white};
    const Vector3 outside(W / 2.0f + 34, H / 2.0f, 0);
    // Without HDR the red of 1.6 is cut to 1, which is under the bloom threshold, and nothing
    // spills past the card. With HDR it stays 1.6 and passes.
    QualitySettings::Current().hdr = false;
    Color clamped = Region(Render(), outside, 1);
    QualitySettings::Current().hdr = true;
    Color hdr = Region(Render(), outside, 1);
    EXPECT_GT(hdr.r, clamped.r + 0.05f) << "only light kept above 1 passes a threshold of 1.04";
}

TEST_F(GlScene, AmbientProbeAndReflectionCubemapLightTheSurface) {
    CardScene scene;
    GameObject* card = GameObject::Find("Card");
    auto matte = std::make_shared<Material>(Shader::Find("lit"));
    matte->SetFloat("_Smoothness", 0);
    card->GetComponent<MeshRenderer>()->SetSharedMaterial(matte);
    auto& rs = RenderSettings::Current();
    const Vector3 centre(W / 2.0f, H / 2.0f, 0);

    rs.ambientMode = AmbientMode::Custom;  // no lights: the probe alone lights it
    rs.ambientProbe.Clear();
    rs.ambientProbe.AddAmbientLight(Color(0.6f, 0.1f, 0.1f));
    Color probeLit = Region(Render(), centre);
    EXPECT_GT(probeLit.r, 0.4f);
    EXPECT_LT(probeLit.g, probeLit.r * 0.6f);

    // A smooth metal mirrors the reflection cubemap.
    auto cube = std::make_shared<Cubemap>(8, TextureFormat::RGBA32, true);
    // An 8 by 8 face takes 64 colours. The six faces are alike, so the result does not depend on
    // which way the reflection points.
    for (int f = 0; f < 6; ++f) cube->SetPixels(std::vector<Color>(64, Color(0.1f, 0.9f, 0.2f)), static_cast<CubemapFace>(f));
    cube->Apply(true, true);
    // Clearing the probe leaves the cubemap as the source of the green measured next.
    rs.ambientProbe.Clear();
    rs.defaultReflectionMode = DefaultReflectionMode::Custom;
    rs.customReflection = cube;
    rs.reflectionIntensity = 1;
    matte->SetFloat("_Metallic", 1);
    matte->SetFloat("_Smoothness", 0.95f);
    Color mirrored = Region(Render(), centre);
    EXPECT_GT(mirrored.g, 0.5f);
    EXPECT_GT(mirrored.g, mirrored.r * 2);
    // The same card must go dark when reflections are turned off, which shows that the green was
    // not coming from elsewhere.
    rs.reflectionIntensity = 0;
    EXPECT_LT(Region(Render(), centre).g, 0.1f);
}

TEST_F(GlScene, AnOverlayCameraDrawsOverTheOneBeforeIt) {
    GameObject* base = GameObject::Create("Base camera");
    auto* first = base->AddComponent<Camera>();
    first->clearFlags = CameraClearFlags::SolidColor;
    first->backgroundColor = Color(0.8f, 0.1f, 0.1f, 1);
    GameObject* over = GameObject::Create("Overlay camera");
    over->transform()->SetPosition({0, 0, -1});
    auto* second = over->AddComponent<Camera>();
    second->depth = 1;
    second->clearFlags = CameraClearFlags::Depth;  // keeps what the base camera drew
    // This camera sees only layer 4 and the base camera sees everything except it, so the badge
    // can come only from the overlay.
    second->cullingMask = 1 << 4;
    auto mat = std::make_shared<Material>(Shader::Find("unlit"));
    mat->SetColor("_BaseColor", Color(0.1f, 0.8f, 0.1f));
    AddMesh("Badge", PrimitiveType::Quad, mat, {0, 0, 0}, {0.5f, 0.5f, 1})->gameObject()->SetLayer(4);
    first->cullingMask = ~(1 << 4);
    Image img = Render();
    EXPECT_GT(Region(img, {W / 2.0f, H / 2.0f, 0}).g, 0.7f);
    // The corner lies outside the badge and must keep the base camera's red, which a full clear by
    // the second camera would have wiped.
    EXPECT_GT(Region(img, {5, 5, 0}).r, 0.7f);
    Scene::Clear();
}

TEST_F(GlScene, SpotLightsLightInsideTheirConeAndRange) {
    CardScene scene;
    // Ambient light is turned black so that an unlit card is really dark and the lamp alone
    // decides the result.
    RenderSettings::Current().ambientSkyColor = Color::black;
    RenderSettings::Current().ambientEquatorColor = Color::black;
    RenderSettings::Current().ambientGroundColor = Color::black;
    GameObject* card = GameObject::Find("Card");
    auto matte = std::make_shared<Material>(Shader::Find("lit"));
    matte->SetFloat("_Smoothness", 0);
    card->GetComponent<MeshRenderer>()->SetSharedMaterial(matte);
    GameObject* lamp = GameObject::Create("Face light");
    lamp->transform()->SetPosition({0, 0, 1});
    auto* spot = lamp->AddComponent<Light>();
    spot->type = LightType::Spot;
    spot->spotAngle = 40;
    spot->range = 8;
    spot->intensity = 6;
    const Vector3 centre(W / 2.0f, H / 2.0f, 0);
    // The lamp is 3 m from the card, so a range of 8 reaches it and 2.5 does not. The 40 degree
    // cone extends 20 to each side, and the second aim points almost 79 degrees away.
    struct Case {
        Vector3 aim;
        float range;
        bool lit;
    } cases[] = {{{0, 0, 1}, 8, true}, {{1, 0, 0.2f}, 8, false}, {{0, 0, 1}, 2.5f, false}};
    for (const auto& c : cases) {
        lamp->transform()->SetRotation(Quaternion::LookRotation(c.aim));
        spot->range = c.range;
        float b = Brightness(Region(Render(), centre));
        if (c.lit)
            EXPECT_GT(b, 0.3f);
        else
            EXPECT_LT(b, 0.05f) << "aim " << c.aim.x << " range " << c.range;
    }
}

TEST_F(GlScene, TextureNameStaysAfterThePixelsAreDropped) {
    // The cast cannot be null here, since SetUp skips the test for other backends.
    auto* gles = dynamic_cast<GlesBackend*>(Graphics::backend());
    auto tex = std::make_shared<Texture2D>(2, 2, TextureFormat::RGBA32, false);
    tex->SetPixels32({Color32(255, 0, 0), Color32(0, 255, 0), Color32(0, 0, 255), Color32(9, 9, 9)});
    tex->Apply(false, true);  // uploaded, then no longer readable
    ASSERT_FALSE(tex->isReadable());
    unsigned name = gles->TextureName(*tex);
    EXPECT_NE(name, 0u);
    EXPECT_EQ(gles->TextureName(*tex), name);  // the same copy, not a fresh upload
}

TEST_F(GlScene, GlobalTexturesFillOnlyWhatMaterialsLeaveUnset) {
    CardScene scene;
    // Four equal texels give the same colour at any sampling position or filter.
    auto solid = [](Color c) {
        auto t = std::make_shared<Texture2D>(2, 2);
        t->SetPixels(std::vector<Color>(4, c));
        t->Apply();
        return t;
    };
    const Vector3 centre(W / 2.0f, H / 2.0f, 0);
    Shader::SetGlobalTexture("_BaseMap", solid(Color(1, 0, 0)));
    Color global = Region(Render(), centre);
    // The map multiplies the card's colour: red 0.8 * 1 stays and green 0.4 * 0 disappears.
    EXPECT_NEAR(global.r, 0.8f, 0.02f);
    EXPECT_NEAR(global.g, 0.0f, 0.02f) << "the card's unset map is the global one";

    GameObject* card = GameObject::Find("Card");
    ASSERT_NE(card, nullptr);
    auto* r = card->GetComponent<MeshRenderer>();
    // A copy of the card's material keeps its colour, so the map is the only thing that changes.
    auto own = std::make_shared<Material>(*r->sharedMaterial());
    own->SetTexture("_BaseMap", solid(Color(0, 1, 0)));
    r->SetSharedMaterial(own);
    Color mine = Region(Render(), centre);
    EXPECT_NEAR(mine.r, 0.0f, 0.02f) << "a material's own map wins";
    EXPECT_NEAR(mine.g, 0.4f, 0.02f);

    own->SetTexture("_BaseMap", nullptr);
    // Global textures are not part of the scene and would outlive it, tinting later tests that
    // leave this map unset.
    Shader::SetGlobalTexture("_BaseMap", nullptr);
    EXPECT_EQ(Shader::GetGlobalTexture("_BaseMap"), nullptr);
    Color none = Region(Render(), centre);
    EXPECT_NEAR(none.g, 0.4f, 0.02f) << "without either, the shader's default white";
}
