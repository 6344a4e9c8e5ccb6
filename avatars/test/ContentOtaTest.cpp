/*
 * Checks the rules and cache steps that a sync relies on, without running one: names, hashes and
 * addresses, the check of a whole feed, and the loading, purging and swapping of installed
 * folders. No real assets are needed, because Entry hashes short texts such as "head nova" and the
 * fixture's Install writes those same texts as files, so a feed and its cache agree until a test
 * damages one of them. The cache tests share a scratch root and reset the process-wide catalog and
 * data path around each test.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "avatars/ContentOta.h"
#include "avatars/OtaRuntimeLog.h"
#include "avatars/OtaManifest.h"
#include "engine/core/Application.h"
#include "engine/core/FileUtil.h"
#include "engine/core/Log.h"
#include "engine/core/PlayerPrefs.h"
#include "rules/RunnerCatalog.h"

namespace vestrel {
namespace {

namespace fs = std::filesystem;

std::string Hash(std::string_view data) { return ContentOta::ComputeSha256Hex(data); }

// The relative name replaces what follows the manifest's last slash. A leading slash does not mean
// the root of the host: "/heads/a.vhead" still lands under ota/v1/. A name with a scheme of its
// own, in upper or lower case, is returned unchanged. A manifest address without a slash is itself
// taken as the folder.
TEST(ContentOtaNames, ResolveRelativeUrl) {
    struct Case { const char* manifest; const char* rel; const char* expected; };
    const Case cases[] = {
        {"https://h.example/ota/v1/manifest.json", "/heads/a.vhead", "https://h.example/ota/v1/heads/a.vhead"},
        {"https://h.example/ota/v1/manifest.json", "a.png", "https://h.example/ota/v1/a.png"},
        {"https://h.example/ota/manifest.json", "HTTPS://other.example/x.png", "HTTPS://other.example/x.png"},
        {"https://h.example/ota/manifest.json", "File:///etc/passwd", "File:///etc/passwd"},
        {"manifest.json", "a.png", "manifest.json/a.png"},
    };
    for (const Case& c : cases) EXPECT_EQ(ContentOta::ResolveRelativeUrl(c.manifest, c.rel), c.expected) << c.rel;
}

TEST(ContentOtaNames, SanitizeIdAndFileNames) {
    // Letters, digits, hyphen and underscore stay; each other character becomes one underscore.
    // The last two bytes are a single UTF-8 character and give a single underscore.
    EXPECT_EQ(ContentOta::SanitizeId("Aa9-_ b.c/d\xC3\xA9"), "Aa9-__b_c_d_");
    // An id is used as a folder name, so it must not be able to mean the parent folder.
    EXPECT_EQ(ContentOta::SanitizeId(".."), "__");

    struct Case { const char* path; bool safe; };
    const Case cases[] = {
        {"heads/a.vhead", true}, {"a.png", true}, {"https://h/x/..", false}, {"x/.", false},
        {"dir/", false},         {"", false},     {"a\\..\\b.png", false},   {"..", false},
    };
    for (const Case& c : cases) {
        // The check applies to the last part of the path only. "dir/" has nothing after its slash
        // and is refused as an empty name, and a backslash is refused wherever it stands.
        EXPECT_EQ(ContentOta::IsSafeFileName(ContentOta::FileNameOf(c.path)), c.safe) << c.path;
    }
    // The length is given explicitly because a string built from the bare literal would end at the
    // NUL and hold just "a".
    EXPECT_FALSE(ContentOta::IsSafeFileName(std::string("a\0b", 3)));
}

TEST(ContentOtaNames, Sha256Checks) {
    std::string h = Hash("abc");
    // The published SHA-256 of "abc" ties the function to the standard and not merely to itself.
    EXPECT_EQ(h, "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    std::string upper = h;
    // The cast to unsigned char is needed because toupper is undefined for negative values.
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_TRUE(ContentOta::SameSha256("  " + upper + "\n", h));
    EXPECT_FALSE(ContentOta::SameSha256(h.substr(1), h));
    EXPECT_FALSE(ContentOta::IsSha256Hex(""));
    // The right length of 64, but with one character that is not a hex digit.
    EXPECT_FALSE(ContentOta::IsSha256Hex(std::string(63, 'a') + "g"));
    EXPECT_TRUE(ContentOta::IsSha256Hex(std::string(64, 'F')));
}

TEST(ContentOtaNames, SourcesAndStatus) {
    struct Case { const char* feed; const char* file; bool allowed; };
    // What a file address may be depends on where the feed came from. An https feed may name only
    // https files, a local feed may name local or https ones, and a loopback feed may use loopback
    // http but not local files. A feed over plain http from another host may name nothing, not
    // even an https file.
    const Case cases[] = {
        {"https://h.example/m.json", "https://h.example/a.png", true},
        {"https://h.example/m.json", "http://h.example/a.png", false},
        {"https://h.example/m.json", "file:///data/secret", false},
        {"https://h.example/m.json", "http://127.0.0.1:8080/a.png", false},
        {"file:///tmp/feed/m.json", "file:///tmp/feed/a.png", true},
        {"file:///tmp/feed/m.json", "https://h.example/a.png", true},
        {"http://127.0.0.1:8080/m.json", "http://127.0.0.1:8080/a.png", true},
        {"http://127.0.0.1:8080/m.json", "file:///tmp/a.png", false},
        {"http://h.example/m.json", "https://h.example/a.png", false},
    };
    for (const Case& c : cases) EXPECT_EQ(ContentOta::SourceAllowed(c.feed, c.file), c.allowed) << c.feed << " " << c.file;
    // Other 2xx codes are refused as well: 204 has no body, and 206 carries only part of a file.
    for (int status : {0, 199, 201, 204, 206, 301, 304, 404, 500}) EXPECT_FALSE(ContentOta::IsSuccessStatus(status));
    EXPECT_TRUE(ContentOta::IsSuccessStatus(200));
}

// An https address, so that the plain http and local file cases below are refused by the source
// rule.
const char* FeedUrl = "https://h.example/ota/manifest.json";

OtaRunnerEntry Entry(std::string id) {
    OtaRunnerEntry e;
    e.id = id;
    e.displayName = id + " Star";
    e.grade = "SR";
    e.revision = 1;
    e.headFile = "heads/" + id + ".vhead";
    e.sha256 = Hash("head " + id);
    // The middle texture slot is deliberately empty, with an empty hash at the same index. Index 0
    // and index 2 are the real files, and both the refusal cases and Install use those numbers.
    e.textures = {"tex/" + id + "_body.png", "", "tex/" + id + "_face.png"};
    e.textureSha256 = {Hash("body " + id), "", Hash("face " + id)};
    e.cardFile = "cards/" + id + "_card.png";
    e.cardSha256 = Hash("card " + id);
    e.outfitFile = "outfits/" + id + "_outfit.png";
    e.outfitSha256 = Hash("outfit " + id);
    return e;
}

OtaManifest Feed() {
    OtaManifest m;
    m.version = 1;
    // Generation 2 is accepted in the default cache, while generation 1 is purged there as legacy.
    m.generation = 2;
    m.hasRunners = true;
    m.runners = {Entry("nova"), Entry("lumi")};
    return m;
}

TEST(ContentOtaFeed, AGoodFeedPassesAndSurvivesTheRoundTrip) {
    OtaManifest feed = Feed();
    // An empty message means the feed is accepted, empty texture slot included.
    EXPECT_EQ(ContentOta::CheckFeed(feed, FeedUrl), "");
    std::string error;
    auto back = OtaManifestJson::Parse(OtaManifestJson::Write(feed), &error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(*back, feed);
}

TEST(ContentOtaFeed, UnsafeOrBrokenFeedsAreRefused) {
    struct Case { const char* what; std::function<void(OtaManifest&)> change; const char* message; };
    // Each case makes one change to a feed that otherwise passes, so the message can be put down
    // to that change. Dropping the last texture hash leaves the two lists uneven, and the ids
    // "a.b" and "a_b" collide because both become the folder a_b.
    const Case cases[] = {
        {"version 2", [](OtaManifest& m) { m.version = 2; }, "Invalid OTA manifest"},
        {"no runner list", [](OtaManifest& m) { m.hasRunners = false; }, "Invalid OTA manifest"},
        {"plain http file", [](OtaManifest& m) { m.runners[0].textures[0] = "http://h.example/a.png"; }, "refused address"},
        {"local file from the network", [](OtaManifest& m) { m.runners[1].cardFile = "file:///data/prefs.xml"; }, "refused address"},
        {"no head hash", [](OtaManifest& m) { m.runners[0].sha256 = ""; }, "no valid SHA-256"},
        {"short head hash", [](OtaManifest& m) { m.runners[0].sha256.pop_back(); }, "no valid SHA-256"},
        {"texture without hash", [](OtaManifest& m) { m.runners[0].textureSha256.pop_back(); }, "no SHA-256 for texture"},
        {"outfit without hash", [](OtaManifest& m) { m.runners[1].outfitSha256 = "zz"; }, "no valid SHA-256"},
        {"card without hash", [](OtaManifest& m) { m.runners[1].cardSha256.clear(); }, "no valid SHA-256"},
        {"dot-dot name", [](OtaManifest& m) { m.runners[0].headFile = "heads/.."; }, "unsafe name"},
        {"backslash name", [](OtaManifest& m) { m.runners[0].textures[0] = "..\\..\\x.png"; }, "unsafe name"},
        {"trailing slash", [](OtaManifest& m) { m.runners[0].outfitFile = "outfits/"; }, "unsafe name"},
        {"NUL in name", [](OtaManifest& m) { m.runners[0].cardFile = std::string("c\0.png", 6); }, "unsafe name"},
        {"same name twice", [](OtaManifest& m) { m.runners[0].textures[2] = "other/" + ContentOta::FileNameOf(m.runners[0].textures[0]); }, "twice"},
        {"head and card share a name", [](OtaManifest& m) { m.runners[0].cardFile = "x/" + ContentOta::FileNameOf(m.runners[0].headFile); }, "twice"},
        {"ids share a folder", [](OtaManifest& m) { m.runners[1].id = "nova"; }, "shares its folder"},
        {"sanitised ids collide", [](OtaManifest& m) { m.runners[0].id = "a.b"; m.runners[1].id = "a_b"; }, "shares its folder"},
        {"too many textures", [](OtaManifest& m) {
             // One slot over the limit, with only the first one named. Empty slots therefore count
             // towards the limit.
             m.runners[0].textures.assign(OtaLimits::MaxTextures + 1, "");
             m.runners[0].textures[0] = "t.png";
         }, "too many textures"},
        {"too many runners", [](OtaManifest& m) {
             m.runners.clear();
             // The comparison includes the limit itself, so the list ends up one runner too long.
             for (std::size_t i = 0; i <= OtaLimits::MaxFeedRunners; ++i) m.runners.push_back(Entry("r" + std::to_string(i)));
         }, "too many runners"},
    };
    for (const Case& c : cases) {
        OtaManifest feed = Feed();
        c.change(feed);
        std::string message = ContentOta::CheckFeed(feed, FeedUrl);
        EXPECT_NE(message.find(c.message), std::string::npos) << c.what << ": " << message;
        // The common prefix is tested apart from the detail: callers can rely on how the message
        // begins, whichever rule was broken.
        EXPECT_EQ(message.rfind("Invalid OTA manifest", 0), 0u) << c.what;
    }

    // Entries the sync skips are not held against the feed.
    OtaManifest feed = Feed();
    // Without a head file the entry is one the sync passes over, so its missing hash does not
    // matter. With the head file kept, the same missing hash is refused above.
    feed.runners[1].headFile.clear();
    feed.runners[1].sha256.clear();
    EXPECT_EQ(ContentOta::CheckFeed(feed, FeedUrl), "");
}

TEST(ContentOtaFeed, ParseKeepsDefaultsAndReportsBadTypes) {
    std::string error;
    // A null list reads as an empty one, and numbers that are absent stay at 0.
    auto m = OtaManifestJson::Parse(R"({"version":1,"runners":[{"id":"x","headFile":"h.vhead","textures":null}]})", &error);
    ASSERT_TRUE(m) << error;
    EXPECT_TRUE(m->hasRunners);
    EXPECT_EQ(m->generation, 0);
    ASSERT_EQ(m->runners.size(), 1u);
    EXPECT_TRUE(m->runners[0].textures.empty());
    EXPECT_EQ(m->runners[0].revision, 0);

    EXPECT_FALSE(OtaManifestJson::Parse(R"({"version":1})", &error)->hasRunners);
    // Types are not converted: a version or revision given as text is an error, even if the text
    // is a number.
    for (const char* bad : {"{", "[]", R"({"version":"1","runners":[]})", R"({"version":1,"runners":{}})",
                            R"({"version":1,"runners":[7]})", R"({"version":1,"runners":[{"revision":"2"}]})"}) {
        // Cleared for each input, so a message left by the previous one cannot pass for this
        // one's.
        error.clear();
        EXPECT_FALSE(OtaManifestJson::Parse(bad, &error)) << bad;
        EXPECT_FALSE(error.empty()) << bad;
    }
}

class ContentOtaCache : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() /
                ("vestrel-otacache-" + std::to_string(getpid()) + "-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(root_);
        fs::create_directories(root_);
        saved_ = Application::persistentDataPath();
        Application::SetPersistentDataPath(root_ / "data");
        RunnerCatalog::ClearOta();
        Log::SetConsoleEnabled(false);
        // Keeps warnings only, so tests can count them exactly. The callback holds a pointer to
        // the fixture, which is why TearDown has to remove it before the fixture is destroyed.
        listener_ = Log::AddListener([this](LogLevel level, const std::string& text) {
            if (level == LogLevel::Warning) warnings_.push_back(text);
        });
    }
    void TearDown() override {
        Log::RemoveListener(listener_);
        Log::SetConsoleEnabled(true);
        RunnerCatalog::ClearOta();
        Application::SetPersistentDataPath(saved_);
        fs::remove_all(root_);
    }
    // Installs the feed's runners the way a finished download leaves them.
    fs::path Install(const OtaManifest& manifest, bool withCards = true, fs::path cache = {}) {
        if (cache.empty()) cache = root_ / "cache";
        for (const OtaRunnerEntry& e : manifest.runners) {
            fs::path folder = cache / ContentOta::SanitizeId(e.id);
            fs::create_directories(folder);
            auto put = [&](const std::string& path, const std::string& data) {
                // Only the last part of the path is used, so the cache is flat within each runner:
                // "heads/nova.vhead" becomes nova/nova.vhead. Opening the file also empties it,
                // which lets a second Install undo damage done by a test.
                std::ofstream(folder / ContentOta::FileNameOf(path), std::ios::binary) << data;
            };
            put(e.headFile, "head " + e.id);
            put(e.textures[0], "body " + e.id);
            // Index 1 is left out because that slot names no file.
            put(e.textures[2], "face " + e.id);
            put(e.outfitFile, "outfit " + e.id);
            if (withCards) put(e.cardFile, "card " + e.id);
        }
        EXPECT_TRUE(ContentOta::WriteInstalledManifest(cache, manifest));
        return cache;
    }

    fs::path root_;
    fs::path saved_;
    int listener_ = -1;
    std::vector<std::string> warnings_;
};

TEST_F(ContentOtaCache, InstalledRunnersRegisterInManifestOrder) {
    // Installed without cards, to show that a missing card only leaves the card path empty and
    // does not keep the runner out.
    fs::path cache = Install(Feed(), false);
    EXPECT_EQ(ContentOta::LoadInstalledRunners(cache), 2);
    ASSERT_EQ(RunnerCatalog::OtaCount(), 2);
    const RunnerProfile& nova = RunnerCatalog::All()[RunnerCatalog::BuiltInCount];
    EXPECT_EQ(nova.Id(), "nova");
    EXPECT_EQ(nova.LocalHeadPath(), (cache / "nova" / "nova.vhead").string());
    EXPECT_EQ(nova.LocalCardPath(), "");
    EXPECT_EQ(nova.LocalOutfitPath(), (cache / "nova" / "nova_outfit.png").string());
    EXPECT_EQ(nova.CardTitle(), "nova Star [SR]");
    // The entry names no body, so this is the default.
    EXPECT_EQ(nova.BodyBase(), "Mina");
    EXPECT_TRUE(nova.IsOta());
    EXPECT_EQ(RunnerCatalog::All()[RunnerCatalog::BuiltInCount + 1].Id(), "lumi");
}

TEST_F(ContentOtaCache, AFileThatNoLongerMatchesItsHashKeepsItsRunnerOut) {
    struct Case { const char* what; std::string file; };
    const Case cases[] = {
        {"head", "nova/nova.vhead"}, {"texture", "nova/nova_face.png"}, {"outfit", "nova/nova_outfit.png"},
        {"card", "nova/nova_card.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RunnerCatalog::ClearOta();
        warnings_.clear();
        fs::path cache = Install(Feed());
        // One extra byte is enough to break the hash. A damaged card keeps the runner out, even
        // though a missing one would not.
        std::ofstream(cache / c.file, std::ios::binary | std::ios::app) << "!";
        EXPECT_EQ(ContentOta::LoadInstalledRunners(cache), 1);
        EXPECT_EQ(RunnerCatalog::FindIndex("nova"), -1);
        EXPECT_GE(RunnerCatalog::FindIndex("lumi"), 0);
        // One damaged runner gives one warning, and lumi beside it still loads.
        ASSERT_EQ(warnings_.size(), 1u);
        EXPECT_EQ(warnings_[0].rfind("OTA cache load skipped: ", 0), 0u);
    }
    // A head file that is gone skips its runner too.
    RunnerCatalog::ClearOta();
    fs::path cache = Install(Feed());
    fs::remove(cache / "lumi" / "lumi.vhead");
    EXPECT_EQ(ContentOta::LoadInstalledRunners(cache), 1);
}

TEST_F(ContentOtaCache, AMissingOrBrokenManifestLoadsNothing) {
    EXPECT_EQ(ContentOta::LoadInstalledRunners(root_ / "nothing-here"), 0);
    // Called without a path, the loader uses the default cache.
    EXPECT_EQ(ContentOta::LoadInstalledRunners(), 0);
    fs::path cache = Install(Feed());
    // The runner folders stay intact, but without a readable manifest none of them is loaded.
    std::ofstream(cache / ContentOta::InstalledManifestName, std::ios::binary) << "{\"runners\": [";
    EXPECT_EQ(ContentOta::LoadInstalledRunners(cache), 0);
    EXPECT_EQ(RunnerCatalog::OtaCount(), 0);
    ASSERT_FALSE(warnings_.empty());
    EXPECT_EQ(warnings_.back().rfind("OTA cache load skipped: ", 0), 0u);
}

// An installed manifest far past any real one (2 GiB, sparse) is refused by
// its size at once rather than read whole at every start.
TEST_F(ContentOtaCache, AHugeInstalledManifestLoadsNothingUnread) {
    fs::path cache = Install(Feed());
    // The shift is done in a 64-bit type because 2 shifted by 30 is 2147483648, one more than a
    // 32-bit int can hold.
    fs::resize_file(cache / ContentOta::InstalledManifestName, std::uintmax_t{2} << 30);
    EXPECT_EQ(ContentOta::LoadInstalledRunners(cache), 0);
    ASSERT_FALSE(warnings_.empty());
    EXPECT_EQ(warnings_.back(), "OTA cache load skipped: the installed manifest is larger than 1024 KB");
}

TEST_F(ContentOtaCache, TheManifestIsReplacedWholeWithNoTemporaryLeft) {
    fs::path cache = Install(Feed());
    OtaManifest one = Feed();
    one.runners.pop_back();
    one.updatedAt = "later";
    // Writes the manifest only; lumi's folder stays on disk although lumi is no longer listed.
    ASSERT_TRUE(ContentOta::WriteInstalledManifest(cache, one));
    std::string error;
    auto back = OtaManifestJson::Parse(*FileUtil::ReadText(cache / ContentOta::InstalledManifestName), &error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(*back, one);
    for (const auto& item : fs::directory_iterator(cache)) {
        // Any plain file other than the manifest would be a temporary left from writing it.
        EXPECT_TRUE(item.is_directory() || item.path().filename() == ContentOta::InstalledManifestName)
            << item.path();
    }
}

TEST_F(ContentOtaCache, ALegacyGenerationInTheDefaultCacheIsPurgedAtStartUp) {
    OtaManifest legacy = Feed();
    legacy.generation = 1;
    fs::path cache = Install(legacy, true, ContentOta::CacheRoot());
    fs::create_directories(cache / ".tmp-leftover");
    // Starts the log afresh so that the purge line found below comes from this load.
    OtaRuntimeLog::Reset();

    EXPECT_EQ(ContentOta::LoadInstalledRunners(), 0);
    EXPECT_EQ(RunnerCatalog::OtaCount(), 0);
    EXPECT_TRUE(fs::is_empty(cache));
    std::string log = FileUtil::ReadText(OtaRuntimeLog::LogPath()).value_or("");
    // The three folders are nova, lumi and .tmp-leftover. The cache is empty afterwards, so the
    // manifest went too, though it is not part of the count.
    EXPECT_NE(log.find("[OTA_PURGE] Purged legacy Gen 1 cache (3 folders)\n"), std::string::npos) << log;
    OtaRuntimeLog::Reset();

    // The same manifest under an explicit root is loaded as it is.
    fs::path other = Install(legacy);
    // The generation rule holds for the default cache only; a root passed by the caller is loaded
    // whatever its generation.
    EXPECT_EQ(ContentOta::LoadInstalledRunners(other), 2);

    // The current generation in the default cache loads too.
    RunnerCatalog::ClearOta();
    Install(Feed(), true, ContentOta::CacheRoot());
    EXPECT_EQ(ContentOta::LoadInstalledRunners(), 2);
}

TEST_F(ContentOtaCache, PurgeEmptiesTheCacheAndTheRoster) {
    fs::path cache = Install(Feed());
    ASSERT_EQ(ContentOta::LoadInstalledRunners(cache), 2);
    std::ofstream(cache / "stray.txt") << "kept";
    // Returns the number of folders removed. The manifest goes as well but is not counted, and a
    // plain file that does not belong to the cache is left alone.
    EXPECT_EQ(ContentOta::PurgeAllLocalCache(cache), 2);
    EXPECT_EQ(RunnerCatalog::OtaCount(), 0);
    EXPECT_FALSE(fs::exists(cache / ContentOta::InstalledManifestName));
    EXPECT_TRUE(fs::exists(cache / "stray.txt"));
    // A cache that was never created counts as nothing to purge, not as an error.
    EXPECT_EQ(ContentOta::PurgeAllLocalCache(root_ / "absent"), 0);
}

TEST_F(ContentOtaCache, AnInstallSwapsWholeFoldersAndACrashLeavesOneWhole) {
    fs::path cache = root_ / "swap";
    auto folder = [&](const std::string& name, const std::string& content) {
        fs::create_directories(cache / name);
        std::ofstream(cache / name / "head.vhead") << content;
    };
    auto content = [&](const std::string& name) { return FileUtil::ReadText(cache / name / "head.vhead").value_or("-"); };

    folder(".tmp-nova", "first");
    // The finished download waits in .tmp-nova and takes the place of nova as a whole folder. An
    // existing nova is moved to .old-nova first and deleted once the new one is in, so neither
    // helper folder remains after success.
    ASSERT_TRUE(ContentOta::InstallRunnerFolder(cache, "nova"));
    EXPECT_EQ(content("nova"), "first");
    folder(".tmp-nova", "second");
    ASSERT_TRUE(ContentOta::InstallRunnerFolder(cache, "nova"));
    EXPECT_EQ(content("nova"), "second");
    EXPECT_FALSE(fs::exists(cache / ".tmp-nova"));
    EXPECT_FALSE(fs::exists(cache / ".old-nova"));
    // Nothing downloaded: the installed folder stays.
    EXPECT_FALSE(ContentOta::InstallRunnerFolder(cache, "nova"));
    EXPECT_EQ(content("nova"), "second");

    // Cut short after the old folder went aside, and after the new one moved in.
    fs::remove_all(cache);
    // Lumi was stopped between the two moves: it has no final folder, so the old one is put back.
    // Nova was stopped after both: its new folder is in place, so the old one is just deleted.
    folder(".old-lumi", "old");
    folder(".tmp-lumi", "new");
    folder(".old-nova", "old");
    folder("nova", "new");
    // Only a folder that was put back is counted, hence 1 for the two interrupted installs.
    EXPECT_EQ(ContentOta::RecoverInterruptedInstalls(cache), 1);
    EXPECT_EQ(content("lumi"), "old");
    EXPECT_EQ(content("nova"), "new");
    EXPECT_FALSE(fs::exists(cache / ".old-lumi"));
    EXPECT_FALSE(fs::exists(cache / ".old-nova"));
}

TEST(ContentOtaPrefs, ManifestUrlIsTrimmedAndFallsBackToTheDefault) {
    PlayerPrefs::UseMemory();
    // Relies on a store with no saved address, so this has to come before the first
    // SetManifestUrl.
    EXPECT_EQ(ContentOta::ManifestUrl(), ContentOta::DefaultManifestUrl);
    ContentOta::SetManifestUrl("  https://h.example/feed.json \n");
    EXPECT_EQ(ContentOta::ManifestUrl(), "https://h.example/feed.json");
    // Reads the stored value directly, to show that the trimming happens on saving and not only on
    // reading.
    EXPECT_EQ(PlayerPrefs::GetString(ContentOta::UrlPrefKey), "https://h.example/feed.json");
    ContentOta::SetManifestUrl("   ");
    // Blank input stores the default address itself, so the setting never holds an empty one.
    EXPECT_EQ(PlayerPrefs::GetString(ContentOta::UrlPrefKey), ContentOta::DefaultManifestUrl);
    PlayerPrefs::UseMemory();
}

}  // namespace
}  // namespace vestrel
