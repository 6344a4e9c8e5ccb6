/*
 * Draws single lines of text onto a Canvas with FreeType, in a regular or bold face opened by the
 * constructor. Measure and Draw both shape the string through ShapeKorean and scale its advances
 * alike, so a measured width matches what is drawn. DrawCentred builds on the two. If a face is
 * not open, Measure returns 0 and Draw leaves the canvas as it was.
 */
#include "tools/coastgen/TextPainter.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <filesystem>
#include <vector>

#include "engine/core/Utf8.h"
#include "engine/gui/FontFace.h"

namespace vestrel::coastgen {

namespace {
std::string FirstExisting(std::initializer_list<const char*> paths) {
    for (const char* p : paths)
        if (std::filesystem::exists(p)) return p;
    return {};
}
}  // namespace

TextPainter::TextPainter() {
    if (FT_Init_FreeType(&library_) != 0) return;
    // The Debian package has used both folder names.
    std::string regular = FirstExisting({"/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc",
                                         "/usr/share/fonts/opentype/noto-cjk/NotoSansCJK-Regular.ttc"});
    std::string bold = FirstExisting({"/usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc",
                                      "/usr/share/fonts/opentype/noto-cjk/NotoSansCJK-Bold.ttc"});
    if (!regular.empty()) regular_ = FontFace::Open(library_, regular, "KR");
    if (!bold.empty()) bold_ = FontFace::Open(library_, bold, "KR");
}

// Both faces were opened from library_, so they go first: FT_Done_FreeType destroys what the
// library still owns, and the members' own destructors would run only after this body.
TextPainter::~TextPainter() {
    regular_.reset();
    bold_.reset();
    if (library_) FT_Done_FreeType(library_);
}

namespace {
// Shaped as the GUI shapes Korean text, so kerning and the font's default
// features apply to the lettering too.
std::vector<ShapedGlyph> ShapeKorean(FontFace& face, std::string_view utf8) {
    std::u32string run;
    for (size_t pos = 0; pos < utf8.size();) run += Utf8::Next(utf8, pos);
    std::vector<ShapedGlyph> shaped;
    face.Shape(run, "ko", shaped);
    return shaped;
}
}  // namespace

int TextPainter::Measure(std::string_view utf8, int pixelSize, bool bold) {
    FontFace* face = bold ? bold_.get() : regular_.get();
    if (!face) return 0;
    float scale = static_cast<float>(pixelSize) / face->unitsPerEm();
    float width = 0;
    for (const ShapedGlyph& g : ShapeKorean(*face, utf8)) width += static_cast<float>(g.advance) * scale;
    // Rounded up once, on the sum: two advances of 18.4 make 36.8 and give 37, not 38.
    return static_cast<int>(std::ceil(width));
}

void TextPainter::Draw(Canvas& canvas, std::string_view utf8, int x, int baseline, int pixelSize, bool bold,
                       Color color) {
    FontFace* face = bold ? bold_.get() : regular_.get();
    if (!face) return;
    float scale = static_cast<float>(pixelSize) / face->unitsPerEm();
    float pen = static_cast<float>(x);
    for (const ShapedGlyph& g : ShapeKorean(*face, utf8)) {
        GlyphBitmap bitmap;
        if (face->Rasterize(g.glyph, pixelSize, false, bitmap)) {
            // The pen stays fractional and only each glyph's position is rounded, so rounding
            // errors do not add up along the line.
            int left = static_cast<int>(std::lround(pen + g.xOffset * scale)) + bitmap.left;
            // Rows grow downwards, so offsets above the baseline are subtracted.
            int top = baseline - static_cast<int>(std::lround(g.yOffset * scale)) - bitmap.top;
            for (int j = 0; j < bitmap.height; ++j)
                for (int i = 0; i < bitmap.width; ++i)
                    canvas.Blend(left + i, top + j, color,
                                 bitmap.pixels[static_cast<size_t>(j) * bitmap.width + i] / 255.0f);
        }
        // Outside the if, so a glyph without a bitmap still takes its room, as in Measure.
        pen += static_cast<float>(g.advance) * scale;
    }
}

void TextPainter::DrawCentred(Canvas& canvas, std::string_view utf8, int cx, int baseline, int pixelSize, bool bold,
                              Color color, int maxWidth) {
    // Shrinks a pixel at a time but not below 6, where a long line may still exceed maxWidth.
    int size = pixelSize;
    while (size > 6 && Measure(utf8, size, bold) > maxWidth) --size;
    Draw(canvas, utf8, cx - Measure(utf8, size, bold) / 2, baseline, size, bold, color);
}

}  // namespace vestrel::coastgen
