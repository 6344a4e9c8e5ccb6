/*
 * Checks how the game picks its display language and the texts that follow from it. A stored
 * choice goes first, then the system language, which a test replaces with a fixed name. Both the
 * language state and the preference store are static, so the fixture resets them around each test.
 * One test swaps the memory store for a real file, to prove that a choice reaches the disk.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/PlayerPrefs.h"
#include "rules/GameLocale.h"

using namespace vestrel;

namespace {
class GameLocaleTest : public ::testing::Test {
protected:
    void SetUp() override {
        PlayerPrefs::UseMemory();
        GameLocale::Reset();
        GameLocale::SetSystemLanguageSource(nullptr);
    }
    void TearDown() override {
        GameLocale::SetSystemLanguageSource(nullptr);
        GameLocale::Reset();
        // Drops the file store that one test opens, so that later tests do not write into its
        // folder.
        PlayerPrefs::UseMemory();
    }
    static void SystemLanguage(const std::string& name) {
        // The lambda holds its own copy of the name, because the source is called after the
        // argument is gone.
        GameLocale::SetSystemLanguageSource([name] { return name; });
    }
};
}  // namespace

TEST_F(GameLocaleTest, FirstStartFollowsTheSystemLanguageWithoutStoringIt) {
    SystemLanguage("Japanese");
    EXPECT_EQ(GameLocale::Current(), AppLanguage::Ja);
    EXPECT_EQ(GameLocale::T("안녕", "Hello", "こんにちは", "你好"), "こんにちは");
    EXPECT_TRUE(PlayerPrefs::Store().Values().empty());
}

TEST_F(GameLocaleTest, SystemLanguageNamesAndLocaleCodes) {
    struct Case {
        const char* name;
        AppLanguage expected;
    } cases[] = {
        {"Korean", AppLanguage::Ko},       {"ko_KR.UTF-8", AppLanguage::Ko},
        {"Japanese", AppLanguage::Ja},     {"ja-JP", AppLanguage::Ja},
        {"Chinese", AppLanguage::Zh},      {"ChineseSimplified", AppLanguage::Zh},
        {"ChineseTraditional", AppLanguage::Zh}, {"zh-Hant", AppLanguage::Zh},
        {"zh_TW@stroke", AppLanguage::Zh}, {"English", AppLanguage::En},
        {"German", AppLanguage::En},       {"kok_IN", AppLanguage::En},
        {"", AppLanguage::En},             {"C", AppLanguage::En},
    };
    // Names and locale codes share one table. "kok_IN" must give English: it starts with "ko", so
    // a bare prefix test would take it for Korean.
    for (const auto& c : cases) EXPECT_EQ(GameLocale::FromSystemLanguage(c.name), c.expected) << c.name;
}

TEST_F(GameLocaleTest, StoredChoiceWinsUnlessOutOfRangeOrUnusable) {
    SystemLanguage("Chinese");
    PlayerPrefs::SetInt(GameLocale::PrefKey, 1);
    EXPECT_EQ(GameLocale::Current(), AppLanguage::En);

    // Without the reset, the language settled by the call above could hide the newly stored value.
    GameLocale::Reset();
    PlayerPrefs::SetInt(GameLocale::PrefKey, 4);
    EXPECT_EQ(GameLocale::Current(), AppLanguage::Zh);

    GameLocale::Reset();
    PlayerPrefs::SetString(GameLocale::PrefKey, "ja");
    EXPECT_EQ(GameLocale::Current(), AppLanguage::Zh);
    EXPECT_EQ(PlayerPrefs::GetString(GameLocale::PrefKey + ".unreadable"), "ja");
}

TEST_F(GameLocaleTest, SetAndCycleStoreAndFlushTheChoice) {
    auto dir = std::filesystem::temp_directory_path() / "vestrel-locale-test";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    PlayerPrefs::OpenFile(dir / "prefs.json");

    // With false the choice holds for this run but leaves no key behind; the cycling calls below
    // pass true and store theirs.
    GameLocale::Set(AppLanguage::Zh, false);
    EXPECT_FALSE(PlayerPrefs::HasKey(GameLocale::PrefKey));
    EXPECT_EQ(GameLocale::CycleNext(true), AppLanguage::Ko);
    // A second store reads the file itself, so the check passes only if the value was flushed.
    // Cycling on from Chinese wraps round to Korean, stored as 0.
    PrefsStore reread(dir / "prefs.json");
    EXPECT_EQ(reread.GetInt(GameLocale::PrefKey, -1), 0);

    EXPECT_EQ(GameLocale::CycleNext(true), AppLanguage::En);
    EXPECT_EQ(PrefsStore(dir / "prefs.json").GetInt(GameLocale::PrefKey, -1), 1);
    std::filesystem::remove_all(dir);
}

TEST_F(GameLocaleTest, TextsBadgesAndTierLabels) {
    GameLocale::Set(AppLanguage::En, false);
    EXPECT_EQ(GameLocale::T("가", ""), "");  // no fallback to another language
    EXPECT_EQ(GameLocale::GraphicsTierLabel(GraphicsTier::Medium), "Med");
    EXPECT_EQ(GameLocale::GraphicsTierLabel(static_cast<GraphicsTier>(9)), "Ultra");
    GameLocale::Set(AppLanguage::Zh, false);
    EXPECT_EQ(GameLocale::GraphicsTierLabel(GraphicsTier::Ultra), "极高");
    EXPECT_EQ(GameLocale::T("가", "a"), "");
    // A language value outside the enum falls back to Korean, for plain texts and tier labels
    // alike.
    GameLocale::Set(static_cast<AppLanguage>(6), false);
    EXPECT_EQ(GameLocale::T("가", "a", "b", "c"), "가");
    EXPECT_EQ(GameLocale::GraphicsTierLabel(GraphicsTier::Low), "낮음");

    EXPECT_EQ(GameLocale::ShortBadge(AppLanguage::En), "EN");
    EXPECT_EQ(GameLocale::ShortBadge(AppLanguage::Ja), "日本語");
    EXPECT_EQ(GameLocale::ShortBadge(AppLanguage::Zh), "中文");
    EXPECT_EQ(GameLocale::ShortBadge(static_cast<AppLanguage>(-1)), "한국어");
}
