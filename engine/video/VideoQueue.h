#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/video/VideoFrame.h"

namespace vestrel {

// What the decoding thread and its player share: a few pictures ahead, under
// a second of sound, and the thread's reports. One lock guards it; neither side
// holds it while decoding, scaling, uploading or calling handlers. The queues
// are bounded, so a player that stops taking (paused, or a stalled frame loop)
// holds the decoder still rather than growing its memory.
class VideoQueue {
public:
    static constexpr std::size_t MaxFrames = 4;
    static constexpr double MaxSoundSeconds = 0.75;

    struct Report {
        enum class Kind { Prepared, Ended, Failed } kind;
        VideoInfo info;
        std::string message;
    };

    // Fixed before the thread starts.
    std::string path;
    bool presentPictures = false;
    int targetWidth = 0, targetHeight = 0;

    // Read by the decoder, set by the player: how far playback has got (frames
    // ending before it are late and skipped unscaled), and whether sound is wanted.
    std::atomic<double> clock{0.0};
    std::atomic<bool> wantSound{false};
    // Set by the decoder: the end of the newest picture it has decoded, shown
    // or skipped, and how many it skipped as late.
    std::atomic<double> decodedUpTo{0.0};
    std::atomic<std::int64_t> skippedLate{0};

    void Abort();
    bool aborted() const { return abort.load(); }
    // Wakes a decoder waiting for room (the player changed what it wants).
    void Wake();

    // Decoder side.
    bool HasFrameRoom();
    bool HasSoundRoom(int frequency);
    std::unique_ptr<VideoFrame> FreeFrame();
    void PushFrame(std::unique_ptr<VideoFrame> frame);
    void PushSound(VideoSound sound);
    void Post(Report report);
    // Until there is room for what the decoder still makes (pictures; sound
    // when `soundFrequency` is not 0), the player wakes it, or `seconds` pass.
    void WaitForRoom(bool pictures, int soundFrequency, double seconds);

    // Player side.
    std::vector<Report> TakeReports();
    // The newest picture due by `time`; older due ones are dropped, counted in `dropped`.
    std::unique_ptr<VideoFrame> TakeDue(double time, std::int64_t& dropped);
    void Recycle(std::unique_ptr<VideoFrame> frame);
    bool FramesEmpty();
    // Copies up to `maxFrames` stereo frames of sound into `out`; `time` gets
    // the time of the first. Returns the frames copied.
    int TakeSound(std::int16_t* out, int maxFrames, double& time);
    void DropSoundBefore(double time);
    void DropSound();
    bool SoundEmpty();

private:
    bool RoomLocked(bool pictures, int soundFrequency) const;

    std::mutex mutex;
    std::condition_variable changed;
    std::atomic<bool> abort{false};
    bool woken = false;
    std::deque<std::unique_ptr<VideoFrame>> frames;
    std::vector<std::unique_ptr<VideoFrame>> pool;
    std::deque<VideoSound> sound;
    std::size_t soundFrames = 0;
    std::vector<Report> reports;
};

}  // namespace vestrel
