#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/core/FrameHooks.h"
#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "engine/core/Screen.h"
#include "engine/render/Camera.h"
#include "engine/render/Graphics.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/NullBackend.h"
#include "engine/render/PostProcessVolume.h"
#include "engine/render/PrimitiveMeshes.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Renderer.h"
#include "engine/render/SkinnedMeshRenderer.h"

using namespace vestrel;

namespace {

// Keeps the order of draws so sorting can be checked.
class RecordingBackend : public NullBackend {
public:
    std::vector<std::string> order;
    int shadowDraws = 0;

protected:
    void DrawImpl(const DrawItem& item) override {
        order.push_back(item.material->name);
        NullBackend::DrawImpl(item);
    }
};

class Pipeline : public ::testing::Test {
protected:
    void SetUp() override {
        const char* assets = std::getenv("VESTREL_ASSETS");
        Resources::SetRoots({assets ? assets : VESTREL_SOURCE_DIR "/assets"});
        auto b = std::make_unique<RecordingBackend>();
        backend = b.get();
        Graphics::SetBackend(std::move(b));
        Screen::SetSize(256, 144);
        RenderSettings::Reset();
        QualitySettings::Reset();
        GameObject* cam = GameObject::Create("Camera");
        cam->transform()->SetPosition({0, 1, -10});
        camera = cam->AddComponent<Camera>();
        camera->clearFlags = CameraClearFlags::SolidColor;
    }
    void TearDown() override {
        Scene::Clear();
        Graphics::SetBackend(nullptr);
        RenderSettings::Reset();
    }
    MeshRenderer* Add(const std::string& name, std::shared_ptr<Material> m, Vector3 pos,
                      PrimitiveType shape = PrimitiveType::Cube) {
        GameObject* go = GameObject::Create(name);
        go->transform()->SetPosition(pos);
        go->AddComponent<MeshFilter>()->sharedMesh = PrimitiveMeshes::Get(shape);
        auto* r = go->AddComponent<MeshRenderer>();
        r->SetSharedMaterial(std::move(m));
        return r;
    }
    std::shared_ptr<Material> Mat(const char* shader, const std::string& name) {
        auto m = std::make_shared<Material>(Shader::Find(shader));
        m->name = name;
        return m;
    }
    const FrameStats& Frame() {
        backend->order.clear();
        RenderSystem::RenderFrame();
        return backend->lastFrameStats();
    }
    RecordingBackend* backend = nullptr;
    Camera* camera = nullptr;
};

}  // namespace

TEST_F(Pipeline, NullBackendCountsDrawsTrianglesAndSwitches) {
    // 12 cubes over 4 materials on 2 shaders, one of them with a keyword variant.
    std::vector<std::shared_ptr<Material>> mats = {Mat("lit", "a"), Mat("lit", "b"), Mat("unlit", "c"), Mat("lit", "d")};
    mats[3]->EnableKeyword("_EMISSION");
    for (int i = 0; i < 12; ++i) Add("cube", mats[static_cast<size_t>(i % 4)], {float(i % 4) - 1.5f, 0, float(i)});
    const FrameStats& s = Frame();
    EXPECT_EQ(s.drawCalls, 12);
    EXPECT_EQ(s.triangles, 12 * 12);
    EXPECT_EQ(s.materialSwitches, 4);  // sorted so each material is set once
    EXPECT_EQ(s.shaderSwitches, 3);    // lit, lit with emission, unlit
    EXPECT_EQ(s.cameras, 1);
}

TEST_F(Pipeline, CullsByFrustumLayerEnabledAndActive) {
    auto m = Mat("lit", "m");
    Add("visible", m, {0, 0, 0});
    Add("behind", m, {0, 0, -30});
    Add("disabled", m, {1, 0, 0})->enabled = false;
    Add("inactive", m, {-1, 0, 0})->gameObject()->SetActive(false);
    Add("layer", m, {0, 1, 0})->gameObject()->SetLayer(5);
    camera->cullingMask = ~(1 << 5);
    EXPECT_EQ(Frame().drawCalls, 1);
    camera->cullingMask = -1;
    EXPECT_EQ(Frame().drawCalls, 2);
    camera->SetEnabled(false);
    EXPECT_EQ(Frame().drawCalls, 0);
}

