/*
 * Checks how courses are read from JSON, placed in the world, fitted to a surveyed street and
 * turned into runs. Small rounds written inline cover the geometry and the rules, while folders of
 * packaged and deliberately broken files cover loading. A distance along the course and a sideways
 * lane go in, and a position and heading come out. The resource roots and the Jongno survey are
 * shared state. Cases that load a survey therefore set the roots first and reset the survey before
 * and after, so that results from another folder do not carry over.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "rules/GwangalliCourse.h"
#include "rules/SquadLineup.h"
#include "rules/JongnoAlignment.h"

using namespace vestrel;

namespace {

constexpr double Pi = 3.14159265358979323846;

// Wraps one round in a file and reads it through the normal loader. If the round is rejected, the
// scenic course is returned, so the test reports a failure instead of indexing an empty list.
GwangalliCourse OneRound(const std::string& json) {
    auto rounds = GwangalliCourse::ReadRounds("{\"rounds\":[" + json + "]}", "test");
    EXPECT_EQ(rounds.size(), 1u) << json;
    return rounds.empty() ? GwangalliCourse::Scenic() : rounds[0];
}

// 40 m north, a quarter right turn of radius 8, then 40 m east.
GwangalliCourse Corner() {
    // The arc is 8 x pi/2 = 12.566 m long and its curvature is 1/8 = 0.125. It starts at (0, 40)
    // and ends at (8, 48) facing +x, where the last piece must begin. The lengths add up to
    // 92.566.
    return OneRound(R"({"id":"c","round":"1-2","to":"Market Arcade","length":92.566370614,"gate":50,"pieces":[
        {"start":0,"length":40,"x":0,"z":0,"yaw":0,"curvature":0},
        {"start":40,"length":12.566370614,"x":0,"z":40,"yaw":0,"curvature":0.125},
        {"start":52.566370614,"length":40,"x":8,"z":48,"yaw":1.5707963268,"curvature":0}]})");
}

// A straight fitted street along +z with the given half widths at 0, 10 and 20 m.
GwangalliCourse Street(float w0, float w1, float w2) {
    GwangalliCourse c = OneRound(R"({"id":"s","chapter":2,"length":20,"gate":10,"pieces":[{"length":20}]})");
    // The three lists run in parallel: point i lies at distance i and has half width i. They must
    // have the same length.
    c.SetSurvey({{0, 0, 0}, {0, 0, 10}, {0, 0, 20}}, {0, 10, 20}, {w0, w1, w2});
    return c;
}

void ExpectNear(Vector3 a, Vector3 b, float tol = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

// Counts log messages while it is in scope. The listener holds a pointer to this object, so it
// must not be copied or moved, and the destructor removes the listener before the fields go away.
struct LogCount {
    int warnings = 0, errors = 0;
    std::vector<std::string> messages;
    int id;
    LogCount() {
        id = Log::AddListener([this](LogLevel level, const std::string& m) {
            warnings += level == LogLevel::Warning;
            errors += level == LogLevel::Error;
            messages.push_back(m);
        });
    }
    ~LogCount() { Log::RemoveListener(id); }
};

}  // namespace

TEST(Course, ScenicCourse) {
    const auto& scenic = GwangalliCourse::Scenic();
    EXPECT_TRUE(scenic.IsScenic());
    EXPECT_EQ(scenic.Id(), "02-03");
    EXPECT_EQ(scenic.Title(), "Scenic coast");
    EXPECT_EQ(scenic.Chapter(), 1);
    EXPECT_FALSE(scenic.IsJongno());
    EXPECT_EQ(scenic.Rail(), 67);
    CoursePose pose = scenic.GridPose(100, 1);
    ExpectNear(pose.position, {1, 0, 100});
    ExpectNear(pose.rotation * Vector3::forward, {0, 0, 1});
    ExpectNear(scenic.At(100, 1).position, {1, 0, 100});
    // Distances outside the course are held at its ends: 500 gives the finish at 174 and -3 gives
    // the start.
    ExpectNear(scenic.At(500, 0).position, {0, 0, 174});
    ExpectNear(scenic.At(-3, 0).position, {0, 0, 0});
    EXPECT_EQ(scenic.EarnedCheer(3), 0);
    EXPECT_EQ(scenic.NextClearCheer(0), 0);
    EXPECT_EQ(scenic.SmoothCurvatureAt(50), 0);
    // Without a surveyed street the half width is a flat 6, and sides and lanes come back as they
    // went in, even a side of 9.
    EXPECT_EQ(scenic.CorridorHalfWidth(50), 6);
    EXPECT_EQ(scenic.StreetSide(50, 9), 9);
    EXPECT_EQ(scenic.FormationLane(50, 0.9f), 0.9f);
    RunSession run = scenic.Start(SquadLineup::Default(3), CaptureScenario::CourseDefault, 4);
    EXPECT_FALSE(run.Encounter());
    EXPECT_EQ(run.Item(0).Finish(), 174);

    // A file course with the scenic id is an ordinary course.
    auto copy = OneRound(R"({"id":"02-03","length":174,"gate":114,"pieces":[{"length":174}]})");
    EXPECT_FALSE(copy.IsScenic());
    // The title joins round and destination with a separator; both are missing here, so the
    // separator stands alone.
    EXPECT_EQ(copy.Title(), "  \u00b7  ");
    EXPECT_EQ(copy.EarnedCheer(1), 10);
}

TEST(Course, ArcPiecesPoseAndCurve) {
    auto c = Corner();
    EXPECT_EQ(c.Title(), "1-2  \u00b7  Market Arcade");
    ExpectNear(c.GridPose(40, 0).position, {0, 0, 40});
    // 40 + 4 pi is the end of the arc, a full quarter turn past its start.
    CoursePose turned = c.GridPose(40 + 4 * Pi, 1);
    ExpectNear(turned.position, {8, 0, 47});  // facing +x, the right-hand lane lies toward -z
    ExpectNear(turned.rotation * Vector3::forward, {1, 0, 0});
    CoursePose halfway = c.GridPose(40 + 2 * Pi, 0);
    // Halfway round is 45 degrees about the turn's centre at (8, 40), which gives x = 8 - 5.657 =
    // 2.343 and z = 40 + 5.657 = 45.657.
    ExpectNear(halfway.position, {8 - 8 * std::cos(Pi / 4), 0, 40 + 8 * std::sin(Pi / 4)});
    ExpectNear(c.GridPose(1e6, 0).position, c.GridPose(c.Length(), 0).position);
    ExpectNear(c.GridPose(c.Length(), 0).position, {48, 0, 48}, 1e-3f);

    EXPECT_FLOAT_EQ(c.SmoothCurvatureAt(46), 0.125f);
    EXPECT_FLOAT_EQ(c.SmoothCurvatureAt(10), 0);
    // The distance 39 is still on the straight, yet the average is already 0.05, so the curve
    // builds up before the arc begins.
    EXPECT_NEAR(c.SmoothCurvatureAt(39), 0.125f * 2 / 5, 1e-6);  // two of five samples on the arc
}

TEST(Course, CheerAndBicycle) {
    auto c = Corner();
    const int clears[] = {-1, 0, 1, 2, 3};
    // The first clear earns 10 and each further one 5, so n clears give 5n + 5: three give 20.
    // Zero or negative counts give nothing.
    const long long earned[] = {0, 0, 10, 15, 20};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(c.EarnedCheer(clears[i]), earned[i]) << clears[i];
    EXPECT_EQ(c.NextClearCheer(0), 10);
    EXPECT_EQ(c.NextClearCheer(1), 5);
    EXPECT_EQ(c.NextClearCheer(INT_MAX), 0);
    // The total passes the range of int, so it is computed in 64 bits. The next-clear reward is 0
    // at this count.
    EXPECT_EQ(c.EarnedCheer(INT_MAX), 5LL * INT_MAX + 5);
    EXPECT_EQ(c.BicycleStation(), -1);
    auto jn1 = OneRound(R"({"id":"jn-01","length":174,"gate":100,"parkour":50,"pieces":[{"length":174}]})");
    // The station is 12 before the parkour value of 50. For jn-02 below it is 20 before the second
    // vault at 90.
    EXPECT_EQ(jn1.BicycleStation(), 38);
    auto jn2 = OneRound(R"({"id":"jn-02","length":174,"gate":100,"parkour":50,"secondVault":90,"pieces":[{"length":174}]})");
    EXPECT_EQ(jn2.BicycleStation(), 70);
}

TEST(Course, StreetQueriesOnAPolyline) {
    auto wide = Street(6.28f, 6.28f, 6.28f);
    EXPECT_FLOAT_EQ(wide.StreetSide(5, 4), 4);
    // Sides up to 4.5 pass unchanged; beyond that they ease towards 6 without a hard stop. Side 7
    // is 2.5 past the bend, 2.5 / 1.5 = 5/3, so the result is about 5.717. The negative side
    // mirrors it.
    EXPECT_NEAR(wide.StreetSide(5, 7), 6 - 1.5 * std::exp(-5.0 / 3), 1e-5);
    EXPECT_NEAR(wide.StreetSide(5, -7), -(6 - 1.5 * std::exp(-5.0 / 3)), 1e-5);
    // For a huge side the exponential vanishes and the result can round to exactly 6, so equality
    // is allowed.
    EXPECT_LE(wide.StreetSide(5, 1000), 6);
    EXPECT_FLOAT_EQ(wide.CorridorHalfWidth(5), 6.28f);

    // The lane is multiplied by a spacing that follows the street's width, from 0.72 in narrow
    // streets to 1.35 in wide ones. Lane -2 at the narrow end gives -2 x 0.72 = -1.44.
    EXPECT_FLOAT_EQ(Street(1.6f, 1.6f, 1.6f).FormationLane(5, 1), 0.72f);
    EXPECT_FLOAT_EQ(Street(1.2f, 1.2f, 1.2f).FormationLane(5, -2), -1.44f);
    EXPECT_FLOAT_EQ(Street(5.8f, 5.8f, 5.8f).FormationLane(5, 1), 1.35f);
    EXPECT_FLOAT_EQ(Street(9, 9, 9).FormationLane(5, 1), 1.35f);
    EXPECT_FLOAT_EQ(Street(9, 9, 9).FormationLane(5, 0), 0);
    // 16.8 + 3.2 = 20 is the last point, whose half width of 1.6 sets the spacing although the
    // street is wider at 16.8.
    EXPECT_FLOAT_EQ(Street(9, 9, 1.6f).FormationLane(16.8, 1), 0.72f);  // looks 3.2 m ahead

    auto street = Street(2, 4, 6);
    // Distance 5 is midway between the points with half widths 2 and 4, so the result is 3.
    EXPECT_FLOAT_EQ(street.StreetHalfWidth(5), 3);
    EXPECT_FLOAT_EQ(street.StreetHalfWidth(25), 6);  // t clamps to the last segment's end
    double t;
    // The result is the index of the segment's first point and t is the share of the way along it.
    // A distance exactly on a middle point belongs to the segment that starts there.
    EXPECT_EQ(street.SurveySample(10, t), 1);
    EXPECT_EQ(t, 0);
    // The finish stays in the last segment with t = 1 instead of opening a new one, so index + 1
    // is still a valid point.
    EXPECT_EQ(street.SurveySample(20, t), 1);
    EXPECT_EQ(t, 1);
    EXPECT_EQ(street.SurveySample(-4, t), 0);
    EXPECT_EQ(t, 0);
    ExpectNear(street.At(30, 0).position, {0, 0, 20});
    ExpectNear(street.At(5, 1).position, {1, 0, 5});
    EXPECT_FLOAT_EQ(street.SmoothCurvatureAt(10), 0);

    // Chapter 2 in a coast file: Jongno, but no polyline, so nothing adapts.
    auto unfitted = OneRound(R"({"id":"x","chapter":2,"length":20,"gate":10,"pieces":[{"length":20}]})");
    EXPECT_TRUE(unfitted.IsJongno());
    EXPECT_EQ(unfitted.Chapter(), 2);
    EXPECT_FALSE(unfitted.IsFitted());
    EXPECT_EQ(unfitted.CorridorHalfWidth(5), 6);
    EXPECT_EQ(unfitted.StreetSide(5, 9), 9);
    EXPECT_EQ(unfitted.FormationLane(5, 0.9f), 0.9f);
}

TEST(Course, FitResamplesHalfMetresAndMovesStations) {
    Resources::SetRoots({VESTREL_SOURCE_DIR "/assets"});
    JongnoAlignment::ResetSurvey();
    auto c = OneRound(R"({"id":"f","chapter":2,"length":174,"gate":100,"parkour":40,"secondVault":87,"warning":0,
        "crossing":150,"pieces":[{"start":0,"length":174,"x":0,"z":-10,"yaw":0,"curvature":0}]})");
    c.FitSurvey();
    // 174 m in half-metre steps is 348 steps, hence 349 points.
    ASSERT_EQ(c.SurveyedPath().size(), 349u);
    const auto& d = c.SurveyedDistance();
    double sum = 0;
    for (std::size_t i = 1; i < d.size(); ++i) {
        sum += Vector3::Distance(c.SurveyedPath()[i - 1], c.SurveyedPath()[i]);
        // Distances must strictly increase; two equal ones would make a segment of zero length to
        // divide by when sampling.
        ASSERT_GT(d[i], d[i - 1]);
    }
    // The fitted length is the sum of the steps between mapped points, so it replaces the 174 from
    // the file.
    EXPECT_NEAR(c.Length(), sum, 1e-6);
    EXPECT_NE(c.Length(), 174);
    EXPECT_EQ(c.Warning(), 0);
    EXPECT_FLOAT_EQ(c.Rail(), static_cast<float>(d[80]));            // 40 m is point 80
    // Stations move to the fitted distance of the point they stood on: 87 m is point 174 and 150 m
    // is point 300.
    EXPECT_FLOAT_EQ(c.SecondRail(), static_cast<float>(d[174]));
    EXPECT_FLOAT_EQ(c.Crossing(), static_cast<float>(d[300]));
    // The fitted start is the grid start, z = -10, sent through the map.
    ExpectNear(c.At(0, 0).position, JongnoAlignment::Map({0, 0, -10}));
    ExpectNear(c.At(c.Length() + 5, 0).position, c.SurveyedPath().back());
    JongnoAlignment::ResetSurvey();
}

TEST(Course, LoadsThePackagedCourses) {
    Resources::SetRoots({VESTREL_SOURCE_DIR "/assets"});
    JongnoAlignment::ResetSurvey();
    LogCount log;
    auto courses = GwangalliCourse::LoadAll();
    EXPECT_EQ(log.warnings + log.errors, 0);
    ASSERT_EQ(courses.size(), 11u);
    EXPECT_TRUE(courses[0].IsScenic());
    std::set<std::string> ids;
    for (const auto& c : courses) ids.insert(c.Id());
    for (const char* id : {"02-03", "02-11", "02-12", "07-13", "08-14", "09-15", "07-16", "07-17", "jn-01", "jn-02", "jn-03"})
        EXPECT_TRUE(ids.count(id)) << id;
    // Equal sizes mean that no id occurs twice, since a set drops repeats.
    EXPECT_EQ(ids.size(), courses.size());

    for (const auto& c : courses) {
        SCOPED_TRACE(c.Id());
        EXPECT_EQ(c.IsFitted(), c.IsJongno());
        // The scenic course has no encounter, so the checks below do not apply to it.
        if (c.IsScenic()) continue;
        EXPECT_EQ(c.Chapter(), c.Id().rfind("jn-", 0) == 0 ? 2 : 1);
        RunSession run = c.Start(SquadLineup::Default(3), CaptureScenario::CourseDefault, c.RecommendedLevel());
        EXPECT_TRUE(run.Encounter());
        EXPECT_GT(run.Blockers().size(), 1u);
        EXPECT_LT(c.Rail(), c.Crossing());
        // The centreline is continuous: no jump between neighbouring half metres.
        for (double s = 0; s + 0.5 <= c.Length(); s += 0.5) {
            float step = Vector3::Distance(c.At(s, 0).position, c.At(s + 0.5, 0).position);
            ASSERT_NEAR(step, 0.5f, 0.02f) << s;
        }
        Vector3 end = c.At(c.Length(), 0).position;
        if (!c.IsJongno()) {
            // On the Busan district grid, north of the Millak bend.
            for (double s = 0; s <= c.Length(); s += 5) {
                Vector3 p = c.At(s, 0).position;
                EXPECT_GE(p.z, -12);
                EXPECT_LE(p.z, 278);
                EXPECT_GE(p.x, -1);
                EXPECT_LE(p.x, 129);
            }
        } else {
            // Sampled at the middle of the course, where the surveyed street must be wider than
            // 1.8 and no wider than 6 to each side.
            EXPECT_GT(c.StreetHalfWidth(c.Length() / 2), 1.8f);
            EXPECT_LE(c.StreetHalfWidth(c.Length() / 2), 6);
            EXPECT_GT(end.z, 200);
        }
    }
    JongnoAlignment::ResetSurvey();
}

TEST(Course, BadFilesAndRoundsAreSkippedWithWarnings) {
    Resources::SetRoots({VESTREL_TEST_DATA "/courses/broken"});
    JongnoAlignment::ResetSurvey();
    LogCount log;
    auto courses = GwangalliCourse::LoadAll();
    // The scenic course comes first, followed by the two rounds that could be read; one bad round
    // does not discard its neighbours.
    ASSERT_EQ(courses.size(), 3u);
    EXPECT_EQ(courses[1].Id(), "ok-1");
    EXPECT_EQ(courses[2].Id(), "ok-2");
    EXPECT_FALSE(courses[1].IsFitted());  // no survey in this folder: the grid pose stands
    // These totals belong to the contents of the test folder, so adding or removing a broken round
    // there changes them.
    EXPECT_EQ(log.warnings, 17);
    EXPECT_EQ(log.errors, 1);
    bool namedFile = false, namedRound = false;
    // A warning must name the file, and for a round also its number and id, so that someone
    // editing the data can find the entry.
    for (const auto& m : log.messages) {
        namedFile = namedFile || m.find("\"GwangalliCourses\" is not a JSON object") != std::string::npos;
        namedRound = namedRound || m.find("\"JongnoCourses\", round 4 (\"negative-length\") skipped") != std::string::npos;
    }
    EXPECT_TRUE(namedFile);
    EXPECT_TRUE(namedRound);
    JongnoAlignment::ResetSurvey();
}

TEST(Course, UnusableSurveyLeavesJongnoCoursesOnTheGrid) {
    for (const char* folder : {"/courses/badsurvey", "/courses/nosurvey"}) {
        SCOPED_TRACE(folder);
        Resources::SetRoots({std::string(VESTREL_TEST_DATA) + folder});
        JongnoAlignment::ResetSurvey();
        LogCount log;
        auto courses = GwangalliCourse::LoadAll();
        ASSERT_EQ(courses.size(), 2u);
        // One message in total for the survey, whether it counts as a warning or an error.
        EXPECT_EQ(log.warnings + log.errors, 1);
        const auto& c = courses[1];
        EXPECT_FALSE(c.IsFitted());
        // The course still loads, with its length and positions taken from the file.
        EXPECT_EQ(c.Length(), 174);
        ExpectNear(c.At(100, 1).position, {1, 0, 100});
        EXPECT_EQ(c.CorridorHalfWidth(50), 6);
    }
    JongnoAlignment::ResetSurvey();
}

TEST(Course, MissingFilesAddNothing) {
    Resources::SetRoots({VESTREL_TEST_DATA "/courses/none"});
    LogCount log;
    auto courses = GwangalliCourse::LoadAll();
    EXPECT_EQ(courses.size(), 1u);
    // An absent file is no fault and logs nothing, unlike a file that exists but cannot be read.
    EXPECT_EQ(log.warnings + log.errors, 0);
    EXPECT_EQ(GwangalliCourse::ReadRounds(R"({"other":[]})", "f").size(), 0u);
}

// Rounds whose centreline is broken or lies beyond a city are skipped, and
// every course that loads, fitted or not, can start a run.
TEST(Course, PiecesMustTileTheRoundWithinACity) {
    auto round = [](const char* pieces) {
        return std::string(R"({"rounds":[{"id":"r","length":174,"gate":100,"pieces":)") + pieces + "}]}";
    };
    // The gap, overlap and late-start cases still finish at 174, as in 90 + 84, so a check of the
    // end alone would let them through. 1e39 is past the float range, while 1e7 fits in a float
    // but is too far away.
    struct Case { const char* pieces; bool ok; } cases[] = {
        {R"([{"start":0,"length":80},{"start":80,"length":94}])", true},
        {R"([{"start":0,"length":80},{"start":90,"length":84}])", false},   // a gap
        {R"([{"start":0,"length":80},{"start":70,"length":104}])", false},  // an overlap
        {R"([{"start":5,"length":169}])", false},                           // does not start at 0
        {R"([{"start":0,"length":100}])", false},                           // ends before the finish
        {R"([{"start":0,"length":174,"x":1e39}])", false},                  // beyond float
        {R"([{"start":0,"length":174,"z":1e7}])", false},                   // beyond a city
        {R"([{"start":0,"length":174,"curvature":1e20}])", false},
    };
    for (const Case& c : cases) {
        LogCount log;
        auto courses = GwangalliCourse::ReadRounds(round(c.pieces), "GwangalliCourses");
        EXPECT_EQ(courses.size(), c.ok ? 1u : 0u) << c.pieces;
        // A rejected round gives exactly one warning, and a good one gives none.
        EXPECT_EQ(log.warnings, c.ok ? 0 : 1) << c.pieces;
    }
}

TEST(Course, EveryLoadedCourseStartsARun) {
    Resources::SetRoots({VESTREL_SOURCE_DIR "/assets"});
    JongnoAlignment::ResetSurvey();
    auto courses = GwangalliCourse::LoadAll();
    ASSERT_GE(courses.size(), 2u);
    for (const auto& c : courses) {
        EXPECT_NO_THROW(c.Start(SquadLineup::Default(3), CaptureScenario::CourseDefault, 5)) << c.Id();
        // Infinity and NaN both fail this check, so a broken centreline shows up even when
        // starting the run does not throw.
        EXPECT_TRUE(std::isfinite(c.At(c.Length(), 0).position.x)) << c.Id();
    }
    JongnoAlignment::ResetSurvey();
}

TEST(Course, RecommendedLevelIsBoundedAndTheCurvesTakeAnyLevel) {
    LogCount log;
    auto courses = GwangalliCourse::ReadRounds(
        R"({"rounds":[{"id":"lvl","length":174,"gate":100,"recommendedLevel":2000000,"pieces":[{"length":174}]}]})",
        "GwangalliCourses");
    ASSERT_EQ(courses.size(), 1u);
    // A level that is too high is cut to the maximum with one warning; the round itself is kept.
    EXPECT_EQ(courses[0].RecommendedLevel(), GwangalliCourse::MaxRecommendedLevel);
    EXPECT_EQ(log.warnings, 1);
    EXPECT_NO_THROW(courses[0].Start(SquadLineup::Default(3), CaptureScenario::CourseDefault, 5));
    // The curves are called with levels outside the range a course can hold, negative ones
    // included. Health and damage must keep their lower bounds, which a wrapped integer could
    // break.
    for (int level : {INT_MIN, -1, 0, 1, 11, 1700, 14000, INT_MAX}) {
        EXPECT_GE(RunSession::RunnerMaxHealth(level), 1000) << level;
        EXPECT_GE(RunSession::BlockerHealthForCourse(level), 1) << level;
        EXPECT_GE(RunSession::CrossingDamageForCourse(level), 1) << level;
    }
    // Health stops at the largest 32-bit value at the top level.
    EXPECT_EQ(RunSession::RunnerMaxHealth(INT_MAX), INT32_MAX);
}
