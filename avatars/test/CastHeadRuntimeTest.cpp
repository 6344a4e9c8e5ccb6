// The casting-head reader over small archives written in the test, the
// hostile archives the generator writes, and the stand-in runners' heads.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "avatars/CastHeadRuntime.h"
#include "engine/core/FileUtil.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/model/Model.h"
#include "engine/net/Base64.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/render/Texture2D.h"
#include "avatars/test/CastHeadFixtures.h"

using namespace vestrel;
using namespace vestrel::casthead_fixtures;
namespace fs = std::filesystem;

namespace {

using Kind = CastHeadError::Kind;

// A part exactly as the file holds it: right-handed floats, raw indices.
Json RawPart(const std::string& name, std::vector<float> pos, std::vector<int> tri, const std::string& kind = "skin") {
    // Whole-number division ignores leftover floats: ten floats give three vertices, so nine
    // normal and six uv values, while pos still carries all ten.
    std::size_t vc = pos.size() / 3;
    std::vector<float> normal(vc * 3, 0.f), uv(vc * 2, 0.5f);
    // Sets z of each normal to 1. The mirrored x stays zero, so the normals come out unchanged.
    for (std::size_t i = 0; i < vc; ++i) normal[3 * i + 2] = 1;
    return Json{{"name", name},
                {"pos", EncodeFloats(pos)},
                {"normal", EncodeFloats(normal)},
                {"tri", EncodeInts(tri)},
                {"uv", EncodeFloats(uv)},
                {"material", {{"kind", kind}}}};
}

// The first vertex has three different non-zero coordinates, so a flipped or swapped axis shows at
// once.
Json Triangle(const std::string& name = "chip", const std::string& kind = "skin") {
    return RawPart(name, {1, 2, 3, 0, 1, 0, 0, 0, 1}, {0, 1, 2}, kind);
}

// Keeps the order of the parts, which lets a test damage parts[1] knowing that parts[0] comes
// before it.
Json Head(std::vector<Json> parts, const std::string& code = "T") {
    Json a = Archive(code);
    for (Json& p : parts) a["parts"].push_back(std::move(p));
    return a;
}

// Encodes raw bytes, for buffers whose length is meant to be wrong and for fake pictures.
std::string B64(std::vector<std::uint8_t> bytes) { return Base64::Encode(bytes); }

// Gives each test an empty scene with one head bone and a scratch folder. Tests write an archive
// with Write and load it under the bone with Load, or hand the path to ExpectRefused.
class CastHeadTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::vector<fs::path> roots;
        // An unset variable adds no root, and the tests that need generated files skip themselves.
        for (const char* var : {"VESTREL_MODEL_ASSETS", "VESTREL_ASSETS"})
            if (const char* dir = std::getenv(var)) roots.emplace_back(dir);
        Resources::SetRoots(roots);
        // Clears what an earlier test left behind before the mount is created.
        Scene::Clear();
        dir = fs::temp_directory_path() / ("vestrel-casthead-" + std::to_string(::getpid()));
        // Process ids are reused, so a folder left by an interrupted run may still be there.
        fs::remove_all(dir);
        fs::create_directories(dir);
        mount = GameObject::Create("Head bone");
        // Raising the bone makes local and world placement differ: a head put at the world origin
        // would have the local position (0, -1.5, 0) and not zero.
        mount->transform()->SetPosition(Vector3(0, 1.5f, 0));
    }
    void TearDown() override {
        Scene::Clear();
        // Drops cached models before the roots go, so a later test cannot be handed a model found
        // through this test's folders.
        Model::ClearCache();
        Resources::SetRoots({});
        fs::remove_all(dir);
    }
    // With the default name each call overwrites the previous archive. A test that wants two files
    // side by side passes a name.
    fs::path Write(const Json& archive, const std::string& file = "head.casthead") {
        fs::path p = dir / file;
        EXPECT_TRUE(WriteArchive(p, archive));
        return p;
    }
    GameObject* Load(const Json& archive) { return CastHeadRuntime::LoadFromFile(Write(archive), mount->transform()); }
    // The path is relative to the head root, so groom parts need their parent in it, as in
    // "Groom/soft".
    Material& MaterialOf(GameObject* root, const std::string& path) {
        Transform* t = root->transform()->Find(path);
        EXPECT_NE(t, nullptr) << path;
        return *t->gameObject()->GetComponent<Renderer>()->sharedMaterial();
    }
    // Whatever was thrown, the scene holds nothing of the refused head.
    void ExpectRefused(const fs::path& file, Kind kind, const std::string& says) {
        // Both counts are taken before loading because a half-built head could be left in two
        // places: under the bone, or loose at the scene root if it was not yet attached.
        int before = mount->transform()->childCount();
        std::size_t roots = Scene::roots().size();
        try {
            CastHeadRuntime::LoadFromFile(file, mount->transform());
            ADD_FAILURE() << "accepted " << file << " (" << says << ")";
        } catch (const CastHeadError& e) {
            // The enum is cast to int so that a mismatch prints readable numbers.
            EXPECT_EQ(static_cast<int>(e.kind()), static_cast<int>(kind)) << says << ": " << e.what();
            EXPECT_NE(std::string(e.what()).find(says), std::string::npos) << e.what();
        }
        EXPECT_EQ(mount->transform()->childCount(), before) << says;
        EXPECT_EQ(Scene::roots().size(), roots) << says;
    }

    fs::path dir;
    GameObject* mount = nullptr;
};

