/*
 * Lists the clips to generate without rendering them: each entry pairs an output path, a group and
 * a quality with a function that makes the samples when called. Songs and ambiences get a group
 * each, the effects share one, and an idol's voice and character cues go together.
 */
#include "tools/audiogen/ClipSet.h"

#include "tools/audiogen/AmbienceSynth.h"
#include "tools/audiogen/EffectSynth.h"
#include "tools/audiogen/Soundtrack.h"
#include "tools/audiogen/VoiceSynth.h"

namespace vestrel {

std::vector<GeneratedClip> ClipSet::All() {
    std::vector<GeneratedClip> clips;
    for (const auto& song : Soundtrack::Songs())
        clips.push_back({song.path + ".ogg", song.path, [song] { return SongSynth::Render(song); }, 0.3f});
    clips.push_back({"Audio/GwangalliCoastAmbience.ogg", "Audio/GwangalliCoastAmbience",
                     [] { return AmbienceSynth::Coast(24); }, 0.2f});
    clips.push_back({"Audio/JongnoStreetAmbience.ogg", "Audio/JongnoStreetAmbience",
                     [] { return AmbienceSynth::Street(26); }, 0.2f});
    for (const auto& effect : EffectSynth::Effects())
        clips.push_back({"Audio/" + effect.name + ".ogg", "effects", effect.render, 0.5f});
    for (const auto& idol : VoiceSynth::Idols()) {
        std::string group = std::string("voice:") + idol.key;
        // The render functions hold the idol by reference and the cue by value, so the idols must
        // outlive the returned list.
        for (const auto& cue : VoiceSynth::VoiceCues())
            clips.push_back({"Audio/Voices/" + std::string(idol.key) + "_" + cue + ".ogg", group,
                             [&idol, cue] { return VoiceSynth::Voice(idol, cue); }, 0.4f});
        for (const auto& cue : VoiceSynth::CharacterCues())
            clips.push_back({"Audio/Character/" + std::string(idol.key) + "_" + cue + ".ogg", group,
                             [&idol, cue] { return VoiceSynth::Character(idol, cue); }, 0.4f});
    }
    return clips;
}

}  // namespace vestrel
