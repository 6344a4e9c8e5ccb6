/*
 * Models the scenery and hurdles of a harbour finish, either a net loft with its workshop or a set
 * of rescue boards and beach steps. Parts are laid out in the local axes of a course pose, turned
 * into world space and appended to one mesh batch per material. BuildHarbourStage makes the
 * materials and batches, runs one of the two layouts, and only then builds the meshes and their
 * shadow casters, so all geometry must be in the batches by that point.
 */
#include "world/HarbourSets.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Rect.h"
#include "engine/core/Transform.h"
#include "engine/render/Material.h"
#include "rules/GwangalliCourse.h"
#include "world/CoastFace.h"
#include "world/ShadowBatch.h"
#include "world/CoastLines.h"
#include "world/PromenadeMesh.h"
#include "world/ShopMesh.h"
#include "world/WorldFactories.h"

namespace vestrel {

namespace {

constexpr float Pi = std::numbers::pi_v<float>;

// Components must lie in 0 to 255: the cast wraps larger values, so 256 would become 0.
Color Bytes(int r, int g, int b) {
    return Color::FromBytes(static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g), static_cast<std::uint8_t>(b));
}

Vector3 World(const CoursePose& pose, Vector3 local) { return pose.position + pose.rotation * local; }

CoursePose P(const GwangalliCourse& course, double distance) { return course.At(distance, 0); }

// The member order matters: BuildHarbourStage fills this by position, so a swap here would swap
// materials there.
struct SetBatches {
    PromenadeMesh frame, timber, line, orange, netting, ivory;
};

// The frame stands in the plane x = side and spans width along z, centred on z. Posts, ropes and
// net all go through the same pose.
void DryingFrame(SetBatches& b, const CoursePose& pose, float side, float z, float width, float height) {
    for (float zp : {z - width / 2, z + width / 2}) {
        HarbourSets::Beam(b.frame, pose, {side, 0.055f, zp}, {side, 0.055f + height, zp}, 0.047f);
        HarbourSets::Plank(b.timber, pose, {side, 0.08f, zp}, {0.58f, 0.07f, 0.19f});
    }
    // The top rope sags at mid-span; the net hangs below it, bellies and ripples sideways.
    auto Knot = [=](float v, float n) {
        // v runs from post to post and n from top rope to hem. The factor a is 0 at the posts and
        // 1 at mid-span, so the top corners meet the post tops. The hem's lowest point is 0.2216 -
        // 0.07 * height, about 0.02 for a height of 2.85, so much taller frames would push it
        // below zero.
        float a = std::sin(Pi * v), w = std::sin(14.451326f * v + 0.85f * n);
        return Vector3(side + a * n * (0.16f + 0.23f * w),
                       height + 0.055f - 0.24f * a - (0.75f + 0.25f * a + 0.07f * w) * (height - 0.38f) * n,
                       z + (v - 0.5f) * width + 0.09f * a * n * w);
    };
    // Texture repeats follow the net's size, one per 0.105 along and 0.14 down, so the cords keep
    // their scale: a width of 4.7 gives about 45 repeats.
    auto Thread = [=](float v, float n) { return Vector2(v * width / 0.105f, n * (height - 0.38f) / 0.14f); };
    for (int i = 0; i < 18; ++i) {
        float va = static_cast<float>(i) / 18, vb = va + 1.0f / 18;
        HarbourSets::Beam(b.line, pose, Knot(va, 0), Knot(vb, 0), 0.014f);
        HarbourSets::Beam(b.line, pose, Knot(va, 1), Knot(vb, 1), 0.009f);
        // Segments 1, 5, 9, 13 and 17 of the top rope carry a thicker orange piece, ending just
        // short of the next knot.
        if (i % 4 == 1) HarbourSets::Beam(b.orange, pose, Knot(va, 0), Knot(vb - 0.012f, 0), 0.045f);
        for (int r = 0; r < 8; ++r) {
            float na = static_cast<float>(r) / 8, nb = na + 1.0f / 8;
            CoastFace(b.netting, World(pose, Knot(va, na)), World(pose, Knot(vb, na)), World(pose, Knot(vb, nb)),
                      World(pose, Knot(va, nb)), Thread(va, na), Thread(vb, na), Thread(vb, nb), Thread(va, nb));
        }
    }
}

// A low hurdle: three pairs of crossed legs carry two long rails, which slanted cords tie together
// every 0.25 from x = -1.75 to 1.75.
void NetTray(SetBatches& b, const CoursePose& pose) {
    for (float x : {-1.68f, 0.0f, 1.68f}) {
        HarbourSets::Beam(b.frame, pose, {x - 0.12f, 0.03f, -0.21f}, {x + 0.08f, 0.275f, 0.18f}, 0.031f);
        HarbourSets::Beam(b.frame, pose, {x + 0.12f, 0.03f, 0.21f}, {x - 0.08f, 0.275f, -0.18f}, 0.031f);
    }
    for (float z : {-0.19f, 0.19f}) HarbourSets::Plank(b.timber, pose, {0, 0.292f, z}, {4, 0.096f, 0.083f});
    for (int k = -7; k <= 7; ++k) {
        float x = 0.25f * static_cast<float>(k);
        HarbourSets::Beam(b.line, pose, {x - 0.07f, 0.273f, -0.17f}, {x + 0.07f, 0.273f, 0.17f}, 0.015f);
    }
}

// A rescue board 3.95 m long along the pose's x, its deck at height y.
void RescueBoard(SetBatches& b, const CoursePose& pose, float y) {
    // s runs along the board, u from the underside at y to the top 0.065 higher, and n across from
    // edge to edge. The half-width is 0.23 at the middle and the s = 1 end is lifted by 0.035. The
    // floor of 0.006 keeps the ends from closing to nothing and keeps pow away from the slightly
    // negative sine that rounding can give at s = 1, which would yield NaN.
    auto Rail = [&](float s, float u, float n) {
        float width = (1.15f - 0.3f * s) * 0.23f * std::pow(std::max(std::sin(Pi * s), 0.006f), 0.56f);
        return World(pose, {(s - 0.5f) * 3.95f, 0.065f * u + 0.035f * std::pow(s, 5.0f) + y, width * n});
    };
    auto Face = [](PromenadeMesh& m, Vector3 p0, Vector3 p1, Vector3 p2, Vector3 p3) {
        CoastFace(m, p0, p1, p2, p3, {0, 0}, {1, 0}, {1, 1}, {0, 1});
    };
    for (int i = 0; i < 18; ++i) {
        float s0 = static_cast<float>(i) / 18, s1 = static_cast<float>(i + 1) / 18;
        bool orangeDeck = i <= 2 || i == 6 || i >= 14;
        // Corner order differs from side to side so that the cross product of the first two edges
        // from p0 points outward on the top, the flanks and the underside alike.
        Face(orangeDeck ? b.orange : b.ivory, Rail(s0, 1, -1), Rail(s0, 1, 1), Rail(s1, 1, 1), Rail(s1, 1, -1));
        Face(b.orange, Rail(s0, 0, 1), Rail(s1, 0, 1), Rail(s1, 1, 1), Rail(s0, 1, 1));
        Face(b.orange, Rail(s0, 0, -1), Rail(s0, 1, -1), Rail(s1, 1, -1), Rail(s1, 0, -1));
        Face(b.ivory, Rail(s0, 0, -1), Rail(s1, 0, -1), Rail(s1, 0, 1), Rail(s0, 0, 1));
    }
    // The ends are still about 0.03 wide or less, so two caps close the hull.
    Face(b.orange, Rail(0, 0, -1), Rail(0, 0, 1), Rail(0, 1, 1), Rail(0, 1, -1));
    Face(b.orange, Rail(1, 0, -1), Rail(1, 1, -1), Rail(1, 1, 1), Rail(1, 0, 1));
    // Four handles, each a rise, a level grip and a fall. Their feet are centred at y + 0.074 with
    // radius 0.011, low enough to touch the deck.
    for (float x : {-1.03f, 0.97f})
        for (float n : {-1.0f, 1.0f}) {
            HarbourSets::Beam(b.line, pose, {x - 0.094f, y + 0.074f, 0.137f * n}, {x - 0.067f, y + 0.109f, 0.146f * n},
                              0.011f);
            HarbourSets::Beam(b.line, pose, {x - 0.067f, y + 0.109f, 0.146f * n}, {x + 0.067f, y + 0.109f, 0.146f * n},
                              0.012f);
            HarbourSets::Beam(b.line, pose, {x + 0.067f, y + 0.109f, 0.146f * n}, {x + 0.094f, y + 0.074f, 0.137f * n},
                              0.011f);
        }
}

void RescueHurdle(SetBatches& b, const CoursePose& pose) {
    for (float x : {-1.22f, 1.22f}) {
        HarbourSets::Plank(b.frame, pose, {x, 0.164f, 0}, {0.12f, 0.1f, 0.65f});
        // Centre height 0.093 less radius 0.091 leaves these rolls just clear of the ground.
        for (float z : {-0.24f, 0.24f})
            HarbourSets::Beam(b.line, pose, {x - 0.068f, 0.093f, z}, {x + 0.068f, 0.093f, z}, 0.091f);
    }
    RescueBoard(b, pose, 0.24f);
}

// Steps along the pose's own axes and keeps its heading, so parts can be given relative to a rack
// or shelf.
CoursePose Moved(const CoursePose& pose, Vector3 local) { return {World(pose, local), pose.rotation}; }

// Hurdles and the first drying frame follow the rails of the course; the rest is placed from the
// pose at its end, E, and moves with the finish.
void BuildNetLoft(SetBatches& b, const GwangalliCourse& course, Transform* root, HarbourSets& sets) {
    for (float station : HarbourSets::HurdleStations(course)) NetTray(b, P(course, station));
    DryingFrame(b, P(course, course.Rail()), -6.85f, 4.8f, 4.7f, 2.4f);
    const CoursePose E = P(course, course.Length());
    sets.BuildNetWorkshop(root, E);
    HarbourSets::Plank(b.timber, E, {8.9f, 0.012f, -5.5f}, {5.8f, 0.085f, 17});
    DryingFrame(b, E, 7.3f, -7.7f, 6.4f, 2.85f);
    DryingFrame(b, E, 10.2f, -3.2f, 5.7f, 2.25f);

    // An open shelter: four posts, a flat roof with twelve ribs, and one side of eight slats 0.17
    // high at a pitch of 0.28, which leaves gaps of 0.11.
    for (float x : {7.1f, 10.9f})
        for (float z : {-12.7f, -7.3f}) HarbourSets::Beam(b.frame, E, {x, 0.05f, z}, {x, 3.31f, z}, 0.068f);
    HarbourSets::Plank(b.frame, E, {9, 3.35f, -10}, {4.5f, 0.12f, 6});
    for (int j = 0; j < 12; ++j)
        HarbourSets::Plank(b.frame, E, {6.96f + 0.37f * static_cast<float>(j), 3.421f, -10}, {0.025f, 0.028f, 5.97f});
    for (int k = 0; k < 8; ++k)
        HarbourSets::Plank(b.timber, E, {10.95f, 0.3f + 0.28f * static_cast<float>(k), -10}, {0.09f, 0.17f, 5.6f});

    // Three rolls of line on chocks. The end discs, radius 0.3 around height 0.36, reach down to
    // 0.06 and so sink into the chocks, whose tops are near 0.11.
    for (int k = 0; k < 3; ++k) {
        float z = -8.5f + 1.1f * static_cast<float>(k);
        HarbourSets::Plank(b.timber, E, {9.12f, 0.065f, z}, {0.19f, 0.095f, 0.51f});
        HarbourSets::Plank(b.timber, E, {9.86f, 0.065f, z}, {0.19f, 0.095f, 0.51f});
        HarbourSets::Beam(b.line, E, {9.1f, 0.36f, z}, {9.9f, 0.36f, z}, 0.23f);
        for (float x : {9.08f, 9.91f}) HarbourSets::Beam(b.timber, E, {x, 0.36f, z}, {x + 0.06f, 0.36f, z}, 0.3f);
    }
}

void BuildRescueSteps(SetBatches& b, const GwangalliCourse& course) {
    for (float station : HarbourSets::HurdleStations(course)) RescueHurdle(b, P(course, station));

    const CoursePose rackPose = P(course, 110);
    const CoursePose S = Moved(rackPose, {7.4f, 0, 0});
    for (float x : {-1.25f, 1.25f}) {
        HarbourSets::Plank(b.timber, S, {x, 0.58f, 0.13f}, {0.11f, 1.16f, 0.12f});
        // The arm tops are at 0.355 and 0.975, so the boards below, with undersides at 0.36 and
        // 0.98, rest just above them. Change both together.
        for (float y : {0.32f, 0.94f}) HarbourSets::Plank(b.frame, S, {x, y, -0.12f}, {0.13f, 0.07f, 0.79f});
    }
    const CoursePose shelf = Moved(S, {0, 0, -0.12f});
    RescueBoard(b, shelf, 0.36f);
    RescueBoard(b, shelf, 0.98f);

    const CoursePose E = P(course, course.Length());
    // Multiplying the turn on the right applies it about the finish's local vertical, so this
    // board lies at right angles to the hurdle boards.
    const CoursePose R{World(E, {5.5f, 0, -5.6f}), E.rotation * Quaternion::Euler(0, 90, 0)};
    for (float x : {-1.1f, 1.1f}) {
        HarbourSets::Plank(b.timber, R, {x, 0.26f, 0}, {0.15f, 0.52f, 0.68f});
        HarbourSets::Plank(b.frame, R, {x, 0.53f, 0}, {0.22f, 0.061f, 0.74f});
    }
    RescueBoard(b, R, 0.562f);

    // The steps go down from the walk's beach edge on the sea side of the
    // finish, whichever way the course arrives and however far inland it
    // ends: x0 is the finish's distance from that edge along the pose's x.
    const float sea = HarbourSets::SeawardSide(E);
    // The share of local x that runs along world x. The floor of 0.2 stops the division below from
    // exceeding five times the gap when the course runs nearly along world x.
    const float across = std::max(std::fabs((E.rotation * Vector3::right).x), 0.2f);
    // The beach edge lies at world x = offset - 6. With a gap of 4 and a share of 0.8, x0 is 5,
    // because 5 local units cover 4 in world x.
    const float x0 = (E.position.x + 6 - CoastLines::ShoreEdgeOffset(E.position.z)) / across;
    // Offsets are written as seaward distances; the sign mirrors them for courses arriving the
    // other way.
    auto X = [sea](float x) { return sea * x; };
    // Treads 0.37 deep at a pitch of 0.36 overlap by 0.01, and each drops 0.085 while being 0.11
    // thick, so no gap shows between them.
    for (int i = 0; i < 6; ++i) {
        float fi = static_cast<float>(i);
        HarbourSets::Plank(b.timber, E, {X(x0 + 0.36f * fi), -0.013f - 0.085f * fi, 3}, {0.37f, 0.11f, 2.12f});
    }
    for (float z : {2.1f, 3.0f, 3.9f})
        HarbourSets::Beam(b.timber, E, {X(x0 - 0.14f), -0.088f, z}, {X(x0 + 2.01f), -0.56f, z}, 0.066f);
    HarbourSets::Plank(b.timber, E, {X(x0 + 2.19f), -0.536f, 3}, {0.43f, 0.14f, 2.2f});
    for (float z : {1.9f, 4.1f}) {
        HarbourSets::Beam(b.frame, E, {X(x0), 0.84f, z}, {X(x0), 0.01f, z}, 0.026f);
        HarbourSets::Beam(b.frame, E, {X(x0 + 1.8f), 0.415f, z}, {X(x0 + 1.8f), -0.415f, z}, 0.026f);
        // The handrail falls 0.425 over 1.8, which is five treads of 0.085, so it runs parallel to
        // the steps. A change to the tread pitch or drop must be carried over here.
        HarbourSets::Beam(b.frame, E, {X(x0), 0.84f, z}, {X(x0 + 1.8f), 0.415f, z}, 0.033f);
    }
}

}  // namespace

