#pragma once
#include <string>
#include <vector>

#include "engine/audio/testkit/Synth.h"

namespace vestrel {

// Stand-in voices: a glottal buzz at the idol's own pitch through three
// formant filters, shaped into syllables. No words, but each cue has its own
// rhythm and melody and each idol her own pitch, timbre and pace.
class VoiceSynth {
public:
    static constexpr int Rate = 44100;

    struct Idol {
        const char* key;    // the voice key of the clip names
        double pitchHz;     // speaking pitch
        double formants;    // vocal-tract scale: above 1 brighter and younger
        double pace;        // syllable speed, 1 = normal
        double breath;      // share of breath noise in the voice
        unsigned seed;
    };
    static const std::vector<Idol>& Idols();

    // The spoken lines (file parts "start" ... "shy") and the short character
    // sounds ("enter" ... "burst"), in the order the game loads them.
    static const std::vector<std::string>& VoiceCues();
    static const std::vector<std::string>& CharacterCues();

    static PcmClip Voice(const Idol& idol, const std::string& cue);
    static PcmClip Character(const Idol& idol, const std::string& cue);
};

}  // namespace vestrel
