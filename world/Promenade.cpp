/*
 * Lays out and builds the seafront walk in sections along z, from -165 to 232. PlanSection decides
 * where things stand from the section number and lamp spacing alone, and the Add methods append
 * the geometry to shared batches. BuildPromenade ties them together: for each section it plans,
 * appends and shifts just the newly added vertices to the shoreline, and after the last section it
 * turns the batches into scene objects, merges their shadows and starts the shop walk. The Add
 * methods work in straight, unshifted coordinates; only the pine's colliders are placed directly
 * where the finished tree stands.
 */
#include "world/Promenade.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/render/Material.h"
#include "engine/render/MaterialFile.h"
#include "engine/render/MeshRenderer.h"
#include "world/CoastFace.h"
#include "world/CoastLines.h"
#include "world/MillakBend.h"
#include "world/PromenadeMesh.h"
#include "world/ShadowBatch.h"
#include "world/ShopWalk.h"
#include "world/WorldFactories.h"

namespace vestrel {

namespace {

constexpr float Pi = std::numbers::pi_v<float>;
// Section n runs from 31n - 10 to 31n + 21, exactly where n + 1 begins. Because these borders are
// whole metres, the one-metre loops over a section meet them without a gap or overlap.
constexpr float SectionLength = 31;
// Cuts section 7 short: it starts at 207 and would otherwise run to 238.
constexpr float LastSectionEnd = 232;

// A bench keeps this much clear of a pine pit's granite frame.
constexpr float PitHalfLength = 0.826f + 0.041f;
// Half of the 2.2 m slats in AddBayBench. Change both together, or the gap to the pit is no longer
// BenchPitGap.
constexpr float BenchHalfLength = 1.1f;
constexpr float BenchPitGap = 0.25f;

// Components must lie in 0 to 255, because the casts wrap: 256 would come out as 0.
Color Bytes(int r, int g, int b) {
    return Color::FromBytes(static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g), static_cast<std::uint8_t>(b));
}

void SetIfPresent(Material& m, const char* property, float value) {
    if (m.HasProperty(property)) m.SetFloat(property, value);
}

// Draws in [lo, hi) from the pine's own generator, in the order they are asked for.
struct PineDraws {
    Random random;
    // Seeds may be negative, as most pines use their section number: -5 gives 17 * -5 + 641 = 556.
    // The 64-bit product keeps a large seed from overflowing int.
    explicit PineDraws(int seed) : random(static_cast<std::uint64_t>(17 * static_cast<std::int64_t>(seed) + 641)) {}
    // Each call advances the generator, so adding, removing or reordering a draw changes
    // everything drawn later for the same pine. Other pines keep their shape, since each has its
    // own generator.
    float Range(float lo, float hi) {
        return lo + (hi - lo) * std::clamp(static_cast<float>(random.NextDouble()), 0.0f, 1.0f);
    }
};

// Odd sections are tested with != 0 because the remainder of a negative odd number is -1 in C++,
// so == 1 would miss sections -5, -3 and -1.
float FirstPineZ(int n, float start) {
    if (n == 0) return start + 8;
    return start + (n % 2 != 0 ? 7.5f : 13);
}

// A bench that would stand in a pine pit moves along the walk until it is
// clear of the pit, on the side it was meant to be.
float BenchClearOfPines(float z, const std::vector<std::pair<float, int>>& pines) {
    // 1.1 + 0.867 + 0.25 = 2.217 m between centres. In section 0 the bench is meant for -3.6 and
    // the pine stands at -2, only 1.6 away, so the bench moves to -4.217.
    constexpr float clear = BenchHalfLength + PitHalfLength + BenchPitGap;
    // One pass is enough because a section with a bench has at most one pine. With several, a move
    // away from a later pine could end up beside an earlier one.
    for (const auto& [pine, seed] : pines)
        if (std::fabs(z - pine) < clear) z = z < pine ? pine - clear : pine + clear;
    return z;
}

}  // namespace

