/*
 * Holds the master volume and the pause flag for the whole process and passes changes on to
 * AudioSystem.
 */
#include "engine/audio/AudioListener.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioSystem.h"

namespace vestrel {

namespace {
float masterVolume = 1.0f;
bool paused = false;
}  // namespace

float AudioListener::volume() { return masterVolume; }

void AudioListener::SetVolume(float v) {
    // std::clamp would let NaN through, so non-finite values become silence; 1.5 becomes 1.
    masterVolume = std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f;
    AudioSystem::ApplyListener();
}

bool AudioListener::pause() { return paused; }

void AudioListener::SetPause(bool p) {
    if (p == paused) return;
    paused = p;
    AudioSystem::HoldAll(paused);
}

}  // namespace vestrel
