// A video file (MP4/MOV or Matroska) as an asset folder may hold it, decoded
// to its end or its first error the way a player takes it: pictures scaled to
// a small target and taken as they come due, sound taken and dropped. The
// decoder never crashes, always ends, and every picture it hands over fits
// the target it was given.
#include <chrono>
#include <thread>

#include "engine/video/VideoDecoder.h"
#include "engine/video/VideoQueue.h"
#include "fuzz/FuzzSupport.h"

using namespace vestrel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Quiet();
    const auto file = fuzz::Scratch() / "clip.mp4";
    fuzz::WriteFile(file, std::string_view(reinterpret_cast<const char*>(data), size));
    VideoQueue queue;
    queue.path = file.string();
    queue.presentPictures = true;
    queue.targetWidth = 64;
    queue.targetHeight = 36;
    queue.wantSound = true;
    std::thread decoder([&queue] { VideoDecoder(queue).Run(); });
    bool ended = false;
    // A generous bound: the seed clips end in a few hundred rounds.
    for (int round = 0; round < 20000 && !ended; ++round) {
        for (const VideoQueue::Report& r : queue.TakeReports()) {
            if (r.kind != VideoQueue::Report::Kind::Prepared) ended = true;
            else fuzz::Check(r.info.width <= VideoDecoder::MaxFrameSide && r.info.height <= VideoDecoder::MaxFrameSide,
                             "a picture larger than the decoder takes was prepared");
        }
        // The clock stays at 0, so no picture is late and every one is scaled;
        // each round takes whatever is queued.
        std::int64_t dropped = 0;
        if (auto frame = queue.TakeDue(1e12, dropped)) {
            fuzz::Check(frame->width <= queue.targetWidth && frame->height <= queue.targetHeight,
                        "a picture does not fit its target");
            fuzz::Check(frame->pixels.size() == static_cast<std::size_t>(frame->width) * frame->height,
                        "a picture's pixels do not match its size");
            queue.Recycle(std::move(frame));
        }
        queue.DropSound();
        queue.Wake();
        std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
    queue.Abort();
    decoder.join();
    fuzz::Check(ended, "the decoder did not end");
    return 0;
}