TEST_F(CastHeadTest, MirrorsXAndTurnsTheWindingSoFacesStayFront) {
    GameObject* root = Load(Head({Triangle()}));
    auto mesh = root->transform()->Find("chip")->gameObject()->GetComponent<MeshFilter>()->sharedMesh;
    EXPECT_EQ(mesh->vertices()[0], Vector3(-1, 2, 3));
    EXPECT_EQ(mesh->normals()[0], Vector3(-0.f, 0, 1));
    // Mirroring one axis reverses the turning direction of a triangle. Listing 0, 1, 2 as 2, 1, 0
    // turns it back; without that, back-face culling would hide the front.
    EXPECT_EQ(mesh->GetTriangles(), (std::vector<int>{2, 1, 0}));
    EXPECT_EQ(mesh->indexFormat(), IndexFormat::UInt16);
    // Under the head bone with local placement, "Groom" first.
    EXPECT_EQ(root->name(), "OtaHead T");
    EXPECT_EQ(root->transform()->parent(), mount->transform());
    EXPECT_EQ(root->transform()->localPosition(), Vector3::zero);
    // Groom is there even though this head has no groom part, so the first part is child 1.
    EXPECT_EQ(root->transform()->GetChild(0)->gameObject()->name(), "Groom");
    EXPECT_EQ(root->transform()->GetChild(1)->gameObject()->name(), "chip");
}

TEST_F(CastHeadTest, RendererFollowsShapesAndAnchors) {
    // Ten floats are three vertices and one value over. The anchor has one entry per vertex, three
    // here.
    Json ten = RawPart("ten", {0, 0, 0, 1, 0, 0, 0, 1, 0, 9}, {0, 1, 2});
    ten["anchor"] = EncodeFloats({0.25f, -3, 7});
    Json shaped = Triangle("shaped");
    // The shape moves the first vertex by +1 in x. Offsets are mirrored like positions, so -1 is
    // expected below.
    shaped["shapes"] = Json::array({{{"name", "smile"}, {"delta", EncodeFloats({1, 0, 0, 0, 0, 0, 0, 0, 0})}, {"normal", ""}}});
    Json groom = Triangle("strands", "groom");
    GameObject* root = Load(Head({Triangle("plain"), ten, shaped, groom}));

    // A part with neither shapes nor anchor gets the plain renderer; either one of them calls for
    // the skinned renderer.
    EXPECT_NE(root->transform()->Find("plain")->gameObject()->GetComponent<MeshRenderer>(), nullptr);
    auto* anchored = root->transform()->Find("ten")->gameObject()->GetComponent<SkinnedMeshRenderer>();
    ASSERT_NE(anchored, nullptr);
    EXPECT_EQ(anchored->sharedMesh->vertexCount(), 3);  // the tenth float is dropped
    EXPECT_EQ(anchored->bones.size(), 2u);
    EXPECT_EQ(anchored->rootBone, root->transform());
    EXPECT_TRUE(anchored->updateWhenOffscreen);
    // Anchor weights are clamped into 0..1.
    const auto& w = anchored->sharedMesh->boneWeights();
    // The anchor value is the weight of the second bone and the first bone takes the rest. So 0.25
    // stays 0.25, -3 becomes 0 and leaves weight0 at 1, and 7 becomes 1.
    EXPECT_FLOAT_EQ(w[0].weight1, 0.25f);
    EXPECT_FLOAT_EQ(w[1].weight0, 1.f);
    EXPECT_FLOAT_EQ(w[2].weight1, 1.f);
    // Skinning needs one bind pose for each of the two bones.
    EXPECT_EQ(anchored->sharedMesh->bindposes().size(), 2u);

    auto* smiling = root->transform()->Find("shaped")->gameObject()->GetComponent<SkinnedMeshRenderer>();
    ASSERT_NE(smiling, nullptr);
    // Shapes alone make the renderer skinned without giving it bones.
    EXPECT_TRUE(smiling->bones.empty());
    ASSERT_EQ(smiling->sharedMesh->GetBlendShapeIndex("smile"), 0);
    EXPECT_EQ(smiling->sharedMesh->blendShapes()[0].frames[0].deltaVertices[0], Vector3(-1, 0, 0));
    // The groom kind decides the parent: such parts hang below Groom and not directly below the
    // root.
    EXPECT_EQ(root->transform()->Find("Groom/strands")->parent()->gameObject()->name(), "Groom");
}

