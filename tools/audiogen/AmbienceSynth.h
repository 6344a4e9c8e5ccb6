#pragma once
#include "engine/audio/testkit/Synth.h"

namespace vestrel {

// The two background loops. Continuous beds are rendered a little longer than
// the loop and their tail is cross-faded into their head; every slow swell has
// a whole number of periods in the loop; single events wrap around the seam.
class AmbienceSynth {
public:
    static constexpr int Rate = 44100;
    static constexpr double CrossfadeSeconds = 1.5;

    // Waves on the shore, a sea wind, a few gulls.
    static PcmClip Coast(double seconds);
    // Traffic rumble, passing cars, people talking, a bicycle bell, a crossing chirp.
    static PcmClip Street(double seconds);
};

}  // namespace vestrel
