/*
 * Restyles a performer's renderers by giving them new or copied materials, and adds spring motion
 * to hair pieces. Outfit work runs from ApplyIdolMaterials to RestyleOutfit, which builds on the
 * stage shader, else on the lilToon base, else on a plain copy. ApplyExternalVadIdolPolish is a
 * separate path that copies each material and adjusts it by shader, material and renderer name.
 * AttachSpringHair works on the Groom child of a head. Loaded textures, cloth masks and the
 * lilToon base sit in one process-wide cache, so callers copy the base before changing it.
 */
#include "avatars/PerformerIdolRig.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Color32.h"
#include "avatars/SpringHairManager.h"
#include "engine/render/Material.h"
#include "engine/render/MaterialFile.h"
#include "engine/render/Renderer.h"
#include "engine/render/Shader.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/render/Texture2D.h"

namespace vestrel {

namespace {

// Shared by every performer and kept until the process ends. A null member means not loaded so
// far, and the loaders below try again on their next call.
struct Caches {
    std::shared_ptr<Material> lilToonBase;
    std::shared_ptr<Texture2D> silkMatCap;
    std::shared_ptr<Texture2D> skinSssLut;
    std::shared_ptr<Texture2D> hairAnisoTex;
    std::map<std::string, std::shared_ptr<Texture2D>> stockingLuts;
    std::map<int, std::shared_ptr<Texture2D>> clothMasks;  // by the source texture's id
};

Caches& Cache() {
    static Caches c;
    return c;
}

// The lambda takes unsigned char because tolower is undefined for negative values, which a plain
// char can hold in non-ASCII text.
std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

bool ContainsNoCase(const std::string& text, const std::string& word) { return Lower(text).find(Lower(word)) != std::string::npos; }

bool Contains(const std::string& text, const char* word) { return text.find(word) != std::string::npos; }

// The three SetIf overloads skip a property the material's shader lacks, so one list of settings
// can serve shaders with different property sets.
void SetIf(Material& m, const char* name, float v) {
    if (m.HasProperty(name)) m.SetFloat(name, v);
}
void SetIf(Material& m, const char* name, Color c) {
    if (m.HasProperty(name)) m.SetColor(name, c);
}
void SetIf(Material& m, const char* name, std::shared_ptr<Texture> t) {
    if (m.HasProperty(name)) m.SetTexture(name, std::move(t));
}

// The head root under a performer: its renderers keep their own materials.
Transform* HeadRoot(Transform* t) {
    // Depth first, with the node tested before its children, so the topmost match on a branch
    // wins. The second test is a prefix test: "Casting A" matches, "My Casting A" does not.
    const std::string& n = t->gameObject()->name();
    if (n == "StarterHead" || n.rfind("Casting ", 0) == 0) return t;
    for (int i = 0; i < t->childCount(); ++i)
        if (Transform* hit = HeadRoot(t->GetChild(i))) return hit;
    return nullptr;
}

// Walks up the parents. The root counts as under itself, and a null root gives false.
bool Under(Transform* t, Transform* root) {
    for (; t; t = t->parent())
        if (t == root) return true;
    return false;
}

bool CostumePiece(const std::string& name) {
    return ContainsNoCase(name, "ice silk hip drape") || ContainsNoCase(name, "stage trainer");
}

// The first property that exists decides: a material with an empty _BaseMap returns null, and
// _MainTex is not consulted.
std::shared_ptr<Texture> SourceTexture(const Material& m) {
    if (m.HasProperty("_BaseMap")) return m.GetTexture("_BaseMap");
    if (m.HasProperty("_MainTex")) return m.GetTexture("_MainTex");
    return nullptr;
}

}  // namespace

// The globals are set again on every call, while loading and sampler setup happen once per
// texture. The lookup table is clamped so that samples at its border do not blend with the
// opposite edge; the hair variation texture repeats so that it can tile. A texture that fails to
// load leaves its global untouched.
void PerformerIdolRig::EnsureGlobalRealismTextures() {
    Caches& c = Cache();
    if (!c.skinSssLut) {
        c.skinSssLut = Texture2D::Load("Performers/SkinPreIntegratedLut");
        if (c.skinSssLut) {
            c.skinSssLut->SetWrapMode(TextureWrapMode::Clamp);
            c.skinSssLut->SetFilterMode(FilterMode::Bilinear);
        }
    }
    if (c.skinSssLut) Shader::SetGlobalTexture("_SkinSssLut", c.skinSssLut);
    if (!c.hairAnisoTex) {
        c.hairAnisoTex = Texture2D::Load("Performers/FulcrumHair/AnisotropicVariation");
        if (c.hairAnisoTex) {
            c.hairAnisoTex->SetWrapMode(TextureWrapMode::Repeat);
            c.hairAnisoTex->SetFilterMode(FilterMode::Bilinear);
        }
    }
    if (c.hairAnisoTex) Shader::SetGlobalTexture("_HairAnisoTex", c.hairAnisoTex);
}

// Reduces a profile id to a one-letter tag. Rows are tried in order and matching is
// case-sensitive, so "Velvet02" gives "M" and "M_Snow" gives "L", because the first row already
// matches on "Snow". An unknown id comes back unchanged and then falls to the default branch in
// the callers' comparisons.
std::string PerformerIdolRig::ResolveTag(const std::string& id) {
    if (id.empty()) return {};
    struct Row {
        const char* tag;
        const char* word;
        const char* prefix;
    };
    static const Row rows[] = {{"L", "Snow", "L_"}, {"M", "Velvet", "M_"}, {"N", "Rose", "N_"},
                               {"O", "Luna", "O_"}, {"P", "Sora", "P_"}, {"Q", "Sera", "Q_"}};
    for (const Row& r : rows)
        if (id == r.tag || Contains(id, r.word) || Contains(id, r.prefix)) return r.tag;
    return id;
}

// Returns null when the texture is not a readable Texture2D or has no texels, and callers then use
// their settings for no mask. A finished mask is cached under the source's id, so later changes to
// the source's pixels do not reach it.
std::shared_ptr<Texture2D> PerformerIdolRig::BuildClothMask(const std::shared_ptr<Texture>& mainTex) {
    auto src = std::dynamic_pointer_cast<Texture2D>(mainTex);
    if (!src || !src->isReadable()) return nullptr;
    Caches& c = Cache();
    if (auto it = c.clothMasks.find(src->id()); it != c.clothMasks.end()) return it->second;
    int mw = 0, mh = 0;
    std::vector<Color32> mask = ClothMaskTexels(*src, mw, mh);
    if (mask.empty()) return nullptr;
    auto t = std::make_shared<Texture2D>(mw, mh, TextureFormat::RGBA32, false);
    // The texels are weights, not colours, so they must not go through sRGB decoding when sampled.
    t->sRGB = false;
    t->name = src->name + "_ClothMask";
    t->SetWrapMode(TextureWrapMode::Clamp);
    t->SetFilterMode(FilterMode::Bilinear);
    t->SetPixels32(mask);
    t->Apply(false, true);
    c.clothMasks[src->id()] = t;
    return t;
}

// Makes a reduced black and white mask: black where a texel looks like skin, white elsewhere. mw
// and mh are written only when there is something to build, so they mean nothing beside an empty
// result.
std::vector<Color32> PerformerIdolRig::ClothMaskTexels(const Texture2D& src, int& mw, int& mh) {
    int w = src.width(), h = src.height();
    if (w < 1 || h < 1 || !src.isReadable()) return {};
    // Whole-number step that keeps the longer side below 512 texels. A 1024x512 source gives step
    // 4 and a 256x128 mask; a 300x300 source gives step 1 and keeps its size.
    int step = std::max(1, std::max(w, h) / 256);
    mw = std::max(1, w / step);
    mh = std::max(1, h / step);
    std::vector<Color32> pixels = src.GetPixels32();
    std::vector<Color32> mask(static_cast<std::size_t>(mw) * mh);
    for (int y = 0; y < mh; ++y)
        for (int x = 0; x < mw; ++x) {
            // Takes one source texel per mask texel without averaging, so detail finer than the
            // step can be missed.
            const Color32& p = pixels[static_cast<std::size_t>(std::min(h - 1, step * y)) * w + std::min(w - 1, step * x)];
            float r = p.r / 255.f, g = p.g / 255.f, b = p.b / 255.f;
            float luma = 0.2126f * r + 0.7152f * g + 0.0722f * b;
            // Skin is fairly bright and warm, but not strongly orange. (230, 180, 150) has luma
            // 0.74, r - b 0.31 and r - g 0.20, so it becomes black. Pure white fails on r - b = 0,
            // and (255, 150, 100) fails on r - g = 0.41, so both stay white. Cloth in a skin-like
            // tone is masked out too.
            bool skin = luma > 0.42f && r - b > 0.032f && r > 0.98f * g && r - g < 0.3f;
            mask[static_cast<std::size_t>(y) * mw + x] = skin ? Color32(0, 0, 0, 255) : Color32(255, 255, 255, 255);
        }
    return mask;
}

// Prefers the authored material and builds one from the bare shader only when that fails to load.
// Null means neither was found. The result is the shared cached object: the callers here copy it,
// since editing it would change every material made from it later.
std::shared_ptr<Material> PerformerIdolRig::LoadLilToonBase() {
    Caches& c = Cache();
    if (!c.lilToonBase) c.lilToonBase = MaterialFile::Load("Performers/IdolCouture_lilToon");
    if (!c.lilToonBase) {
        if (Shader* s = Shader::Find("lilToon")) {
            c.lilToonBase = std::make_shared<Material>(s);
            c.lilToonBase->name = "IdolCouture_lilToon_Runtime";
        }
    }
    return c.lilToonBase;
}

std::shared_ptr<Texture2D> PerformerIdolRig::LoadSilkMatCap() {
    Caches& c = Cache();
    if (!c.silkMatCap) c.silkMatCap = Texture2D::Load("Performers/IdolSilkMatCap");
    return c.silkMatCap;
}

std::shared_ptr<Texture2D> PerformerIdolRig::LoadStockingLut(const std::string& name) {
    Caches& c = Cache();
    // A failed load is stored as null, so the extra test on the pointer makes the next request try
    // again instead of returning that null.
    if (auto it = c.stockingLuts.find(name); it != c.stockingLuts.end() && it->second) return it->second;
    auto t = Texture2D::Load("Performers/Stockingize/" + name);
    c.stockingLuts[name] = t;
    return t;
}

// Chooses one row of stocking values from the body and the profile tag, then writes it. The
// setters are not guarded by HasProperty; RestyleOutfit calls this only for materials made from
// the stage shader.
void PerformerIdolRig::ConfigureStockingizeLeg(Material& m, const std::string& bodyName, const std::string& profileId) {
    std::string t = ResolveTag(profileId);
    struct Variant {
        const char* lut;
        float gaussA, sigma;
        bool skin;
        Color skinColor;
        Color colour;
        float denier, rim, sheen;
    };
    // The body is tested before the tag, so on "Harin" every tag except P shares one row. On other
    // bodies, L and P have no row of their own and take the last one. The "pearlwhite" test uses
    // the raw id because it ignores case, while ResolveTag returns an unknown id as written.
    bool harin = bodyName == "Harin";
    Variant v;
    if (harin && t == "P")
        v = {"black", 0.88f, 0.44f, false, {}, Color(0.055f, 0.045f, 0.088f, 1), 0.36f, 2.0f, 0.86f};
    else if (harin)
        v = {"gray", 0.86f, 0.44f, true, Color(0.955f, 0.835f, 0.815f, 1), Color(0.032f, 0.052f, 0.135f, 1), 0.42f, 2.4f, 0.44f};
    else if (t == "M")
        v = {"black", 0.90f, 0.42f, false, {}, Color(0.018f, 0.016f, 0.026f, 1), 0.38f, 1.95f, 0.90f};
    else if (t == "N")
        v = {"brown", 0.84f, 0.48f, false, {}, Color(0.28f, 0.18f, 0.22f, 1), 0.24f, 2.15f, 0.74f};
    else if (t == "O")
        v = {"grey2", 0.80f, 0.52f, false, {}, Color(0.60f, 0.48f, 0.44f, 1), 0.16f, 2.25f, 0.70f};
    else if (t == "Q")
        v = {"brown", 0.88f, 0.44f, false, {}, Color(0.11f, 0.062f, 0.052f, 1), 0.32f, 2.05f, 0.78f};
    else if (Lower(profileId) == "pearlwhite")
        v = {"grey2", 0.84f, 0.46f, true, Color(0.96f, 0.84f, 0.82f, 1), Color(0.93f, 0.95f, 0.99f, 1), 0.34f, 2.5f, 0.62f};
    else
        v = {"gray", 0.82f, 0.48f, false, {}, Color(0.06f, 0.05f, 0.09f, 1), 0.20f, 2.2f, 0.66f};
    if (harin) {
        m.SetFloat("_StockingMode", 2);
        // A default that the row below may replace. It remains for Harin with tag P, whose row has
        // skin set to false; the other Harin row writes its own skin colour over it.
        m.SetColor("_StockingSkin", Color(0.93f, 0.78f, 0.73f, 1));
    } else {
        m.SetFloat("_StockingMode", 1);
    }
    m.SetTexture("_StockingLut", LoadStockingLut(v.lut));
    m.SetFloat("_StockingGaussA", v.gaussA);
    m.SetFloat("_StockingGaussSigma", v.sigma);
    if (v.skin) m.SetColor("_StockingSkin", v.skinColor);
    m.SetColor("_StockingColor", v.colour);
    m.SetFloat("_StockingDenier", v.denier);
    m.SetFloat("_StockingRimPower", v.rim);
    m.SetFloat("_StockingSheen", v.sheen);
}

// Writes the full couture look onto a lilToon material. A null mainTex keeps the texture the
// material already has and also means no mask, which weakens the matcap and turns glitter off. The
// material should be a private copy, because the values are changed in place.
void PerformerIdolRig::ConfigureLilToonCouture(Material& m, const std::string& profileId, std::shared_ptr<Texture> mainTex) {
    std::string t = ResolveTag(profileId);
    std::shared_ptr<Texture2D> mask = mainTex ? BuildClothMask(mainTex) : nullptr;
    if (mainTex) SetIf(m, "_MainTex", mainTex);
    SetIf(m, "_Color", Color(0.95f, 0.91f, 0.89f, 1));
    SetIf(m, "_Cull", 0.f);
    SetIf(m, "_AsUnlit", 0.f);
    SetIf(m, "_LightMinLimit", 0.02f);
    SetIf(m, "_LightMaxLimit", 0.92f);
    SetIf(m, "_UseShadow", 1.f);
    SetIf(m, "_ShadowStrength", 0.84f);
    SetIf(m, "_ShadowBorder", 0.5f);
    SetIf(m, "_ShadowBlur", 0.46f);
    SetIf(m, "_ShadowBorderRange", 0.08f);
    SetIf(m, "_ShadowBorderColor", Color(0.86f, 0.44f, 0.36f, 1));
    SetIf(m, "_ShadowColor", t == "P"   ? Color(0.56f, 0.50f, 0.62f, 1)
                             : t == "L" ? Color(0.58f, 0.54f, 0.62f, 1)
                                        : Color(0.64f, 0.51f, 0.51f, 1));
    SetIf(m, "_UseRimShade", 1.f);
    SetIf(m, "_RimShadeColor", Color(0.62f, 0.56f, 0.64f, 1));
    SetIf(m, "_RimShadeBorder", 0.42f);
    SetIf(m, "_RimShadeBlur", 0.88f);
    SetIf(m, "_RimShadeFresnelPower", 2.2f);
    SetIf(m, "_UseBacklight", 1.f);
    SetIf(m, "_BacklightColor", Color(0.52f, 0.42f, 0.38f, 1));
    SetIf(m, "_BacklightMainStrength", 0.55f);
    SetIf(m, "_BacklightBorder", 0.32f);
    SetIf(m, "_BacklightBlur", 0.25f);

    if (auto matcap = LoadSilkMatCap(); matcap && m.HasProperty("_UseMatCap")) {
        m.SetFloat("_UseMatCap", 1);
        SetIf(m, "_MatCapTex", matcap);
        if (mask) SetIf(m, "_MatCapBlendMask", mask);
        // Without a mask the matcap covers skin as well as cloth, so its weight drops from 0.34 to
        // 0.14.
        m.SetFloat("_MatCapBlend", mask ? 0.34f : 0.14f);
        m.SetFloat("_MatCapBlendMode", 1);
        m.SetFloat("_MatCapEnableLighting", 0.92f);
        m.SetFloat("_MatCapMainStrength", 0.45f);
        m.SetColor("_MatCapColor", Color(0.95f, 0.90f, 0.96f, 1));
    }

    SetIf(m, "_UseRim", 1.f);
    if (mask) SetIf(m, "_RimColorTex", mask);
    SetIf(m, "_RimColor", Color(0.72f, 0.62f, 0.58f, 0.48f));
    SetIf(m, "_RimMainStrength", 0.45f);
    SetIf(m, "_RimBorder", 0.46f);
    SetIf(m, "_RimBlur", 0.68f);
    SetIf(m, "_RimFresnelPower", 3.6f);
    SetIf(m, "_RimEnableLighting", 0.88f);
    SetIf(m, "_RimDirStrength", 0.6f);
    SetIf(m, "_RimBlendMode", 1.f);

    if (!m.HasProperty("_UseGlitter")) return;
    // Glitter needs the mask to stay off the skin. It is switched off explicitly because the
    // material is a copy and may have inherited it switched on.
    if (!mask) {
        m.SetFloat("_UseGlitter", 0);
        return;
    }
    m.SetFloat("_UseGlitter", 1);
    SetIf(m, "_GlitterColorTex", mask);
    static const std::map<std::string, Color> glitter = {
        {"L", Color(0.86f, 0.94f, 1.00f, 0.72f)}, {"M", Color(1.00f, 0.80f, 0.54f, 0.70f)},
        {"N", Color(1.00f, 0.88f, 0.86f, 0.68f)}, {"O", Color(1.00f, 0.95f, 0.82f, 0.60f)},
        {"P", Color(0.92f, 0.82f, 1.00f, 0.74f)}, {"Q", Color(1.00f, 0.84f, 0.64f, 0.70f)}};
    auto g = glitter.find(t);
    // Ids that ResolveTag could not map, and empty ones, take the neutral colour with the lowest
    // alpha, 0.55.
    m.SetColor("_GlitterColor", g != glitter.end() ? g->second : Color(1.00f, 0.94f, 0.90f, 0.55f));
    m.SetFloat("_GlitterMainStrength", 0.35f);
    m.SetVector("_GlitterParams1", Vector4(420, 420, 0.09f, 68));
    m.SetVector("_GlitterParams2", Vector4(0.22f, 0, 0, 0));
    m.SetFloat("_GlitterPostContrast", 1.55f);
    m.SetFloat("_GlitterSensitivity", 0.3f);
    m.SetFloat("_GlitterEnableLighting", 0.92f);
}

// Sets the shader globals and looks up the stage shader and lilToon base, then leaves the choice
// between them to RestyleOutfit, where either may be null.
void PerformerIdolRig::ApplyIdolMaterials(GameObject* performer, const std::string& bodyName, const std::string& profileId,
                                          std::shared_ptr<Texture> outfitTex, const std::string& suffix) {
    if (!performer) return;
    EnsureGlobalRealismTextures();
    std::shared_ptr<Material> toon = LoadLilToonBase();
    RestyleOutfit(performer, bodyName, profileId, std::move(outfitTex), suffix, Shader::Find("Performers/PerformerStage"),
                  std::move(toon));
}

// Gives outfit and leg renderers new materials and leaves the source materials unmodified. The
// head, costume pieces, disabled renderers and surfaces with certain special shaders are passed
// over.
void PerformerIdolRig::RestyleOutfit(GameObject* performer, const std::string& bodyName, const std::string& profileId,
                                     std::shared_ptr<Texture> outfitTex, const std::string& suffix, Shader* stage,
                                     std::shared_ptr<Material> toon) {
    if (!performer) return;
    Transform* head = HeadRoot(performer->transform());
    // Keyed by source material, so renderers that shared a material still share the new one. Legs
    // have their own map because the same source needs different settings there. Both maps last
    // for one call.
    std::map<const Material*, std::shared_ptr<Material>> outfit, legs;
    const bool harin = bodyName == "Harin";

    for (Renderer* r : performer->GetComponentsInChildren<Renderer>(true)) {
        const std::string& n = r->gameObject()->name();
        if (!r->enabled || (head && Under(r->transform(), head)) || CostumePiece(n)) continue;
        // Only the first slot's material is examined, and a match skips the renderer with all of
        // its slots.
        if (auto first = r->sharedMaterial(); first && first->shader()) {
            const std::string& s = first->shader()->name();
            if (s == "Vestrel/Casting studio" || ContainsNoCase(s, "Snow jacquard") || ContainsNoCase(s, "SnowJacquard") ||
                Contains(s, "Portrait") || CostumePiece(first->name))
                continue;
        }
        // The leg meshes are known by fixed object names that differ by body: SkinnedMesh_70 is a
        // leg on both, 65 only on Harin and 76 only on the others. A renamed mesh would be treated
        // as outfit.
        bool leg = harin ? (n == "SkinnedMesh_65" || n == "SkinnedMesh_70") : (n == "SkinnedMesh_70" || n == "SkinnedMesh_76");
        auto& made = leg ? legs : outfit;
        const char* word = leg ? " Stockingize" : " Couture";
        std::vector<std::shared_ptr<Material>> slots = r->sharedMaterials();
        bool changed = false;
        for (auto& slot : slots) {
            if (!slot) continue;
            std::shared_ptr<Texture> tex = SourceTexture(*slot);
            // Cut-out and transparent slots keep their material, because the stage branch carries
            // over textures but not these keywords. A slot with no texture is skipped too, unless
            // an outfit texture is supplied.
            if ((!tex && !outfitTex) || slot->IsKeywordEnabled("_ALPHATEST_ON") || slot->IsKeywordEnabled("_SURFACE_TYPE_TRANSPARENT"))
                continue;
            auto& out = made[slot.get()];
            // The map lookup inserts null for a new source, so this block runs once per source
            // material and later slots reuse its result.
            if (!out) {
                // A supplied outfit texture replaces the texture of every slot that gets this far,
                // not just of those without one.
                std::shared_ptr<Texture> base = outfitTex ? outfitTex : tex;
                if (stage) {
                    out = std::make_shared<Material>(stage);
                    out->name = slot->name + suffix + word;
                    out->SetTexture("_BaseMap", base);
                    if (slot->HasProperty("_MetallicGlossMap")) out->SetTexture("_MetallicGlossMap", slot->GetTexture("_MetallicGlossMap"));
                    if (auto matcap = LoadSilkMatCap(); matcap && out->HasProperty("_MatCapTex")) {
                        out->SetTexture("_MatCapTex", matcap);
                        out->SetFloat("_MatCapStrength", 0.34f);
                    }
                    out->SetFloat("_Smoothness", 0.6f);
                    out->SetFloat("_Cull", 0);
                    if (leg) ConfigureStockingizeLeg(*out, bodyName, profileId);
                } else if (toon) {
                    out = std::make_shared<Material>(*toon, slot->name + suffix + " lilToon");
                    ConfigureLilToonCouture(*out, profileId, base);
                } else {
                    // With neither shader available the slot keeps its look. It is still copied,
                    // so that a new base map does not leak into the source material.
                    out = std::make_shared<Material>(*slot, slot->name + suffix);
                    if (outfitTex && out->HasProperty("_BaseMap")) out->SetTexture("_BaseMap", outfitTex);
                }
            }
            slot = out;
            changed = true;
        }
        if (changed) r->SetSharedMaterials(std::move(slots));
    }
}

// Stops thin or layered pieces such as lashes and fringe from casting shadows. Matching ignores
// case and looks anywhere in the object's name, so "Fringe_L" and "hair_01" both qualify.
// Receiving shadows is left as it was.
void PerformerIdolRig::ApplyPortraitShadowHygiene(GameObject* root) {
    if (!root) return;
    static const char* fine[] = {"Lash", "Brow", "Fringe", "Bangs", "Locks", "Tear", "Meniscus", "EyeLid", "HAIR_0"};
    for (Renderer* r : root->GetComponentsInChildren<Renderer>(true))
        for (const char* word : fine)
            if (ContainsNoCase(r->gameObject()->name(), word)) {
                r->shadowCastingMode = ShadowCastingMode::Off;
                break;
            }
}

namespace {

Shader* Idol(const char* path) {
    // A shader found once lives for the process; a missing one is looked for again.
    return Shader::Find(path);
}

bool EndsWith(const std::string& s, const char* tail) {
    std::size_t n = std::char_traits<char>::length(tail);
    // The size test comes first because s.size() - n is unsigned and would wrap for a short
    // string.
    return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
}

bool AnyNoCase(const std::string& text, std::initializer_list<const char*> words) {
    for (const char* w : words)
        if (ContainsNoCase(text, w)) return true;
    return false;
}

void Switch(Material& m, Shader* s) { m.SetShader(s); }

// Tunes one material in place, so it must be given a private copy. The branches run from hair
// through skin, eyes, top-knot cloth and lit surfaces to a last roughness limit, and the first
// that applies returns. Their order matters: a renderer named with both HEAD and EYE is treated as
// skin when the skin shader is available.
void PolishMaterial(Material& m, const std::string& n, bool hairLike) {
    // Copied before any switch, so the tests below go by the shader the material arrived with.
    std::string s = m.shader() ? m.shader()->name() : std::string();
    SetIf(m, "_Dirt_Intensity", 0.f);
    SetIf(m, "_Blood_Intensity", 0.f);
    const std::string& name = m.name;
    if (hairLike || ContainsNoCase(s, "Hair")) {
        SetIf(m, "_ReceiveShadows", 0.f);
        m.EnableKeyword("_RECEIVE_SHADOWS_OFF");
        SetIf(m, "_AlphaToMask", 0.f);
        SetIf(m, "_Alpha_Threshold", 0.28f);
        SetIf(m, "_AlphaCutoff", 0.34f);
        SetIf(m, "_AO_Strength", 0.5f);
        SetIf(m, "_Smoothness_Strength", 0.46f);
        Shader* hair = PerformerIdolRig::IdolHairShader();
        // Only this hair graph is replaced. Other hair, and lashes or brows with another shader,
        // keep their shader and just take the guarded values above.
        if (EndsWith(s, "IDA_Hair") && hair) {
            Switch(m, hair);
            m.SetRenderQueue(2450);
            if (Contains(name, "PageantA")) {
                bool bun = Contains(name, "HairBun");
                m.SetColor("_Root_Color", bun ? Color(0.46f, 0.39f, 0.31f, 1) : Color(0.50f, 0.42f, 0.34f, 1));
                m.SetColor("_Tip_Color", bun ? Color(0.77f, 0.70f, 0.58f, 1) : Color(0.80f, 0.72f, 0.60f, 1));
                m.SetFloat("_RootBlendMin", 0.16f);
                m.SetFloat("_RootShade", bun ? 0.19f : 0.16f);
                m.SetFloat("_StrandVariation", bun ? 0.24f : 0.22f);
                m.SetFloat("_Normal_Strength", bun ? 0.64f : 0.80f);
                m.SetFloat("_PrimaryStrength", 0.25f);
                m.SetFloat("_SecondaryStrength", 0.46f);
            }
        }
        return;
    }
    bool skinGraph = EndsWith(s, "IDA_Skin");
    // If the skin shader is missing, a skin surface falls through the remaining tests and can
    // still reach the roughness limit at the end.
    if (Shader* skin = PerformerIdolRig::IdolSkinShader(); skinGraph && PerformerIdolRig::IsSkinSurface(n) && skin) {
        Switch(m, skin);
        bool face = ContainsNoCase(n, "HEAD") || Contains(name, "Head");
        if (Contains(name, "PageantA")) {
            m.SetColor("_SkinToneTint", Color(0.935f, 0.915f, 0.895f, 1));
            if (face) {
                // The first element names std::pair so that the list's type can be deduced; the
                // other braces convert to it.
                for (auto [k, v] : {std::pair{"_Microdetail_Size", 30.f}, {"_Microdetail_Strength", 0.62f}, {"_DiffuseNormalSoftness", 0.68f},
                                    {"_ScatterStrength", 0.84f}, {"_BlushSoften", 0.78f}, {"_LipDesaturate", 0.28f},
                                    {"_FeatureContrast", 0.82f}, {"_SkinMicroTone", 0.85f}})
                    m.SetFloat(k, v);
            } else {
                for (auto [k, v] : {std::pair{"_Microdetail_Size", 24.f}, {"_Microdetail_Strength", 0.44f}, {"_SkinMicroTone", 0.45f},
                                    {"_SockCeiling", 0.7f}})
                    m.SetFloat(k, v);
            }
        } else if (Contains(name, "PageantC")) {
            if (face) {
                m.SetFloat("_Microdetail_Size", 26);
                m.SetFloat("_Microdetail_Strength", 0.48f);
                m.SetFloat("_SkinMicroTone", 0.55f);
            } else {
                m.SetFloat("_SockCeiling", 0.72f);
            }
        }
        return;
    }
    if (Shader* eye = PerformerIdolRig::IdolEyeShader(); skinGraph && PerformerIdolRig::IsEyeSurface(n) && eye) {
        Switch(m, eye);
        if (Contains(name, "Eyes_Mina")) {
            m.SetColor("_BaseColor_Tint", Color(0.84f, 0.88f, 0.92f, 1));
            m.SetFloat("_IrisDesaturate", 0.36f);
            m.SetFloat("_UpperLidShadow", 0.5f);
        }
        return;
    }
    Shader* cloth = PerformerIdolRig::IdolClothShader();
    if (EndsWith(s, "IDA_Clothes") && cloth && Contains(name, "TopKnit")) {
        // Read before the switch, while the material still answers to the old graph's names. The
        // cloth shader uses _BaseMap, _BumpMap and _BumpScale for the same three inputs, so they
        // have to be carried across by hand.
        auto base = m.HasProperty("_BaseColor_Map") ? m.GetTexture("_BaseColor_Map") : nullptr;
        auto normal = m.HasProperty("_Normal_Map") ? m.GetTexture("_Normal_Map") : nullptr;
        float strength = m.HasProperty("_Normal_Strength") ? m.GetFloat("_Normal_Strength") : 0.72f;
        Switch(m, cloth);
        if (base) m.SetTexture("_BaseMap", base);
        if (normal) m.SetTexture("_BumpMap", normal);
        m.SetFloat("_BumpScale", strength);
        m.SetColor("_BaseColor", Color(1, 1, 1, 1));
        m.SetFloat("_Smoothness", 0.24f);
        m.SetFloat("_WhiteCeiling", 0.78f);
        m.SetFloat("_WeaveStrength", 0.08f);
        m.SetFloat("_Cull", 0);
        return;
    }
    if (s == "lit") {
        if (cloth && PerformerIdolRig::IsMatteFabric(m)) {
            Switch(m, cloth);
            if (Contains(name, "PageantA")) {
                m.SetFloat("_ClothDesaturate", 0.28f);
                m.SetFloat("_WhiteCeiling", 0.72f);
                m.SetFloat("_WeaveStrength", 0.085f);
                m.SetColor("_BaseColor", Color(0.93f, 0.92f, 0.90f, 1));
            }
            return;
        }
        // Metal is tested before leather, so a material named "ShoeButton" gets the metal limits.
        // A surface that is neither keeps its values.
        bool metal = AnyNoCase(name, {"Metal", "Btn", "Button", "Chain", "Necklace", "Clasp", "Jewel"}) ||
                     AnyNoCase(n, {"NECKLACE", "CHOKER"});
        bool leather = AnyNoCase(name, {"MaryJane", "Loafer", "Shoe", "Leather"}) || AnyNoCase(n, {"SHOE", "MaryJane"});
        if (metal) {
            if (m.HasProperty("_Metallic")) m.SetFloat("_Metallic", std::max(m.GetFloat("_Metallic"), 0.86f));
            if (m.HasProperty("_Smoothness")) m.SetFloat("_Smoothness", std::clamp(m.GetFloat("_Smoothness"), 0.78f, 0.92f));
        } else if (leather) {
            // The result lies between 0.62 and 0.74: an input of 0.4 becomes 0.62 and 0.9 becomes
            // 0.74.
            if (m.HasProperty("_Smoothness")) m.SetFloat("_Smoothness", std::clamp(std::max(m.GetFloat("_Smoothness"), 0.62f), 0.58f, 0.74f));
            if (m.HasProperty("_Metallic")) m.SetFloat("_Metallic", std::min(m.GetFloat("_Metallic"), 0.08f));
            if (m.HasProperty("_BaseColor")) {
                Color c = m.GetColor("_BaseColor");
                float top = std::max({c.r, c.g, c.b});
                // Scales all three channels by one factor, so the hue survives and the brightest
                // ends at 0.84: (1.0, 0.9, 0.8) becomes (0.84, 0.756, 0.672).
                if (top > 0.84f) m.SetColor("_BaseColor", Color(c.r * 0.84f / top, c.g * 0.84f / top, c.b * 0.84f / top, c.a));
            }
        }
        return;
    }
    if (m.HasProperty("_Roughness_Add") && ContainsNoCase(s, "Skin"))
        m.SetFloat("_Roughness_Add", std::clamp(m.GetFloat("_Roughness_Add"), -0.04f, 0.08f));
}

}  // namespace

// These four lookups can come back null. PolishMaterial tests each result before switching, so a
// missing shader leaves the material on its own.
Shader* PerformerIdolRig::IdolClothShader() { return Idol("Performers/IdolCloth"); }
Shader* PerformerIdolRig::IdolHairShader() { return Idol("Performers/IdolHair"); }
Shader* PerformerIdolRig::IdolSkinShader() { return Idol("Performers/IdolSkin"); }
Shader* PerformerIdolRig::IdolEyeShader() { return Idol("Performers/IdolEye"); }

// True for opaque, non-metallic, rough materials whose name has the expected prefix and none of
// the hard-surface words. The floats are read without HasProperty; PolishMaterial asks only after
// it has seen the "lit" shader.
bool PerformerIdolRig::IsMatteFabric(const Material& m) {
    static const char* hard[] = {"Metal", "Btn", "Button", "Loafer", "MaryJane", "Shoe", "Sole", "Leather", "Glass", "Lens"};
    if (m.name.rfind("MAT_WKVad_", 0) != 0) return false;
    for (const char* h : hard)
        if (ContainsNoCase(m.name, h)) return false;
    return m.GetFloat("_Surface") < 0.5f && m.GetFloat("_AlphaClip") < 0.5f && m.GetFloat("_Metallic") < 0.2f &&
           m.GetFloat("_Smoothness") < 0.5f;
}

// Runs the shadow pass first, then gives each renderer its own polished materials. Hidden objects
// are included, so pieces switched on later already match.
void PerformerIdolRig::ApplyExternalVadIdolPolish(GameObject* root) {
    if (!root) return;
    ApplyPortraitShadowHygiene(root);
    for (Renderer* r : root->GetComponentsInChildren<Renderer>(true)) {
        if (auto* skinned = dynamic_cast<SkinnedMeshRenderer*>(r)) {
            skinned->maxBonesPerVertex = 4;
            skinned->updateWhenOffscreen = true;
        }
        const std::string& n = r->gameObject()->name();
        bool hairLike = AnyNoCase(n, {"HAIR", "Lash", "Brow"});
        bool film = AnyNoCase(n, {"Cornea", "EyeOcclusion", "Tear", "Lash"});
        // Goes further than the shadow pass above, which only stops casting: hair and the clear
        // layers over the eye also stop receiving. Of the two flags, only hairLike is passed on to
        // the material step.
        if (hairLike || film) {
            r->shadowCastingMode = ShadowCastingMode::Off;
            r->receiveShadows = false;
        }
        // Per-renderer copies, so the model's shared assets stay as loaded.
        std::vector<std::shared_ptr<Material>> own;
        for (const auto& m : r->sharedMaterials()) {
            if (!m) {
                // The empty slot is kept, because dropping it would shift later materials onto the
                // wrong part of the mesh.
                own.push_back(nullptr);
                continue;
            }
            // The name is carried over unchanged because PolishMaterial chooses many of its values
            // by material name.
            auto copy = std::make_shared<Material>(*m, m->name);
            PolishMaterial(*copy, n, hairLike);
            own.push_back(std::move(copy));
        }
        r->SetSharedMaterials(std::move(own));
    }
}

bool PerformerIdolRig::IsSkinSurface(const std::string& n) { return ContainsNoCase(n, "BODY") || ContainsNoCase(n, "HEAD"); }

// The exclusions keep names such as "EyeLid", "EyeBrow" and "EyeOcclusion" from getting the eye
// shader.
bool PerformerIdolRig::IsEyeSurface(const std::string& n) {
    return ContainsNoCase(n, "EYE") && !ContainsNoCase(n, "Occlusion") && !ContainsNoCase(n, "Lid") && !ContainsNoCase(n, "Brow");
}

// Restyles hair ornaments, then puts a spring pivot above each loose hair piece and hands the
// pivots to the performer's SpringHairManager. Nothing happens unless the head has a direct child
// named "Groom". The ornaments are done even if no piece qualifies for springs.
void PerformerIdolRig::AttachSpringHair(GameObject* performer, GameObject* castHead) {
    if (!performer || !castHead) return;
    Transform* head = castHead->transform();
    Transform* groom = nullptr;
    for (int i = 0; i < head->childCount() && !groom; ++i)
        if (head->GetChild(i)->gameObject()->name() == "Groom") groom = head->GetChild(i);
    if (!groom) return;

    if (std::shared_ptr<Material> toon = LoadLilToonBase())
        for (Renderer* r : groom->gameObject()->GetComponentsInChildren<Renderer>(true)) {
            const std::string& n = r->gameObject()->name();
            if (!AnyNoCase(n, {"Pin", "Clip", "Jewel", "Pearl"})) continue;
            auto jewel = std::make_shared<Material>(*toon, n + " (lilToon Jewel)");
            ConfigureLilToonCouture(*jewel, "L", nullptr);
            // These must follow the couture setup. With no texture there is no mask, so that call
            // has just set the matcap blend to 0.14 and glitter to 0, where the shader has them.
            SetIf(*jewel, "_Color", Color(1, 0.97f, 0.94f, 1));
            SetIf(*jewel, "_MatCapBlend", 0.72f);
            SetIf(*jewel, "_UseGlitter", 1.f);
            r->SetSharedMaterial(jewel);
        }

    // Taken before any pivot is added, so a pivot is never wrapped in another.
    std::vector<Transform*> pieces;
    for (int i = 0; i < groom->childCount(); ++i) pieces.push_back(groom->GetChild(i));
    std::vector<SpringBone> bones;
    for (Transform* piece : pieces) {
        const std::string name = piece->gameObject()->name();
        if (!AnyNoCase(name, {"Locks", "Back", "Tail", "Ribbon"})) continue;
        // The pivot takes the piece's place under the groom and the piece becomes its child, so
        // turning the pivot swings the whole piece.
        GameObject* pivot = GameObject::Create("SpringPivot_" + name, groom);
        pivot->transform()->SetLocalPositionAndRotation(Vector3(0, 0.08f, -0.04f), Quaternion::identity);
        piece->SetParent(pivot->transform(), true);
        GameObject* tip = GameObject::Create("SpringTip_" + name, pivot->transform());
        tip->transform()->SetLocalPositionAndRotation(Vector3(0, -0.26f, -0.05f), Quaternion::identity);
        SpringBone b;
        b.pivot = pivot->transform();
        // The tip is a child of the pivot, so this offset, (0, -0.26, -0.05), is in the pivot's
        // space and points down and slightly back along z.
        b.tipLocal = tip->transform()->localPosition();
        b.stiffness = 0.09f;
        b.drag = 0.56f;
        b.springForce = Vector3(0, -0.0018f, -0.0008f);
        b.limitY = b.limitZ = true;
        b.minY = -8;
        b.maxY = 8;
        b.minZ = -7;
        b.maxZ = 9;
        bones.push_back(b);
    }
    // Returns before the manager is touched, so a performer without loose pieces gains no
    // component and an existing one keeps its bones.
    if (bones.empty()) return;

    auto* manager = performer->GetComponent<SpringHairManager>();
    if (!manager) manager = performer->AddComponent<SpringHairManager>();
    manager->automaticUpdates = true;
    manager->collision = false;
    manager->groundCollision = false;
    SpringManager& springs = manager->springs;
    springs.rate = 60;
    springs.angleLimits = true;
    springs.dynamicRatio = 0.34f;
    springs.gravity = Vector3(0, -9.8f, 0);
    // Replaces the bones of an earlier call instead of adding to them. The local vector is moved
    // from here, so the code below has to use springs.bones.
    springs.bones = std::move(bones);
    // One identical entry per bone, so the settings list has the same length as the bone list.
    manager->settings.assign(springs.bones.size(), SpringHairManager::BoneSettings{groom, 0.35f, 0.03f});
    // Done last, on the elements in their final place and with the manager's values already set.
    for (SpringBone& b : springs.bones) springs.InitializeBone(b);
}

}  // namespace vestrel
