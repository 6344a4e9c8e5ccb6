/*
 * Checks that Instantiate copies a whole hierarchy with its settings and components, and that the
 * copy stands on its own. A small component records its target when it wakes, which shows the
 * order of work: CloneTo copies the raw pointer, RemapReferences redirects it, and Awake comes
 * after both. One target lies inside the copied tree and one outside, to cover both results of the
 * mapping.
 */
#include <gtest/gtest.h>

#include "engine/core/Behaviour.h"
#include "engine/core/Instantiate.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"

using namespace vestrel;

namespace {
// Copies itself, points at a transform, and records what it saw when it woke.
class Aim : public Behaviour {
public:
    Transform* target = nullptr;
    int power = 0;
    Transform* targetAtAwake = nullptr;
    void Awake() override { targetAtAwake = target; }
    Component* CloneTo(GameObject& go) const override {
        auto* copy = go.AddComponent<Aim>();
        // This still points into the original hierarchy; RemapReferences replaces it later, once
        // the map can supply the counterpart.
        copy->target = target;
        copy->power = power;
        return copy;
    }
    void RemapReferences(const CloneMap& map) override { target = map.Map(target); }
};
// It does not override CloneTo, and the test expects such a component to be left out of the copy.
class Uncopied : public Component {};
}  // namespace

TEST(Instantiate, CopiesTheHierarchyWithItsComponentsAndRemapsReferences) {
    GameObject* outside = GameObject::Create("Outside");
    GameObject* rig = GameObject::Create("Rig");
    GameObject* arm = GameObject::Create("Arm", rig->transform());
    GameObject* hand = GameObject::Create("Hand", arm->transform());
    hand->SetTag("Grip");
    hand->SetLayer(5);
    arm->transform()->SetLocalPosition({1, 2, 3});
    GameObject* off = GameObject::Create("Off", rig->transform());
    off->SetActive(false);
    auto* inner = rig->AddComponent<Aim>();
    inner->target = hand->transform();
    inner->power = 7;
    // The target is outside the rig, so it has no counterpart and the copy must keep the same
    // pointer.
    arm->AddComponent<Aim>()->target = outside->transform();
    arm->AddComponent<Uncopied>();

    GameObject* copy = Instantiate(*rig, outside->transform());
    EXPECT_EQ(copy->transform()->parent(), outside->transform());
    Transform* copyHand = copy->transform()->Find("Arm/Hand");
    ASSERT_TRUE(copyHand);
    // Finding a hand under the copy is not enough: it must be a different object from the
    // original.
    EXPECT_NE(copyHand, hand->transform());
    EXPECT_EQ(copyHand->gameObject()->tag(), "Grip");
    EXPECT_EQ(copyHand->gameObject()->layer(), 5);
    EXPECT_EQ(copy->transform()->Find("Arm")->localPosition(), Vector3(1, 2, 3));
    EXPECT_FALSE(copy->transform()->Find("Off")->gameObject()->activeSelf());

    auto* copied = copy->GetComponent<Aim>();
    ASSERT_TRUE(copied);
    EXPECT_EQ(copied->power, 7);
    EXPECT_EQ(copied->target, copyHand);  // inside the copy: its counterpart
    EXPECT_EQ(copied->targetAtAwake, copyHand);  // woken only once its references were its own
    auto* copyArm = copy->transform()->Find("Arm")->gameObject();
    EXPECT_EQ(copyArm->GetComponent<Aim>()->target, outside->transform());  // outside: kept
    EXPECT_EQ(copyArm->GetComponent<Uncopied>(), nullptr);

    // Independent both ways.
    copyHand->SetLocalPosition({9, 9, 9});
    EXPECT_EQ(hand->transform()->localPosition(), Vector3::zero);
    GameObject::Destroy(copy);
    Scene::EndFrame();
    // Checked after both Destroy and the end of the frame, so destroying the copy must leave the
    // original's objects and references intact.
    EXPECT_EQ(inner->target, hand->transform());
    EXPECT_TRUE(rig->transform()->Find("Arm/Hand"));
    Scene::Clear();
}
