#include <gtest/gtest.h>

#include "engine/core/Resources.h"
#include "world/test/CoastalStreetFixture.h"
#include "world/test/ShotImages.h"
#include "world/test/WorldShots.h"

using namespace vestrel;

namespace {

constexpr int W = 480, H = 320;

void Keep(const Image& img, const std::string& name) { KeepShot(img, "vestrel-shop-shots", name); }

class ShopStreetShotsTest : public OffscreenShotTest<W, H> {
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