HarbourSets::HarbourSets(WorldFactories& world, Transform* district) : world(world), district(district) {}

// Gives one or two stations; a second rail at zero or below counts as none. Both layouts place
// their hurdles from this list.
std::vector<float> HarbourSets::HurdleStations(const GwangalliCourse& course) {
    std::vector<float> stations{course.Rail()};
    if (course.SecondRail() > 0) stations.push_back(course.SecondRail());
    return stations;
}

void HarbourSets::Plank(PromenadeMesh& mesh, const CoursePose& pose, Vector3 local, Vector3 size, float bevel) {
    // Build the board axis-aligned at its centre, then turn it about that
    // centre with the pose, so rails and treads follow any heading.
    const Vector3 centre = World(pose, local);
    // Only vertices from here on are turned. Starting at zero would rotate the boards already in
    // the batch again, about the wrong centre.
    const size_t first = mesh.vertices.size();
    mesh.Board(centre.x, centre.y, centre.z, size.x, size.y, size.z, bevel);
    for (size_t i = first; i < mesh.vertices.size(); ++i) {
        mesh.vertices[i] = centre + pose.rotation * (mesh.vertices[i] - centre);
        mesh.normals[i] = pose.rotation * mesh.normals[i];
    }
}

void HarbourSets::Beam(PromenadeMesh& mesh, const CoursePose& pose, Vector3 a, Vector3 b, float radius) {
    mesh.Tube(World(pose, a), World(pose, b), radius, radius, 8);
}

