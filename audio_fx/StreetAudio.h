#pragma once
#include <array>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Color.h"
#include "performers/HomeReaction.h"
#include "performers/PerformerMotion.h"
#include "rules/RunnerState.h"
#include "rules/StageTrackCatalog.h"

namespace vestrel {

class AudioClip;
class AudioSource;
class Camera;
class GwangalliCourse;
class RunSession;
class Transform;

// A spoken line of an idol; the clip's name part is the cue's name in lower case.
enum class VoiceCue { Start = 0, Strike = 1, Burst = 2, Victory = 3, Greet = 4, Wave = 5, Peace = 6, Surprise = 7, Heart = 8, Shy = 9 };
// A short character sound of an idol, played on the effects side of the mix.
enum class CharacterCue { Enter = 0, Tap = 1, Peace = 2, Surprise = 3, Heart = 4, Shy = 5, Burst = 6 };

// The game's one sound component: ten 2D channels, the saved audio settings,
// the run music and its clock, the sounds of a run, home music, ambience,
// album previews and interface sounds. All of its timing runs on the
// unscaled clock, so the burst slow motion never slows the sound.
class StreetAudio : public Behaviour {
public:
    using Clip = std::shared_ptr<AudioClip>;

    static inline const std::string BgmPrefKey = "vestrel.audio.bgm.v1";
    static inline const std::string SfxPrefKey = "vestrel.audio.sfx.v1";
    static inline const std::string VoicePrefKey = "vestrel.audio.voice.v1";
    static inline const std::string BgmVolPrefKey = "vestrel.audio.bgm.vol.v1";
    static inline const std::string SfxVolPrefKey = "vestrel.audio.sfx.vol.v1";
    static inline const std::string VoiceVolPrefKey = "vestrel.audio.voice.vol.v1";
    static inline const std::string LyricsPrefKey = "vestrel.audio.lyrics.v1";
    static inline const std::string HomeTrackPrefKey = "vestrel.music.home.v1";
    static inline const std::string RunMusicModePrefKey = "vestrel.music.mode.v1";
    static inline const std::string PinnedTrackPrefKey = "vestrel.music.pinned.v1";
    static constexpr float StrideCycleMetres = 2.37f;
    static constexpr float LockedSnippetSeconds = 15;
    static constexpr float FinishOutroFadeSeconds = 2.8f;
    static constexpr const char* VoiceKeys[] = {"mina", "harin", "j", "snow", "velvet", "rose"};

    // ---- Component and settings (StreetAudio.cpp) ----
    // Adds a listener to the camera when the scene has none, creates
    // "Street audio" under `owner` with this component and initialises it.
    static StreetAudio* Attach(Transform* owner, Camera* listenerCamera);
    void Initialize();
    void Update() override;

    bool BgmEnabled() const { return bgmEnabled; }
    bool SfxEnabled() const { return sfxEnabled; }
    bool VoiceEnabled() const { return voiceEnabled; }
    bool LyricsEnabled() const { return lyricsEnabled; }
    float BgmVolume() const { return bgmVolume; }
    float SfxVolume() const { return sfxVolume; }
    float VoiceVolume() const { return voiceVolume; }
    const std::string& HomeTrackId() const { return homeTrackId; }
    vestrel::RunMusicMode RunMusicMode() const { return runMusicMode; }
    const std::string& PinnedRunTrackId() const { return pinnedRunTrackId; }
    bool Muted() const { return !bgmEnabled && !sfxEnabled && !voiceEnabled; }
    bool PartiallyMuted() const {
        int on = int(bgmEnabled) + int(sfxEnabled) + int(voiceEnabled);
        return on > 0 && on < 3;
    }
    // Sound is live only while the application has focus and nothing (the
    // story video) holds it.
    bool Focused() const { return focused; }

    void SetBgmEnabled(bool on);
    void SetSfxEnabled(bool on);
    void SetVoiceEnabled(bool on);
    void SetBgmVolume(float value, bool save);
    void SetSfxVolume(float value, bool save);
    void SetVoiceVolume(float value, bool save);
    void SetLyricsEnabled(bool enabled, bool save);
    void ToggleBgm() { SetBgmEnabled(!bgmEnabled); }
    void ToggleSfx() { SetSfxEnabled(!sfxEnabled); }
    void ToggleVoice() { SetVoiceEnabled(!voiceEnabled); }
    void ToggleLyrics() { SetLyricsEnabled(!lyricsEnabled, true); }
    void SetMuted(bool mute);
    void ToggleMute() { SetMuted(!Muted()); }
    void SetRunMusicMode(vestrel::RunMusicMode mode, bool save);
    void SetPinnedRunTrack(std::string_view trackId, bool save);

