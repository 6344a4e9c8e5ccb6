/*
 * Checks the bend that carries everything south of z = -12 along a curved shore while shortening
 * it. The curve file is turned into a table of frames, each holding a seaward offset, a scale and
 * a bent z; Map looks a point's station up in that table, and Apply, the parcels and the bank
 * helpers are measured against Map. The alignment and the open parcel are static state shared by
 * all callers, so the parcel test closes what it opens and the last test calls Reset before
 * loading its own files.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/core/FileUtil.h"
#include "engine/core/Log.h"
#include "world/CoastLines.h"
#include "world/MillakBend.h"
#include "world/test/WorldTestKit.h"

using namespace vestrel;

using MillakBendTest = WorldTest;

TEST_F(MillakBendTest, FramesFollowTheCurveAndCompressTheSouth) {
    ASSERT_TRUE(MillakBend::EnsureAlignment());
    const auto& f = MillakBend::Frames();
    EXPECT_EQ(f[0], Vector3(0, 1, -12));
    for (int j : {1, 24, 100, 450}) {
        // Frame j stands for the station j metres south of -12, and r is how far south it lands.
        // For j = 100, r is about 32 + 16.07 = 48.07, so z is -60.07 and the scale r / j is 0.48.
        // The slope at the start is 0.32 + 16.32 / 24 = 1, which lets the bend join the straight
        // part smoothly.
        float r = 0.32f * j + 16.32f * (1 - std::exp(-j / 24.0f));
        EXPECT_NEAR(f[j].z, -12 - r, 1e-4) << j;
        EXPECT_NEAR(f[j].y, r / j, 1e-5) << j;
    }
    EXPECT_NEAR(f[1].y, 1, 0.03f) << "no kink where the bend starts";
    EXPECT_NEAR(f[450].y, 0.32f + 16.32f / 450, 1e-3) << "a third of the length far south";
    EXPECT_LT(f[450].x, -20) << "the committed curve swings seaward";
    // Strictly falling z means a bent z belongs to one station only, which DryEdge needs, as it is
    // given the rendered position.
    for (int j = 1; j < MillakBend::FrameCount; ++j) EXPECT_LT(f[j].z, f[j - 1].z) << j;
}

TEST_F(MillakBendTest, MapFixedPoints) {
    const auto& f = MillakBend::Frames();
    Vector3 north(3, 2, -12);
    EXPECT_EQ(MillakBend::Map(north), north) << "nothing at the start moves";
    EXPECT_EQ(MillakBend::Map({3, 2, 40}), Vector3(3, 2, 40));

    // Frames are a metre apart, so -12.5 falls midway between the first two. With x = 8.35, the
    // axis of the scaling, only the offset is added.
    Vector3 half = MillakBend::Map({8.35f, 1, -12.5f});
    Vector3 mid = (f[0] + f[1]) * 0.5f;
    ExpectNear(half, {mid.x + 8.35f, mid.y, mid.z}, 1e-5, "half-way between frames 0 and 1");

    // Station 1000 lies far beyond the table, whose last index is 450.
    Vector3 far = MillakBend::Map({8.35f, 0, -1012});
    EXPECT_NEAR(far.z, f[450].z, 0.01f) << "held at the last frame";
    EXPECT_NEAR(far.x, 8.35f + f[450].x, 0.01f);

    // Across the shore the world shrinks about x = 8.35, heights about y = 0.
    Vector3 a = MillakBend::Map({8.35f, 0, -100}), b = MillakBend::Map({18.35f, 4, -100});
    EXPECT_NEAR(a.x, 8.35f + f[88].x, 1e-4);
    EXPECT_NEAR(b.x - a.x, 10 * f[88].y, 1e-4);
    EXPECT_NEAR(b.y, 4 * f[88].y, 1e-5);
    // NaN compares false with either end of a range, so a plain bounds test would miss it, and
    // converting it to an index is undefined.
    Vector3 nan = MillakBend::Map({1, 1, std::nanf("")});
    EXPECT_TRUE(std::isnan(nan.z)) << "passed through, not looked up";
}

TEST_F(MillakBendTest, ApplyTiltsSouthernNormalsOnly) {
    // The second point lies exactly on the start and must not move. The last two share a position
    // but differ in normal, so a level and an upright surface are compared under the same bend.
    std::vector<Vector3> v = {{0, 0, -5}, {0, 0, -12}, {8.35f, 0, -150}, {8.35f, 0, -150}};
    std::vector<Vector3> n = {Vector3::forward, Vector3::forward, Vector3::up, Vector3::right};
    MillakBend::Apply(v, n);
    EXPECT_EQ(v[0], Vector3(0, 0, -5));
    EXPECT_EQ(v[1], Vector3(0, 0, -12));
    EXPECT_EQ(n[0], Vector3::forward);
    EXPECT_EQ(n[1], Vector3::forward);
    EXPECT_EQ(v[2], MillakBend::Map({8.35f, 0, -150}));
    EXPECT_NEAR(n[2].magnitude(), 1, 1e-5);
    EXPECT_NEAR(n[2].y, 1, 1e-5) << "a level floor stays level: the bend neither tilts nor lifts it";
    EXPECT_NEAR(n[3].magnitude(), 1, 1e-5);
    EXPECT_GT(std::fabs(n[3].z), 0.01f) << "a wall along the shore turns with the bend";
}

TEST_F(MillakBendTest, RigidParcelKeepsBuildingsSquare) {
    MillakBend::BeginParcel({20, 0, 0});
    EXPECT_FALSE(MillakBend::ParcelOpen()) << "no parcel north of the start";
    EXPECT_EQ(MillakBend::Architecture({20, 0, -200}), MillakBend::Map({20, 0, -200}));

    // An open parcel moves everything by the bend at its anchor, so a building keeps its right
    // angles. The four corners lie 5 m either side of the anchor's station.
    MillakBend::BeginParcel({20, 0, -200});
    ASSERT_TRUE(MillakBend::ParcelOpen());
    Vector3 a = MillakBend::Architecture({20, 0, -195}), b = MillakBend::Architecture({20, 0, -205});
    Vector3 c = MillakBend::Architecture({30, 0, -195}), d = MillakBend::Architecture({30, 0, -205});
    EXPECT_NEAR((c - a).x, (d - b).x, 1e-4) << "walls stay parallel";
    EXPECT_NEAR((a - b).z, (c - d).z, 1e-4);
    // Point by point, each wall takes the scale of its own station: 10 m of width becomes about
    // 4.09 m at -195 but 4.05 m at -205.
    Vector3 pa = MillakBend::Map({20, 0, -195}), pb = MillakBend::Map({20, 0, -205});
    Vector3 pc = MillakBend::Map({30, 0, -195}), pd = MillakBend::Map({30, 0, -205});
    EXPECT_GT(std::fabs((pc - pa).x - (pd - pb).x), 1e-3) << "the pointwise bend would have sheared them";
    EXPECT_EQ(MillakBend::Architecture({20, 0, -200}), MillakBend::Map({20, 0, -200})) << "the anchor lands bent";
    // Until the parcel is closed, later buildings would follow this anchor. Afterwards
    // Architecture agrees with Map again.
    MillakBend::EndParcel();
    EXPECT_EQ(MillakBend::Architecture({30, 0, -205}), pd);
}

TEST_F(MillakBendTest, BankDryEdgeAndSubmergedBase) {
    EXPECT_FLOAT_EQ(MillakBend::Bank(-100), CoastLines::ShoreEdgeOffset(-100) - 6);
    EXPECT_FLOAT_EQ(MillakBend::Bank(-246), -51);
    EXPECT_FLOAT_EQ(MillakBend::Bank(-300), -51);

    // North of the start and beyond the last frame there is no bent bank to consult, so the
    // original edge is returned unchanged.
    EXPECT_EQ(MillakBend::DryEdge(-5, -7.5f), -7.5f);
    EXPECT_EQ(MillakBend::DryEdge(MillakBend::Frames()[450].z - 1, -7.5f), -7.5f);
    // Where the bank is the walk's own edge, the dry edge is that edge bent.
    float station = -100;
    // Map's z depends on the station alone, so x = 0 serves to find where the station is rendered.
    // An original edge of -1000 is far out to sea and lets the bank's edge win; 50 is further
    // inland and wins itself.
    float rendered = MillakBend::Map({0, 0, station}).z;
    float expected = MillakBend::Map({MillakBend::Bank(station), 0, station}).x + 0.025f;
    EXPECT_NEAR(MillakBend::DryEdge(rendered, -1000), expected, 1e-3);
    EXPECT_EQ(MillakBend::DryEdge(rendered, 50), 50) << "never seaward of the original edge";

    // Map scales heights, so the base must be set deeper to land at -1.36: at -150 the scale is
    // about 0.438 and the base about -3.11.
    for (float s : {-20.0f, -150.0f, -400.0f})
        EXPECT_NEAR(MillakBend::Map({0, MillakBend::SubmergedBase(s), s}).y, -1.36f, 1e-5) << s;
}

// A curve with an odd count or under two pairs would be read past its end.
TEST_F(MillakBendTest, BadAlignmentFilesAreRefusedWithAFixedMessage) {
    struct Case {
        const char* text;
        const char* why;
    };
    const Case cases[] = {
        {R"({"curve": [-12, 0, -40]})", "even count of at least four"},
        {R"({"curve": [-12, 0]})", "even count of at least four"},
        {R"({"curve": []})", "even count of at least four"},
        {R"({"curve": [-12, 0, -40, "x"]})", "not a finite number"},
        {R"({"buildings": []})", "no \"curve\""},
        {"[", "not a JSON object"},
    };
    for (const Case& c : cases) {
        std::string why;
        EXPECT_FALSE(MillakBend::ParseCurve(c.text, why)) << c.text;
        EXPECT_NE(why.find(c.why), std::string::npos) << c.text << " gave: " << why;
    }
    std::string why;
    auto good = MillakBend::ParseCurve(R"({"curve": [-12, 0, -40, -3], "roads": [1]})", why);
    ASSERT_TRUE(good);
    EXPECT_EQ(good->size(), 4u);
    // Stations past the last pair take its offset.
    EXPECT_NEAR(MillakBend::ComputeFrames(*good)[400].x, 0.59f * -3, 1e-5);

    // The process id keeps test processes running side by side out of each other's files.
    auto dir = std::filesystem::temp_directory_path() / ("vestrel-millak-" + std::to_string(::getpid()));
    FileUtil::WriteAtomically(dir / "Coast" / "MillakApproach.json", R"({"curve": [-12, 0, -40]})");
    // First a file that exists but has an odd count, then a root without the file; both must end
    // in the same state.
    for (bool present : {true, false}) {
        Resources::SetRoots({present ? dir : dir / "nowhere"});
        // Without this, an alignment loaded or refused earlier would still answer for the new
        // roots.
        MillakBend::Reset();
        std::string logged;
        int hook = Log::AddListener([&](LogLevel level, const std::string& m) {
            if (level == LogLevel::Error) logged += m;
        });
        EXPECT_FALSE(MillakBend::EnsureAlignment());
        EXPECT_FALSE(MillakBend::EnsureAlignment()) << "reported once";
        // The listener holds a reference to logged, so it has to go before that string leaves
        // scope.
        Log::RemoveListener(hook);
        EXPECT_NE(logged.find("\"Coast/MillakApproach\""), std::string::npos) << logged;
        // The name is 20 characters long, so searching from 25 past its first place skips that
        // mention; finding no other shows that the second call logged nothing more.
        EXPECT_EQ(logged.find("Coast/MillakApproach", logged.find("Coast/MillakApproach") + 25), std::string::npos);
        EXPECT_EQ(MillakBend::Map({1, 2, -300}), Vector3(1, 2, -300)) << "the south stays straight";
    }
    std::filesystem::remove_all(dir);
}
