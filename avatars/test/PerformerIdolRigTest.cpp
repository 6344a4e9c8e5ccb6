// Idol material styling: style tags, cloth masks, the toon couture and
// stocking settings, the outfit restyle and the portrait shadow hygiene.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "avatars/PerformerIdolRig.h"
#include "engine/core/FileUtil.h"
#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/render/ImageCodec.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/render/Shader.h"
#include "engine/render/Texture2D.h"

using namespace vestrel;
namespace fs = std::filesystem;

namespace {

// The texture has no mip chain, and its pixels stay readable until Apply is told otherwise. The
// width is widened before the multiplication so the count is not computed in int.
std::shared_ptr<Texture2D> Solid(int w, int h, Color32 c) {
    auto t = std::make_shared<Texture2D>(w, h, TextureFormat::RGBA32, false);
    t->SetPixels32(std::vector<Color32>(static_cast<std::size_t>(w) * h, c));
    return t;
}

// Rounds to the nearest byte: 0.5 gives 127.5 + 0.5 = 128. Values must lie in 0 to 1, as a larger
// one would not fit the byte.
Color32 Rgb(float r, float g, float b) {
    auto byte = [](float v) { return static_cast<std::uint8_t>(v * 255 + 0.5f); };
    return Color32(byte(r), byte(g), byte(b));
}

// Declares a small part of the toon properties. _ShadowStrength is absent, and the couture test
// relies on that to show that a property the shader lacks is not written.
Shader* Toon() {
    return Shader::FromSource("Test/Toon", R"(#pragma vestrel property _MainTex texture white
#pragma vestrel property _Color color 1 1 1 1
#pragma vestrel property _ShadowColor color 1 1 1 1
#pragma vestrel property _UseMatCap float 0
#pragma vestrel property _MatCapTex texture black
#pragma vestrel property _MatCapBlendMask texture white
#pragma vestrel property _UseRim float 0
#pragma vestrel property _UseGlitter float 0
#pragma vestrel property _GlitterColorTex texture white
void main() {}
)");
}

// Gives each test a resource root of its own holding a matcap picture, with the shipped assets
// added after it when VESTREL_ASSETS is set. TearDown empties the scene and the roots before it
// deletes the folder.
class IdolRigTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = fs::temp_directory_path() / ("vestrel-idolrig-" + std::to_string(::getpid()));
        fs::create_directories(root / "Performers");
        // A flat 4 by 4 picture, 16 pixels, is enough for the matcap lookup to find something even
        // without the shipped assets.
        auto png = ImageCodec::EncodePng(Image{4, 4, std::vector<Color32>(16, Color32(230, 225, 240))});
        FileUtil::WriteAtomically(root / "Performers" / "IdolSilkMatCap.png", std::span<const std::uint8_t>(png));
        std::vector<fs::path> roots{root};
        if (const char* assets = std::getenv("VESTREL_ASSETS")) roots.emplace_back(assets);
        Resources::SetRoots(roots);
    }
    void TearDown() override {
        Scene::Clear();
        Resources::SetRoots({});
        fs::remove_all(root);
    }
    fs::path root;
};

TEST(IdolRigTag, ResolvesTheStyleLetterFirstMatchFirst) {
    // An id that matches no rule comes back unchanged, as "mina" and the empty string do. Case
    // matters: "Snowfall" gives L, while "cast-l-snow" and "l" are returned as they are. A letter
    // between underscores counts as well, so "x_L_y" gives L.
    const std::pair<const char*, const char*> cases[] = {
        {"cast-l-snow", "cast-l-snow"}, {"L", "L"},   {"Snowfall", "L"}, {"x_L_y", "L"}, {"", ""},
        {"Sera_M_", "M"},               {"Rose", "N"}, {"Luna", "O"},     {"P", "P"},     {"Seraphina", "Q"},
        {"mina", "mina"},               {"l", "l"},
    };
    for (auto [id, tag] : cases) EXPECT_EQ(PerformerIdolRig::ResolveTag(id), tag) << id;
}

