#pragma once
#include <string_view>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/RenderSettings.h"
#include "rules/GwangalliCourse.h"
#include "world/CoastalStreet.h"

namespace vestrel {

// The three fixed shots of the world: the scenic start, a district course
// with every stage light on, a Jongno course at night. Each looks down the
// course from behind its start line, as the run camera does at the start.
struct WorldShot {
    const char* name;
    const char* courseId;  // empty for the scenic course
    int lightingLevel;
};
inline constexpr WorldShot WorldShots[] = {
    {"scenic-start", "", 1},
    {"district-stage", "02-12", 9},
    {"jongno-night", "jn-01", 4},
};

// The director's lights and scene settings at start-up, in brief.
inline Light* AddShotSun(Transform* parent) {
    GameObject* go = GameObject::Create("Daylight", parent);
    go->transform()->SetLocalEulerAngles({20, 132, 0});
    Light* sun = go->AddComponent<Light>();
    sun->type = LightType::Directional;
    sun->color = Color(1, 0.9f, 0.8f, 1);
    sun->intensity = 1.5f;
    sun->shadows = LightShadows::Soft;
    RenderSettings& scene = RenderSettings::Current();
    scene.sun = sun;
    scene.fog = true;
    scene.fogColor = Color(186 / 255.0f, 171 / 255.0f, 166 / 255.0f, 1);
    scene.fogDensity = 0.0056f;
    return sun;
}

inline Camera* AddShotCamera(Transform* parent) {
    GameObject* go = GameObject::Create("Shot camera", parent);
    Camera* camera = go->AddComponent<Camera>();
    camera->backgroundColor = Color(174 / 255.0f, 188 / 255.0f, 194 / 255.0f, 1);
    camera->fieldOfView = 40;
    camera->nearClipPlane = 0.1f;
    camera->farClipPlane = 520;
    return camera;
}

// Shows the shot's course, lights the stage mid-chorus and frames the start.
inline void StageShot(CoastalStreet& world, const GwangalliCourse& course, const WorldShot& shot, Camera* camera) {
    world.SetStageLightingLevel(shot.lightingLevel);
    world.ShowCourse(course, nullptr);
    world.UpdateStageMusicPulse(0.8f, 1, false, 0.4f, false);
    CoursePose start = course.At(0, 0);
    Vector3 forward = start.rotation * Vector3::forward;
    Vector3 eye = start.position - forward * 7 + Vector3(0, 2.6f, 0);
    Vector3 target = course.At(14, 0).position;
    camera->transform()->SetPositionAndRotation(eye, Quaternion::LookRotation(target - eye));
}

}  // namespace vestrel
