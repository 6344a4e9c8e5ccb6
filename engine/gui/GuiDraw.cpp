#include "engine/gui/GuiDraw.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <vector>

#include "engine/core/Event.h"
#include "engine/gui/GUI.h"

namespace vestrel {

namespace {
struct Group {
    Vector2 offset;
    Rect clip;
};

struct State {
    Event* event = nullptr;
    Vector2 eventScreen, eventScreenDelta;
    DrawList* target = nullptr;
    FontAtlas* atlas = nullptr;
    std::vector<Group> groups{Group{{}, Rect(-1e7f, -1e7f, 2e7f, 2e7f)}};
};

State& S() {
    static State state;
    return state;
}

struct TextKey {
    std::string text;
    float size, wrap;
    bool bold;
};
// Looked up by view, so a cache hit copies no string.
struct TextKeyView {
    std::string_view text;
    float size, wrap;
    bool bold;
};
struct TextKeyHash {
    using is_transparent = void;
    std::size_t operator()(const TextKeyView& k) const {
        std::size_t h = std::hash<std::string_view>()(k.text);
        h ^= std::hash<float>()(k.size) + 0x9e3779b9 + (h << 6) + (h >> 2);
        h ^= std::hash<float>()(k.wrap) + 0x9e3779b9 + (h << 6) + (h >> 2);
        return h ^ (k.bold ? 0x51ed27 : 0);
    }
    std::size_t operator()(const TextKey& k) const { return (*this)(TextKeyView{k.text, k.size, k.wrap, k.bold}); }
};
struct TextKeyEqual {
    using is_transparent = void;
    static TextKeyView View(const TextKey& k) { return {k.text, k.size, k.wrap, k.bold}; }
    static TextKeyView View(const TextKeyView& k) { return k; }
    template <class A, class B>
    bool operator()(const A& a, const B& b) const {
        TextKeyView x = View(a), y = View(b);
        return x.text == y.text && x.size == y.size && x.wrap == y.wrap && x.bold == y.bold;
    }
};
constexpr std::size_t TextCacheLimit = 4096;
// Strings longer than this are laid out every time rather than kept.
constexpr std::size_t CachedTextLimit = 1024;

Rect Intersect(const Rect& a, const Rect& b) {
    float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    float x1 = std::min(a.xMax(), b.xMax()), y1 = std::min(a.yMax(), b.yMax());
    return Rect(x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0));
}

float Finite(float v, float fallback = 0) { return std::isfinite(v) ? v : fallback; }

float AnchorX(TextAnchor a) {
    switch (a) {
        case TextAnchor::UpperCenter: case TextAnchor::MiddleCenter: case TextAnchor::LowerCenter: return 0.5f;
        case TextAnchor::UpperRight: case TextAnchor::MiddleRight: case TextAnchor::LowerRight: return 1.0f;
        default: return 0.0f;
    }
}
float AnchorY(TextAnchor a) {
    switch (a) {
        case TextAnchor::MiddleLeft: case TextAnchor::MiddleCenter: case TextAnchor::MiddleRight: return 0.5f;
        case TextAnchor::LowerLeft: case TextAnchor::LowerCenter: case TextAnchor::LowerRight: return 1.0f;
        default: return 0.0f;
    }
}
}  // namespace

void GuiDraw::SetEvent(Event* event) {
    S().event = event;
    if (!event) return;
    S().eventScreen = event->mousePosition;
    S().eventScreenDelta = event->delta;
    RefreshEvent();
}

void GuiDraw::RestoreEvent() {
    if (!S().event) return;
    S().event->mousePosition = S().eventScreen;
    S().event->delta = S().eventScreenDelta;
    S().event = nullptr;
}

void GuiDraw::RefreshEvent() {
    Event* e = S().event;
    if (!e) return;
    e->mousePosition = GUI::ScreenToGUIPoint(S().eventScreen);
    // Wheel steps are not distances and do not scale.
    if (e->rawType != EventType::ScrollWheel) e->delta = GUI::ScreenToGUIVector(S().eventScreenDelta);
}

void GuiDraw::SetTarget(DrawList* list) { S().target = list; }
DrawList* GuiDraw::target() { return S().target; }
bool GuiDraw::recording() { return S().target != nullptr; }
FontAtlas& GuiDraw::atlas() { return S().atlas ? *S().atlas : FontAtlas::Default(); }
void GuiDraw::SetAtlas(FontAtlas* atlas) { S().atlas = atlas; }

void GuiDraw::ResetClips(const Rect& screen) {
    S().groups.assign(1, Group{{}, screen});
    RefreshEvent();
}