    // The application's focus.
    void SetFocus(bool hasFocus);
    // The story video's hold, kept apart from the application's focus so that
    // a focus change while the video plays cannot bring the music back under it.
    void SetStoryFocus(bool hasFocus);
    void SetPaused(bool paused);

    static Clip LoadClip(std::string_view resourcePath);
    // The track's clip, the coast stage clip when it has none.
    Clip ClipForTrack(const StageTrackInfo* track);
    // The track's own clip or nothing: what a preview or the home music may play.
    Clip OwnClipForTrack(const StageTrackInfo* track);
    AudioSource* CreateChannel(const std::string& label, Clip clip, bool loop);
    void StartLoops();
    void EnsureRunLoopsPhaseLocked();
    void SyncPausePlayback();
    void ApplyVolumes(float blend);
    void PlaySfxOneShot(AudioSource* src, const Clip& clip, float volume, float minPitch, float maxPitch);

    // What the mix aims each channel at now (the per-frame update glides there).
    struct MixTargets {
        float home = 0, preview = 0, pause = 0, run = 0, burst = 0, ambience = 0, effects = 0;
        float effectsUnderLine = 0;  // the effect and footstep channels, dipped while a line is said
    };
    // How far the effect and footstep channels dip under a voice line (-5 dB).
    static constexpr float EffectsUnderLine = 0.56f;
    // A voice line is being said and can be heard.
    bool LineSpeaking() const;
    MixTargets ComputeTargets() const;

    // ---- Stage music timing (StreetAudio.Timing.cpp) ----
    static void ResolveStageTiming(const StageTrackInfo* track, float& bpm, float& chorusDropAt, Color& verseColor,
                                   Color& chorusColor);
    static float SongSecondsToCourseDistance(float songSeconds);
    static std::string ResolveStageTrackTitle(const GwangalliCourse* course);
    static std::string TrackVibeLabel(const GwangalliCourse* course);
    // The music pulse on the music clock: the run music's time, else the
    // caller's run seconds + 0.9.
    void GetStageMusicPulse(float fallbackRunElapsed, float& beatPulse, float& chorusWeight, bool& isPreChorus,
                            bool& isChorus, float& dropFlash, float& totalBeats) const;
    // The same pulse for a given music clock and timing, without a component.
    static void StageMusicPulseAt(float t, float bpm, float drop, float& beatPulse, float& chorusWeight,
                                  bool& isPreChorus, bool& isChorus, float& dropFlash, float& totalBeats);
    void ResolveStageTrack(const GwangalliCourse* course, const StageTrackInfo* resolvedTrack, Clip& clip,
                           float& bpm, float& chorusDropAt, bool& isStageKpop);
    void SelectRunBgm(Clip clip, bool isStageKpop, bool restartFromStart);

    const StageTrackInfo* CurrentRunTrack() const { return currentRunTrack; }
    float CurrentRunBpm() const { return currentRunBpm; }
    float CurrentChorusDropSeconds() const { return currentChorusDropAt; }
    Color CurrentVerseColor() const { return currentVerseColor; }
    Color CurrentChorusColor() const { return currentChorusColor; }
    const std::string& CurrentRunTrackTitle() const { return currentRunTrackTitle; }
    float CurrentRunTrackTime() const;
    float CurrentRunTrackDisplayTime() const;
    float CurrentRunTrackLength() const;

    // ---- Run sound (StreetAudio.Run.cpp) ----
    // What the run sounds read of one step of a run: its clock and flags and,
    // per runner, distance, health, state and roster index.
    struct RunnerSample {
        double distance = 0;
        int health = 0;
        RunnerState state = RunnerState::Running;
        int performer = 0;
    };
    struct RunStep {
        double elapsed = 0;
        bool encounter = false, fullBurst = false, complete = false;
        int healPulses = 0;
        std::vector<RunnerSample> runners;
        static RunStep Of(const RunSession& run);
    };
    void BeginRun(const RunSession* session, int leadPerformer, const GwangalliCourse* course,
                  const StageTrackInfo* resolvedTrack);
    void UpdateRun(const RunSession* run, const GwangalliCourse* course, bool paused, int subject);
    void UpdateRun(const RunStep& step, const GwangalliCourse* course, bool paused, int subject);
    void PlayBurst(int stage, bool fullBurst, int performerIndex);
    void PlayBurstImpact(BurstStyle style, bool fullBurst, bool simpleMode);
    void PlayFinish(int survivors, int winnerPerformer);
    void PlayVoice(int performerIndex, VoiceCue cue, bool force);
    void PlayCharacter(int performerIndex, CharacterCue cue);
    void PlayReaction(int performerIndex, HomeReaction reaction);
    void PlayArrival(int performerIndex);
    static std::string ResolveVoiceKey(int performerIndex);
    static const char* CueName(VoiceCue cue);
    static const char* CueName(CharacterCue cue);

