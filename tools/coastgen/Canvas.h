#pragma once
#include <cstdint>
#include <filesystem>
#include <vector>

#include "engine/core/Color.h"

namespace vestrel::coastgen {

// A picture in linear light, row 0 at the top (the way the atlas layouts
// count their pixels). Saved as sRGB bytes, flipped to the engine's
// bottom-up rows on the way out.
class Canvas {
public:
    Canvas(int width, int height, Color fill = Color(0, 0, 0, 1));

    int width() const { return width_; }
    int height() const { return height_; }
    Color& at(int x, int y) { return pixels_[static_cast<size_t>(y) * width_ + x]; }
    Color at(int x, int y) const { return pixels_[static_cast<size_t>(y) * width_ + x]; }
    // Alpha-blends `c` over the pixel with weight `coverage` (0..1); outside is ignored.
    void Blend(int x, int y, Color c, float coverage);
    void FillRect(int x, int y, int w, int h, Color c);

    bool SavePng(const std::filesystem::path& file) const;
    bool SaveJpeg(const std::filesystem::path& file, int quality) const;

private:
    std::vector<std::uint8_t> Encode(bool png, int quality) const;
    int width_, height_;
    std::vector<Color> pixels_;
};

float LinearToSrgb(float v);
float SrgbToLinear(float v);
// A colour given as 0..255 sRGB bytes, in linear light.
Color Srgb(int r, int g, int b, float a = 1);
Color Mix(Color a, Color b, float t);
Color Scale(Color c, float k);  // rgb only

// Tileable value noise in [0, 1]: the lattice wraps every `period` cells, so
// a texture of a whole number of periods repeats without a seam.
float ValueNoise(float x, float y, int period, std::uint32_t seed);
// Octaves of ValueNoise, each twice the frequency and half the weight.
float Fbm(float x, float y, int period, int octaves, std::uint32_t seed);
// A uniform number in [0, 1) from integers: per-tile and per-cell variation.
float Hash01(int x, int y, std::uint32_t seed);

bool WriteFile(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes);

}  // namespace vestrel::coastgen
