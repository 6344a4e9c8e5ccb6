#pragma once
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/Behaviour.h"
#include "engine/core/Color.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Vector3.h"
#include "performers/PerformerMotion.h"

namespace vestrel {

class Light;
class Material;
class Mesh;
class Texture2D;
class Transform;

// The look of one burst skill at a runner's feet: a short-lived object that
// builds its layers from shared generated meshes and textures, plays on
// unscaled time (the run's slow motion does not slow it) and removes itself.
// Nothing reads an effect back after it is spawned.
class BurstShockwaveFx : public Behaviour {
public:
    static constexpr float FantasyDuration = 1.36f;
    static constexpr float SimpleDuration = 0.66f;
    static constexpr float FlashDuration = 0.48f;
    static constexpr float SigilDuration = 1.24f;

    // The burst style vocabulary of the game.
    static BurstStyle StyleForPerformer(int performerIndex);
    static std::string SkillNameFor(int burstStyle);
    static std::string SkillTitleFor(int performerIndex, int burstStyle);
    static std::string SkillTagFor(int burstStyle);
    static const char* StyleName(BurstStyle style);

    // The accent colour the run passes is not used by the effect's own look:
    // the style palette decides every colour.
    static BurstShockwaveFx* Spawn(Vector3 groundPosition, Quaternion facing, Color accentColor, bool isFullBurst,
                                   BurstStyle burstStyle, bool miniMate, bool simpleMode);
    static BurstShockwaveFx* Spawn(Vector3 groundPosition, Quaternion facing, bool isFullBurst, BurstStyle burstStyle,
                                   bool miniMate, bool simpleMode);

    // Builds every shared mesh and texture that is not built yet. The first
    // spawn calls it; the director calls it while a run opens so the most
    // dramatic frame of the run does not pay for it.
    static void EnsureSharedAssets();
    // The same a few at a time, for about `budgetSeconds` a call (at least
    // one asset): true once all are built, so home can build them over its
    // frames and the run's opening finds nothing left to do.
    static bool BuildSharedAssetsAhead(double budgetSeconds);
    static void FillWhiteColors(Mesh& mesh);

    // Mesh builders (shared unit shapes; layer scales give their size).
    static std::shared_ptr<Mesh> BuildFlatQuadMesh();
    static std::shared_ptr<Mesh> BuildVerticalQuadMesh();
    static std::shared_ptr<Mesh> BuildCrossedBeamMesh();
    static std::shared_ptr<Mesh> BuildOpenCylinderMesh(int segs);
    static std::shared_ptr<Mesh> BuildLightRayRingMesh(int count);
    static std::shared_ptr<Mesh> BuildAscendingHelixRibbonMesh(int strands, int segs);
    static std::shared_ptr<Mesh> BuildForwardDragonHelixMesh(int strands, int segs);
    static std::shared_ptr<Mesh> BuildRuneBandRingMesh(int segs);
    static std::shared_ptr<Mesh> BuildForwardQiConeMesh(int radialSegs, int lengthSegs);
    static std::shared_ptr<Mesh> BuildLotusCrownMesh(int petals, int lengthSegs);
    static std::shared_ptr<Mesh> BuildCrescentSlashArcMesh(int segs);
    static std::shared_ptr<Mesh> BuildShardSwarmMesh(int count);
    static std::shared_ptr<Mesh> BuildPetalSwarmMesh(int count);

    // Texture builders: white alpha masks, uploaded without mipmaps and then
    // dropped from main memory.
    static std::shared_ptr<Texture2D> BuildRingTexture(int size);
    static std::shared_ptr<Texture2D> BuildArcaneAstrolabeTexture(int size);
    static std::shared_ptr<Texture2D> BuildBaguaTaijiTexture(int size);
    static std::shared_ptr<Texture2D> BuildLotusMandalaTexture(int size);
    static std::shared_ptr<Texture2D> BuildEclipseSigilTexture(int size);
    static std::shared_ptr<Texture2D> BuildRibbonEnergyTexture(int size);
    static std::shared_ptr<Texture2D> BuildRuneBandTexture(int size);
    static std::shared_ptr<Texture2D> BuildQiVortexTexture(int size);
    static std::shared_ptr<Texture2D> BuildLotusPetalTexture(int size);
    static std::shared_ptr<Texture2D> BuildSoftPetalTexture(int size);
    static std::shared_ptr<Texture2D> BuildStarSparkleTexture(int size);
    static std::shared_ptr<Texture2D> BuildCrescentBladeTexture(int size);
    static std::shared_ptr<Texture2D> BuildBeamTexture(int size);
    static std::shared_ptr<Texture2D> BuildBackdropTexture(int size);
    static std::shared_ptr<Texture2D> BuildBackingDiscTexture(int size);
    static std::shared_ptr<Texture2D> BuildMoonCoreTexture(int size);

