#pragma once
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "avatars/ClothSpringBone.h"
#include "engine/core/Application.h"
#include "engine/core/Vector3.h"

namespace vestrel {

class Transform;

// The hip (upper-leg) and knee (lower-leg) bones of each side of a model.
struct LegBones {
    Transform* upperL = nullptr;
    Transform* lowerL = nullptr;
    Transform* upperR = nullptr;
    Transform* lowerR = nullptr;
    bool All() const { return upperL && lowerL && upperR && lowerR; }
};

// Each thigh as a tapered round body around its hip-to-knee axis, fatter in
// front when the leg is raised and, where the body mesh was measured at bind
// time, as wide as the mesh really is. The skirt springs ask it how deep a
// point lies inside a thigh.
class ThighCollision {
public:
    using Profile = std::array<float, 4>;
    using Buckets = std::array<std::vector<float>, 4>;

    static constexpr std::array<float, 4> ThighProfileU{0.0f, 0.2f, 0.45f, 0.75f};  // stations, hip 0 to knee 1
    static constexpr std::array<float, 3> NearPivotSamples{0.12f, 0.26f, 0.4f};
    static constexpr std::array<float, 4> RotationSamples{0.3f, 0.52f, 0.76f, 1.0f};
    static constexpr float FlexBulge = 0.04f;
    static constexpr int MinSamplesPerStation = 12;

    // Measured half-widths at the stations, world metres at bind; none when
    // unmeasured. profileScale is the model's scale at bind.
    std::optional<Profile> profileL, profileR;
    float profileScale = 1;

    // Measures both profiles from the body meshes ("BODY" in the object name)
    // under `root`. Does nothing without skirt panels or with a leg bone missing.
    void CacheThighProfiles(Transform* root, Transform* sRoot, const LegBones& legs, bool hasSkirt,
                            bool batchMode = Application::isBatchMode());
    // Puts the skirt back in its bind pose and records how far each panel
    // already lies inside the thighs there.
    void CacheSkirtRestFit(std::vector<ClothSpringBone>& skirt, Transform* root, Transform* sRoot,
                           const LegBones& legs) const;

    // One usable side of the thigh model as it stands this frame.
    struct Side {
        bool usable = false;
        Vector3 hip, knee;
        float dot = 0;  // how far the thigh points forward, 0..1
        const std::optional<Profile>* profile = nullptr;
    };
    static Side MakeSide(Transform* upper, Transform* lower, Vector3 forward, const std::optional<Profile>& profile);

    static float AxisDistance(Vector3 p, Vector3 hip, Vector3 knee, float& u, Vector3& off);
    static void AddThighSample(float u, float dist, Vector3 off, Vector3 forward, Buckets& buckets);
    static std::optional<Profile> ProfileFrom(Buckets& buckets);  // sorts the buckets
    static std::string Describe(const std::optional<Profile>& profile);
    static float SampleProfile(const Profile& profile, float u);
    // Depth of pt inside the thigh in world metres; negative is clearance.
    float ThighPenetration(Vector3 pt, Vector3 hipPos, Vector3 kneePos, float forwardDot, float rootScale,
                           const std::optional<Profile>& profile, Vector3 bodyForward) const;
    float Penetration(Vector3 pt, const Side& side, float rootScale, Vector3 bodyForward) const {
        return ThighPenetration(pt, side.hip, side.knee, side.dot, rootScale, *side.profile, bodyForward);
    }
    template <std::size_t N>
    static float RestOverlap(const std::optional<std::array<float, N>>& rest, int k, float lift) {
        return rest ? (1 - lift) * (*rest)[static_cast<std::size_t>(k)] : 0.0f;
    }
    static float RootScale(const Transform* root);
};

}  // namespace vestrel
