#include <gtest/gtest.h>

#include "avatars/SkirtSlitClosing.h"
#include "avatars/test/RepairFixtures.h"

using namespace vestrel;
using namespace vestrel::repairtest;

namespace {

// Two panels of one quad each, facing across a slit `gap` wide: the left
// panel's right edge (vertices 1, 3) faces the right panel's left edge (4, 6).
struct Slit {
    std::vector<Vector3> verts;
    std::vector<int> tris;
    std::vector<BoneWeight> weights;
    std::vector<Vector3> fit;

    explicit Slit(float gap) {
        float h = gap / 2;
        verts = {{-h - 0.1f, 0, 0}, {-h, 0, 0}, {-h - 0.1f, 0.1f, 0}, {-h, 0.1f, 0},
                 {h, 0, 0},         {h + 0.1f, 0, 0}, {h, 0.1f, 0},    {h + 0.1f, 0.1f, 0}};
        tris = {0, 2, 1, 1, 2, 3, 4, 6, 5, 5, 6, 7};
        for (int i = 0; i < 8; ++i) weights.push_back(On(i < 4 ? 1 : 2));
        fit = verts;
        fit[1] += Vector3(0, 0, 0.004f);  // a lifted lip
    }
};

TEST(SkirtSlitClosing, WeldsLipsWithinTheSlitWidth) {
    struct Case {
        float gap;
        int closed;
    } cases[] = {{0, 4}, {0.019f, 4}, {0.021f, 0}};
    for (const auto& c : cases) {
        Slit s(c.gap);
        auto weights = s.weights;
        auto fit = s.fit;
        EXPECT_EQ(SkirtSlitClosing::CloseSlits(s.tris, s.verts, weights, fit), c.closed) << c.gap;
        if (c.closed == 0) {
            EXPECT_EQ(fit, s.fit);
            continue;
        }
        for (auto [a, b] : {std::pair{1, 4}, std::pair{3, 6}}) {
            EXPECT_FLOAT_EQ(WeightOn(weights[a], 1), 0.5f) << c.gap;
            EXPECT_FLOAT_EQ(WeightOn(weights[b], 2), 0.5f) << c.gap;
        }
        // The mean offset of the pair, on each copy's own position.
        EXPECT_NEAR((fit[1] - s.verts[1]).z, 0.002f, 1e-7f);
        EXPECT_NEAR((fit[4] - s.verts[4]).z, 0.002f, 1e-7f);
        EXPECT_EQ(fit[0], s.verts[0]) << "a vertex off the slit stays";
    }
}

TEST(SkirtSlitClosing, LeavesClosedMeshesAndOneBordersOwnVerticesAlone) {
    // A closed tetrahedron has no border.
    std::vector<Vector3> tet = {{0, 0, 0}, {0.01f, 0, 0}, {0, 0.01f, 0}, {0, 0, 0.01f}};
    std::vector<BoneWeight> w(4, On(1));
    std::vector<Vector3> fit = tet;
    EXPECT_EQ(SkirtSlitClosing::CloseSlits({0, 1, 2, 0, 3, 1, 0, 2, 3, 1, 3, 2}, tet, w, fit), 0);
    // A quad 5 mm wide: neighbours along its border, or sharing one, are never welded.
    std::vector<Vector3> quad = {{0, 0, 0}, {0.005f, 0, 0}, {0, 0.005f, 0}, {0.005f, 0.005f, 0}};
    fit = quad;
    EXPECT_EQ(SkirtSlitClosing::CloseSlits({0, 2, 1, 1, 2, 3}, quad, w, fit), 0);
}

TEST(SkirtSlitClosing, ThreeLipsWithinReachFormOneGroupAndBadIndicesAreSkipped) {
    // Three separate triangles each with one corner near the origin.
    std::vector<Vector3> v = {{0, 0, 0},     {0.1f, 0, 0},  {0.1f, 0.1f, 0},  {0.005f, 0, 0}, {0, 0.1f, 0},
                              {0.1f, 0.2f, 0}, {0, 0.005f, 0}, {-0.1f, 0, 0}, {-0.1f, -0.1f, 0}};
    std::vector<BoneWeight> w = {On(1), On(1), On(1), On(2), On(2), On(2), On(3), On(3), On(3)};
    std::vector<Vector3> fit = v;
    std::vector<int> tris = {0, 1, 2, 3, 4, 5, 6, 7, 8, 0, 99, 3};
    EXPECT_EQ(SkirtSlitClosing::CloseSlits(tris, v, w, fit), 3);
    for (int i : {0, 3, 6}) EXPECT_NEAR(WeightOn(w[static_cast<size_t>(i)], 1), 1.0f / 3, 1e-6f);
    EXPECT_EQ(WeightOn(w[1], 1), 1.0f);
}

}  // namespace
