#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>

#include "GlTestContext.h"
#include "GuiTestSupport.h"
#include "engine/core/Screen.h"
#include "engine/gui/GUI.h"
#include "engine/gui/GUIStyle.h"
#include "engine/gui/GuiDraw.h"
#include "engine/core/Resources.h"
#include "engine/render/GlesBackend.h"
#include "engine/render/Material.h"
#include "engine/render/Graphics.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Texture2D.h"

using namespace vestrel;
using namespace vestrel::test;

namespace {

constexpr int Width = 800, Height = 500;
constexpr float Scale = 1.25f;

const Rect Panel(40, 30, 560, 340);
const Rect Button(400, 300, 160, 50);
const Rect RimOnly(70, 300, 120, 50);
const Rect ClipGroup(400, 100, 150, 40);
const Color ButtonFill(0.20f, 0.45f, 0.85f, 1);
const char* Lines[] = {"무대에 오신 것을 환영합니다", "Welcome to the stage!", "ステージへようこそ", "欢迎来到舞台"};
const TextLanguage LineLanguages[] = {TextLanguage::Korean, TextLanguage::Korean, TextLanguage::Japanese,
                                      TextLanguage::SimplifiedChinese};
// The same ideographs in the forms of each language, side by side: 直 and 骨
// differ in Chinese, 返 in all three.
// Whole pixels apart, so that equal forms would draw equal pixels.
const Rect FormCells[] = {{196, 300, 64, 40}, {264, 300, 64, 40}, {332, 300, 64, 40}};
const TextLanguage FormLanguages[] = {TextLanguage::Korean, TextLanguage::Japanese, TextLanguage::SimplifiedChinese};

void DrawPanel() {
    GUI::SetMatrix(Matrix4x4::Scale({Scale, Scale, 1}));
    GUI::DrawTexture(Panel, nullptr, ScaleMode::StretchToFill, true, 0, Color(1, 0.9f, 0.72f, 0.36f), 0, 22);
    GUI::DrawTexture(Panel, nullptr, ScaleMode::StretchToFill, true, 0, Color(1, 0.92f, 0.76f, 0.84f), 1.8f, 22);

    GUIStyle text;
    text.fontSize = 24;
    text.alignment = TextAnchor::MiddleLeft;
    text.clipping = TextClipping::Clip;
    text.normal.textColor = Color::white;
    for (int i = 0; i < 4; ++i) {
        text.language = LineLanguages[i];
        GUI::Label({70, 100 + 50.0f * i, 500, 40}, GUIContent(Lines[i]), text);
    }
    text.language.reset();
    GUIStyle forms = text;
    forms.fontSize = 20;
    for (int i = 0; i < 3; ++i) {
        GUI::language = FormLanguages[i];
        GUI::Label(FormCells[i], GUIContent("直骨返"), forms);
    }
    GUI::language = TextLanguage::Korean;

    GUI::BeginGroup(ClipGroup);
    GUI::Label({0, 0, 400, 40}, GUIContent("Clipped at the group edge"), text);
    GUI::EndGroup();

    GUIStyle small = text;
    small.fontSize = 14;
    small.fontStyle = FontStyle::Italic;
    GUI::Label({70, 60, 300, 30}, GUIContent("No glyph: \xF4\x8F\xBF\xBD — italic"), small);

    GUI::DrawTexture(Button, nullptr, ScaleMode::StretchToFill, true, 0, ButtonFill, 0, 14);
    GUI::DrawTexture(Button, nullptr, ScaleMode::StretchToFill, true, 0, Color::white, 2, 14);
    GUIStyle label = text;
    label.fontSize = 20;
    label.fontStyle = FontStyle::Bold;
    label.alignment = TextAnchor::MiddleCenter;
    GUI::Label(Button, GUIContent("시작 Start"), label);

    GUI::DrawTexture(RimOnly, nullptr, ScaleMode::StretchToFill, true, 0, Color::red, Vector4(3, 3, 3, 3),
                     Vector4(12, 12, 12, 12));
}

struct Pixels {
    std::vector<std::uint8_t> rgba;
    const std::uint8_t* At(float guiX, float guiY) const {
        int x = int(guiX * Scale), y = int(guiY * Scale);
        return &rgba[(std::size_t(y) * Width + x) * 4];
    }
    // Bright (text) pixels in a GUI-unit rect.
    int Bright(const Rect& r) const {
        int n = 0;
        for (int y = int(r.y * Scale); y < int(r.yMax() * Scale); ++y)
            for (int x = int(r.x * Scale); x < int(r.xMax() * Scale); ++x) {
                const std::uint8_t* p = &rgba[(std::size_t(y) * Width + x) * 4];
                if (p[0] > 200 && p[1] > 200 && p[2] > 200) ++n;
            }
        return n;
    }
};

void ExpectColour(const std::uint8_t* p, Color c, int tolerance, const char* what) {
    EXPECT_NEAR(p[0], c.r * 255, tolerance) << what;
    EXPECT_NEAR(p[1], c.g * 255, tolerance) << what;
    EXPECT_NEAR(p[2], c.b * 255, tolerance) << what;
}

// The render backend on the test's context, drawing the GUI into the window's
// framebuffer as a frame does.
std::unique_ptr<GlesBackend> Backend(int width, int height) {
    const char* assets = std::getenv("VESTREL_ASSETS");
    Resources::SetRoots({assets ? assets : VESTREL_SOURCE_DIR "/assets"});
    auto backend = GlesBackend::Create();
    if (backend) backend->SetScreenSize(width, height);
    return backend;
}

}  // namespace

