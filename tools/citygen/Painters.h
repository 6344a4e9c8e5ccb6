#pragma once
#include <cstdint>

#include "tools/citygen/Canvas.h"

namespace vestrel::citygen {

// The recurring pictures of the city atlases, drawn into one cell each.
namespace Painters {

// The 16 paint swatches of the fittings strip, at the rectangles the facade
// code addresses: ((i + 0.035) / 16, 0.003, 0.058125, 0.117).
void PaintStrip(Canvas& canvas);
Color32 PaintColor(int i);

// A wall of `storeys` storeys with `across` windows each, some of them lit;
// rendered stone or concrete with sills. glass is the colour of unlit panes.
void Facade(Canvas& canvas, UvRect cell, Color32 wall, Color32 glass, int storeys, int across, float lit,
            std::uint32_t seed, bool curtainWall = false);
// A lit room seen through glass: back wall, floor, ceiling lights and
// shelves, tables or pots by kind (0 shelves, 1 tables, 2 pots).
void Room(Canvas& canvas, UvRect cell, Color32 wall, int kind, std::uint32_t seed);
// Brick courses over a rectangle (the brick patch of lanes and alleys).
void Brick(Canvas& canvas, UvRect cell, Color32 brick, Color32 mortar, float rows, std::uint32_t seed);

}  // namespace Painters
}  // namespace vestrel::citygen
