/*
 * Generates four pieces of coast scenery under one root. The pavilion, rack and buoys take
 * materials from the factories, gather boards, tubes and faces in one batch per material, and
 * become objects only when Build is called at the end. The bridge lights bypass those batches:
 * they fill plain vertex lists that turn into a single mesh. The build methods share nothing but
 * the factories and the root, so none relies on another having run.
 */
#include "world/Lookout.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "audio_fx/SwimFloat.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "world/CoastFace.h"
#include "world/CoastWalk.h"
#include "world/PromenadeMesh.h"
#include "world/ShadowBatch.h"
#include "world/WorldFactories.h"

namespace vestrel {

namespace {

constexpr float Pi = std::numbers::pi_v<float>;

Color Bytes(int r, int g, int b) {
    return Color::FromBytes(static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g), static_cast<std::uint8_t>(b));
}

// Buoy profile from bottom to top, paired index by index with BuoyRadii and multiplied by the
// marker's scale. A ring added here needs its partner there, and the band loop must stop one ring
// short of the last.
constexpr float BuoyHeights[9] = {-0.06f, 0.025f, 0.085f, 0.14f, 0.47f, 0.84f, 0.96f, 1.0f, 1.01f};
constexpr float BuoyRadii[9] = {0.19f, 0.227f, 0.23f, 0.215f, 0.171f, 0.117f, 0.102f, 0.072f, 0.002f};

// The light lines: each strip is four vertices on its two end points, which
// the glow shader pushes apart across the view by the radius in the UV.
struct LightBuilder {
    std::vector<Vector3> vertices, axes;
    std::vector<Color> colors;
    std::vector<Vector2> widths;
    std::vector<int> indices;

    void Strip(Vector3 a, Vector3 b, float radius, Color light) {
        int v = static_cast<int>(vertices.size());
        Vector3 d = b - a;
        Vector3 axis = d.magnitude() < 0.00001f ? Vector3::zero : d / d.magnitude();
        vertices.insert(vertices.end(), {a, a, b, b});
        axes.insert(axes.end(), 4, axis);
        colors.insert(colors.end(), 4, light);
        widths.insert(widths.end(), {{-1, radius}, {1, radius}, {-1, radius}, {1, radius}});
        // Vertices v and v+1 both lie on a, v+2 and v+3 on b, so the two triangles have no area
        // until the shader widens them.
        indices.insert(indices.end(), {v, v + 2, v + 1, v + 1, v + 2, v + 3});
    }
};

// A point on the bridge, x being the offset from its axis.
Vector3 At(float x, float y, float z) { return {-102 + 0.095f * (z - 45) + x, y, z}; }

}  // namespace

Lookout::Lookout(WorldFactories& world, Transform* root) : world(world), root(root) {}

// Top(-1.79, 0) on the sea edge is 2.5 + 0.17 + 0.188 = 2.858, and Top(1.15, 0) on the land edge
// is 2.549. At the ends, z = ±3.05, the arch term has shrunk to 0.012.
float Lookout::Top(float x, float z) { return 2.5f + 0.17f * (1 - z * z / 10) - 0.105f * x; }

// q counts half spans from mid-span: 0 at zc = 45, 1 at the towers, -1 and 91. zc = 22 gives q =
// 0.5 and 6.73 + 11.62 * 0.25 = 9.635; zc = -47 gives q = 2, folded to 0, so 6.73.
float Lookout::CableDashHeight(float zc) {
    float q = std::fabs(zc - 45) / 46;
    if (q > 1) q = 2 - q;  // the back spans fall again toward the anchorages
    return 6.73f + 11.62f * std::min(q * q, 1.0f);
}

