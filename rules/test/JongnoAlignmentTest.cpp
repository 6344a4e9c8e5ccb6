/*
 * Checks the Jongno plan mapping from its scalar parts up to whole points. Hand-computed values
 * pin the zone weights, offsets, half widths and bend profile, then the survey parser, then Map
 * itself. The survey is static state loaded through the resource roots, so changing it takes
 * SetRoots first and ResetSurvey after.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "rules/JongnoAlignment.h"

using namespace vestrel;

TEST(JongnoAlignment, BuildingBlocks) {
    for (float v : {10.0f, 50.0f, 90.0f}) EXPECT_FLOAT_EQ(JongnoAlignment::Zone(v, 0, 100, 10), 1) << v;
    EXPECT_FLOAT_EQ(JongnoAlignment::Zone(0, 0, 100, 10), 0);
    EXPECT_FLOAT_EQ(JongnoAlignment::Zone(100, 0, 100, 10), 0);
    // The ramp lies inside the interval: 5 is halfway between no weight at the edge and full
    // weight at 10.
    EXPECT_FLOAT_EQ(JongnoAlignment::Zone(5, 0, 100, 10), 0.5f);
    EXPECT_FLOAT_EQ(JongnoAlignment::Zone(-5, 0, 100, 10), 0);

    // The result is an offset to add, not a position: with a half width of 4, a point at 3 scales
    // by 4/6 to 2, hence -1.
    EXPECT_FLOAT_EQ(JongnoAlignment::Squeeze(3, 4), -1);
    EXPECT_FLOAT_EQ(JongnoAlignment::Squeeze(-3, 4), 1);
    EXPECT_FLOAT_EQ(JongnoAlignment::Squeeze(20, 4), 0);
    EXPECT_FLOAT_EQ(JongnoAlignment::Squeeze(6, 4), -2);   // a point at 6 m lands on the real kerb
    EXPECT_FLOAT_EQ(JongnoAlignment::Squeeze(12, 4), -1);  // half-way through the fade

    EXPECT_FLOAT_EQ(JongnoAlignment::AlongWidth(10, 42), 6);
    // 75 is more than 20 away from both -16 and 100, so the weight is 1 and the width is 6 - 4.15
    // = 1.85.
    EXPECT_NEAR(JongnoAlignment::AlongWidth(10, 75), 6 - 4.15f * JongnoAlignment::Zone(75, -16, 100, 20), 1e-5);
    EXPECT_NEAR(JongnoAlignment::AlongWidth(10, 75), 1.85f, 1e-5);
    EXPECT_FLOAT_EQ(JongnoAlignment::AlongWidth(128, 250), 6);
    EXPECT_NEAR(JongnoAlignment::AcrossWidth(45, 42), 1.85f, 1e-5);
    EXPECT_FLOAT_EQ(JongnoAlignment::AcrossWidth(100, 42), 6);

    const Vector3 p(10, 0, 75);
    EXPECT_FLOAT_EQ(JongnoAlignment::HalfWidth(p, 0), JongnoAlignment::AcrossWidth(p.x, p.z));
    EXPECT_FLOAT_EQ(JongnoAlignment::HalfWidth(p, 1), JongnoAlignment::AlongWidth(p.x, p.z));
    EXPECT_FLOAT_EQ(JongnoAlignment::HalfWidth(p, -1), JongnoAlignment::AlongWidth(p.x, p.z));

    const std::vector<float> profile = {0, 0.4f, -0.2f, 0.1f, 0.3f};
    // Five samples make four equal steps over 0 to 1, so i / 4 lands on each sample; beyond either
    // end the end value holds.
    for (std::size_t i = 0; i < profile.size(); ++i)
        EXPECT_NEAR(JongnoAlignment::Bend(profile, i / 4.0f), profile[i], 1e-6) << i;
    EXPECT_FLOAT_EQ(JongnoAlignment::Bend(profile, -1), 0);
    EXPECT_FLOAT_EQ(JongnoAlignment::Bend(profile, 2), 0.3f);
}

TEST(JongnoAlignment, SurveyParsing) {
    struct Case { const char* text; bool ok; };
    const Case cases[] = {
        {R"({"river":[0,1],"ikseon":[0,1],"cross":[0,1],"plaza":[0,0.5,1]})", true},
        {R"({"river":[0],"ikseon":[0,1],"cross":[0,1],"plaza":[0,1]})", false},
        {R"({"river":[],"ikseon":[0,1],"cross":[0,1],"plaza":[0,1]})", false},
        {R"({"river":[0,1],"ikseon":[0,1],"cross":[0,1]})", false},
        {R"({"river":[0,"1"],"ikseon":[0,1],"cross":[0,1],"plaza":[0,1]})", false},
        {R"({"river":{"a":1},"ikseon":[0,1],"cross":[0,1],"plaza":[0,1]})", false},
        {R"([1,2])", false},
        {R"({"river":[0,1)", false},
        // Finite as doubles, yet far beyond any street: the fit would go infinite.
        {R"({"river":[0,1e30],"ikseon":[0,1],"cross":[0,1],"plaza":[0,1]})", false},
        {R"({"river":[0,1],"ikseon":[1e39,1],"cross":[0,1],"plaza":[0,1]})", false},
    };
    for (const auto& c : cases) {
        std::string why;
        auto survey = JongnoAlignment::ParseSurvey(c.text, why);
        EXPECT_EQ(survey.has_value(), c.ok) << c.text;
        // A refused survey must come with a reason, and an accepted one must leave it empty.
        EXPECT_EQ(why.empty(), c.ok) << c.text;
    }
}

TEST(JongnoAlignment, MapFollowsThePackagedSurveyAndFallsBackWithoutOne) {
    Resources::SetRoots({VESTREL_SOURCE_DIR "/assets"});
    JongnoAlignment::ResetSurvey();
    ASSERT_TRUE(JongnoAlignment::EnsureSurvey());
    Vector3 mapped = JongnoAlignment::Map({40, 1.5f, 100});
    EXPECT_FLOAT_EQ(mapped.y, 1.5f);
    EXPECT_GT(std::fabs(mapped.x - 40) + std::fabs(mapped.z - 100), 1);  // the packaged survey bends the plan
    EXPECT_LT(std::fabs(mapped.x - 40) + std::fabs(mapped.z - 100), 40);

    int errors = 0;
    std::string message;
    // The lambda writes to locals by reference, so the listener has to go before this test
    // returns.
    int id = Log::AddListener([&](LogLevel level, const std::string& m) {
        if (level == LogLevel::Error) ++errors, message = m;
    });
    Resources::SetRoots({VESTREL_TEST_DATA "/courses/nosurvey"});
    JongnoAlignment::ResetSurvey();
    Vector3 p(12, 0, 80);
    // Without a survey the map is the exact identity. Two Map calls and HasSurvey log one error in
    // total, so the failed load is not reported again.
    EXPECT_EQ(JongnoAlignment::Map(p).x, p.x);
    EXPECT_EQ(JongnoAlignment::Map(p).z, p.z);
    EXPECT_FALSE(JongnoAlignment::HasSurvey());
    Log::RemoveListener(id);
    EXPECT_EQ(errors, 1);
    EXPECT_EQ(message, "Jongno survey \"Jongno/Survey\" is missing: Jongno courses and streets keep their grid plan");
    JongnoAlignment::ResetSurvey();
}
