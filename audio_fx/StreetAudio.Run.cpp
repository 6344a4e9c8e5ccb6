/*
 * Turns the progress of a run into sound. BeginRun picks ambience and music and stores a first
 * sample of each runner; UpdateRun then compares every new step with the stored samples, and
 * StepRunner plays what changed in between: hits, vaults, strikes, footsteps. PlayFinish ends the
 * run with a sting and a voice line. Voice lines and stings share duckRemaining, which they mostly
 * raise with max so that overlapping dips keep the longest.
 */
#include <algorithm>
#include <cctype>
#include <cmath>

#include "audio_fx/StreetAudio.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Application.h"
#include "engine/core/Time.h"
#include "rules/GwangalliCourse.h"
#include "rules/RunSession.h"
#include "rules/RunnerCatalog.h"

namespace vestrel {
namespace {
std::string Lower(std::string s) {
    // tolower is undefined for negative values, which a plain char can hold, hence the cast.
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The start is excluded and the end included, so steps that join end to end hit a mark exactly
// once. For a mark at 10, a step from 9.8 to 10 counts and the next one from 10 to 10.3 does not.
bool Crossed(double from, double to, double mark) { return from < mark && mark <= to; }

// A voice line is heard, and may dip the music, only above this volume;
// the effects use the same floor.
constexpr float AudibleVolume = 0.005f;
}  // namespace

// The table is indexed by the enum value and must keep the enum's order. The names also form the
// clip keys, as in "rose_burst", so renaming one here loses its clips.
const char* StreetAudio::CueName(VoiceCue cue) {
    static const char* const names[] = {"start", "strike", "burst", "victory", "greet",
                                        "wave",  "peace",  "surprise", "heart", "shy"};
    int i = int(cue);
    return i >= 0 && i < 10 ? names[i] : "start";
}

const char* StreetAudio::CueName(CharacterCue cue) {
    static const char* const names[] = {"enter", "tap", "peace", "surprise", "heart", "shy", "burst"};
    int i = int(cue);
    return i >= 0 && i < 7 ? names[i] : "tap";
}

// Maps a performer to the voice set used in clip keys, testing id and display name in lower case.
// Indexes outside the catalog and unmatched names get "mina".
std::string StreetAudio::ResolveVoiceKey(int performerIndex) {
    if (performerIndex < 0 || performerIndex >= RunnerCatalog::Count()) return "mina";
    const RunnerProfile& profile = RunnerCatalog::All()[performerIndex];
    std::string id = Lower(profile.Id()), name = Lower(profile.DisplayName());
    auto either = [&](std::string_view s) { return id == s || name == s; };
    auto contains = [&](std::string_view s) {
        return id.find(s) != std::string::npos || name.find(s) != std::string::npos;
    };
    if (id == "mina" || name == "mina" || name == "claire") return "mina";
    if (either("harin")) return "harin";
    // Compared whole, since a search for one letter inside the text would catch unrelated names.
    if (id == "cast-j" || name == "j") return "j";
    if (either("noir")) return "velvet";
    // The first match wins, so the order decides for a name with two of these words: one with both
    // "velvet" and "rose" gets the velvet voice.
    if (contains("snow") || contains("seraphina")) return "snow";
    if (contains("velvet")) return "velvet";
    if (contains("rose")) return "rose";
    return "mina";
}

// Tries the performer's own clip, then mina's for the same cue, then an empty clip. The result is
// a reference into the map or to a static, so no temporary is returned; callers must still test it
// for null.
const StreetAudio::Clip& StreetAudio::VoiceClip(const std::map<std::string, Clip, std::less<>>& clips,
                                                int performerIndex, const char* cue) const {
    static const Clip none;
    if (auto it = clips.find(ResolveVoiceKey(performerIndex) + "_" + cue); it != clips.end()) return it->second;
    if (auto it = clips.find(std::string("mina_") + cue); it != clips.end()) return it->second;
    return none;
}

// Speaks one line at a time: a new line cuts off the one before. The force flag skips only the
// 1.15-second gap between lines, not the checks for voice setting, focus, batch mode and source.
void StreetAudio::PlayVoice(int performerIndex, VoiceCue cue, bool force) {
    if (!voiceEnabled || !focused || Application::isBatchMode() || !voiceSource) return;
    float now = Time::unscaledTime();
    if (!force && now - lastVoiceTime < 1.15f) return;
    const Clip& clip = VoiceClip(voiceClips, performerIndex, CueName(cue));
    // Leaving before lastVoiceTime is set means a missing clip does not hold back the next line.
    if (!clip) return;
    voiceSource->Stop();
    clip->LoadAudioData();
    voiceSource->SetClip(clip);
    voiceSource->SetVolume(0.95f * voiceVolume);
    voiceSource->SetPitch(1);
    voiceSource->Play();
    // The dip covers 85 percent of the line, up to 1.6 seconds: a 1-second line dips for 0.85, a
    // 3-second line for 1.6.
    lastVoiceTime = now;
    // A line nobody can hear must not dip the music either.
    if (voiceVolume > AudibleVolume) duckRemaining = std::max(duckRemaining, std::min(0.85f * clip->length(), 1.6f));
    // The effects dip with the line's first sample, under the stings it is said over.
    ApplyVolumes(0);
}

void StreetAudio::PlayCharacter(int performerIndex, CharacterCue cue) {
    const Clip& clip = VoiceClip(characterClips, performerIndex, CueName(cue));
    if (!clip) return;
    float volume = cue == CharacterCue::Shy ? 0.62f : cue == CharacterCue::Burst ? 0.72f : 0.80f;
    PlaySfxOneShot(characterSource, clip, volume, 1, 1);
}

// Reactions without a case of their own use the tap sound and the wave line. The sound and the
// line go to separate sources, so they can overlap.
void StreetAudio::PlayReaction(int performerIndex, HomeReaction reaction) {
    CharacterCue sound = CharacterCue::Tap;
    VoiceCue line = VoiceCue::Wave;
    switch (reaction) {
        case HomeReaction::Peace: sound = CharacterCue::Peace, line = VoiceCue::Peace; break;
        case HomeReaction::BigHeart: sound = CharacterCue::Heart, line = VoiceCue::Heart; break;
        case HomeReaction::Shy: sound = CharacterCue::Shy, line = VoiceCue::Shy; break;
        case HomeReaction::Surprise: sound = CharacterCue::Surprise, line = VoiceCue::Surprise; break;
        default: break;
    }
    PlayCharacter(performerIndex, sound);
    PlayVoice(performerIndex, line, true);
}

void StreetAudio::PlayArrival(int performerIndex) {
    PlayCharacter(performerIndex, CharacterCue::Enter);
    PlayVoice(performerIndex, VoiceCue::Greet, true);
}

// Copies what the audio needs from the session, for at most four runners, so the comparison code
// works on plain values.
StreetAudio::RunStep StreetAudio::RunStep::Of(const RunSession& run) {
    RunStep step;
    step.elapsed = run.ElapsedSeconds();
    step.encounter = run.Encounter();
    step.fullBurst = run.FullBurstActive();
    step.complete = run.Complete();
    step.healPulses = run.HealPulseCount();
    for (int i = 0; i < std::min(run.Count(), 4); ++i) {
        const Runner& r = run.Item(i);
        step.runners.push_back({r.Distance(), r.Health(), r.State(), r.Performer()});
    }
    return step;
}

// Stores samples without playing anything. n must not exceed the number of runners in the step.
void StreetAudio::Snapshot(const RunStep& run, int n) {
    trackedRunners = n;
    for (int i = 0; i < n; ++i) {
        const RunnerSample& r = run.runners[i];
        prevDistances[i] = r.distance;
        prevHealth[i] = r.health;
        prevStates[i] = r.state;
    }
}

void StreetAudio::BeginRun(const RunSession* session, int leadPerformer, const GwangalliCourse* course,
                           const StageTrackInfo* resolvedTrack) {
    finishFadeElapsed = -1;
    isHome = isPaused = runComplete = fullBurstActive = false;
    duckRemaining = 0;
    StopAlbumPreview();
    StopPauseMusic();
    bool city = course && course->IsJongno();
    SelectAmbience(city ? cityAmbience : coastAmbience, city);
    Clip clip;
    bool stage = false;
    ResolveStageTrack(course, resolvedTrack, clip, currentRunBpm, currentChorusDropAt, stage);
    SelectRunBgm(clip, stage, true);
    warningPlayed = false;
    // These starting values let the first footstep and the first stumble through: any time is at
    // least 1 second after -1, and any time minus negative infinity exceeds 0.3.
    lastFootstepTime = -1;
    lastStumbleAt = -std::numeric_limits<double>::infinity();
    lastHealPulseCount = 0;
    // Sampling the start line gives the first UpdateRun something real to compare with. Without a
    // session the count is 0, and that first update takes the snapshot itself.
    if (session) Snapshot(RunStep::Of(*session), std::min(session->Count(), 4));
    else trackedRunners = 0;
    EnsureRunLoopsPhaseLocked();
    PlayUiConfirm();
    PlayVoice(leadPerformer, VoiceCue::Start, true);
}

// Plays the sounds for one runner's move from its stored distance to the new one, then stores the
// new sample. It also raises leadDistance and sets newlyBlocked for the caller, which plays the
// shared warning.
void StreetAudio::StepRunner(const RunStep& run, const GwangalliCourse* course, int k, int subject, int n, float now,
                             double& leadDistance, bool& newlyBlocked) {
    const RunnerSample& r = run.runners[k];
    double d = r.distance, d0 = prevDistances[k];
    leadDistance = std::max(leadDistance, d);
    if (r.state == RunnerState::Blocked && prevStates[k] != RunnerState::Blocked) newlyBlocked = true;
    // The 0.3-second gap is shared by the squad and measured in run time, so several runners hurt
    // in one step give a single stumble.
    if (r.health < prevHealth[k] && run.elapsed - lastStumbleAt > 0.3) {
        lastStumbleAt = run.elapsed;
        PlaySfxOneShot(sfxSource, stumbleSfx, 0.48f, 0.94f, 1.06f);
    }
    if (r.state == RunnerState::Running && d > d0) {
        bool followed = k == subject;
        float w = followed ? 1 : 0.55f;
        bool landed = false, nearVault = false;
        if (course) {
            double rail = course->Rail(), second = course->SecondRail();
            bool hasSecond = second > 0;
            // Marks sit around each rail: for a rail at 100, the vault sounds at 98.9 and the
            // landing at 101.35. A second rail counts only when its position is above zero.
            if (Crossed(d0, d, rail - 1.1) || (hasSecond && Crossed(d0, d, second - 1.1)))
                PlaySfxOneShot(sfxSource, vaultSfx, 0.48f * w, 0.95f, 1.07f);
            if (Crossed(d0, d, rail + 1.35) || (hasSecond && Crossed(d0, d, second + 1.35))) {
                PlaySfxOneShot(footstepSource, landingSfx, 0.5f * w, 0.96f, 1.04f);
                landed = true;
            }
            if (run.encounter) {
                // Only the last tracked runner triggers the bicycle, so the squad passing it gives
                // one sound.
                if (k == n - 1 && Crossed(d0, d, course->BicycleStation()))
                    PlaySfxOneShot(sfxSource, bicycleSfx, 0.61f, 0.98f, 1.02f);
                int performer = r.performer;
                // The range check must come before the catalog lookup; an index outside it falls
                // through to the kick.
                bool punch = performer >= 0 && performer < RunnerCatalog::Count() &&
                             RunnerCatalog::All()[performer].BodyBase() == "Harin";
                double o = PerformerMotion::StrikeOffset(punch);
                if (Crossed(d0, d, rail + o) || (hasSecond && Crossed(d0, d, second + o))) {
                    PlaySfxOneShot(sfxSource, punch ? strikeSfx : kickSfx, 0.62f * w, 0.93f, 1.08f);
                    // Not forced, so strikes close together share the 1.15-second voice gap
                    // instead of cutting each other off.
                    PlayVoice(performer, VoiceCue::Strike, false);
                    duckRemaining = std::max(duckRemaining, 0.14f);
                }
            }
            nearVault = std::fabs(d - rail) < 1.35 || (hasSecond && std::fabs(d - second) < 1.35);
        }
        // Nobody steps on the ground within 1.35 of a rail. The landed flag covers the step that
        // reaches exactly that edge or passes it, where nearVault is already false.
        if (!nearVault && !landed) {
            double s = StrideCycleMetres;
            // Ties the stride to the beat: at 120 BPM a cycle is 0.5 * 5.76 = 2.88 metres. The
            // floor of 60 also keeps a zero BPM out of the division.
            if (run.encounter && usingStageKpopTrack) s = 60.0 / std::max(currentRunBpm, 60.0f) * 5.76;
            // Two footfalls per cycle, so one is due whenever the distance passes another half
            // cycle. With a cycle of 2.88, going from 1.40 to 1.50 passes 1.44 and is due.
            bool due = std::floor(2 * d / s) > std::floor(2 * d0 / s);
            // The last footstep time is shared by the squad, and the followed runner may sound
            // sooner after it than the others.
            float throttle = followed ? 0.055f : 0.12f;
            if (due && now - lastFootstepTime >= throttle) {
                lastFootstepTime = now;
                // Six is a multiple of both 2 and 3, so the pair of soft steps and the three
                // asphalt steps each repeat evenly.
                footstepToggle = (footstepToggle + 1) % 6;
                const Clip& clip = !course || course->IsScenic() ? (footstepToggle % 2 ? footstepB : footstepA)
                                                                 : asphaltSteps[footstepToggle % 3];
                PlaySfxOneShot(footstepSource, clip, 0.38f * w, 0.94f, 1.06f);
            }
        }
    }
    prevDistances[k] = d;
    prevHealth[k] = r.health;
    prevStates[k] = r.state;
}

void StreetAudio::UpdateRun(const RunSession* run, const GwangalliCourse* course, bool paused, int subject) {
    if (!run) {
        isPaused = paused;
        return;
    }
    UpdateRun(RunStep::Of(*run), course, paused, subject);
}

// The flags are refreshed even while paused, but no runner is compared then, so the first step
// after a pause is measured from the last one before it.
void StreetAudio::UpdateRun(const RunStep& step, const GwangalliCourse* course, bool paused, int subject) {
    isPaused = paused;
    const RunStep* run = &step;
    fullBurstActive = run->fullBurst;
    runComplete = run->complete;
    int n = std::min(int(run->runners.size()), 4);
    // A changed squad size makes the stored samples belong to other runners, so this step only
    // takes new ones.
    if (n != trackedRunners) {
        Snapshot(*run, n);
        return;
    }
    if (paused || runComplete || n == 0) return;
    float now = Time::unscaledTime();
    double lead = 0;
    bool newlyBlocked = false;
    // The followed runner goes first and so has first claim on the shared footstep and stumble
    // gaps. With four runners, a subject of -1 gives the order 3, 0, 1, 2.
    for (int i = 0; i < n; ++i) {
        // The subject may come from outside the squad; a negative one must still name a runner.
        int k = ((subject + i) % n + n) % n;
        StepRunner(*run, course, k, ((subject % n) + n) % n, n, now, lead, newlyBlocked);
    }
    // Several pulses since the last step give one chime.
    if (run->healPulses > lastHealPulseCount) {
        lastHealPulseCount = run->healPulses;
        PlaySfxOneShot(sfxSource, healChimeSfx ? healChimeSfx : burstStageSfx, 0.54f, 0.97f, 1.04f);
    }
    // Sounds once per run, when any runner becomes blocked or the leader comes within 14 of the
    // crossing, whichever is first.
    if (run->encounter && course && !warningPlayed && (newlyBlocked || lead >= course->Crossing() - 14.0)) {
        warningPlayed = true;
        PlaySfxOneShot(sfxSource, warningSfx, 0.54f, 1, 1);
        duckRemaining = std::max(duckRemaining, 0.26f);
    }
}

void StreetAudio::PlayBurst(int stage, bool fullBurst, int performerIndex) {
    float pitch = stage >= 3 ? 1.3f : stage == 2 ? 1.15f : 1.0f;
    PlaySfxOneShot(sfxSource, burstStageSfx, 0.68f, pitch, pitch);
    if (fullBurst) {
        PlaySfxOneShot(sfxSource, fullBurstSfx, 0.85f, 1, 1);
        // Set at once rather than at the next UpdateRun, which replaces it with the run's own
        // state.
        fullBurstActive = true;
        duckRemaining = std::max(duckRemaining, 0.35f);
    }
    PlayCharacter(performerIndex, CharacterCue::Burst);
    PlayVoice(performerIndex, VoiceCue::Burst, true);
}

// Layers up to three sounds over two sources, each style with its own pitches; the third layer is
// left out when its clip is missing. Simple mode plays a single sound instead.
void StreetAudio::PlayBurstImpact(BurstStyle style, bool fullBurst, bool simpleMode) {
    // Picks the first volume during a full burst and the second otherwise.
    auto v = [fullBurst](float full, float other) { return fullBurst ? full : other; };
    AudioSource* e = sfxSource;
    AudioSource* f = footstepSource;
    if (simpleMode) {
        const Clip& clip = style == BurstStyle::HealBloom ? (healChimeSfx ? healChimeSfx : burstStageSfx)
                                                          : (strikeSfx ? strikeSfx : kickSfx);
        PlaySfxOneShot(e, clip, v(0.72f, 0.62f), 0.96f, 1.04f);
        return;
    }
    switch (style) {
        case BurstStyle::MartialPalm:
            PlaySfxOneShot(e, strikeSfx ? strikeSfx : kickSfx, v(0.96f, 0.86f), 0.60f, 0.68f);
            PlaySfxOneShot(f, landingSfx, 0.84f, 0.50f, 0.58f);
            if (burstStageSfx) PlaySfxOneShot(e, burstStageSfx, v(0.52f, 0.38f), 0.82f, 0.88f);
            break;
        case BurstStyle::HealBloom:
            PlaySfxOneShot(e, healChimeSfx ? healChimeSfx : burstStageSfx, 0.92f, 1.00f, 1.08f);
            if (levelUpSfx) PlaySfxOneShot(f, levelUpSfx, v(0.58f, 0.42f), 1.14f, 1.22f);
            break;
        case BurstStyle::EclipseSnap:
            PlaySfxOneShot(e, kickSfx, 0.84f, 1.26f, 1.36f);
            PlaySfxOneShot(f, landingSfx, v(0.84f, 0.70f), 0.58f, 0.66f);
            if (burstStageSfx) PlaySfxOneShot(e, burstStageSfx, v(0.48f, 0.34f), 1.22f, 1.30f);
            break;
        default:
            PlaySfxOneShot(f, landingSfx, v(0.96f, 0.84f), 0.56f, 0.62f);
            PlaySfxOneShot(e, kickSfx, v(0.78f, 0.66f), 0.74f, 0.80f);
            if (healChimeSfx) PlaySfxOneShot(e, healChimeSfx, v(0.56f, 0.38f), 1.16f, 1.24f);
            break;
    }
}

void StreetAudio::PlayFinish(int survivors, int winnerPerformer) {
    isPaused = false;
    runComplete = true;
    // Zero starts the finish fade's clock; BeginRun and EnterHome put it back to -1.
    finishFadeElapsed = 0;
    fullBurstActive = false;
    // Set before the voice line, which may raise it to 1.6; setting it afterwards would cut that
    // dip short.
    duckRemaining = 1;
    StopPauseMusic();
    PlaySfxOneShot(sfxSource, survivors > 0 ? victorySfx : defeatSfx, 0.78f, 1, 1);
    if (survivors > 0) PlayVoice(winnerPerformer, VoiceCue::Victory, true);
}

}  // namespace vestrel
