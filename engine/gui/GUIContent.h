#pragma once
#include <string>
#include <string_view>

namespace vestrel {

class Texture;

// What a control shows: text, an image, or both, and a tooltip. The text and
// tooltip are views, so a control call copies no string: the strings must
// outlive the content's use, as the caller's own strings and a temporary in
// the control call do. Text given as a temporary std::string is moved in
// and kept, so a content built from one and used later stays valid.
struct GUIContent {
    std::string_view text;
    const Texture* image = nullptr;  // not owned: it must outlive the frames that draw it
    std::string_view tooltip;

    GUIContent() = default;
    GUIContent(const char* text_) : text(text_ ? text_ : "") {}
    GUIContent(std::string_view text_) : text(text_) {}
    GUIContent(const std::string& text_) : text(text_) {}
    GUIContent(std::string&& text_) : kept_(std::move(text_)) { text = kept_; }
    GUIContent(const Texture* image_) : image(image_) {}
    GUIContent(std::string_view text_, const Texture* image_, std::string_view tooltip_ = {})
        : text(text_), image(image_), tooltip(tooltip_) {}

    GUIContent(const GUIContent& other) { *this = other; }
    GUIContent& operator=(const GUIContent& other) {
        if (this == &other) return *this;
        image = other.image;
        tooltip = other.tooltip;
        if (other.Keeps()) {
            kept_ = other.kept_;
            text = kept_;
        } else {
            text = other.text;
        }
        return *this;
    }

    static const GUIContent none;

private:
    bool Keeps() const { return !kept_.empty() && text.data() == kept_.data() && text.size() == kept_.size(); }
    std::string kept_;
};

inline const GUIContent GUIContent::none{};

}  // namespace vestrel
