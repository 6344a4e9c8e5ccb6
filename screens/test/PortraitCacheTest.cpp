/*
 * Encodes small pictures, writes them under a temporary asset root and checks which one
 * RunnerArtCache returns for a catalog index. The texture's name tells the source: an asset path
 * for a picture under the root, or the id followed by "Card" for a downloaded file. The catalog
 * and the resource roots are static state, so the fixture clears the catalog around each case and
 * sets the root before it. The cache remembers misses as well as hits, so a file must be written
 * before the first request for it.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/FileUtil.h"
#include "engine/core/Resources.h"
#include "engine/render/ImageCodec.h"
#include "engine/render/Texture2D.h"
#include "rules/RunnerCatalog.h"
#include "screens/PortraitCache.h"

namespace vestrel {
namespace {
namespace fs = std::filesystem;

// The width is widened to size_t before multiplying, so the pixel count is not computed in int.
std::vector<std::uint8_t> Png(int w, int h, Color32 c = Color32(200, 40, 90, 255)) {
    return ImageCodec::EncodePng(Image{w, h, std::vector<Color32>(std::size_t(w) * h, c)});
}

// The stream is a temporary that closes at the end of the statement, so the file is complete
// before a cache reads it.
void WriteFile(const fs::path& file, const std::vector<std::uint8_t>& bytes) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// Only the id, the two card sources and the revision vary between tests. An empty localCard
// becomes an empty string, which stands for no download.
RunnerProfile Ota(const std::string& id, const std::string& cardPath, const fs::path& localCard, int revision) {
    return RunnerProfile(id, "Ota " + id, RunnerGrade::SR, RunnerAccess::Featured, "", "", cardPath, true, true, "",
                         "", localCard.string(), revision, "", RunnerRole::Striker);
}

// An asset root of our own, so each case decides which pictures exist.
class PortraitCacheTest : public ::testing::Test {
protected:
    // The process id keeps test processes running at the same time out of each other's files.
    // Cases within one process share the path, which is why SetUp empties it first.
    fs::path root = fs::temp_directory_path() / ("portrait-cache-" + std::to_string(::getpid()));
    void SetUp() override {
        fs::remove_all(root);
        fs::create_directories(root);
        Resources::SetRoots({root});
        RunnerCatalog::ClearOta();
    }
    void TearDown() override {
        RunnerCatalog::ClearOta();
        fs::remove_all(root);
    }
    void Asset(const std::string& path, int side = 8) { WriteFile(root / (path + ".png"), Png(side, side)); }
};

TEST_F(PortraitCacheTest, CardKeyIsIdAtRevision) {
    EXPECT_EQ(RunnerArtCache::CardKey(RunnerCatalog::All()[0]), "mina@0");
    EXPECT_EQ(RunnerArtCache::CardKey(Ota("neo", "", "", 12)), "neo@12");
}

TEST_F(PortraitCacheTest, BuiltInPortraitLoadsOnceAndAMissIsRemembered) {
    Asset("RunnerProfiles/mina");
    RunnerArtCache cache;
    const Texture2D* mina = cache.Portrait(0);
    ASSERT_NE(mina, nullptr);
    EXPECT_EQ(mina->name, "RunnerProfiles/mina");
    EXPECT_EQ(cache.Portrait(0), mina);

    // harin has no portrait: the miss stands even once the file turns up,
    // so screens asking every GUI event do not search the roots again.
    EXPECT_EQ(cache.Portrait(1), nullptr);
    Asset("RunnerProfiles/harin");
    EXPECT_EQ(cache.Portrait(1), nullptr);
    // A fresh cache finds the file, so the remembered miss belongs to the one cache object and not
    // to the resource loader.
    EXPECT_NE(RunnerArtCache().Portrait(1), nullptr);
    EXPECT_EQ(cache.Portrait(-1), nullptr);
    EXPECT_EQ(cache.Portrait(RunnerCatalog::Count()), nullptr);
}

TEST_F(PortraitCacheTest, DownloadedIdolsPortraitIsItsCardNeverAProfileAsset) {
    // A decoy: were the profile path tried for a downloaded idol, this picture would be found and
    // the name check below would fail.
    Asset("RunnerProfiles/neo");
    fs::path card = root / "cache/neo/card.png";
    WriteFile(card, Png(16, 24));
    int index = RunnerCatalog::RegisterOrUpdateOta(Ota("neo", "", card, 1));
    // With the catalog cleared in SetUp, the first registration takes the index right after the
    // built-in runners.
    ASSERT_EQ(index, RunnerCatalog::BuiltInCount);
    RunnerArtCache cache;
    const Texture2D* portrait = cache.Portrait(index);
    ASSERT_NE(portrait, nullptr);
    EXPECT_EQ(portrait->name, "neo Card");
    EXPECT_EQ(portrait->width(), 16);
    EXPECT_EQ(portrait->height(), 24);
    EXPECT_EQ(cache.Card(index), portrait);
}

TEST_F(PortraitCacheTest, CardFallsBackFromDownloadToProfileCardToHoneySunset) {
    Asset("TourCards/HoneySunset");
    Asset("TourCards/Own");
    WriteFile(root / "cache/good.png", Png(8, 8));
    // One pixel over the limit on a single side is enough to refuse a file, while a side exactly
    // at the limit is accepted.
    WriteFile(root / "cache/big.png", Png(RunnerArtCache::MaxCardSide + 1, 4));
    WriteFile(root / "cache/edge.png", Png(RunnerArtCache::MaxCardSide, 2));
    // Begins like a PNG but ends after seven bytes, so it has no size to read and must fall
    // through like an absent file.
    WriteFile(root / "cache/junk.png", {0x89, 'P', 'N', 'G', 1, 2, 3});
    struct Case {
        const char* local;     // file under cache/, or empty
        const char* cardPath;  // the profile's card asset
        const char* expected;  // the texture's name, or empty for none
    } cases[] = {
        {"good.png", "TourCards/Own", "c Card"},
        {"edge.png", "TourCards/Own", "c Card"},
        {"big.png", "TourCards/Own", "TourCards/Own"},
        {"junk.png", "TourCards/Own", "TourCards/Own"},
        {"absent.png", "TourCards/Own", "TourCards/Own"},
        {"", "TourCards/Own", "TourCards/Own"},
        {"absent.png", "", "TourCards/HoneySunset"},
        {"big.png", "TourCards/Missing", "TourCards/HoneySunset"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.local) + " / " + c.cardPath);
        // Every case reuses id "c" at revision 1 and so the same card key. Without a cleared
        // catalog and a new cache, a later case could be answered by an earlier one's texture.
        RunnerCatalog::ClearOta();
        // An empty name must give an empty path; joining it to the cache directory would name the
        // directory itself.
        fs::path local = *c.local ? root / "cache" / c.local : fs::path();
        int index = RunnerCatalog::RegisterOrUpdateOta(Ota("c", c.cardPath, local, 1));
        RunnerArtCache cache;
        const Texture2D* card = cache.Card(index);
        ASSERT_NE(card, nullptr);
        EXPECT_EQ(card->name, c.expected);
    }

    // Without even the fallback there is no card, and the miss is kept.
    fs::remove(root / "TourCards/HoneySunset.png");
    RunnerCatalog::ClearOta();
    int index = RunnerCatalog::RegisterOrUpdateOta(Ota("c", "", "", 1));
    RunnerArtCache cache;
    EXPECT_EQ(cache.Card(index), nullptr);
    EXPECT_EQ(cache.Card(index), nullptr);
    // The null result takes up one entry under its key, and the second request reuses it.
    EXPECT_EQ(cache.CachedCards(), 1u);
}

TEST_F(PortraitCacheTest, NewRevisionReloadsTheCardSameRevisionKeepsIt) {
    fs::path file = root / "cache/neo.png";
    WriteFile(file, Png(4, 4, Color32(255, 0, 0, 255)));
    int index = RunnerCatalog::RegisterOrUpdateOta(Ota("neo", "", file, 2));
    RunnerArtCache cache;
    const Texture2D* first = cache.Card(index);
    ASSERT_NE(first, nullptr);

    // The file changes but the key stays "neo@2", so the cache must answer without rereading the
    // disk.
    WriteFile(file, Png(6, 6, Color32(0, 0, 255, 255)));
    EXPECT_EQ(cache.Card(index), first);
    EXPECT_EQ(first->width(), 4);

    RunnerCatalog::RegisterOrUpdateOta(Ota("neo", "", file, 3));
    const Texture2D* second = cache.Card(index);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    EXPECT_EQ(second->width(), 6);
    EXPECT_GT(second->GetPixel(1, 1).b, 0.9f);
    EXPECT_EQ(first->width(), 4);  // the old revision's texture stays alive in the table
    EXPECT_EQ(cache.CachedCards(), 2u);
}

TEST(PeekImageSize, ReadsPngAndJpegHeadersAndRefusesTheRest) {
    EXPECT_EQ(RunnerArtCache::PeekImageSize(Png(3000, 2)), (std::array<int, 2>{3000, 2}));
    std::vector<std::uint8_t> jpeg = ImageCodec::EncodeJpeg(Image{40, 24, std::vector<Color32>(40 * 24)});
    EXPECT_EQ(RunnerArtCache::PeekImageSize(jpeg), (std::array<int, 2>{40, 24}));
    // Six bytes stop before a JPEG frame header, where the dimensions are stored.
    std::vector<std::uint8_t> truncated(jpeg.begin(), jpeg.begin() + 6);
    EXPECT_FALSE(RunnerArtCache::PeekImageSize(truncated));
    EXPECT_FALSE(RunnerArtCache::PeekImageSize(std::vector<std::uint8_t>{1, 2, 3, 4, 5}));
    EXPECT_FALSE(RunnerArtCache::PeekImageSize({}));
}

}  // namespace
}  // namespace vestrel
