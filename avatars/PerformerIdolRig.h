#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/render/Color32.h"

namespace vestrel {

class GameObject;
class Material;
class Shader;
class Texture;
class Texture2D;

// The stage look of idol avatars: the shared realism lookups, the toon
// couture and stocking settings, cloth masks cut from outfit pictures, the
// outfit restyle of the built-in performer and the shadow hygiene of fine
// face pieces. Loaded assets and masks are cached for the process; a missing
// asset only switches off what needs it and is looked for again next time.
class PerformerIdolRig {
public:
    // Publishes "_SkinSssLut" and "_HairAnisoTex" as global shader textures.
    static void EnsureGlobalRealismTextures();

    // Restyles the outfit of the performer under `performer`: every outfit
    // material moves to the stage shader (else the toon couture, else a plain
    // copy), named source + `suffix` + a word, and the two leg renderers get
    // stockings. The mounted head ("StarterHead" / "Casting ...") and the
    // costume pieces keep their own materials.
    static void ApplyIdolMaterials(GameObject* performer, const std::string& bodyName, const std::string& profileId,
                                   std::shared_ptr<Texture> outfitTex, const std::string& suffix);
    // The same restyle onto a given stage shader and toon base (null for
    // none), whatever the build holds.
    static void RestyleOutfit(GameObject* performer, const std::string& bodyName, const std::string& profileId,
                              std::shared_ptr<Texture> outfitTex, const std::string& suffix, Shader* stage,
                              std::shared_ptr<Material> toon);
    // Fine face and hair renderers under `root` stop casting shadows.
    static void ApplyPortraitShadowHygiene(GameObject* root);
    // Moves a mounted external humanoid model's materials (per-renderer
    // copies) onto the game's idol shaders and tunes them.
    static void ApplyExternalVadIdolPolish(GameObject* root);
    // On a casting head mounted on `performer`: jewels under its "Groom" get
    // a glittering toon material, and every lock, back piece, tail or ribbon
    // there hangs from a spring pivot stepped by the performer's
    // SpringHairManager (added on first need). Nothing without a "Groom".
    static void AttachSpringHair(GameObject* performer, GameObject* castHead);

    // The idol shaders, looked up again while missing.
    static Shader* IdolClothShader();
    static Shader* IdolHairShader();
    static Shader* IdolSkinShader();
    static Shader* IdolEyeShader();

    // Stocking settings of a body and runner id.
    static void ConfigureStockingizeLeg(Material& mat, const std::string& bodyName, const std::string& profileId);
    // Toon couture settings; `mainTex` optional.
    static void ConfigureLilToonCouture(Material& mat, const std::string& profileId, std::shared_ptr<Texture> mainTex);

    // The one-letter style of a runner id ("L" to "Q"), else the id itself.
    static std::string ResolveTag(const std::string& profileId);
    // White on cloth, black on warm bright texels (skin) of a readable 2D
    // texture, subsampled to at most about 256 texels a side; null otherwise.
    static std::shared_ptr<Texture2D> BuildClothMask(const std::shared_ptr<Texture>& mainTex);
    // The mask's texels (rows as the source's) and size, from a readable texture.
    static std::vector<Color32> ClothMaskTexels(const Texture2D& source, int& width, int& height);

    static std::shared_ptr<Material> LoadLilToonBase();
    static std::shared_ptr<Texture2D> LoadSilkMatCap();
    static std::shared_ptr<Texture2D> LoadStockingLut(const std::string& name);
    static bool IsSkinSurface(const std::string& rendererName);
    static bool IsEyeSurface(const std::string& rendererName);
    static bool IsMatteFabric(const Material& m);
};

}  // namespace vestrel