void GuiDraw::PushGroup(const Rect& guiRect, Vector2 scroll) {
    const Group& parent = S().groups.back();
    Group g;
    Rect screen = Usable(guiRect) && MatrixUsable() ? GUI::GUIToScreenRect(guiRect) : Rect();
    g.clip = Intersect(parent.clip, screen);
    g.offset = parent.offset + Vector2(Finite(guiRect.x), Finite(guiRect.y)) - Vector2(Finite(scroll.x), Finite(scroll.y));
    S().groups.push_back(g);
    RefreshEvent();
}

bool GuiDraw::PopGroup() {
    if (S().groups.size() <= 1) return false;
    S().groups.pop_back();
    RefreshEvent();
    return true;
}

int GuiDraw::groupDepth() { return int(S().groups.size()) - 1; }
Vector2 GuiDraw::offset() { return S().groups.back().offset; }
Rect GuiDraw::clip() { return S().groups.back().clip; }

bool GuiDraw::MatrixUsable() {
    const Matrix4x4& m = GUI::matrix();
    for (float v : m.m) {
        if (!std::isfinite(v)) return false;
    }
    float det = m(0, 0) * m(1, 1) - m(0, 1) * m(1, 0);
    return std::fabs(det) > 1e-8f;
}

float GuiDraw::Scale() {
    const Matrix4x4& m = GUI::matrix();
    float det = m(0, 0) * m(1, 1) - m(0, 1) * m(1, 0);
    float s = std::sqrt(std::fabs(det));
    return std::isfinite(s) && s > 0 ? s : 1.0f;
}

bool GuiDraw::Usable(const Rect& r) {
    return std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.width) && std::isfinite(r.height) &&
           r.width > 0 && r.height > 0;
}

Color GuiDraw::Sanitize(Color c) {
    auto f = [](float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f; };
    return {f(c.r), f(c.g), f(c.b), f(c.a)};
}

Rect GUI::GUIToScreenRect(const Rect& gui) {
    Vector2 a = GUIToScreenPoint({gui.x, gui.y});
    Vector2 b = GUIToScreenPoint({gui.xMax(), gui.yMax()});
    return Rect::MinMaxRect(std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y));
}

void GuiDraw::Quad(const Rect& gui, TextureRef texture, const Rect& uv, Color color, Vector4 borders, Vector4 radii,
                   bool alphaBlend) {
    DrawList* list = S().target;
    if (!list || !Usable(gui) || !MatrixUsable()) return;
    Rect screen = GUI::GUIToScreenRect(gui);
    Rect clipRect = clip();
    if (!screen.Overlaps(clipRect) || clipRect.width <= 0 || clipRect.height <= 0) return;
    color = Sanitize(color);
    if (color.a <= 0) return;
    float s = Scale();
    float limit = 0.5f * std::min(screen.width, screen.height);
    DrawCommand c;
    c.rect = screen;
    c.uv = uv;
    if (!std::isfinite(c.uv.x) || !std::isfinite(c.uv.y) || !std::isfinite(c.uv.width) || !std::isfinite(c.uv.height))
        c.uv = Rect(0, 0, 1, 1);
    c.color = color;
    for (int i = 0; i < 4; ++i) {
        c.radii[i] = std::clamp(Finite(radii[i]) * s, 0.0f, limit);
        float along = (i == 0 || i == 2) ? screen.width : screen.height;
        c.borders[i] = std::clamp(Finite(borders[i]) * s, 0.0f, along);
    }
    c.texture = texture.valid() ? texture : TextureRef{};
    c.alphaBlend = alphaBlend;
    c.clip = clipRect;
    c.depth = GUI::depth;
    list->AddQuad(c);
}

void GuiDraw::NineSlice(const Rect& gui, TextureRef texture, const RectOffset& border, Color color) {
    if (!texture.valid() || !Usable(gui)) return;
    float l = std::max(0.0f, border.left), r = std::max(0.0f, border.right);
    float t = std::max(0.0f, border.top), b = std::max(0.0f, border.bottom);
    if (l + r <= 0 && t + b <= 0) {
        Quad(gui, texture, Rect(0, 0, 1, 1), color, {}, {});
        return;
    }
    // Border widths are texture pixels; a rect too small for them shrinks them evenly.
    float sx = l + r > gui.width ? gui.width / (l + r) : 1.0f;
    float sy = t + b > gui.height ? gui.height / (t + b) : 1.0f;
    float xs[4] = {gui.x, gui.x + l * sx, gui.xMax() - r * sx, gui.xMax()};
    float ys[4] = {gui.y, gui.y + t * sy, gui.yMax() - b * sy, gui.yMax()};
    float w = float(texture.width), h = float(texture.height);
    float us[4] = {0, l / w, 1 - r / w, 1};
    float vs[4] = {1, 1 - t / h, b / h, 0};  // v up: the top row of the rect is v = 1
    for (int j = 0; j < 3; ++j) {
        for (int i = 0; i < 3; ++i) {
            Rect part = Rect::MinMaxRect(xs[i], ys[j], xs[i + 1], ys[j + 1]);
            Rect uv(us[i], vs[j + 1], us[i + 1] - us[i], vs[j] - vs[j + 1]);
            Quad(part, texture, uv, color, {}, {});
        }
    }
}

