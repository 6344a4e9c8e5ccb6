#pragma once
#include <string>


namespace vestrel {

class Texture;

// What a control shows: text, an image, or both, and a tooltip.
struct GUIContent {
    std::string text;
    const Texture* image = nullptr;  // not owned: it must outlive the frames that draw it
    std::string tooltip;

    GUIContent() = default;
    GUIContent(std::string text_) : text(std::move(text_)) {}
    GUIContent(const char* text_) : text(text_ ? text_ : "") {}
    GUIContent(const Texture* image_) : image(image_) {}
    GUIContent(std::string text_, const Texture* image_, std::string tooltip_ = {})
        : text(std::move(text_)), image(image_), tooltip(std::move(tooltip_)) {}

    static const GUIContent none;
};

inline const GUIContent GUIContent::none{};

}  // namespace vestrel
