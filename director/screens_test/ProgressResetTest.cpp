/*
 * Checks what a full progress reset deletes, what it keeps, and what it puts back in the running
 * game. The tests fill the preference store and the director's live state with values a fresh
 * start would not have, call ResetAllGameProgress and compare both sides, since clearing only one
 * would let old progress return. Others drive the confirmation dialog through input frames or
 * point the store at a path that cannot be written. The preference store is global, so a test that
 * swaps it must swap it back.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "audio_fx/StreetAudio.h"
#include "avatars/ContentOta.h"
#include "engine/core/PlayerPrefs.h"
#include "rules/CastingPullResult.h"
#include "rules/GameLocale.h"
#include "rules/GraphicsQuality.h"
#include "screens/HomeLayout.h"
#include "screens/ProgressReset.h"
#include "director/screens_test/HomeDirector.h"
#include "world/CoastalStreet.h"

using namespace vestrel;

namespace {

// The check looks only at the shape: a fixed prefix, an id that is not empty, then .v1. So zz-99
// passes without being a known course, two dots in a row fail, and "coastal" fails because the
// prefix includes the dot after "coast".
TEST(ProgressResetKeys, CourseRecordKeysAreTheCoastKeysOfRecordShape) {
    struct Case {
        const char* key;
        bool record;
    } cases[] = {{"vestrel.coast.02-03.v1", true},  {"vestrel.coast.zz-99.v1", true}, {"vestrel.coast..v1", false},
                 {"vestrel.coast.02-03.v2", false}, {"vestrel.locale.v1", false},     {"vestrel.coastal.x.v1", false}};
    for (const Case& c : cases) EXPECT_EQ(IsCourseRecordKey(c.key), c.record) << c.key;
}

class ProgressReset : public test::HomeDirector {
protected:
    // Every setting the reset must keep, each with a value no first launch writes.
    std::vector<std::pair<std::string, PrefsStore::Value>> Settings() const {
        return {{GameLocale::PrefKey, 2},
                {GraphicsQuality::PrefKey, 0},
                {GraphicsQuality::SimpleBurstPrefKey, 1},
                {FixedCourseDemo::AutoNextKey, 1},
                {FixedCourseDemo::AutoBurstKey, 0},
                {StreetAudio::BgmPrefKey, 0},
                {StreetAudio::BgmVolPrefKey, 0.25f},
                {StreetAudio::SfxVolPrefKey, 0.5f},
                {StreetAudio::VoicePrefKey, 0},
                {StreetAudio::LyricsPrefKey, 0},
                {StreetAudio::HomeTrackPrefKey, std::string("gwangalli_golden_wave")},
                {StreetAudio::RunMusicModePrefKey, 2},
                {ContentOta::UrlPrefKey, std::string("https://feed.example/m.json")}};
    }
    // get_if gives null when the variant holds another type, so int and float are tried in turn
    // and the rest must be a string. A new type in PrefsStore::Value needs its own branch here, or
    // std::get throws.
    static void Put(const std::string& key, const PrefsStore::Value& value) {
        if (auto* i = std::get_if<int>(&value)) PlayerPrefs::SetInt(key, *i);
        else if (auto* f = std::get_if<float>(&value)) PlayerPrefs::SetFloat(key, *f);
        else PlayerPrefs::SetString(key, std::get<std::string>(value));
    }
    void StoreEverything() {
        for (std::string_view key : ProgressResetKeys) PlayerPrefs::SetInt(std::string(key), 5);
        for (const GwangalliCourse& course : d->courses)
            PlayerPrefs::SetString(CoastRunRecord::StorageKeyFor(course.Id()), "{}");
        PlayerPrefs::SetString("vestrel.coast.zz-99.v1", "{}");  // a course whose file is gone
        for (const auto& [key, value] : Settings()) Put(key, value);
        // The setters bring the director's live options in line with the stored 1 and 0, so the
        // test can check both after the reset.
        d->SetAutoNextCourse(true, true);
        d->SetAutoBurst(false, true);
    }
};

TEST_F(ProgressReset, DeletesExactlyTheProgressAndKeepsEverySetting) {
    StoreEverything();
    // Each value differs from what the reset must leave, so an untouched field fails the checks
    // below.
    d->squad = SquadLineup::Default(3);
    d->albumMask = 0b1011;
    d->clearStreak = 4;
    d->homeSpotBook.state.homeSpots["claire"] = HomeSpot{"02-11", 40};
    d->ResetAllGameProgress(false);

    // The four records exist again as a first launch writes them; nothing else of the progress does.
    std::set<std::string, std::less<>> recreated{"vestrel.economy.idle.v1", "vestrel.fandom.cheer.v1",
                                                 "vestrel.items.jewelry.v3", "vestrel.casting.gems.v1"};
    // Compared both ways: a surviving key fails, and so does one of the four that was not written
    // again.
    for (std::string_view key : ProgressResetKeys)
        EXPECT_EQ(PlayerPrefs::HasKey(std::string(key)), recreated.count(key) == 1) << key;
    // Walks the whole store and not the course list, or the record for zz-99 would escape notice.
    for (const auto& [key, value] : PlayerPrefs::Store().Values()) EXPECT_FALSE(IsCourseRecordKey(key)) << key;
    for (const auto& [key, value] : Settings()) {
        ASSERT_TRUE(PlayerPrefs::HasKey(key)) << key;
        EXPECT_EQ(PlayerPrefs::Store().Values().at(key), value) << key;
    }
    EXPECT_TRUE(d->AutoNextCourse());
    EXPECT_FALSE(d->AutoBurst());

    EXPECT_EQ(d->squad, SquadLineup::Default(1));
    EXPECT_EQ(d->albumMask, 0);
    EXPECT_EQ(d->clearStreak, 0);
    ASSERT_TRUE(d->selectedCourse);
    EXPECT_TRUE(d->selectedCourse->IsScenic());
    EXPECT_TRUE(d->homeSpotBook.state.homeSpots.empty());
    EXPECT_TRUE(d->idolCasting->IsUnlocked(0));
    EXPECT_EQ(d->HomeChannelRoster(), std::vector<int>{0});
    EXPECT_TRUE(d->IsHome);
    EXPECT_FALSE(d->overlays.audioSettingsOpen || d->overlays.resetConfirmOpen);
    // No frame runs between the reset and this line, so the toast still has its full time.
    EXPECT_FLOAT_EQ(d->progressReset.state.resetToastRemaining, 2.8f);
    EXPECT_TRUE(d->progressReset.state.resetSaved);
    // Batch mode: no story.
    EXPECT_FALSE(d->story.state.ep0StoryOpen);
}

TEST_F(ProgressReset, PutsTheStageLightsBackAndKeepsDownloadedRunners) {
    ASSERT_TRUE(d->street);
    d->street->SetStageLightingLevel(3);
    d->street->SetStageBiasColor(true, Color(1, 0, 0, 1));
    int downloaded = RunnerCatalog::RegisterOrUpdateOta(RunnerProfile(
        "aurora", "Aurora", RunnerGrade::SR, RunnerAccess::Featured, "", "", "", true, true, "", "", "", 2, "",
        RunnerRole::Striker));
    // Index 4 is the first place after runners 0 to 3; the reset must leave the downloaded runner
    // there.
    ASSERT_EQ(downloaded, 4);
    d->ResetAllGameProgress(false);
    EXPECT_EQ(d->street->stageLightingLevel, d->stageItems->StageLightingLevel());
    // The line above only proves that street and items agree; this one pins the level they agree
    // on, 1 instead of the 3 set earlier.
    EXPECT_EQ(d->street->stageLightingLevel, 1);
    EXPECT_FALSE(d->street->stageBiasOverrideActive);
    EXPECT_EQ(RunnerCatalog::FindIndex("aurora"), 4);
}

// The casting panel's last draw and the album's card follow progress and the
// roster: a reset forgets the draw, and so does a sync that moved or removed
// runners, while one that only added runners leaves it.
TEST_F(ProgressReset, TheLastDrawAndTheAlbumCardFollowResetsAndSyncs) {
    // Plants a draw for runner 2 and a card choice. It runs again before each sync case, because a
    // case that forgets the draw leaves nothing for the next one to test.
    auto draw = [&] {
        CastingPullResult r;
        r.PerformerIndex = 2;
        r.RunnerId = RunnerCatalog::Roster()[2].Id();
        r.IsNewUnlock = true;
        d->casting.state.lastCastingResults = {r};
        d->album.state.selectedCard = 3;  // a card the fresh records have not unlocked
    };
    draw();
    d->ResetAllGameProgress(false);
    EXPECT_TRUE(d->casting.state.lastCastingResults.empty());
    EXPECT_EQ(d->album.state.selectedCard, AlbumOverlay::FirstCardInMask(d->albumMask));

    struct Case {
        // The counts decide: one update, with nothing added or removed, already forgets the draw.
        int added, updated, removed;
        bool forgotten;
    } cases[] = {{1, 0, 0, false}, {0, 1, 0, true}, {0, 0, 1, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.added << " added, " << c.updated << " updated, " << c.removed
                                        << " removed");
        draw();
        d->OnRosterSynced({true, c.added, c.updated, c.removed, 0, ""});
        EXPECT_EQ(d->casting.state.lastCastingResults.empty(), c.forgotten);
    }
}

TEST_F(ProgressReset, AStoreThatCannotBeWrittenIsNotReportedAsAReset) {
    auto dir = std::filesystem::temp_directory_path() / "vestrel-reset-test";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    // A file where the store's folder should be: every write fails.
    std::ofstream(dir / "blocked") << "x";
    PlayerPrefs::Use(std::make_unique<PrefsStore>(dir / "blocked" / "prefs.json"));
    Log::SetConsoleEnabled(false);
    d->ResetAllGameProgress(false);
    Log::SetConsoleEnabled(true);
    EXPECT_FALSE(d->progressReset.state.resetSaved);
    EXPECT_GT(d->progressReset.state.resetToastRemaining, 0);
    // The memory store replaces the file store before its folder goes, and later tests must not
    // inherit the blocked path.
    PlayerPrefs::UseMemory();
    std::filesystem::remove_all(dir);
}

// The confirmation, pressed through the engine's input.
TEST_F(ProgressReset, OnlyTheConfirmButtonResets) {
    // Rebuilds the dialog's geometry by hand, so a change to its size or margins must be repeated
    // here. For a safe area 390 wide, w is 320 and bw is (320 - 42) / 2 = 139, where 42 is two
    // margins of 16 and the gap of 10. Cancel is then centred 85.5 from the dialog's left edge and
    // confirm 234.5.
    float s = FixedCourseDemo::GuiScale();
    Rect safe = UsableSafeArea(GuiKit::NativeSafeRect(s), Screen::width() / s, Screen::height() / s);
    float w = std::min(safe.width - 28, 320.0f);
    Rect dialog(safe.x + safe.width / 2 - w / 2, safe.y + safe.height / 2 - 98, w, 196);
    float bw = (w - 42) / 2, by = dialog.y + 196 - 50 + 19;
    Vector2 cancel{dialog.x + 16 + bw / 2, by}, confirm{dialog.x + 16 + bw + 10 + bw / 2, by};
    Vector2 outside{dialog.x + 4, dialog.y - 30};
    auto click = [&](Vector2 at) {
        // Positions are in GUI units and the input wants screen pixels, hence the factor s. Press
        // and release each get a frame, so that the GUI sees two separate events.
        Input::FeedMouseButton(0, true, at * s);
        test::Frame();
        Input::FeedMouseButton(0, false, at * s);
        test::Frame();
    };
    auto escape = [] {
        Input::FeedKey(KeyCode::Escape, true);
        test::Frame();
        Input::FeedKey(KeyCode::Escape, false);
        test::Frame();
    };
    d->clearStreak = 7;
    struct Case {
        const char* name;
        std::function<void()> act;
    } cases[] = {{"cancel", [&] { click(cancel); }}, {"outside", [&] { click(outside); }}, {"escape", escape}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        d->overlays.audioSettingsOpen = d->overlays.resetConfirmOpen = true;
        test::Frame();
        c.act();
        EXPECT_FALSE(d->overlays.resetConfirmOpen);
        EXPECT_TRUE(d->overlays.audioSettingsOpen);
        EXPECT_EQ(d->clearStreak, 7);
    }
    d->overlays.resetConfirmOpen = true;
    test::Frame();
    click(confirm);
    EXPECT_EQ(d->clearStreak, 0);
    EXPECT_FALSE(d->overlays.audioSettingsOpen || d->overlays.resetConfirmOpen);
}

}  // namespace
