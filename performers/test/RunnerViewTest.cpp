// Which body an avatar is built in, the roster bounds, and how far a runner
// swerves from the first rail's infected by lane.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/ArgumentError.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/model/test/ModelTestSupport.h"
#include "performers/RunnerView.h"
#include "rules/RunnerCatalog.h"

using namespace vestrel;

namespace {

class Avatar : public vestrel::test::ModelTest {
protected:
    // Downloaded runners sit in a catalogue shared by the whole process; left there, they would
    // change the roster's count for later tests.
    void TearDown() override {
        RunnerCatalog::ClearOta();
        ModelTest::TearDown();
    }
    // Gives the new runner's roster index; the tests treat a negative one as a failure.
    static int Download(const std::string& id, const std::string& body) {
        return RunnerCatalog::RegisterOrUpdateOta(RunnerProfile(id, id, RunnerGrade::R, RunnerAccess::Featured, "", "",
                                                                "", true, true, body, "", "", 1, "", RunnerRole::Striker));
    }
    // Depth first, counting t itself, and it stops at the first match. A prefix is enough because
    // the node names carry a suffix.
    static bool Has(Transform* t, const std::string& prefix) {
        if (t->gameObject()->name().starts_with(prefix)) return true;
        for (int i = 0; i < t->childCount(); ++i)
            if (Has(t->GetChild(i), prefix)) return true;
        return false;
    }
};

}  // namespace

TEST_F(Avatar, BodiesComeFromTheRosterAndUnknownOnesFallBackToMina) {
    int unknown = Download("guest-unknown", "NoSuchBody");
    int harin = Download("guest-harin", "Harin");
    ASSERT_GE(unknown, 0);
    ASSERT_GE(harin, 0);
    struct Case {
        int index;
        const char* body;
        bool punch, warned;
    } cases[] = {{0, "Mina", false, false}, {1, "Harin", true, false}, {unknown, "Mina", false, true},
                 {harin, "Harin", true, false}};
    GameObject* world = GameObject::Create("world");
    for (const Case& c : cases) {
        // Warnings build up over the whole test, so without this the unknown body's warning would
        // also count for the case after it.
        warnings.clear();
        RunnerView view(world->transform(), c.index);
        ASSERT_TRUE(view.Performer()) << c.index;
        EXPECT_EQ(view.Punch, c.punch) << c.index;
        // The eye's node name shows which body was really built, not which one was asked for.
        EXPECT_TRUE(Has(view.Root(), std::string(c.body) + "EyeL_")) << c.index;
        EXPECT_EQ(view.Root()->gameObject()->name(), "Runner " + std::to_string(c.index + 1));
        bool warned = false;
        for (const std::string& w : warnings) warned |= w.find("NoSuchBody") != std::string::npos;
        EXPECT_EQ(warned, c.warned) << c.index;
    }
}

TEST_F(Avatar, AnIndexOutsideTheRosterIsRefused) {
    GameObject* world = GameObject::Create("world");
    // The nearest invalid index on each side: the last valid one is Count() - 1.
    for (int index : {-1, RunnerCatalog::Count()})
        EXPECT_THROW(RunnerView(world->transform(), index), ArgumentError) << index;
}

TEST(AvatarAvoid, TheSwerveFadesWithTheLaneAndTheDistancePastTheRail) {
    // Lanes -0.72 and 2.58 are both 1.65 from 0.93, where the swerve is full, and both give 0; 2.4
    // lies 1.47 away and keeps 0.24. Along the course the weight is still full 0.25 m past the
    // rail and gone 2.3 m to either side. Either factor at 0 cancels the swerve.
    struct Case {
        float lane, past, weight;
    } cases[] = {{0.93f, 0, 1},     {2.4f, 0, 0.24f}, {2.58f, 0, 0}, {-0.72f, 0, 0}, {3.5f, 0, 0},
                 {0.93f, -2.3f, 0}, {0.93f, 2.3f, 0}, {0.93f, 0.25f, 1}, {2.4f, -3, 0}};
    for (const Case& c : cases)
        EXPECT_NEAR(RunnerView::AvoidWeight(c.lane, c.past), c.weight, 1e-5f) << c.lane << " " << c.past;
}