TEST(Screenshot, PanelWithRoundedRectsRimAndFourLanguages) {
    GlTestContext gl(Width, Height);
    if (!gl.ok()) GTEST_SKIP() << "no headless GLES 3 context: " << gl.error();
    ResetGui();
    GuiLayer::SetScreenSize(Width, Height);
    Frame({}, DrawPanel);
    const GuiDrawList& list = GuiLayer::drawList();
    EXPECT_LE(list.CountBatches(), 2);

    auto backend = Backend(Width, Height);
    ASSERT_TRUE(backend);
    const Color background(0.10f, 0.12f, 0.18f);
    gl.Clear(background.r, background.g, background.b, true);
    backend->DrawGui(GuiLayer::drawList());
    EXPECT_EQ(backend->lastGuiStats().drawCalls, list.CountBatches());
    Pixels px{gl.Read(true)};
    EXPECT_TRUE(GlTestContext::KeepPng("gui-panel.png", px.rgba, Width, Height));

    // Outside the panel: the clear colour.
    ExpectColour(px.At(10, 10), background, 1, "background");
    // Inside the panel: the translucent cream over the background.
    Color panel = Color::Lerp(background, Color(1, 0.9f, 0.72f), 0.36f);
    ExpectColour(px.At(300, 80), panel, 3, "panel fill");
    // The panel's rounded corner leaves the background at the very corner.
    ExpectColour(px.At(Panel.x + 1, Panel.y + 1), background, 2, "panel corner");

    // The solid button: its fill inside, its rounded corner outside.
    ExpectColour(px.At(Button.x + 8, Button.y + 25), ButtonFill, 2, "button fill");
    const std::uint8_t* corner = px.At(Button.x + 1, Button.y + 1);
    EXPECT_GT(std::abs(corner[2] - int(ButtonFill.b * 255)), 60) << "button corner is rounded off";
    // Its white rim on the left edge.
    EXPECT_GT(px.At(Button.x + 0.6f, Button.y + 25)[1], 220);

    // The rim-only rect: red on its edge, the panel inside.
    const std::uint8_t* edge = px.At(RimOnly.x + 1.2f, RimOnly.y + 25);
    EXPECT_GT(edge[0], 200);
    EXPECT_LT(edge[1], 60);
    ExpectColour(px.At(RimOnly.x + 60, RimOnly.y + 25), panel, 3, "inside the rim");

    // The ideographs differ between the languages' forms: no two cells alike.
    auto cell = [&](int i) {
        std::vector<bool> bits;
        for (int y = int(FormCells[i].y * Scale); y < int(FormCells[i].yMax() * Scale); ++y)
            for (int x = int(FormCells[i].x * Scale); x < int(FormCells[i].xMax() * Scale); ++x)
                bits.push_back(px.rgba[(std::size_t(y) * Width + x) * 4] > 160);
        return bits;
    };
    EXPECT_GT(px.Bright(FormCells[0]), 100);
    EXPECT_NE(cell(0), cell(1)) << "Korean and Japanese forms";
    EXPECT_NE(cell(1), cell(2)) << "Japanese and Chinese forms";
    EXPECT_NE(cell(0), cell(2)) << "Korean and Chinese forms";

    // Each language line draws glyphs, and nothing past its own text.
    for (int i = 0; i < 4; ++i) {
        Rect line(70, 100 + 50.0f * i, 320, 40);
        EXPECT_GT(px.Bright(line), 150) << Lines[i];
    }
    EXPECT_EQ(px.Bright({70 + 24 * 6 + 4, 250, 200, 40}), 0) << "past the Chinese line";
    // The clipped label draws inside its group and not a pixel beyond it.
    EXPECT_GT(px.Bright(ClipGroup), 100);
    EXPECT_EQ(px.Bright({ClipGroup.xMax() + 1, ClipGroup.y, 40, ClipGroup.height}), 0);
}

