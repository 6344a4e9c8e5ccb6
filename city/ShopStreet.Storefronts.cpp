/*
 * Builds the ground floor: shop frontages with shallow rooms behind glass, and the plainer walls
 * at the sides and back. StoreFront divides a frontage into equal bays, passes each to ShopWindow
 * or gives part of it to a corner entrance, and then hangs signs and a canopy across the whole
 * length. Positions are given along the wall, upwards and in depth, where positive depth goes into
 * the building and negative depth over the pavement. The pieces are added to the shared batches,
 * and seed, sign and kind choose the variants, so equal inputs give the same front.
 */
#include <algorithm>
#include <cmath>

#include "city/ShopStreet.h"

namespace vestrel {

namespace {
using Street = CoastalStreet::ShopStreet;

// The rectangle is valid only in the atlas named by the flag, so the two have to travel together.
struct RoomCell {
    bool fittings;  // in the fittings atlas (trim), else the room-light atlas
    Rect uv;
};

// Signs wrap at eight: sign 9 shows the same room as sign 1. The first two rooms come from the
// fittings atlas, whose cells are taller. The sign must not be negative.
RoomCell RoomOf(int sign) {
    static constexpr float Xs[8] = {0.503f, 0.003f, 0.003f, 0.503f, 0.003f, 0.003f, 0.503f, 0.503f};
    static constexpr float Ys[8] = {0.629f, 0.629f, 0.6757f, 0.3423f, 0.009f, 0.3423f, 0.6757f, 0.009f};
    int s = sign % 8;
    bool fittings = s < 2;
    return {fittings, Rect(Xs[s], Ys[s], 0.494f, fittings ? 0.368f : 0.316f)};
}
}  // namespace

// A skew of zero means a square corner; otherwise it shifts the recessed studio entrance sideways
// in proportion to its depth.
void Street::StoreFront(const ShopPlane& p, float length, int seed, CornerEdge corner, float skew,
                        const std::string& shopKind, bool aged) {
    using E = CornerEdge;
    const int n = StorefrontBays(length);
    const float u = length / static_cast<float>(n);
    const int sign = SignRow(shopKind, seed);
    const int style = seed % 4;
    for (int i = 0; i < n; ++i) {
        ShopPlane q = p.Offset(u * static_cast<float>(i), 0);
        // The last two bays stand back by EntryDepth, and the corner entrance spanning both is
        // built once, with the first of them.
        if (corner == E::StudioFront && i >= n - 2) {
            ShopPlane set(q.At(0, 0, EntryDepth), q.Along);
            // Set back along a skewed side, the last bay is longer or shorter by the sideways
            // shift.
            ShopWindow(set, u + (i == n - 1 ? EntryDepth * skew : 0), sign, i, n, style, false, aged);
            if (i == n - 2) CornerEntry(q, 2 * u, skew);
        } else if (corner == E::StairFront && i == 0) {
            BookStair(q, skew);
            // The stair takes its width out of the first bay. The window keeps bay number 0, so it
            // still carries the shop's name board, unless it is too narrow to be built.
            ShopWindow(q.Offset(BookStairWidth, 0), u - BookStairWidth, sign, 0, n, style, false, aged);
        } else if (corner == E::CafeFront && i == 0) {
            ShopWindow(q.Offset(1.52f, 0), u - 1.52f, sign, 0, n, style, false, aged);
            // Spans the 1.52 left open beside the shortened window, hence its centre at 0.76.
            q.Fitting(trim, 0.76f, 3.36f, 0.02f, 1.52f, 0.22f, 0.2f, Paint(0));
        } else {
            // Here every bay is told that this is a pottery front; ShopWindow works out which bays
            // belong to the studio.
            ShopWindow(q, u, sign, i, n, style, corner == E::PotteryFront, aged);
        }
    }
    p.Fitting(trim, length / 2, 3.68f, 0, length, 0.19f, 0.26f, Paint(1));
    // The lettering atlas is read in steps of one thirteenth from the top. Seed 0 gives 1.002 -
    // 0.077 = 0.925, and seed 12 comes back to the same row.
    const float letterY = 1.002f - static_cast<float>(seed % 12 + 1) / 13;
    constexpr float LetterH = 0.07292308f;
    if (length > 4.1f) {
        float b = corner == E::StudioFront ? length - 2 * u + 0.2f : 0.65f;
        // This plane runs out from the wall over the pavement, so the blade sign stands at right
        // angles to the front.
        ShopPlane s(p.At(b, 0, -0.21f), -p.In);
        s.Fitting(trim, 0.53f, 5.24f, 0, 1.1f, 2.48f, 0.17f, Paint(1));
        const Rect blade(0.9f, letterY, 0.036f, LetterH);
        lettering.Panel(s, 0.025f, 4.05f, 1.045f, 6.42f, -0.091f, blade);
        // The second face starts at the outer end and runs back, so its lettering is not mirrored.
        ShopPlane back(s.At(1.07f, 0, 0.091f), -s.Along);
        lettering.Panel(back, 0.025f, 4.05f, 1.045f, 6.42f, 0, blade);
        p.Fitting(trim, b + 0.01f, 6.28f, -0.45f, 0.07f, 0.08f, 0.92f, Paint(2));
        p.Fitting(trim, b + 0.01f, 4.27f, -0.45f, 0.07f, 0.08f, 0.92f, Paint(2));
    }
    if (length > 4 && seed % 4 != 0) {
        // A front of 6 gets a board of 5.4, and long fronts stop at 7.5.
        float ws = std::min(length - 0.6f, 7.5f);
        p.Fitting(trim, length / 2, 6.72f, -0.12f, ws, 0.81f, 0.27f, Paint(1));
        lettering.Panel(p, length / 2 - ws / 2 + 0.035f, 6.35f, length / 2 + ws / 2 - 0.035f, 7.09f, -0.261f,
                        Rect(0.002f, letterY, 0.835f, LetterH));
    }
    if (length > 5 && seed % 3 == 1) {
        glass.Quad(p.At(0, 3.1f, -1.76f), p.At(length, 3.1f, -1.76f), p.At(length, 3.54f, 0), p.At(0, 3.54f, 0),
                   Rect(0.02f, 0.09f, 0.6f, 0.72f));
        p.Fitting(trim, length / 2, 3.12f, -1.76f, length, 0.18f, 0.13f, Paint(5));
        // There are two rafters' spacings to a bay, and a strut under every other rafter. Three
        // bays give 7 rafters and 4 struts.
        for (int i = 0; i <= 2 * n; ++i) {
            float t = (length - 0.2f) * static_cast<float>(i) / static_cast<float>(2 * n) + 0.1f;
            trim.Beam(p.At(t, 3.12f, -1.76f), p.At(t, 3.54f, 0), 0.064f, Paint(2));
            if (i % 2 == 0) trim.Beam(p.At(t, 2.78f, -0.04f), p.At(t, 3.12f, -1.76f), 0.047f, Paint(5));
        }
    }
    if (length > 6) {
        // Just x and z of this point are used; it lies 1.12 out from the wall, at 73 percent of
        // the length.
        Vector3 g = p.At(0.73f * length, 0, -1.12f);
        if (sign == 1 || sign == 7)
            CafeTable(g.x, g.z);
        else if (sign == 3)
            Planter(g.x, g.z, seed);
        else if (sign == 6)
            StudioPrintRack(g.x, g.z);
        else
            MenuBoard(g.x, g.z, sign);
    }
}

// Builds one bay as a framed opening with a room behind it. Neighbouring bays show adjoining
// slices of one picture, so bay and bays must describe the whole front for the room to run on
// without a break.
void Street::ShopWindow(const ShopPlane& p, float w, int sign, int bay, int bays, int style, bool pottery,
                        bool aged) {
    // Narrower than its two piers the bay would turn inside out.
    if (!(w >= NarrowestWindow)) return;
    ShopMesh& wall = aged ? agedWalls : walls;
    constexpr int Surround[4] = {4, 7, 4, 6};
    const Rect cell = AtlasBay(Surround[style % 4]);
    const float H = 3.6f;
    // The four pieces leave a hole from 0.32 to w - 0.32 and from 0.21 to 2.73. They receive the
    // same cell and the full bay size, so these arguments have to be changed together.
    wall.Part(p, 0, 0, 0.32f, H, 0, cell, w, H);
    wall.Part(p, w - 0.32f, 0, w, H, 0, cell, w, H);
    wall.Part(p, 0.32f, 0, w - 0.32f, 0.21f, 0, cell, w, H);
    wall.Part(p, 0.32f, 2.73f, w - 0.32f, H, 0, cell, w, H);

    const int shopBays = ShopBays(bays, pottery);
    const bool studio = bay >= shopBays;
    const RoomCell room = RoomOf(sign);
    // The mesh chosen here decides the atlas, so it must agree with the rectangles worked out
    // below.
    ShopMesh& inside = studio ? potteryRoom : room.fittings ? trim : roomMesh;
    const float E = studio ? 3.85f : 2.12f;
    Rect back;
    float D;
    Rect unsliced;
    if (studio) {
        int k = bay - shopBays, m = bays - shopBays;
        // The share of the picture's height shrinks as the studio gets wider, which keeps the
        // proportions. Two bays of 4 give 7.572 / 8 = 0.947, and 42 percent of the rest is left
        // below the slice.
        float hs = std::min(7.572211f / (static_cast<float>(m) * w), 0.99f);
        back = Rect(0.004f + 0.992f * static_cast<float>(k) / static_cast<float>(m), (1 - hs) * 0.42f,
                    0.992f / static_cast<float>(m), hs);
        D = 0.992f;
        unsliced = Rect(0.004f, back.y, D, hs);
    } else {
        // With three shop bays, bay 1 starts 0.494 / 3 = 0.165 into the picture. A bay on this
        // path is below shopBays, so the divisor is at least 1.
        back = Rect(room.uv.x + 0.494f * static_cast<float>(bay) / static_cast<float>(shopBays), room.uv.y,
                    0.494f / static_cast<float>(shopBays), room.uv.height);
        D = 0.494f;
        unsliced = room.uv;
    }
    inside.Panel(p, 0, 0.08f, w, 2.89f, E, back);
    trim.Reveal(p, 0.32f, 0.21f, w - 0.32f, 2.73f, 0.19f, Paint(style == 1 ? 3 : 1));
    trim.Quad(p.At(0, 0.08f, 0), p.At(w, 0.08f, 0), p.At(w, 0.08f, E), p.At(0, 0.08f, E), Paint(3));
    // The corners run opposite to those of the floor, so the ceiling faces down.
    trim.Quad(p.At(0, 2.89f, E), p.At(w, 2.89f, E), p.At(w, 2.89f, 0), p.At(0, 2.89f, 0), Paint(1));
    // Side walls close just the two ends of the front; between bays the room stays open. They
    // stretch a strip of 2.8 percent from the picture's edge over their depth.
    if (bay == 0) {
        Rect strip(unsliced.x, unsliced.y, 0.028f * D, unsliced.height);
        inside.Quad(p.At(0, 0.08f, 0), p.At(0, 0.08f, E), p.At(0, 2.89f, E), p.At(0, 2.89f, 0), strip);
    }
    const bool last = bay == bays - 1;
    if (last) {
        Rect strip = studio ? Rect(0.5f, 0.77f, 0.11f, 0.16f)
                            : Rect(unsliced.x + D - 0.028f * D, unsliced.y, 0.028f * D, unsliced.height);
        inside.Quad(p.At(w, 0.08f, E), p.At(w, 0.08f, 0), p.At(w, 2.89f, 0), p.At(w, 2.89f, E), strip);
    }
    glass.Panel(p, 0.32f, 0.21f, w - 0.32f, 2.73f, 0.17f, back);

    // N is where the narrow door leaf of the last bay begins. With w = 4 that is 3.68 - 0.96 =
    // 2.72; in wide bays the leaf stops at 1.1.
    const float N = (w - 0.32f) - std::min(0.24f * w, 1.1f);
    p.Fitting(trim, last ? N : 0.49f * w, 1.45f, 0.14f, 0.055f, 2.52f, 0.08f, Paint(2));
    p.Fitting(trim, w / 2, 2.4f, 0.14f, w - 0.64f, 0.045f, 0.08f, Paint(2));
    if (last) {
        p.Fitting(trim, (w - 0.32f + N) / 2, 1.14f, 0.13f, w - 0.32f - N, 0.045f, 0.1f, Paint(2));
        p.Fitting(trim, N + 0.18f, 1.14f, 0.07f, 0.035f, 0.32f, 0.09f, Paint(5));
    }
    if (studio) PotteryFixtures(p, w, bay - shopBays, 3.85f);
    if (bay == 0 && (sign == 3 || sign == 5)) {
        p.Fitting(trim, 0.53f * w, 0.36f, 0.99f, 0.5f * w, 0.54f, 0.68f, Paint(sign == 5 ? 0 : 3));
        constexpr float Heights[3] = {0.405f, 0.53f, 0.28f};
        constexpr int Paints[3] = {7, 9, 12};
        for (int i = 0; i < 3; ++i) {
            float fi = static_cast<float>(i);
            // The vessels stand at 0.63, which is the top of the table above: 0.36 plus half of
            // 0.54. The middle one is set 0.09 farther back.
            trim.Vessel(p.At((0.37f + 0.138f * fi) * w, 0.63f, 0.94f + 0.09f * static_cast<float>(i % 2)),
                        0.14f + 0.026f * fi, Heights[i], Paint(Paints[i]), {}, 12);
        }
    }
    if (bay == 0 && sign == 7) {
        p.Fitting(trim, w / 2, 0.89f, 1.0f, 0.65f * w, 0.1f, 0.44f, Paint(4));
        for (float u : {0.28f * w, 0.72f * w}) {
            p.Fitting(trim, u, 0.48f, 1.02f, 0.06f, 0.78f, 0.25f, Paint(2));
            Vector3 seat = p.At(u, 0.67f, 0.64f);
            trim.Disc(seat, 0.17f, 0.043f, Paint(4));
            trim.Beam(seat - Vector3::up * 0.55f, seat, 0.045f, Paint(1));
        }
    }
    p.Fitting(trim, w / 2, 0.225f, 0.1f, w - 0.64f, 0.07f, 0.18f, Paint(1));
    if (sign == 5 || sign == 6 || sign == 7) {
        // Three signs get a slatted board over the window. The slats come every 0.24, so a bay 4
        // wide has 17.
        p.Fitting(trim, w / 2, 3.17f, -0.054f, w - 0.018f, 0.77f, 0.14f, Paint(sign == 7 ? 3 : 0));
        if (w > 0.13f)
            for (float u = 0.13f; u < w; u += 0.24f)
                p.Fitting(trim, u, 3.16f, -0.141f, 0.045f, 0.7f, 0.065f, Paint(sign == 7 ? 4 : 14));
    }
    if (bay == 0) {
        p.Fitting(trim, w / 2, 3.18f, -0.17f, 0.93f * w, 0.62f, 0.14f, Paint(1));
        // The front of the board lies at 0.17 + 0.07 = 0.24, so the sign is held 0.006 clear of
        // it.
        trim.Panel(p, 0.038f * w, 2.9f, 0.962f * w, 3.46f, -0.246f, Sign(sign, false));
    }
    // The value is a paint index as well as a switch, with -1 for no awning. Sign 4 has one over
    // its first bay alone.
    int awning = sign == 1 ? 12 : sign == 2 ? 9 : (sign == 4 && bay == 0) ? 13 : -1;
    if (awning >= 0) {
        trim.Quad(p.At(0.07f, 2.57f, -0.92f), p.At(w - 0.07f, 2.57f, -0.92f), p.At(w - 0.07f, 2.87f, -0.03f),
                  p.At(0.07f, 2.87f, -0.03f), Paint(awning));
        p.Fitting(trim, w / 2, 2.52f, -0.9f, w - 0.14f, 0.13f, 0.065f, Paint(awning));
    }
}

// A side wall with a recessed shopfront near its far end. The opening is 4.06 wide whatever w is,
// so w has to exceed 4.37 for any wall to remain before it.
void Street::FarCafeReturn(const ShopPlane& p, float w, float h) {
    const float c = w - 4.37f, d = w - 0.31f, s = d - c;
    Brick(p, 0, 0, c, h);
    Brick(p, d, 0, w, h);
    Brick(p, c, 3.1f, d, h);
    // One cheek runs inwards and the other starts at the back and runs out, so both face into the
    // recess.
    Brick(ShopPlane(p.At(c, 0, 0), p.In), 0, 0.09f, 1.45f, 3.1f);
    Brick(ShopPlane(p.At(d, 0, 1.45f), -p.In), 0, 0.09f, 1.45f, 3.1f);
    trim.Quad(p.At(c, 0.11f, 0), p.At(d, 0.11f, 0), p.At(d, 0.11f, 1.45f), p.At(c, 0.11f, 1.45f), Paint(6));
    trim.Quad(p.At(c, 3.1f, 1.45f), p.At(d, 3.1f, 1.45f), p.At(d, 3.1f, 0), p.At(c, 3.1f, 0), Paint(1));
    ShopPlane q(p.At(c, 0, 1.45f), p.Along);
    roomMesh.Panel(q, 0, 0.2f, s, 2.68f, 0.66f, Rect(0.505f, 0.016f, 0.481f, 0.306f));
    // Divides the recessed front into a wide pane of about 2.83 and a leaf of 1.23 beside it.
    const float H = s - 1.23f;
    const Rect pane(0.002f, 0.003f, 0.37f, 0.491f);
    glass.Panel(q, 0.05f, 0.24f, H - 0.07f, 2.64f, 0.11f, pane);
    glass.Panel(q, H + 0.06f, 0.18f, s - 0.06f, 2.64f, 0.11f, pane);
    q.Fitting(trim, H, 1.43f, 0.09f, 0.085f, 2.53f, 0.1f, Paint(1));
    q.Fitting(trim, s - 0.23f, 1.09f, 0.04f, 0.05f, 0.42f, 0.12f, Paint(2));
    q.Fitting(trim, s / 2, 2.69f, 0.08f, s, 0.09f, 0.14f, Paint(2));
    trim.Quad(p.At(c - 0.08f, 2.85f, -0.79f), p.At(d + 0.08f, 2.85f, -0.79f), p.At(d + 0.08f, 3.07f, 0.01f),
              p.At(c - 0.08f, 3.07f, 0.01f), Paint(14));
    p.Fitting(trim, (c + d) / 2, 2.83f, -0.77f, s + 0.16f, 0.12f, 0.08f, Paint(5));
    for (float u : {c + 0.15f, d - 0.15f}) trim.Beam(p.At(u, 2.61f, 0.015f), p.At(u, 2.86f, -0.71f), 0.047f, Paint(2));
}

// Remainders 0 to 5 have a case of their own, and any other value ends in the default, so no kind
// leaves the wall open.
void Street::ServiceWall(const ShopPlane& p, float span, float h, int kind) {
    kind %= 7;
    auto downpipe = [&](float f) {
        float u = f * span;
        p.Fitting(trim, u, h / 2, -0.09f, 0.095f, h, 0.1f, Paint(5));
        p.Fitting(trim, u + 0.28f, 2.82f, -0.09f, 0.59f, 0.09f, 0.1f, Paint(5));
    };
    // Lays brick round a hole from a to d and from b to t. The hole itself stays empty, so the
    // caller has to fill it.
    auto opening = [&](float a, float d, float b, float t) {
        Brick(p, 0, 0, a, h);
        Brick(p, d, 0, span, h);
        Brick(p, a, 0, d, b);
        Brick(p, a, t, d, h);
        trim.Reveal(p, a, b, d, t, 0.22f, Paint(1));
    };
    switch (kind) {
        case 0: {
            float a = 0.14f * span, d = 0.86f * span;
            opening(a, d, 0.95f, 2.73f);
            const Rect pane(0.039f, 0.18958f, 0.2923f, 0.26023f);
            // The picture lies 0.04 behind the glass and uses the same rectangle.
            lanes.Panel(p, a, 0.95f, d, 2.73f, 0.22f, pane);
            glass.Panel(p, a, 0.95f, d, 2.73f, 0.18f, pane);
            p.Fitting(trim, (a + d) / 2, 0.9f, -0.075f, d - a + 0.17f, 0.11f, 0.27f, Paint(0));
            p.Fitting(trim, (a + d) / 2, 1.84f, 0.11f, 0.046f, 1.78f, 0.067f, Paint(2));
            break;
        }
        case 1:
        case 5:
            walls.Panel(p, 0, 0, span, h, 0, Rect(0.87256f, 0.518f, 0.06344f, 0.45214f));
            // Both kinds share the wall and differ in where the pipe runs; kind 5 also gets a
            // louvred box.
            downpipe(kind == 1 ? 0.18f : 0.79f);
            if (kind == 5) {
                p.Fitting(trim, 0.44f * span, 1.82f, -0.05f, 1.19f, 0.75f, 0.13f, Paint(2));
                for (int i = 0; i < 7; ++i)
                    p.Fitting(trim, 0.44f * span, 1.54f + 0.093f * static_cast<float>(i), -0.16f, 1.13f, 0.042f,
                              0.095f, Paint(1));
            }
            break;
        case 2: walls.Panel(p, 0, 0, span, h, 0, AtlasBay(6)); break;
        case 3: lanes.Panel(p, 0, 0, span, h, 0, AlleyTile(1)); break;
        case 4: {
            // The door is 1.12 wide unless the wall ends first. A span of 3 gives 1.74 to 2.86; a
            // span of 2.5 stops at 2.37, leaving 0.13 of brick.
            float a = 0.58f * span, d = std::min(span - 0.13f, a + 1.12f);
            opening(a, d, 0.08f, 2.34f);
            // Set at 0.205, just inside the reveal's depth of 0.22, so no slit shows round the
            // door.
            trim.Panel(p, a, 0.08f, d, 2.34f, 0.205f, Paint(5));
            p.Fitting(trim, d - 0.19f, 1.09f, 0.134f, 0.21f, 0.041f, 0.13f, Paint(1));
            p.Fitting(trim, (a + d) / 2, 2.415f, -0.13f, d - a + 0.27f, 0.12f, 0.42f, Paint(1));
            p.Fitting(trim, a - 0.23f, 1.35f, -0.055f, 0.18f, 0.29f, 0.1f, Paint(2));
            break;
        }
        default: lanes.Panel(p, 0, 0, span, h, 0, AlleyTile(0)); break;
    }
}

}  // namespace vestrel
