#pragma once
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

namespace vestrel {

class AudioClip;
class AudioDecoder;

// One playing sound: a source's clip or one of its one-shots. It plays on a
// device voice when there is a device and otherwise keeps time by the frame
// clock, so its position reads the same either way.
class AudioVoice {
public:
    // Streamed clips are queued in buffers of this many frames; with the count
    // below about 1.5 s (at 44.1 kHz) is queued, which rides out slow frames and
    // short loading stalls without a gap.
    static constexpr int StreamBufferFrames = 8192;
    static constexpr int StreamBufferCount = 8;

    AudioVoice(std::shared_ptr<AudioClip> clip, bool loop, float pitch, float gain, bool held);
    ~AudioVoice();
    AudioVoice(const AudioVoice&) = delete;
    AudioVoice& operator=(const AudioVoice&) = delete;

    void Start(std::int64_t frame);
    void SetPaused(bool paused);
    // The listener's global pause: held voices keep their position.
    void SetHeld(bool held);
    void Seek(std::int64_t frame);
    void SetGain(float gain);
    void SetPitch(float pitch);
    void SetLoop(bool loop);

    // A voice that does not loop is finished once it has played to the end.
    bool Finished() const;
    // Sounding on a device now: running and not yet at its end.
    bool Audible() const;
    // Turns the device voice down to nothing, keeping the gain it was given.
    void Silence();
    std::int64_t Position() const;
    void Update();
    // Carries on by the frame clock from where the device had got to.
    void DetachFromDevice();

private:
    struct Queued {
        unsigned int buffer;
        std::int64_t startFrame;
        int frames;
    };

    bool Running() const { return !paused && !held && started; }
    bool Streaming() const;
    int DeviceState() const;
    void ApplyRunning();
    void SetUpDeviceVoice();
    void ReleaseDeviceVoice();
    void QueueFrom(std::int64_t frame);
    void FillStream();
    void RecycleProcessed();
    std::int64_t DevicePosition() const;
    double ClockFrames() const;
    void Rebase();

    std::shared_ptr<AudioClip> clip;
    bool loop;
    float pitch;
    float gain;
    bool held;
    bool paused = false;
    bool started = false;

    // On a device: the voice, whether it has been told to play, where it will start.
    unsigned int voice = 0;
    bool devicePlaying = false;
    std::int64_t pendingFrame = 0;
    // Streaming: the decoder, its next frame, free and queued buffers.
    std::unique_ptr<AudioDecoder> decoder;
    std::int64_t nextFrame = 0;
    bool decoderEnded = false;
    std::int64_t streamEnd = 0;
    std::vector<unsigned int> freeBuffers;
    std::deque<Queued> queued;
    std::vector<std::int16_t> scratch;
    // A stream started part way into its clip comes in over these first frames
    // rather than at full swing; `fadedIn` counts those already queued.
    std::int64_t fadeInFrames = 0, fadedIn = 0;

    // By the frame clock: the position at clockStart, in frames.
    double clockFrame = 0;
    double clockStart = 0;
};

}  // namespace vestrel