// A material draw lands on its rect with its own uniforms, between GUI quads
// drawn before and after it (the GUI's own state comes back afterwards).
TEST(Screenshot, MaterialQuadDrawsItsShaderInItsRect) {
    GlTestContext gl(64, 64);
    if (!gl.ok()) GTEST_SKIP() << "no headless GLES 3 context: " << gl.error();
    ResetGui();
    GuiLayer::SetScreenSize(64, 64);
    Shader* shader = Shader::FromSource("Test/GuiUvPaint", R"(
#pragma vestrel property _Params vector 0 0 0 1
uniform vec4 _Params;
#ifdef VERTEX
out vec2 v_UV;
void main() {
    v_UV = a_UV0;
    gl_Position = vestrel_MatrixVP * (vestrel_ObjectToWorld * vec4(ObjectPosition(), 1.0));
}
#endif
#ifdef FRAGMENT
in vec2 v_UV;
out vec4 fragColor;
// Red across u, green up v, blue from the draw's own values.
void main() { fragColor = vec4(v_UV.x, v_UV.y, _Params.z, 1.0); }
#endif
)");
    ASSERT_TRUE(shader);
    Material material(shader);
    Frame({}, [&] {
        PropertySheet values;
        values.SetVector(Shader::PropertyToID("_Params"), {0, 0, 1, 1});
        GUI::DrawTexture({0, 0, 16, 16}, nullptr, ScaleMode::StretchToFill, true, 0, Color::white, 0, 0);
        GuiDraw::MaterialQuad({16, 16, 32, 32}, &material, values, {0, 0, 1, 1}, Color::white);
        GUI::DrawTexture({48, 48, 16, 16}, nullptr, ScaleMode::StretchToFill, true, 0, Color::white, 0, 0);
    });
    auto backend = Backend(64, 64);
    ASSERT_TRUE(backend);
    gl.Clear(0, 0, 0, true);
    backend->DrawGui(GuiLayer::drawList());
    EXPECT_EQ(backend->lastGuiStats().drawCalls, 3);
    auto px = gl.Read(true);
    EXPECT_TRUE(GlTestContext::KeepPng("gui-material.png", px, 64, 64));
    auto at = [&](int x, int y) { return &px[(std::size_t(y) * 64 + x) * 4]; };
    ExpectColour(at(8, 8), Color::white, 2, "quad before");
    ExpectColour(at(56, 56), Color::white, 2, "quad after");
    ExpectColour(at(30, 8), Color::black, 2, "outside the material rect");
    // Near the rect's top-left corner: u about 0, v about 1 (v runs up).
    const std::uint8_t* topLeft = at(16, 16);
    EXPECT_LT(topLeft[0], 30);
    EXPECT_GT(topLeft[1], 225);
    EXPECT_GT(topLeft[2], 240);
    const std::uint8_t* bottomRight = at(47, 47);
    EXPECT_GT(bottomRight[0], 225);
    EXPECT_LT(bottomRight[1], 30);
}

