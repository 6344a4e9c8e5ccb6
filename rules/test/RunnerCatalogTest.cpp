/*
 * Checks the runner roster, with four built-in runners at indices 0 to 3 and downloaded ones
 * behind them, and the parsers that turn text into a grade, access or role. Profiles go in through
 * RegisterOrUpdateOta and are read back by index or id. The roster is static and outlives a test,
 * so the fixture clears the downloaded entries on both sides of each one. The parser tests work on
 * text alone and need no fixture.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/ArgumentError.h"
#include "engine/core/Log.h"
#include "rules/RunnerCatalog.h"

using namespace vestrel;

namespace {

RunnerProfile Ota(const std::string& id, int revision = 1, RunnerRole role = RunnerRole::Striker) {
    return RunnerProfile(id, "Ota " + id, RunnerGrade::SSR, RunnerAccess::Featured, "", "card", "", true, true, "",
                         "/cache/" + id + "/head", "", revision, "", role);
}

class RunnerCatalogTest : public ::testing::Test {
protected:
    // Clearing before as well as after also removes entries left by a test that does not use this
    // fixture.
    void SetUp() override { RunnerCatalog::ClearOta(); }
    void TearDown() override { RunnerCatalog::ClearOta(); }
};

}  // namespace

TEST_F(RunnerCatalogTest, BuiltInsAndIndexQueries) {
    ASSERT_EQ(RunnerCatalog::Count(), 4);
    EXPECT_EQ(RunnerCatalog::OtaCount(), 0);
    const auto& j = RunnerCatalog::All()[2];
    EXPECT_EQ(j.Id(), "cast-j");
    EXPECT_EQ(j.CastingDesign(), "J");
    EXPECT_EQ(j.Role(), RunnerRole::Healer);
    EXPECT_EQ(j.CardTitle(), "J  \u00b7  Honey Sunset [R]");
    EXPECT_EQ(RunnerCatalog::All()[3].BodyBase(), "Harin");
    EXPECT_EQ(RunnerCatalog::All()[3].Grade(), RunnerGrade::SR);

    EXPECT_EQ(RunnerCatalog::DisplayName(0), "Claire");
    EXPECT_EQ(RunnerCatalog::BadgedName(1), "Harin [R]");
    EXPECT_EQ(RunnerCatalog::BadgedName(3), "Noir [SR]");
    // An index outside the roster is no error: names read "?", the grade tag is "R" and the role
    // is striker.
    EXPECT_EQ(RunnerCatalog::BadgedName(-1), "?");
    EXPECT_EQ(RunnerCatalog::DisplayName(4), "?");
    EXPECT_EQ(RunnerCatalog::GradeTag(99), "R");
    EXPECT_EQ(RunnerCatalog::RoleOf(-3), RunnerRole::Striker);
    EXPECT_EQ(RunnerCatalog::RoleOf(1), RunnerRole::Defender);

    EXPECT_EQ(RunnerCatalog::FindIndex("mina"), 0);
    // Ids are compared with their case, unlike the texts given to the parsers below.
    EXPECT_EQ(RunnerCatalog::FindIndex("Mina"), -1);
    EXPECT_EQ(RunnerCatalog::FindIndex(""), -1);
    EXPECT_FALSE(RunnerCatalog::Find("nobody"));
    EXPECT_EQ(RunnerCatalog::Find("noir")->DisplayName(), "Noir");
}

TEST_F(RunnerCatalogTest, ProfileDefaultsTheBodyBase) {
    EXPECT_EQ(Ota("x").BodyBase(), "Mina");
    EXPECT_EQ(Ota("x").GradeTag(), "SSR");
}

TEST_F(RunnerCatalogTest, RegistrationAddsUpdatesAndKeepsBuiltIns) {
    // An id that belongs to a built-in runner gives back that runner's index, but its entry is not
    // replaced.
    EXPECT_EQ(RunnerCatalog::RegisterOrUpdateOta(Ota("harin")), 1);
    EXPECT_FALSE(RunnerCatalog::All()[1].IsOta());

    EXPECT_EQ(RunnerCatalog::RegisterOrUpdateOta(Ota("snow-a")), 4);
    EXPECT_EQ(RunnerCatalog::RegisterOrUpdateOta(Ota("rose_b")), 5);
    // A known id is updated in place: index 4 stays valid and the count does not grow.
    EXPECT_EQ(RunnerCatalog::RegisterOrUpdateOta(Ota("snow-a", 7)), 4);
    EXPECT_EQ(RunnerCatalog::All()[4].Revision(), 7);
    EXPECT_EQ(RunnerCatalog::OtaCount(), 2);

    // Six entries exist by now, so nine more take indices 6 to 14 and bring the roster to 15.
    for (int i = 0; RunnerCatalog::Count() < RunnerCatalog::MaxRoster; ++i)
        ASSERT_GT(RunnerCatalog::RegisterOrUpdateOta(Ota("fill" + std::to_string(i))), 5);
    EXPECT_EQ(RunnerCatalog::RegisterOrUpdateOta(Ota("one-more")), -1);
    EXPECT_EQ(RunnerCatalog::Count(), 15);
    // A full roster turns away new ids only; an update needs no room, and a built-in id still
    // resolves to its index.
    EXPECT_EQ(RunnerCatalog::RegisterOrUpdateOta(Ota("rose_b", 3)), 5);
    EXPECT_EQ(RunnerCatalog::RegisterOrUpdateOta(Ota("mina")), 0);

    RunnerCatalog::ClearOta();
    EXPECT_EQ(RunnerCatalog::Count(), 4);
    EXPECT_EQ(RunnerCatalog::FindIndex("snow-a"), -1);
}

TEST_F(RunnerCatalogTest, RegistrationRefusesIdsUnfitForSavedData) {
    try {
        RunnerCatalog::RegisterOrUpdateOta(Ota(""));
        FAIL() << "an empty id must be refused";
    } catch (const ArgumentError& e) {
        EXPECT_EQ(e.ParamName(), "profile");
        EXPECT_NE(std::string(e.what()).find("Invalid OTA runner profile"), std::string::npos);
    }
    int warnings = 0;
    // The listener writes to the local `warnings`, so it has to be removed before the test
    // returns.
    int listener = Log::AddListener([&](LogLevel level, const std::string&) { warnings += level == LogLevel::Warning; });
    // Unlike the empty id, which throws, these give -1 and one warning each. The first is one
    // character over the limit of 64; the others hold a dot, slash, space, separator, quote,
    // backslash, line break or non-ASCII bytes.
    const std::string refused[] = {std::string(65, 'a'), "a.b", "a/b", "..", "a b", "a:b", "a,b", "a|b",
                                   "a\\b",             "a\"b", "\xed\x9c\x98", "a\nb"};
    for (const auto& id : refused) EXPECT_EQ(RunnerCatalog::RegisterOrUpdateOta(Ota(id)), -1) << id;
    Log::RemoveListener(listener);
    EXPECT_EQ(warnings, static_cast<int>(std::size(refused)));
    EXPECT_EQ(RunnerCatalog::Count(), 4);
    EXPECT_EQ(RunnerCatalog::RegisterOrUpdateOta(Ota(std::string(64, 'Z'))), 4);
}

TEST(RunnerCatalogParse, GradesAccessAndRoles) {
    struct GradeCase { const char* raw; RunnerGrade grade; };
    // Only the first entry names its type, and the loop takes the element type from it. Case is
    // ignored, unknown text becomes R, and a leading space is not trimmed away.
    for (auto c : {GradeCase{"SSR", RunnerGrade::SSR}, {"ssr", RunnerGrade::SSR}, {"sSr", RunnerGrade::SSR},
                   {"SR", RunnerGrade::SR}, {"sr", RunnerGrade::SR}, {"R", RunnerGrade::R}, {"", RunnerGrade::R},
                   {"UR", RunnerGrade::R}, {" SSR", RunnerGrade::R}})
        EXPECT_EQ(RunnerCatalog::ParseGrade(c.raw), c.grade) << c.raw;

    struct AccessCase { const char* raw; RunnerAccess access; };
    for (auto c : {AccessCase{"featured", RunnerAccess::Featured}, {"UNLOCKABLE", RunnerAccess::Unlockable},
                   {"Free", RunnerAccess::FreeStarter}, {"", RunnerAccess::FreeStarter}})
        EXPECT_EQ(RunnerCatalog::ParseAccess(c.raw), c.access) << c.raw;

    struct RoleCase { const char* raw; const char* id; RunnerRole role; };
    // A known role text wins over the id: "hEaLeR" with the id "rose" is a healer. Without a text
    // the id decides: "primrose" counts because it contains "rose", while "harin" has to match
    // whole, so "harin2" is a striker.
    for (auto c : {RoleCase{"", "SnowWhite", RunnerRole::Healer}, {"", "lady-SERAPHINA", RunnerRole::Healer},
                   {"", "cast-j", RunnerRole::Healer}, {"", "Cast-J", RunnerRole::Healer},
                   {"", "primrose", RunnerRole::Defender}, {"", "harin", RunnerRole::Defender},
                   {"", "harin2", RunnerRole::Striker}, {"", "", RunnerRole::Striker},
                   {"hEaLeR", "rose", RunnerRole::Healer}, {"DEFENDER", "snow", RunnerRole::Defender},
                   {"striker", "snow", RunnerRole::Striker}, {"mage", "rosy", RunnerRole::Striker}})
        EXPECT_EQ(RunnerCatalog::ParseRole(c.raw, c.id), c.role) << c.raw << "/" << c.id;
}
