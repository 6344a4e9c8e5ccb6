/*
 * Checks the cheer-stick wallet, fan levels, favourite idol and best course results, and how they
 * survive a reload. Each case starts from an in-memory preference store, usually loads a state
 * from it, changes that state and reads the result back. A second load shows that changes were
 * saved without a separate save call. Some cases write the public fields directly to reach totals
 * that sending sticks could not easily produce.
 */
#include <gtest/gtest.h>

#include <limits>

#include "engine/core/PlayerPrefs.h"
#include "rules/CheerFandomState.h"

using namespace vestrel;

namespace {
const char* const Key = "vestrel.fandom.cheer.v1";

class CheerFandomStateTest : public ::testing::Test {
protected:
    // Runs before each test, so a record saved by one case cannot change what the next one loads.
    void SetUp() override { PlayerPrefs::UseMemory(); }
};

StageScoreResult Cleared(int total, StageGrade grade) {
    StageScoreResult r;
    r.TotalScore = total;
    r.Grade = grade;
    r.Cleared = true;
    return r;
}
}  // namespace

TEST_F(CheerFandomStateTest, WelcomeSticksLevelUpTheFirstIdol) {
    CheerFandomState c = CheerFandomState::Load();
    // Loading from an empty store has already written the record with its five welcome sticks. The
    // comparison is on exact text, so field order and names count too.
    EXPECT_EQ(PlayerPrefs::GetString(Key),
              R"({"sticks":5,"totalSent":0,"biasStageId":"","idols":[],"courseScores":[]})");
    bool up = false;
    // Five sticks are just enough for level 2, and sending them empties the wallet.
    ASSERT_TRUE(c.SendSticks("haneul", 5, up));
    EXPECT_TRUE(up);
    EXPECT_EQ(c.FandomLevel("haneul"), 2);
    EXPECT_EQ(c.Sticks(), 0);
    // The flag is still true from the send above, so the check after this call shows that a
    // refused send resets it.
    EXPECT_FALSE(c.SendSticks("haneul", 1, up));
    EXPECT_FALSE(up);

    CheerFandomState back = CheerFandomState::Load();
    EXPECT_EQ(back.SentTo("haneul"), 5);
    EXPECT_EQ(back.TotalSent(), 5);
}

TEST_F(CheerFandomStateTest, SendingMoreThanHeldSendsWhatIsHeld) {
    CheerFandomState c = CheerFandomState::Load();
    c.AddSticks(2);
    bool up = false;
    EXPECT_FALSE(c.SendSticks("", 3, up));
    EXPECT_FALSE(c.SendSticks("a", 0, up));
    // The wallet holds 5 welcome sticks plus 2 added, so a request for 100 sends 7 and still
    // succeeds.
    ASSERT_TRUE(c.SendSticks("a", 100, up));
    EXPECT_EQ(c.SentTo("a"), 7);
    EXPECT_EQ(c.Sticks(), 0);
    // The wallet stops at 999999 instead of taking the full amount.
    c.AddSticks(5000000);
    EXPECT_EQ(c.Sticks(), 999999);
}

TEST_F(CheerFandomStateTest, LevelThresholdsFractionsAndTitles) {
    // The fraction is the progress inside the current level. With 29 sent, level 3 runs from 15 to
    // 30, so it is (29 - 15) / 15 = 14/15. With 279 sent, level 9 runs from 210 to 280, giving
    // 69/70. Level 10 has no next step and reads as 1.
    struct Case {
        int sent, level;
        float fraction;
        const char* title;
    } cases[] = {
        {0, 1, 0.0f, "루키 팬"},          {4, 1, 0.8f, "루키 팬"},
        {5, 2, 0.0f, "스테이지 팬"},      {29, 3, 14.0f / 15.0f, "라이브 서포터"},
        {279, 9, 69.0f / 70.0f, "퀸즈 팬덤"}, {280, 10, 1.0f, "레전드 팬덤"},
        {100000, 10, 1.0f, "레전드 팬덤"},
    };
    for (const auto& c : cases) {
        CheerFandomState s;
        s.idolMap["x"] = c.sent;
        EXPECT_EQ(s.FandomLevel("x"), c.level) << c.sent;
        EXPECT_FLOAT_EQ(s.FandomLevelFraction("x"), c.fraction) << c.sent;
        EXPECT_EQ(s.FandomRankTitle("x"), c.title) << c.sent;
    }
    // The argument is the current level and the text names the next one. Level 0 is treated like
    // level 1, and levels past 10 give the completed text.
    EXPECT_EQ(CheerFandomState::FandomNextPerkHint(0), "다음 Lv.2: 홈 터치 반응 강화 · +50 스타 젬");
    EXPECT_EQ(CheerFandomState::FandomNextPerkHint(5), "다음 Lv.6: 홈 실내 라운지 무료 해금 · +50 스타 젬");
    EXPECT_EQ(CheerFandomState::FandomNextPerkHint(9), "다음 Lv.10: 레전드 팬덤 배지 · +50 스타 젬");
    EXPECT_EQ(CheerFandomState::FandomNextPerkHint(12), "★ Lv.10 레전드 팬덤 달성!");
}