// A material quad shows what a plain quad in its place shows: cut at the
// edges of its groups, nested clips intersected, under the GUI's scale and
// in a turned group's own frame; wholly outside, it is neither planned nor
// drawn.
TEST(Screenshot, MaterialQuadsAreClippedAsPlainQuadsAre) {
    constexpr int Size = 64;
    GlTestContext gl(Size, Size);
    if (!gl.ok()) GTEST_SKIP() << "no headless GLES 3 context: " << gl.error();
    ResetGui();
    GuiLayer::SetScreenSize(Size, Size);
    Shader* shader = FlatWhiteShader();
    ASSERT_TRUE(shader);
    Material material(shader);
    auto backend = Backend(Size, Size);
    ASSERT_TRUE(backend);
    auto turned = Matrix4x4::Translate({32, 32, 0}) * Matrix4x4::Rotate(Quaternion::Euler(0, 0, 45));

    using Place = std::function<void(const Rect&)>;
    struct Case {
        const char* name;
        std::function<void(const Place&)> layout;
        int lit;        // pixels inside the clip
        int tolerance;  // pixels a cut along a turned edge may land either side of
    };
    const Case cases[] = {
        {"half outside a group",
         [](const Place& quad) {
             GUI::BeginGroup({0, 0, 32, 64});
             quad({16, 16, 32, 32});
             GUI::EndGroup();
         },
         16 * 32, 0},
        {"wholly outside a group",
         [](const Place& quad) {
             GUI::BeginGroup({0, 0, 32, 32});
             quad({40, 40, 16, 16});
             GUI::EndGroup();
         },
         0, 0},
        {"nested groups intersect",
         [](const Place& quad) {
             GUI::BeginGroup({8, 8, 40, 40});
             GUI::BeginGroup({16, 16, 40, 40});
             quad({-24, -24, 64, 64});
             GUI::EndGroup();
             GUI::EndGroup();
         },
         24 * 24, 0},
        {"scaled group",
         [](const Place& quad) {
             GUI::SetMatrix(Matrix4x4::Scale({2, 2, 1}));
             GUI::BeginGroup({4, 4, 16, 16});
             quad({8, 8, 16, 16});
             GUI::EndGroup();
         },
         16 * 16, 0},
        {"upright quad in a turned group",
         [&](const Place& quad) {
             GUI::SetMatrix(turned);
             GUI::BeginGroup({-12, -12, 24, 24});
             GUI::SetMatrix(Matrix4x4::identity);
             quad({0, 0, 64, 64});
             GUI::EndGroup();
         },
         544, 4},  // the pixel centres inside the 24-unit diamond
        {"upright quad outside a turned group",
         [&](const Place& quad) {
             GUI::SetMatrix(turned);
             GUI::BeginGroup({-12, -12, 24, 24});
             GUI::SetMatrix(Matrix4x4::identity);
             quad({60, 60, 8, 8});
             GUI::EndGroup();
         },
         0, 0},
    };
    auto render = [&](const Case& c, bool withMaterial) {
        Frame({}, [&] {
            c.layout([&](const Rect& r) {
                if (withMaterial) GuiDraw::MaterialQuad(r, &material, {}, {0, 0, 1, 1}, Color::white);
                else GUI::DrawTexture(r, nullptr, ScaleMode::StretchToFill, true, 0, Color::white, 0, 0);
            });
        });
        gl.Clear(0, 0, 0, true);
        backend->DrawGui(GuiLayer::drawList());
        auto px = gl.Read(true);
        if (withMaterial) {
            std::string name = "gui-material-clip-" + std::to_string(&c - cases) + ".png";
            EXPECT_TRUE(GlTestContext::KeepPng(name.c_str(), px, Size, Size));
        }
        std::vector<bool> lit(std::size_t(Size) * Size);
        for (std::size_t i = 0; i < lit.size(); ++i) lit[i] = px[i * 4] > 128;
        return lit;
    };
    for (const Case& c : cases) {
        std::vector<bool> plain = render(c, false);
        std::vector<bool> shown = render(c, true);
        const auto& stats = backend->lastGuiStats();
        EXPECT_EQ(stats.batches, c.lit > 0 ? 1 : 0) << c.name;
        EXPECT_EQ(stats.drawCalls, c.lit > 0 ? 1 : 0) << c.name;
        int count = int(std::count(shown.begin(), shown.end(), true)), differ = 0;
        for (std::size_t i = 0; i < shown.size(); ++i) differ += shown[i] != plain[i];
        EXPECT_NEAR(count, c.lit, c.tolerance) << c.name;
        EXPECT_LE(differ, c.tolerance) << c.name << ": pixels where the plain quad differs";
    }
}

