/*
 * Builds the fixed street furniture: an exercise hurdle, painted stripes, folded service gates and
 * meeting points with a bench and a sign. Shapes are collected into mesh batches, which are then
 * turned into objects under a parent transform. BuildMeetingPoint hands back the two sign
 * renderers, and NameMeetingPoint uses them to choose which place name they show. The signs share
 * one material, so the name is set on each renderer and not on the material.
 */
#include <cmath>
#include <numbers>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "world/BatchObject.h"
#include "world/BridgeMesh.h"
#include "world/CoastalStreet.h"
#include "world/CoastLines.h"
#include "world/PromenadeMesh.h"

namespace vestrel {
namespace {

constexpr float RailStation = 67;
constexpr float GateStation = 114;

void DisableCollider(Transform* t) {
    if (auto* collider = t->gameObject()->GetComponent<Collider>()) collider->SetEnabled(false);
}

// A solid disc of radius 0.064 m and 0.052 m thick, facing along z, in the
// units of the 0.17 x 0.15 x 0.17 caster cube it replaces; its centre sits g
// cube units above the cube's centre.
std::shared_ptr<Mesh> WheelMesh(float g) {
    // The sizes are divided by the cube's scale, which the mesh inherits: 0.064 / 0.17, 0.064 /
    // 0.15 and 0.052 / 0.17. Changing the caster's scale means changing these too, or the wheel is
    // no longer round.
    constexpr float Rx = 0.3764706f, Ry = 0.42666668f, Depth = 0.30588236f;
    BridgeMesh wheel;
    for (int k = 0; k < 8; ++k) {
        // Each slice spans from the lower to the upper edge of the disc, so eight slices over half
        // a turn cover it all.
        float a = k * std::numbers::pi_v<float> / 8, b = (k + 1) * std::numbers::pi_v<float> / 8;
        wheel.ArchSlice({-Rx * std::cos(a), g - Ry * std::sin(a), 0}, {-Rx * std::cos(a), g + Ry * std::sin(a), 0},
                        {-Rx * std::cos(b), g - Ry * std::sin(b), 0}, {-Rx * std::cos(b), g + Ry * std::sin(b), 0},
                        Depth, {0, g, 0});
    }
    return wheel.Finish("Service gate rubber wheel");
}

}  // namespace

Transform* CoastalStreet::BuildRail() {
    Transform* hurdle = GameObject::Create("Promenade exercise hurdle", scenicFixtures)->transform();
    // The hurdle is modelled with its 4 m rail along local z; the quarter turn lays it across the
    // street.
    hurdle->SetLocalPositionAndRotation({0, 0, RailStation}, Quaternion::Euler(0, 90, 0));
    PromenadeMesh timber(PromenadeMaterial("Sealed timber rail", Color::FromBytes(219, 183, 126), 0.28f, "BenchTimber"));
    PromenadeMesh fittings(PromenadeMaterial("Anodised hurdle fittings", Color::FromBytes(99, 110, 112), 0.47f));
    PromenadeMesh rubber(PromenadeMaterial("Hurdle grip and rubber feet", Color::FromBytes(64, 68, 68), 0.2f));
    PromenadeMesh reflective(PromenadeMaterial("Retroreflective rail ends", Color::FromBytes(227, 205, 152), 0.38f));
    timber.Board(0, 0.282f, 0, 0.118f, 0.116f, 4, 0.014f);
    // Both ends are built from the same numbers with z mirrored, so a change here keeps the hurdle
    // symmetrical.
    for (float s : {-1.0f, 1.0f}) {
        float zs = 1.89f * s;
        rubber.Board(0, 0.019f, zs, 0.52f, 0.038f, 0.147f, 0.011f);
        fittings.Tube({-0.19f, 0.032f, zs}, {-0.03f, 0.24f, zs}, 0.022f, 0.022f, 8);
        fittings.Tube({0.19f, 0.032f, zs}, {0.03f, 0.24f, zs}, 0.022f, 0.022f, 8);
        fittings.Board(0, 0.256f, zs, 0.136f, 0.107f, 0.152f, 0.012f);
        reflective.Board(0, 0.282f, 1.57f * s, 0.121f, 0.117f, 0.14f, 0.012f);
        reflective.Board(0, 0.282f, 1.37f * s, 0.121f, 0.117f, 0.048f, 0.012f);
    }
    for (PromenadeMesh* batch : {&timber, &fittings, &rubber, &reflective})
        batch->Build(hurdle, static_cast<int>(RailStation), true, false, false);
    return hurdle;
}

Transform* CoastalStreet::PaintStripe(std::string name, float distance, float width, Color color) {
    // The stripe runs from the beach side to the sett channel, short of the
    // carriageway, which would otherwise bury its far end.
    const float channel = CoastLines::WalkKerbX(distance) - 0.19f;
    // The stripe starts at x = -5.9, so its centre is the mean of both ends and its length is
    // channel + 5.9: a channel at 5.1 gives centre -0.4 and length 11. The 1.5 mm of height keeps
    // it from flickering against the ground.
    Transform* stripe = Piece(scenicFixtures, PrimitiveType::Quad, std::move(name),
                              {(channel - 5.9f) / 2, 0.0015f, distance}, {channel + 5.9f, width, 1}, color);
    // A quad stands upright, so it is tipped flat; its height then becomes the stripe's width
    // along the street.
    stripe->SetLocalRotation(Quaternion::Euler(90, 0, 0));
    DisableCollider(stripe);
    stripe->gameObject()->GetComponent<MeshRenderer>()->shadowCastingMode = ShadowCastingMode::Off;
    return stripe;
}

// Builds a pair of mirrored gates at the gate station. Posts, braces and caster forks go into one
// mesh, while the two wheels are separate pieces.
void CoastalStreet::BuildCourseFurniture() {
    BridgeMesh fittings;
    for (float a : {-1.0f, 1.0f}) {
        for (int j = 0; j <= 4; ++j) {
            float x = (4.8f + 0.3f * j) * a;
            fittings.Beam({x, 0.1f, GateStation}, {x, 1.19f, GateStation}, 0.055f, 0.085f);
            // Five posts enclose four bays, so the last post gets no braces.
            if (j == 4) continue;
            // The two diagonals lie 0.04 m to either side of the posts' plane, so they cross
            // without running through each other.
            fittings.Beam({x, 0.17f, GateStation + 0.04f}, {x + 0.3f * a, 0.98f, GateStation + 0.04f}, 0.035f, 0.032f);
            fittings.Beam({x, 0.98f, GateStation - 0.04f}, {x + 0.3f * a, 0.17f, GateStation - 0.04f}, 0.035f, 0.032f);
        }
        // The right gate's wheel sits 0.014 m higher: the two were never set level.
        float h = a < 0 ? 0.064f : 0.078f;
        Transform* caster = Piece(scenicFixtures, PrimitiveType::Cube, "Gate caster", {4.85f * a, 0.075f, GateStation},
                                  {0.17f, 0.15f, 0.17f}, Color::FromBytes(47, 47, 46));
        // Converts the wheel's height from metres to cube units: the left wheel at 0.064 m becomes
        // about -0.073, the right one at 0.078 m becomes 0.02. With a radius of 0.064 m the left
        // wheel just touches the ground.
        caster->gameObject()->GetComponent<MeshFilter>()->sharedMesh = WheelMesh((h - 0.075f) / 0.15f);
        // Raises the top of the fork by the same 0.014 m as the right wheel, so both forks have
        // the same shape.
        float b = h - 0.064f;
        for (float o : {-0.035f, 0.035f})
            fittings.Beam({4.85f * a, h, GateStation + o}, {4.8f * a, b + 0.145f, GateStation + o}, 0.028f, 0.014f);
        fittings.Beam({4.85f * a, h, GateStation - 0.047f}, {4.85f * a, h, GateStation + 0.047f}, 0.021f, 0.021f);
    }
    GameObject* gates = BatchObject::Create(scenicFixtures, "Folded service gates", fittings.Finish("Course fittings"),
                                            surface);
    // The colour goes through a property block, so the surface material itself is not recoloured.
    tint.SetColor("_BaseColor", Color::FromBytes(138, 150, 151));
    gates->GetComponent<MeshRenderer>()->SetPropertyBlock(tint);
}

// Builds a bench and a signpost under one transform and fills plaques with the renderers of the
// sign's two faces. They show no particular name until NameMeetingPoint is called.
Transform* CoastalStreet::BuildMeetingPoint(Transform* parent, std::string name,
                                            std::array<MeshRenderer*, 2>& plaques) {
    Transform* point = GameObject::Create(std::move(name), parent)->transform();
    PromenadeMesh slats(PromenadeMaterial("Meeting bench slats", Color::FromBytes(197, 166, 130), 0.31f, "BenchTimber"));
    PromenadeMesh posts(PromenadeMaterial("Patinated wayfinding posts", Color::FromBytes(65, 83, 80), 0.42f));
    Transform* waiting = GameObject::Create("Waiting area", point)->transform();
    waiting->SetLocalPosition({2.65f, 0, 0});
    for (float z : {-1.58f, -0.35f}) {
        posts.Board(0, 0.2f, z, 0.4f, 0.4f, 0.082f, 0.016f);
        posts.Tube({0.17f, 0.38f, z}, {0.24f, 0.84f, z}, 0.026f, 0.026f, 8);
    }
    // Four slats 0.11 m apart and 0.099 m wide leave gaps of 11 mm between them.
    for (int i = 0; i < 4; ++i) slats.Board(-0.17f + 0.11f * i, 0.445f, -0.96f, 0.099f, 0.076f, 2.15f, 0.012f);
    slats.Board(0.23f, 0.75f, -0.96f, 0.06f, 0.17f, 2.15f, 0.01f);
    posts.Board(0, 0.695f, 0.73f, 0.085f, 1.39f, 0.062f, 0.012f);
    posts.Board(0, 1.65f, 0.73f, 1.05f, 0.53f, 0.07f, 0.018f);
    slats.Build(waiting, 0, false, false, false);
    posts.Build(waiting, 0, false, false, false);

    // Created with the first meeting point and reused for later ones.
    if (!signEnamel) signEnamel = PromenadeMaterial("Meeting place enamel", Color::white, 0.5f, "MeetingPlaces");
    for (int side = 0; side < 2; ++side) {
        // The panel is 0.07 m thick around z = 0.73, so its faces are at 0.695 and 0.765. Each
        // plaque sits 2 mm outside its face, which avoids flicker.
        Transform* plaque = Piece(waiting, PrimitiveType::Quad, "Place name", {0, 1.65f, side ? 0.767f : 0.693f},
                                  {1.02f, 0.5f, 1}, Color::white);
        // The second plaque is turned round so that it can be read from the other side.
        if (side) plaque->SetLocalRotation(Quaternion::Euler(0, 180, 0));
        DisableCollider(plaque);
        plaques[static_cast<size_t>(side)] = plaque->gameObject()->GetComponent<MeshRenderer>();
        plaques[static_cast<size_t>(side)]->SetSharedMaterial(signEnamel);
    }
    return point;
}

int CoastalStreet::MeetingPlaceIndex(std::string_view destination) {
    for (size_t i = 0; i < MeetingPlaces.size(); ++i)
        if (MeetingPlaces[i] == destination) return static_cast<int>(i);
    // An unknown destination falls back to index 0, so the sign then shows the first place name.
    return 0;
}

void CoastalStreet::NameMeetingPoint(const std::array<MeshRenderer*, 2>& plaques, std::string_view destination) {
    // The atlas is two columns by four rows, read from the top; each cell is
    // drawn slightly inside its tile so its neighbours never bleed in.
    int i = MeetingPlaceIndex(destination);
    MaterialPropertyBlock cell;
    cell.SetColor("_BaseColor", Color::white);
    // The first two numbers scale and the last two shift the texture. Index 5 is column 1, row 2,
    // giving a shift of 0.502 and 0.252; rows count down from 0.75 because texture height is
    // measured from the bottom.
    cell.SetVector("_BaseMap_ST", {0.496f, 0.246f, 0.5f * (i % 2) + 0.002f, 0.75f - 0.25f * (i / 2) + 0.002f});
    for (MeshRenderer* plaque : plaques)
        if (plaque) plaque->SetPropertyBlock(cell);
}

}  // namespace vestrel
