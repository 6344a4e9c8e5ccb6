#include <gtest/gtest.h>

#include <cmath>

#include "engine/render/Graphics.h"
#include "engine/render/RenderSystem.h"
#include "city/test/CityStreetFixture.h"
#include "world/test/WorldShots.h"

using namespace vestrel;

namespace {

constexpr int W = 240, H = 160;

float MeanBrightness(const Image& img) {
    double sum = 0;
    for (const Color32& p : img.pixels) sum += (p.r + p.g + p.b) / (3.0 * 255);
    return static_cast<float>(sum / std::max<size_t>(1, img.pixels.size()));
}

void Keep(const Image& img, const std::string& name) { KeepShot(img, "vestrel-world-shots", name); }

// The game's street: the Jongno shot is the city's district.
using WorldShotsTest = CityShotTest<W, H>;

// Each shot is drawn twice, the second time without what it is about (the
// start stripe, the stage): the two must differ.
TEST_F(WorldShotsTest, TheThreeShotsRender) {
    // As in the director, the rig comes after the world, so it is no backdrop to hide.
    CoastalStreet& w = Street();
    sun->gameObject()->SetActive(false);
    AddShotSun(director->transform());
    Camera* camera = AddShotCamera(director->transform());
    auto render = RenderShot;
    float brightness[3] = {};
    for (int i = 0; i < 3; ++i) {
        const WorldShot& shot = WorldShots[i];
        const GwangalliCourse& course = *shot.courseId ? Course(shot.courseId) : GwangalliCourse::Scenic();
        StageShot(w, course, shot, camera);
        Image full = render();
        Keep(full, std::string(shot.name) + ".png");
        brightness[i] = MeanBrightness(full);
        GameObject* subject = (i == 0 ? w.scenicStartStripe : w.speedMarkersRoot)->gameObject();
        subject->SetActive(false);
        int changed = DifferentPixels(full, render());
        subject->SetActive(true);
        EXPECT_GT(changed, i == 0 ? 20 : W * H / 50) << shot.name;
    }
    EXPECT_LT(brightness[2], brightness[0]) << "Jongno is night";
}

}  // namespace
