/*
 * Builds the distant scenery around the district: a relief mesh of the inland hills and curved,
 * fading strips of hillside, apartments and trees. InlandRelief loads height samples and passes
 * them to ReliefMesh, which asks ReliefTruePoint for each real position and then pulls the points
 * close. CityReturns makes one material per picture, hangs the strips with CityArc, and then adds
 * the Millak approach and a return court to the shared batches before flushing them. What is built
 * here goes under the coast root and casts no shadows when it is relief or a strip.
 */
#include <algorithm>
#include <cmath>
#include <numbers>

#include "city/ShopStreet.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Transform.h"
#include "engine/render/Bounds.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Shader.h"
#include "engine/render/Texture2D.h"
#include "world/BatchObject.h"

namespace vestrel {

namespace {

using Street = CoastalStreet::ShopStreet;

constexpr int Rings = Street::ReliefRings, Columns = Street::ReliefColumns;
// Two bytes per sample; bytes beyond this count are never read.
constexpr size_t ReliefBytes = static_cast<size_t>(Rings * Columns * 2);

// Clamping first lets callers pass ratios outside 0 to 1 and get a flat 0 or 1.
float Smooth(float x) {
    x = std::clamp(x, 0.0f, 1.0f);
    return 3 * x * x - 2 * x * x * x;
}

// a mod 2 in 0..2, whatever the sign of a.
float Mod2(float a) { return a - 2 * std::floor(a / 2); }

}  // namespace

// Rings are spaced by a constant ratio: k = 0 lies 300 out, k = 24 about 1342 and k = 48 at 6000.
// Columns fan from -72 to 72 degrees in steps of 1.5.
Vector3 Street::ReliefTruePoint(std::span<const unsigned char> bytes, int k, int l) {
    const float fk = static_cast<float>(k) / 48;
    const float d = 300 * std::pow(20.0f, fk);
    // Heights fade in over the first 16 rings, so the near edge is level whatever the data holds.
    // At k = 8 the weight is 0.5, and a sample of 106 gives a height of 50.
    const float w = Smooth(3 * fk);
    const float theta = (144 * static_cast<float>(l) / 96 - 72) * std::numbers::pi_v<float> / 180;
    const size_t at = static_cast<size_t>(Columns * k + l) * 2;
    // A short file leaves the far samples missing: they lie at sea level.
    const int sample = at + 1 < bytes.size() ? bytes[at] + 256 * bytes[at + 1] : 0;
    // Samples of 6 or less count as level ground, and the others are lowered by 6 so that no step
    // appears.
    const float A = w * static_cast<float>(std::max(sample - 6, 0));
    return {d * std::cos(theta), A, d * std::sin(theta)};
}

// Keeps two sets of positions: T holds the true ones, used for normals and texture, and M the
// drawn ones.
std::shared_ptr<Mesh> Street::ReliefMesh(std::span<const unsigned char> bytes) {
    std::vector<Vector3> T(static_cast<size_t>(Rings * Columns)), M(T.size()), normals(T.size());
    std::vector<Vector2> uv(T.size());
    std::vector<int> indices;
    indices.reserve(static_cast<size_t>((Rings - 1) * (Columns - 1) * 6));
    for (int k = 0; k < Rings; ++k)
        for (int l = 0; l < Columns; ++l) {
            const int i = Columns * k + l;
            const float fk = static_cast<float>(k) / 48;
            const float d = 300 * std::pow(20.0f, fk), g = 159 + 58 * fk;
            const Vector3 t = ReliefTruePoint(bytes, k, l);
            T[static_cast<size_t>(i)] = t;
            // Scaling the whole vector moves ring d to ring g, between 159 and 217, without
            // changing its direction from the mesh origin. A point 600 high at 6000 is drawn 21.7
            // high at 217, so from the origin it looks the same.
            M[static_cast<size_t>(i)] = t * (g / d);
            // Triangle waves mirror the texture back and forth inside one small patch, avoiding
            // seams and neighbouring parts of the picture. Z is 0 at z = 0, 1 at 460 and 0 again
            // at 920.
            const float Z = 1 - std::fabs(Mod2(t.z / 460) - 1), X = 1 - std::fabs(Mod2(t.x / 380) - 1);
            uv[static_cast<size_t>(i)] = {0.67f + 0.11f * Z, 0.55f + 0.075f * X};
            // The last ring and column only close the quads before them.
            if (k < Rings - 1 && l < Columns - 1)
                indices.insert(indices.end(), {i, i + 1, i + Columns, i + Columns, i + 1, i + Columns + 1});
        }
    // The drawn mesh is flattened with distance; its shading keeps the true slopes.
    auto at = [&](int k, int l) { return T[static_cast<size_t>(Columns * k + l)]; };
    for (int k = 0; k < Rings; ++k)
        for (int l = 0; l < Columns; ++l) {
            // Slopes come from the neighbours on both sides; at a border the clamped index leaves
            // a one-sided difference.
            Vector3 Pl = at(k, std::min(l + 1, Columns - 1)) - at(k, std::max(l - 1, 0));
            Vector3 Pk = at(std::min(k + 1, Rings - 1), l) - at(std::max(k - 1, 0), l);
            // This operand order makes level ground point up; swapping it would turn the shading
            // upside down.
            Vector3 n = Vector3::Cross(Pl, Pk);
            float len = n.magnitude();
            normals[static_cast<size_t>(Columns * k + l)] = len > 1e-5f ? n / len : Vector3();
        }
    auto mesh = BatchObject::MakeMesh("Suyeong inland relief", M, normals, uv, indices);
    return mesh;
}

void Street::InlandRelief() {
    auto bytes = Resources::LoadBytes("Coast/GwanganRelief");
    std::vector<std::uint8_t> data;
    if (!bytes)
        Log::Warning("\"Coast/GwanganRelief\" is missing: the inland relief lies flat");
    else if (bytes->size() < ReliefBytes)
        Log::Warning("\"Coast/GwanganRelief\" holds " + std::to_string(bytes->size()) + " of its " +
                     std::to_string(ReliefBytes) + " bytes: the missing samples lie flat");
    // Left empty when the resource is missing, which ReliefTruePoint reads as zero samples.
    if (bytes) data = std::move(*bytes);
    auto mesh = ReliefMesh(data);
    mesh->UploadAndDropCpuCopy();

    const Material& surface = *(coast.surface ? coast.surface : elevations);
    GameObject* go = BatchObject::Create(coast.root, "Suyeong inland relief", mesh,
                                         MakeMaterial(surface, "ShopsCityHills", 0.12f));
    auto* r = go->GetComponent<MeshRenderer>();
    r->shadowCastingMode = ShadowCastingMode::Off;
    r->receiveShadows = false;
    go->transform()->SetLocalPosition({8, -0.45f, 134});
    coast.inlandRelief = go->transform();
}

// Lays 31 pairs of foot and top vertices along a bowed strip. The middle bulges away in the given
// direction by 0.105 of the width, and u runs from u0 to u1 to select part of the picture.
GameObject* Street::CityArc(const std::string& name, std::shared_ptr<Material> material, int direction, float centerZ,
                            float width, float height, float u0, float u1, float centerX, int /*sort*/) {
    const float dir = static_cast<float>(direction);
    std::vector<Vector3> points;
    std::vector<Vector2> uv;
    std::vector<Color> colors;
    std::vector<int> indices;
    for (int n = 0; n <= 30; ++n) {
        const float e = static_cast<float>(n) / 30;
        const float f = std::sin(std::numbers::pi_v<float> * e);
        const float o = (e - 0.5f) * width, x = o + centerX;
        // Fades the outer 9% at either end to transparent.
        const float m = Smooth(std::min(e, 1 - e) / 0.09f);
        // Fades and lowers the strip towards negative x: nothing is left at x = -52, half the
        // height at -35 and all of it from -18 on.
        const float q = Smooth((x + 52) / 34);
        // Rounded to whole steps of 1/255.
        const float a = std::nearbyint(m * q * 255);
        const Vector3 foot(x, 0.64f * f - 1, (0.07f * o + 0.105f * f * width) * dir + centerZ);
        points.push_back(foot);
        points.push_back(foot + Vector3(0, q * height, 4.5f * dir));
        const float u = u0 + (u1 - u0) * e;
        uv.insert(uv.end(), {Vector2(u, 0), Vector2(u, 1)});
        colors.insert(colors.end(), 2, Color(1, 1, 1, a / 255));
        if (n < 30) indices.insert(indices.end(), {2 * n, 2 * n + 1, 2 * n + 2, 2 * n + 1, 2 * n + 3, 2 * n + 2});
    }
    auto mesh = std::make_shared<Mesh>();
    mesh->name = name;
    mesh->SetVertices(std::move(points));
    mesh->SetUVs(0, std::move(uv));
    mesh->SetColors(std::move(colors));
    mesh->SetTriangles(indices, 0, false);
    // Must precede the widening below, which starts from these bounds and would otherwise be
    // overwritten.
    mesh->RecalculateBounds();
    // The strips are culled as if they reached over the street, so a camera
    // inside the district never drops them.
    Bounds bounds = mesh->bounds();
    bounds.Encapsulate(Vector3(0, 1, 0));
    bounds.Encapsulate(Vector3(84, 1, 226));
    mesh->SetBounds(bounds);
    mesh->UploadAndDropCpuCopy();
    GameObject* go = BatchObject::Create(coast.root, name, mesh, std::move(material));
    auto* r = go->GetComponent<MeshRenderer>();
    r->shadowCastingMode = ShadowCastingMode::Off;
    r->receiveShadows = false;
    return go;
}

void Street::CityReturns() {
    Shader* shader = CoastShader("Coast/ShopsCityReturn");
    // The renderers have no sorting order of their own; the arcs that share
    // a material share their order too, so the material's queue carries it.
    auto Layer = [&](const char* source, int sort) {
        auto m = std::make_shared<Material>(shader);
        m->name = source;
        if (auto tex = Texture2D::Load(std::string(TextureFolder) + source)) m->SetTexture("_BaseMap", tex);
        SetCoastalSky(*m);
        m->SetRenderQueue(m->renderQueue() + sort);
        return m;
    };
    // The offsets order the layers from far to near: hills, foothill, apartments, canopy. An arc
    // placed in front of another needs a higher offset.
    auto hills = Layer("ShopsCityHills", -25), apartments = Layer("ShopsCityApartments", -23),
         foothill = Layer("ShopsFoothill", -24), canopy = Layer("ShopsCityCanopy", -21);
    CityArc("Southern Busan hillside", hills, -1, -218, 253, 39, 0.055f, 0.98f, -43, -25);
    CityArc("Southern waterfront apartments", apartments, -1, -144, 64, 10.7f, 0.025f, 0.985f, -12, -23);
    CityArc("Northern coastal foothills", foothill, 1, 352, 205, 33, 0.01f, 0.99f, -29, -24);
    CityArc("Northern residential hillside", hills, 1, 398, 250, 46, 0.29f, 0.96f, 71, -25);
    CityArc("Northern harbour apartments", apartments, 1, 310, 67, 11.5f, 0.18f, 0.92f, 11, -23);
    CityArc("Southern treetops", canopy, -1, -124, 94, 5.7f, 0.01f, 0.99f, -19, -21);
    CityArc("Northern treetops", canopy, 1, 290, 105, 6.1f, 0.14f, 0.98f, -15, -21);
    // Ends with its own Flush, so the court is added afterwards and goes out with the flush below.
    MillakApproach();
    ReturnCourt(1, 201);
    Flush(102, nullptr);
}

}  // namespace vestrel
