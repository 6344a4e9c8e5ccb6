/*
 * Scans a mesh for the first value that would break a later repair and returns it as a text, empty
 * when none is found. The scan goes through positions, normals, bone weights, triangle indices and
 * bind poses in that order. Sound wraps it with a verdict cache shared by its callers, so the full
 * scan is paid for at most once per mesh id and bone count.
 */
#include "avatars/SkinnedMeshCheck.h"

#include <cmath>
#include <map>
#include <utility>

#include "avatars/BindRepairMath.h"
#include "engine/core/Log.h"
#include "engine/render/Mesh.h"

namespace vestrel {
namespace {

using bindrepair::IsFinite;

std::string At(const char* what, size_t i) { return std::string(what) + " " + std::to_string(i); }

std::string WeightFault(const BoneWeight& w, size_t boneCount) {
    const float weights[4] = {w.weight0, w.weight1, w.weight2, w.weight3};
    const int bones[4] = {w.boneIndex0, w.boneIndex1, w.boneIndex2, w.boneIndex3};
    for (int k = 0; k < 4; ++k) {
        if (!std::isfinite(weights[k])) return "a non-finite bone weight";
        // Only carried influences are read; an unused slot's index is ignored.
        if (weights[k] > 0 && (bones[k] < 0 || static_cast<size_t>(bones[k]) >= boneCount))
            return "bone index " + std::to_string(bones[k]) + " outside " + std::to_string(boneCount) + " bones";
    }
    return {};
}

std::string BindFault(const Matrix4x4& b) {
    for (float v : b.m)
        if (!std::isfinite(v)) return "a non-finite bind pose";
    // The determinant measures volume: a uniform scale of 0.01 gives about 1e-6 and passes, while
    // 0.00001 gives about 1e-15 and is refused as not invertible in practice.
    double det = b.determinant();
    if (!std::isfinite(det) || std::fabs(det) <= 1e-12) return "a singular bind pose";
    return {};
}

}  // namespace

std::string SkinnedMeshCheck::Fault(const Mesh& mesh, size_t boneCount) {
    if (!mesh.isReadable()) return "its data is not readable";
    const auto& verts = mesh.vertices();
    for (size_t i = 0; i < verts.size(); ++i)
        if (!IsFinite(verts[i])) return "a non-finite position at " + At("vertex", i);
    for (size_t i = 0; i < mesh.normals().size(); ++i)
        if (!IsFinite(mesh.normals()[i])) return "a non-finite normal at " + At("vertex", i);
    // An empty weight array passes here. A caller that needs one weight per vertex compares the
    // sizes itself, as SkirtSkinTransfer::Build does.
    const auto& weights = mesh.boneWeights();
    for (size_t i = 0; i < weights.size(); ++i) {
        std::string f = WeightFault(weights[i], boneCount);
        if (!f.empty()) return f + " at " + At("vertex", i);
    }
    // Indices are unsigned, so the upper bound is the only one to test.
    for (int s = 0; s < mesh.subMeshCount(); ++s)
        for (std::uint32_t index : mesh.indices(s))
            if (index >= verts.size())
                return "triangle index " + std::to_string(index) + " outside " + std::to_string(verts.size()) +
                       " vertices in " + At("submesh", static_cast<size_t>(s));
    const auto& binds = mesh.bindposes();
    for (size_t i = 0; i < binds.size(); ++i) {
        std::string f = BindFault(binds[i]);
        if (!f.empty()) return f + " for " + At("bone", i);
    }
    return {};
}

bool SkinnedMeshCheck::Sound(const Mesh& mesh, size_t boneCount) {
    // The bone count belongs in the key because the same weights can fit one renderer's bone list
    // and run past the end of a shorter one. A verdict stays for the process, even if the mesh's
    // data changes under the same id.
    static std::map<std::pair<int, size_t>, bool> checked;
    auto key = std::make_pair(mesh.id(), boneCount);
    auto it = checked.find(key);
    if (it != checked.end()) return it->second;
    std::string fault = Fault(mesh, boneCount);
    if (!fault.empty()) Log::Warning("Mesh '" + mesh.name + "' kept unrepaired at bind: " + fault);
    checked.emplace(key, fault.empty());
    return fault.empty();
}

}  // namespace vestrel
