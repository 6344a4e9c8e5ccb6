/*
 * Builds and animates the stage dressing along a course: speed dashes, bollards, beat bars,
 * portals, laser fans and the halo under the dancer. EnsureCourseSpeedMarkers makes the whole set
 * under one root and keeps it until the course or the track changes. On the way it calls
 * BuildCourseStageLights, which leaves the glowing materials and the switchable roots in member
 * fields. From then on UpdateStageMusicPulse recolours the pieces through those shared materials,
 * UpdateStageFloorHalo moves the halo, and SetStageLightingLevel switches the roots on and off.
 */
#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/PrimitiveMeshes.h"
#include "rules/GwangalliCourse.h"
#include "rules/StageTrackCatalog.h"
#include "world/CoastalStreet.h"
#include "world/StageTiming.h"
#include "world/StaticBatch.h"

namespace vestrel {
namespace {

using namespace stage_timing;

float Clamp01(float x) { return std::clamp(x, 0.0f, 1.0f); }

Vector3 Forward(const GwangalliCourse& course, double d) { return course.At(d, 0).rotation * Vector3::forward; }

// The centreline keeps its heading within the threshold over d ± h.
bool Straight(const GwangalliCourse& course, double d, double h, float threshold) {
    // Only the two ends of the window are compared, by the dot product of their headings: 0.985
    // allows a turn of about 10 degrees, 0.96 about 16. Near either end of the course the window
    // is cut short, so it spans less than 2h there.
    Vector3 a = Forward(course, std::max(0.0, d - h));
    Vector3 b = Forward(course, std::min(course.Length(), d + h));
    return Vector3::Dot(a, b) >= threshold;
}

Shader* LitShader() { return Shader::Find("lit"); }

Shader* UnlitShader() {
    if (Shader* unlit = Shader::Find("unlit")) return unlit;
    return LitShader();
}

std::shared_ptr<Material> LitMat(std::string name, Color color, float smoothness) {
    auto m = std::make_shared<Material>(LitShader());
    m->name = std::move(name);
    m->SetColor(color);
    m->SetFloat("_Smoothness", smoothness);
    return m;
}

std::shared_ptr<Material> GlowMat(std::string name, Color color, float smoothness, Color emission) {
    auto m = LitMat(std::move(name), color, smoothness);
    // Switched on once here, so that UpdateStageMusicPulse later needs to write only
    // _EmissionColor to change the glow.
    m->EnableKeyword("_EMISSION");
    m->SetColor("_EmissionColor", emission);
    return m;
}

// A stage primitive: no collider, its own material, shadows as asked.
Transform* Prim(Transform* parent, PrimitiveType shape, std::string name, Vector3 position, Vector3 euler,
                Vector3 scale, const std::shared_ptr<Material>& material, bool castShadows = true,
                bool receiveShadows = true) {
    GameObject* go = GameObject::Create(std::move(name), parent);
    go->AddComponent<MeshFilter>()->sharedMesh = PrimitiveMeshes::Get(shape);
    auto* renderer = go->AddComponent<MeshRenderer>();
    // Pieces given the same pointer share one material object, which is how a single SetColor in
    // UpdateStageMusicPulse recolours a whole row of bars.
    renderer->SetSharedMaterial(material);
    renderer->shadowCastingMode = castShadows ? ShadowCastingMode::On : ShadowCastingMode::Off;
    renderer->receiveShadows = receiveShadows;
    Transform* t = go->transform();
    t->SetLocalPositionAndRotation(position, Quaternion::Euler(euler));
    t->SetLocalScale(scale);
    return t;
}

// A primitive at a course pose (position and rotation), raised by `lift`.
Transform* PrimAt(Transform* parent, PrimitiveType shape, std::string name, const CoursePose& pose, float lift,
                  Vector3 scale, const std::shared_ptr<Material>& material, bool castShadows) {
    // The lift is added along the parent's y axis, not along the pose's own up. Prim takes Euler
    // angles, so it is given none and the pose's quaternion is set afterwards.
    Transform* t = Prim(parent, shape, std::move(name), pose.position + Vector3(0, lift, 0), Vector3::zero, scale,
                        material, castShadows);
    t->SetLocalRotation(pose.rotation);
    return t;
}

bool Near(double d, double station, double within) { return std::fabs(d - station) < within; }

}  // namespace

float CoastalStreet::BeatBarSpacing(float bpm) {
    // Tempos below 60 count as 60, which also keeps a bpm of zero out of the division. At 120 bpm
    // a beat is 0.5 s, so four beats give 2 * MusicPace, and the clamp then holds the spacing
    // between 9.2 and 12.4.
    float beat = 60 / std::max(60.0f, bpm);
    return std::clamp(4 * beat * MusicPace, 9.2f, 12.4f);
}

void CoastalStreet::EnsureCourseSpeedMarkers(const GwangalliCourse* course, bool jongno) {
    auto show = [](Transform* t, bool shown) {
        if (t) t->gameObject()->SetActive(shown);
    };
    // A scenic course, or none, only hides the set. It is not destroyed, so coming back to the
    // same course and track finds it ready.
    if (!course || course->IsScenic()) {
        show(speedMarkersRoot, false);
        return;
    }
    std::string key = activeStageTrack ? activeStageTrack->Id : std::string();
    // Both ids must match: the track decides the colours and the bar spacing, so another track on
    // the same course needs a new set.
    if (speedMarkersRoot && course->Id() == speedMarkersCourse && key == speedMarkersTrackId) {
        show(speedMarkersRoot, true);
        return;
    }
    // The fields below all point into the old set, which goes at once so a
    // course switch never shows two sets side by side.
    if (speedMarkersRoot) GameObject::DestroyImmediate(speedMarkersRoot->gameObject());
    // These transforms belonged to the destroyed tree. While they are null, SetStageLightingLevel
    // and UpdateStageFloorHalo skip them, until BuildCourseStageLights fills them again.
    speedMarkersRoot = stageFootHalo = stageFootOuterHalo = srFloorLightsRoot = ssrLaserFanRoot = nullptr;
    speedMarkersCourse = course->Id();
    speedMarkersTrackId = key;
    // As a child of the district the set disappears whenever ShowCourse hides that district. The
    // root stands in only when there is no district.
    Transform* stage = ActiveEncounterStage(course);
    speedMarkersRoot = GameObject::Create("Course speed markers", stage ? stage : root)->transform();

    auto dashMat = LitMat("WK_SpeedDashMat", jongno ? Color(0.76f, 0.88f, 1, 1) : Color(0.96f, 0.94f, 0.88f, 1),
                          jongno ? 0.55f : 0.25f);
    auto bollardMat =
        LitMat("WK_SpeedBollardMat", jongno ? Color(0.14f, 0.16f, 0.22f, 1) : Color(0.24f, 0.27f, 0.31f, 1), 0.55f);
    // This material is also handed to BuildCourseStageLights, so the bollard rings pulse with the
    // music while the dashes and posts keep their colour.
    auto ringMat = GlowMat("WK_SpeedBollardRingMat", jongno ? Color(0.35f, 0.92f, 1, 1) : Color(1, 0.72f, 0.38f, 1),
                           0.5f, jongno ? Color(0.392f, 1.19f, 1.4f, 1.4f) : Color(0.65f, 0.403f, 0.182f, 0.65f));

    const GwangalliCourse& c = *course;
    double length = c.Length();
    float rail = c.Rail(), second = c.SecondRail(), crossing = c.Crossing();
    // Dashes leave a gap of 4.5 on either side of a hurdle. A second rail of zero or less means
    // the course has only one.
    for (double d = 7.5; d < length - 7.5; d += 5.2) {
        if (Near(d, rail, 4.5) || (second > 0 && Near(d, second, 4.5))) continue;
        // The pairs follow the width of the street: a half width of 5 asks for 2.2 from the
        // centreline, while 2 would give 0.88 and is raised to 1.05 so that the two rows stay
        // apart.
        float o = std::clamp(0.44f * c.CorridorHalfWidth(d), 1.05f, 2.38f);
        for (float s : {-1.0f, 1.0f})
            PrimAt(speedMarkersRoot, PrimitiveType::Cube, "SpeedDash", c.At(d, c.StreetSide(d, s * o)), 0.01f,
                   {0.11f, 0.012f, 1.55f}, dashMat, false);
    }
    for (double e = 10; e < length - 10; e += 7.8) {
        if (Near(e, rail, 6) || (second > 0 && Near(e, second, 6)) || Near(e, crossing, 7.5)) continue;
        float w = c.CorridorHalfWidth(e);
        if (w < 4.2f) continue;
        Vector3 centre = c.At(e, 0).position;
        if (!jongno && std::fabs(centre.x) < 5 && centre.z >= -20 && centre.z <= 250) continue;  // the promenade
        // Bends get no bollards: between 2.5 before the spot and 2.5 after it the heading may turn
        // by about 10 degrees at most.
        if (!Straight(c, e, 2.5, 0.985f)) continue;
        for (float s : {-1.0f, 1.0f}) {
            // The lower limit is just met at the narrowest place let through, where 4.2 - 0.35
            // gives 3.85. From a half width of 6 on, the offset stays at 5.65 and no longer
            // follows the edge.
            CoursePose pose = c.At(e, c.StreetSide(e, s * std::clamp(w - 0.35f, 3.85f, 5.65f)));
            Transform* bollard = GameObject::Create("SpeedBollard", speedMarkersRoot)->transform();
            bollard->SetLocalPositionAndRotation(pose.position, pose.rotation);
            Prim(bollard, PrimitiveType::Cylinder, "Cylinder", {0, 0.36f, 0}, Vector3::zero, {0.12f, 0.36f, 0.12f},
                 bollardMat);
            Prim(bollard, PrimitiveType::Cylinder, "Ring", {0, 0.59f, 0}, Vector3::zero, {0.132f, 0.055f, 0.132f},
                 ringMat, false);
        }
    }
    // Must run before the combining below: it creates the roots listed in `apart` and adds bars
    // and portals to speedMarkersRoot, which has to be complete by then.
    BuildCourseStageLights(c, speedMarkersRoot, ringMat);

    // Hundreds of pieces, a handful of materials: draw each material once.
    // The spot and laser roots switch with the lighting level and the halo
    // follows the runner, so each stays a batch of its own.
    Transform* apart[] = {srFloorLightsRoot, ssrLaserFanRoot, stageFootHalo};
    StaticBatch::Combine(speedMarkersRoot, apart);
    StaticBatch::Combine(srFloorLightsRoot);
    StaticBatch::Combine(ssrLaserFanRoot);
}

void CoastalStreet::BuildCourseStageLights(const GwangalliCourse& course, Transform* parent,
                                           std::shared_ptr<Material> bollardRingMat) {
    stageBollardRingMat = std::move(bollardRingMat);
    const StageTrackInfo* track = activeStageTrack ? activeStageTrack : StageTrackCatalog::DefaultTrackForCourse(&course);
    StageTiming timing = ResolveStageTiming(track);
    stageVerseColor = timing.verse;
    stageChorusColor = timing.chorus;

    auto truss = LitMat("WK_StageTrussMat", Color(0.11f, 0.13f, 0.18f, 1), 0.65f);
    truss->SetFloat("_Metallic", 0.55f);
    // The verse colour is only a starting value here. The first UpdateStageMusicPulse overwrites
    // the colour of the bar, portal and beam materials.
    stageBarMat = GlowMat("WK_StageBeatBarMat", stageVerseColor, 0.8f, stageVerseColor * 1.2f);
    stagePortalMat = GlowMat("WK_StagePortalGlowMat", stageVerseColor, 0.85f, stageVerseColor * 1.6f);
    Shader* unlit = UnlitShader();
    stageBeamMat = MakeAdditiveStageMat(unlit, "WK_StageSkyBeamMat", stageVerseColor * 0.22f);
    stageBeamRoseMat = MakeAdditiveStageMat(unlit, "WK_StageSkyBeamRoseMat", Color(1, 0.42f, 0.78f, 0.2f));
    stageBeamCyanMat = MakeAdditiveStageMat(unlit, "WK_StageSkyBeamCyanMat", Color(0.28f, 0.9f, 1, 0.2f));
    stageHaloMat = MakeAdditiveStageMat(unlit, "WK_StageFootHaloMat", stageChorusColor * 0.25f);

    stageFootHalo = BuildStageFloorHalo(parent, stageHaloMat, 0.68f, 1.18f, "StageCenterSpotlightHalo");
    if (stageFootHalo) {
        // The outer ring is a child of the inner one, so it moves, scales and hides with it, but
        // it has its own switch for levels above 6. It wears the rose beam material, so its
        // brightness follows the beams and not stageHaloMat.
        stageFootOuterHalo =
            BuildStageFloorHalo(stageFootHalo, stageBeamRoseMat, 1.32f, 1.62f, "StageCenterOuterAura");
        stageFootOuterHalo->gameObject()->SetActive(stageLightingLevel > 6);
        // Stays hidden until UpdateStageFloorHalo finds a chorus or a burst to show it for.
        stageFootHalo->gameObject()->SetActive(false);
    }
    srFloorLightsRoot = GameObject::Create("StageLighting_SR_FloorSpots", parent)->transform();
    // The level may have been set before this set existed, so the stored value is applied here
    // with the same limits as in SetStageLightingLevel.
    srFloorLightsRoot->gameObject()->SetActive(stageLightingLevel > 3);
    ssrLaserFanRoot = GameObject::Create("StageLighting_SSR_LaserFans", parent)->transform();
    ssrLaserFanRoot->gameObject()->SetActive(stageLightingLevel > 6);

    double length = course.Length();
    float rail = course.Rail(), second = course.SecondRail(), crossing = course.Crossing();
    float spacing = BeatBarSpacing(timing.bpm);
    // n counts places on the beat grid, not bars laid. A place skipped for a hurdle, the crossing
    // or a bend still uses up its number, so later bars stay on the beat: with a spacing of 10 and
    // a hurdle at 41, the bar at 40 is left out and the next is still at 50.
    for (int n = 0;; ++n) {
        double d = spacing * (n + 1.0);
        if (d >= length - 10) break;
        if (Near(d, rail, 4.8) || (second > 0 && Near(d, second, 4.8)) || Near(d, crossing, 5.2)) continue;
        if (!Straight(course, d, 2.2, 0.985f)) continue;
        float w = course.CorridorHalfWidth(d);
        float o = std::clamp(w - 0.3f, 1.48f, 4.95f);
        // Pods are built only for even n, so the beams alternate from one pod place to the next: n
        // = 0, 4, 8 take the tinted material, n = 2, 6 the rose one.
        const std::shared_ptr<Material>& beam = n % 4 == 0 ? stageBeamMat : stageBeamRoseMat;
        for (float s : {-1.0f, 1.0f}) {
            float lens = -s;
            CoursePose pose = course.At(d, course.StreetSide(d, s * o));
            PrimAt(parent, PrimitiveType::Cube, "StageBeatBar", pose, 0.032f, {0.14f, 0.055f, 2.25f}, stageBarMat,
                   false);
            // The bar is already down at this point. A half width under 3.2, or an odd n, costs
            // the place only its pods.
            if (w < 3.2f || n % 2 != 0) continue;
            Transform* pod = GameObject::Create("FloorSpotPod", srFloorLightsRoot)->transform();
            pod->SetLocalPositionAndRotation(pose.position, pose.rotation);
            Prim(pod, PrimitiveType::Cube, "Base", {0, 0.14f, 0}, Vector3::zero, {0.28f, 0.24f, 0.28f}, truss);
            Prim(pod, PrimitiveType::Cube, "Lens", {0.06f * lens, 0.26f, 0}, Vector3::zero, {0.18f, 0.08f, 0.18f},
                 stagePortalMat, false);
            Prim(pod, PrimitiveType::Cylinder, "Beam", {0.65f * lens, 3.85f, 0.35f}, {5, 0, 12 * s},
                 {0.32f, 3.75f, 0.32f}, beam, false, false);
        }
    }

    float beat = 60 / std::max(60.0f, timing.bpm);
    float drop = SongSecondsToCourseDistance(timing.chorusDropAt);
    // The arch goes where the song's chorus drop falls on the course, held 18 before the crossing
    // and 28 past the first hurdle. The hurdle limit is applied last and wins if the two conflict,
    // a case std::clamp does not allow. With the rail at 40, the crossing at 100 and a drop at 90,
    // the arch stands at 82.
    drop = std::max(std::min(drop, crossing - 18), rail + 28);
    // The build-up portal comes 16 beats earlier, which is 8 s at 120 bpm, and at least 22 before
    // the arch unless the hurdle limit pushes it forward again.
    float pre = SongSecondsToCourseDistance(timing.chorusDropAt - 16 * beat);
    pre = std::max(std::min(pre, drop - 22), rail + 12);

    PlaceStagePortal(course, parent, truss, stagePortalMat, stageBeamMat, 3, false, false, "StageIntroPylons");
    // Fails when the arch sits at its own minimum. With the rail at 40 that is 68, pre becomes 52,
    // and 52 is not below 68 - 16, so this portal and its fan are left out.
    if (pre > rail + 8 && pre < drop - 16) {
        PlaceStagePortal(course, parent, truss, stagePortalMat, stageBeamMat, pre, false, false,
                         "StagePreChorusPortal");
        PlaceSsrLaserFan(course, ssrLaserFanRoot, pre, stageBeamCyanMat, stageBeamRoseMat, stageBeamMat);
    }
    PlaceStagePortal(course, parent, truss, stagePortalMat, stageBeamMat, drop, true, true, "StageChorusDropArch");
    PlaceSsrLaserFan(course, ssrLaserFanRoot, drop, stageBeamRoseMat, stageBeamMat, stageBeamCyanMat);
    // On a course of 20.5 or less this gives 20, which the two Place methods turn down as too near
    // the end, so such a course gets no finale.
    float finale = std::max(20.0f, static_cast<float>(length) - 2.2f);
    PlaceStagePortal(course, parent, truss, stagePortalMat, stageBeamMat, finale, false, true, "StageFinalePylons");
    PlaceSsrLaserFan(course, ssrLaserFanRoot, finale, stageBeamCyanMat, stageBeamRoseMat, stageBeamMat);
}

std::shared_ptr<Material> CoastalStreet::MakeAdditiveStageMat(Shader* shader, std::string name, Color tint) {
    auto m = std::make_shared<Material>(shader);
    m->name = std::move(name);
    m->SetFloat("_Surface", 1);
    m->SetFloat("_Blend", 2);
    // The colour times its alpha is added to what lies behind, so a beam only brightens the
    // picture and its alpha works as a brightness control, which UpdateStageMusicPulse relies on.
    // Without depth writes crossing beams do not cut each other out, and without culling the flat
    // ring shows from both sides.
    m->SetInt("_SrcBlend", static_cast<int>(BlendFactor::SrcAlpha));
    m->SetInt("_DstBlend", static_cast<int>(BlendFactor::One));
    m->SetInt("_ZWrite", 0);
    m->SetInt("_Cull", static_cast<int>(CullMode::Off));
    m->SetRenderQueue(3040);
    m->SetColor(tint);
    return m;
}

Transform* CoastalStreet::BuildStageFloorHalo(Transform* parent, std::shared_ptr<Material> mat, float innerR,
                                              float outerR, std::string name) {
    constexpr int Segments = 32;
    std::vector<Vector3> points;
    std::vector<int> triangles;
    for (int i = 0; i < Segments; ++i) {
        float theta = 2 * std::numbers::pi_v<float> * i / Segments;
        // Even indices hold the inner edge, odd ones the outer. The small height keeps the ring
        // from flickering against the ground.
        points.push_back({innerR * std::cos(theta), 0.022f, innerR * std::sin(theta)});
        points.push_back({outerR * std::cos(theta), 0.022f, outerR * std::sin(theta)});
        // The last segment wraps round to the first two points: for i = 31, j is 0 and the
        // triangles are 62, 1, 63 and 62, 0, 1. Both are wound so that the cross product of their
        // edges points up.
        int j = (i + 1) % Segments;
        triangles.insert(triangles.end(), {2 * i, 2 * j + 1, 2 * i + 1, 2 * i, 2 * j, 2 * j + 1});
    }
    auto mesh = std::make_shared<Mesh>();
    mesh->name = "StageFloorHaloMesh";
    mesh->SetVertices(std::move(points));
    mesh->SetTriangles(triangles);
    mesh->RecalculateNormals();
    mesh->RecalculateBounds();
    // Normals and bounds are worked out from the points, so this has to come after them.
    mesh->UploadAndDropCpuCopy();
    GameObject* go = GameObject::Create(std::move(name), parent);
    go->AddComponent<MeshFilter>()->sharedMesh = mesh;
    auto* renderer = go->AddComponent<MeshRenderer>();
    renderer->SetSharedMaterial(std::move(mat));
    renderer->shadowCastingMode = ShadowCastingMode::Off;
    renderer->receiveShadows = false;
    return go->transform();
}

void CoastalStreet::PlaceStagePortal(const GwangalliCourse& course, Transform* parent,
                                     const std::shared_ptr<Material>& trussMat,
                                     const std::shared_ptr<Material>& glowMat,
                                     const std::shared_ptr<Material>& beamMat, float dist, bool withOverheadArch,
                                     bool withSkyBeams, std::string label) {
    float length = static_cast<float>(course.Length());
    if (dist <= 1 || dist >= length - 0.5f) return;
    // On a bend of more than about 16 degrees the portal moves 4.5 farther along, but no closer
    // than 2 to the end. The half width and the pose below are read at the new place.
    if (!Straight(course, dist, 2.5, 0.96f)) dist = std::clamp(dist + 4.5f, 2.0f, length - 2);
    float half = std::clamp(course.CorridorHalfWidth(dist) - 0.28f, 1.58f, 5.1f);
    Transform* portal = GameObject::Create(std::move(label), parent)->transform();
    CoursePose pose = course.At(dist, 0);
    portal->SetLocalPositionAndRotation(pose.position, pose.rotation);
    // The arch pieces further down sit at fixed heights that fit 6.2: the truss beam reaches from
    // 6.16 to 6.4 and so overlaps the tower tops by 0.04. Changing the height here means moving
    // them too.
    float h = withOverheadArch ? 6.2f : 4.65f;
    for (float s : {-1.0f, 1.0f}) {
        Prim(portal, PrimitiveType::Cube, "TrussTower", {s * half, 0.5f * h, 0}, Vector3::zero, {0.24f, h, 0.24f},
             trussMat);
        // Subtracting a multiple of s shifts a piece inward on both sides. The strip straddles the
        // tower's inner face, and its front at -0.13 stands just clear of the tower's at -0.12.
        Prim(portal, PrimitiveType::Cube, "StageLedStrip", {s * half - 0.125f * s, 0.54f * h, -0.06f}, Vector3::zero,
             {0.08f, 0.78f * h, 0.14f}, glowMat, false);
        Prim(portal, PrimitiveType::Cube, "StageSpotPod", {s * half - 0.14f * s, h + 0.12f, 0}, Vector3::zero,
             {0.34f, 0.24f, 0.34f}, glowMat, false);
        if (withSkyBeams && beamMat)
            Prim(portal, PrimitiveType::Cylinder, "StageSkyBeam", {s * half - 1.45f * s, h + 4.8f, 0.55f},
                 {7, 0, 18 * s}, {0.46f, 5.2f, 0.46f}, beamMat, false, false);
    }
    if (!withOverheadArch) return;
    // From outside to outside the towers measure 2 * half + 0.24, so the beam sticks out by 0.04
    // at each end.
    float span = 2 * half + 0.32f;
    Prim(portal, PrimitiveType::Cube, "ChorusTrussBeam", {0, 6.28f, 0}, Vector3::zero, {span, 0.24f, 0.24f}, trussMat);
    Prim(portal, PrimitiveType::Cube, "ChorusGlowBar", {0, 6.13f, 0}, Vector3::zero, {0.88f * span, 0.1f, 0.16f},
         glowMat, false);
    Prim(portal, PrimitiveType::Cube, "ChorusDiamondCrest", {0, 6.28f, -0.1f}, {0, 0, 45}, {0.68f, 0.68f, 0.18f},
         glowMat, false);
}

void CoastalStreet::PlaceSsrLaserFan(const GwangalliCourse& course, Transform* parent, float dist,
                                     const std::shared_ptr<Material>& leftMat,
                                     const std::shared_ptr<Material>& centerMat,
                                     const std::shared_ptr<Material>& rightMat) {
    if (dist <= 2 || !parent || dist >= static_cast<float>(course.Length()) - 0.5f) return;
    float half = std::clamp(course.CorridorHalfWidth(dist) - 0.28f, 1.58f, 5.1f);
    Transform* fan = GameObject::Create("SsrLaserFan", parent)->transform();
    CoursePose pose = course.At(dist, 0);
    fan->SetLocalPositionAndRotation(pose.position, pose.rotation);
    const std::shared_ptr<Material>* mats[] = {&leftMat, &centerMat, &rightMat};
    const float bases[] = {-28, 0, 28};
    for (float s : {-1.0f, 1.0f})
        for (int k = 0; k < 3; ++k) {
            if (!*mats[k]) continue;
            // For s = 1 the tilts come to 0.6, 16 and 31.4 degrees, and s = -1 mirrors them. On
            // both sides the materials therefore run from the nearly upright laser to the most
            // tilted one, whatever the parameter names suggest.
            float phi = (0.55f * bases[k] + 16) * s;
            float rad = phi * std::numbers::pi_v<float> / 180;
            // The centre shifts sideways by the sine of the laser's own tilt, so the three spread
            // from about one spot above the tower line. At 16 degrees the shift is about 1.79
            // toward the middle.
            Prim(fan, PrimitiveType::Cylinder, "ConcertSkyLaser", {s * half - 6.5f * std::sin(rad), 11.4f, 0.9f},
                 {10, 0, phi}, {0.36f, 7.6f, 0.36f}, *mats[k], false, false);
        }
}

void CoastalStreet::SetStageLightingLevel(int level) {
    // Floor spots come on from level 4, lasers and the outer halo from 7. The stored level also
    // sets the gain in UpdateStageMusicPulse.
    stageLightingLevel = std::clamp(level, 1, 9);
    if (srFloorLightsRoot) srFloorLightsRoot->gameObject()->SetActive(stageLightingLevel > 3);
    if (ssrLaserFanRoot) ssrLaserFanRoot->gameObject()->SetActive(stageLightingLevel > 6);
    if (stageFootOuterHalo) stageFootOuterHalo->gameObject()->SetActive(stageLightingLevel > 6);
}

void CoastalStreet::SetStageBiasColor(bool active, Color color) {
    stageBiasOverrideActive = active;
    stageBiasColor = color;
}

void CoastalStreet::UpdateStageMusicPulse(float beatPulse, float chorusWeight, bool isPreChorus, float dropFlash,
                                          bool fullBurst) {
    if (!stageBarMat && !stagePortalMat) return;
    // The blends work on local copies, so repeated calls do not drift away from the track's
    // colours.
    Color verse = stageVerseColor, chorus = stageChorusColor;
    if (stageBiasOverrideActive) {
        verse = Color::Lerp(verse, stageBiasColor, 0.72f);
        chorus = Color::Lerp(chorus, stageBiasColor, 0.82f);
    }
    float cw = Clamp01(chorusWeight);
    Color c = Color::Lerp(verse, chorus, cw);
    if (isPreChorus) c = Color::Lerp(c, Color(1, 0.86f, 0.44f, 1), Clamp01(0.35f + 0.35f * beatPulse));
    // Levels 1 to 3 give a gain of 1. At that gain, with no flash or burst, a full beat makes h
    // 0.65 + 0.7 = 1.35 in the verse and 1.2 + 1.55 = 2.75 in the chorus.
    float g = stageLightingLevel > 6 ? 1.42f : stageLightingLevel >= 4 ? 1.2f : 1.0f;
    float burst = fullBurst ? 1.0f : 0.0f;
    // The unclamped weight drives the beat terms, the clamped one the base.
    float h = g * (dropFlash * 1.4f + (chorusWeight * 0.55f + 0.65f) * beatPulse + (cw * 0.85f + 0.7f) + 0.6f * burst);
    if (fullBurst) c = Color::Lerp(c, Color(1, 0.96f, 0.82f, 1), 0.48f);
    if (stageBarMat) {
        stageBarMat->SetColor(c);
        stageBarMat->SetColor("_EmissionColor", c * h);
    }
    if (stagePortalMat) {
        // The same shape as h with larger numbers, so portals outshine the bars: 3.65 against 2.75
        // on a full chorus beat.
        float p = g * (dropFlash * 1.9f + (chorusWeight * 0.75f + 0.85f) * beatPulse + (cw + 1.05f) + 0.8f * burst);
        stagePortalMat->SetColor(c);
        stagePortalMat->SetColor("_EmissionColor", c * p);
    }
    if (stageBollardRingMat) {
        stageBollardRingMat->SetColor(c);
        stageBollardRingMat->SetColor("_EmissionColor", c * (0.82f * h));
    }
    // A full chorus beat at gain 1 gives 0.14 + 0.08 + 0.18 = 0.4. Flash, burst and the top gain
    // together reach 0.74 * 1.42, about 1.05, which is cut to 1.
    float a = Clamp01(g * (dropFlash * 0.22f + chorusWeight * 0.14f + 0.08f + (chorusWeight * 0.1f + 0.08f) * beatPulse +
                           0.12f * burst));
    if (stageBeamMat) stageBeamMat->SetColor(Color(c.r, c.g, c.b, a));
    if (stageBeamRoseMat) stageBeamRoseMat->SetColor(Color(1, 0.44f, 0.8f, 0.92f * a));
    if (stageBeamCyanMat) stageBeamCyanMat->SetColor(Color(0.28f, 0.92f, 1, 0.88f * a));
}

void CoastalStreet::UpdateStageFloorHalo(Vector3 dancerWorldPos, float beatPulse, float chorusWeight, bool fullBurst,
                                         bool active) {
    if (!stageFootHalo || !stageHaloMat) return;
    // A burst counts as full strength and an inactive halo as none; at 0.04 or less the ring is
    // hidden.
    float b = active ? std::max(fullBurst ? 1.0f : 0.0f, chorusWeight) : 0;
    bool shown = b > 0.04f;
    GameObject* halo = stageFootHalo->gameObject();
    if (halo->activeSelf() != shown) halo->SetActive(shown);
    if (!shown) return;
    stageFootHalo->SetPosition(dancerWorldPos);
    float k = 0.88f + 0.24f * beatPulse + (fullBurst ? 0.2f : 0);
    // The y scale stays at 1 so that the ring keeps its height above the ground. A full beat
    // swells it to 1.12, or to 1.32 in a burst.
    stageFootHalo->SetLocalScale({k, 1, k});
    Color c = stageChorusColor;
    if (fullBurst) c = Color::Lerp(c, Color(1, 0.96f, 0.82f, c.a), 0.5f);
    c.a = Clamp01(b * (0.22f + 0.28f * beatPulse + (fullBurst ? 0.18f : 0)));
    stageHaloMat->SetColor(c);
}

}  // namespace vestrel
