/*
 * Turns a song recipe into a stereo clip that loops. Arrange first cuts the song into sections on
 * a beat grid, and Song then walks that grid in sixteenths, letting the drum, bass, arpeggio, pad
 * and lead methods write their notes into three shared loop buffers. Crashes, booms and risers
 * follow, placed by section instead of by step. Mix runs last, since it reads the finished buffers
 * to add echoes, ducking, section levels and the final loudness. Note times are in grid seconds
 * throughout; Frame converts them to clip frames and GridTime converts back.
 */
#include "tools/audiogen/SongSynth.h"

#include <cmath>

namespace vestrel {

using namespace dsp;

namespace {
constexpr int Rate = SongSynth::Rate;
// Every song's integrated loudness, LUFS.
constexpr double SongLoudness = -15;
// The level of everything but the choruses against them (-5 dB).
constexpr double OutsideChorus = 0.56;
using Part = SongSynth::Part;

// Semitones above the tonic for scale degrees 0 to 6; Note handles degrees outside that range.
constexpr int MajorScale[7] = {0, 2, 4, 5, 7, 9, 11};
constexpr int MinorScale[7] = {0, 2, 3, 5, 7, 8, 10};

// Sixteen steps a bar, bit n set = a hit on step n.
struct Pattern {
    // A bit in `octaveUp` does nothing by itself: it lifts a bass note by 12 semitones where the
    // bass also plays on that step.
    std::uint16_t kick, snare, bass, octaveUp;
};

// Packs step numbers into a mask: {0, 4, 8, 12} becomes 1 + 16 + 256 + 4096 = 0x1111. Steps must
// lie between 0 and 15 to fit the 16 bits.
constexpr std::uint16_t Steps(std::initializer_list<int> steps) {
    std::uint16_t mask = 0;
    for (int s : steps) mask |= std::uint16_t(1u << s);
    return mask;
}

// FourOnFloor puts its bass on the eighths between the kicks, so the two do not sound together;
// HalfTime has one snare a bar, on step 8, where the other grooves have two.
Pattern PatternOf(Groove groove) {
    switch (groove) {
        case Groove::FourOnFloor: return {Steps({0, 4, 8, 12}), Steps({4, 12}), Steps({2, 6, 10, 14}), 0};
        case Groove::Funk: return {Steps({0, 8}), Steps({4, 12}), Steps({0, 3, 8, 10, 12, 14}), Steps({3, 14})};
        case Groove::TwoStep: return {Steps({0, 7, 10}), Steps({4, 12}), Steps({0, 6, 10, 13}), Steps({13})};
        case Groove::HalfTime: return {Steps({0, 10}), Steps({8}), Steps({0, 3, 10}), 0};
        case Groove::BoomBap: return {Steps({0, 7, 10}), Steps({4, 12}), Steps({0, 7, 10}), 0};
    }
    // A value outside the enum gives empty masks, so no kick, snare or patterned bass note is
    // struck.
    return {};
}

bool Hit(std::uint16_t mask, int step) { return (mask >> (step & 15)) & 1u; }

// Scale degree (any integer) to a MIDI note, `octave` octaves above the tonic.
int Note(const SongRecipe& r, int degree, int octave) {
    const int* scale = r.minor ? MinorScale : MajorScale;
    // C++ keeps the sign in `%`, so a negative degree needs the second wrap. Degree -1 gives d = 6
    // and octaves = -1, which in major is root + 11 - 12, one semitone below the tonic.
    int d = ((degree % 7) + 7) % 7;
    int octaves = (degree - d) / 7;
    return r.root + scale[d] + 12 * (octave + octaves);
}

// The working state of one render. The buffers are not cleared between calls, so a Song is good
// for a single Render.
class Song {
public:
    explicit Song(const SongRecipe& recipe)
        : r(recipe),
          beat(60.0 / recipe.bpm),
          offset(SongSynth::GridOffset(recipe)),
          frames(SongSynth::LengthFrames(recipe)),
          sections(SongSynth::Arrange(recipe)),
          drums(frames, Rate, true),
          music(frames, Rate, true),
          send(frames, Rate, true) {}

