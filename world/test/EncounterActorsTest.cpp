// The encounter horde's plan by level and music, the approach curve and the
// burst wave, and the strike pivot on a rig whose back lies level.
#include <gtest/gtest.h>

#include <string>

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Transform.h"
#include "performers/InfectedMotion.h"
#include "rules/GwangalliCourse.h"
#include "world/CoastalStreet.h"

using namespace vestrel;

namespace {

// 400 m straight: the rail at 48, the crossing at 340.
GwangalliCourse Straight(int level) {
    // The level is spliced in as digits, since the rest of the round is fixed text; one piece from
    // 0 to 400 with no yaw or curvature makes distances easy to reckon by hand.
    std::string json = R"({"rounds":[{"id":"t","round":"1-1","to":"Beach Steps","length":400,"parkour":48,)"
                       R"("secondVault":0,"gate":200,"warning":80,"crossing":340,"recommendedLevel":)" +
                       std::to_string(level) +
                       R"(,"pieces":[{"start":0,"length":400,"x":0,"z":0,"yaw":0,"curvature":0}]}]})";
    auto rounds = GwangalliCourse::ReadRounds(json, "test");
    // EXPECT rather than ASSERT, because a fatal assertion returns void and cannot compile in a
    // function that returns a value. If nothing was read, at(0) throws instead of reading past the
    // end.
    EXPECT_EQ(rounds.size(), 1u);
    return rounds.at(0);
}

struct Tally {
    int pre = 0, drop = 0, blockers = 0, sprinters = 0;
    bool nearCrossingBlocker = false;
};

// The two musical groups are told apart only by their facing: -104 and 102 mark the pre-chorus,
// -106 and 104 the drop. The yaws are small whole numbers, exact in a float, so == is sound here.
// If the plan turns a group differently, its tally falls to zero.
Tally Count(const std::vector<CoastalStreet::HordePlace>& plan) {
    Tally t;
    for (const auto& p : plan) {
        if (p.Yaw == -104 || p.Yaw == 102) ++t.pre;
        if (p.Yaw == -106 || p.Yaw == 104) ++t.drop;
        t.blockers += p.IsBlocker;
        t.sprinters += p.IsSprinter;
        // The crossing is written as 340 here, not read from the course, so this must change
        // together with Straight; it looks for a blocker at exactly 324 m.
        t.nearCrossingBlocker |= p.IsBlocker && p.Distance == 340 - 16;
    }
    return t;
}

// At 120 bpm a drop at 27.29 s falls 150 m in, its pre-chorus 46 m earlier.
constexpr float Bpm = 120, Drop = 150 / 5.76f + 1.25f;

}  // namespace

TEST(EncounterHorde, SizesFollowTheLevel) {
    // Levels 12 and 40 share the same figures, so the horde stops growing at some point up to 12.
    // Growth is not even on the way: level 6 has four chasers, level 8 three. In the last row a
    // chorus at 5 s gives (5 - 1.25) * 5.76 = 21.6 m by the arithmetic of Drop, and 46 m before
    // that lies behind the start, hence no pre-chorus group.
    struct Case {
        int level;
        float chorus;
        int pre, drop, blockers, sprinters, chasers;
        bool nearCrossing;
        float blockerScale;
    } cases[] = {
        {0, Drop, 0, 2, 0, 3, 1, false, 1.12f},
        {2, Drop, 1, 3, 0, 4, 2, false, 1.12f},
        {3, Drop, 2, 4, 2, 5, 2, false, 1.12f},  // the drop's middle member and the rail blocker
        {6, Drop, 4, 6, 4, 8, 4, false, 1.16f},  // and the after-chorus lead and the second rail's
        {8, Drop, 4, 6, 4, 8, 3, false, 1.16f},
        {12, Drop, 6, 8, 5, 11, 5, true, 1.22f},
        {40, Drop, 6, 8, 5, 11, 5, true, 1.22f},
        {5, 5.0f, 0, 6, 2, 7, 3, false, 1.12f},  // an early chorus leaves no room before the drop
    };
    for (const Case& c : cases) {
        GwangalliCourse course = Straight(c.level);
        Tally t = Count(CoastalStreet::PlanCourseHorde(course, Bpm, c.chorus));
        CoastalStreet::HordeSize size = CoastalStreet::HordeSizeAt(c.level);
        EXPECT_EQ(t.pre, c.pre) << c.level;
        EXPECT_EQ(t.drop, c.drop) << c.level;
        EXPECT_EQ(t.blockers, c.blockers) << c.level;
        EXPECT_EQ(t.sprinters, c.sprinters) << c.level;
        EXPECT_EQ(t.nearCrossingBlocker, c.nearCrossing) << c.level;
        EXPECT_EQ(size.Chasers, c.chasers) << c.level;
        EXPECT_FLOAT_EQ(size.BlockerScale, c.blockerScale) << c.level;
    }
}