Promenade::Promenade(WorldFactories& world, Transform* root) : world(world), root(root) {}

// A spacing of 8 or less, zero included, becomes the default. PlanSection relies on this, since it
// divides by the spacing and steps along the walk by it.
float Promenade::LampSpacing(float geoSpacing) { return geoSpacing > 8 ? geoSpacing : DefaultLampSpacing; }

// Depends on nothing but its arguments, so the same section can be planned again at will;
// BuildPromenade does so to get the first section's start. Pines have to be planned before lamps
// and benches, which both look at them.
Promenade::SectionPlan Promenade::PlanSection(int n, float lampSpacing) {
    SectionPlan plan;
    plan.n = n;
    plan.start = SectionLength * static_cast<float>(n) - 10;
    plan.end = n == LastSection ? LastSectionEnd : SectionLength * static_cast<float>(n) + 21;
    const float s = plan.start;
    // Drains sit 0.43 past each multiple of 12, counted from z = 0 and not from the section start,
    // so their rhythm runs on across borders. Section 0 covers -10 to 21 and gets 0.43 and 12.43.
    for (int z = static_cast<int>(s); static_cast<float>(z) < plan.end; ++z)
        if (z % 12 == 0) plan.drains.push_back(static_cast<float>(z) + 0.43f);
    if (n != -3 && n != 2 && n != 4) plan.pines.push_back({FirstPineZ(n, s), n});
    if (n == -1 || n == 3) plan.pines.push_back({s + 18.8f, n + 19});

    // Lamps lie on one grid through z = -162 for the whole walk, and k is the first grid step
    // inside this section. For section -5 at the default spacing, ceil(-3 / 22.2) is 0, giving
    // lamps at -162 and -139.8. The loop below corrects a k that rounding left just short of the
    // start.
    int k = static_cast<int>(std::ceil((s + 162) / lampSpacing));
    while (static_cast<float>(k) * lampSpacing - 162 < s) ++k;
    for (;; ++k) {
        float z = static_cast<float>(k) * lampSpacing - 162;
        // The end is tested on the grid position, before any shift for a pine, so the shift cannot
        // end the loop early.
        if (z >= plan.end) break;
        for (const auto& [pine, seed] : plan.pines)
            if (std::fabs(z - pine) <= 2.1f) {
                z += 2.6f;
                break;
            }
        // A lamp landing in the last half metre or beyond is dropped, not passed on: the next
        // section starts from its own first grid step.
        if (z < plan.end - 0.5f) plan.lamps.push_back(z);
    }

    if (n == 1 || n % 2 == 0) plan.benches.push_back(BenchClearOfPines(s + 6.4f, plan.pines));
    if (n == -2 || n == 0 || n == 3 || n == 5) plan.lookoutSeats.push_back(s + 13.6f);
    if (n == 2 || n == 5) plan.rescueFloats.push_back(s + 7.2f);
    return plan;
}

