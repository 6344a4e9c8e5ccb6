#pragma once
#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Resources.h"
#include "engine/core/Screen.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Graphics.h"
#include "engine/render/Material.h"
#include "engine/render/NullBackend.h"
#include "engine/render/RenderBackend.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderSystem.h"
#include "rules/GwangalliCourse.h"
#include "world/MillakBend.h"

namespace vestrel {

// What the world benches run on: assets from these roots, quiet logs, the
// Millak bend read, the null renderer and a phone-sized screen.
inline void UseNullEngine(std::vector<std::filesystem::path> roots) {
    Resources::SetRoots(std::move(roots));
    Log::SetConsoleLevel(LogLevel::Error);
    MillakBend::EnsureAlignment();
    Graphics::SetBackend(std::make_unique<NullBackend>());
    Screen::SetSize(1170, 2532);
    RenderSettings::Reset();
}

// The coast's shared surface material, as the director makes it.
inline std::shared_ptr<Material> CoastSurface() {
    auto surface = std::make_shared<Material>(Shader::Find("lit"));
    surface->name = "Coast surface";
    return surface;
}

// One rendered frame's draw calls, shadow draws included.
inline int FrameDraws() {
    RenderSystem::RenderFrame();
    const FrameStats& stats = Graphics::backend()->lastFrameStats();
    return stats.drawCalls + stats.shadowCasterDraws;
}

struct CourseDraws {
    int stations = 0, worst = 0;
    double worstAt = 0, mean = 0;
};

// The run camera's framing every 20 m along a course (7 m behind and 2.6 m
// above the line, looking 14 m ahead); `each` runs after every station's
// frame, with the camera still in place.
inline CourseDraws DrawsAlongCourse(const GwangalliCourse& course, Camera* camera,
                                    const std::function<void(double)>& each = {}) {
    CourseDraws out;
    double sum = 0;
    for (double d = 0; d <= course.Length(); d += 20) {
        CoursePose pose = course.At(d, 0);
        Vector3 forward = pose.rotation * Vector3::forward;
        Vector3 eye = pose.position - forward * 7 + Vector3(0, 2.6f, 0);
        Vector3 target = course.At(std::min(d + 14, course.Length()), 0).position;
        camera->transform()->SetPositionAndRotation(eye, Quaternion::LookRotation(target - eye));
        int draws = FrameDraws();
        if (draws > out.worst) out.worst = draws, out.worstAt = d;
        sum += draws;
        ++out.stations;
        if (each) each(d);
    }
    out.mean = sum / std::max(out.stations, 1);
    return out;
}

}  // namespace vestrel
