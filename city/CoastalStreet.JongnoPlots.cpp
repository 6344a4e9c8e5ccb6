/*
 * Turns one building plot into a hanok house or a shop tower. BuildHanokLot and
 * BuildJongnoTowerLot add boxes to PromenadeMesh lists handed in by the caller, and photographs to
 * a shared ShopMesh through ShopBand, TiledRoof and PhotoBay. PhotoUv finds each photograph in one
 * atlas, whose material JongnoPhotoMaterial makes once and keeps. The seed picks the variants by
 * remainders, so neighbouring seeds look different without random numbers. Both lots end in
 * BuildJongnoWalls, which adds a plain warped box for collision.
 */
#include <algorithm>
#include <cmath>

#include "city/JongnoGeoData.h"
#include "city/JongnoPhoto.h"
#include "city/JongnoPlan.h"
#include "city/StreetSigns.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/MeshCollider.h"
#include "engine/render/Material.h"
#include "engine/render/Shader.h"
#include "engine/render/Texture2D.h"
#include "rules/JongnoAlignment.h"
#include "world/PromenadeMesh.h"
#include "world/ShopMesh.h"

namespace vestrel {

namespace {

using Photo = CoastalStreet::Photo;

// In units of 1/4096 a cell is 1024 wide, and 17 + 990 + 17 = 1024. The margin on both sides keeps
// texture filtering from mixing in the neighbouring photograph.
constexpr float CellInset = 17.0f / 4096;
constexpr float CellSpan = 990.0f / 4096;

// Counts taken from lengths are rounded half to even in single precision and
// are never below one.
int Count(float length, float target) { return std::max(1, static_cast<int>(std::nearbyint(length / target))); }

Rect Whole(Photo p) { return CoastalStreet::PhotoUv(p, 0, 1); }

}  // namespace

// Cells are numbered four to a row from the top left, while v grows upward, hence 0.75 minus the
// row. Photo number 5 is column 1, row 1: x is 0.25 and y is 0.5, each plus the inset. bottom and
// top cut a horizontal slice, as fractions of the photograph.
Rect CoastalStreet::PhotoUv(Photo photo, float bottom, float top) {
    int p = static_cast<int>(photo);
    float x = static_cast<float>(p % 4) * 0.25f + CellInset;
    float y = 0.75f - static_cast<float>(p / 4) * 0.25f + CellInset + bottom * CellSpan;
    return Rect(x, y, CellSpan, (top - bottom) * CellSpan);
}

// The face looks towards (u.z, 0, -u.x), where u is the direction from a to b, so callers turn a
// bay round by swapping a and b.
void CoastalStreet::PhotoBay(ShopMesh& mesh, Photo tile, Vector3 a, Vector3 b, float height) {
    Vector3 up(0, height, 0);
    mesh.SurfaceQuad(a, b, b + up, a + up, Whole(tile));
}

// Wraps the four sides of a box in photographs and gives each bay a shallow frame. x0 < x1 and z0
// < z1 are required, or the frames would grow inward. seed must not be negative, because its
// remainder is used as the number of an atlas cell.
void CoastalStreet::ShopBand(ShopMesh& mesh, float x0, float x1, float z0, float z1, float y, float height, int seed,
                             bool hanok, bool upper) {
    const Vector3 corners[4] = {{x0, y, z0}, {x1, y, z0}, {x1, y, z1}, {x0, y, z1}};
    // The wanted bay width; Count fits a whole number of equal bays to each side. A side of 10
    // gives 3 bays at 3.7 and 2 at 5.3.
    const float target = hanok ? 3.7f : 5.3f;
    const Photo upperCell = seed % 3 == 0 ? Photo::GreenGlass : (seed % 3 == 1 ? Photo::Office : Photo::NightOffice);
    const Vector3 up(0, height, 0);
    int running = seed;
    for (int s = 0; s < 4; ++s, ++running) {
        Vector3 start = corners[s], e = corners[(s + 1) % 4] - start;
        float length = e.magnitude();
        Vector3 u = length > 1e-5f ? e / length : Vector3();
        Vector3 n(u.z, 0, -u.x);
        int count = Count(length, target);
        for (int i = 0; i < count; ++i) {
            Vector3 p0 = start + e * (static_cast<float>(i) / static_cast<float>(count));
            Vector3 p1 = p0 + e / static_cast<float>(count);
            // running grows by one per side, so the pattern shifts at each corner. With seed 7, a
            // street-level shop that is not hanok starts its first side with C = 2, 3, 4:
            // TimberShop, Retail, Brick. The second side starts at 3.
            int C = (running + i) % 5;
            Photo cell;
            if (hanok)
                cell = C == 4 ? Photo::TimberShop : static_cast<Photo>(C);
            else if (upper)
                cell = upperCell;
            else
                cell = C == 2 ? Photo::TimberShop : (C == 4 ? Photo::Brick : Photo::Retail);
            PhotoBay(mesh, cell, p0, p1, height);
            float D = upper ? 0.055f : (C == 1 ? 0.24f : 0.13f);
            // The photograph stays in the wall plane and three strips stand out from it by D: two
            // jambs facing into the bay and a head facing down. Bays with C = 1 below the upper
            // floors get the deepest frame.
            Vector3 out = n * D;
            mesh.SurfaceQuad(p0 + out, p0, p0 + up, p0 + out + up, Whole(Photo::Brick));
            mesh.SurfaceQuad(p1, p1 + out, p1 + out + up, p1 + up, Whole(Photo::Brick));
            mesh.SurfaceQuad(p0 + up, p1 + up, p1 + out + up, p0 + out + up, Whole(Photo::TimberShop));
        }
    }
}

void CoastalStreet::TiledRoof(ShopMesh& mesh, Vector3 c, float width, float depth, float rise, bool brackets) {
    const bool longX = !(width < depth);
    const float L = std::max(width, depth), S = std::min(width, depth), R = rise;
    // u runs along a side and v from eaves to ridge. The half length shrinks by 0.39 of the short
    // side, but not below 0.19 of the long one, and the half depth shrinks to 0.09. For 27 by 10.3
    // the half length falls from 13.5 to 9.48. The end of one side and the start of the next give
    // the same point, so the hips close.
    auto point = [&](int side, float u, float v) {
        float t = 2 * u - 1, vc = std::clamp(v, 0.0f, 1.0f);
        float a = L / 2 + vc * (std::max(L / 2 - 0.39f * S, 0.19f * L) - L / 2);
        float b = S / 2 + vc * (0.09f - S / 2);
        float along = 0, across = 0;
        switch (side) {
            case 0: along = t * a, across = -b; break;
            case 1: along = a, across = t * b; break;
            case 2: along = -t * a, across = b; break;
            default: along = -a, across = -t * b; break;
        }
        // The exponent makes the slope flat at the eaves and steeper towards the ridge. The cubic
        // term lifts the corners, leaves the middle of a side alone and fades out at the ridge.
        // With R = 2.05 the lift is 0.85, since 0.42 * 2.05 = 0.861 goes over the limit.
        float height = c.y + R * std::pow(v, 1.55f) + (1 - v) * std::fabs(t * t * t) * std::min(0.42f * R, 0.85f);
        // A quarter turn, not a swap of x and z: a swap would mirror the roof and turn its faces
        // inward.
        return longX ? Vector3(c.x + along, height, c.z + across) : Vector3(c.x - across, height, c.z + along);
    };
    const float f = brackets ? 0.6f : 0.22f;
    const Rect fascia = Whole(brackets ? Photo::Brackets : Photo::Giwa);
    for (int side = 0; side < 4; ++side) {
        int n = static_cast<int>(std::ceil((side % 2 == 1 ? S : L) / 1.9f));
        if (n < 5) n = 4;
        for (int i = 0; i < n; ++i) {
            float ua = static_cast<float>(i) / static_cast<float>(n), ub = static_cast<float>(i + 1) / static_cast<float>(n);
            for (int j = 0; j < 4; ++j) {
                float va = static_cast<float>(j) / 4, vb = static_cast<float>(j + 1) / 4;
                mesh.SurfaceQuad(point(side, ua, va), point(side, ub, va), point(side, ub, vb), point(side, ua, vb),
                                 PhotoUv(Photo::Giwa, va, vb));
            }
            Vector3 drop(0, f, 0);
            Vector3 ea = point(side, ua, 0), eb = point(side, ub, 0);
            mesh.SurfaceQuad(ea - drop, eb - drop, eb, ea, fascia);
        }
    }
    // Closes the strip, 0.18 wide, left open at v = 1. Side 2 runs against side 0, so these four
    // points go round it in order.
    mesh.SurfaceQuad(point(0, 0, 1), point(0, 1, 1), point(2, 0, 1), point(2, 1, 1), Whole(Photo::Giwa));
}

std::shared_ptr<Material> CoastalStreet::JongnoPhotoMaterial() {
    // Made once and then shared. Without the special shader a copy of the common surface material
    // is used, so the settings below do not touch the original.
    if (jongnoPhotoMaterial) return jongnoPhotoMaterial;
    std::shared_ptr<Material> m;
    if (Shader* shader = Shader::Find("Jongno/JongnoPhotoNight")) {
        m = std::make_shared<Material>(shader);
        m->name = "Jongno street photographs";
    } else {
        m = std::make_shared<Material>(*surface, "Jongno street photographs");
    }
    m->SetTexture("_BaseMap", Texture2D::Load("Jongno/Architecture"));
    m->SetColor("_BaseColor", Color::white);
    m->SetFloat("_Smoothness", 0.38f);
    m->SetTexture("_EmissionMap", Texture2D::Load("Jongno/WindowLight"));
    m->SetColor("_EmissionColor", Color(1.38f, 1.28f, 1.2f, 1));
    m->EnableKeyword("_EMISSION");
    jongnoPhotoMaterial = m;
    return m;
}

void CoastalStreet::BuildHanokLot(Transform* parent, ShopMesh& photos, PromenadeMesh& giwa, PromenadeMesh& cedar,
                                  PromenadeMesh& stone, PromenadeMesh& hanjiGlow, PromenadeMesh& lantern,
                                  StreetSigns& signs, float x0, float x1, float z0, float z1, int seed) {
    const float cx = (x0 + x1) / 2, cz = (z0 + z1) / 2, w = x1 - x0, d = z1 - z0;
    stone.Board(cx, 0.55f, cz, w, 1.1f, d, 0.02f);
    const float e = 3.55f + 0.45f * static_cast<float>(seed % 2);
    cedar.Board(cx, 1.1f + (e - 1.1f) / 2, cz, w - 0.2f, e - 1.1f, d - 0.2f, 0.02f);
    // The band lies 0.012 outside the plot while the cedar body is drawn in by 0.1 on each side,
    // so the photographs cover the timber without sharing its plane.
    ShopBand(photos, x0 - 0.012f, x1 + 0.012f, z0 - 0.012f, z1 + 0.012f, 0.24f, e - 0.35f, seed, true, false);
    for (float z = z0 + 1.1f; z <= z1 - 1; z += 2.6f) {
        cedar.Board(x0 + 0.02f, 2.25f, z, 0.16f, 2.35f, 0.16f, 0.01f);
        cedar.Board(x1 - 0.02f, 2.25f, z, 0.16f, 2.35f, 0.16f, 0.01f);
    }
    cedar.Board(x0 + 0.02f, 2.25f, cz, 0.12f, 0.09f, d - 1.4f, 0.01f);
    cedar.Board(x1 - 0.02f, 2.25f, cz, 0.12f, 0.09f, d - 1.4f, 0.01f);
    for (float wx : {x0 - 0.22f, x1 + 0.22f}) {
        stone.Board(wx, 0.62f, cz, 0.26f, 1.12f, 0.65f * d, 0.02f);
        giwa.Board(wx, 1.24f, cz, 0.4f, 0.14f, 0.67f * d, 0.02f);
    }
    const int g = seed % 3;
    const float o = 0.68f + 0.09f * static_cast<float>(g);
    cedar.Board(cx, e - 0.02f, cz, w + 1.45f * o, 0.14f, d + 1.45f * o, 0.02f);
    const float r = 1.68f + 0.28f * static_cast<float>(g);
    TiledRoof(photos, {cx, e + 0.17f, cz}, w + 2 * o, d + 2 * o, r, false);

    const float l = e + 0.17f + r + 0.12f, q = std::max(0.54f * std::max(w, d), 2.2f);
    // Must agree with the choice of the long axis in TiledRoof, or the ridge boards would lie
    // across the roof. It does, because the same overhang is added to both sides, and a square
    // counts as long in x in both places.
    const bool alongZ = w < d;
    auto ridgeBoard = [&](PromenadeMesh& m, float along, float y, float across, float height, float length,
                          float bevel) {
        float x = alongZ ? cx : cx + along, z = alongZ ? cz + along : cz;
        if (alongZ)
            m.Board(x, y, z, across, height, length, bevel);
        else
            m.Board(x, y, z, length, height, across, bevel);
    };
    ridgeBoard(giwa, 0, l, 0.26f, 0.24f, q, 0.03f);
    ridgeBoard(stone, 0, l - 0.08f, 0.22f, 0.08f, q - 0.16f, 0.01f);
    for (float s : {-1.0f, 1.0f}) ridgeBoard(giwa, s * (q / 2 - 0.1f), l + 0.18f, 0.32f, 0.34f, 0.28f, 0.03f);

    // The raised second roof needs room, so a small plot with g = 0 goes without it and gets no
    // stone stack either. g = 2 has neither.
    if (d > 5.5f && w > 5.5f && g == 0) {
        float y2 = e + 0.72f * r;
        cedar.Board(cx, y2 + 0.42f, cz, 0.44f * w, 0.84f, 0.44f * d, 0.02f);
        hanjiGlow.Board(cx, y2 + 0.44f, cz, 0.44f * w + 0.04f, 0.52f, 0.44f * d + 0.04f, 0.01f);
        TiledRoof(photos, {cx, y2 + 0.86f, cz}, 0.44f * w + 0.95f, 0.44f * d + 0.95f, 0.95f, false);
    } else if (g == 1) {
        float x = seed % 2 == 1 ? cx - 0.24f * w : cx + 0.24f * w, z = cz - 0.22f * d, y2 = e + 0.62f * r;
        stone.Board(x, y2, z, 0.62f, 1.55f, 0.62f, 0.02f);
        giwa.Board(x, y2 + 0.84f, z, 0.84f, 0.14f, 0.84f, 0.02f);
    }
    for (float z = z0 + 3.2f; z <= z1 - 3.2f; z += 5.4f) {
        lantern.Board(x0 - 0.54f, 2.98f, z, 0.32f, 0.46f, 0.32f, 0.04f);
        lantern.Board(x1 + 0.54f, 2.98f, z, 0.32f, 0.46f, 0.32f, 0.04f);
    }
    for (int i : {-1, 1}) {
        float x = i < 0 ? x0 - 0.05f : x1 + 0.05f, fi = static_cast<float>(i);
        const std::string* key = StreetSigns::Pick(signs.Hanok, 2 * seed + (i < 0 ? 0 : 1));
        float z = cz + fi * std::min(0.18f * d, 1.3f);
        cedar.Board(x - 0.015f * fi, 2.05f, z, 0.04f, 1.24f, 0.46f, 0.01f);
        signs.Face(key, {x + 0.01f * fi, 2.05f, z}, {fi, 0, 0}, 0.4f, 1.2545455f);
    }
    BuildJongnoWalls(parent, {cx, (e + 1.5f) / 2, cz}, {w, e + 1.5f, d});
}

// neonBlade and frontPool may be null, which leaves out the parts made from them. The body is one
// box up to H, and the rest is fixed to its faces or its top.
void CoastalStreet::BuildJongnoTowerLot(Transform* parent, const JongnoGeoData& geo, ShopMesh& photos,
                                        PromenadeMesh& modernBody, PromenadeMesh& agedBody, PromenadeMesh& steel,
                                        PromenadeMesh& glass, PromenadeMesh& giwa, PromenadeMesh& hanjiGlow,
                                        PromenadeMesh& jewelleryGlow, PromenadeMesh& beaconRed,
                                        PromenadeMesh* neonBlade, float x0, float x1, float z0, float z1, int seed,
                                        StreetSigns& signs, const std::vector<std::string>* leftPool,
                                        const std::vector<std::string>* rightPool,
                                        const std::vector<std::string>* frontPool, int frontSide) {
    const float cx = (x0 + x1) / 2, cz = (z0 + z1) / 2, w = x1 - x0, d = z1 - z0;
    const int n = JongnoPlan::TowerStoreys(geo, seed);
    const bool aged = JongnoPlan::TowerAged(geo, seed);
    std::string kind = geo.jongnoShops.empty() ? std::string("retail") : JongnoPlan::AtSeed(geo.jongnoShops, seed);
    bool jewellery = kind == "jewellery", warm = kind == "korean" || kind == "bar" || kind == "cafe";

    PromenadeMesh& body = aged ? agedBody : modernBody;
    const float f = JongnoPlan::StoreyHeight(aged), H = JongnoPlan::TowerHeight(n, aged);
    body.Board(cx, H / 2, cz, w, H, d, 0.04f);
    steel.Board(cx, H + 0.22f, cz, w + 0.24f, 0.42f, d + 0.24f, 0.03f);
    if (aged) {
        for (int side : {-1, 1}) {
            float px = side < 0 ? x0 - 0.1f : x1 + 0.1f;
            steel.Tube({px, 0.4f, cz - 0.34f * d}, {px, H - 0.6f, cz - 0.34f * d}, 0.06f, 0.055f, 5);
            if (n > 1)
                for (int j = 1; j < std::min(n, 5); j += 2)
                    steel.Board(px + 0.18f * static_cast<float>(side), 4.2f + f * static_cast<float>(j - 1),
                                cz + 0.26f * d, 0.38f, 0.52f, 0.78f, 0.02f);
        }
    }

    // The order matters, because seed % 5 is cast straight to it. Seed 7 gives Mast on a modern
    // tower; an aged one tests seed % 3 and gets Pavilion.
    enum class Top { GlassBox, Pavilion, Mast, Tank, Frame } top;
    if (aged)
        top = seed % 3 != 0 ? Top::Pavilion : Top::Frame;
    else
        top = static_cast<Top>(seed % 5);
    switch (top) {
        case Top::GlassBox:
            // The steel slab on the roof ends at H + 0.43, and the glass starts at H + 0.42 so
            // that no gap shows. It ends at H + 3.07, exactly where its lid begins.
            glass.Board(cx, H + 1.745f, cz, 0.72f * w, 2.65f, 0.68f * d, 0.03f);
            steel.Board(cx, H + 3.21f, cz, 0.72f * w + 0.36f, 0.28f, 0.68f * d + 0.36f, 0.03f);
            if (neonBlade) {
                float hx = 0.36f * w + 0.08f, hz = 0.34f * d + 0.08f;
                neonBlade->Board(cx, H + 0.46f, cz - hz, 0.72f * w + 0.12f, 0.12f, 0.1f, 0.01f);
                neonBlade->Board(cx, H + 0.46f, cz + hz, 0.72f * w + 0.12f, 0.12f, 0.1f, 0.01f);
                neonBlade->Board(cx - hx, H + 0.46f, cz, 0.1f, 0.12f, 0.68f * d + 0.12f, 0.01f);
                neonBlade->Board(cx + hx, H + 0.46f, cz, 0.1f, 0.12f, 0.68f * d + 0.12f, 0.01f);
            }
            break;
        case Top::Pavilion: {
            float pw = 0.68f * w, pd = 0.64f * d;
            body.Board(cx, H + 1.15f, cz, pw, 1.65f, pd, 0.03f);
            hanjiGlow.Board(cx, H + 1.18f, cz, pw + 0.06f, 1.05f, pd + 0.06f, 0.02f);
            TiledRoof(photos, {cx, H + 2.02f, cz}, pw + 1.55f, pd + 1.55f, 1.85f, false);
            giwa.Board(cx, H + 3.96f, cz, 0.25f * std::min(pw, pd), 0.22f, 0.45f * std::max(pw, pd), 0.03f);
            break;
        }
        case Top::Mast:
            modernBody.Board(cx, H + 1.25f, cz, 0.56f * w, 2.15f, 0.52f * d, 0.04f);
            steel.Board(cx, H + 2.42f, cz, 0.62f * w, 0.24f, 0.58f * d, 0.03f);
            modernBody.Board(cx, H + 3.18f, cz, 0.3f * w, 1.35f, 0.28f * d, 0.04f);
            steel.Tube({cx, H + 3.8f, cz}, {cx, H + 8.6f, cz}, 0.18f, 0.05f, 6);
            beaconRed.Board(cx, H + 8.75f, cz, 0.36f, 0.36f, 0.36f, 0.04f);
            break;
        case Top::Tank: {
            float tw = 0.7f * w, td = 0.66f * d;
            for (float sx : {-1.0f, 1.0f})
                for (float sz : {-1.0f, 1.0f})
                    steel.Tube({cx + sx * 0.45f * tw, H + 0.4f, cz + sz * 0.45f * td},
                               {cx + sx * 0.45f * tw, H + 3.05f, cz + sz * 0.45f * td}, 0.11f, 0.1f, 5);
            for (int k = -2; k <= 2; ++k)
                steel.Board(cx, H + 3.05f, cz + 0.2f * td * static_cast<float>(k), tw, 0.12f, 0.14f, 0.02f);
            glass.Board(cx - 0.12f * tw, H + 1.45f, cz, 0.48f * tw, 2.05f, 0.54f * td, 0.02f);
            hanjiGlow.Board(cx - 0.12f * tw, H + 1.42f, cz, 0.42f * tw, 1.65f, 0.48f * td, 0.02f);
            if (neonBlade) neonBlade->Board(cx + 0.45f * tw, H + 3.27f, cz, 0.14f, 0.22f, 0.72f * td, 0.02f);
            break;
        }
        case Top::Frame: {
            float zs = z0 + 0.18f * d, ze = z1 - 0.18f * d;
            for (int k = 0; k < 4; ++k) {
                float t = static_cast<float>(k) / 3, hk = 1.05f + 1.95f * t;
                steel.Board(cx, H + 0.4f + hk / 2, zs + (ze - zs) * t, 0.86f * w, hk, 0.36f, 0.02f);
            }
            body.Board(seed % 2 == 0 ? cx + 1.1f : cx - 1.1f, H + 1.4f, cz, 0.44f * w, 2.1f, 0.4f * d, 0.04f);
            if (neonBlade) neonBlade->Board(cx, H + 3.45f, ze, 0.82f * w, 0.16f, 0.14f, 0.02f);
            break;
        }
    }

    ShopBand(photos, x0 - 0.025f, x1 + 0.025f, z0 - 0.025f, z1 + 0.025f, 0.11f, 3.08f, seed, false, false);
    steel.Board(x0 - 0.35f, 3.22f, cz, 0.75f, 0.14f, d - 1, 0.02f);
    steel.Board(x1 + 0.35f, 3.22f, cz, 0.75f, 0.14f, d - 1, 0.02f);
    if (jewellery) {
        jewelleryGlow.Board(x0 - 0.14f, 3.36f, cz, 0.12f, 0.18f, d - 1.6f, 0.01f);
        jewelleryGlow.Board(x1 + 0.14f, 3.36f, cz, 0.12f, 0.18f, d - 1.6f, 0.01f);
    } else if (warm) {
        hanjiGlow.Board(x0 - 0.12f, 3.06f, cz, 0.1f, 0.14f, d - 2, 0.01f);
        hanjiGlow.Board(x1 + 0.12f, 3.06f, cz, 0.1f, 0.14f, d - 2, 0.01f);
    }
    // The ground floor has its own band above, so n storeys get n - 1 here and a single storey
    // none. An aged tower shifts the seed by one and so shows another photograph than a modern one
    // of the same seed.
    for (int i = 0; i + 2 <= n; ++i)
        ShopBand(photos, x0 - 0.025f, x1 + 0.025f, z0 - 0.025f, z1 + 0.025f, 3.9f + f * static_cast<float>(i),
                 aged ? 2.49f : 2.76f, aged ? seed + 1 : seed, false, true);

    for (int i : {-1, 1}) {
        const float fi = static_cast<float>(i);
        // The sign keeps the proportion 504 to 76 until its height reaches 0.64: a width of 4
        // gives 0.603, while 4.6 would give 0.694 and is capped.
        const float sw = std::min(0.65f * d, 4.6f), sh = std::min(sw * 76 / 504, 0.64f);
        const float x = i < 0 ? x0 - 0.21f : x1 + 0.21f;
        steel.Board(x, 3.6f, cz, 0.21f, 0.69f, sw + 0.1f, 0.025f);
        const std::string* key = StreetSigns::Pick(i < 0 ? leftPool : rightPool, 3 * seed + i);
        // When Face returns false, the plain fascia photograph fills the board instead. Both lie a
        // few thousandths outside the board's own face at 0.105, so they share no plane with it.
        if (!signs.Face(key, {x + 0.112f * fi, 3.6f, cz}, {fi, 0, 0}, sw, sh))
            PhotoBay(photos, Photo::Fascia, {x + 0.108f * fi, 3.3f, cz - 0.5f * fi * sw},
                     {x + 0.108f * fi, 3.3f, cz + 0.5f * fi * sw}, 0.61f);
        if (H - 5.2f > 1.4f && neonBlade && n > 3) {
            // The blade starts at 4.8 and ends at least 0.4 below H: a height of 8 gives bh = 2.8
            // and a span from 4.8 to 7.6.
            float bh = std::min(H - 5.2f, 3.4f), y = 4.8f + bh / 2;
            float z = cz + (seed % 2 == 1 ? -1.0f : 1.0f) * std::min(0.28f * d, 3.4f);
            float mx = i < 0 ? x0 - 0.46f : x1 + 0.46f;
            steel.Board(mx - 0.18f * fi, y, z, 0.38f, 0.1f, 0.1f, 0.01f);
            steel.Board(mx, y, z, 0.16f, bh + 0.14f, 0.52f, 0.02f);
            neonBlade->Board(mx + 0.02f * fi, y, z, 0.18f, bh, 0.44f, 0.02f);
        }
    }
    // frontSide is -1 for the end at z0, 1 for the one at z1 and 0 for none. It is also multiplied
    // into the offsets and the sign's normal, so its size has to stay 1.
    if (frontPool && frontSide != 0) {
        const float side = static_cast<float>(frontSide), zf = frontSide < 0 ? z0 : z1;
        steel.Board(cx, 3.22f, zf + 0.35f * side, w - 1, 0.14f, 0.75f, 0.02f);
        const float fw = std::min(0.6f * w, 4.6f);
        steel.Board(cx, 3.6f, zf + 0.21f * side, fw + 0.1f, 0.69f, 0.21f, 0.025f);
        const std::string* key = StreetSigns::Pick(frontPool, frontSide + 5 * seed);
        signs.Face(key, {cx, 3.6f, zf + 0.21f * side + 0.112f * side}, {0, 0, side}, fw, std::min(fw * 76 / 504, 0.64f));
    }
    BuildJongnoWalls(parent, {cx, H / 2, cz}, {w, H, d});
}

void CoastalStreet::BuildJongnoWalls(Transform* parent, Vector3 centre, Vector3 size) {
    const float x0 = centre.x - size.x / 2, x1 = centre.x + size.x / 2;
    const float z0 = centre.z - size.z / 2, z1 = centre.z + size.z / 2;
    const float y0 = centre.y - size.y / 2, y1 = centre.y + size.y / 2;
    std::vector<Vector3> points = {{x0, y0, z0}, {x1, y0, z0}, {x1, y0, z1}, {x0, y0, z1},
                                   {x0, y1, z0}, {x1, y1, z0}, {x1, y1, z1}, {x0, y1, z1}};
    // Fillers that go through Warp along with the points; the collider takes neither. SetMesh has
    // to follow Warp, the same one the drawn batches use, so that the collision box bends with the
    // street.
    std::vector<Vector3> normals(8, Vector3::up);
    std::vector<Vector2> uv(8, Vector2());
    std::vector<int> triangles = {0, 4, 5, 0, 5, 1, 1, 5, 6, 1, 6, 2, 2, 6, 7, 2, 7, 3, 3, 7, 4, 3, 4, 0,
                                  4, 7, 6, 4, 6, 5, 0, 1, 2, 0, 2, 3};
    JongnoAlignment::Warp(points, normals, uv, triangles);
    parent->gameObject()->AddComponent<MeshCollider>()->SetMesh(points, triangles);
}

}  // namespace vestrel
