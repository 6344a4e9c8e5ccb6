// The bicycle the rear runner kicks over on the Jongno encounter runs: its
// model, where it is parked against the rider's kick, its fall and the
// camera's clearance.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "performers/PerformerMotion.h"
#include "performers/RunnerView.h"
#include "rules/RunSession.h"
#include "rules/Runner.h"
#include "rules/SquadLineup.h"
#include "world/test/CoastalStreetFixture.h"

namespace vestrel {
namespace {

class BicycleSetPiece : public CoastalStreetTest {
protected:
    void SetUp() override {
        CoastalStreetTest::SetUp();
        Resources::SetRoots({probes, VESTREL_TEST_DATA, VESTREL_SOURCE_DIR "/assets", VESTREL_BUILT_ASSETS});
        squad = GameObject::Create("squad");
    }
    static RunSession Run(const GwangalliCourse& c, CaptureScenario scenario) {
        return c.Start(SquadLineup::Default(3), scenario, c.RecommendedLevel());
    }
    // The world bounds of everything drawn under t.
    static Bounds DrawnBounds(Transform* t) {
        std::optional<Bounds> all;
        EachDescendant(t, [&](Transform* c) {
            if (auto* r = c->gameObject()->GetComponent<MeshRenderer>()) {
                if (all) all->Encapsulate(r->bounds());
                else all = r->bounds();
            }
        });
        return all.value_or(Bounds{});
    }
    static void EachDescendant(Transform* t, const std::function<void(Transform*)>& visit) {
        for (int i = 0; i < t->childCount(); ++i) {
            visit(t->GetChild(i));
            EachDescendant(t->GetChild(i), visit);
        }
    }
    // Where `toe` (in the root space of a rider at the station, in the lane
    // the bicycle was parked for) lies in the front wheel's space.
    Vector3 ToeOnFrontWheel(const GwangalliCourse& c, const RunSession& run, Vector3 toe) {
        CoastalStreet& w = Street();
        double lane = c.FormationLane(w.bicycleStation, static_cast<float>(run.Item(run.Count() - 1).Lane()));
        CoursePose at = c.At(w.bicycleStation, lane);
        return w.wheels[0]->InverseTransformPoint(at.position + at.rotation * toe);
    }
    // The toe lies on the front of the tyre's circle, on the near side of the wheel's plane.
    static void ExpectOnTyre(Vector3 local, const std::string& what) {
        EXPECT_NEAR(std::hypot(local.y, local.z), 0.316f, 2e-3f) << what;
        EXPECT_LT(local.z, 0) << what << ": in front of the front wheel, facing the runner";
        EXPECT_NEAR(local.x, -0.024f, 1e-3f) << what;
    }