    // MakeMotif has to run before the loop because Lead reads the rhythm, motif and answer it
    // draws.
    PcmClip Render() {
        MakeMotif();
        const double step = beat / 4;
        // The length is a whole number of bars, so this is a multiple of 16; rounding absorbs the
        // fraction lost when the length became whole frames. At 125 bpm a step is 5292 frames, and
        // 6604416 frames make 1248 steps, or 78 bars.
        const long steps = std::lround(frames / (step * Rate));
        for (long s = 0; s < steps; ++s) {
            // Swing delays the odd sixteenths only, so the beats and eighths stay on the grid.
            double t = s * step + (s % 2 ? r.swing * step : 0);
            Part part = PartAt(t);
            int stepInBar = int(s % 16);
            long bar = s / 16;
            Drums(t, part, stepInBar, s);
            Bass(t, part, stepInBar, bar);
            Arpeggio(t, part, stepInBar, bar);
            if (stepInBar == 0) Pad(t, part, bar);
            if (part == Part::Chorus) Lead(t, stepInBar, bar);
        }
        Drops();
        if (r.crackle) Crackle();
        return Mix();
    }

private:
    Part PartAt(double t) const {
        // The full layer reports a chorus at all times, which switches on the lead and the fuller
        // drums without changing the sections themselves.
        if (r.fullLayer) return Part::Chorus;
        for (const auto& s : sections)
            if (t >= s.start && t < s.end) return s.part;
        // Reached when no section holds `t`. Sections are half-open, so a time on a boundary
        // belongs to the later one.
        return Part::Outro;
    }
    const SongSynth::Section* SectionAt(double t) const {
        for (const auto& s : sections)
            if (t >= s.start && t < s.end) return &s;
        return nullptr;
    }
    // 0 at the start of the section holding `t`, 1 at its end.
    double Progress(double t) const {
        const auto* s = SectionAt(t);
        // The floor on the length guards against dividing by zero; a time outside the sections
        // counts as progress 0.
        return s ? (t - s->start) / std::max(1e-6, s->end - s->start) : 0;
    }
    // Near the end of the loop the outro thins out to the intro's texture.
    bool Sparse(double t, Part part) const {
        // The last eight beats of the outro count as sparse, so the loop's end matches the thin
        // intro that follows it.
        double end = double(frames) / Rate;
        return part == Part::Intro || (part == Part::Outro && t > end - 8 * beat);
    }
    // The four chords repeat every four bars. `bar` must not be negative, as it becomes an
    // unsigned index.
    int ChordAt(long bar) const { return r.chords[std::size_t(bar % 4)]; }
    // Song time is counted on the beat grid; the grid sits `offset` seconds into the clip.
    long Frame(double t) const { return std::lround((t + offset) * Rate); }
    // The reverse of Frame, wrapped into the loop. With an offset of 0.06 s and a length of 149.76
    // s, frame 0 gives -0.06 and so 149.70: the clip opens with the last moments of the song.
    double GridTime(long frame) const {
        double length = double(frames) / Rate, t = double(frame) / Rate - offset;
        return t < 0 ? t + length : t >= length ? t - length : t;
    }

    // Drums ------------------------------------------------------------------
    void Drums(double t, Part part, int stepInBar, long s) {
        Pattern p = PatternOf(r.groove);
        bool chorus = part == Part::Chorus;
        double level = chorus ? 1.0 : part == Part::Verse ? 0.8 : 0.65;
        // Nothing is struck in the breath; earlier notes may still ring through it, and Gate
        // lowers those.
        if (part == Part::Breath) return;
        if (part == Part::Build) {
            BuildRoll(t, s);
            // The build keeps a kick on each beat, growing from 0.75 to nearly full level, in
            // place of the groove's own pattern.
            if (stepInBar % 4 == 0) Kick(t, 0.75 + 0.25 * Progress(t));
            return;
        }
        bool sparse = Sparse(t, part);
        // The kick comes in halfway through the intro, so a run never starts on a near-silent bar.
        bool kickIn = !sparse || (part == Part::Intro && Progress(t) >= 0.5);
        // The kick is left out right at a drop, where Drops places a boom and a crash instead.
        if (kickIn && Hit(p.kick, stepInBar) && !NearDrop(t)) Kick(t, level);
        if (!sparse && Hit(p.snare, stepInBar)) Snare(t, 0.55 * level);
        // A faint extra snare on the last eighth of the bar leads into the next one.
        if (chorus && r.groove == Groove::FourOnFloor && (stepInBar == 14)) Snare(t, 0.18);
        // Hats: sixteenths in choruses and busy grooves, else eighths; open hats on the off-beats.
        bool sixteenths = chorus || r.groove == Groove::Funk || r.groove == Groove::TwoStep;
        if (sixteenths || stepInBar % 2 == 0) {
            // The off-beat eighth is loudest at 1.0, the beat itself gets 0.7 and the odd
            // sixteenths 0.45.
            double accent = stepInBar % 4 == 2 ? 1.0 : stepInBar % 2 ? 0.45 : 0.7;
            bool open = stepInBar % 4 == 2 && (chorus || r.groove == Groove::FourOnFloor) && !sparse;
            Hat(t, 0.16 * accent * level, open, stepInBar % 2 ? 0.35 : -0.25);
        }
    }

