/*
 * Checks that a JSON object survives saving and loading with its keys in insertion order, and that
 * a missing or blank record loads as nothing.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/core/PlayerPrefs.h"
#include "rules/SavedRecord.h"

using namespace vestrel;

TEST(SavedRecord, MissingEmptyAndReadableRecords) {
    PlayerPrefs::UseMemory();
    EXPECT_FALSE(SavedRecord::Load("vestrel.test.v1"));
    PlayerPrefs::SetString("vestrel.test.v1", "  ");
    EXPECT_FALSE(SavedRecord::Load("vestrel.test.v1"));
    OrderedJson record;
    record["zeta"] = 1;
    record["alpha"] = "a";
    ASSERT_TRUE(SavedRecord::Save("vestrel.test.v1", record));
    EXPECT_EQ(PlayerPrefs::GetString("vestrel.test.v1"), "{\"zeta\":1,\"alpha\":\"a\"}");
    auto back = SavedRecord::Load("vestrel.test.v1");
    ASSERT_TRUE(back);
    EXPECT_EQ((*back)["zeta"], 1);
}

TEST(SavedRecord, UnreadableTextIsKeptUnderTheBackupKey) {
    // The last three are valid JSON but not objects, so they are refused just like the broken
    // text: one warning, with the original kept for rescue under the second key.
    for (const char* text : {"{broken", "[1,2]", "42", "\"text\""}) {
        PlayerPrefs::UseMemory();
        PlayerPrefs::SetString("vestrel.test.v1", text);
        int warnings = 0;
        int id = Log::AddListener([&](LogLevel l, const std::string&) { warnings += l == LogLevel::Warning; });
        EXPECT_FALSE(SavedRecord::Load("vestrel.test.v1"));
        Log::RemoveListener(id);
        EXPECT_EQ(warnings, 1);
        EXPECT_EQ(PlayerPrefs::GetString("vestrel.test.v1.unreadable"), text);
    }
}
