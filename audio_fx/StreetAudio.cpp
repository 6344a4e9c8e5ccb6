/*
 * Sets up the sound component, loads its clips and saved settings, and mixes its channels.
 * Initialize has to come first, because the channel pointers are null until it has run; Attach
 * takes care of that. Changes of setting, focus or pause alter flags and then call
 * ApplyVolumes(1), which snaps the levels, while Update ages the timers and glides towards the
 * same targets each frame. ComputeTargets derives those targets from the flags alone, so a channel
 * that should be silent is often left playing at level 0. The voice channel stands outside this
 * mix and is stopped or set directly.
 */
#include "audio_fx/StreetAudio.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Mathf.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"

namespace vestrel {
namespace {
float Clamp01f(float v) { return std::clamp(v, 0.0f, 1.0f); }
// Expects x already within 0 to 1, so the caller clamps first; the result then stays in that range
// too.
float Smooth(float x) { return x * x * (3 - 2 * x); }

// NaN and infinities would poison the mix and the saved store; a stored
// value that is not finite counts as missing.
float LoadVolume(const std::string& key, float fallback) {
    float v = PlayerPrefs::GetFloat(key, fallback);
    return std::isfinite(v) ? Clamp01f(v) : fallback;
}

const StageTrackInfo* KnownTrack(const std::string& id) { return StageTrackCatalog::Find(id); }

bool Batch() { return Application::isBatchMode(); }
}  // namespace

StreetAudio* StreetAudio::Attach(Transform* owner, Camera* listenerCamera) {
    // The scene is searched only when the camera has no listener of its own. With no camera, none
    // is added.
    if (listenerCamera && !listenerCamera->gameObject()->GetComponent<AudioListener>() &&
        Scene::FindObjectsOfType<AudioListener>(true).empty())
        listenerCamera->gameObject()->AddComponent<AudioListener>();
    GameObject* go = GameObject::Create("Street audio", owner);
    auto* audio = go->AddComponent<StreetAudio>();
    audio->Initialize();
    return audio;
}

// A null clip is passed on to the caller, and several callers use it as the sign to try a fallback
// path.
StreetAudio::Clip StreetAudio::LoadClip(std::string_view resourcePath) {
    Clip clip = AudioClip::Load(resourcePath);
    if (clip && clip->loadState() == AudioClip::LoadState::Unloaded) clip->LoadAudioData();
    return clip;
}

void StreetAudio::Initialize() {
    // These listener settings are static, so a pause or volume left in them would otherwise carry
    // over to this component.
    AudioListener::SetPause(false);
    AudioListener::SetVolume(1);

    bgmEnabled = PlayerPrefs::GetInt(BgmPrefKey, 1) != 0;
    sfxEnabled = PlayerPrefs::GetInt(SfxPrefKey, 1) != 0;
    voiceEnabled = PlayerPrefs::GetInt(VoicePrefKey, 1) != 0;
    lyricsEnabled = PlayerPrefs::GetInt(LyricsPrefKey, 1) != 0;
    bgmVolume = LoadVolume(BgmVolPrefKey, 0.8f);
    sfxVolume = LoadVolume(SfxVolPrefKey, 0.85f);
    voiceVolume = LoadVolume(VoiceVolPrefKey, 0.9f);
    homeTrackId = PlayerPrefs::GetString(HomeTrackPrefKey, StageTrackCatalog::TrackHomeTwilight);
    // A saved id that the catalogue does not know is replaced here in memory only; the stored
    // value stays as it was.
    if (!KnownTrack(homeTrackId)) homeTrackId = StageTrackCatalog::TrackHomeTwilight;
    int mode = PlayerPrefs::GetInt(RunMusicModePrefKey, 1);
    // The range is checked before the cast, so a stored 7 becomes AutoRemix instead of an enum
    // value that no case covers.
    runMusicMode = mode >= 0 && mode <= 2 ? vestrel::RunMusicMode(mode) : vestrel::RunMusicMode::AutoRemix;
    pinnedRunTrackId = PlayerPrefs::GetString(PinnedTrackPrefKey, StageTrackCatalog::TrackGoldenWave);
    if (!KnownTrack(pinnedRunTrackId)) pinnedRunTrackId = StageTrackCatalog::TrackGoldenWave;

    // This map has to be filled before the home, coast and city clips are picked, since they are
    // taken from it first. A track whose paths both fail gets no entry.
    for (const StageTrackInfo& track : StageTrackCatalog::Tracks()) {
        Clip clip = LoadClip(track.ResourcePath);
        if (!clip && !track.FallbackResourcePath.empty()) clip = LoadClip(track.FallbackResourcePath);
        if (clip) trackClips[track.Id] = clip;
    }
    // Prefers the clip the catalogue loop has already loaded and goes to the fixed path only when
    // that track has none.
    auto cached = [this](const char* id, const char* path) {
        auto it = trackClips.find(id);
        return it != trackClips.end() ? it->second : LoadClip(path);
    };
    Clip home = cached(StageTrackCatalog::TrackHomeTwilight, "Audio/HomeStageKpop");
    Clip coast = cached(StageTrackCatalog::TrackGoldenWave, "Audio/GwangalliStageKpop");
    Clip city = cached(StageTrackCatalog::TrackSeoulNoir, "Audio/JongnoStageKpop");
    gwangalliStageKpopLoaded = bool(coast);
    jongnoStageKpopLoaded = bool(city);
    auto own = trackClips.find(homeTrackId);
    // The order is the chosen home track, then the default home track, then the plain home loop. A
    // chosen track that failed to load therefore still leaves music at home.
    homeBgm = own != trackClips.end() ? own->second : home ? home : LoadClip("Audio/GwangalliHomeBgm");
    pauseBgm = LoadClip("Audio/PauseBgm");
    gwangalliRunBgm = coast ? coast : LoadClip("Audio/GwangalliRunBgm");
    runBgm = gwangalliRunBgm;
    // This flag must agree with runBgm: it decides whether the run loop plays alone or together
    // with the burst loop.
    usingStageKpopTrack = gwangalliStageKpopLoaded;

    burstBgm = LoadClip("Audio/GwangalliBurstBgm");
    coastAmbience = LoadClip("Audio/GwangalliCoastAmbience");
    cityAmbience = LoadClip("Audio/JongnoStreetAmbience");
    // Nothing plays in batch mode: the effects, lines and character sounds are
    // not even looked for there. The music is, for its lengths (the run's clock
    // and the album's previews read them).
    if (!Batch()) LoadEffectClips();

    // Channels are created after the clips because each is handed its clip here. The ones given
    // nullptr get theirs later.
    homeBgmSource = CreateChannel("Home BGM", homeBgm, true);
    runBgmSource = CreateChannel("Run BGM", runBgm, true);
    burstBgmSource = CreateChannel("Burst BGM", burstBgm, true);
    pauseBgmSource = CreateChannel("Pause BGM", pauseBgm, true);
    previewSource = CreateChannel("Album Preview", nullptr, true);
    ambienceSource = CreateChannel("Coast Ambience", coastAmbience, true);
    sfxSource = CreateChannel("SFX", nullptr, false);
    characterSource = CreateChannel("Character SFX", nullptr, false);
    footstepSource = CreateChannel("Footsteps", nullptr, false);
    voiceSource = CreateChannel("Voice", nullptr, false);

    // Channels start at level 0, so the loops begin silent and the snap that follows brings them
    // to their targets at once instead of over several frames.
    StartLoops();
    ApplyVolumes(1);
}

void StreetAudio::LoadEffectClips() {
    // The files are numbered from 1, so slot 0 holds SfxAsphalt1.
    for (int i = 0; i < 3; ++i) asphaltSteps[i] = LoadClip("Audio/SfxAsphalt" + std::to_string(i + 1));
    struct Named {
        Clip* field;
        const char* path;
    } effects[] = {
        {&landingSfx, "Audio/SfxLanding"},       {&kickSfx, "Audio/SfxKick"},
        {&bicycleSfx, "Audio/SfxBicycleWheel"},  {&footstepA, "Audio/SfxFootstepA"},
        {&footstepB, "Audio/SfxFootstepB"},      {&vaultSfx, "Audio/SfxVault"},
        {&strikeSfx, "Audio/SfxStrike"},         {&warningSfx, "Audio/SfxWarning"},
        {&stumbleSfx, "Audio/SfxStumble"},       {&burstStageSfx, "Audio/SfxBurstStage"},
        {&fullBurstSfx, "Audio/SfxFullBurst"},   {&victorySfx, "Audio/SfxVictory"},
        {&defeatSfx, "Audio/SfxDefeat"},         {&uiTapSfx, "Audio/SfxUiTap"},
        {&uiSwitchSfx, "Audio/SfxUiSwitch"},     {&uiConfirmSfx, "Audio/SfxUiConfirm"},
        {&uiBackSfx, "Audio/SfxUiBack"},         {&squadToggleSfx, "Audio/SfxSquadToggle"},
        {&healChimeSfx, "Audio/SfxHealChime"},   {&cameraWhooshSfx, "Audio/SfxCameraWhoosh"},
        {&rewardClaimSfx, "Audio/SfxRewardClaim"}, {&levelUpSfx, "Audio/SfxLevelUp"},
    };
    // Each entry points at a member, so the load writes straight into it; a clip that is not found
    // leaves that member null.
    for (const Named& e : effects) *e.field = LoadClip(e.path);

    for (const char* key : VoiceKeys) {
        // Both cue loops run from 0 to the last enumerator. A cue added after Shy, or after Burst
        // below, is loaded only if the bound moves with it, and the values must stay without gaps.
        for (int cue = 0; cue <= int(VoiceCue::Shy); ++cue) {
            std::string name = std::string(key) + "_" + CueName(VoiceCue(cue));
            // The file name is also the map key. Only clips that were found are stored, so a
            // missing line is an absent key and not a null entry.
            if (Clip clip = LoadClip("Audio/Voices/" + name)) voiceClips[name] = clip;
        }
        for (int cue = 0; cue <= int(CharacterCue::Burst); ++cue) {
            std::string name = std::string(key) + "_" + CueName(CharacterCue(cue));
            if (Clip clip = LoadClip("Audio/Character/" + name)) characterClips[name] = clip;
        }
    }
}

// The result can still be null when the coast run clip did not load either.
StreetAudio::Clip StreetAudio::ClipForTrack(const StageTrackInfo* track) {
    if (!track) return gwangalliRunBgm;
    Clip clip = OwnClipForTrack(track);
    return clip ? clip : gwangalliRunBgm;
}

StreetAudio::Clip StreetAudio::OwnClipForTrack(const StageTrackInfo* track) {
    if (!track) return nullptr;
    if (auto it = trackClips.find(track->Id); it != trackClips.end()) return it->second;
    // A late load that succeeds is cached for the next call. A failure is not, so every call for
    // such a track tries both paths again.
    Clip clip = LoadClip(track->ResourcePath);
    if (!clip && !track->FallbackResourcePath.empty()) clip = LoadClip(track->FallbackResourcePath);
    if (clip) trackClips[track->Id] = clip;
    return clip;
}

AudioSource* StreetAudio::CreateChannel(const std::string& label, Clip clip, bool loop) {
    GameObject* go = GameObject::Create(label, transform());
    auto* source = go->AddComponent<AudioSource>();
    source->SetLoop(loop);
    source->SetClip(std::move(clip));
    // Silent until the next ApplyVolumes, so a loop started right after creation does not burst in
    // at some default level.
    source->SetVolume(0);
    return source;
}

// Repeated calls are harmless because a playing channel is left alone, and Update relies on that
// each frame. The home loop is started during a run as well; ComputeTargets holds it at 0 there.
void StreetAudio::StartLoops() {
    if (Batch()) return;
    if (homeBgmSource && homeBgm && !homeBgmSource->isPlaying()) homeBgmSource->Play();
    if (ambienceSource && ambienceSource->clip() && !ambienceSource->isPlaying()) ambienceSource->Play();
}

void StreetAudio::EnsureRunLoopsPhaseLocked() {
    if (Batch() || isPaused || !runBgmSource || !runBgm) return;
    // A stage track plays alone, so a burst loop left over from a layered run is stopped. A run
    // channel found stopped starts from the beginning.
    if (usingStageKpopTrack) {
        if (burstBgmSource && burstBgmSource->isPlaying()) burstBgmSource->Stop();
        if (!runBgmSource->isPlaying()) {
            runBgmSource->SetTime(0);
            runBgmSource->Play();
        }
        return;
    }
    if (!burstBgmSource || !burstBgm) return;
    if (runBgmSource->isPlaying()) {
        if (!burstBgmSource->isPlaying()) {
            // The lower limit of 1 keeps the modulo from dividing by zero. With the run loop at
            // sample 500000 and a burst loop of 300000 samples, the burst joins at 200000.
            std::int64_t count = burstBgm->samples() < 2 ? 1 : burstBgm->samples();
            burstBgmSource->SetTimeSamples(runBgmSource->timeSamples() % count);
            burstBgmSource->Play();
        }
        return;
    }
    // With the run loop stopped, both are rewound before either starts, so they set off from the
    // same point.
    runBgmSource->SetTime(0);
    burstBgmSource->SetTime(0);
    runBgmSource->Play();
    burstBgmSource->Play();
}

void StreetAudio::SyncPausePlayback() {
    if (Batch()) return;
    // Pause music belongs only to a run in progress. At home, after the finish or without focus,
    // the run loops are not resumed either.
    if (!isPaused || isHome || runComplete) {
        if (pauseBgmSource && pauseBgmSource->isPlaying()) pauseBgmSource->Stop();
        if (isHome || runComplete || !focused) return;
        if (runBgmSource && runBgm) {
            // UnPause goes first so that a paused loop carries on where it was. Only if the
            // channel is still not playing does the call below start it from 0.
            runBgmSource->UnPause();
            if (!runBgmSource->isPlaying() && bgmEnabled) EnsureRunLoopsPhaseLocked();
        }
        if (!usingStageKpopTrack && burstBgmSource && burstBgm) burstBgmSource->UnPause();
        return;
    }
    // The loops are paused and not stopped, which keeps their positions for the resume above.
    if (runBgmSource && runBgmSource->isPlaying()) runBgmSource->Pause();
    if (burstBgmSource && burstBgmSource->isPlaying()) burstBgmSource->Pause();
    if (pauseBgmSource && pauseBgm && bgmEnabled && focused && !pauseBgmSource->isPlaying()) {
        pauseBgmSource->SetTime(0);
        pauseBgmSource->Play();
    }
}

// The level is zeroed along with the stop, so a later start does not begin at the old one.
void StreetAudio::StopPauseMusic() {
    if (!pauseBgmSource) return;
    pauseBgmSource->Stop();
    pauseBgmSource->SetVolume(0);
}

void StreetAudio::SetFocus(bool hasFocus) {
    applicationFocused = hasFocus;
    FocusChanged();
}

void StreetAudio::SetStoryFocus(bool hasFocus) {
    storyFocused = hasFocus;
    FocusChanged();
}

void StreetAudio::FocusChanged() {
    // This has to be worked out before the next line overwrites focused, as it compares the old
    // state with the new. Both kinds of focus are needed, so regaining one while the other is
    // missing restarts nothing.
    bool regained = !focused && applicationFocused && storyFocused;
    focused = applicationFocused && storyFocused;
    if (regained) {
        AudioListener::SetPause(false);
        AudioListener::SetVolume(1);
        StartLoops();
        if (!isHome && !runComplete) {
            if (isPaused) SyncPausePlayback();
            else EnsureRunLoopsPhaseLocked();
        }
    }
    // Losing focus stops no channel here; the targets for music, ambience and effects drop to 0
    // and this snap applies them at once.
    ApplyVolumes(1);
}

void StreetAudio::SetPaused(bool paused) {
    // Set before the sync, which reads it to choose between pausing and resuming.
    isPaused = paused;
    SyncPausePlayback();
    if (paused) PlayUiBack();
    else PlayUiTap();
    ApplyVolumes(1);
}

void StreetAudio::PlaySfxOneShot(AudioSource* src, const Clip& clip, float volume, float minPitch, float maxPitch) {
    if (!sfxEnabled || sfxVolume <= 0.005f || !focused || Batch() || !src || !clip) return;
    clip->LoadAudioData();
    // Equal bounds mean a fixed pitch and draw nothing from the shared random generator.
    float pitch = Mathf::Approximately(minPitch, maxPitch) ? minPitch : Random::Shared().Range(minPitch, maxPitch);
    src->SetPitch(pitch);
    src->PlayOneShot(clip, volume);
}

// Changes no state, so it can be called at any time; ApplyVolumes decides how fast the channels
// move to the result.
StreetAudio::MixTargets StreetAudio::ComputeTargets() const {
    MixTargets t;
    bool music = bgmEnabled && bgmVolume > 0.005f && focused;
    float e = sfxEnabled && focused ? sfxVolume : 0;
    // Ducking scales the music channels to 52 percent while the timer runs. Ambience and effects
    // are not affected by it.
    float d = duckRemaining > 0 ? 0.52f : 1;
    // While a preview is playing, the home music is aimed at 0 and the preview takes its place. As
    // soon as the preview channel stops playing, the home music is aimed at again.
    bool p = isHome && previewTrack && previewSource && previewSource->isPlaying();
    bool q = isPaused && !isHome && !runComplete;
    float b = bgmVolume;
    float level = 0;
    if (music && !isHome) {
        if (runComplete) {
            // A negative elapsed time means no fade is running, and the level stays 0. Otherwise
            // it falls from 0.46 to 0 over 2.8 s, passing 0.23 at 1.4 s.
            if (finishFadeElapsed >= 0 && finishFadeElapsed < FinishOutroFadeSeconds) {
                float s = Smooth(Clamp01f(finishFadeElapsed / FinishOutroFadeSeconds));
                level = (1 - s) * 0.46f;
            }
        } else if (!isPaused) {
            level = 1;
        }
    }
    if (music && isHome && !p) t.home = d * b * 0.66f;
    if (music && p) t.preview = d * b * 0.76f;
    if (music && q) t.pause = d * b * 0.56f;
    // In a full burst a stage track has no second layer, so it rises to 0.78 itself; a layered run
    // loop sinks to 0.26 and the burst loop takes over at 0.74. At volume 0.8, a stage track
    // outside a burst is aimed at 0.496, or about 0.26 while ducked.
    float r = usingStageKpopTrack ? (fullBurstActive ? 0.78f : 0.62f) : (fullBurstActive ? 0.26f : 0.62f);
    t.run = d * b * level * r;
    if (!usingStageKpopTrack && fullBurstActive) t.burst = d * b * level * 0.74f;
    float a;
    bool city = currentAmbienceIsJongno;
    if (isHome) a = p ? 0.04f : city ? 0.08f : 0.18f;
    else if (runComplete) a = city ? 0.06f : 0.13f;
    else if (q) a = 0.04f;
    else a = city ? 0.06f : 0.11f;
    // Ambience follows the effects switch and volume, not the music ones: at effects volume 0.85,
    // the coast at home gives 0.85 * 0.18 = 0.153.
    t.ambience = e * a;
    // An idol's line is said over the sounds that come with it (the burst's stings,
    // the finish fanfare): the effect and footstep channels dip under it as the
    // music does, so the line sits on top.
    t.effects = e;
    t.effectsUnderLine = LineSpeaking() ? e * EffectsUnderLine : e;
    return t;
}

// A blend of 1 lands on the targets and 0 leaves the gliding channels where they are; anything
// between covers that share of the remaining distance.
void StreetAudio::ApplyVolumes(float blend) {
    MixTargets t = ComputeTargets();
    float k = Clamp01f(blend);
    auto glide = [k](AudioSource* s, float target) {
        if (s) s->SetVolume(s->volume() + k * (target - s->volume()));
    };
    glide(homeBgmSource, t.home);
    glide(previewSource, t.preview);
    glide(pauseBgmSource, t.pause);
    glide(runBgmSource, t.run);
    glide(burstBgmSource, t.burst);
    glide(ambienceSource, t.ambience);
    // Character sounds take the undipped level and are set directly, without a glide.
    if (characterSource) characterSource->SetVolume(t.effects);
    // Down at once, with the line; back up as the music comes back, not in a step
    // under the stings' tails.
    for (AudioSource* s : {sfxSource, footstepSource})
        if (s) s->SetVolume(t.effectsUnderLine < s->volume() ? t.effectsUnderLine
                                                             : s->volume() + k * (t.effectsUnderLine - s->volume()));
}

bool StreetAudio::LineSpeaking() const {
    return voiceSource && voiceEnabled && voiceVolume > 0.005f && voiceSource->isPlaying();
}

void StreetAudio::Update() {
    float dt = Time::unscaledDeltaTime();
    if (duckRemaining > 0) duckRemaining = std::max(0.0f, duckRemaining - dt);
    // The count may pass 2.8 s by part of a frame and then stops; ComputeTargets treats anything
    // from 2.8 s on as silence.
    if (runComplete && finishFadeElapsed >= 0 && finishFadeElapsed < FinishOutroFadeSeconds) finishFadeElapsed += dt;
    if (previewTrack && previewSnippetOnly && previewSource) {
        bool ended = previewSource->isPlaying() ? previewSource->time() >= previewSnippetLimit
                                                // A snippet that runs to the clip's end stops by itself
                                                // before the limit is seen; it is over too.
                                                : !previewPaused && focused && !Batch();
        if (ended) {
            previewSource->Stop();
            previewPaused = false;
            // Clearing the track is what lets ComputeTargets bring the home music back.
            previewTrack = nullptr;
            previewSnippetOnly = false;
        }
    }
    // Effects alone are enough to enter, because StartLoops also keeps the ambience going; the run
    // and pause music below still need the music switch.
    if (focused && !Batch() && (bgmEnabled || sfxEnabled)) {
        StartLoops();
        if (bgmEnabled && !isHome && !runComplete) {
            if (!isPaused) EnsureRunLoopsPhaseLocked();
            else if (pauseBgmSource && pauseBgm && !pauseBgmSource->isPlaying()) pauseBgmSource->Play();
        }
    }
    // The exponential makes the glide independent of the frame rate: two short frames cover as
    // much as one long one. At 60 frames a second each step closes about 11 percent of the gap.
    ApplyVolumes(1 - std::exp(-7 * dt));
}

// ---- Setters ----

void StreetAudio::SetBgmEnabled(bool on) {
    bgmEnabled = on;
    PlayerPrefs::SetInt(BgmPrefKey, on ? 1 : 0);
    PlayerPrefs::Save();
    // Switching music off only takes the levels to 0. Loops that are playing go on unheard, so
    // they come back at the point they have reached.
    ApplyVolumes(1);
    PlayUiTap();
}

void StreetAudio::SetSfxEnabled(bool on) {
    sfxEnabled = on;
    PlayerPrefs::SetInt(SfxPrefKey, on ? 1 : 0);
    PlayerPrefs::Save();
    // The effect channels are raised from 0 before the tap is asked for.
    ApplyVolumes(1);
    if (sfxEnabled) PlayUiTap();
}

void StreetAudio::SetVoiceEnabled(bool on) {
    voiceEnabled = on;
    PlayerPrefs::SetInt(VoicePrefKey, on ? 1 : 0);
    PlayerPrefs::Save();
    // The mix does not handle the voice channel, so a line in progress has to be stopped here.
    if (!on && voiceSource) voiceSource->Stop();
    PlayUiTap();
}

namespace {
// The common part of the three volume setters; false for a value that is no number.
bool StoreVolume(float value, bool save, float& volume, bool& enabled, const std::string& volumeKey,
                 const std::string& switchKey) {
    // Infinities pass this test and are clamped to 0 or 1 below.
    if (std::isnan(value)) return false;
    volume = std::clamp(value, 0.0f, 1.0f);
    bool write = false;
    // Raising the volume of something switched off turns it on, and that switch is stored even
    // when save is false. Setting 0.3 that way keeps the 0.3 in memory only. Going down to 0 does
    // not turn the switch off.
    if (volume > 0.01f && !enabled) {
        enabled = true;
        PlayerPrefs::SetInt(switchKey, 1);
        write = true;
    }
    if (save) PlayerPrefs::SetFloat(volumeKey, volume);
    if (save || write) PlayerPrefs::Save();
    return true;
}
}  // namespace

void StreetAudio::SetBgmVolume(float value, bool save) {
    if (StoreVolume(value, save, bgmVolume, bgmEnabled, BgmVolPrefKey, BgmPrefKey)) ApplyVolumes(1);
}

void StreetAudio::SetSfxVolume(float value, bool save) {
    if (StoreVolume(value, save, sfxVolume, sfxEnabled, SfxVolPrefKey, SfxPrefKey)) ApplyVolumes(1);
}

void StreetAudio::SetVoiceVolume(float value, bool save) {
    if (!StoreVolume(value, save, voiceVolume, voiceEnabled, VoiceVolPrefKey, VoicePrefKey)) return;
    // Only a line already being said is adjusted here, at 95 percent of the voice volume.
    if (voiceSource && voiceSource->isPlaying()) voiceSource->SetVolume(0.95f * voiceVolume);
}

void StreetAudio::SetLyricsEnabled(bool enabled, bool save) {
    lyricsEnabled = enabled;
    // The setting is in force by now; save only decides whether it is also stored.
    if (!save) return;
    PlayerPrefs::SetInt(LyricsPrefKey, enabled ? 1 : 0);
    PlayerPrefs::Save();
}

void StreetAudio::SetMuted(bool mute) {
    // Unmuting turns all three on, including any that were off before the mute. The volumes keep
    // their values.
    bgmEnabled = sfxEnabled = voiceEnabled = !mute;
    for (const std::string* key : {&BgmPrefKey, &SfxPrefKey, &VoicePrefKey}) PlayerPrefs::SetInt(*key, mute ? 0 : 1);
    PlayerPrefs::Save();
    if (mute && voiceSource) voiceSource->Stop();
    ApplyVolumes(1);
    if (!mute) PlayUiTap();
}

void StreetAudio::SetRunMusicMode(vestrel::RunMusicMode mode, bool save) {
    runMusicMode = mode;
    if (!save) return;
    PlayerPrefs::SetInt(RunMusicModePrefKey, int(mode));
    PlayerPrefs::Save();
}

void StreetAudio::SetPinnedRunTrack(std::string_view trackId, bool save) {
    const StageTrackInfo* track = StageTrackCatalog::Find(trackId);
    // An unknown id, or a track not meant for runs, changes neither the pin nor the mode.
    if (!track || !track->CanUseInRun) return;
    pinnedRunTrackId = track->Id;
    // Pinning a track also selects the pinned mode, so both keys are stored together below.
    runMusicMode = vestrel::RunMusicMode::PinnedTrack;
    if (!save) return;
    PlayerPrefs::SetString(PinnedTrackPrefKey, pinnedRunTrackId);
    PlayerPrefs::SetInt(RunMusicModePrefKey, int(runMusicMode));
    PlayerPrefs::Save();
}

}  // namespace vestrel
