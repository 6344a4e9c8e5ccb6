#pragma once
#include <cstdint>
#include <filesystem>
#include <string>

#include "engine/render/ImageCodec.h"

namespace vestrel::citygen {

// A rectangle in texture coordinates (y up), the way the city builder names
// atlas cells: x, y of the lower left corner, width, height.
struct UvRect {
    float x = 0, y = 0, w = 1, h = 1;
};

// An RGBA picture painted in texture coordinates, so a cell is drawn with the
// same numbers the builder uses to address it. Rows are kept bottom first,
// as the engine's images are.
class Canvas {
public:
    Canvas(int width, int height, Color32 fill = {0, 0, 0, 255});

    int width() const { return image_.width; }
    int height() const { return image_.height; }
    const Image& image() const { return image_; }

    Color32 Get(int x, int y) const;
    void Set(int x, int y, Color32 c);
    // Alpha-blends c over the pixel by coverage 0..1 (the pixel's own alpha is kept
    // unless keepAlpha is false, when it takes the larger of both).
    void Blend(int x, int y, Color32 c, float coverage, bool keepAlpha = true);

    void Fill(UvRect r, Color32 c);
    // Fills a rectangle with c, varied by value noise of the given grain (pixels)
    // and strength (0..1 of brightness), seeded so cells differ.
    void Grain(UvRect r, Color32 c, float grainPx, float strength, std::uint32_t seed);
    // Horizontal or vertical lines every `step` of the rectangle's own height or width.
    void Courses(UvRect r, Color32 c, float step, float thickness, bool vertical = false);
    void Frame(UvRect r, Color32 c, float thickness);
    void Disc(float cx, float cy, float radius, Color32 c);  // centre and radius in pixels

    bool Save(const std::filesystem::path& file) const;

    // Pixel bounds of a rectangle, clipped to the canvas.
    void Bounds(UvRect r, int& x0, int& y0, int& x1, int& y1) const;

private:
    Image image_;
};

// Small deterministic helpers shared by the painters.
float Hash01(std::uint32_t a, std::uint32_t b = 0, std::uint32_t c = 0);
float ValueNoise(float x, float y, std::uint32_t seed);
Color32 Shade(Color32 c, float factor);
Color32 Mix(Color32 a, Color32 b, float t);

}  // namespace vestrel::citygen
