/*
 * Loads idol avatars through the engine's own loaders and checks that the resulting meshes, bones,
 * materials and textures have the names, counts and shapes expected of them. The parameterised
 * tests run once per entry of Idols(): the fixture reads that idol's .glb from the folder in
 * VESTREL_MODEL_ASSETS, indexes its renderers and transforms, and clears the scene afterwards. Two
 * plain tests at the end do their own loading and clearing. One builds the same idol as a 1.0 and
 * a 0.x file in a temporary folder and compares them posed; the other goes through the resource
 * path instead of raw bytes.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <set>

#include "engine/core/FileUtil.h"
#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "engine/model/Animator.h"
#include "engine/model/Model.h"
#include "engine/model/VrmAvatarLoader.h"
#include "engine/model/VrmInstance.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/render/Texture2D.h"
#include "tools/idolgen/Idols.h"

using namespace vestrel;
using namespace vestrel::idolgen;

namespace vestrel::idolgen {
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the idolgen namespace;
// a failing case then prints the idol's name instead of a byte dump.
void PrintTo(const IdolSpec& spec, std::ostream* os) { *os << spec.name; }
}  // namespace vestrel::idolgen

namespace {

// The cast to unsigned char is needed because std::tolower is undefined for negative values, which
// plain char can give for bytes above 127.
std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}
bool Has(const std::string& s, const char* part) { return s.find(part) != std::string::npos; }
// Searching backwards from position 0 can match only at index 0, so the rest of the string is not
// scanned.
bool Begins(const std::string& s, const char* part) { return s.rfind(part, 0) == 0; }

// The face lookup: exact, else ignoring case, else after a "prefix." (ignoring case).
int FindShape(const Mesh& m, std::initializer_list<const char*> names) {
    // Names are in order of preference: one name is tried exactly and then loosely before the next
    // is looked at, so a loose match of the first name beats an exact match of the second.
    for (const char* n : names) {
        if (int i = m.GetBlendShapeIndex(n); i >= 0) return i;
        for (int i = 0; i < m.blendShapeCount(); ++i) {
            std::string s = Lower(m.GetBlendShapeName(i)), c = Lower(n);
            // The dot is part of the suffix: "Face.Blink_L" matches "blink_L", but "noblink_l"
            // does not.
            if (s == c || (s.size() > c.size() && s.ends_with("." + c))) return i;
        }
    }
    return -1;
}

// Measures a triangle by its widest spread in x and by its longest edge seen from above. Height is
// left out, so a tall triangle hanging straight down is not torn. An edge of 0.05 in x and 0.05 in
// z passes the first limit but is torn by the second, as its length is about 0.071.
bool TornTriangle(Vector3 a, Vector3 b, Vector3 c) {
    float dx = std::max({std::fabs(a.x - b.x), std::fabs(b.x - c.x), std::fabs(c.x - a.x)});
    auto xz = [](Vector3 p, Vector3 q) { return std::hypot(p.x - q.x, p.z - q.z); };
    return dx > 0.052f || std::max({xz(a, b), xz(b, c), xz(c, a)}) > 0.068f;
}

// Matches torso and arm bones by lower-cased prefix, so "upperarm" also takes in the twist bones.
// "pelvis" must match whole.
bool PinBone(const std::string& name) {
    std::string n = Lower(name);
    for (const char* p : {"spine_", "clavicle", "upperarm", "lowerarm", "hand_", "breast"})
        if (Begins(n, p)) return true;
    return n == "pelvis";
}

// GoogleTest makes a new fixture object for each test, so the containers start empty and one
// test's changes to the avatar do not reach the next. The raw pointers are not deleted here and
// must not be used after TearDown has cleared the scene.
class IdolAssets : public ::testing::TestWithParam<IdolSpec> {
protected:
    void SetUp() override {
        // The fatal assertions in SetUp make GoogleTest skip the test body when loading fails,
        // which is why the tests use vrm and root without checking them.
        const char* assets = std::getenv("VESTREL_MODEL_ASSETS");
        ASSERT_NE(assets, nullptr) << "run through ctest";
        auto bytes = FileUtil::ReadBytes(std::string(assets) + "/ExternalPerformers/WKVad_" + GetParam().name + ".glb");
        ASSERT_TRUE(bytes) << GetParam().name;
        std::string error;
        vrm = VrmAvatarLoader::Load(*bytes, GetParam().name, nullptr, &error);
        ASSERT_NE(vrm, nullptr) << error;
        root = vrm->Root();
        // Keyed by object name: if two renderers shared a name, the later one would replace the
        // earlier.
        for (auto* r : root->GetComponentsInChildren<SkinnedMeshRenderer>(true)) renderers[r->gameObject()->name()] = r;
        Walk(root->transform());
    }
    void TearDown() override { Scene::Clear(); }
    void Walk(Transform* t) {
        // The parent is stored before its children, and the walk starts at the root, so the list
        // also holds the root and the renderers' own nodes, not just skeleton bones.
        bones.push_back(t);
        for (int i = 0; i < t->childCount(); ++i) Walk(t->GetChild(i));
    }
    // Compares names exactly, including case, and returns the first match in walk order, or null
    // if there is none.
    Transform* Bone(const std::string& name) const {
        for (Transform* t : bones)
            if (t->gameObject()->name() == name) return t;
        return nullptr;
    }
    // The rule receives the name already lower-cased, so its patterns must be written in lower
    // case.
    int Count(const std::function<bool(const std::string&)>& rule) const {
        return static_cast<int>(std::count_if(bones.begin(), bones.end(), [&](Transform* t) { return rule(Lower(t->gameObject()->name())); }));
    }
    // Uses find instead of operator[], which would insert a null entry for an unknown name and
    // cannot be called in a const method.
    SkinnedMeshRenderer* R(const std::string& name) const {
        auto it = renderers.find(name);
        return it == renderers.end() ? nullptr : it->second;
    }

    VrmInstance* vrm = nullptr;
    GameObject* root = nullptr;
    std::map<std::string, SkinnedMeshRenderer*> renderers;
    std::vector<Transform*> bones;
};

}  // namespace

TEST_P(IdolAssets, IsAHumanoidOfIdolSizeWithEveryRole) {
    ASSERT_NE(vrm->humanoid, nullptr);
    EXPECT_TRUE(vrm->humanoid->isHuman());
    for (int i = 0; i < HumanBoneCount; ++i)
        EXPECT_NE(vrm->humanoid->GetBoneTransform(static_cast<HumanBone>(i)), nullptr) << HumanBoneName(static_cast<HumanBone>(i));
    const Mesh& body = *R("Body")->sharedMesh;
    // The limits start reversed and far out of range, so the first vertex replaces both.
    float lo = 1e9f, hi = -1e9f;
    for (Vector3 v : body.vertices()) lo = std::min(lo, v.y), hi = std::max(hi, v.y);
    EXPECT_GT(hi - lo, 1.5f);
    EXPECT_LT(hi - lo, 1.8f);
    // The mesh may differ from the specified height by less than 3 cm or so: a height of 1.60
    // accepts about 1.57 to 1.63, on top of the general 1.5 to 1.8 range.
    EXPECT_NEAR(hi - lo, GetParam().height, 0.03f);
    size_t skinBones = R("Body")->bones.size();
    EXPECT_GE(skinBones, 100u);
    EXPECT_LE(skinBones, 150u);
    EXPECT_LE(skinBones, SkinnedMeshRenderer::MaxGpuBones);
    // Faces +z with its left hand on -x.
    EXPECT_LT(vrm->humanoid->GetBoneTransform(HumanBone::LeftHand)->position().x, -0.5f);
    EXPECT_GT(vrm->humanoid->GetBoneTransform(HumanBone::LeftEye)->position().z, 0.05f);
}

TEST_P(IdolAssets, CarriesTheNamedBonesTheAvatarLayerReads) {
    for (const char* twist : {"upperarm_twist_01_l", "upperarm_twist_02_l", "lowerarm_twist_01_l", "upperarm_twist_01_r",
                              "upperarm_twist_02_r", "lowerarm_twist_01_r", "thigh_l", "calf_l", "thigh_r", "calf_r", "pelvis", "head"})
        EXPECT_NE(Bone(twist), nullptr) << twist;
    // A name that meets several of these conditions still counts once. The Hair renderer's own
    // node is in the list too, but "hair" without an underscore does not match.
    int hair = Count([](const std::string& n) { return Begins(n, "hair_") || Has(n, "_hair_") || Has(n, "ponytail"); });
    EXPECT_GE(hair, 12);
    EXPECT_LE(hair, 24) << "the hair list holds 24";
    // Leaves out lower lids, named with "low" or "bot", so the two that remain are the upper ones.
    EXPECT_EQ(Count([](const std::string& n) { return Has(n, "eyelid") && !Has(n, "low") && !Has(n, "bot"); }), 2);
    int skirt = Count([](const std::string& n) { return Begins(n, "wk_skirt_"); });
    EXPECT_EQ(skirt, GetParam().skirt == SkirtKind::BodySkinned ? 0 : 16) << "the skirt list holds 20";
    EXPECT_EQ(Count([](const std::string& n) { return Begins(n, "wk_ribbon_") || Begins(n, "wk_tie_"); }), 4);
    EXPECT_EQ(Count([](const std::string& n) { return Has(n, "breast") && !Has(n, "anchor"); }), 2);
    float hips = Bone("pelvis")->position().y;
    for (const char* g : {"wk_glute_l", "wk_glute_r"}) {
        ASSERT_NE(Bone(g), nullptr);
        EXPECT_LT(std::fabs(Bone(g)->position().y - hips), 0.3f);
    }
}

TEST_P(IdolAssets, RenderersMaterialsAndFaceShapesAreNamedAsRead) {
    // Fatal on purpose: the lines below dereference these renderers directly.
    for (const char* name : {"Body", "Hair", "Skirt", "Top", "Lashes", "Brows", "Eye_Cornea"}) ASSERT_NE(R(name), nullptr) << name;
    EXPECT_GT(R("Hair")->bones.size(), 3u);
    const Mesh& body = *R("Body")->sharedMesh;
    // The last name is shared by both sides, so a single "blink" shape would satisfy the left and
    // the right check. The cheek shapes further down have no such shared fallback.
    EXPECT_GE(FindShape(body, {"eyeBlinkLeft", "blink_L", "blink"}), 0);
    EXPECT_GE(FindShape(body, {"eyeBlinkRight", "blink_R", "blink"}), 0);
    EXPECT_GE(FindShape(body, {"mouthSmileLeft", "smile_L", "smile"}), 0);
    EXPECT_GE(FindShape(body, {"mouthSmileRight", "smile_R", "smile"}), 0);
    EXPECT_GE(FindShape(body, {"cheekSquintLeft", "cheek_L"}), 0);
    EXPECT_GE(FindShape(body, {"cheekSquintRight", "cheek_R"}), 0);
    for (const char* e : {"happy", "blink", "blinkLeft", "blinkRight"}) EXPECT_TRUE(vrm->runtime.expressions.Has(e)) << e;
    // Indexing with at() throws on a missing slot; the size check below comes before the first use
    // of slot 1.
    auto mat = [&](const char* r, int slot = 0) { return R(r)->sharedMaterials().at(static_cast<size_t>(slot)); };
    ASSERT_EQ(R("Body")->sharedMaterials().size(), 2u);
    EXPECT_TRUE(Has(Lower(mat("Body", 0)->name), "skin"));
    EXPECT_TRUE(Has(Lower(mat("Body", 1)->name), "face"));
    bool bangs = false;
    for (const auto& m : R("Hair")->sharedMaterials()) bangs |= Has(Lower(m->name), "bang");
    EXPECT_TRUE(bangs);
    EXPECT_TRUE(mat("Lashes")->IsKeywordEnabled("_ALPHATEST_ON"));
    EXPECT_TRUE(mat("Eye_Cornea")->IsKeywordEnabled("_SURFACE_TYPE_TRANSPARENT"));
    // Goes through all renderers found by the fixture, including ones not in the name list above.
    for (const auto& [name, r] : renderers)
        for (const auto& m : r->sharedMaterials()) EXPECT_NE(m->GetTexture("_BaseMap"), nullptr) << m->name;
}

TEST_P(IdolAssets, HairHasOneTornTriangleAndOneVertexPinnedToTheSpine) {
    const SkinnedMeshRenderer* hair = R("Hair");
    const Mesh& m = *hair->sharedMesh;
    int torn = 0;
    for (int s = 0; s < m.subMeshCount(); ++s) {
        auto t = m.GetTriangles(s);
        // Three indices make one triangle, and the bound i + 2 drops an incomplete group at the
        // end. TornTriangle's bool adds 0 or 1 to the count.
        for (size_t i = 0; i + 2 < t.size(); i += 3)
            torn += TornTriangle(m.vertices()[static_cast<size_t>(t[i])], m.vertices()[static_cast<size_t>(t[i + 1])],
                                 m.vertices()[static_cast<size_t>(t[i + 2])]);
    }
    EXPECT_EQ(torn, 1);
    // Each material's triangles have their own copy of the vertices: count the ones drawn.
    std::set<int> drawn;
    // A set, because neighbouring triangles share vertices and each drawn vertex must be looked at
    // once.
    for (int s = 0; s < m.subMeshCount(); ++s)
        for (int i : m.GetTriangles(s)) drawn.insert(i);
    int pinned = 0;
    for (int v : drawn) {
        const BoneWeight& w = m.boneWeights()[static_cast<size_t>(v)];
        // Looks at the first two influences. The count goes up per influence, so one vertex
        // weighted to two such bones would give 2 and fail. The weight test matters because an
        // unused slot still holds some bone index.
        const std::pair<int, float> k[] = {{w.boneIndex0, w.weight0}, {w.boneIndex1, w.weight1}};
        for (auto [b, wt] : k)
            if (wt > 0 && PinBone(hair->bones[static_cast<size_t>(b)]->gameObject()->name())) ++pinned;
    }
    EXPECT_EQ(pinned, 1);
}

// The hair is a cap over the crown and down the back of the head, and none
// of it hangs in front of the eyes.
TEST_P(IdolAssets, HairCapsTheHeadAndLeavesTheEyesClear) {
    // The limits scale with the idol's height. At 1.60, the top must be above 1.605, some vertex
    // must lie behind z = -0.096 within 0.032 of y = 1.496, and no vertex may be in front of z =
    // 0.048 between y = 1.464 and 1.528 while within 0.064 of the middle.
    const float H = GetParam().height;
    const Mesh& m = *R("Hair")->sharedMesh;
    float top = -1e9f;
    bool back = false;
    int overEyes = 0;
    for (Vector3 v : m.vertices()) {
        top = std::max(top, v.y);
        back |= v.z < -0.06f * H && std::fabs(v.y - 0.935f * H) < 0.02f * H && std::fabs(v.x) < 0.01f * H;
        overEyes += std::fabs(v.x) < 0.04f * H && v.y > 0.915f * H && v.y < 0.955f * H && v.z > 0.03f * H;
    }
    EXPECT_GT(top, 1.003f * H) << "above the scalp";
    EXPECT_TRUE(back) << "the back of the head is covered";
    EXPECT_EQ(overEyes, 0);
}

// The looks that restyle these materials keep the base map and drop the
// colour factor: the idol's tones have to be in the maps, and the face map
// draws the eyes where the face's vertices sample it.
TEST_P(IdolAssets, BaseMapsCarryTheToneAndTheFaceDrawsItsEyes) {
    const IdolSpec& spec = GetParam();
    // The cast gives null both for a missing texture and for one that is not a Texture2D. A lambda
    // that returns a value cannot use ASSERT, so the callers repeat the null check fatally.
    auto map = [&](const char* renderer, int slot = 0) {
        auto t = std::dynamic_pointer_cast<Texture2D>(R(renderer)->sharedMaterials().at(static_cast<size_t>(slot))->GetTexture("_BaseMap"));
        EXPECT_NE(t, nullptr) << renderer;
        return t;
    };
    // Compares channel by channel and ignores alpha.
    auto near = [](Color a, Color b) { return std::fabs(a.r - b.r) < 0.08f && std::fabs(a.g - b.g) < 0.08f && std::fabs(a.b - b.b) < 0.08f; };
    const std::pair<const char*, Color> tones[] = {{"Hair", spec.hair}, {"Top", spec.top}, {"Skirt", spec.skirtColor}};
    for (const auto& [renderer, tone] : tones) {
        auto t = map(renderer);
        ASSERT_NE(t, nullptr);
        EXPECT_TRUE(near(t->GetPixel(1, 2), tone)) << renderer;
    }
    auto face = map("Body", 1);
    ASSERT_NE(face, nullptr);
    const Mesh& body = *R("Body")->sharedMesh;
    // sampleAt looks up UVs by vertex index, so the two arrays must run in parallel.
    ASSERT_EQ(body.uv().size(), body.vertices().size());
    const float H = spec.height;
    // The eyelids lie folded along the lash line while the eyes are open: the
    // face is what shows around them.
    std::vector<bool> lid(body.vertices().size(), false);
    int blink = FindShape(body, {"eyeBlinkLeft", "blink_L", "blink"});
    ASSERT_GE(blink, 0);
    for (int s : {blink, FindShape(body, {"eyeBlinkRight", "blink_R", "blink"})}) {
        // Marks a vertex as lid if either blink shape moves it at all; the flags from the first
        // shape are kept while the second is read.
        const auto& deltas = body.blendShapes().at(static_cast<size_t>(s)).frames.at(0).deltaVertices;
        for (size_t i = 0; i < deltas.size() && i < lid.size(); ++i) lid[i] = lid[i] || deltas[i].sqrMagnitude() > 0;
    }
    // The face picture where the front of the face shows it: the UV inside the
    // frontmost triangle under the point, seen straight from the front.
    auto sampleAt = [&](float x, float y) {
        float nearest = -1e9f;
        Vector2 uv;
        for (int sub = 0; sub < body.subMeshCount(); ++sub) {
            auto t = body.GetTriangles(sub);
            for (size_t i = 0; i + 2 < t.size(); i += 3) {
                size_t a = static_cast<size_t>(t[i]), b = static_cast<size_t>(t[i + 1]), c = static_cast<size_t>(t[i + 2]);
                if (lid[a] || lid[b] || lid[c]) continue;
                Vector3 pa = body.vertices()[a], pb = body.vertices()[b], pc = body.vertices()[c];
                // Twice the signed area of the triangle as seen from the front. Near zero it is
                // edge-on, and dividing by it would be meaningless; the sign cancels in the
                // divisions below, so both windings work.
                float det = (pb.x - pa.x) * (pc.y - pa.y) - (pc.x - pa.x) * (pb.y - pa.y);
                if (std::fabs(det) < 1e-12f) continue;
                // u and v are the weights of corners b and c, and a gets the rest. With a = (0,0),
                // b = (2,0), c = (0,2) and the point (0.5,1), det is 4, u is 0.25 and v is 0.5;
                // the sum 0.75 is not above 1, so the point is inside.
                float u = ((x - pa.x) * (pc.y - pa.y) - (pc.x - pa.x) * (y - pa.y)) / det;
                float v = ((pb.x - pa.x) * (y - pa.y) - (x - pa.x) * (pb.y - pa.y)) / det;
                if (u < 0 || v < 0 || u + v > 1) continue;
                float z = pa.z + (pb.z - pa.z) * u + (pc.z - pa.z) * v;
                // Drops surfaces too far back to be the front of the face, and those behind the
                // best hit so far, so the result does not depend on triangle order unless depths
                // tie.
                if (z < 0.03f * H || z < nearest) continue;
                nearest = z;
                uv = body.uv()[a] + (body.uv()[b] - body.uv()[a]) * u + (body.uv()[c] - body.uv()[a]) * v;
            }
        }
        return face->GetPixelBilinear(uv.x, uv.y);
    };
    auto light = [](Color c) { return 0.3f * c.r + 0.59f * c.g + 0.11f * c.b; };
    EXPECT_TRUE(near(sampleAt(0, 0.935f * H), spec.skin)) << "between the eyes";
    // Both eyes are sampled, at 0.019 of the height to either side: about 0.03 for an idol of
    // 1.60.
    for (float side : {-1.0f, 1.0f}) {
        float x = side * 0.019f * H;
        EXPECT_LT(light(sampleAt(x, 0.935f * H)), 0.5f * light(spec.skin)) << side;
        // The lash line is drawn over the eye, not under it.
        EXPECT_LT(light(sampleAt(x, 0.95f * H)), light(sampleAt(x, 0.92f * H)) - 0.2f) << side;
    }
}

TEST_P(IdolAssets, SkirtShowsWhatItsRepairDistinguishes) {
    const SkinnedMeshRenderer* skirt = R("Skirt");
    const Mesh& m = *skirt->sharedMesh;
    // Names a vertex's panel by its first bone influence; the other influences are not considered.
    auto panel = [&](size_t v) { return skirt->bones[static_cast<size_t>(m.boneWeights()[v].boneIndex0)]->gameObject()->name(); };
    int coincident = 0, slit = 0;
    for (size_t a = 0; a < m.vertices().size(); ++a)
        for (size_t b = a + 1; b < m.vertices().size(); ++b) {
            // Visits each unordered pair once. Coincident vertices are taken out first, so they
            // never count as a slit: a pair 1 cm apart on two different panels does, while the
            // same pair on one panel does not.
            float d = Vector3::Distance(m.vertices()[a], m.vertices()[b]);
            if (d < 1e-5f) ++coincident;
            else if (d <= 0.02f && panel(a) != panel(b) && Begins(panel(a), "wk_skirt_")) ++slit;
        }
    // The skirt's highest point and the blouse's lowest, compared below for the body-skinned kind.
    float top = -1e9f;
    for (Vector3 v : m.vertices()) top = std::max(top, v.y);
    const Mesh& blouse = *R("Top")->sharedMesh;
    float hem = 1e9f;
    for (Vector3 v : blouse.vertices()) hem = std::min(hem, v.y);
    switch (GetParam().skirt) {
        case SkirtKind::SpringsWithSlit:
            EXPECT_GT(slit, 0) << "lips of a slit on different panels";
            EXPECT_GT(coincident, 0) << "a split seam above it";
            break;
        case SkirtKind::Springs:
            EXPECT_EQ(slit, 0);
            break;
        case SkirtKind::BodySkinned:
            EXPECT_LT(hem, top) << "the blouse overlaps the waistband: a waist seam";
            for (Transform* b : skirt->bones) EXPECT_FALSE(Begins(b->gameObject()->name(), "wk_skirt_"));
            break;
        case SkirtKind::Tiered: {
            // Two layers share columns and rows: pairs one above the other, 2.5 cm apart radially.
            int stacked = 0;
            for (size_t a = 0; a < m.vertices().size(); ++a)
                for (size_t b = a + 1; b < m.vertices().size(); ++b) {
                    Vector3 p = m.vertices()[a], q = m.vertices()[b];
                    float rp = std::hypot(p.x, p.z), rq = std::hypot(q.x, q.z);
                    // Same height and same angle about the vertical axis, but different distance
                    // from it. Points at radius 0.200 and 0.225 differ by 0.025 and count;
                    // duplicated seam vertices have equal radii and do not.
                    if (std::fabs(p.y - q.y) < 1e-4f && std::fabs(std::atan2(p.x, p.z) - std::atan2(q.x, q.z)) < 1e-3f &&
                        std::fabs(rp - rq) > 0.012f)
                        ++stacked;
                }
            EXPECT_GT(stacked, 100);
            break;
        }
    }
}

// The idol's name becomes part of the test name, so names must be unique and made of characters
// GoogleTest accepts there.
INSTANTIATE_TEST_SUITE_P(EveryIdol, IdolAssets, ::testing::ValuesIn(Idols()),
                         [](const auto& info) { return info.param.name; });

// The 0.x file of an idol faces -z and is turned on loading: posed alike, it
// bends its meshes exactly as the 1.0 file does.
TEST(IdolFiles, ZeroPointFileStandsAndBendsLikeTheOnePointFile) {
    const IdolSpec& spec = Idols()[0];
    auto dir = std::filesystem::temp_directory_path() / "idolgen_test";
    std::vector<VrmInstance*> loaded;
    // The order matters below: loaded[0] is the 1.0 file and loaded[1] the 0.x one.
    for (int major : {1, 0}) {
        auto file = dir / ("idol" + std::to_string(major) + ".glb");
        ASSERT_TRUE(BuildIdol(spec, major).WriteGlb(file));
        auto bytes = FileUtil::ReadBytes(file);
        ASSERT_TRUE(bytes);
        std::string error;
        VrmInstance* v = VrmAvatarLoader::Load(*bytes, spec.name, nullptr, &error);
        ASSERT_NE(v, nullptr) << error;
        EXPECT_EQ(v->sourceMajorVersion, major);
        for (HumanBone b : {HumanBone::LeftUpperArm, HumanBone::RightLowerLeg, HumanBone::Head, HumanBone::Spine}) {
            Transform* t = v->humanoid->GetBoneTransform(b);
            // The turn is applied in each bone's local space and about all three axes, so a bone
            // whose axes differed between the two files would bend differently and show up in the
            // baked vertices.
            t->SetLocalRotation(t->localRotation() * Quaternion::Euler(12, -20, 35));
        }
        loaded.push_back(v);
    }
    // The loader was given bytes already read into memory, so the files can go before the
    // comparison.
    std::filesystem::remove_all(dir);
    for (const char* renderer : {"Body", "Skirt", "Hair"}) {
        Mesh a, b;
        auto* ra = loaded[0]->Root()->transform()->Find(renderer)->gameObject()->GetComponent<SkinnedMeshRenderer>();
        auto* rb = loaded[1]->Root()->transform()->Find(renderer)->gameObject()->GetComponent<SkinnedMeshRenderer>();
        // The same shape is set on both sides, so the comparison covers blend shape offsets as
        // well as skinning.
        ra->SetBlendShapeWeight(0, 100);
        rb->SetBlendShapeWeight(0, 100);
        ra->BakeMesh(a);
        rb->BakeMesh(b);
        // Vertices are compared by index, so the counts must agree before the loop, and both files
        // must store them in the same order.
        ASSERT_EQ(a.vertexCount(), b.vertexCount()) << renderer;
        float worst = 0;
        for (int i = 0; i < a.vertexCount(); ++i)
            worst = std::max(worst, Vector3::Distance(a.vertices()[static_cast<size_t>(i)], b.vertices()[static_cast<size_t>(i)]));
        EXPECT_LT(worst, 1e-4f) << renderer;
    }
    for (int i = 0; i < HumanBoneCount; ++i) {
        Vector3 pa = loaded[0]->humanoid->GetBoneTransform(static_cast<HumanBone>(i))->position();
        Vector3 pb = loaded[1]->humanoid->GetBoneTransform(static_cast<HumanBone>(i))->position();
        EXPECT_LT(Vector3::Distance(pa, pb), 1e-5f) << HumanBoneName(static_cast<HumanBone>(i));
    }
    Scene::Clear();
}

// The runner avatar mounts idols by asset path: the plain model loader gives
// the instance its humanoid description too.
TEST(IdolFiles, LoadedByPathTheyComeWithTheirHumanoid) {
    const char* assets = std::getenv("VESTREL_MODEL_ASSETS");
    ASSERT_NE(assets, nullptr);
    // From here the model is found by a path relative to this root and without the .glb ending,
    // unlike in the fixture, which opens the full file name.
    Resources::SetRoots({assets});
    for (const IdolSpec& spec : Idols()) {
        auto model = Model::Load("ExternalPerformers/WKVad_" + spec.name);
        ASSERT_TRUE(model) << spec.name;
        GameObject* go = model->Instantiate();
        auto* anim = go->GetComponentInChildren<Animator>(true);
        ASSERT_NE(anim, nullptr) << spec.name;
        EXPECT_TRUE(anim->isHuman()) << spec.name;
        // Ties the humanoid role to the bone name that the fixture tests look up directly.
        EXPECT_EQ(anim->GetBoneTransform(HumanBone::Hips)->gameObject()->name(), "pelvis");
    }
    // This test is outside the fixture, so it has to drop the cached models and the instances
    // gathered over the loop itself.
    Model::ClearCache();
    Scene::Clear();
}
