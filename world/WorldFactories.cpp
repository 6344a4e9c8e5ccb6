/*
 * Supplies the materials, coloured primitives and paving geometry that world code builds with.
 * Base chooses between the world's surface and a lit fallback; PromenadeMaterial copies that
 * choice, and EmissiveMat and RoadPaint add their settings to such a copy. Piece shares the
 * material instead and puts its colour in tint, which it overwrites on each call. Textures and the
 * two road paints are cached in the object, so later requests return the same instance, while the
 * paving helpers are static and touch none of that state.
 */
#include "world/WorldFactories.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Texture2D.h"
#include "world/PromenadeMesh.h"

namespace vestrel {

namespace {

float Smooth01(float t) {
    float c = std::clamp(t, 0.0f, 1.0f);
    return c * c * (3 - 2 * c);
}

// The collider each built-in shape comes with, fitted to its mesh.
void AddDefaultCollider(GameObject* go, PrimitiveType shape) {
    switch (shape) {
        case PrimitiveType::Cube: go->AddComponent<BoxCollider>(); break;
        case PrimitiveType::Sphere: go->AddComponent<SphereCollider>(); break;
        // A cylinder gets a capsule too, whose round ends do not follow its flat caps.
        case PrimitiveType::Capsule:
        case PrimitiveType::Cylinder: go->AddComponent<CapsuleCollider>(); break;
        case PrimitiveType::Plane:
        case PrimitiveType::Quad: {
            auto mesh = PrimitiveMeshes::Get(shape);
            go->AddComponent<MeshCollider>()->SetMesh(mesh->vertices(), mesh->GetTriangles(0));
            break;
        }
    }
}

}  // namespace

const std::shared_ptr<Material>& WorldFactories::Base() {
    if (surface) return surface;
    // The world hands its surface over at construction; without it the
    // materials still come out, on the engine's lit shader.
    if (!fallbackSurface_) {
        Log::Error("World materials have no shared surface material: using the plain lit shader");
        fallbackSurface_ = std::make_shared<Material>(Shader::Find("lit"));
    }
    return fallbackSurface_;
}

Shader* WorldFactories::CoastShader(std::string_view name) {
    if (Shader* shader = Shader::Find(name)) return shader;
    Log::Warning("World shader \"" + std::string(name) + "\" falls back to the lit shader");
    return Shader::Find("lit");
}

std::shared_ptr<Texture2D> WorldFactories::CoastTexture(std::string_view name) {
    // Many materials share a picture; one copy of each is enough.
    if (auto it = textures_.find(name); it != textures_.end()) return it->second;
    auto tex = Texture2D::Load(std::string(TextureFolder) + std::string(name));
    if (!tex) Log::Warning("World texture \"" + std::string(TextureFolder) + std::string(name) + "\" is missing");
    // A failed load is stored as null as well, so a missing picture is tried and reported once per
    // name.
    textures_.emplace(std::string(name), tex);
    return tex;
}

std::shared_ptr<Material> WorldFactories::PromenadeMaterial(std::string name, Color color, float smoothness,
                                                            std::string_view texture) {
    auto m = std::make_shared<Material>(*Base(), std::move(name));
    m->SetColor("_BaseColor", color);
    m->SetFloat("_Smoothness", smoothness);
    if (!texture.empty()) m->SetTexture("_BaseMap", CoastTexture(texture));
    return m;
}

std::shared_ptr<Material> WorldFactories::EmissiveMat(std::string name, Color baseCol, Color emission,
                                                      float smoothness, std::string_view texture) {
    auto m = PromenadeMaterial(std::move(name), baseCol, smoothness, texture);
    m->EnableKeyword("_EMISSION");
    m->SetColor("_EmissionColor", emission);
    return m;
}

std::shared_ptr<Material> WorldFactories::RoadPaint(bool yellow) {
    // This is a reference to the member, so the assignment at the end fills the right cache.
    // Callers share the result, and changing it changes the paint wherever it is used.
    std::shared_ptr<Material>& cached = yellow ? yellowEnamel : whiteEnamel;
    if (cached) return cached;
    auto m = yellow ? PromenadeMaterial("Ochre road enamel", Color::FromBytes(225, 166, 62), 0.36f, "RoadEnamel")
                    : PromenadeMaterial("White road enamel", Color::FromBytes(234, 232, 218), 0.36f, "RoadEnamel");
    m->SetMainTextureScale({0.84f, 0.84f});
    m->SetFloat("_Surface", 1);
    // Paint is mixed over the road by its alpha: at 0.75 a pixel is three quarters paint and one
    // quarter road. Leaving depth unwritten keeps the overlay from hiding what is drawn after it.
    m->SetFloat("_SrcBlend", static_cast<float>(BlendFactor::SrcAlpha));
    m->SetFloat("_DstBlend", static_cast<float>(BlendFactor::OneMinusSrcAlpha));
    m->SetFloat("_ZWrite", 0);
    m->SetOverrideTag("RenderType", "Transparent");
    m->EnableKeyword("_SURFACE_TYPE_TRANSPARENT");
    m->SetShaderPassEnabled("ShadowCaster", false);  // paint casts no shadow
    m->SetRenderQueue(RoadPaintQueue);
    cached = m;
    return m;
}

Transform* WorldFactories::Piece(Transform* parent, PrimitiveType shape, std::string name, Vector3 position,
                                 Vector3 scale, Color color) {
    GameObject* go = GameObject::Create(std::move(name), parent);
    go->AddComponent<MeshFilter>()->sharedMesh = PrimitiveMeshes::Get(shape);
    auto* renderer = go->AddComponent<MeshRenderer>();
    AddDefaultCollider(go, shape);
    Transform* t = go->transform();
    t->SetLocalPosition(position);
    t->SetLocalScale(scale);
    renderer->SetSharedMaterial(Base());
    // The property block also keeps these pieces out of StaticBatch::Combine, which skips
    // renderers that have one.
    tint.SetColor("_BaseColor", color);
    renderer->SetPropertyBlock(tint);
    return t;
}

Transform* WorldFactories::FixtureBox(std::string name, float x, float y, float z, float w, float h, float d,
                                      Color color) {
    return Piece(scenicFixtures, PrimitiveType::Cube, std::move(name), {x, y, z}, {w, h, d}, color);
}

void WorldFactories::PavedFace(PromenadeMesh& mesh, Vector3 a, Vector3 b, Vector3 c, Vector3 d, float repeat) {
    // The coordinates depend on position alone, so faces that share an edge and a repeat meet
    // without a seam. With repeat 2, going 0.2 m down a riser moves u by -0.1.
    auto uv = [repeat](Vector3 p) { return Vector2((p.x + p.y) / repeat, p.z / repeat); };
    mesh.Quad(a, b, c, d, uv(a), uv(b), uv(c), uv(d));
}

void WorldFactories::LevelPatch(PromenadeMesh& mesh, float x0, float x1, float z0, float z1, float y, float repeat) {
    PavedFace(mesh, {x0, y, z0}, {x0, y, z1}, {x1, y, z1}, {x1, y, z0}, repeat);
}

std::array<Vector3, 10> WorldFactories::StepProfile(float z) {
    // The factor k varies the depth of a step between 0.38 and 0.78 m along the beach, repeating
    // about every 65 m.
    float k = (std::cos(0.096f * (z - 6)) + 1) / 2;
    float m = (z + 8) - std::floor((z + 8) / 58) * 58;
    // The lift b is 0 within 1.7 m of the rhythm's middle and the full 0.216 m from 4.5 m outward.
    // At z = 21, m is 29 and b is 0; at z = -8, m is 0 and b is 0.216.
    float q = (std::fabs(std::clamp(m, 0.0f, 58.0f) - 29) - 1.7f) / 2.8f;
    float b = 0.216f * Smooth01(q);
    std::array<Vector3, 10> p;
    p[0] = {-5.99f, -0.008f, z};
    for (int i = 1; i <= 3; ++i) {
        float fi = static_cast<float>(i);
        float c = -5.99f - fi * (1.14f + 1.2f * k * k) / 3;
        float d = -0.216f * fi - 0.008f;
        // With b at 0.216 the first tread stays level at -0.008 and drops at its edge; with b at 0
        // it slopes down to -0.224. The last point of the three leaves b out, so the foot of a
        // riser keeps its height along z.
        p[3 * i - 2] = {c + 0.018f, d + b, z};
        p[3 * i - 1] = {c, d + b - 0.012f, z};
        p[3 * i] = {c, d - 0.012f, z};
    }
    return p;
}

}  // namespace vestrel