TEST_F(CastHeadTest, SurfacesFollowTheirKind) {
    Json lash = Triangle("lash", "lash");
    // A red tint that must have no effect: lashes keep a fixed dark tint, checked below.
    lash["material"]["tint"] = {1, 0, 0};
    Json capital = Triangle("capital", "Skin");
    Json collar = Triangle("collar", "collar");
    Json soft = Triangle("soft", "groom");
    soft["material"]["softAlpha"] = true;
    GameObject* root = Load(Head({lash, capital, collar, soft, Triangle("tear", "tear"), Triangle("eye", "eye")}, "l"));

    Material& l = MaterialOf(root, "lash");
    EXPECT_EQ(l.name, "lash surface");
    Color t = l.GetColor("_Tint");
    EXPECT_NEAR(t.r, 0.055f, 1e-6f);
    EXPECT_NEAR(t.g, 0.038f, 1e-6f);
    EXPECT_NEAR(t.b, 0.042f, 1e-6f);
    // The queues set tear at 3000, lash at 3001 and soft groom at 3002, so overlapping transparent
    // parts have a fixed order.
    EXPECT_EQ(l.renderQueue(), 3001);
    EXPECT_EQ(l.GetFloat("_Cull"), 0);
    EXPECT_EQ(l.GetFloat("_Surface"), 2);
    EXPECT_EQ(l.GetFloat("_SourceBlend"), 5);
    EXPECT_EQ(l.GetFloat("_DestBlend"), 10);
    EXPECT_EQ(l.GetFloat("_DepthWrite"), 0);
    // The property and the render state are separate values. Both are checked because a material
    // could report depth writing off while the state still had it on.
    EXPECT_FALSE(l.renderState().zWrite);

    Material& c = MaterialOf(root, "capital");
    EXPECT_EQ(c.GetFloat("_Surface"), 3);  // kinds compare exactly: a textured surface
    EXPECT_TRUE(c.renderState().zWrite);
    // Opaque surfaces stay in the 2000 queue, ahead of the transparent ones.
    EXPECT_EQ(c.renderQueue(), 2000);
    EXPECT_EQ(c.GetFloat("_Cull"), 2);

    EXPECT_EQ(MaterialOf(root, "collar").GetFloat("_IsCollar"), 1);
    EXPECT_EQ(root->transform()->Find("collar")->gameObject()->GetComponent<Renderer>()->shadowCastingMode,
              ShadowCastingMode::Off);
    // softAlpha on a groom part is what moves it into the transparent queue.
    EXPECT_EQ(MaterialOf(root, "Groom/soft").renderQueue(), 3002);
    EXPECT_EQ(MaterialOf(root, "Groom/soft").GetFloat("_Surface"), 5);
    Material& tear = MaterialOf(root, "tear");
    EXPECT_EQ(tear.renderQueue(), 3000);
    EXPECT_NEAR(tear.GetColor("_Tint").g, 0.43f, 1e-6f);
    // Asks the material's own property sheet, so a default from the shader cannot be mistaken for
    // a texture that was set.
    EXPECT_FALSE(tear.sheet().Has(Shader::PropertyToID("_BaseMap")));
    // The wider iris comes from the head's code, "l" here, and not from the part.
    EXPECT_FLOAT_EQ(MaterialOf(root, "eye").GetFloat("_IrisRadius"), 0.172f);
    // Embedded pictures have fixed names, and the refusal messages use the same ones.
    EXPECT_EQ(MaterialOf(root, "eye").GetTexture("_BaseMap")->name, "Iris and sclera");
}