// Called once per build; the batches and the shop walk then share these instances, so a property
// changed here shows on both.
Promenade::Materials Promenade::MakeMaterials() {
    Materials m;
    m.stone = world.PromenadeMaterial("Flamed grey granite", Bytes(182, 189, 192), 0.38f, "Granite");
    m.metal = world.PromenadeMaterial("Marine powder coat", Bytes(66, 74, 76), 0.56f);
    SetIfPresent(*m.metal, "_Metallic", 0.38f);
    m.recess = world.PromenadeMaterial("Cast iron recess", Bytes(55, 56, 55), 0.26f);
    m.timber = world.PromenadeMaterial("Weathered slats", Bytes(219, 191, 155), 0.34f, "BenchTimber");
    m.bark = world.PromenadeMaterial("Pine bark", Bytes(179, 191, 193), 0.16f, "PineBark");
    m.soil = world.PromenadeMaterial("Pine planting soil", Bytes(207, 196, 177), 0.12f, "PineBed");
    // Loading can yield null, hence the check below. The needle batch is still built then, because
    // PromenadeMesh::Build accepts a missing material.
    m.needles = MaterialFile::Load("Coast/PineNeedles");
    // The needle cards are single quads seen from every side.
    if (m.needles) m.needles->SetFloat("_Cull", static_cast<float>(CullMode::Off));
    m.orange = world.PromenadeMaterial("Rescue float", Bytes(206, 75, 39), 0.36f);
    m.sign = world.PromenadeMaterial("Gwangalli lifebuoy placard", Color::white, 0.34f, "RescuePlacard");
    m.tape = world.PromenadeMaterial("Woven reflector and line", Bytes(217, 209, 186), 0.3f);
    m.pole = world.PromenadeMaterial("Brushed stainless lamp pole", Bytes(196, 204, 210), 0.82f);
    SetIfPresent(*m.pole, "_Metallic", 0.84f);
    m.opal = world.EmissiveMat("White LED lamp diffuser", Bytes(248, 251, 255), Color(2.15f, 2.25f, 2.48f, 1), 0.48f);
    return m;
}

// The sections share one batch per material: the whole walk is in view
// from its start, so splitting it bought no culling, only draw calls. Each
// section still follows the shoreline on its own, as its own batch did.
// The flat drain parts and pit soil lie on the paving and cast no shadow.
void Promenade::BuildPromenade(float geoLampSpacing) {
    const float spacing = LampSpacing(geoLampSpacing);
    Materials m = MakeMaterials();
    // The grates use the same material as the other metal but need their own batch, because shadow
    // casting is switched per object and the benches and rescue posts must keep theirs.
    PromenadeMesh stone(m.stone), metal(m.metal), grates(m.metal), pole(m.pole), recess(m.recess), timber(m.timber),
        soil(m.soil), bark(m.bark), needles(m.needles), opal(m.opal), orange(m.orange), tape(m.tape), sign(m.sign);
    const std::array<PromenadeMesh*, 13> batches{&stone, &metal, &grates, &pole,    &recess, &timber, &soil,
                                                 &bark,  &needles, &opal, &orange, &tape,   &sign};
    for (int n = FirstSection; n <= LastSection; ++n) {
        SectionPlan plan = PlanSection(n, spacing);
        std::array<size_t, batches.size()> sectionStart{};
        // Remembers how full each batch was before this section, so that the shift at the end of
        // the loop touches only new vertices. Without it, earlier sections would be shifted again
        // on every pass.
        for (size_t i = 0; i < batches.size(); ++i) sectionStart[i] = batches[i]->vertices.size();
        // The beach step goes in first, so its first vertex is the one FollowShore tests for
        // everything this section adds to the stone batch.
        for (int z = static_cast<int>(plan.start); static_cast<float>(z) < plan.end; ++z)
            AddBeachStep(stone, static_cast<float>(z), static_cast<float>(z + 1));
        for (float z : plan.drains) AddDrain(stone, recess, grates, z);
        for (float z : plan.lamps) AddShoreLamp(pole, opal, stone, z);
        for (float z : plan.benches) AddBayBench(metal, timber, z);
        for (const auto& [z, seed] : plan.pines) AddBlackPine(bark, needles, stone, soil, z, seed);
        for (float z : plan.lookoutSeats) AddLookoutSeat(stone, timber, z);
        for (float z : plan.rescueFloats) AddRescueFloat(metal, orange, tape, sign, z);
        // This has to happen before Build, which bends the vertices, because the shoreline offset
        // is looked up by unbent z. Build is then told not to follow the shore, or the offset
        // would be added twice.
        for (size_t i = 0; i < batches.size(); ++i) batches[i]->FollowShore(sectionStart[i]);
    }
    // Used only as the number in the object names, -165 for every batch.
    const int section = static_cast<int>(PlanSection(FirstSection, spacing).start);
    // The walk runs through every cascade: its casters cast as one (see ShadowBatch).
    ShadowBatch casters;
    for (PromenadeMesh* batch : batches) {
        GameObject* go = batch->Build(root, section, false, false, false);
        // Build returns null for a batch that received no geometry.
        if (!go) continue;
        // Both metal batches would otherwise carry the same name, as it is made from the material
        // and the section number.
        if (batch == &grates) go->SetName(go->name() + " drain grates");
        if (batch == &grates || batch == &recess || batch == &soil)
            go->GetComponent<MeshRenderer>()->shadowCastingMode = ShadowCastingMode::Off;
        // Has to follow Build, which bends the batch's own vertices in place; taken earlier, the
        // shadow geometry would still be straight.
        casters.TakeOver(go, *batch);
    }
    casters.Build(root, "Shadow casters promenade");
    ShopWalk(world).BuildShopwalk(m.stone, m.metal, m.recess, m.pole, m.opal, spacing);
}

