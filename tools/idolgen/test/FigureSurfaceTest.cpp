// Every stand-in figure's body as one closed skin: the idols, the two
// performer bodies, the starter head and an infected. Drawn with their inside
// faces in a marker colour, at rest and in the moves the game plays (a
// stride, the vault, the infected's reach, press, withdrawal and recoil), no marker shows
// through anywhere (a gap, a crack or an open tube end would show it); and
// every vertex follows only bones next to each other in the rig.
// VESTREL_TEST_KEEP=1 keeps the pictures in the temp folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>

#include "engine/core/FileUtil.h"
#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "engine/core/Screen.h"
#include "engine/model/Model.h"
#include "engine/model/ModelExtras.h"
#include "engine/model/VrmAvatarLoader.h"
#include "engine/model/VrmInstance.h"
#include "engine/model/test/ModelTestSupport.h"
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
#include "tools/performergen/test/InfectedTake.h"

using namespace vestrel;
using namespace vestrel::idolgen;

namespace {
constexpr int W = 200, H = 320;

Transform* FindBone(Transform* t, const std::string& name) {
    if (t->gameObject()->name() == name) return t;
    for (int i = 0; i < t->childCount(); ++i)
        if (Transform* hit = FindBone(t->GetChild(i), name)) return hit;
    return nullptr;
}

void Turn(Transform* root, const char* bone, Vector3 euler) {
    if (Transform* t = FindBone(root, bone)) t->SetLocalRotation(Quaternion::Euler(euler.x, euler.y, euler.z));
}

// An idol's running step: arms down at the sides, the right thigh forward,
// its knee bent, the left leg pushing off behind, elbows bent, the chest turned.
void IdolMidStride(Transform* root) {
    Turn(root, "upperarm_l", {20, 0, 72});
    Turn(root, "upperarm_r", {-25, 0, -72});
    Turn(root, "lowerarm_l", {0, -75, 0});
    Turn(root, "lowerarm_r", {0, 80, 0});
    Turn(root, "thigh_r", {-45, 0, 0});
    Turn(root, "calf_r", {70, 0, 0});
    Turn(root, "thigh_l", {25, 0, 0});
    Turn(root, "calf_l", {40, 0, 0});
    Turn(root, "foot_l", {30, 0, 0});
    Turn(root, "spine_02", {8, 10, 0});
    Turn(root, "head", {-5, -10, 0});
    for (const char* f : {"index_01_l", "middle_01_l", "ring_01_l", "pinky_01_l"}) Turn(root, f, {0, 0, 40});
}

// A figure as loaded, and how to put it in each pose it is seen in.
struct Loaded {
    GameObject* root = nullptr;
    std::shared_ptr<Model> model;  // kept alive for its clips
};
using Pose = std::function<void(const Loaded&)>;

Pose Clip(const char* name, float at) {
    return [=](const Loaded& l) {
        if (auto clip = l.model->GetClip(name)) clip->SampleAnimation(l.root, clip->length() * at);
    };
}

// A frame of an infected's baked take, `at` through it.
Pose Take(const char* name, float at) {
    return [=](const Loaded& l) {
        for (auto* e : l.root->GetComponentsInChildren<ModelExtras>(true)) {
            if (!e->extras.contains("InfectedMotion")) continue;
            const Json& motion = e->extras["InfectedMotion"];
            std::vector<Transform*> bones;
            for (const auto& p : motion["bones"]) bones.push_back(e->gameObject()->transform()->Find(p.get<std::string>()));
            size_t frames = test::TakeFrames(motion[name]);
            test::ApplyTakeFrame(bones, motion[name], static_cast<size_t>(at * static_cast<float>(frames - 1) + 0.5f));
        }
    };
}

struct FigureCase {
    std::string name;
    std::function<Loaded()> load;
    std::vector<std::string> skin;  // the objects whose renderers make the body's skin
    float height;                   // metres the views frame, from `base` up
    float base;
    std::vector<std::pair<const char*, Pose>> poses;
    // Bones the motion keeps together though neither hangs from the other.
    std::vector<std::pair<std::string, std::string>> joined;
    // Materials of thin pieces laid on the skin (lids, lips, blush), drawn as
    // they are: their undersides face the skin, not the inside.
    std::vector<std::string> decals;
};

void PrintTo(const FigureCase& f, std::ostream* os) { *os << f.name; }

Loaded LoadModel(const std::string& path) {
    Loaded l;
    l.model = Model::Load(path);
    if (l.model) l.root = l.model->Instantiate();
    return l;
}

std::vector<FigureCase> Figures() {
    std::vector<FigureCase> out;
    for (const IdolSpec& spec : Idols()) {
        FigureCase f{spec.name, nullptr, {"Body"}, spec.height, 0, {}, {}, {}};
        f.load = [spec] {
            const char* assets = std::getenv("VESTREL_MODEL_ASSETS");
            auto bytes = assets ? FileUtil::ReadBytes(std::string(assets) + "/ExternalPerformers/WKVad_" + spec.name + ".glb") : std::nullopt;
            VrmInstance* vrm = bytes ? VrmAvatarLoader::Load(*bytes, spec.name, nullptr, nullptr) : nullptr;
            return Loaded{vrm ? vrm->Root() : nullptr, nullptr};
        };
        f.poses = {{"rest", [](const Loaded&) {}}, {"stride", [](const Loaded& l) { IdolMidStride(l.root->transform()); }}};
        out.push_back(f);
    }
    for (const char* body : {"Mina", "Harin"}) {
        const bool harin = std::string(body) == "Harin";
        FigureCase f{std::string("Performer") + body, [body] { return LoadModel(std::string("Performers/") + body); },
                 {"Body_01", harin ? "SkinnedMesh_65" : "SkinnedMesh_76", "SkinnedMesh_70", std::string(body) + "Face_01"}, 1.7f, 0, {}, {}, {}};
        // Right foot just after its strike; over the rail; a metre past it.
        f.poses = {{"rest", Clip("rest", 0)}, {"stride", Clip("stride", 0.12f)}, {"stride-late", Clip("stride", 0.62f)},
                   {"vault", Clip("rail", (67.0f - 64.6f) / (69.4f - 64.6f))}, {"landing", Clip("rail", (68.2f - 64.6f) / (69.4f - 64.6f))}};
        f.decals = {std::string(body) + "Lid", std::string(body) + "Lips", std::string(body) + "Blush"};
        f.joined = {{"Group_1", "Group_3"}, {"Group_1", "thigh_L_01"}, {"Group_1", "thigh_R_01"}, {"knee_L_01", "LeftBoot_01"},
                    {"knee_R_01", "RightBoot_01"}, {"torso_01", "CollarAnchor_01"}, {"CollarAnchor_01", "Group_4"}};
        out.push_back(f);
    }
    FigureCase head{"StarterHead", [] { return LoadModel("Performers/StarterJ/J"); }, {"JFace"}, 0.34f, -0.13f, {}, {}, {}};
    head.decals = {"JLid", "JLips", "JBlush"};
    head.poses = {{"rest", [](const Loaded&) {}}, {"nod", [](const Loaded& l) { Turn(l.root->transform(), "JCollar", {-25, 10, 0}); }}};
    out.push_back(head);
    for (const char* look : {"Alley-visitor", "Crossing-Coast"}) {
        FigureCase f{std::string("Infected") + look, [look] { return LoadModel(std::string("Encounters/") + look); }, {"Infected"}, 1.75f, 0, {}, {}, {}};
        f.name.erase(std::remove(f.name.begin(), f.name.end(), '-'), f.name.end());
        // The press at its two deepest stoops (about 42 degrees down): where a
        // belly bent over one joint would fold into the hips. The recoil's
        // sag, stooped with the arms still raised forward: where the flank
        // under the arm would be dragged up with it.
        f.poses = {{"rest", [](const Loaded&) {}}, {"approach", Take("approach", 0.3f)}, {"reach", Take("approach", 1)},
                   {"press", Take("press", 0.4f)}, {"press-late", Take("press", 0.75f)}, {"withdraw", Take("withdraw", 0.5f)},
                   {"recoil", Take("recoil", 0.4f)}, {"recoil-late", Take("recoil", 0.87f)}};
        out.push_back(f);
    }
    return out;
}

std::vector<SkinnedMeshRenderer*> SkinOf(const FigureCase& figure, GameObject* root) {
    std::vector<SkinnedMeshRenderer*> out;
    for (auto* r : root->GetComponentsInChildren<SkinnedMeshRenderer>(true))
        if (std::find(figure.skin.begin(), figure.skin.end(), r->gameObject()->name()) != figure.skin.end()) out.push_back(r);
    return out;
}

int MarkerPixels(const Image& img) {
    int n = 0;
    for (const Color32& c : img.pixels) n += c.r > 200 && c.g < 60 && c.b > 200;
    return n;
}

int DrawnPixels(const Image& img) {
    int n = 0;
    for (const Color32& c : img.pixels) n += c.r + c.g + c.b > 30;
    return n;
}

void Keep(const Image& img, const std::string& name) {
    if (!std::getenv("VESTREL_TEST_KEEP")) return;
    auto png = ImageCodec::EncodePng(img);
    auto file = std::filesystem::temp_directory_path() / name;
    FileUtil::WriteAtomically(file, std::string_view(reinterpret_cast<const char*>(png.data()), png.size()));
}

class FigureSurface : public test::ModelTest, public ::testing::WithParamInterface<FigureCase> {};

}  // namespace

