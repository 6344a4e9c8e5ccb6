/*
 * Drives blinking, smiling and cheek squint on the mirrored model. CacheFaceExpressions looks up
 * the blend shapes of each mesh and keeps their indices; ApplyFaceExpressions combines a timed
 * blink with the joy, wink and eyes-shut values of the source and writes them as weights. When no
 * mesh offered a usable shape, the upper lid bones are rotated instead. The cache has to be
 * rebuilt when the meshes change, since an index holds only for the mesh it came from.
 */
#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>
#include <string_view>

#include "avatars/HumanoidMotionMirror.h"
#include "avatars/MirrorMath.h"
#include "engine/core/GameObject.h"
#include "engine/core/Mathf.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/Mesh.h"
#include "engine/render/SkinnedMeshRenderer.h"

namespace vestrel {

namespace {

bool SameIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // tolower is undefined for negative values, which a plain char can hold, hence the
               // casts.
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// The candidate itself in any letter case, or after a prefix ending in a dot.
bool Matches(std::string_view shape, std::string_view candidate) {
    if (SameIgnoringCase(shape, candidate)) return true;
    // The strict size comparison guarantees a character before the suffix. "Face.eyeBlinkLeft"
    // matches "eyeBlinkLeft", while "xeyeBlinkLeft" does not.
    return shape.size() > candidate.size() && shape[shape.size() - candidate.size() - 1] == '.' &&
           SameIgnoringCase(shape.substr(shape.size() - candidate.size()), candidate);
}

// A mesh with one shared "blink" shape gives the same index for both sides. Passing the left index
// as `other` skips the second write, so the left value stands.
void SetOnce(SkinnedMeshRenderer* smr, int index, int other, float weight) {
    if (index >= 0 && index != other) smr->SetBlendShapeWeight(index, weight);
}

}  // namespace

// Names are in order of preference: both the exact and the looser search run for one name before
// the next is tried. Returns -1 when none fits.
int HumanoidMotionMirror::FindBlendShape(const Mesh& mesh, std::initializer_list<const char*> names) {
    const auto& shapes = mesh.blendShapes();
    for (const char* name : names) {
        if (int exact = mesh.GetBlendShapeIndex(name); exact >= 0) return exact;
        for (std::size_t i = 0; i < shapes.size(); ++i)
            if (Matches(shapes[i].name, name)) return static_cast<int>(i);
    }
    return -1;
}

void HumanoidMotionMirror::CacheFaceExpressions(Transform* root) {
    faceTargets.clear();
    if (!root) return;
    for (SkinnedMeshRenderer* smr : root->gameObject()->GetComponentsInChildren<SkinnedMeshRenderer>(true)) {
        const Mesh* mesh = smr->sharedMesh.get();
        if (!mesh || mesh->blendShapes().empty()) continue;
        FaceBlendTarget t;
        t.smr = smr;
        t.blinkL = FindBlendShape(*mesh, {"eyeBlinkLeft", "blink_L", "blink"});
        t.blinkR = FindBlendShape(*mesh, {"eyeBlinkRight", "blink_R", "blink"});
        t.smileL = FindBlendShape(*mesh, {"mouthSmileLeft", "smile_L", "smile"});
        t.smileR = FindBlendShape(*mesh, {"mouthSmileRight", "smile_R", "smile"});
        t.cheekL = FindBlendShape(*mesh, {"cheekSquintLeft", "cheek_L"});
        t.cheekR = FindBlendShape(*mesh, {"cheekSquintRight", "cheek_R"});
        // Cheek shapes alone do not qualify a mesh, so they do not switch off the lid bone
        // fallback.
        if (t.blinkL < 0 && t.blinkR < 0 && t.smileL < 0 && t.smileR < 0) continue;
        faceTargets.push_back(t);
    }
}

// One blink per 4.4 seconds: the lid closes from 4.08 to 4.16, stays shut until 4.20 and is open
// again at 4.34. At 4.12 the result is 0.5.
float HumanoidMotionMirror::BlinkAt(float t) {
    t = std::clamp(t - 4.4f * std::floor(t / 4.4f), 0.0f, 4.4f);
    float close = Mathf::Clamp01((t - 4.08f) / 0.08f);
    float open = Mathf::Clamp01((4.34f - t) / 0.14f);
    float x = Mathf::Clamp01(close * open);
    return 3 * x * x - 2 * x * x * x;
}

void HumanoidMotionMirror::ApplyFaceExpressions() {
    // Real time, so the burst slow motion never slows the blink.
    float blink = BlinkAt(static_cast<float>(Time::unscaledTimeAsDouble() + blinkSeed));
    float eyesShut = source && source->IdleClothTime ? source->FaceEyesShut : 0.0f;
    float joy = source ? source->FaceJoy : 0.0f, wink = source ? source->FaceWink : 0.0f;
    // Taking the larger value means a wink can only close the right eye further, never reopen it
    // during a blink.
    float left = std::max(blink, eyesShut), right = std::max(left, wink);
    for (const FaceBlendTarget& t : faceTargets) {
        if (!t.smr || t.smr->IsDestroyPending()) continue;
        SetOnce(t.smr, t.blinkL, -1, 100 * left);
        SetOnce(t.smr, t.blinkR, t.blinkL, 100 * right);
        // A slight smile remains without joy: the weight goes from 20 to 80, so joy 0.5 gives 50.
        SetOnce(t.smr, t.smileL, -1, 20 + 60 * joy);
        SetOnce(t.smr, t.smileR, t.smileL, 20 + 60 * joy);
        SetOnce(t.smr, t.cheekL, -1, 8 + 50 * joy);
        SetOnce(t.smr, t.cheekR, t.cheekL, 8 + 50 * joy);
    }
    // The bones move only when no shape does; otherwise the lids would close twice.
    if (!faceTargets.empty()) return;
    for (std::size_t i = 0; i < upperLidBones.size() && i < upperLidBindRots.size(); ++i) {
        Transform* lid = upperLidBones[i];
        if (!lid) continue;
        std::string n = mirror_math::LowerCase(lid->gameObject()->name());
        // A lid whose name shows no right-hand mark is treated as left.
        bool isRight = n.ends_with("_r") || n.find("_r_") != std::string::npos || n.find("right") != std::string::npos;
        float deg = isRight ? 24 * right : 22 * left;
        // Starts from the bind rotation each time, so the angle does not build up over calls.
        lid->SetLocalRotation(upperLidBindRots[i] * Quaternion::AngleAxis(deg, Vector3::right));
    }
}

}  // namespace vestrel
