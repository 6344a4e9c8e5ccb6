#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Json.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Vector3.h"
#include "performers/FootContact.h"

namespace vestrel {

class SkinnedMeshRenderer;
class Transform;

// The motion of one infected encounter actor, posed every frame by its owner
// from four baked takes: approach (reaching for a runner), press (pushing in
// while holding), withdraw (letting go) and recoil (knocked back by a burst).
// It names the grabbing palm, finds contact points on its own jacket and
// grounds its feet with a contact patch. It has no frame callback.
class InfectedMotion : public Component {
public:
    // One baked motion: the hips' local position per frame (its length is the
    // frame count) and every posed bone's local rotation per frame, frame-major.
    class Take {
    public:
        std::vector<Vector3> hips;
        std::vector<Quaternion> rotations;

        // Checks the take against `boneCount` posed bones and normalises its
        // rotations. A take without frames, with too few rotations or with
        // values that are not finite is refused: `why` says what is wrong and
        // the take then never poses.
        bool Prepare(size_t boneCount, std::string& why);
        bool Usable() const { return usable; }
        int Frames() const { return static_cast<int>(hips.size()); }
        // Blends the take at `phase` 0..1 onto `bones` (hips first) by `weight`.
        void Sample(const std::vector<Transform*>& bones, float phase, float weight) const;

    private:
        bool usable = false;
        size_t boneCount = 0;
    };

    std::unique_ptr<FootContact> grounding;
    Transform* leftFoot = nullptr;
    Transform* rightFoot = nullptr;
    Transform* grabbingHand = nullptr;
    // Its blend shape 0 is the snarl.
    SkinnedMeshRenderer* face = nullptr;
    std::vector<Transform*> bones;
    // The model's copy this motion sits in, when `CreateContact` made it.
    GameObject* copy = nullptr;
    Take approach, withdraw, recoil, press;

    // Adds the motion to an instance of an encounter model, on the node whose
    // extras hold "InfectedMotion", and takes the feet, hand, face, bones and
    // takes from them. Parts that are missing or malformed are left out with
    // one warning each; null when the model has no such node.
    static InfectedMotion* AddTo(GameObject* instance, std::string_view modelName);
    // Loads "Encounters/" + name + "-" + look (falling back to the "-visitor"
    // look, then to "Encounters/Alley-visitor"), instantiates it under
    // `parent`, names it name + " contact" and returns its motion; null when
    // none of the three loads.
    static InfectedMotion* CreateContact(const std::string& name, const std::string& look, Transform* parent);

    // The grabbing hand's palm in world space; this actor's position without a hand.
    Vector3 Palm() const;
    // The vertex of this actor's skinned body nearest to `estimate` (local
    // space), height differences weighing nine times; `estimate` itself
    // without a skinned body. Bakes the mesh: once per actor, not per frame.
    Vector3 ContactOnJacket(Vector3 estimate) const;
    // Creates the contact patch on first use and samples it.
    void Ground();
    // step: approach progress; release: letting go; pressure: pressing; burst:
    // the release is a knock-back.
    void Pose(float step, float release, float pressure, bool burst);

private:
    void Load(const Json& values, std::string_view modelName);
    bool warnedFeet = false;
};

}  // namespace vestrel
