#pragma once
#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>

namespace vestrel {

class GameObject;
class PerformerMotion;
class Texture2D;

// How a runner avatar without an idol model wears its face and outfit on the
// built-in performer body: a casting head (downloaded, or a starter model)
// on the head bone, and the outfit restyle with the runner's outfit picture.
// Nothing here throws: a download that cannot be used is logged and the
// avatar is built without it.
class CastHeadMount {
public:
    // A downloaded outfit picture is refused past these bounds.
    static constexpr std::size_t MaxOutfitBytes = 32u << 20;
    static constexpr int MaxOutfitSide = 4096;

    // Mounts a head on the performer's head bone, named "StarterHead": the
    // archive at `otaHeadPath` when one is given (the starter model at
    // `resourcePath` standing in for an archive that cannot be read), else
    // the starter model. Once a head stands, the body's own crown and locks
    // are hidden, two-bone face parts are rebound to the head bone and the
    // collar anchor, and the hair gets its springs. Null, with a warning,
    // when there is no head bone or no head could be mounted.
    static GameObject* Mount(PerformerMotion& motion, const std::string& resourcePath,
                             const std::filesystem::path& otaHeadPath);
    // The starter head model of a casting design; the "J" starter for a
    // design without a model of its own or with a name unfit for a path.
    static std::string StarterPath(const std::string& design);

    // The outfit picture at `outfitPath` as a clamped, bilinear texture, or
    // null: silently when there is no file, with a warning when it is too
    // large or cannot be decoded.
    static std::shared_ptr<Texture2D> LoadOutfit(const std::filesystem::path& outfitPath);
    // The outfit restyle, with the outfit picture when one loads.
    static void ApplyPerformerCouture(PerformerMotion& motion, const std::string& body, const std::string& profileId,
                                      const std::filesystem::path& outfitPath);

    // RunnerView's dressing hook (see RunnerView::DressPerformerHook): a
    // casting head and the outfit restyle for a bare performer, the idol
    // polish for a mounted idol model, and the face's shadow settings.
    static void DressRunner(PerformerMotion& performer, int index, const std::string& body, bool humanoidMounted);
};

}  // namespace vestrel