TEST(IdolRigMask, SubsamplesToAboutTwoHundredFiftySixTexels) {
    // The sizes fit a whole step of the longer side divided by 256, never below 1. 1024 / 256 = 4
    // gives 256 x 128, 600 / 256 = 2 gives 300 x 50, and 300 / 256 = 1 leaves the picture at full
    // size.
    const std::pair<std::pair<int, int>, std::pair<int, int>> sizes[] = {
        {{1024, 512}, {256, 128}}, {{300, 200}, {300, 200}}, {{1, 1}, {1, 1}}, {{600, 100}, {300, 50}}};
    for (auto [in, out] : sizes) {
        auto mask = PerformerIdolRig::BuildClothMask(Solid(in.first, in.second, Color32(10, 10, 10)));
        ASSERT_NE(mask, nullptr);
        EXPECT_EQ(std::pair(mask->width(), mask->height()), out) << in.first << " x " << in.second;
        // The finished mask has given up its readable pixels, which is why the next test looks at
        // the texels through ClothMaskTexels instead.
        EXPECT_FALSE(mask->isReadable());
        EXPECT_FALSE(mask->mipChain());
    }
}

TEST(IdolRigMask, WarmBrightTexelsAreSkin) {
    struct Case {
        float r, g, b;
        bool black;
    };
    // Skin has to pass on both colour and brightness. Grey 0.5 is not warm, 0.9/0.5/0.5 is too
    // red, and 0.2/0.1/0.05 is warm but too dark, so these three stay cloth.
    const Case cases[] = {{0.9f, 0.7f, 0.6f, true}, {0.5f, 0.5f, 0.5f, false}, {0.9f, 0.5f, 0.5f, false}, {0.2f, 0.1f, 0.05f, false}};
    for (const Case& c : cases) {
        // 3 x 2 is small enough to escape subsampling, so all 6 texels come back and index 5 is
        // the last one.
        auto src = Solid(3, 2, Rgb(c.r, c.g, c.b));
        int w = 0, h = 0;
        std::vector<Color32> texels = PerformerIdolRig::ClothMaskTexels(*src, w, h);
        ASSERT_EQ(texels.size(), 6u);
        // Skin is black and cloth is white, so an effect multiplied by the mask stays off the
        // skin.
        EXPECT_EQ(texels[5].r, c.black ? 0 : 255) << c.r << " " << c.g << " " << c.b;
        EXPECT_EQ(texels[5].a, 255);
        auto mask = PerformerIdolRig::BuildClothMask(src);
        ASSERT_NE(mask, nullptr);
        EXPECT_EQ(mask->name, src->name + "_ClothMask");
        EXPECT_EQ(PerformerIdolRig::BuildClothMask(src), mask);  // cached by the source
    }
    auto unreadable = Solid(2, 2, Color32(1, 1, 1));
    // The second argument drops the readable pixels. Without them no mask can be worked out, and
    // the result is null, as it is for a null source.
    unreadable->Apply(false, true);
    EXPECT_EQ(PerformerIdolRig::BuildClothMask(unreadable), nullptr);
    EXPECT_EQ(PerformerIdolRig::BuildClothMask(nullptr), nullptr);
}

TEST_F(IdolRigTest, CoutureWithoutAMaskTurnsGlitterOffAndKeepsMatcapLow) {
    Material m(Toon());
    // With no texture there is nothing to keep glitter off the skin, so it is switched off and the
    // matcap blend is 0.14. The second material below has a texture and gets glitter with a blend
    // of 0.34.
    PerformerIdolRig::ConfigureLilToonCouture(m, "Snow", nullptr);
    EXPECT_EQ(m.GetFloat("_UseGlitter"), 0);
    EXPECT_FLOAT_EQ(m.GetFloat("_MatCapBlend"), 0.14f);
    EXPECT_EQ(m.GetFloat("_UseMatCap"), 1);
    // Found through the fixture's resource root, where SetUp wrote the picture.
    EXPECT_NE(m.GetTexture("_MatCapTex"), nullptr);
    Color shadow = m.GetColor("_ShadowColor");
    EXPECT_FLOAT_EQ(shadow.r, 0.58f);
    EXPECT_FALSE(m.sheet().Has(Shader::PropertyToID("_ShadowStrength")));  // only properties the shader has

    Material lit(Toon());
    PerformerIdolRig::ConfigureLilToonCouture(lit, "Rose", Solid(4, 4, Rgb(0.2f, 0.3f, 0.6f)));
    EXPECT_EQ(lit.GetFloat("_UseGlitter"), 1);
    EXPECT_FLOAT_EQ(lit.GetFloat("_MatCapBlend"), 0.34f);
    EXPECT_FLOAT_EQ(lit.GetColor("_GlitterColor").a, 0.68f);
    EXPECT_NE(lit.GetTexture("_GlitterColorTex"), nullptr);
}

