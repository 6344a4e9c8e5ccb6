#pragma once
#include <cstdint>
#include <vector>

namespace vestrel {

// Draws the pictures of the stand-in clips: moving shapes, the frame number in
// large digits for a person watching, and the same number as a strip of cells
// along the top edge for a test reading the pixels back.
//
// The strip: the top band of the picture is split into CodeCells square cells
// of width / CodeCells; cell 0 is white and cell 1 black (so a reader can tell
// the picture is upright), cells 2 .. 2 + CodeBits - 1 hold the frame number,
// most significant bit first, white for 1.
class ClipPainter {
public:
    static constexpr int CodeCells = 16;
    static constexpr int CodeBits = 12;

    ClipPainter(int width, int height);

    // The picture of frame `number` out of `frameCount`, as packed RGB rows, top row first.
    const std::vector<std::uint8_t>& Paint(int number, int frameCount);

private:
    void Fill(int x, int y, int w, int h, std::uint8_t r, std::uint8_t g, std::uint8_t b);
    void Disc(int cx, int cy, int radius, std::uint8_t r, std::uint8_t g, std::uint8_t b);
    void Digits(int number, int centreX, int top, int scale);
    void Code(int number);

    int width, height;
    std::vector<std::uint8_t> rgb;
};

}  // namespace vestrel
