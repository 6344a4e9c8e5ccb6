#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "engine/core/Resources.h"
#include "rules/JongnoAlignment.h"

using namespace vestrel;

namespace {

struct Lists {
    std::vector<Vector3> points, normals;
    std::vector<Vector2> uv;
    std::vector<int> triangles;
};

// A flat strip 12 m along z and 1 m across, facing up, as two triangles.
Lists Strip(float x0, float z0) {
    Lists l;
    l.points = {{x0, 0, z0}, {x0, 0, z0 + 12}, {x0 + 1, 0, z0 + 12}, {x0 + 1, 0, z0}};
    l.normals.assign(4, Vector3::up);
    l.uv = {{0, 0}, {0, 12}, {1, 12}, {1, 0}};
    l.triangles = {0, 1, 2, 0, 2, 3};
    return l;
}

float PlanLength(Vector3 a, Vector3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

Vector3 Face(const Lists& l, size_t t) {
    Vector3 a = l.points[l.triangles[t]], b = l.points[l.triangles[t + 1]], c = l.points[l.triangles[t + 2]];
    return Vector3::Cross(b - a, c - a);
}

void UseSurvey(bool present) {
    Resources::SetRoots({present ? VESTREL_SOURCE_DIR "/assets" : "/nonexistent-asset-root"});
    JongnoAlignment::ResetSurvey();
}

}  // namespace

// Without a survey Map is the identity, so what is left is the splitting.
TEST(JongnoWarp, SplitsEdgesLongerThanFiveMetresAtSharedMidpoints) {
    UseSurvey(false);
    Lists l = Strip(0, 0);
    JongnoAlignment::Warp(l.points, l.normals, l.uv, l.triangles);
    ASSERT_EQ(l.normals.size(), l.points.size());
    ASSERT_EQ(l.uv.size(), l.points.size());
    ASSERT_EQ(l.triangles.size() % 3, 0u);
    ASSERT_GT(l.triangles.size(), 6u);

    float area = 0;
    std::map<std::pair<int, int>, int> edgeUse;
    for (size_t t = 0; t < l.triangles.size(); t += 3) {
        Vector3 f = Face(l, t);
        EXPECT_GT(f.y, 0) << "triangle " << t / 3 << " lost its winding";
        area += f.y / 2;
        for (int i = 0; i < 3; ++i) {
            int a = l.triangles[t + i], b = l.triangles[t + (i + 1) % 3];
            EXPECT_LE(PlanLength(l.points[a], l.points[b]), JongnoAlignment::MaxWarpEdge);
            ++edgeUse[{std::min(a, b), std::max(a, b)}];
        }
    }
    EXPECT_NEAR(area, 12, 1e-3);
    // A shared midpoint leaves no cracks: only the strip's rim is used once, and
    // the rim is 26 m long.
    float rim = 0;
    for (auto& [edge, uses] : edgeUse) {
        EXPECT_LE(uses, 2);
        if (uses == 1) rim += PlanLength(l.points[edge.first], l.points[edge.second]);
    }
    EXPECT_NEAR(rim, 26, 1e-3);
    // Midpoints interpolate texture coordinates with their positions.
    for (size_t i = 0; i < l.points.size(); ++i) {
        EXPECT_NEAR(l.uv[i].x, l.points[i].x, 1e-5);
        EXPECT_NEAR(l.uv[i].y, l.points[i].z, 1e-5);
        EXPECT_EQ(l.normals[i], Vector3::up);
    }
}

TEST(JongnoWarp, ShortEdgesStayAndEveryVertexGoesThroughTheSurvey) {
    UseSurvey(true);
    ASSERT_TRUE(JongnoAlignment::EnsureSurvey());
    Lists l;
    l.points = {{10, 0, 75}, {10, 2, 76}, {12, 0, 75}};
    l.normals = {Vector3::up, Vector3::up, Vector3::right};
    l.uv = {{0, 0}, {0, 1}, {1, 0}};
    l.triangles = {0, 1, 2};
    Lists before = l;
    JongnoAlignment::Warp(l.points, l.normals, l.uv, l.triangles);
    EXPECT_EQ(l.triangles, before.triangles);
    ASSERT_EQ(l.points.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        Vector3 mapped = JongnoAlignment::Map(before.points[i]);
        EXPECT_NEAR(l.points[i].x, mapped.x, 1e-5);
        EXPECT_EQ(l.points[i].y, before.points[i].y);
        EXPECT_NEAR(l.points[i].z, mapped.z, 1e-5);
        EXPECT_NEAR(l.normals[i].magnitude(), 1, 1e-5);
    }
    EXPECT_NEAR(l.normals[0].y, 1, 1e-6) << "an up normal stays up";

    // A wall 12 m along a bent street: after the warp its normals still stand
    // at right angles to its faces, which a copy of the old normal would not.
    Lists wall;
    wall.points = {{40, 0, 100}, {40, 0, 112}, {40, 3, 112}, {40, 3, 100}};
    wall.normals.assign(4, Vector3::left);
    wall.uv.assign(4, Vector2());
    wall.triangles = {0, 1, 2, 0, 2, 3};
    JongnoAlignment::Warp(wall.points, wall.normals, wall.uv, wall.triangles);
    float worstCopy = 1;
    for (size_t t = 0; t < wall.triangles.size(); t += 3) {
        Vector3 face = Vector3::Cross(wall.points[wall.triangles[t + 1]] - wall.points[wall.triangles[t]],
                                      wall.points[wall.triangles[t + 2]] - wall.points[wall.triangles[t]])
                           .normalized();
        for (int i = 0; i < 3; ++i) EXPECT_GT(Vector3::Dot(face, wall.normals[wall.triangles[t + i]]), 0.995f);
        worstCopy = std::min(worstCopy, Vector3::Dot(face, Vector3::left));
    }
    EXPECT_LT(worstCopy, 0.9995f) << "the street is not bent here: pick another wall";
    UseSurvey(true);
}

TEST(JongnoWarp, BadIndicesAndShortListsDoNoHarm) {
    UseSurvey(false);
    Lists l = Strip(0, 0);
    l.normals.resize(2);
    l.uv.clear();
    l.triangles.insert(l.triangles.end(), {0, 7, 1});
    JongnoAlignment::Warp(l.points, l.normals, l.uv, l.triangles);
    EXPECT_EQ(l.normals.size(), l.points.size());
    EXPECT_EQ(l.uv.size(), l.points.size());
    int kept = 0;
    for (size_t t = 0; t < l.triangles.size(); t += 3)
        kept += l.triangles[t] == 0 && l.triangles[t + 1] == 7 && l.triangles[t + 2] == 1;
    EXPECT_EQ(kept, 1) << "kept as given, not split";
    UseSurvey(true);
}

// Only plan length counts, and a shared edge gets one midpoint: the cuts of
// a few plain shapes, counted with the survey off.
TEST(JongnoWarp, CutsFollowPlanLengthAndShareMidpoints) {
    UseSurvey(false);
    struct Case {
        const char* name;
        std::vector<Vector3> points;
        std::vector<int> triangles;
        size_t points_after, triangles_after;
    };
    const float h = 5 * std::sqrt(3.0f) / 2;
    const Case cases[] = {
        // Edges of exactly 5 m are short enough.
        {"equilateral 5 m", {{0, 0, 0}, {2.5f, 0, h}, {5, 0, 0}}, {0, 1, 2}, 3, 1},
        // 1 m along, 30 m tall: no edge spans more than 1 m in plan.
        {"tall narrow wall", {{0, 0, 0}, {0, 30, 0}, {1, 30, 0}, {1, 0, 0}}, {0, 1, 2, 0, 2, 3}, 4, 2},
        // 10 m along, 3 m tall: bottom, top and diagonal are each cut once
        // at their plan midpoint; the diagonal's midpoint serves both halves.
        {"long low wall", {{0, 0, 0}, {0, 3, 0}, {10, 3, 0}, {10, 0, 0}}, {0, 1, 2, 0, 2, 3}, 7, 6},
        // A 4 m square: only the shared diagonal is long, one midpoint.
        {"square on its diagonal", {{0, 0, 0}, {0, 0, 4}, {4, 0, 4}, {4, 0, 0}}, {0, 1, 2, 0, 2, 3}, 5, 4},
    };
    for (const Case& c : cases) {
        Lists l;
        l.points = c.points;
        l.normals.assign(c.points.size(), Vector3::up);
        l.uv.assign(c.points.size(), Vector2());
        l.triangles = c.triangles;
        JongnoAlignment::Warp(l.points, l.normals, l.uv, l.triangles);
        EXPECT_EQ(l.points.size(), c.points_after) << c.name;
        EXPECT_EQ(l.triangles.size(), 3 * c.triangles_after) << c.name;
        for (size_t i = c.points.size(); i < l.points.size(); ++i)
            EXPECT_LE(l.points[i].y, 3) << c.name << ": midpoints lie on the edges";
    }
    UseSurvey(true);
}

// A normal straight up stays up where the map keeps orientation; a sideways
// one turns with the street, and Heading looks along the mapped tangent.
TEST(JongnoWarp, NormalsAndHeadingFollowTheMap) {
    UseSurvey(true);
    ASSERT_TRUE(JongnoAlignment::EnsureSurvey());
    for (Vector3 p : {Vector3(0, 0, 0), Vector3(40, 0, 110), Vector3(-12, 0, 200), Vector3(128, 0, 30)}) {
        Lists l;
        l.points = {p, p + Vector3(1, 0, 0), p + Vector3(0, 0, 1)};
        l.normals = {Vector3::up, Vector3::right, Vector3::right};
        l.uv.assign(3, Vector2());
        l.triangles = {0, 2, 1};
        JongnoAlignment::Warp(l.points, l.normals, l.uv, l.triangles);
        EXPECT_NEAR(l.normals[0].y, 1, 1e-6);
        // The turned normal stays at right angles to the mapped street axis z.
        Vector3 q = p + Vector3(1, 0, 0);
        Vector3 along = JongnoAlignment::Map(q + Vector3(0, 0, 0.1f)) - JongnoAlignment::Map(q - Vector3(0, 0, 0.1f));
        EXPECT_NEAR(Vector3::Dot(l.normals[1], along.normalized()), 0, 2e-3);
        Vector3 forward = JongnoAlignment::Heading(p, Vector3::forward) * Vector3::forward;
        Vector3 image = JongnoAlignment::Map(p + Vector3(0, 0, 0.15f)) - JongnoAlignment::Map(p - Vector3(0, 0, 0.15f));
        EXPECT_GT(Vector3::Dot(forward, image.normalized()), 0.9999f);
    }
}
