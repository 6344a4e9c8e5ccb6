#pragma once
#include <cstdint>
#include <deque>
#include <vector>

namespace vestrel {

// A device voice fed by its owner instead of a clip: the owner writes
// interleaved 16-bit stereo as it has it (a video's soundtrack) and reads back
// how much the output has really played, which is the clock it can follow.
// Main thread only, like the rest of the audio. Without a device (none open,
// batch mode, voices exhausted, or after AudioSystem::Shutdown) it takes
// nothing and onDevice() is false, so the owner keeps time some other way.
class AudioStream {
public:
    // About 0.7 s queued at 48 kHz: enough to ride out a slow frame, short
    // enough that a flush is not heard late.
    static constexpr int BufferFrames = 2048;
    static constexpr int BufferCount = 16;

    explicit AudioStream(int frequency);
    ~AudioStream();
    AudioStream(const AudioStream&) = delete;
    AudioStream& operator=(const AudioStream&) = delete;

    bool onDevice() const { return voice != 0; }
    int frequency() const { return freq; }

    // Frames Write would take now.
    int Writable() const;
    // Takes up to `frames` stereo frames; returns how many it took.
    int Write(const std::int16_t* stereo, int frames);

    void Play();
    void Pause();
    bool playing() const { return wantPlaying; }
    // Drops everything queued and starts the played count again from 0.
    void Flush();
    void SetGain(float gain);

    // Frames the output has played since the stream began or was flushed.
    std::int64_t PlayedFrames();
    // Frames written and not played yet.
    std::int64_t QueuedFrames();
    // Recycles played buffers and restarts a voice that ran dry once there is more to play.
    void Update();

    // Engine side: the device is closing; the stream falls silent for good.
    void DetachFromDevice();

private:
    struct Queued {
        unsigned int buffer;
        int frames;
    };
    void Recycle();
    void Release();
    void QueueChunk();

    int freq;
    unsigned int voice = 0;
    std::vector<unsigned int> freeBuffers;
    std::deque<Queued> queued;
    std::vector<std::int16_t> pending;  // written, not yet a full buffer
    std::int64_t played = 0;
    bool wantPlaying = false;
    float gain = 1.0f;
};

}  // namespace vestrel