// Joins the step profiles at two stations with nine strips. Neighbouring calls share the profile
// at their common z, so the edge runs on without a gap.
void Promenade::AddBeachStep(PromenadeMesh& mesh, float z0, float z1) {
    std::array<Vector3, 10> a = WorldFactories::StepProfile(z0), b = WorldFactories::StepProfile(z1);
    for (int i = 0; i < 9; ++i) {
        // Each strip starts 0.41 further along the texture, so the faces don't all repeat the same
        // patch. The width follows the strip's own edge length at each end, and v follows z, which
        // keeps the pattern continuous from metre to metre.
        float u = 0.41f * static_cast<float>(i);
        float ea = (a[i + 1] - a[i]).magnitude(), eb = (b[i + 1] - b[i]).magnitude();
        CoastFace(mesh, a[i], a[i + 1], b[i + 1], b[i], {u, 0.29f * z0}, {u + 0.34f * ea, 0.29f * z0},
                  {u + 0.34f * eb, 0.29f * z1}, {u, 0.29f * z1});
    }
}

void Promenade::AddDrain(PromenadeMesh& paving, PromenadeMesh& recess, PromenadeMesh& metal, float z) {
    constexpr float x = -4.04f;
    // The layers are stacked by a few millimetres so that none shares a surface with the one
    // below: the stone tops out at 0.006, the recess at 0.013, the bars at 0.022 and the spine at
    // 0.0235.
    paving.Board(x, 0.002f, z, 0.39f, 0.008f, 0.77f, 0.002f);
    recess.Board(x, 0.009f, z, 0.29f, 0.008f, 0.66f, 0.002f);
    // Eleven bars from z - 0.3 to z + 0.3; at 0.06 apart and 0.022 wide they leave slots of 0.038.
    for (int i = 0; i <= 10; ++i)
        metal.Board(x, 0.016f, z - 0.3f + 0.06f * static_cast<float>(i), 0.265f, 0.012f, 0.022f, 0.003f);
    metal.Board(x, 0.017f, z, 0.018f, 0.013f, 0.64f, 0.003f);
}

void Promenade::AddShoreLamp(PromenadeMesh& metal, PromenadeMesh& opal, PromenadeMesh& stone, float z) {
    auto Base = [z](float dx, float h) { return Vector3(-5.12f + dx, h, z); };
    // Tubes have open ends, so the foot starts at 0.065, inside this pad whose top is at 0.0755.
    stone.Board(-5.12f, 0.038f, z, 0.39f, 0.075f, 0.39f, 0.023f);
    metal.Tube(Base(0, 0.065f), Base(0, 0.15f), 0.145f, 0.137f, 12);
    metal.Tube(Base(0, 0.15f), Base(0, 0.76f), 0.103f, 0.084f, 12);
    metal.Tube(Base(0, 0.76f), Base(0, 3.86f), 0.072f, 0.044f, 12);
    // Starts 0.03 below the top of the post to hide the joint where the arm bends toward +x, over
    // the walk.
    metal.Tube(Base(0, 3.83f), Base(0.09f, 4.02f), 0.046f, 0.041f, 10);
    metal.Tube(Base(0.09f, 4.02f), Base(0.32f, 4.09f), 0.041f, 0.03f, 10);
    metal.Tube(Base(0.32f, 4.025f), Base(0.32f, 4.092f), 0.22f, 0.045f, 20);
    opal.Tube(Base(0.32f, 3.92f), Base(0.32f, 4.023f), 0.118f, 0.167f, 20);
    metal.Tube(Base(0.32f, 3.91f), Base(0.32f, 3.929f), 0.078f, 0.126f, 18);
}

