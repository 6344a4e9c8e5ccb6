/*
 * Checks the city shaders first as data, then on a live GLES 3 backend. The first test looks
 * shaders up by path and checks declared properties and blend and cull states. The second draws a
 * quad with each shader and keyword set in the table and fails on logged warnings or errors; no
 * pixels are read back. Both point the shared resource roots at the source tree's assets before
 * the first lookup and empty them at the end.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "engine/core/Screen.h"
#include "engine/render/Camera.h"
#include "engine/render/GlesBackend.h"
#include "engine/render/Graphics.h"
#include "engine/render/HeadlessGlContext.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/PrimitiveMeshes.h"
#include "engine/render/RenderSystem.h"

using namespace vestrel;

namespace {

// One draw case. A shader may appear more than once, as JongnoWetAsphalt does, to be drawn with
// and without _NORMALMAP.
struct Variant {
    const char* shader;
    std::vector<std::string> keywords;
};

// Every city shader, with the keywords the districts enable on it.
const Variant Variants[] = {
    {"Coast/ShopsDistant", {}},
    {"Coast/ShopsGlass", {}},
    {"Coast/ShopsCityReturn", {}},
    {"Coast/TruckContact", {}},
    {"Coast/GwanganTowerTwilight", {}},
    {"Jongno/Stream", {}},
    {"Jongno/JongnoWetAsphalt", {}},
    {"Jongno/JongnoWetAsphalt", {"_NORMALMAP"}},
    {"Jongno/JongnoFacade", {}},
    {"Jongno/JongnoPhotoNight", {"_EMISSION"}},
};

}  // namespace

TEST(CityShaders, EachParsesAndDeclaresWhatTheDistrictsSet) {
    Resources::SetRoots({VESTREL_SOURCE_DIR "/assets"});
    struct Expect { const char* shader; std::vector<const char*> properties; };
    const Expect expects[] = {
        {"Coast/ShopsDistant", {"_BaseMap", "_SkyTex", "_HorizonTex"}},
        {"Coast/ShopsGlass", {"_SkyTex", "_HorizonTex"}},
        {"Coast/ShopsCityReturn", {"_BaseMap", "_SkyTex", "_HorizonTex"}},
        {"Coast/GwanganTowerTwilight", {"_BaseMap", "_BaseColor", "_Smoothness", "_TwilightLights", "_SkyTex", "_HorizonTex"}},
        {"Jongno/Stream", {"_BaseMap"}},
        {"Jongno/JongnoWetAsphalt", {"_BaseMap", "_BumpMap", "_BaseColor", "_BumpScale", "_Wetness"}},
        {"Jongno/JongnoFacade", {"_BaseMap", "_BaseColor", "_EmissionScale"}},
        {"Jongno/JongnoPhotoNight", {"_BaseMap", "_BaseColor", "_Smoothness", "_EmissionMap", "_EmissionColor"}},
    };
    for (const Expect& e : expects) {
        Shader* shader = Shader::Find(e.shader);
        // Fatal, because the next line dereferences the pointer; the property checks are
        // non-fatal, so one run reports every missing name of a shader.
        ASSERT_TRUE(shader) << e.shader;
        for (const char* p : e.properties) EXPECT_TRUE(shader->FindProperty(Shader::PropertyToID(p))) << e.shader << " " << p;
    }
    // The arcs show their back faces to the street; the glass and arcs blend.
    EXPECT_EQ(Material(Shader::Find("Coast/ShopsCityReturn")).renderState().cull, CullMode::Off);
    EXPECT_TRUE(Material(Shader::Find("Coast/ShopsGlass")).renderState().blend);
    // TruckContact has no row in the table above, so its blend state is all this test checks of
    // it.
    EXPECT_TRUE(Material(Shader::Find("Coast/TruckContact")).renderState().blend);
    Resources::SetRoots({});
}

// Each shader compiles and links on the GLES 3 backend and draws a quad
// without a GL or shader error.
TEST(CityShaders, CompileAndDrawOnTheGlesBackend) {
    constexpr int W = 16, H = 16;
    Resources::SetRoots({VESTREL_SOURCE_DIR "/assets"});
    HeadlessGlContext context(W, H);
    // A machine without GLES 3 skips the test instead of failing it.
    if (!context.ok()) GTEST_SKIP() << "No GLES 3 context (" << context.error() << ")";
    auto backend = GlesBackend::Create();
    if (!backend) GTEST_SKIP() << "No GLES 3 backend";
    Graphics::SetBackend(std::move(backend));
    Screen::SetSize(W, H);
    for (const Variant& v : Variants) {
        std::vector<std::string> errors;
        // Installed before the lookup, so messages from loading the shader count as well as those
        // from drawing. The lambda refers to this iteration's vector, so it must be removed before
        // the loop body ends.
        int hook = Log::AddListener([&](LogLevel level, const std::string& m) {
            if (level == LogLevel::Error || level == LogLevel::Warning) errors.push_back(m);
        });
        Shader* shader = Shader::Find(v.shader);
        ASSERT_TRUE(shader) << v.shader;
        auto material = std::make_shared<Material>(shader);
        for (const auto& k : v.keywords) material->EnableKeyword(k);
        GameObject* cam = GameObject::Create("Camera");
        cam->AddComponent<Camera>();
        GameObject* quad = GameObject::Create("Quad");
        quad->transform()->SetLocalPosition({0, 0, 2});
        quad->transform()->SetLocalScale({4, 4, 1});
        quad->AddComponent<MeshFilter>()->sharedMesh = PrimitiveMeshes::Get(PrimitiveType::Quad);
        quad->AddComponent<MeshRenderer>()->SetSharedMaterial(material);
        RenderSystem::RenderFrame();
        Scene::Clear();
        Log::RemoveListener(hook);
        // Non-fatal, so a shader that logs errors doesn't keep the later variants from being
        // drawn.
        for (const auto& e : errors) ADD_FAILURE() << v.shader << ": " << e;
    }
    // Unset while the GL context, a local of this test, still exists.
    Graphics::SetBackend(nullptr);
    Resources::SetRoots({});
}