TEST(EncounterHorde, SprintersSpreadOverTheFreeStretchesAndNobodyStandsAtTheEnds) {
    auto plan = CoastalStreet::PlanCourseHorde(Straight(12), Bpm, Drop);
    std::vector<float> sprinters;
    for (const auto& p : plan) {
        EXPECT_GT(p.Distance, 12);
        EXPECT_LT(p.Distance, 392);
        if (p.IsSprinter) sprinters.push_back(p.Distance);
    }
    // Fatal, because front() and back() below are undefined on an empty vector.
    ASSERT_EQ(sprinters.size(), 11u);
    // Nothing sorts the list, so these two lines also need the plan to give its sprinters in
    // rising distance.
    EXPECT_EQ(sprinters.front(), 28);
    EXPECT_EQ(sprinters.back(), 378);
    for (float m : sprinters) {
        // With the rail at 48 and the crossing at 340, no sprinter may stand between 37.5 and 58.5
        // m or between 328.5 and 351.5 m.
        EXPECT_GE(std::fabs(m - 48), 10.5f) << m;
        EXPECT_GE(std::fabs(m - 340), 11.5f) << m;
    }
}

TEST(EncounterCurves, ClosingStepAndBurstWave) {
    struct Step {
        float delta, start, value;
    } steps[] = {{-7, -7, 0}, {-9, -7, 0}, {0, -7, 1}, {3, -7, 1}, {-14, -14, 0}};
    // The value is held at both ends: -9 with a start of -7 still gives 0, and 3 m past gives 1.
    for (const Step& s : steps) EXPECT_NEAR(CoastalStreet::ClosingStep(s.delta, s.start), s.value, 1e-6f) << s.delta;
    float last = 0;
    // Steps of 0.25 are exact in binary, so d lands on 0 itself and the end of the curve is
    // sampled too.
    for (float d = -7; d <= 0; d += 0.25f) {
        float v = CoastalStreet::ClosingStep(d, -7);
        EXPECT_GE(v, last - 1e-6f) << d;
        last = v;
    }
    // Growth is quick at first: at 0.36 s, half of the 0.72 s, the radius is already 16.25 of
    // 18.5. It then holds until at least 2.0 s and is gone by 2.2 s; an unused burst has no radius
    // at any age.
    struct Wave {
        bool used;
        float since, radius;
    } waves[] = {{true, 0.02f, 0}, {true, 0.36f, 16.25f}, {true, 0.72f, 18.5f}, {true, 2.0f, 18.5f},
                 {true, 2.2f, 0},  {false, 0.5f, 0}};
    for (const Wave& w : waves)
        EXPECT_NEAR(CoastalStreet::BurstWaveRadius(w.used, w.since), w.radius, 1e-4f) << w.since;
}

TEST(EncounterStrike, ThePivotFollowsTheBackAndKeepsFiniteWhenItLiesLevel) {
    GameObject* body = GameObject::Create("responder");
    InfectedMotion* actor = body->AddComponent<InfectedMotion>();
    EXPECT_EQ(CoastalStreet::StrikePivot(*actor, 1.3f), Vector3::zero) << "no back bone: the actor's root";
    Transform* back = GameObject::Create("back", body->transform())->transform();
    back->SetLocalPosition({0, 1, 0});
    actor->bones = {back};
    struct Case {
        float pitch;
        Vector3 pivot;
    } cases[] = {{0, {0, 1.3f, 0.143f}}, {90, {0, 1, 0}}, {-90, {0, 1, 0}}};
    // Upright, the pivot sits at the asked height of 1.3, above the bone at 1. Pitched by 90
    // either way, the back has no rise left to reach that height along, so the bone's own position
    // is expected. EXPECT_NEAR also fails on NaN, which is how finiteness is checked.
    for (const Case& c : cases) {
        back->SetLocalRotation(Quaternion::Euler(c.pitch, 0, 0));
        Vector3 p = CoastalStreet::StrikePivot(*actor, 1.3f);
        EXPECT_NEAR(p.x, c.pivot.x, 1e-4f) << c.pitch;
        EXPECT_NEAR(p.y, c.pivot.y, 1e-4f) << c.pitch;
        EXPECT_NEAR(p.z, c.pivot.z, 1e-4f) << c.pitch;
    }
    GameObject::DestroyImmediate(body);
}