// The sea is towards negative world x. The result is 1 when the pose's right points that way,
// otherwise -1, including when right has no x part.
float HarbourSets::SeawardSide(const CoursePose& pose) { return (pose.rotation * Vector3::right).x < 0 ? 1.0f : -1.0f; }

void HarbourSets::BuildNetWorkshop(Transform* parent, const CoursePose& yard) {
    ShopMesh walls;
    // Picks a cell of a two by two sheet: tile % 2 gives the column, and tiles 0 and 1 use the row
    // at v = 0.504.
    auto Bay = [](int tile) {
        return Rect(0.002f + 0.375f * static_cast<float>(tile % 2), tile < 2 ? 0.504f : 0.003f, 0.37f, 0.491f);
    };
    // a and b are the bottom corners, and their order sets which way the wall faces: the two long
    // walls run in opposite directions so that they face apart.
    auto Wall = [&](Vector3 a, Vector3 b, float height, Rect uv) {
        Vector3 wa = World(yard, a), wb = World(yard, b), up = Vector3::up * height;
        walls.SurfaceQuad(wa, wb, wb + up, wa + up, uv);
    };
    // Three bays of 6.2 run from z = 4.8 to -13.8, where the end walls stand. The 12.4 side is
    // split into 3.72 and 1.52, which add up to the 5.24 of the others.
    for (int i = 0; i < 3; ++i) {
        float near = 4.8f - 6.2f * static_cast<float>(i), far = near - 6.2f;
        Wall({12.4f, 0, near}, {12.4f, 0, far}, 3.72f, Bay(i == 1 ? 1 : 0));
        Wall({12.4f, 3.72f, near}, {12.4f, 3.72f, far}, 1.52f, Rect(0.04f, 0.205f, 0.277f, 0.238f));
        Wall({19.4f, 0, far}, {19.4f, 0, near}, 5.24f, Bay(1));
    }
    Wall({12.4f, 0, -13.8f}, {19.4f, 0, -13.8f}, 5.24f, Bay(0));
    Wall({19.4f, 0, 4.8f}, {12.4f, 0, 4.8f}, 5.24f, Bay(1));

    PromenadeMesh roof(world.PromenadeMaterial("Workshop roofing", Bytes(160, 163, 159), 0.34f, "RoofBitumen"));
    // The roof's underside is at 5.225, slightly below the wall tops at 5.24, so no slit shows,
    // and it overhangs the walls by about 0.2 all round.
    Plank(roof, yard, {15.9f, 5.31f, -4.5f}, {7.35f, 0.17f, 19}, 0.035f);
    walls.Finish(parent, "Net loft packing bays",
                 world.PromenadeMaterial("Workshop masonry", Color::white, 0.28f, "ShopsBackLane"), true, false);
    roof.Build(parent, 0, false, false, false);
}