    GameObject* squad = nullptr;
};

TEST_F(BicycleSetPiece, ModelStandsOnItsWheelsInThreeMaterials) {
    CoastalStreet& w = Street();
    Transform* bike = w.BuildBicycle();
    EXPECT_EQ(bike->gameObject()->name(), "Alley bicycle");

    struct Look {
        Color color;
        float smoothness;
    };
    const std::map<std::string, Look> looks{
        {"Bicycle enamel 0", {Color::FromBytes(69, 112, 113), 0.57f}},
        {"Bicycle rims and fittings 0", {Color::FromBytes(152, 157, 156), 0.65f}},
        {"Rubber and saddle 0", {Color::FromBytes(46, 42, 40), 0.21f}},
    };
    std::map<std::string, int> batches;
    EachDescendant(bike, [&](Transform* t) {
        auto* r = t->gameObject()->GetComponent<MeshRenderer>();
        if (!r) return;
        const std::string& name = t->gameObject()->name();
        ++batches[t->parent()->gameObject()->name() + " / " + name];
        auto look = looks.find(name);
        ASSERT_NE(look, looks.end()) << name;
        EXPECT_EQ(r->sharedMaterial()->color(), look->second.color) << name;
        EXPECT_FLOAT_EQ(r->sharedMaterial()->GetFloat("_Smoothness"), look->second.smoothness) << name;
    });
    EXPECT_EQ(batches, (std::map<std::string, int>{{"Alley bicycle / Bicycle enamel 0", 1},
                                                   {"Alley bicycle / Bicycle rims and fittings 0", 1},
                                                   {"Alley bicycle / Rubber and saddle 0", 1},
                                                   {"Front wheel / Bicycle rims and fittings 0", 1},
                                                   {"Front wheel / Rubber and saddle 0", 1},
                                                   {"Rear wheel / Bicycle rims and fittings 0", 1},
                                                   {"Rear wheel / Rubber and saddle 0", 1}}));

    ASSERT_TRUE(w.wheels[0] && w.wheels[1]);
    EXPECT_EQ(w.wheels[0]->gameObject()->name(), "Front wheel");
    EXPECT_EQ(w.wheels[1]->gameObject()->name(), "Rear wheel");
    ExpectNear(w.wheels[0]->localPosition(), {0, 0.34f, -0.51f}, 1e-6f, "front wheel");
    ExpectNear(w.wheels[1]->localPosition(), {0, 0.34f, 0.51f}, 1e-6f, "rear wheel");

    // Tyres reach the ground and the far ends; the bars (open tubes ending at
    // 0.31 m) are the widest part and the grips the highest.
    Bounds all = DrawnBounds(bike);
    ExpectNear(all.min(), {-0.31f, 0, -0.51f - 0.34f}, 2e-3f, "low corner");
    ExpectNear(all.max(), {0.31f, 0.998f + 0.018f, 0.51f + 0.34f}, 2e-3f, "high corner");
    Bounds tyre = DrawnBounds(w.wheels[0]);
    EXPECT_NEAR(tyre.min().x, -0.045f, 1e-3f) << "the hub is the wheel's widest part";
    EXPECT_NEAR(tyre.max().x, 0.045f, 1e-3f);
}

// Each Jongno course parks it where the rear runner's toe meets the front
// tyre at the kick's contact, facing it along the course.
TEST_F(BicycleSetPiece, ParksWhereTheRearRunnersKickMeetsTheFrontTyre) {
    for (const char* id : {"jn-01", "jn-02"}) {
        const GwangalliCourse& c = Course(id);
        CoastalStreet& w = Street();
        w.ShowCourse(c, nullptr);
        RunSession run = Run(c, CaptureScenario::CourseDefault);
        ASSERT_TRUE(run.Encounter()) << id;
        RunnerView rider(squad->transform(), run.Item(run.Count() - 1).Performer());
        ASSERT_TRUE(rider.Performer());
        w.PrepareBicycle(c, run, &rider);
        ASSERT_TRUE(Shown(w.bicycle)) << id;
        EXPECT_EQ(w.bicycleStation, c.BicycleStation()) << id;
        EXPECT_EQ(w.bicycleSlot, run.Count() - 1);

        // The rider as it will stand at the station.
        PerformerMotion& p = *rider.Performer();
        p.SampleCourse(w.bicycleStation, true, c.Rail(), c.SecondRail(), 0, c.SmoothCurvatureAt(w.bicycleStation));
        p.SampleStreetKick(0.42f);
        ExpectOnTyre(ToeOnFrontWheel(c, run, *rider.KickToe()), id);
        EXPECT_EQ(w.BicycleCameraClearance(run), 1) << id << ": the runners start far from it";
    }
}

// A rider without a performer (none at all, or a capsule avatar whose model
// would not load) still gets its bicycle, parked from the fixed toe point.
TEST_F(BicycleSetPiece, ARiderWithoutAPerformerParksItFromTheFixedToe) {
    const GwangalliCourse& c = Course("jn-01");
    CoastalStreet& w = Street();
    w.ShowCourse(c, nullptr);
    Resources::SetRoots({probes, VESTREL_TEST_DATA, VESTREL_SOURCE_DIR "/assets"});
    RunnerView capsule(squad->transform(), 0);
    ASSERT_FALSE(capsule.Performer()) << "no performer models on these roots";
    EXPECT_FALSE(capsule.KickToe());
    for (RunnerView* rider : {static_cast<RunnerView*>(nullptr), &capsule}) {
        RunSession run = Run(c, CaptureScenario::CourseDefault);
        w.PrepareBicycle(c, run, rider);
        ASSERT_TRUE(Shown(w.bicycle));
        ExpectOnTyre(ToeOnFrontWheel(c, run, CoastalStreet::FixedKickToe), rider ? "capsule" : "no view");
        for (int i = 0; i < 400 && !run.Complete(); ++i) {
            run.Advance(1 / 30.0);
            w.SampleBicycle(run, rider);
        }
    }
}

// The director keeps one run object and starts each new run in its place:
// the bicycle follows the run it holds, not the address.
TEST_F(BicycleSetPiece, HiddenOnPlainRunsAndOtherCoursesEvenInTheSameRunsPlace) {
    const GwangalliCourse& jn = Course("jn-01");
    CoastalStreet& w = Street();
    w.ShowCourse(jn, nullptr);
    RunnerView rider(squad->transform(), 0);
    std::optional<RunSession> run;
    run.emplace(Run(jn, CaptureScenario::CourseDefault));
    w.PrepareBicycle(jn, *run, &rider);
    ASSERT_TRUE(Shown(w.bicycle));
    Transform* built = w.bicycle;

    run.emplace(Run(jn, CaptureScenario::ClearStreet));
    ASSERT_FALSE(run->Encounter());
    w.PrepareBicycle(jn, *run, &rider);
    EXPECT_FALSE(w.bicycle->gameObject()->activeSelf()) << "a plain run";
    EXPECT_EQ(w.BicycleCameraClearance(*run), 1);

    run.emplace(Run(jn, CaptureScenario::CourseDefault));
    w.PrepareBicycle(jn, *run, &rider);
    EXPECT_TRUE(Shown(w.bicycle)) << "parked again for the next encounter run";
    EXPECT_EQ(w.bicycle, built) << "the one model is reused";

    const GwangalliCourse& coast = Course("02-11");
    w.ShowCourse(coast, nullptr);
    run.emplace(Run(coast, CaptureScenario::CourseDefault));
    ASSERT_TRUE(run->Encounter());
    w.PrepareBicycle(coast, *run, &rider);
    EXPECT_FALSE(w.bicycle->gameObject()->activeSelf()) << "no station on a coast course";
    EXPECT_EQ(w.BicycleCameraClearance(*run), 1);
}

// A whole pass of the rear runner: the camera keeps off while it is near, the
// kick lands at the station, and the bicycle slides, turns and falls after.
TEST_F(BicycleSetPiece, TheRearRunnerKicksItOverInPassing) {
    const GwangalliCourse& c = Course("jn-01");
    CoastalStreet& w = Street();
    w.ShowCourse(c, nullptr);
    RunSession run = Run(c, CaptureScenario::CourseDefault);
    const Runner& r = run.Item(run.Count() - 1);
    RunnerView rider(squad->transform(), r.Performer());
    PerformerMotion& p = *rider.Performer();
    w.PrepareBicycle(c, run, &rider);
    const CoursePose parked = w.parked;
    const float station = w.bicycleStation;

    bool sawHalf = false, sawKick = false, sawClear = false;
    float passedAt = -1;
    for (int i = 0; i < 4000 && !run.Complete(); ++i) {
        run.Advance(0.004);
        w.PrepareBicycle(c, run, &rider);
        p.ResetBasicAttack();
        w.SampleBicycle(run, &rider);
        float ahead = static_cast<float>(r.Distance()) - station;
        float clearance = w.BicycleCameraClearance(run);
        if (ahead < -7 && !sawHalf) {
            EXPECT_GT(clearance, 0.5f);
        }
        if (ahead >= -7 && !sawHalf) {
            sawHalf = true;
            EXPECT_NEAR(clearance, 0.5f, 0.02f) << "7 m before the station";
        }
        if (std::abs(ahead) < 4) {
            EXPECT_EQ(clearance, 0);
        }
        if (ahead <= 0) {
            ExpectNear(w.bicycle->localPosition(), parked.position, 1e-5f, "still parked");
        } else if (passedAt < 0) {
            passedAt = static_cast<float>(run.ElapsedSeconds());
        }
        if (std::abs(ahead) < 0.05f && r.State() == RunnerState::Running) {
            sawKick = true;
            EXPECT_GT(p.BasicAttackWeight, 0.5f) << "the kick is at full stretch at the station";
            EXPECT_TRUE(p.BasicAttackIsKick);
        }
        if (ahead > 12) {
            sawClear = true;
            EXPECT_EQ(clearance, 1);
            break;
        }
    }
    ASSERT_TRUE(sawHalf && sawKick && sawClear) << "the rear runner passed the station";
    ASSERT_GT(run.ElapsedSeconds() - passedAt, 0.68) << "long enough for the whole fall";

    Quaternion q = parked.rotation;
    ExpectNear(w.bicycle->localPosition(), parked.position + q * Vector3(1.06f, 0, 0.44f), 1e-4f, "slid about a metre");
    Quaternion fallen = Quaternion::Inverse(q) * w.bicycle->localRotation();
    Vector3 up = fallen * Vector3::up, ahead = fallen * Vector3::forward;
    EXPECT_NEAR(std::acos(std::clamp(up.y, -1.0f, 1.0f)) * 180 / 3.14159265f, 54, 0.1f) << "fallen on its side";
    EXPECT_NEAR(std::atan2(ahead.x, ahead.z) * 180 / 3.14159265f, 19, 0.5f) << "turned";
    Vector3 spoke = w.wheels[0]->localRotation() * Vector3::forward;
    EXPECT_NEAR(std::atan2(-spoke.y, spoke.z), 0.44f / 0.34f, 1e-3f) << "rolled by the distance it slid";
}

}  // namespace
}  // namespace vestrel
