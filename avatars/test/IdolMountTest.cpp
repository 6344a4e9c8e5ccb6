// The runner avatar mounting the generated idol models on its performer: the
// body hidden, the idol standing on the ground, and every sampled pose
// carried over.
#include <gtest/gtest.h>

#include <algorithm>

#include "avatars/HumanoidMotionMirror.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/model/test/ModelTestSupport.h"
#include "engine/render/Renderer.h"
#include "performers/PerformerMotion.h"
#include "performers/RunnerView.h"
#include "rules/RunnerCatalog.h"

using namespace vestrel;

namespace {

class IdolMount : public vestrel::test::ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        // The hooks must be in place before a RunnerView is built, since the view mounts its idol
        // through them while it is constructed.
        HumanoidMotionMirror::InstallHooks();
    }
    void TearDown() override {
        // The hooks are static and would otherwise stay set for later tests in the same process.
        PerformerMotion::SyncPoseHook = nullptr;
        PerformerMotion::RefitIdleDrapeHook = nullptr;
        RunnerView::MountHumanoidHook = nullptr;
        ModelTest::TearDown();
    }
};

}  // namespace

TEST(IdolModelNames, BuiltInIdsHaveFixedModelsAndOthersUseTheirName) {
    // A built-in id wins over the display name, so mina shown as Claire still gives Mina. Other
    // ids use the display name, or the id itself when that is empty. A name with a slash, or "..",
    // gives an empty string and does not fall back to the id.
    struct Case {
        const char *id, *display, *model;
    } cases[] = {{"mina", "Claire", "Mina"}, {"cast-m-velvet", "Someone", "Velvet"}, {"cast-l-snow", "", "Snow"},
                 {"guest-7", "Luna", "Luna"}, {"guest-8", "", "guest-8"}, {"Mina", "", "Mina"},
                 {"guest-9", "../../Secrets", ""}, {"guest-10", "a/b", ""}, {"..", "", ""}};
    for (const Case& c : cases) EXPECT_EQ(RunnerView::HumanoidModelName(c.id, c.display), c.model) << c.id;
}

TEST_F(IdolMount, TheBuiltInIdolsMountStandOnTheGroundAndFollowTheRun) {
    GameObject* world = GameObject::Create("world");
    for (int index = 0; index < 3; ++index) {
        RunnerView view(world->transform(), index);
        ASSERT_TRUE(view.Performer()) << index;
        HumanoidMotionMirror* mirror = view.Humanoid();
        ASSERT_TRUE(mirror) << "the build writes the idol models into build/bin/assets; runner " << index;
        EXPECT_TRUE(mirror->Bound());
        EXPECT_EQ(view.Performer()->humanoidOverlay, mirror);
        EXPECT_EQ(view.Head(), mirror->HeadBone());
        // A renderer must be enabled exactly when it belongs to the idol, which checks both that
        // the performer's body is hidden and that the idol is visible.
        for (Renderer* r : view.Performer()->gameObject()->GetComponentsInChildren<Renderer>(true))
            EXPECT_EQ(r->enabled, r->transform()->IsChildOf(mirror->transform())) << r->gameObject()->name();
        float scale = mirror->transform()->localScale().x;
        EXPECT_GE(scale, 0.88f);
        EXPECT_LE(scale, 1.08f);

        // Sample poses the performer and, through the installed hook, the idol too; no SyncPose is
        // called here.
        view.Performer()->Sample(12.5f, true);
        EXPECT_TRUE(mirror->secondaryPending);
        float sole = std::min(mirror->LeftFootBone()->position().y, mirror->RightFootBone()->position().y) - mirror->SoleDrop();
        EXPECT_GE(sole, view.Root()->position().y - 1e-4f) << index;
        // A running stride may lift both feet, so the lower sole is allowed up to 0.3 m above the
        // root but not below it.
        EXPECT_LT(sole, view.Root()->position().y + 0.3f) << index;
        // A run pose bends the idol's knee the way the performer's bends.
        Quaternion before = mirror->leftLowerLeg->rotation();
        view.Performer()->Sample(13.1f, true);
        EXPECT_GT(Quaternion::Angle(before, mirror->leftLowerLeg->rotation()), 1.0f) << index;
    }
}

TEST_F(IdolMount, WithoutTheHookTheAvatarKeepsItsPerformerBody) {
    // SetUp installed the hook, so it is cleared before the view is built; the head then comes
    // from the performer's own rig.
    RunnerView::MountHumanoidHook = nullptr;
    GameObject* world = GameObject::Create("world");
    RunnerView view(world->transform(), 0);
    EXPECT_FALSE(view.Humanoid());
    EXPECT_EQ(view.Head(), view.Performer()->RigHead());
}
