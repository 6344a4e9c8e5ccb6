// The photograph atlas, window glow, stream, foliage, plaques and skyline of
// the Jongno night district, painted as stand-ins for photographs.
#include <cmath>

#include "tools/citygen/CityAtlases.h"
#include "tools/citygen/Lettering.h"
#include "tools/citygen/Painters.h"

namespace vestrel::citygen {
namespace {

// A fraction of the atlas width, so it does not depend on the painted size: at 1024 pixels it
// comes to 4.25.
constexpr float Inset = 17.0f / 4096.0f;

// Cell p of the 4 x 4 atlas, row p / 4 counted from the top, inset as the builder reads it.
UvRect PhotoCell(int p) {
    // Integer division gives the row. Cell 6 is column 2, row 1, so before the inset it starts at
    // 0.5, 0.5, and the inset taken from both sides leaves a width of about 0.2417.
    return {(p % 4) * 0.25f + Inset, 0.75f - (p / 4) * 0.25f + Inset, 0.25f - 2 * Inset, 0.25f - 2 * Inset};
}

// The order is the cell number, from Mint at the top left to NightOffice at the bottom right.
// Moving a name moves its picture in both atlases.
enum Photo { Mint, TimberShop, BrickCell, Fieldstone, Giwa, Brackets, DonSign, GwangSign, Ashlar, Retail,
             GreenGlass, Fascia, RedDoor, Office, Station, NightOffice };

// Paints the photographs and their night glow together. Where a cell glows, the glow is drawn with
// the same rectangle as the lit part of the photograph, so the two stay aligned; change them as a
// pair.
void Architecture(Canvas& c, Canvas& glow) {
    // Cells that get no glow below, such as the brick and the roof tiles, stay black.
    glow.Fill({0, 0, 1, 1}, {0, 0, 0, 255});
    // Each cell spills a little beyond its inset so filtering stays inside the picture.
    auto full = [](int p) { return UvRect{(p % 4) * 0.25f, 0.75f - (p / 4) * 0.25f, 0.25f, 0.25f}; };
    c.Grain(full(Mint), {200, 214, 204}, 4, 0.08f, 1);
    Painters::Room(c, PhotoCell(Mint), {206, 222, 212}, 1, 2);
    // Matches the photograph's room in all but the colour, including the seed.
    Painters::Room(glow, PhotoCell(Mint), {120, 110, 80}, 1, 2);
    c.Grain(full(TimberShop), {120, 82, 52}, 3, 0.15f, 3);
    c.Courses(full(TimberShop), {70, 46, 30}, 0.2f, 0.02f, true);
    c.Grain({PhotoCell(TimberShop).x + 0.03f, PhotoCell(TimberShop).y + 0.04f, 0.18f, 0.14f}, {236, 206, 150}, 3, 0.1f, 4);
    // Covers exactly the shop window painted just before, leaving the timber around it dark.
    glow.Fill({PhotoCell(TimberShop).x + 0.03f, PhotoCell(TimberShop).y + 0.04f, 0.18f, 0.14f}, {200, 150, 80});
    Painters::Brick(c, full(BrickCell), {146, 76, 58}, {180, 170, 160}, 24, 5);
    c.Grain(full(Fieldstone), {132, 128, 120}, 10, 0.3f, 6);
    c.Grain(full(Giwa), {52, 58, 68}, 2, 0.12f, 7);
    // Cells are 256 pixels here, so the upright lines come every 16 pixels and the level ones
    // below every 64. The level ones are drawn second and cross over them.
    c.Courses(full(Giwa), {30, 34, 40}, 0.0625f, 0.012f, true);
    c.Courses(full(Giwa), {74, 80, 90}, 0.25f, 0.02f);
    // Painted bracket band: green and red dancheong stripes.
    c.Grain(full(Brackets), {40, 110, 96}, 3, 0.1f, 8);
    // The cell starts at 0.25, 0.5. The eighth stripe ends at 0.25 + 7 * 0.031 + 0.012 = 0.479,
    // short of the next cell at 0.5.
    for (int k = 0; k < 8; ++k) c.Fill({0.25f + k * 0.031f, 0.5f, 0.012f, 0.25f}, {170, 50, 40});
    c.Courses(full(Brackets), {220, 190, 110}, 0.33f, 0.02f);
    c.Grain(full(DonSign), {30, 30, 34}, 3, 0.05f, 9);
    Lettering::Across(c, PhotoCell(DonSign), "敦化門", {232, 200, 110});
    c.Grain(full(GwangSign), {24, 24, 28}, 3, 0.05f, 10);
    Lettering::Across(c, PhotoCell(GwangSign), "光化門", {232, 200, 110});
    c.Grain(full(Ashlar), {176, 170, 156}, 6, 0.15f, 11);
    c.Courses(full(Ashlar), {140, 134, 122}, 0.1f, 0.01f);
    c.Courses(full(Ashlar), {146, 140, 128}, 0.2f, 0.006f, true);
    Painters::Room(c, PhotoCell(Retail), {236, 228, 214}, 0, 12);
    Painters::Room(glow, PhotoCell(Retail), {200, 180, 140}, 0, 12);
    Painters::Facade(c, PhotoCell(GreenGlass), {70, 100, 96}, {60, 110, 110}, 3, 4, 0.4f, 13, true);
    // Black wall and glass add no light of their own, while the counts, fraction, seed and flag
    // repeat those of the photograph. The two office glows below work the same way.
    Painters::Facade(glow, PhotoCell(GreenGlass), {0, 0, 0}, {0, 0, 0}, 3, 4, 0.4f, 13, true);
    c.Grain(full(Fascia), {40, 40, 48}, 3, 0.05f, 14);
    Lettering::Across(c, PhotoCell(Fascia), "종로상회", {250, 230, 180});
    // Same text and rectangle as the photograph, so the light falls on the letters.
    Lettering::Across(glow, PhotoCell(Fascia), "종로상회", {220, 190, 120});
    c.Grain(full(RedDoor), {150, 44, 36}, 3, 0.12f, 15);
    c.Courses(full(RedDoor), {110, 30, 26}, 0.25f, 0.02f, true);
    Painters::Facade(c, PhotoCell(Office), {160, 160, 156}, {70, 80, 96}, 3, 3, 0.5f, 16);
    Painters::Facade(glow, PhotoCell(Office), {0, 0, 0}, {0, 0, 0}, 3, 3, 0.5f, 16);
    c.Grain(full(Station), {30, 90, 180}, 3, 0.05f, 17);
    Lettering::Across(c, PhotoCell(Station), "등불역 Deungbul", {250, 250, 250});
    Lettering::Across(glow, PhotoCell(Station), "등불역 Deungbul", {200, 220, 255});
    Painters::Facade(c, PhotoCell(NightOffice), {54, 58, 70}, {34, 40, 56}, 3, 4, 0.62f, 18);
    Painters::Facade(glow, PhotoCell(NightOffice), {0, 0, 0}, {0, 0, 0}, 3, 4, 0.62f, 18);
}

void Ripples(Canvas& c) {
    for (int y = 0; y < c.height(); ++y)
        for (int x = 0; x < c.width(); ++x) {
            // One full turn across the picture in each direction. The sines below use whole
            // multiples of u and v, which is what makes the edges meet; a fractional factor would
            // show a seam.
            float u = x * 6.2831853f / c.width(), v = y * 6.2831853f / c.height();
            // Tileable: whole periods of sines across the square.
            float h = 0.5f + 0.18f * std::sin(3 * u + 2 * v) + 0.14f * std::sin(5 * v - u) + 0.1f * std::sin(7 * u + 4 * v);
            // The three amplitudes add up to 0.42, so h stays within 0.08 and 0.92 and no channel
            // is clipped.
            c.Set(x, y, {Color32::ToByte(h * 0.6f), Color32::ToByte(0.3f + h * 0.4f), Color32::ToByte(0.5f + h * 0.4f), 255});
        }
}

void Ginkgo(Canvas& c) {
    for (int i = 0; i < 320; ++i) {
        float x = Hash01(i, 21) * c.width(), y = Hash01(i, 22) * c.height();
        // Drops centres outside a circle of 0.47 around the middle, so fewer than 320 leaves may
        // appear. The hash arguments 21 to 24 give a scatter unlike the olive card's.
        if (std::hypot(x / c.width() - 0.5f, y / c.height() - 0.5f) > 0.47f) continue;
        Color32 leaf = Mix(Color32{120, 150, 60}, Color32{220, 190, 70}, Hash01(i, 23));
        c.Disc(x, y, c.width() * (0.015f + 0.018f * Hash01(i, 24)), leaf);
    }
}

void Destinations(Canvas& c) {
    // Three plaque rows, bottom to top: every other course, the second, the first.
    const char* const rows[3] = {"광화문  Gwanghwamun", "광통교  Gwangtong Bridge", "돈화문  Donhwamun"};
    for (int r = 0; r < 3; ++r) {
        // Rows are 128 pixels apart at a height of 384, and a plaque is 0.33 high, slightly less
        // than a third, so neighbouring frames stay apart.
        UvRect row{0.002f, r / 3.0f + 0.0015f, 0.996f, 0.33f};
        c.Grain(row, {28, 58, 92}, 3, 0.05f, 30 + r);
        c.Frame(row, {220, 190, 110}, 0.01f);
        // The inset of 0.04 and 0.05 is larger than the 0.01 frame, which keeps the lettering off
        // the border.
        Lettering::Across(c, {row.x + 0.04f, row.y + 0.05f, row.w - 0.08f, row.h - 0.1f}, rows[r], {246, 240, 224});
    }
}

void Downtown(Canvas& c) {
    // Tower silhouettes with lit windows; clear sky above for the cut-out.
    for (int x = 0; x < c.width(); ++x) {
        // Towers are 14 pixels wide, and the columns of one tower share the same height draw.
        int block = x / 14;
        // The slow sine scales the random part between 0.2 and 1, so the skyline swells and sinks
        // across the picture while staying within 0.3 and 0.9.
        float top = 0.3f + 0.6f * Hash01(block, 31) * (0.6f + 0.4f * std::sin(x * 0.004f));
        int topPx = static_cast<int>(std::clamp(top, 0.15f, 0.97f) * c.height());
        for (int y = 0; y < c.height(); ++y) {
            if (y >= topPx) {
                c.Set(x, y, {0, 0, 0, 0});
                continue;
            }
            // Leaves three wall columns at the left of a tower, then windows two pixels wide and
            // three high. The draw is made per 4 by 6 block, so a window is lit or dark as a
            // whole; about 45 in 100 are lit.
            bool window = (x % 14) > 2 && (x % 4) < 2 && (y % 6) < 3 && Hash01(x / 4, y / 6, 32) > 0.55f;
            c.Set(x, y, window ? Color32{255, 214, 150, 255} : Shade(Color32{26, 30, 44, 255}, 0.8f + 0.4f * Hash01(block, 33)));
        }
    }
}

}  // namespace

void WriteJongnoAtlases(const AtlasWriter& write) {
    {
        // Both canvases must exist at once because Architecture fills them in one pass, and they
        // share a size so that their cells coincide.
        Canvas photo(1024, 1024), glow(1024, 1024);
        Architecture(photo, glow);
        write("Jongno/Architecture", photo);
        write("Jongno/WindowLight", glow);
    }
    { Canvas c(256, 256); Ripples(c); write("Jongno/StreamRipples", c); }
    { Canvas c(256, 256, {0, 0, 0, 0}); Ginkgo(c); write("Jongno/PalaceGinkgo", c); }
    { Canvas c(512, 384); Destinations(c); write("Jongno/Destinations", c); }
    { Canvas c(1024, 256); Downtown(c); write("Jongno/Downtown", c); }
}

}  // namespace vestrel::citygen
