/*
 * Generates the beach walk and the foreshore as meshes under the root, from formulas in z rather
 * than stored shapes. BuildWalk lays two quads per metre strip, sorts them into stone and landing
 * lists, and gives the straight version to a collider and a bent copy to the renderer. BuildShore
 * lays a grid whose rows come from RowAt and whose columns are offsets s from the waterline. The
 * walk's seaward edge and the beach's dry edge both start from ShoreEdgeOffset minus 6, so a
 * change to that line moves both surfaces.
 */
#include "world/CoastWalk.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/physics/MeshCollider.h"
#include "engine/render/Material.h"
#include "engine/render/MaterialFile.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Texture2D.h"
#include "world/CoastLines.h"
#include "world/MillakBend.h"
#include "world/WorldFactories.h"

namespace vestrel {

namespace {

constexpr float WalkWidth = 3.05f;
constexpr float PavingEndX = 10;

float Smooth01(float t) {
    float c = std::clamp(t, 0.0f, 1.0f);
    return c * c * (3 - 2 * c);
}

Vector3 Edge(float z, float across) { return {CoastLines::ShoreEdgeOffset(z) - 6 + across, 0, z}; }

// The growing walk: positions and both texture channels in step, and one
// index list per sub-mesh.
struct WalkBuilder {
    // Next free slot in the presized arrays; it moves on by four per quad, and the index lists
    // refer to these slots.
    int nextVertex = 0;
    std::vector<Vector3> vertices;
    std::vector<Vector2> uv, page;
    std::vector<int> landings, stone;
};

// One row of the foreshore. xw is the waterline's x; the other lengths are offsets from it: eo is
// where the last band of columns begins, ed the dry edge, r the end of the lower slope and c the
// crest of the berm.
struct ShoreRow {
    float z, xw, eo, ed, r, c;
};

ShoreRow RowAt(int j) {
    ShoreRow row{};
    row.z = CoastWalk::ShoreRowZ(j);
    float z = row.z;
    row.xw = CoastWalk::Waterline(z);
    float edge = CoastLines::ShoreEdgeOffset(z) - 6;
    row.eo = std::min(edge - row.xw - 0.25f, 4.32f);
    row.ed = MillakBend::DryEdge(z, edge) - row.xw;
    row.r = 3.4f + 1.2f * std::sin(0.084f * z + 0.9f) + 0.37f * std::sin(0.177f * z);
    row.c = 7.4f + 1.6f * std::sin(0.13f * z) + 1.25f * std::sin(0.037f * z + 0.8f);
    return row;
}

// Offset of column k from the waterline, in bands that meet at their ends: column 48 lies at
// -36.5, column 116 at eo and column 134, the last, at ed. Column 0 cancels xw, so the outer
// border is a straight line at x = -280 however the waterline wanders.
float ShoreColumnS(const ShoreRow& row, int k) {
    if (k == 0) return -280 - row.xw;
    if (k <= 48) return -139 + 102.5f * static_cast<float>(k - 1) / 47;
    if (k <= 116) return -36.5f + (row.eo + 36.5f) * static_cast<float>(k - 48) / 68;
    return row.eo + (row.ed - row.eo) * static_cast<float>(k - 116) / 18;
}

float ShoreHeight(const ShoreRow& row, int k, float s) {
    float y;
    if (s <= row.r) {
        // The clamp keeps the bed flat at -0.92 seaward of the waterline, where s is negative;
        // from there it climbs to -0.77 at r and then to -0.58 at the dry edge.
        y = -0.92f + 0.15f * std::clamp(s / row.r, 0.0f, 1.0f);
    } else {
        // A dry edge on the swash reach leaves the upper beach flat.
        float span = row.ed - row.r;
        y = span == 0 ? -0.77f : -0.77f + 0.19f * std::clamp((s - row.r) / span, 0.0f, 1.0f);
    }
    if (k >= 117) {
        float g = (s - row.c) / 1.55f;
        float berm = 0.22f * std::exp(-g * g) +
                     0.048f * std::sin(0.17f * row.z + 0.73f * s) * std::sin(0.1f * row.z - 0.18f * s);
        // The two fades bring berm and ripples to nothing at eo and at ed, so the last band joins
        // its neighbours without a step. They reach full strength a little over 2 inside either
        // end.
        y += berm * Smooth01(0.48f * (s - row.eo)) * Smooth01(0.45f * (row.ed - s));
    }
    return y;
}

}  // namespace

CoastWalk::CoastWalk(WorldFactories& world, Transform* root) : world(world), root(root) {}

// Centres lie 58 apart, counted from 21, and the strip's midpoint decides which is nearest. Strip
// 49 has its midpoint at 49.5 and belongs to 21; strip 50, at 50.5, belongs to 79.
float CoastWalk::LandingCenter(int z) {
    float n = std::floor((static_cast<float>(z) + 0.5f - 21) / 58 + 0.5f);
    return 21 + 58 * n;
}

bool CoastWalk::IsLandingStrip(int z) {
    // The landing at 137 is left out: the lookout pavilion stands there.
    float center = LandingCenter(z);
    // Midpoints less than 2 from the centre give four strips: 19 to 22 for the landing at 21.
    return std::fabs(static_cast<float>(z) + 0.5f - center) < 2 && std::fabs(center - 137) > 1;
}

// Three pages of 64 strips: -16 to 47 is page 1, 48 to 111 page 2 and 112 to 175 page 3. The range
// check above the division keeps strips outside from getting a page of their own.
int CoastWalk::ExposurePage(int z) {
    if (z < -16 || z > 175) return 0;
    return 1 + static_cast<int>(std::floor((static_cast<float>(z) + 16) / 64));
}

// Rows are about 1.04 apart from z = -24 to 200 and nearly four times as far apart beyond, out to
// -260 and 430. The pieces meet at rows 62 and 278, so the split indices and the divisors must
// change together, along with ShoreRows.
float CoastWalk::ShoreRowZ(int j) {
    float fj = static_cast<float>(j);
    if (j <= 61) return -260 + 236 * fj / 62;
    if (j <= 277) return -24 + 224 * (fj - 62) / 216;
    return 200 + 230 * (fj - 278) / 62;
}

// More negative x is further out to sea: the first bell widens the beach by up to 7.5 around z =
// 58, the second narrows it by up to 6.1 around z = 102.
float CoastWalk::Waterline(float z) {
    float a = (z - 58) / 19, b = (z - 102) / 24;
    return -20.3f - 8.2f * std::cos((z - 72) / 67) - 7.5f * std::exp(-a * a) + 6.1f * std::exp(-b * b) +
           0.63f * std::sin(0.131f * z) + 0.24f * std::sin(0.34f * z + 0.8f);
}

GameObject* CoastWalk::BuildWalk() {
    WalkBuilder walk;
    // Sized for exactly two quads per strip, 398 strips and 3184 vertices. The face lambda writes
    // by index without growing the arrays, so a third quad per strip needs a larger WalkVertices.
    walk.vertices.resize(WalkVertices);
    walk.uv.resize(WalkVertices);
    walk.page.resize(WalkVertices);
    for (int z = WalkFirstZ; z <= WalkLastZ; ++z) {
        float z0 = static_cast<float>(z), z1 = z0 + 1;
        float center = LandingCenter(z);
        int page = ExposurePage(z);
        bool landing = IsLandingStrip(z);
        // The exposure page rides in the second channel: the first one's u
        // runs across the strip and would carry it over an integer inside a face.
        auto stoneUv = [&](Vector3 p) { return Vector2((p.x - CoastLines::WalkKerbX(p.z)) / 12, p.z * 0.125f); };
        // v runs from 0 to 1 over the landing's four strips: for the centre 21, z = 19 gives 0 and
        // z = 23 gives 1.
        auto landingUv = [&](Vector3 p) {
            return Vector2((p.x - Edge(p.z, 0).x) / WalkWidth, (p.z - center + 2) * 0.25f);
        };
        auto face = [&](std::vector<int>& list, bool landingFace, Vector3 a, Vector3 b, Vector3 c, Vector3 d) {
            int s = walk.nextVertex;
            const Vector3 corners[4] = {a, b, c, d};
            for (int i = 0; i < 4; ++i) {
                walk.vertices[s + i] = corners[i];
                walk.uv[s + i] = landingFace ? landingUv(corners[i]) : stoneUv(corners[i]);
                walk.page[s + i] = Vector2(static_cast<float>(page), 0);
            }
            list.insert(list.end(), {s, s + 1, s + 2, s, s + 2, s + 3});
            walk.nextVertex += 4;
        };
        // Corners go along z first and then across, which makes the faces point up. The second
        // quad starts on the same edge points as this one ends on, so no gap opens between walk
        // and paving.
        face(landing ? walk.landings : walk.stone, landing, Edge(z0, 0), Edge(z1, 0), Edge(z1, WalkWidth),
             Edge(z0, WalkWidth));
        face(walk.stone, false, Edge(z0, WalkWidth), Edge(z1, WalkWidth), {PavingEndX, 0, z1}, {PavingEndX, 0, z0});
    }

    GameObject* go = GameObject::Create("Gwangalli paving", root);
    auto* filter = go->AddComponent<MeshFilter>();
    auto* renderer = go->AddComponent<MeshRenderer>();
    // The collider takes the whole unbent walk, landings too.
    std::vector<int> all = walk.stone;
    // The stone list was copied, not moved, because sub-mesh 0 still needs it below.
    all.insert(all.end(), walk.landings.begin(), walk.landings.end());
    go->AddComponent<MeshCollider>()->SetMesh(walk.vertices, std::move(all));

    // The renderer shows the walk bent toward Millak; the collider keeps it
    // straight, where the camera's clearance tests work.
    auto bent = std::make_shared<Mesh>();
    bent->name = "Gwangalli paving";
    std::vector<Vector3> mapped(walk.vertices.size());
    // Mapping moves positions but keeps their number and order, so the index lists and the
    // coordinates taken from the straight walk still fit.
    std::transform(walk.vertices.begin(), walk.vertices.end(), mapped.begin(), MillakBend::Map);
    bent->SetVertices(std::move(mapped));
    bent->SetUVs(0, walk.uv);
    bent->SetUVs(1, walk.page);
    bent->SetSubMeshCount(2);
    bent->SetTriangles(walk.stone, 0);
    bent->SetTriangles(walk.landings, 1);
    bent->RecalculateBounds();
    bent->RecalculateNormals();
    bent->RecalculateTangents();
    filter->sharedMesh = bent;

    // The walk is flat: a shadow of it would only fall on itself.
    renderer->shadowCastingMode = ShadowCastingMode::Off;
    // Materials follow the sub-mesh order set above: stone first, landings second.
    renderer->SetSharedMaterials(
        {CreatePromenadePaving(), world.PromenadeMaterial("Beach stair landings", Color::white, 0.27f, "BeachAccessLanding")});
    return go;
}

GameObject* CoastWalk::BuildShore() {
    std::vector<Vector3> vertices;
    std::vector<Vector2> uv;
    vertices.reserve(ShoreRows * ShoreColumns);
    uv.reserve(ShoreRows * ShoreColumns);
    for (int j = 0; j < ShoreRows; ++j) {
        ShoreRow row = RowAt(j);
        for (int k = 0; k < ShoreColumns; ++k) {
            float s = ShoreColumnS(row, k);
            vertices.push_back({row.xw + s, ShoreHeight(row, k, s), row.z});
            // u carries the signed distance from the waterline, negative out to sea, so the
            // material can tell water from beach without knowing the shore's shape.
            uv.push_back({s, 0});
        }
    }
    std::vector<int> indices;
    indices.reserve(6 * (ShoreRows - 1) * (ShoreColumns - 1));
    for (int j = 0; j < ShoreRows - 1; ++j)
        for (int k = 0; k < ShoreColumns - 1; ++k) {
            // b is the quad's corner in row j, column k; adding ShoreColumns steps to the next
            // row, and this corner order faces up.
            int b = ShoreColumns * j + k;
            indices.insert(indices.end(), {b, b + ShoreColumns, b + ShoreColumns + 1, b, b + ShoreColumns + 1, b + 1});
        }

    auto mesh = std::make_shared<Mesh>();
    mesh->name = "Gwangalli foreshore";
    mesh->SetVertices(std::move(vertices));
    mesh->SetUVs(0, std::move(uv));
    mesh->SetTriangles(indices);
    mesh->RecalculateNormals();
    mesh->UploadAndDropCpuCopy();

    GameObject* go = GameObject::Create("Gwangalli foreshore", root);
    go->AddComponent<MeshFilter>()->sharedMesh = mesh;
    auto* renderer = go->AddComponent<MeshRenderer>();
    renderer->shadowCastingMode = ShadowCastingMode::Off;
    renderer->receiveShadows = true;

    auto bay = std::make_shared<Material>(WorldFactories::CoastShader("Coast/Bay"));
    bay->name = "Gwangalli bay";
    static constexpr const char* Textures[][2] = {
        {"_SkyTex", "Coast/EveningSky"},     {"_HorizonTex", "Coast/Horizon"},
        {"_UpperBeach", "Coast/UpperBeach"}, {"_DampBeach", "Coast/DampBeach"},
        {"_BeachFilm", "Coast/BeachFilm"},   {"_SandTex", "Coast/Sand"},
        {"_SwashSequence", "Coast/SwashSequence"}, {"_BridgeReturns", "Coast/BridgeReturns"},
        {"_SunsetFacets", "Coast/SunsetFacets"},   {"_BreakerFace", "Coast/BreakerFace"},
        {"_WaveTex", "Coast/WaveDetail"},    {"_OffshoreWave", "Coast/OffshoreWave"}};
    for (const auto& [property, path] : Textures) bay->SetTexture(property, Texture2D::Load(path));
    bay->SetVectorArray("_SwimMarks", std::vector<Vector4>(SwimMarkers.begin(), SwimMarkers.end()));
    renderer->SetSharedMaterial(bay);
    return go;
}

std::shared_ptr<Material> CoastWalk::CreatePromenadePaving() {
    auto source = MaterialFile::Load("Coast/PromenadePaving");
    if (!source) return nullptr;
    // With the granite shader at hand a new material takes over the source's maps; otherwise a
    // copy of the source is tuned. Either way the values are set on a separate material and not on
    // the source.
    if (Shader* granite = Shader::Find("Coast/PromenadeGranite")) {
        auto m = std::make_shared<Material>(granite);
        m->name = "PromenadePaving (Coastal Granite)";
        for (const char* map : {"_BaseMap", "_DetailAlbedoMap"}) {
            if (!source->HasProperty(map)) continue;
            m->SetTexture(map, source->GetTexture(map));
            m->SetTextureScale(map, source->GetTextureScale(map));
            m->SetTextureOffset(map, source->GetTextureOffset(map));
        }
        if (source->HasProperty("_BumpMap")) m->SetTexture("_BumpMap", source->GetTexture("_BumpMap"));
        m->SetColor("_BaseColor", Color(0.76f, 0.78f, 0.81f, 1));
        m->SetFloat("_BumpScale", 1.28f);
        m->SetFloat("_DetailAlbedoMapScale", 1);
        m->SetFloat("_Smoothness", 0.9f);
        m->SetFloat("_DampStrength", 0.44f);
        return m;
    }
    // The copy keeps the source's own shader, whose properties are not known here, hence the check
    // before each value.
    auto m = std::make_shared<Material>(*source, "PromenadePaving (Coastal Sunset)");
    if (m->HasProperty("_BaseColor")) m->SetColor("_BaseColor", Color(0.76f, 0.78f, 0.81f, 1));
    if (m->HasProperty("_BumpScale")) m->SetFloat("_BumpScale", 1.22f);
    if (m->HasProperty("_Smoothness")) m->SetFloat("_Smoothness", 0.96f);
    return m;
}

}  // namespace vestrel
