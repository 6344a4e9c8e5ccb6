// The encounter actors on a real course: built on the first encounter frame
// from the course and its stage track, rebuilt when the track changes, and
// only hidden by other runs.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "performers/InfectedMotion.h"
#include "performers/RunnerView.h"
#include "rules/RunSession.h"
#include "rules/Runner.h"
#include "rules/SquadLineup.h"
#include "rules/StageTrackCatalog.h"
#include "world/test/CoastalStreetFixture.h"

namespace vestrel {
namespace {

class EncounterStaging : public CoastalStreetTest {
protected:
    // The roots are set after the base fixture's SetUp, so these are the ones in force when a test
    // body starts.
    void SetUp() override {
        CoastalStreetTest::SetUp();
        Resources::SetRoots({probes, VESTREL_TEST_DATA, VESTREL_SOURCE_DIR "/assets", VESTREL_BUILT_ASSETS});
    }
    // Only the scenario varies between runs; the squad and the course's stations are the same, so
    // a change in the actors can be put down to the scenario.
    static RunSession Run(const GwangalliCourse& c, CaptureScenario scenario) {
        return RunSession(SquadLineup::Default(3), scenario, c.Length(), c.Gate(), c.Rail(), c.Warning(), c.Crossing(), 1,
                          c.RecommendedLevel(), c.SecondRail(), {}, 1);
    }
    // Distances are kept in horde order and compared with Planned as whole vectors, so a test
    // fails on a changed order as well as on a changed place.
    static std::vector<float> Distances(const CoastalStreet& w) {
        std::vector<float> out;
        for (const auto& h : w.Horde()) out.push_back(h.Distance);
        return out;
    }
    // The track is dereferenced at once and must not be null, which is why the test asserts both
    // tracks before calling this.
    static std::vector<float> Planned(const GwangalliCourse& c, const StageTrackInfo* track) {
        std::vector<float> out;
        for (const auto& p : CoastalStreet::PlanCourseHorde(c, track->Bpm, track->ChorusDropAt)) out.push_back(p.Distance);
        return out;
    }
};

TEST_F(EncounterStaging, ActorsFollowTheCourseAndTrackAndHideOutsideEncounters) {
    const StageTrackInfo* first = StageTrackCatalog::Find(StageTrackCatalog::TrackGoldenHour);
    const StageTrackInfo* second = StageTrackCatalog::Find(StageTrackCatalog::TrackUnderBridge);
    ASSERT_TRUE(first && second);
    // A coast course on which the two tracks' drops fall apart.
    const GwangalliCourse* found = nullptr;
    // The first fitting course wins. If the two plans were equal, the later check after the change
    // of track would pass even with stale actors. The pointer refers into courses, which must not
    // be altered while it is in use.
    for (const GwangalliCourse& c : courses)
        if (!found && !c.IsScenic() && !c.IsJongno() && Planned(c, first) != Planned(c, second)) found = &c;
    ASSERT_TRUE(found);
    const GwangalliCourse& course = *found;
    CoastalStreet& w = Street();
    // ShowCourse has to come first: it is the only call given the track, while ShowEncounters
    // receives just the course and the run.
    w.ShowCourse(course, first);
    RunSession run = Run(course, CaptureScenario::CourseDefault);
    ASSERT_TRUE(run.Encounter());
    w.ShowEncounters(course, run);
    ASSERT_TRUE(w.AlleyContact() && w.CrossingContact());
    EXPECT_EQ(Distances(w), Planned(course, first));
    EXPECT_EQ(static_cast<int>(w.Chasers().size()), CoastalStreet::HordeSizeAt(course.RecommendedLevel()).Chasers);
    EXPECT_EQ(w.AlleyContact()->copy->name(), "Alley contact");
    // The address stands for the actor's identity: an unchanged pointer after the next call means
    // the horde was not built again.
    InfectedMotion* before = w.Horde().at(0).Actor;

    // The same course and track again keeps the actors.
    w.ShowEncounters(course, run);
    EXPECT_EQ(w.Horde().at(0).Actor, before);

    w.ShowCourse(course, second);
    w.ShowEncounters(course, run);
    EXPECT_EQ(Distances(w), Planned(course, second)) << "the drop group moves with the track's chorus";

    // Taken again, since the change of track has rebuilt the horde and the earlier pointer no
    // longer stands for its first member.
    before = w.Horde().at(0).Actor;
    RunSession plain = Run(course, CaptureScenario::ClearStreet);
    ASSERT_FALSE(plain.Encounter());
    w.ShowEncounters(course, plain);
    EXPECT_EQ(w.Horde().at(0).Actor, before) << "only hidden";
    EXPECT_FALSE(w.AlleyContact()->gameObject()->activeInHierarchy());
    EXPECT_FALSE(w.CrossingContact()->gameObject()->activeInHierarchy());
    // These loops would pass on empty lists, but at(0) above throws if the horde is empty, and the
    // number of chasers was compared earlier.
    for (const auto& h : w.Horde()) EXPECT_FALSE(h.Actor->gameObject()->activeInHierarchy());
    for (const auto& c : w.Chasers()) EXPECT_FALSE(c.Actor->gameObject()->activeInHierarchy());
}

}  // namespace
}  // namespace vestrel

