/*
 * Builds the grid district of the course: fifteen blocks in five rows of three, each with two
 * building lots, then the road paint and the waterfront. CourseBlocksSteps is a coroutine that
 * collects geometry in local batches shared by all blocks and yields between slices. For each lot
 * it calls BuildCornerLot, which puts up the walls, signs and collider and leaves the roof to
 * BuildDistrictLotRoof. A running seed ties a lot's storeys, year, shop and roof together, so the
 * same data gives the same street. FlushSteps runs after each row, while the local batches become
 * objects near the end.
 */
#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "city/ShopStreet.h"
#include "city/StreetSigns.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "world/MillakBend.h"
#include "world/PromenadeMesh.h"
#include "world/ShopWalk.h"

namespace vestrel {

namespace {

using Street = CoastalStreet::ShopStreet;

constexpr std::array<float, 4> Xs = CoastalStreet::GridStreetXs;
constexpr std::array<float, 6> Zs = CoastalStreet::GwanganCrossingZs;

// The collider goes on t's own object, so one object gathers many boxes, and centre is in that
// object's local space.
void AddBox(Transform* t, Vector3 centre, Vector3 size) {
    auto* box = t->gameObject()->AddComponent<BoxCollider>();
    box->SetCenter(centre);
    box->SetSize(size);
}

void Patch(PromenadeMesh& m, float x0, float x1, float z0, float z1, float y, float repeat) {
    WorldFactories::LevelPatch(m, x0, x1, z0, z1, y, repeat);
}

// The district's ground lies flat on the datum: it would cast its shadows
// on nothing, one shadow draw per cascade each.
void BuildGround(PromenadeMesh& m, Transform* parent, int section) {
    if (GameObject* go = m.Build(parent, section, false, false, false))
        go->GetComponent<MeshRenderer>()->shadowCastingMode = ShadowCastingMode::Off;
}

}  // namespace

// Without a list the storeys cycle through 2 to 5 (seed 7 gives 5). With one, entries are capped
// at 11 and anything under 3, zero and negatives included, becomes 2. The seed must not be
// negative, as it is cast to size_t before the modulo.
int Street::DistrictStoreys(const GwanganGeoData* geo, int seed) {
    if (!geo || geo->districtFloors.empty()) return seed % 4 + 2;
    const auto& floors = geo->districtFloors;
    int storeys = std::min(floors[static_cast<size_t>(seed) % floors.size()], 11);
    return storeys < 3 ? 2 : storeys;
}

// The batches live in the coroutine's frame across the yields, so a job dropped halfway loses
// whatever has not been built yet. The street and its coast must outlive the job, which reaches
// them at every step.
BuildJob Street::CourseBlocksSteps() {
    const Material& surface = *(coast.surface ? coast.surface : elevations);
    auto asphaltMaterial = Asset("Coast/AccessAsphalt", surface);

    // The base asphalt meets the Millak bend at z = -12; one quad across it
    // would only move its southern corners and skew the whole plane.
    PromenadeMesh base(asphaltMaterial);
    Patch(base, -4, 160, Zs[0], MillakBend::Start, -0.012f, 4);
    Patch(base, -4, 160, MillakBend::Start, Zs[5], -0.012f, 4);
    BuildGround(base, street, 0);
    // The 0.2 m thick box has its top at -0.012, level with the asphalt, so what stands on it
    // meets the visible road.
    AddBox(street, {78, -0.112f, 165}, {164, 0.2f, 386});

    PromenadeMesh sidewalks(coast.PromenadeMaterial("District sidewalks", Color::white, 0.3f, "ShopwalkClay"));
    PromenadeMesh kerbs(coast.PromenadeMaterial("District granite kerbs", Color(209 / 255.0f, 204 / 255.0f, 190 / 255.0f, 1),
                                                0.29f, "Granite"));
    PromenadeMesh drains(coast.PromenadeMaterial("Storm drain iron", Color(63 / 255.0f, 69 / 255.0f, 68 / 255.0f, 1), 0.46f));
    auto stainless = coast.PromenadeMaterial("District stainless lamp pole",
                                             Color(182 / 255.0f, 190 / 255.0f, 196 / 255.0f, 1), 0.74f);
    if (stainless->HasProperty("_Metallic")) stainless->SetFloat("_Metallic", 0.72f);
    PromenadeMesh steel(stainless);
    PromenadeMesh led(coast.EmissiveMat("District white LED lamp", Color(246 / 255.0f, 250 / 255.0f, 1, 1),
                                        Color(1.52f, 1.68f, 1.9f, 1), 0.42f));
    PromenadeMesh ochre(coast.RoadPaint(true)), white(coast.RoadPaint(false));

    co_yield NextSlice;
    const GwanganGeoData* geo = &coast.LoadGwanganGeo();
    std::unique_ptr<StreetSigns> signs = coast.CreateGwanganSigns();
    co_yield NextSlice;
    // The lamp loop below advances by this value, so the fallback for 10 m or less also keeps a
    // zero spacing from looping for ever.
    const float spacing = geo->districtLampSpacing > 10 ? geo->districtLampSpacing : 23.6f;

    // Not reset between rows: each block takes two seeds, s and s + 1, so the lots are numbered 0
    // to 29.
    int s = 0;
    for (int r = 1; r <= 5; ++r) {
        for (int c = 1; c <= 3; ++c) {
            // The block is the cell between neighbouring street lines drawn in by 6 m on all
            // sides, which leaves 12 m between facing blocks. It runs from u to v in x and from h
            // to m in z.
            const float u = Xs[c - 1] + 6, v = Xs[c] - 6, h = Zs[r - 1] + 6, m = Zs[r] - 6, mid = (h + m) / 2;
            Patch(sidewalks, u, v, h, m, 0.055f, 2);
            const auto* westTrade = signs->Pool("ns" + std::to_string(c - 1));
            const auto* eastTrade = signs->Pool("ns" + std::to_string(c));
            // The two lots share the block along z, with 2 m of sidewalk round them and a 2 m gap
            // between them at mid.
            BuildCornerLot(geo, u + 2, v - 2, h + 2, mid - 1, s, *signs, westTrade, eastTrade, steel);
            BuildCornerLot(geo, u + 2, v - 2, mid + 1, m - 2, s + 1, *signs, westTrade, eastTrade, steel);

            struct NamePole {
                float x, z;
                int ns, ew;
            };
            // Two poles at opposite corners of the block, each carrying the indices of the two
            // streets that meet there.
            for (NamePole p : {NamePole{u + 0.5f, h + 0.5f, c - 1, r - 1}, NamePole{v - 0.5f, m - 0.5f, c, r}}) {
                steel.Tube({p.x, 0.05f, p.z}, {p.x, 3.3f, p.z}, 0.045f, 0.04f, 6);
                signs->RoadPlates(steel, p.x, p.z, p.ns, r - 1, p.ew, c - 1, 3.05f);
            }

            // The kerbs are shifted inward by half their 0.18 m width, which keeps their outer
            // faces on the block's edge.
            kerbs.Board(u + 0.09f, 0.048f, mid, 0.18f, 0.082f, m - h, 0.012f);
            kerbs.Board(v - 0.09f, 0.048f, mid, 0.18f, 0.082f, m - h, 0.012f);
            kerbs.Board((u + v) / 2, 0.048f, h + 0.09f, v - u, 0.082f, 0.18f, 0.012f);
            kerbs.Board((u + v) / 2, 0.048f, m - 0.09f, v - u, 0.082f, 0.18f, 0.012f);

            co_yield NextSlice;
            s += 2;
            // s has already moved on to the next block here. It is 2, 4 and 6 across the first
            // row, so the drain lies 9.2, 7 and 4.8 m short of m. A row adds 6 to s, so the
            // pattern is the same in each row.
            const float J = m - 4.8f - 2.2f * static_cast<float>(s % 3);
            Patch(drains, v + 0.06f, v + 0.41f, J - 0.38f, J + 0.38f, -0.003f, 1);
            for (int k = 0; k < 9; ++k)
                drains.Board(v + 0.235f, 0.008f, J - 0.32f + 0.08f * static_cast<float>(k), 0.3f, 0.017f, 0.036f, 0.004f);

            // Lamps on the v side trail those on the u side by 0.48 of the spacing, about 11.3 m
            // at 23.6, so the two sides alternate. A lamp that would crowd a sign pole or, on the
            // v side, the drain is left out and not moved, so the rest keep their rhythm.
            for (float L = h + 6; L <= m - 6; L += spacing) {
                if (!signs->NearPole(u + 0.52f, L, 3)) ShopWalk::AddBoulevardLedLamp(steel, led, kerbs, u + 0.52f, L, -1, 5.9f);
                const float N = L + 0.48f * spacing;
                if (N <= m - 6 && std::fabs(N - J) > 2.2f && !signs->NearPole(v - 0.52f, N, 3))
                    ShopWalk::AddBoulevardLedLamp(steel, led, kerbs, v - 0.52f, N, 1, 5.9f);
            }
        }
        co_yield NextSlice;
        // The inner job is stepped by hand and its pauses are passed on, so that a row's flush is
        // spread over slices too.
        for (BuildJob flush = FlushSteps(r, nullptr); flush.Step();) co_yield NextSlice;
        co_yield NextSlice;
    }

    for (int j = 1; j <= 5; ++j)
        for (int i = 1; i <= 3; ++i) {
            // A double line: two 0.11 m stripes with 0.13 m between them, ending 10.8 m before the
            // junctions so that zebras and stop lines stay clear of it.
            for (float o : {-0.12f, 0.12f}) {
                Patch(ochre, Xs[i] + o - 0.055f, Xs[i] + o + 0.055f, Zs[j - 1] + 10.8f, Zs[j] - 10.8f, 0.003f, 2);
                Patch(ochre, Xs[i - 1] + 10.8f, Xs[i] - 10.8f, Zs[j] + o - 0.055f, Zs[j] + o + 0.055f, 0.003f, 2);
            }
            if (j == 5) continue;  // the last crossing has no zebra
            const float x = Xs[i], z = Zs[j];
            // Junctions alternate like a chessboard: an odd i + j puts the zebra on the low-x arm,
            // an even one on the low-z arm. The stop line lies 1 m before the bars and spans one
            // half of the road.
            if ((i + j) % 2) {
                for (int k = -5; k <= 5; ++k)
                    Patch(white, x - 9.2f, x - 6.8f, z + k - 0.24f, z + k + 0.24f, 0.004f, 2);
                Patch(white, x - 10.5f, x - 10.2f, z - 5.5f, z - 0.23f, 0.004f, 2);
            } else {
                for (int k = -5; k <= 5; ++k)
                    Patch(white, x + k - 0.24f, x + k + 0.24f, z - 9.2f, z - 6.8f, 0.004f, 2);
                Patch(white, x + 0.23f, x + 5.5f, z - 10.5f, z - 10.2f, 0.004f, 2);
            }
        }

    co_yield NextSlice;
    // BuildOverhead is handed the steel batch, so it has to run before the furniture loop below
    // builds steel.
    signs->BuildOverhead(steel, true);
    signs->Build(street);
    co_yield NextSlice;
    BuildGround(drains, street, 0);
    const std::array<PromenadeMesh*, 4> furniture{&kerbs, &ochre, &steel, &led};
    for (PromenadeMesh* m : furniture) {
        m->Build(street, 0, false, false, false);
        co_yield NextSlice;
    }

    // The waterfront has meshes of its own: the district's paint and paving
    // above are already built into section 0.
    PromenadeMesh shoreAsphalt(asphaltMaterial);
    PromenadeMesh shorePaving(coast.PromenadeMaterial("Outer waterfront paving",
                                                      Color(179 / 255.0f, 175 / 255.0f, 168 / 255.0f, 1), 0.23f,
                                                      "ShopwalkClay"));
    PromenadeMesh shoreLine(coast.RoadPaint(true));
    // Laid in 2 m strips so that the ground can follow the bend, and so that the bank can be
    // looked up afresh for each strip.
    for (int z0 = -166; z0 <= -30; z0 += 2) {
        const float a = static_cast<float>(z0), b = a + 2;
        Patch(shoreAsphalt, 3.2f, 13.35f, a, b, 0.014f, 2.96f);
        // Where the bank stands east of the kerb there is no walk to lay:
        // the patch would only face down.
        const float bank = MillakBend::Bank(a);
        if (bank < 3.2f) Patch(shorePaving, bank, 3.2f, a, b, 0.009f, 2.5f);
        Patch(shorePaving, 13.35f, 270, a, b, 0.004f, 2.5f);
        // Leaves a 2 m gap in every 18 m of line: the strips that start at -162, -144 and so on to
        // -36 stay unpainted.
        if (z0 % 18 != 0) Patch(shoreLine, 8.17f, 8.35f, a, b, 0.025f, 2);
    }
    // Lies 2 mm below the base asphalt at -0.012, so the base shows where the two overlap.
    Patch(shoreAsphalt, -4, 195, 278, 358, -0.014f, 4);
    co_yield NextSlice;
    BuildGround(shoreAsphalt, street, 1);
    BuildGround(shorePaving, street, 1);
    shoreLine.Build(street, 1, false, false, false);
    co_yield NextSlice;
    BuildGround(sidewalks, street, 0);
    white.Build(street, 0, false, false, false);
    co_yield NextSlice;

    coast.BuildServiceCovers(street, true);
}

// The lot needs x0 < x1 and z0 < z1, since each wall's direction is divided by its length. The
// seed indexes every list by its own size, so lists of different lengths pair up differently as it
// grows. The default year, 1995, is neither aged nor modern, and a listed year of 0 or less is
// treated the same way.
void Street::BuildCornerLot(const GwanganGeoData* geo, float x0, float x1, float z0, float z1, int seed,
                            StreetSigns& signs, const std::vector<std::string>* westTrade,
                            const std::vector<std::string>* eastTrade, PromenadeMesh& brackets) {
    const bool lists = geo != nullptr;
    const int storeys = DistrictStoreys(geo, seed);
    int year = 1995;
    if (lists && !geo->districtYears.empty()) year = geo->districtYears[static_cast<size_t>(seed) % geo->districtYears.size()];
    std::string shopKind;
    if (lists && !geo->districtShops.empty()) shopKind = geo->districtShops[static_cast<size_t>(seed) % geo->districtShops.size()];
    const bool aged = year >= 1 && year <= 1994, modern = year > 2004;
    const float floorHeight = aged ? 3.02f : 3.2f;
    // A 3.75 m ground storey with the rest on top: four aged storeys come to 3.75 + 3 * 3.02 =
    // 12.81 m.
    const float height = 3.75f + floorHeight * static_cast<float>(storeys - 1);

    const Vector3 corners[4] = {{x0, 0, z0}, {x1, 0, z0}, {x1, 0, z1}, {x0, 0, z1}};
    for (int i = 0; i < 4; ++i) {
        Vector3 a = corners[i], b = corners[(i + 1) % 4];
        float length = (b - a).magnitude();
        // The flag after the second seed is set for the x0 wall and for one of the other three:
        // seed 4 gives wall 1, on the x1 side.
        Face(ShopPlane(a, (b - a) / length), length, height, storeys, seed, i == 3 || i == seed % 3, true,
             CornerEdge::Other, 0, 1, seed, aged, modern, shopKind);
    }
    BuildDistrictLotRoof(x0, x1, z0, z1, height, storeys, seed);

    if (storeys > 1) {
        // The blades hang just over halfway up the second storey. An even seed puts them near z1
        // and an odd one near z0, which in a course block is the end facing the other lot, away
        // from the street corners.
        const float y = floorHeight * 0.55f + 3.75f, z = seed % 2 ? z0 + 1 : z1 - 1;
        if (const std::string* key = StreetSigns::Pick(westTrade, 7 * seed - 1)) signs.Blade(brackets, *key, x0, -1, y, z);
        if (const std::string* key = StreetSigns::Pick(eastTrade, 7 * seed + 1)) signs.Blade(brackets, *key, x1, 1, y, z);
    }
    AddBox(street, {(x0 + x1) / 2, height / 2, (z0 + z1) / 2}, {x1 - x0, height, z1 - z0});
}

void Street::BuildDistrictLotRoof(float x0, float x1, float z0, float z1, float height, int floors, int seed) {
    const float cx = (x0 + x1) / 2, cz = (z0 + z1) / 2;
    (seed % 3 == 0 ? flatRoofs : feltRoofs).Box(cx, height, cz, x1 - x0 + 0.18f, 0.14f, z1 - z0 + 0.18f, Rect(0, 0, 3, 4));
    const float y = height + 0.06f;
    Vector3 p0, p1, p2, p3;
    // The corners are numbered so that p0 to p1 runs along the longer side, x when the lot is
    // square. Both numberings go round the same way, so the roof faces do not flip.
    if (x1 - x0 >= z1 - z0) {
        p0 = {x0, y, z0}, p1 = {x1, y, z0}, p2 = {x1, y, z1}, p3 = {x0, y, z1};
    } else {
        p0 = {x1, y, z0}, p1 = {x1, y, z1}, p2 = {x0, y, z1}, p3 = {x0, y, z0};
    }
    const bool even = seed % 2 == 0;
    const float s3 = static_cast<float>(seed % 3);
    // Lots under five floors get a pitched roof for four of the six seed remainders. Remainders 2
    // and 5, like any taller lot, fall through to the parapet and core crown below: seed 8 with
    // three floors ends up there.
    if (floors < 5) switch (seed % 6) {
            case 0: AddHippedQuadRoof(p0, p1, p2, p3, 1.55f + 0.25f * s3, Paint(even ? 13 : 12), seed); return;
            case 1: AddGableQuadRoof(p0, p1, p2, p3, 1.75f + 0.26f * s3, Paint(even ? 2 : 13), Paint(9), seed); return;
            case 3:
                AddShedQuadRoof(p0, p1, p2, p3, 1.55f + 0.3f * static_cast<float>(seed % 2), Paint(15), Paint(14), seed);
                return;
            case 4: AddMansardQuadRoof(p0, p1, p2, p3, 1.32f, Paint(even ? 6 : 13), seed); return;
            default: break;
        }
    constexpr int CapTiles[4] = {1, 5, 6, 14};
    AddRectParapet(x0, x1, z0, z1, height + 0.07f, seed % 6 == 2, seed);
    // The crown takes 0.42 of the shorter side, up to 4.8 m: a 10 m side gives 4.2, while a 12 m
    // side would give 5.04 and is capped.
    BuildCoreCrown({cx, height + 0.06f, cz}, std::min(0.42f * std::min(x1 - x0, z1 - z0), 4.8f), floors, seed,
                   Paint(CapTiles[seed % 4]), 32, false);
}

}  // namespace vestrel