TEST_F(IdolRigTest, StockingsByBodyAndTag) {
    struct Case {
        const char* body;
        const char* id;
        float mode, denier;
        Color skin;  // a = 0: not written
    };
    // The body picks the mode, 2 for Harin and 1 for Mina, and the id picks the denier. A skin
    // colour is written for three of the six pairs; the others leave the property untouched.
    const Case cases[] = {
        {"Harin", "Sora", 2, 0.36f, Color(0.93f, 0.78f, 0.73f, 1)},
        {"Harin", "mina", 2, 0.42f, Color(0.955f, 0.835f, 0.815f, 1)},
        {"Mina", "Velvet", 1, 0.38f, Color(0, 0, 0, 0)},
        {"Mina", "pearlwhite", 1, 0.34f, Color(0.96f, 0.84f, 0.82f, 1)},
        {"Mina", "Q", 1, 0.32f, Color(0, 0, 0, 0)},
        {"Mina", "noir", 1, 0.20f, Color(0, 0, 0, 0)},
    };
    for (const Case& c : cases) {
        Material m(Toon());
        PerformerIdolRig::ConfigureStockingizeLeg(m, c.body, c.id);
        EXPECT_EQ(m.GetFloat("_StockingMode"), c.mode) << c.body << " " << c.id;
        EXPECT_FLOAT_EQ(m.GetFloat("_StockingDenier"), c.denier) << c.id;
        // Asks the material's own sheet whether the value was written, since reading the colour
        // alone could not tell an unset one from a default.
        bool skin = m.sheet().Has(Shader::PropertyToID("_StockingSkin"));
        EXPECT_EQ(skin, c.skin.a > 0) << c.id;
        if (skin) {
            EXPECT_FLOAT_EQ(m.GetColor("_StockingSkin").g, c.skin.g) << c.id;
        }
    }
}

// Without a stage or toon shader each outfit material gets a plain copy.
TEST_F(IdolRigTest, OutfitRestyleSharesCopiesAndSparesTheHeadAndSeeThroughMaterials) {
    Shader* lit = Shader::FromSource("Test/Cloth", "#pragma vestrel property _BaseMap texture white\nvoid main() {}\n");
    auto cloth = std::make_shared<Material>(lit);
    cloth->name = "Jacket";
    cloth->SetTexture("_BaseMap", Solid(2, 2, Color32(20, 30, 90)));
    auto veil = std::make_shared<Material>(lit);
    veil->name = "Veil";
    veil->SetTexture("_BaseMap", Solid(2, 2, Color32(20, 30, 90)));
    // The veil has a picture just like the jacket, so this keyword is the one thing that can make
    // the restyle pass it over.
    veil->EnableKeyword("_SURFACE_TYPE_TRANSPARENT");
    // Has no picture of its own: the first restyle must leave it alone, and the second, which
    // brings an outfit picture, must change it.
    auto bare = std::make_shared<Material>(lit);
    bare->name = "Bare";

    GameObject* performer = GameObject::Create("Performer");
    auto add = [&](const char* name, Transform* parent, std::vector<std::shared_ptr<Material>> mats) {
        GameObject* go = GameObject::Create(name, parent);
        auto* r = go->AddComponent<MeshRenderer>();
        r->SetSharedMaterials(std::move(mats));
        return r;
    };
    Renderer* a = add("Sleeve", performer->transform(), {cloth, veil, bare});
    Renderer* b = add("Collar", performer->transform(), {cloth});
    // The renderer's name is what marks it as a leg here; its material is the same jacket the
    // sleeve wears.
    Renderer* leg = add("SkinnedMesh_70", performer->transform(), {cloth});
    // The face lies below this object, so it is spared for its place under the head rather than
    // for its own name.
    GameObject* head = GameObject::Create("StarterHead", performer->transform());
    Renderer* face = add("face", head->transform(), {cloth});
    Renderer* drape = add("Snow \u2022 ice silk hip drape", performer->transform(), {cloth});
    Renderer* off = add("Hidden", performer->transform(), {cloth});
    // A renderer that is switched off keeps its material, even though it wears the jacket that is
    // restyled elsewhere.
    off->enabled = false;

    auto outfit = Solid(2, 2, Color32(200, 20, 20));
    // Both null arguments at the end stand for the stage shader and the toon base, so the restyle
    // falls back to plain copies that keep the look and gain the suffix.
    PerformerIdolRig::RestyleOutfit(performer, "Mina", "Velvet", nullptr, " (Couture)", nullptr, nullptr);
    // The rest of the test compares pointers, so it shows which renderers share a material and
    // which still hold the original.
    ASSERT_NE(a->sharedMaterials()[0], cloth);
    EXPECT_EQ(a->sharedMaterials()[0]->name, "Jacket (Couture)");
    EXPECT_EQ(a->sharedMaterials()[0], b->sharedMaterials()[0]);  // one copy per source
    EXPECT_EQ(a->sharedMaterials()[1], veil);
    EXPECT_EQ(a->sharedMaterials()[2], bare);  // neither its own picture nor an outfit
    EXPECT_NE(leg->sharedMaterials()[0], a->sharedMaterials()[0]);  // legs have their own copies
    EXPECT_EQ(face->sharedMaterials()[0], cloth);
    EXPECT_EQ(drape->sharedMaterials()[0], cloth);
    EXPECT_EQ(off->sharedMaterials()[0], cloth);

    // Runs over the result of the first pass. Slot 2 still holds the original bare material, so
    // its name gains just this one suffix.
    PerformerIdolRig::RestyleOutfit(performer, "Mina", "Velvet", outfit, " (OTA Outfit)", nullptr, nullptr);
    EXPECT_EQ(a->sharedMaterials()[2]->name, "Bare (OTA Outfit)");
    EXPECT_EQ(a->sharedMaterials()[2]->GetTexture("_BaseMap"), outfit);
}

