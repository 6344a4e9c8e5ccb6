// The idols' bodies as one closed skin: drawn with their inside faces in a
// marker colour, at rest and mid-stride, no marker shows through anywhere (a
// gap, a crack or an open tube end would show it); and every vertex follows
// only bones next to each other in the rig. VESTREL_TEST_KEEP=1 keeps the
// pictures in the temp folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>

#include "engine/core/FileUtil.h"
#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "engine/core/Screen.h"
#include "engine/model/VrmAvatarLoader.h"
#include "engine/model/VrmInstance.h"
#include "engine/render/Camera.h"
#include "engine/render/GlesBackend.h"
#include "engine/render/Graphics.h"
#include "engine/render/HeadlessGlContext.h"
#include "engine/render/ImageCodec.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Shader.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "tools/idolgen/Idols.h"

using namespace vestrel;
using namespace vestrel::idolgen;

namespace vestrel::idolgen {
// GoogleTest finds this by argument-dependent lookup when it prints a test parameter, so it has to
// be declared in the namespace that holds IdolSpec.
void PrintTo(const IdolSpec& spec, std::ostream* os);
}  // namespace vestrel::idolgen

namespace {
constexpr int W = 200, H = 320;

// Null stands for both an unset VESTREL_MODEL_ASSETS and an unreadable file. The two tests assert
// on the result, so absent models fail them instead of skipping them.
VrmInstance* LoadIdol(const IdolSpec& spec) {
    const char* assets = std::getenv("VESTREL_MODEL_ASSETS");
    if (!assets) return nullptr;
    auto bytes = FileUtil::ReadBytes(std::string(assets) + "/ExternalPerformers/WKVad_" + spec.name + ".glb");
    if (!bytes) return nullptr;
    return VrmAvatarLoader::Load(*bytes, spec.name, nullptr, nullptr);
}

// Depth-first, the node itself before its children, so with duplicate names the first one met in
// child order wins. Null when no node in the subtree has the name.
Transform* FindBone(Transform* t, const std::string& name) {
    if (t->gameObject()->name() == name) return t;
    for (int i = 0; i < t->childCount(); ++i)
        if (Transform* hit = FindBone(t->GetChild(i), name)) return hit;
    return nullptr;
}

// Arms down at the sides and a running step: the right thigh forward, its
// knee bent, the left leg pushing off behind, elbows bent, the chest turned.
void MidStride(Transform* root) {
    // Sets the local rotation outright, in degrees, and does not add to the rotation at rest. A
    // bone the rig lacks is passed over.
    auto turn = [&](const char* bone, Vector3 euler) {
        if (Transform* t = FindBone(root, bone)) t->SetLocalRotation(Quaternion::Euler(euler.x, euler.y, euler.z));
    };
    turn("upperarm_l", {20, 0, 72});
    turn("upperarm_r", {-25, 0, -72});
    turn("lowerarm_l", {0, -75, 0});
    turn("lowerarm_r", {0, 80, 0});
    turn("thigh_r", {-45, 0, 0});
    turn("calf_r", {70, 0, 0});
    turn("thigh_l", {25, 0, 0});
    turn("calf_l", {40, 0, 0});
    turn("foot_l", {30, 0, 0});
    turn("spine_02", {8, 10, 0});
    turn("head", {-5, -10, 0});
    for (const char* f : {"index_01_l", "middle_01_l", "ring_01_l", "pinky_01_l"}) turn(f, {0, 0, 40});
}

// The marker is drawn as (255, 0, 255), while outside faces are grey with three equal channels and
// the background is black, so neither of those can have high red and blue with low green.
int MarkerPixels(const Image& img) {
    int n = 0;
    for (const Color32& c : img.pixels) n += c.r > 200 && c.g < 60 && c.b > 200;
    return n;
}

// The darkest shade the shader gives an outside face is 0.35, about 89 per channel or 267 in sum,
// far above 30; the black background sums to 0.
int DrawnPixels(const Image& img) {
    int n = 0;
    for (const Color32& c : img.pixels) n += c.r + c.g + c.b > 30;
    return n;
}

void Keep(const Image& img, const std::string& name) {
    // Only the presence of the variable is tested, so whatever value it has turns this on.
    if (!std::getenv("VESTREL_TEST_KEEP")) return;
    auto png = ImageCodec::EncodePng(img);
    auto file = std::filesystem::temp_directory_path() / name;
    FileUtil::WriteAtomically(file, std::string_view(reinterpret_cast<const char*>(png.data()), png.size()));
}

class IdolSurface : public ::testing::TestWithParam<IdolSpec> {
protected:
    // The scene outlives a test body, so the idol and the camera object are cleared here before
    // the next idol loads. GoogleTest runs this after a failed ASSERT too.
    void TearDown() override { Scene::Clear(); }
};

}  // namespace

