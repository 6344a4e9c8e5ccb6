#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/audio/testkit/Synth.h"
#include "tools/audiogen/Dsp.h"

namespace vestrel {

// Where the kick, snare and bass fall in a bar.
enum class Groove { FourOnFloor, Funk, TwoStep, HalfTime, BoomBap };
// The instrument of the arpeggio that carries the verses.
enum class Pluck { Marimba, String, SquarePluck, EPiano, Bell };

// One song: its timing comes from the catalogue, the rest is its own flavour.
struct SongRecipe {
    std::string path;  // asset path, without extension
    double bpm = 120;
    double dropAt = 30;  // song second of the first chorus
    int root = 60;       // MIDI note of the key's tonic
    bool minor = false;
    Groove groove = Groove::FourOnFloor;
    Pluck pluck = Pluck::Marimba;
    dsp::Wave lead = dsp::Wave::Square;
    dsp::Wave bass = dsp::Wave::Saw;
    std::array<int, 4> chords{0, 4, 5, 3};  // scale degrees, one a bar
    double swing = 0;                       // late off-sixteenths, as a fraction of a sixteenth
    double brightness = 0.5;                // 0 dark to 1 bright
    double delay = 0.25;                    // echo send of the pluck and lead
    bool drive = false;                     // overdriven bass
    bool crackle = false;                   // record noise
    bool sevenths = false;                  // four-note chords
    std::uint32_t seed = 1;
    bool fullLayer = false;  // the chorus arrangement throughout (the burst layer)
    double seconds = 150;    // rounded to whole bars
};

// Renders a song as a seamless loop: whole bars, a rising build over the 16
// beats before each chorus and the chorus landing exactly at `dropAt` with a
// crash, the full arrangement and a lead only heard there. The catalogue's drop
// is rarely a whole number of bars from second 0, so the beat grid is shifted
// (the clip starts a little into or before its first bar) to put the drop on a bar line.
class SongSynth {
public:
    enum class Part { Intro, Verse, Build, Breath, Chorus, Outro };
    struct Section {
        Part part;
        double start, end;  // seconds
    };

    static constexpr int Rate = 44100;

    static long LengthFrames(const SongRecipe& recipe);
    // Seconds from the clip's start to the beat grid's first bar line (within half a bar either way).
    static double GridOffset(const SongRecipe& recipe);
    // The sections on the beat grid; heard `GridOffset` seconds later, round the loop.
    static std::vector<Section> Arrange(const SongRecipe& recipe);
    static PcmClip Render(const SongRecipe& recipe);
};

}  // namespace vestrel
