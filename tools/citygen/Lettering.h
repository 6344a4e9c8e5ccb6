#pragma once
#include <string_view>

#include "tools/citygen/Canvas.h"

namespace vestrel::citygen {

// Sign text through the GUI's FreeType faces (Noto Sans CJK), centred in a
// rectangle and sized to fill it: across for fascias and plates, one
// character under the other for upright blades and hanok boards.
class Lettering {
public:
    // False when no font face could be opened (the text is then left out).
    static bool Available();
    static void Across(Canvas& canvas, UvRect box, std::string_view text, Color32 color, bool bold = true);
    static void Upright(Canvas& canvas, UvRect box, std::string_view text, Color32 color, bool bold = true);
};

}  // namespace vestrel::citygen