const TextBlock& GuiDraw::Layout(std::string_view text, const TextSettings& settings) {
    static std::unordered_map<TextKey, TextBlock, TextKeyHash, TextKeyEqual> cache;
    static int cachedGeneration = -1;
    static TextBlock scratch;
    Font& font = atlas().font();
    if (cachedGeneration != font.generation()) {
        cache.clear();
        cachedGeneration = font.generation();
    }
    if (text.size() > CachedTextLimit) {
        TextLayout::Layout(font, text, settings, scratch);
        return scratch;
    }
    TextKeyView view{text, settings.size, settings.wrapWidth > 0 ? settings.wrapWidth : 0, settings.bold};
    auto it = cache.find(view);
    if (it != cache.end()) return it->second;
    if (cache.size() >= TextCacheLimit) cache.clear();
    TextBlock& block = cache[TextKey{std::string(text), view.size, view.wrap, view.bold}];
    TextLayout::Layout(font, text, settings, block);
    return block;
}

Vector2 GuiDraw::TextOrigin(const Rect& rect, const TextBlock& block, int line, TextAnchor anchor) {
    float lineWidth = line >= 0 && line < int(block.lines.size()) ? block.lines[line].width : 0;
    float x = rect.x + (rect.width - lineWidth) * AnchorX(anchor);
    float y = rect.y + (rect.height - block.height()) * AnchorY(anchor) + block.lineHeight * float(line);
    return {x, y};
}

void GuiDraw::Text(const Rect& rect, const TextBlock& block, const TextSettings& settings, TextAnchor anchor,
                   Color color, const Rect* clipRect, float xScroll) {
    DrawList* list = S().target;
    if (!list || block.glyphs.empty() || !MatrixUsable()) return;
    if (!std::isfinite(rect.x) || !std::isfinite(rect.y) || !std::isfinite(rect.width) || !std::isfinite(rect.height))
        return;
    color = Sanitize(color);
    if (color.a <= 0) return;
    Rect screenClip = clip();
    if (clipRect) {
        if (!Usable(*clipRect)) return;
        screenClip = Intersect(screenClip, GUI::GUIToScreenRect(*clipRect));
    }
    if (screenClip.width <= 0 || screenClip.height <= 0) return;

    float s = Scale();
    int requested = int(std::lround(settings.size * s));
    int pixelSize = std::clamp(requested, 1, FontAtlas::MaxPixelSize);
    // Beyond the largest raster size, glyphs are stretched rather than refused.
    float stretch = float(std::max(requested, 1)) / float(pixelSize);
    FontAtlas& glyphAtlas = atlas();
    float screenLine = block.lineHeight * s;
    int runPage = -1;  // a run is opened only when the atlas page changes

    for (int li = 0; li < int(block.lines.size()); ++li) {
        const TextLine& line = block.lines[li];
        Vector2 origin = TextOrigin(rect, block, li, anchor);
        origin.x -= xScroll;
        Vector2 pen = GUI::GUIToScreenPoint({origin.x, origin.y + block.ascent});
        // Whole lines outside the clip cost nothing, however long the text.
        if (pen.y - screenLine > screenClip.yMax() || pen.y + screenLine < screenClip.y) continue;
        for (int gi = line.firstGlyph; gi < line.firstGlyph + line.glyphCount; ++gi) {
            const LaidGlyph& g = block.glyphs[gi];
            if (g.ch == ' ' || g.ch == '\t' || g.ch == '\n' || g.ch == 0x3000) continue;
            float gx = std::round(pen.x + g.x * s);
            float gy = std::round(pen.y);
            if (gx > screenClip.xMax()) break;
            if (gx + (g.advance + settings.size) * s < screenClip.x) continue;
            AtlasGlyph a = glyphAtlas.Glyph(g.ref, pixelSize, settings.italic);
            if (a.page < 0) continue;
            GlyphQuad q;
            q.x = gx + float(a.left) * stretch;
            q.y = gy - float(a.top) * stretch;
            q.width = float(a.width) * stretch;
            q.height = float(a.height) * stretch;
            q.atlasX = a.x;
            q.atlasY = a.y;
            q.atlasWidth = a.width;
            q.atlasHeight = a.height;
            if (q.x > screenClip.xMax() || q.y > screenClip.yMax() || q.x + q.width < screenClip.x ||
                q.y + q.height < screenClip.y)
                continue;
            if (a.page != runPage) {
                list->BeginGlyphRun(a.page, color, screenClip, GUI::depth);
                runPage = a.page;
            }
            list->AddGlyph(q);
        }
    }
}

}  // namespace vestrel