    bool NearDrop(double t) const {
        // 0.35 of a beat is 1.4 steps, so this covers the drop's first two sixteenths. The small
        // tolerance catches a step time that rounds to just under the section's start.
        for (const auto& s : sections)
            if (s.part == Part::Chorus && t >= s.start - 1e-9 && t < s.start + 0.35 * beat) return true;
        return false;
    }

    void BuildRoll(double t, long s) {
        double x = Progress(t);
        // The roll doubles in speed twice: quarter notes in the first half, eighths up to three
        // quarters, then sixteenths. At x = 0.6 it strikes every second step with gain 0.44.
        int every = x < 0.5 ? 4 : x < 0.75 ? 2 : 1;
        if (s % every == 0) Snare(t, 0.2 + 0.4 * x);
    }

    void Kick(double t, double gain) {
        long at = Frame(t);
        // Seeding from the start frame gives hits at different times different noise. The other
        // drums mix in a constant of their own, so drums struck on the same frame do not share a
        // seed.
        Noise n{std::uint32_t(at)};
        double phase = 0;
        for (int i = 0; i < int(0.42 * Rate); ++i) {
            double u = double(i) / Rate;
            // The pitch falls from 166 Hz towards 46 Hz, passing about 90 Hz after 28 ms. Phase is
            // summed sample by sample because the frequency keeps changing; multiplying time by
            // the current frequency would bend the pitch wrongly.
            phase += TwoPi * (46 + 120 * std::exp(-u / 0.028)) / Rate;
            double v = std::sin(phase) * std::exp(-u / 0.30) + (u < 0.004 ? 0.4 * n.White() * (1 - u / 0.004) : 0);
            drums.Add(at + i, 0.85 * gain * v);
        }
    }

    void Snare(double t, double gain) {
        long at = Frame(t);
        Noise n(std::uint32_t(at) ^ 0x51u);
        BandPass body;
        body.Set(r.groove == Groove::BoomBap ? 1400 : 1900, 1800, Rate);
        OnePoleHighPass hp;
        hp.SetHz(600, Rate);
        for (int i = 0; i < int(0.22 * Rate); ++i) {
            double u = double(i) / Rate;
            // A clap's three quick slaps, then the snare's rattle.
            double slaps = (u < 0.024) ? std::exp(-std::fmod(u, 0.008) / 0.0025) : 0;
            double tail = std::exp(-u / 0.07);
            double tone = std::sin(TwoPi * 185 * u) * std::exp(-u / 0.03);
            // The larger envelope wins. At 8 ms the second slap is back at 1 while the tail is at
            // 0.89, and at 16 ms it is 1 against 0.80, so the slaps stand out briefly and the tail
            // carries the rest.
            double v = hp(body(n.White()) * 2.2 * std::max(slaps, tail)) + 0.35 * tone;
            drums.Add(at + i, gain * v, 0.05);
        }
    }

    void Hat(double t, double gain, bool open, double pan) {
        long at = Frame(t);
        Noise n(std::uint32_t(at) ^ 0xA7u);
        // Two high-passes in series cut the lows more steeply than one would.
        OnePoleHighPass hp1, hp2;
        hp1.SetHz(6500, Rate);
        hp2.SetHz(6500, Rate);
        double decay = open ? 0.11 : 0.028;
        // Five decay times bring the level below 1%, so stopping there leaves no audible click.
        for (int i = 0; i < int(decay * 5 * Rate); ++i) {
            double u = double(i) / Rate;
            drums.Add(at + i, gain * hp2(hp1(n.White())) * std::exp(-u / decay), pan);
        }
    }

    void Crash(double t, double gain) {
        long at = Frame(t);
        // Each side has its own noise and its own filter state, which makes the crash wide;
        // sharing them would collapse it to the centre.
        Noise nl(std::uint32_t(at) ^ 0xC1u), nr(std::uint32_t(at) ^ 0xC2u);
        OnePoleHighPass hl, hr;
        hl.SetHz(3500, Rate);
        hr.SetHz(3500, Rate);
        for (int i = 0; i < int(2.6 * Rate); ++i) {
            double u = double(i) / Rate;
            // The 2 ms ramp keeps the noise from starting with a click.
            double env = std::exp(-u / 0.7) * std::min(1.0, u / 0.002);
            drums.AddStereo(at + i, gain * env * hl(nl.White()), gain * env * hr(nr.White()));
        }
    }

