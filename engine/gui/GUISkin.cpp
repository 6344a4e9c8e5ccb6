/*
 * Builds the GUI's default look without image files: small rounded panels are computed pixel by
 * pixel, then handed to the control styles as state backgrounds. The constructor makes the images
 * first, because the styles take raw pointers to them. The image members keep those textures
 * alive, so replacing or resetting one leaves the styles that use it with a dangling pointer.
 */
#include "engine/gui/GUISkin.h"

#include <algorithm>
#include <cmath>

#include "engine/render/Color32.h"
#include "engine/render/Texture2D.h"

namespace vestrel {

// Treats each pixel centre by its signed distance to a rounded square, negative inside, and
// derives both edge smoothing and rim from it. Colour channels must lie in 0..1, since the
// conversion to bytes does not clamp them.
GUISkin::Image GUISkin::RoundedImage(int size, float radius, Color fill, Color rim) {
    std::vector<Color32> pixels(std::size_t(size) * size);
    float half = size * 0.5f;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            float px = std::fabs(x + 0.5f - half) - (half - radius);
            float py = std::fabs(y + 0.5f - half) - (half - radius);
            // With size 16 and radius 4, the leftmost pixel of row 8 has px 3.5 and py -3.5,
            // giving -0.5; the corner pixel has 3.5 for both, giving about 0.95, and so ends up
            // transparent.
            float outside = std::hypot(std::max(px, 0.0f), std::max(py, 0.0f)) + std::min(std::max(px, py), 0.0f) - radius;
            float coverage = std::clamp(0.5f - outside, 0.0f, 1.0f);
            // Reaches 1 at half a pixel inside the edge and 0 at one and a half, so a straight
            // side gets a rim exactly one pixel wide.
            float rimWeight = std::clamp(outside + 1.5f, 0.0f, 1.0f);
            Color c = Color::Lerp(fill, rim, rimWeight);
            pixels[std::size_t(y) * size + x] =
                Color32(std::uint8_t(std::lround(c.r * 255)), std::uint8_t(std::lround(c.g * 255)),
                        std::uint8_t(std::lround(c.b * 255)), std::uint8_t(std::lround(c.a * coverage * 255)));
        }
    }
    // The GUI blends in display values, so the skin's pixels are taken as they are.
    auto image = std::make_shared<Texture2D>(size, size, TextureFormat::RGBA32, false);
    image->name = "GUI skin";
    image->sRGB = false;
    // Repeating would let filtering at an edge mix in pixels from the opposite side.
    image->SetWrapMode(TextureWrapMode::Clamp);
    image->SetPixels32(pixels);
    image->Apply(false);
    return image;
}

GUISkin::GUISkin() {
    buttonNormal_ = RoundedImage(16, 4, {0.26f, 0.27f, 0.30f, 0.92f}, {0.45f, 0.46f, 0.50f, 1});
    buttonHover_ = RoundedImage(16, 4, {0.32f, 0.33f, 0.37f, 0.95f}, {0.60f, 0.61f, 0.66f, 1});
    buttonActive_ = RoundedImage(16, 4, {0.18f, 0.19f, 0.22f, 0.95f}, {0.70f, 0.72f, 0.78f, 1});
    boxImage_ = RoundedImage(16, 4, {0.10f, 0.10f, 0.12f, 0.75f}, {0.30f, 0.30f, 0.34f, 0.9f});
    fieldImage_ = RoundedImage(16, 3, {0.08f, 0.08f, 0.10f, 0.9f}, {0.35f, 0.36f, 0.40f, 1});
    fieldFocused_ = RoundedImage(16, 3, {0.08f, 0.08f, 0.10f, 0.95f}, {0.45f, 0.62f, 0.95f, 1});
    // Fill and rim are equal, so the thumb shows no outline.
    thumbImage_ = RoundedImage(8, 3, {1, 1, 1, 0.34f}, {1, 1, 1, 0.34f});
    toggleOff_ = RoundedImage(16, 3, {0.12f, 0.12f, 0.14f, 0.9f}, {0.55f, 0.56f, 0.60f, 1});
    toggleOn_ = RoundedImage(16, 3, {0.36f, 0.58f, 0.95f, 1}, {0.62f, 0.76f, 1, 1});

    const Color text{0.92f, 0.92f, 0.92f, 1};
    label.name = "label";
    label.wordWrap = true;
    label.padding = {3, 3, 3, 3};
    label.normal.textColor = text;
    // Every state gets the same colour, so a label does not change under the pointer.
    label.hover.textColor = label.active.textColor = label.focused.textColor = text;
    label.onNormal.textColor = label.onHover.textColor = label.onActive.textColor = label.onFocused.textColor = text;

    button.name = "button";
    button.alignment = TextAnchor::MiddleCenter;
    button.padding = {6, 6, 3, 3};
    button.margin = {4, 4, 4, 4};
    // One more than the corner radius of 4, so the curve lies wholly within the border.
    button.border = {5, 5, 5, 5};
    button.normal = {buttonNormal_.get(), text};
    button.hover = {buttonHover_.get(), Color::white};
    button.active = {buttonActive_.get(), Color::white};
    // These assignments copy, so the source states must be filled in first.
    button.focused = button.normal;
    button.onNormal = button.active;
    button.onHover = button.hover;
    button.onActive = button.active;
    button.onFocused = button.active;

    box.name = "box";
    box.alignment = TextAnchor::UpperCenter;
    box.padding = {4, 4, 4, 4};
    box.border = {5, 5, 5, 5};
    box.normal = {boxImage_.get(), text};
    box.onNormal = box.normal;

    textField.name = "textfield";
    textField.alignment = TextAnchor::MiddleLeft;
    textField.clipping = TextClipping::Clip;
    textField.padding = {4, 4, 3, 3};
    textField.margin = {4, 4, 2, 2};
    textField.border = {4, 4, 4, 4};
    textField.normal = {fieldImage_.get(), text};
    textField.hover = {fieldImage_.get(), Color::white};
    textField.active = textField.hover;
    textField.focused = {fieldFocused_.get(), Color::white};

    toggle.name = "toggle";
    toggle.alignment = TextAnchor::MiddleCenter;
    toggle.padding = {6, 6, 3, 3};
    toggle.border = {5, 5, 5, 5};
    toggle.normal = {toggleOff_.get(), text};
    toggle.hover = toggle.active = toggle.focused = toggle.normal;
    toggle.onNormal = {toggleOn_.get(), text};
    toggle.onHover = toggle.onActive = toggle.onFocused = toggle.onNormal;

    horizontalScrollbarThumb.name = "horizontalscrollbarthumb";
    horizontalScrollbarThumb.border = {3, 3, 3, 3};
    horizontalScrollbarThumb.fixedHeight = 6;
    horizontalScrollbarThumb.normal.background = thumbImage_.get();
    verticalScrollbarThumb = horizontalScrollbarThumb;
    verticalScrollbarThumb.name = "verticalscrollbarthumb";
    // Clears the height of 6 copied from the horizontal thumb; the vertical one fixes its width
    // instead.
    verticalScrollbarThumb.fixedHeight = 0;
    verticalScrollbarThumb.fixedWidth = 6;
}

}  // namespace vestrel