void Promenade::AddBayBench(PromenadeMesh& metal, PromenadeMesh& timber, float z) {
    for (float zs : {z - 0.72f, z + 0.72f}) {
        metal.Board(-5.2f, 0.035f, zs, 0.48f, 0.062f, 0.1f, 0.018f);
        metal.Board(-5.33f, 0.22f, zs, 0.072f, 0.39f, 0.072f, 0.018f);
        metal.Tube({-5.11f, 0.06f, zs}, {-4.91f, 0.82f, zs}, 0.031f, 0.027f, 8);
        // The bearer's top at 0.4365 reaches 5 mm into the seat slats, whose undersides are at
        // 0.4315, so no light shows between them.
        metal.Board(-5.2f, 0.413f, zs, 0.54f, 0.047f, 0.078f, 0.01f);
    }
    for (int i = 0; i <= 4; ++i) timber.Board(-5.405f + 0.1f * static_cast<float>(i), 0.464f, z, 0.086f, 0.065f, 2.2f, 0.012f);
    // The back rises on the +x side and leans outward by 0.016 per slat, so a sitter faces the
    // beach.
    for (int i = 0; i <= 2; ++i) {
        float fi = static_cast<float>(i);
        timber.Board(-4.995f + 0.016f * fi, 0.6f + 0.086f * fi, z, 0.054f, 0.073f, 2.2f, 0.01f);
    }
}

