/*
 * Gives a performer its head, outfit picture and materials. DressRunner picks the head for a
 * roster entry and calls Mount, which places it under the rig's head node, hides the body's own
 * hair, fits the wardrobe and rebinds the face parts. ApplyPerformerCouture then loads the outfit
 * picture, if there is one, and hands it to the material step. Missing or refused input is mostly
 * logged and answered with null, so a runner can go on without a head or with its default outfit.
 */
#include "avatars/CastHeadMount.h"

#include <algorithm>
#include <cctype>
#include <exception>
#include <string_view>
#include <system_error>
#include <vector>

#include "avatars/CastHeadRuntime.h"
#include "avatars/HumanoidMotionMirror.h"
#include "avatars/PerformerIdolRig.h"
#include "engine/core/FileUtil.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/model/Model.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/render/Texture2D.h"
#include "performers/PerformerMotion.h"
#include "performers/RunnerView.h"
#include "rules/RunnerCatalog.h"
#include "rules/RunnerProfile.h"

namespace vestrel {

namespace fs = std::filesystem;

namespace {

// The body's own hair, which a mounted head replaces.
bool BuiltInHeadPiece(std::string_view name) {
    // Matches the exact name or the name followed by an underscore: MinaCrown and MinaCrown_L
    // count, MinaCrowned does not.
    for (std::string_view piece : {"MinaCrown", "MinaLocks", "HarinCrown", "HarinLocks"})
        if (name == piece || (name.starts_with(piece) && name.size() > piece.size() && name[piece.size()] == '_'))
            return true;
    return false;
}

// Disables the renderers rather than removing their objects, and includes inactive children.
void HideBuiltInHead(PerformerMotion& motion) {
    for (Renderer* r : motion.gameObject()->GetComponentsInChildren<Renderer>(true))
        if (BuiltInHeadPiece(r->gameObject()->name())) r->enabled = false;
}

// Reaches only the children present at the time of the call, so it has to run after everything is
// mounted.
void SetLayerDeep(Transform* t, int layer) {
    t->gameObject()->SetLayer(layer);
    for (int i = 0; i < t->childCount(); ++i) SetLayerDeep(t->GetChild(i), layer);
}

// Two-bone face parts follow the performer's head and collar rather than the
// head object they were built under, so the neck seam bends with the body.
void RebindToCollar(PerformerMotion& motion, GameObject* cast, Transform* head) {
    Transform* collar = motion.CollarAnchor();
    for (SkinnedMeshRenderer* s : cast->GetComponentsInChildren<SkinnedMeshRenderer>(true)) {
        if (!s->sharedMesh) continue;
        // Two bind poses mark a part skinned to head and collar. The bone list must have the same
        // length and order as those poses, head first. Without a collar the part stays as it was
        // built.
        if (collar && s->sharedMesh->bindposes().size() == 2) {
            // Takes the part out of the cast's own hierarchy, so later walks through the cast's
            // children no longer meet it.
            s->transform()->SetParent(motion.transform(), false);
            s->bones = {head, collar};
            s->rootBone = motion.transform();
            s->localBounds = Bounds(Vector3(0, 1, 0), Vector3(4, 4, 4));
        }
        // Applies to each skinned mesh that has the shape, rebound or not; a negative index means
        // it has none.
        if (int smile = s->sharedMesh->GetBlendShapeIndex("smile"); smile >= 0) s->SetBlendShapeWeight(smile, 18);
    }
}

}  // namespace

std::string CastHeadMount::StarterPath(const std::string& design) {
    static const std::string Fallback = "Performers/StarterJ/J";
    // A downloaded runner names its design in the feed: only a plain word may
    // become part of a resource path.
    bool plain = !design.empty() && design.size() <= 32 &&
                 std::all_of(design.begin(), design.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)); });
    // An empty name, one over 32 characters, or one with a slash, dot or space gives the fallback
    // path.
    if (!plain) return Fallback;
    // For the design Mina this is Performers/StarterMina/Mina. Loading it here tests that the
    // model exists, so an unknown design also ends at the fallback.
    std::string path = "Performers/Starter" + design + "/" + design;
    return Model::Load(path) ? path : Fallback;
}

GameObject* CastHeadMount::Mount(PerformerMotion& motion, const std::string& resourcePath, const fs::path& otaHeadPath) {
    // Checked before anything is changed, so a rig without a head node keeps its built-in hair.
    Transform* head = motion.RigHead();
    if (!head) {
        Log::Warning("Missing performer head node for " + motion.gameObject()->name() + "; the casting head is not mounted");
        return nullptr;
    }
    GameObject* cast = nullptr;
    // An empty path selects the packaged starter head; otherwise the downloaded head is mounted,
    // with the starter path passed along.
    if (otaHeadPath.empty()) {
        std::shared_ptr<Model> model = Model::Load(resourcePath);
        if (!model) {
            Log::Warning("Missing runtime starter head: " + resourcePath);
            return nullptr;
        }
        cast = model->Instantiate(head);
        cast->SetName("StarterHead");
    } else {
        cast = MountCastingHead(otaHeadPath, head, resourcePath);
        if (!cast) return nullptr;
    }
    // Only now that a head stands does the body's own hair come off.
    HideBuiltInHead(motion);
    motion.FitCastingWardrobe(cast->transform());
    // Comes after the head is in place, since it searches the cast for the face parts and moves
    // some of them to the performer.
    RebindToCollar(motion, cast, head);
    PerformerIdolRig::AttachSpringHair(motion.gameObject(), cast);
    return cast;
}