    // The chorus lands: crash, a sub boom, and the build's riser before it.
    void Drops() {
        for (const auto& s : sections) {
            if (s.part == Part::Chorus) {
                Crash(s.start, 0.55);
                Boom(s.start);
            }
            // The full layer plays no build, so it gets no riser.
            if (s.part == Part::Build && !r.fullLayer) Riser(s.start, s.end);
        }
        if (r.fullLayer) {
            double bar = 4 * beat;
            // One crash every eight bars. The small margin stops a last one from landing on the
            // loop's end, where it would double the crash at the start.
            for (double t = 0; t < double(frames) / Rate - 1e-6; t += 8 * bar) Crash(t, 0.4);
        }
    }

    void Boom(double t) {
        long at = Frame(t);
        double phase = 0;
        for (int i = 0; i < int(1.2 * Rate); ++i) {
            double u = double(i) / Rate;
            // The same falling-pitch method as the kick, but lower and longer: from 120 Hz towards
            // 40 Hz.
            phase += TwoPi * (40 + 80 * std::exp(-u / 0.05)) / Rate;
            drums.Add(at + i, 0.9 * std::sin(phase) * std::exp(-u / 0.45));
        }
    }

    // Noise swept up an octave band at a time and a rising tone, to the breath before the drop.
    void Riser(double start, double end) {
        long a = Frame(start), b = Frame(end);
        Noise n(std::uint32_t(a) ^ 0x77u);
        BandPass band;
        double phase = 0;
        for (long i = a; i < b; ++i) {
            double x = double(i - a) / double(b - a);
            // The band climbs from 300 Hz to 7200 Hz by equal ratios, passing about 1470 Hz
            // halfway. It is retuned once in 32 frames, which is fine enough for so slow a sweep.
            if ((i - a) % 32 == 0) band.Set(300 * std::pow(24.0, x), 300 * std::pow(24.0, x) * 0.6, Rate);
            // Adding 12 * x semitones raises the tone by exactly one octave over the build.
            phase += TwoPi * MidiHz(Note(r, 0, 0) + 12 * x) / Rate;
            double v = 0.5 * band(n.White()) * x * x + 0.05 * std::sin(phase) * x;
            music.Add(i, v * 0.8);
        }
    }

    // Bass -------------------------------------------------------------------
    void Bass(double t, Part part, int stepInBar, long bar) {
        if (part == Part::Breath || Sparse(t, part)) return;
        Pattern p = PatternOf(r.groove);
        bool build = part == Part::Build;
        // A build plays straight eighths. Elsewhere the groove decides, but a chorus also gets its
        // downbeat, which FourOnFloor's own pattern leaves empty.
        bool on = build ? stepInBar % 2 == 0 : Hit(p.bass, stepInBar) || (part == Part::Chorus && stepInBar == 0);
        if (!on) return;
        // Builds hold the tonic whatever the chord. The note is then folded into MIDI 33 to 50,
        // which is wider than an octave, so the two loops cannot undo each other. An octave jump
        // therefore survives only from 38 or below: 36 rises to 48, but 45 rises to 57 and folds
        // back to 45.
        int note = Note(r, build ? 0 : ChordAt(bar), -2) + (Hit(p.octaveUp, stepInBar) ? 12 : 0);
        while (note > 50) note -= 12;
        while (note < 33) note += 12;
        double length = (build ? 2 : 1.6) * beat / 4;
        long at = Frame(t);
        Oscillator osc, sub;
        StateVariable filter;
        double gain = part == Part::Chorus ? 0.45 : 0.33;
        for (int i = 0; i < int(length * Rate); ++i) {
            double u = double(i) / Rate;
            // The filter opens on the attack and closes towards 180. With a brightness of 0.6 it
            // starts at 180 + 500 + 540 = 1220.
            if (i % 16 == 0) filter.Set(180 + (500 + 900 * r.brightness) * std::exp(-u / 0.07), 0.35, Rate);
            double v = filter(osc.Step(r.bass, MidiHz(note), Rate)) + 0.5 * sub.Step(Wave::Sine, MidiHz(note), Rate);
            // tanh holds the result within 0.6 either way. It comes before the envelope, so the
            // amount of distortion does not fade with the note.
            if (r.drive) v = std::tanh(2.5 * v) * 0.6;
            music.Add(at + i, gain * v * Envelope(u, length, 0.003, 0.2, 0.7, 0.02));
        }
    }