TEST_P(FigureSurface, BodyIsClosedInEveryPose) {
    const FigureCase& figure = GetParam();
    HeadlessGlContext context(W, H);
    std::unique_ptr<RenderBackend> backend = context.ok() ? GlesBackend::Create() : nullptr;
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
    // The inside is pushed back by a centimetre (near plane 0.3 m: a depth
    // step of 0.01 x 0.3 / distance squared), so that where it meets the
    // outside at the outline the outside wins the tie: only a real hole,
    // with the far side of a limb behind it, shows the marker.
    float push = 0.003 * gl_FragCoord.w * gl_FragCoord.w;
    gl_FragDepth = gl_FrontFacing ? gl_FragCoord.z : min(gl_FragCoord.z + push, 1.0);
    fragColor = gl_FrontFacing ? vec4(vec3(shade), 1.0) : vec4(1.0, 0.0, 1.0, 1.0);
}
#endif
)");
    ASSERT_TRUE(shader);
    auto marker = std::make_shared<Material>(shader);
    marker->SetFloat("_Cull", 0);

    Loaded figureNow = figure.load();
    ASSERT_NE(figureNow.root, nullptr) << figure.name << " is written by the build";
    auto skin = SkinOf(figure, figureNow.root);
    ASSERT_EQ(skin.size(), figure.skin.size());
    for (auto* r : figureNow.root->GetComponentsInChildren<Renderer>(true))
        if (std::find(skin.begin(), skin.end(), r) == skin.end()) r->enabled = false;
    for (auto* r : skin) {
        std::vector<std::shared_ptr<Material>> slots = r->sharedMaterials();
        for (auto& slot : slots)
            if (!slot || std::find(figure.decals.begin(), figure.decals.end(), slot->name) == figure.decals.end()) slot = marker;
        r->SetSharedMaterials(slots);
    }

    GameObject* eye = GameObject::Create("Eye");
    auto* camera = eye->AddComponent<Camera>();
    camera->clearFlags = CameraClearFlags::SolidColor;
    camera->backgroundColor = Color::black;
    camera->fieldOfView = 30;
    camera->nearClipPlane = 0.3f;
    const float h = figure.height, y0 = figure.base;
    struct View {
        const char* name;
        Vector3 from;  // in heights, from the base
        float aim;
    };
    // Front, side, from behind and below (the inner thighs and the soles), and from above.
    const View views[] = {{"front", {0, 0.55f, 2.2f}, 0.5f},
                          {"side", {2.06f, 0.6f, 0.24f}, 0.5f},
                          {"below", {-0.73f, 0.03f, -1.7f}, 0.45f},
                          {"above", {0.85f, 0.97f, 1.09f}, 0.6f}};
    for (const auto& [pose, put] : figure.poses) {
        put(figureNow);
        for (const View& v : views) {
            eye->transform()->SetPosition(Vector3(0, y0, 0) + v.from * h);
            eye->transform()->LookAt({0, y0 + v.aim * h, 0});
            RenderSystem::RenderFrame();
            auto img = Graphics::backend()->ReadScreenPixels();
            ASSERT_TRUE(img);
            std::string label = figure.name + "-" + pose + "-" + v.name;
            Keep(*img, "vestrel-figure-surface-" + label + ".png");
            EXPECT_GT(DrawnPixels(*img), W * H / 40) << label;
            EXPECT_EQ(MarkerPixels(*img), 0) << label << ": the inside shows through";
        }
    }
    Graphics::SetBackend(nullptr);
}