// The shipped stage shader and toon base: the outfit moves onto them with the
// settings the restyle writes, and the legs get stockings.
TEST_F(IdolRigTest, ShippedStageAndToonShadersTakeTheOutfit) {
    if (const char* generated = std::getenv("VESTREL_MODEL_ASSETS")) {
        // SetRoots replaces the whole list, so the fixture's root and the shipped assets are named
        // again beside the generated folder, which holds the stocking lookups.
        std::vector<fs::path> roots{root, generated};
        if (const char* assets = std::getenv("VESTREL_ASSETS")) roots.emplace_back(assets);
        Resources::SetRoots(roots);
    }
    Shader* stage = Shader::Find("Performers/PerformerStage");
    std::shared_ptr<Material> toon = PerformerIdolRig::LoadLilToonBase();
    ASSERT_NE(stage, nullptr) << "the stage shader ships in assets/Shaders";
    ASSERT_NE(toon, nullptr) << "the toon base ships in assets/Performers";
    EXPECT_EQ(toon->name, "IdolCouture_lilToon");
    EXPECT_EQ(toon->shader()->name(), "lilToon");

    // Declares a gloss map next to the base picture, so the test can see both textures carried
    // over to the stage shader.
    Shader* lit = Shader::FromSource("Test/Gloss", "#pragma vestrel property _BaseMap texture white\n"
                                                   "#pragma vestrel property _MetallicGlossMap texture white\nvoid main() {}\n");
    auto jacket = std::make_shared<Material>(lit);
    jacket->name = "Jacket";
    auto picture = Solid(8, 8, Rgb(0.2f, 0.3f, 0.7f));
    auto gloss = Solid(2, 2, Color32(0, 0, 0, 128));
    jacket->SetTexture("_BaseMap", picture);
    jacket->SetTexture("_MetallicGlossMap", gloss);
    GameObject* performer = GameObject::Create("Performer");
    auto add = [&](const char* name) {
        GameObject* go = GameObject::Create(name, performer->transform());
        auto* r = go->AddComponent<MeshRenderer>();
        r->SetSharedMaterial(jacket);
        return r;
    };
    Renderer* sleeve = add("Sleeve");
    // Wears the same jacket as the sleeve, so any difference between the two results comes from
    // the renderer being a leg.
    Renderer* leg = add("SkinnedMesh_65");

    // Finds the stage shader by itself, unlike RestyleOutfit, which is handed its shaders. The
    // source name gains the suffix and then the kind of copy: "Jacket" becomes "Jacket (Couture)
    // Couture" on the sleeve and "Jacket (Couture) Stockingize" on the leg.
    PerformerIdolRig::ApplyIdolMaterials(performer, "Harin", "Sora", nullptr, " (Couture)");
    const Material& cloth = *sleeve->sharedMaterial();
    EXPECT_EQ(cloth.shader(), stage);
    EXPECT_EQ(cloth.name, "Jacket (Couture) Couture");
    EXPECT_EQ(cloth.GetTexture("_BaseMap"), picture);
    EXPECT_EQ(cloth.GetTexture("_MetallicGlossMap"), gloss);
    EXPECT_EQ(cloth.GetTexture("_MatCapTex"), PerformerIdolRig::LoadSilkMatCap());
    EXPECT_FLOAT_EQ(cloth.GetFloat("_MatCapStrength"), 0.34f);
    EXPECT_FLOAT_EQ(cloth.GetFloat("_Smoothness"), 0.6f);
    EXPECT_EQ(cloth.GetFloat("_Cull"), 0);
    EXPECT_EQ(cloth.GetFloat("_StockingMode"), 0) << "only the legs wear stockings";
    const Material& stocking = *leg->sharedMaterial();
    EXPECT_EQ(stocking.name, "Jacket (Couture) Stockingize");
    EXPECT_EQ(stocking.GetFloat("_StockingMode"), 2);
    EXPECT_FLOAT_EQ(stocking.GetColor("_StockingSkin").r, 0.93f);
    EXPECT_FLOAT_EQ(stocking.GetFloat("_StockingSheen"), 0.86f);
    // The lookups come from the generated assets, so without that folder there is nothing to
    // compare. For Harin and Sora the black one is expected.
    if (std::getenv("VESTREL_MODEL_ASSETS")) {
        auto lut = stocking.GetTexture("_StockingLut");
        ASSERT_NE(lut, nullptr) << "the build writes the stocking lookups";
        EXPECT_EQ(lut, PerformerIdolRig::LoadStockingLut("black"));
    }

    // Without the stage shader the toon base takes the outfit, glitter masked off skin.
    PerformerIdolRig::RestyleOutfit(performer, "Mina", "Rose", nullptr, " (Couture)", nullptr, toon);
    // Fetched anew, because the restyle put another material on the sleeve; the references taken
    // above must not be used past that call.
    const Material& couture = *sleeve->sharedMaterial();
    EXPECT_EQ(couture.shader(), toon->shader());
    EXPECT_EQ(couture.name, "Jacket (Couture) Couture (Couture) lilToon");
    // The toon shader keeps its picture under _MainTex, so the restyle has to move it there from
    // _BaseMap.
    EXPECT_EQ(couture.GetTexture("_MainTex"), picture);
    EXPECT_EQ(couture.GetFloat("_UseGlitter"), 1);
    EXPECT_NE(couture.GetTexture("_GlitterColorTex"), nullptr);
    EXPECT_FLOAT_EQ(couture.GetColor("_GlitterColor").a, 0.68f);
    // Written here because the shipped toon shader has this property, unlike the small one made by
    // Toon().
    EXPECT_FLOAT_EQ(couture.GetFloat("_ShadowStrength"), 0.84f);
}

