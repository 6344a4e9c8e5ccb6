#include "screens/SpotBoard.h"

#include <algorithm>
#include <cmath>

#include "director/FixedCourseDemo.h"

namespace vestrel {

bool NearestOnRoute(const MapPath& route, Vector2 point, float& bestSquared, float& fraction) {
    bool found = false;
    constexpr int segments = MapPathSamples - 1;
    for (int k = 0; k < segments; ++k) {
        Vector2 a = route[k], b = route[k + 1];
        float dx = b.x - a.x, dy = b.y - a.y;
        float lengthSquared = dx * dx + dy * dy;
        float t = lengthSquared <= 0.0001f ? 0 : std::clamp(((point.x - a.x) * dx + (point.y - a.y) * dy) / lengthSquared, 0.0f, 1.0f);
        float px = a.x + t * dx - point.x, py = a.y + t * dy - point.y;
        float d2 = px * px + py * py;
        if (d2 < bestSquared) {
            bestSquared = d2;
            fraction = (k + t) / segments;
            found = true;
        }
    }
    return found;
}

Vector2 RoutePointAt(const MapPath& route, float fraction) {
    constexpr int segments = MapPathSamples - 1;
    float u = std::clamp(fraction, 0.0f, 1.0f) * segments;
    int k = std::min(static_cast<int>(u), segments - 1);
    float t = std::clamp(u - k, 0.0f, 1.0f);
    return {route[k].x + t * (route[k + 1].x - route[k].x), route[k].y + t * (route[k + 1].y - route[k].y)};
}

int FanOutSteps(std::vector<Vector2>& bases, Vector2 at) {
    int n = 0;
    for (Vector2 b : bases) {
        float dx = b.x - at.x, dy = b.y - at.y;
        if (dx * dx + dy * dy < 196) ++n;
    }
    bases.push_back(at);
    return n;
}

// The routes exist once the map has projected its nodes; before that the
// route buffer would hold another course's points.
bool FixedCourseDemo::RouteProjected(int courseIndex) const {
    return courseIndex >= 0 && courseIndex < static_cast<int>(courseWorldPaths.size()) &&
           courseIndex < static_cast<int>(projectedNodePos.size());
}

bool FixedCourseDemo::SnapToCourse(Vector2 point, const Rect& districtRect, HomeSpot& spot) {
    float best = HomeSpotSnapRadius * HomeSpotSnapRadius;
    bool found = false;
    for (int i = 0; i < static_cast<int>(courses.size()); ++i) {
        const GwangalliCourse& course = courses[i];
        if (course.Chapter() != mapChapter || !RouteProjected(i)) continue;
        FillProjectedRoute(i, districtRect);
        float fraction = 0;
        if (!NearestOnRoute(projectedPathScratch, point, best, fraction)) continue;
        spot = {course.Id(), ClearHomeSpot(course, fraction * static_cast<float>(course.Length()))};
        found = true;
    }
    return found;
}

bool FixedCourseDemo::SpotOnMap(const HomeSpot& spot, const Rect& districtRect, Vector2& point) {
    const GwangalliCourse* course = nullptr;
    float distance = 0;
    ResolveHomeSpot(spot, course, distance);
    if (course->Chapter() != mapChapter) return false;
    int index = -1;
    for (int i = 0; i < static_cast<int>(courses.size()) && index < 0; ++i)
        if (&courses[i] == course) index = i;
    for (int i = 0; i < static_cast<int>(courses.size()) && index < 0; ++i)
        if (courses[i].Id() == course->Id()) index = i;
    if (index < 0 || !RouteProjected(index)) return false;
    FillProjectedRoute(index, districtRect);
    float length = static_cast<float>(courses[index].Length());
    point = RoutePointAt(projectedPathScratch, length > 0 ? distance / length : 0);
    return true;
}

}  // namespace vestrel
