#pragma once
#include <memory>

#include "engine/gui/GUIStyle.h"

namespace vestrel {

class Texture2D;

// The default look of the controls. Its backgrounds are small rounded
// textures made at start; the styles are plain values a caller may copy.
class GUISkin {
public:
    GUISkin();
    GUISkin(const GUISkin&) = delete;
    GUISkin& operator=(const GUISkin&) = delete;

    static constexpr int DefaultFontSize = 14;

    GUIStyle label, button, box, textField, toggle, horizontalScrollbarThumb, verticalScrollbarThumb;
    Color selectionColor{0.24f, 0.49f, 0.91f, 0.55f};
    Color cursorColor = Color::white;

private:
    using Image = std::shared_ptr<Texture2D>;
    static Image RoundedImage(int size, float radius, Color fill, Color rim);
    Image buttonNormal_, buttonHover_, buttonActive_, boxImage_, fieldImage_, fieldFocused_, thumbImage_;
    Image toggleOff_, toggleOn_;
};

}  // namespace vestrel