TEST(IdolRigHygiene, FineFacePiecesCastNoShadow) {
    GameObject* root = GameObject::Create("Idol");
    std::vector<std::pair<Renderer*, bool>> rs;
    // The match is on names and not entirely blind to case: "HAIR_01" loses its shadow while
    // "Hair" keeps it.
    for (auto [name, off] : std::vector<std::pair<const char*, bool>>{
             {"Eyelashes", true}, {"L_Brow", true}, {"FRINGE", true}, {"tearline", true}, {"HAIR_01", true},
             {"Body", false}, {"Hair", false}}) {
        GameObject* go = GameObject::Create(name, root->transform());
        rs.push_back({go->AddComponent<MeshRenderer>(), off});
    }
    PerformerIdolRig::ApplyPortraitShadowHygiene(root);
    // Compares two booleans, so a body that wrongly loses its shadow fails just as a lash that
    // keeps one does.
    for (auto [r, off] : rs)
        EXPECT_EQ(r->shadowCastingMode == ShadowCastingMode::Off, off) << r->gameObject()->name();
    PerformerIdolRig::ApplyPortraitShadowHygiene(nullptr);
    // This test runs without the fixture, so it has to empty the scene itself.
    Scene::Clear();
}

TEST_F(IdolRigTest, ExternalModelMaterialsMoveToTheIdolShadersAsCopies) {
    // The hair graph and both idol shaders share these properties, so values set on a source
    // material have a place to go after the move.
    const char* props = "#pragma vestrel property _BaseColor color 1 1 1 1\n#pragma vestrel property _Smoothness float 0.5\n"
                        "#pragma vestrel property _Metallic float 0\n#pragma vestrel property _AlphaCutoff float 0.5\nvoid main() {}\n";
    Shader* hairGraph = Shader::FromSource("Shader Graphs/IDA_Hair", props);
    // The standard lit shader as shipped, even when an earlier lookup ran before the assets were set.
    Shader* lit = Shader::Find("lit");
    if (auto text = lit ? std::nullopt : Resources::LoadText("Shaders/lit.glsl")) lit = Shader::FromSource("lit", *text);
    if (!lit) GTEST_SKIP() << "no lit shader";
    // Registered under the names the polish looks up, before it runs, so the pointers can be
    // compared with what the renderers end up with.
    Shader* idolHair = Shader::FromSource("Performers/IdolHair", props);
    Shader* idolCloth = Shader::FromSource("Performers/IdolCloth", props);
    auto make = [](Shader* s, const char* name, float smooth, float metal, Color base) {
        auto m = std::make_shared<Material>(s);
        m->name = name;
        m->SetFloat("_Smoothness", smooth);
        m->SetFloat("_Metallic", metal);
        m->SetColor("_BaseColor", base);
        return m;
    };
    auto hair = make(hairGraph, "MAT_PageantA_Hair", 0.3f, 0, Color(1, 1, 1, 1));
    // Starts glossier, more metallic and brighter than the polish allows, so each of the three
    // values has to come down.
    auto shoe = make(lit, "MAT_WKVad_Loafer", 0.9f, 0.5f, Color(0.95f, 0.5f, 0.2f, 1));
    auto clasp = make(lit, "MAT_Clasp", 0.5f, 0.1f, Color(1, 1, 1, 1));
    // Uses the same lit shader as the shoe and the clasp, so the move to the cloth shader must
    // depend on something other than the source shader.
    auto knit = make(lit, "MAT_WKVad_Skirt", 0.3f, 0, Color(1, 1, 1, 1));
    GameObject* root = GameObject::Create("Idol");
    auto add = [&](const char* name, std::shared_ptr<Material> m) {
        GameObject* go = GameObject::Create(name, root->transform());
        // Skinned renderers are used because the bone count and the offscreen update checked below
        // belong to that type.
        auto* r = go->AddComponent<SkinnedMeshRenderer>();
        r->SetSharedMaterial(std::move(m));
        return r;
    };
    auto* h = add("HAIR_Back", hair);
    auto* f = add("FEET", shoe);
    auto* c = add("NECK", clasp);
    auto* k = add("SKIRT", knit);
    PerformerIdolRig::ApplyExternalVadIdolPolish(root);

    ASSERT_NE(h->sharedMaterial(), hair);  // a copy: the shared asset stays as loaded
    // The source material keeps its shader, so other users of the shared asset see no change.
    EXPECT_EQ(hair->shader(), hairGraph);
    EXPECT_EQ(h->sharedMaterial()->shader(), idolHair);
    EXPECT_EQ(h->sharedMaterial()->renderQueue(), 2450);
    EXPECT_FLOAT_EQ(h->sharedMaterial()->GetFloat("_AlphaCutoff"), 0.34f);
    EXPECT_FLOAT_EQ(h->sharedMaterial()->GetFloat("_StrandVariation"), 0.22f);
    EXPECT_EQ(h->shadowCastingMode, ShadowCastingMode::Off);
    EXPECT_FALSE(h->receiveShadows);
    EXPECT_EQ(h->maxBonesPerVertex, 4);
    EXPECT_TRUE(h->updateWhenOffscreen);

    Material& loafer = *f->sharedMaterial();
    EXPECT_EQ(loafer.shader(), lit);  // a hard surface is never matte fabric
    // Smoothness falls from 0.9 to 0.74, metallic from 0.5 to 0.08 and red from 0.95 to 0.84.
    EXPECT_FLOAT_EQ(loafer.GetFloat("_Smoothness"), 0.74f);
    EXPECT_FLOAT_EQ(loafer.GetFloat("_Metallic"), 0.08f);
    EXPECT_FLOAT_EQ(loafer.GetColor("_BaseColor").r, 0.84f);
    // The clasp goes the other way: metallic rises from 0.1 to 0.86 and smoothness from 0.5 to
    // 0.78, so it reads as metal while the shoe does not.
    EXPECT_FLOAT_EQ(c->sharedMaterial()->GetFloat("_Metallic"), 0.86f);
    EXPECT_FLOAT_EQ(c->sharedMaterial()->GetFloat("_Smoothness"), 0.78f);
    EXPECT_EQ(k->sharedMaterial()->shader(), idolCloth);
    // A null root must be accepted without a crash.
    PerformerIdolRig::ApplyExternalVadIdolPolish(nullptr);
    Scene::Clear();
}

}  // namespace
