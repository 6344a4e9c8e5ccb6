/*
 * Builds small scenes, renders them through RenderSystem or calls single render classes directly,
 * and checks the outcome by counts, draw order and geometry. The Pipeline fixture installs a
 * recording backend and a camera; its tests add renderers, call Frame and read back the statistics
 * and the recorded draws. Shadow tests also hand collected draws or camera slices straight to
 * RenderPipeline. Scene objects, the backend, the resource roots and the settings are global, so
 * the fixture resets what it uses around each test, and plain tests that create objects end with
 * Scene::Clear.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <random>
#include <tuple>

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
#include "engine/render/RenderPipeline.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Renderer.h"
#include "engine/render/SkinnedMeshRenderer.h"

using namespace vestrel;

namespace {

// Keeps the order of draws so sorting can be checked.
class RecordingBackend : public NullBackend {
public:
    // Material names in the order the draws arrive. Shadow draws are not in it, as they go to
    // their own list, so a test can compare the whole vector with an expected sequence.
    std::vector<std::string> order;
    int shadowDraws = 0;

    // Each shadow draw: mesh name, first submesh, submeshes drawn.
    std::vector<std::tuple<std::string, int, int>> shadows;

protected:
    // Records first, then hands the draw on to NullBackend, whose statistics the tests read as
    // well; without that call the counts would miss the draw.
    void DrawImpl(const DrawItem& item) override {
        order.push_back(item.material->name);
        NullBackend::DrawImpl(item);
    }
    void DrawShadowCasterImpl(const DrawItem& item) override {
        shadows.emplace_back(item.mesh->name, item.submesh, item.submeshSpan);
        NullBackend::DrawShadowCasterImpl(item);
    }
};

// Googletest makes a new fixture object for each test, so the two pointers start as null and are
// filled in by SetUp. They don't own what they point to and are of no use once TearDown has run.
class Pipeline : public ::testing::Test {
protected:
    void SetUp() override {
        // The environment variable overrides the asset folder of the source tree, so the tests can
        // run against assets kept elsewhere.
        const char* assets = std::getenv("VESTREL_ASSETS");
        Resources::SetRoots({assets ? assets : VESTREL_SOURCE_DIR "/assets"});
        auto b = std::make_unique<RecordingBackend>();
        // The raw pointer has to be taken before the move: Graphics owns the backend afterwards
        // and b is null.
        backend = b.get();
        Graphics::SetBackend(std::move(b));
        // A fixed 16:9 size keeps the camera's aspect, and so what the frustum culls, the same on
        // each run.
        Screen::SetSize(256, 144);
        RenderSettings::Reset();
        QualitySettings::Reset();
        GameObject* cam = GameObject::Create("Camera");
        // The camera stands at z = -10 and looks along +z, so objects near the origin are about 10
        // m ahead and anything with z well below -10 is behind it.
        cam->transform()->SetPosition({0, 1, -10});
        camera = cam->AddComponent<Camera>();
        // A plain colour clear adds no sky draw to the counts. The test that wants a sky sets the
        // flag back to Skybox.
        camera->clearFlags = CameraClearFlags::SolidColor;
    }
    void TearDown() override {
        Scene::Clear();
        Graphics::SetBackend(nullptr);
        RenderSettings::Reset();
    }
    // Puts a primitive into the scene under one material and returns its renderer, so that a
    // caller can go on to change a single property such as the shadow mode, the layer or the
    // scale.
    MeshRenderer* Add(const std::string& name, std::shared_ptr<Material> m, Vector3 pos,
                      PrimitiveType shape = PrimitiveType::Cube) {
        GameObject* go = GameObject::Create(name);
        go->transform()->SetPosition(pos);
        go->AddComponent<MeshFilter>()->sharedMesh = PrimitiveMeshes::Get(shape);
        auto* r = go->AddComponent<MeshRenderer>();
        r->SetSharedMaterial(std::move(m));
        return r;
    }
    // Each call makes a separate material, even for the same shader and name. Two calls with "lit"
    // therefore count as two materials but can share one shader.
    std::shared_ptr<Material> Mat(const char* shader, const std::string& name) {
        auto m = std::make_shared<Material>(Shader::Find(shader));
        m->name = name;
        return m;
    }
    // Four shadow cascades over 50 m, under a hard-shadowed sun turned so.
    void FourCascadesUnder(Quaternion sun) {
        // These are global quality settings. SetUp resets them, so the next Pipeline test doesn't
        // inherit the four cascades.
        QualitySettings::Current().shadowCascades = 4;
        QualitySettings::Current().shadowDistance = 50;
        GameObject* sunObject = GameObject::Create("Sun");
        sunObject->transform()->SetRotation(sun);
        sunObject->AddComponent<Light>()->shadows = LightShadows::Hard;
    }
    // Renders one frame and returns the backend's statistics by reference, so the numbers are to
    // be read before the next call. Only the draw order is emptied first; the shadow list keeps
    // growing until a test clears it itself.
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
    // The keyword gives material d a shader variant of its own, which is why it counts as a shader
    // switch although a and b use the same shader.
    mats[3]->EnableKeyword("_EMISSION");
    // i % 4 deals the materials out in turn, three cubes to each. Drawn in the order of creation
    // they would need 12 material switches, so the 4 expected below show that the draws were
    // sorted.
    for (int i = 0; i < 12; ++i) Add("cube", mats[static_cast<size_t>(i % 4)], {float(i % 4) - 1.5f, 0, float(i)});
    const FrameStats& s = Frame();
    EXPECT_EQ(s.drawCalls, 12);
    // Twelve cubes of 12 triangles each, 144 in all.
    EXPECT_EQ(s.triangles, 12 * 12);
    EXPECT_EQ(s.materialSwitches, 4);  // sorted so each material is set once
    EXPECT_EQ(s.shaderSwitches, 3);    // lit, lit with emission, unlit
    EXPECT_EQ(s.cameras, 1);
}

// Five cubes, four of which each fail for a different reason. With layer 5 masked out only
// "visible" is left; with the full mask "layer" joins it, which makes 2. A disabled camera draws
// nothing at all.
TEST_F(Pipeline, CullsByFrustumLayerEnabledAndActive) {
    auto m = Mat("lit", "m");
    Add("visible", m, {0, 0, 0});
    Add("behind", m, {0, 0, -30});
    Add("disabled", m, {1, 0, 0})->enabled = false;
    Add("inactive", m, {-1, 0, 0})->gameObject()->SetActive(false);
    Add("layer", m, {0, 1, 0})->gameObject()->SetLayer(5);
    // All bits set but bit 5, the layer the last cube was put on.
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
    // Setting _Surface to 1 makes the material transparent, which moves its draw behind the sky
    // and into back-to-front order.
    for (auto& g : {glassNear, glassFar}) g->SetFloat("_Surface", 1);
    auto paint = Mat("lit", "paint");
    // A lit material with a queue this high is drawn after the sky, though its surface was never
    // set to transparent. It still comes before both panes of glass.
    paint->SetRenderQueue(2965);
    // Objects are added in an order that differs from the expected one, so the result can't come
    // from creation order. From the camera at z = -10 the far glass is 18 m away and the near one
    // 12 m, hence far before near.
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
    // Only the shadow pass is switched off; the material is still drawn in the colour pass and
    // counts among the five draws.
    paint->SetShaderPassEnabled("ShadowCaster", false);
    Add("caster", lit, {0, 0, 0});
    Add("paint", paint, {1, 0, 0});
    Add("unlit", Mat("unlit", "unlit"), {2, 0, 0});  // no shadow pass at all
    Add("off", lit, {-1, 0, 0})->shadowCastingMode = ShadowCastingMode::Off;
    // The reverse of the renderer before it: it casts a shadow but has no colour draw. The cast
    // draws come from "caster", "only" and "cut", the colour draws from all but "only".
    Add("only", lit, {-2, 0, 0})->shadowCastingMode = ShadowCastingMode::ShadowsOnly;
    auto cut = Mat("lit", "cut");
    cut->EnableKeyword("_ALPHATEST_ON");
    Add("cut", cut, {3, 0, 0});
    const FrameStats& s = Frame();
    // The two small casters go out as one batched draw, of their two cubes;
    // the cut-out one casts on its own, through its material's map.
    EXPECT_EQ(s.shadowCasterDraws, 2);
    EXPECT_EQ(s.drawCalls, 5) << "the shadows-only caster is not drawn";
    // Runs the caster selection by hand on the same scene to look at the items themselves, which
    // the frame statistics only count.
    std::vector<DrawItem> items, casters;
    for (Renderer* any : Renderer::all()) any->CollectDraws(items);
    RenderPipeline::ShadowCasters(items, -1, casters);
    ASSERT_EQ(casters.size(), 2u);
    // The caster drawn on its own comes first and the batch after it. The batch's vertex count,
    // twice a cube's, shows that exactly the two plain casters were merged.
    EXPECT_EQ(casters[0].material, cut.get());
    EXPECT_EQ(casters[1].mesh->vertexCount(), 2 * PrimitiveMeshes::Get(PrimitiveType::Cube)->vertexCount());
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
    // RunRender doesn't go through Frame, so the order left by the first run has to be emptied
    // here; otherwise the check below would see the old draw.
    backend->order.clear();
    FrameHooks::RunRender();
    EXPECT_TRUE(backend->order.empty());
}

TEST_F(Pipeline, SubmeshesTakeTheirOwnMaterialAndPropertyBlocksStayPerRenderer) {
    auto mesh = std::make_shared<Mesh>();
    mesh->SetVertices({{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {1, 1, 0}});
    mesh->SetSubMeshCount(2);
    // The two triangles share the edge between vertices 1 and 2 and form a square, one half per
    // submesh. Each half takes the material at its own index, hence two draws from one renderer.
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

    // The shared material is fetched before material() is called. That call gives the renderer a
    // copy of its own, so changing the copy leaves the shared one as it was, and later calls
    // return the same copy rather than another.
    auto shared = r->sharedMaterial();
    auto own = r->material();
    EXPECT_NE(own, shared);
    own->SetFloat("_Smoothness", 0.9f);
    EXPECT_NE(shared->GetFloat("_Smoothness"), 0.9f);
    EXPECT_EQ(r->material(), own);
}

// Takes a world point to the screen and back in two ways, as a ray and as a point with depth. The
// camera is moved and turned about two axes, so a mistake in either the position or the rotation
// would show.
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
    // The point on the ray closest to the world point: the dot product gives the distance along
    // the ray, which holds only for a direction of length 1. If screen point and ray agree, that
    // closest point is the world point itself.
    Vector3 onRay = ray.origin + ray.direction * Vector3::Dot(world - ray.origin, ray.direction);
    EXPECT_LT(Vector3::Distance(onRay, world), 1e-3f);
    // Here the z of the screen point matters: it carries the depth that tells this point from the
    // others on the same ray.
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

// The shadow pass draws depth alone: one renderer's neighbouring submeshes
// are one draw, a submesh whose material has no shadow pass splits them, a
// cut-out one (which casts through its map) is a draw of its own, and
// two or more small or CPU-skinned casters are one batched draw whose
// world-space vertices are theirs.
TEST_F(Pipeline, ShadowDrawsJoinSubmeshesAndSmallOrSkinnedCasters) {
    GameObject* sunObject = GameObject::Create("Sun");
    sunObject->transform()->SetRotation(Quaternion::Euler(50, 0, 0));
    sunObject->AddComponent<Light>()->shadows = LightShadows::Hard;

    // Too large a mesh for the batch, in five parts.
    auto parts = std::make_shared<Mesh>();
    parts->name = "parts";
    // One vertex over the limit keeps this mesh out of the batch. Only vertices 1 to 3 are moved
    // from the origin, as the triangles use none beyond them.
    std::vector<Vector3> many(Renderer::SmallCasterVertices + 1);
    many[1] = {0, 1, 0}, many[2] = {1, 0, 0}, many[3] = {1, 1, 0};
    parts->SetVertices(many);
    parts->SetSubMeshCount(5);
    // Alternates between triangles 0, 1, 2 and 0, 1, 3, so neighbouring submeshes differ in their
    // geometry.
    for (int sm = 0; sm < 5; ++sm) parts->SetTriangles({0, 1, 2 + sm % 2}, sm);
    GameObject* go = GameObject::Create("parts");
    go->AddComponent<MeshFilter>()->sharedMesh = parts;
    auto* r = go->AddComponent<MeshRenderer>();
    auto noPass = Mat("lit", "no pass");
    noPass->SetShaderPassEnabled("ShadowCaster", false);
    auto cut = Mat("lit", "cut");
    cut->EnableKeyword("_ALPHATEST_ON");
    // By submesh: 0 and 1 cast and are neighbours, so they join; 2 has no shadow pass and breaks
    // the run; 3 is left alone; 4 is cut out and stands alone. That gives the draws (0, 2), (3, 1)
    // and (4, 1).
    r->SetSharedMaterials({Mat("lit", "a"), Mat("lit", "b"), noPass, Mat("lit", "d"), cut});

    auto bent = std::make_shared<Mesh>();
    bent->name = "bent";
    bent->SetVertices({{0, 0, 0}, {0, 1, 0}, {1, 0, 0}});
    bent->SetTriangles({0, 1, 2});
    BoneWeight one;
    one.weight0 = 1;
    bent->SetBoneWeights({one, one, one});
    bent->SetBindposes({Matrix4x4::identity});
    auto addSkin = [&](Vector3 at) {
        GameObject* actor = GameObject::Create("actor");
        actor->transform()->SetPosition(at);
        GameObject* bone = GameObject::Create("bone", actor->transform());
        // The bind pose is the identity, so this offset lifts each skinned vertex by 0.5. A batch
        // filled with the unskinned vertices would therefore fail the comparison further down.
        bone->transform()->SetLocalPosition({0, 0.5f, 0});
        auto* skin = actor->AddComponent<SkinnedMeshRenderer>();
        skin->sharedMesh = bent;
        skin->bones = {bone->transform()};
        skin->SetSharedMaterial(Mat("lit", "skin"));
    };
    using Draw = std::tuple<std::string, int, int>;
    // Picks the recorded shadow draws of one mesh name, in order. It reads the backend's list anew
    // on each call, so it sees whatever has been recorded or cleared since.
    auto shadowsOf = [&](const std::string& name) {
        std::vector<Draw> out;
        for (const Draw& d : backend->shadows)
            if (std::get<0>(d) == name) out.push_back(d);
        return out;
    };

    // A single skinned caster has no partner: the parts are too large to join it, and a batch
    // needs two.
    addSkin({-2, 0, 0});
    Frame();
    EXPECT_EQ(shadowsOf("parts"), (std::vector<Draw>{{"parts", 0, 2}, {"parts", 3, 1}, {"parts", 4, 1}}));
    EXPECT_EQ(shadowsOf("bent (Skinned)").size(), 1u) << "one posed caster is drawn as it is";
    EXPECT_TRUE(shadowsOf("Shadow batch").empty());

    // Scaled to 20 m the floor is large in the world but keeps the few vertices of a cube. It
    // still goes into the batch, since size is judged by vertices and not by extent.
    Add("floor", Mat("lit", "floor"), {0, -1, 0})->transform()->SetLocalScale({20, 0.2f, 20});
    addSkin({2, 0, 0});
    addSkin({3, 0, 1});
    // Frame leaves this list alone, so the draws of the first frame must go before the second is
    // checked.
    backend->shadows.clear();
    const FrameStats& s = Frame();
    EXPECT_TRUE(shadowsOf("bent (Skinned)").empty());
    EXPECT_TRUE(shadowsOf("Cube").empty());
    ASSERT_EQ(shadowsOf("Shadow batch").size(), 1u) << "the floor and three posed casters, one draw";
    EXPECT_EQ(s.shadowCasterDraws, 4) << "the parts three times, the batch";

    // The batch holds each caster's vertices (a skinned one's as skinned), placed in the world.
    std::vector<Vector3> expected;
    std::vector<int> triangles;
    // One mesh is reused for each skinned renderer. That works because its triangles and vertices
    // are copied out before the next BakeMesh overwrites them.
    Mesh baked;
    for (Renderer* any : Renderer::all()) {
        const Mesh* mesh = nullptr;
        if (auto* skin = dynamic_cast<SkinnedMeshRenderer*>(any)) skin->BakeMesh(baked), mesh = &baked;
        else if (any->gameObject()->name() == "floor") mesh = any->GetComponent<MeshFilter>()->sharedMesh.get();
        // Leaves out the parts renderer, which is not in the batch. The others follow in the order
        // of Renderer::all, which the batch has to match as well, since vertices are compared
        // index by index.
        if (!mesh) continue;
        // Triangles go first, while expected.size() is still the number of vertices of the casters
        // before this one. Added after the vertices, they would be offset by this caster's own
        // count too.
        for (int t : mesh->GetTriangles()) triangles.push_back(t + static_cast<int>(expected.size()));
        for (Vector3 v : mesh->vertices()) expected.push_back(any->transform()->TransformPoint(v));
    }
    std::vector<DrawItem> items, casters;
    for (Renderer* any : Renderer::all()) any->CollectDraws(items);
    RenderPipeline::ShadowCasters(items, -1, casters);
    const Mesh* batch = nullptr;
    for (const DrawItem& d : casters)
        if (d.mesh->name == "Shadow batch") batch = d.mesh;
    ASSERT_NE(batch, nullptr);
    ASSERT_EQ(batch->vertices().size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_LT(Vector3::Distance(batch->vertices()[i], expected[i]), 1e-4f);
    EXPECT_EQ(batch->GetTriangles(), triangles);

    // The batch keeps its triangles from one frame to the next only while
    // its casters' stay: a caster's triangles changed in place, as many as
    // before, are seen, and so is their change back.
    MeshFilter* floorFilter = nullptr;
    for (Renderer* any : Renderer::all())
        if (any->gameObject()->name() == "floor") floorFilter = any->GetComponent<MeshFilter>();
    ASSERT_NE(floorFilter, nullptr);
    // Collects the draws afresh and returns the triangles of the batch, or an empty list if there
    // is none. The casters vector is passed in again without being cleared; the counts at the end
    // of the test hold only if ShadowCasters replaces its contents.
    auto batchedTriangles = [&] {
        items.clear();
        for (Renderer* any : Renderer::all()) any->CollectDraws(items);
        RenderPipeline::ShadowCasters(items, -1, casters);
        for (const DrawItem& d : casters)
            if (d.mesh->name == "Shadow batch") return d.mesh->GetTriangles();
        return std::vector<int>{};
    };
    // What the batch should hold now, caster by caster as above.
    auto expectedTriangles = [&] {
        std::vector<int> out;
        int vertices = 0;
        Mesh posed;
        for (Renderer* any : Renderer::all()) {
            const Mesh* mesh = nullptr;
            if (auto* skin = dynamic_cast<SkinnedMeshRenderer*>(any)) skin->BakeMesh(posed), mesh = &posed;
            else if (any->gameObject()->name() == "floor") mesh = floorFilter->sharedMesh.get();
            if (!mesh) continue;
            for (int t : mesh->GetTriangles()) out.push_back(t + vertices);
            vertices += static_cast<int>(mesh->vertices().size());
        }
        return out;
    };
    // The floor uses the mesh that PrimitiveMeshes handed out. The change is made on a clone so
    // that it can't reach other users of that cube.
    auto own = floorFilter->sharedMesh->Clone();
    floorFilter->sharedMesh = own;
    const std::vector<int> first = own->GetTriangles();
    // Reversing the list keeps its length and its set of indices but changes their order. A check
    // that compared only the number of triangles would miss it.
    own->SetTriangles(std::vector<int>(first.rbegin(), first.rend()), 0);
    // Makes sure the reversal really changes what the batch should hold; otherwise the next check
    // would pass with stale triangles too.
    EXPECT_NE(expectedTriangles(), triangles);
    EXPECT_EQ(batchedTriangles(), expectedTriangles()) << "triangles changed in place";
    own->SetTriangles(first, 0);
    EXPECT_EQ(batchedTriangles(), triangles);

    // Out of reach of the eye, a caster is culled on its own again.
    // From (0, 0, -10) the first skinned caster lies 10.06 m off, the others
    // 10.2 m and more.
    RenderPipeline::ShadowCasters(items, -1, casters, {0, 0, -10}, 10.1f);
    int alone = 0, batched = 0;
    // Counts both kinds in one pass, as each comparison adds 0 or 1. The two farther skinned
    // casters are beyond 10.1 m and come out alone, while the floor and the first one still make
    // the pair a batch needs.
    for (const DrawItem& d : casters) alone += d.mesh->name == "bent (Skinned)", batched += d.mesh->name == "Shadow batch";
    EXPECT_EQ(alone, 2);
    EXPECT_EQ(batched, 1) << "the floor and the nearest skinned caster";
}

TEST(SkinnedMesh, BonesAndBlendShapesMoveTheVertices) {
    auto mesh = std::make_shared<Mesh>();
    mesh->SetVertices({{0, 0, 0}, {0, 1, 0}, {1, 0, 0}});
    mesh->SetTriangles({0, 1, 2});
    BoneWeight root, tip;
    root.weight0 = 1;
    tip.boneIndex0 = 1;
    tip.weight0 = 1;
    // Vertex 1 follows the tip bone, vertices 0 and 2 the root, whose index is left at its
    // default.
    mesh->SetBoneWeights({root, tip, root});
    mesh->SetBindposes({Matrix4x4::identity, Matrix4x4::Translate({0, -1, 0})});  // bone 1 sits at y = 1
    // At the full weight of 100 this moves vertex 2 by 1 along x, so the weight of 50 used below
    // takes it from 1 to 1.5.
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
    // The bind pose takes vertex 1 from y = 1 to 0 in the bone's space, and the bone at y = 1 puts
    // it back. With the bone raised to y = 2 the same sum gives 2.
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

// The boxes the skinning loop keeps are the ones a walk over the skinned
// triangles finds: per submesh, the whole mesh with an unused vertex, a
// submesh without triangles, and a mesh whose submeshes share a vertex.
TEST(SkinnedMesh, BoundsFromTheSkinningLoopMatchTheTriangleWalk) {
    // The second round lets submesh 1 use vertex 0, which submesh 0 uses too. A vertex that
    // counted for just one submesh would leave the other's box too small.
    for (bool shared : {false, true}) {
        auto mesh = std::make_shared<Mesh>();
        mesh->SetVertices({{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {2, 2, 2}, {3, 2, 2}, {2, 3, 2}, {-5, -5, -5}});
        mesh->SetSubMeshCount(3);
        mesh->SetTriangles({0, 1, 2}, 0);
        mesh->SetTriangles(shared ? std::vector<int>{3, 4, 0} : std::vector<int>{3, 4, 5}, 1);
        BoneWeight root, tip;
        root.weight0 = 1;
        tip.boneIndex0 = 1;
        tip.weight0 = 1;
        mesh->SetBoneWeights({root, tip, root, tip, tip, root, root});
        mesh->SetBindposes({Matrix4x4::identity, Matrix4x4::identity});
        GameObject* go = GameObject::Create("Skin");
        GameObject* b0 = GameObject::Create("Root", go->transform());
        GameObject* b1 = GameObject::Create("Tip", b0->transform());
        b1->transform()->SetLocalPosition({0.5f, 2, -1});
        // The turn about two axes means that a skinned box can't be had by shifting the box of the
        // unskinned mesh; it has to come from the skinned vertices.
        b1->transform()->SetLocalRotation(Quaternion::Euler(30, 60, 0));
        auto* skin = go->AddComponent<SkinnedMeshRenderer>();
        skin->sharedMesh = mesh;
        skin->bones = {b0->transform(), b1->transform()};
        Mesh baked;
        skin->BakeMesh(baked);
        // These are copies of the boxes that skinning left behind. They must be taken before
        // RecalculateBounds, which replaces them with the ones found from the triangles.
        Bounds all = baked.bounds();
        std::vector<Bounds> parts;
        for (int sm = 0; sm < 3; ++sm) parts.push_back(baked.GetSubMeshBounds(sm));
        baked.RecalculateBounds();
        // Compares the corners with a small tolerance, since the two ways of finding a box may
        // round differently.
        auto near = [](const Bounds& a, const Bounds& b) {
            return Vector3::Distance(a.min(), b.min()) < 1e-5f && Vector3::Distance(a.max(), b.max()) < 1e-5f;
        };
        EXPECT_TRUE(near(all, baked.bounds())) << "shared " << shared;
        for (int sm = 0; sm < 3; ++sm) EXPECT_TRUE(near(parts[sm], baked.GetSubMeshBounds(sm))) << sm << " shared " << shared;
        EXPECT_EQ(parts[2], Bounds()) << "no triangles, no box";
        // Empties the scene within the loop, so the second round starts without the first round's
        // bones and renderer.
        Scene::Clear();
    }
}

TEST(PostVolume, VolumesBlendByWeightAndPriority) {
    GameObject* go = GameObject::Create("Volumes");
    auto* base = go->AddComponent<PostProcessVolume>();
    base->profile = std::make_shared<VolumeProfile>();
    base->profile->settings.vignette = {true, Color::black, {0.5f, 0.5f}, 0.2f, 0.5f};
    base->profile->settings.colorAdjustments.active = true;
    base->profile->settings.colorAdjustments.postExposure = 1;
    auto* flash = go->AddComponent<PostProcessVolume>();
    // The higher priority is blended in last, over the base. The other way round, the base at full
    // weight would cover the flash and the intensity would come out as 0.2.
    flash->priority = 1;
    flash->weight = 0.5f;
    flash->profile = std::make_shared<VolumeProfile>();
    flash->profile->settings.vignette = {true, Color::black, {0.5f, 0.5f}, 0.6f, 0.5f};
    PostProcessSettings s = PostProcessVolume::Blend();
    EXPECT_FLOAT_EQ(s.vignette.intensity, 0.4f);               // 0.2 faded halfway to 0.6
    // The flash's profile leaves its colour adjustments inactive. An inactive block takes no part
    // in the blend, even though the volume itself has weight.
    EXPECT_FLOAT_EQ(s.colorAdjustments.postExposure, 1.0f);  // the flash leaves it alone
    EXPECT_FALSE(s.bloom.active);
    flash->SetEnabled(false);
    // Blend works from the volumes enabled at the time of the call, so switching the flash off
    // brings back the base value at once.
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
    // A mode can't be halfway, so it is taken over whole even at half weight; only the radius
    // fades, from 0 to 1.5 * 0.5 = 0.75.
    EXPECT_EQ(s.depthOfField.mode, DepthOfFieldMode::Gaussian);
    EXPECT_FLOAT_EQ(s.depthOfField.gaussianMaxRadius, 0.75f);  // halfway from none
    focus->weight = 1;
    EXPECT_FLOAT_EQ(PostProcessVolume::Blend().depthOfField.gaussianMaxRadius, 1.5f);
    Scene::Clear();
}

TEST(PostVolume, ProfilesLoadFromJsonAndRefuseJunk) {
    // Points the global resource roots at the test data. The Pipeline fixture sets its own roots
    // again in SetUp, so this doesn't carry over to its tests.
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
    // A load that fails gives null, not a profile filled with neutral values, so callers can tell
    // the two apart.
    EXPECT_EQ(VolumeProfile::Load("NotJson"), nullptr);
    EXPECT_EQ(VolumeProfile::Load("Missing"), nullptr);
}

TEST(AmbientProbe, EvaluatesAndScales) {
    SphericalHarmonicsL2 sh;
    sh.AddAmbientLight(Color(0.5f, 0.25f, 1));
    // Ambient light is the same from each direction, so evaluating along up gives back the colour
    // that was added.
    Color c = sh.Evaluate(Vector3::up);
    EXPECT_NEAR(c.r, 0.5f, 1e-5f);
    EXPECT_NEAR(c.b, 1.0f, 1e-5f);
    sh(1, 1) = 1;  // green brighter from above (+y), darker from below
    EXPECT_GT(sh.Evaluate(Vector3::up).g, sh.Evaluate(Vector3::down).g);
    // Scaling multiplies the result: 0.5 * 0.76 = 0.38. The red channel is read because the change
    // above touched green alone.
    EXPECT_NEAR((sh * 0.76f).Evaluate(Vector3::right).r, 0.38f, 1e-5f);
}

TEST_F(Pipeline, CascadesDrawOnlyCastersThatCanShadeTheirSlice) {
    // The sun shines back towards the camera, so whatever stands behind it
    // throws its shadow further behind, where nothing is seen; the far
    // cascades' squares still reach over it.
    FourCascadesUnder(Quaternion::Euler(50, 180, 0));
    auto lit = Mat("lit", "lit");
    MeshRenderer* behind = Add("behind", lit, {0, 0, -16});
    const FrameStats& hidden = Frame();
    EXPECT_EQ(hidden.shadowCasterDraws, 0);

    // Takes the first cube out of the scene, so the draws of the next frame come from the one
    // ahead. That cube is both caster and receiver, so no floor is needed.
    behind->gameObject()->SetActive(false);
    Add("ahead", lit, {0, 0, -7});
    const FrameStats& s = Frame();
    EXPECT_GE(s.cascadeShadowDraws[0], 1) << "the near slice holds the cube";
    int sum = 0;
    for (int n : s.cascadeShadowDraws) sum += n;
    // The total counts draws, not casters: a caster that goes into two cascades adds one to each
    // and two to the total.
    EXPECT_EQ(sum, s.shadowCasterDraws);
}

namespace {

// Whether the ray from `from` along `dir`, up to `length`, meets the box.
bool RayMeets(Vector3 from, Vector3 dir, float length, const Bounds& box) {
    // Keeps the stretch of the ray, t0 to t1, that lies between the box's planes on the axes
    // handled so far. For a box centred 40 up with extents of 2 and a ray straight up from the
    // origin, the stretch is 38 to 42: a hit at length 100, a miss at length 30. A start inside
    // the box counts as a hit.
    float t0 = 0, t1 = length;
    for (int k = 0; k < 3; ++k) {
        float lo = box.center[k] - box.extents[k], hi = box.center[k] + box.extents[k];
        // Along this axis the ray hardly moves, so dividing by its direction would be useless. It
        // either starts between the two planes, and the axis sets no limit, or it never gets
        // there.
        if (std::fabs(dir[k]) < 1e-6f) {
            if (from[k] < lo || from[k] > hi) return false;
            continue;
        }
        float a = (lo - from[k]) / dir[k], b = (hi - from[k]) / dir[k];
        // With a negative direction the far plane gives the smaller value, so the two are ordered
        // by min and max before they narrow the stretch.
        t0 = std::max(t0, std::min(a, b)), t1 = std::min(t1, std::max(a, b));
        if (t0 > t1) return false;
    }
    return true;
}

// The sun's direction (where it shines) for a light turned by these angles.
Vector3 SunDirection(float pitch, float yaw) { return Quaternion::Euler(pitch, yaw, 0) * Vector3::forward; }

}  // namespace

// Whatever a slice's receivers see of the light through a caster, that
// caster is drawn in the slice's cascade; and still most far casters are not.
TEST_F(Pipeline, ACascadeKeepsEveryCasterThatShadesWhatItsSliceSees) {
    camera->transform()->SetPositionAndRotation({0, 2.6f, -10}, Quaternion::Euler(8, 0, 0));
    camera->fieldOfView = 40;
    const CameraItem eye = camera->ToItem();
    const Matrix4x4 viewProj = eye.projection * eye.worldToCamera;
    // The ground, a tower on it and a raised deck ending mid-view.
    const std::vector<Bounds> receivers = {
        Bounds({0, 0, 40}, {120, 0, 120}), Bounds({8, 10, 30}, {6, 20, 6}), Bounds({-6, 3, 12}, {4, 0.4f, 30})};
    // The fixed seed repeats the same boxes and sample points on each run of a build, so a failure
    // can be reproduced. The lambda below holds the generator by reference; a copy would start the
    // sequence anew.
    std::mt19937 random(7);
    auto uniform = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(random); };
    std::vector<Bounds> casters;
    // The boxes are spread beyond the view on each side, behind the camera and below the ground,
    // so the region has both casters to keep and casters to drop.
    for (int i = 0; i < 300; ++i)
        casters.push_back(Bounds({uniform(-60, 60), uniform(-5, 30), uniform(-40, 120)},
                                 {uniform(0.2f, 8), uniform(0.2f, 8), uniform(0.2f, 8)}));
    const float reach = 100, margin = 0.1f;
    const std::array<float, 4> splits = RenderPipeline::CascadeSplits(4);
    struct Sun {
        const char* name;
        float pitch, yaw;
    };
    for (Sun sun : {Sun{"low, across", 20, 132}, Sun{"into the lens", 50, 180}, Sun{"from behind", 35, 0},
                    Sun{"overhead", 89, 0}, Sun{"low, from the side", 12, 90}}) {
        const Vector3 dir = SunDirection(sun.pitch, sun.yaw);
        const Matrix4x4 lightView = RenderPipeline::ShadowView(dir);
        // Both counters guard against an empty test: shading shows that shadows were really found,
        // culled that the region doesn't pass simply by holding everything.
        int shading = 0, culled = 0;
        float sliceNear = eye.nearClip;
        for (int c = 0; c < 4; ++c) {
            // The splits are fractions of the shadow distance, here 88 m. Each slice starts where
            // the one before it ended, so no distance is left out.
            const float sliceFar = splits[static_cast<size_t>(c)] * 88;
            const auto region = RenderPipeline::ShadowCasterRegion(eye, lightView, sliceNear, sliceFar, margin,
                                                                   reach, &receivers);
            for (const Bounds& caster : casters) culled += region.Holds(caster) ? 0 : 1;
            for (int n = 0; n < 4000; ++n) {
                // Takes the receivers in turn and picks a point anywhere inside the box, not only
                // on its surface.
                const Bounds& on = receivers[static_cast<size_t>(n) % receivers.size()];
                Vector3 p = on.center + Vector3(uniform(-1, 1) * on.extents.x, uniform(-1, 1) * on.extents.y,
                                                uniform(-1, 1) * on.extents.z);
                float dist = (p - eye.position).magnitude();
                // A slice is bounded by distance from the eye, not by depth along the view. Points
                // outside it or out of view are passed over, as this cascade owes them nothing;
                // the box of size zero turns the frustum test into a test of a point.
                if (dist < sliceNear || dist > sliceFar || !RenderPipeline::InFrustum(viewProj, Bounds(p, Vector3::zero)))
                    continue;
                for (const Bounds& caster : casters)
                    if (RayMeets(p, -dir, reach, caster)) {
                        ++shading;
                        ASSERT_TRUE(region.Holds(caster))
                            << sun.name << ", cascade " << c << ": the caster at " << caster.center.x << ", "
                            << caster.center.y << ", " << caster.center.z << " shades a receiver at " << p.x << ", "
                            << p.y << ", " << p.z;
                    }
            }
            sliceNear = sliceFar;
        }
        EXPECT_GT(shading, 0) << sun.name;
        // Four cascades with 300 casters make 1200 decisions for each sun, and more than 600 of
        // them have to be culls.
        EXPECT_GT(culled, 4 * 300 / 2) << sun.name;
    }
}

// The cases a cascade's caster test turns on, in the four slices of 88 m
// with the sun behind the camera's right shoulder and the camera looking
// down at the ground from 2.4 m on.
TEST_F(Pipeline, ACascadeDrawsTheCastersOverItsOwnSliceAndNoOthers) {
    camera->transform()->SetPositionAndRotation({0, 2, 0}, Quaternion::Euler(20, 0, 0));
    camera->fieldOfView = 40;
    const CameraItem eye = camera->ToItem();
    const Vector3 dir = SunDirection(30, -30);
    const Vector3 towardLight = -dir;
    const std::vector<Bounds> ground = {Bounds({0, 0, 50}, {200, 0, 200})};
    // A receiver 30 m down the view, in the third slice (17.6 to 41 m).
    const Vector3 spot(0, 0, 30);
    struct Case {
        const char* name;
        Bounds caster;
        int slices;  // bit c: drawn in cascade c
        const std::vector<Bounds>* receivers;
    };
    // Receivers that end a few metres ahead. The farther slices then have nothing to shade, so a
    // caster standing in the third slice is expected in no cascade.
    const std::vector<Bounds> nearOnly = {Bounds({0, 0, 3}, {4, 0, 4})};
    // The caster towards the sun shows that a caster's own place doesn't choose its cascade: 40 m
    // from (0, 0, 30) towards the light is about (17.3, 20, 0), level with the camera and out of
    // view, yet its shadow falls in the third slice, so bit 2 is set.
    const Case cases[] = {
        {"a stone on the ground 3 m ahead", Bounds({0, 0.1f, 3}, {0.2f, 0.2f, 0.2f}), 0b0001, &ground},
        {"a kerb across the first split", Bounds({0, 0.1f, 6}, {0.3f, 0.2f, 4}), 0b0011, &ground},
        {"far off the view's left, its shadow further left", Bounds({-60, 1, 20}, {2, 2, 2}), 0, &ground},
        {"up towards the sun from a receiver, shading it", Bounds(spot + towardLight * 40, {2, 2, 2}), 0b0100, &ground},
        {"under the ground below the view", Bounds({0, -20, 30}, {4, 4, 4}), 0, &ground},
        {"on the ground where only the near slice has receivers", Bounds({0, 0.5f, 30}, Vector3::one), 0, &nearOnly},
        {"in the near slice's receivers", Bounds({0, 0.1f, 3}, {0.2f, 0.2f, 0.2f}), 0b0001, &nearOnly},
    };
    const std::array<float, 4> splits = RenderPipeline::CascadeSplits(4);
    for (const Case& k : cases) {
        int drawn = 0;
        float sliceNear = eye.nearClip;
        for (int c = 0; c < 4; ++c) {
            const float sliceFar = splits[static_cast<size_t>(c)] * 88;
            auto region = RenderPipeline::ShadowCasterRegion(eye, RenderPipeline::ShadowView(dir), sliceNear, sliceFar,
                                                             0.05f, 100, k.receivers);
            // Builds a mask that is compared as a whole, so an extra cascade fails just as a
            // missing one does. The kerb is held by cascades 0 and 1, which gives 1 | 2 = 3, or
            // 0b0011.
            if (region.Holds(k.caster)) drawn |= 1 << c;
            sliceNear = sliceFar;
        }
        EXPECT_EQ(drawn, k.slices) << k.name;
    }
}

// Shadow casters are drawn only where the camera draws something that takes
// their shadows.
TEST_F(Pipeline, CastersNeedAReceiverInView) {
    FourCascadesUnder(Quaternion::Euler(50, 30, 0));
    auto lit = Mat("lit", "lit");
    // The cube casts but takes no shadows, and the floor below takes them but casts none. Any
    // shadow draw must therefore be the cube's, and the only receiver is the floor.
    Add("caster", lit, {0, 0, 0})->receiveShadows = false;
    MeshRenderer* floor = Add("floor", lit, {0, -1, 0});
    floor->gameObject()->transform()->SetLocalScale({20, 0.1f, 20});
    floor->shadowCastingMode = ShadowCastingMode::Off;
    floor->enabled = false;
    EXPECT_EQ(Frame().shadowCasterDraws, 0) << "nothing in view takes shadows";
    floor->enabled = true;
    // At least one, not exactly one, since the cube may be drawn in more than one of the four
    // cascades.
    EXPECT_GE(Frame().shadowCasterDraws, 1) << "the floor under the caster does";
}