TEST_F(CastHeadTest, IrisRadiusOnlyForTheLCode) {
    for (const char* code : {"L", "l", "K", ""}) {
        GameObject* root = Load(Head({Triangle("eye", "eye")}, code));
        Material& m = MaterialOf(root, "eye");
        const ShaderProperty* p = m.shader()->FindProperty(Shader::PropertyToID("_IrisRadius"));
        // A float the material does not set is expected to read as the shader's default, or 0 when
        // the shader lacks the property. That is the value the codes K and empty must show.
        float fallback = p ? p->defaultValue.x : 0.f;
        bool l = std::string(code) == "L" || std::string(code) == "l";
        EXPECT_FLOAT_EQ(m.GetFloat("_IrisRadius"), l ? 0.172f : fallback) << code;
        // Removes this head before the next code is mounted on the same bone.
        GameObject::DestroyImmediate(root);
    }
}

TEST_F(CastHeadTest, FileTexturesComeFromTheArchiveFolderOnceEach) {
    auto png = ImageCodec::EncodePng(Image{2, 2, std::vector<Color32>(4, Color32(200, 10, 10))});
    ASSERT_TRUE(FileUtil::WriteAtomically(dir / "Strands.png", std::span<const std::uint8_t>(png)));
    ASSERT_TRUE(FileUtil::WriteAtomically(dir / "broken.png", std::string_view("not a picture")));
    Json a = Triangle("a", "groom"), b = Triangle("b", "groom"), up = Triangle("up", "hat"), gone = Triangle("gone", "hat");
    a["material"]["texture"] = "Strands.png";
    // Mixes both kinds of separator. What counts is the name after the last one, so this and
    // "../../Strands.png" both come down to Strands.png beside the archive.
    b["material"]["texture"] = "C:\\maps\\hair/Strands.png";
    up["material"]["texture"] = "../../Strands.png";
    // A texture file that is absent is tolerated and leaves the map unset, while one that exists
    // but cannot be decoded refuses the whole head.
    gone["material"]["texture"] = "missing.png";
    GameObject* root = Load(Head({a, b, up, gone}));
    auto ta = MaterialOf(root, "Groom/a").GetTexture("_BaseMap");
    ASSERT_NE(ta, nullptr);
    EXPECT_EQ(ta->name, "Strands");
    // Compares pointers: the file is decoded once and the parts share the texture.
    EXPECT_EQ(MaterialOf(root, "Groom/b").GetTexture("_BaseMap"), ta);
    EXPECT_EQ(MaterialOf(root, "up").GetTexture("_BaseMap"), ta);  // folders dropped: never outside the archive's
    EXPECT_FALSE(MaterialOf(root, "gone").sheet().Has(Shader::PropertyToID("_BaseMap")));

    Json bad = Triangle("bad", "hat");
    bad["material"]["texture"] = "broken.png";
    // Written to the same folder, since broken.png is looked up beside the archive.
    ExpectRefused(Write(Head({bad}), "bad.casthead"), Kind::InvalidData, "Invalid OTA texture: ");
}

