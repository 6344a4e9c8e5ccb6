#pragma once
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Quaternion.h"
#include "engine/core/Vector2.h"
#include "engine/core/Vector3.h"

namespace vestrel {

// The warp from the schematic Jongno street grid onto the surveyed street shape.
// Courses, district meshes and the map all go through Map, so they agree. All
// of it is single precision.
class JongnoAlignment {
public:
    static constexpr const char* SurveyPath = "Jongno/Survey";

    // Four bend profiles, each sampled evenly over its stretch of the plan.
    struct Survey {
        std::vector<float> river;   // along z from -16 to 244, x 250 m
        std::vector<float> ikseon;  // along z from -12 to 238, x 35 m
        std::vector<float> cross;   // along x from 0 to 142, x 80 m
        std::vector<float> plaza;   // along z from 8 to 238, x 112 m
    };

    // The surveyed position of a plan point; y passes through. Without a usable
    // survey the point is returned unchanged (reported once, see EnsureSurvey).
    static Vector3 Map(Vector3 p);
    // Bends a mesh under construction (parallel lists, three indices per
    // triangle) from the grid plan onto the survey, in place. Each triangle's
    // longest edge is cut at its midpoint (shared by both triangles of the
    // edge) until no edge is longer than MaxWarpEdge in plan, so long straight
    // edges follow the curve; then every vertex goes through Map and its
    // normal is turned with the map's local derivatives. Triangles naming a
    // vertex outside the lists are moved to the end of the list unchanged.
    static constexpr float MaxWarpEdge = 5;
    static void Warp(std::vector<Vector3>& points, std::vector<Vector3>& normals, std::vector<Vector2>& uv,
                     std::vector<int>& triangles);
    // The rotation of an object at plan point p that looks along the mapped
    // image of tangent, world up as up.
    static Quaternion Heading(Vector3 p, Vector3 tangent);
    // Street half width at a plan point for a course heading whose forward has
    // the z component `forwardZ`.
    static float HalfWidth(Vector3 p, float forwardZ);

    static float Bend(std::span<const float> profile, float t);
    static float Zone(float station, float from, float to, float transition);
    static float AlongWidth(float x, float z);
    static float AcrossWidth(float x, float z);
    static float Squeeze(float offset, float halfWidth);

    // Loads "Jongno/Survey" on first use. False when it is missing or unusable;
    // that is logged once, with a fixed message, and the grid plan stands.
    static bool EnsureSurvey();
    static bool HasSurvey();
    // Parses survey text; nothing (with the reason in `why`) unless every
    // profile holds at least two finite values.
    static std::optional<Survey> ParseSurvey(std::string_view text, std::string& why);
    // Forgets the loaded survey so the next use reads the resource again.
    static void ResetSurvey();
};

}  // namespace vestrel
