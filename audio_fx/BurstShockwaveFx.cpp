/*
 * Creates burst effects, dresses them in layers and runs them to their end. Spawn makes sure the
 * shared meshes and textures exist, creates a game object and calls Init, which picks the palette,
 * builds the layers for the chosen mode and samples time zero. LateUpdate then advances the age,
 * samples again and destroys the object once its duration is reached. Meshes and textures sit in
 * one static store and are reused between effects, while each effect makes its own materials, so
 * colours animated on one do not reach another.
 */
#include "audio_fx/BurstShockwaveFx.h"

#include <algorithm>
#include <cctype>

#include "audio_fx/BurstFxAssets.h"
#include "engine/core/Clock.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Texture2D.h"
#include "rules/GameLocale.h"
#include "rules/RunnerCatalog.h"

namespace vestrel {
namespace {
// Property ids are looked up by name once and kept, because SetColors needs them for each layer on
// each frame.
struct PropertyIds {
    int baseColor = Shader::PropertyToID("_BaseColor");
    int legacyColor = Shader::PropertyToID("_Color");
    int secondaryColor = Shader::PropertyToID("_SecondaryColor");
    int flowParams = Shader::PropertyToID("_FlowParams");
    int shimmerParams = Shader::PropertyToID("_ShimmerParams");
    int effectTime = Shader::PropertyToID("_EffectTime");
    int baseMap = Shader::PropertyToID("_BaseMap");
    int mainTex = Shader::PropertyToID("_MainTex");
    int maskPeak = Shader::PropertyToID("_MaskPeak");
};
const PropertyIds& Ids() {
    // Built on the first call rather than at program start, so no ids are requested during static
    // initialisation.
    static const PropertyIds ids;
    return ids;
}

// A material may have no shader, and a shader need not declare each property, so the setters ask
// here before they write.
bool Has(const Material& m, int id) { return m.shader() && m.shader()->FindProperty(id); }

std::string Lower(std::string s) {
    // std::tolower is undefined for negative values, which a plain char can hold for non-ASCII
    // bytes, hence the cast. The conversion works byte by byte, so it suits ASCII text.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}
std::string Upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// Folds numbers outside 1 to 3 into row 0, the default look: 2 stays 2, while 7 and -1 become 0.
// Init indexes a four-entry table with the result, so it must stay within 0 to 3.
int StyleRow(int burstStyle) { return burstStyle >= 1 && burstStyle <= 3 ? burstStyle : 0; }

// Each burst shader by its resource name, then its registered name. Nothing
// else stands in: the engine's plain unlit shader is opaque and would draw
// every mask as a solid card.
Shader* VfxShader(bool additive) {
    if (Shader* s = Shader::Find(additive ? "Vfx/BurstAdditive" : "Vfx/BurstAlpha")) return s;
    return Shader::Find(additive ? "Vestrel/BurstAdditive" : "Vestrel/BurstAlpha");
}

// Gain scales only the colour channels and may push them above 1 for HDR: 1 * 2.05 * 1.15 gives
// about 2.36. Alpha is clamped to 0..1, and the source colour's own alpha is discarded.
Color Tint(Color c, float gain, float a) { return {c.r * gain, c.g * gain, c.b * gain, std::clamp(a, 0.0f, 1.0f)}; }
}  // namespace

BurstFxAssets& BurstFxAssets::Shared() {
    // Created on first use and kept until the program exits, so a finished effect leaves the
    // assets in place for later ones.
    static BurstFxAssets assets;
    return assets;
}

const char* BurstShockwaveFx::StyleName(BurstStyle style) {
    switch (style) {
        case BurstStyle::MartialPalm: return "MartialPalm";
        case BurstStyle::HealBloom: return "HealBloom";
        case BurstStyle::EclipseSnap: return "EclipseSnap";
        // Also catches values outside the enum, so the result is never null.
        default: return "HeelStomp";
    }
}

// The tests run in order of precedence. An index outside the roster gives HeelStomp, a healer gets
// HealBloom whatever the id says, and an id match for EclipseSnap beats the defender role: a
// defender whose id contains "velvet" gets EclipseSnap, not MartialPalm. Ids are lowered first, so
// their case does not matter.
BurstStyle BurstShockwaveFx::StyleForPerformer(int performerIndex) {
    if (performerIndex < 0 || performerIndex >= RunnerCatalog::Count()) return BurstStyle::HeelStomp;
    const RunnerProfile& profile = RunnerCatalog::Roster()[performerIndex];
    if (profile.Role() == RunnerRole::Healer) return BurstStyle::HealBloom;
    std::string id = Lower(profile.Id());
    if (id == "noir" || id.find("velvet") != std::string::npos) return BurstStyle::EclipseSnap;
    if (profile.Role() == RunnerRole::Defender || id == "harin" || id.find("rose") != std::string::npos)
        return BurstStyle::MartialPalm;
    return BurstStyle::HeelStomp;
}

// The texts go in the order Korean, English, Japanese, Chinese, and SkillTagFor keeps the same
// order. A style number outside 1 to 3 gets the default name.
std::string BurstShockwaveFx::SkillNameFor(int burstStyle) {
    switch (StyleRow(burstStyle)) {
        case 1: return GameLocale::T("청룡 태극장!", "AZURE DRAGON PALM!", "青龍太極掌！", "青龙太极掌！");
        case 2: return GameLocale::T("성령 연화진!", "CELESTIAL LOTUS!", "聖霊蓮華陣！", "圣灵莲华阵！");
        case 3: return GameLocale::T("월식 환영참!", "PHANTOM ECLIPSE!", "月蝕幻影斬！", "月蚀幻影斩！");
        default: return GameLocale::T("성광 천구진!", "STARLIGHT ASTROLABE!", "星光天球陣！", "星光天球阵！");
    }
}

// An index outside the roster falls back to STAGE, so with style 2 the English title reads "STAGE
// ·  CELESTIAL LOTUS!".
std::string BurstShockwaveFx::SkillTitleFor(int performerIndex, int burstStyle) {
    std::string who = performerIndex >= 0 && performerIndex < RunnerCatalog::Count()
                          ? Upper(RunnerCatalog::Roster()[performerIndex].DisplayName())
                          : "STAGE";
    return who + "  ·  " + SkillNameFor(burstStyle);
}

std::string BurstShockwaveFx::SkillTagFor(int burstStyle) {
    switch (StyleRow(burstStyle)) {
        case 1: return GameLocale::T("무공", "WUXIA", "武功", "武功");
        case 2: return GameLocale::T("성령", "SPIRIT", "聖霊", "圣灵");
        case 3: return GameLocale::T("검기", "ECLIPSE", "剣気", "剑气");
        default: return GameLocale::T("마법", "ARCANE", "魔法", "魔法");
    }
}

BurstShockwaveFx* BurstShockwaveFx::Spawn(Vector3 groundPosition, Quaternion facing, Color, bool isFullBurst,
                                          BurstStyle burstStyle, bool miniMate, bool simpleMode) {
    return Spawn(groundPosition, facing, isFullBurst, burstStyle, miniMate, simpleMode);
}

// Shared assets come first because the layers pick up mesh and texture pointers during Init and
// would otherwise get empty ones. The returned component belongs to its game object, which
// LateUpdate destroys when the duration is over, so the pointer must not be used beyond that.
BurstShockwaveFx* BurstShockwaveFx::Spawn(Vector3 groundPosition, Quaternion facing, bool isFullBurst,
                                          BurstStyle burstStyle, bool miniMate, bool simpleMode) {
    EnsureSharedAssets();
    std::string name = std::string(simpleMode ? "BurstSimpleFx_" : "BurstFantasyFx_") + StyleName(burstStyle);
    GameObject* go = GameObject::Create(std::move(name));
    go->transform()->SetPositionAndRotation(groundPosition, facing);
    auto* fx = go->AddComponent<BurstShockwaveFx>();
    fx->Init(isFullBurst, burstStyle, miniMate, simpleMode);
    return fx;
}

// The first shared mesh or texture not built yet, built; false once all
// are. The order is fixed, so building ahead and building at once make the
// same assets.
bool BurstShockwaveFx::BuildNextSharedAsset() {
    BurstFxAssets& a = BurstFxAssets::Shared();
    // Returns true only when it has just built something; a filled slot returns false, which lets
    // the chain below move on to the next one.
    auto mesh = [](std::shared_ptr<Mesh>& slot, auto build) {
        if (slot) return false;
        slot = build();
        return true;
    };
    auto tex = [](std::shared_ptr<Texture2D>& slot, std::shared_ptr<Texture2D> (*build)(int), int size) {
        if (slot) return false;
        slot = build(size);
        return true;
    };
    // The first true stops the chain, which limits a call to one build. With 13 meshes and 16
    // textures, 29 calls return true from an empty start and the next returns false. A builder has
    // to return a non-null pointer, because a filled slot is the only mark that an asset is done.
    return mesh(a.flatQuadMesh, [] { return BuildFlatQuadMesh(); }) ||
           mesh(a.verticalQuadMesh, [] { return BuildVerticalQuadMesh(); }) ||
           mesh(a.crossedBeamMesh, [] { return BuildCrossedBeamMesh(); }) ||
           mesh(a.domainCylinderMesh, [] { return BuildOpenCylinderMesh(32); }) ||
           mesh(a.rayRingMesh, [] { return BuildLightRayRingMesh(12); }) ||
           mesh(a.helixRibbonMesh, [] { return BuildAscendingHelixRibbonMesh(2, 40); }) ||
           mesh(a.forwardHelixMesh, [] { return BuildForwardDragonHelixMesh(2, 38); }) ||
           mesh(a.torusBandMesh, [] { return BuildRuneBandRingMesh(40); }) ||
           mesh(a.qiConeMesh, [] { return BuildForwardQiConeMesh(28, 12); }) ||
           mesh(a.lotusCrownMesh, [] { return BuildLotusCrownMesh(10, 6); }) ||
           mesh(a.crescentArcMesh, [] { return BuildCrescentSlashArcMesh(24); }) ||
           mesh(a.shardSwarmMesh, [] { return BuildShardSwarmMesh(48); }) ||
           mesh(a.petalSwarmMesh, [] { return BuildPetalSwarmMesh(56); }) ||
           tex(a.ringTexture, BuildRingTexture, 256) ||
           tex(a.arcaneAstrolabeTexture, BuildArcaneAstrolabeTexture, 512) ||
           tex(a.baguaTaijiTexture, BuildBaguaTaijiTexture, 512) ||
           tex(a.lotusMandalaTexture, BuildLotusMandalaTexture, 512) ||
           tex(a.eclipseSigilTexture, BuildEclipseSigilTexture, 512) ||
           tex(a.ribbonEnergyTexture, BuildRibbonEnergyTexture, 256) ||
           tex(a.runeBandTexture, BuildRuneBandTexture, 256) ||
           tex(a.qiVortexTexture, BuildQiVortexTexture, 256) ||
           tex(a.lotusPetalTexture, BuildLotusPetalTexture, 256) ||
           tex(a.softPetalTexture, BuildSoftPetalTexture, 128) ||
           tex(a.starSparkleTexture, BuildStarSparkleTexture, 128) ||
           tex(a.crescentBladeTexture, BuildCrescentBladeTexture, 256) ||
           tex(a.beamTexture, BuildBeamTexture, 128) ||
           tex(a.backdropTexture, BuildBackdropTexture, 128) ||
           tex(a.backingDiscTexture, BuildBackingDiscTexture, 128) ||
           tex(a.moonCoreTexture, BuildMoonCoreTexture, 128);
}

void BurstShockwaveFx::EnsureSharedAssets() {
    // Once the slots are filled this is a single pass over the checks, so calling it on each spawn
    // costs little.
    while (BuildNextSharedAsset()) {
    }
}

// The build comes before the clock test, so even a budget of 0 makes progress. Time is checked
// only between assets, so a call can overrun by the length of one build. If the last asset uses up
// the budget, this call still returns false and the next one returns true.
bool BurstShockwaveFx::BuildSharedAssetsAhead(double budgetSeconds) {
    double start = Clock::MonotonicSeconds();
    do {
        if (!BuildNextSharedAsset()) return true;
    } while (Clock::MonotonicSeconds() - start < budgetSeconds);
    return false;
}

// Has to run before the light is created and before the first Sample, as both read these colours.
// The alpha of mistColor matters because SetAlphaMist passes it on unchanged; the layer colours
// that go through Tint have theirs replaced.
void BurstShockwaveFx::SetPalette() {
    switch (StyleRow(static_cast<int>(style))) {
        case 1:
            primaryColor = {1, 0.36f, 0.02f, 1};
            secondaryColor = {0.02f, 0.88f, 0.72f, 1};
            tertiaryColor = {1, 0.76f, 0.08f, 1};
            backdropColor = {0.11f, 0.04f, 0.04f, 1};
            mistColor = {0.08f, 0.28f, 0.3f, 0.58f};
            break;
        case 2:
            primaryColor = {0.04f, 0.94f, 0.44f, 1};
            secondaryColor = {1, 0.76f, 0.06f, 1};
            tertiaryColor = {0.06f, 0.86f, 0.92f, 1};
            backdropColor = {0.02f, 0.12f, 0.1f, 1};
            mistColor = {0.04f, 0.36f, 0.26f, 0.62f};
            break;
        case 3:
            primaryColor = {1, 0.04f, 0.24f, 1};
            secondaryColor = {0.48f, 0.06f, 1, 1};
            tertiaryColor = {0.94f, 0.24f, 0.78f, 1};
            backdropColor = {0.06f, 0.01f, 0.11f, 1};
            mistColor = {0.32f, 0.03f, 0.34f, 0.66f};
            break;
        default:
            primaryColor = {1, 0.16f, 0.64f, 1};
            secondaryColor = {1, 0.68f, 0.05f, 1};
            tertiaryColor = {0.08f, 0.62f, 1, 1};
            backdropColor = {0.04f, 0.03f, 0.15f, 1};
            mistColor = {0.22f, 0.09f, 0.44f, 0.64f};
            break;
    }
}

// Expects the shared assets to be built already. The settings are stored first because the
// palette, the layer builders and Sample all read them.
void BurstShockwaveFx::Init(bool isFullBurst, BurstStyle burstStyle, bool miniMate, bool useSimple) {
    style = burstStyle;
    fullBurst = isFullBurst;
    isMiniMateFx = miniMate;
    simpleMode = useSimple;
    duration = useSimple ? SimpleDuration : FantasyDuration;
    SetPalette();
    BurstFxAssets& a = BurstFxAssets::Shared();
    // The entries must follow the numbering of StyleRow, which picks one of them. Holding pointers
    // to the shared slots avoids copying four shared pointers to use one.
    const std::shared_ptr<Texture2D>* sigils[] = {&a.arcaneAstrolabeTexture, &a.baguaTaijiTexture,
                                                  &a.lotusMandalaTexture, &a.eclipseSigilTexture};
    const std::shared_ptr<Texture2D>& sigil = *sigils[StyleRow(static_cast<int>(style))];
    if (simpleMode) {
        CreateSimpleLayers(sigil);
    } else {
        CreateFantasyLayers(sigil);
        // A mate effect gets no light; impactLight stays null and Sample skips it.
        if (!isMiniMateFx) {
            CreateHeroLayers();
            CreateImpactLight();
        }
    }
    // Gives the layers their starting pose and colours at once instead of leaving them at unit
    // scale until the first LateUpdate.
    Sample(0);
}

// Both quads lie flat, the ring at 0.054 above the sigil at 0.04, so they do not share a plane.
// ConfigureFlow is not called here, so flow and shimmer keep the material's defaults.
void BurstShockwaveFx::CreateSimpleLayers(const std::shared_ptr<Texture2D>& sigil) {
    BurstFxAssets& a = BurstFxAssets::Shared();
    sigilTransform = CreateLayer("SimpleSigil", a.flatQuadMesh, sigil, sigilMat, 0.04f, true);
    ringTransform = CreateLayer("SimpleShockwaveRing", a.flatQuadMesh, a.ringTexture, ringMat, 0.054f, true);
}

// Builds five layers for a mate and ten otherwise. The ground quads are stacked at 0.028, 0.046,
// 0.058 and 0.068 to keep them out of one another's plane. The backdrop and the contrast disc
// blend by alpha because additive drawing can only brighten, and these two lay down dark colours.
void BurstShockwaveFx::CreateFantasyLayers(const std::shared_ptr<Texture2D>& sigil) {
    BurstFxAssets& a = BurstFxAssets::Shared();
    bool full = !isMiniMateFx;
    if (full) {
        backdropTransform = CreateLayer("StageDomainBackdrop", a.domainCylinderMesh, a.backdropTexture, backdropMat, 0, false);
        raysTransform = CreateLayer("StageLightRays", a.rayRingMesh, a.beamTexture, raysMat, 0.04f, true);
        ConfigureFlow(raysMat.get(), 0.12f, -0.35f, 2, 1, 0.25f, 0, 0.2f);
    }
    backingDiscTransform = CreateLayer("SigilContrastDisc", a.flatQuadMesh, a.backingDiscTexture, backingDiscMat, 0.028f, false);
    sigilTransform = CreateLayer("GroundMagicSigil", a.flatQuadMesh, sigil, sigilMat, 0.046f, true);
    ConfigureFlow(sigilMat.get(), 0, 0, 3, 0, 0.22f, 0, 0.28f);
    if (full) {
        upperSigilTransform = CreateLayer("HoverMagicTier", a.flatQuadMesh, sigil, upperSigilMat, 0.34f, true);
        ConfigureFlow(upperSigilMat.get(), 0, 0, 4, 0, 0.28f, 0, 0.35f);
    }
    ringTransform = CreateLayer("ShockwaveRing", a.flatQuadMesh, a.ringTexture, ringMat, 0.058f, true);
    ConfigureFlow(ringMat.get(), 0, 0, 2, 0, 0.18f, 0, 0.15f);
    beamTransform = CreateLayer("ImpactSpotlight", a.crossedBeamMesh, a.beamTexture, beamMat, 0.02f, true);
    ConfigureFlow(beamMat.get(), 0, -0.8f, 2, 1, 0.24f, 0, 0.2f);
    // The mate set ends here: the secondary ring and the ribbon keep null transforms, which Sample
    // checks for.
    if (!full) {
        swarmTransform = CreateLayer("MateHealPetals", a.petalSwarmMesh, a.softPetalTexture, swarmMat, 0.1f, true);
        ConfigureFlow(swarmMat.get(), 0, 0, 2, 1, 0.16f, 0.15f, 0.25f);
        return;
    }
    secondaryRingTransform = CreateLayer("SecondaryRing", a.flatQuadMesh, a.ringTexture, secondaryRingMat, 0.068f, true);
    ConfigureFlow(secondaryRingMat.get(), 0, 0, 3, 0, 0.2f, 0, 0.18f);
    // Sample makes the same test to choose forward travel and a spin about z, so the mesh chosen
    // here and the motion there have to change together.
    bool palm = style == BurstStyle::MartialPalm;
    ribbonTransform = CreateLayer("HelixEnergyRibbons", palm ? a.forwardHelixMesh : a.helixRibbonMesh,
                                  a.ribbonEnergyTexture, ribbonMat, 0.08f, true);
    ConfigureFlow(ribbonMat.get(), -1.65f, 0, 3, 2, 0.22f, 0.35f, 0.2f);
    // Rows 0 and 1 get shards, rows 2 and 3 petals. One flag picks both mesh and texture so that
    // they match.
    bool shards = StyleRow(static_cast<int>(style)) <= 1;
    swarmTransform = CreateLayer("FantasyManaSwarm", shards ? a.shardSwarmMesh : a.petalSwarmMesh,
                                 shards ? a.starSparkleTexture : a.softPetalTexture, swarmMat, 0.1f, true);
    ConfigureFlow(swarmMat.get(), 0, 0, 2, 2, 0.18f, 0.2f, 0.4f);
}

// Relies on the palette being set. Sample overwrites the colour and the intensity, which starts
// dark, while the range stays as chosen here. As a child of the effect the light goes away with
// it.
void BurstShockwaveFx::CreateImpactLight() {
    GameObject* go = GameObject::Create("BurstImpactLight", transform());
    go->transform()->SetLocalPosition({0, 0.55f, -0.45f});
    impactLight = go->AddComponent<Light>();
    impactLight->type = LightType::Point;
    impactLight->shadows = LightShadows::None;
    impactLight->range = fullBurst ? 7.5f : 6;
    impactLight->color = Color::Lerp(primaryColor, secondaryColor, 0.3f);
    impactLight->intensity = 0;
}

// mat is an output: the member passed in receives the layer's own material, which later colour
// calls write to. It can come back null although a transform is returned, so Sample tests
// transforms while the colour setters test materials.
Transform* BurstShockwaveFx::CreateLayer(std::string_view label, const std::shared_ptr<Mesh>& mesh,
                                         const std::shared_ptr<Texture2D>& tex, std::shared_ptr<Material>& mat,
                                         float yOffset, bool additive) {
    GameObject* go = GameObject::Create(std::string(label), transform());
    Transform* t = go->transform();
    t->SetLocalPositionAndRotation({0, yOffset, 0}, Quaternion::identity);
    t->SetLocalScale(Vector3::one);
    go->AddComponent<MeshFilter>()->sharedMesh = mesh;
    mat = CreateVfxMaterial(tex, additive);
    // Without a burst shader the layer keeps its place in the animation but
    // draws nothing, rather than an opaque card.
    if (mat) {
        auto* renderer = go->AddComponent<MeshRenderer>();
        renderer->shadowCastingMode = ShadowCastingMode::Off;
        renderer->receiveShadows = false;
        renderer->SetSharedMaterial(mat);
    }
    return t;
}

std::shared_ptr<Material> BurstShockwaveFx::CreateVfxMaterial(const std::shared_ptr<Texture2D>& tex, bool additive) {
    Shader* shader = VfxShader(additive);
    if (!shader) {
        // Static, so the warning is logged once per program run and not once per layer of each
        // spawn.
        static bool warned = false;
        if (!warned) Log::Warning("Burst effect layers are hidden: the burst shaders are missing");
        warned = true;
        return nullptr;
    }
    // A new material for each layer lets effects that play at the same time hold different colours
    // and times.
    auto mat = std::make_shared<Material>(shader);
    mat->name = additive ? "BurstAdditiveLayer" : "BurstAlphaLayer";
    const PropertyIds& ids = Ids();
    // The mask goes to whichever of the two texture names the shader declares, or to both.
    if (Has(*mat, ids.baseMap)) mat->SetTexture(ids.baseMap, tex);
    if (Has(*mat, ids.mainTex)) mat->SetTexture(ids.mainTex, tex);
    if (Has(*mat, ids.maskPeak)) mat->SetFloat(ids.maskPeak, MaskPeak(tex.get()));
    // Alpha layers get the lower queue so that the glowing additive layers are drawn over them.
    mat->SetRenderQueue(additive ? 3120 : 3080);
    return mat;
}

// Packs the seven settings into two shader vectors. They are set once at creation; only colours
// and time change per frame. A null material means the burst shader was missing, and returning
// early lets the layer builders call this straight after CreateLayer without a check of their own.
void BurstShockwaveFx::ConfigureFlow(Material* mat, float scrollU, float scrollV, float waveFreq, float gradMode,
                                     float shimmerAmp, float fresnelBoost, float twinkle) {
    if (!mat) return;
    const PropertyIds& ids = Ids();
    if (Has(*mat, ids.flowParams)) mat->SetVector(ids.flowParams, {scrollU, scrollV, waveFreq, gradMode});
    if (Has(*mat, ids.shimmerParams)) mat->SetVector(ids.shimmerParams, {shimmerAmp, fresnelBoost, twinkle, 1});
}

namespace {
// Needs a non-null material, which the three setters below check. The main colour is written under
// both its names, so a shader that declares either one receives it.
void SetColors(Material* mat, Color main, Color secondary, float t) {
    const PropertyIds& ids = Ids();
    if (Has(*mat, ids.baseColor)) mat->SetColor(ids.baseColor, main);
    if (Has(*mat, ids.legacyColor)) mat->SetColor(ids.legacyColor, main);
    if (Has(*mat, ids.secondaryColor)) mat->SetColor(ids.secondaryColor, secondary);
    if (Has(*mat, ids.effectTime)) mat->SetFloat(ids.effectTime, t);
}
}  // namespace

// The alpha of the secondary colour carries secondaryMix, not an opacity: the fantasy sigil sends
// 0.58 there, while its opacity travels in the alpha of the main colour. Both colours get the same
// gain.
void BurstShockwaveFx::SetDualHdrColor(Material* mat, Color primary, Color secondary, float secondaryMix, float alpha,
                                       float hdrGain, float t) {
    if (!mat) return;
    SetColors(mat, Tint(primary, hdrGain, alpha), Tint(secondary, hdrGain, secondaryMix), t);
}

// Used for the dark disc: a gain of 1 keeps the palette colour as it is, and the zeroed secondary
// colour adds no second tone.
void BurstShockwaveFx::SetAlphaColor(Material* mat, Color c, float alpha, float t) {
    if (!mat) return;
    SetColors(mat, Tint(c, 1, alpha), Color(0, 0, 0, 0), t);
}

// The mist colour bypasses Tint, so its palette alpha, such as 0.58, reaches the material as
// written.
void BurstShockwaveFx::SetAlphaMist(Material* mat, Color c, Color mist, float alpha, float t) {
    if (!mat) return;
    SetColors(mat, Tint(c, 1, alpha), mist, t);
}

void BurstShockwaveFx::LateUpdate() {
    // Falls back to scaled time when the unscaled step is not positive. The floor of 0.0001
    // seconds keeps elapsed growing even if both are zero, so a fantasy effect still ends, at
    // worst after about 13600 frames.
    float dt = Time::unscaledDeltaTime() > 0 ? Time::unscaledDeltaTime() : Time::deltaTime();
    elapsed += std::max(dt, 0.0001f);
    // Sampled before the end test, so the frame that reaches the duration still gets its final
    // pose.
    Sample(elapsed);
    if (elapsed >= duration) GameObject::Destroy(gameObject());
}

// Drops this effect's reference; the material itself is freed once no other owner holds it.
void BurstShockwaveFx::DestroyMat(std::shared_ptr<Material>& mat) {
    if (mat) mat.reset();
}

// Releases only the materials, which belong to this effect. The meshes and textures stay in the
// shared store for the next spawn.
void BurstShockwaveFx::OnDestroy() {
    for (std::shared_ptr<Material>* m : {&backdropMat, &raysMat, &backingDiscMat, &sigilMat, &upperSigilMat, &ringMat,
                                         &secondaryRingMat, &beamMat, &ribbonMat, &swarmMat, &heroMatA, &heroMatB,
                                         &heroMatC, &heroMatD})
        DestroyMat(*m);
}

}  // namespace vestrel