// Every refusal leaves the scene as it was, however far the build got.
TEST_F(CastHeadTest, RefusesMalformedArchivesCleanly) {
    auto png = ImageCodec::EncodePng(Image{8, 8, std::vector<Color32>(64)});
    auto wide = png;
    // The big-endian bytes 00 00 10 01 make 0x1001, the smallest width above 4096. The pixel data
    // still belongs to the 8 x 8 picture.
    wide[16] = 0, wide[17] = 0, wide[18] = 0x10, wide[19] = 0x01;  // 4097 wide
    // Each row spoils one thing in a good two-part head and names the error kind and a fragment of
    // its message.
    struct Case {
        const char* name;
        std::function<void(Json&)> spoil;
        Kind kind;
        const char* says;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Codec covers text that cannot be decoded and required fields that are absent, Index covers
    // counts and indices that do not fit the vertices, and InvalidData covers values that decode
    // but are not acceptable. A missing parts list counts as InvalidData, unlike a missing normal.
    // Most part rows damage parts[1], so the first part is good. For three vertices, four uv
    // floats make two pairs and four colour bytes make one colour, both too few.
    const Case cases[] = {
        {"version 2", [](Json& a) { a["version"] = 2; }, Kind::InvalidData, "Invalid OTA casting head: "},
        {"no parts", [](Json& a) { a.erase("parts"); }, Kind::InvalidData, "Invalid OTA casting head: "},
        {"not an object", [](Json& a) { a = Json::array({1}); }, Kind::InvalidData, "Invalid OTA casting head: "},
        {"five bytes", [](Json& a) { a["parts"][1]["pos"] = B64({1, 2, 3, 4, 5}); }, Kind::InvalidData, "Incomplete casting buffer"},
        {"bad base64", [](Json& a) { a["parts"][1]["uv"] = "AA*A"; }, Kind::Codec, "not base64"},
        {"missing normal", [](Json& a) { a["parts"][1].erase("normal"); }, Kind::Codec, "\"normal\""},
        {"index past", [](Json& a) { a["parts"][1]["tri"] = EncodeInts({0, 1, 3}); }, Kind::Index, "index past"},
        {"negative index", [](Json& a) { a["parts"][1]["tri"] = EncodeInts({0, -1, 2}); }, Kind::Index, "index past"},
        {"partial triangle", [](Json& a) { a["parts"][1]["tri"] = EncodeInts({0, 1}); }, Kind::Index, "partial"},
        {"short uv", [](Json& a) { a["parts"][1]["uv"] = EncodeFloats({0, 0, 1, 1}); }, Kind::Index, "uvs"},
        {"short colours", [](Json& a) { a["parts"][1]["color"] = B64({1, 2, 3, 4}); }, Kind::Index, "colours"},
        {"short anchor", [](Json& a) { a["parts"][1]["anchor"] = EncodeFloats({0}); }, Kind::Index, "anchor"},
        {"normals unlike vertices", [](Json& a) { a["parts"][1]["normal"] = EncodeFloats({0, 0, 1}); }, Kind::Index, "normal"},
        {"shape unlike vertices",
         [](Json& a) { a["parts"][1]["shapes"] = Json::array({{{"name", "s"}, {"delta", EncodeFloats({1, 0, 0})}, {"normal", ""}}}); },
         Kind::Index, "does not fit"},
        {"nan vertex", [nan](Json& a) { a["parts"][1]["pos"] = EncodeFloats({nan, 0, 0, 1, 0, 0, 0, 1, 0}); }, Kind::InvalidData, "Non-finite"},
        {"infinite uv", [](Json& a) { a["parts"][1]["uv"] = EncodeFloats({std::numeric_limits<float>::infinity(), 0, 0, 0, 0, 0}); }, Kind::InvalidData, "Non-finite"},
        {"string tint", [](Json& a) { a["parts"][1]["material"]["tint"] = {"r", "g", "b"}; }, Kind::InvalidData, "tint"},
        {"empty skin", [](Json& a) { a["skin"] = ""; }, Kind::InvalidData, "Failed decoding embedded texture: Skin pigment"},
        {"missing lash", [](Json& a) { a.erase("lash"); }, Kind::Codec, "\"lash\""},
        {"eye not a picture", [](Json& a) { a["eye"] = B64({1, 2, 3, 4, 5, 6, 7, 8}); }, Kind::InvalidData, "Iris and sclera"},
        {"wide header", [wide](Json& a) { a["lash"] = Base64::Encode(wide); }, Kind::InvalidData, "Lash coverage"},
        {"deep nesting", [](Json& a) { Json deep = 1; for (int i = 0; i < 40; ++i) deep = Json::array({deep}); a["extra"] = deep; },
         Kind::Codec, "deep"},
    };
    for (const Case& c : cases) {
        // Built afresh for each row so that the damage does not add up.
        Json a = Head({Triangle("first"), Triangle("second")});
        c.spoil(a);
        ExpectRefused(Write(a), c.kind, c.says);
    }
    ExpectRefused(dir / "nowhere.casthead", Kind::FileNotFound, "Missing OTA casthead file");
    // An empty path is reported like a missing file.
    ExpectRefused("", Kind::FileNotFound, "Missing OTA casthead file");
    // Good gzip around broken JSON gets past inflating and fails in the parser. The plain text
    // file below fails one step earlier, so the two messages tell the stages apart.
    ASSERT_TRUE(WriteGzip(dir / "text.casthead", "{\"version\": 1, \"parts\": [}"));
    ExpectRefused(dir / "text.casthead", Kind::Codec, "not JSON");
    ASSERT_TRUE(FileUtil::WriteAtomically(dir / "plain.casthead", std::string_view("{\"version\":1}")));
    ExpectRefused(dir / "plain.casthead", Kind::Codec, "inflated");
}

TEST_F(CastHeadTest, RefusesTheGeneratedHostileArchives) {
    const char* folder = std::getenv("VESTREL_CASTHEAD_HOSTILE");
    if (!folder) GTEST_SKIP() << "VESTREL_CASTHEAD_HOSTILE not set";
    // Pairs each file with the step that must stop it: the zeros are refused by the parser, the
    // spaces while inflating.
    const std::pair<const char*, const char*> expect[] = {
        {"bad-padding.casthead", "not base64"},
        {"index-past-vertices.casthead", "index past"},
        {"huge-image.casthead", "Failed decoding embedded texture: Skin pigment"},
        {"gigabyte-of-zeros.casthead", "not JSON"},
        {"spaces-past-the-cap.casthead", "inflated"},
        {"version-2.casthead", "Invalid OTA casting head: "},
        {"nan-vertex.casthead", "Non-finite"},
    };
    for (auto [file, says] : expect) {
        // Checked first, so a file that was not generated is reported as absent and not as a wrong
        // message.
        ASSERT_TRUE(fs::exists(fs::path(folder) / file)) << file;
        try {
            CastHeadRuntime::LoadFromFile(fs::path(folder) / file, mount->transform());
            ADD_FAILURE() << "accepted " << file;
        } catch (const CastHeadError& e) {
            EXPECT_NE(std::string(e.what()).find(says), std::string::npos) << file << ": " << e.what();
        }
        // Nothing is mounted in this test, so the bone must have no children after each refusal.
        EXPECT_EQ(mount->transform()->childCount(), 0) << file;
    }
}

TEST_F(CastHeadTest, StandInRunnerHeadsLoadWithTheirPieces) {
    const char* assets = std::getenv("VESTREL_MODEL_ASSETS");
    if (!assets) GTEST_SKIP() << "VESTREL_MODEL_ASSETS not set";
    // The folder name and the code inside the archive are separate; the code is what appears in
    // the root's name.
    const std::pair<std::string, std::string> runners[] = {{"snow", "L"}, {"seraphina", "S"}, {"rose", "R"}};
    for (const auto& [id, code] : runners) {
        fs::path file = fs::path(assets) / "CastHeads" / id / (id + ".casthead");
        GameObject* root = CastHeadRuntime::LoadFromFile(file, mount->transform());
        EXPECT_EQ(root->name(), "OtaHead " + code);
        for (const char* piece : {"face", "collar", "eye_l", "eye_r", "lashes", "tear"})
            EXPECT_NE(root->transform()->Find(piece), nullptr) << id << " " << piece;
        auto* face = root->transform()->Find("face")->gameObject()->GetComponent<SkinnedMeshRenderer>();
        ASSERT_NE(face, nullptr);
        // A negative index would mean that the face has no such shape.
        EXPECT_GE(face->sharedMesh->GetBlendShapeIndex("smile"), 0);
        // Culled from behind, so every face of the skull must point outward.
        const Mesh& m = *face->sharedMesh;
        // The centre of the bounds serves as a point inside the skull, from which outward is
        // judged.
        Vector3 mid = m.bounds().center;
        auto tri = m.GetTriangles();
        int inward = 0;
        for (std::size_t t = 0; t < tri.size(); t += 3) {
            Vector3 a = m.vertices()[tri[t]], b = m.vertices()[tri[t + 1]], c = m.vertices()[tri[t + 2]];
            // The cross product gives the way a triangle faces, and the dot product compares it
            // with the direction from the centre to the triangle's middle. A negative result means
            // it faces inward. The small tolerance keeps rounding on triangles of almost no area
            // from counting.
            inward += Vector3::Dot(Vector3::Cross(b - a, c - a), (a + b + c) / 3 - mid) < -1e-9f;  // poles are slivers
        }
        EXPECT_EQ(inward, 0) << id;
        Transform* groom = root->transform()->Find("Groom");
        ASSERT_NE(groom, nullptr);
        EXPECT_GT(groom->childCount(), 0) << id;
        if (id == "snow") {
            for (const char* hair : {"L_SilverWaves", "L_WaveEdges", "L_FairyCurtains"}) {
                Transform* t = groom->Find(hair);
                ASSERT_NE(t, nullptr) << hair;
                // These strands take their look from a texture, so a map left unset would mean
                // that it was not found.
                EXPECT_NE(t->gameObject()->GetComponent<Renderer>()->sharedMaterial()->GetTexture("_BaseMap"), nullptr) << hair;
            }
        }
        GameObject::DestroyImmediate(root);
    }
}

TEST_F(CastHeadTest, MountFallsBackToTheStarterHeadWithAWarning) {
    std::vector<std::string> warnings;
    // The listener holds a reference to the local list, so it must be removed before this function
    // returns.
    int listener = Log::AddListener([&](LogLevel level, const std::string& m) {
        if (level == LogLevel::Warning) warnings.push_back(m);
    });
    Json a = Head({Triangle()});
    // Index 7 is out of range for three vertices, which makes the reader refuse the archive.
    a["parts"][0]["tri"] = EncodeInts({0, 1, 7});
    GameObject* head = MountCastingHead(Write(a), mount->transform());
    // Comes before the skip below, which would otherwise return with the listener still
    // registered.
    Log::RemoveListener(listener);
    // Without the generated starter model there is nothing to fall back on.
    if (!Model::Load("Performers/StarterJ/J")) GTEST_SKIP() << "no generated starter head";
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(head->name(), "StarterHead");
    EXPECT_EQ(head->transform()->parent(), mount->transform());
    // One child means that the starter head is there and no remains of the refused one.
    EXPECT_EQ(mount->transform()->childCount(), 1);
    ASSERT_FALSE(warnings.empty());
    EXPECT_NE(warnings[0].find("starter head"), std::string::npos);

    // A good archive gives a head with the same name, so the chip part is what shows that the
    // archive was used.
    GameObject* good = MountCastingHead(Write(Head({Triangle()}), "good.casthead"), mount->transform());
    EXPECT_EQ(good->name(), "StarterHead");
    EXPECT_NE(good->transform()->Find("chip"), nullptr);
}

TEST(CastHeadImageSize, ReadsPngAndJpegHeadersWithoutDecoding) {
    // Unequal sides reveal a swapped width and height.
    Image img{37, 21, std::vector<Color32>(37 * 21, Color32(9, 9, 9))};
    int w = 0, h = 0;
    ASSERT_TRUE(CastHeadRuntime::ImageSize(ImageCodec::EncodePng(img), w, h));
    EXPECT_EQ(std::pair(w, h), std::pair(37, 21));
    ASSERT_TRUE(CastHeadRuntime::ImageSize(ImageCodec::EncodeJpeg(img), w, h));
    EXPECT_EQ(std::pair(w, h), std::pair(37, 21));
    auto jpeg = ImageCodec::EncodeJpeg(img);
    // Twelve bytes end before the part of a JPEG that holds its size.
    jpeg.resize(12);
    EXPECT_FALSE(CastHeadRuntime::ImageSize(jpeg, w, h));
    // The beginning of a PNG signature alone is not enough, since the width starts at byte 16.
    EXPECT_FALSE(CastHeadRuntime::ImageSize({0x89, 'P', 'N', 'G'}, w, h));
}

}  // namespace
