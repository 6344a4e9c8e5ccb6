/*
 * Handles sound outside a run: home ambience and music, album previews and interface effects.
 * EnterHome resets the run state and silences the run music, after which SetHomeCity and
 * SetHomeTrack swap clips on sources that stay in place. A preview is described by previewTrack,
 * its pause flag and its source together, and the preview methods keep these in step and then
 * reapply the volumes.
 */
#include <algorithm>
#include <cmath>

#include "audio_fx/StreetAudio.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Application.h"
#include "engine/core/PlayerPrefs.h"

namespace vestrel {

void StreetAudio::EnterHome() {
    duckRemaining = 0;
    finishFadeElapsed = -1;
    // With no tracked runners, a later UpdateRun that brings some takes a fresh snapshot instead
    // of comparing them with the old run.
    trackedRunners = 0;
    isHome = true;
    isPaused = runComplete = fullBurstActive = false;
    StopAlbumPreview();
    StopPauseMusic();
    if (runBgmSource) runBgmSource->Stop();
    if (burstBgmSource) burstBgmSource->Stop();
    SelectAmbience(coastAmbience, false);
    // SelectAmbience returns early when the coast clip is already set, so the loops must be
    // started here as well.
    StartLoops();
}

void StreetAudio::SelectAmbience(Clip clip, bool isJongno) {
    currentAmbienceIsJongno = isJongno;
    // The same clip plays on without a restart; only a real change stops the source.
    if (!ambienceSource || ambienceSource->clip() == clip) return;
    ambienceSource->Stop();
    ambienceSource->SetClip(std::move(clip));
    StartLoops();
}

void StreetAudio::SetHomeCity(bool isJongno) {
    // Ignored during a run, whose ambience BeginRun has chosen from the course.
    if (!isHome) return;
    SelectAmbience(isJongno ? cityAmbience : coastAmbience, isJongno);
}

void StreetAudio::SetHomeTrack(std::string_view trackId, bool save) {
    const StageTrackInfo* track = StageTrackCatalog::Find(trackId);
    if (!track) return;
    homeTrackId = track->Id;
    if (save) {
        PlayerPrefs::SetString(HomeTrackPrefKey, homeTrackId);
        PlayerPrefs::Save();
    }
    // A track without a clip of its own keeps the home music as it is.
    if (Clip clip = OwnClipForTrack(track)) {
        homeBgm = clip;
        if (homeBgmSource && homeBgmSource->clip() != clip) {
            // Read before Stop, which would clear it.
            bool wasPlaying = homeBgmSource->isPlaying();
            homeBgmSource->Stop();
            homeBgmSource->SetClip(clip);
            homeBgmSource->SetTime(0);
            if (isHome && !Application::isBatchMode() && (wasPlaying || bgmEnabled)) homeBgmSource->Play();
        }
    }
    ApplyVolumes(1);
}

// A refused track leaves the current preview as it was. An accepted one replaces it, looping when
// the whole track is allowed.
void StreetAudio::PlayAlbumPreview(const StageTrackInfo* track, bool snippetOnly) {
    // A track without its own clip is not previewed: another track would play under its title.
    Clip clip = OwnClipForTrack(track);
    if (!track || !clip) return;
    previewTrack = track;
    previewPaused = false;
    previewSnippetOnly = snippetOnly;
    if (!previewSource) return;
    previewSource->Stop();
    previewSource->SetClip(clip);
    previewSource->SetLoop(!snippetOnly);
    float length = clip->length();
    // The snippet begins 2 seconds before the chorus but at least 6 seconds before the end. With
    // the chorus at 50, a 120-second clip starts at 48 and a 40-second clip at 34; a clip under 6
    // seconds starts at 0.
    float start = snippetOnly ? std::min(std::max(0.0f, track->ChorusDropAt - 2), std::max(0.0f, length - 6)) : 0;
    previewSnippetStart = start;
    previewSnippetLimit = std::min(length, start + LockedSnippetSeconds);
    previewSource->SetTime(start);
    if (!Application::isBatchMode() && focused) previewSource->Play();
    ApplyVolumes(1);
}

void StreetAudio::ToggleAlbumPreviewPause() {
    if (!previewTrack || !previewSource || !previewSource->clip()) return;
    if (previewPaused) {
        previewPaused = false;
        if (!Application::isBatchMode() && focused) {
            // Resuming within 0.1 seconds of the end would stop almost at once, so it rewinds
            // first.
            if (previewSource->time() >= previewSource->clip()->length() - 0.1f)
                previewSource->SetTime(previewSnippetOnly ? previewSnippetStart : 0);
            previewSource->UnPause();
            // UnPause only resumes a paused source; one that has stopped needs Play.
            if (!previewSource->isPlaying()) previewSource->Play();
        }
    } else {
        previewPaused = true;
        if (previewSource->isPlaying()) previewSource->Pause();
    }
    ApplyVolumes(1);
}

void StreetAudio::SeekAlbumPreview(float seconds) {
    if (!previewTrack || !previewSource || !previewSource->clip() || previewSnippetOnly || std::isnan(seconds)) return;
    // The limit lies 0.15 seconds before the end, outside the 0.1-second tail where
    // ToggleAlbumPreviewPause rewinds.
    previewSource->SetTime(std::clamp(seconds, 0.0f, std::max(0.0f, previewSource->clip()->length() - 0.15f)));
}

void StreetAudio::StopAlbumPreview() {
    previewTrack = nullptr;
    previewPaused = previewSnippetOnly = false;
    if (previewSource) {
        previewSource->Stop();
        previewSource->SetVolume(0);
    }
    ApplyVolumes(1);
}

// A paused preview still counts as active, while IsPreviewPlaying needs the source to be sounding.
bool StreetAudio::IsPreviewActive() const {
    return previewTrack && previewSource && previewSource->clip() && (previewSource->isPlaying() || previewPaused);
}

bool StreetAudio::IsPreviewPlaying() const { return previewTrack && previewSource && previewSource->isPlaying(); }

float StreetAudio::PreviewTime() const {
    if (!previewSource || !previewSource->clip()) return 0;
    return std::clamp(previewSource->time(), 0.0f, std::max(previewSource->clip()->length(), 0.01f));
}

float StreetAudio::PreviewLength() const {
    return previewSource && previewSource->clip() ? previewSource->clip()->length() : 0;
}

void StreetAudio::PlayUiTap() { PlaySfxOneShot(sfxSource, uiTapSfx, 0.56f, 0.96f, 1.04f); }
void StreetAudio::PlayUiConfirm() { PlaySfxOneShot(sfxSource, uiConfirmSfx ? uiConfirmSfx : uiTapSfx, 0.72f, 1, 1); }
void StreetAudio::PlayUiBack() { PlaySfxOneShot(sfxSource, uiBackSfx ? uiBackSfx : uiTapSfx, 0.54f, 0.98f, 1.02f); }
void StreetAudio::PlayUiSwitch() { PlaySfxOneShot(sfxSource, uiSwitchSfx ? uiSwitchSfx : uiTapSfx, 0.62f, 0.97f, 1.03f); }

void StreetAudio::PlaySquadToggle(bool added) {
    // The same value for both pitch bounds fixes the pitch, so adding always sounds higher than
    // removing.
    float pitch = added ? 1.04f : 0.84f;
    PlaySfxOneShot(sfxSource, squadToggleSfx ? squadToggleSfx : uiTapSfx, 0.64f, pitch, pitch);
}

void StreetAudio::PlayCameraWhoosh() {
    PlaySfxOneShot(sfxSource, cameraWhooshSfx ? cameraWhooshSfx : uiTapSfx, 0.5f, 0.95f, 1.06f);
}

void StreetAudio::PlayRewardClaim() {
    PlaySfxOneShot(sfxSource, rewardClaimSfx ? rewardClaimSfx : victorySfx, 0.8f, 1, 1);
    // Taking the larger value keeps a longer dip already under way from being cut short.
    duckRemaining = std::max(duckRemaining, 0.42f);
}

void StreetAudio::PlayLevelUp() {
    PlaySfxOneShot(sfxSource, levelUpSfx ? levelUpSfx : victorySfx, 0.84f, 1, 1);
    duckRemaining = std::max(duckRemaining, 0.55f);
}

}  // namespace vestrel
