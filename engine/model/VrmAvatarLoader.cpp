/*
 * Turns the bytes of a self-contained avatar into a live object hierarchy. Parsing, the check for
 * required bones and the cancel test come first, so those refusals need no scene cleanup. The
 * hierarchy is then built under a temporary holder, given its expressions and springs, and moved
 * to the caller's parent.
 */
#include "engine/model/VrmAvatarLoader.h"

#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/model/Animator.h"
#include "engine/model/Model.h"
#include "engine/model/VrmDocument.h"
#include "engine/model/VrmInstance.h"

namespace vestrel {

VrmInstance* VrmAvatarLoader::Load(std::span<const std::uint8_t> bytes, const std::string& name, Transform* parent,
                                   std::string* error, const std::shared_ptr<const bool>& cancel) {
    auto fail = [&](const std::string& why) -> VrmInstance* {
        if (error) *error = why;
        return nullptr;
    };
    std::string why;
    std::shared_ptr<Model> model = Model::LoadSelfContained(bytes, name, &why);
    if (!model) return fail(why);
    // A 0.x model has been turned to face +z by the loader already.
    std::optional<VrmDocument> doc = VrmDocument::Read(*model, &why);
    if (!doc) return fail(why);
    for (int i = 0; i < HumanBoneCount; ++i)
        if (IsRequiredHumanBone(static_cast<HumanBone>(i)) && doc->humanBones[static_cast<size_t>(i)] < 0)
            return fail("its humanoid map lacks the " + std::string(HumanBoneName(static_cast<HumanBone>(i))) + " bone");
    // The flag is read only here: setting it once building has begun has no effect.
    if (cancel && *cancel) return fail("cancelled");

    GameObject* holder = GameObject::Create("VRM loading");
    holder->SetActive(false);
    // Indexed by file node, which is how the document's binds, joints and colliders find their
    // objects.
    std::vector<GameObject*> made;
    GameObject* root = nullptr;
    try {
        root = model->Instantiate(holder->transform(), made);
        auto* anim = root->GetComponent<Animator>();  // the model's humanoid map
        auto* vrm = root->AddComponent<VrmInstance>();
        vrm->humanoid = anim;
        vrm->sourceMajorVersion = doc->majorVersion;
        vrm->title = doc->title;
        vrm->runtime.expressions.Build(*doc, made);
        vrm->runtime.springBones.Build(*doc, made);
        // The root must leave the holder before the holder is destroyed, or it would go with it.
        root->transform()->SetParent(parent, false);
        GameObject::DestroyImmediate(holder);
        vrm->runtime.springBones.Reset();  // the tails where the avatar now stands
        return vrm;
    } catch (const std::exception& e) {
        GameObject::DestroyImmediate(holder);
        return fail(std::string("building the avatar failed: ") + e.what());
    }
}

}  // namespace vestrel
