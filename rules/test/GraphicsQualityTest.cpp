/*
 * Checks the choice of a graphics tier for a device, the render scale that goes with it, the
 * stored tier and the settings that a tier applies. Tests describe a device, hand it over with
 * SetDevice or pass it directly, and compare the result with fixed tables. Device, quality
 * settings, frame rate and batch mode are static state, so the fixture puts them back to known
 * values. Apply writes to the shared settings and also through the pointers to scene parts that it
 * is given.
 */
#include <gtest/gtest.h>

#include "engine/core/Application.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/core/QualitySettings.h"
#include "rules/GraphicsQuality.h"

using namespace vestrel;

namespace {
class GraphicsQualityTest : public ::testing::Test {
protected:
    void SetUp() override {
        PlayerPrefs::UseMemory();
        QualitySettings::Reset();
        Application::SetBatchMode(false);
        // The batch mode test later looks for this -1 to tell that Apply left the frame rate
        // alone.
        Application::SetTargetFrameRate(-1);
        GraphicsQuality::SetDevice({});
    }
    void TearDown() override {
        GraphicsQuality::SetDevice({});
        Application::SetTargetFrameRate(-1);
        QualitySettings::Reset();
    }
};

// Leaves the screen size at its default, as the tests that use it look at platform, model, memory
// and GPU.
GraphicsDevice Phone(DevicePlatform platform, std::string model, int memoryMb, std::string gpu = "") {
    GraphicsDevice d;
    d.platform = platform;
    d.deviceModel = std::move(model);
    d.memoryMb = memoryMb;
    d.gpuName = std::move(gpu);
    return d;
}
}  // namespace

TEST_F(GraphicsQualityTest, RecommendationFromTheDevice) {
    // Rows that differ in a single value pin the limits. With the same Xclipse GPU, 7500 MB gives
    // High and 7499 MB gives Medium, while a Mali-G710 stays at Medium even with 16384 MB. On iOS
    // a newer model number can outweigh memory: "iphone14,2" gets High with 4096 MB, also in lower
    // case, whereas "iPhone10,1" moves from Low to Ultra with its memory alone.
    struct Case {
        GraphicsDevice device;
        GraphicsTier expected;
    } cases[] = {
        {GraphicsDevice{}, GraphicsTier::Ultra},
        {Phone(DevicePlatform::Android, "SM-S928N", 8192, "Adreno (TM) 750"), GraphicsTier::High},
        {Phone(DevicePlatform::Android, "SM-S928N", 6144, "Adreno (TM) 750"), GraphicsTier::Medium},
        {Phone(DevicePlatform::Android, "SM-S928N", 4096, "Adreno (TM) 750"), GraphicsTier::Low},
        {Phone(DevicePlatform::Android, "Pixel", 16384, "Mali-G710"), GraphicsTier::Medium},
        {Phone(DevicePlatform::Android, "X", 7500, "Samsung Xclipse 940"), GraphicsTier::High},
        {Phone(DevicePlatform::Android, "X", 7499, "Samsung Xclipse 940"), GraphicsTier::Medium},
        {Phone(DevicePlatform::Android, "X", 5499, "PowerVR DXT-48"), GraphicsTier::Low},
        {Phone(DevicePlatform::Ios, "iPhone15,3", 6144), GraphicsTier::High},
        {Phone(DevicePlatform::Ios, "iPhone16,1", 6144), GraphicsTier::Ultra},
        {Phone(DevicePlatform::Ios, "iphone14,2", 4096), GraphicsTier::High},
        {Phone(DevicePlatform::Ios, "iPhone12,1", 3000), GraphicsTier::Medium},
        {Phone(DevicePlatform::Ios, "iPhone10,1", 3500), GraphicsTier::Medium},
        {Phone(DevicePlatform::Ios, "iPhone10,1", 2048), GraphicsTier::Low},
        {Phone(DevicePlatform::Ios, "iPhone10,1", 8192), GraphicsTier::Ultra},
        {Phone(DevicePlatform::Ios, "iPad13,4", 4096), GraphicsTier::Ultra},
        {Phone(DevicePlatform::Ios, "iPad11,1", 3000), GraphicsTier::High},
        {Phone(DevicePlatform::Ios, "iPad8,1", 6000), GraphicsTier::High},
        {Phone(DevicePlatform::Ios, "iPad8,1", 3000), GraphicsTier::Low},
        {Phone(DevicePlatform::Ios, "iPhone", 4000), GraphicsTier::Medium},  // no major number: memory rule
        {Phone(DevicePlatform::OtherMobile, "Tablet", 7600), GraphicsTier::Ultra},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GraphicsQuality::DetectRecommendedTier(c.device), c.expected)
            << c.device.deviceModel << " " << c.device.memoryMb << " " << c.device.gpuName;
}

