/*
 * Chooses a graphics tier and turns it into engine settings. The tier comes from the stored choice
 * or, without one, from the device's platform, model, memory and GPU name. Apply then looks up the
 * tier's row in Specs, limits the render scale to a pixel budget and writes the settings and
 * whichever scene flags it was given. The device is shared state, so SetDevice has to run before a
 * recommendation or a budget can reflect the actual hardware.
 */
#include "rules/GraphicsQuality.h"

#include <algorithm>
#include <cctype>
#include <optional>

#include "engine/core/Application.h"
#include "engine/core/PlayerPrefs.h"
#include "rules/AsciiText.h"
#include "rules/StoredSetting.h"

namespace vestrel {

// Rows must stay in the order of the GraphicsTier values, because ValuesOf uses the tier as the
// index.
const std::array<GraphicsTierSpec, GraphicsQuality::TierCount> GraphicsQuality::Specs = {{
    {GraphicsTier::Low, 1.0f, 1, 1024, 28.0f, 1, false, AntiAliasingMode::None, AntiAliasingQuality::Low,
     SkinWeights::TwoBones, AnisotropicFiltering::Disable, 0.85f, false, false, 30, "낮음", "Low",
     "100% 해상도 · 절전 30fps · 기본 그림자", "100% Res · 30fps Battery · Basic Shadows"},
    {GraphicsTier::Medium, 1.2f, 2, 2048, 44.0f, 2, true, AntiAliasingMode::Fxaa, AntiAliasingQuality::Medium,
     SkinWeights::FourBones, AnisotropicFiltering::Enable, 1.2f, true, false, 60, "보통", "Medium",
     "120% 고해상도 · MSAA 2× · FXAA · 60fps", "120% Hi-Res · MSAA 2× · FXAA · 60fps"},
    {GraphicsTier::High, 1.4f, 4, 2048, 64.0f, 4, true, AntiAliasingMode::Smaa, AntiAliasingQuality::Medium,
     SkinWeights::FourBones, AnisotropicFiltering::ForceEnable, 1.65f, true, true, 60, "높음", "High",
     "140% 슈퍼해상도 · MSAA 4× · SMAA · 보케 · 60fps", "140% Super-Res · MSAA 4× · SMAA · DoF · 60fps"},
    {GraphicsTier::Ultra, 1.6f, 4, 4096, 88.0f, 4, true, AntiAliasingMode::Smaa, AntiAliasingQuality::High,
     SkinWeights::Unlimited, AnisotropicFiltering::ForceEnable, 2.0f, true, true, 60, "최상", "Ultra",
     "160% 울트라해상도 · 4K 그림자 · SMAA 최상 · 60fps", "160% Ultra-Res · 4K Shadows · SMAA High · 60fps"},
}};

namespace {
// Until SetDevice is called this is a default desktop with no screen size, which recommends Ultra
// and leaves the render scale unbudgeted.
GraphicsDevice& CurrentDevice() {
    static GraphicsDevice device;
    return device;
}

// The major number of a model name such as "iPhone15,3": the digits after the
// prefix up to the first comma or the end; nothing when they are not all digits.
std::optional<int> ModelMajor(const std::string& model, const std::string& prefix) {
    // A name equal to the prefix has no number to read, hence the size test before the comparison.
    if (model.size() <= prefix.size() ||
        !AsciiText::EqualsIgnoreCase(std::string_view(model).substr(0, prefix.size()), prefix))
        return std::nullopt;
    std::string digits = model.substr(prefix.size());
    digits = digits.substr(0, digits.find(','));
    // Six digits at most always fit an int, so stoi below cannot throw for overflow.
    if (digits.empty() || digits.size() > 6) return std::nullopt;
    for (char c : digits)
        if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
    return std::stoi(digits);
}

GraphicsTier TierByMemory(int memoryMb) {
    // 6000 MB gives High and 3500 MB just reaches Medium.
    if (memoryMb > 7499) return GraphicsTier::Ultra;
    if (memoryMb > 5499) return GraphicsTier::High;
    if (memoryMb >= 3500) return GraphicsTier::Medium;
    return GraphicsTier::Low;
}
}  // namespace

GraphicsTier GraphicsQuality::ClampTier(int value) { return static_cast<GraphicsTier>(std::clamp(value, 0, 3)); }

const GraphicsTierSpec& GraphicsQuality::ValuesOf(GraphicsTier tier) {
    // Clamping here keeps a tier cast from an arbitrary number from indexing outside the table.
    return Specs[static_cast<int>(ClampTier(static_cast<int>(tier)))];
}

GraphicsTier GraphicsQuality::LoadSavedOrRecommended() {
    // Only an absent key asks for a recommendation. A key that is present but yields no number
    // falls back to 2, High, and a number out of range moves to the nearest tier.
    if (!PlayerPrefs::HasKey(PrefKey)) return DetectRecommendedTier();
    return ClampTier(StoredSetting::ReadInt(PrefKey).value_or(2));
}

void GraphicsQuality::Save(GraphicsTier tier) {
    StoredSetting::WriteInt(PrefKey, static_cast<int>(ClampTier(static_cast<int>(tier))));
}

bool GraphicsQuality::LoadSimpleBurst() { return StoredSetting::ReadInt(SimpleBurstPrefKey).value_or(0) != 0; }

void GraphicsQuality::SaveSimpleBurst(bool simple) { StoredSetting::WriteInt(SimpleBurstPrefKey, simple ? 1 : 0); }

void GraphicsQuality::SetDevice(const GraphicsDevice& device) { CurrentDevice() = device; }
const GraphicsDevice& GraphicsQuality::Device() { return CurrentDevice(); }

GraphicsTier GraphicsQuality::DetectRecommendedTier() { return DetectRecommendedTier(Device()); }

GraphicsTier GraphicsQuality::DetectRecommendedTier(const GraphicsDevice& device) {
    if (!device.IsMobile()) return GraphicsTier::Ultra;
    const int m = device.memoryMb;
    const bool big = m > 7499;
    // The model number leads and memory can only raise the result: iPhone15 with 6000 MB is High,
    // with 8000 MB Ultra. For 11 and below, memory alone separates Medium from Low unless it is
    // large enough for the upper tiers.
    if (auto major = ModelMajor(device.deviceModel, "iPhone")) {
        if (*major > 15 || big) return GraphicsTier::Ultra;
        if (*major > 13 || m > 5499) return GraphicsTier::High;
        if (*major > 11) return GraphicsTier::Medium;
        return m >= 3500 ? GraphicsTier::Medium : GraphicsTier::Low;
    }
    // iPad numbers have their own limits: 11 and 12 give High even with little memory, and 10 or
    // below is judged by memory alone.
    if (auto major = ModelMajor(device.deviceModel, "iPad")) {
        if (*major > 12 || big) return GraphicsTier::Ultra;
        if (*major > 10) return GraphicsTier::High;
        return TierByMemory(m);
    }
    if (device.platform == DevicePlatform::Android) return DetectAndroidRecommendedTier(m, device.gpuName);
    return TierByMemory(m);
}

// Android is never recommended Ultra. A listed GPU counts only above 7499 MB: 12000 MB with
// "Adreno (TM) 750" gives High, while the same memory with an unlisted GPU gives Medium.
GraphicsTier GraphicsQuality::DetectAndroidRecommendedTier(int ramMb, const std::string& gpuName) {
    static const char* const Flagships[] = {
        "adreno (tm) 740", "adreno 740",      "adreno (tm) 750", "adreno 750",     "adreno (tm) 830", "adreno 830",
        "immortalis-g715", "immortalis-g720", "immortalis-g925", "xclipse 940",    "xclipse 950",     "powervr dxt",
    };
    // The list is lower case and matched as a substring, so extra words around the GPU name do no
    // harm.
    const std::string gpu = AsciiText::Lower(gpuName);
    if (ramMb > 7499) {
        for (const char* name : Flagships)
            if (gpu.find(name) != std::string::npos) return GraphicsTier::High;
    }
    return ramMb > 5499 ? GraphicsTier::Medium : GraphicsTier::Low;
}

float GraphicsQuality::EffectiveRenderScale(GraphicsTier tier) {
    float scale = ValuesOf(tier).RenderScale;
    if (Application::isBatchMode()) return scale;
    const GraphicsDevice& device = Device();
    const int longSide = std::max(device.screenWidth, device.screenHeight);
    // Without a known screen size there is nothing to budget, and the division below would have no
    // valid divisor.
    if (longSide <= 0) return scale;
    float budget = 5120.0f;
    if (device.platform == DevicePlatform::Android) budget = 3840.0f;
    else if (device.IsMobile()) budget = 4608.0f;
    // The budget caps the rendered long side in pixels. Ultra on an Android screen 3200 long drops
    // from 1.6 to 3840 / 3200 = 1.2; on a 1920 desktop the quotient is 2.67, so 1.6 stands.
    scale = std::min(scale, budget / static_cast<float>(longSide));
    return std::clamp(scale, 0.75f, 2.0f);
}

void GraphicsQuality::Apply(GraphicsTier tier, CameraQuality* camera, LightShadows* sun, bool* bloom, bool* homeDof,
                            bool isHome) {
    const GraphicsTierSpec& tierValues = ValuesOf(tier);
    QualitySettings& quality = QualitySettings::Current();
    // Uses the tier of the row found rather than the argument, so an out-of-range argument is
    // already clamped here and in the ssao test.
    quality.renderScale = EffectiveRenderScale(tierValues.Tier);
    quality.msaaSamples = tierValues.MsaaSamples;
    quality.mainLightShadowResolution = tierValues.ShadowResolution;
    quality.shadowDistance = tierValues.ShadowDistance;
    quality.shadowCascades = tierValues.ShadowCascades;
    quality.hdr = true;
    quality.ssao = tierValues.Tier == GraphicsTier::High || tierValues.Tier == GraphicsTier::Ultra;
    quality.skinWeights = tierValues.SkinWeights;
    quality.anisotropicFiltering = tierValues.Anisotropic;
    quality.lodBias = tierValues.LodBias;
    quality.globalTextureMipmapLimit = 0;
    // Batch mode leaves both the frame rate and the vSync count as they were.
    if (!Application::isBatchMode()) {
        Application::SetTargetFrameRate(tierValues.TargetFrameRate);
        quality.vSyncCount = 0;
    }
    if (sun) *sun = tierValues.SoftShadows ? LightShadows::Soft : LightShadows::Hard;
    if (camera) {
        camera->antiAliasing = tierValues.AntiAliasing;
        camera->antiAliasingQuality = tierValues.AntiAliasingQuality;
        camera->postProcessing = true;
        camera->dithering = true;
        camera->depthTexture = true;
    }
    if (bloom) *bloom = tierValues.Bloom;
    // Written on every call that passes the flag, so applying a tier away from the home stage
    // switches the effect off.
    if (homeDof) *homeDof = tierValues.HomeDof && isHome;
}

}  // namespace vestrel
