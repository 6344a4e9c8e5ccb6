#include "engine/audio/AudioStream.h"

#include <AL/al.h>
#include <AL/alext.h>

#include <algorithm>

#include "engine/audio/AudioSystem.h"

namespace vestrel {

AudioStream::AudioStream(int frequency) : freq(frequency) {
    if (!AudioSystem::HasContext() || frequency < 1000 || frequency > 384000) return;
    voice = AudioSystem::AcquireVoice();
    if (voice == 0) return;
    freeBuffers.resize(BufferCount);
    alGetError();
    alGenBuffers(BufferCount, freeBuffers.data());
    if (alGetError() != AL_NO_ERROR) {
        freeBuffers.clear();
        Release();
        return;
    }
    alSourcei(voice, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(voice, AL_POSITION, 0, 0, 0);
    alSourcef(voice, AL_ROLLOFF_FACTOR, 0);
    alSourcei(voice, AL_DIRECT_CHANNELS_SOFT, AL_TRUE);
    alSourcei(voice, AL_LOOPING, AL_FALSE);
    alSourcef(voice, AL_PITCH, 1.0f);
    alSourcef(voice, AL_GAIN, gain);
    AudioSystem::TrackStream(this);
}

AudioStream::~AudioStream() { Release(); }

void AudioStream::Release() {
    if (voice == 0) return;
    AudioSystem::ForgetStream(this);
    alSourceStop(voice);
    alSourcei(voice, AL_BUFFER, 0);
    for (const auto& q : queued) freeBuffers.push_back(q.buffer);
    queued.clear();
    if (!freeBuffers.empty()) alDeleteBuffers(ALsizei(freeBuffers.size()), freeBuffers.data());
    freeBuffers.clear();
    AudioSystem::ReleaseVoice(voice);
    voice = 0;
    pending.clear();
}

void AudioStream::DetachFromDevice() { Release(); }

void AudioStream::Recycle() {
    ALint processed = 0;
    alGetSourcei(voice, AL_BUFFERS_PROCESSED, &processed);
    while (processed-- > 0 && !queued.empty()) {
        ALuint buffer = 0;
        alSourceUnqueueBuffers(voice, 1, &buffer);
        played += queued.front().frames;
        queued.pop_front();
        freeBuffers.push_back(buffer);
    }
}

int AudioStream::Writable() const {
    if (voice == 0) return 0;
    return int(freeBuffers.size()) * BufferFrames - int(pending.size() / 2);
}

void AudioStream::QueueChunk() {
    // A voice that ran dry counts every buffer queued on it as played until it
    // starts again; back in its initial state, new buffers wait to be played.
    ALint state = AL_INITIAL;
    alGetSourcei(voice, AL_SOURCE_STATE, &state);
    if (state == AL_STOPPED) {
        Recycle();
        alSourceRewind(voice);
    }
    int frames = int(pending.size() / 2);
    unsigned int buffer = freeBuffers.back();
    freeBuffers.pop_back();
    alBufferData(buffer, AL_FORMAT_STEREO16, pending.data(), ALsizei(pending.size() * sizeof(std::int16_t)), freq);
    alSourceQueueBuffers(voice, 1, &buffer);
    queued.push_back({buffer, frames});
    pending.clear();
}

int AudioStream::Write(const std::int16_t* stereo, int frames) {
    int taken = 0;
    while (voice != 0 && taken < frames && !freeBuffers.empty()) {
        int room = BufferFrames - int(pending.size() / 2);
        int n = std::min(room, frames - taken);
        pending.insert(pending.end(), stereo + 2 * taken, stereo + 2 * (taken + n));
        taken += n;
        if (int(pending.size() / 2) == BufferFrames) QueueChunk();
    }
    return taken;
}

void AudioStream::Update() {
    if (voice == 0) return;
    Recycle();
    // Whatever is written so far goes out rather than waiting for a full buffer
    // once the voice is about to run dry (the end of the soundtrack, a slow writer).
    if (!pending.empty() && !freeBuffers.empty() && QueuedFrames() - std::int64_t(pending.size() / 2) < BufferFrames)
        QueueChunk();
    if (!wantPlaying || queued.empty()) return;
    ALint state = AL_INITIAL;
    alGetSourcei(voice, AL_SOURCE_STATE, &state);
    if (state != AL_PLAYING) alSourcePlay(voice);
}

void AudioStream::Play() {
    wantPlaying = true;
    Update();
}

void AudioStream::Pause() {
    wantPlaying = false;
    if (voice != 0) alSourcePause(voice);
}

void AudioStream::Flush() {
    played = 0;
    pending.clear();
    if (voice == 0) return;
    alSourceStop(voice);
    Recycle();  // a stopped voice has processed all it held
    alSourceRewind(voice);
    played = 0;
}

void AudioStream::SetGain(float g) {
    gain = std::clamp(g, 0.0f, 1.0f);
    if (voice != 0) alSourcef(voice, AL_GAIN, gain);
}

std::int64_t AudioStream::PlayedFrames() {
    if (voice == 0) return played;
    Recycle();
    ALint offset = 0;
    if (!queued.empty()) alGetSourcei(voice, AL_SAMPLE_OFFSET, &offset);
    // The offset counts from the head of the queue, which may hold buffers
    // played since the recycle above.
    return played + offset;
}

std::int64_t AudioStream::QueuedFrames() {
    if (voice == 0) return 0;
    std::int64_t total = std::int64_t(pending.size() / 2);
    for (const auto& q : queued) total += q.frames;
    return total - (PlayedFrames() - played);
}

}  // namespace vestrel
