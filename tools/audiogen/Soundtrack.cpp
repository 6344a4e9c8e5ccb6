/*
 * Builds the list of recipes for the game's songs. Small helpers each take a recipe by value and
 * return a changed one, so an entry is written as nested calls: Flavour makes the base, With and
 * the switches adjust it, and Track finally stamps on the catalogue's path, tempo and drop. The
 * run, burst and home loops set those three fields themselves. No audio is rendered here.
 */
#include "tools/audiogen/Soundtrack.h"

#include <stdexcept>

#include "rules/StageTrackCatalog.h"

namespace vestrel {

namespace {
using dsp::Wave;

// Tempo, drop and path are the catalogue's; key and flavour are ours. A remix
// shares its original's seed, so it sings the same chorus tune in a new dress.
SongRecipe Track(const char* trackId, SongRecipe flavour) {
    const StageTrackInfo* track = StageTrackCatalog::Find(trackId);
    // An unknown id stops the whole list with an exception, where carrying on would leave a song
    // with default timing and no path.
    if (!track) throw std::logic_error(std::string("no catalogue track ") + trackId);
    // These three fields overwrite whatever the flavour held; all the others pass through
    // unchanged.
    flavour.path = track->ResourcePath;
    flavour.bpm = track->Bpm;
    flavour.dropAt = track->ChorusDropAt;
    return flavour;
}

// Fields not set here keep SongRecipe's defaults. `lead` and `bass` have the same type and sit
// side by side, so swapping them would compile without complaint.
SongRecipe Flavour(int root, bool minor, Groove groove, Pluck pluck, Wave lead, Wave bass, std::array<int, 4> chords,
                   std::uint32_t seed) {
    SongRecipe r;
    r.root = root;
    r.minor = minor;
    r.groove = groove;
    r.pluck = pluck;
    r.lead = lead;
    r.bass = bass;
    r.chords = chords;
    r.seed = seed;
    return r;
}

// Three plain doubles in the order brightness, swing, delay; in the calls below a 0 in the middle
// means a straight beat.
SongRecipe With(SongRecipe r, double brightness, double swing, double delay) {
    r.brightness = brightness;
    r.swing = swing;
    r.delay = delay;
    return r;
}

// This and the next two helpers each set one independent switch, so they can be nested in any
// order.
SongRecipe Driven(SongRecipe r) {
    r.drive = true;
    return r;
}

// Crackle also changes the chords: the synth gives its pad a triangle wave when this is set.
SongRecipe Crackled(SongRecipe r) {
    r.crackle = true;
    return r;
}

SongRecipe Sevenths(SongRecipe r) {
    r.sevenths = true;
    return r;
}

// The run loop and its burst layer when no stage track is found: timing of the
// game's defaults (125 beats a minute, drop at 42.3 s).
SongRecipe RunLoop(bool burstLayer) {
    // Both layers come from the same values, so they agree in key, chords, tempo, length and
    // melody; only the path and `fullLayer` differ.
    SongRecipe r = With(Flavour(67, false, Groove::FourOnFloor, Pluck::Marimba, Wave::Square, Wave::Saw, {0, 5, 3, 4}, 97),
                        0.6, 0, 0.25);
    r.path = burstLayer ? "Audio/GwangalliBurstBgm" : "Audio/GwangalliRunBgm";
    r.bpm = 125;
    r.dropAt = 42.3;
    r.fullLayer = burstLayer;
    return r;
}

SongRecipe HomeLoop() {
    // At 108 bpm the arpeggio is fast enough to play sixteenths in its choruses and builds, and
    // the 0.08 swing delays the off-sixteenths by about 11 ms.
    SongRecipe r = Sevenths(
        With(Flavour(60, false, Groove::Funk, Pluck::EPiano, Wave::Triangle, Wave::Sine, {0, 5, 1, 4}, 101), 0.35, 0.08,
             0.3));
    r.path = "Audio/GwangalliHomeBgm";
    r.bpm = 108;
    r.dropAt = 28;
    return r;
}
}  // namespace

std::vector<SongRecipe> Soundtrack::Songs() {
    using C = StageTrackCatalog;
    // Names for the bool that Flavour takes, so the key reads plainly in the table.
    const auto major = false, minor = true;
    // Equal seeds pair a song with its remix: both sing the same scale steps. Key and chords may
    // still differ, as with seed 11, where {0, 4, 5, 3} becomes {5, 3, 0, 4} and the tune moves
    // with the chords. Changing the seed in one entry of a pair would give the two different
    // tunes.
    std::vector<SongRecipe> songs = {
        Track(C::TrackGoldenWave,
              With(Flavour(64, major, Groove::FourOnFloor, Pluck::Marimba, Wave::Square, Wave::Saw, {0, 4, 5, 3}, 11),
                   0.6, 0, 0.3)),
        Track(C::TrackGoldenWaveClub,
              Driven(With(Flavour(64, major, Groove::FourOnFloor, Pluck::SquarePluck, Wave::Saw, Wave::Saw,
                                  {5, 3, 0, 4}, 11),
                          0.8, 0, 0.25))),
        Track(C::TrackGoldenHour,
              Sevenths(With(Flavour(62, major, Groove::Funk, Pluck::EPiano, Wave::Square, Wave::Square, {1, 4, 0, 5}, 23),
                            0.5, 0.12, 0.2))),
        Track(C::TrackGoldenHourNightcore,
              With(Flavour(66, major, Groove::FourOnFloor, Pluck::Bell, Wave::Pulse25, Wave::Saw, {1, 4, 0, 5}, 23),
                   0.9, 0, 0.25)),
        Track(C::TrackUnderBridge,
              With(Flavour(57, minor, Groove::FourOnFloor, Pluck::SquarePluck, Wave::Saw, Wave::Saw, {0, 5, 2, 6}, 37),
                   0.6, 0, 0.35)),
        Track(C::TrackUnderBridgeOverdrive,
              Driven(With(Flavour(57, minor, Groove::FourOnFloor, Pluck::SquarePluck, Wave::Saw, Wave::Square,
                                  {0, 5, 2, 6}, 37),
                          0.9, 0, 0.2))),
        Track(C::TrackSeoulNoir,
              With(Flavour(62, minor, Groove::FourOnFloor, Pluck::String, Wave::Square, Wave::Saw, {0, 3, 5, 4}, 41),
                   0.5, 0, 0.3)),
        Track(C::TrackSeoulNoirMidnight,
              With(Flavour(60, minor, Groove::HalfTime, Pluck::String, Wave::Sine, Wave::Sine, {0, 3, 5, 4}, 41), 0.25,
                   0, 0.5)),
        Track(C::TrackStylishSpeed,
              With(Flavour(61, minor, Groove::TwoStep, Pluck::SquarePluck, Wave::Square, Wave::Saw, {0, 6, 5, 4}, 53),
                   0.55, 0.18, 0.25)),
        Track(C::TrackStylishSpeedClub,
              With(Flavour(61, minor, Groove::TwoStep, Pluck::Marimba, Wave::Saw, Wave::Square, {0, 6, 5, 4}, 53), 0.75,
                   0.22, 0.25)),
        Track(C::TrackConquerCrown,
              With(Flavour(63, major, Groove::FourOnFloor, Pluck::Bell, Wave::Saw, Wave::Saw, {0, 5, 3, 4}, 67), 0.7, 0,
                   0.3)),
        Track(C::TrackConquerCrownEncore,
              Driven(With(Flavour(65, major, Groove::FourOnFloor, Pluck::SquarePluck, Wave::Saw, Wave::Saw,
                                  {0, 5, 3, 4}, 67),
                          0.85, 0, 0.25))),
        Track(C::TrackHomeTwilight,
              Sevenths(With(Flavour(65, major, Groove::Funk, Pluck::EPiano, Wave::Sine, Wave::Sine, {3, 4, 2, 5}, 79),
                            0.4, 0.1, 0.3))),
        Track(C::TrackPauseIntermission,
              Crackled(Sevenths(With(
                  Flavour(62, major, Groove::BoomBap, Pluck::EPiano, Wave::Sine, Wave::Sine, {3, 2, 1, 4}, 83), 0.2,
                  0.2, 0.35)))),
        RunLoop(false),
        RunLoop(true),
        HomeLoop(),
    };
    return songs;
}

}  // namespace vestrel