// Every random choice comes from the seed, so a pine looks the same in each build. The scale s
// applies to trunk, crown and colliders, but not to the pit, whose size the bench clearance relies
// on, nor to the surface roots.
void Promenade::AddBlackPine(PromenadeMesh& bark, PromenadeMesh& needles, PromenadeMesh& granite, PromenadeMesh& soil,
                             float z, int seed) {
    PineDraws draw(seed);
    const float s = draw.Range(0.89f, 1.24f);
    const float a = draw.Range(0, 2 * Pi);
    const Vector3 B(-5.14f, 0.025f, z);
    const float Lx = 0.3f * std::cos(a), Lz = 0.43f * std::sin(a);
    // A second source of variation between -1 and 1 that bends the trunk without using up a draw.
    const float k = std::sin(4.47f * static_cast<float>(seed) + 0.8f);

    WorldFactories::LevelPatch(soil, -5.71f, -4.57f, z - 0.78f, z + 0.78f, 0.006f, 1.05f);
    granite.Board(-5.14f - 0.59f, 0.027f, z, 0.09f, 0.064f, 1.71f, 0.012f);
    granite.Board(-5.14f + 0.59f, 0.027f, z, 0.09f, 0.064f, 1.71f, 0.012f);
    granite.Board(-5.14f, 0.027f, z - 0.826f, 1.11f, 0.064f, 0.082f, 0.01f);
    granite.Board(-5.14f, 0.027f, z + 0.826f, 1.11f, 0.064f, 0.082f, 0.01f);

    for (int i = 0; i < 5; ++i) {
        // 1.257 is close to a fifth of a full turn, which spreads the five roots evenly.
        float theta = a + 1.257f * static_cast<float>(i);
        Vector3 d(std::cos(theta), 0, std::sin(theta));
        Vector3 mid = B + d * 0.28f + Vector3(0, 0.027f, 0);
        bark.Tube(B + d * 0.06f + Vector3(0, 0.09f, 0), mid, 0.072f, 0.036f, 7);
        bark.Tube(mid, B + d * 0.49f - Vector3(0, 0.02f, 0), 0.036f, 0.009f, 6);
    }

    const std::array<Vector3, 6> offsets = {
        Vector3(0, 0, 0),
        Vector3(-0.04f, 0.25f, 0.032f),
        Vector3(0.18f * k - 0.1f, 0.14f * k + 0.98f, 0.09f - 0.12f * k),
        Vector3(Lx, 1.93f, Lz),
        Vector3(Lx - 0.15f, 2.94f, 1.35f * Lz),
        Vector3(0.28f * k + Lx - 0.43f, 0.18f * k + 3.54f, 1.72f * Lz - 0.2f * k)};
    std::array<Vector3, 6> J;
    // Scaling happens about the base, so the first joint stays on the ground whatever the size.
    for (int i = 0; i < 6; ++i) J[i] = B + offsets[i] * s;
    const std::array<float, 6> trunkRadii = {0.217f, 0.145f, 0.122f, 0.093f, 0.064f, 0.026f};
    bark.CurvedTrunk(J, trunkRadii, s);

    // A horizontal unit vector at right angles to azimuth a, the direction the trunk leans by, so
    // the side leader grows out across the lean.
    const Vector3 side(std::sin(a), 0, -std::cos(a));
    const std::array<Vector3, 3> leader = [&] {
        Vector3 P0 = J[2] + (J[3] - J[2]) * 0.52f;
        Vector3 P1 = P0 + side * (0.43f * s) + Vector3(0, 0.38f * s, 0);
        Vector3 P2 = P1 + side * (0.41f * s) + Vector3(0, 0.17f * s, 0);
        return std::array<Vector3, 3>{P0, P1, P2};
    }();
    const std::array<float, 3> leaderRadii = {0.073f, 0.058f, 0.026f};
    bark.CurvedTrunk(leader, leaderRadii, s);
    needles.ForkedSprays(bark, leader[2], side, 1.3f * s, 0.67f, seed + 1);
    // Swings the second fan toward +x. The vector can't vanish before it is normalized: its length
    // is at least 1 - 0.86 = 0.14.
    needles.ForkedSprays(bark, leader[2], Vector3(std::sin(a) + 0.86f, 0, -std::cos(a)).normalized(), 1.1f * s, 0.48f,
                         seed);

    for (int t = 0; t < 4; ++t) {
        const float ft = static_cast<float>(t);
        // Tiers 0 and 1 sit at 0 and 62 % of the span from joint 3 to 4, tiers 2 and 3 at 0 and 93
        // % of the last span. Reach shrinks with each tier, from 1.16 to 0.62, which tapers the
        // crown.
        Vector3 T = t < 2 ? J[3] + (J[4] - J[3]) * std::clamp(0.62f * ft, 0.0f, 1.0f)
                          : J[4] + (J[5] - J[4]) * std::clamp(0.93f * (ft - 2), 0.0f, 1.0f);
        const int count = t < 3 ? 5 : 4;
        const float reach = 1.16f - 0.18f * ft, baseRadius = 0.053f - 0.008f * ft, sprayFactor = 1 - 0.085f * ft;
        const float tierAzimuth = a + 1.74f * ft;
        for (int i = 0; i < count; ++i) {
            const float fi = static_cast<float>(i);
            // The jitter of at most 0.25 either way is well below the spacing of about 1.26
            // between five branches, so neighbours can't swap places or merge.
            float phi = tierAzimuth + 2 * Pi * fi / static_cast<float>(count) + draw.Range(-0.25f, 0.25f);
            Vector3 u(std::cos(phi), 0, std::sin(phi));
            // Branches are up to 18 % longer on the side of azimuth a and as much shorter
            // opposite. Each statement here makes a single draw, so the order of draws doesn't
            // depend on how the compiler orders operands.
            float Q = reach * s * draw.Range(0.78f, 1.28f) * (1 + 0.18f * std::cos(phi - a));
            Vector3 p1 = T + u * (0.42f * Q) + Vector3(0, s * draw.Range(-0.08f, 0.15f), 0);
            bark.Tube(T, p1, baseRadius * s, 0.029f * s, 7);
            Vector3 p2 = p1 + u * (0.48f * Q) + Vector3(0, s * draw.Range(0.12f, 0.3f), 0);
            bark.Tube(p1, p2, 0.032f * s, 0.016f * s, 6);
            float W = sprayFactor * s * draw.Range(1.34f, 1.73f);
            // The spray starts 0.12 back along the branch, which covers the open end of its tube.
            needles.ForkedSprays(bark, p2 - u * 0.12f, u, 0.92f * W, draw.Range(0.5f, 0.8f), seed + 7 * t + 3 * i);
            // The side twig alternates between left and right of its branch, about 46 degrees off.
            float psi = i % 2 == 0 ? phi + 0.8f : phi - 0.8f;
            Vector3 v(std::cos(psi), 0, std::sin(psi));
            Vector3 q = p1 + v * (0.33f * Q) + Vector3(0, s * draw.Range(0.06f, 0.2f), 0);
            bark.Tube(p1, q, 0.026f * s, 0.013f * s, 6);
            needles.ForkedSprays(bark, q, v, 0.78f * W, draw.Range(0.46f, 0.85f), seed + 13 * t + i);
        }
    }

    // The clearance stands where the tree is drawn: shifted with the shore
    // and bent toward Millak like the pine's own batches.
    GameObject* clearance = GameObject::Create("Black pine \xC2\xB7 camera clearance", root);
    clearance->transform()->SetLocalPosition(MillakBend::Map(B + Vector3(CoastLines::ShoreEdgeOffset(z), 0, 0)));
    auto* capsule = clearance->AddComponent<CapsuleCollider>();
    // The capsule covers the trunk from the ground to 2.9s, its centre moved by part of the lean;
    // the box below covers the crown from 1.5s to 3.92s.
    capsule->SetCenter({0.4f * Lx * s, 1.45f * s, 0.4f * Lz * s});
    capsule->SetHeight(2.9f * s);
    capsule->SetRadius(0.25f * s);
    auto* box = clearance->AddComponent<BoxCollider>();
    box->SetCenter({(Lx - 0.12f) * s, 2.71f * s, Lz * s});
    box->SetSize({3.12f * s, 2.42f * s, 3.3f * s});
}

