#include <gtest/gtest.h>

#include <cmath>

#include "engine/render/Graphics.h"
#include "engine/render/RenderSystem.h"
#include "rules/JongnoAlignment.h"
#include "city/test/CityStreetFixture.h"
#include "world/test/WorldShots.h"

using namespace vestrel;

namespace {

constexpr int W = 270, H = 480;

void Keep(const Image& img, const std::string& name) { KeepShot(img, "vestrel-jongno-shots", name); }

using JongnoShotsTest = CityShotTest<W, H>;

}  // namespace

// A Jongno run at night from three places: the start, on the stream walk and
// before the stone gate. Each must show the district: hiding its root changes
// a good part of the picture.
TEST_F(JongnoShotsTest, StartStreamAndGateShowTheDistrict) {
    CoastalStreet& w = Street();
    sun->gameObject()->SetActive(false);
    AddShotSun(director->transform());
    Camera* camera = AddShotCamera(director->transform());
    auto render = RenderShot;
    StageShot(w, Course("jn-02"), WorldShots[2], camera);
    auto look = [&](Vector3 eye, Vector3 target) {
        Vector3 e = JongnoAlignment::Map(eye), t = JongnoAlignment::Map(target);
        camera->transform()->SetPositionAndRotation(e, Quaternion::LookRotation(t - e));
    };
    struct Shot {
        const char* name;
        Vector3 eye, target;  // plan points; the start is the course's own
    };
    const Shot shots[] = {
        {"jongno-start", {}, {}},
        {"jongno-stream", {-9.5f, 1.2f, 40}, {-13, -0.2f, 110}},
        {"jongno-gate", {40, 2.2f, 206}, {40, 7, 246}},
    };
    for (const Shot& s : shots) {
        if (s.eye != Vector3()) look(s.eye, s.target);
        Image full = render();
        Keep(full, std::string(s.name) + ".png");
        w.jongnoDistrict->gameObject()->SetActive(false);
        int changed = DifferentPixels(full, render());
        w.jongnoDistrict->gameObject()->SetActive(true);
        EXPECT_GT(changed, W * H / 4) << s.name;
    }
}
