/*
 * Checks what GUI calls record into the draw list and what is then made of that list. The
 * DrawListTest cases draw inside a Frame and read rects, colours, radii, clips and glyph runs back
 * from GuiLayer::drawList(), which holds the latest Frame's recording; some go on to plan batches
 * or pass the list to a NullBackend for its counts. The GuiVertices cases need no GUI state: one
 * fills a list by hand and inspects the packed vertex records, the other compares GuiRound with
 * std::round.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>
#include <string>

#include "GuiTestSupport.h"
#include "engine/gui/GUI.h"
#include "engine/gui/GUISkin.h"
#include "engine/gui/GuiDraw.h"
#include "engine/render/Material.h"
#include "engine/render/NullBackend.h"

using namespace vestrel;
using namespace vestrel::test;

namespace {

// Gives null unless the list holds exactly one command and that is a quad, so callers assert on it
// before reading. The pointer refers into the live list and has to be read before the next Frame.
const GuiDrawCommand* OnlyQuad() {
    const auto& commands = GuiLayer::drawList().commands();
    return commands.size() == 1 && commands[0].kind == GuiDrawCommand::Kind::Quad ? &commands[0] : nullptr;
}

class DrawListTest : public ::testing::Test {
protected:
    void SetUp() override { ResetGui(); }
};

}  // namespace

TEST_F(DrawListTest, RoundedRectAndRimInScreenPixels) {
    Frame({}, [] {
        // Scale applies before the move, so x is 10 * 2 + 5 = 25 and y is 10 * 2 + 7 = 27. Radius
        // 30 becomes 60 and is then held to 20, half of the scaled height 40.
        GUI::SetMatrix(Matrix4x4::Translate({5, 7, 0}) * Matrix4x4::Scale({2, 2, 1}));
        GUI::color = Color(1, 1, 1, 0.5f);
        GUI::DrawTexture({10, 10, 40, 20}, nullptr, ScaleMode::StretchToFill, true, 0, Color(1, 0, 0, 1),
                         Vector4(1, 2, 3, 4), Vector4(4, 30, -2, NAN));
    });
    const GuiDrawCommand* c = OnlyQuad();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->rect, Rect(25, 27, 80, 40));
    EXPECT_EQ(c->color, Color(1, 0, 0, 0.5f));
    EXPECT_EQ(c->borders, Vector4(2, 4, 6, 8));
    // Radii scale too, stop at half the shorter side, and bad ones become 0.
    EXPECT_EQ(c->radii, Vector4(8, 20, 0, 0));
    EXPECT_TRUE(c->texture == nullptr);
}

TEST_F(DrawListTest, ScaleModesPlaceAndCropTheImage) {
    auto wideTexture = SolidTexture(200, 100, Color32(255, 255, 255, 255));  // aspect 2
    const Texture* wide = wideTexture.get();
    // rect is where the image lands and uv the part of it shown. For aspect 2 in a 100 x 100 box,
    // fitting gives 100 x 50 centred at y 25, while cropping fills the height and keeps the middle
    // half of the width, u 0.25 to 0.75.
    struct Case {
        ScaleMode mode;
        Rect rect, uv;
    } cases[] = {
        {ScaleMode::StretchToFill, {0, 0, 100, 100}, {0, 0, 1, 1}},
        {ScaleMode::ScaleToFit, {0, 25, 100, 50}, {0, 0, 1, 1}},
        {ScaleMode::ScaleAndCrop, {0, 0, 100, 100}, {0.25f, 0, 0.5f, 1}},
    };
    for (const Case& k : cases) {
        Frame({}, [&] { GUI::DrawTexture({0, 0, 100, 100}, wide, k.mode); });
        const GuiDrawCommand* c = OnlyQuad();
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->rect, k.rect) << int(k.mode);
        EXPECT_EQ(c->uv, k.uv) << int(k.mode);
    }
    // An explicit aspect wins over the image's own.
    Frame({}, [&] { GUI::DrawTexture({0, 0, 100, 100}, wide, ScaleMode::ScaleToFit, true, 0.5f); });
    ASSERT_NE(OnlyQuad(), nullptr);
    EXPECT_EQ(OnlyQuad()->rect, Rect(25, 0, 50, 100));
}

TEST_F(DrawListTest, NothingOutsideRepaintOrClipOrWhenInvisible) {
    Event down = Pointer(EventType::MouseDown, 5, 5);
    GuiLayer::RunEvent(down, [] { GUI::DrawTexture({0, 0, 10, 10}, nullptr); });
    Frame({}, [] {
        GUI::DrawTexture({900, 900, 10, 10}, nullptr);  // off the 800 x 600 screen
        GUI::DrawTexture({0, 0, 10, 10}, nullptr, ScaleMode::StretchToFill, true, 0, Color::clear, 0, 0);
        // Zero alpha in GUI::color hides the draw that follows, even with a NaN in another
        // channel.
        GUI::color = Color(NAN, 1, 1, 0);
        GUI::DrawTexture({0, 0, 10, 10}, nullptr);
    });
    EXPECT_TRUE(GuiLayer::drawList().empty());
}

TEST_F(DrawListTest, FewBatchesAndDepthOrder) {
    auto aTexture = SolidTexture(1, 1, Color32(255, 255, 255, 255)), bTexture = SolidTexture(1, 1, Color32(0, 0, 0, 255));
    const Texture *a = aTexture.get(), *b = bTexture.get();
    Frame({}, [&] {
        for (int i = 0; i < 20; ++i) {
            GUI::DrawTexture({0, float(i) * 20, 100, 18}, nullptr, ScaleMode::StretchToFill, true, 0, Color::gray, 1, 6);
            GUI::Label({0, float(i) * 20, 100, 18}, GUIContent("라벨 label " + std::to_string(i)));
            GUI::DrawTexture({110, float(i) * 20, 16, 16}, a);
        }
    });
    // Plain rects, text and one texture share a single batch.
    EXPECT_EQ(GuiLayer::drawList().CountBatches(), 1);

    // The three quads cover the same spot, so their order shows. Merging the two draws of a would
    // leave b on top instead of a.
    Frame({}, [&] {
        GUI::DrawTexture({0, 0, 10, 10}, a);
        GUI::DrawTexture({0, 0, 10, 10}, b);
        GUI::DrawTexture({0, 0, 10, 10}, a);
    });
    EXPECT_EQ(GuiLayer::drawList().CountBatches(), 3);

    Frame({}, [&] {
        GUI::depth = 5;
        GUI::DrawTexture({0, 0, 10, 10}, nullptr, ScaleMode::StretchToFill, true, 0, Color::red, 0, 0);
        GUI::depth = -5;
        GUI::DrawTexture({0, 0, 10, 10}, nullptr, ScaleMode::StretchToFill, true, 0, Color::green, 0, 0);
        // Back at the first depth: blue has to sort before green yet stay after red, so equal
        // depths keep the order in which they were recorded.
        GUI::depth = 5;
        GUI::DrawTexture({0, 0, 10, 10}, nullptr, ScaleMode::StretchToFill, true, 0, Color::blue, 0, 0);
    });
    const auto& c = GuiLayer::drawList().commands();
    ASSERT_EQ(c.size(), 3u);
    EXPECT_EQ(c[0].color, Color::red);
    EXPECT_EQ(c[1].color, Color::blue);
    EXPECT_EQ(c[2].color, Color::green);  // lowest depth last: on top
}

// A material draw breaks the batch on both sides, keeps the values set for
// it even when the caller changes them for the next draw, and is dropped
// (not drawn white) without a material.
TEST_F(DrawListTest, MaterialQuadsBreakTheBatchAndKeepTheirOwnValues) {
    Shader* shader = Shader::FromSource("Test/GuiParams", R"(
uniform vec4 _Params;
#ifdef VERTEX
void main() { gl_Position = vestrel_MatrixVP * (vestrel_ObjectToWorld * vec4(ObjectPosition(), 1.0)); }
#endif
#ifdef FRAGMENT
out vec4 fragColor;
void main() { fragColor = _Params; }
#endif
)");
    ASSERT_TRUE(shader);
    Material material(shader);
    const int params = Shader::PropertyToID("_Params");
    Frame({}, [&] {
        GUI::SetMatrix(Matrix4x4::Scale({2, 2, 1}));
        // One sheet serves several draws and is changed between them, so a recorded command cannot
        // simply refer to it.
        PropertySheet values;
        GUI::DrawTexture({0, 0, 10, 10}, nullptr);
        values.SetVector(params, {1, 0, 0, 1});
        GuiDraw::MaterialQuad({10, 20, 30, 40}, &material, values, {0, 0, 1, 1}, Color::white);
        values.SetVector(params, {0, 1, 0, 1});
        GuiDraw::MaterialQuad({50, 20, 30, 40}, &material, values, {0, 0, 1, 1}, Color(1, 1, 1, 0.5f));
        GuiDraw::MaterialQuad({50, 20, 30, 40}, nullptr, values, {0, 0, 1, 1}, Color::white);
        GuiDraw::MaterialQuad({50, 20, 30, 40}, &material, values, {0, 0, 1, 1}, Color(1, 1, 1, 0));
        GUI::DrawTexture({0, 0, 10, 10}, nullptr);
        GUI::DrawTexture({0, 20, 10, 10}, nullptr);
    });
    GuiDrawList& list = GuiLayer::drawList();
    const auto& c = list.commands();
    // Of the seven draws above, the one without a material and the one with zero alpha leave no
    // command.
    ASSERT_EQ(c.size(), 5u);
    ASSERT_EQ(c[1].kind, GuiDrawCommand::Kind::Material);
    EXPECT_EQ(c[1].rect, Rect(20, 40, 60, 80));
    EXPECT_EQ(c[1].material, &material);
    ASSERT_NE(list.sheet(c[1]), nullptr);
    ASSERT_NE(list.sheet(c[2]), nullptr);
    EXPECT_EQ(list.sheet(c[1])->Find(params)->value, Vector4(1, 0, 0, 1));
    EXPECT_EQ(list.sheet(c[2])->Find(params)->value, Vector4(0, 1, 0, 1));
    EXPECT_EQ(c[2].color.a, 0.5f);

    auto batches = list.PlanBatches();
    // The two material draws are neighbours with the same material and still do not merge, as they
    // carry different values.
    ASSERT_EQ(batches.size(), 4u);  // white, material, material, the two whites after
    EXPECT_EQ(batches[1].material, &material);
    EXPECT_EQ(batches[1].commandCount, 1);
    EXPECT_EQ(batches[3].firstCommand, 3);
    EXPECT_EQ(batches[3].commandCount, 2);
    EXPECT_EQ(batches[3].material, nullptr);

    NullBackend backend;
    backend.DrawGui(list);
    EXPECT_EQ(backend.lastGuiStats().batches, 4);
    // Material rects are not GUI-program quads.
    EXPECT_EQ(backend.lastGuiStats().quads, 3);
}

// The part of a material rect its clip lets through, in the rect's unit
// square; the null backend plans no batch for one wholly outside, as the
// GLES backend draws none.
TEST_F(DrawListTest, MaterialRectsAreCutToTheirClip) {
    // Cosine and sine of 45 degrees. The offset 50 - 100 * k in the transform below keeps (50, 50)
    // in place: 50 * k + 50 * k + 50 - 100 * k = 50.
    const float k = 0.70710678f;
    // Screen into a frame turned 45 degrees about (50, 50).
    const GuiAffine turned{k, -k, k, k, 50 - 100 * k, 50};
    struct Case {
        const char* name;
        Rect clip;
        GuiAffine clipFromScreen;
        int corners;
        Rect bounds;  // of the corners, in the unit square
    };
    // Seen on screen, a turned clip is a diamond. The 20 x 20 one is centred on (50, 50) and
    // reaches 10 * sqrt(2) = 14.14 each way, from 0.359 to 0.641 of the rect. The 40 x 40 one is
    // centred on the rect's corner (0, 0) and reaches 28.28, so a triangle of it is left inside.
    const Case cases[] = {
        {"inside", {0, 0, 200, 200}, {}, 4, {0, 0, 1, 1}},
        {"right half cut", {0, 0, 50, 200}, {}, 4, {0, 0, 0.5f, 1}},
        {"corner", {50, 50, 100, 100}, {}, 4, {0.5f, 0.5f, 0.5f, 0.5f}},
        {"touching, not overlapping", {100, 0, 50, 100}, {}, 0, {}},
        {"outside", {200, 200, 10, 10}, {}, 0, {}},
        {"turned clip inside the rect", {40, 40, 20, 20}, turned, 4, {0.359f, 0.359f, 0.283f, 0.283f}},
        {"turned clip about a corner", {-40.7107f, 30, 40, 40}, turned, 3, {0.0f, 0.0f, 0.283f, 0.283f}},
    };
    for (const Case& c : cases) {
        GuiDrawCommand command;
        command.kind = GuiDrawCommand::Kind::Material;
        command.rect = {0, 0, 100, 100};
        command.uv = {0, 0, 1, 1};
        command.clip = c.clip;
        command.clipFromScreen = c.clipFromScreen;
        GuiClippedRect shown;
        ClipGuiMaterialRect(command, shown);
        ASSERT_EQ(shown.count, c.corners) << c.name;
        if (shown.count == 0) continue;
        // The bounds start inside out, so the first corner sets both ends.
        float x0 = 1, y0 = 1, x1 = 0, y1 = 0, turn = 0;
        for (int i = 0; i < shown.count; ++i) {
            Vector2 p = shown.corners[i], q = shown.corners[(i + 1) % shown.count];
            x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
            // Sums the cross products around the outline, which gives twice the signed area. The
            // whole unit square taken as (0,0), (1,0), (1,1), (0,1) gives 2, so a positive sum
            // means the same winding.
            turn += p.x * q.y - q.x * p.y;
        }
        EXPECT_GT(turn, 0) << c.name << ": wound as the whole rect";
        // The expected bounds are rounded to three decimals, hence the wide tolerance.
        EXPECT_NEAR(x0, c.bounds.x, 2e-3f) << c.name;
        EXPECT_NEAR(y0, c.bounds.y, 2e-3f) << c.name;
        EXPECT_NEAR(x1, c.bounds.xMax(), 2e-3f) << c.name;
        EXPECT_NEAR(y1, c.bounds.yMax(), 2e-3f) << c.name;
    }

    Shader* shader = FlatWhiteShader();
    ASSERT_TRUE(shader);
    Material material(shader);
    // A turned group's clip is not culled against at recording: the plan drops it.
    Frame({}, [&] {
        GUI::SetMatrix(Matrix4x4::Translate({50, 50, 0}) * Matrix4x4::Rotate(Quaternion::Euler(0, 0, 45)));
        GUI::BeginGroup({-10, -10, 20, 20});
        // Going back to the identity makes the two quads upright while the group's clip stays
        // turned. The first lies well outside that clip and the second overlaps it.
        GUI::SetMatrix(Matrix4x4::identity);
        GuiDraw::MaterialQuad({100, 100, 20, 20}, &material, {}, {0, 0, 1, 1}, Color::white);
        GuiDraw::MaterialQuad({50, 50, 20, 20}, &material, {}, {0, 0, 1, 1}, Color::white);
        GUI::EndGroup();
    });
    ASSERT_EQ(GuiLayer::drawList().commands().size(), 2u);
    NullBackend backend;
    backend.DrawGui(GuiLayer::drawList());
    EXPECT_EQ(backend.lastGuiStats().batches, 1);
}

TEST_F(DrawListTest, StyledControlsTintAndChooseTheirState) {
    auto plateTexture = SolidTexture(1, 1, Color32(255, 255, 255, 255));
    const Texture* plate = plateTexture.get();
    GUIStyle style;
    style.normal = {plate, Color(1, 0, 0, 1)};
    style.hover = {plate, Color(0, 1, 0, 1)};
    style.active = {plate, Color(0, 0, 1, 1)};
    style.alignment = TextAnchor::MiddleCenter;
    // Returns the colour of the first glyph run, which tells the states apart because their text
    // colours differ. The contentColor alpha of 0.5 multiplies in; Color::clear means no text was
    // drawn.
    auto textColour = [&](std::vector<Event> events) {
        Frame(events, [&] {
            GUI::contentColor = Color(1, 1, 1, 0.5f);
            GUI::Button({0, 0, 100, 40}, GUIContent("OK"), style);
        });
        for (const auto& c : GuiLayer::drawList().commands())
            if (c.kind == GuiDrawCommand::Kind::Glyphs) return c.color;
        return Color::clear;
    };
    EXPECT_EQ(textColour({Pointer(EventType::MouseMove, 500, 500)}), Color(1, 0, 0, 0.5f));
    EXPECT_EQ(textColour({Pointer(EventType::MouseMove, 50, 20)}), Color(0, 1, 0, 0.5f));
    EXPECT_EQ(textColour({Pointer(EventType::MouseDown, 50, 20)}), Color(0, 0, 1, 0.5f));
    // Ends the press, so that the next reading is not taken with the button still active. The
    // colour itself does not matter here.
    textColour({Pointer(EventType::MouseUp, 50, 20)});
    // Without a background of its own, a hover colour does not show.
    style.hover.background = {};
    EXPECT_EQ(textColour({Pointer(EventType::MouseMove, 50, 20)}), Color(1, 0, 0, 0.5f));

    // The default skin's button draws a nine-sliced background and its label.
    Frame({}, [] { GUI::Button({10, 10, 120, 30}, GUIContent("버튼")); });
    int quads = 0, runs = 0;
    for (const auto& c : GuiLayer::drawList().commands()) (c.kind == GuiDrawCommand::Kind::Quad ? quads : runs)++;
    EXPECT_EQ(quads, 9);
    EXPECT_EQ(runs, 1);

    // Clipping: a clipped style's glyphs carry the content rect as their clip.
    GUIStyle clipped;
    clipped.clipping = TextClipping::Clip;
    Frame({}, [&] { GUI::Label({10, 10, 30, 20}, GUIContent("a long label that does not fit"), clipped); });
    ASSERT_FALSE(GuiLayer::drawList().empty());
    EXPECT_EQ(GuiLayer::drawList().commands()[0].clip, Rect(10, 10, 30, 20));
    // Glyphs wholly past the clip are not recorded at all.
    EXPECT_LT(GuiLayer::drawList().glyphs().size(), 10u);
}

TEST_F(DrawListTest, EnormousStringStaysCheap) {
    std::string huge;
    // Makes 600000 characters, so recording all of them would go far over the limit checked below.
    for (int i = 0; i < 200000; ++i) huge += "무대 ";
    Frame({}, [&] { GUI::Label({0, 0, 300, 200}, GUIContent(huge)); });
    // Only what fits in the screen's clip is recorded.
    EXPECT_GT(GuiLayer::drawList().glyphs().size(), 10u);
    EXPECT_LT(GuiLayer::drawList().glyphs().size(), 20000u);
}

// Under a rotated matrix quads, rims, glyphs and clips keep their own frame:
// local pixels (the matrix's scale applied) and the rotation to the screen.
TEST_F(DrawListTest, RotationTurnsQuadsGlyphsAndClips) {
    const Matrix4x4 m = Matrix4x4::Translate({400, 300, 0}) * Matrix4x4::Rotate(Quaternion::Euler(0, 0, 30)) *
                        Matrix4x4::Scale({2, 2, 1});
    int clicks = 0;
    auto gui = [&] {
        GUI::SetMatrix(m);
        // At scale 2 the rect (10, 0, 20, 10) becomes (20, 0, 40, 20) in local pixels, the border
        // 1 becomes 2 and the radius 3 becomes 6.
        GUI::DrawTexture({10, 0, 20, 10}, nullptr, ScaleMode::StretchToFill, true, 0, Color::red, 1, 3);
        GUI::BeginGroup({0, 20, 50, 50});
        GUI::Label({0, 0, 200, 30}, GUIContent("Turn"));
        GUI::EndGroup();
        if (GUI::Button({60, 0, 20, 10}, GUIContent::none, GUIStyle::none())) ++clicks;
    };
    Frame({}, gui);
    const auto& commands = GuiLayer::drawList().commands();
    ASSERT_GE(commands.size(), 2u);
    const GuiDrawCommand& quad = commands[0];
    ASSERT_EQ(quad.kind, GuiDrawCommand::Kind::Quad);
    EXPECT_EQ(quad.rect, Rect(20, 0, 40, 20));
    EXPECT_EQ(quad.borders, Vector4(2, 2, 2, 2));
    EXPECT_EQ(quad.radii, Vector4(6, 6, 6, 6));
    for (Vector2 corner : {Vector2(10, 0), Vector2(30, 0), Vector2(30, 10), Vector2(10, 10)}) {
        Vector3 expected = m.MultiplyPoint3x4({corner.x, corner.y, 0});
        // The command's rect already includes the scale, so the corner is doubled first and
        // toScreen adds just the rotation and the move.
        Vector2 drawn = quad.toScreen.Apply(corner * 2.0f);
        EXPECT_NEAR(drawn.x, expected.x, 1e-3f);
        EXPECT_NEAR(drawn.y, expected.y, 1e-3f);
    }
    // The label's run turns with the quad, and is clipped by the group's own
    // rotated rect, not by its bounding box.
    const GuiDrawCommand& run = commands[1];
    ASSERT_EQ(run.kind, GuiDrawCommand::Kind::Glyphs);
    EXPECT_EQ(run.toScreen, quad.toScreen);
    EXPECT_EQ(run.clip, Rect(0, 40, 100, 100));
    // The group's far corner, (0 + 50, 20 + 50). Scaled by 2 it has to come out as (100, 140) in
    // the clip's own frame.
    Vector3 groupCorner = m.MultiplyPoint3x4({50, 70, 0});
    Vector2 inClip = run.clipFromScreen.Apply({groupCorner.x, groupCorner.y});
    EXPECT_NEAR(inClip.x, 100, 1e-2f);
    EXPECT_NEAR(inClip.y, 140, 1e-2f);

    // Input follows the same turn.
    Vector3 onButton = m.MultiplyPoint3x4({70, 5, 0});
    Frame({Pointer(EventType::MouseDown, onButton.x, onButton.y), Pointer(EventType::MouseUp, onButton.x, onButton.y)},
          gui);
    EXPECT_EQ(clicks, 1);
    Vector3 offButton = m.MultiplyPoint3x4({70, 12, 0});  // inside the button's screen bounding box only
    Frame({Pointer(EventType::MouseDown, offButton.x, offButton.y), Pointer(EventType::MouseUp, offButton.x, offButton.y)},
          gui);
    EXPECT_EQ(clicks, 1);
}

namespace {
// Decodes a half float with 5 exponent and 10 mantissa bits; the sign is ignored, as the values
// packed here are not negative. Exponent 0 means a subnormal, mantissa * 2^-24. Otherwise the
// hidden bit 0x400 is added: 0x3C00 gives 1024 * 2^-10 = 1, and 0x7BFF gives 2047 * 32 = 65504,
// the largest finite half.
float FromHalf(std::uint16_t h) {
    int exponent = (h >> 10) & 0x1F, mantissa = h & 0x3FF;
    if (exponent == 0) return std::ldexp(float(mantissa), -24);
    return std::ldexp(float(mantissa | 0x400), exponent - 25);
}
}  // namespace

// The backend expands each record into the corners origin + s across + t
// down; what it shades with must survive the packing.
TEST(GuiVertices, OneRecordPerQuadInScreenPixels) {
    GuiDrawList list;
    GuiDrawCommand rect;
    rect.rect = Rect(10, 20, 40, 30);
    rect.uv = Rect(0.25f, 0.5f, 0.5f, 0.25f);
    rect.color = Color(1, 0.5f, 0, 0.25f);
    // An ordinary radius, zero, one so small that it is a subnormal half, and one beyond the
    // largest half.
    rect.radii = Vector4(19.383f, 0, 1e-6f, 1e6f);
    rect.borders = Vector4(3.3228f, 0.5f, 0, 2);
    rect.toScreen = {0, 1, -1, 0, 100, 5};  // a quarter turn, then moved
    rect.clip = Rect(-5, -6, 70, 80);
    rect.clipFromScreen = {1, 0, 0, 1, -100, 0};
    list.AddQuad(rect);
    list.BeginGlyphRun(0, Color::white, {}, Rect(0, 0, 800, 600), {}, 0);
    list.AddGlyph({1, 2, 8, 9, 512, 256, 8, 9});
    list.AddGlyph({11, 2, 7, 9, 520, 256, 7, 9});

    GuiVertexBuffer v;
    BuildGuiVertices(list, v);
    ASSERT_EQ(v.quadCount(), 3);
    // Holds the first quad of either command and then the total: the rect is quad 0 and the run's
    // two glyphs are quads 1 and 2.
    EXPECT_EQ(v.quadStart, (std::vector<int>{0, 1, 3}));

    const GuiVertexQuad& q = v.quads[0];
    // Expands a record by the formula above. With the quarter turn, local (10, 20) lands at x =
    // 100 - 20 = 80 and y = 5 + 10 = 15.
    auto corner = [&](float s, float t) {
        return Vector2(q.origin[0] + s * q.across[0] + t * q.down[0], q.origin[1] + s * q.across[1] + t * q.down[1]);
    };
    auto expect = [&](Vector2 got, Vector2 local) {
        Vector2 want = rect.toScreen.Apply(local);
        EXPECT_NEAR(got.x, want.x, 1e-4f);
        EXPECT_NEAR(got.y, want.y, 1e-4f);
    };
    expect(corner(0, 0), {10, 20});
    expect(corner(1, 0), {50, 20});
    expect(corner(0, 1), {10, 50});
    expect(corner(1, 1), {50, 50});
    // v is up: the rect's top takes the top of the uv rect.
    EXPECT_EQ(q.uv0[0], 0.25f);
    EXPECT_EQ(q.uv0[1], 0.75f);
    EXPECT_EQ(q.uv1[0], 0.75f);
    EXPECT_EQ(q.uv1[1], 0.5f);
    EXPECT_EQ(q.half[0], 20);
    EXPECT_EQ(q.half[1], 15);
    // The record keeps the clip as edges rather than as a size: -5 + 70 = 65 and -6 + 80 = 74.
    EXPECT_EQ(q.clip[2], 65);
    EXPECT_EQ(q.clip[3], 74);
    EXPECT_EQ(q.clipFromScreen, rect.clipFromScreen);
    EXPECT_EQ(q.mode, White);
    // Channels are rounded to bytes: 0.5 * 255 = 127.5 becomes 128 and 0.25 * 255 = 63.75 becomes
    // 64.
    const std::uint8_t colour[4] = {255, 128, 0, 64};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(q.color[i], colour[i]);
    // Half floats keep 11 significant bits; the largest half stands for more.
    const float radii[4] = {19.383f, 0, 1e-6f, 65504};
    // With 11 significant bits the error stays within 1/2048 of the value. Subnormals have a fixed
    // step of 2^-24, about 6e-8, which covers 1e-6 and keeps the tolerance above zero.
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(FromHalf(q.radii[i]), radii[i], std::max(radii[i] / 2048, 6e-8f)) << i;
        EXPECT_NEAR(FromHalf(q.borders[i]), rect.borders[i], rect.borders[i] / 2048) << i;
    }

    const GuiVertexQuad& g = v.quads[2];
    EXPECT_EQ(g.mode, Glyph);
    EXPECT_EQ(g.origin[0], 11);
    EXPECT_EQ(g.across[0], 7);
    EXPECT_EQ(g.down[1], 9);
    // Texel positions are divided by the atlas size of 1024; the lower edge is 256 + 9 = 265.
    EXPECT_EQ(g.uv0[0], 520.0f / 1024);
    EXPECT_EQ(g.uv1[1], 265.0f / 1024);
    EXPECT_EQ(g.half[0], 0);
}

// The GUI's own rounding stands in for std::round on every glyph and colour.
TEST(GuiVertices, RoundingIsStdRound) {
    // The hard cases. 0.49999997 is the largest float below 0.5, and adding 0.5 to it gives 1, so
    // adding and truncating would go wrong. 8388607.5 is the largest float with a fraction; from
    // 8388608, 2^23, floats are whole. Signed zeros, a subnormal and the infinities are here too.
    std::vector<float> values = {0.0f, -0.0f, 0.5f, -0.5f, 1.5f, -1.5f, 2.5f, 0.49999997f, -0.49999997f,
                                 1.4999999f, 8388607.5f, -8388607.5f, 8388608.0f, 16777217.0f, 1e30f,
                                 -1e30f, 255.0f * 0.5f, 1e-40f, -0.3f, INFINITY, -INFINITY};
    std::uint32_t seed = 1;
    for (int i = 0; i < 200000; ++i) {
        // Wraps modulo 2^32 from a fixed seed, so the values are the same in every run.
        seed = seed * 1664525u + 1013904223u;
        float v;
        std::uint32_t bits = seed;
        std::memcpy(&v, &bits, 4);
        if (std::isfinite(v)) values.push_back(v);
        // The top 24 bits, centred on zero and divided by 64, give positions from -131072 to just
        // under 131072 in steps of 1/64.
        values.push_back(float(int(seed >> 8) - (1 << 23)) / 64.0f);  // pixel positions, halves included
    }
    for (float v : values) {
        float want = std::round(v), got = GuiRound(v);
        ASSERT_EQ(got, want) << v;
        // Equality cannot tell -0 from 0, and std::round(-0.3f) is -0, so the sign is compared
        // separately.
        ASSERT_EQ(std::signbit(got), std::signbit(want)) << v;
    }
    // Tested apart from the loop, since NaN does not compare equal to itself.
    EXPECT_TRUE(std::isnan(GuiRound(NAN)));
}
