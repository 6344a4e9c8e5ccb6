#pragma once
#include <cstdint>
#include <deque>
#include <string>

#include "engine/video/VideoFrame.h"

struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;
struct SwrContext;
struct SwsContext;

namespace vestrel {

class VideoQueue;

// The decoding thread's side of a video player: opens the file with FFmpeg,
// decodes pictures and sound ahead of playback into the queue, scales each
// picture to fit the target and turns the sound into 16-bit stereo. It ends
// on its own at the end of the file, on any error (with one report saying
// what is wrong) or when the queue is aborted. Everything FFmpeg opens is
// owned here and closed by the destructor, on the same thread.
class VideoDecoder {
public:
    // Pictures larger than this on either side are refused before anything
    // is allocated for them; the game's video is 1280 x 720.
    static constexpr int MaxFrameSide = 4096;
    // Demuxed packets held back for one stream while the other catches up.
    static constexpr std::size_t MaxPendingPackets = 1024;

    explicit VideoDecoder(VideoQueue& queue);
    ~VideoDecoder();
    VideoDecoder(const VideoDecoder&) = delete;
    VideoDecoder& operator=(const VideoDecoder&) = delete;

    // The thread body.
    void Run();

private:
    bool Open(std::string& error);
    bool OpenPicture(std::string& error);
    void OpenSound();
    bool Decode(std::string& error);
    bool StepPicture(bool& progressed, std::string& error);
    void StepSound(bool& progressed);
    bool Demux(bool& progressed, std::string& error);
    bool HandlePicture(std::string& error);
    bool Scale(VideoFrame& out, std::string& error);
    void HandleSound();
    bool Finish(std::string& error);
    void DropSoundPackets();
    double Seconds(std::int64_t timestamp, int stream) const;

    VideoQueue& queue;
    VideoInfo info;

    AVFormatContext* format = nullptr;
    AVCodecContext* picture = nullptr;
    AVCodecContext* sound = nullptr;
    int pictureStream = -1, soundStream = -1;
    SwsContext* scaler = nullptr;
    // The scaler and colour set-up its conversion tables were last made for.
    const SwsContext* colourScaler = nullptr;
    int scalerColour = -1;
    SwrContext* resampler = nullptr;
    int resamplerRate = 0, resamplerFormat = -1, resamplerChannels = 0;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    std::deque<AVPacket*> picturePackets, soundPackets;

    double origin = 0;        // the file's start time, taken as time 0
    double pictureStart = 0;  // the first picture's time, frame number 0
    double frameDuration = 1.0 / 30;
    double lastPictureEnd = 0;
    double nextSoundTime = 0;
    std::uint32_t layout = 0;
    int fitX = -1, fitY = -1, fitW = -1, fitH = -1;
    int brokenInARow = 0;
    bool prepared = false;
    bool demuxEnded = false, pictureFlushed = false, pictureEnded = false;
    bool soundFlushed = false, soundEnded = false, soundWanted = false;
};

}  // namespace vestrel