// Two bones share a vertex only when one is the other's parent or the motion
// keeps them together, so a joint bends the skin of the two bones it joins
// and nothing further off.
TEST_P(FigureSurface, EverySkinVertexFollowsNeighbouringBones) {
    const FigureCase& figure = GetParam();
    Loaded l = figure.load();
    ASSERT_NE(l.root, nullptr);
    auto skin = SkinOf(figure, l.root);
    ASSERT_EQ(skin.size(), figure.skin.size());
    auto joined = [&](Transform* a, Transform* b) {
        if (a == b || a->parent() == b || b->parent() == a) return true;
        for (const auto& [x, y] : figure.joined)
            if ((a->gameObject()->name() == x && b->gameObject()->name() == y) || (a->gameObject()->name() == y && b->gameObject()->name() == x))
                return true;
        return false;
    };
    int apart = 0, blended = 0, all = 0;
    for (SkinnedMeshRenderer* body : skin) {
        const Mesh& m = *body->sharedMesh;
        all += m.vertexCount();
        for (const BoneWeight& w : m.boneWeights()) {
            std::vector<Transform*> held;
            const std::pair<int, float> k[] = {{w.boneIndex0, w.weight0}, {w.boneIndex1, w.weight1}, {w.boneIndex2, w.weight2}, {w.boneIndex3, w.weight3}};
            for (auto [b, wt] : k)
                if (wt > 0) held.push_back(body->bones.at(static_cast<size_t>(b)));
            blended += held.size() > 1;
            for (size_t a = 0; a < held.size(); ++a)
                for (size_t b = a + 1; b < held.size(); ++b) apart += !joined(held[a], held[b]);
        }
    }
    EXPECT_EQ(apart, 0);
    EXPECT_GT(blended, all / 10) << "joints bend over a band of shared vertices";
}

INSTANTIATE_TEST_SUITE_P(EveryFigure, FigureSurface, ::testing::ValuesIn(Figures()), [](const auto& info) { return info.param.name; });
