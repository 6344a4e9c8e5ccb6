#pragma once
#include <array>
#include <span>
#include <string_view>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/model/HumanBone.h"

namespace vestrel {

class Transform;

// A model's skeleton description: which transform plays each humanoid role.
// Filled from a file's humanoid map or from a table of bone names. Disabled,
// it tells the model's own animation to stay off (a mirror poses the bones).
//
//   auto* anim = model->AddComponent<Animator>();
//   anim->BindByNames(model->transform(), Animator::DefaultNames());
//   if (anim->isHuman()) anim->GetBoneTransform(HumanBone::Head);
class Animator : public Behaviour {
public:
    // Candidate node names for one role, compared ignoring letter case.
    struct NameRow {
        HumanBone bone;
        std::vector<std::string_view> names;
    };

    Transform* GetBoneTransform(HumanBone bone) const;
    void SetBoneTransform(HumanBone bone, Transform* t);
    void ClearBones() { bones_.fill(nullptr); }
    // Every required role (hips, spine, head, both arms to the hands, both
    // legs to the feet) is held by a transform.
    bool isHuman() const;

    // Each role in `table` takes the first node under `root` (itself and
    // inactive nodes included, depth first) whose name matches one of its
    // candidates, earlier candidates first. Roles not in the table keep
    // their transforms. Returns how many roles were filled.
    int BindByNames(Transform* root, std::span<const NameRow> table);
    // Our models' names ("pelvis", "spine_01", "upperarm_l", "index_02_r" ...)
    // and the plain role names ("Hips", "LeftUpperArm" ...).
    static std::span<const NameRow> DefaultNames();

    Component* CloneTo(GameObject& target) const override;
    void RemapReferences(const CloneMap& map) override;

private:
    std::array<Transform*, HumanBoneCount> bones_{};
};

}  // namespace vestrel
