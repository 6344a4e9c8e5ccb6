/*
 * Builds each voice clip from a small table of syllables, in one pass over the samples. A public
 * call looks up the cue's phrase and hands it with the idol to a Speaker, which renders at once.
 * For each sample, Render asks At for target pitch, levels and formants, glides the formants,
 * voicing and breath towards them, and drives a saw and noise through the filters. The finished
 * buffer is then scaled so that its highest peak lands on the level the caller chose.
 */
#include "tools/audiogen/VoiceSynth.h"

#include <cmath>
#include <map>
#include <stdexcept>

#include "tools/audiogen/Dsp.h"

namespace vestrel {

using namespace dsp;

namespace {
constexpr int Rate = VoiceSynth::Rate;

// Formant centres in Hz, before Render multiplies them by the idol's own scale.
struct Vowel {
    double f1, f2, f3;
};

Vowel VowelOf(char v) {
    switch (v) {
        case 'a': return {850, 1220, 2810};
        case 'e': return {600, 2300, 2900};
        case 'i': return {320, 2750, 3300};
        case 'o': return {500, 900, 2800};
        case 'u': return {380, 1000, 2700};
        default: return {250, 1100, 2500};  // a hum through the nose
    }
}

// One syllable: an optional consonant, then a vowel gliding between two pitches
// (semitones from the idol's own).
struct Syllable {
    char consonant;  // ' ' none; s h: noise; t k p: bursts; n m: hums; r y w: glides in
    char vowel;
    // Length of the vowel alone at pace 1; the consonant's time comes on top.
    double seconds;
    double fromSt, toSt;
    // Only the balance within a phrase counts, since Render scales the whole clip to a fixed peak.
    double level;
};

using Phrase = std::vector<Syllable>;

const std::map<std::string, Phrase>& VoicePhrases() {
    static const std::map<std::string, Phrase> phrases = {
        {"start", {{'k', 'a', 0.14, 0, 2, 0.8}, {'y', 'a', 0.12, 2, 3, 0.8}, {'k', 'o', 0.34, 5, 7, 1.0}}},
        {"strike", {{'h', 'a', 0.2, 5, 1, 1.0}}},
        {"burst", {{'h', 'a', 0.12, 0, 3, 0.9}, {'t', 'e', 0.1, 3, 5, 0.9}, {' ', 'a', 0.45, 7, 9, 1.0}}},
        {"victory", {{'y', 'a', 0.14, 0, 4, 0.9}, {'t', 'a', 0.14, 4, 7, 0.9}, {'n', 'e', 0.38, 7, 9, 1.0}}},
        {"greet", {{' ', 'a', 0.12, 2, 3, 0.8}, {'n', 'e', 0.14, 4, 4, 0.8}, {'y', 'o', 0.36, 5, 3, 0.9}}},
        {"wave",
         {{'h', 'a', 0.12, 3, 4, 0.8}, {' ', 'i', 0.1, 4, 4, 0.7}, {'h', 'a', 0.12, 5, 6, 0.8}, {' ', 'i', 0.2, 6, 5, 0.8}}},
        {"peace", {{'p', 'i', 0.16, 3, 5, 0.8}, {'s', 'u', 0.32, 7, 6, 0.9}}},
        {"surprise", {{' ', 'e', 0.1, 0, 0, 0.7}, {'h', 'e', 0.36, 2, 10, 1.0}}},
        {"heart", {{'s', 'a', 0.14, 4, 4, 0.8}, {'r', 'a', 0.14, 5, 4, 0.8}, {'h', 'e', 0.42, 4, 0, 0.9}}},
        {"shy", {{' ', 'u', 0.18, 0, -1, 0.5}, {'m', 'u', 0.46, -1, -3, 0.45}}},
    };
    return phrases;
}

const std::map<std::string, Phrase>& CharacterPhrases() {
    static const std::map<std::string, Phrase> phrases = {
        {"enter", {{'h', 'e', 0.08, 7, 8, 0.7}, {'h', 'e', 0.08, 8, 9, 0.7}, {'h', 'e', 0.2, 9, 7, 0.6}}},
        {"tap", {{'m', 'u', 0.2, 2, 6, 0.6}}},
        {"peace", {{' ', 'e', 0.1, 4, 6, 0.7}, {'h', 'e', 0.22, 7, 5, 0.7}}},
        {"surprise", {{' ', 'a', 0.18, 6, 11, 0.9}}},
        {"heart", {{'m', 'u', 0.06, 3, 4, 0.6}, {'w', 'a', 0.2, 5, 3, 0.8}}},
        {"shy", {{' ', 'u', 0.3, 1, -2, 0.45}}},
        {"burst", {{'h', 'a', 0.3, 5, 8, 1.0}}},
    };
    return phrases;
}

// What the voice does at one instant.
struct Control {
    // Voicing and breath pass through the formant filters; hiss and burst go through fixed bands
    // of their own.
    double voiced = 0, breath = 0, hiss = 0, burst = 0;
    double st = 0;
    Vowel formants{250, 1100, 2500};
    bool vibrato = false;
};

// Keeps references to the idol and phrase, so both must outlive it.
class Speaker {
public:
    // `peak`: a character sound starts with its voice line, so the two share the headroom.
    // `shout`: how hard the peaks are rounded off, 0 for not at all.
    Speaker(const VoiceSynth::Idol& idol, const Phrase& phrase, double peak, double shout = 0)
        : idol(idol), phrase(phrase), peak(peak), shout(shout), noise(idol.seed) {}