void Lookout::BuildLookout() {
    GameObject* pavilion = GameObject::Create("Seafront viewing pavilion", root);
    pavilion->transform()->SetLocalPositionAndRotation({-5.364f, 0, 137.4f}, Quaternion::Euler(0, -6, 0));
    PromenadeMesh timber(world.PromenadeMaterial("Lookout larch", Bytes(216, 190, 155), 0.27f, "BenchTimber"));
    PromenadeMesh steel(world.PromenadeMaterial("Lookout bronze steel", Bytes(91, 96, 95), 0.39f));
    PromenadeMesh roof(world.PromenadeMaterial("Folded zinc roof", Bytes(115, 135, 138), 0.49f));
    PromenadeMesh footings(world.PromenadeMaterial("Lookout footings", Bytes(164, 155, 143), 0.21f, "Granite"));

    for (float z : {-2.15f, 2.15f}) {
        for (float x : {-1.38f, 0.72f}) footings.Board(x, -0.35f, z, 0.27f, 0.83f, 0.27f, 0.018f);
        steel.Tube({0.63f, 0.1f, z}, {0.73f, 2.42f, z}, 0.068f, 0.058f, 10);
        steel.Tube({0.65f, 1.75f, z}, {-1.43f, 2.64f, z}, 0.039f, 0.047f, 8);
    }
    for (int i = 0; i < 22; ++i) timber.Board(-1.62f + 0.123f * static_cast<float>(i), 0.055f, 0, 0.117f, 0.1f, 5.83f, 0.005f);

    // sea and land are the roof's x edges. The 22 strips, each about 0.277 long, cover z from
    // -3.05 to 3.05, so flat quads can follow the arch.
    constexpr float sea = -1.79f, land = 1.15f, strip = 6.1f / 22;
    for (int i = 0; i < 22; ++i) {
        float z0 = -3.05f + strip * static_cast<float>(i), z1 = z0 + strip;
        auto top = [](float x, float z) { return Vector3(x, Top(x, z), z); };
        auto ceiling = [](float x, float z) { return Vector3(x, Top(x, z) - 0.045f, z); };
        roof.Quad(top(sea, z0), top(sea, z1), top(land, z1), top(land, z0), {0, 0}, {0, 1}, {1, 1}, {1, 0});
        steel.Tube(top(sea, z0), top(sea, z1), 0.035f, 0.035f, 8);
        steel.Tube(top(land, z0), top(land, z1), 0.035f, 0.035f, 8);
        // The corners run from land to sea, the reverse of the roof quad, so this face looks down.
        // Using z itself as a texture coordinate keeps the pattern continuous from strip to strip.
        timber.Quad(ceiling(land, z0), ceiling(land, z1), ceiling(sea, z1), ceiling(sea, z0), {0, z0}, {0, z1},
                    {1, z1}, {1, z0});
        if (i % 3 == 0) steel.Tube(ceiling(sea, z0), ceiling(land, z0), 0.035f, 0.035f, 8);
    }

    for (float z : {-1.18f, 1.18f}) {
        steel.Board(0.38f, 0.3f, z, 0.13f, 0.41f, 0.15f, 0.015f);
        steel.Tube({0.49f, 0.46f, z}, {0.59f, 0.94f, z}, 0.024f, 0.024f, 8);
    }
    for (int i = 0; i < 5; ++i) timber.Board(0.13f + 0.095f * static_cast<float>(i), 0.55f, 0, 0.088f, 0.046f, 3.1f, 0.01f);
    timber.Board(0.58f, 0.83f, 0, 0.041f, 0.14f, 3.1f, 0.008f);

    // TakeOver needs both the result of a batch's Build and the batch itself, so each is built
    // first; casters.Build follows once all four are gathered.
    ShadowBatch casters;
    for (PromenadeMesh* batch : {&timber, &steel, &roof, &footings})
        casters.TakeOver(batch->Build(pavilion->transform(), 137, true, false, false), *batch);
    casters.Build(pavilion->transform(), "Shadow casters pavilion");
    // One flat box serves for the arched roof: x from -1.795 to 1.155 and z from -3.05 to 3.05
    // match its outline, y spans 2.515 to 2.685.
    auto* slab = pavilion->AddComponent<BoxCollider>();
    slab->SetCenter({-0.32f, 2.6f, 0});
    slab->SetSize({2.95f, 0.17f, 6.1f});
}