    // The alpha of every texel of a mask, row 0 at the bottom, before upload:
    // what the builders above write, kept for checks that need the pixels.
    enum class Mask {
        Ring, ArcaneAstrolabe, BaguaTaiji, LotusMandala, EclipseSigil, RibbonEnergy, RuneBand, QiVortex,
        LotusPetal, SoftPetal, StarSparkle, CrescentBlade, Beam, Backdrop, BackingDisc, MoonCore
    };
    static std::unique_ptr<unsigned char[]> MaskAlpha(Mask mask, int size);
    // The brightest alpha (0..1) of a mask built here, 1 for any other
    // texture: the shaders stretch each faint mask by it.
    static float MaskPeak(const Texture2D* tex);

    bool IsSimpleMode() const { return simpleMode; }
    BurstStyle Style() const { return style; }

    void Init(bool isFullBurst, BurstStyle burstStyle, bool miniMate, bool useSimple);
    Transform* CreateLayer(std::string_view label, const std::shared_ptr<Mesh>& mesh,
                           const std::shared_ptr<Texture2D>& tex, std::shared_ptr<Material>& mat, float yOffset,
                           bool additive);
    static std::shared_ptr<Material> CreateVfxMaterial(const std::shared_ptr<Texture2D>& tex, bool additive);
    static void ConfigureFlow(Material* mat, float scrollU, float scrollV, float waveFreq, float gradMode,
                              float shimmerAmp, float fresnelBoost, float twinkle);
    static void SetDualHdrColor(Material* mat, Color primary, Color secondary, float secondaryMix, float alpha,
                                float hdrGain, float t);
    static void SetAlphaColor(Material* mat, Color c, float alpha, float t);
    static void SetAlphaMist(Material* mat, Color c, Color mist, float alpha, float t);
    void Sample(float t);
    void SampleSimple(float t, float u, float easeOut);
    void SampleHeroConstructs(float t, float hu, float hEase, float hAlpha, float hdr);

    void LateUpdate() override;
    void OnDestroy() override;

    // Read by checks of the layer set and its animation.
    Transform *backdropTransform = nullptr, *raysTransform = nullptr, *backingDiscTransform = nullptr,
              *sigilTransform = nullptr, *upperSigilTransform = nullptr, *ringTransform = nullptr,
              *secondaryRingTransform = nullptr, *beamTransform = nullptr, *ribbonTransform = nullptr,
              *swarmTransform = nullptr;
    Transform *heroA = nullptr, *heroB = nullptr, *heroC = nullptr, *heroD = nullptr;
    Light* impactLight = nullptr;
    std::shared_ptr<Material> backdropMat, raysMat, backingDiscMat, sigilMat, upperSigilMat, ringMat,
        secondaryRingMat, beamMat, ribbonMat, swarmMat, heroMatA, heroMatB, heroMatC, heroMatD;
    float Elapsed() const { return elapsed; }
    float Duration() const { return duration; }

private:
    static bool BuildNextSharedAsset();
    void CreateSimpleLayers(const std::shared_ptr<Texture2D>& sigil);
    void CreateFantasyLayers(const std::shared_ptr<Texture2D>& sigil);
    void CreateHeroLayers();
    void CreateImpactLight();
    void SetPalette();
    static void DestroyMat(std::shared_ptr<Material>& mat);

    Color primaryColor, secondaryColor, tertiaryColor, backdropColor, mistColor;
    BurstStyle style = BurstStyle::HeelStomp;
    bool fullBurst = false;
    bool isMiniMateFx = false;
    bool simpleMode = false;
    float duration = FantasyDuration;
    float elapsed = 0;
};

}  // namespace vestrel
