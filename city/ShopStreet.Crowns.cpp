/*
 * Adds rooftop structures to shared batches, standing on the point c and sized by r. Buildings of
 * eight or more floors go to the high-rise set; lower ones choose a design from the remainder of
 * seed, so equal inputs give equal roofs. Widths and depths are mostly multiples of r while most
 * heights are fixed offsets from c.y, so changing one height usually means moving whatever is
 * stacked on it. Nothing is returned: the geometry collects in trim, glass and roofs.
 */
#include <algorithm>
#include <cmath>

#include "city/ShopStreet.h"

namespace vestrel {

namespace {
using Street = CoastalStreet::ShopStreet;
constexpr Vector3 Up{0, 1, 0};
}  // namespace

// The size test is part of the choice, so a design that needs more room falls through to the last
// branch: seed 5 with r 1.6 gives f 0, fails r > 1.7 and gets the plain box. A negative remainder
// lands there too.
void Street::BuildCoreCrown(Vector3 c, float r, int floors, int seed, Rect cap, float nearest, bool harbour) {
    if (floors >= 8) {
        BuildHighRiseCrown(c, r, seed, cap);
        return;
    }
    const int f = seed % 5;
    const bool even = seed % 2 == 0;
    if (f == 0 && r > 1.7f) {
        const float g = 1.18f * r, h = 0.96f * r;
        // Posts are centred at half their 2.45 height, so they stand on c.y and end at the centre
        // line of the beams.
        for (float sx : {-1.0f, 1.0f})
            for (float sz : {-1.0f, 1.0f})
                trim.Box(c.x + sx * 0.46f * g, c.y + 1.225f, c.z + sz * 0.46f * h, 0.14f, 2.45f, 0.14f, Paint(3));
        for (float sz : {-1.0f, 1.0f}) trim.Box(c.x, c.y + 2.45f, c.z + sz * 0.46f * h, g, 0.14f, 0.14f, Paint(3));
        // Dividing by 4 rather than 5 puts the first and last slat exactly at -0.42 and +0.42 of
        // g, with 0.21 g between neighbours.
        for (int k = 0; k < 5; ++k)
            trim.Box(c.x - 0.42f * g + 0.84f * g * static_cast<float>(k) / 4, c.y + 2.54f, c.z, 0.09f, 0.1f, 0.98f * h,
                     Paint(3));
        // The sheet starts at 2.61, just above the slat tops at 2.59, and climbs to 2.87 on the
        // far side.
        trim.Quad({c.x - 0.44f * g, c.y + 2.61f, c.z - 0.44f * h}, {c.x + 0.44f * g, c.y + 2.61f, c.z - 0.44f * h},
                  {c.x + 0.44f * g, c.y + 2.87f, c.z + 0.44f * h}, {c.x - 0.44f * g, c.y + 2.87f, c.z + 0.44f * h},
                  Paint(even ? 11 : 10));
        if (r > 2.2f) {
            trim.Box(c.x - 0.22f * g, c.y + 1.05f, c.z, 0.36f * g, 2.1f, 0.54f * h, Paint(1));
            // Slightly wider and deeper than the box behind it, so the two sets of side faces do
            // not coincide and flicker.
            glass.Box(c.x - 0.22f * g, c.y + 1.08f, c.z, 0.38f * g, 1.55f, 0.56f * h, SkylightGlassUv);
        }
    } else if (f == 1 && r > 1.85f) {
        const float a = 0.57f * r, s = 0.52f * r;
        // Two sheds stand one behind the other, the first from c.z - s and the second from c.z. A
        // depth of 0.96 s leaves a narrow gap between them.
        for (int k = 0; k < 2; ++k) {
            float z = k == 0 ? c.z - s : c.z;
            AddShedQuadRoof({c.x - a, c.y, z}, {c.x + a, c.y, z}, {c.x + a, c.y, z + 0.96f * s},
                            {c.x - a, c.y, z + 0.96f * s}, 1.68f, Paint(k == 0 ? 2 : 15), Paint(0), 0);
        }
    } else if (f == 2 && r > 1.8f) {
        const float w = 1.18f * r, d = 0.96f * r, y = c.y + 1.15f;
        trim.Box(c.x, c.y + 0.575f, c.z, w, 1.15f, d, Paint(even ? 9 : 14));
        // The eaves reach 0.52 of the width and depth against the 0.5 of the box below, which
        // gives a small overhang.
        AddHippedQuadRoof({c.x - 0.52f * w, y, c.z - 0.52f * d}, {c.x + 0.52f * w, y, c.z - 0.52f * d},
                          {c.x + 0.52f * w, y, c.z + 0.52f * d}, {c.x - 0.52f * w, y, c.z + 0.52f * d}, 1.35f,
                          Paint(even ? 13 : 12), seed);
    } else if (f == 3 && r > 1.9f) {
        const float hx = c.x - 0.24f * r, ix = c.x + 0.34f * r;
        trim.Box(hx, c.y + 1.175f, c.z, 0.64f * r, 2.35f, 0.68f * r, Paint(0));
        trim.Box(hx, c.y + 2.44f, c.z, 0.72f * r, 0.18f, 0.76f * r, cap);
        for (float z : {c.z - 0.28f * r, c.z + 0.28f * r}) {
            trim.Box(ix, c.y + 0.34f, z, 0.08f, 0.68f, 0.08f, Paint(5));
            // The panel tilts from 0.42 to 0.98, so its middle is at 0.70, just above the post
            // that ends at 0.68.
            Vector3 q[4] = {{ix - 0.33f * r, c.y + 0.42f, z - 0.17f * r},
                            {ix + 0.33f * r, c.y + 0.42f, z - 0.17f * r},
                            {ix + 0.33f * r, c.y + 0.98f, z + 0.17f * r},
                            {ix - 0.33f * r, c.y + 0.98f, z + 0.17f * r}};
            trim.Quad(q[0], q[1], q[2], q[3], Paint(15));
            trim.Beam(q[0], q[1], 0.05f, Paint(5));
            trim.Beam(q[2], q[3], 0.05f, Paint(5));
        }
        // Small detail is added just for larger roofs near enough to notice it. The radius stops
        // growing at r 4.4, where 0.2 r reaches 0.88.
        if (r > 2.2f && nearest < 65) {
            trim.Disc({hx, c.y + 3.13f, c.z}, std::min(0.2f * r, 0.88f), 1.18f, Paint(5));
            trim.Disc({hx, c.y + 3.75f, c.z}, std::min(0.21f * r, 0.91f), 0.08f, Paint(1));
        }
    } else {
        // The parts on top of the box are measured from H, so they follow the lower harbour
        // height; the tank beside it is measured from c.y and does not.
        const float H = harbour ? 1.95f : 2.3f;
        roofs.Box(c.x, c.y + H / 2, c.z, 1.08f * r, H, 0.9f * r, Paint(even ? 0 : 14));
        roofs.Box(c.x, c.y + H + 0.1f, c.z, 1.16f * r, 0.2f, 0.98f * r, cap);
        if (r > 2.2f) {
            trim.Box(c.x, c.y + H + 0.56f, c.z, 0.72f * r, 0.72f, 0.58f * r, Paint(5));
            trim.Beam({c.x + 0.3f * r, c.y + H + 0.2f, c.z - 0.22f * r}, {c.x + 0.3f * r, c.y + H + 2.65f, c.z - 0.22f * r},
                      0.06f, Paint(1));
        }
        if (r > 2.2f && nearest < 60) {
            Vector3 tank{c.x + 0.64f * r, c.y + 0.74f, c.z + 0.4f * r};
            trim.Disc(tank, std::min(0.2f * r, 0.96f), 1.22f, Paint(6));
            trim.Disc(tank + Up * 0.64f, std::min(0.21f * r, 0.99f), 0.09f, Paint(1));
        }
    }
}

void Street::BuildHighRiseCrown(Vector3 c, float r, int seed, Rect cap) {
    int f = seed % 4;
    // The remainder keeps the sign of seed, so -3 to -1 can occur; they are folded into the
    // default design.
    if (f < 0) f = 3;
    switch (f) {
        case 0:
            // The stack is tied by its heights: this box ends at 2.85, where the slab and the
            // smaller box both start; that box ends at 4.9, where the upper slab and the mast
            // start.
            roofs.Box(c.x, c.y + 1.425f, c.z, 1.24f * r, 2.85f, 1.06f * r, Paint(14));
            glass.Box(c.x, c.y + 1.539f, c.z, 1.27f * r, 1.767f, 1.09f * r, SkylightGlassUv);
            roofs.Box(c.x, c.y + 2.99f, c.z, 1.32f * r, 0.28f, 1.14f * r, Paint(5));
            roofs.Box(c.x, c.y + 3.875f, c.z, 0.76f * r, 2.05f, 0.66f * r, Paint(1));
            roofs.Box(c.x, c.y + 5.0f, c.z, 0.84f * r, 0.2f, 0.74f * r, Paint(5));
            trim.Beam(c + Up * 4.9f, c + Up * 9.3f, 0.16f, Paint(5));
            break;
        case 1:
            AddShedQuadRoof({c.x - 0.66f * r, c.y, c.z - 0.56f * r}, {c.x + 0.66f * r, c.y, c.z - 0.56f * r},
                            {c.x + 0.66f * r, c.y, c.z + 0.56f * r}, {c.x - 0.66f * r, c.y, c.z + 0.56f * r}, 3.65f,
                            Paint(2), Paint(5), seed);
            for (float s : {-1.0f, 1.0f})
                trim.Disc({c.x + s * 0.22f * r, c.y + 0.42f, c.z - 0.308f * r}, 0.12f * r, 0.32f, Paint(1));
            break;
        case 2: {
            const float w = 1.28f * r, b = 1.04f * r;
            // The two piers end at 4.15, the underside of the slab. Their outer edges reach 0.53
            // w, matching half the slab's 1.06 w. The core between them stops at 3.1, leaving
            // headroom for the discs.
            for (float s : {-1.0f, 1.0f})
                roofs.Box(c.x + s * 0.44f * w, c.y + 2.075f, c.z, 0.18f * w, 4.15f, 0.86f * b, Paint(0));
            roofs.Box(c.x, c.y + 4.37f, c.z, 1.06f * w, 0.44f, b, Paint(5));
            roofs.Box(c.x, c.y + 1.55f, c.z, 0.58f * w, 3.1f, 0.62f * b, Paint(1));
            for (float s : {-1.0f, 1.0f}) trim.Disc({c.x + s * 0.18f * r, c.y + 3.24f, c.z}, 0.11f * r, 0.22f, Paint(5));
            break;
        }
        default: {
            roofs.Box(c.x, c.y + 1.775f, c.z, 1.16f * r, 3.55f, 0.96f * r, Paint(0));
            roofs.Box(c.x, c.y + 3.67f, c.z, 1.24f * r, 0.24f, 1.04f * r, cap);
            if (r > 2.8f) {
                // The 1.5 high box is centred here, so it begins at 3.72, inside the slab that
                // ends at 3.79, and no gap shows between them.
                Vector3 T = c + Up * 4.47f;
                roofs.Box(T.x, T.y, T.z, 0.82f * r, 1.5f, 0.54f * r, Paint(5));
                ShopPlane face({T.x - 0.41f * r, T.y - 0.6f, T.z + 0.25f * r}, Vector3::back);
                // Six louvres climb from 0.6 below the centre to 0.45 above it, staying within the
                // box's half height of 0.75.
                for (int i = 0; i < 6; ++i)
                    face.Fitting(trim, 0.24f * r, 0.21f * static_cast<float>(i), -0.05f, 0.48f * r, 0.085f, 0.1f,
                                 Paint(1));
                // The values are fractions of r: discs sit at 0.22 r and masts at 1.5 times that,
                // 0.33 r, still inside the half width of 0.41 r.
                for (float s : {-0.22f, 0.22f}) {
                    trim.Disc({T.x + s * r, T.y + 0.82f, T.z}, 0.13f * r, 0.18f, Paint(1));
                    trim.Beam({T.x + 1.5f * s * r, T.y + 0.76f, T.z - 0.18f * r},
                              {T.x + 1.5f * s * r, T.y + 4.45f, T.z - 0.18f * r}, 0.07f, Paint(5));
                }
            }
            break;
        }
    }
}

}  // namespace vestrel