void Lookout::BuildPaddleRack() {
    PromenadeMesh rack(world.PromenadeMaterial("Beach rack \xC2\xB7 timber", Bytes(196, 170, 148), 0.22f, "BenchTimber"));
    PromenadeMesh boards(world.PromenadeMaterial("SUP decks", Color::white, 0.32f, "PaddleDecks"));
    for (float z : {55.4f - 1.46f, 55.4f + 1.46f}) {
        rack.Tube({-10.62f, -0.82f, z}, {-10.62f, 0.64f, z}, 0.055f, 0.052f, 8);
        rack.Tube({-9.91f, -0.81f, z}, {-10.62f, 0.54f, z}, 0.046f, 0.04f, 8);
    }
    rack.Tube({-10.62f, 0.56f, 53.9f}, {-10.62f, 0.56f, 56.9f}, 0.054f, 0.054f, 8);

    for (int t = 0; t < 3; ++t) {
        const float ft = static_cast<float>(t);
        // across -1 / +1 are the board's two edges, lower drops to its underside edge.
        auto Deck = [&](float s, float across, bool lower) {
            // Half-width, 0.39 at mid-length. The 0.008 floor leaves blunt ends about 0.05 to
            // either side, and keeps pow from getting the tiny negative value that sin(Pi) can
            // yield in floats, which would give NaN.
            float w = 0.39f * std::pow(std::max(std::sin(Pi * s), 0.008f), 0.42f);
            float z = 55.4f + 0.84f * (ft - 1) + 0.14f * (ft - 1) * s;
            return Vector3(-10.05f - 1.16f * s - (lower ? 0.086f : 0), (2.92f + 0.07f * ft) * s - 0.68f, z + across * w);
        };
        // Each board owns a column of a sheet 512 texels wide: 8 to 159, 176 to 327 and 344 to
        // 495. The side faces reuse a strip about three texels wide just inside the column's edge,
        // so they match the rim of the top.
        auto Uv = [&](float s, float texels) { return Vector2((168 * ft + 8 + texels) / 512, 1 - s); };
        for (int j = 0; j < 22; ++j) {
            float s0 = static_cast<float>(j) / 22, s1 = static_cast<float>(j + 1) / 22;
            CoastFace(boards, Deck(s0, -1, false), Deck(s1, -1, false), Deck(s1, 1, false), Deck(s0, 1, false),
                      Uv(s0, 0), Uv(s1, 0), Uv(s1, 151), Uv(s0, 151));
            CoastFace(boards, Deck(s0, 1, false), Deck(s1, 1, false), Deck(s1, 1, true), Deck(s0, 1, true),
                      Uv(s0, 149.49f), Uv(s1, 149.49f), Uv(s1, 146.47f), Uv(s0, 146.47f));
            CoastFace(boards, Deck(s0, -1, false), Deck(s0, -1, true), Deck(s1, -1, true), Deck(s1, -1, false),
                      Uv(s0, 1.51f), Uv(s0, 4.53f), Uv(s1, 4.53f), Uv(s1, 1.51f));
        }
    }
    rack.Build(root, 80, true, false, false);
    boards.Build(root, 80, true, false, false);
}

void Lookout::BuildSwimMarkers() {
    auto buoyMaterial = world.PromenadeMaterial("Swim zone buoy", Color::white, 0.35f, "SwimMarker");
    auto collarMaterial = world.PromenadeMaterial("Wet flotation collar", Bytes(94, 90, 56), 0.48f);
    for (int k = 0; k < static_cast<int>(CoastWalk::SwimMarkers.size()); ++k) {
        // x, y and z place the buoy and w scales it. Yaws of 105, 218, 331 degrees and so on make
        // neighbours lean different ways.
        const Vector4 m = CoastWalk::SwimMarkers[k];
        GameObject* buoy = GameObject::Create("Swimming boundary float", root);
        buoy->transform()->SetLocalPositionAndRotation({m.x, m.y, m.z},
                                                       Quaternion::Euler(0, 113.0f * static_cast<float>(k) + 105, 0));
        PromenadeMesh body(buoyMaterial), collar(collarMaterial);
        const float c = m.w;
        auto Point = [c](int r, float theta) {
            float h = BuoyHeights[r], rad = BuoyRadii[r];
            // The 0.13 * h term builds in that lean: before scaling, the ring at height 1 sits
            // 0.13 along local x from the origin.
            return Vector3(c * (0.13f * h + std::sin(theta) * rad), c * h, c * std::cos(theta) * rad);
        };
        for (int r = 0; r < 8; ++r) {
            PromenadeMesh& band = r < 2 ? collar : body;
            for (int n = 0; n < 20; ++n) {
                float t0 = 2 * Pi * static_cast<float>(n) / 20, t1 = 2 * Pi * static_cast<float>(n + 1) / 20;
                // At n = 19, u1 is 1 and not 0, so the closing quad spans 0.95 to 1 instead of
                // running the whole texture backward.
                float u0 = t0 / (2 * Pi), u1 = t1 / (2 * Pi);
                CoastFace(band, Point(r, t0), Point(r, t1), Point(r + 1, t1), Point(r + 1, t0), {u0, BuoyHeights[r]},
                          {u1, BuoyHeights[r]}, {u1, BuoyHeights[r + 1]}, {u0, BuoyHeights[r + 1]});
            }
        }
        body.Build(buoy->transform(), k, true, false, false);
        collar.Build(buoy->transform(), k, true, false, false);
        // Added last: the float takes its rest pose from where the buoy stands now.
        buoy->AddComponent<SwimFloat>();
    }
}

