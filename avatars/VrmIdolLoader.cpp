/*
 * Loads a VRM avatar from a path or from bytes and restyles its materials for the stage. A path
 * load reads the file and passes the bytes on; the byte load runs the engine's loader, moves the
 * avatar's materials onto the stage and casting shaders, and reports through a task that is
 * already complete. Lower-cased renderer and material names decide which look a material gets.
 * Posing is separate: loading leaves the pose alone, so a caller wanting the idle asks for it
 * afterwards.
 */
#include "avatars/VrmIdolLoader.h"

#include <algorithm>
#include <cctype>

#include "avatars/PerformerIdolRig.h"
#include "engine/core/ArgumentError.h"
#include "engine/core/FileUtil.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/model/Animator.h"
#include "engine/model/Model.h"
#include "engine/model/VrmAvatarLoader.h"
#include "engine/model/VrmInstance.h"
#include "engine/render/Material.h"
#include "engine/render/MaterialFile.h"
#include "engine/render/Renderer.h"
#include "engine/render/Shader.h"
#include "engine/render/Texture2D.h"

namespace vestrel {

namespace {

// The cast to unsigned char matters: tolower is undefined for negative values, which bytes outside
// ASCII become where char is signed.
std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Case-sensitive, so the text must already be lower-cased by the caller.
bool Has(const std::string& s, const char* part) { return s.find(part) != std::string::npos; }

// The shader of the material file is preferred and the lookup by name is the fallback. The caller
// allows for null.
Shader* CastingShader() {
    if (auto m = MaterialFile::Load("Performers/CastingAuditionShader"); m && m->shader()) return m->shader();
    return Shader::Find("Vestrel/Casting studio");
}

// The texture a restyled material keeps: the base map, else the main one.
std::shared_ptr<Texture> BaseTexture(const Material& m) {
    // The presence of the property decides, not whether a texture is set in it, so _MainTex is
    // consulted only when there is no _BaseMap at all.
    if (m.HasProperty("_BaseMap")) return m.GetTexture("_BaseMap");
    if (m.HasProperty("_MainTex")) return m.GetTexture("_MainTex");
    return nullptr;
}

// Builds a new material and leaves src as it was, since other renderers may share it. Only the
// name and the base texture carry over; a caller sets whatever else the look needs.
std::shared_ptr<Material> Restyled(Shader* shader, const Material& src, const char* suffix, std::shared_ptr<Texture> t) {
    auto m = std::make_shared<Material>(shader);
    m->name = src.name + suffix;
    m->SetTexture("_BaseMap", std::move(t));
    return m;
}

// The source's own tint is not carried over: the tint is reset to white and the texture alone
// comes from the source.
std::shared_ptr<Material> CastEyes(Shader* casting, const Material& src, std::shared_ptr<Texture> t) {
    auto m = Restyled(casting, src, " (VRM CastEyes)", std::move(t));
    m->SetFloat("_Surface", 1);
    m->SetColor("_Tint", Color(1, 1, 1, 1));
    m->SetFloat("_Gloss", 0.94f);
    m->SetFloat("_Cull", 2);
    m->SetFloat("_IrisRadius", 0.285f);
    return m;
}

// Here m is the lower-cased material name; a name with "bang" in it gets the slightly lower gloss,
// 0.4 against 0.46.
std::shared_ptr<Material> FulcrumHair(Shader* casting, const Material& src, const std::string& m, std::shared_ptr<Texture> t) {
    auto out = Restyled(casting, src, " (VRM FulcrumHair)", std::move(t));
    out->SetFloat("_Surface", 3);
    out->SetColor("_Tint", Color(1, 1, 1, 1));
    out->SetFloat("_Gloss", Has(m, "bang") ? 0.4f : 0.46f);
    out->SetFloat("_Metal", 0);
    out->SetFloat("_Strand", 0);
    out->SetFloat("_Cull", 0);
    return out;
}

// The stocking look's tag for a bare-legged skin material, by the profile.
std::string StockingTag(const std::string& profile) {
    // The first match wins and matches may lie anywhere in the id, which must be lower case:
    // "claire_elf" gives PearlWhite, not Q.
    if (Has(profile, "seraphina") || Has(profile, "fairy") || Has(profile, "elf")) return "PearlWhite";
    if (Has(profile, "claire")) return "Q";
    return "M";
}

// Here m is the material's name and n the renderer's, both lower-cased. Either can mark skin, but
// only the material's name marks a face. A "face" material on the "body" renderer is therefore
// both: it gets skin smoothness, the weakest matcap and no stocking.
std::shared_ptr<Material> Stage(Shader* stage, const std::shared_ptr<Texture2D>& matcap, const Material& src,
                                const std::string& m, const std::string& n, bool skinRenderer, std::shared_ptr<Texture> t,
                                const std::string& profileId, bool enableStockings) {
    auto out = Restyled(stage, src, " (VRM Stage)", std::move(t));
    bool face = Has(m, "head") || Has(m, "face");
    bool skin = face || skinRenderer || Has(m, "skin");
    // Copied only when the source has a texture set, so an empty slot does not overwrite what the
    // new material starts with.
    if (src.HasProperty("_MetallicGlossMap"))
        if (auto g = src.GetTexture("_MetallicGlossMap")) out->SetTexture("_MetallicGlossMap", g);
    if (matcap && out->HasProperty("_MatCapTex")) {
        out->SetTexture("_MatCapTex", matcap);
        out->SetFloat("_MatCapStrength", face ? 0.06f : skin ? 0.08f : 0.24f);
    }
    out->SetFloat("_Smoothness", skin ? 0.44f : 0.56f);
    out->SetFloat("_Cull", skin ? 2 : 0);
    // Written before the early return, so a material without stockings has the mode explicitly at
    // 0.
    out->SetFloat("_StockingMode", 0);
    if (!enableStockings) return out;
    if (skin && !face) {
        // The mode is set after the configuring call, so 3 stands whatever that call wrote.
        PerformerIdolRig::ConfigureStockingizeLeg(*out, "Mina", StockingTag(Lower(profileId)));
        out->SetFloat("_StockingMode", 3);
    } else if (!skin && (Has(n, "leg") || Has(n, "stocking") || Has(n, "tight"))) {
        // Leg garments, told by the renderer's name, get the profile id itself as the tag, in its
        // original case, and the mode is left as this call leaves it.
        PerformerIdolRig::ConfigureStockingizeLeg(*out, "Mina", profileId);
    }
    return out;
}

}  // namespace

// An exception_ptr cannot be read directly, so it is rethrown here to get at the message. The text
// is empty when there is no error, which includes a cancelled load.
std::string VrmIdolLoader::Task::ErrorText() const {
    if (!error_) return {};
    try {
        std::rethrow_exception(error_);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown error";
    }
}

// Failures inside the try are stored in the task instead of reaching the caller. A cancelled load
// sets only the cancelled flag, with neither result nor error.
std::shared_ptr<VrmIdolLoader::Task> VrmIdolLoader::LoadFromBytesAsync(std::span<const std::uint8_t> bytes,
                                                                       const std::string& profileId, bool enableStockings,
                                                                       const CancelFlag& ct) {
    auto task = std::make_shared<Task>();
    task->completed_ = true;
    try {
        if (bytes.empty()) throw ArgumentError("bytes", "Empty VRM payload");
        PerformerIdolRig::EnsureGlobalRealismTextures();
        if (ct && *ct) {
            task->canceled_ = true;
            return task;
        }
        std::string why;
        VrmInstance* vrm = VrmAvatarLoader::Load(bytes, "VRM Idol", nullptr, &why, ct);
        // Cancellation is tested before failure, because a load stopped by the flag also returns
        // null and would otherwise be reported as invalid data. Once an avatar has been built, a
        // late cancel is ignored.
        if (!vrm && ct && *ct) {
            task->canceled_ = true;
            return task;
        }
        if (!vrm) throw InvalidDataError("Instantiating the VRM 1.0 payload failed: " + why);
        UpgradeMaterialsToVestrelStage(vrm->Root(), profileId, enableStockings);
        // Set only after restyling, so a result is never handed out with the work half done.
        task->result_ = vrm;
    } catch (...) {
        task->error_ = std::current_exception();
    }
    return task;
}

std::shared_ptr<VrmIdolLoader::Task> VrmIdolLoader::LoadFromPathAsync(const std::filesystem::path& path,
                                                                      const std::string& profileId, bool enableStockings,
                                                                      const CancelFlag& ct) {
    // Refused by size before it is read: the model loader would refuse it anyway.
    std::error_code ec;
    // With an error code a missing file is reported through ec instead of an exception; size means
    // nothing then, so ec is tested first below.
    auto size = std::filesystem::file_size(path, ec);
    auto bytes = !ec && size <= Model::MaxFileBytes ? FileUtil::ReadBytes(path) : std::nullopt;
    // A missing, oversized or unreadable file ends in the same error. A file of exactly
    // MaxFileBytes is still read.
    if (!bytes) {
        auto task = std::make_shared<Task>();
        task->completed_ = true;
        task->error_ = std::make_exception_ptr(std::runtime_error("Cannot read VRM file " + path.string()));
        return task;
    }
    // The span views the local buffer, which is enough because the load finishes before this
    // returns. A load that really ran later would have to own the bytes.
    return LoadFromBytesAsync(*bytes, profileId, enableStockings, ct);
}

void VrmIdolLoader::UpgradeMaterialsToVestrelStage(GameObject* root, const std::string& profileId, bool enableStockings) {
    if (!root) return;
    UpgradeMaterialsOnto(root, profileId, enableStockings, Shader::Find("Performers/PerformerStage"));
}

// The shared textures are ensured before the stage shader is checked, so a null stage still sets
// them up but changes no material.
void VrmIdolLoader::UpgradeMaterialsOnto(GameObject* root, const std::string& profileId, bool enableStockings, Shader* stage) {
    if (!root) return;
    PerformerIdolRig::EnsureGlobalRealismTextures();
    if (!stage) return;
    std::shared_ptr<Texture2D> matcap = Texture2D::Load("Performers/IdolSilkMatCap");
    // May be null; eyes and hair then keep their own materials and do not fall back to the stage
    // look.
    Shader* casting = CastingShader();
    for (Renderer* r : root->GetComponentsInChildren<Renderer>(true)) {
        std::string n = Lower(r->gameObject()->name());
        // Must come before the eye test: "eyelash" and "eyebrow" contain "eye" and would otherwise
        // get the eye look.
        if (Has(n, "lash") || Has(n, "brow") || Has(n, "teeth") || Has(n, "tongue")) continue;
        bool eye = Has(n, "eye");
        bool hair = Has(n, "hair") || Has(n, "ponytail") || Has(n, "braid");
        // "body" has to be the whole name, so "body_top" is not skin by this rule, while "skin"
        // and "base" count anywhere in it.
        bool skinRenderer = n == "body" || Has(n, "skin") || Has(n, "base");
        std::vector<std::shared_ptr<Material>> mats = r->sharedMaterials();
        bool changed = false;
        for (auto& slot : mats) {
            if (!slot) continue;
            // Refers to the material the slot owns, so src must not be used once the slot is
            // overwritten below.
            const Material& src = *slot;
            std::string m = Lower(src.name);
            std::shared_ptr<Texture> t = BaseTexture(src);
            if (!t) continue;
            std::shared_ptr<Material> next;
            if (eye) {
                if (casting) next = CastEyes(casting, src, t);
            } else if (hair) {
                if (casting) next = FulcrumHair(casting, src, m, t);
            } else if (!src.IsKeywordEnabled("_ALPHATEST_ON") && !src.IsKeywordEnabled("_SURFACE_TYPE_TRANSPARENT")) {
                // Reached only by materials with neither the alpha-test nor the transparent
                // keyword; those keep their original material.
                next = Stage(stage, matcap, src, m, n, skinRenderer, t, profileId, enableStockings);
            }
            if (!next) continue;
            slot = std::move(next);
            changed = true;
        }
        if (changed) r->SetSharedMaterials(std::move(mats));
    }
}

// The turns are multiplied onto the current local rotations, so a second call adds them again.
// Bones the humanoid lacks are skipped.
void VrmIdolLoader::ApplyIdolIdlePose(VrmInstance* vrm) {
    if (!vrm || !vrm->humanoid) return;
    struct Turn {
        HumanBone bone;
        float x, y, z;
    };
    static const Turn table[] = {
        {HumanBone::LeftShoulder, 0, 0, 5},      {HumanBone::RightShoulder, 0, 0, -5},
        {HumanBone::LeftUpperArm, 4, 6, 70},     {HumanBone::LeftLowerArm, 0, 18, 12},
        {HumanBone::RightUpperArm, 5, -8, -68},  {HumanBone::RightLowerArm, 0, -22, -14},
        {HumanBone::Hips, 2, -5, 2},             {HumanBone::Spine, -2, 4, -2},
        {HumanBone::Chest, 1, 3, -1},            {HumanBone::Head, -2, 2.5f, 4.5f},
        {HumanBone::LeftUpperLeg, -4, 4, 3.5f},  {HumanBone::LeftLowerLeg, 6, 0, 0},
        {HumanBone::RightUpperLeg, 2, -4, -3},   {HumanBone::RightLowerLeg, 2, 0, 0},
    };
    for (const Turn& t : table)
        if (Transform* bone = vrm->humanoid->GetBoneTransform(t.bone))
            bone->SetLocalRotation(bone->localRotation() * Quaternion::Euler(t.x, t.y, t.z));
    VrmExpressions& ex = vrm->runtime.expressions;
    ex.SetWeight("happy", 0.28f);
    ex.SetWeight("blink", 0.14f);
    ex.Apply();
}

}  // namespace vestrel
