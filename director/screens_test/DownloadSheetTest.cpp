/*
 * Tests the sheet where a manifest address is typed and a roster sync is started, from the address
 * rules and index remapping up to a sync over a loopback server. In between, the fixture swaps the
 * director's sync factory for a coroutine that waits on a flag. A test starts a sync, sets what
 * the feed should do, releases it and runs a frame, then checks the squad, views, home channels
 * and status line. The runner catalog and the preferences are global, so the tests clear or seed
 * what they depend on.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <stdexcept>

#include "avatars/ContentOta.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/gui/GUIUtility.h"
#include "engine/core/Application.h"
#include "engine/core/FileUtil.h"
#include "engine/core/Log.h"
#include "engine/net/FrameTasks.h"
#include "engine/net/HttpClient.h"
#include "engine/net/test/LoopbackServer.h"
#include "avatars/OtaManifest.h"
#include "performers/RunnerView.h"
#include "screens/DownloadSheet.h"
#include "screens/HomeLayout.h"
#include "screens/SettingsSheet.h"
#include "director/screens_test/HomeDirector.h"

using namespace vestrel;
namespace fs = std::filesystem;

namespace {

// Blanks around the address are dropped, the scheme may be in capitals, and a port or a bracketed
// IPv6 host is fine. Refused are other schemes, a missing scheme, a host that is empty even beside
// a user or port, blanks or control characters inside, and anything over 256 characters.
TEST(ManifestDraft, OnlyAnHttpsAddressWithAHostMayBeStored) {
    // The prefix is 21 characters long, so 235 letters bring the address to exactly 256, the
    // longest accepted. One more letter is refused below.
    std::string longest = "https://feed.example/" + std::string(256 - 21, 'a');
    ASSERT_EQ(longest.size(), 256u);
    struct Case {
        std::string draft;
        bool accepted;
    } cases[] = {
        {"https://feed.example/ota/manifest.json", true},
        {"  https://feed.example/m.json \n", true},
        {"HTTPS://Feed.Example:8443/m.json", true},
        {"https://[::1]:8443/m.json", true},
        {longest, true},
        {longest + "a", false},
        {"http://feed.example/m.json", false},
        {"file:///etc/passwd", false},
        {"feed.example/m.json", false},
        {"https://", false},
        {"https:///m.json", false},
        {"https://user@/m.json", false},
        {"https://:443/m.json", false},
        {"https://feed.example/a b.json", false},
        {"https://feed.example/\tm.json", false},
        {std::string("https://feed.example/\x01m"), false},
    };
    // The check returns a complaint, and an empty one means the draft is accepted.
    for (const Case& c : cases) EXPECT_EQ(CheckManifestDraft(c.draft).empty(), c.accepted) << c.draft;
}

TEST(RosterRemap, RunnersAreFollowedByIdAndLaterIndicesStand) {
    RunnerCatalog::ClearOta();
    for (const char* id : {"blaze", "cielo", "dahlia"})
        RunnerCatalog::RegisterOrUpdateOta(RunnerProfile(id, id, RunnerGrade::R, RunnerAccess::Featured, "", "", "",
                                                         true, true, "", "", "", 1, "", RunnerRole::Striker));
    // Taken when aurora (gone since) stood before blaze, and before cielo and dahlia came.
    std::vector<std::string> before = RosterIds();
    // Cutting to five leaves the four built-in runners and blaze at 4. Putting aurora in at 4 then
    // pushes blaze to 5, which makes an old list of six.
    before.resize(5);
    before.insert(before.begin() + 4, "aurora");
    struct Case {
        int old, now;
    } cases[] = {{0, 0}, {3, 3}, {4, -1}, {5, 4}, {6, 6}, {7, -1}, {-1, -1}};
    // Today's roster has seven entries, with blaze at 4. Old 5 was blaze and becomes 4, and old 4
    // was aurora and becomes -1. Old 6 lies past the old list but exists now, so it stands, while
    // 7 exists in neither and becomes -1.
    for (const Case& c : cases) EXPECT_EQ(RemapRunnerIndex(c.old, before), c.now) << c.old;
    // This test has no fixture to tidy up after it, so it empties the global catalog itself.
    RunnerCatalog::ClearOta();
}

// A feed the test controls: it reports progress, waits until released, then
// changes the roster as a real sync would and completes with the chosen result.
struct FakeFeed {
    // Counted in the factory, before the coroutine runs, so it shows whether a sync was started
    // even if no frame has passed.
    int started = 0;
    std::string url;
    bool release = false;
    // Both this and silent take effect after the release and after the roster change, so they
    // model a sync that breaks off late.
    bool explode = false;
    bool silent = false;
    std::function<void()> changeRoster;
    ContentOta::SyncResult result;
};

// The coroutine keeps only a pointer to the feed, so the feed must outlive the task. Its fields
// are read after the wait, which lets a test fill in the roster change and the result once the
// sync is already under way.
FrameTask FakeSync(FakeFeed* feed, ContentOta::ProgressCallback progress, ContentOta::CompleteCallback complete) {
    progress("Fetching manifest...");
    co_yield WaitUntil{[feed] { return feed->release; }};
    // The roster changes before the completion callback, so the sheet's handler already finds the
    // new catalog when it is told of the result.
    if (feed->changeRoster) feed->changeRoster();
    if (feed->explode) throw std::runtime_error("feed exploded");
    if (!feed->silent) complete(feed->result);
}

// Returns the runner's roster index. Calling it again with a known id and a higher revision stands
// for an update and not for a second runner.
int Download(const std::string& id, int revision = 1) {
    return RunnerCatalog::RegisterOrUpdateOta(RunnerProfile(id, id, RunnerGrade::R, RunnerAccess::Featured, "", "", "",
                                                            true, true, "", "", "", revision, "",
                                                            RunnerRole::Striker));
}

// Leaves only the downloaded runners named, in that order, as a sync that removed the others would.
void KeepOnly(const std::vector<std::string>& ids) {
    std::vector<RunnerProfile> kept;
    // The profiles are copied out before the catalog is cleared, as they could not be looked up
    // afterwards. Each id must be on the roster, since the result of the lookup is dereferenced.
    for (const std::string& id : ids) kept.push_back(*RunnerCatalog::Find(id));
    RunnerCatalog::ClearOta();
    for (const RunnerProfile& p : kept) RunnerCatalog::RegisterOrUpdateOta(p);
}

class DownloadSheet : public test::HomeDirector {
protected:
    FakeFeed feed;
    void SetUp() override {
        test::HomeDirector::SetUp();
        // The factory can be replaced only once the base SetUp has made the director. The lambda
        // hands out the fixture's own feed, so assigning a new FakeFeed to it resets the feed
        // without installing the lambda again.
        d->downloadSheet.makeOtaSync = [this](std::string url, ContentOta::ProgressCallback p, ContentOta::CompleteCallback c) {
            ++feed.started;
            feed.url = url;
            return FakeSync(&feed, std::move(p), std::move(c));
        };
    }
    void TearDown() override {
        // Tasks still waiting hold a pointer to the feed and callbacks into the sheet, so they are
        // dropped before the scene is cleared and the fixture goes.
        FrameTasks::Reset();
        test::HomeDirector::TearDown();
    }
    static float Scale() { return FixedCourseDemo::GuiScale(); }
    static Rect Safe() {
        float s = Scale();
        return UsableSafeArea(GuiKit::NativeSafeRect(s), Screen::width() / s, Screen::height() / s);
    }
    static void Click(Vector2 gui) {
        Input::FeedMouseButton(0, true, gui * Scale());
        test::Frame();
        Input::FeedMouseButton(0, false, gui * Scale());
        test::Frame();
    }
    static void Escape() {
        Input::FeedKey(KeyCode::Escape, true);
        test::Frame();
        Input::FeedKey(KeyCode::Escape, false);
        test::Frame();
    }
    // The sheet's controls, as it lays them out.
    struct Spots {
        Vector2 close, field, sync;
    };
    // Repeats the sheet's own arithmetic by hand, so a change to its margins or rows must be made
    // here too. With a safe width of 390 the inset is 19.5 and the panel 351 wide; at 600 both
    // limits apply, giving 20 and 460.
    static Spots SheetSpots() {
        Rect safe = Safe();
        float inset = std::min(0.05f * safe.width, 20.0f), PW = std::min(safe.width - 2 * inset, 460.0f);
        float left = safe.x + inset, top = safe.y + inset;
        return {{left + PW - 24, top + 24}, {left + 40, top + 106}, {left + 30, top + 160}};
    }
    // Opens the sheet the way a player does, by a click on the settings row. The first frame lets
    // the settings sheet appear before the click, and the row's place depends on whether street
    // audio exists.
    void OpenFromSettings() {
        d->overlays.audioSettingsOpen = true;
        test::Frame();
        Rect row = LayOutSettingsSheet(Safe(), true, d->streetAudio != nullptr).ContentSync();
        Click(row.center());
        ASSERT_TRUE(d->overlays.otaPanelOpen);
    }
    // A squad of three downloaded runners, with the home channels in another order.
    void ThreeDownloaded() {
        // The indices are asserted because the tests below name runners by number: aurora 4, blaze
        // 5 and cielo 6, after the four built-in ones.
        ASSERT_EQ(Download("aurora"), 4);
        ASSERT_EQ(Download("blaze"), 5);
        ASSERT_EQ(Download("cielo"), 6);
        // The runners went straight into the catalog, so the director has to be told to make room
        // for their views.
        d->EnsureViewSlots();
        SquadLineup squad;
        squad.Assign(0, 5);
        squad.Assign(1, 6);
        squad.Assign(2, 0);
        d->squad = squad;
        // Cielo comes before blaze here but after her in the squad, so a remap that mixed up the
        // two lists would show.
        d->SetHomeChannels({6, 5});
        d->ReturnHome();
    }
};

TEST_F(DownloadSheet, TheSettingsRowOpensTheSheetWithoutSyncing) {
    OpenFromSettings();
    EXPECT_FALSE(d->overlays.audioSettingsOpen);
    EXPECT_EQ(d->downloadSheet.state.otaUrlDraft, ContentOta::ManifestUrl());
    test::Frame();
    EXPECT_EQ(feed.started, 0);
    EXPECT_FALSE(d->downloadSheet.state.otaSyncing);
    Click(SheetSpots().sync);
    EXPECT_EQ(feed.started, 1);
    EXPECT_TRUE(d->downloadSheet.state.otaSyncing);
    // This text comes from the coroutine's first step, so the task has run as far as its wait and
    // is now held there.
    EXPECT_EQ(d->downloadSheet.state.otaStatusMessage, "Fetching manifest...");
    // A second press while it runs starts nothing.
    d->downloadSheet.StartOtaSync();
    EXPECT_EQ(feed.started, 1);
    // The fields are success, added, updated, removed, total and message. On a failure the message
    // becomes the status line as it stands.
    feed.result = {false, 0, 0, 0, 0, "Manifest unreadable"};
    feed.release = true;
    test::Frame();
    EXPECT_FALSE(d->downloadSheet.state.otaSyncing);
    EXPECT_EQ(d->downloadSheet.state.otaStatusMessage, "Manifest unreadable");
}

TEST_F(DownloadSheet, ATypedAddressIsStoredTrimmedOnlyWhenItIsSafe) {
    // Gives the refused rows a stored address that they must leave alone. The rows run in order,
    // and the last one expects what the third has stored.
    PlayerPrefs::SetString(ContentOta::UrlPrefKey, "https://old.example/m.json");
    struct Case {
        std::string draft;
        bool syncs;
        std::string stored;
    } cases[] = {
        {"http://evil.example/m.json", false, "https://old.example/m.json"},
        {"https://evil.example/a b", false, "https://old.example/m.json"},
        {"  https://new.example/m.json  ", true, "https://new.example/m.json"},
        // An empty field syncs the stored address.
        {"", true, "https://new.example/m.json"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.draft);
        // A new feed puts the start count back to 0 and closes the release flag, which an earlier
        // row may have left open.
        feed = FakeFeed();
        d->downloadSheet.state.otaUrlDraft = c.draft;
        // Cleared so that a message found after a refused draft must have been written by that
        // attempt.
        d->downloadSheet.state.otaStatusMessage.clear();
        d->downloadSheet.StartOtaSync();
        EXPECT_EQ(feed.started, c.syncs ? 1 : 0);
        EXPECT_EQ(PlayerPrefs::GetString(ContentOta::UrlPrefKey), c.stored);
        if (c.syncs) {
            EXPECT_EQ(feed.url, c.stored);
            // The sync has to finish before the next row, whose start would otherwise be ignored
            // as a second press.
            feed.release = true;
            test::Frame();
        } else {
            EXPECT_FALSE(d->downloadSheet.state.otaSyncing);
            EXPECT_FALSE(d->downloadSheet.state.otaStatusMessage.empty());
        }
    }
}

TEST_F(DownloadSheet, ClosingTheSheetDropsTheFieldsKeyboard) {
    struct Case {
        const char* name;
        std::function<void(FixedCourseDemo&)> close;
    } cases[] = {
        {"close button", [](FixedCourseDemo&) { Click(SheetSpots().close); }},
        {"escape", [](FixedCourseDemo&) { Escape(); }},
        {"the way home", [](FixedCourseDemo& f) {
             f.ReturnHome();
             test::Frame();
         }},
        {"a roster overlay", [](FixedCourseDemo& f) {
             f.OpenCheerRoom(-1);
             test::Frame();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Puts the director back at home with the cheer room shut, so that no row inherits an
        // overlay from the one before.
        d->ReturnHome();
        d->overlays.cheerRoomOpen = false;
        OpenFromSettings();
        Click(SheetSpots().field);
        // The field must really hold the keyboard first. Without this the checks after closing
        // would pass even if the click had missed.
        ASSERT_NE(GUIUtility::keyboardControl, 0);
        ASSERT_TRUE(GUIUtility::textInputActive());
        c.close(*d);
        EXPECT_FALSE(d->overlays.otaPanelOpen);
        EXPECT_EQ(GUIUtility::keyboardControl, 0);
        EXPECT_FALSE(GUIUtility::textInputActive());
    }
}

TEST_F(DownloadSheet, ARemovalInTheMiddleIsFollowedByRunnerId) {
    ThreeDownloaded();
    // The picker is opened before the sync because its channels hold roster indices too. It must
    // be closed when those indices shift.
    d->spotPicker.OpenHomeSpotPicker();
    ASSERT_TRUE(d->overlays.spotPickerOpen);
    ASSERT_TRUE(d->views[4] || d->views[5]);
    // Dropping aurora moves blaze from 5 to 4 and cielo from 6 to 5, so the squad 5, 6, 0 becomes
    // 4, 5, 0 and the channels 6, 5 become 5, 4.
    feed.changeRoster = [] { KeepOnly({"blaze", "cielo"}); };
    feed.result = {true, 0, 0, 1, 2, "Removed 1"};
    feed.release = true;
    d->downloadSheet.StartOtaSync();
    test::Frame();
    EXPECT_FALSE(d->downloadSheet.state.otaSyncing);
    // blaze and cielo moved down one place; the squad keeps them, saved.
    EXPECT_EQ(d->squad.Item(0), 4);
    EXPECT_EQ(d->squad.Item(1), 5);
    EXPECT_EQ(d->squad.Item(2), 0);
    EXPECT_EQ(PlayerPrefs::GetInt(FixedCourseDemo::LineupKey), d->squad.Encode());
    EXPECT_EQ(d->HomeChannelRoster(), (std::vector<int>{5, 4}));
    EXPECT_FALSE(d->overlays.spotPickerOpen);
    for (int who : d->spotPicker.state.spotChannels) EXPECT_LT(who, RunnerCatalog::Count());
}

TEST_F(DownloadSheet, ASquadMemberWhoIsGoneGivesTheDefaultSquadOfItsSize) {
    ThreeDownloaded();
    // Both blaze and cielo leave, so two of the three squad places have nobody to follow. The
    // squad is not patched place by place but replaced by the default of three, which is saved as
    // well.
    feed.changeRoster = [] { KeepOnly({"aurora"}); };
    feed.result = {true, 0, 0, 2, 1, "Removed 2"};
    feed.release = true;
    d->downloadSheet.StartOtaSync();
    test::Frame();
    EXPECT_EQ(d->squad, SquadLineup::Default(3));
    EXPECT_EQ(PlayerPrefs::GetInt(FixedCourseDemo::LineupKey), SquadLineup::Default(3).Encode());
}

TEST_F(DownloadSheet, AnAddOnlySyncKeepsTheViewsAndAnUpdateRemakesThem) {
    ThreeDownloaded();
    // The address is kept only for comparison. The update further down replaces this view, so it
    // must not be dereferenced after that.
    RunnerView* before = d->views[5].get();
    ASSERT_TRUE(before);
    feed.changeRoster = [] { Download("dahlia"); };
    feed.result = {true, 1, 0, 0, 4, "Added 1"};
    feed.release = true;
    d->downloadSheet.StartOtaSync();
    test::Frame();
    // Dahlia is added at the end as index 7, so no earlier index moves and the existing views can
    // stay.
    EXPECT_EQ(d->views.size(), 8u);
    EXPECT_EQ(d->views[5].get(), before);

    // The first feed is already released, so the second sync gets a new one.
    feed = FakeFeed();
    // Revision 2 of blaze keeps index 5, but the view there was built from the old profile and has
    // to be made anew.
    feed.changeRoster = [] { Download("blaze", 2); };
    feed.result = {true, 0, 1, 0, 4, "Updated 1"};
    feed.release = true;
    d->downloadSheet.StartOtaSync();
    test::Frame();
    // The stage shows blaze again, on a view made from the new profile.
    ASSERT_TRUE(d->views[5]);
    EXPECT_NE(d->views[5].get(), before);
}

TEST_F(DownloadSheet, ASyncEndingDuringARunWaitsForTheWayHome) {
    ThreeDownloaded();
    // The sync starts at home and is held at its wait, so that it can be made to end in the middle
    // of the run.
    d->downloadSheet.StartOtaSync();
    for (const GwangalliCourse& course : d->courses)
        if (course.Id() == "02-03") d->AdvanceSelectedCourse(&course);
    d->BeginRun();
    ASSERT_TRUE(d->IsLiveRun());
    SquadLineup running = d->squad;
    RunnerView* runner = d->views[5].get();
    ASSERT_TRUE(runner);
    feed.changeRoster = [] { KeepOnly({"blaze", "cielo"}); };
    feed.result = {true, 0, 0, 1, 2, "Removed 1"};
    feed.release = true;
    test::Frame();
    EXPECT_FALSE(d->downloadSheet.state.otaSyncing);
    // The sync counts as ended and the catalog has changed, yet the run goes on with the squad and
    // view it started with.
    EXPECT_EQ(d->views[5].get(), runner);
    EXPECT_EQ(d->squad, running);
    // Going home applies the waiting change: 5 becomes 4, 6 becomes 5, and the pending mark is
    // cleared.
    d->ReturnHome();
    EXPECT_EQ(d->squad.Item(0), 4);
    EXPECT_EQ(d->squad.Item(1), 5);
    EXPECT_FALSE(d->downloadSheet.state.pendingRosterSync);
}

TEST_F(DownloadSheet, ATaskThatFailsOrEndsSilentlyStillEndsTheSync) {
    for (bool explode : {true, false}) {
        SCOPED_TRACE(explode ? "throws" : "ends without a result");
        feed = FakeFeed();
        feed.explode = explode;
        // Exactly one of the two endings is chosen in each round: an exception, or a return
        // without the completion callback.
        feed.silent = !explode;
        feed.release = true;
        Log::SetConsoleEnabled(false);
        d->downloadSheet.StartOtaSync();
        test::Frame();
        Log::SetConsoleEnabled(true);
        EXPECT_FALSE(d->downloadSheet.state.otaSyncing);
        EXPECT_FALSE(d->downloadSheet.state.otaStatusMessage.empty());
        // The progress text must have been replaced, so the player is not left with a sheet that
        // seems to be fetching still.
        EXPECT_NE(d->downloadSheet.state.otaStatusMessage, "Fetching manifest...");
    }
}


// The sheet's button driving the real sync over the loopback server: the
// stand-in Snow head lands in the data folder's cache, the roster and the
// runner views grow by one, and the status line reports it.
class DownloadSheetOverLoopback : public DownloadSheet {
protected:
    fs::path dir;
    fs::path savedData;
    void SetUp() override {
        DownloadSheet::SetUp();
        // The process id keeps test runs that go on at the same time out of each other's folders.
        // Leftovers under the same name are removed first.
        dir = fs::temp_directory_path() / ("vestrel-download-sheet-" + std::to_string(getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir / "feed" / "snow");
        savedData = Application::persistentDataPath();
        // The cache goes into a folder beside the feed, so the installed files stay out of the
        // real data path and one removal clears both.
        Application::SetPersistentDataPath(dir / "data");
        Log::SetConsoleEnabled(false);
    }
    void TearDown() override {
        Log::SetConsoleEnabled(true);
        // The old data path is put back before the folder is deleted, so the application does not
        // point at a folder that is gone.
        Application::SetPersistentDataPath(savedData);
        fs::remove_all(dir);
        DownloadSheet::TearDown();
    }
    static std::string Hash(const fs::path& file) {
        return ContentOta::ComputeSha256Hex(FileUtil::ReadText(file).value_or(""));
    }
};

TEST_F(DownloadSheetOverLoopback, TheSyncButtonInstallsARunnerFromTheFeed) {
    fs::path heads = fs::path(VESTREL_BUILT_ASSETS) / "CastHeads" / "snow";
    fs::path feedDir = dir / "feed";
    OtaRunnerEntry e;
    e.id = "snow";
    e.displayName = "Snow";
    e.grade = "SSR";
    e.revision = 1;
    e.headFile = "snow/snow.casthead";
    fs::copy_file(heads / "snow.casthead", feedDir / e.headFile);
    // The hash is taken from the copy that will be served, so it matches the bytes the sync
    // receives.
    e.sha256 = Hash(feedDir / e.headFile);
    for (const char* t : {"SilverWaves.png", "FairyCurtains.png"}) {
        fs::copy_file(heads / t, feedDir / "snow" / t);
        e.textures.push_back(std::string("snow/") + t);
        // Texture names and hashes are matched by position, so both lists must grow together.
        e.textureSha256.push_back(Hash(feedDir / e.textures.back()));
    }
    OtaManifest m;
    m.version = 1;
    m.generation = ContentOta::CurrentGeneration;
    m.hasRunners = true;
    m.runners.push_back(e);
    ASSERT_TRUE(FileUtil::WriteAtomically(feedDir / "manifest.json", OtaManifestJson::Write(m)));

    test::LoopbackServer server([&](const std::string& path) {
        test::LoopbackServer::Reply reply;
        // The leading slash is cut off because joining an absolute path would replace the feed
        // folder instead of extending it.
        auto bytes = FileUtil::ReadText(feedDir / path.substr(1));
        if (!bytes) reply.status = 404;
        reply.body = bytes.value_or("not here");
        return reply;
    });
    // The sheet only stores https addresses; the test stands the loopback feed in for the one typed.
    std::string asked;
    d->downloadSheet.makeOtaSync = [&](std::string url, ContentOta::ProgressCallback p, ContentOta::CompleteCallback c) {
        asked = url;
        return ContentOta::SyncFromUrl(server.Url("/manifest.json"), std::move(p), std::move(c));
    };
    int rosterBefore = RunnerCatalog::Count();
    OpenFromSettings();
    d->downloadSheet.state.otaUrlDraft = "https://feed.example/ota/manifest.json";
    Click(SheetSpots().sync);
    // The real sync needs network time, so each round runs one frame and then waits briefly on the
    // client. The limit of 2000 rounds turns a sync that hangs into a failed assertion.
    for (int i = 0; i < 2000 && d->downloadSheet.state.otaSyncing; ++i) {
        test::Frame(1.0 / 60.0, false);
        HttpClient::Wait(2);
    }
    ASSERT_FALSE(d->downloadSheet.state.otaSyncing);
    EXPECT_EQ(asked, "https://feed.example/ota/manifest.json");
    // The typed address is the one stored, although the bytes came from the loopback server.
    EXPECT_EQ(ContentOta::ManifestUrl(), asked);
    // A search backwards from position 0 finds the text only at the very start, so this checks the
    // beginning of the line and leaves the rest open.
    EXPECT_EQ(d->downloadSheet.state.otaStatusMessage.rfind("OTA synced: +1 new", 0), 0u) << d->downloadSheet.state.otaStatusMessage;
    EXPECT_EQ(RunnerCatalog::Count(), rosterBefore + 1);
    ASSERT_TRUE(RunnerCatalog::Find("snow"));
    EXPECT_TRUE(fs::exists(dir / "data" / ContentOta::CacheFolderName / ContentOta::InstalledManifestName));
    EXPECT_EQ(d->views.size(), static_cast<std::size_t>(RunnerCatalog::Count()));
}

}  // namespace
