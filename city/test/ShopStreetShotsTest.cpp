#include <gtest/gtest.h>

#include "engine/core/Resources.h"
#include "city/test/CityStreetFixture.h"
#include "world/test/WorldShots.h"

using namespace vestrel;

namespace {

constexpr int W = 480, H = 320;

void Keep(const Image& img, const std::string& name) { KeepShot(img, "vestrel-shop-shots", name); }

class ShopStreetShotsTest : public CityShotTest<W, H> {
protected:
    void SetUp() override {
        OffscreenShotTest::SetUp();
        // The atlases of the facades are generated at build time.
        Resources::SetRoots({probes, VESTREL_TEST_DATA, VESTREL_BUILT_ASSETS, VESTREL_SOURCE_DIR "/assets"});
    }
};

Transform* Child(Transform* t, std::string_view name) {
    for (int i = 0; i < t->childCount(); ++i)
        if (t->GetChild(i)->gameObject()->name() == name) return t->GetChild(i);
    return nullptr;
}

}  // namespace

// The scenic course at dusk, seen from the promenade: north over the corner
// plots and the pottery studio, straight across at the shopfronts, and south
// toward the bend. Each view must show the street: hiding its root changes a
// good part of the picture. The last looks up at the landmark tower.
TEST_F(ShopStreetShotsTest, TheShopStreetFromThePromenadeAtDusk) {
    CoastalStreet& w = Street();
    sun->gameObject()->SetActive(false);
    AddShotSun(director->transform());
    Camera* camera = AddShotCamera(director->transform());
    StageShot(w, GwangalliCourse::Scenic(), WorldShots[0], camera);
    Transform* street = Child(w.scenicFixtures, "Gwangalli waterfront street");
    ASSERT_TRUE(street);
    struct Shot {
        const char* name;
        Vector3 eye, target;
    };
    const Shot shots[] = {
        {"shops-north", {2, 1.7f, 92}, {19, 6, 135}},
        {"shops-across", {1, 1.7f, 30}, {20, 6, 34}},
        {"shops-south", {2, 1.7f, 10}, {18, 5, -40}},
        {"shops-tower", {2, 1.7f, 205}, {18, 22, 247}},
        {"shops-truck", {6, 1.6f, 62}, {12, 0.8f, 73}},
    };
    for (const Shot& s : shots) {
        camera->transform()->SetPositionAndRotation(s.eye, Quaternion::LookRotation(s.target - s.eye));
        Image full = RenderShot();
        Keep(full, std::string(s.name) + ".png");
        street->gameObject()->SetActive(false);
        int changed = DifferentPixels(full, RenderShot());
        street->gameObject()->SetActive(true);
        EXPECT_GT(changed, W * H / 5) << s.name;
    }
}

// A district course seen as the run camera sees its start, and the harbour
// finish of the Net Loft course seen from 24 m before it. Both must show the
// district: hiding its root changes a good part of the picture.
TEST_F(ShopStreetShotsTest, TheDistrictStartAndTheHarbourFinish) {
    CoastalStreet& w = Street();
    sun->gameObject()->SetActive(false);
    AddShotSun(director->transform());
    Camera* camera = AddShotCamera(director->transform());
    struct Shot {
        const char* name;
        const char* course;
        bool finish;
    };
    for (Shot s : {Shot{"district-start.png", "02-12", false}, Shot{"harbour-finish.png", "07-16", true}}) {
        const GwangalliCourse& course = Course(s.course);
        StageShot(w, course, WorldShots[1], camera);
        double d = s.finish ? course.Length() - 24 : 0;
        CoursePose pose = course.At(d, 0);
        Vector3 eye = pose.position - pose.rotation * Vector3::forward * 7 + Vector3(0, 2.6f, 0);
        Vector3 target = course.At(std::min(d + 14, course.Length()), 0).position;
        if (s.finish) target = course.At(course.Length(), 0).position + Vector3(0, 1.5f, 0);
        camera->transform()->SetPositionAndRotation(eye, Quaternion::LookRotation(target - eye));
        Image full = RenderShot();
        Keep(full, s.name);
        ASSERT_TRUE(w.district);
        w.district->gameObject()->SetActive(false);
        int changed = DifferentPixels(full, RenderShot());
        w.district->gameObject()->SetActive(true);
        EXPECT_GT(changed, W * H / 5) << s.name;
    }
}
