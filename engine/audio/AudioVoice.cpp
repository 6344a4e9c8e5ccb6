/*
 * Plays one clip either through an OpenAL source or, when `voice` is 0, by working out the
 * position from the frame clock. A voice can drop from device to clock midway, but only the
 * constructor sets up the device side. A streamed clip is decoded by FillStream() into a queue of
 * small buffers that Update() must keep topping up, whereas other clips hand the device one
 * complete buffer. Start() sets the first frame, and ApplyRunning() then keeps the device in step
 * with what Running() asks for.
 */
#include "engine/audio/AudioVoice.h"

#include <AL/al.h>
#include <AL/alext.h>

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace vestrel {

namespace {
double Now() { return Time::unscaledTimeAsDouble(); }
}  // namespace

AudioVoice::AudioVoice(std::shared_ptr<AudioClip> c, bool l, float p, float g, bool h)
    : clip(std::move(c)), loop(l), pitch(p), gain(g), held(h) {
    if (AudioSystem::HasContext()) SetUpDeviceVoice();
}

AudioVoice::~AudioVoice() { ReleaseDeviceVoice(); }

bool AudioVoice::Streaming() const { return clip->loadType() == AudioClip::LoadType::Streaming; }

// Any failure ends with `voice` at 0, so the sound keeps time by the clock instead.
void AudioVoice::SetUpDeviceVoice() {
    voice = AudioSystem::AcquireVoice();
    if (voice == 0) return;
    // Fixed at the listener with no distance falloff, so the sound stays 2D.
    alSourcei(voice, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(voice, AL_POSITION, 0, 0, 0);
    alSourcef(voice, AL_ROLLOFF_FACTOR, 0);
    // Clips are held as stereo; played straight to the speakers they keep their level.
    alSourcei(voice, AL_DIRECT_CHANNELS_SOFT, AL_TRUE);
    alSourcef(voice, AL_PITCH, pitch);
    alSourcef(voice, AL_GAIN, gain);
    if (Streaming()) {
        // Device looping would repeat the queue itself, and its buffers would never count as
        // processed; FillStream() loops by seeking the decoder.
        alSourcei(voice, AL_LOOPING, AL_FALSE);
        decoder = clip->OpenDecoder();
        if (!decoder) {
            ReleaseDeviceVoice();
            return;
        }
        freeBuffers.resize(StreamBufferCount);
        alGetError();
        alGenBuffers(StreamBufferCount, freeBuffers.data());
        if (alGetError() != AL_NO_ERROR) {
            freeBuffers.clear();  // none were made
            ReleaseDeviceVoice();
        }
        return;
    }
    unsigned int buffer = clip->DeviceBuffer();
    if (buffer == 0) {
        ReleaseDeviceVoice();
        return;
    }
    alSourcei(voice, AL_BUFFER, ALint(buffer));
    alSourcei(voice, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
}

// Also runs on half-built voices and on ones already released. Clearing AL_BUFFER empties the
// queue, without which the buffers couldn't be deleted. Only stream buffers are deleted here; a
// clip's DeviceBuffer() is never in these lists.
void AudioVoice::ReleaseDeviceVoice() {
    if (voice != 0) {
        alSourceStop(voice);
        alSourcei(voice, AL_BUFFER, 0);
        AudioSystem::ReleaseVoice(voice);
    }
    for (const auto& q : queued) freeBuffers.push_back(q.buffer);
    queued.clear();
    if (!freeBuffers.empty() && AudioSystem::HasContext()) alDeleteBuffers(ALsizei(freeBuffers.size()), freeBuffers.data());
    freeBuffers.clear();
    decoder.reset();
    voice = 0;
    devicePlaying = false;
}

int AudioVoice::DeviceState() const {
    ALint state = AL_INITIAL;
    alGetSourcei(voice, AL_SOURCE_STATE, &state);
    return state;
}

void AudioVoice::Start(std::int64_t frame) {
    frame = std::clamp<std::int64_t>(frame, 0, clip->samples() - 1);
    started = true;
    if (voice == 0) {
        clockFrame = double(frame);
        clockStart = Now();
        return;
    }
    pendingFrame = frame;
    if (Streaming()) QueueFrom(frame);
    ApplyRunning();
}

void AudioVoice::ApplyRunning() {
    bool want = Running();
    // `devicePlaying` is the last order given, not the device's state. Without this check a second
    // alSourcePlay would restart a playing sound from its beginning.
    if (want == devicePlaying) return;
    int state = DeviceState();
    if (want) {
        // Only a fresh or rewound voice takes the start frame; a paused one goes on from its own
        // offset. A stream has already been queued from the right frame.
        if (state == AL_INITIAL && !Streaming()) alSourcei(voice, AL_SAMPLE_OFFSET, ALint(pendingFrame));
        // A complete buffer that has stopped reached its end, and playing it would start it over.
        if (state != AL_STOPPED || Streaming()) alSourcePlay(voice);
    } else if (state == AL_PLAYING) {
        alSourcePause(voice);
    }
    devicePlaying = want;
}

void AudioVoice::SetPaused(bool p) {
    if (p == paused) return;
    // Banks the time elapsed under the old state before the flag changes.
    if (voice == 0) Rebase();
    paused = p;
    if (voice != 0) ApplyRunning();
}

void AudioVoice::SetHeld(bool h) {
    if (h == held) return;
    if (voice == 0) Rebase();
    held = h;
    if (voice != 0) ApplyRunning();
}

void AudioVoice::SetGain(float g) {
    gain = g;
    if (voice != 0) alSourcef(voice, AL_GAIN, gain);
}

void AudioVoice::SetPitch(float p) {
    // Frames already played must keep the old pitch. At 48000 Hz, 2 s at pitch 1 bank 96000
    // frames, and 1 s at pitch 2 then gives 192000; without the rebase all 3 s would count double,
    // giving 288000.
    if (voice == 0) Rebase();
    pitch = p;
    if (voice != 0) alSourcef(voice, AL_PITCH, pitch);
}

void AudioVoice::SetLoop(bool l) {
    if (l == loop) return;
    // Wraps the clock while `loop` still has its old value. In a clip of 100000 frames, clock
    // frame 250000 becomes 50000; unwrapped, switching the loop off would finish the sound at
    // once.
    if (voice == 0) Rebase();
    loop = l;
    if (voice == 0) return;
    if (!Streaming()) {
        alSourcei(voice, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
    } else if (loop && decoderEnded && decoder && decoder->Seek(0)) {
        // The tail is still queued: carry on from the start behind it.
        decoderEnded = false;
        nextFrame = 0;
        FillStream();
    }
}

void AudioVoice::Seek(std::int64_t frame) {
    frame = std::clamp<std::int64_t>(frame, 0, clip->samples() - 1);
    if (voice == 0) {
        clockFrame = double(frame);
        clockStart = Now();
        return;
    }
    if (!Streaming() && DeviceState() == AL_PLAYING) {
        alSourcei(voice, AL_SAMPLE_OFFSET, ALint(frame));
        return;
    }
    // Back to the initial state: the next play starts at the pending frame.
    alSourceRewind(voice);
    // The rewind stopped the sound, so ApplyRunning() has to see a change and issue a new play.
    devicePlaying = false;
    pendingFrame = frame;
    if (Streaming()) {
        // Takes all buffers off the source at once, which OpenAL doesn't allow while it is playing
        // or paused.
        alSourcei(voice, AL_BUFFER, 0);
        for (const auto& q : queued) freeBuffers.push_back(q.buffer);
        queued.clear();
        QueueFrom(frame);
    }
    ApplyRunning();
}

void AudioVoice::QueueFrom(std::int64_t frame) {
    // A start in mid-clip ramps up over 5 ms, 240 frames at 48000 Hz; from frame 0 the clip's
    // opening is left as it is.
    fadeInFrames = frame > 0 ? clip->frequency() / 200 : 0;
    fadedIn = 0;
    decoderEnded = false;
    nextFrame = frame;
    streamEnd = frame;
    if (!decoder || !decoder->Seek(frame)) {
        Log::Warning("Audio clip " + clip->name() + ": cannot seek, playback stops");
        decoderEnded = true;
        return;
    }
    FillStream();
}

// Fills every free buffer, and a looping clip may wrap inside one. With 4096-frame buffers and a
// clip of 10000 frames, a buffer starting at 9000 takes 1000 frames, seeks to 0 and takes 3096
// more; `streamEnd` becomes 13096, which DevicePosition() wraps to 3096.
void AudioVoice::FillStream() {
    scratch.resize(std::size_t(StreamBufferFrames) * 2);
    while (!freeBuffers.empty() && !decoderEnded) {
        std::int64_t start = nextFrame;
        std::int64_t got = 0;
        // Counts wraps in a row that yield no data. A decoder that is empty even after Seek(0)
        // would otherwise keep a looping clip here forever; the second such read ends the stream.
        int emptyWraps = 0;
        while (got < StreamBufferFrames) {
            std::int64_t n = decoder->ReadStereo(scratch.data() + 2 * got, StreamBufferFrames - got);
            if (n > 0) {
                got += n;
                nextFrame += n;
                emptyWraps = 0;
                continue;
            }
            if (n < 0) {
                Log::Warning("Audio clip " + clip->name() + ": broken data, playback stops");
            } else if (loop && ++emptyWraps < 2 && decoder->Seek(0)) {
                nextFrame = 0;
                continue;
            }
            decoderEnded = true;
            break;
        }
        if (got == 0) break;
        // `fadedIn` carries over between buffers, so the ramp can span more than one.
        for (std::int64_t i = 0; i < got && fadedIn < fadeInFrames; ++i, ++fadedIn) {
            double ramp = double(fadedIn) / double(fadeInFrames);
            for (int c = 0; c < 2; ++c) scratch[std::size_t(2 * i + c)] = std::int16_t(scratch[std::size_t(2 * i + c)] * ramp);
        }
        unsigned int buffer = freeBuffers.back();
        freeBuffers.pop_back();
        alBufferData(buffer, AL_FORMAT_STEREO16, scratch.data(), ALsizei(got * 2 * sizeof(std::int16_t)),
                     clip->frequency());
        alSourceQueueBuffers(voice, 1, &buffer);
        queued.push_back({buffer, start, int(got)});
        streamEnd = start + got;
    }
}

void AudioVoice::RecycleProcessed() {
    ALint processed = 0;
    alGetSourcei(voice, AL_BUFFERS_PROCESSED, &processed);
    while (processed-- > 0 && !queued.empty()) {
        ALuint buffer = 0;
        // OpenAL gives buffers back in queue order, so this id belongs to the front of `queued`.
        alSourceUnqueueBuffers(voice, 1, &buffer);
        freeBuffers.push_back(buffer);
        queued.pop_front();
    }
}

void AudioVoice::Update() {
    if (voice == 0 || !Streaming() || !started) return;
    // Recycling comes first because FillStream() can only fill buffers that are free.
    RecycleProcessed();
    FillStream();
    // Ran dry because nobody refilled it in time: pick up where the sound stopped.
    if (Running() && DeviceState() == AL_STOPPED && !queued.empty()) alSourcePlay(voice);
}

bool AudioVoice::Audible() const { return voice != 0 && Running() && !Finished(); }

void AudioVoice::Silence() {
    if (voice != 0) alSourcef(voice, AL_GAIN, 0);
}

bool AudioVoice::Finished() const {
    if (!started) return false;
    if (voice == 0) return !loop && ClockFrames() >= double(clip->samples());
    if (DeviceState() != AL_STOPPED) return false;
    if (!Streaming()) return true;
    ALint processed = 0, total = 0;
    alGetSourcei(voice, AL_BUFFERS_PROCESSED, &processed);
    alGetSourcei(voice, AL_BUFFERS_QUEUED, &total);
    // A stopped stream may only have run dry, so the decoder must have ended too, with nothing
    // queued left to play.
    return decoderEnded && processed == total;
}

std::int64_t AudioVoice::Position() const {
    std::int64_t frames = clip->samples();
    if (voice == 0) {
        double f = ClockFrames();
        if (loop) f = std::fmod(f, double(frames));
        // Without loop the clock runs on past the end, so the result is held at the clip's length.
        return std::min<std::int64_t>(std::int64_t(f), frames);
    }
    return DevicePosition();
}

std::int64_t AudioVoice::DevicePosition() const {
    std::int64_t frames = clip->samples();
    int state = DeviceState();
    if (state == AL_INITIAL) return pendingFrame;
    if (!Streaming() && state == AL_STOPPED) return frames;
    auto wrap = [frames](std::int64_t f) { return f >= frames ? f % frames : f; };
    if (state == AL_STOPPED) return decoderEnded && queued.empty() ? frames : wrap(streamEnd);
    ALint offset = 0;
    alGetSourcei(voice, AL_SAMPLE_OFFSET, &offset);
    if (!Streaming()) return std::min<std::int64_t>(offset, frames - 1);
    std::int64_t off = offset;
    // The offset counts from the head of the queue. With two 4096-frame buffers starting at 0 and
    // 4096, offset 5000 leaves 904 in the second, which gives frame 5000.
    for (const auto& q : queued) {
        if (off < q.frames) return wrap(q.startFrame + off);
        off -= q.frames;
    }
    return wrap(streamEnd);
}

// The result is neither wrapped nor limited; callers do that. Half a second at 44100 Hz and pitch
// 2 adds 44100 frames.
double AudioVoice::ClockFrames() const {
    double f = clockFrame;
    // A clock set back (a test resetting time) must not run the sound backwards.
    if (Running()) f += std::max(0.0, Now() - clockStart) * clip->frequency() * pitch;
    return f;
}

void AudioVoice::Rebase() {
    double f = ClockFrames();
    if (loop) f = std::fmod(f, double(clip->samples()));
    clockFrame = f;
    clockStart = Now();
}

void AudioVoice::DetachFromDevice() {
    if (voice == 0) return;
    // This and the position are read while the device can still answer, before
    // ReleaseDeviceVoice() sets `voice` to 0.
    bool finished = Finished();
    std::int64_t position = Position();
    ReleaseDeviceVoice();
    clockFrame = finished ? double(clip->samples()) : double(position);
    clockStart = Now();
    // On the clock a looping voice never finishes, so a finished one must lose its loop to stay
    // finished.
    if (finished) loop = false;
}

}  // namespace vestrel
