#include "engine/core/StableSort.h"
#include "engine/render/RenderPipeline.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Mathf.h"
#include "engine/core/PortableMath.h"
#include "engine/core/Vector2.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

namespace vestrel {
namespace {

constexpr float ShadowPullBack = 60.0f;  // casters up to this far behind a cascade's sphere still shadow it

bool LayerVisible(int mask, int layer) { return (mask & (1 << (layer & 31))) != 0; }

const LightItem* PickMainLight(const std::vector<LightItem>& lights) {
    const LightItem* best = nullptr;
    for (const auto& l : lights) {
        if (l.type != LightType::Directional) continue;
        if (l.isSun) return &l;
        if (!best || l.intensity > best->intensity) best = &l;
    }
    return best;
}

Color Scaled(Color c, float k) { return {c.r * k, c.g * k, c.b * k, 1}; }

float Cross(Vector2 o, Vector2 a, Vector2 b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

// The edges of the convex outline around the points, each once. The
// working arrays are kept from call to call: every cascade of every frame
// asks.
const std::vector<Vector2>& ConvexOutlineEdges(const std::vector<Vector2>& points) {
    static std::vector<Vector2> p, hull, edges;
    p.assign(points.begin(), points.end());
    std::sort(p.begin(), p.end(), [](Vector2 a, Vector2 b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    hull.resize(2 * p.size() + 1);
    size_t k = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        while (k >= 2 && Cross(hull[k - 2], hull[k - 1], p[i]) <= 0) --k;
        hull[k++] = p[i];
    }
    for (size_t i = p.size() - 1, lower = k + 1; i-- > 0;) {
        while (k >= lower && Cross(hull[k - 2], hull[k - 1], p[i]) <= 0) --k;
        hull[k++] = p[i];
    }
    edges.clear();
    for (size_t i = 0; i + 1 < k; ++i) edges.push_back(hull[i + 1] - hull[i]);
    return edges;
}

bool Overlap(const Bounds& a, const Bounds& b) {
    for (int k = 0; k < 3; ++k)
        if (std::fabs(a.center[k] - b.center[k]) > a.extents[k] + b.extents[k]) return false;
    return true;
}

// Points p with Dot(normal, p) + offset >= 0.
struct Plane {
    Vector3 normal;
    float offset;
    float At(Vector3 p) const { return Vector3::Dot(normal, p) + offset; }
};

// Each of the twelve edges of a box-like solid (corners by bits: 1, 2 and 4
// step along its three sides), cut to the part inside every plane; the ends
// of what is left are added to `out`.
void ClipEdges(const std::array<Vector3, 8>& corners, const std::array<Plane, 6>& planes, std::vector<Vector3>& out) {
    for (int i = 0; i < 8; ++i)
        for (int bit : {1, 2, 4}) {
            if (i & bit) continue;
            Vector3 a = corners[static_cast<size_t>(i)], b = corners[static_cast<size_t>(i | bit)];
            float t0 = 0, t1 = 1;
            for (const Plane& plane : planes) {
                float fa = plane.At(a), fb = plane.At(b);
                if (fa < 0 && fb < 0) t0 = 2;
                else if (fa < 0) t0 = std::max(t0, fa / (fa - fb));
                else if (fb < 0) t1 = std::min(t1, fa / (fa - fb));
                if (t0 > t1) break;
            }
            if (t0 > t1) continue;
            out.push_back(a + (b - a) * t0);
            out.push_back(a + (b - a) * t1);
        }
}

}  // namespace

FrameLighting RenderPipeline::BuildLighting(const SceneFrame& frame) {
    FrameLighting out = frame.environment;
    const LightItem* main = PickMainLight(frame.lights);
    if (main) {
        out.hasMainLight = true;
        out.mainLightDirection = main->direction.normalized();
        out.mainLightColor = Scaled(main->color, main->intensity);
        out.mainLightCullingMask = main->cullingMask;
        out.shadowsOn = main->shadows != ShadowMode::None && frame.quality.shadowDistance > 0;
        out.softShadows = main->shadows == ShadowMode::Soft;
        out.shadowStrength = Mathf::Clamp01(main->shadowStrength);
        out.shadowDistance = frame.quality.shadowDistance;
        out.shadowResolution = std::clamp(frame.quality.shadowResolution, 256, 8192);
        out.cascadeCount = std::clamp(frame.quality.shadowCascades, 1, FrameLighting::MaxCascades);
    }
    // The shader takes four more lights: directional ones first, then the brightest.
    static std::vector<const LightItem*> extra;  // kept: every camera of every frame asks
    extra.clear();
    for (const auto& l : frame.lights)
        if (&l != main && l.intensity > 0) extra.push_back(&l);
    StableSortInPlace(extra.begin(), extra.end(), [](const LightItem* a, const LightItem* b) {
        bool da = a->type == LightType::Directional, db = b->type == LightType::Directional;
        if (da != db) return da;
        return a->intensity > b->intensity;
    });
    int n = 0;
    for (const LightItem* lp : extra) {
        if (n >= FrameLighting::MaxAdditionalLights) break;
        const LightItem& l = *lp;
        size_t i = static_cast<size_t>(n++);
        out.lightColor[i] = Scaled(l.color, l.intensity);
        out.lightCullingMask[i] = l.cullingMask;
        if (l.type == LightType::Directional) {
            out.lightPosition[i] = -l.direction.normalized();
            out.lightIsPositional[i] = 0;
            out.lightAttenuation[i] = {0, -2, 1};
        } else {
            out.lightPosition[i] = l.position;
            out.lightIsPositional[i] = 1;
            out.lightSpotDirection[i] = l.direction.normalized();
            float range = std::max(l.range, 0.01f);
            if (l.type == LightType::Spot) {
                float cosOuter = std::cos(0.5f * l.spotAngle * Mathf::Deg2Rad);
                float cosInner = std::cos(0.5f * std::min(l.innerSpotAngle, l.spotAngle) * Mathf::Deg2Rad);
                out.lightAttenuation[i] = {1.0f / (range * range), cosOuter, 1.0f / std::max(cosInner - cosOuter, 1e-3f)};
            } else {
                out.lightAttenuation[i] = {1.0f / (range * range), -2, 1};
            }
        }
    }
    out.additionalLightCount = n;
    return out;
}

std::array<float, 4> RenderPipeline::CascadeSplits(int count) {
    switch (count) {
        case 2: return {0.25f, 1, 1, 1};
        case 3: return {0.15f, 0.4f, 1, 1};
        case 4: return {0.067f, 0.2f, 0.467f, 1};
        default: return {1, 1, 1, 1};
    }
}

Matrix4x4 RenderPipeline::ShadowViewProjection(const CameraItem& camera, Vector3 dir, float sliceNear,
                                               float sliceFar, int resolution, float* radiusOut) {
    // The bounding sphere of the view frustum slice.
    float farZ = std::min(sliceFar, camera.farClip);
    float nearZ = std::max(sliceNear, camera.nearClip);
    float tanHalf = PortableMath::Tan(0.5f * camera.fieldOfView * Mathf::Deg2Rad);
    float midZ = 0.5f * (nearZ + farZ);
    Vector3 center = camera.position + camera.forward * midZ;
    float halfH = farZ * tanHalf, halfW = halfH * camera.aspect;
    float radius = std::sqrt(halfW * halfW + halfH * halfH + (farZ - midZ) * (farZ - midZ));
    float nearHalfH = nearZ * tanHalf, nearHalfW = nearHalfH * camera.aspect;
    radius = std::max(radius, std::sqrt(nearHalfW * nearHalfW + nearHalfH * nearHalfH + (midZ - nearZ) * (midZ - nearZ)));
    radius = std::max(radius, 1.0f);
    if (radiusOut) *radiusOut = radius;

    Matrix4x4 view = ShadowView(dir);
    // Snap the centre to the texel grid in light space.
    float texel = 2.0f * radius / static_cast<float>(resolution);
    Vector3 lc = view.MultiplyPoint3x4(center);
    lc.x = std::floor(lc.x / texel) * texel;
    lc.y = std::floor(lc.y / texel) * texel;
    Matrix4x4 proj = Matrix4x4::Ortho(lc.x - radius, lc.x + radius, lc.y - radius, lc.y + radius,
                                      -lc.z - radius - ShadowPullBack, -lc.z + radius);
    return proj * view;
}

Matrix4x4 RenderPipeline::ShadowView(Vector3 lightDirection) {
    Vector3 dir = lightDirection.normalized();
    Vector3 up = std::fabs(dir.y) > 0.99f ? Vector3::forward : Vector3::up;
    return Matrix4x4::LookAt(Vector3::zero, dir, up);
}

RenderPipeline::CasterRegion RenderPipeline::ShadowCasterRegion(const CameraItem& camera, const Matrix4x4& lightView,
                                                                float sliceNear, float sliceFar, float margin,
                                                                float reach, const std::vector<Bounds>* receivers) {
    // A point samples the cascade its distance from the eye falls in, so it
    // lies no deeper than the far end and, at the frustum's corner, as
    // shallow as the near end times the corner ray's cosine.
    float tanHalf = PortableMath::Tan(0.5f * camera.fieldOfView * Mathf::Deg2Rad);
    float tanWide = tanHalf * camera.aspect;
    float cornerCos = 1.0f / std::sqrt(1 + tanHalf * tanHalf + tanWide * tanWide);
    float farZ = std::min(sliceFar, camera.farClip);
    float nearZ = std::min(std::max(sliceNear * cornerCos, camera.nearClip), farZ);
    Matrix4x4 cameraToWorld = camera.worldToCamera.inverse();
    Vector3 right = cameraToWorld.MultiplyVector({1, 0, 0}).normalized();
    Vector3 up = cameraToWorld.MultiplyVector({0, 1, 0}).normalized();
    const Vector3 eye = camera.position, ahead = camera.forward;
    std::array<Vector3, 8> slice;
    for (int i = 0; i < 8; ++i) {
        float z = i & 4 ? farZ : nearZ, sx = i & 1 ? 1.0f : -1.0f, sy = i & 2 ? 1.0f : -1.0f;
        slice[static_cast<size_t>(i)] = eye + ahead * z + right * (sx * z * tanWide) + up * (sy * z * tanHalf);
    }
    CasterRegion out;
    out.lightView = lightView;
    static std::vector<Vector3> points;  // kept between calls, as the outline below
    points.assign(slice.begin(), slice.end());

    if (receivers) {
        Bounds sliceBox(slice[0], Vector3::zero);
        for (Vector3 p : slice) sliceBox.Encapsulate(p);
        bool any = false;
        Bounds taking;
        for (const Bounds& r : *receivers) {
            if (!Overlap(sliceBox, r)) continue;
            if (any) taking.Encapsulate(r);
            else taking = r, any = true;
        }
        if (!any) {
            out.empty = true;
            return out;
        }
        // The slice and the box around its receivers are both convex: where
        // they meet, every corner lies on an edge of one clipped by the other.
        const std::array<Plane, 6> slicePlanes = {{
            {ahead, -Vector3::Dot(ahead, eye) - nearZ},
            {-ahead, Vector3::Dot(ahead, eye) + farZ},
            {ahead * tanWide - right, Vector3::Dot(right - ahead * tanWide, eye)},
            {ahead * tanWide + right, -Vector3::Dot(right + ahead * tanWide, eye)},
            {ahead * tanHalf - up, Vector3::Dot(up - ahead * tanHalf, eye)},
            {ahead * tanHalf + up, -Vector3::Dot(up + ahead * tanHalf, eye)},
        }};
        // Shadows are sampled off the surface by the normal bias, which the
        // margin covers; it also gives a flat receiver some thickness.
        taking.extents += Vector3(margin, margin, margin);
        const Vector3 lo = taking.min(), hi = taking.max();
        const std::array<Plane, 6> boxPlanes = {{
            {{1, 0, 0}, -lo.x}, {{-1, 0, 0}, hi.x}, {{0, 1, 0}, -lo.y},
            {{0, -1, 0}, hi.y}, {{0, 0, 1}, -lo.z}, {{0, 0, -1}, hi.z},
        }};
        std::array<Vector3, 8> box;
        for (int i = 0; i < 8; ++i)
            box[static_cast<size_t>(i)] = {i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z};
        points.clear();
        ClipEdges(slice, boxPlanes, points);
        ClipEdges(box, slicePlanes, points);
        if (points.empty()) {
            out.empty = true;
            return out;
        }
    }

    // The light's view looks down -z: its casters stand towards +z, and in
    // the world from the receivers back towards the light.
    Vector3 towardLight = lightView.inverse().MultiplyVector({0, 0, 1}).normalized() * reach;
    out.light = Bounds(lightView.MultiplyPoint3x4(points[0]), Vector3::zero);
    out.world = Bounds(points[0], Vector3::zero);
    static std::vector<Vector2> outline;
    outline.clear();
    for (Vector3 p : points) {
        Vector3 seen = lightView.MultiplyPoint3x4(p);
        outline.push_back({seen.x, seen.y});
        out.light.Encapsulate(seen);
        out.world.Encapsulate(p);
        out.world.Encapsulate(p + towardLight);
    }
    const Vector3 grow(margin, margin, margin);
    out.light.SetMinMax(out.light.min() - grow, out.light.max() + grow + Vector3(0, 0, reach));
    out.world.extents += grow;

    // The slice seen down the light is a thin, tilted outline whose square
    // holds far more than it; a caster shades it only where their outlines
    // meet, so neither has an axis that parts them.
    auto addAxis = [&](Vector2 across) {
        across = across.normalized();
        if (across == Vector2() || out.axisCount == static_cast<int>(out.axes.size())) return;
        float lo = Vector2::Dot(across, outline[0]), hi = lo;
        for (Vector2 p : outline) {
            float d = Vector2::Dot(across, p);
            lo = std::min(lo, d), hi = std::max(hi, d);
        }
        out.axes[static_cast<size_t>(out.axisCount++)] = {across.x, across.y, lo - margin, hi + margin};
    };
    // A world box seen down the light is outlined by its three axes' images.
    for (int k = 0; k < 3; ++k) addAxis({-lightView(1, k), lightView(0, k)});
    for (Vector2 edge : ConvexOutlineEdges(outline)) addAxis({-edge.y, edge.x});
    return out;
}

bool RenderPipeline::CasterRegion::Holds(const Bounds& caster) const {
    if (empty) return false;
    // Both boxes' axes: the world box alone lets a long caster past the
    // light's corners, the light's alone a tilted one.
    if (!Overlap(world, caster) || !Overlap(light, caster.Transformed(lightView))) return false;
    const Vector3 seen = lightView.MultiplyPoint3x4(caster.center);
    for (int a = 0; a < axisCount; ++a) {
        const Axis& axis = axes[static_cast<size_t>(a)];
        float centre = axis.x * seen.x + axis.y * seen.y, half = 0;
        for (int k = 0; k < 3; ++k) half += std::fabs(axis.x * lightView(0, k) + axis.y * lightView(1, k)) * caster.extents[k];
        if (centre + half < axis.lo || centre - half > axis.hi) return false;
    }
    return true;
}

bool RenderPipeline::InFrustum(const Matrix4x4& m, const Bounds& b) {
    // Planes from the rows of the view-projection matrix.
    auto row = [&](int r) { return Vector4(m(r, 0), m(r, 1), m(r, 2), m(r, 3)); };
    Vector4 r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
    const Vector4 planes[6] = {r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
    for (const auto& p : planes) {
        float reach = std::fabs(p.x) * b.extents.x + std::fabs(p.y) * b.extents.y + std::fabs(p.z) * b.extents.z;
        float d = p.x * b.center.x + p.y * b.center.y + p.z * b.center.z + p.w;
        if (d + reach < 0) return false;
    }
    return true;
}

namespace {

struct Scratch {
    std::vector<DrawItem> opaque, transparent, casters, sorting;
    std::vector<Bounds> receivers;
};

// The frame's CPU-posed casters in world space, rebuilt for each camera; its
// arrays are kept from frame to frame.
struct ShadowBatchMesh {
    Mesh mesh;
    std::vector<Vector3> vertices;
    std::vector<int> triangles;
    // What the mesh's triangles are made of, draw by draw: the source's
    // triangles (by stamp), its submesh and its first vertex in the batch,
    // then the vertex count. The casters move every frame but their
    // triangles seldom change, so the mesh keeps them while these stay.
    struct Source {
        std::uint64_t stamp = 0;
        int submesh = 0, base = 0;
        const std::vector<std::uint32_t>* indices = nullptr;
        bool operator==(const Source& o) const { return stamp == o.stamp && submesh == o.submesh && base == o.base; }
    };
    std::vector<Source> sources, builtFrom;
};

ShadowBatchMesh& PosedCasters() {
    static auto* batch = [] {
        auto* b = new ShadowBatchMesh();  // lives for the process, like the sky
        b->mesh.name = "Shadow batch";
        b->mesh.MarkDynamic();
        return b;
    }();
    return *batch;
}

}  // namespace

void RenderPipeline::ShadowCasters(const std::vector<DrawItem>& items, int lightCullingMask, std::vector<DrawItem>& out,
                                   Vector3 eye, float reach) {
    out.clear();
    auto casts = [&](const DrawItem& item) {
        // A material's shadow pass is enabled only where its shader has one.
        return item.castShadows && item.mesh && item.material && item.material->shader() &&
               item.material->GetShaderPassEnabled("ShadowCaster") && LayerVisible(lightCullingMask, item.layer);
    };
    // Only what stands within reach of the eye joins the batch; the rest is
    // culled one by one as before.
    // A cut-out caster needs its material's map, which the batch lacks.
    auto batches = [&](const DrawItem& item) {
        if (!item.shadowBatch || !item.mesh->isReadable() || item.material->IsAlphaTested()) return false;
        Vector3 d = Vector3::Max(Vector3::zero, Vector3::Max(item.worldBounds.min() - eye, eye - item.worldBounds.max()));
        return d.sqrMagnitude() <= reach * reach;
    };
    // One renderer's draws follow one another, each with the renderer's mesh and place.
    auto sameRenderer = [](const DrawItem& a, const DrawItem& b) {
        return a.mesh == b.mesh && a.objectToWorld == b.objectToWorld;
    };
    // Casters posed on the CPU this frame (skinned copies) and small ones are
    // joined into one mesh in world space, when there are two or more of
    // them: their shadows then cost one draw a cascade, not one a renderer.
    int posed = 0;
    const DrawItem* last = nullptr;
    for (const DrawItem& item : items) {
        if (!casts(item) || !batches(item)) continue;
        if (!last || !sameRenderer(*last, item)) ++posed;
        last = &item;
    }
    const bool batching = posed >= 2;
    ShadowBatchMesh& batch = PosedCasters();
    batch.vertices.clear();
    batch.sources.clear();
    const DrawItem* firstPosed = nullptr;
    Bounds posedBox;
    last = nullptr;
    int base = 0;

    // Depth alone does not tell materials apart: a renderer's submeshes that
    // follow one another in the mesh, and all cast, are one draw over the box
    // around them; a cut-out one, which casts through its own map, on its own.
    for (const DrawItem& item : items) {
        if (!casts(item)) continue;
        if (batching && batches(item)) {
            if (!last || !sameRenderer(*last, item)) {
                base = static_cast<int>(batch.vertices.size());
                // The array comes back from the mesh each frame with last
                // frame's room, so the pushes grow nothing once warm.
                for (const Vector3& v : item.mesh->vertices())
                    batch.vertices.push_back(item.objectToWorld.MultiplyPoint3x4(v));
            }
            last = &item;
            batch.sources.push_back(
                {item.mesh->trianglesStamp(), item.submesh, base, &item.mesh->indices(item.submesh)});
            if (firstPosed) posedBox.Encapsulate(item.worldBounds);
            else firstPosed = &item, posedBox = item.worldBounds;
            continue;
        }
        if (!out.empty()) {
            DrawItem& run = out.back();
            if (run.mesh == item.mesh && item.submesh == run.submesh + run.submeshSpan && run.bones == item.bones &&
                run.layer == item.layer && run.objectToWorld == item.objectToWorld &&
                !run.material->IsAlphaTested() && !item.material->IsAlphaTested()) {
                ++run.submeshSpan;
                run.worldBounds.Encapsulate(item.worldBounds);
                continue;
            }
        }
        out.push_back(item);
        out.back().submeshSpan = 1;
    }
    if (!firstPosed) return;
    Mesh& mesh = batch.mesh;
    batch.sources.push_back({0, -1, static_cast<int>(batch.vertices.size()), nullptr});
    if (batch.sources == batch.builtFrom) {
        mesh.SwapVertices(batch.vertices);
    } else {
        batch.triangles.clear();
        for (const ShadowBatchMesh::Source& source : batch.sources) {
            if (!source.indices) continue;
            for (std::uint32_t i : *source.indices) batch.triangles.push_back(source.base + static_cast<int>(i));
        }
        mesh.SetTriangles({}, 0, false);  // the old triangles may reach past the new vertices
        mesh.SwapVertices(batch.vertices);
        mesh.SetTriangles(batch.triangles, 0, false);
        batch.builtFrom.swap(batch.sources);
    }
    mesh.SetBounds(posedBox);
    DrawItem joined;
    joined.mesh = &mesh;
    joined.material = firstPosed->material;
    joined.worldBounds = posedBox;
    joined.layer = firstPosed->layer;
    joined.shadowsOnly = true;
    out.push_back(joined);
}

Mesh* RenderPipeline::SkyMesh() {
    static Mesh* mesh = [] {
        auto* m = new Mesh();  // lives for the process, like the shaders
        m->name = "Sky cube";
        std::vector<Vector3> v;
        for (int i = 0; i < 8; ++i) v.push_back({i & 1 ? 1.f : -1.f, i & 2 ? 1.f : -1.f, i & 4 ? 1.f : -1.f});
        m->SetVertices(v);
        m->SetTriangles({0, 1, 3, 0, 3, 2, 4, 6, 7, 4, 7, 5, 0, 4, 5, 0, 5, 1,
                         2, 3, 7, 2, 7, 6, 0, 2, 6, 0, 6, 4, 1, 5, 7, 1, 7, 3});
        return m;
    }();
    return mesh;
}

void RenderPipeline::RenderCamera(RenderBackend& backend, const CameraItem& camera, const SceneFrame& frame) {
    FrameLighting lighting = BuildLighting(frame);
    Matrix4x4 viewProj = camera.projection * camera.worldToCamera;

    // Kept from camera to camera, so a warm frame does not go to the heap.
    static Scratch scratch;
    std::vector<DrawItem>& opaque = scratch.opaque;
    std::vector<DrawItem>& transparent = scratch.transparent;
    std::vector<Bounds>& receivers = scratch.receivers;
    opaque.clear();
    transparent.clear();
    receivers.clear();
    for (const auto& item : frame.items) {
        if (!item.mesh || !item.material || !item.material->shader() || item.shadowsOnly) continue;
        if (!LayerVisible(camera.cullingMask, item.layer)) continue;
        if (!InFrustum(viewProj, item.worldBounds)) continue;
        DrawItem d = item;
        d.sortDepth = Vector3::Dot(item.worldBounds.center - camera.position, camera.forward);
        (d.material->renderQueue() <= RenderQueue::GeometryLast ? opaque : transparent).push_back(d);
        if (item.receiveShadows) receivers.push_back(item.worldBounds);
    }

    if (lighting.shadowsOn) {
        const LightItem* main = PickMainLight(frame.lights);
        int count = lighting.cascadeCount;
        int tile = count > 1 ? lighting.shadowResolution / 2 : lighting.shadowResolution;
        auto splits = CascadeSplits(count);
        Matrix4x4 bias = Matrix4x4::Translate({0.5f, 0.5f, 0.5f}) * Matrix4x4::Scale({0.5f, 0.5f, 0.5f});
        std::vector<DrawItem>& casters = scratch.casters;
        ShadowCasters(frame.items, lighting.mainLightCullingMask, casters, camera.position,
                      lighting.shadowDistance + ShadowPullBack);
        backend.BeginShadows(lighting);
        float sliceNear = camera.nearClip;
        const Matrix4x4 lightView = ShadowView(lighting.mainLightDirection);
        for (int c = 0; c < count; ++c) {
            auto ci = static_cast<size_t>(c);
            float sliceFar = splits[ci] * lighting.shadowDistance;
            float radius = 1;
            Matrix4x4 lightVP = ShadowViewProjection(camera, lighting.mainLightDirection, sliceNear, sliceFar, tile,
                                                     &radius);
            lighting.worldToShadow[ci] = bias * lightVP;
            lighting.cascadeEnd[ci] = sliceFar;
            // Biases come in shadow texels, so they hold at any resolution;
            // the depth one is turned from metres into the map's [0, 1] depth.
            float texel = 2.0f * radius / static_cast<float>(tile);
            Vector3 depthRow(lightVP(2, 0), lightVP(2, 1), lightVP(2, 2));
            lighting.cascadeDepthBias[ci] = main->shadowBias * texel * 0.5f * depthRow.magnitude();
            lighting.cascadeNormalBias[ci] = main->shadowNormalBias * texel;
            // The map's square holds the slice's whole bounding sphere; only
            // casters over what the slice's receivers can sample are drawn.
            // The margin covers their normal offset and the filter's taps.
            CasterRegion region = ShadowCasterRegion(camera, lightView, sliceNear, sliceFar,
                                                     lighting.cascadeNormalBias[ci] + 2 * texel, radius + ShadowPullBack,
                                                     &receivers);
            backend.BeginShadowCascade(c, lightVP);
            for (const auto& item : casters) {
                if (!InFrustum(lightVP, item.worldBounds) || !region.Holds(item.worldBounds)) continue;
                backend.DrawShadowCaster(item);
            }
            sliceNear = sliceFar;
        }
        backend.EndShadows();
    }

    std::sort(opaque.begin(), opaque.end(), [](const DrawItem& a, const DrawItem& b) {
        int qa = a.material->renderQueue(), qb = b.material->renderQueue();
        if (qa != qb) return qa < qb;
        if (a.material->shader() != b.material->shader()) return a.material->shader()->id() < b.material->shader()->id();
        if (a.material->variantKey() != b.material->variantKey()) return a.material->variantKey() < b.material->variantKey();
        if (a.material != b.material) return a.material->id() < b.material->id();
        return a.sortDepth < b.sortDepth;
    });
    StableSortWith(transparent, scratch.sorting, [](const DrawItem& a, const DrawItem& b) {
        int qa = a.material->renderQueue(), qb = b.material->renderQueue();
        if (qa != qb) return qa < qb;
        return a.sortDepth > b.sortDepth;
    });

    backend.BeginCamera(camera, lighting, frame.quality);
    for (const auto& d : opaque) backend.Draw(d);
    if (camera.clearFlags == CameraClearFlags::Skybox && frame.skybox && frame.skybox->shader()) {
        DrawItem sky;
        sky.mesh = SkyMesh();
        sky.material = frame.skybox;
        sky.castShadows = sky.receiveShadows = false;
        backend.Draw(sky);
    }
    for (const auto& d : transparent) backend.Draw(d);
    backend.EndCamera(camera.postProcessing ? frame.post : nullptr);
}

}  // namespace vestrel
