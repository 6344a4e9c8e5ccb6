/*
 * Checks transform hierarchies against poses worked out by hand: composing a child with its
 * parent, changing parents, sibling order, movement helpers and refused input. The cases build
 * objects through a fixture whose helper returns the transform of a new object, and the scene is
 * emptied after each case, since objects register there rather than belong to the test. Angles are
 * in degrees, and a positive turn about y takes +z to +x and +x to -z, which the expected numbers
 * rely on.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/ArgumentError.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"

using namespace vestrel;

namespace {
// The tolerance is absolute and applies per component, so rotations that go through sines and
// cosines can be compared with whole numbers.
void ExpectNear(Vector3 a, Vector3 b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

class Transforms : public ::testing::Test {
protected:
    void TearDown() override { Scene::Clear(); }
    Transform* Make(const char* name, Transform* parent = nullptr) { return GameObject::Create(name, parent)->transform(); }
};
}  // namespace

TEST_F(Transforms, ChildWorldPoseComposesParentTranslationRotationScale) {
    Transform* parent = Make("parent");
    parent->SetLocalPosition({10, 0, 0});
    parent->SetLocalRotation(Quaternion::Euler(0, 90, 0));  // +z turns to +x (left-handed, y up)
    parent->SetLocalScale({2, 2, 2});
    Transform* child = Make("child", parent);
    child->SetLocalPosition({0, 0, 1});

    ExpectNear(parent->forward(), {1, 0, 0});
    ExpectNear(parent->right(), {0, 0, -1});
    ExpectNear(parent->up(), {0, 1, 0});
    // Scale applies first, then rotation, then translation: (0,0,1) becomes (0,0,2), turns to
    // (2,0,0) and lands at (12,0,0).
    ExpectNear(child->position(), {12, 0, 0});
    ExpectNear(child->lossyScale(), {2, 2, 2});
    ExpectNear(parent->TransformPoint({0, 1, 1}), {12, 2, 0});
    ExpectNear(parent->TransformDirection({0, 0, 1}), {1, 0, 0});  // unscaled
    ExpectNear(parent->TransformVector({0, 0, 1}), {2, 0, 0});     // scaled
    ExpectNear(parent->InverseTransformPoint({12, 2, 0}), {0, 1, 1});
    ExpectNear(parent->InverseTransformDirection({1, 0, 0}), {0, 0, 1});

    // Moving the parent dirties the child's cached matrix.
    child->SetHasChanged(false);
    parent->SetPosition({0, 5, 0});
    EXPECT_TRUE(child->hasChanged());
    ExpectNear(child->position(), {2, 5, 0});
    ExpectNear(child->worldToLocalMatrix().MultiplyPoint3x4({2, 5, 0}), {0, 0, 0});

    // World setters on a child go through the parent's inverse.
    child->SetPosition({0, 5, 4});
    // The world offset from the parent is (0,0,4). Undoing the 90 degree turn gives (-4,0,0), and
    // undoing the scale of 2 gives (-2,0,0).
    ExpectNear(child->localPosition(), {-2, 0, 0});
    child->SetRotation(Quaternion::identity);
    // The local rotation must cancel the parent's 90 degrees; the resulting -90 reads back as 270.
    ExpectNear(child->localEulerAngles(), {0, 270, 0});
    ExpectNear(child->forward(), {0, 0, 1});
}

TEST_F(Transforms, SetParentKeepsWorldPoseOrLocalPose) {
    Transform* anchor = Make("anchor");
    anchor->SetPositionAndRotation({0, 0, 10}, Quaternion::Euler(0, 180, 0));
    anchor->SetLocalScale({1, 2, 1});
    for (bool stays : {true, false}) {
        Transform* t = Make("t");
        t->SetPositionAndRotation({1, 2, 3}, Quaternion::Euler(0, 30, 0));
        t->SetParent(anchor, stays);
        if (stays) {
            ExpectNear(t->position(), {1, 2, 3});
            ExpectNear(t->eulerAngles(), {0, 30, 0});
            ExpectNear(t->lossyScale(), {1, 1, 1});
            // Relative to the anchor the point is (1,2,-7); undoing the half turn gives (-1,2,7),
            // and dividing y by the scale of 2 gives (-1,1,7).
            ExpectNear(t->localPosition(), {-1, 1, 7});
        } else {
            ExpectNear(t->localPosition(), {1, 2, 3});
            // Here the same numbers are read as local: scaled to (1,4,3), turned to (-1,4,-3),
            // then moved by 10 along z.
            ExpectNear(t->position(), {-1, 4, 7});
            ExpectNear(t->eulerAngles(), {0, 210, 0});
        }
        t->SetParent(nullptr, true);
        EXPECT_EQ(t->parent(), nullptr);
        // A detached object goes to the end of the root list, behind the anchor and any object
        // left by the earlier round.
        EXPECT_EQ(t->GetSiblingIndex(), Scene::roots().size() - 1u);
    }
    EXPECT_EQ(anchor->childCount(), 0);
}

TEST_F(Transforms, HierarchyRefusesCyclesAndIndexesChildren) {
    Transform* a = Make("a");
    Transform* b = Make("b", a);
    Transform* c = Make("c", b);
    Transform* d = Make("d", a);
    a->SetParent(c);  // would make a cycle
    // c is a grandchild of a, so the request is ignored without throwing and a stays a root.
    EXPECT_EQ(a->parent(), nullptr);
    b->SetParent(b);
    EXPECT_EQ(b->parent(), a);
    EXPECT_EQ(c->root(), a);
    EXPECT_TRUE(c->IsChildOf(a));
    EXPECT_FALSE(a->IsChildOf(c));

    EXPECT_EQ(a->GetChild(0), b);
    EXPECT_EQ(a->GetChild(1), d);
    d->SetAsFirstSibling();
    EXPECT_EQ(a->GetChild(0), d);
    // Moving d to the front shifts b from 0 to 1; no child is lost or swapped out.
    EXPECT_EQ(b->GetSiblingIndex(), 1);
    EXPECT_THROW(a->GetChild(2), ArgumentError);
    EXPECT_THROW(a->GetChild(-1), ArgumentError);
}

TEST_F(Transforms, LookAtTranslateAndRotateAround) {
    Transform* t = Make("t");
    t->SetPosition({0, 0, 0});
    t->LookAt({5, 0, 0});
    ExpectNear(t->forward(), {1, 0, 0});
    t->Translate({0, 0, 2});  // along its own forward
    ExpectNear(t->position(), {2, 0, 0});
    t->Translate({0, 0, 2}, Space::World);
    ExpectNear(t->position(), {2, 0, 2});
    t->RotateAround({0, 0, 0}, Vector3::up, 90);
    // The quarter turn about the origin maps x to -z and z to x, so (2,0,2) goes to (2,0,-2). The
    // object's own facing turns with it.
    ExpectNear(t->position(), {2, 0, -2});
    ExpectNear(t->forward(), {0, 0, -1});
    t->LookAt(t->position());  // no direction: unchanged
    ExpectNear(t->forward(), {0, 0, -1});
}

TEST_F(Transforms, NonFiniteValuesAreRefusedAndTheOldPoseKept) {
    Transform* t = Make("t");
    t->SetLocalPosition({1, 2, 3});
    float nan = std::nanf("");
    t->SetLocalPosition({nan, 0, 0});
    t->SetLocalScale({1, INFINITY, 1});
    t->SetLocalRotation({nan, 0, 0, 1});
    t->SetPosition({0, 0, INFINITY});
    // A refused vector is dropped whole: {nan, 0, 0} leaves y and z at 2 and 3 instead of writing
    // the zeros.
    ExpectNear(t->position(), {1, 2, 3});
    ExpectNear(t->lossyScale(), {1, 1, 1});
    EXPECT_EQ(t->rotation(), Quaternion::identity);
}
