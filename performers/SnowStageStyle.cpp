/*
 * Dresses a performer's rig by hiding the boots, hanging generated meshes on boots and pelvis, and
 * feeding shader values and blend shapes while the costume is worn. The constructor finds the
 * renderers and builds the pieces, Sample, LookAtLens and Smile write to them afterwards, and
 * Remove undoes the fitting. Renderers are kept as raw pointers paired with their object's
 * instance id, which is looked up before each such write. The drape is cut by casting rays at the
 * baked shorts and cached by shorts mesh, so bodies with the same mesh share one cut.
 */
#include "performers/SnowStageStyle.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Shader.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "performers/PerformerMath.h"
#include "performers/SnowFootwear.h"

namespace vestrel {

using namespace performer_math;

namespace {

// Bodies without a shorts mesh share this key, and with it the one elliptical drape.
constexpr int NoShortsKey = -1;

// Entries stay for the life of the process, so a cut mesh outlives the performer it was made for.
std::map<int, std::shared_ptr<Mesh>>& TailoringCache() {
    static std::map<int, std::shared_ptr<Mesh>> tailoring;
    return tailoring;
}

}  // namespace

int SnowStageStyle::Flow() {
    static const int id = Shader::PropertyToID("_CostumeFlow");
    return id;
}

int SnowStageStyle::EyeAim() {
    static const int id = Shader::PropertyToID("_EyeAim");
    return id;
}

Renderer* SnowStageStyle::Piece::Live() const {
    if (!renderer) return nullptr;
    // The id lookup comes before the renderer is read, so the pointer is followed only while an
    // object with that id still exists.
    GameObject* go = GameObject::FindByInstanceID(owner);
    return go && go == renderer->gameObject() ? renderer : nullptr;
}

SnowStageStyle::Piece SnowStageStyle::Track(Renderer* r) {
    return r ? Piece{r, r->gameObject()->GetInstanceID()} : Piece{};
}

// ---- fitting ----------------------------------------------------------------

SnowStageStyle::SnowStageStyle(Transform* pelvis, Transform* hand, Transform* rightHand, Transform* leftBoot,
                               Transform* rightBoot, SkinnedMeshRenderer* shorts, Transform* cast, Renderer* waves,
                               Renderer* edges, Renderer* curtains) {
    wrist = hand;
    // The curtains are tracked here and again in surfaces[2]; Sample compares the two to pick out
    // the face locks.
    faceLocks = Track(curtains);
    PrepareGesture(hand);
    PrepareRightCurl(rightHand);

    if (cast) {
        for (Renderer* r : cast->gameObject()->GetComponentsInChildren<Renderer>()) {
            const std::string& name = r->gameObject()->name();
            if (name == "eye_l") eyes[0] = Track(r);
            if (name == "eye_r") eyes[1] = Track(r);
        }
        for (SkinnedMeshRenderer* s : cast->gameObject()->GetComponentsInChildren<SkinnedMeshRenderer>()) {
            if (!s->sharedMesh) continue;
            // The index belongs to each mesh, so it is stored per surface; a negative one means
            // the mesh has no such shape.
            int smile = s->sharedMesh->GetBlendShapeIndex("smile");
            if (smile >= 0) smileSurfaces.push_back({s, smile, s->gameObject()->GetInstanceID()});
        }
    }

    // This measures the shorts in the pose they hold right now, so the caller must pose the body
    // before constructing.
    std::shared_ptr<Mesh> panels = Tailoring(pelvis, shorts);
    Fit(0, leftBoot);
    Fit(1, rightBoot);
    if (pelvis) {
        drape = GameObject::Create("Snow \xE2\x80\xA2 ice silk hip drape", pelvis);
        drape->AddComponent<MeshFilter>()->sharedMesh = panels;
        auto* renderer = drape->AddComponent<MeshRenderer>();
        renderer->SetSharedMaterial(Silk());
        surfaces[3] = Track(renderer);
    }
    surfaces[0] = Track(waves);
    surfaces[1] = Track(edges);
    surfaces[2] = Track(curtains);
}

void SnowStageStyle::Fit(int side, Transform* boot) {
    if (!boot) return;
    // The boot's renderer has to be found before the trainer is created, since the trainer puts
    // another MeshRenderer under the same boot. It is only disabled, which lets Remove show it
    // again.
    originalBoots[side] = boot->gameObject()->GetComponentInChildren<MeshRenderer>();
    if (originalBoots[side]) originalBoots[side]->enabled = false;
    trainers[side] = GameObject::Create("Snow \xE2\x80\xA2 stage trainer", boot);
    trainers[side]->AddComponent<MeshFilter>()->sharedMesh = SnowFootwear::Mesh();
    trainers[side]->AddComponent<MeshRenderer>()->SetSharedMaterial(Silk());
}

std::shared_ptr<Material> SnowStageStyle::Silk() {
    // One material serves the drape and the trainers of every performer; Sample varies values per
    // renderer through property blocks instead.
    static std::shared_ptr<Material> silk = SilkOn("Performers/SnowJacquard");
    return silk;
}

std::shared_ptr<Material> SnowStageStyle::SilkOn(std::string_view shaderName) {
    // Shader::Find warns once when the jacquard is missing; the costume then
    // wears a plain lit surface rather than vanishing.
    Shader* shader = Shader::Find(shaderName);
    if (!shader) shader = Shader::Find("lit");
    if (!shader) return nullptr;
    auto silk = std::make_shared<Material>(shader);
    silk->name = "Snow ice silk";
    return silk;
}

void SnowStageStyle::Remove() {
    // Both releases write to the rig and the eyes, so they come before any piece is taken away.
    ReleaseGreeting();
    ReleaseGaze();
    for (int side = 0; side < 2; ++side) {
        if (originalBoots[side]) originalBoots[side]->enabled = true;
        if (trainers[side]) {
            // Deactivating hides the trainer at once, even if destruction is put off to a later
            // point.
            trainers[side]->SetActive(false);
            GameObject::Destroy(trainers[side]);
        }
        // Clearing the pointers makes a second Remove harmless to boots and trainers.
        originalBoots[side] = nullptr;
        trainers[side] = nullptr;
    }
    if (drape) {
        drape->SetActive(false);
        GameObject::Destroy(drape);
        drape = nullptr;
    }
    surfaces[3] = {};
}

// ---- hip drape --------------------------------------------------------------

std::shared_ptr<Mesh> SnowStageStyle::Tailoring(Transform* pelvis, SkinnedMeshRenderer* shorts) {
    // The key is the mesh, not the body. The first body to ask with a given shorts mesh settles
    // the cut for later ones, including the pose it was measured in.
    const int key = shorts && shorts->sharedMesh ? shorts->sharedMesh->id() : NoShortsKey;
    auto& cache = TailoringCache();
    auto found = cache.find(key);
    if (found != cache.end()) return found->second;
    return cache[key] = CutPanels(pelvis, shorts);
}

float SnowStageStyle::FarthestHit(Vector3 origin, Vector3 direction, float height, const std::vector<Vector3>& vertices,
                                  const std::vector<int>& triangles) {
    // Starting at 0 discards hits behind the origin, and keeping the largest distance picks the
    // outermost layer of cloth.
    float best = 0;
    const int count = static_cast<int>(vertices.size());
    for (size_t i = 0; i + 2 < triangles.size(); i += 3) {
        int i0 = triangles[i], i1 = triangles[i + 1], i2 = triangles[i + 2];
        if (i0 < 0 || i1 < 0 || i2 < 0 || i0 >= count || i1 >= count || i2 >= count) continue;
        Vector3 v0 = vertices[i0], v1 = vertices[i1], v2 = vertices[i2];
        // The ray is level, so a triangle wholly above or below height cannot be hit. This holds
        // only while height equals origin.y and direction.y is 0.
        if (v0.y > height && v1.y > height && v2.y > height) continue;
        if (v0.y < height && v1.y < height && v2.y < height) continue;
        Vector3 e1 = v1 - v0, e2 = v2 - v0;
        Vector3 p = Vector3::Cross(direction, e2);
        float det = Vector3::Dot(e1, p);
        // A determinant near zero means the ray runs along the triangle's plane or the triangle
        // has no area. Either sign passes, so both faces count.
        if (std::fabs(det) < 1e-8f) continue;
        float inv = 1 / det;
        Vector3 s = origin - v0;
        float u = Vector3::Dot(s, p) * inv;
        // u and v are barycentric coordinates; outside 0..1, or summing past 1, the ray misses the
        // triangle.
        if (u < 0 || u > 1) continue;
        Vector3 q = Vector3::Cross(s, e1);
        float v = Vector3::Dot(direction, q) * inv;
        if (v < 0 || u + v > 1) continue;
        best = std::max(best, Vector3::Dot(e2, q) * inv);
    }
    return best;
}

std::shared_ptr<Mesh> SnowStageStyle::CutPanels(Transform* pelvis, SkinnedMeshRenderer* shorts) {
    std::vector<Vector3> surface;
    std::vector<int> surfaceTriangles;
    if (shorts && shorts->sharedMesh) {
        Mesh baked;
        shorts->BakeMesh(baked);
        // Points go from the shorts' local space through world into the pelvis's space, where the
        // drape is parented.
        Matrix4x4 toPelvis = shorts->transform()->localToWorldMatrix();
        if (pelvis) toPelvis = pelvis->worldToLocalMatrix() * toPelvis;
        surface = baked.vertices();
        for (Vector3& v : surface) v = toPelvis.MultiplyPoint3x4(v);
        for (int s = 0; s < baked.subMeshCount(); ++s) {
            std::vector<int> t = baked.GetTriangles(s);
            surfaceTriangles.insert(surfaceTriangles.end(), t.begin(), t.end());
        }
    }
    const bool measured = !surface.empty();

    constexpr int Rows = 10, Columns = 41;
    std::vector<Vector3> points;
    std::vector<Vector2> uvs;
    std::vector<Color> colours;
    std::vector<int> triangles;
    points.reserve(2 * Rows * Columns);
    for (int layer = 0; layer < 2; ++layer) {
        const float L = static_cast<float>(layer);
        // Angle 0 faces +z and grows toward -x. Layer 0 runs from 0.05 to 3.65 radians, and layer
        // 1 from 0.17 to 3.44 at 0.71 of the length.
        const float start = 0.05f + 0.12f * L, sweep = (3.65f - 0.21f * L) - start, length = layer == 0 ? 1.0f : 0.71f;
        const int base = layer * Rows * Columns;
        std::array<float, Columns> reach{};
        for (int i = 0; i < Rows; ++i)
            for (int j = 0; j < Columns; ++j) {
                float u = static_cast<float>(j) / 40, v = static_cast<float>(i) / 9;
                float a = start + sweep * Clamp01(u);
                // The hem hangs deepest mid-sweep: in layer 0 the last row reaches 0.055 - 0.22 =
                // -0.165 at u 0.5 but only -0.037 at the two ends.
                float y = 0.055f - v * (0.128f * std::sin(Pi * u) + 0.092f) * length;
                // Three waves fit in 3.6 radians of sweep, and their phase slips by up to 1.45
                // radians on the way down, which slants the folds.
                float ripple = std::sin((a - 0.05f) * 6 * Pi / 3.6f + (0.055f - y) / -0.22f * 1.45f);
                float radius;
                if (measured) {
                    // The direction has unit length, so the hit distance is the radius itself. A
                    // miss returns 0 and the column keeps the reach of the row above.
                    radius = FarthestHit({0, y, -0.017f}, {-std::sin(a), 0, std::cos(a)}, y, surface, surfaceTriangles);
                } else {
                    float ex = 0.15f * std::sin(a), ez = 0.12f * std::cos(a);
                    radius = std::sqrt(ex * ex + ez * ez);
                }
                // The drape never narrows going down a column.
                reach[j] = std::max(reach[j], radius);
                // The clamped input is 0 down to y = -0.09 and 1 at -0.16, so the ripple belongs
                // to the hem and the waist stays smooth.
                float hem = Smooth(Clamp01((y + 0.09f) / -0.07f));
                // With hem within 0..1 the ripple takes away at most 0.004 of the 0.005 clearance,
                // so the cloth stays outside the measured reach. Layer 1 rides 0.003 further out.
                float r = reach[j] + 0.005f + 0.003f * L + 0.004f * ripple * hem;
                points.emplace_back(-std::sin(a) * r, y, std::cos(a) * r - 0.017f);
                uvs.emplace_back(u, v);
                // Red carries the layer. Alpha 1 sets the drape apart from trainer surfaces, which
                // the silk shader knows by alpha 0.
                colours.emplace_back(L, 0.0f, 0.0f, 1.0f);
                // A quad joins this point to the previous row and column, so the first of each
                // only adds points.
                if (i == 0 || j == 0) continue;
                auto at = [&](int row, int col) { return base + row * Columns + col; };
                triangles.insert(triangles.end(), {at(i - 1, j - 1), at(i, j - 1), at(i, j)});
                triangles.insert(triangles.end(), {at(i - 1, j - 1), at(i, j), at(i - 1, j)});
            }
    }

    auto mesh = std::make_shared<Mesh>();
    mesh->name = "Snow's lined hip panels";
    mesh->SetVertices(std::move(points));
    mesh->SetUVs(0, std::move(uvs));
    mesh->SetColors(std::move(colours));
    mesh->SetTriangles(triangles);
    mesh->RecalculateNormals();
    mesh->RecalculateBounds();
    Bounds b = mesh->bounds();
    // The recalculated box fits the still mesh exactly; the padding leaves room for motion beyond
    // it. It must follow RecalculateBounds, which would overwrite it.
    b.extents = b.extents + Vector3(0.02f, 0.02f, 0.02f);
    mesh->SetBounds(b);
    return mesh;
}

// ---- costume flow, gaze and smile -------------------------------------------

void SnowStageStyle::Sample(float phase, float pace) {
    float p = 2 * Pi * phase;
    // Each wave completes whole cycles over the stride, b two and the others one, so phase 1 meets
    // phase 0 without a jump.
    float a = std::sin(p - 0.65f), b = std::cos(2 * p - 1.15f), c = std::sin(p - 1.4f);
    const Vector4 flow(a * pace, b * pace, pace, c * pace);
    Renderer* locks = faceLocks.Live();
    for (const Piece& piece : surfaces) {
        Renderer* r = piece.Live();
        if (!r) continue;
        // Reading the block first keeps values already set on the renderer, since setting it
        // replaces the whole block.
        r->GetPropertyBlock(properties);
        properties.sheet.SetVector(Flow(), r == locks ? flow * 0.1f : flow);
        r->SetPropertyBlock(properties);
    }
}

void SnowStageStyle::LookAtLens(Vector3 lens, float weight) {
    Renderer* live[2] = {eyes[0].Live(), eyes[1].Live()};
    // Both eyes must be alive, or neither moves.
    if (!live[0] || !live[1]) return;
    for (int i = 0; i < 2; ++i) {
        Renderer* eye = live[i];
        // The resting blocks are taken only on the first call of a gaze; later ones would capture
        // the aim itself.
        if (!looking) eye->GetPropertyBlock(restingEyes[i]);
        Vector3 d = Normal(lens - eye->bounds().center);
        Vector3 e = eye->transform()->InverseTransformDirection(d);
        // The aim fades as the lens moves aside: the input is 0 at e.z 0.5 and full from 0.85.
        float g = Smooth(Clamp01((e.z - 0.5f) / 0.35f)) * weight;
        float ox = -0.21f * e.x, oy = 0.19f * e.y;
        float len2 = ox * ox + oy * oy;
        // 0.006084 is 0.078 squared, the longest offset allowed. With e.x 0.6 and e.y 0, ox is
        // -0.126 and is cut to -0.078; scaling both parts alike keeps the direction.
        if (len2 > 0.006084f) {
            float k = 0.078f / std::sqrt(len2);
            ox *= k;
            oy *= k;
        }
        eye->GetPropertyBlock(properties);
        properties.sheet.SetVector(EyeAim(), Vector4(g * ox, g * oy, 0, 0));
        eye->SetPropertyBlock(properties);
    }
    looking = true;
}

void SnowStageStyle::ReleaseGaze() {
    if (!looking) return;
    for (int i = 0; i < 2; ++i)
        if (Renderer* eye = eyes[i].Live()) eye->SetPropertyBlock(restingEyes[i]);
    looking = false;
}

void SnowStageStyle::Smile(float weight) {
    for (const SmileSurface& s : smileSurfaces) {
        GameObject* go = GameObject::FindByInstanceID(s.owner);
        // The owner check comes before the skin is written, as in Piece::Live, so a surface whose
        // object is gone is skipped.
        if (go && go == s.skin->gameObject()) s.skin->SetBlendShapeWeight(s.index, weight);
    }
}

}  // namespace vestrel