    // Arpeggio ---------------------------------------------------------------
    void Arpeggio(double t, Part part, int stepInBar, long bar) {
        if (part == Part::Breath) return;
        // Below 100 bpm the arpeggio stays on eighths even in choruses and builds.
        bool sixteenths = r.bpm < 100 ? false : part == Part::Chorus || part == Part::Build;
        if (!sixteenths && stepInBar % 2) return;
        static constexpr int Order[8] = {0, 2, 4, 7, 4, 2, 4, 7};
        // The eight-note figure fills half a bar in sixteenths and a whole bar in eighths. Entries
        // are scale steps above the chord's root, so 7 is its octave.
        int degree = ChordAt(bar) + Order[(stepInBar / (sixteenths ? 1 : 2)) % 8];
        int note = Note(r, degree, r.pluck == Pluck::EPiano ? 0 : 1);
        double gain = part == Part::Chorus ? 0.12 : 0.11;
        PluckNote(t, note, gain, stepInBar % 4 < 2 ? -0.4 : 0.4);
    }

    void PluckNote(double t, int note, double gain, double pan) {
        long at = Frame(t);
        double hz = MidiHz(note);
        switch (r.pluck) {
            case Pluck::String: {
                // A plucked string (Karplus-Strong): noise in a delay line the length of one period.
                Noise n(std::uint32_t(at) ^ 0x3Fu);
                // The line's length sets the pitch: at 440 Hz, 44100 / 440 = 100.2 gives 100
                // cells. The minimum of two keeps the line from being empty, which would break the
                // modulo below.
                std::vector<double> line(std::size_t(std::max(2.0, Rate / hz)));
                for (auto& v : line) v = n.White();
                std::size_t k = 0;
                double last = 0;
                for (int i = 0; i < int(0.7 * Rate); ++i) {
                    double v = line[k];
                    // Averaging neighbouring samples wears away the high partials first, and 0.996
                    // takes a little more on each trip round, so the string dulls as it fades.
                    line[k] = 0.996 * 0.5 * (v + last);
                    last = v;
                    k = (k + 1) % line.size();
                    double out = gain * 0.8 * v * Envelope(double(i) / Rate, 0.7, 0.001, 10, 1, 0.05);
                    music.Add(at + i, out, pan);
                    // The dry note goes to `music`; this copy is heard only through the echoes in
                    // Mix.
                    send.Add(at + i, out * r.delay);
                }
                return;
            }
            default: break;
        }
        double length = r.pluck == Pluck::EPiano ? 0.9 : 0.35;
        Oscillator a, b;
        StateVariable filter;
        for (int i = 0; i < int(length * Rate); ++i) {
            double u = double(i) / Rate;
            double v = 0;
            switch (r.pluck) {
                case Pluck::Marimba:
                    v = (a.Step(Wave::Sine, hz, Rate) + 0.25 * b.Step(Wave::Sine, 4 * hz, Rate) * std::exp(-u / 0.01)) *
                        std::exp(-u / 0.09);
                    break;
                case Pluck::SquarePluck:
                    if (i % 16 == 0) filter.Set(400 + 4000 * r.brightness * std::exp(-u / 0.05), 0.5, Rate);
                    v = filter(a.Step(Wave::Pulse25, hz, Rate)) * std::exp(-u / 0.12);
                    break;
                case Pluck::EPiano:
                    // The octave partial dies much faster than the note itself, and the last
                    // factor is a 5 Hz tremolo of 15%.
                    v = (a.Step(Wave::Sine, hz, Rate) + 0.3 * b.Step(Wave::Sine, 2 * hz, Rate) * std::exp(-u / 0.08)) *
                        std::exp(-u / 0.45) * (1 + 0.15 * std::sin(TwoPi * 5 * u));
                    break;
                case Pluck::Bell:
                    // Two-operator FM: the bright strike fades to a pure tone.
                    v = std::sin(TwoPi * a.phase + 2.0 * std::exp(-u / 0.15) * std::sin(TwoPi * b.phase)) *
                        std::exp(-u / 0.25);
                    // Here the oscillators only hold phases, counted in turns, so they are
                    // advanced and wrapped by hand. The 3.5 ratio yields partials such as 4.5
                    // times the note, off its harmonic series, hence the metallic strike.
                    a.phase = std::fmod(a.phase + hz / Rate, 1.0);
                    b.phase = std::fmod(b.phase + 3.5 * hz / Rate, 1.0);
                    break;
                case Pluck::String: break;
            }
            double out = gain * v * Envelope(u, length, 0.002, 10, 1, 0.03);
            music.Add(at + i, out, pan);
            send.Add(at + i, out * r.delay);
        }
    }