TEST(Screenshot, DepthAndTexturesBatch) {
    GlTestContext gl(64, 64);
    if (!gl.ok()) GTEST_SKIP() << "no headless GLES 3 context: " << gl.error();
    ResetGui();
    GuiLayer::SetScreenSize(64, 64);
    // A 2 x 2 texture, rows bottom first: bottom red, green; top blue, white.
    Texture2D checkerTexture(2, 2, TextureFormat::RGBA32, false);
    checkerTexture.sRGB = false;
    checkerTexture.SetFilterMode(FilterMode::Point);
    checkerTexture.SetWrapMode(TextureWrapMode::Clamp);
    checkerTexture.SetPixels32({{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 255}});
    checkerTexture.Apply(false);
    const Texture* checker = &checkerTexture;
    Frame({}, [&] {
        GUI::depth = -1;  // drawn first in code, on top in the picture
        GUI::DrawTexture({0, 0, 32, 32}, nullptr, ScaleMode::StretchToFill, true, 0, Color::black, 0, 0);
        GUI::depth = 0;
        GUI::DrawTexture({0, 0, 64, 64}, checker);
        // Mirrored horizontally through the texture coordinates.
        GUI::DrawTextureWithTexCoords({32, 32, 32, 32}, checker, Rect(1, 0, -1, 1));
    });
    auto backend = Backend(64, 64);
    ASSERT_TRUE(backend);
    gl.Clear(0, 0, 0, true);
    backend->DrawGui(GuiLayer::drawList());
    auto px = gl.Read(true);
    auto at = [&](int x, int y) { return &px[(std::size_t(y) * 64 + x) * 4]; };
    EXPECT_LT(at(8, 8)[0] + at(8, 8)[1] + at(8, 8)[2], 10) << "the lower depth covers the texture";
    EXPECT_GT(at(56, 8)[0], 200);   // top right of the texture: white
    EXPECT_GT(at(8, 56)[0], 200);   // bottom left: red
    EXPECT_LT(at(8, 56)[1], 60);
    EXPECT_GT(at(56, 56)[0], 200);  // the mirrored copy shows red at its bottom right
    EXPECT_LT(at(56, 56)[1], 60);
}

TEST(Screenshot, FrameRenderStepDrawsTheLastRepaint) {
    GlTestContext gl(32, 32);
    if (!gl.ok()) GTEST_SKIP() << "no headless GLES 3 context: " << gl.error();
    ResetGui();
    GuiLayer::SetScreenSize(32, 32);
    Frame({}, [] { GUI::DrawTexture({0, 0, 16, 32}, nullptr, ScaleMode::StretchToFill, true, 0, Color::green, 0, 0); });
    Screen::SetSize(32, 32);
    auto backend = Backend(32, 32);
    ASSERT_TRUE(backend);
    Graphics::SetBackend(std::move(backend));
    gl.Clear(0, 0, 0, true);
    gl.Clear(0, 0, 0);  // a camera's target left bound: the GUI still goes to the window
    GuiLayer::Draw();
    EXPECT_EQ(Graphics::backend()->lastGuiStats().drawCalls, 1);
    Graphics::SetBackend(nullptr);
    auto px = gl.Read(true);
    Screen::Reset();
    EXPECT_GT(px[(16 * 32 + 4) * 4 + 1], 250);   // left half green
    EXPECT_LT(px[(16 * 32 + 28) * 4 + 1], 5);    // right half untouched
}

// The GUI blends in display values: textures that sample as linear light
// (sRGB pictures, render textures) are encoded back, data textures are not.
TEST(Screenshot, TexturesAndRenderTexturesKeepTheirDisplayValues) {
    GlTestContext gl(24, 16);
    if (!gl.ok()) GTEST_SKIP() << "no headless GLES 3 context: " << gl.error();
    ResetGui();
    GuiLayer::SetScreenSize(24, 16);
    auto backend = Backend(24, 16);
    ASSERT_TRUE(backend);
    auto decoded = SolidTexture(1, 1, Color32(128, 128, 128, 255), true);
    auto raw = SolidTexture(1, 1, Color32(128, 128, 128, 255), false);
    // A render texture filled with that grey, as a camera would leave it.
    RenderTexture target(4, 4, 0);
    GLuint name = backend->TextureName(target), fbo = 0;  // preparing it binds the window's framebuffer
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, name, 0);
    glViewport(0, 0, 4, 4);
    glClearColor(0.2158f, 0.2158f, 0.2158f, 1);  // linear light of display grey 128
    glClear(GL_COLOR_BUFFER_BIT);
    Frame({}, [&] {
        GUI::DrawTexture({0, 0, 8, 16}, decoded.get());
        GUI::DrawTexture({8, 0, 8, 16}, raw.get());
        GUI::DrawTexture({16, 0, 8, 16}, &target);
    });
    gl.Clear(0, 0, 0, true);
    backend->DrawGui(GuiLayer::drawList());
    auto px = gl.Read(true);
    EXPECT_NEAR(px[(8 * 24 + 2) * 4], 128, 2);   // encoded back to what the picture holds
    EXPECT_NEAR(px[(8 * 24 + 12) * 4], 128, 2);  // taken as it is
    EXPECT_NEAR(px[(8 * 24 + 20) * 4], 128, 3);  // the render texture, like a picture
    EXPECT_EQ(backend->lastGuiStats().batches, 3);
    glDeleteFramebuffers(1, &fbo);
}