void Lookout::BuildBridgeLamps() {
    LightBuilder lights;
    const Color deck(0.2f, 0.58f, 0.78f, 1), legFoot(0.89f, 0.64f, 0.37f, 1), legHead(0.6416f, 0.6184f, 0.5176f, 1),
        cable(0.6f, 0.78f, 0.85f, 1);
    // Each strip starts at the height where the previous one ended, giving an unbroken zigzag of
    // 101 strips from z = -118 to 185.
    bool rising = true;
    for (int z0 = -118; z0 <= 182; z0 += 3) {
        float fz = static_cast<float>(z0);
        float y0 = rising ? 4.46f : 6.08f, y1 = rising ? 6.08f : 4.46f;
        lights.Strip(At(2.13f, y0, fz), At(2.13f, y1, fz + 3), 0.085f, deck);
        rising = !rising;
    }
    for (float z : {-1.0f, 91.0f})
        for (float x : {-1.83f, 1.83f}) {
            lights.Strip(At(x, 0.4f, z + 0.72f), At(x, 3.84f, z + 0.72f), 0.12f, legFoot);
            lights.Strip(At(x, 12.94f, z + 0.6f), At(x, 17.92f, z + 0.6f), 0.11f, legHead);
        }
    // A spacing of 184 / 60 puts dashes 15 and 45 on the towers and dash 30 at mid-span. These 61,
    // the 101 deck strips and 8 leg strips make 170, the value of BridgeLightStrips, so changing a
    // loop means changing that constant.
    for (int i = 0; i <= 60; ++i) {
        float zc = -47 + 3.0666666f * static_cast<float>(i);
        float y = CableDashHeight(zc);
        lights.Strip(At(2.07f, y, zc - 0.15f), At(2.07f, y, zc + 0.15f), 0.097f, cable);
    }

    auto mesh = std::make_shared<Mesh>();
    mesh->name = "Gwangan architectural light fittings";
    mesh->SetVertices(std::move(lights.vertices));
    // This channel carries strip axes, not surface normals; recalculating normals would destroy
    // what the shader widens along.
    mesh->SetNormals(std::move(lights.axes));
    mesh->SetUVs(0, std::move(lights.widths));
    mesh->SetColors(std::move(lights.colors));
    mesh->SetTriangles(lights.indices);
    mesh->RecalculateBounds();
    // Keep this last on the mesh: the channels and bounds must be complete before the CPU copy
    // goes.
    mesh->UploadAndDropCpuCopy();

    GameObject* go = GameObject::Create("Gwangan architectural light fittings", root);
    go->AddComponent<MeshFilter>()->sharedMesh = mesh;
    auto* renderer = go->AddComponent<MeshRenderer>();
    renderer->shadowCastingMode = ShadowCastingMode::Off;
    renderer->receiveShadows = false;
    auto glow = std::make_shared<Material>(WorldFactories::CoastShader("Coast/BridgeGlow"));
    glow->name = "Gwangan architectural light fittings";
    renderer->SetSharedMaterial(glow);
}

}  // namespace vestrel