    // Pad --------------------------------------------------------------------
    void Pad(double t, Part part, long bar) {
        if (part == Part::Breath) return;
        bool chorus = part == Part::Chorus;
        // The chord runs 0.35 s past its bar, the same figure the envelope below ends with, so it
        // fades out under the next chord.
        double length = 4 * beat + 0.35;
        int degree = ChordAt(bar);
        std::vector<int> notes = {Note(r, degree, 0), Note(r, degree + 2, 0), Note(r, degree + 4, 0)};
        if (r.sevenths) notes.push_back(Note(r, degree + 6, 0));
        // Notes more than nine semitones above the tonic drop an octave, which keeps successive
        // chords close together. In major, degree 4 gives 7, 11 and 14 above the root, played as
        // 7, -1 and 2.
        for (int& n : notes)
            while (n > r.root + 9) n -= 12;
        double cutoff = (chorus ? 1400 : 700) + 2200 * r.brightness * (chorus ? 1 : 0.5);
        // Dividing by the square root of the note count keeps three-note and four-note chords
        // about equally loud.
        double gain = (chorus ? 0.11 : 0.055) / std::sqrt(double(notes.size()));
        Wave wave = r.crackle || r.pluck == Pluck::EPiano ? Wave::Triangle : Wave::Saw;
        long at = Frame(t);
        for (std::size_t k = 0; k < notes.size(); ++k) {
            Oscillator left, right;
            // Separate starting phases keep the voices and the two sides from beginning in step.
            left.phase = 0.13 * double(k);
            right.phase = 0.57 + 0.29 * double(k);
            StateVariable fl, fr;
            fl.Set(cutoff, 0.2, Rate);
            fr.Set(cutoff, 0.2, Rate);
            double hz = MidiHz(notes[k]);
            for (int i = 0; i < int(length * Rate); ++i) {
                double env = Envelope(double(i) / Rate, length, chorus ? 0.02 : 0.25, 10, 1, 0.35) * gain;
                // The sides are tuned 0.16 semitones apart, which widens the pad; at 220 Hz they
                // beat about twice a second.
                double l = fl(left.Step(wave, hz * Semitones(-0.08), Rate));
                double rr = fr(right.Step(wave, hz * Semitones(0.08), Rate));
                music.AddStereo(at + i, env * l, env * rr);
            }
        }
    }

    // Lead -------------------------------------------------------------------
    // A two-bar motif of scale steps over the chord root, sung over every pair
    // of bars of a chorus; the second pair ends on a different note so it answers.
    void MakeMotif() {
        // One bit per eighth, the first in the highest bit. Each mask has that bit set, so both
        // bars of the motif open with a note.
        static constexpr std::uint8_t Rhythms[6] = {0b10110110, 0b10101101, 0b11011010, 0b10010111, 0b11101010, 0b10110101};
        static constexpr int Degrees[7] = {0, 2, 4, 1, 4, 7, 5};
        // The tune depends on the seed alone, so recipes with equal seeds share rhythm and scale
        // steps whatever their key, chords or tempo. Adding or reordering draws here would change
        // the melody of existing songs.
        Noise n(r.seed ^ 0x1EADu);
        for (int b = 0; b < 2; ++b) rhythm[b] = Rhythms[n.Int(6)];
        int last = 4;
        for (int& d : motif) {
            int step = n.Int(7);
            // Six notes in ten are picked from the table; the rest move one scale step from the
            // previous note. The clamp stops a run from wandering off: a step up from 7 stays at
            // 7.
            d = (n.Uniform() < 0.6) ? Degrees[step] : last + (n.Uniform() < 0.5 ? 1 : -1);
            d = std::clamp(d, -1, 7);
            last = d;
        }
        // Chosen to differ from the motif's final slot: 4 if that is the tonic, otherwise the
        // tonic.
        answer = motif[15] == 0 ? 4 : 0;
    }