TEST_F(GraphicsQualityTest, RenderScaleKeepsToThePixelBudget) {
    // The longer side counts, whichever way the screen is turned: 1440x3200 on Android gives 1.2,
    // which is 3840 px, the same length that 1.6 gives on 2400 px. On the desktop, 5120 / 3840 is
    // about 1.33. At 8000 px that division would give 0.64, yet 0.75 is expected, so the scale
    // does not follow the budget all the way down. A screen size of zero must not lead to a
    // division and gives 1.6.
    struct Case {
        DevicePlatform platform;
        int w, h;
        GraphicsTier tier;
        float expected;
    } cases[] = {
        {DevicePlatform::Android, 2400, 1080, GraphicsTier::Ultra, 1.6f},
        {DevicePlatform::Android, 1440, 3200, GraphicsTier::Ultra, 1.2f},
        {DevicePlatform::Ios, 2796, 1290, GraphicsTier::Ultra, 1.6f},
        {DevicePlatform::Ios, 3840, 2160, GraphicsTier::High, 1.2f},
        {DevicePlatform::Desktop, 3840, 2160, GraphicsTier::Ultra, 5120.0f / 3840.0f},
        {DevicePlatform::Desktop, 8000, 4000, GraphicsTier::Low, 0.75f},
        {DevicePlatform::Desktop, 0, 0, GraphicsTier::Ultra, 1.6f},
    };
    for (const auto& c : cases) {
        GraphicsDevice device;
        device.platform = c.platform;
        device.screenWidth = c.w;
        device.screenHeight = c.h;
        GraphicsQuality::SetDevice(device);
        EXPECT_FLOAT_EQ(GraphicsQuality::EffectiveRenderScale(c.tier), c.expected) << c.w << "x" << c.h;
    }
    Application::SetBatchMode(true);
    EXPECT_FLOAT_EQ(GraphicsQuality::EffectiveRenderScale(GraphicsTier::Low), 1.0f);  // 8000 px screen ignored
    // TearDown does not reset batch mode, so the test does it itself. A failed EXPECT does not end
    // the test, so this line is still reached.
    Application::SetBatchMode(false);
}

TEST_F(GraphicsQualityTest, StoredTierIsClampedAndSavesAreFlushed) {
    GraphicsQuality::SetDevice(Phone(DevicePlatform::Android, "X", 4096));
    EXPECT_EQ(GraphicsQuality::LoadSavedOrRecommended(), GraphicsTier::Low);
    // A recommended tier is not stored, so the device is judged again until the player saves a
    // choice.
    EXPECT_FALSE(PlayerPrefs::HasKey(GraphicsQuality::PrefKey));

    PlayerPrefs::SetInt(GraphicsQuality::PrefKey, 9);
    EXPECT_EQ(GraphicsQuality::LoadSavedOrRecommended(), GraphicsTier::Ultra);
    PlayerPrefs::SetInt(GraphicsQuality::PrefKey, -2);
    EXPECT_EQ(GraphicsQuality::LoadSavedOrRecommended(), GraphicsTier::Low);
    // Text under the key is neither clamped nor replaced by the recommendation: the result is
    // High, though this 4096 MB device would get Low. The text is kept under a second key.
    PlayerPrefs::SetString(GraphicsQuality::PrefKey, "ultra");
    EXPECT_EQ(GraphicsQuality::LoadSavedOrRecommended(), GraphicsTier::High);
    EXPECT_EQ(PlayerPrefs::GetString(GraphicsQuality::PrefKey + ".unreadable"), "ultra");

    GraphicsQuality::Save(static_cast<GraphicsTier>(7));
    // The tier is clamped on saving too: 7 is stored as 3, the number of Ultra.
    EXPECT_EQ(PlayerPrefs::GetInt(GraphicsQuality::PrefKey), 3);

    EXPECT_FALSE(GraphicsQuality::LoadSimpleBurst());
    GraphicsQuality::SaveSimpleBurst(true);
    EXPECT_EQ(PlayerPrefs::GetInt(GraphicsQuality::SimpleBurstPrefKey), 1);
    EXPECT_TRUE(GraphicsQuality::LoadSimpleBurst());
    // Any value but 0 reads as true, not just the 1 that saving writes; -4 shows it.
    PlayerPrefs::SetInt(GraphicsQuality::SimpleBurstPrefKey, -4);
    EXPECT_TRUE(GraphicsQuality::LoadSimpleBurst());
}