    PcmClip Render() {
        // The extra 0.06 s, not scaled by pace, lets the smoothed levels die away. For mina's
        // "strike": (0.05 + 0.2) / 1.05 + 0.06 = 0.298 s, or 13146 frames.
        double total = 0.06;
        for (const auto& s : phrase) total += (ConsonantSeconds(s.consonant) + s.seconds) / idol.pace;
        LoopBuffer out(std::lround(total * Rate), Rate, false);
        Oscillator glottis;
        BandPass f1, f2, f3, hissBand, burstBand;
        hissBand.Set(6500, 4000, Rate);
        burstBand.Set(2500, 3000, Rate);
        OnePoleLowPass tilt, jitter;
        tilt.SetHz(3000 * idol.formants, Rate);
        jitter.SetHz(12, Rate);
        // Starting on the first vowel avoids an audible slide into it; the phrase must not be
        // empty.
        Vowel smooth = VowelOf(phrase.front().vowel);
        double level = 0, breathLevel = 0;
        for (long i = 0; i < out.frames(); ++i) {
            double t = double(i) / Rate;
            Control c = At(t);
            // Formants and levels glide rather than jump: the mouth moves in tens of milliseconds.
            double k = 1 - std::exp(-1.0 / (0.018 * Rate));
            smooth.f1 += k * (c.formants.f1 - smooth.f1);
            smooth.f2 += k * (c.formants.f2 - smooth.f2);
            smooth.f3 += k * (c.formants.f3 - smooth.f3);
            // Levels follow three times faster than formants, so syllables stay distinct. Hiss and
            // burst skip this smoothing, which would blunt a puff only 12 ms long.
            double ka = 1 - std::exp(-1.0 / (0.006 * Rate));
            level += ka * (c.voiced - level);
            breathLevel += ka * (c.breath - breathLevel);
            // Retuning every 32 samples (0.7 ms) is fine enough for an 18 ms glide, and sample 0
            // tunes the filters before their first use.
            if (i % 32 == 0) {
                f1.Set(smooth.f1 * idol.formants, 90, Rate);
                f2.Set(smooth.f2 * idol.formants, 120, Rate);
                f3.Set(smooth.f3 * idol.formants, 170, Rate);
            }
            double wobble = c.vibrato ? 0.25 * std::sin(TwoPi * 5.8 * t) : 0;
            double hz = idol.pitchHz * Semitones(c.st + wobble) * (1 + 0.01 * jitter(noise.White()));
            double source = tilt(glottis.Step(Wave::Saw, hz, Rate)) * level;
            // Breath comes from an 'h' and from the idol's own share, which follows the voicing
            // and so falls silent with it.
            double air = noise.White() * (breathLevel + idol.breath * level);
            double excitation = source + 0.6 * air;
            double v = f1(excitation) + 0.55 * f2(excitation) + 0.3 * f3(excitation);
            v += c.hiss * 0.5 * hissBand(noise.White()) + c.burst * 1.2 * burstBand(noise.White());
            out.Add(i, v);
        }
        // The tiny floor keeps an all-silent clip from dividing by zero.
        double top = 1e-9;
        for (float s : out.left) top = std::max(top, double(std::fabs(s)));
        // A shout is dense: its peaks are rounded off (a soft saturation) so that
        // the whole line carries, not just its loudest syllable.
        auto shape = [&](float s) {
            // Dividing by tanh(shout) keeps the loudest sample exactly at the peak while lifting
            // the rest: with shout 2 and peak 0.7, x = 0.5 gives 0.55 instead of 0.35.
            double x = s / top;
            return float(shout > 0 ? peak * std::tanh(shout * x) / std::tanh(shout) : peak * x);
        };
        for (auto& s : out.left) s = shape(s);
        for (auto& s : out.right) s = shape(s);
        return ToClip(out, 1);
    }

private:
    // Render's total and At's timeline both use these lengths; if they differed, the line's end
    // would be cut or padded.
    static double ConsonantSeconds(char c) {
        switch (c) {
            case 's': return 0.07;
            case 'h': return 0.05;
            case 't':
            case 'k':
            case 'p': return 0.035;
            case 'n':
            case 'm': return 0.05;
            case 'r':
            case 'y':
            case 'w': return 0.04;
            default: return 0;
        }
    }

