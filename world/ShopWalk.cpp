/*
 * Lays gutter, carriageway, kerb and pavement in one-metre slices along z, with crossings, alley
 * mouths, repairs, drains and lamps on top, and builds them in three stretches. BuildShopwalk
 * makes the materials once, then fills a fresh set of batches for each stretch, builds them and
 * hands their shadows to one ShadowBatch. Edges and heights are functions of z alone, so
 * neighbouring slices meet although they share no vertices. The small height steps between layers
 * decide which surface shows on top.
 */
#include "world/ShopWalk.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/render/Material.h"
#include "engine/render/MaterialFile.h"
#include "world/CoastFace.h"
#include "world/CoastLines.h"
#include "world/PromenadeMesh.h"
#include "world/ShadowBatch.h"
#include "world/WorldFactories.h"

namespace vestrel {

namespace {

float Smooth01(float t) {
    float c = std::clamp(t, 0.0f, 1.0f);
    return c * c * (3 - 2 * c);
}

// The carriageway runs from x = k to x = c at a given z, and h is the height of the kerb along c.
float k(float z) { return CoastLines::WalkKerbX(z); }
float c(float z) { return CoastLines::ShopCurbX(z); }
float h(float z) { return CoastLines::ShopCurbHeight(z); }

// A paved quad whose edges may close up (a kerb face where the lip drops to
// the road): projected from above like WorldFactories::PavedFace.
void Paved(PromenadeMesh& mesh, Vector3 a, Vector3 b, Vector3 cc, Vector3 d, float repeat) {
    // Adding y keeps a vertical face from collapsing to a line in the texture: x stays constant
    // there, but u still moves with the height.
    auto uv = [repeat](Vector3 p) { return Vector2((p.x + p.y) / repeat, p.z / repeat); };
    CoastFace(mesh, a, b, cc, d, uv(a), uv(b), uv(cc), uv(d));
}

// A strip across the shore from (x, y) to (x, y) at each end of a segment;
// pieces running toward +x face up (or toward -x when they rise).
void Strip(PromenadeMesh& mesh, float z0, float z1, Vector2 from0, Vector2 to0, Vector2 from1, Vector2 to1,
           float repeat) {
    Paved(mesh, {from0.x, from0.y, z0}, {from1.x, from1.y, z1}, {to1.x, to1.y, z1}, {to0.x, to0.y, z0}, repeat);
}

// Half-open, so a feature exactly on a boundary between two stretches is built once, in the later
// one.
bool InStretch(float z, float start, float end) { return z >= start && z < end; }

// The pointers in all refer to this object's own members, so a copy would still point at the
// original; construct it in place and pass it by reference. A new batch must also be entered in
// all, or it is filled but never built.
struct Batches {
    PromenadeMesh carriageway, pavement, setts, kerb, repairs, markings, tactile, hardware, sand, castIron, stainless,
        led;
    PromenadeMesh* all[12] = {&carriageway, &pavement, &setts, &kerb,  &repairs,   &markings,
                              &tactile,     &hardware, &sand,  &castIron, &stainless, &led};
};

void AddSegment(Batches& b, float z) {
    const float z0 = z, z1 = z + 1;
    const float k0 = k(z0), k1 = k(z1), c0 = c(z0), c1 = c(z1), h0 = h(z0), h1 = h(z1);
    const float lip0 = ShopWalk::Lip(z0), lip1 = ShopWalk::Lip(z1);
    // The rounded edge ends 0.014 below the lip but never under the road at 0.014. A full lip of
    // 0.072 leaves a face from 0.058 down; at a crossing 0.022 - 0.014 = 0.008 is raised to 0.014
    // and the face closes up.
    const float face0 = std::max(lip0 - 0.014f, 0.014f), face1 = std::max(lip1 - 0.014f, 0.014f);
    Strip(b.setts, z0, z1, {k0 - 0.19f, 0.004f}, {k0 - 0.015f, lip0}, {k1 - 0.19f, 0.004f}, {k1 - 0.015f, lip1}, 1.38f);
    Strip(b.setts, z0, z1, {k0 - 0.015f, lip0}, {k0, face0}, {k1 - 0.015f, lip1}, {k1, face1}, 1.38f);
    Strip(b.setts, z0, z1, {k0, face0}, {k0, 0.014f}, {k1, face1}, {k1, 0.014f}, 1.38f);
    Strip(b.carriageway, z0, z1, {k0, 0.014f}, {c0, 0.014f}, {k1, 0.014f}, {c1, 0.014f}, 2.96f);
    // Judged at the middle of the slice, so a slice is either all alley or all pavement. An alley
    // at z = 10 opens the slices starting at 8, 9, 10 and 11; the one at 7 has its middle exactly
    // 2.5 away and stays paved.
    if (CoastLines::NearestEntry(z + 0.5f, CoastLines::ServiceAlleys) < 2.5f)
        Strip(b.carriageway, z0, z1, {c0, 0.016f}, {22, -0.043f}, {c1, 0.016f}, {22, -0.043f}, 2.96f);
    else
        Strip(b.pavement, z0, z1, {c0 + 0.18f, h0}, {19.4f, 0.083f}, {c1 + 0.18f, h1}, {19.4f, 0.083f}, 2.48f);

    // Each kerb stone stops short of the next, leaving a visible joint.
    const float s0 = z0 + 0.0055f, s1 = z1 - 0.0055f;
    // The kerb line is interpolated to the shortened ends, so a stone lies on the same straight
    // edge as the road beside it. Two ends of 0.0055 make a joint of 0.011.
    const float l0 = c0 + 0.0055f * (c1 - c0), l1 = c0 + 0.9945f * (c1 - c0);
    // Same clamp as for the gutter: where the kerb is dropped, the front face shrinks to nothing
    // instead of turning over below the road.
    const float top0 = std::max(h0 - 0.017f, 0.014f), top1 = std::max(h1 - 0.017f, 0.014f);
    Strip(b.kerb, s0, s1, {l0, 0.014f}, {l0, top0}, {l1, 0.014f}, {l1, top1}, 1.52f);
    Strip(b.kerb, s0, s1, {l0, top0}, {l0 + 0.018f, h0 + 0.002f}, {l1, top1}, {l1 + 0.018f, h1 + 0.002f}, 1.52f);
    Strip(b.kerb, s0, s1, {l0 + 0.018f, h0 + 0.002f}, {l0 + 0.18f, h0 + 0.002f}, {l1 + 0.018f, h1 + 0.002f},
          {l1 + 0.18f, h1 + 0.002f}, 1.52f);
}

void AddCrossing(Batches& b, float w) {
    // Stripes are 0.46 wide at a pitch of 0.86, which leaves 0.40 of asphalt between them. Their
    // height of 0.026 lifts them clear of the road at 0.014.
    for (float x = k(w) + 0.18f; x < c(w) - 0.38f; x += 0.86f)
        WorldFactories::LevelPatch(b.markings, x, x + 0.46f, w - 1.42f, w + 1.42f, 0.026f, 1.54f);
    WorldFactories::LevelPatch(b.tactile, c(w) + 0.22f, c(w) + 0.82f, w - 0.91f, w + 0.89f, 0.044f, 0.3f);
    WorldFactories::LevelPatch(b.tactile, k(w) - 0.56f, k(w) - 0.26f, w - 0.91f, w + 0.89f, 0.009f, 0.3f);
    for (float zb : {w - 1.62f, w + 1.62f}) {
        const float x = c(zb) + 0.41f, hb = h(zb);
        // Heights count from the kerb at the post's own z, so each post follows the dropped kerb.
        // The tubes have open ends, so each starts slightly inside the one below, and the last
        // narrows to 0.002 to close the top.
        auto P = [&](float up) { return Vector3(x, hb + up, zb); };
        b.kerb.Tube(P(-0.035f), P(0.046f), 0.124f, 0.12f, 12);
        b.kerb.Tube(P(0.041f), P(0.54f), 0.098f, 0.088f, 12);
        b.hardware.Tube(P(0.525f), P(0.55f), 0.09f, 0.09f, 12);
        b.kerb.Tube(P(0.548f), P(0.586f), 0.088f, 0.06f, 12);
        b.kerb.Tube(P(0.585f), P(0.598f), 0.06f, 0.002f, 12);
    }
}

void AddAlleyMouth(Batches& b, float a) {
    for (float band : {a - 2.18f, a + 2.18f})
        for (int row = 0; row < 2; ++row)
            for (int n = 0; n < 6; ++n) {
                // Leaves a chequerboard: row 0 keeps n = 0, 2, 4 and row 1 keeps n = 1, 3, 5.
                if ((row + n) % 2 != 0) continue;
                float z0 = band + 0.36f * static_cast<float>(row);
                float x0 = c(a) + 0.44f + 0.36f * static_cast<float>(n);
                WorldFactories::LevelPatch(b.markings, x0, x0 + 0.36f, z0, z0 + 0.36f, 0.034f, 1.7f);
            }
}

void AddRepair(Batches& b, float s) {
    // The corners go along +z first and then across +x, which makes the quad's normal point up. At
    // 0.025 the sand lies over the repair at 0.02 where the two overlap.
    b.sand.Quad({k(s - 1.9f), 0.025f, s - 1.9f}, {k(s + 1.8f), 0.025f, s + 1.8f},
                {k(s + 1.8f) + 0.28f, 0.025f, s + 1.8f}, {k(s - 1.9f) + 0.24f, 0.025f, s - 1.9f}, {0, 0}, {1, 0},
                {1, 1}, {0, 1});
    // The band slants across the road: it starts 0.8 past s at the gutter and 1.16 past s at the
    // kerb.
    Paved(b.repairs, {k(s + 0.8f), 0.02f, s + 0.8f}, {k(s + 1.25f), 0.02f, s + 1.25f}, {c(s), 0.02f, s + 1.62f},
          {c(s), 0.02f, s + 1.16f}, 2.12f);
}

void AddCurbDrain(Batches& b, float d) {
    const float xd = c(d) - 0.27f;
    WorldFactories::LevelPatch(b.repairs, xd - 0.27f, xd + 0.24f, d - 0.48f, d + 0.48f, 0.018f, 1.9f);
    // Board takes centre heights, so the layers overlap: this plate tops out at 0.0235 and the
    // bars above begin at 0.022, leaving no gap to see through.
    b.castIron.Board(xd, 0.019f, d, 0.37f, 0.009f, 0.72f, 0.012f);
    b.hardware.Board(xd - 0.173f, 0.027f, d, 0.018f, 0.012f, 0.72f, 0.004f);
    b.hardware.Board(xd + 0.173f, 0.027f, d, 0.018f, 0.012f, 0.72f, 0.004f);
    // Eleven bars at a pitch of 0.065 run from -0.325 to +0.325 around d; each is 0.029 wide, so
    // the slots are 0.036.
    for (int i = 0; i <= 10; ++i)
        b.hardware.Board(xd, 0.029f, d - 0.325f + 0.065f * static_cast<float>(i), 0.343f, 0.014f, 0.029f, 0.005f);
    b.hardware.Board(xd, 0.03f, d, 0.018f, 0.015f, 0.68f, 0.003f);
}

}  // namespace

ShopWalk::ShopWalk(WorldFactories& world) : world(world) {}

float ShopWalk::Lip(float z) {
    // The lip stays at 0.022 up to 1.5 from a crossing and reaches its full 0.072 at 3.7. Halfway,
    // at 2.6, it is 0.047.
    return 0.022f + 0.05f * Smooth01((CoastLines::NearestEntry(z, CoastLines::WalkCrossings) - 1.5f) / 2.2f);
}

std::vector<float> ShopWalk::LedLampPositions(float start, float end, float lampSpacing) {
    std::vector<float> lamps;
    // Solves the position formula below for the first lamp at or after start. With spacing 20 and
    // start 0, 152 / 20 = 7.6 rounds up to 8, which gives z = 8. The grid hangs on -162 and not on
    // start, so the spacing carries on across stretches. The spacing must be above zero, or z
    // never reaches end.
    int n = static_cast<int>(std::ceil((start + 162 - lampSpacing / 2) / lampSpacing));
    for (;; ++n) {
        float z = (static_cast<float>(n) + 0.5f) * lampSpacing - 162;
        if (z >= end) break;
        // Catches a first lamp that rounding leaves just short of start.
        if (z < start) continue;
        // A lamp that would crowd a crossing, an alley mouth or a signal is dropped, not moved.
        if (CoastLines::NearestEntry(z, CoastLines::WalkCrossings) <= 3.8f) continue;
        if (CoastLines::NearestEntry(z, CoastLines::ServiceAlleys) <= 4.4f) continue;
        if (CoastLines::NearestEntry(z, ApproachSignals) <= 3) continue;
        lamps.push_back(z);
    }
    return lamps;
}

void ShopWalk::BuildShopwalk(std::shared_ptr<Material> kerb, std::shared_ptr<Material> hardware,
                             std::shared_ptr<Material> castIron, std::shared_ptr<Material> stainless,
                             std::shared_ptr<Material> ledBulb, float lampSpacing) {
    auto asphalt = MaterialFile::Load("Coast/AccessAsphalt");
    auto setts = world.PromenadeMaterial("Granite gutter setts", Color(0.604f, 0.608f, 0.592f, 1), 0.34f, "Granite");
    auto pavers = world.PromenadeMaterial("Sand-set clay pavers", Color::white, 0.32f, "ShopwalkClay");
    auto repairs =
        world.PromenadeMaterial("Repaired aggregate", Color(0.694f, 0.706f, 0.722f, 1), 0.27f, "ServiceAsphalt");
    auto enamel = world.RoadPaint(false);
    auto tactile = world.PromenadeMaterial("Dropped kerb warning blocks", Color::white, 0.33f, "AccessTile");
    auto sand = world.PromenadeMaterial("Sand caught in asphalt channel", Color(0.788f, 0.792f, 0.788f, 1), 0.24f,
                                        "SandyGutter");
    for (int i = 0; i + 1 < 4; ++i) {
        const float start = static_cast<float>(StretchBounds[i]), end = static_cast<float>(StretchBounds[i + 1]);
        // The values are matched to the members of Batches by position, so both lists must keep
        // the same order.
        Batches b{PromenadeMesh(asphalt), PromenadeMesh(pavers),   PromenadeMesh(setts),    PromenadeMesh(kerb),
                  PromenadeMesh(repairs), PromenadeMesh(enamel),   PromenadeMesh(tactile),  PromenadeMesh(hardware),
                  PromenadeMesh(sand),    PromenadeMesh(castIron), PromenadeMesh(stainless), PromenadeMesh(ledBulb)};
        // Bounds are whole metres, so the last slice of one stretch and the first of the next
        // compute their shared edge from the same z.
        for (int z = StretchBounds[i]; z < StretchBounds[i + 1]; ++z) AddSegment(b, static_cast<float>(z));
        for (float w : CoastLines::WalkCrossings)
            if (InStretch(w, start, end)) AddCrossing(b, w);
        for (float a : CoastLines::ServiceAlleys)
            if (InStretch(a, start, end)) AddAlleyMouth(b, a);
        for (float s : RepairStations)
            if (InStretch(s, start, end)) AddRepair(b, s);
        for (float d : CurbDrains)
            if (InStretch(d, start, end)) AddCurbDrain(b, d);
        for (float z : LedLampPositions(start, end, lampSpacing))
            AddBoulevardLedLamp(b.stainless, b.led, b.kerb, c(z) + 0.52f, z, -1, 6.7f);
        // The kerbside runs through every cascade: a stretch's casters cast as one.
        ShadowBatch casters;
        for (PromenadeMesh* batch : b.all)
            casters.TakeOver(batch->Build(world.scenicFixtures, StretchBounds[i], true, false, false), *batch);
        casters.Build(world.scenicFixtures, "Shadow casters shopwalk " + std::to_string(StretchBounds[i]));
    }
}

// The arm direction scales every x offset, so 1 and -1 mirror the lamp while other values also
// stretch the arm. The plinth top is at 0.12 and the pole starts at 0.1, which hides its open end.
void ShopWalk::AddBoulevardLedLamp(PromenadeMesh& steel, PromenadeMesh& led, PromenadeMesh& plinth, float x, float z,
                                   float armDirX, float poleHeight) {
    const float H = poleHeight, d = armDirX;
    auto at = [z](float px, float py) { return Vector3(px, py, z); };
    plinth.Board(x, 0.06f, z, 0.42f, 0.12f, 0.42f, 0.02f);
    steel.Tube(at(x, 0.1f), at(x, 1.15f), 0.125f, 0.098f, 10);
    steel.Tube(at(x, 1.15f), at(x, H), 0.092f, 0.052f, 10);
    steel.Tube(at(x, H - 0.08f), at(x + 0.65f * d, H + 0.42f), 0.05f, 0.042f, 8);
    steel.Tube(at(x + 0.65f * d, H + 0.42f), at(x + 1.72f * d, H + 0.56f), 0.042f, 0.034f, 8);
    steel.Board(x + 1.98f * d, H + 0.605f, z, 0.66f, 0.095f, 0.28f, 0.02f);
    // Set to show just below the head: with a pole height of 6.7 the head's underside is at 7.2575
    // and this board spans 7.2245 to 7.2595, so it sinks in by 0.002 and leaves no gap.
    led.Board(x + 1.98f * d, H + 0.542f, z, 0.52f, 0.035f, 0.2f, 0.008f);
}

}  // namespace vestrel
