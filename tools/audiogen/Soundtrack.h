#pragma once
#include <vector>

#include "tools/audiogen/SongSynth.h"

namespace vestrel {

// The recipe of every music clip the game loads: each catalogue track at its
// catalogue tempo and chorus drop, and the fallback loops.
class Soundtrack {
public:
    static std::vector<SongRecipe> Songs();
};

}  // namespace vestrel