    // ---- Home music, ambience, previews and interface sounds (StreetAudio.Home.cpp) ----
    void EnterHome();
    void SelectAmbience(Clip clip, bool isJongno);
    void SetHomeCity(bool isJongno);
    void SetHomeTrack(std::string_view trackId, bool save);
    void PlayAlbumPreview(const StageTrackInfo* track, bool snippetOnly);
    void ToggleAlbumPreviewPause();
    void SeekAlbumPreview(float seconds);
    void StopAlbumPreview();
    const StageTrackInfo* PreviewTrack() const { return previewTrack; }
    bool IsPreviewActive() const;
    bool IsPreviewPlaying() const;
    bool IsPreviewSnippetOnly() const { return previewTrack && previewSnippetOnly; }
    float PreviewTime() const;
    float PreviewLength() const;
    void PlayUiTap();
    void PlayUiConfirm();
    void PlayUiBack();
    void PlayUiSwitch();
    void PlaySquadToggle(bool added);
    void PlayCameraWhoosh();
    void PlayRewardClaim();
    void PlayLevelUp();

    // Channels, in the order they are created.
    AudioSource* homeBgmSource = nullptr;
    AudioSource* runBgmSource = nullptr;
    AudioSource* burstBgmSource = nullptr;
    AudioSource* pauseBgmSource = nullptr;
    AudioSource* previewSource = nullptr;
    AudioSource* ambienceSource = nullptr;
    AudioSource* sfxSource = nullptr;
    AudioSource* characterSource = nullptr;
    AudioSource* footstepSource = nullptr;
    AudioSource* voiceSource = nullptr;

    std::map<std::string, Clip, std::less<>> trackClips;
    std::string homeTrackId = StageTrackCatalog::TrackHomeTwilight;
    vestrel::RunMusicMode runMusicMode = vestrel::RunMusicMode::AutoRemix;
    std::string pinnedRunTrackId = StageTrackCatalog::TrackGoldenWave;

    const StageTrackInfo* currentRunTrack = nullptr;
    const StageTrackInfo* previewTrack = nullptr;
    bool previewPaused = false, previewSnippetOnly = false;
    float previewSnippetStart = 0, previewSnippetLimit = 0;

    Clip homeBgm, pauseBgm, runBgm, gwangalliRunBgm, burstBgm;
    bool gwangalliStageKpopLoaded = false, jongnoStageKpopLoaded = false, usingStageKpopTrack = false;
    float currentRunBpm = 125;
    float currentChorusDropAt = 42.3f;
    std::string currentRunTrackTitle = "Golden Wave";
    Color currentVerseColor{0.32f, 0.9f, 0.88f, 1};
    Color currentChorusColor{1, 0.74f, 0.36f, 1};
    float finishFadeElapsed = -1;

    Clip coastAmbience, cityAmbience;
    std::array<Clip, 3> asphaltSteps;
    Clip landingSfx, kickSfx, bicycleSfx, footstepA, footstepB, vaultSfx, strikeSfx, warningSfx, stumbleSfx,
        burstStageSfx, fullBurstSfx, victorySfx, defeatSfx, uiTapSfx, uiSwitchSfx, uiConfirmSfx, uiBackSfx,
        squadToggleSfx, healChimeSfx, cameraWhooshSfx, rewardClaimSfx, levelUpSfx;
    std::map<std::string, Clip, std::less<>> voiceClips, characterClips;

    bool bgmEnabled = true, sfxEnabled = true, voiceEnabled = true, lyricsEnabled = true;
    float bgmVolume = 0.8f, sfxVolume = 0.85f, voiceVolume = 0.9f;

    bool focused = true;
    bool applicationFocused = true;
    bool storyFocused = true;
    bool isHome = true, isPaused = false, runComplete = false, fullBurstActive = false;
    bool currentAmbienceIsJongno = false;
    float duckRemaining = 0;

    float lastFootstepTime = -1;
    float lastVoiceTime = -10;
    int footstepToggle = 0;
    double lastStumbleAt = -std::numeric_limits<double>::infinity();
    std::array<double, 4> prevDistances{};
    std::array<int, 4> prevHealth{};
    std::array<RunnerState, 4> prevStates{};
    bool warningPlayed = false;
    int lastHealPulseCount = 0;
    int trackedRunners = 0;

private:
    void LoadEffectClips();
    void FocusChanged();
    void StopPauseMusic();
    void Snapshot(const RunStep& run, int n);
    void StepRunner(const RunStep& run, const GwangalliCourse* course, int k, int subject, int n, float now,
                    double& leadDistance, bool& newlyBlocked);
    const Clip& VoiceClip(const std::map<std::string, Clip, std::less<>>& clips, int performerIndex,
                          const char* cue) const;
};

}  // namespace vestrel