TEST_F(Pipeline, OpaqueThenSkyThenTransparentBackToFront) {
    RenderSettings::Current().skybox = Mat("skybox", "sky");
    camera->clearFlags = CameraClearFlags::Skybox;
    auto glassNear = Mat("unlit", "glass near");
    auto glassFar = Mat("unlit", "glass far");
    for (auto& g : {glassNear, glassFar}) g->SetFloat("_Surface", 1);
    auto paint = Mat("lit", "paint");
    paint->SetRenderQueue(2965);
    Add("glass far", glassFar, {0, 0, 8});
    Add("opaque", Mat("lit", "opaque"), {0, 0, 4});
    Add("glass near", glassNear, {0, 0, 2});
    Add("paint", paint, {0, 0, 20});
    Frame();
    EXPECT_EQ(backend->order, (std::vector<std::string>{"opaque", "sky", "paint", "glass far", "glass near"}));
}

TEST_F(Pipeline, MainLightShadowsSkipCastersThatSwitchedThePassOff) {
    GameObject* sunObject = GameObject::Create("Sun");
    sunObject->transform()->SetRotation(Quaternion::Euler(50, 0, 0));
    Light* sun = sunObject->AddComponent<Light>();
    sun->shadows = LightShadows::Soft;
    auto lit = Mat("lit", "lit");
    auto paint = Mat("lit", "paint");
    paint->SetShaderPassEnabled("ShadowCaster", false);
    Add("caster", lit, {0, 0, 0});
    Add("paint", paint, {1, 0, 0});
    Add("unlit", Mat("unlit", "unlit"), {2, 0, 0});  // no shadow pass at all
    Add("off", lit, {-1, 0, 0})->shadowCastingMode = ShadowCastingMode::Off;
    Add("only", lit, {-2, 0, 0})->shadowCastingMode = ShadowCastingMode::ShadowsOnly;
    const FrameStats& s = Frame();
    EXPECT_EQ(s.shadowCasterDraws, 2);
    EXPECT_EQ(s.drawCalls, 4) << "the shadows-only caster is not drawn";
    sun->shadows = LightShadows::None;
    EXPECT_EQ(Frame().shadowCasterDraws, 0);
}

TEST_F(Pipeline, TheRenderStepRunsFromTheFrameHooks) {
    Add("cube", Mat("lit", "m"), {0, 0, 0});
    RenderSystem::Install();
    RenderSystem::Install();  // once only
    FrameHooks::RunRender();
    EXPECT_EQ(backend->lastFrameStats().drawCalls, 1);
    RenderSystem::Uninstall();
    backend->order.clear();
    FrameHooks::RunRender();
    EXPECT_TRUE(backend->order.empty());
}

