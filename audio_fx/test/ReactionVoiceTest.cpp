// The home stage's tap reactions and arrivals, heard on the loopback output:
// each plays its character sound and then its voice line.
#include "audio_fx/StreetAudio.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/test/AudioTestKit.h"
#include "engine/core/GameObject.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/core/Scene.h"

using namespace vestrel;
using namespace vestrel::audiotest;

namespace {

// One tone per clip, so the mix tells which clips sounded.
struct Cue {
    const char* part;
    // A characterHz of zero makes SetUp write no character clip for that part, leaving it with a
    // voice line only.
    double voiceHz, characterHz;
};
const Cue Cues[] = {{"wave", 500, 0}, {"peace", 560, 1250}, {"heart", 620, 1400}, {"shy", 680, 1550},
                    {"surprise", 740, 1700}, {"greet", 800, 0}};
// Kept apart from the frequencies in Cues, so the shared tap and arrival sounds can be told from a
// reaction's own.
constexpr double TapHz = 1100, EnterHz = 1850;

class ReactionVoice : public AudioTest {
protected:
    void SetUp() override {
        AudioTest::SetUp();
        PlayerPrefs::UseMemory();
        for (const Cue& c : Cues) {
            WriteWav(std::string("Audio/Voices/mina_") + c.part, Synth::Tone(c.voiceHz, 0.6, 0.4, Rate, 1));
            if (c.characterHz > 0)
                WriteWav(std::string("Audio/Character/mina_") + c.part, Synth::Tone(c.characterHz, 0.3, 0.4, Rate, 1));
        }
        WriteWav("Audio/Character/mina_tap", Synth::Tone(TapHz, 0.3, 0.4, Rate, 1));
        WriteWav("Audio/Character/mina_enter", Synth::Tone(EnterHz, 0.3, 0.4, Rate, 1));
        audio = StreetAudio::Attach(GameObject::Create("Director")->transform(), nullptr);
        // Music and ambience are stopped so that the tones measured come from the voice and
        // character channels.
        audio->homeBgmSource->Stop();
        audio->ambienceSource->Stop();
    }
    void TearDown() override {
        Scene::Clear();
        AudioTest::TearDown();
    }
    StreetAudio* audio = nullptr;
};

TEST_F(ReactionVoice, EachReactionPlaysItsOwnSoundAndLine) {
    // Wave has no character clip of its own and must fall back to the 1100 Hz tap sound; None is
    // expected to sound just like it, with the 500 Hz wave line.
    struct Case {
        HomeReaction reaction;
        double voiceHz, characterHz;
    } cases[] = {
        {HomeReaction::Peace, 560, 1250}, {HomeReaction::BigHeart, 620, 1400}, {HomeReaction::Shy, 680, 1550},
        {HomeReaction::Surprise, 740, 1700}, {HomeReaction::Wave, 500, TapHz}, {HomeReaction::None, 500, TapHz},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.reaction));
        audio->PlayReaction(0, c.reaction);
        Mix mix = Render(0.25);
        EXPECT_GT(mix.Tone(c.voiceHz, 0.02, 0.25), 0.05) << "the voice line";
        EXPECT_GT(mix.Tone(c.characterHz, 0.02, 0.25), 0.02) << "the character sound";
        // The other voice lines must be absent, so a reaction can't pass by playing several at
        // once.
        for (const Cue& other : Cues)
            if (other.voiceHz != c.voiceHz) { EXPECT_LT(mix.Tone(other.voiceHz, 0.02, 0.25), 0.01) << other.part; }
        // Wave and None expect the same two tones, so sound left over from one case could satisfy
        // the next; both channels are silenced first.
        audio->voiceSource->Stop();
        audio->characterSource->Stop();
        Render(0.4);  // lets the character one-shot ring out
    }
}

// A forced line: a reaction right after the arrival still speaks, cutting the greeting off.
TEST_F(ReactionVoice, ArrivalGreetsAndAReactionRightAfterStillSpeaks) {
    audio->PlayArrival(0);
    Mix greet = Render(0.2);
    EXPECT_GT(greet.Tone(800, 0.02, 0.2), 0.05);
    EXPECT_GT(greet.Tone(EnterHz, 0.02, 0.2), 0.02);
    // Only 0.2 s of the 0.6 s greeting has been rendered by now, so its 800 Hz tone would still
    // show in the next mix if the new line didn't replace it.
    audio->PlayReaction(0, HomeReaction::Peace);
    Mix peace = Render(0.2);
    EXPECT_GT(peace.Tone(560, 0.02, 0.2), 0.05);
    EXPECT_LT(peace.Tone(800, 0.02, 0.2), 0.01) << "the new line cuts the greeting off";
}

}  // namespace