    void Lead(double t, int stepInBar, long bar) {
        if (stepInBar % 2) return;
        int slot = stepInBar / 2;
        int b = int(bar % 2);
        if (!((rhythm[b] >> (7 - slot)) & 1)) return;
        int index = b * 8 + slot;
        int degree = motif[std::size_t(index)];
        bool secondPair = bar % 4 >= 2;
        // Slots 14 and 15 are the last beat of the second bar, so the answer is heard in the
        // fourth bar of each group.
        if (secondPair && index >= 14) degree = answer;
        // Until the next onset, at most a beat.
        int gap = 1;
        while (gap < 2 && slot + gap < 8 && !((rhythm[b] >> (7 - slot - gap)) & 1)) ++gap;
        // `gap` counts eighths, and 0.92 leaves a small space before the next note. At 125 bpm a
        // gap of 2 lasts 0.44 s.
        double length = gap * beat / 2 * 0.92;
        // The melody follows the chord and is then folded to between 10 and 26 semitones above the
        // tonic. In major, chord 3 with degree 7 lands 29 above and drops to 17.
        int note = Note(r, ChordAt(bar) + degree, 1);
        while (note < r.root + 10) note += 12;
        while (note > r.root + 26) note -= 12;
        LeadNote(t, note, length);
    }

    void LeadNote(double t, int note, double length) {
        long at = Frame(t);
        double hz = MidiHz(note);
        Oscillator osc, octave;
        StateVariable filter;
        for (int i = 0; i < int((length + 0.05) * Rate); ++i) {
            double u = double(i) / Rate;
            // Vibrato waits 0.12 s and takes another 0.15 s to reach full depth, so short notes
            // stay nearly straight.
            double vibrato = Semitones(0.18 * std::sin(TwoPi * 5.5 * u) * std::min(1.0, std::max(0.0, u - 0.12) / 0.15));
            if (i % 16 == 0) filter.Set(900 + 3500 * r.brightness * (0.6 + 0.4 * std::exp(-u / 0.2)), 0.3, Rate);
            double v = filter(osc.Step(r.lead, hz * vibrato, Rate) + 0.3 * octave.Step(Wave::Sine, 2 * hz * vibrato, Rate));
            double out = 0.26 * v * Envelope(u, length + 0.05, 0.006, 0.3, 0.75, 0.05);
            music.Add(at + i, out, 0);
            send.Add(at + i, out * (r.delay + 0.1));
        }
    }

    // Record noise: a soft hiss and sparse clicks.
    void Crackle() {
        Noise n(r.seed ^ 0xC4Au);
        OnePoleLowPass lp;
        lp.SetHz(3000, Rate);
        for (long i = 0; i < frames; ++i) {
            double v = 0.006 * lp(n.White());
            // A chance of 2 / Rate per frame averages two clicks a second.
            if (n.Uniform() < 2.0 / Rate) v += 0.08 * n.White();
            drums.Add(i, v);
        }
    }

    double Fader(double t) const { return PartAt(t) == Part::Chorus ? 1.0 : OutsideChorus; }

    // The held breath before a drop: whatever still rings is cut down to a whisper.
    double Gate(double t) const {
        // The level falls from 1 to 0.1 within 27 ms and returns to 1 at the drop.
        for (const auto& s : sections)
            if (s.part == Part::Breath && t >= s.start && t < s.end) return std::max(0.1, 1 - (t - s.start) / 0.03);
        return 1;
    }

    // Mix --------------------------------------------------------------------
    PcmClip Mix() {
        // Echoes a dotted eighth apart, alternating sides, read around the loop.
        long gap = std::lround(0.75 * beat * Rate);
        LoopBuffer out(frames, Rate, true);
        const bool pumps = r.groove == Groove::FourOnFloor;
        // The arrangement's fader: all but the choruses sit lower, so every drop lifts
        // the song, however busy its build. It moves in a few milliseconds, so the
        // drop lands at once and a chorus's last notes do not step down.
        const double glide = 1 - std::exp(-1.0 / (0.005 * Rate));
        // Starting from the level that belongs to frame 0 avoids a fade at the top of the clip.
        double fader = Fader(GridTime(0));
        for (long i = 0; i < frames; ++i) {
            double t = GridTime(i);
            fader += glide * (Fader(t) - fader);
            double inBeat = std::fmod(t, beat);
            double depth = pumps ? (PartAt(t) == Part::Chorus ? 0.45 : 0.3) : 0.12;
            // The music dips on each beat and recovers with a 90 ms time constant; drums and
            // echoes do not dip. In a pumping chorus it falls to 0.55 and is back to about 0.83
            // after 90 ms.
            double pump = 1 - depth * std::exp(-inBeat / 0.09);
            double l = drums.left[i] + pump * music.left[i];
            double rr = drums.right[i] + pump * music.right[i];
            double g = 0.38;
            for (int k = 1; k <= 4; ++k, g *= 0.5) {
                // Near the start of the clip `i - k * gap` is negative; Index brings it round to
                // the loop's end, so the last notes echo over the beginning. The four echoes have
                // gains 0.38, 0.19, 0.095 and 0.0475.
                double echo = g * send.left[std::size_t(send.Index(i - k * gap))];
                (k % 2 ? l : rr) += echo;
            }
            double gate = Gate(t) * fader;
            out.AddStereo(i, gate * l, gate * rr);
        }
        // Loudness is set after the gate and fader, since both change what is measured.
        MasterToLoudness(out, SongLoudness);
        return ToClip(out, 2);
    }

