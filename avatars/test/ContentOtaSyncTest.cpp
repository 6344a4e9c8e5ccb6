/*
 * Runs whole syncs of a content feed into a scratch cache and checks what they leave on disk, in
 * the runner catalog and in the runtime log. The fixture builds a feed folder from the generated
 * heads; a test edits the manifest that Feed returns, publishes it as JSON beside those files and
 * syncs it, through a local path or a loopback server. The cache and catalog carry over from one
 * sync to the next within a test, which is how updates, removals and failures are set up. The data
 * path, catalog and log are shared by the process, so the fixture resets them around each test.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "avatars/ContentOta.h"
#include "avatars/OtaManifest.h"
#include "avatars/OtaRuntimeLog.h"
#include "engine/core/Application.h"
#include "engine/core/FileUtil.h"
#include "engine/core/Log.h"
#include "engine/net/FileUrl.h"
#include "engine/net/FrameTasks.h"
#include "engine/net/HttpClient.h"
#include "engine/net/test/LoopbackServer.h"
#include "rules/RunnerCatalog.h"

namespace vestrel {
namespace {

namespace fs = std::filesystem;

// The three stand-in heads the build generates, with the textures their surfaces name.
struct CastRunner {
    const char* id;
    const char* name;
    const char* grade;
    std::vector<std::string> textures;
};
// The order is relied on: Feed keeps it, so in an unedited feed runners[0] is snow, runners[1] is
// seraphina and runners[2] is rose. Tests that edit a runner by index depend on this.
const CastRunner Cast[] = {
    {"snow", "Snow", "SSR", {"SilverWaves.png", "FairyCurtains.png"}},
    {"seraphina", "Seraphina", "SR", {"Bob.png"}},
    {"rose", "Rose", "R", {"Bob.png"}},
};

// An unreadable file is not reported here; the fallback text is hashed instead. Pass paths that
// exist, or the hash says nothing about the file.
std::string Hash(const fs::path& file) {
    return ContentOta::ComputeSha256Hex(FileUtil::ReadText(file).value_or(""));
}

// Lists the runners that follow the built-in ones, in catalog order. Tests compare the whole list,
// so they check order as well as membership.
std::vector<std::string> OtaIds() {
    std::vector<std::string> ids;
    for (int i = RunnerCatalog::BuiltInCount; i < RunnerCatalog::Count(); ++i) ids.push_back(RunnerCatalog::All()[i].Id());
    return ids;
}

// Names are sorted because directory iteration has no defined order. Work folders such as
// .tmp-rose are listed too, so an exact match also shows that none was left behind. Plain files
// are left out, and a root that cannot be opened gives an empty list.
std::vector<std::string> Folders(const fs::path& root) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& item : fs::directory_iterator(root, ec)) {
        if (item.is_directory()) names.push_back(item.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

class ContentOtaSync : public ::testing::Test {
protected:
    void SetUp() override {
        const char* assets = std::getenv("VESTREL_MODEL_ASSETS");
        // Skipping here leaves dir_ empty, which is what TearDown looks at to know that nothing
        // was changed.
        if (!assets) GTEST_SKIP() << "VESTREL_MODEL_ASSETS not set";
        heads_ = fs::path(assets) / "CastHeads";
        // The process id and test name keep tests that run side by side out of each other's
        // folders. The folder is then removed first, since a process id can come round again after
        // an aborted run.
        dir_ = fs::temp_directory_path() /
               ("vestrel-otasync-" + std::to_string(getpid()) + "-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dir_);
        feedDir_ = dir_ / "feed";
        cache_ = dir_ / "cache";
        fs::create_directories(feedDir_);
        // Must be read before the path is replaced, or TearDown would restore the scratch folder
        // instead of the real one.
        saved_ = Application::persistentDataPath();
        Application::SetPersistentDataPath(dir_ / "data");
        OtaRuntimeLog::Reset();
        RunnerCatalog::ClearOta();
        Log::SetConsoleEnabled(false);
        for (const CastRunner& r : Cast) {
            fs::path into = feedDir_ / r.id;
            fs::create_directories(into);
            // Copying throws if the target exists, which holds here only because the feed folder
            // was just made afresh.
            fs::copy_file(heads_ / r.id / (std::string(r.id) + ".casthead"), into / (std::string(r.id) + ".casthead"));
            for (const std::string& t : r.textures) fs::copy_file(heads_ / r.id / t, into / t);
            // The card and outfit are short texts such as "card snow", not pictures. These tests
            // compare hashes and paths, so any bytes will do, and each runner's differ from the
            // others'.
            std::ofstream(into / (std::string(r.id) + "_card.png"), std::ios::binary) << "card " << r.id;
            std::ofstream(into / (std::string(r.id) + "_outfit.png"), std::ios::binary) << "outfit " << r.id;
        }
    }
    void TearDown() override {
        if (dir_.empty()) return;
        Log::SetConsoleEnabled(true);
        RunnerCatalog::ClearOta();
        OtaRuntimeLog::Reset();
        Application::SetPersistentDataPath(saved_);
        fs::remove_all(dir_);
    }

    // Hashes are taken from the feed folder at the time of the call, so a fresh entry agrees with
    // the files. A test makes a bad entry by changing fields afterwards. The texture names and
    // texture hashes are parallel lists: index i in one belongs to index i in the other.
    OtaRunnerEntry Entry(const CastRunner& r, int revision = 1) const {
        OtaRunnerEntry e;
        e.id = r.id;
        e.displayName = r.name;
        e.grade = r.grade;
        e.revision = revision;
        e.headFile = std::string(r.id) + "/" + r.id + ".casthead";
        for (const std::string& t : r.textures) {
            e.textures.push_back(std::string(r.id) + "/" + t);
            e.textureSha256.push_back(Hash(feedDir_ / e.textures.back()));
        }
        e.sha256 = Hash(feedDir_ / e.headFile);
        e.cardFile = std::string(r.id) + "/" + r.id + "_card.png";
        e.cardSha256 = Hash(feedDir_ / e.cardFile);
        // Written with a leading slash, unlike the other files, so that each sync also resolves
        // that form against the manifest's folder.
        e.outfitFile = "/" + std::string(r.id) + "/" + r.id + "_outfit.png";
        // The slash has to come off before joining: a path joined with an absolute one drops its
        // left side, and the hash would be taken from /snow/snow_outfit.png at the root of the
        // disk.
        e.outfitSha256 = Hash(feedDir_ / e.outfitFile.substr(1));
        return e;
    }
    OtaManifest Feed(int generation = 2) const {
        OtaManifest m;
        m.version = 1;
        m.generation = generation;
        m.updatedAt = "today";
        m.hasRunners = true;
        for (const CastRunner& r : Cast) m.runners.push_back(Entry(r));
        return m;
    }
    // The manifest goes into the feed folder itself because relative file names are resolved
    // against the folder that holds it. Publishing again under the same name replaces the earlier
    // feed; a second name keeps both.
    fs::path Publish(const OtaManifest& feed, const char* name = "manifest.json") const {
        fs::path file = feedDir_ / name;
        EXPECT_TRUE(FileUtil::WriteAtomically(file, OtaManifestJson::Write(feed)));
        return file;
    }
    // Each call overwrites manifest.json and syncs into the same cache_, so the result depends on
    // what earlier calls in the test installed.
    ContentOta::SyncResult Sync(const OtaManifest& feed) { return ContentOta::SyncFromLocalFileSync(Publish(feed), cache_); }
    // Reads back the record the sync wrote in the cache, not the published feed. A missing or
    // unreadable record fails the test but still returns an empty manifest, so the caller runs on.
    OtaManifest Installed() const {
        auto text = FileUtil::ReadText(cache_ / ContentOta::InstalledManifestName);
        EXPECT_TRUE(text);
        auto m = OtaManifestJson::Parse(text.value_or(""), nullptr);
        EXPECT_TRUE(m);
        return m.value_or(OtaManifest{});
    }
    // Sharing a name with the Log class does no harm to calls such as Log::SetConsoleEnabled in
    // this fixture, because lookup before :: ignores functions.
    std::string Log() const { return FileUtil::ReadText(OtaRuntimeLog::LogPath()).value_or(""); }

    fs::path heads_, dir_, feedDir_, cache_, saved_;
};

TEST_F(ContentOtaSync, AFreshSyncInstallsAndRegistersEveryRunner) {
    std::vector<std::string> progress;
    ContentOta::SyncResult result;
    // The address is wrapped in spaces and a newline to check that it is trimmed. Both callbacks
    // hold references to locals, so those are declared before the task and outlive it.
    FrameTask task = ContentOta::SyncFromUrl(
        "  " + FileUrl::FromPath(Publish(Feed())) + "\n", [&](const std::string& text) { progress.push_back(text); },
        [&](const ContentOta::SyncResult& r) { result = r; }, cache_);
    ASSERT_TRUE(FrameTasks::RunToCompletion(task, std::chrono::seconds(30)));

    EXPECT_TRUE(result.Ok) << result.Message;
    // The count of new runners is part of the message even at zero, while updated and cleared
    // counts appear only when there are some; compare "+0 new, 1 updated" in the next test.
    EXPECT_EQ(result.Message, "OTA synced: +3 new");
    EXPECT_EQ(result.Added, 3);
    EXPECT_EQ(result.TotalOta, 3);
    EXPECT_EQ(progress, (std::vector<std::string>{"Checking OTA feed...", "Downloading Snow [SSR] (1/3)...",
                                                  "Downloading Seraphina [SR] (2/3)...",
                                                  "Downloading Rose [R] (3/3)..."}));
    EXPECT_EQ(OtaIds(), (std::vector<std::string>{"snow", "seraphina", "rose"}));
    const RunnerProfile& snow = RunnerCatalog::All()[RunnerCatalog::BuiltInCount];
    EXPECT_EQ(snow.LocalHeadPath(), (cache_ / "snow" / "snow.casthead").string());
    EXPECT_EQ(snow.LocalCardPath(), (cache_ / "snow" / "snow_card.png").string());
    EXPECT_EQ(snow.LocalOutfitPath(), (cache_ / "snow" / "snow_outfit.png").string());
    EXPECT_EQ(snow.CardTitle(), "Snow [SSR]");
    EXPECT_TRUE(fs::exists(cache_ / "snow" / "FairyCurtains.png"));
    EXPECT_EQ(Folders(cache_), (std::vector<std::string>{"rose", "seraphina", "snow"}));

    OtaManifest installed = Installed();
    EXPECT_EQ(installed.generation, 2);
    EXPECT_EQ(installed.updatedAt, "today");
    ASSERT_EQ(installed.runners.size(), 3u);
    for (const OtaRunnerEntry& e : installed.runners) EXPECT_TRUE(ContentOta::VerifyInstalled(cache_, e)) << e.id;

    std::string log = Log();
    // Only the scheme is matched, since the rest of the address depends on the scratch folder.
    EXPECT_NE(log.find("[OTA] Sync start: file://"), std::string::npos) << log;
    EXPECT_NE(log.find("[OTA_OK] OTA synced: +3 new\n"), std::string::npos) << log;

    // What a restart registers is what the sync left.
    RunnerCatalog::ClearOta();
    EXPECT_EQ(ContentOta::LoadInstalledRunners(cache_), 3);
    EXPECT_EQ(OtaIds(), (std::vector<std::string>{"snow", "seraphina", "rose"}));
}

// The steps form a chain: each starts from a fresh Feed but meets the cache the previous step
// left. Seraphina goes to revision 2 in the second step, so later steps set it again; otherwise
// they would offer a different revision from the installed one and no longer test a single change.
TEST_F(ContentOtaSync, LaterSyncsDownloadOnlyWhatChanged) {
    ASSERT_TRUE(Sync(Feed()).Ok);
    fs::path snowHead = cache_ / "snow" / "snow.casthead";
    // Kept to show later that snow's file was not written again while seraphina was updated and
    // rose repaired.
    auto stamp = fs::last_write_time(snowHead);

    struct Step { const char* what; std::function<void(OtaManifest&)> change; const char* message; std::vector<std::string> roster; };
    const Step steps[] = {
        {"same revision", [](OtaManifest&) {}, "OTA up to date (3 downloaded)", {"snow", "seraphina", "rose"}},
        {"a newer revision", [](OtaManifest& m) { m.runners[1].revision = 2; }, "OTA synced: +0 new, 1 updated",
         {"snow", "seraphina", "rose"}},
        // A file that no longer matches its hash is fetched again, revision or not.
        {"a damaged texture", [&](OtaManifest& m) {
             m.runners[1].revision = 2;
             // Adds one byte to the installed copy, not to the feed. Rose is still at revision 1
             // on both sides, so the one update in the expected message comes from the hash check
             // alone.
             std::ofstream(cache_ / "rose" / "Bob.png", std::ios::binary | std::ios::app) << "!";
         }, "OTA synced: +0 new, 1 updated", {"snow", "seraphina", "rose"}},
        {"a runner left the feed", [](OtaManifest& m) {
             // The revision is set before the erase because the erase shifts the indices:
             // afterwards runners[1] would be rose, not seraphina.
             m.runners[1].revision = 2;
             m.runners.erase(m.runners.begin());
         }, "OTA cleared 1 legacy runner(s) (fresh slate)", {"seraphina", "rose"}},
        {"it came back", [](OtaManifest& m) { m.runners[1].revision = 2; }, "OTA synced: +1 new",
         {"seraphina", "rose", "snow"}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        OtaManifest feed = Feed();
        s.change(feed);
        ContentOta::SyncResult r = Sync(feed);
        EXPECT_TRUE(r.Ok);
        EXPECT_EQ(r.Message, s.message);
        // The roster keeps places rather than following the feed. Snow is first in the feed, but
        // after leaving and coming back it is added at the end.
        EXPECT_EQ(OtaIds(), s.roster);
        EXPECT_EQ(r.TotalOta, static_cast<int>(s.roster.size()));
        std::vector<std::string> folders = s.roster;
        std::sort(folders.begin(), folders.end());
        // A runner that left the feed loses its folder as well as its place in the roster.
        EXPECT_EQ(Folders(cache_), folders);
        for (const OtaRunnerEntry& e : Installed().runners) EXPECT_TRUE(ContentOta::VerifyInstalled(cache_, e)) << e.id;
        // Checked at this step only: the next one removes snow, and the one after installs it
        // again with a new file time.
        if (std::string(s.what) == "a damaged texture") {
            EXPECT_EQ(fs::last_write_time(snowHead), stamp);
        }
    }
}

TEST_F(ContentOtaSync, ANewerGenerationWipesTheCacheFirst) {
    ASSERT_TRUE(Sync(Feed()).Ok);
    // An unfinished download folder, which the wipe is expected to clear and count along with the
    // installed ones.
    fs::create_directories(cache_ / ".tmp-leftover");
    ContentOta::SyncResult r = Sync(Feed(3));
    EXPECT_TRUE(r.Ok);
    // Folders are counted, not runners: three installed runners plus .tmp-leftover make 4. All
    // three runners then count as new, since nothing was left to update.
    EXPECT_EQ(r.Removed, 4);
    EXPECT_EQ(r.Added, 3);
    EXPECT_EQ(r.Message, "OTA synced: +3 new, -4 cleared");
    EXPECT_EQ(Installed().generation, 3);
    EXPECT_EQ(Folders(cache_), (std::vector<std::string>{"rose", "seraphina", "snow"}));
    EXPECT_EQ(OtaIds(), (std::vector<std::string>{"snow", "seraphina", "rose"}));

    // A reset request with nothing new to fetch clears and reloads everything.
    OtaManifest reset = Feed(3);
    // The generation equals the installed one, so the flag alone causes this wipe. No leftover
    // folder exists this time, hence 3 cleared instead of 4.
    reset.resetCache = true;
    EXPECT_EQ(Sync(reset).Message, "OTA synced: +3 new, -3 cleared");

    // A reset that fails part way keeps the roster and the files it points at;
    // a restart loads only what the new generation installed.
    OtaManifest broken = Feed(4);
    // Runners are handled in feed order, so snow is installed under generation 4 before
    // seraphina's missing outfit stops the sync. Rose is never reached.
    broken.runners[1].outfitFile = "seraphina/gone.png";
    ContentOta::SyncResult failed = Sync(broken);
    EXPECT_FALSE(failed.Ok);
    EXPECT_EQ(OtaIds(), (std::vector<std::string>{"snow", "seraphina", "rose"}));
    for (const char* id : {"snow", "seraphina", "rose"}) {
        EXPECT_TRUE(fs::exists(RunnerCatalog::Find(id)->LocalHeadPath())) << id;
    }
    // The installed manifest already carries the new generation although the sync failed. It lists
    // only snow, which is why a restart loads one runner while the files of the other two are
    // still on disk.
    EXPECT_EQ(Installed().generation, 4);
    RunnerCatalog::ClearOta();
    EXPECT_EQ(ContentOta::LoadInstalledRunners(cache_), 1);
    EXPECT_EQ(OtaIds(), (std::vector<std::string>{"snow"}));
}

// Each failure stops the sync at that runner; the runners installed before it
// stay on disk and in the installed manifest, and the roster is left as it was.
TEST_F(ContentOtaSync, AFailedRunnerStopsTheSyncAndLeavesTheRosterAlone) {
    struct Case { const char* what; std::function<void(OtaManifest&)> change; std::string message; };
    // Each change hits runners[2], the last in the feed, so snow and seraphina are already
    // installed when it fails. The false hashes are 64 hex digits long, so they pass the format
    // check and fail only against the downloaded bytes. A message ending in a colon is followed by
    // a reason that is not compared.
    const Case cases[] = {
        {"head hash", [](OtaManifest& m) { m.runners[2].sha256 = std::string(64, 'a'); }, "Checksum mismatch for Rose"},
        {"texture hash", [](OtaManifest& m) { m.runners[2].textureSha256[0] = std::string(64, 'b'); },
         "Checksum mismatch for Rose"},
        {"missing head", [](OtaManifest& m) { m.runners[2].headFile = "rose/gone.casthead"; }, "Failed Rose: "},
        {"missing texture", [](OtaManifest& m) { m.runners[2].textures[0] = "rose/gone.png"; }, "Texture failed for Rose: "},
        {"missing outfit", [](OtaManifest& m) { m.runners[2].outfitFile = "rose/gone.png"; }, "Outfit failed for Rose: "},
        {"a file outside the feed's folder", [](OtaManifest& m) { m.runners[2].textures[0] = "../elsewhere/Bob.png"; },
         "Texture failed for Rose: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RunnerCatalog::ClearOta();
        fs::remove_all(cache_);
        // Installed before: rose at revision 1, and a runner the feed has dropped.
        OtaManifest before = Feed();
        // Lumi is snow's entry under another id. The id names the folder and the entry names the
        // files, so the cache holds lumi/snow.casthead, which is checked below.
        OtaRunnerEntry lumi = Entry(Cast[0]);
        lumi.id = "lumi";
        lumi.displayName = "Lumi";
        before.runners = {before.runners[2], lumi};
        ASSERT_TRUE(Sync(before).Ok);
        std::vector<std::string> roster = OtaIds();
        std::string oldRoseHead = Hash(cache_ / "rose" / "rose.casthead");

        OtaManifest feed = Feed();
        // Offers rose as newer than the installed revision 1, so the sync has a reason to fetch it
        // again.
        feed.runners[2].revision = 2;
        fs::create_directories(feedDir_.parent_path() / "elsewhere");
        // The file outside the feed folder really exists and has the right bytes. The last case
        // can therefore fail only because of where the file lies.
        fs::copy_file(feedDir_ / "rose" / "Bob.png", feedDir_.parent_path() / "elsewhere" / "Bob.png",
                      fs::copy_options::overwrite_existing);
        c.change(feed);
        ContentOta::SyncResult r = Sync(feed);
        EXPECT_FALSE(r.Ok);
        EXPECT_EQ(r.Message.rfind(c.message, 0), 0u) << r.Message;
        // Added counts what reached the disk, snow and seraphina, whereas TotalOta counts the
        // roster, still rose and lumi. Both are 2 here for different reasons. Nothing is removed,
        // because dropped runners stay until a sync gets through the whole feed.
        EXPECT_EQ(r.Added, 2);
        EXPECT_EQ(r.Removed, 0);
        EXPECT_EQ(OtaIds(), roster);
        EXPECT_EQ(r.TotalOta, 2);
        EXPECT_FALSE(fs::exists(cache_ / ".tmp-rose"));
        // Rose's download goes to a separate .tmp- folder, so a failure leaves the installed copy
        // byte for byte as it was.
        EXPECT_EQ(Hash(cache_ / "rose" / "rose.casthead"), oldRoseHead);
        EXPECT_TRUE(fs::exists(cache_ / "lumi" / "snow.casthead"));

        // A restart registers what the installed manifest holds: the two new
        // runners and the old rose, not the runner the feed dropped.
        RunnerCatalog::ClearOta();
        EXPECT_EQ(ContentOta::LoadInstalledRunners(cache_), 3);
        // Rose comes first because it was recorded before this sync; the two new runners were
        // added after it.
        EXPECT_EQ(OtaIds(), (std::vector<std::string>{"rose", "snow", "seraphina"}));
        EXPECT_EQ(RunnerCatalog::Find("rose")->Revision(), 1);
    }
}

// A card is optional where an outfit is not: if it is missing or has the wrong hash, the runner is
// installed with an empty card path and the sync still succeeds. The file that failed its hash is
// not kept.
TEST_F(ContentOtaSync, ACardThatFailsStillInstallsTheRunner) {
    OtaManifest feed = Feed();
    feed.runners[0].cardFile = "snow/gone.png";
    // A well-formed but wrong hash is needed here. A malformed one would have the whole feed
    // refused before any download.
    feed.runners[1].cardSha256 = std::string(64, 'c');
    ContentOta::SyncResult r = Sync(feed);
    EXPECT_TRUE(r.Ok) << r.Message;
    EXPECT_EQ(r.Added, 3);
    EXPECT_EQ(RunnerCatalog::Find("snow")->LocalCardPath(), "");
    EXPECT_EQ(RunnerCatalog::Find("seraphina")->LocalCardPath(), "");
    EXPECT_FALSE(fs::exists(cache_ / "seraphina" / "seraphina_card.png"));
    EXPECT_NE(RunnerCatalog::Find("rose")->LocalCardPath(), "");
}

TEST_F(ContentOtaSync, FeedsThatCannotBeSyncedChangeNothing) {
    ASSERT_TRUE(Sync(Feed()).Ok);
    OtaManifest installed = Installed();
    // Each manifest is made by a function that runs when its case does. Several cases publish
    // under manifest.json, so building them all up front would leave only the last one on disk.
    struct Case { const char* what; std::function<fs::path()> manifest; std::string message; };
    const Case cases[] = {
        {"version 2", [&] { OtaManifest m = Feed(); m.version = 2; return Publish(m); }, "Invalid OTA manifest"},
        {"no runner list", [&] { std::ofstream(feedDir_ / "bare.json") << R"({"version":1})"; return feedDir_ / "bare.json"; },
         "Invalid OTA manifest"},
        {"not JSON", [&] { std::ofstream(feedDir_ / "bad.json") << "{\"runners\": ["; return feedDir_ / "bad.json"; },
         "OTA parse error: "},
        {"no manifest", [&] { return feedDir_ / "absent.json"; }, "OTA offline: "},
        {"an empty manifest", [&] { std::ofstream(feedDir_ / "empty.json"); return feedDir_ / "empty.json"; }, "OTA offline: "},
        {"a manifest past its cap", [&] {
             // One byte over the cap in spaces, then valid JSON. The offline message, rather than
             // a complaint about the content, shows that the size stopped it before parsing.
             std::ofstream(feedDir_ / "big.json") << std::string(OtaLimits::MaxManifestBytes + 1, ' ') << "{}";
             return feedDir_ / "big.json";
         }, "OTA offline: "},
        {"a head without a hash", [&] { OtaManifest m = Feed(); m.runners[0].revision = 5; m.runners[0].sha256.clear(); return Publish(m); },
         "Invalid OTA manifest: Snow has no valid SHA-256"},
        {"a file name leading out of the folder", [&] { OtaManifest m = Feed(); m.runners[0].revision = 5; m.runners[0].textures[0] = "snow/.."; return Publish(m); },
         "Invalid OTA manifest: Snow names a file with an unsafe name"},
        {"a plain http file", [&] { OtaManifest m = Feed(); m.runners[0].revision = 5; m.runners[0].cardFile = "http://h.example/c.png"; return Publish(m); },
         "Invalid OTA manifest: Snow names a file at a refused address"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ContentOta::SyncResult r = ContentOta::SyncFromLocalFileSync(c.manifest(), cache_);
        EXPECT_FALSE(r.Ok);
        EXPECT_EQ(r.Message.rfind(c.message, 0), 0u) << r.Message;
        EXPECT_EQ(r.Added + r.Updated + r.Removed, 0);
        // A failed sync still reports the size of the roster, so a caller can show it without
        // asking the catalog.
        EXPECT_EQ(r.TotalOta, 3);
        EXPECT_EQ(Installed(), installed);
        EXPECT_EQ(OtaIds(), (std::vector<std::string>{"snow", "seraphina", "rose"}));
    }
    EXPECT_NE(Log().find("[OTA_ERR] Offline: "), std::string::npos);
}

TEST_F(ContentOtaSync, NothingIsFetchedForARunnerTheRosterCannotTake) {
    // Eleven places remain after the four built-in idols; the twelfth runner stays on the host.
    OtaManifest feed = Feed();
    OtaRunnerEntry base = feed.runners[2];
    feed.runners.clear();
    for (int i = 0; i < 12; ++i) {
        // All twelve entries use rose's files. Only the id differs, and that is enough to give
        // each its own folder.
        OtaRunnerEntry e = base;
        e.id = "rose" + std::to_string(i);
        e.displayName = "Rose " + std::to_string(i);
        feed.runners.push_back(e);
    }
    ContentOta::SyncResult r = Sync(feed);
    // Running out of places is not an error: the sync succeeds with the runners that fit.
    EXPECT_TRUE(r.Ok) << r.Message;
    EXPECT_EQ(r.Added, 11);
    EXPECT_EQ(RunnerCatalog::Count(), RunnerCatalog::MaxRoster);
    // Ids count from 0, so rose11 is the twelfth runner.
    EXPECT_FALSE(fs::exists(cache_ / "rose11"));
    EXPECT_EQ(Installed().runners.size(), 11u);
    // Updates still fit: they keep their places.
    feed.runners[3].revision = 2;
    // The full message also shows that rose11 is passed over again and not counted as new.
    EXPECT_EQ(Sync(feed).Message, "OTA synced: +0 new, 1 updated");
}

TEST_F(ContentOtaSync, ALoopbackFeedSyncsOverHttpStepByStep) {
    // Serves the feed folder by path. The leading slash is cut off for the same reason as in
    // Entry: joining an absolute path would leave the feed folder.
    test::LoopbackServer server([&](const std::string& path) {
        test::LoopbackServer::Reply reply;
        auto bytes = FileUtil::ReadText(feedDir_ / path.substr(1));
        if (!bytes) reply.status = 404;
        reply.body = bytes.value_or("not here");
        return reply;
    });
    Publish(Feed());
    ContentOta::SyncResult result;
    int steps = 0;
    FrameTask task = ContentOta::SyncFromUrl(server.Url("/manifest.json"), nullptr,
                                             [&](const ContentOta::SyncResult& r) { result = r; }, cache_);
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // Drives the sync by hand as a frame loop would: the client moves its transfers, then the task
    // takes one step and returns false once finished. The short wait avoids spinning, and the
    // deadline ends a sync that is stuck.
    while (std::chrono::steady_clock::now() < until) {
        HttpClient::Step();
        ++steps;
        if (!task.Step()) break;
        HttpClient::Wait(2);
    }
    EXPECT_TRUE(result.Ok) << result.Message;
    EXPECT_EQ(result.Added, 3);
    // The feed takes 14 downloads: the manifest, 3 heads, 4 textures, 3 cards and 3 outfits. More
    // than 10 steps therefore means the work was spread out and not done in one blocking call.
    EXPECT_GT(steps, 10);  // one step at least per file: the frame never waits on a download

    // A status other than 200 is a failure, whatever its body.
    OtaManifest feed = Feed();
    feed.runners[0].revision = 2;
    // The server answers this path with 404 and the body "not here", so there are bytes that could
    // be mistaken for a file.
    feed.runners[0].headFile = "snow/gone.casthead";
    Publish(feed);
    task = ContentOta::SyncFromUrl(server.Url("/manifest.json"), nullptr,
                                   [&](const ContentOta::SyncResult& r) { result = r; }, cache_);
    ASSERT_TRUE(FrameTasks::RunToCompletion(task, std::chrono::seconds(30)));
    EXPECT_FALSE(result.Ok);
    EXPECT_EQ(result.Message.rfind("Failed Snow: ", 0), 0u) << result.Message;

    // A feed from the network never reaches the device's own files.
    feed = Feed();
    feed.runners[0].revision = 3;
    // The card exists at this address and its hash is right, so only the file scheme can be the
    // cause. Although cards are optional, a refused address rejects the whole feed.
    feed.runners[0].cardFile = FileUrl::FromPath(feedDir_ / feed.runners[0].cardFile);
    Publish(feed);
    task = ContentOta::SyncFromUrl(server.Url("/manifest.json"), nullptr,
                                   [&](const ContentOta::SyncResult& r) { result = r; }, cache_);
    ASSERT_TRUE(FrameTasks::RunToCompletion(task, std::chrono::seconds(30)));
    EXPECT_EQ(result.Message.rfind("Invalid OTA manifest: Snow names a file at a refused address", 0), 0u)
        << result.Message;
    HttpClient::Reset();
}

// A sync killed at any moment leaves a cache that loads, a roster that matches
// what verifies on disk, and a next sync that finishes the job.
TEST_F(ContentOtaSync, ASyncKilledAtAnyPointLeavesALoadableCache) {
    // The feed the killed syncs reach for: rose updated, snow dropped, two new runners.
    OtaManifest before = Feed();
    // Leaves snow and seraphina as the starting cache for every round.
    before.runners.pop_back();
    OtaManifest after = Feed();
    after.runners.erase(after.runners.begin());
    // After the erase, index 1 is rose.
    after.runners[1].revision = 2;
    OtaRunnerEntry extra = Entry(Cast[0]);
    extra.id = "snow2";
    // The target feed is now seraphina, rose, snow2. Against the starting cache, that means
    // seraphina stays, rose and snow2 are downloaded, and snow goes. Snow2 reuses snow's files
    // under a new id.
    after.runners.push_back(extra);
    fs::path feedFile = Publish(after, "after.json");
    fs::path beforeFile = Publish(before, "before.json");

    // How long one sync takes here, so the kills spread over all of it.
    ASSERT_TRUE(ContentOta::SyncFromLocalFileSync(beforeFile, cache_).Ok);
    // The clock starts after the first sync, so it times the same change that the killed child
    // will be making.
    auto t0 = std::chrono::steady_clock::now();
    ASSERT_TRUE(ContentOta::SyncFromLocalFileSync(feedFile, cache_).Ok);
    auto span = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - t0).count();

    // A fixed seed gives the same run of random numbers each time; the delays still scale with the
    // measured span.
    std::mt19937 random(47);
    const int kills = 40;
    int cut = 0;
    for (int k = 0; k < kills; ++k) {
        SCOPED_TRACE("kill " + std::to_string(k));
        // Each round must start from the same cache and an empty roster, or the work left for the
        // child would shrink as rounds went by.
        fs::remove_all(cache_);
        RunnerCatalog::ClearOta();
        ASSERT_TRUE(ContentOta::SyncFromLocalFileSync(beforeFile, cache_).Ok);

        // The child sends one byte just before it starts syncing and the parent waits for it, so
        // the delay runs from the start of the sync and not from the fork.
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(ready[0]);
            char go = 1;
            (void)!write(ready[1], &go, 1);
            ContentOta::SyncFromLocalFileSync(feedFile, cache_);
            // Ends the child without running exit handlers or flushing buffers copied from the
            // parent, and keeps it from going on through the test loop.
            _exit(0);
        }
        // Has to come before the read: with the parent's write end open, a child that died without
        // writing would leave the parent waiting for ever.
        close(ready[1]);
        char go = 0;
        (void)!read(ready[0], &go, 1);
        close(ready[0]);
        // Delays reach a quarter past the measured time, to cover slower runs. With a span of 8000
        // the divisor is 10001, giving 0 to 10000 microseconds.
        std::this_thread::sleep_for(std::chrono::microseconds(random() % (span + span / 4 + 1)));
        // SIGKILL cannot be caught, so the child has no chance to tidy up. Waiting for it
        // afterwards makes sure that it has stopped writing before the cache is read.
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        // A child that had already finished reports a normal exit, so only syncs really cut short
        // are counted.
        if (WIFSIGNALED(status)) ++cut;

        RunnerCatalog::ClearOta();
        // Loading comes first, as at a restart. The manifest and the folders are looked at
        // afterwards, in the state loading leaves them.
        int loaded = ContentOta::LoadInstalledRunners(cache_);
        std::vector<std::string> verified;
        for (const OtaRunnerEntry& e : Installed().runners) {
            if (ContentOta::VerifyInstalled(cache_, e)) verified.push_back(e.id);
        }
        EXPECT_EQ(OtaIds(), verified);
        EXPECT_EQ(loaded, static_cast<int>(verified.size()));
        // Only the runner being swapped at the kill can be out of step with its record.
        EXPECT_GE(verified.size() + 1, Installed().runners.size());
        // An old folder set aside during a swap must be put back or deleted by now, never left
        // lying in the cache.
        for (const std::string& folder : Folders(cache_)) EXPECT_NE(folder.rfind(".old-", 0), 0u) << folder;

        ContentOta::SyncResult r = ContentOta::SyncFromLocalFileSync(feedFile, cache_);
        EXPECT_TRUE(r.Ok) << r.Message;
        EXPECT_EQ(OtaIds(), (std::vector<std::string>{"seraphina", "rose", "snow2"}));
        EXPECT_EQ(Folders(cache_), (std::vector<std::string>{"rose", "seraphina", "snow2"}));
    }
    // Most kills must land inside the sync for the test to mean anything.
    EXPECT_GE(cut, kills / 4);
}

}  // namespace
}  // namespace vestrel
