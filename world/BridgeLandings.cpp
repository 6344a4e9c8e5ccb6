/*
 * Builds the two shore ends of the bridge from formulas instead of stored terrain. An End holds
 * the few numbers that tell south from north, and its Highway and Coast functions give the road
 * and ground positions that the cape mesh, abutment, parapets and scrub are all laid out from.
 * BuildBridgeLandings makes the materials and loads the rock scan first, because Landing, run once
 * per end, reads them from the members. A change to Highway therefore moves the road, the ground
 * levelled beneath it and the gap kept free of bushes together.
 */
#include "world/BridgeLandings.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/PortableMath.h"
#include "engine/core/Random.h"
#include "engine/core/Rect.h"
#include "engine/model/Model.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Texture2D.h"
#include "world/BridgeMesh.h"
#include "world/ShopMesh.h"
#include "world/WorldFactories.h"

namespace vestrel {

namespace {

constexpr float Pi = std::numbers::pi_v<float>;

// Smooth step: 0 up to t = 0, 0.5 at 0.5, 1 from t = 1 on, with no kink at either end.
float S(float t) {
    float c = std::clamp(t, 0.0f, 1.0f);
    return c * c * (3 - 2 * c);
}

// Height is ignored, so a bush on a slope is judged by its distance on the map.
float HorizontalDistance(Vector3 a, Vector3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

// Nothing of the landings casts or receives shadows.
GameObject* Part(const std::string& name, std::shared_ptr<Mesh> mesh, std::shared_ptr<Material> material,
                 GameObject* group) {
    GameObject* go = GameObject::Create(name, group->transform());
    go->AddComponent<MeshFilter>()->sharedMesh = std::move(mesh);
    auto* renderer = go->AddComponent<MeshRenderer>();
    renderer->SetSharedMaterial(std::move(material));
    renderer->shadowCastingMode = ShadowCastingMode::Off;
    renderer->receiveShadows = false;
    return go;
}

}  // namespace

// bridgeX follows the slanted bridge axis, 0.095 m of x per metre of z: (-283 - 45) * 0.095 - 102
// = -133.16, which puts the tip at -193.16.
BridgeLandings::End BridgeLandings::End::South() {
    End e;
    e.endZ = -283;
    e.direction = -1;
    e.bridgeX = (e.endZ - 45) * 0.095f - 102;
    e.tip = e.bridgeX - 60;
    e.seed = 1547;
    return e;
}

BridgeLandings::End BridgeLandings::End::North() {
    End e;
    e.endZ = 389;
    e.direction = 1;
    e.bridgeX = (e.endZ - 45) * 0.095f - 102;
    e.tip = e.bridgeX - 74;
    e.seed = 5149;
    return e;
}

Vector3 BridgeLandings::End::Highway(float at, float level, float n) const {
    float theta = std::clamp(level, 0.0f, QuarterTurn) / TurnRadius;
    float e = std::min(level, 0.0f) + TurnRadius * std::sin(theta);
    float x = at * std::cos(theta) + std::max(level - QuarterTurn, 0.0f) + TurnRadius * (1 - std::cos(theta)) +
              bridgeX + direction * 0.095f * e;
    float y = n + 0.028f * std::max(level, 0.0f);
    float z = endZ + direction * e - direction * at * std::sin(theta);
    return {x, y, z};
}

// The angle around the turn's centre times the radius, plus whatever x lies past that centre. At x
// = bridgeX and 16.5 m beyond, the angle is 45 degrees and the level 12.96, half the turn. The
// floor of 0.001 holds the angle below 90 degrees for points past the centre, where the second
// term takes over.
float BridgeLandings::End::LevelAbreast(float x, float beyond) const {
    return TurnRadius * PortableMath::Atan2(std::max(beyond, 0.0f), std::max(TurnRadius - (x - bridgeX), 0.001f)) +
           std::max(x - bridgeX - TurnRadius, 0.0f);
}

// b grows from 0 at the tip to 1 at v = 0.56 and scales both the width and the hill. At v = 0 it
// removes n from the result altogether, which lets CapeMesh use a single vertex there.
Vector3 BridgeLandings::End::Coast(float v, float n) const {
    float d = direction;
    float X = tip + 220 * v;
    float b = std::sin(std::clamp(v / 0.56f, 0.0f, 1.0f) * Pi / 2);
    float Z = endZ + d * ((24 * v + 57) * b * n -
                          (13 * v + 16 * b + 8 + 1.35f * std::sin(26.4f * v) + 3.5f * std::sin(12.7f * v + d)));
    float ff = (Z - endZ) * d;  // distance beyond the bridge end
    float level = ff < 0 ? ff : LevelAbreast(X, ff);
    Vector3 road = Highway(0, level, 5.76f);
    // The level wanted near the road. On the bridge side it climbs from 1.35 at 21 m before the
    // end to 1.35 + 4.41 = 5.76 at the end, the base height of the road line above, so the two
    // meet without a step.
    float l = ff < 0 ? std::clamp((ff + 21) / 21, 0.0f, 1.0f) * 4.41f + 1.35f : road.y;
    // The clamp matters at n = 1, where the sine of a rounded Pi can fall just below zero and pow
    // would return NaN. Both long edges come out at -2.12.
    float hill = b * std::pow(std::clamp(std::sin(n * Pi), 0.0f, 1.0f), 0.72f) *
                     (10 * v + 11.1f + 1.4f * std::sin(17 * v + 5 * n) + 0.8f * std::sin(9.4f * v - 4.5f * n)) -
                 2.12f;
    float r = std::hypot(X - road.x, Z - road.z);
    // How far the ground follows the road: fully within 3.6 m of the centreline, half at 6.4 m,
    // not at all from 9.2 m on.
    float w = (1 - S((ff - 87) / 22)) * (1 - S((r - 3.6f) / 5.6f));
    // On the bridge side the cape is never raised toward the road.
    float target = ff < 0 && hill < l ? hill : l;
    float Y = hill + std::clamp(w, 0.0f, 1.0f) * (target - hill);
    return {X, Y, Z};
}

std::shared_ptr<Mesh> BridgeLandings::CapeMesh(const End& end) {
    const int columns = CapeColumns, rows = CapeRows;
    std::vector<Vector3> positions;
    positions.reserve(CapeVertexCount);
    positions.push_back(end.Coast(0, 0));  // the tip: every n of row 0 lands here
    for (int j = 1; j < columns; ++j)
        for (int k = 0; k < rows; ++k)
            positions.push_back(end.Coast(static_cast<float>(j) / (columns - 1), static_cast<float>(k) / (rows - 1)));
    std::vector<Vector2> uv;
    uv.reserve(positions.size());
    // Taken from the ground plan, so the texture runs on across the whole cape, one unit to about
    // 9.1 m. It has to happen before positions is moved into the mesh.
    for (Vector3 p : positions) uv.emplace_back(p.x * 0.11f, p.z * 0.11f);

    // Mirrored for the south end, so both capes face up.
    bool north = end.direction >= 0;
    // The apex is vertex 0 and the grid starts at j = 1, so at(2, 3) = 1 + 29 + 3 = 33.
    auto at = [rows](int j, int k) { return 1 + (j - 1) * rows + k; };
    std::vector<int> indices;
    indices.reserve(CapeIndexCount);
    for (int k = 0; k + 1 < rows; ++k) {
        if (north)
            indices.insert(indices.end(), {0, at(1, k + 1), at(1, k)});
        else
            indices.insert(indices.end(), {0, at(1, k), at(1, k + 1)});
    }
    // Two triangles per cell: c + 1 is the neighbour across the cape, c + rows the one further
    // inland.
    for (int j = 1; j + 1 < columns; ++j)
        for (int k = 0; k + 1 < rows; ++k) {
            int c = at(j, k);
            if (north)
                indices.insert(indices.end(), {c, c + rows + 1, c + rows, c, c + 1, c + rows + 1});
            else
                indices.insert(indices.end(), {c, c + rows, c + rows + 1, c, c + rows + 1, c + 1});
        }

    auto mesh = std::make_shared<Mesh>();
    mesh->name = "Intertidal cape";
    mesh->SetVertices(std::move(positions));
    mesh->SetUVs(0, std::move(uv));
    mesh->SetTriangles(indices);
    // Needs the positions and triangles, so it comes before the CPU copy is dropped.
    mesh->RecalculateNormals();
    mesh->UploadAndDropCpuCopy();
    return mesh;
}

// Up to 49 clumps of 7 bushes. The same seed gives the same list only while the draws keep their
// order: a rejected spot skips its two size draws, so changing a limit or the cape's shape also
// changes the bushes after it.
std::vector<BridgeLandings::Bush> BridgeLandings::ScrubLayout(const End& end) {
    Random random(end.seed);
    auto draw = [&random] { return static_cast<float>(random.NextDouble()); };
    std::vector<Bush> bushes;
    for (int f = 0; f < 49; ++f) {
        float cv = 0.11f + 0.85f * draw();
        float cn = 0.3f + 0.49f * draw();
        for (int l = 0; l < 7; ++l) {
            float pv = cv + (draw() - 0.5f) * 0.053f;
            float pn = cn + (draw() - 0.5f) * 0.13f;
            Vector3 p = end.Coast(std::clamp(pv, 0.0f, 1.0f), std::clamp(pn, 0.0f, 1.0f));
            float ff = (p.z - end.endZ) * end.direction;
            Vector3 road = end.Highway(0, end.LevelAbreast(p.x, ff), 5.76f);
            if (p.y < 2 || HorizontalDistance(p, road) < 5.1f) continue;
            Bush bush;
            bush.height = 1.6f + 2.8f * draw();
            bush.halfWidth = bush.height * (0.65f + 0.13f * draw());
            // Sunk by 0.73 m, so that the wide cards do not hang clear of sloping ground.
            bush.foot = p + Vector3::down * 0.73f;
            bush.yaw = 0.61f * static_cast<float>(f) + 0.22f * static_cast<float>(l);
            bushes.push_back(bush);
        }
    }
    return bushes;
}

// Each card runs through the foot to both sides, so steps of 60 degrees over three cards cover the
// full circle.
void BridgeLandings::AddBush(ShopMesh& mesh, const Bush& bush) {
    Vector3 up = Vector3::up * bush.height;
    for (int m = 0; m < 3; ++m) {
        float phi = bush.yaw + static_cast<float>(m) * Pi / 3;
        Vector3 H(bush.halfWidth * std::cos(phi), 0, bush.halfWidth * std::sin(phi));
        mesh.SurfaceQuad(bush.foot - H, bush.foot + H, bush.foot + H + up, bush.foot - H + up, Rect(0, 0, 1, 1));
    }
}

std::shared_ptr<Material> BridgeLandings::CoastalSurface(std::string name, const char* texture, Color tint) {
    auto material = std::make_shared<Material>(WorldFactories::CoastShader("Coast/BridgeCape"));
    material->name = std::move(name);
    material->SetTexture("_BaseMap", Texture2D::Load(std::string(WorldFactories::TextureFolder) + texture));
    material->SetColor("_Tint", tint);
    // On the lit fallback the tint has to go where that shader reads colour.
    if (!material->HasProperty("_Tint")) material->SetColor("_BaseColor", tint);
    return material;
}

GameObject* BridgeLandings::Landing(const End& end) {
    const float d = end.direction;
    GameObject* group =
        GameObject::Create(d < 0 ? "South bridge abutment" : "North bridge abutment", headlands->transform());

    Part("Forested headland and intertidal shoulder", CapeMesh(end), cover, group);

    if (scan_) {
        GameObject* foreshore = GameObject::Create("Surveyed rocky foreshore", group->transform());
        Transform* t = foreshore->transform();
        // The v passed to Coast undoes X = tip + 220 * v, finding the shore at the bridge axis: 60
        // / 220 = 0.27 in the south. Only z is taken from it; n = 0.1 is close to the edge on the
        // bridge side.
        t->SetLocalPosition({end.bridgeX + 2.4f, -2.47f, end.Coast((end.bridgeX - end.tip) / 220, 0.1f).z});
        t->SetLocalRotation(Quaternion::Euler(0, d < 0 ? -8.0f : 172.0f, 0));
        t->SetLocalScale({0.91f, 0.58f, 0.65f});
        Part("Rock outcrop", scan_, rock, foreshore);
    }

    BridgeMesh abutment, road, parapets;
    abutment.Taper(end.Highway(0, 0, -1.92f), end.Highway(0, 0.1f, 4.39f), 6.5f, 4.7f, 5.6f, 3.6f);  // seat
    // Both wing walls spread from 2.75 to 3.72 m off the centreline over the first 8.5 m.
    for (float s : {-1.0f, 1.0f}) {
        abutment.Beam(end.Highway(2.75f * s, 0, 4.3f), end.Highway(3.72f * s, 8.5f, 5.41f), 0.48f, 2.19f);  // wing wall
        abutment.Beam(end.Highway(2.75f * s, -0.3f, 5.65f), end.Highway(3.72f * s, 8.5f, 6.42f), 0.62f, 0.24f);
    }
    // 52 straight pieces of 2 m, the last from 102 to 104. In the turn each bends by about 7
    // degrees. Neighbours share their end points, so the centreline has no gaps.
    for (int k = 0; k <= 102; k += 2) {
        float a = static_cast<float>(k), b = a + 2;
        road.Beam(end.Highway(0, a, 5.99f), end.Highway(0, b, 5.99f), 3.95f, 0.24f);
        for (float s : {-1.0f, 1.0f})
            parapets.Beam(end.Highway(1.99f * s, a, 6.32f), end.Highway(1.99f * s, b, 6.32f), 0.15f, 0.37f);
    }
    Part("Road curving inland", road.Finish("Approach road"), asphalt, group);
    Part("Bridge seats and wing walls", abutment.Finish("Approach abutment"), concrete, group);
    Part("Parapets along the curved approach", parapets.Finish("Parapets"), concrete, group);

    ShopMesh scrub;
    for (const Bush& bush : ScrubLayout(end)) AddBush(scrub, bush);
    // This object does not come from Part, so receiving shadows is switched off here by hand.
    if (GameObject* go = scrub.Finish(group->transform(), "Coastal scrub", needles, false, false))
        go->GetComponent<MeshRenderer>()->receiveShadows = false;
    return group;
}

// Meant to run once: a second call would add another group and point the members at the new one.
void BridgeLandings::BuildBridgeLandings() {
    headlands = GameObject::Create("Gwangan approach headlands", root_);
    cover = CoastalSurface("Headland pine bed", "PineBed", Color::FromBytes(139, 157, 132));
    rock = CoastalSurface("Headland rock", "BridgeCapeStone", Color::FromBytes(200, 198, 190));
    concrete = CoastalSurface("Approach concrete", "PierConcrete", Color::FromBytes(177, 180, 183));
    asphalt = CoastalSurface("Approach asphalt", "ServiceAsphalt", Color::FromBytes(157, 157, 159));
    needles = CoastalSurface("Scrub needles", "PineBough", Color::FromBytes(130, 145, 143));
    // The scrub is single cards seen from every side; two-sided even on the
    // lit fallback, whose default culls back faces.
    needles->SetFloat("_Cull", static_cast<float>(CullMode::Off));
    // Only the model's first mesh is used, shared by both ends. Without it Landing leaves out the
    // foreshore and builds the rest.
    auto model = Model::Load("Coast/BridgeCapeScan");
    scan_ = model && !model->meshes().empty() ? model->meshes()[0] : nullptr;
    if (!scan_) Log::Warning("The bridge landings have no scanned rock: \"Coast/BridgeCapeScan\" did not load");
    south = Landing(End::South());
    north = Landing(End::North());
}

}  // namespace vestrel