void Promenade::AddLookoutSeat(PromenadeMesh& stone, PromenadeMesh& timber, float z) {
    // The feet reach up to 0.3, just into the seat's underside at 0.291.
    for (float dz : {-2.13f, 0.0f, 2.13f}) stone.Board(-6.2f, 0.105f, z + dz, 0.34f, 0.39f, 0.48f, 0.019f);
    static constexpr float across[6] = {0, 0.27f, 0.32f, 0.32f, 0.295f, 0};
    static constexpr float heights[6] = {0.291f, 0.291f, 0.306f, 0.394f, 0.411f, 0.411f};
    // Traces a closed lens as theta goes round: the width follows the cosine and shrinks to
    // nothing at z - 3.02 and z + 3.02, while the squared sine bows both tips 0.21 toward -x.
    // Profile points 0 and 5 lie on the centre line, so the strips also close the underside and
    // the top.
    auto Profile = [z](int i, float theta) {
        float sn = std::sin(theta);
        return Vector3(-6.18f - 0.21f * sn * sn + across[i] * std::cos(theta), heights[i], z + 3.02f * sn);
    };
    // Adding x and y lets one mapping serve flat and upright faces; with x alone the texture would
    // smear down the upright rim.
    auto UV = [](Vector3 p) { return Vector2((p.x + p.y) * 0.48f, p.z * 0.39f); };
    for (int j = 0; j < 40; ++j) {
        float t0 = 2 * Pi * static_cast<float>(j) / 40, t1 = 2 * Pi * static_cast<float>(j + 1) / 40;
        for (int i = 0; i < 5; ++i) {
            Vector3 a = Profile(i, t0), b = Profile(i + 1, t0), c = Profile(i + 1, t1), d = Profile(i, t1);
            CoastFace(stone, a, b, c, d, UV(a), UV(b), UV(c), UV(d));
        }
    }
    // The slats rest on the seat top at 0.411. The outer rows move 0.034 toward -x to follow the
    // bow.
    for (int c = -1; c <= 1; ++c)
        for (int b = -1; b <= 1; ++b)
            timber.Board(-6.18f + 0.105f * static_cast<float>(b) - 0.034f * static_cast<float>(std::abs(c)), 0.43f,
                         z + 1.46f * static_cast<float>(c), 0.098f, 0.038f, 1.444f, 0.008f);
}

