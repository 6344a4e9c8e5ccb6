#pragma once
#include <memory>
#include <string>
#include <string_view>

#include "tools/coastgen/Canvas.h"

typedef struct FT_LibraryRec_* FT_Library;

namespace vestrel {
class FontFace;
}

namespace vestrel::coastgen {

// Signs and plaques in the faces the game's own text uses (Noto Sans CJK, so
// Korean sits beside the Latin names), through the GUI's FreeType face.
class TextPainter {
public:
    TextPainter();
    ~TextPainter();
    bool ok() const { return regular_ && bold_; }

    // Width in pixels of a line at this size.
    int Measure(std::string_view utf8, int pixelSize, bool bold);
    // Draws one line with its baseline at y, starting at x.
    void Draw(Canvas& canvas, std::string_view utf8, int x, int baseline, int pixelSize, bool bold, Color color);
    // Centred on cx, shrunk to fit maxWidth when it would not.
    void DrawCentred(Canvas& canvas, std::string_view utf8, int cx, int baseline, int pixelSize, bool bold,
                     Color color, int maxWidth);

private:
    FT_Library library_ = nullptr;
    std::unique_ptr<FontFace> regular_, bold_;
};

}  // namespace vestrel::coastgen
