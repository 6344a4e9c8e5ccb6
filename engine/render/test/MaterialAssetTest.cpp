/*
 * Covers materials from their JSON description to the screen. The fixture builds a temporary asset
 * root so that MaterialFile::Load can be tested on real files, while malformed descriptions go
 * straight to Parse as text. Further tests check that named copies and property blocks own their
 * vector arrays, and the last one draws a quad through the GLES backend to see an array entry
 * arrive in a shader. Asset roots, the graphics backend and the scene are shared by the whole
 * process, so tests that set them also have to put them back.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "engine/core/FileUtil.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "engine/core/Screen.h"
#include "engine/render/Camera.h"
#include "engine/render/GlesBackend.h"
#include "engine/render/Graphics.h"
#include "engine/render/HeadlessGlContext.h"
#include "engine/render/ImageCodec.h"
#include "engine/render/Material.h"
#include "engine/render/MaterialFile.h"
#include "engine/render/MaterialPropertyBlock.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/PrimitiveMeshes.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Texture2D.h"

using namespace vestrel;

namespace {

// A test asset root holding the JSON material and a small PNG it names.
class MaterialFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes running at the same time from sharing, and deleting,
        // one another's directory.
        root_ = std::filesystem::temp_directory_path() / ("vestrel-material-" + std::to_string(::getpid()));
        std::filesystem::create_directories(root_ / "Materials");
        std::filesystem::copy_file(VESTREL_TEST_DATA "/Materials/Granite.json", root_ / "Materials/Granite.json",
                                   std::filesystem::copy_options::overwrite_existing);
        // Only the existence of a decodable picture matters here, so no pixels are set. Encoding
        // works on the CPU pixels and needs no graphics backend.
        Texture2D speckle(2, 2, TextureFormat::RGBA32, false);
        auto png = speckle.EncodeToPNG();
        FileUtil::WriteAtomically(root_ / "Materials/Speckle.png",
                                  std::string_view(reinterpret_cast<const char*>(png.data()), png.size()));
        // The roots are set once the files are in place: the temporary directory for the material
        // and its picture, and the source tree's assets beside it.
        Resources::SetRoots({root_, VESTREL_SOURCE_DIR "/assets"});
    }
    void TearDown() override {
        std::filesystem::remove_all(root_);
        // Clears the process-wide roots so that later tests do not search the directory just
        // deleted.
        Resources::SetRoots({});
    }
    std::filesystem::path root_;
};

}  // namespace

TEST_F(MaterialFileTest, LoadsShaderTexturesTilingColoursFloatsKeywordsAndQueue) {
    int warnings = 0;
    // The listener captures the local counter by reference. It is removed before the first ASSERT,
    // which may leave the function early and would otherwise leave a callback pointing at a dead
    // variable.
    int hook = Log::AddListener([&](LogLevel level, const std::string&) { warnings += level == LogLevel::Warning; });
    auto m = MaterialFile::Load("Materials/Granite");
    Log::RemoveListener(hook);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->name, "Granite");
    EXPECT_EQ(m->shader(), Shader::Find("lit"));
    EXPECT_EQ(m->renderQueue(), 2010);
    EXPECT_TRUE(m->IsKeywordEnabled("_NORMALMAP"));
    ASSERT_TRUE(m->mainTexture());
    // A loaded texture is named by its whole asset path, whereas the material above takes just the
    // last part of its path.
    EXPECT_EQ(m->mainTexture()->name, "Materials/Speckle");
    EXPECT_EQ(m->mainTextureScale(), Vector2(2, 3));
    EXPECT_EQ(m->mainTextureOffset(), Vector2(0.25f, 0.5f));
    EXPECT_FALSE(m->GetTexture("_BumpMap")) << "a missing picture leaves its property empty";
    // The absent _BumpMap picture accounts for the single warning; the load still succeeds and the
    // _NORMALMAP keyword stays on.
    EXPECT_EQ(warnings, 1) << "and says so once";
    EXPECT_EQ(m->color(), Color(0.76f, 0.78f, 0.81f, 1));
    EXPECT_FLOAT_EQ(m->GetFloat("_Smoothness"), 0.9f);
    EXPECT_EQ(m->GetVector("_Wind"), Vector4(1, 0, 0.5f, 0));
}

TEST_F(MaterialFileTest, MissingAndBrokenFilesGiveNoMaterial) {
    EXPECT_FALSE(MaterialFile::Load("Materials/Absent"));
    EXPECT_FALSE(MaterialFile::Load("../Materials/Granite")) << "paths stay inside the asset roots";

    struct Case {
        const char* text;
        const char* why;
    };
    // Each text is paired with a fragment its error message must contain, so a case cannot pass by
    // failing for some other reason. The largest finite float is about 3.4028e38, which puts
    // 3.5e38 just outside the range although it is an ordinary double.
    const Case cases[] = {
        {"not json", "not a JSON object"},
        {"[1, 2]", "not a JSON object"},
        {"{}", "no \"shader\" name"},
        {R"({"shader": "no such shader"})", "does not exist"},
        {R"({"shader": "lit", "colors": {"_BaseColor": [1, 0, 0]}})", "not four numbers"},
        {R"({"shader": "lit", "floats": {"_Smoothness": "high"}})", "not a number inside the float range"},
        // Finite as doubles, infinite as floats.
        {R"({"shader":"lit","colors":{"_BaseColor":[1,1e39,0,1]}})", "not four numbers inside the float range"},
        {R"({"shader": "lit", "vectors": {"_Wind": [0, 0, -1e39, 0]}})", "vector \"_Wind\""},
        {R"({"shader": "lit", "floats": {"_Smoothness": 3.5e38}})", "float \"_Smoothness\""},
        {R"({"shader": "lit", "textures": {"_BaseMap": {"texture": "x", "scale": [1e39, 1]}}})", "\"scale\""},
        {R"({"shader": "lit", "textures": {"_BaseMap": {"texture": "x", "offset": [0, -1e39]}}})", "\"offset\""},
        {R"({"shader": "lit", "textures": {"_BaseMap": {"scale": [1, 1]}}})", "names no \"texture\""},
        {R"({"shader": "lit", "textures": {"_BaseMap": {"texture": "x", "scale": [1]}}})", "\"scale\""},
        {R"({"shader": "lit", "keywords": "_EMISSION"})", "not a list"},
        {R"({"shader": "lit", "renderQueue": 2000.5})", "renderQueue"},
        {R"({"shader": "lit", "floats": []})", "not an object"},
    };
    for (const Case& c : cases) {
        std::string why;
        // Parse reports through the why string, which is declared afresh for each case so that no
        // message carries over from the one before.
        EXPECT_FALSE(MaterialFile::Parse(c.text, "Broken", why)) << c.text;
        EXPECT_NE(why.find(c.why), std::string::npos) << c.text << " gave: " << why;
    }
}

// Copies in general are covered with the material's properties; a named copy
// is that copy under a name of its own, carrying tags and arrays along.
TEST(MaterialCopy, NamedCopyTakesItsOwnNameAndKeepsTheRest) {
    Material base(Shader::Find("lit"));
    base.name = "Surface";
    base.SetOverrideTag("RenderType", "Transparent");
    base.SetVectorArray("_Marks", {{1, 2, 3, 4}});
    Material copy(base, "Ochre road enamel");
    EXPECT_EQ(copy.name, "Ochre road enamel");
    EXPECT_EQ(base.name, "Surface");
    // The copy is a separate object with its own id, even though its contents match.
    EXPECT_NE(copy.id(), base.id());
    EXPECT_EQ(copy.GetTag("RenderType"), "Transparent");
    EXPECT_EQ(copy.GetVectorArray("_Marks"), base.GetVectorArray("_Marks"));
    // Emptying the copy's array must leave the base with its one entry, which proves that the two
    // do not share storage.
    copy.SetVectorArray("_Marks", {});
    EXPECT_EQ(base.GetVectorArray("_Marks").size(), 1u);
}

TEST(MaterialVectorArray, StoredOnMaterialsAndBlocksAndReplacedByOtherKinds) {
    Material m(Shader::Find("lit"));
    std::vector<Vector4> marks = {{-37, -0.92f, -7, 0.67f}, {-45, -0.92f, 50, 0.88f}, {-40, -0.92f, 112, 0.74f}};
    // The version is taken before the change because the test asks only that it grows, not by how
    // much.
    int before = m.version();
    m.SetVectorArray("_SwimMarks", marks);
    EXPECT_GT(m.version(), before) << "a new array must reach the GPU";
    EXPECT_EQ(m.GetVectorArray("_SwimMarks"), marks);
    // Reading an array property as a single vector yields its first entry. The reverse does not
    // hold: a property that was not set as an array, such as _BaseColor, reads back as an empty
    // array.
    EXPECT_EQ(m.GetVector("_SwimMarks"), marks[0]);
    EXPECT_TRUE(m.GetVectorArray("_BaseColor").empty());
    m.SetVector("_SwimMarks", {1, 1, 1, 1});
    EXPECT_TRUE(m.GetVectorArray("_SwimMarks").empty()) << "a plain vector replaces the array";

    MaterialPropertyBlock block;
    block.SetVectorArray("_SwimMarks", marks);
    // The copy is made before the original is emptied, so a shallow copy would lose its marks at
    // the next line.
    MaterialPropertyBlock copy = block;
    block.SetVectorArray("_SwimMarks", {});
    EXPECT_EQ(copy.GetVectorArray("_SwimMarks"), marks) << "a renderer's copy keeps its own array";
    EXPECT_TRUE(block.GetVectorArray("_SwimMarks").empty());
}

// The GLES backend fills `uniform vec4 name[N]` from a vector array: a quad
// painted with the third entry of the array shows that colour.
TEST(MaterialVectorArray, ReachesAUniformArrayOnTheGpu) {
    constexpr int W = 32, H = 32;
    Resources::SetRoots({VESTREL_SOURCE_DIR "/assets"});
    // The context comes before the backend, which needs it to be current. As a local object it
    // lives until the function returns, so the backend released further down still has a context
    // to clean up in.
    HeadlessGlContext context(W, H);
    // Machines without GLES 3 skip the test instead of failing it.
    if (!context.ok()) GTEST_SKIP() << "No GLES 3 context (" << context.error() << ")";
    auto backend = GlesBackend::Create();
    if (!backend) GTEST_SKIP() << "No GLES 3 backend";
    Graphics::SetBackend(std::move(backend));
    Screen::SetSize(W, H);
    Shader* shader = Shader::FromSource("Test/ArrayPaint", R"(
#pragma vestrel queue 2000
uniform vec4 _Marks[4];
#ifdef VERTEX
void main() { gl_Position = vestrel_MatrixVP * (vestrel_ObjectToWorld * vec4(ObjectPosition(), 1.0)); }
#endif
#ifdef FRAGMENT
out vec4 fragColor;
void main() { fragColor = vec4(_Marks[2].rgb, 1.0); }
#endif
)");
    ASSERT_TRUE(shader);
    auto paint = std::make_shared<Material>(shader);
    // Three entries go into a uniform declared with four slots, so the array may be shorter than
    // the declaration. The shader reads index 2, which is pure blue; red or green on screen would
    // mean a wrong offset.
    paint->SetVectorArray("_Marks", {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}});

    GameObject* cam = GameObject::Create("Camera");
    cam->AddComponent<Camera>()->backgroundColor = Color::black;
    GameObject* quad = GameObject::Create("Quad");
    quad->transform()->SetLocalPosition({0, 0, 2});
    // The quad is enlarged so that it covers the centre pixel, the only one examined.
    quad->transform()->SetLocalScale({8, 8, 1});
    quad->AddComponent<MeshFilter>()->sharedMesh = PrimitiveMeshes::Get(PrimitiveType::Quad);
    quad->AddComponent<MeshRenderer>()->SetSharedMaterial(paint);

    RenderSystem::RenderFrame();
    // The pixels are read while the backend is still in place. Scene and backend are then torn
    // down before the ASSERT, so that a failed read does not leave them to the next test.
    auto img = Graphics::backend()->ReadScreenPixels();
    Scene::Clear();
    Graphics::SetBackend(nullptr);
    ASSERT_TRUE(img);
    // Rows are stored one after another, so the centre is 16 * 32 + 16 = pixel 528. The camera
    // clears to black, and the blue check therefore also fails if the quad was not drawn at all.
    Color c = img->pixels[static_cast<size_t>(H / 2 * W + W / 2)].ToColor();
    EXPECT_LT(c.r, 0.1f);
    EXPECT_LT(c.g, 0.1f);
    EXPECT_GT(c.b, 0.9f);
}