std::shared_ptr<Texture2D> CastHeadMount::LoadOutfit(const fs::path& outfitPath) {
    std::error_code ec;
    // No picture is an ordinary case and returns null without a warning. The error code overload
    // keeps a failed file query from throwing.
    if (outfitPath.empty() || !fs::is_regular_file(outfitPath, ec)) return nullptr;
    const std::string shown = outfitPath.filename().string();
    // The size is checked before reading, so an oversized file is never loaded into memory.
    std::uintmax_t size = fs::file_size(outfitPath, ec);
    if (ec || size > MaxOutfitBytes) {
        Log::Warning("Outfit picture " + shown + " refused: larger than " + std::to_string(MaxOutfitBytes >> 20) + " MiB");
        return nullptr;
    }
    std::optional<std::vector<std::uint8_t>> bytes = FileUtil::ReadBytes(outfitPath, MaxOutfitBytes);
    int w = 0, h = 0;
    if (!bytes || !CastHeadRuntime::ImageSize(*bytes, w, h) || w < 1 || h < 1) {
        Log::Warning("Outfit picture " + shown + " refused: not a PNG or JPEG picture");
        return nullptr;
    }
    // The header is read before decoding, so a small file cannot ask for a
    // huge picture.
    if (w > MaxOutfitSide || h > MaxOutfitSide) {
        Log::Warning("Outfit picture " + shown + " refused: " + std::to_string(w) + " x " + std::to_string(h) +
                     " is over " + std::to_string(MaxOutfitSide) + " a side");
        return nullptr;
    }
    auto tex = std::make_shared<Texture2D>(2, 2, TextureFormat::RGBA32, true);
    tex->sRGB = true;
    tex->name = outfitPath.stem().string();
    tex->SetWrapMode(TextureWrapMode::Clamp);
    tex->SetFilterMode(FilterMode::Bilinear);
    tex->SetAnisoLevel(4);
    // The header can be valid while the picture data is not, so decoding may still fail here.
    if (!tex->LoadImage(*bytes)) return nullptr;  // LoadImage logs why
    return tex;
}

void CastHeadMount::ApplyPerformerCouture(PerformerMotion& motion, const std::string& body, const std::string& profileId,
                                          const fs::path& outfitPath) {
    // Null when there is no usable picture; the materials are then applied without one and take
    // the Couture suffix.
    std::shared_ptr<Texture2D> outfit = LoadOutfit(outfitPath);
    PerformerIdolRig::ApplyIdolMaterials(motion.gameObject(), body, profileId, outfit,
                                         outfit ? " (OTA Outfit)" : " (Couture)");
}

void CastHeadMount::DressRunner(PerformerMotion& performer, int index, const std::string& body, bool humanoidMounted) {
    // An index outside the roster is ignored, which also protects the lookup below.
    if (index < 0 || index >= RunnerCatalog::Count()) return;
    const RunnerProfile& profile = RunnerCatalog::Roster()[index];
    // Downloaded runners are built at every launch: whatever one of them
    // holds must not stop the game, so anything thrown here is logged.
    try {
        // A plain body gets a head, couture and layers; a humanoid model gets only the polish on
        // its overlay. Mount's result is not checked, so a runner whose head failed still gets its
        // couture.
        if (!humanoidMounted) {
            const std::string& design = profile.CastingDesign();
            // A downloaded head comes first, with the design's starter path alongside it.
            // Otherwise only entries from index 2 up that name a design get a starter head; the
            // first two keep the body's own.
            if (profile.IsOta() && !profile.LocalHeadPath().empty())
                Mount(performer, StarterPath(design), profile.LocalHeadPath());
            else if (index > 1 && !design.empty())
                Mount(performer, StarterPath(design), {});
            ApplyPerformerCouture(performer, body, profile.Id(), profile.LocalOutfitPath());
            // Follows the mounting so that the new head and the rebound face parts get the layer
            // too.
            SetLayerDeep(performer.transform(), RunnerView::IgnoreRaycastLayer());
        } else if (performer.humanoidOverlay) {
            PerformerIdolRig::ApplyExternalVadIdolPolish(performer.humanoidOverlay->gameObject());
        }
        PerformerIdolRig::ApplyPortraitShadowHygiene(performer.gameObject());
    } catch (const std::exception& e) {
        // Steps finished before the exception stay applied. The number in the message counts from
        // 1, unlike the index.
        Log::Warning("Runner " + std::to_string(index + 1) + " (" + profile.Id() + ") keeps its plain look: " + e.what());
    }
}

}  // namespace vestrel