void Promenade::AddRescueFloat(PromenadeMesh& post, PromenadeMesh& orange, PromenadeMesh& tape, PromenadeMesh& sign,
                               float z) {
    post.Tube({-8.97f, -0.85f, z}, {-8.97f, 1.29f, z}, 0.044f, 0.039f, 10);
    // The board's front lies at -8.948 and the placard at -8.947; that millimetre keeps the two
    // from flickering through each other.
    post.Board(-8.97f, 1.19f, z, 0.044f, 0.292f, 0.576f, 0.009f);
    // Seen from the promenade (+x) the viewer's right is +z, so the
    // placard's left edge (u = 0) is the -z corner; else it reads mirrored.
    sign.Quad({-8.947f, 1.05f, z + 0.285f}, {-8.947f, 1.05f, z - 0.285f}, {-8.947f, 1.331f, z - 0.285f},
              {-8.947f, 1.331f, z + 0.285f}, {1, 0}, {0, 0}, {0, 1}, {1, 1});
    // This peg carries the ring: above the ring's centre it passes y = 0.784, beside the inner
    // edge at 0.55 + 0.29 - 0.069 = 0.771.
    post.Tube({-8.97f, 0.74f, z}, {-8.84f, 0.8f, z}, 0.02f, 0.018f, 8);

    auto Rim = [z](float theta, float phi) {
        float r = 0.29f + 0.069f * std::cos(phi);
        return Vector3(-8.875f + 0.063f * std::sin(phi), 0.55f + std::cos(theta) * r, z + std::sin(theta) * r);
    };
    // The line touches the ring at each quarter turn, where its radius of 0.355 is just inside the
    // ring's 0.359, and bulges out to 0.401 halfway between.
    auto Rope = [z](float theta) {
        float s2 = std::sin(2 * theta);
        float rho = 0.355f + 0.046f * s2 * s2;
        return Vector3(-8.875f, 0.55f + rho * std::cos(theta), z + rho * std::sin(theta));
    };
    for (int i = 0; i < 32; ++i) {
        float t0 = 2 * Pi * static_cast<float>(i) / 32, t1 = 2 * Pi * static_cast<float>(i + 1) / 32;
        // Four reflective bands, two ring steps each, a quarter turn apart.
        PromenadeMesh& band = i % 8 < 2 ? tape : orange;
        for (int j = 0; j < 8; ++j) {
            float p0 = 2 * Pi * static_cast<float>(j) / 8, p1 = 2 * Pi * static_cast<float>(j + 1) / 8;
            CoastFace(band, Rim(t0, p0), Rim(t1, p0), Rim(t1, p1), Rim(t0, p1), {0, 0}, {1, 0}, {1, 1}, {0, 1});
        }
        tape.Tube(Rope(t0), Rope(t1), 0.008f, 0.008f, 5);
    }
}

}  // namespace vestrel
