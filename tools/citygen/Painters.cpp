/*
 * Paints the swatches, building fronts, rooms and brickwork of the atlases from flat fills, grain
 * and discs. Each painter lays a ground over its cell first and then draws details on top, so the
 * order of calls decides what stays visible. Variation comes from hashes of the caller's seed and
 * the position of the element. Rectangles are fractions of the canvas, and where discs or single
 * pixels are needed Canvas::Bounds supplies the cell in pixels.
 */
#include "tools/citygen/Painters.h"

#include <algorithm>
#include <cmath>

namespace vestrel::citygen::Painters {

Color32 PaintColor(int i) {
    // Clean paint, louvre grey, railing metal, oak, dark timber, weathered
    // paint, deck stone, glaze blue, sand, terracotta, sage, ochre, awning
    // green, roof brown, slate, blue-grey roofing.
    static const Color32 colors[16] = {
        {232, 228, 218}, {150, 154, 156}, {70, 74, 78},   {156, 112, 72}, {96, 66, 44},   {188, 180, 164},
        {170, 164, 152}, {70, 110, 150},  {212, 196, 160}, {178, 88, 58},  {132, 150, 118}, {200, 152, 60},
        {48, 104, 84},   {128, 62, 48},   {62, 66, 74},   {92, 110, 128}};
    // The second modulo brings negative indices into range: -1 gives -1, then 15, while 16 wraps
    // to 0.
    return colors[((i % 16) + 16) % 16];
}

void PaintStrip(Canvas& canvas) {
    for (int i = 0; i < 16; ++i) {
        // A little wider than the addressed cell, so filtering never reaches the neighbour.
        UvRect r{i * 0.0625f, 0.0f, 0.0625f, 0.123f};
        canvas.Grain(r, PaintColor(i), 3.0f, 0.05f, 700 + i);
    }
}

void Facade(Canvas& canvas, UvRect cell, Color32 wall, Color32 glass, int storeys, int across, float lit,
            std::uint32_t seed, bool curtainWall) {
    canvas.Grain(cell, wall, 4.0f, 0.08f, seed);
    // storeys and across are divisors here and below, so both must be at least 1.
    float storeyH = cell.h / storeys;
    for (int s = 0; s < storeys; ++s) {
        float y = cell.y + storeyH * s;
        // Floor slab line.
        canvas.Fill({cell.x, y, cell.w, storeyH * 0.06f}, Shade(wall, 0.8f));
        for (int k = 0; k < across; ++k) {
            float bay = cell.w / across;
            float margin = curtainWall ? 0.04f : 0.16f;
            // The margin is taken from both sides of the bay. With a bay of 0.1 and a margin of
            // 0.16, the pane starts 0.016 in and is 0.068 wide.
            UvRect pane{cell.x + bay * (k + margin), y + storeyH * (curtainWall ? 0.1f : 0.3f),
                        bay * (1 - 2 * margin), storeyH * (curtainWall ? 0.84f : 0.52f)};
            // lit is a threshold on the hash, so raising it turns more panes from glass to warm
            // light without moving those already lit.
            bool on = Hash01(seed, s, k) < lit;
            Color32 c = on ? Mix(Color32{255, 214, 150}, Color32{255, 240, 210}, Hash01(seed, k, s))
                           : Shade(glass, 0.85f + 0.3f * Hash01(k, s, seed));
            canvas.Grain(pane, c, 2.0f, on ? 0.1f : 0.06f, seed + 31 * s + k);
            // Mullion and sill.
            canvas.Fill({pane.x + pane.w * 0.49f, pane.y, pane.w * 0.03f, pane.h}, Shade(wall, 0.55f));
            // The sill's upper edge meets the foot of the pane and it reaches 3% of a bay past
            // each side.
            if (!curtainWall) canvas.Fill({pane.x - bay * 0.03f, pane.y - storeyH * 0.05f, pane.w + bay * 0.06f,
                                           storeyH * 0.05f}, Shade(wall, 1.12f));
        }
    }
}

void Room(Canvas& canvas, UvRect cell, Color32 wall, int kind, std::uint32_t seed) {
    canvas.Grain(cell, wall, 6.0f, 0.06f, seed);
    // Floor and ceiling bands, lights along the ceiling.
    canvas.Grain({cell.x, cell.y, cell.w, cell.h * 0.22f}, Shade(wall, 0.55f), 3.0f, 0.1f, seed + 1);
    canvas.Fill({cell.x, cell.y + cell.h * 0.9f, cell.w, cell.h * 0.1f}, Shade(wall, 1.15f));
    int x0, y0, x1, y1;
    // Disc takes its centre and radius in pixels, unlike Fill and Grain, so the cell is needed in
    // both units.
    canvas.Bounds(cell, x0, y0, x1, y1);
    float w = float(x1 - x0), h = float(y1 - y0);
    // The lamps sit at 0.14, 0.38, 0.62 and 0.86 of the width, inside the ceiling band that starts
    // at 0.9 of the height. The radius floor of 1.5 pixels keeps them visible in small cells.
    for (int i = 0; i < 4; ++i)
        canvas.Disc(x0 + w * (0.14f + 0.24f * i), y0 + h * 0.92f, std::max(1.5f, h * 0.035f), {255, 246, 220});
    for (int i = 0; i < 6; ++i) {
        float u = 0.06f + 0.15f * i + 0.04f * Hash01(seed, i);
        Color32 c = Mix(Color32{120, 80, 50}, Color32{220, 190, 150}, Hash01(i, seed));
        if (kind == 0) {
            // Shelving with goods.
            for (int row = 0; row < 3; ++row) {
                UvRect shelf{cell.x + cell.w * u, cell.y + cell.h * (0.3f + 0.18f * row), cell.w * 0.12f, cell.h * 0.02f};
                canvas.Fill(shelf, Shade(c, 0.6f));
                // Goods stand on the shelf's upper edge. On the lowest shelf they fill 0.32 to
                // 0.42 of the height, which stays below the next shelf at 0.48.
                canvas.Fill({shelf.x, shelf.y + shelf.h, shelf.w, cell.h * 0.1f},
                            Mix(PaintColor(static_cast<int>(Hash01(seed, row, i) * 16)), c, 0.3f));
            }
        } else if (kind == 1) {
            // Tables and chairs.
            canvas.Fill({cell.x + cell.w * u, cell.y + cell.h * 0.36f, cell.w * 0.1f, cell.h * 0.025f}, Shade(c, 0.7f));
            // The leg is centred under the top, at u + 0.05, and runs from the floor band up to
            // the tabletop at 0.36.
            canvas.Fill({cell.x + cell.w * (u + 0.045f), cell.y + cell.h * 0.2f, cell.w * 0.01f, cell.h * 0.16f},
                        Shade(c, 0.5f));
        } else {
            // Pots on a counter.
            canvas.Fill({cell.x, cell.y + cell.h * 0.34f, cell.w, cell.h * 0.03f}, Shade(c, 0.6f));
            canvas.Disc(x0 + w * (u + 0.05f), y0 + h * 0.43f, h * 0.06f,
                        Mix(PaintColor(9), PaintColor(7), Hash01(i, seed, 3)));
            canvas.Disc(x0 + w * (u + 0.05f), y0 + h * 0.64f, h * 0.045f, PaintColor(8));
        }
    }
}

void Brick(Canvas& canvas, UvRect cell, Color32 brick, Color32 mortar, float rows, std::uint32_t seed) {
    canvas.Fill(cell, mortar);
    int x0, y0, x1, y1;
    canvas.Bounds(cell, x0, y0, x1, y1);
    // rows may be fractional but must be above zero, or the loop over courses has no usable step.
    float rowH = (y1 - y0) / rows;
    float brickW = rowH * 2.6f;
    for (int r = 0; r * rowH < y1 - y0; ++r) {
        float offset = (r % 2) * brickW * 0.5f;
        // Odd courses shift right by half a brick, so k starts at -1 to fill the gap at the left
        // edge. In even courses that brick ends at x0 and draws nothing.
        for (int k = -1; k * brickW < x1 - x0; ++k) {
            // Starting one pixel in leaves a line of the mortar ground between neighbours, because
            // each brick stops before the pixel where the next one's span begins.
            int bx0 = x0 + static_cast<int>(k * brickW + offset) + 1, bx1 = x0 + static_cast<int>((k + 1) * brickW + offset);
            int by0 = y0 + static_cast<int>(r * rowH) + 1, by1 = y0 + static_cast<int>((r + 1) * rowH);
            Color32 c = Shade(brick, 0.82f + 0.32f * Hash01(seed, r, k + 100));
            // Clamping to the cell cuts the edge bricks, so the pattern does not spill into a
            // neighbouring atlas cell.
            for (int y = std::max(by0, y0); y < std::min(by1, y1); ++y)
                for (int x = std::max(bx0, x0); x < std::min(bx1, x1); ++x) canvas.Set(x, y, c);
        }
    }
}

}  // namespace vestrel::citygen::Painters