    // A reference, so the recipe must outlive the Song.
    const SongRecipe& r;
    double beat, offset;
    // Members are initialised in the order declared here and the buffers take `frames`, so it must
    // stay above them.
    long frames;
    std::vector<SongSynth::Section> sections;
    LoopBuffer drums, music, send;
    std::array<int, 16> motif{};
    std::array<std::uint8_t, 2> rhythm{};
    int answer = 0;
};
}  // namespace

long SongSynth::LengthFrames(const SongRecipe& recipe) {
    double bar = 4 * 60.0 / recipe.bpm;
    // Whole bars let the groove carry on across the seam. At 125 bpm a bar is 1.92 s, so 150 s is
    // 78.125 bars, rounded to 78, or 149.76 s.
    double bars = std::max(1.0, std::round(recipe.seconds / bar));
    return std::lround(bars * bar * Rate);
}

// Example: 78 bars at 125 bpm is 312 beats, with the drop on beat 88. That gives intro 0 to 16,
// verse to 72, build to 87.5, breath to 88 and chorus to 152; then verse to 184, build and breath
// to 200, chorus to 264 and outro to 312.
std::vector<SongSynth::Section> SongSynth::Arrange(const SongRecipe& recipe) {
    const double beat = 60.0 / recipe.bpm;
    const double end = double(LengthFrames(recipe)) / Rate;
    double chorusLength = (recipe.bpm >= 100 ? 64 : 32) * beat;
    std::vector<Section> out;
    auto add = [&](Part part, double a, double b) {
        // Empty or reversed spans are dropped, so a song with an early drop simply has no intro or
        // verse.
        if (b > a) out.push_back({part, a, b});
    };
    double drop = recipe.dropAt - GridOffset(recipe);
    double build = std::max(0.0, drop - 16 * beat);
    double intro = std::min(16 * beat, build);
    add(Part::Intro, 0, intro);
    add(Part::Verse, intro, build);
    for (;;) {
        add(Part::Build, build, drop - 0.5 * beat);
        add(Part::Breath, drop - 0.5 * beat, drop);
        double chorusEnd = std::min(end, drop + chorusLength);
        add(Part::Chorus, drop, chorusEnd);
        // Another verse, build and chorus while they fit before a short outro;
        // a last chorus may be half as long rather than leave a long outro.
        double next = chorusEnd + 48 * beat;
        // The room left for another chorus once its verse and build (48 beats) and eight beats of
        // outro are set aside.
        double room = end - next - 8 * beat;
        if (room < chorusLength / 2) {
            add(Part::Outro, chorusEnd, end);
            break;
        }
        // Halving happens at most once: a shortened chorus leaves too little room for another
        // round, so the next pass adds the outro.
        if (room < chorusLength) chorusLength /= 2;
        add(Part::Verse, chorusEnd, chorusEnd + 32 * beat);
        build = chorusEnd + 32 * beat;
        drop = next;
    }
    return out;
}

double SongSynth::GridOffset(const SongRecipe& recipe) {
    double bar = 4 * 60.0 / recipe.bpm;
    // Rounds the drop to the nearest bar line, but at least one bar in, and returns the
    // difference. At 125 bpm a drop at 42.3 s is bar 22 (42.24 s), an offset of 0.06 s; at 108 bpm
    // a drop at 28 s is bar 13, an offset of -0.89 s.
    return recipe.dropAt - bar * std::max(1.0, std::round(recipe.dropAt / bar));
}

PcmClip SongSynth::Render(const SongRecipe& recipe) { return Song(recipe).Render(); }

}  // namespace vestrel
