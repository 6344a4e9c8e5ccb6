#include "avatars/BindRepairs.h"

#include <exception>
#include <string>

#include "avatars/HairSkinSanitizer.h"
#include "avatars/HipCreaseCorrective.h"
#include "avatars/SkirtSkinTransfer.h"
#include "engine/core/Log.h"

namespace vestrel {
namespace {

// A repair that throws must not take the binding down with it; what it had
// not installed stays as loaded.
template <class F>
void Soft(const char* what, F&& step) {
    try {
        step();
    } catch (const std::exception& e) {
        Log::Warning(std::string(what) + " failed at bind, meshes kept: " + e.what());
    }
}

}  // namespace

BindRepairs::Outcome BindRepairs::Run(Transform* root, const Skeleton& s, Vector3 forward, HipCreaseCorrective& crease,
                                      bool batchMode) {
    Outcome out;
    if (!root) return out;
    Soft("Hair repair", [&] { out.hairMeshes = HairSkinSanitizer::Apply(root); });
    Soft("Skirt repair", [&] { out.skirts = SkirtSkinTransfer::Apply(root, s.hips, batchMode); });
    Soft("Hip crease", [&] {
        crease.Bind(root, s.hips, s.leftUpperLeg, s.leftLowerLeg, s.rightUpperLeg, s.rightLowerLeg, forward, batchMode);
    });
    out.creaseActive = crease.Active();
    return out;
}

}  // namespace vestrel
