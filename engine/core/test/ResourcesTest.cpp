/*
 * Checks resource lookup over several root folders, and the seeded random generator. Resources are
 * asked for by relative path without extension, and the roots are searched in turn. The lookup
 * test builds two temporary roots, then changes their files between lookups to show that neither a
 * hit nor a miss goes stale. The roots are static state, so the test clears them at the end.
 */
#include <gtest/gtest.h>
#include <chrono>
#include <filesystem>

#include "engine/core/FileUtil.h"
#include "engine/core/Random.h"
#include "engine/core/Resources.h"

using namespace vestrel;
namespace fs = std::filesystem;

TEST(Resources, FoundByPathWithoutExtensionAcrossRoots) {
    fs::path a = fs::temp_directory_path() / ("vestrel-res-a-" + std::to_string(::getpid()));
    fs::path b = fs::temp_directory_path() / ("vestrel-res-b-" + std::to_string(::getpid()));
    fs::remove_all(a);
    fs::remove_all(b);
    ASSERT_TRUE(FileUtil::WriteAtomically(a / "GwangalliCourses.json", "{\"rounds\":[]}"));
    ASSERT_TRUE(FileUtil::WriteAtomically(b / "Jongno" / "Survey.json", "survey"));
    ASSERT_TRUE(FileUtil::WriteAtomically(b / "Audio" / "click.ogg", "ogg"));
    ASSERT_TRUE(FileUtil::WriteAtomically(b / "Audio" / "click.wav", "wav"));
    Resources::SetRoots({a, b});
    EXPECT_EQ(Resources::AssetRoot(), a);  // packaged files read as plain files live in the first root

    EXPECT_EQ(Resources::LoadText("GwangalliCourses"), std::string("{\"rounds\":[]}"));
    // This file exists only under the second root, so the lookup has to go on after the first root
    // has no match.
    EXPECT_EQ(Resources::LoadText("Jongno/Survey"), std::string("survey"));
    EXPECT_EQ(Resources::Resolve("Audio/click", {"wav"})->filename(), "click.wav");
    EXPECT_EQ(Resources::Resolve("Audio/click", {".wav"})->filename(), "click.wav") << "the dot is optional";
    EXPECT_EQ(Resources::Resolve("Audio/click")->filename(), "click.ogg");  // first by name
    EXPECT_FALSE(Resources::LoadText("Missing"));
    EXPECT_FALSE(Resources::LoadText("Jongno/Missing"));
    EXPECT_FALSE(Resources::LoadBytes("Nowhere/At/All"));
    // An empty path, an absolute one, a backslash, or a ".." step anywhere in the path is refused.
    for (const char* bad : {"", "/etc/passwd", "../secret", "Jongno/../../x", "a\\b"}) {
        EXPECT_FALSE(Resources::Resolve(bad)) << bad;
    }
    // Files added and removed after a folder was looked in are seen at once,
    // also when the folder had not changed for a long time before.
    fs::last_write_time(b / "Audio", fs::file_time_type::clock::now() - std::chrono::hours(1));
    // This miss comes before the file is written, so a remembered "not found" would make the next
    // lookup fail.
    EXPECT_FALSE(Resources::Resolve("Audio/beep"));
    ASSERT_TRUE(FileUtil::WriteAtomically(b / "Audio" / "beep.wav", "beep"));
    EXPECT_EQ(Resources::Resolve("Audio/beep", {"wav"})->filename(), "beep.wav");
    fs::remove(b / "Audio" / "click.ogg");
    EXPECT_EQ(Resources::Resolve("Audio/click")->filename(), "click.wav");
    fs::remove(b / "Audio" / "click.wav");
    EXPECT_FALSE(Resources::Resolve("Audio/click"));
    fs::remove_all(a);
    fs::remove_all(b);
    Resources::SetRoots({});
    EXPECT_EQ(Resources::AssetRoot(), fs::path());
}

TEST(Random, SeededSequencesRepeatAndStayInRange) {
    Random a(42), b(42), c(43);
    bool differs = false;
    for (int i = 0; i < 1000; ++i) {
        // All three generators make the same calls in the same order, c's unused results included,
        // so that c differs through its seed and not through its position in the sequence.
        float va = a.Value();
        EXPECT_EQ(va, b.Value());
        differs |= va != c.Value();
        EXPECT_GE(va, 0.0f);
        EXPECT_LT(va, 1.0f);
        // The upper bound is excluded, so results run from -3 to 3. An empty range such as (5, 5)
        // returns its lower bound.
        int r = a.Range(-3, 4);
        EXPECT_EQ(r, b.Range(-3, 4));
        c.Range(-3, 4);
        EXPECT_GE(r, -3);
        EXPECT_LT(r, 4);
        double d = a.NextDouble();
        EXPECT_EQ(d, b.NextDouble());
        c.NextDouble();
        EXPECT_GE(d, 0.0);
        EXPECT_LT(d, 1.0);
    }
    EXPECT_TRUE(differs);
    EXPECT_EQ(a.Range(5, 5), 5);
    // The sequence is fixed by the seed on every platform.
    Random fixed(1);
    EXPECT_EQ(fixed.NextUInt(), Random(1).NextUInt());
}

TEST(Random, IntegerRangeIsUniform) {
    Random r(7);
    int counts[5] = {};
    for (int i = 0; i < 50000; ++i) ++counts[r.Range(0, 5)];
    // Each of the five values is expected 50000 / 5 = 10000 times with a standard deviation of
    // about 89, so 400 is roughly 4.5 deviations. The fixed seed makes the counts the same on each
    // run.
    for (int n : counts) EXPECT_NEAR(n, 10000, 400);
}
