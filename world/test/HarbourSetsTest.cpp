#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/Quaternion.h"
#include "rules/GwangalliCourse.h"
#include "world/CoastLines.h"
#include "world/HarbourSets.h"
#include "world/PromenadeMesh.h"
#include "world/test/CoastTestKit.h"

namespace vestrel {

namespace {

const GwangalliCourse* Find(const std::vector<GwangalliCourse>& courses, const std::string& id) {
    for (const auto& c : courses)
        if (c.Id() == id) return &c;
    return nullptr;
}

// A straight harbour course with no second rail station.
GwangalliCourse SingleRailCourse() {
    const char* text = R"({"rounds": [{"id": "07-16", "round": "1-6", "from": "Fish Market", "to": "Net Loft",
        "chapter": 1, "length": 120, "parkour": 50, "secondVault": 0, "gate": 80, "warning": 60, "crossing": 100,
        "recommendedLevel": 6, "pieces": [{"start": 0, "length": 120, "x": 128, "z": -8, "yaw": 0, "curvature": 0}]}]})";
    return GwangalliCourse::ReadRounds(text, "test").at(0);
}

}  // namespace

using HarbourSetsTest = CoastTest;

TEST_F(HarbourSetsTest, OneHurdleWithoutASecondRailStation) {
    auto courses = GwangalliCourse::LoadAll();
    ASSERT_TRUE(Find(courses, "07-16"));
    EXPECT_EQ(HarbourSets::HurdleStations(*Find(courses, "07-16")), (std::vector<float>{50, 128}));
    EXPECT_EQ(HarbourSets::HurdleStations(*Find(courses, "07-17")), (std::vector<float>{54, 136}));
    EXPECT_EQ(HarbourSets::HurdleStations(SingleRailCourse()), (std::vector<float>{50}));
}

// A 4 x 0.083 m rail on a pose turned 10 degrees stays 4 m by 0.083 m in
// the pose's own frame, rather than swelling to its turned bounding box.
TEST(HarbourSetsPlank, BoardsTurnWithThePose) {
    for (float yaw : {0.0f, 10.0f, 90.0f, 200.0f}) {
        CoursePose pose{{3, 0, 7}, Quaternion::Euler(0, yaw, 0)};
        PromenadeMesh mesh(nullptr);
        HarbourSets::Plank(mesh, pose, {0, 0.292f, 0.19f}, {4, 0.096f, 0.083f});
        Quaternion back = Quaternion::Inverse(pose.rotation);
        Vector3 lo(1e9f, 1e9f, 1e9f), hi(-1e9f, -1e9f, -1e9f);
        for (const Vector3& v : mesh.vertices) {
            Vector3 l = back * (v - pose.position);
            lo = Vector3::Min(lo, l);
            hi = Vector3::Max(hi, l);
        }
        ExpectNear(hi - lo, {4, 0.096f, 0.083f}, 1e-4f, "extent");
        ExpectNear((hi + lo) * 0.5f, {0, 0.292f, 0.19f}, 1e-4f, "centre");
    }
}

TEST_F(HarbourSetsTest, NetLoftBuildsItsBatchesWorkshopAndRoof) {
    auto courses = GwangalliCourse::LoadAll();
    const GwangalliCourse* loft = Find(courses, "07-16");
    ASSERT_TRUE(loft);
    Transform* set = HarbourSets(world, root).BuildHarbourStage(*loft, true);
    ASSERT_TRUE(set);
    EXPECT_EQ(set->gameObject()->name(), "Net Loft");
    for (const char* name : {"Knotted seine 0", "Salt-weathered larch 0", "Galvanised frame 0", "Marine net cord 0",
                             "Rescue orange 0", "Net loft packing bays", "Workshop roofing 0"})
        EXPECT_TRUE(set->Find(name)) << name;
    // No rescue boards, so no deck batch: an empty batch makes no object.
    EXPECT_FALSE(set->Find("Fibreglass deck 0"));
}

TEST_F(HarbourSetsTest, SingleRailNetLoftHasOneTray) {
    // Each tray holds fifteen cords; the drying frames add two ropes per step.
    auto cords = [&](const GwangalliCourse& course) {
        Scene::Clear();
        root = GameObject::Create("World")->transform();
        Transform* set = HarbourSets(world, root).BuildHarbourStage(course, true);
        return MeshNamed(set, "Marine net cord 0")->vertexCount();
    };
    auto courses = GwangalliCourse::LoadAll();
    int two = cords(*Find(courses, "07-16")), one = cords(SingleRailCourse());
    // One tray is 15 cords of 8 sides, 4 vertices a side.
    EXPECT_EQ(two - one, 15 * 8 * 4);
}

// The rescue course finishes heading +z, 40 m inland: its local +x is the
// town. The steps must start at the walk's beach edge and go down toward
// the sea, tread by tread, rather than into the street beside the finish.
TEST_F(HarbourSetsTest, RescueStepsDescendFromTheBeachEdgeTowardTheSea) {
    auto courses = GwangalliCourse::LoadAll();
    const GwangalliCourse* rescue = Find(courses, "07-17");
    ASSERT_TRUE(rescue);
    CoursePose E = rescue->At(rescue->Length(), 0);
    EXPECT_EQ(HarbourSets::SeawardSide(E), -1);
    Transform* set = HarbourSets(world, root).BuildHarbourStage(*rescue, false);
    EXPECT_FALSE(set->Find("Knotted seine 0"));
    auto timber = MeshNamed(set, "Salt-weathered larch 0");
    ASSERT_TRUE(timber);
    const float edge = CoastLines::ShoreEdgeOffset(E.position.z) - 6;
    // Timber within the steps' 2.2 m width at z = E.z + 3 is the flight.
    float top = -1e9f, bottom = 1e9f, topX = 0, bottomX = 0;
    for (const Vector3& v : timber->vertices()) {
        if (std::fabs(v.z - (E.position.z + 3)) > 1.2f || std::fabs(v.x - edge) > 4) continue;
        if (v.y > top) top = v.y, topX = v.x;
        if (v.y < bottom) bottom = v.y, bottomX = v.x;
    }
    ASSERT_GT(top, bottom);
    EXPECT_NEAR(topX, edge, 0.4f);
    EXPECT_LT(bottomX, topX - 1.5f);
    EXPECT_LT(bottom, -0.55f);
}

// A finish facing -z from the promenade line puts its +x out to sea: there
// the steps stand at x0 = 6 - ShoreEdgeOffset in the pose's own frame.
TEST(HarbourSetsSteps, FinishFacingTheSouthLooksOutToSea) {
    EXPECT_EQ(HarbourSets::SeawardSide({{0, 0, 100}, Quaternion::Euler(0, 180, 0)}), 1);
    EXPECT_EQ(HarbourSets::SeawardSide({{0, 0, 100}, Quaternion::Euler(0, 0, 0)}), -1);
}

}  // namespace vestrel