Transform* HarbourSets::BuildHarbourStage(const GwangalliCourse& course, bool net) {
    Transform* root = GameObject::Create(course.To(), district)->transform();
    auto timber = world.PromenadeMaterial("Salt-weathered larch", Bytes(185, 157, 120), 0.29f, "BenchTimber");
    auto frame = world.PromenadeMaterial("Galvanised frame", Bytes(140, 160, 157), 0.51f);
    auto line = world.PromenadeMaterial("Marine net cord", Bytes(49, 99, 92), 0.21f);
    auto orange = world.PromenadeMaterial("Rescue orange", Bytes(220, 89, 43), 0.42f);
    auto ivory = world.PromenadeMaterial("Fibreglass deck", Bytes(231, 218, 183), 0.55f);
    std::shared_ptr<Material> netting;
    // Texels under the cutoff are dropped rather than blended, which opens the holes between
    // cords, and culling is off because a net is a single sheet seen from both sides. Without nets
    // the material stays null and its batch must stay empty; only DryingFrame writes to it.
    if (net) {
        netting = world.PromenadeMaterial("Knotted seine", Color::white, 0.25f, "NetCord");
        netting->SetFloat("_AlphaClip", 1);
        netting->SetFloat("_Cutoff", 0.22f);
        netting->SetFloat("_Cull", static_cast<float>(CullMode::Off));
        netting->EnableKeyword("_ALPHATEST_ON");
        netting->SetOverrideTag("RenderType", "TransparentCutout");
        netting->SetRenderQueue(2450);
    }
    SetBatches b{PromenadeMesh(frame),  PromenadeMesh(timber),  PromenadeMesh(line),
                 PromenadeMesh(orange), PromenadeMesh(netting), PromenadeMesh(ivory)};
    if (net)
        BuildNetLoft(b, course, root, *this);
    else
        BuildRescueSteps(b, course);
    ShadowBatch casters;
    // Each batch is built before it is handed over, and the shared casters are built once, after
    // all six have been taken.
    for (PromenadeMesh* batch : {&b.netting, &b.timber, &b.frame, &b.line, &b.orange, &b.ivory})
        casters.TakeOver(batch->Build(root, 0, false, false, false), *batch);
    casters.Build(root, "Shadow casters " + course.To());
    return root;
}

}  // namespace vestrel
