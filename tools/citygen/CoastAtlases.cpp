// The picture atlases of the Busan shore street. Only the cell layout is fixed
// by the builders that address them; the pictures are painted here from
// plain shapes, colours and invented lettering.
#include "tools/citygen/CityAtlases.h"

#include <algorithm>
#include <cmath>

#include "tools/citygen/Lettering.h"
#include "tools/citygen/Painters.h"

namespace vestrel::citygen {
namespace {

using Painters::PaintColor;

// Fascia names by sign row (general, cafe, korean, gallery, seafood, lodging,
// gallery, cafe), invented.
const char* const FasciaNames[8] = {"해변상회", "바람카페", "바다밥상", "갤러리 온",
                                    "포구횟집", "솔빛민박", "사진관 빛", "달빛로스터리"};
// Indexed by sign row in the fittings atlas and by row % 8 in the shop lettering, so a change here
// recolours both.
const Color32 SignGrounds[8] = {{36, 52, 72}, {240, 232, 214}, {120, 30, 28}, {24, 24, 26},
                                {22, 70, 112}, {60, 84, 58}, {230, 226, 220}, {58, 40, 30}};

// Picks dark or light lettering by weighted brightness, on a scale of 0 to 2550. The cream ground
// {240, 232, 214} scores 2326 and gets dark ink; the navy {36, 52, 72} scores 492 and gets light
// ink.
Color32 Ink(Color32 ground) {
    int luma = ground.r * 3 + ground.g * 6 + ground.b;
    return luma > 1300 ? Color32{30, 30, 34} : Color32{250, 244, 228};
}

// Lays out a 4 by 2 grid of wall cells, then paints the ribbon bands, rooms and service strip over
// parts of the top row. Those patches must follow the loop, or the wall grain would cover them.
void Shopfronts(Canvas& c) {
    // Top row: the wall of one upper-floor bay per window style, with the
    // window areas darkened where the bay's openings fall.
    static const float Windows[4][2][4] = {{{0.078f, 0.33f, 0.68f, 0.79f}, {0, 0, 0, 0}},
                                           {{0.045f, 0.33f, 0.397f, 0.796f}, {0.598f, 0.33f, 0.961f, 0.796f}},
                                           {{0.037f, 0.38f, 0.972f, 0.792f}, {0, 0, 0, 0}},
                                           {{0.1f, 0.3f, 0.33f, 0.79f}, {0, 0, 0, 0}}};
    const Color32 walls[8] = {{214, 204, 186}, {196, 186, 170}, {226, 220, 206}, {184, 170, 150},
                              {150, 140, 128}, {176, 168, 160}, {124, 120, 116}, {160, 150, 136}};
    for (int t = 0; t < 8; ++t) {
        // y runs upwards, so cells 0 to 3 at y 0.5 are the top row and 4 to 7 the bottom one. Cell
        // 5, for instance, starts at 0.25, 0.
        UvRect cell{(t % 4) * 0.25f, t < 4 ? 0.5f : 0.0f, 0.25f, 0.5f};
        c.Grain(cell, walls[t], 3.0f, 0.07f, 10 + t);
        if (t < 4) {
            c.Courses(cell, Shade(walls[t], 0.9f), 0.125f, 0.006f);
            for (const auto& w : Windows[t]) {
                // A right edge of zero marks a window style with no second opening.
                if (w[2] <= 0) continue;
                // The table holds left, bottom, right and top as fractions of the cell. The first
                // entry spans 0.078 to 0.68, so its pane is 0.602 * 0.25 = 0.1505 of the atlas
                // wide, about 77 pixels of 512.
                UvRect pane{cell.x + w[0] * cell.w, cell.y + w[1] * cell.h, (w[2] - w[0]) * cell.w, (w[3] - w[1]) * cell.h};
                c.Grain(pane, {62, 74, 86}, 2.0f, 0.12f, 40 + t);
                c.Fill({pane.x, pane.y + pane.h * 0.72f, pane.w, pane.h * 0.28f}, {196, 172, 132});  // a blind
            }
        } else {
            // Shopfront surrounds: stone piers and a head band, tiled riser.
            c.Courses(cell, Shade(walls[t], 0.8f), 0.1f, 0.008f, true);
            // Drawn after the vertical courses so that the band hides their upper ends, as the
            // riser below hides their lower ends.
            c.Fill({cell.x, cell.y + cell.h * 0.76f, cell.w, cell.h * 0.24f}, Shade(walls[t], 0.75f));
            c.Fill({cell.x, cell.y, cell.w, cell.h * 0.06f}, Shade(walls[t], 0.6f));
        }
    }
    // Ribbon-window bands and the rooms behind them, where the ribbon windows read them.
    c.Grain({0.011f, 0.517f, 0.19032f, 0.08177f}, {206, 204, 198}, 2.0f, 0.05f, 50);
    // The same patch as the one before, moved half the atlas to the right, which puts it in the
    // third cell instead of the first.
    c.Grain({0.511f, 0.517f, 0.19032f, 0.08177f}, {170, 168, 164}, 2.0f, 0.05f, 51);
    // Three rooms, one in each of the first three top cells, with the wall colour going from warm
    // through the midpoint to cool as k / 2 takes 0, 0.5 and 1.
    for (int k = 0; k < 3; ++k)
        Painters::Room(c, {k * 0.25f + 0.003f + 0.03172f, 0.69078f, 0.11712f, 0.17797f},
                       Mix(Color32{230, 214, 184}, Color32{190, 200, 214}, k / 2.0f), k % 2, 60 + k);
    // The service-wall strip of kind 1 walls.
    c.Grain({0.87256f, 0.518f, 0.06344f, 0.45214f}, {150, 150, 146}, 2.0f, 0.1f, 70);
}

// Paints eight wall cells in the same 4 by 2 order as the shopfronts. The harbour variant differs
// in its bluer glass and in the arguments given to Facade; walls and seeds are shared by both
// variants.
void UpperBays(Canvas& c, bool harbour) {
    const Color32 walls[8] = {{206, 198, 184}, {180, 182, 184}, {222, 214, 196}, {150, 160, 170},
                              {196, 176, 150}, {170, 170, 164}, {214, 208, 200}, {120, 132, 140}};
    for (int o = 0; o < 8; ++o) {
        UvRect cell{(o % 4) * 0.25f, o < 4 ? 0.5f : 0.0f, 0.25f, 0.5f};
        Color32 glass = harbour ? Color32{70, 92, 118} : Color32{84, 96, 104};
        // For the harbour the sixth argument alternates between 3 and 4 from cell to cell, and the
        // last flag is set for cells 3 and 6.
        Painters::Facade(c, cell, walls[o], glass, 3, harbour ? 3 + o % 2 : 3, harbour ? 0.45f : 0.32f, 90 + o,
                         harbour && (o == 3 || o == 6));
    }
}

// Paints the strip first, then eight sign rows up to about y 0.625, then the space above them.
// That top space holds two rooms, or coloured panels when distant is set. Positions are fractions,
// so the same layout serves both the 1024 and the 512 pixel canvas.
void FittingsAtlas(Canvas& c, bool distant) {
    Painters::PaintStrip(c);
    for (int i = 0; i < 8; ++i) {
        // Row 0 is the highest and rows descend by 64/1024, from 578/1024 to 130/1024 for row 7.
        // The backing below is 0.062 high against a pitch of 0.0625, so rows do not overlap.
        float y = (578 - i * 64) / 1024.0f;
        UvRect fascia{0.09f, y, 0.722f, 0.058f};
        UvRect blade{0.876f, y, 0.064f, 0.058f};
        // One backing runs from x 0.07 to 0.96, beyond both the fascia and the blade, and has to
        // be down before the frame and the lettering.
        c.Grain({0.07f, y - 0.002f, 0.89f, 0.062f}, SignGrounds[i], 3.0f, 0.05f, 200 + i);
        c.Frame(fascia, Shade(SignGrounds[i], 0.6f), 0.003f);
        Lettering::Across(c, fascia, FasciaNames[i], Ink(SignGrounds[i]));
        // Three bytes are one Hangul syllable in UTF-8, so the blade shows the first syllable of
        // the name. A name starting with characters of another byte length would need a different
        // cut.
        Lettering::Across(c, blade, std::string(FasciaNames[i]).substr(0, 3), Ink(SignGrounds[i]));
        // The A-frame menu face of this row: a chalk board.
        UvRect menu{0.0025f, (577 - 64 * i) / 1024.0f, 0.0485f, 0.06f};
        c.Grain(menu, {34, 44, 38}, 2.0f, 0.08f, 220 + i);
        // Five chalk lines of uneven length. The widest is under 0.8 of the menu, and with the
        // 0.006 indent it still ends inside the board.
        for (int line = 0; line < 5; ++line)
            c.Fill({menu.x + 0.006f, menu.y + menu.h * (0.15f + 0.16f * line), menu.w * (0.5f + 0.3f * Hash01(i, line)),
                    0.0025f}, {220, 220, 206});
    }
    // Six panels go from pink to light blue as k / 5 runs from 0 to 1. The last one ends at 0.02 +
    // 0.815 + 0.14 = 0.975, inside the atlas.
    if (distant) {
        // Seen from far off: neon and lit signage over dark bands.
        for (int k = 0; k < 6; ++k)
            c.Grain({0.02f + k * 0.163f, 0.66f, 0.14f, 0.3f}, Mix(Color32{255, 90, 120}, Color32{80, 220, 255}, k / 5.0f),
                    3.0f, 0.2f, 240 + k);
        // Leaving here keeps the two rooms below from covering the panels.
        return;
    }
    Painters::Room(c, {0.003f, 0.629f, 0.494f, 0.368f}, {226, 206, 170}, 1, 230);
    Painters::Room(c, {0.503f, 0.629f, 0.494f, 0.368f}, {214, 218, 222}, 0, 231);
}

// Six rooms in two columns and three rows, counted from the top. The two prints come last because
// they lie inside the top right room and would otherwise be painted over.
void RoomLight(Canvas& c) {
    const Color32 walls[6] = {{236, 210, 170}, {220, 226, 232}, {240, 200, 150}, {210, 190, 170},
                              {230, 220, 200}, {200, 214, 206}};
    for (int r = 0; r < 3; ++r)
        for (int col = 0; col < 2; ++col) {
            UvRect cell{col * 0.5f, (2 - r) / 3.0f, 0.5f, 1 / 3.0f};
            // The index r * 2 + col picks the wall colour and the seed, while (r + col) % 2
            // alternates like a chequerboard, so neighbours differ.
            Painters::Room(c, cell, walls[r * 2 + col], (r + col) % 2, 300 + r * 2 + col);
        }
    // The two prints of the studio rack.
    c.Grain({0.713f, 0.801f, 0.04f, 0.133f}, {90, 120, 150}, 2.0f, 0.3f, 320);
    c.Grain({0.7645f, 0.805f, 0.03f, 0.133f}, {170, 90, 70}, 2.0f, 0.3f, 321);
}

void Letters(Canvas& c) {
    // 13 rows of shop lettering; the bottom row is the street-name plate of the signals.
    static const char* const names[12] = {"물결서점", "은모래빵집", "솔빛약국", "파도식당", "노을다방", "바다사진관",
                                          "해송꽃집", "등대호프", "갈매기분식", "조약돌공방", "수평선안경", "소금가게"};
    for (int row = 0; row < 13; ++row) {
        // Rows are 1/13 high, about 0.0769, and the text plate 0.0729. The 0.002 offset leaves a
        // margin below it, and the ground starts back at row / 13 so that the rows join without
        // gaps.
        float y = row / 13.0f + 0.002f;
        Color32 ground = row == 0 ? Color32{20, 80, 150} : SignGrounds[row % 8];
        c.Grain({0, y - 0.002f, 1, 1 / 13.0f}, ground, 3.0f, 0.04f, 400 + row);
        // Rows count from the bottom but the names are listed from the top: row 12 shows names[0]
        // and row 1 shows names[11].
        const char* text = row == 0 ? "물결로 Mulgyeol-ro" : names[12 - row];
        Lettering::Across(c, {0.002f, y, 0.835f, 0.07292308f}, text, Ink(ground));
        // Six bytes are two Hangul syllables in UTF-8, set upright at the right. The bottom plate
        // has no such column.
        if (row > 0) Lettering::Upright(c, {0.9f, y, 0.036f, 0.07292308f}, std::string(text).substr(0, 6), Ink(ground));
    }
}

void Delivery(Canvas& c) {
    // On the 512 by 256 canvas a cell is 128 by 128 pixels, so the wheel in cell 5 has a square to
    // sit in.
    auto cell = [](int i) { return UvRect{(i % 4) * 0.25f, i < 4 ? 0.5f : 0.0f, 0.25f, 0.5f}; };
    c.Grain(cell(0), {40, 56, 70}, 4.0f, 0.2f, 500);  // windscreen: dark glass
    c.Fill({0.02f, 0.7f, 0.2f, 0.04f}, {150, 170, 190});
    c.Grain(cell(1), {48, 62, 76}, 4.0f, 0.2f, 501);  // side window
    c.Grain(cell(2), {236, 236, 232}, 4.0f, 0.04f, 502);  // door skin with its shut line
    c.Fill({0.5f + 0.01f, 0.5f, 0.004f, 0.5f}, {150, 150, 150});
    c.Grain(cell(3), {250, 250, 236}, 2.0f, 0.1f, 503);  // headlamp face
    c.Grain(cell(4), {232, 236, 240}, 4.0f, 0.04f, 504);  // cargo side graphic
    Lettering::Across(c, {0.01f, 0.1f, 0.23f, 0.3f}, "물결택배", {20, 90, 160});
    c.Fill(cell(5), {40, 40, 42});  // wheel hub
    // The point 0.375, 0.25 is the middle of cell 5. The radius is about 56 pixels, inside the 64
    // that the half cell offers, and the smaller disc must come second to show.
    c.Disc(0.375f * c.width(), 0.25f * c.height(), 0.11f * c.width(), {170, 172, 176});
    c.Disc(0.375f * c.width(), 0.25f * c.height(), 0.03f * c.width(), {90, 90, 96});
    // Six bolts, 60 degrees apart, about 31 pixels out. Both offsets scale by the width, since
    // scaling y by the smaller height would squash the ring into an ellipse.
    for (int k = 0; k < 6; ++k) {
        float a = k * 3.14159265f / 3;
        c.Disc(0.375f * c.width() + std::cos(a) * 0.06f * c.width(), 0.25f * c.height() + std::sin(a) * 0.06f * c.width(),
               0.008f * c.width(), {60, 60, 64});
    }
    c.Grain(cell(6), {200, 200, 196}, 4.0f, 0.05f, 506);
    c.Grain(cell(7), {120, 124, 128}, 4.0f, 0.05f, 507);
}

// The grey ground covers the whole canvas first and remains visible between the patches laid over
// it.
void Hardware(Canvas& c) {
    c.Grain({0, 0, 1, 1}, {120, 122, 124}, 4.0f, 0.06f, 600);
    // Enamel swatches: cab white, bed grey, crate timber, tyre black (also the
    // road repairs' tar), chrome, tail red, load-gate blue, bed ply.
    const Color32 enamel[8] = {{236, 236, 230}, {130, 134, 138}, {176, 136, 86}, {30, 30, 32},
                               {196, 200, 206}, {180, 30, 26}, {40, 86, 150}, {150, 120, 84}};
    for (int i = 0; i < 8; ++i) c.Grain({i * 0.125f, 0.77f, 0.125f, 0.2f}, enamel[i], 2.0f, 0.05f, 610 + i);
    // Signal lenses: red, amber, green, the green arrow.
    const Color32 lenses[4] = {{250, 60, 40}, {250, 180, 40}, {60, 240, 140}, {60, 240, 140}};
    // Housings sit 62 pixels apart on a 512 pixel scale and are about 58 wide, which leaves a
    // strip of ground between them.
    for (int k = 0; k < 4; ++k) {
        UvRect r{(132 + 62 * k) / 512.0f, 0.502f, 0.114f, 0.245f};
        c.Fill(r, {20, 20, 22});
        // Disc takes pixels, so the centre is converted from texture coordinates. A radius of 0.42
        // of the width, under half, keeps a dark rim around the lens.
        c.Disc((r.x + r.w / 2) * c.width(), (r.y + r.h / 2) * c.height(), r.w * c.width() * 0.42f, lenses[k]);
    }
    // Grille and the truck's side sign.
    UvRect grille{0.261f, 0.3f, 0.481f, 0.163f};
    c.Fill(grille, {40, 42, 44});
    c.Courses(grille, {110, 112, 116}, 0.2f, 0.06f);
    UvRect side{0.013f, 0.024f, 0.974f, 0.201f};
    c.Fill(side, {240, 240, 236});
    Lettering::Across(c, side, "물결택배  Mulgyeol Delivery", {20, 90, 160});
}

void Membrane(Canvas& c) {
    c.Grain({0, 0, 1, 1}, {172, 186, 178}, 6.0f, 0.12f, 700);
    c.Courses({0, 0, 1, 1}, {140, 152, 146}, 0.25f, 0.01f);
    // Drawn over the horizontal seams. At 256 pixels they lie at 64, 128 and 192, and this single
    // vertical seam at 128.
    c.Courses({0, 0, 1, 1}, {150, 160, 154}, 0.5f, 0.008f, true);
}

void Olive(Canvas& c) {
    // Leaf clusters on a clear card; alpha carries the cut-out.
    for (int i = 0; i < 260; ++i) {
        // A different second argument gives an independent draw per property, so position, colour
        // and size do not move together. The 260 are attempts, not leaves, as the next test drops
        // some.
        float x = Hash01(i, 1) * c.width(), y = Hash01(i, 2) * c.height();
        // Centres stay within 0.46 of the middle, and the largest leaf radius is 0.04 of the card,
        // so leaves reach at most the border and are not cut off by it.
        float d = std::hypot(x / c.width() - 0.5f, y / c.height() - 0.5f);
        if (d > 0.46f) continue;
        Color32 leaf = Mix(Color32{92, 112, 70}, Color32{150, 164, 116}, Hash01(i, 3));
        c.Disc(x, y, c.width() * (0.02f + 0.02f * Hash01(i, 4)), leaf);
    }
}

void CityLayer(Canvas& c, int kind) {
    // Hills (0), apartment rows (1), foothills (2), tree canopy (3): opaque
    // below a skyline, clear above it.
    const Color32 ground[4] = {{78, 88, 84}, {150, 146, 150}, {70, 84, 76}, {46, 64, 52}};
    for (int x = 0; x < c.width(); ++x) {
        float u = float(x) / c.width();
        float top;
        if (kind == 1) {
            // 22 blocks across, about 23 pixels each at 512 wide. Columns of one block share a
            // hash, which gives a flat roof.
            int block = static_cast<int>(u * 22);
            top = 0.55f + 0.35f * Hash01(block, 11);
        } else {
            // The sine makes the broad ridges and the noise the small bumps, with kind shifting
            // the phase. The result lies between 0.3 and 0.92.
            top = 0.55f + 0.25f * std::sin(u * 9.0f + kind) + 0.12f * ValueNoise(u * 24, 0.5f, 40 + kind);
            if (kind == 3) top = 0.6f + 0.3f * ValueNoise(u * 60, 0.5f, 43);
        }
        // The inland relief samples the hills picture inside u 0.67..0.78, v
        // 0.55..0.625: keep that window inside the hillside, free of lights.
        bool reliefColumn = kind == 0 && u > 0.64f && u < 0.81f;
        // This can raise the hillside but never lowers it, and 0.72 clears the 0.625 top of the
        // sampled window with room to spare.
        if (reliefColumn) top = std::max(top, 0.72f);
        int topPx = static_cast<int>(std::clamp(top, 0.1f, 0.98f) * c.height());
        for (int y = 0; y < c.height(); ++y) {
            if (y >= topPx) {
                // The canvas starts opaque, so the sky has to be cleared explicitly.
                c.Set(x, y, {0, 0, 0, 0});
                continue;
            }
            float n = ValueNoise(x / 6.0f, y / 6.0f, 50 + kind);
            Color32 p = Shade(ground[kind], 0.8f + 0.4f * n);
            // Lit windows of houses and flats.
            bool reliefWindow = reliefColumn && y > 0.53f * c.height() && y < 0.65f * c.height();
            // Integer division makes 3 by 3 pixel blocks share one draw, so a window lights as a
            // whole. About 14 in 100 blocks light up for the apartments and 5 in 100 for the
            // hills.
            if ((kind == 0 || kind == 1) && !reliefWindow && Hash01(x / 3, y / 3, 60 + kind) > (kind == 1 ? 0.86f : 0.95f))
                p = {255, 220, 160, 255};
            c.Set(x, y, p);
        }
    }
}

// Paints either the iron colour or the matching normal map from one height function, so studs and
// rim line up in both pictures.
void Cover(Canvas& c, bool normals) {
    float r = c.width() * 0.48f, cx = c.width() / 2.0f, cy = c.height() / 2.0f;
    for (int y = 0; y < c.height(); ++y)
        for (int x = 0; x < c.width(); ++x) {
            float d = std::hypot(x + 0.5f - cx, y + 0.5f - cy);
            // A raised grid of studs and a rim; the normal map is its slope.
            auto height = [&](float px, float py) {
                float dd = std::hypot(px - cx, py - cy);
                float rim = dd > r * 0.86f && dd < r * 0.98f ? 1.0f : 0.0f;
                // The pattern repeats every 12 pixels outwards from the centre, and adding 2
                // centres a stud there: offsets below 3 are raised, then those from 10 up to 15.
                float stud = std::fmod(std::fabs(px - cx) + 2, 12.0f) < 5 && std::fmod(std::fabs(py - cy) + 2, 12.0f) < 5;
                // Studs stop at 0.8 of the radius and the rim starts at 0.86, which leaves a flat
                // ring between them.
                return rim + 0.6f * stud * (dd < r * 0.8f);
            };
            if (normals) {
                // Differences are taken over two pixels, hence the 2 in z and the 4 under the
                // root. Flat ground gives 0.5, 0.5, 1; a rise of 1 in x gives a length of 2.236
                // and about 0.28, 0.5, 0.95.
                float dx = height(x + 1.0f, y + 0.5f) - height(x - 1.0f, y + 0.5f);
                float dy = height(x + 0.5f, y + 1.0f) - height(x + 0.5f, y - 1.0f);
                float len = std::sqrt(dx * dx + dy * dy + 4.0f);
                c.Set(x, y, {Color32::ToByte(0.5f - dx / len / 2), Color32::ToByte(0.5f - dy / len / 2),
                             Color32::ToByte(0.5f + 2 / len / 2), 255});
            } else {
                Color32 iron = Shade(Color32{92, 94, 96}, 0.85f + 0.3f * height(x + 0.5f, y + 0.5f) +
                                                               0.1f * Hash01(x, y, 7));
                // The colour picture carries the round cut-out in its alpha; the normal map stays
                // opaque throughout.
                iron.a = d < r ? 255 : 0;
                c.Set(x, y, iron);
            }
        }
}

}  // namespace

// Each canvas lives in its own block and is released before the next is made, so a writer that
// needs the picture after the call has to copy it.
void WriteCoastAtlases(const AtlasWriter& write) {
    { Canvas c(512, 512); Shopfronts(c); write("Coast/Shopfronts", c); }
    { Canvas c(512, 512); UpperBays(c, false); write("Coast/GwanganUpperBays", c); }
    { Canvas c(512, 512); UpperBays(c, true); write("Coast/MillakWindowBays", c); }
    { Canvas c(1024, 1024); FittingsAtlas(c, false); write("Coast/ShopsFittingsAtlas", c); }
    { Canvas c(512, 512); FittingsAtlas(c, true); write("Coast/ShopsInteriorSigns", c); }
    { Canvas c(512, 512); RoomLight(c); write("Coast/ShopsRoomLightAtlas", c); }
    { Canvas c(512, 256); Painters::Room(c, {0, 0, 1, 1}, {228, 214, 190}, 2, 800); write("Coast/PotteryStudio", c); }
    { Canvas c(1024, 1024); Letters(c); write("Coast/GwanganShopLetters", c); }
    { Canvas c(512, 256); Delivery(c); write("Coast/DeliveryPanels", c); }
    { Canvas c(512, 512); Hardware(c); write("Coast/GwanganHardware", c); }
    { Canvas c(256, 256); Membrane(c); write("Coast/RoofMembrane", c); }
    { Canvas c(256, 256, {0, 0, 0, 0}); Olive(c); write("Coast/ShopsOliveLeavesCards", c); }
    { Canvas c(512, 256); CityLayer(c, 0); write("Coast/ShopsCityHills", c); }
    { Canvas c(512, 128); CityLayer(c, 1); write("Coast/ShopsCityApartments", c); }
    { Canvas c(512, 128); CityLayer(c, 2); write("Coast/ShopsFoothill", c); }
    { Canvas c(512, 64); CityLayer(c, 3); write("Coast/ShopsCityCanopy", c); }
    { Canvas c(128, 128); Cover(c, false); write("Coast/ServiceCover", c); }
    { Canvas c(128, 128); Cover(c, true); write("Coast/ServiceCoverNormal", c); }
}

}  // namespace vestrel::citygen
