#pragma once
#include <string>

#include "engine/gui/TextureRef.h"

namespace vestrel {

// What a control shows: text, an image, or both, and a tooltip.
struct GUIContent {
    std::string text;
    TextureRef image;
    std::string tooltip;

    GUIContent() = default;
    GUIContent(std::string text_) : text(std::move(text_)) {}
    GUIContent(const char* text_) : text(text_ ? text_ : "") {}
    GUIContent(TextureRef image_) : image(image_) {}
    GUIContent(std::string text_, TextureRef image_, std::string tooltip_ = {})
        : text(std::move(text_)), image(image_), tooltip(std::move(tooltip_)) {}

    static const GUIContent none;
};

inline const GUIContent GUIContent::none{};

}  // namespace vestrel
