/*
 * Drives one main voice and a list of one-shot voices for a source, and remembers where the main
 * clip goes on while it has no voice. Play(), UnPause() and a seek during playback all go through
 * StartMain(), which builds a fresh voice from the current settings; Pause() does the reverse and
 * stores the reached frame in `pendingFrame`. Volume, pitch, loop and mute live in the source, so
 * they outlast the voices they are passed to. Update() has to run regularly, since it feeds the
 * voices and drops the finished ones.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/AudioVoice.h"
#include "engine/core/Application.h"

namespace vestrel {

namespace {
// Infinity and NaN both give `fallback`, not the nearer bound: an infinite volume becomes 0 and an
// infinite pitch 1.
float Clamp(float v, float lo, float hi, float fallback) { return std::isfinite(v) ? std::clamp(v, lo, hi) : fallback; }
}  // namespace

AudioSource::AudioSource() { AudioSystem::TrackSource(this); }

AudioSource::~AudioSource() {
    // Leaves the tracking set first, so AudioSystem can't reach a source that is being torn down.
    AudioSystem::ForgetSource(this);
    voice.reset();
    oneShots.clear();
}

// Wherever a sound is stopped, paused, switched or moved, the voice that was
// sounding fades out (AudioSystem::Retire) and a new one starts where the sound
// goes on (the mixer brings a new voice in smoothly), so the output never jumps.

void AudioSource::SetClip(std::shared_ptr<AudioClip> c) {
    // Setting the clip already in place changes nothing, so it keeps playing.
    if (c == clipRef) return;
    AudioSystem::Retire(std::move(voice));
    paused = resumeMain = false;
    pendingFrame = 0;
    clipRef = std::move(c);
}

void AudioSource::SetVolume(float v) {
    vol = Clamp(v, 0.0f, 1.0f, 0.0f);
    ApplyGains();
}

void AudioSource::SetPitch(float p) {
    pit = Clamp(p, MinPitch, MaxPitch, 1.0f);
    if (voice) voice->SetPitch(pit);
}

void AudioSource::SetLoop(bool l) {
    looping = l;
    if (voice) voice->SetLoop(l);
}

void AudioSource::SetMute(bool m) {
    muted = m;
    ApplyGains();
}

float AudioSource::Gain(float scale) const { return muted ? 0.0f : vol * scale; }

void AudioSource::ApplyGains() {
    if (voice) voice->SetGain(Gain(1.0f));
    for (auto& shot : oneShots) shot.voice->SetGain(Gain(shot.scale));
}

bool AudioSource::MainPlaying() const { return voice && !voice->Finished(); }

std::int64_t AudioSource::timeSamples() const {
    if (!clipRef) return 0;
    // With no live voice this is the frame the next start will use: the pause point, a seek
    // target, or 0 after Stop().
    return MainPlaying() ? voice->Position() : pendingFrame;
}

float AudioSource::time() const {
    if (!clipRef) return 0.0f;
    return static_cast<float>(double(timeSamples()) / clipRef->frequency());
}

void AudioSource::SetTimeSamples(std::int64_t samples) {
    if (!clipRef) return;
    samples = std::clamp<std::int64_t>(samples, 0, clipRef->samples() - 1);
    // Only a sounding clip needs a new voice. While paused, `resumeMain` stays as it is, so
    // UnPause() goes on from the new `pendingFrame`.
    if (MainPlaying() && !paused) {
        AudioSystem::Retire(std::move(voice));
        StartMain(samples);
    } else {
        voice.reset();
        pendingFrame = samples;
    }
}

void AudioSource::SetTime(float seconds) {
    if (!clipRef || !std::isfinite(seconds)) return;
    SetTimeSamples(std::int64_t(std::llround(double(seconds) * clipRef->frequency())));
}

bool AudioSource::isPlaying() const {
    if (paused) return false;
    if (MainPlaying()) return true;
    return std::any_of(oneShots.begin(), oneShots.end(), [](const OneShot& s) { return !s.voice->Finished(); });
}

void AudioSource::Play() {
    if (Application::isBatchMode() || !clipRef) return;
    // The voice picks device or clock in its constructor, so the output must be open before
    // StartMain().
    AudioSystem::EnsureOpen();
    if (paused && resumeMain) {
        UnPause();
        return;
    }
    // Worked out before the voice is handed over, since MainPlaying() needs it.
    std::int64_t start = MainPlaying() ? 0 : pendingFrame;
    AudioSystem::Retire(std::move(voice));
    StartMain(start);
    paused = false;
    for (auto& shot : oneShots) shot.voice->SetPaused(false);
}

void AudioSource::StartMain(std::int64_t frame) {
    voice = std::make_unique<AudioVoice>(clipRef, looping, pit, Gain(1.0f), AudioListener::pause());
    voice->Start(frame);
    // The voice holds the position from here on. Zeroing this also means that a clip that ends by
    // itself reads 0 and plays from its start next time.
    pendingFrame = 0;
}

void AudioSource::Stop() {
    AudioSystem::Retire(std::move(voice));
    for (auto& shot : oneShots) AudioSystem::Retire(std::move(shot.voice));
    oneShots.clear();
    paused = resumeMain = false;
    pendingFrame = 0;
}

void AudioSource::Pause() {
    if (paused) return;
    paused = true;
    if (MainPlaying()) {
        // Has to be read before Retire() takes the voice away.
        pendingFrame = voice->Position();
        resumeMain = true;
        AudioSystem::Retire(std::move(voice));
    }
    voice.reset();
    for (auto& shot : oneShots) shot.voice->SetPaused(true);
}

void AudioSource::UnPause() {
    if (!paused) return;
    paused = false;
    if (resumeMain && clipRef) StartMain(pendingFrame);
    resumeMain = false;
    for (auto& shot : oneShots) shot.voice->SetPaused(false);
}

void AudioSource::PlayOneShot(std::shared_ptr<AudioClip> shotClip, float volumeScale) {
    if (Application::isBatchMode() || !shotClip) return;
    AudioSystem::EnsureOpen();
    std::erase_if(oneShots, [](const OneShot& s) { return s.voice->Finished(); });
    // New shots are appended, so the first is the oldest.
    if (int(oneShots.size()) >= MaxOneShots) oneShots.erase(oneShots.begin());
    float scale = Clamp(volumeScale, 0.0f, 1.0f, 0.0f);
    auto shot = std::make_unique<AudioVoice>(std::move(shotClip), false, pit, Gain(scale), AudioListener::pause());
    // Set before Start(), so a shot fired on a paused source waits for UnPause().
    shot->SetPaused(paused);
    shot->Start(0);
    oneShots.push_back({std::move(shot), scale});
}

void AudioSource::Update() {
    if (voice) {
        voice->Update();
        if (voice->Finished()) {
            voice.reset();
            paused = false;
        }
    }
    for (auto& shot : oneShots) shot.voice->Update();
    std::erase_if(oneShots, [](const OneShot& s) { return s.voice->Finished(); });
}

void AudioSource::SetHeld(bool held) {
    if (voice) voice->SetHeld(held);
    for (auto& shot : oneShots) shot.voice->SetHeld(held);
}

void AudioSource::DetachFromDevice() {
    if (voice) voice->DetachFromDevice();
    for (auto& shot : oneShots) shot.voice->DetachFromDevice();
}

}  // namespace vestrel
