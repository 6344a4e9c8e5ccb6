/*
 * Lays out the Millak approach and the return court. The approach comes from a parsed District:
 * its buildings go through HarbourBuilding and its roads become flat quads, while the main road,
 * walk and bank wall are generated in fixed steps along z. Four local PromenadeMesh objects
 * collect the paving and are built at the end under the same group that the shared batches are
 * flushed to. ReturnCourt instead writes to the shared lanes and trim batches, placing everything
 * through CourtAt, and leaves flushing to its caller.
 */
#include <algorithm>
#include <cmath>

#include "city/ShopStreet.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Transform.h"
#include "engine/render/Material.h"
#include "world/CoastLines.h"
#include "world/MillakBend.h"
#include "world/PromenadeMesh.h"

namespace vestrel {

namespace {

using Street = CoastalStreet::ShopStreet;

Color Bytes(int r, int g, int b) { return Color(r / 255.0f, g / 255.0f, b / 255.0f, 1); }

}  // namespace

void Street::MillakApproach() {
    auto text = Resources::LoadText(MillakBend::AlignmentPath);
    if (!text) {
        Log::Warning("\"Coast/MillakApproach\" is missing: the Millak approach has no harbour buildings or roads");
        // An empty District still yields the road, walk and bank, which do not depend on the file.
        MillakApproach(District{});
        return;
    }
    MillakApproach(District::Parse(*text, MillakBend::AlignmentPath));
}

void Street::MillakApproach(const District& approach) {
    for (const Building& b : approach.buildings) {
        // BeginParcel and EndParcel must stay paired around each building, hence the catch that
        // ends the parcel before passing the exception on.
        MillakBend::BeginParcel({b.core[0], 0, b.core[1]});
        try {
            HarbourBuilding(b);
        } catch (...) {
            MillakBend::EndParcel();
            throw;
        }
        MillakBend::EndParcel();
    }

    const Material& surface = *(coast.surface ? coast.surface : elevations);
    PromenadeMesh asphalt(Asset("Coast/AccessAsphalt", surface));
    PromenadeMesh kerbs(coast.PromenadeMaterial("Millak granite kerbs", Bytes(204, 205, 199), 0.28f, "Granite"));
    PromenadeMesh walk(coast.PromenadeMaterial("Millak public walk", Bytes(211, 201, 190), 0.26f, "ShopwalkClay"));
    PromenadeMesh paint(coast.RoadPaint(true));

    for (const Road& road : approach.roads) {
        const size_t n = road.points.size() / 2;
        // Points are x, z pairs, and each neighbouring pair gives one quad. Writing i + 1 < n
        // keeps an empty road from wrapping the unsigned count, as n - 1 would.
        for (size_t i = 0; i + 1 < n; ++i) {
            Vector3 a(road.points[2 * i], 0.02f, road.points[2 * i + 1]);
            Vector3 b(road.points[2 * i + 2], 0.02f, road.points[2 * i + 3]);
            Vector3 d = (b - a).normalized();
            // Half the road width, sideways: a segment along +z with width 6 gives an offset of 3
            // along x.
            Vector3 s = Vector3::Cross(Vector3::up, d) * (road.width / 2);
            WorldFactories::PavedFace(asphalt, a - s, b - s, b + s, a + s, 2.96f);
        }
    }

    // Each step covers the 2 units below its station, so the strips run without gaps from -12 down
    // to -438.
    for (int station = -12; station >= -436; station -= 2) {
        const float z1 = static_cast<float>(station), z0 = z1 - 2;
        const float bank0 = MillakBend::Bank(z0), bank1 = MillakBend::Bank(z1);
        // From -166 on the level road, kerb and walk are laid; nearer stations get only the wall
        // below the stepped shore.
        if (z1 <= -166) {
            // The strips meet at shared x values, 3.06, 3.22 and 13.34, so moving one edge means
            // moving its neighbour. Differing heights form the kerb and keep the asphalt just
            // above the walk.
            WorldFactories::LevelPatch(asphalt, 3.22f, 13.34f, z0, z1, 0.014f, 2.96f);
            WorldFactories::LevelPatch(kerbs, 3.06f, 3.22f, z0, z1, 0.044f, 1.38f);
            WorldFactories::LevelPatch(walk, 13.34f, 73, z0, z1, -0.012f, 2.48f);
            // Where the bank reaches the kerb there is no walk between them;
            // the face would only turn its back to the sky.
            if (std::max(bank0, bank1) < 3.06f)
                WorldFactories::PavedFace(walk, {bank0, -0.006f, z0}, {bank1, -0.006f, z1}, {3.06f, -0.006f, z1},
                                          {3.06f, -0.006f, z0}, 2.48f);
            // The line is centred on the asphalt, (3.22 + 13.34) / 2 = 8.28, and lies 0.009 above
            // it so the two surfaces do not coincide.
            if (z1 >= -370 && z1 <= -176) WorldFactories::LevelPatch(paint, 8.18f, 8.38f, z0, z1, 0.023f, 1.7f);
            // The bank wall rises from the submerged base to -0.006, the height of the walk strip
            // that starts at its top edge.
            WorldFactories::PavedFace(kerbs, {bank0, MillakBend::SubmergedBase(z0), z0},
                                      {bank1, MillakBend::SubmergedBase(z1), z1}, {bank1, -0.006f, z1},
                                      {bank0, -0.006f, z0}, 2);
        } else {
            // Point 9 of the step profile is the top edge of the wall here; it needs the shore
            // offset added to x before the wall is dropped from it.
            Vector3 p0 = WorldFactories::StepProfile(z0)[9], p1 = WorldFactories::StepProfile(z1)[9];
            p0.x += CoastLines::ShoreEdgeOffset(z0);
            p1.x += CoastLines::ShoreEdgeOffset(z1);
            WorldFactories::PavedFace(kerbs, {p0.x, MillakBend::SubmergedBase(z0), p0.z},
                                      {p1.x, MillakBend::SubmergedBase(z1), p1.z}, p1, p0, 2);
        }
    }

    Transform* group = coast.outerBlocks ? coast.outerBlocks : street;
    for (PromenadeMesh* m : {&asphalt, &kerbs, &walk, &paint}) m->Build(group, 310, false, false, false);
    Flush(310, group);
}

// Maps a distance s along the court, and an offset across it, to world space. The centre line
// eases sideways by w and up by 1.35 as s goes from 0 to 86: with direction 1 and s = 43 it is at
// x = 11.7, y = 0.717. There is no clamp, so s must stay in that range.
Vector3 Street::CourtAt(int direction, float start, float s, float across, float dy) {
    const float t = s / 86, k = t * t * (3 - 2 * t), w = direction > 0 ? 27.0f : 23.0f;
    return {k * w - 1.8f + across, 1.35f * k + 0.042f + dy, start + static_cast<float>(direction) * s};
}

void Street::ReturnCourt(int direction, float start) {
    auto At = [&](float s, float across, float dy) { return CourtAt(direction, start, s, across, dy); };
    auto Patch = [&](float s, float next, float left, float right, Rect texture, float dy) {
        // With direction -1, z falls as s grows; swapping the ends keeps the corner order, and so
        // the facing, the same.
        if (direction < 1) std::swap(s, next);
        lanes.Quad(At(s, left, dy), At(s, right, dy), At(next, right, dy), At(next, left, dy), texture);
    };
    // B is the middle of the front wall's foot, and the depth extends from it towards +x. The
    // houses stay parallel to the axes even where the court curves.
    auto SideHouse = [&](float at, float side, float width, float depth, float height, int finish) {
        const Vector3 B = At(at, side, 0);
        // Front and ends take opposite tiles of a pair, and adding 2 selects the matching tile for
        // the wall above 2.9.
        const int f = finish % 2, g = (finish + 1) % 2;
        const ShopPlane front(B + Vector3(0, 0, width / 2), {0, 0, -1});
        lanes.Panel(front, 0, 0, width, 2.9f, 0, AlleyTile(f));
        lanes.Panel(front, 0, 2.9f, width, height, 0, AlleyTile(f + 2));
        for (const ShopPlane& end : {ShopPlane(B - Vector3(0, 0, width / 2), {1, 0, 0}),
                                     ShopPlane(B + Vector3(depth, 0, width / 2), {-1, 0, 0})}) {
            lanes.Panel(end, 0, 0, depth, 2.9f, 0, AlleyTile(g));
            lanes.Panel(end, 0, 2.9f, depth, height, 0, AlleyTile(g + 2));
        }
        // The roof slab overhangs the walls by 0.175 on each side.
        trim.Box(B.x + depth / 2, B.y + height + 0.08f, B.z, depth + 0.35f, 0.17f, width + 0.35f, Paint(1));
        trim.Box(B.x + 0.7f * depth, B.y + height + 0.53f, B.z + 0.21f * width, 1.7f, 0.93f, 1.92f, Paint(0));
    };

    SideHouse(43, -10.6f, 6.1f, 3.1f, 5.1f, 1);
    SideHouse(60, 9.4f, 8.3f, 5.2f, 6.5f, 0);
    SideHouse(71, -12.2f, 7.4f, 4.1f, 5.7f, 0);

    const Rect stone(0.757f, 0.24f, 0.237f, 0.1f);
    // The last step reaches s = 86, the end of CourtAt's curve.
    for (int i = 0; i <= 42; ++i) {
        const float s = 2.0f * static_cast<float>(i), next = s + 2;
        // Six strips of 2 cover -7 to 5, and three of 1.8 continue to 10.4 slightly lower.
        for (int j = 0; j < 6; ++j) {
            const float left = -7 + 2.0f * static_cast<float>(j);
            Patch(s, next, left, left + 2, Rect(0.754f, 0.004f, 0.241f, 0.485f), 0);
        }
        for (int j = 0; j < 3; ++j) {
            const float left = 5 + 1.8f * static_cast<float>(j);
            Patch(s, next, left, left + 1.8f, Rect(0.754f, 0.505f, 0.242f, 0.49f), -0.027f);
        }
        // The first 12 units have no parapet or benches, leaving that side of the court open.
        if (i < 6) continue;
        // The parapet needs the same reversal by direction as Patch, made here by exchanging s and
        // next.
        if (direction >= 1)
            lanes.Quad(At(next, -7, -0.71f), At(s, -7, -0.71f), At(s, -7, 0.28f), At(next, -7, 0.28f), stone);
        else
            lanes.Quad(At(s, -7, -0.71f), At(next, -7, -0.71f), At(next, -7, 0.28f), At(s, -7, 0.28f), stone);
        Patch(s, next, -7, -6.64f, stone, 0.28f);
        // Given the skip above, benches fall on steps 11, 20, 29 and 38, which is s = 22, 40, 58
        // and 76.
        if (i % 9 == 2) {
            const Vector3 c = At(s, 0, 0);
            const float x = At(s, -5.8f, 0).x;
            trim.Box(x, c.y + 0.26f, c.z, 0.53f, 0.49f, 1.78f, Paint(0));
            trim.Box(x, c.y + 0.52f, c.z, 0.61f, 0.065f, 1.88f, Paint(4));
        }
    }
}

}  // namespace vestrel
