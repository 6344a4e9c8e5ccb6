#include "engine/gui/GuiDraw.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "engine/core/Event.h"
#include "engine/gui/GuiAudit.h"
#include "engine/gui/GUI.h"
#include "engine/render/Texture2D.h"

namespace vestrel {

namespace {
GuiContext& S() { return GuiContext::Current(); }

// A text and the settings it is laid out with, looked up by view so that a
// cache hit copies no string.
struct TextKeyView {
    std::string_view text;
    float size, wrap;
    bool bold;
    TextLanguage language;
};

std::uint64_t Mix(std::uint64_t h) {
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdull;
    return h ^ (h >> 33);
}

// Eight bytes a step: GUI strings are short, and hashing them is most of a miss.
std::uint64_t TextHash(const TextKeyView& k) {
    std::uint64_t h = 0x9e3779b97f4a7c15ull ^ k.text.size();
    const char* p = k.text.data();
    std::size_t n = k.text.size();
    for (; n >= 8; p += 8, n -= 8) {
        std::uint64_t word;
        std::memcpy(&word, p, 8);
        h = (h ^ word) * 0x100000001b3ull;
        h ^= h >> 29;
    }
    std::uint64_t tail = 0;  // byte by byte: a memcpy of a varying length is a library call
    for (std::size_t i = 0; i < n; ++i) tail |= std::uint64_t(static_cast<unsigned char>(p[i])) << (8 * i);
    h = Mix(h ^ tail);
    std::uint32_t size, wrap;
    std::memcpy(&size, &k.size, 4);
    std::memcpy(&wrap, &k.wrap, 4);
    return Mix(h ^ size ^ (std::uint64_t(wrap) << 32) ^ (k.bold ? 0x51ed27ull : 0) ^
               (std::uint64_t(k.language) << 24));
}
constexpr std::size_t TextCacheLimit = 4096;
// Strings longer than this are laid out every time rather than kept.
constexpr std::size_t CachedTextLimit = 1024;

inline Rect Intersect(const Rect& a, const Rect& b) {
    float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    float x1 = std::min(a.xMax(), b.xMax()), y1 = std::min(a.yMax(), b.yMax());
    return Rect(x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0));
}

float Finite(float v, float fallback = 0) { return std::isfinite(v) ? v : fallback; }

GuiAffine Inverse(const GuiAffine& m) {
    float det = m.a * m.d - m.b * m.c;
    if (!(std::fabs(det) > 1e-12f)) return {};
    GuiAffine r;
    r.a = m.d / det;
    r.b = -m.b / det;
    r.c = -m.c / det;
    r.d = m.a / det;
    r.tx = -(r.a * m.tx + r.c * m.ty);
    r.ty = -(r.b * m.tx + r.d * m.ty);
    return r;
}

// outer after inner.
GuiAffine Compose(const GuiAffine& outer, const GuiAffine& inner) {
    GuiAffine r;
    r.a = outer.a * inner.a + outer.c * inner.b;
    r.b = outer.b * inner.a + outer.d * inner.b;
    r.c = outer.a * inner.c + outer.c * inner.d;
    r.d = outer.b * inner.c + outer.d * inner.d;
    r.tx = outer.a * inner.tx + outer.c * inner.ty + outer.tx;
    r.ty = outer.b * inner.tx + outer.d * inner.ty + outer.ty;
    return r;
}

bool NearIdentity(const GuiAffine& m) {
    if (m.IsIdentity()) return true;
    constexpr float E = 1e-4f;
    return std::fabs(m.a - 1) < E && std::fabs(m.b) < E && std::fabs(m.c) < E && std::fabs(m.d - 1) < E &&
           std::fabs(m.tx) < 0.01f && std::fabs(m.ty) < 0.01f;
}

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

void GuiDraw::SetTarget(GuiDrawList* list) { S().target = list; }
GuiDrawList* GuiDraw::target() { return S().target; }
bool GuiDraw::recording() { return S().target != nullptr; }
FontAtlas& GuiDraw::atlas() { return S().atlas ? *S().atlas : FontAtlas::Default(); }
void GuiDraw::SetAtlas(FontAtlas* atlas) { S().atlas = atlas; }

void GuiDraw::ResetClips(const Rect& screen) {
    S().groups.assign(1, GuiContext::Group{{}, screen, {}});
    RefreshEvent();
}

void GuiDraw::PushGroup(const Rect& guiRect, Vector2 scroll) {
    const GuiContext::Group parent = S().groups.back();
    GuiContext::Group g;
    if (!Usable(guiRect) || !MatrixUsable()) {
        g.clip = Rect();
        g.clipFromScreen = parent.clipFromScreen;
    } else {
        GuiAffine toScreen = LocalToScreen();
        Rect local = ToLocal(guiRect);
        g.clipFromScreen = Inverse(toScreen);
        // Clips in one frame intersect; a rotated group inside a clip of another
        // frame clips along its own edges alone, the outer clip being the
        // screen or a group it was placed inside.
        if (NearIdentity(Compose(g.clipFromScreen, Inverse(parent.clipFromScreen)))) {
            g.clipFromScreen = parent.clipFromScreen;
            g.clip = Intersect(parent.clip, local);
        } else {
            g.clip = local;
        }
    }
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

GuiAffine GuiDraw::RotatedToScreen() {
    const Matrix4x4& m = GUI::matrix();
    float s = Scale();
    return {m(0, 0) / s, m(1, 0) / s, m(0, 1) / s, m(1, 1) / s, m(0, 3), m(1, 3)};
}

bool GuiDraw::Drawable(const Texture* texture) {
    return texture && texture->width() > 0 && texture->height() > 0;
}

void GuiDraw::MeasureMatrix() {
    const Matrix4x4& m = GUI::matrix();
    bool finite = true;
    for (float v : m.m) finite = finite && std::isfinite(v);
    float det = m(0, 0) * m(1, 1) - m(0, 1) * m(1, 0);
    S().matrixUsable = finite && std::fabs(det) > 1e-8f;
    S().matrixRotated = m(0, 1) != 0 || m(1, 0) != 0;
    float s = std::sqrt(std::fabs(det));
    S().matrixScale = std::isfinite(s) && s > 0 ? s : 1.0f;
}

bool GuiDraw::Placed(const Rect& gui, Rect& local, GuiAffine& toScreen, Rect& clipRect) {
    if (!Usable(gui) || !MatrixUsable()) return false;
    local = ToLocal(gui);
    toScreen = LocalToScreen();
    clipRect = clip();
    if (clipRect.width <= 0 || clipRect.height <= 0) return false;
    // Culled where the quad and the clip share a frame; a rotated quad in
    // another frame's clip is left to the backend's clipping.
    bool sameFrame = (toScreen.IsIdentity() && clipFromScreen().IsIdentity()) ||
                     NearIdentity(Compose(clipFromScreen(), toScreen));
    return !sameFrame || local.Overlaps(clipRect);
}

void GuiDraw::Quad(const Rect& gui, const Texture* texture, const Rect& uv, Color color, Vector4 borders,
                   Vector4 radii, bool alphaBlend) {
    GuiDrawList* list = S().target;
    Rect local, clipRect;
    GuiAffine toScreen;
    if (!list || !Placed(gui, local, toScreen, clipRect)) return;
    color = Sanitize(color);
    if (color.a <= 0) return;
    float s = Scale();
    float limit = 0.5f * std::min(local.width, local.height);
    GuiDrawCommand& c = list->AddQuad();
    c.rect = local;
    c.uv = uv;
    if (!std::isfinite(c.uv.x) || !std::isfinite(c.uv.y) || !std::isfinite(c.uv.width) || !std::isfinite(c.uv.height))
        c.uv = Rect(0, 0, 1, 1);
    c.color = color;
    for (int i = 0; i < 4; ++i) {
        c.radii[i] = std::clamp(Finite(radii[i]) * s, 0.0f, limit);
        float along = (i == 0 || i == 2) ? local.width : local.height;
        c.borders[i] = std::clamp(Finite(borders[i]) * s, 0.0f, along);
    }
    // Plain white needs no texture, so it never splits a batch. The backend
    // uploads what is stale, which changes only the texture's GPU slot.
    if (Drawable(texture) && texture != Texture2D::WhiteTexture().get()) c.texture = const_cast<Texture*>(texture);
    c.alphaBlend = alphaBlend;
    c.toScreen = toScreen;
    c.clip = clipRect;
    c.clipFromScreen = clipFromScreen();
    c.depth = GUI::depth;
}

void GuiDraw::MaterialQuad(const Rect& gui, const Material* material, const PropertySheet& properties,
                           const Rect& uv, Color color) {
    GuiDrawList* list = S().target;
    Rect local, clipRect;
    GuiAffine toScreen;
    if (!list || !material || !Placed(gui, local, toScreen, clipRect)) return;
    color = Sanitize(color);
    if (color.a <= 0) return;
    GuiDrawCommand& c = list->AddMaterialQuad(material, properties);
    c.rect = local;
    c.uv = std::isfinite(uv.x) && std::isfinite(uv.y) && std::isfinite(uv.width) && std::isfinite(uv.height)
               ? uv
               : Rect(0, 0, 1, 1);
    c.color = color;
    c.toScreen = toScreen;
    c.clip = clipRect;
    c.clipFromScreen = clipFromScreen();
    c.depth = GUI::depth;
}

void GuiDraw::NineSlice(const Rect& gui, const Texture* texture, const RectOffset& border, Color color) {
    if (!Drawable(texture) || !Usable(gui)) return;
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
    float w = float(texture->width()), h = float(texture->height());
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

namespace {
struct CachedText {
    std::string text;
    float size = 0, wrap = 0;
    bool bold = false;
    TextLanguage language = TextLanguage::Korean;
    bool live = false;
    std::uint64_t hash = 0;
    unsigned lastUsed = 0;  // the text frame it was last asked for in
    std::uint32_t group = 0, slot = 0;
    TextBlock block;
    void Set(const TextKeyView& k, std::uint64_t h) {
        text.assign(k.text);
        size = k.size;
        wrap = k.wrap;
        bold = k.bold;
        language = k.language;
        hash = h;
        live = true;
    }
    bool Matches(const TextKeyView& k, std::uint64_t h) const { return hash == h && Same(k); }
    bool Same(const TextKeyView& k) const {
        return size == k.size && wrap == k.wrap && bold == k.bold && language == k.language && text == k.text;
    }
};

// One cache line of the text cache's index: eleven slots (a 16-bit tag of
// the hash, 0 for an empty slot, and the entry), and the last four strings
// seen once whose hash falls here. A miss, the common case of changing
// text, reads this line and nothing else.
struct alignas(64) TextGroup {
    static constexpr int Slots = 11;
    std::uint16_t tag[Slots];
    std::uint16_t entry[Slots];
    // An entry that belongs here went on to the next group, so a look-up
    // that does not find its string here goes on too.
    std::uint16_t overflowed;
    std::uint16_t unused;
    // A string seen once: 24 bits of its hash above the low 8 bits of the
    // frame it came in (0: none). Four places, so that strings new every
    // frame (counters) seldom find them all taken and are kept at once:
    // each string kept so is laid out again into an entry long unused.
    static constexpr int SeenPlaces = 4;
    std::uint32_t seen[SeenPlaces];
};
static_assert(sizeof(TextGroup) == 64);
constexpr std::size_t TextGroups = 1024;  // a power of two; at most about a third of the slots in use

// Laid-out text by string and settings, in open addressing by groups of
// slots. A string is kept from the second time it is asked for, so text
// that changes every frame (counters) costs no cache churn. When full,
// entries not asked for in this frame or the last make room, and keep
// their string and glyph buffers for the next strings, so laying out
// allocates nothing once warm.
struct TextCacheState {
    std::vector<TextGroup> groups = std::vector<TextGroup>(TextGroups);
    std::vector<CachedText> entries;
    std::vector<std::uint16_t> spare;  // entries not in use
    std::size_t count = 0;
    unsigned frame = 1;
    int generation = -1;
    TextBlock scratch;
    // The last string laid out without being kept: a style that measures a
    // string before drawing it asks twice in a row, and the second ask is
    // neither a new layout nor a second sighting.
    CachedText once;
    // What the last call gave, kept or once: styles ask for the same string
    // twice in a row (measure, then draw), and the second ask skips the hash.
    CachedText* last = nullptr;

    TextCacheState() { entries.reserve(TextCacheLimit); }

    void Reset() {
        std::fill(groups.begin(), groups.end(), TextGroup{});
        spare.clear();
        for (std::size_t i = entries.size(); i-- > 0;) {
            entries[i].live = false;
            spare.push_back(std::uint16_t(i));
        }
        count = 0;
        once.live = false;
        last = nullptr;
    }
    void Remove(std::size_t index) {
        CachedText& e = entries[index];
        groups[e.group].tag[e.slot] = 0;
        e.live = false;
        spare.push_back(std::uint16_t(index));
        --count;
    }
    // Whether an entry can be added, after ageing out what was not asked for lately if full.
    bool HasRoom() {
        if (count >= TextCacheLimit) Age();
        return count < TextCacheLimit;
    }
    void Age() {
        last = nullptr;
        for (std::size_t i = 0; i < entries.size(); ++i) {
            if (entries[i].live && entries[i].lastUsed + 1 < frame) Remove(i);
        }
    }
    CachedText* Find(const TextKeyView& key, std::uint64_t hash, std::uint16_t tag) {
        std::size_t g = std::size_t(hash) & (TextGroups - 1);
        for (std::size_t probes = 0; probes < TextGroups; ++probes, g = (g + 1) & (TextGroups - 1)) {
            const TextGroup& group = groups[g];
            for (int s = 0; s < TextGroup::Slots; ++s) {
                if (group.tag[s] == tag && entries[group.entry[s]].Matches(key, hash)) return &entries[group.entry[s]];
            }
            if (!group.overflowed) break;
        }
        return nullptr;
    }
    // Whether a string laid out once before is coming again; else it is
    // noted and laid out without being kept.
    bool SeenBefore(std::uint64_t hash) {
        TextGroup& home = groups[std::size_t(hash) & (TextGroups - 1)];
        const std::uint32_t h = (std::uint32_t(hash >> 40) | 1) << 8;
        const std::uint32_t now = frame & 0xFF;
        int oldest = 0;
        std::uint32_t oldestAge = 0;
        for (int i = 0; i < TextGroup::SeenPlaces; ++i) {
            std::uint32_t place = home.seen[i];
            if ((place & ~0xFFu) == h) return true;
            // Frames apart, modulo 256; an empty place is older than any.
            std::uint32_t age = place == 0 ? 256 : (now - place) & 0xFF;
            if (age > oldestAge) {
                oldestAge = age;
                oldest = i;
            }
        }
        // Strings that share a place and all come every frame would push
        // each other out for ever: one that finds every place taken this
        // frame or the last is kept at once.
        if (oldestAge <= 1) return true;
        home.seen[oldest] = h | now;
        return false;
    }
    CachedText& Insert(const TextKeyView& key, std::uint64_t hash, std::uint16_t tag) {
        std::size_t index = entries.size();
        if (!spare.empty()) {
            index = spare.back();
            spare.pop_back();
        } else {
            entries.emplace_back();
        }
        std::size_t g = std::size_t(hash) & (TextGroups - 1);
        int slot = -1;
        for (;; g = (g + 1) & (TextGroups - 1)) {
            TextGroup& group = groups[g];
            for (int s = 0; s < TextGroup::Slots && slot < 0; ++s) {
                if (group.tag[s] == 0) slot = s;
            }
            if (slot >= 0) break;
            group.overflowed = 1;
        }
        groups[g].tag[slot] = tag;
        groups[g].entry[slot] = std::uint16_t(index);
        CachedText& e = entries[index];
        e.Set(key, hash);
        e.lastUsed = frame;
        e.group = std::uint32_t(g);
        e.slot = std::uint32_t(slot);
        ++count;
        return e;
    }
};

TextCacheState& Texts() {
    static TextCacheState state;
    return state;
}
}  // namespace

void GuiDraw::BeginTextFrame() { ++Texts().frame; }

const TextBlock& GuiDraw::Layout(std::string_view text, const TextSettings& settings) {
    TextCacheState& texts = Texts();
    Font& font = atlas().font();
    if (texts.generation != font.generation()) {
        texts.Reset();
        texts.generation = font.generation();
    }
    if (text.size() > CachedTextLimit) {
        TextLayout::Layout(font, text, settings, texts.scratch);
        return texts.scratch;
    }
    TextKeyView key{text, settings.size, settings.wrapWidth > 0 ? settings.wrapWidth : 0, settings.bold,
                    settings.language};
    if (texts.last && texts.last->live && texts.last->Same(key) &&
        (texts.last != &texts.once || texts.once.lastUsed == texts.frame)) {
        texts.last->lastUsed = texts.frame;
        return texts.last->block;
    }
    std::uint64_t hash = TextHash(key);
    std::uint16_t tag = std::uint16_t(hash >> 48) | 1;
    if (CachedText* known = texts.Find(key, hash, tag)) {
        known->lastUsed = texts.frame;
        texts.last = known;
        return known->block;
    }
    if (texts.once.live && texts.once.Matches(key, hash)) {
        if (texts.once.lastUsed == texts.frame) return texts.once.block;
        // Asked for again in a later frame, it is a string that stays: kept
        // now, it is not laid out afresh when a changing one takes its place.
        if (!texts.HasRoom()) return texts.once.block;
        CachedText& kept = texts.Insert(key, hash, tag);
        kept.block = texts.once.block;  // a copy: the once buffers stay grown for the next such string
        texts.once.live = false;
        texts.last = &kept;
        return kept.block;
    }
    if (!texts.SeenBefore(hash)) {
        texts.once.Set(key, hash);
        texts.once.lastUsed = texts.frame;
        TextLayout::Layout(font, text, settings, texts.once.block);
        texts.last = &texts.once;
        return texts.once.block;
    }
    if (!texts.HasRoom()) {
        // Every entry is in use this frame or the last: this one is not kept.
        TextLayout::Layout(font, text, settings, texts.scratch);
        return texts.scratch;
    }
    CachedText& added = texts.Insert(key, hash, tag);
    TextLayout::Layout(font, text, settings, added.block);
    texts.last = &added;
    return added.block;
}

Vector2 GuiDraw::TextOrigin(const Rect& rect, const TextBlock& block, int line, TextAnchor anchor) {
    float lineWidth = line >= 0 && line < int(block.lines.size()) ? block.lines[line].width : 0;
    float x = rect.x + (rect.width - lineWidth) * AnchorX(anchor);
    float y = rect.y + (rect.height - block.height()) * AnchorY(anchor) + block.lineHeight * float(line);
    return {x, y};
}

void GuiDraw::Text(const Rect& rect, const TextBlock& block, const TextSettings& settings, TextAnchor anchor,
                   Color color, const Rect* clipRect, float xScroll) {
    GuiDrawList* list = S().target;
    if (!list || block.glyphs.empty() || !MatrixUsable()) return;
    if (!std::isfinite(rect.x) || !std::isfinite(rect.y) || !std::isfinite(rect.width) || !std::isfinite(rect.height))
        return;
    color = Sanitize(color);
    if (color.a <= 0) return;
    GuiAffine toScreen = LocalToScreen();
    bool rotated = !toScreen.IsIdentity();
    GuiAffine localFromScreen = rotated ? Inverse(toScreen) : GuiAffine{};
    bool sameFrame = (!rotated && clipFromScreen().IsIdentity()) || NearIdentity(Compose(clipFromScreen(), toScreen));
    Rect localClip = clip();
    GuiAffine runClipFrame = clipFromScreen();
    const int auditFirst = int(list->commands().size());
    const Rect auditGroupClip = localClip;
    // For the layout audit: how far a glyph reached past the style's own clip
    // (in pixels), infinite when the clip left a glyph out.
    float auditCut = 0;
    const bool audit = GuiAudit::enabled();
    constexpr float Dropped = 1e9f;
    Rect auditOwn(-1e9f, -1e9f, 2e9f, 2e9f);
    if (clipRect) {
        if (!Usable(*clipRect)) return;
        Rect own = ToLocal(*clipRect);
        auditOwn = own;
        localClip = sameFrame ? Intersect(localClip, own) : own;
        if (!sameFrame) runClipFrame = localFromScreen;
        sameFrame = true;
    }
    if (localClip.width <= 0 || localClip.height <= 0) return;
    // Culling compares local pixels with the clip, so it needs one frame.
    Rect cull = sameFrame ? localClip : Rect(-1e9f, -1e9f, 2e9f, 2e9f);

    float s = Scale();
    int requested = int(std::lround(settings.size * s));
    int pixelSize = std::clamp(requested, 1, FontAtlas::MaxPixelSize);
    // Beyond the largest raster size, glyphs are stretched rather than refused.
    float stretch = float(std::max(requested, 1)) / float(pixelSize);
    FontAtlas& glyphAtlas = atlas();
    float screenLine = block.lineHeight * s;
    int runPage = -1;  // a run is opened only when the atlas page changes
    // Glyphs are written into the list's room for them and kept a run at a time.
    GuiGlyphQuad* out = list->GlyphRoom(int(block.glyphs.size()));
    int stagedCount = 0;
    auto flush = [&] {
        list->KeepGlyphs(stagedCount);
        out += stagedCount;
        stagedCount = 0;
    };
    // The atlas table of the face drawn last, searched for again only when
    // the face changes, and its block of the glyph drawn last.
    const FontAtlas::SizeTable* table = nullptr;
    int tableFace = -2;
    std::uint32_t tableBlock = 0;
    const int* slots = nullptr;  // the table's block of tableBlock
    const AtlasGlyph* placedGlyphs = nullptr;
    AtlasGlyph placedNow;  // a glyph placed by this text

    // Kept in locals: the loop's stores into the staged quads could otherwise
    // alias them, and they would be read again for every glyph.
    const float fontSize = settings.size;
    const float cullX = cull.x, cullY = cull.y, cullXMax = cull.xMax(), cullYMax = cull.yMax();
    const LaidGlyph* glyphs = block.glyphs.data();

    for (int li = 0; li < int(block.lines.size()); ++li) {
        const TextLine& line = block.lines[li];
        Vector2 origin = TextOrigin(rect, block, li, anchor);
        origin.x -= xScroll;
        Vector2 pen = rotated ? Vector2((origin.x + offset().x) * s, (origin.y + block.ascent + offset().y) * s)
                              : S().ToScreen(Vector2(origin.x, origin.y + block.ascent));
        // Whole lines outside the clip cost nothing, however long the text.
        if (pen.y - screenLine > cullYMax || pen.y + screenLine < cullY) {
            if (pen.y - screenLine > auditOwn.yMax() || pen.y + screenLine < auditOwn.y) auditCut = Dropped;
            continue;
        }
        // Glyphs of a line mostly share their vertical offset: rounded once for each.
        bool haveY = false;
        std::uint32_t lastYOffset = 0;
        float gy = 0;
        const LaidGlyph* end = glyphs + line.firstGlyph + line.glyphCount;
        for (const LaidGlyph* gp = glyphs + line.firstGlyph; gp != end; ++gp) {
            const LaidGlyph& g = *gp;
            if (g.ch == ' ' || g.ch == '\t' || g.ch == '\n' || g.ch == 0x3000) continue;
            float gx = GuiRound(pen.x + (g.x + g.xOffset) * s);
            std::uint32_t yOffset;
            std::memcpy(&yOffset, &g.yOffset, sizeof yOffset);
            if (!haveY || yOffset != lastYOffset) {
                gy = GuiRound(pen.y + g.yOffset * s);
                lastYOffset = yOffset;
                haveY = true;
            }
            if (gx > cullXMax) {
                if (gx > auditOwn.xMax()) auditCut = Dropped;
                break;
            }
            if (gx + (g.advance + fontSize) * s < cullX) {
                if (gx + (g.advance + fontSize) * s < auditOwn.x) auditCut = Dropped;
                continue;
            }
            if (g.ref.face != tableFace) {
                table = glyphAtlas.Table(g.ref.face, pixelSize, settings.italic);
                tableFace = g.ref.face;
                tableBlock = ~0u;
                placedGlyphs = glyphAtlas.placed();
            }
            if (FontAtlas::BlockOf(g.ref.glyph) != tableBlock) {
                tableBlock = FontAtlas::BlockOf(g.ref.glyph);
                slots = table ? FontAtlas::Block(*table, g.ref.glyph) : nullptr;
            }
            const int slot = slots ? slots[FontAtlas::InBlock(g.ref.glyph)] : -1;
            // Read in place: a copy of the record would go through the stack.
            const AtlasGlyph* placedGlyph = &placedNow;
            if (slot >= 0) {
                placedGlyph = placedGlyphs + slot;
            } else {
                placedNow = glyphAtlas.Glyph(g.ref, pixelSize, settings.italic);
                tableFace = -2;  // placing may have moved or made tables
            }
            const AtlasGlyph& a = *placedGlyph;
            if (a.page < 0) continue;
            GuiGlyphQuad q;
            q.x = gx + float(a.left) * stretch;
            q.y = gy - float(a.top) * stretch;
            q.width = float(a.width) * stretch;
            q.height = float(a.height) * stretch;
            q.atlasX = a.x;
            q.atlasY = a.y;
            q.atlasWidth = a.width;
            q.atlasHeight = a.height;
            if (audit && q.width > 0 && q.height > 0)
                auditCut = std::max({auditCut, auditOwn.x - q.x, auditOwn.y - q.y, q.x + q.width - auditOwn.xMax(),
                                     q.y + q.height - auditOwn.yMax()});
            if (q.x > cullXMax || q.y > cullYMax || q.x + q.width < cullX || q.y + q.height < cullY) continue;
            if (a.page != runPage) {
                flush();
                list->BeginGlyphRun(a.page, color, toScreen, localClip, runClipFrame, GUI::depth);
                runPage = a.page;
            }
            out[stagedCount++] = q;
        }
    }
    flush();
    if (GuiAudit::enabled()) GuiAudit::NoteText(auditGroupClip, auditFirst, int(list->commands().size()), auditCut);
}

}  // namespace vestrel