TEST_F(CheerFandomStateTest, CheerTotalsSaturateInsteadOfWrapping) {
    CheerFandomState c = CheerFandomState::Load();
    // Two below the limit, so adding 1000 would overflow an int; the idol's total must stop at the
    // limit. The overall total has its own lower cap of 9999999.
    c.idolMap["x"] = std::numeric_limits<int>::max() - 2;
    c.totalSent = 9999990;
    bool up = false;
    ASSERT_TRUE(c.SendGiftCheer("x", 1000, up));
    EXPECT_EQ(c.SentTo("x"), std::numeric_limits<int>::max());
    EXPECT_EQ(c.TotalSent(), 9999999);
    // The idol was already at the top level, so a larger total raises nothing.
    EXPECT_FALSE(up);
    EXPECT_FALSE(c.SendGiftCheer("x", 0, up));
    ASSERT_TRUE(c.SendGiftCheer("y", 3, up));
    EXPECT_EQ(c.Sticks(), 5);  // a gift spends no sticks
}

TEST_F(CheerFandomStateTest, BiasIdolTogglesAndGivesItsAccent) {
    CheerFandomState c = CheerFandomState::Load();
    const std::vector<std::string> roster = {"a", "b", "c", "b"};
    const std::vector<Color> accents = {Color(1, 0, 0), Color(0, 1, 0)};
    Color color;
    EXPECT_FALSE(c.TryGetBiasStageColor(roster, accents, color));
    c.ToggleBiasStageTheme("c");
    ASSERT_TRUE(c.TryGetBiasStageColor(roster, accents, color));
    EXPECT_EQ(color, Color(1, 0, 0));  // index 2 wraps to the first accent
    c.ToggleBiasStageTheme("c");
    EXPECT_EQ(c.BiasStageId(), "");
    // An id that no roster holds is still stored and saved. The colour lookup then fails and
    // overwrites the colour left from the earlier success with transparent black.
    c.ToggleBiasStageTheme("gone");
    EXPECT_EQ(CheerFandomState::Load().BiasStageId(), "gone");
    EXPECT_FALSE(c.TryGetBiasStageColor(roster, accents, color));
    EXPECT_EQ(color, Color(0, 0, 0, 0));
    c.ToggleBiasStageTheme("b");
    // An empty id clears the current choice, here "b".
    c.ToggleBiasStageTheme("");
    EXPECT_EQ(c.BiasStageId(), "");
}

TEST_F(CheerFandomStateTest, BestScoreAndGradeAreKeptApart) {
    CheerFandomState c = CheerFandomState::Load();
    EXPECT_TRUE(c.RecordCoursePerformance("07-16", Cleared(7900, StageGrade::S)));
    // The higher score replaces 7900, while the lower grade leaves the earlier S in place.
    EXPECT_TRUE(c.RecordCoursePerformance("07-16", Cleared(8100, StageGrade::A)));
    EXPECT_EQ(c.BestScore("07-16"), 8100);
    EXPECT_EQ(c.BestGrade("07-16"), static_cast<int>(StageGrade::S));
    // The result speaks for the score alone: 8000 does not beat 8100, so it is false although the
    // grade rises.
    EXPECT_FALSE(c.RecordCoursePerformance("07-16", Cleared(8000, StageGrade::SPlus)));
    EXPECT_EQ(c.BestGrade("07-16"), static_cast<int>(StageGrade::SPlus));

    StageScoreResult failed = Cleared(9900, StageGrade::SPlus);
    failed.Cleared = false;
    EXPECT_FALSE(c.RecordCoursePerformance("jn-01", failed));
    EXPECT_FALSE(c.RecordCoursePerformance("", Cleared(10, StageGrade::B)));
    EXPECT_EQ(c.BestScore("jn-01"), 0);

    c.RecordCoursePerformance("jn-01", Cleared(6000, StageGrade::B));
    c.RecordCoursePerformance("jn-02", Cleared(8500, StageGrade::S));
    CheerFandomState back = CheerFandomState::Load();
    // Counts 07-16 with S plus and jn-02 with S; jn-01 has a B and is left out.
    EXPECT_EQ(back.SOrHigherCourseCount(), 2);
    EXPECT_EQ(back.BestScore("07-16"), 8100);
}

TEST_F(CheerFandomStateTest, LoadKeepsTheReadableAndSetsAsideTheRest) {
    // Mixes usable and unusable fields. The negative stick count becomes 0, the numeric bias id
    // becomes empty, the entries with nothing sent or no id are dropped, the two "a" entries merge
    // into one with 9, and grade 9 is cut to 4.
    PlayerPrefs::SetString(Key, R"({"sticks":-3,"totalSent":12,"biasStageId":4,)"
                                R"("idols":[{"id":"a","sent":7},{"id":"b","sent":0},{"id":"","sent":5},)"
                                R"({"id":"a","sent":9}],"courseScores":[{"id":"x","bestScore":100,"bestGrade":9}]})");
    CheerFandomState c = CheerFandomState::Load();
    EXPECT_EQ(c.Sticks(), 0);
    EXPECT_EQ(c.TotalSent(), 12);
    EXPECT_EQ(c.BiasStageId(), "");
    EXPECT_EQ(c.SentTo("a"), 9);
    EXPECT_EQ(c.idolMap.size(), 1u);
    EXPECT_EQ(c.BestGrade("x"), 4);
    EXPECT_NE(PlayerPrefs::GetString(std::string(Key) + ".unreadable").find("\"biasStageId\":4"), std::string::npos);

    PlayerPrefs::SetString(Key, "]]");
    // Text that does not parse gives a new record with welcome sticks, unlike the partly readable
    // one above, which kept its own count.
    EXPECT_EQ(CheerFandomState::Load().Sticks(), 5);
    EXPECT_EQ(PlayerPrefs::GetString(std::string(Key) + ".unreadable"), "]]");
    EXPECT_NE(PlayerPrefs::GetString(Key), "]]");  // the fresh record was written at once
}
