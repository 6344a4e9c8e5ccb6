#include "world/CoastalStreet.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "rules/GwangalliCourse.h"
#include "rules/StageTrackCatalog.h"

namespace vestrel {
namespace {
constexpr double StripStep = 2;      // metres between cross sections
constexpr double StripOverrun = 12;  // metres of ground before the start and past the finish
constexpr float StripMargin = 1.5f;  // metres beyond the street's half width

Color GroundColour(const GwangalliCourse& course) {
    if (course.IsJongno()) return Color(0.2f, 0.21f, 0.24f, 1);
    if (course.IsScenic()) return Color(0.62f, 0.58f, 0.52f, 1);
    return Color(0.44f, 0.45f, 0.46f, 1);
}
}  // namespace

CoastalStreet::CoastalStreet(Transform* root, std::shared_ptr<Material> surface)
    : root(root), surface(std::move(surface)) {}

void CoastalStreet::ShowCourse(const GwangalliCourse& course, const StageTrackInfo* stageTrack) {
    activeStageTrack = stageTrack ? stageTrack : StageTrackCatalog::DefaultTrackForCourse(&course);
    jongnoActive = course.IsJongno();
    GameObject* shown = GroundOf(course.Id());
    if (!shown) shown = BuildGround(course);
    for (auto& [id, ground] : grounds) ground->SetActive(ground == shown);
}

void CoastalStreet::ShowHomeScenery(const GwangalliCourse& course) { ShowCourse(course, nullptr); }

Transform* CoastalStreet::ActiveEncounterStage(const GwangalliCourse*) const { return nullptr; }

void CoastalStreet::SetStageLightingLevel(int level) { stageLightingLevel = std::clamp(level, 1, 9); }

void CoastalStreet::SetStageBiasColor(std::optional<Color> color) {
    stageBiasOverrideActive = color.has_value();
    stageBiasColor = color.value_or(Color(1, 1, 1, 1));
}

void CoastalStreet::UpdateStageFloorHalo(Vector3, float, float, bool, bool) {}
void CoastalStreet::PrepareBicycle(const GwangalliCourse&, const RunSession&, RunnerView*) {}
void CoastalStreet::SampleBicycle(RunnerView*) {}
void CoastalStreet::ShowEncounters(const GwangalliCourse&, const RunSession&) {}
void CoastalStreet::ShowCounter(const GwangalliCourse&, const Runner&, RunnerView*, int) {}

GameObject* CoastalStreet::GroundOf(const std::string& courseId) const {
    auto it = grounds.find(courseId);
    return it == grounds.end() ? nullptr : it->second;
}

// One quad strip following the centreline through the course's own pose
// function, so the ground bends wherever the runners do.
GameObject* CoastalStreet::BuildGround(const GwangalliCourse& course) {
    std::vector<Vector3> points, normals;
    std::vector<Vector2> uv;
    std::vector<int> triangles;
    double from = -StripOverrun, to = course.Length() + StripOverrun;
    int sections = std::max(2, static_cast<int>(std::ceil((to - from) / StripStep)) + 1);
    for (int i = 0; i < sections; ++i) {
        double d = std::min(to, from + i * StripStep);
        // The course's poses stop at its ends; the run-up and run-out continue straight.
        double onCourse = std::clamp(d, 0.0, course.Length());
        float half = course.StreetHalfWidth(onCourse) + StripMargin;
        CoursePose centre = course.At(onCourse, 0);
        Vector3 beyond = centre.rotation * Vector3::forward * static_cast<float>(d - onCourse);
        points.push_back(course.At(onCourse, -half).position + beyond);
        points.push_back(course.At(onCourse, half).position + beyond);
        normals.insert(normals.end(), 2, Vector3::up);
        uv.push_back({0, static_cast<float>(d / 4)});
        uv.push_back({1, static_cast<float>(d / 4)});
        if (i == 0) continue;
        int l0 = 2 * (i - 1), r0 = l0 + 1, l1 = l0 + 2, r1 = l0 + 3;
        triangles.insert(triangles.end(), {l0, l1, r0, r0, l1, r1});
    }
    auto mesh = std::make_shared<Mesh>();
    mesh->name = "Course ground " + course.Id();
    mesh->SetVertices(std::move(points));
    mesh->SetNormals(std::move(normals));
    mesh->SetUVs(0, std::move(uv));
    mesh->SetTriangles(triangles);
    mesh->UploadAndDropCpuCopy();

    GameObject* ground = GameObject::Create("Course ground " + course.Id(), root);
    ground->AddComponent<MeshFilter>()->sharedMesh = mesh;
    auto* renderer = ground->AddComponent<MeshRenderer>();
    if (surface) {
        auto paint = std::make_shared<Material>(*surface);
        paint->name = "Course ground " + course.Id();
        paint->SetColor("_BaseColor", GroundColour(course));
        renderer->SetSharedMaterial(paint);
    }
    grounds[course.Id()] = ground;
    return ground;
}

}  // namespace vestrel
