/*
 * Draws one picture at a time into a single RGB buffer that the painter owns. Paint first covers
 * the whole buffer with a gradient, so nothing of the previous frame survives, then lays shapes,
 * digits and the code strip over it, later ones hiding earlier ones. All of them end in Fill, the
 * one place that writes pixels and cuts them to the picture.
 */
#include "tools/videogen/ClipPainter.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

namespace vestrel {

namespace {
// 3 x 5 digits, one row per entry, bit 2 the left column.
constexpr std::uint8_t DigitRows[10][5] = {
    {7, 5, 5, 5, 7}, {2, 6, 2, 2, 7}, {7, 1, 7, 4, 7}, {7, 1, 7, 1, 7}, {5, 5, 7, 1, 1},
    {7, 4, 7, 1, 7}, {7, 4, 7, 5, 7}, {7, 1, 1, 1, 1}, {7, 5, 7, 5, 7}, {7, 5, 7, 1, 7},
};
}  // namespace

ClipPainter::ClipPainter(int w, int h) : width(w), height(h), rgb(std::size_t(w) * h * 3) {}

void ClipPainter::Fill(int x, int y, int w, int h, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    int x0 = std::max(0, x), y0 = std::max(0, y);
    int x1 = std::min(width, x + w), y1 = std::min(height, y + h);
    for (int yy = y0; yy < y1; ++yy) {
        std::uint8_t* p = rgb.data() + (std::size_t(yy) * width + x0) * 3;
        for (int xx = x0; xx < x1; ++xx, p += 3) p[0] = r, p[1] = g, p[2] = b;
    }
}

// One row per dy, its half width from Pythagoras: radius 2 gives rows 1, 3, 5, 3 and 1 pixels
// wide.
void ClipPainter::Disc(int cx, int cy, int radius, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    for (int dy = -radius; dy <= radius; ++dy) {
        int half = int(std::sqrt(double(radius * radius - dy * dy)));
        Fill(cx - half, cy + dy, 2 * half + 1, 1, r, g, b);
    }
}

void ClipPainter::Digits(int number, int centreX, int top, int scale) {
    std::string text = std::to_string(number);
    int advance = 4 * scale;
    // A digit takes three columns and a gap, the last gap not counted: two digits at scale 30 are
    // 2 * 120 - 30 = 210 wide.
    int left = centreX - (int(text.size()) * advance - scale) / 2;
    Fill(left - scale, top - scale, int(text.size()) * advance + scale, 7 * scale, 0, 0, 0);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto& rows = DigitRows[text[i] - '0'];
        for (int row = 0; row < 5; ++row)
            for (int col = 0; col < 3; ++col)
                if (rows[row] & (4 >> col))
                    Fill(left + int(i) * advance + col * scale, top + row * scale, scale, scale, 255, 255, 255);
    }
}

// Number 5 turns cells 11 and 13 white. Numbers above 4095 lose their high bits, and the last two
// cells stay black.
void ClipPainter::Code(int number) {
    int cell = width / CodeCells;
    Fill(0, 0, width, cell, 0, 0, 0);
    Fill(0, 0, cell, cell, 255, 255, 255);
    for (int bit = 0; bit < CodeBits; ++bit)
        if (number & (1 << (CodeBits - 1 - bit))) Fill((2 + bit) * cell, 0, cell, cell, 255, 255, 255);
}

// The result refers to the painter's own buffer, which the next Paint overwrites.
const std::vector<std::uint8_t>& ClipPainter::Paint(int number, int frameCount) {
    double t = frameCount > 1 ? double(number) / (frameCount - 1) : 0.0;
    // A slow vertical gradient behind everything.
    for (int y = 0; y < height; ++y) {
        auto shade = std::uint8_t(30 + 40 * y / std::max(1, height - 1));
        Fill(0, y, width, 1, shade / 2, shade / 2, shade);
    }
    int unit = std::max(2, height / 12);
    // A bar sweeping across, a disc circling and a square bouncing up and down.
    Fill(int(t * (width - 2 * unit)), height - 2 * unit, 2 * unit, unit, 255, 170, 40);
    double a = 2 * std::numbers::pi * number / 60.0;
    Disc(int(width * 0.25 + std::cos(a) * 2 * unit), int(height * 0.55 + std::sin(a) * 2 * unit), unit, 230, 60, 150);
    double bounce = std::fabs(std::sin(std::numbers::pi * number / 45.0));
    Fill(int(width * 0.72), int(height * 0.3 + bounce * height * 0.35), unit * 2, unit * 2, 60, 200, 230);
    Digits(number, width / 2, height * 3 / 8, std::max(1, height / 24));
    // Drawn last, so that no shape can cover a cell.
    Code(number);
    return rgb;
}

}  // namespace vestrel
