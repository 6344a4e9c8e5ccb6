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

// The rescue course finishes heading +z, so its local +x is the town: the
// steps must go down the other way, toward the sea, tread by tread.
TEST_F(HarbourSetsTest, RescueStepsDescendTowardTheSea) {
    auto courses = GwangalliCourse::LoadAll();
    const GwangalliCourse* rescue = Find(courses, "07-17");
    ASSERT_TRUE(rescue);
    CoursePose E = rescue->At(rescue->Length(), 0);
    EXPECT_EQ(HarbourSets::SeawardSide(E), -1);
    Transform* set = HarbourSets(world, root).BuildHarbourStage(*rescue, false);
    EXPECT_FALSE(set->Find("Knotted seine 0"));
    auto timber = MeshNamed(set, "Salt-weathered larch 0");
    ASSERT_TRUE(timber);
    // The lowest timber (the stringers' feet) lies seaward of the first tread.
    Vector3 lowest(0, 1e9f, 0);
    for (const Vector3& v : timber->vertices())
        if (v.y < lowest.y) lowest = v;
    EXPECT_LT(lowest.y, -0.55f);
    float x0 = 6 - CoastLines::ShoreEdgeOffset(E.position.z);
    EXPECT_LT(lowest.x, E.position.x - x0);
}

}  // namespace vestrel
