/*
 * Generates the bridge from numbers. The helpers work in bridge coordinates, At turns these into
 * skewed world positions, and the solids pile up in six meshes. Assemble adds deck segments,
 * anchor piers, towers and cables without creating scene objects; BuildBridge then has Finish turn
 * each batch into a painted object and builds the landings last. The panels batch is textured as
 * it grows: a projection is installed first and maps the solids added after it to one atlas cell,
 * so the order of Project and drawing calls matters.
 */
#include "world/SuspensionBridge.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/render/Material.h"
#include "engine/render/MaterialPropertyBlock.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Texture2D.h"
#include "world/BatchObject.h"

namespace vestrel {

namespace {

constexpr float Pi = std::numbers::pi_v<float>;

float Clamp01(float t) { return std::clamp(t, 0.0f, 1.0f); }

// The skew depends on z alone: at z = -1 the axis lies at -102 - 46 * 0.095 = -106.37. A beam with
// equal z at both ends therefore runs straight along world x.
Vector3 At(float x, float y, float z) { return SuspensionBridge::DeckPoint(x, y, z); }

void Beam(BridgeMesh& m, float x0, float y0, float z0, float x1, float y1, float z1, float width, float depth) {
    m.Beam(At(x0, y0, z0), At(x1, y1, z1), width, depth);
}

// A block centred on the axis.
void Pier(BridgeMesh& m, float z, float y0, float y1, float w0, float d0, float w1, float d1) {
    m.Taper(At(0, y0, z), At(0, y1, z), w0, d0, w1, d1);
}

// An atlas cell in pixels from the image's top left.
struct Cell {
    float x, y, w, h;
    Vector2 operator()(float u, float v) const { return SuspensionBridge::Patch(x, y, w, h, u, v); }
};
// Pixel rectangles in a 1024 by 1024 image. They do not overlap and lie at least 8 pixels apart;
// changing one means changing the picture too.
constexpr Cell TrussCell{304, 8, 704, 240};
constexpr Cell CaissonCell{304, 256, 704, 148};
constexpr Cell ApproachPierCell{544, 416, 205, 300};
constexpr Cell AnchorPierCell{304, 416, 230, 300};
constexpr Cell TowerCell{8, 8, 272, 764};

// Arch profiles, heights for n = x / halfSpan in -1..1.
float Round(float n) { return std::sqrt(std::max(0.0f, 1 - n * n)); }
// The eighth power keeps the arch nearly flat at 3.64 m and drops it to 2.78 m close to the legs.
// The max stops rounding from making the outer power's base negative, which would give NaN.
float PierCapLower(float n) { return 2.78f + 0.86f * std::pow(std::max(0.0f, 1 - std::pow(n, 8.0f)), 0.4f); }
float PierCapUpper(float) { return 4.35f; }
float DeckPortalLower(float n) { return 1.38f + 2.24f * Round(n); }
float DeckPortalUpper(float) { return 4.36f; }
float TopPortalLower(float n) { return 12.91f + 1.76f * Round(n); }
float TopPortalUpper(float n) { return 15.42f + 2.61f * (1 - Round(n)); }

// An arched frame across the axis at z; the slices crowd toward the ends,
// where the arch curves most.
void Portal(BridgeMesh& m, float z, float halfSpan, float depth, float (*lower)(float), float (*upper)(float)) {
    // Equal 10 degree steps of a half circle give n = -cos. With halfSpan 1.68 the first slice is
    // about 0.03 m wide and those beside the centre about 0.29 m.
    for (int i = 0; i < 18; ++i) {
        float cA = std::cos(static_cast<float>(i) * Pi / 18), cB = std::cos(static_cast<float>(i + 1) * Pi / 18);
        m.ArchSlice(At(-cA * halfSpan, lower(-cA), z), At(-cA * halfSpan, upper(-cA), z),
                    At(-cB * halfSpan, lower(-cB), z), At(-cB * halfSpan, upper(-cB), z), depth,
                    At(-(cA + cB) * halfSpan / 2, (upper(-cA) + lower(-cA)) / 2, z));
    }
}

void DeckSegment(SuspensionBridge::Batches& b, float z) {
    Beam(b.roadway, 0, 5.99f, z, 0, 5.99f, z + 24, 3.92f, 0.23f);  // upper deck
    Beam(b.roadway, 0, 4.42f, z, 0, 4.42f, z + 24, 3.85f, 0.19f);  // lower deck
    for (float x : {-2.02f, 2.02f}) {
        for (int p = 0; p < 4; ++p) {
            float a = z + 6.0f * static_cast<float>(p);
            // Each panel needs its own projection because u is measured from the panel's start;
            // the beams below rely on it.
            b.panels.Project(SuspensionBridge::TrussPanelProjection(a));
            Beam(b.panels, x, 6.2f, a, x, 6.2f, a + 6, 0.29f, 0.32f);    // top chord
            Beam(b.panels, x, 4.35f, a, x, 4.35f, a + 6, 0.27f, 0.25f);  // bottom chord
            Beam(b.panels, x, 4.35f, a, x, 6.2f, a, 0.18f, 0.21f);       // posts
            Beam(b.panels, x, 4.35f, a + 3, x, 6.2f, a + 3, 0.17f, 0.19f);
            Beam(b.panels, x, 6.2f, a, x, 4.35f, a + 3, 0.22f, 0.24f);  // diagonals
            Beam(b.panels, x, 4.35f, a + 3, x, 6.2f, a + 6, 0.22f, 0.24f);
            // These members reach across both sides, so one pass of the x loop adds them; two
            // would double them.
            if (x > 0) {
                Beam(b.roadway, -1.96f, 4.24f, a, 1.96f, 4.24f, a, 0.23f, 0.19f);      // floor beam
                Beam(b.roadway, -1.68f, 5.59f, a, 1.68f, 5.59f, a + 3, 0.19f, 0.18f);  // deck brace
            }
        }
        Beam(b.suspenders, x, 6.43f, z, x, 6.43f, z + 24, 0.09f, 0.1f);  // handrail
    }
    // The lamp at 24 m is left to the next segment, which keeps the spacing at 8 m. With
    // Assemble's starts, the segments from -67 to 149 are lit.
    if (SuspensionBridge::LitSegment(z))
        for (float zl : {z, z + 8, z + 16}) {
            Beam(b.suspenders, 1.84f, 6.2f, zl, 1.84f, 7.17f, zl, 0.09f, 0.09f);
            Beam(b.lamps, 1.84f, 7.17f, zl, 1.42f, 7.19f, zl, 0.15f, 0.09f);
        }
    if (SuspensionBridge::ApproachPierSegment(z)) {
        b.panels.Project(SuspensionBridge::CaissonProjection(z, 5.2f, 2.8f));
        Pier(b.panels, z, -1.6f, -0.2f, 5.2f, 2.8f, 5.2f, 2.8f);
        b.panels.Project(SuspensionBridge::ApproachPierProjection(z));
        for (float s : {-1.0f, 1.0f})
            b.panels.Taper(At(s * 1.73f, -0.21f, z), At(s * 1.65f, 4.35f, z), 0.8f, 1.31f, 0.77f, 1.21f);
        Portal(b.panels, z, 1.46f, 1.16f, PierCapLower, PierCapUpper);
    }
}

// The sign axis is 1 for the pier at 137 and -1 for the one at -47, so subtracting a multiple of
// it moves toward mid-span from either end: the tops land at 136.07 and -46.07.
void AnchorPier(SuspensionBridge::Batches& b, float z) {
    float axis = z >= 45 ? 1.0f : -1.0f;
    b.panels.Project(SuspensionBridge::CaissonProjection(z, 7.05f, 10.25f));
    Pier(b.panels, z, -1.7f, -0.27f, 7.05f, 10.25f, 7.05f, 10.25f);
    b.panels.Project(SuspensionBridge::AnchorPierProjection(z));
    // The body leans 0.93 m toward the main span.
    b.panels.Taper(At(0, -0.27f, z), At(0, 6.59f, z - 0.93f * axis), 5.24f, 7.9f, 4.15f, 2.5f);
    Beam(b.steel, -2.19f, 6.61f, z - 0.93f * axis, 2.19f, 6.61f, z - 0.93f * axis, 2.36f, 0.16f);
}

// The plinth is the only solid that goes to the piers batch; caisson, legs and portals go to
// panels for their photo. The legs end at 18.35 m, the cable's height at the towers, so that
// height and CableHeight must change together.
void Tower(SuspensionBridge::Batches& b, float z) {
    b.panels.Project(SuspensionBridge::CaissonProjection(z, 6.92f, 4.53f));
    Pier(b.panels, z, -1.7f, -0.26f, 6.92f, 4.53f, 6.92f, 4.53f);
    Pier(b.piers, z, -0.26f, 0.18f, 5.8f, 2.95f, 5.25f, 2.62f);  // plinth
    b.panels.Project(SuspensionBridge::TowerProjection(z));
    for (float s : {-1.0f, 1.0f}) {
        b.panels.Taper(At(s * 2.04f, 0.16f, z), At(s * 1.94f, 18.35f, z), 0.91f, 1.43f, 0.7f, 1.06f);
        Beam(b.suspenders, s * 1.94f, 18.35f, z - 0.62f, s * 1.94f, 18.35f, z + 0.62f, 0.66f, 0.19f);  // saddle
    }
    Portal(b.panels, z, 1.68f, 1.06f, DeckPortalLower, DeckPortalUpper);
    Portal(b.panels, z, 1.68f, 0.89f, TopPortalLower, TopPortalUpper);
}

// Eighty pieces of 2.3 m reach from anchor to anchor, -47 to 137. The towers fall on joints, D =
// 20 at z = -1 and D = 60 at z = 91, so no piece cuts across a peak.
void Cables(SuspensionBridge::Batches& b) {
    for (float x : {-1.95f, 1.95f})
        for (int D = 0; D < 80; ++D) {
            float z0 = -47 + 2.3f * static_cast<float>(D), z1 = z0 + 2.3f;
            float h0 = SuspensionBridge::CableHeight(z0);
            Beam(b.steel, x, h0, z0, x, SuspensionBridge::CableHeight(z1), z1, 0.21f, 0.21f);
            if (SuspensionBridge::SuspenderAt(D)) Beam(b.suspenders, x, 6.2f, z0, x, h0, z0, 0.13f, 0.13f);
        }
}

}  // namespace

// The member landings is declared before site_ and so is built first, reading site.root before
// site is moved from.
SuspensionBridge::SuspensionBridge(BridgeSite site) : landings(site.root), site_(std::move(site)) {}

// Here t is the distance from mid-span in half spans of 46 m, and 2 - t folds the side spans back:
// z = 114 has t = 1.5 and gets the height of 0.5, about 9.64 m. Past the anchors the curve would
// rise again, so Cables stays between them.
float SuspensionBridge::CableHeight(float z) {
    float t = std::fabs(z - 45) / 46;
    float tt = t <= 1 ? t : 2 - t;
    return tt * tt <= 1 ? 6.73f + 11.62f * tt * tt : 18.35f;
}

// Where the cable runs low there is no room for a rod: D = 42 puts it at 6.85 m and gets none, D =
// 44 at 7.19 m gets one. D must count the same pieces as Cables.
bool SuspensionBridge::SuspenderAt(int D) {
    return D % 2 == 0 && CableHeight(-47 + 2.3f * static_cast<float>(D)) > 6.92f;
}

// Clamping keeps a projection that overshoots its cell from reading a neighbour. The rows count
// from the top but texture v from the bottom, hence the flip: TrussCell's top left becomes (305 /
// 1024, 1 - 9 / 1024).
Vector2 SuspensionBridge::Patch(float x, float y, float w, float h, float u, float v) {
    u = Clamp01(u);
    v = Clamp01(v);
    return {(x + 1 + (w - 2) * u) / 1024, 1 - (y + 1 + (h - 2) * (1 - v)) / 1024};
}

// Sides facing along x take u from z, the others from x relative to the skewed axis. The photo
// covers y from -0.96 to -0.25; below that its bottom row repeats. Captures are by value because
// the projection outlives this call.
BridgeMesh::Projection SuspensionBridge::CaissonProjection(float z, float width, float length) {
    Vector3 centre = At(0, 0, z);
    return [=](Vector3 p, Vector3 n) {
        float u = std::fabs(n.x) > std::fabs(n.z) ? (p.z - z) / length + 0.5f : (p.x - centre.x) / width + 0.5f;
        return CaissonCell(u, (p.y + 0.96f) / 0.71f);
    };
}

BridgeMesh::Projection SuspensionBridge::ApproachPierProjection(float z) {
    return [=](Vector3 p, Vector3) { return ApproachPierCell((p.z - z) / 1.2f + 0.5f, (p.y + 0.2f) / 4.54f); };
}

BridgeMesh::Projection SuspensionBridge::TrussPanelProjection(float a) {
    return [=](Vector3 p, Vector3) { return TrussCell((p.z - a) / 6, (p.y - 4.22f) / 2.14f); };
}

// Multiplying by axis mirrors the picture at one end, so low u lies toward the main span on both
// piers.
BridgeMesh::Projection SuspensionBridge::AnchorPierProjection(float z) {
    float axis = z >= 45 ? 1.0f : -1.0f;
    return [=](Vector3 p, Vector3) { return AnchorPierCell((p.z - z) * axis / 7.9f + 0.5f, (p.y + 0.27f) / 6.81f); };
}

BridgeMesh::Projection SuspensionBridge::TowerProjection(float z) {
    Vector3 centre = At(0, 0, z);
    return [=](Vector3 p, Vector3 n) {
        // Faces across the bridge show the tower's breadth; the legs' outer and
        // inner sides take the cell's two edge strips.
        float u = std::fabs(n.z) > std::fabs(n.x) ? (p.x - centre.x) / 4.88f + 0.5f
                                                  : (p.x >= centre.x ? 0.895f : 0.105f) + (p.z - z) * 0.045f;
        return TowerCell(u, (p.y - 0.15f) / 18.2f);
    };
}

SuspensionBridge::Batches SuspensionBridge::Assemble() {
    Batches b;
    for (int n = 0; n < 28; ++n) DeckSegment(b, -283 + 24.0f * static_cast<float>(n));
    for (float z : {-47.0f, 137.0f}) AnchorPier(b, z);
    for (float z : {-1.0f, 91.0f}) Tower(b, z);
    Cables(b);
    return b;
}

std::shared_ptr<Material> SuspensionBridge::Surface() {
    if (site_.surface) return site_.surface;
    // Made once and kept, so the error is logged once however many batches ask.
    if (!fallbackSurface_) {
        Log::Error("The bridge has no shared surface material: using the plain lit shader");
        fallbackSurface_ = std::make_shared<Material>(Shader::Find("lit"));
    }
    return fallbackSurface_;
}

MeshRenderer* SuspensionBridge::Finish(const BridgeMesh& batch, const char* name, Color paint, const char* texture) {
    std::shared_ptr<Material> material = Surface();
    // Textured batches get a copy, since setting the photo on the shared surface would change
    // whatever else is drawn with it.
    if (texture) {
        // A missing photo leaves the copy plain.
        material = std::make_shared<Material>(*material, name);
        material->SetMainTexture(Texture2D::Load(texture));
    }
    GameObject* go = BatchObject::Create(site_.root, name, batch.Finish(name), std::move(material));
    auto* renderer = go->GetComponent<MeshRenderer>();
    if (site_.tint) {
        site_.tint->SetColor("_BaseColor", paint);
        renderer->SetPropertyBlock(*site_.tint);
    } else {
        MaterialPropertyBlock own;
        own.SetColor("_BaseColor", paint);
        renderer->SetPropertyBlock(own);
    }
    renderer->shadowCastingMode = ShadowCastingMode::Off;
    return renderer;
}

void SuspensionBridge::BuildBridge() {
    Batches b = Assemble();
    renderers[0] = Finish(b.piers, PiersName, Color::FromBytes(128, 137, 139), "Coast/PierConcrete");
    renderers[1] = Finish(b.roadway, RoadwayName, Color::FromBytes(83, 91, 102), nullptr);
    renderers[2] = Finish(b.steel, SteelName, Color::FromBytes(184, 187, 191), nullptr);
    renderers[3] = Finish(b.suspenders, SuspendersName, Color::FromBytes(156, 164, 176), nullptr);
    renderers[4] = Finish(b.panels, PanelsName, Color::FromBytes(255, 255, 255), "Coast/BridgePanels");
    renderers[5] = Finish(b.lamps, LampsName, Color::FromBytes(249, 224, 185), nullptr);
    // The lamps glow on a material of their own; their paint stays in the block.
    auto glow = std::make_shared<Material>(*Surface(), LampsName);
    glow->EnableKeyword("_EMISSION");
    glow->SetColor("_EmissionColor", LampGlow);
    renderers[5]->SetSharedMaterial(std::move(glow));
    landings.BuildBridgeLandings();
}

}  // namespace vestrel