namespace vestrel {
namespace {

// A runner of `performer` run up to `to` metres.
Runner RunUpTo(int performer, double to) {
    // Advances in slices of 0.01 and stops at the first one at or past the target, so the runner
    // may overshoot slightly. The loop has no other exit: the target must be a distance this
    // runner can reach.
    Runner r(5, 400, 400, performer, 0, 0, 100, 10, 40, 1, std::nullopt, std::make_shared<std::vector<BlockerBeat>>(), 0);
    while (r.Distance() < to) r.AdvanceSlice(0.01, false, false, false);
    return r;
}

TEST_F(EncounterStaging, EachSlotsResponderMeetsItsStrikeAndIsRebuiltForAnotherPerformer) {
    const GwangalliCourse& course = Course("02-11");
    CoastalStreet& w = Street();
    w.ShowCourse(course, nullptr);
    RunSession run = Run(course, CaptureScenario::CourseDefault);
    w.ShowEncounters(course, run);
    GameObject* squad = GameObject::Create("squad");
    // The view's performer number decides the strike: 0 kicks and 1 punches. The two assertions
    // below hold that down, because the hit distances used later depend on it.
    RunnerView kicker(squad->transform(), 0), puncher(squad->transform(), 1);
    ASSERT_FALSE(kicker.Punch);
    ASSERT_TRUE(puncher.Punch);

    // The kick lands 2.5 m past the rail. Here the runner is still 14 m short of that point, so no
    // actor has been made for slot 0.
    Runner early = RunUpTo(0, course.Rail() + 2.5 - 14);
    w.ShowCounter(course, early, &kicker, 0);
    EXPECT_FALSE(w.CounterActor(0)) << "made only within reach of the hit";

    // Half a metre past the hit, the responder must exist and be showing.
    Runner kicking = RunUpTo(0, course.Rail() + 2.5 + 0.5);
    w.ShowCounter(course, kicking, &kicker, 0);
    InfectedMotion* first = w.CounterActor(0);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->copy->name(), "Rail responder 0");
    EXPECT_TRUE(first->copy->activeInHierarchy());
    Vector3 at = first->copy->transform()->localPosition();
    EXPECT_TRUE(std::isfinite(at.x) && std::isfinite(at.z));
    EXPECT_NEAR(at.z + 8, course.Rail() + 2.5, 3.0) << "the course runs north from z = -8; it stands at the kick's hit";

    // A punch lands 4.0026 m past the rail, further on than the kick, so this runner is again half
    // a metre past its own hit. The slot is still 0 and only the performer has changed.
    Runner punching = RunUpTo(1, course.Rail() + 4.0026 + 0.5);
    w.ShowCounter(course, punching, &puncher, 0);
    ASSERT_TRUE(w.CounterActor(0));
    // Only the address of the earlier responder is compared; nothing is read through it after the
    // rebuild.
    EXPECT_NE(w.CounterActor(0), first) << "another performer gets a responder of its own";

    // Sixteen metres beyond the hit the actor is hidden but kept, unlike the early case, where
    // there was none at all.
    Runner past = RunUpTo(1, course.Rail() + 4.0026 + 16);
    w.ShowCounter(course, past, &puncher, 0);
    EXPECT_FALSE(w.CounterActor(0)->copy->activeInHierarchy());
}

}  // namespace
}  // namespace vestrel