TEST_F(Pipeline, SubmeshesTakeTheirOwnMaterialAndPropertyBlocksStayPerRenderer) {
    auto mesh = std::make_shared<Mesh>();
    mesh->SetVertices({{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {1, 1, 0}});
    mesh->SetSubMeshCount(2);
    mesh->SetTriangles({0, 1, 2}, 0);
    mesh->SetTriangles({2, 1, 3}, 1);
    GameObject* go = GameObject::Create("two");
    go->AddComponent<MeshFilter>()->sharedMesh = mesh;
    auto* r = go->AddComponent<MeshRenderer>();
    r->SetSharedMaterials({Mat("lit", "first"), Mat("unlit", "second")});
    Frame();
    EXPECT_EQ(backend->order.size(), 2u);

    MaterialPropertyBlock tint;
    tint.SetColor("_BaseColor", Color::red);
    r->SetPropertyBlock(tint);
    tint.SetColor("_BaseColor", Color::blue);  // the renderer kept its own copy
    MaterialPropertyBlock back;
    r->GetPropertyBlock(back);
    EXPECT_EQ(back.GetColor("_BaseColor"), Color::red);

    auto shared = r->sharedMaterial();
    auto own = r->material();
    EXPECT_NE(own, shared);
    own->SetFloat("_Smoothness", 0.9f);
    EXPECT_NE(shared->GetFloat("_Smoothness"), 0.9f);
    EXPECT_EQ(r->material(), own);
}

TEST(CameraMath, ScreenPointsAndRaysAgree) {
    Screen::SetSize(256, 144);
    GameObject* go = GameObject::Create("Camera");
    go->transform()->SetPosition({2, 3, -5});
    go->transform()->SetRotation(Quaternion::Euler(20, 35, 0));
    auto* cam = go->AddComponent<Camera>();
    cam->fieldOfView = 50;
    Vector3 world(3, 1.5f, 4);
    Vector3 s = cam->WorldToScreenPoint(world);
    EXPECT_GT(s.z, 0);  // in front
    Ray ray = cam->ScreenPointToRay(s);
    Vector3 onRay = ray.origin + ray.direction * Vector3::Dot(world - ray.origin, ray.direction);
    EXPECT_LT(Vector3::Distance(onRay, world), 1e-3f);
    Vector3 back = cam->ScreenToWorldPoint(s);
    EXPECT_LT(Vector3::Distance(back, world), 1e-3f);
    // The centre of the screen looks straight ahead.
    Ray centre = cam->ScreenPointToRay({128, 72, 0});
    EXPECT_LT(Vector3::Distance(centre.direction, go->transform()->forward()), 1e-4f);
    // A point to the camera's right lands right of centre, one above it higher.
    EXPECT_GT(cam->WorldToScreenPoint(go->transform()->position() + go->transform()->forward() * 5 +
                                      go->transform()->right()).x, 128);
    EXPECT_GT(cam->WorldToScreenPoint(go->transform()->position() + go->transform()->forward() * 5 +
                                      go->transform()->up()).y, 72);
    Scene::Clear();
}

TEST(SkinnedMesh, BonesAndBlendShapesMoveTheVertices) {
    auto mesh = std::make_shared<Mesh>();
    mesh->SetVertices({{0, 0, 0}, {0, 1, 0}, {1, 0, 0}});
    mesh->SetTriangles({0, 1, 2});
    BoneWeight root, tip;
    root.weight0 = 1;
    tip.boneIndex0 = 1;
    tip.weight0 = 1;
    mesh->SetBoneWeights({root, tip, root});
    mesh->SetBindposes({Matrix4x4::identity, Matrix4x4::Translate({0, -1, 0})});  // bone 1 sits at y = 1
    mesh->AddBlendShapeFrame("Stretch", 100, {{0, 0, 0}, {0, 0, 0}, {1, 0, 0}});

    GameObject* go = GameObject::Create("Skin");
    GameObject* b0 = GameObject::Create("Root", go->transform());
    GameObject* b1 = GameObject::Create("Tip", b0->transform());
    b1->transform()->SetLocalPosition({0, 1, 0});
    auto* skin = go->AddComponent<SkinnedMeshRenderer>();
    skin->sharedMesh = mesh;
    skin->bones = {b0->transform(), b1->transform()};

    Mesh baked;
    skin->BakeMesh(baked);
    EXPECT_LT(Vector3::Distance(baked.vertices()[1], {0, 1, 0}), 1e-5f);  // bind pose
    b1->transform()->SetLocalPosition({0, 2, 0});
    skin->SetBlendShapeWeight(0, 50);
    skin->BakeMesh(baked);
    EXPECT_LT(Vector3::Distance(baked.vertices()[1], {0, 2, 0}), 1e-5f);
    EXPECT_LT(Vector3::Distance(baked.vertices()[2], {1.5f, 0, 0}), 1e-5f);
    EXPECT_EQ(baked.GetTriangles(), mesh->GetTriangles());
    skin->bones = {b0->transform(), nullptr};  // a lost bone keeps its vertices, never a crash
    skin->BakeMesh(baked);
    EXPECT_LT(Vector3::Distance(baked.vertices()[1], {0, 1, 0}), 1e-5f);
    Scene::Clear();
}

TEST(PostVolume, VolumesBlendByWeightAndPriority) {
    GameObject* go = GameObject::Create("Volumes");
    auto* base = go->AddComponent<PostProcessVolume>();
    base->profile = std::make_shared<VolumeProfile>();
    base->profile->settings.vignette = {true, Color::black, {0.5f, 0.5f}, 0.2f, 0.5f};
    base->profile->settings.colorAdjustments.active = true;
    base->profile->settings.colorAdjustments.postExposure = 1;
    auto* flash = go->AddComponent<PostProcessVolume>();
    flash->priority = 1;
    flash->weight = 0.5f;
    flash->profile = std::make_shared<VolumeProfile>();
    flash->profile->settings.vignette = {true, Color::black, {0.5f, 0.5f}, 0.6f, 0.5f};
    PostProcessSettings s = PostProcessVolume::Blend();
    EXPECT_FLOAT_EQ(s.vignette.intensity, 0.4f);               // 0.2 faded halfway to 0.6
    EXPECT_FLOAT_EQ(s.colorAdjustments.postExposure, 1.0f);  // the flash leaves it alone
    EXPECT_FALSE(s.bloom.active);
    flash->SetEnabled(false);
    EXPECT_FLOAT_EQ(PostProcessVolume::Blend().vignette.intensity, 0.2f);
    Scene::Clear();
}

TEST(PostVolume, DepthOfFieldFadesInFromNoBlur) {
    GameObject* go = GameObject::Create("Focus pull");
    auto* focus = go->AddComponent<PostProcessVolume>();
    focus->weight = 0.5f;
    focus->profile = std::make_shared<VolumeProfile>();
    auto& dof = focus->profile->settings.depthOfField;
    dof.active = true;
    dof.mode = DepthOfFieldMode::Gaussian;
    dof.gaussianMaxRadius = 1.5f;
    PostProcessSettings s = PostProcessVolume::Blend();
    EXPECT_EQ(s.depthOfField.mode, DepthOfFieldMode::Gaussian);
    EXPECT_FLOAT_EQ(s.depthOfField.gaussianMaxRadius, 0.75f);  // halfway from none
    focus->weight = 1;
    EXPECT_FLOAT_EQ(PostProcessVolume::Blend().depthOfField.gaussianMaxRadius, 1.5f);
    Scene::Clear();
}

TEST(PostVolume, ProfilesLoadFromJsonAndRefuseJunk) {
    Resources::SetRoots({VESTREL_TEST_DATA});
    auto p = VolumeProfile::Load("Grade");
    ASSERT_TRUE(p);
    EXPECT_TRUE(p->settings.bloom.active);
    EXPECT_FLOAT_EQ(p->settings.bloom.threshold, 1.04f);
    EXPECT_EQ(p->settings.bloom.tint, Color(1, 0.95f, 0.9f, 1));
    EXPECT_EQ(p->settings.depthOfField.mode, DepthOfFieldMode::Bokeh);
    EXPECT_FLOAT_EQ(p->settings.vignette.smoothness, 0.2f);  // absent: the neutral value
    // A vector given three numbers keeps its fourth; only colours take alpha 1.
    EXPECT_EQ(p->settings.shadowsMidtonesHighlights.shadows, Vector4(1.1f, 1.0f, 0.9f, 0));
    EXPECT_FLOAT_EQ(p->settings.shadowsMidtonesHighlights.midtones.w, 0.05f);
    EXPECT_EQ(VolumeProfile::Load("NotJson"), nullptr);
    EXPECT_EQ(VolumeProfile::Load("Missing"), nullptr);
}

TEST(AmbientProbe, EvaluatesAndScales) {
    SphericalHarmonicsL2 sh;
    sh.AddAmbientLight(Color(0.5f, 0.25f, 1));
    Color c = sh.Evaluate(Vector3::up);
    EXPECT_NEAR(c.r, 0.5f, 1e-5f);
    EXPECT_NEAR(c.b, 1.0f, 1e-5f);
    sh(1, 1) = 1;  // green brighter from above (+y), darker from below
    EXPECT_GT(sh.Evaluate(Vector3::up).g, sh.Evaluate(Vector3::down).g);
    EXPECT_NEAR((sh * 0.76f).Evaluate(Vector3::right).r, 0.38f, 1e-5f);
}

TEST_F(Pipeline, CascadesDrawOnlyCastersThatCanShadeTheirSlice) {
    QualitySettings::Current().shadowCascades = 4;
    QualitySettings::Current().shadowDistance = 50;
    // The sun shines back towards the camera, so whatever stands behind it
    // throws its shadow further behind, where nothing is seen; the far
    // cascades' squares still reach over it.
    GameObject* sunObject = GameObject::Create("Sun");
    sunObject->transform()->SetRotation(Quaternion::Euler(50, 180, 0));
    sunObject->AddComponent<Light>()->shadows = LightShadows::Hard;
    auto lit = Mat("lit", "lit");
    MeshRenderer* behind = Add("behind", lit, {0, 0, -16});
    const FrameStats& hidden = Frame();
    EXPECT_EQ(hidden.shadowCasterDraws, 0);

    behind->gameObject()->SetActive(false);
    Add("ahead", lit, {0, 0, -7});
    const FrameStats& s = Frame();
    EXPECT_GE(s.cascadeShadowDraws[0], 1) << "the near slice holds the cube";
    int sum = 0;
    for (int n : s.cascadeShadowDraws) sum += n;
    EXPECT_EQ(sum, s.shadowCasterDraws);
}
