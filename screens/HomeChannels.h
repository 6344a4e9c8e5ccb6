#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vestrel {

// The idols the home stage flips between, saved as runner ids so that a
// download that moves or removes runners cannot point a channel at the
// wrong idol or past the roster.
constexpr int MaxHomeChannels = 5;
constexpr float HomeChannelSeconds = 0.32f;
inline const std::string HomeChannelsKey = "vestrel.coast.homechannels.v1";

// Roster indices of the saved ids in order, dropping blanks, unknown ids
// (indexOf below 0), repeats and anything past the fifth.
std::vector<int> ParseHomeChannels(std::string_view saved, const std::function<int(std::string_view)>& indexOf);

// The same rules for indices chosen in memory: out-of-roster ones are dropped.
std::vector<int> KeepHomeChannels(const std::vector<int>& channels, int rosterSize);

// A channel number of any sign, wrapped into 0..count - 1 (0 with no channels).
int WrapHomeChannel(int channel, int count);

}  // namespace vestrel
