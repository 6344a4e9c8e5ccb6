/*
 * Turns sign text into blended pixels: the UTF-8 string is decoded to code points, each is
 * resolved to a face and glyph, and the rasterised coverage is mixed into the canvas in the text
 * colour. Across and Upright settle one pixel size for the whole text first, then move a pen and
 * hand each character to DrawGlyph. Boxes come in as fractions of the canvas and become pixels
 * here, with y growing upward.
 */
#include "tools/citygen/Lettering.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/gui/Font.h"

namespace vestrel::citygen {
namespace {

std::vector<char32_t> Decode(std::string_view s) {
    std::vector<char32_t> out;
    for (std::size_t i = 0; i < s.size();) {
        auto c = static_cast<unsigned char>(s[i]);
        int n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        // The mask keeps the payload bits of the lead byte. For the bytes C3 A9, n is 2 and the
        // mask 0x1F, so C3 gives 3, and 3 << 6 with 0x29 added gives U+00E9.
        char32_t cp = n == 1 ? c : c & (0x3F >> (n - 1));
        // The bound on s.size() ends a sequence cut off at the end of the text, and i += n then
        // ends the outer loop.
        for (int k = 1; k < n && i + k < s.size(); ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        out.push_back(cp);
        i += n;
    }
    return out;
}

// Draws one glyph with its pen at (penX, baseline), pixel coordinates, y up.
void DrawGlyph(Canvas& canvas, GlyphRef ref, int px, float penX, float baseline, Color32 color) {
    FontFace* face = Font::Default().face(ref.face);
    GlyphBitmap bitmap;
    if (!face || !face->Rasterize(ref.glyph, px, false, bitmap)) return;
    int left = static_cast<int>(std::lround(penX)) + bitmap.left;
    int top = static_cast<int>(std::lround(baseline)) + bitmap.top;
    for (int row = 0; row < bitmap.height; ++row)
        for (int col = 0; col < bitmap.width; ++col) {
            float cover = bitmap.pixels[static_cast<std::size_t>(row) * bitmap.width + col] / 255.0f;
            // Bitmap rows run downward while canvas y runs upward, so row 0 lands just below top.
            if (cover > 0) canvas.Blend(left + col, top - 1 - row, color, cover, false);
        }
}

}  // namespace

bool Lettering::Available() { return Font::Default().hasFaces(); }

void Lettering::Across(Canvas& canvas, UvRect box, std::string_view text, Color32 color, bool bold) {
    if (!Available()) return;
    Font& font = Font::Default();
    auto chars = Decode(text);
    float boxW = box.w * canvas.width(), boxH = box.h * canvas.height();
    // Measure at 100 px, then scale to the box with a margin.
    float width = 0;
    for (char32_t ch : chars) width += font.Advance(font.Resolve(ch, bold), 100.0f);
    if (width <= 0) return;
    // Width and height each set a limit and the smaller wins: text 400 wide at 100 px in a 200 by
    // 50 box gives min(45, 39) = 39.
    float size = std::min(100.0f * boxW * 0.9f / width, boxH * 0.78f);
    int px = std::max(4, static_cast<int>(size));
    // Measured again because px is cut to a whole number and held at 4 or more, and centring needs
    // the width actually drawn.
    float total = 0;
    for (char32_t ch : chars) total += font.Advance(font.Resolve(ch, bold), float(px));
    float pen = box.x * canvas.width() + (boxW - total) / 2;
    float baseline = box.y * canvas.height() + (boxH - px * 0.72f) / 2;
    for (char32_t ch : chars) {
        GlyphRef ref = font.Resolve(ch, bold);
        DrawGlyph(canvas, ref, px, pen, baseline, color);
        pen += font.Advance(ref, float(px));
    }
}

void Lettering::Upright(Canvas& canvas, UvRect box, std::string_view text, Color32 color, bool bold) {
    if (!Available()) return;
    Font& font = Font::Default();
    auto chars = Decode(text);
    if (chars.empty()) return;
    float boxW = box.w * canvas.width(), boxH = box.h * canvas.height();
    // The column shares 92% of the height equally, unless the box is too narrow for characters
    // that tall.
    float cell = std::min(boxW * 0.86f, boxH * 0.92f / chars.size());
    int px = std::max(4, static_cast<int>(cell));
    // Top edge of the centred column. With boxH 100 and two cells of 40 it is 90 above the box's
    // foot, and the baselines fall at 56.4 and 16.4.
    float top = box.y * canvas.height() + (boxH + cell * chars.size()) / 2;
    for (std::size_t i = 0; i < chars.size(); ++i) {
        GlyphRef ref = font.Resolve(chars[i], bold);
        float advance = font.Advance(ref, float(px));
        float pen = box.x * canvas.width() + (boxW - advance) / 2;
        float baseline = top - cell * (i + 1) + cell * 0.16f;
        DrawGlyph(canvas, ref, px, pen, baseline, color);
    }
}

}  // namespace vestrel::citygen
