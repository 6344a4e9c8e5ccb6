#pragma once
#include <cstdint>

namespace vestrel {

// What the featured idol does when the player taps her on the home stage;
// shared with the home screens and the sound.
enum class HomeReaction : std::int32_t { None = 0, Wave = 1, Peace = 2, BigHeart = 3, Shy = 4, Surprise = 5 };

}  // namespace vestrel