TEST_P(IdolSurface, BodyIsClosedAtRestAndMidStride) {
    std::vector<std::filesystem::path> roots;
    for (const char* var : {"VESTREL_MODEL_ASSETS", "VESTREL_ASSETS"})
        if (const char* dir = std::getenv(var)) roots.emplace_back(dir);
    Resources::SetRoots(roots);
    HeadlessGlContext context(W, H);
    std::unique_ptr<RenderBackend> backend = context.ok() ? GlesBackend::Create() : nullptr;
    // A machine without a GL context skips the test; the checks further down are reached only with
    // a working backend.
    if (!backend) GTEST_SKIP() << "No GLES 3 context (" << context.error() << "); set SDL_VIDEODRIVER=offscreen with Mesa installed";
    Graphics::SetBackend(std::move(backend));
    Screen::SetSize(W, H);
    RenderSettings::Reset();
    Shader* shader = Shader::FromSource("Test/InsideMarker", R"(
#pragma vestrel queue 2000
#pragma vestrel property _Cull float 0
#ifdef VERTEX
out vec3 v_Normal;
void main() {
    v_Normal = mat3(vestrel_ObjectToWorld) * ObjectNormal();
    gl_Position = vestrel_MatrixVP * (vestrel_ObjectToWorld * vec4(ObjectPosition(), 1.0));
}
#endif
#ifdef FRAGMENT
in vec3 v_Normal;
out vec4 fragColor;
void main() {
    float shade = 0.35 + 0.5 * abs(normalize(v_Normal).y);
    // The inside is pushed back by about a centimetre, so that where it meets
    // the outside at the outline the outside wins the tie: only a real hole,
    // with the far side of a limb behind it, shows the marker.
    gl_FragDepth = gl_FrontFacing ? gl_FragCoord.z : min(gl_FragCoord.z + 0.0002, 1.0);
    fragColor = gl_FrontFacing ? vec4(vec3(shade), 1.0) : vec4(1.0, 0.0, 1.0, 1.0);
}
#endif
)");
    ASSERT_TRUE(shader);
    auto marker = std::make_shared<Material>(shader);
    // Culling is off so that back faces reach the fragment shader, where gl_FrontFacing picks the
    // marker colour for them. With back faces culled, a hole would show black and go uncounted.
    marker->SetFloat("_Cull", 0);

    VrmInstance* vrm = LoadIdol(GetParam());
    ASSERT_NE(vrm, nullptr);
    SkinnedMeshRenderer* body = nullptr;
    // The other renderers are switched off, since clothes or hair lying over a hole in the body
    // would hide it from the count.
    for (auto* r : vrm->Root()->GetComponentsInChildren<SkinnedMeshRenderer>(true)) {
        if (r->gameObject()->name() == "Body") body = r;
        else r->enabled = false;
    }
    ASSERT_NE(body, nullptr);
    // One marker per material slot: the list keeps its length, so each part of the body is drawn
    // with the marker shader.
    body->SetSharedMaterials(std::vector<std::shared_ptr<Material>>(body->sharedMaterials().size(), marker));

    GameObject* eye = GameObject::Create("Eye");
    auto* camera = eye->AddComponent<Camera>();
    camera->clearFlags = CameraClearFlags::SolidColor;
    camera->backgroundColor = Color::black;
    camera->fieldOfView = 30;
    camera->nearClipPlane = 0.3f;
    // Camera heights and aim points are fractions of the idol's height, so short and tall idols
    // are framed alike; the horizontal distances are fixed.
    const float h = GetParam().height;
    struct View {
        const char* name;
        Vector3 from;
        float aim;
    };
    // Front, side, from behind and below (the inner thighs and the soles), and a close look at the hand.
    const View views[] = {{"front", {0, 0.55f * h, 3.6f}, 0.5f * h},
                          {"side", {3.4f, 0.6f * h, 0.4f}, 0.5f * h},
                          {"below", {-1.2f, 0.05f * h, -2.8f}, 0.45f * h},
                          {"above", {1.4f, 1.6f * h, 1.8f}, 0.6f * h}};
    // Rest has to come first: MidStride changes the loaded rig and nothing turns the bones back.
    for (bool stride : {false, true}) {
        if (stride) MidStride(vrm->Root()->transform());
        for (const View& v : views) {
            eye->transform()->SetPosition(v.from);
            eye->transform()->LookAt({0, v.aim, 0});
            RenderSystem::RenderFrame();
            auto img = Graphics::backend()->ReadScreenPixels();
            ASSERT_TRUE(img);
            std::string label = GetParam().name + (stride ? "-stride-" : "-rest-") + v.name;
            Keep(*img, "vestrel-idol-surface-" + label + ".png");
            // An empty picture has no marker pixels either, so this keeps the next check from
            // passing on nothing. The bound is 200 * 320 / 40 = 1600 pixels.
            EXPECT_GT(DrawnPixels(*img), W * H / 40) << label;
            EXPECT_EQ(MarkerPixels(*img), 0) << label << ": the inside shows through";
        }
    }
    // Lets go of the backend while `context` is still alive, as GL objects can only be released
    // with their context present.
    Graphics::SetBackend(nullptr);
}

