#pragma once
#include <array>
#include <string>
#include <string_view>

namespace vestrel {

// The stored progress a reset wipes: these keys, and every course record.
// What stays is the player's settings: language, graphics, sound and music,
// auto-next and auto-burst, the feed address and the downloaded runners.
inline constexpr std::array<std::string_view, 14> ProgressResetKeys{
    "vestrel.economy.idle.v1",       "vestrel.fandom.cheer.v1",   "vestrel.items.jewelry.v3",
    "vestrel.casting.gems.v1",       "vestrel.coast.lineup.v1",   "vestrel.coast.party.v1",
    "vestrel.coast.course.v1",       "vestrel.coast.streak.v1",   "vestrel.coast.homespots.v1",
    "vestrel.coast.homechannels.v1", "vestrel.ep0.story_seen.v1", "vestrel.ep0.tutorial_done.v1",
    "vestrel.tutorial.v1",           "vestrel.coast.02-03.v1"};

// A course record's key: "vestrel.coast." + course id + ".v1".
bool IsCourseRecordKey(std::string_view key);

// Deletes the progress keys and every course record in the store, also the
// records of courses no longer listed. Returns whether the store was written.
bool DeleteStoredProgress();

}  // namespace vestrel
