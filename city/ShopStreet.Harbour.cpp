/*
 * Raises the walls of harbour buildings edge by edge and gives certain landmark ways their own
 * upper elevation. HarbourBuilding settles the floor count and height, draws the ground storey bay
 * by bay, then either stacks ordinary upper panels or hands the whole edge to HarbourElevation.
 * Both add to shared member batches, and the landmark window panels go to harbourSkins, which
 * FinishHarbourElevations gives a material and a parent. That last call therefore belongs after
 * the buildings have added their panels.
 */
#include <algorithm>
#include <cmath>

#include "city/ShopStreet.h"
#include "engine/core/Transform.h"
#include "engine/render/Material.h"
#include "engine/render/Shader.h"
#include "engine/render/Texture2D.h"

namespace vestrel {

namespace {

using Street = CoastalStreet::ShopStreet;

struct Landmark {
    int m;  // storeys from the base up to the first upper wall
    // Module is the target bay width, setback the depth of the upper wall behind the podium plane,
    // and pier the widest an end pier may get.
    float module, setback, pier;
    // Picks a cell in HarbourModule's grid of four columns and two rows, so it must stay within 0
    // to 7.
    int style;
};

Landmark LandmarkOf(int way, float length) {
    const bool wide = length > 19.5f;
    switch (way) {
        case Street::Terradium: return {3, wide ? 8.1f : 6.4f, 0.6f, 0.32f, wide ? 0 : 1};
        case Street::Pharos: return {4, 7.8f, 0.72f, 0.48f, wide ? 2 : 3};
        case Street::Hamilton: return {2, 7.2f, 0.47f, 0.32f, 6};
        case Street::Apartments: return {1, 8.4f, 0.25f, 0.32f, 4};
        case Street::FishMarket: return {1, 8.4f, 0.25f, 0.32f, 5};
        default: return {1, 8.4f, 0.25f, 0.32f, 6};
    }
}

}  // namespace

// Styles 0 to 3 lie in the upper row and 4 to 7 in the lower. A cell is three storeys tall, so
// count may be 1 to 3 and crops from the bottom: style 6 with count 2 starts at (0.502, 0.004) and
// is 0.328 high.
Rect Street::HarbourModule(int style, int count) {
    return {static_cast<float>(style % 4) * 0.25f + 0.002f, static_cast<float>(1 - style / 4) * 0.5f + 0.004f, 0.246f,
            static_cast<float>(count) * 0.492f / 3};
}

bool Street::HarbourElevation(const ShopPlane& p, float length, float baseY, float height, int floors, int way) {
    const Landmark L = LandmarkOf(way, length);
    const int m = L.m;
    const float E = L.setback;
    // One storey would divide by nothing, and fewer storeys than the podium
    // would lift the podium's top above the roof.
    floors = std::max(floors, std::max(2, m));
    // The ground storey lies below baseY, so floors - 1 storeys share the rest. With baseY 3.45,
    // height 34.45 and 11 floors a storey is 3.1, and m = 4 puts the podium top F at 12.75.
    const float storey = (height - baseY) / static_cast<float>(floors - 1);
    const float F = baseY + storey * static_cast<float>(m - 1);
    const int count = Count(length / L.module);
    const float bay = length / static_cast<float>(count);
    const float fc = static_cast<float>(count);

    if (way == Terradium || way == Pharos || way == Hamilton) {
        // Terradium and Hamilton take the left half of the last lower cell, Pharos the whole
        // second one. The texture height follows m - 1 storeys, so Pharos uses all three and
        // Hamilton one.
        const float c = way == Pharos ? 1 : 3, w = way == Pharos ? 0.246f : 0.12054f;
        const Rect podium(c / 4 + 0.002f, 0.004f, w, static_cast<float>(m - 1) * 0.492f / 3);
        for (int j = 0; j < count; ++j)
            harbourSkins.Panel(p, bay * static_cast<float>(j), baseY, bay * static_cast<float>(j + 1), F, 0, podium);
        p.Fitting(trim, length / 2, F - 0.09f, -0.11f, length, 0.18f, 0.32f, Paint(5));
    }
    // The ledge at F and the soffit at the roof close the gap between the outer plane and the
    // recessed wall. Their corners run in opposite orders because they face opposite ways.
    trim.Quad(p.At(0, F, 0), p.At(length, F, 0), p.At(length, F, E), p.At(0, F, E), Paint(5));
    trim.Quad(p.At(0, height, E), p.At(length, height, E), p.At(length, height, 0), p.At(0, height, 0), Paint(1));
    // Too short for piers and a recess: one flat wall fills the edge.
    if (length < 1.3f) {
        trim.Panel(p, 0, F, length, height, 0, Paint(0));
        return true;
    }

    // Capping the pier at 16% of the edge leaves at least 68% for windows. The cap takes over
    // below a length of 2, where 0.16 * length drops under 0.32.
    const float pw = std::min(L.pier, 0.16f * length);
    trim.Panel(p, 0, F, pw, height, 0, Paint(0));
    trim.Panel(p, length - pw, F, length, height, 0, Paint(0));
    trim.Quad(p.At(pw, F, 0), p.At(pw, F, E), p.At(pw, height, E), p.At(pw, height, 0), Paint(5));
    trim.Quad(p.At(length - pw, F, E), p.At(length - pw, F, 0), p.At(length - pw, height, 0),
              p.At(length - pw, height, E), Paint(5));

    const float inner = length - 2 * pw;
    // Courses of up to three storeys match the height of a texture cell, and the last takes the
    // remainder. With m = 1 and 9 floors they are 3, 3 and 2 storeys, ending exactly at height.
    for (int off = m; off < floors; off += 3) {
        const int k = std::min(floors - off, 3);
        const float y0 = F + storey * static_cast<float>(off - m), y1 = y0 + storey * static_cast<float>(k);
        // Hamilton walls with In.x above -0.42 use the right half of the same lower cell whose
        // left half holds the podium texture.
        const Rect cell = way == Hamilton && p.In.x > -0.42f
                              ? Rect(0.87992f, 0.004f, 0.11562f, static_cast<float>(k) * 0.492f / 3)
                              : HarbourModule(L.style, k);
        for (int j = 0; j < count; ++j)
            harbourSkins.Panel(p, pw + inner * static_cast<float>(j) / fc, y0, pw + inner * static_cast<float>(j + 1) / fc,
                               y1, E, cell);
    }
    // Upright fins stand at the inner bay joints only. The 19.5 limit is the one LandmarkOf uses
    // to choose the wide Terradium style, so the two must change together.
    if (way == Terradium && length > 19.5f && count >= 2)
        for (int i = 1; i < count; ++i)
            p.Fitting(trim, bay * static_cast<float>(i), (F + height) / 2, 0.64f * E, 0.23f, height - F, 0.66f * E,
                      Paint(5));
    if (way == FishMarket || way == Pharos) {
        // Bands sit on storey lines, four storeys apart. With m = 1 and 9 floors, off is 3 and 7,
        // which is 2 and 6 storeys above baseY.
        for (int off = m + 2; off < floors; off += 4)
            p.Fitting(trim, length / 2, baseY + storey * static_cast<float>(off - 1), E - 0.12f, length, 0.19f, 0.3f,
                      Paint(0));
        if (way == Pharos) {
            p.Fitting(trim, length / 2, height - 0.58f, E - 0.09f, length, 0.11f, 0.2f, Paint(15));
            p.Fitting(trim, length / 2, height - 1, E - 0.07f, length, 0.09f, 0.16f, Paint(5));
        }
    }
    p.Fitting(roofs, length / 2, height + 0.065f, 0, length, 0.13f, 0.25f, Paint(1));
    return true;
}

void Street::HarbourBuilding(const Building& b) {
    const bool landmark = HasHarbourElevation(b.way);
    // Derived from the way alone, so a building keeps the same variations on each run.
    const int seed = b.way % 997;
    GwanganBuildingGeo geo;
    const bool hasGeo = coast.TryGetBuildingGeo(b.way, geo);

    int floors = b.levels;
    if (floors < 1) {
        // Surveyed values are used only for buildings that are not landmarks; a landmark without
        // levels falls to the defaults of 2 floors for a house or 3 to 5 otherwise.
        if (!landmark && hasGeo && geo.floors >= 1)
            floors = std::clamp(geo.floors, 2, 22);
        else
            floors = b.kind == "house" ? 2 : seed % 3 + 3;
    }
    float height = b.height;
    // Written as a negation so that NaN is replaced along with zero and negative heights. Without
    // survey data, 3 floors give 2 * 3.1 + 3.65 = 9.85.
    if (!(height > 0)) {
        if (!landmark && hasGeo && geo.height > 3.5f)
            height = std::clamp(geo.height, 4.0f, 88.0f);
        else
            height = static_cast<float>(floors - 1) * 3.1f + 3.65f;
    }

    // Storeys above the ground storey, held to at least 1 because it is a divisor below.
    const float h = static_cast<float>(std::max(floors, 2) - 1);
    const int n = static_cast<int>(b.points.size() / 2);
    for (int i = 0; i < n; ++i) {
        Vector3 a = PointAt(b.points, i, 0), e = PointAt(b.points, (i + 1) % n, 0);
        Vector3 edge = e - a;
        // Skips edges shorter than about 0.14, including the zero-length one left when an outline
        // repeats its first point, before the division by L.
        if (edge.sqrMagnitude() < 0.02f) continue;
        const float L = edge.magnitude();
        const ShopPlane P(a, edge / L);
        // The sign flips at x = 8.35, so buildings on the two sides of that line take opposite
        // walls as their street front.
        const float facing = b.core[0] < 8.35f ? -P.In.x : P.In.x;
        const bool street = facing > 0.42f;
        // At the cap of six bays a long wall gets wider bays instead of more: 60 long means 10
        // each.
        const int count = std::clamp(Count(L / (street ? 6.1f : 9.6f)), 1, 6);
        const float N = L / static_cast<float>(count);
        // The offset of 2 gives street and side walls of one building different cells: seed 500
        // yields 7 and 1.
        const int s = street ? (seed / 9) % 8 : (seed / 9 + 2) % 8;
        for (int j = 0; j < count; ++j) {
            const ShopPlane bay = P.Offset(N * static_cast<float>(j), 0);
            if (street) {
                walls.Panel(bay, 0.16f, 0, N - 0.16f, 3.08f, 0.28f, AtlasBay((j + seed) % 4));
                bay.Fitting(trim, 0.12f, 1.62f, 0, 0.24f, 3.24f, 0.32f, Paint((i + seed) % 4 == 2 ? 6 : 0));
                bay.Fitting(trim, N / 2, 3.25f, -0.12f, N, 0.32f, 0.6f, Paint((i + seed) % 4 == 0 ? 5 : 1));
            } else {
                lanes.Panel(bay, 0, 0, N, 3.45f, 0, AlleyTile((i + j + seed) % 4));
            }
            // Landmarks get only the ground storey per bay; their upper walls are drawn once per
            // edge after this loop.
            if (landmark) continue;
            if (floors >= 8 && street) {
                bay.Fitting(trim, 0.14f, 0.52f * height, -0.1f, 0.24f, 0.88f * height, 0.32f, Paint(0));
                for (int off = 4; off < floors; off += 4)
                    bay.Fitting(trim, N / 2, 3.45f + (height - 3.45f) * static_cast<float>(off - 1) / h, -0.16f, N,
                                0.24f, 0.61f, Paint(5));
            }
            // Courses of three storeys as in HarbourElevation: 8 floors give 3, 3 and 1, ending at
            // height. A single floor gets no upper wall.
            for (int off = 0; off + 1 < floors; off += 3) {
                const int k = std::min(floors - 1 - off, 3);
                const Rect cell(static_cast<float>(s % 4) * 0.25f + 0.003f, static_cast<float>(1 - s / 4) * 0.5f + 0.006f,
                                0.244f, static_cast<float>(k) * 0.483f / 3);
                upper.Panel(bay, 0, 3.45f + (height - 3.45f) * static_cast<float>(off) / h, N,
                            3.45f + (height - 3.45f) * static_cast<float>(off + k) / h, 0, cell);
            }
        }
        // The base of 3.45 is where the lane panels end, so the elevation must start at the same
        // height.
        if (landmark)
            HarbourElevation(P, L, 3.45f, height, floors, b.way);
        else
            P.Fitting(trim, L / 2, height + 0.065f, 0, L, 0.13f, 0.25f, Paint(1));
    }
    BuildParcelRoof(b, height, floors, seed, false, 65, true);
}

void Street::FinishHarbourElevations() {
    std::shared_ptr<Material> bays;
    // Without this shader the window bays fall back to a plain material made from the coast
    // surface, or from elevations when that is unset.
    if (Shader* twilight = Shader::Find("Coast/GwanganTowerTwilight")) {
        bays = std::make_shared<Material>(twilight);
        bays->name = "MillakWindowBays";
        if (auto tex = Texture2D::Load("Coast/MillakWindowBays")) bays->SetTexture("_BaseMap", tex);
        bays->SetColor("_BaseColor", Color::white);
        bays->SetFloat("_Smoothness", 0.34f);
        bays->SetFloat("_TwilightLights", 0.68f);
        SetCoastalSky(*bays);
    } else {
        bays = MakeMaterial(*(coast.surface ? coast.surface : elevations), "MillakWindowBays", 0.23f);
    }
    harbourSkins.Finish(coast.outerBlocks ? coast.outerBlocks : street, "Millak upper walls", bays, true, false);
}

}  // namespace vestrel