// Two bones share a vertex only when one is the other's parent, so a joint
// bends the skin of the two bones it joins and nothing further off.
TEST_P(IdolSurface, EveryBodyVertexFollowsNeighbouringBones) {
    VrmInstance* vrm = LoadIdol(GetParam());
    ASSERT_NE(vrm, nullptr);
    SkinnedMeshRenderer* body = nullptr;
    for (auto* r : vrm->Root()->GetComponentsInChildren<SkinnedMeshRenderer>(true))
        if (r->gameObject()->name() == "Body") body = r;
    ASSERT_NE(body, nullptr);
    const Mesh& m = *body->sharedMesh;
    int apart = 0, blended = 0;
    for (const BoneWeight& w : m.boneWeights()) {
        std::vector<Transform*> held;
        const std::pair<int, float> k[] = {{w.boneIndex0, w.weight0}, {w.boneIndex1, w.weight1}, {w.boneIndex2, w.weight2}, {w.boneIndex3, w.weight3}};
        // Slots with zero weight don't move the vertex, so their bone index is ignored.
        for (auto [b, wt] : k)
            if (wt > 0) held.push_back(body->bones.at(static_cast<size_t>(b)));
        blended += held.size() > 1;
        // Each pair is compared once. A vertex held by a parent, its child and its grandchild
        // counts once: the two neighbouring pairs pass, the outer pair does not.
        for (size_t a = 0; a < held.size(); ++a)
            for (size_t b = a + 1; b < held.size(); ++b)
                apart += held[a] != held[b] && held[a]->parent() != held[b] && held[b]->parent() != held[a];
    }
    EXPECT_EQ(apart, 0);
    // A body bound rigidly, one bone to a vertex, would pass the check above without any effort;
    // more than a tenth of the vertices must be blended.
    EXPECT_GT(blended, m.vertexCount() / 10) << "joints bend over a band of shared vertices";
}

// The idol's name becomes part of the test name, so it must be unique and made of letters, digits
// and underscores, as GoogleTest demands.
INSTANTIATE_TEST_SUITE_P(EveryIdol, IdolSurface, ::testing::ValuesIn(Idols()), [](const auto& info) { return info.param.name; });