    // Walks the phrase from its start on every call and keeps no state, so all gliding is left to
    // Render.
    Control At(double t) const {
        Control c;
        double at = 0;
        for (std::size_t n = 0; n < phrase.size(); ++n) {
            const auto& s = phrase[n];
            double cons = ConsonantSeconds(s.consonant) / idol.pace, vowel = s.seconds / idol.pace;
            // With no consonant this span is empty, so the division by cons below is never reached
            // with zero.
            if (t < at + cons) {
                double u = t - at;
                c.formants = VowelOf(s.vowel);
                c.st = s.fromSt;
                switch (s.consonant) {
                    // A half sine starts and ends at zero, so the unsmoothed hiss does not click.
                    case 's': c.hiss = s.level * std::sin(Pi * u / cons); break;
                    case 'h': c.breath = 0.6 * s.level; break;
                    case 't':
                    case 'k':
                    case 'p': {
                        // The release of a closed mouth: a short puff, mostly in the middle band.
                        double since = u - (cons - 0.012);
                        // Silent until 12 ms before the vowel, then a jump to 0.7 of the level
                        // that decays to about 5% of itself by the vowel's start.
                        c.burst = since > 0 ? s.level * 0.7 * std::exp(-since / 0.004) : 0;
                        break;
                    }
                    case 'n':
                    case 'm':
                        c.formants = VowelOf('n');
                        c.voiced = 0.35 * s.level;
                        break;
                    // These three borrow another vowel's formants; the glide from there to the
                    // real vowel is what makes the consonant heard.
                    case 'r': c.formants = VowelOf('e'), c.voiced = 0.5 * s.level; break;
                    case 'y': c.formants = VowelOf('i'), c.voiced = 0.6 * s.level; break;
                    case 'w': c.formants = VowelOf('u'), c.voiced = 0.6 * s.level; break;
                    default: break;
                }
                return c;
            }
            at += cons;
            if (t < at + vowel) {
                double x = (t - at) / vowel;
                bool last = n + 1 == phrase.size();
                double fade = last ? 0.5 : 0.15;
                c.formants = VowelOf(s.vowel);
                c.st = s.fromSt + (s.toSt - s.fromSt) * x;
                // Full level until the fade begins, then a straight line to zero. At level 0.8 and
                // fade 0.15, x = 0.925 gives 0.4; the last vowel fades over its whole second half.
                c.voiced = s.level * std::min(1.0, (1 - x) / fade);
                // The length is taken after pace, so a 0.22 s vowel gets vibrato from velvet (0.26
                // s) but not from harin (0.19 s).
                c.vibrato = last && vowel > 0.25;
                return c;
            }
            at += vowel;
        }
        // Past the end the levels are zero, but holding the last pitch keeps the dying tail from
        // jumping back to the idol's base note.
        c.st = phrase.back().toSt;
        return c;
    }

    const VoiceSynth::Idol& idol;
    const Phrase& phrase;
    double peak, shout;
    mutable Noise noise;
};

// Throws on an unknown cue, so a name added to a cue list needs a phrase in the matching table.
const Phrase& PhraseOf(const std::map<std::string, Phrase>& phrases, const std::string& cue) {
    auto it = phrases.find(cue);
    if (it == phrases.end()) throw std::invalid_argument("no voice cue " + cue);
    return it->second;
}
}  // namespace

// Rows are filled by position, so reordering the fields of Idol would silently swap their numbers.
const std::vector<VoiceSynth::Idol>& VoiceSynth::Idols() {
    static const std::vector<Idol> idols = {
        {"mina", 300, 1.08, 1.05, 0.08, 1},  {"harin", 238, 1.0, 1.15, 0.05, 2},  {"j", 212, 0.97, 0.95, 0.1, 3},
        {"snow", 340, 1.12, 0.9, 0.18, 4},   {"velvet", 188, 0.94, 0.85, 0.12, 5}, {"rose", 268, 1.04, 1.0, 0.06, 6},
    };
    return idols;
}

// Kept apart from the phrase table because a map iterates in alphabetical order, not in this one.
const std::vector<std::string>& VoiceSynth::VoiceCues() {
    static const std::vector<std::string> cues = {"start", "strike", "burst", "victory", "greet",
                                                  "wave",  "peace",  "surprise", "heart", "shy"};
    return cues;
}

const std::vector<std::string>& VoiceSynth::CharacterCues() {
    static const std::vector<std::string> cues = {"enter", "tap", "peace", "surprise", "heart", "shy", "burst"};
    return cues;
}

PcmClip VoiceSynth::Voice(const Idol& idol, const std::string& cue) {
    // The burst line is shouted over the burst's stings and the chorus drop:
    // it gets the headroom the quieter lines leave.
    bool burst = cue == "burst";
    return Speaker(idol, PhraseOf(VoicePhrases(), cue), burst ? 0.7 : 0.5, burst ? 2.0 : 0).Render();
}

// Cues such as "peace" exist in both tables with different phrases. No sound here is shouted, not
// even "burst".
PcmClip VoiceSynth::Character(const Idol& idol, const std::string& cue) {
    return Speaker(idol, PhraseOf(CharacterPhrases(), cue), 0.4).Render();
}

}  // namespace vestrel