TEST(Screenshot, DefaultSkinControls) {
    GlTestContext gl(420, 260);
    if (!gl.ok()) GTEST_SKIP() << "no headless GLES 3 context: " << gl.error();
    ResetGui();
    GuiLayer::SetScreenSize(420, 260);
    std::string text = "이름 Name 名前";
    bool toggle = true;
    Vector2 scroll;
    auto gui = [&] {
        GUI::Box({10, 10, 400, 240}, GUIContent("설정 Settings"));
        GUI::Button({20, 40, 120, 32}, GUIContent("확인 OK"));
        toggle = GUI::Toggle({150, 40, 120, 32}, toggle, GUIContent("自动 Auto"));
        text = GUI::TextField({20, 84, 250, 30}, text);
        scroll = GUI::BeginScrollView({20, 126, 250, 110}, scroll, {0, 0, 230, 400});
        for (int i = 0; i < 12; ++i) GUI::Label({4, 4 + 32.0f * i, 220, 30}, GUIContent("行 " + std::to_string(i) + " row"));
        GUI::EndScrollView();
    };
    // Focus the field and select the last word, so caret and selection show.
    Frame({Pointer(EventType::MouseDown, 260, 99), Pointer(EventType::MouseUp, 260, 99)}, gui);
    Frame({Key(KeyCode::LeftArrow, EventModifiers::Shift), Key(KeyCode::LeftArrow, EventModifiers::Shift)}, gui);
    auto backend = Backend(420, 260);
    ASSERT_TRUE(backend);
    gl.Clear(0.2f, 0.22f, 0.26f, true);
    backend->DrawGui(GuiLayer::drawList());
    auto px = gl.Read(true);
    EXPECT_TRUE(GlTestContext::KeepPng("gui-controls.png", px, 420, 260));
    // The selection's blue lies over the end of the field's text.
    int blue = 0;
    for (int x = 20; x < 270; ++x) {
        const std::uint8_t* p = &px[(99 * 420 + x) * 4];
        if (p[2] > p[0] + 60) ++blue;
    }
    EXPECT_GT(blue, 10);
}

// A rotated rect and a rotated group's clip draw turned, not as their
// bounding boxes.
TEST(Screenshot, RotatedRectsAndClips) {
    GlTestContext gl(100, 100);
    if (!gl.ok()) GTEST_SKIP() << "no headless GLES 3 context: " << gl.error();
    ResetGui();
    GuiLayer::SetScreenSize(100, 100);
    auto backend = Backend(100, 100);
    ASSERT_TRUE(backend);
    auto turned = [](Vector2 centre) {
        return Matrix4x4::Translate({centre.x, centre.y, 0}) * Matrix4x4::Rotate(Quaternion::Euler(0, 0, 45));
    };
    Frame({}, [&] {
        GUI::SetMatrix(turned({25, 50}));
        GUI::DrawTexture({-15, -15, 30, 30}, nullptr, ScaleMode::StretchToFill, true, 0, Color::red, 0, 0);
        GUI::SetMatrix(turned({75, 50}));
        GUI::BeginGroup({-15, -15, 30, 30});
        GUI::DrawTexture({-50, -50, 200, 200}, nullptr, ScaleMode::StretchToFill, true, 0, Color::green, 0, 0);
        GUI::EndGroup();
    });
    gl.Clear(0, 0, 0, true);
    backend->DrawGui(GuiLayer::drawList());
    auto px = gl.Read(true);
    auto at = [&](int x, int y) { return &px[(std::size_t(y) * 100 + x) * 4]; };
    // The diamond reaches 21 pixels from its centre along the axes ...
    EXPECT_GT(at(25, 50)[0], 250);
    EXPECT_GT(at(25 + 19, 50)[0], 250);
    EXPECT_GT(at(25, 50 - 19)[0], 250);
    // ... and leaves the corners of its bounding box empty.
    EXPECT_LT(at(25 + 14, 50 - 14)[0], 5);
    EXPECT_GT(at(75, 50)[1], 250);
    EXPECT_GT(at(75 + 19, 50)[1], 250);
    EXPECT_LT(at(75 + 14, 50 + 14)[1], 5);
    EXPECT_LT(at(75 - 14, 50 - 14)[1], 5);
    EXPECT_TRUE(GlTestContext::KeepPng("gui-rotated.png", px, 100, 100));
}
