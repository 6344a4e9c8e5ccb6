/*
 * Turns building footprints into street walls. A parcel is first planned, which settles storeys,
 * height and age from whatever data exists; then each usable edge becomes a ShopPlane and is
 * classed as shop front, alley or plain wall. Face stacks the ground storey, a few modelled upper
 * floors, textured bands for the rest, and finally ledges and parapet. Roof and camera shell
 * follow once the edges are done. Variation comes from the building's way number, so equal data
 * gives equal walls, and a few named corner buildings get recesses whose oblique ends are passed
 * along as skew and sideScale.
 */
#include <algorithm>
#include <cmath>

#include "city/ShopStreet.h"

namespace vestrel {

namespace {
using Street = CoastalStreet::ShopStreet;

float FloorHeight(int storeys) { return storeys >= 10 ? 3.04f : 3.16f; }
// One storey gives the 3.75 ground height alone; five give 3.75 + 4 * 3.16 = 16.39, and ten switch
// to the lower pitch for 31.11.
float DerivedHeight(int storeys) { return 3.75f + FloorHeight(storeys) * static_cast<float>(storeys - 1); }
}  // namespace

// Takes x and z interleaved and returns a signed area: the square 0,0 1,0 1,1 0,1 gives +1 and the
// reverse order gives -1. The sum is kept in double because large coordinates produce big products
// that nearly cancel. An empty outline gives 0.
float Street::ShoelaceArea(std::span<const float> poly) {
    const size_t n = poly.size() / 2;
    double s = 0;
    for (size_t i = 0; i < n; ++i) {
        size_t j = (i + 1) % n;
        s += static_cast<double>(poly[2 * i]) * poly[2 * j + 1] - static_cast<double>(poly[2 * i + 1]) * poly[2 * j];
    }
    return static_cast<float>(s / 2);
}

// Settles storeys before height, since a missing height is derived from them. For each, the
// building's own value comes first, then geo, which may be null, then an estimate; landmarks skip
// geo for both.
Street::ParcelPlan Street::PlanParcel(const Building& b, const GwanganBuildingGeo* geo) {
    ParcelPlan plan;
    float nearest = INFINITY;
    for (size_t i = 0; i < b.points.size(); i += 2) nearest = std::fmin(nearest, b.points[i]);
    // An outline wound the other way has negative area and counts as zero, which keeps the square
    // root below valid.
    const float area = std::max(ShoelaceArea(b.points), 0.0f);
    const int seed = b.way % 997;
    const bool landmark = HasHarbourElevation(b.way);
    int storeys = b.levels;
    if (!landmark && storeys == 0 && geo && geo->floors > 0) storeys = std::min(geo->floors, 24);
    if (storeys == 0) {
        if (b.kind == "house") {
            storeys = 2;
        } else {
            // An area of 400 gives 20 / 5 = 4, and the seed shifts that by -1, 0 or +1. The clamp
            // then allows up to 8 storeys near the shore side and 6 further back.
            storeys = static_cast<int>(std::nearbyint(std::sqrt(area) / 5)) + seed % 3 - 1;
            storeys = nearest < 26 ? std::clamp(storeys, 2, 8) : std::clamp(storeys, 2, 6);
        }
    }
    float height = b.height;
    // Written as a negation so that NaN is treated as missing too, as with the geo height below.
    if (!(height > 0)) {
        if (landmark || !geo || !(geo->height > 2.8f))
            height = DerivedHeight(storeys);
        else
            height = std::clamp(geo->height, 3.4f, 96.0f);
    }
    if (geo) {
        // Years from 1995 to 2004 set neither flag, and a year of zero or less is not taken as
        // old.
        plan.aged = geo->year >= 1 && geo->year <= 1994;
        plan.modern = geo->year > 2004;
        plan.shopKind = geo->shopKind;
    }
    // This corner has a gallery on its first upper floor, so it needs a second storey, with at
    // least 3.15 above the ground storey to hold it.
    if (b.way == StudioCorner && storeys < 2) {
        storeys = 2;
        height = std::max(height, 6.9f);
    }
    // Upper storeys share what stands above the 3.75 m ground storey; with
    // nothing above it they would come out flat or upside down.
    if (storeys >= 2 && height <= 3.75f) height = DerivedHeight(storeys);
    plan.storeys = storeys;
    plan.height = height;
    return plan;
}

// The edge number is the index of the edge's first point, so reordering a footprint's points would
// move these special fronts to other walls.
Street::CornerEdge Street::CornerOf(int way, int edge) {
    using E = CornerEdge;
    switch (way) {
        case CafeCorner: return edge == 1 ? E::CafeSide : edge == 2 ? E::CafeFront : E::Other;
        case StairCorner: return edge == 0 ? E::StairSide : edge == 1 ? E::StairFront : E::Other;
        case StudioCorner: return edge == 1 ? E::StudioFront : edge == 2 ? E::StudioSide : E::Other;
        case PotteryCorner: return edge == 1 ? E::PotteryFront : E::Other;
        default: return E::Other;
    }
}

// Returns two factors for a recess: x is the shift along the front per unit of depth, y the length
// used up on the side wall per unit of depth. A square corner gives 0, 1. With a side at 45
// degrees the dot is 0.707, so y is 1.414 and x is 1 or -1, depending on the lean.
Vector2 Street::CornerSkew(const Building& b, CornerEdge corner) {
    using E = CornerEdge;
    if (corner != E::StudioFront && corner != E::StudioSide && corner != E::StairFront && corner != E::StairSide)
        return {0, 1};
    // The measure reads four corners; a side near parallel to the front
    // would divide by almost nothing.
    if (b.points.size() != 8) return {0, 1};
    Vector3 v1 = PointAt(b.points, 1, 0), v2 = PointAt(b.points, 2, 0);
    ShopPlane q(v1, (v2 - v1).normalized());
    // The front is edge 1 in both buildings, but the studio's side leaves from its end and the
    // stair's side from its start.
    Vector3 side = b.way == StudioCorner ? (PointAt(b.points, 3, 0) - v2).normalized()
                                         : (PointAt(b.points, 0, 0) - v1).normalized();
    float dot = Vector3::Dot(side, q.In);
    // The negated test also rejects NaN from a degenerate side.
    if (!(dot >= 0.1f)) return {0, 1};
    float sideScale = 1 / dot;
    return {sideScale * Vector3::Dot(side, q.Along), sideScale};
}

// Runs the whole build for one footprint, and adds the camera shell just for parcels starting
// below 37.
void Street::BuildParcel(const Building& parcel, Transform* colliderParent) {
    const int n = static_cast<int>(parcel.points.size() / 2);
    float nearest = INFINITY;
    for (int i = 0; i < n; ++i) nearest = std::fmin(nearest, parcel.points[2 * i]);
    GwanganBuildingGeo geo;
    const bool hasGeo = coast.TryGetBuildingGeo(parcel.way, geo);
    const int seed = parcel.way % 997;
    const ParcelPlan plan = PlanParcel(parcel, hasGeo ? &geo : nullptr);
    for (int i = 0; i < n; ++i) {
        Vector3 a = PointAt(parcel.points, i, 0), b = PointAt(parcel.points, (i + 1) % n, 0);
        float length = (b - a).magnitude();
        // Very short edges are dropped before the division by length, so repeated points cannot
        // produce an invalid direction.
        if (!(length >= 0.06f)) continue;
        ShopPlane p(a, (b - a) / length);
        float mid = (a.x + b.x) / 2;
        // In points into the building, so a positive x means the wall looks toward lower x. The
        // wall must also lie within 6 of the parcel's nearest point, which keeps walls further
        // back from becoming shop fronts.
        bool shop = nearest < 26 && p.In.x > 0.32f && mid < nearest + 6 && length > 2.8f;
        bool alley = !shop && mid < 44 && length > 3.2f;
        CornerEdge corner = CornerOf(parcel.way, i);
        Vector2 skew = CornerSkew(parcel, corner);
        Face(p, length, plan.height, plan.storeys, seed, shop, alley, corner, skew.x, skew.y, parcel.way, plan.aged,
             plan.modern, plan.shopKind);
    }
    BuildParcelRoof(parcel, plan.height, plan.storeys, seed, nearest < 26, nearest, false);
    if (nearest < 37) AddCameraShell(parcel, plan.height, colliderParent);
}

// Works from the ground up. The order matters in two places: HarbourElevation may take over
// everything above the ground storey and end the work, and single-storey walls must leave before
// the pitch is divided by the number of upper floors.
void Street::Face(const ShopPlane& p, float length, float height, int floors, int seed, bool shop, bool alley,
                  CornerEdge corner, float skew, float sideScale, int way, bool aged, bool modern,
                  const std::string& shopKind) {
    using E = CornerEdge;
    const float ground = std::min(height, 3.75f);
    ShopMesh& wall = aged ? agedWalls : walls;
    if (shop) {
        StoreFront(p, length, seed, corner, skew, shopKind, aged);
    } else if (alley) {
        // The entry and stair recesses are cut from the front but also use up part of the side
        // wall. That part is left out at the start for the studio and at the end for the stair,
        // scaled because an oblique side is longer than the recess is deep.
        float d = corner == E::StudioSide ? sideScale * EntryDepth : 0;
        float run = length - d - (corner == E::StairSide ? sideScale * BookStairDepth : 0);
        int n = Count(run / 6.3f);
        // Relies on Count giving at least 1, as do the other bay and tile divisions.
        float c = run / static_cast<float>(n);
        for (int k = 0; k < n; ++k) {
            ShopPlane bay = p.Offset(d + c * static_cast<float>(k), 0);
            if (corner == E::CafeSide && k == n - 1)
                FarCafeReturn(bay, c, ground);
            else
                ServiceWall(bay, c, ground, (k + seed) % 7);
        }
    } else {
        lanes.Panel(p, 0, 0, length, ground, 0, AlleyTile(seed % 4));
    }
    if (way == Terradium && HarbourElevation(p, length, ground, height, floors, way)) return;
    if (floors < 2) {
        if (height > ground + 0.04f)
            wall.Panel(p, 0, ground, length, height, 0, Rect(aged ? 0.503f : 0.003f, 0.009f, 0.244f, 0.481f));
        if (!shop && !alley) return;
        p.Fitting(roofs, length / 2, height + 0.19f, -0.015f, length, 0.38f, 0.16f, Paint(seed % 2 ? 5 : 0));
        return;
    }
    const int upperCount = floors - 1;
    // With height 16.39 and five floors this is 12.64 / 4 = 3.16.
    const float pitch = (height - ground) / static_cast<float>(upperCount);
    const int tiles = shop ? Count(length / 8.6f) : Count(length / 11.5f);
    // Modelled windows are limited to the lowest floors: up to five on shop fronts, two in alleys,
    // none elsewhere. The remaining floors are textured bands.
    const int detailed = shop ? std::min(upperCount, 5) : alley ? std::min(upperCount, 2) : 0;
    // Age decides first: old walls never get ribbons and modern ones do; in between, shop fronts
    // get them unless the seed leaves 1.
    const bool ribbon = aged ? false : modern ? true : (shop && seed % 4 != 1);
    for (int f = 0; f < detailed; ++f) {
        const float v = ground + pitch * static_cast<float>(f);
        const float l = f == 0 && corner == E::StudioSide ? sideScale * GalleryDepth : 0;
        const int bays = Count((length - l) / 5.3f);
        const float u = (length - l) / static_cast<float>(bays);
        for (int b = 0; b < bays; ++b) {
            // On the studio front the last two bays of the first upper floor step back to make
            // room for the gallery.
            float inset = f == 0 && corner == E::StudioFront && b >= bays - 2 ? GalleryDepth : 0;
            ShopPlane bay(p.At(l + u * static_cast<float>(b), v, inset), p.Along);
            // The last recessed bay is widened or narrowed by the skew so that it meets the
            // oblique side wall at that depth.
            float width = u + (b == bays - 1 ? inset * skew : 0);
            if (ribbon)
                RibbonWindow(bay, width, pitch, seed, b, f, aged);
            else
                UpperFloor(bay, width, (seed + (alley ? 1 : 0)) % 4, aged);
            // Done at the first of the two recessed bays, so one gallery spans both with width 2 *
            // u.
            if (b == bays - 2 && inset > 0)
                CornerGallery(p.Offset(u * static_cast<float>(b), ground), 2 * u, inset, skew, pitch);
        }
        // UpperFloor builds to the fixed StoreyHeight, so a taller pitch leaves a strip above it
        // that is filled here. Ribbon windows stretch with the pitch and need no filler.
        if (!ribbon && pitch > StoreyHeight)
            p.Fitting(trim, length / 2, v + (pitch + StoreyHeight) / 2, 0, length, pitch - StoreyHeight, 0.13f,
                      Paint(aged ? 5 : 0));
    }
    ShopMesh& band = aged ? agedUpper : upper;
    const int o = seed % 8;
    // A texture cell holds three storeys. Seven remaining floors become bands of 3, 3 and 1, and
    // the last takes one third of the cell's height so that its windows are not squashed.
    for (int f = detailed; f < upperCount; f += 3) {
        const int k = std::min(3, upperCount - f);
        const float bottom = ground + pitch * static_cast<float>(f), top = bottom + pitch * static_cast<float>(k);
        const Rect cell(static_cast<float>(o % 4) * 0.25f + 0.0025f, o < 4 ? 0.505f : 0.005f, 0.245f,
                        0.49f * static_cast<float>(k) / 3);
        for (int t = 0; t < tiles; ++t)
            band.Panel(p, length * static_cast<float>(t) / static_cast<float>(tiles), bottom,
                       length * static_cast<float>(t + 1) / static_cast<float>(tiles), top, 0, cell);
    }
    if (shop || alley) {
        const int t = seed % 3;
        const bool balconies = shop && t == 0;
        // Balconies replace the narrow ledge on shop fronts whose seed is divisible by 3. The same
        // value sets how far the slabs stand out.
        const float projection = balconies ? 0.84f : 0.25f;
        // Above eight floors the ledges appear at intervals of three storeys instead of one.
        for (int s = 0; s + 1 < floors; s += floors > 8 ? 3 : 1)
            p.Fitting(trim, length / 2, ground + pitch * static_cast<float>(s), -projection / 2, length, 0.12f,
                      projection, Paint(aged || t == 0 ? 5 : 0));
        if (balconies) {
            p.Fitting(trim, length / 2, ground + 0.88f, -0.84f, length, 0.055f, 0.055f, Paint(2));
            for (float u = 0.15f; u < length; u += 1.35f)
                p.Fitting(trim, u, ground + 0.43f, -0.84f, 0.038f, 0.86f, 0.04f, Paint(2));
        }
        // Pipes and an outdoor unit go on longer alley walls, but not on the café or studio sides,
        // nor on newer walls whose seed leaves 1.
        if (alley && length > 5 && corner != E::CafeSide && corner != E::StudioSide && !(t == 1 && !aged)) {
            p.Fitting(trim, 0.37f, ground * 0.49f, -0.1f, 0.115f, ground, 0.12f, Paint(5));
            p.Fitting(trim, 0.86f, 2.55f, -0.32f, 0.85f, 0.6f, 0.58f, Paint(aged ? 5 : 0));
            for (int i = 0; i < 5; ++i)
                p.Fitting(trim, 0.86f, 2.35f + 0.083f * static_cast<float>(i), -0.62f, 0.72f, 0.036f, 0.035f,
                          Paint(1));
            if (aged && floors != 2) {
                p.Fitting(trim, 0.37f, (ground + height) / 2, -0.1f, 0.1f, height - ground, 0.1f, Paint(5));
                p.Fitting(trim, length - 0.95f, ground + pitch * 0.55f, -0.3f, 0.82f, 0.56f, 0.54f, Paint(5));
            }
        }
    } else if (floors < 8) {
        return;
    }
    p.Fitting(roofs, length / 2, height + 0.19f, -0.015f, length, 0.38f, 0.16f, Paint(aged || seed % 2 ? 5 : 0));
}

// Cuts a wall bay round its windows, working left to right. The window list must be sorted by x
// without overlaps, because from remembers where the wall has been filled. Pieces are given the
// full w and H along with the cell, so together they show one continuous picture.
void Street::UpperFloor(const ShopPlane& p, float w, int style, bool aged) {
    ShopMesh& wall = aged ? agedWalls : walls;
    const Rect cell = AtlasBay(style);
    const float H = StoreyHeight;
    float from = 0;
    for (const WindowRect& win : Windows[static_cast<size_t>(style % 4)]) {
        float l = win.x0 * w, r = win.x1 * w, b = win.y0 * H, t = win.y1 * H;
        if (l > from) wall.Part(p, from, 0, l, H, 0, cell, w, H);
        wall.Part(p, l, 0, r, b, 0, cell, w, H);
        wall.Part(p, l, t, r, H, 0, cell, w, H);
        // The window part is set 0.19 back, and the reveal of the same depth closes the edges
        // round it.
        wall.Part(p, l, b, r, t, 0.19f, cell, w, H);
        trim.Reveal(p, l, b, r, t, 0.19f, Paint(1));
        p.Fitting(trim, (l + r) / 2, b - 0.025f, -0.025f, r - l + 0.13f, 0.08f, 0.19f, Paint(0));
        from = r;
    }
    if (w > from) wall.Part(p, from, 0, w, H, 0, cell, w, H);
}

void Street::RibbonWindow(const ShopPlane& p, float w, float pitch, int seed, int bay, int floor, bool aged) {
    ShopMesh& wall = aged ? agedWalls : walls;
    // The side margin is 8 percent of the width until w reaches 2.75, then stays at 0.22. The
    // opening ends 0.34 below the next floor.
    const float m = std::min(0.08f * w, 0.22f), d = pitch - 0.34f;
    const Rect band(seed % 2 == 0 ? 0.511f : 0.011f, 0.517f, 0.19032f, 0.08177f);
    wall.Panel(p, 0, 0, w, 0.55f, 0, band);
    wall.Panel(p, 0, d, w, pitch, 0, band);
    wall.Panel(p, 0, 0.55f, m, d, 0, band);
    wall.Panel(p, w - m, 0.55f, w, d, 0, band);
    trim.Reveal(p, m, 0.55f, w - m, d, 0.18f, Paint(2));
    // Adding bay and floor to the seed gives direct neighbours, sideways and upward, different
    // rooms out of three.
    const float g = static_cast<float>((seed + bay + floor) % 3) * 0.25f + 0.003f + 0.03172f;
    const Rect room(g, 0.69078f, 0.11712f, 0.17797f);
    // Depth order inside the opening is room picture at 0.17, glass at 0.125, then bars at about
    // 0.09, so each lies in front of the one before.
    wall.Panel(p, m, 0.55f, w - m, d, 0.17f, room);
    glass.Panel(p, m, 0.55f, w - m, d, 0.125f, room);
    const float inside = w - 2 * m;
    const int n = Count(inside / 1.3f);
    // Bars stand between panes, so n panes need n - 1 of them and a single pane has none.
    for (int i = 1; i < n; ++i)
        p.Fitting(trim, m + inside * static_cast<float>(i) / static_cast<float>(n), (d + 0.55f) / 2, 0.089f, 0.061f,
                  d - 0.55f, 0.074f, Paint(2));
    p.Fitting(trim, w / 2, d - 0.38f, 0.092f, inside, 0.041f, 0.068f, Paint(5));
    p.Fitting(trim, w / 2, 0.525f, -0.072f, w, 0.095f, 0.23f, Paint(5));
}

void Street::CornerGallery(const ShopPlane& p, float w, float inset, float skew, float h) {
    // Keeps the end balusters 0.09 from both ends. A width of 5 gives e = 4.82 and five gaps of
    // 0.964, hence six balusters.
    const float e = w - 0.18f;
    const int n = static_cast<int>(std::ceil(e / 1.2f));
    // A gallery too narrow for one baluster gap has no rail to space out.
    if (n < 1) return;
    Brick(ShopPlane(p.Origin, p.In), 0, 0.03f, inset, h);
    // Width at the back of the recess, where the oblique side has moved by inset * skew. The floor
    // continues the same line outward, so at -0.48 it uses the opposite shift.
    const float far = w + inset * skew;
    trim.Quad(p.At(0, 0.035f, -0.48f), p.At(w - 0.48f * skew, 0.035f, -0.48f), p.At(far, 0.035f, inset),
              p.At(0, 0.035f, inset), Paint(6));
    trim.Quad(p.At(0, h, inset), p.At(far, h, inset), p.At(w, h, 0), p.At(0, h, 0), Paint(1));
    p.Fitting(trim, w / 2, -0.04f, -0.17f, w, 0.15f, 0.65f, Paint(5));
    p.Fitting(trim, w / 2, 0.95f, -0.42f, w, 0.065f, 0.074f, Paint(2));
    p.Fitting(trim, w / 2, 0.39f, -0.42f, w, 0.039f, 0.047f, Paint(2));
    for (int i = 0; i <= n; ++i)
        p.Fitting(trim, 0.09f + e * static_cast<float>(i) / static_cast<float>(n), 0.48f, -0.42f, 0.049f, 0.91f,
                  0.06f, Paint(2));
    trim.Beam(p.At(w - 0.08f, 0.95f, -0.42f), p.At(far - 0.1f, 0.95f, inset), 0.053f, Paint(2));
}

// Lines the ground-floor recess with a brick side, floor and ceiling. As in the gallery, the far
// end follows the skew, so the back edge is far wide and the front edge w.
void Street::CornerEntry(const ShopPlane& p, float w, float skew) {
    const float D = EntryDepth, far = w + D * skew;
    Brick(ShopPlane(p.Origin, p.In), 0, 0.1f, D, 3.62f);
    trim.Quad(p.At(0, 0.112f, 0), p.At(w, 0.112f, 0), p.At(far, 0.112f, D), p.At(0, 0.112f, D), Paint(6));
    trim.Quad(p.At(0, 3.61f, D), p.At(far, 3.61f, D), p.At(w, 3.61f, 0), p.At(0, 3.61f, 0), Paint(1));
    p.Fitting(trim, w - 0.17f, 1.85f, 0.18f, 0.21f, 3.49f, 0.25f, Paint(0));
    p.Fitting(trim, far * 0.53f, 3.55f, 1.76f, 0.92f, 0.055f, 0.16f, Paint(6));
}

// Covers a rectangle with strips that end at multiples of Course, so the brick image can restart
// without the batch having to repeat it. From 1.48 to 2.22 this gives 1.48 to 1.92 and 1.92 to
// 2.22.
void Street::Brick(const ShopPlane& p, float l, float b, float r, float t) {
    constexpr float Course = 1.92f;
    while (l < r) {
        // The small addition stops a start that rounding left just under a boundary from producing
        // an almost empty strip.
        float a = std::min((std::floor(l / Course + 0.0001f) + 1) * Course, r);
        float g = l - std::floor(l / Course) * Course;
        // Rounding can also put g slightly below zero; the constant is then the start of the brick
        // tile, the same value g = 0 would give.
        float x = g < 0 ? 0.46247f : 0.377f + 0.37f * (0.231f + 0.327f * std::min(g, Course) / Course);
        // The vertical start depends on b, so pieces stacked on one wall continue the same
        // courses.
        Rect uv(x, 0.504f + 0.491f * (0.027f + b * 0.65f / 3.6f), (a - l) * 0.12099f / Course,
                (t - b) * 0.31915f / 3.6f);
        lanes.Panel(p, l, b, a, t, 0, uv);
        // Ends the loop if rounding leaves no progress, which would otherwise repeat forever.
        if (!(a > l)) break;
        l = a;
    }
}

}  // namespace vestrel