TEST_F(GraphicsQualityTest, ApplySetsQualityAndEveryGivenScenePart) {
    GraphicsDevice device;
    device.platform = DevicePlatform::Android;
    device.screenWidth = 3200;
    device.screenHeight = 1440;
    GraphicsQuality::SetDevice(device);
    CameraQuality camera;
    LightShadows sun = LightShadows::None;
    bool bloom = false, dof = false;
    GraphicsQuality::Apply(GraphicsTier::Ultra, &camera, &sun, &bloom, &dof, true);
    // Held by reference on purpose: the checks after the last Apply read the new values through
    // the same q.
    const QualitySettings& q = QualitySettings::Current();
    EXPECT_FLOAT_EQ(q.renderScale, 1.2f);
    EXPECT_EQ(q.msaaSamples, 4);
    EXPECT_EQ(q.mainLightShadowResolution, 4096);
    EXPECT_FLOAT_EQ(q.shadowDistance, 88.0f);
    EXPECT_EQ(q.shadowCascades, 4);
    EXPECT_TRUE(q.hdr);
    EXPECT_TRUE(q.ssao);
    EXPECT_EQ(q.skinWeights, SkinWeights::Unlimited);
    EXPECT_EQ(q.anisotropicFiltering, AnisotropicFiltering::ForceEnable);
    EXPECT_FLOAT_EQ(q.lodBias, 2.0f);
    EXPECT_EQ(q.globalTextureMipmapLimit, 0);
    EXPECT_EQ(q.vSyncCount, 0);
    EXPECT_EQ(Application::targetFrameRate(), 60);
    EXPECT_EQ(sun, LightShadows::Soft);
    EXPECT_EQ(camera.antiAliasing, AntiAliasingMode::Smaa);
    EXPECT_EQ(camera.antiAliasingQuality, AntiAliasingQuality::High);
    EXPECT_TRUE(camera.postProcessing && camera.dithering && camera.depthTexture);
    EXPECT_TRUE(bloom);
    EXPECT_TRUE(dof);

    // Away from home the depth of field stays off; absent parts are skipped.
    GraphicsQuality::Apply(GraphicsTier::High, nullptr, nullptr, nullptr, &dof, false);
    // The first Apply had set dof to true, so false here shows that it was written and not merely
    // left alone.
    EXPECT_FALSE(dof);

    // The home flag is true again, yet Low keeps the depth of field off: both the tier and the
    // place must allow it.
    GraphicsQuality::Apply(GraphicsTier::Low, &camera, &sun, &bloom, &dof, true);
    EXPECT_FALSE(q.ssao);
    EXPECT_EQ(q.skinWeights, SkinWeights::TwoBones);
    EXPECT_EQ(Application::targetFrameRate(), 30);
    EXPECT_EQ(sun, LightShadows::Hard);
    EXPECT_EQ(camera.antiAliasing, AntiAliasingMode::None);
    EXPECT_FALSE(bloom);
    EXPECT_FALSE(dof);
}

TEST_F(GraphicsQualityTest, BatchModeLeavesTheFrameRateAlone) {
    Application::SetBatchMode(true);
    GraphicsQuality::Apply(GraphicsTier::Low, nullptr, nullptr, nullptr, nullptr, false);
    Application::SetBatchMode(false);
    EXPECT_EQ(Application::targetFrameRate(), -1);
    // Outside batch mode Apply sets vSyncCount to 0, as the Ultra test shows; here it stays at 1,
    // together with the untouched frame rate.
    EXPECT_EQ(QualitySettings::Current().vSyncCount, 1);
    EXPECT_EQ(QualitySettings::Current().msaaSamples, 1);
}
