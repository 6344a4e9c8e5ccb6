/*
 * Keeps a table from humanoid roles to transforms and fills it by name. Binding flattens a
 * hierarchy into a list once, then looks up each row's candidate names in that list without regard
 * to letter case and writes hits through the same range-checked setter that callers use. The
 * default rows are built on first use from generated bone names and the plain role names. Cloning
 * copies the raw pointers first, so the remap step has to follow to turn them towards the copied
 * hierarchy.
 */
#include "engine/model/Animator.h"

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Instantiate.h"
#include "engine/core/Transform.h"

namespace vestrel {

namespace {

// Folds only ASCII A to Z, so the result does not depend on the locale, and other bytes have to
// match exactly.
bool SameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

// Parents come before their children and siblings keep their order. BindByNames relies on this,
// since it takes the first match in the list.
void Walk(Transform* t, std::vector<Transform*>& out) {
    out.push_back(t);
    for (int i = 0; i < t->childCount(); ++i) Walk(t->GetChild(i), out);
}

// Our own bone names: "<part>_<side>" for limbs, "<finger>_0<segment>_<side>" for fingers.
std::string OurName(HumanBone bone) {
    static const char* trunk[] = {"pelvis", "spine_01", "spine_02", "spine_03", "neck_01", "head", "eye_l", "eye_r", "jaw"};
    int i = static_cast<int>(bone);
    if (i <= static_cast<int>(HumanBone::Jaw)) return trunk[i];
    static const char* limbs[] = {"clavicle", "upperarm", "lowerarm", "hand", "thigh", "calf", "foot", "ball"};
    // The offset picks the arm or the leg half of limbs: LeftUpperLeg with offset 4 gives index 4,
    // "thigh", and the next role gives "calf". The enum has to run in the same order as the array.
    auto limb = [&](HumanBone first, int offset, const char* side) -> std::string {
        return std::string(limbs[offset + i - static_cast<int>(first)]) + side;
    };
    if (bone >= HumanBone::LeftShoulder && bone <= HumanBone::LeftHand) return limb(HumanBone::LeftShoulder, 0, "_l");
    if (bone >= HumanBone::RightShoulder && bone <= HumanBone::RightHand) return limb(HumanBone::RightShoulder, 0, "_r");
    if (bone >= HumanBone::LeftUpperLeg && bone <= HumanBone::LeftToes) return limb(HumanBone::LeftUpperLeg, 4, "_l");
    if (bone >= HumanBone::RightUpperLeg && bone <= HumanBone::RightToes) return limb(HumanBone::RightUpperLeg, 4, "_r");
    static const char* fingers[] = {"thumb", "index", "middle", "ring", "pinky"};
    bool left = bone < HumanBone::RightThumbProximal;
    // Three segments per finger: k = 7 gives fingers[2] and segment 7 % 3 + 1 = 2, so "middle_02"
    // plus the side.
    int k = i - static_cast<int>(left ? HumanBone::LeftThumbProximal : HumanBone::RightThumbProximal);
    return std::string(fingers[k / 3]) + "_0" + std::to_string(k % 3 + 1) + (left ? "_l" : "_r");
}

}  // namespace

Transform* Animator::GetBoneTransform(HumanBone bone) const {
    int i = static_cast<int>(bone);
    return i >= 0 && i < HumanBoneCount ? bones_[static_cast<size_t>(i)] : nullptr;
}

void Animator::SetBoneTransform(HumanBone bone, Transform* t) {
    int i = static_cast<int>(bone);
    if (i >= 0 && i < HumanBoneCount) bones_[static_cast<size_t>(i)] = t;
}

bool Animator::isHuman() const {
    for (int i = 0; i < HumanBoneCount; ++i)
        if (IsRequiredHumanBone(static_cast<HumanBone>(i)) && !bones_[static_cast<size_t>(i)]) return false;
    return true;
}

int Animator::BindByNames(Transform* root, std::span<const NameRow> table) {
    if (!root) return 0;
    std::vector<Transform*> all;
    Walk(root, all);
    int found = 0;
    for (const NameRow& row : table) {
        Transform* hit = nullptr;
        for (std::string_view candidate : row.names) {
            for (Transform* t : all)
                if (SameIgnoringCase(t->gameObject()->name(), candidate)) {
                    hit = t;
                    break;
                }
            if (hit) break;
        }
        if (!hit) continue;
        SetBoneTransform(row.bone, hit);
        // Counts rows, so a role listed twice counts twice, and one transform may fill several
        // roles.
        ++found;
    }
    return found;
}

std::span<const Animator::NameRow> Animator::DefaultNames() {
    // The rows below hold string views into these strings, so this vector is static too and must
    // not change once the table is built.
    static const std::vector<std::string> ours = [] {
        std::vector<std::string> v;
        for (int i = 0; i < HumanBoneCount; ++i) v.push_back(OurName(static_cast<HumanBone>(i)));
        return v;
    }();
    static const std::vector<NameRow> table = [] {
        std::vector<NameRow> t;
        for (int i = 0; i < HumanBoneCount; ++i) {
            auto bone = static_cast<HumanBone>(i);
            t.push_back({bone, {ours[static_cast<size_t>(i)], HumanBoneName(bone)}});
        }
        return t;
    }();
    return table;
}

Component* Animator::CloneTo(GameObject& target) const {
    auto* copy = target.AddComponent<Animator>();
    copy->bones_ = bones_;
    copy->SetEnabled(enabled());
    return copy;
}

void Animator::RemapReferences(const CloneMap& map) {
    for (Transform*& t : bones_) t = map.Map(t);
}

}  // namespace vestrel
