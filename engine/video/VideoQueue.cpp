/*
 * Passes pictures, sound and reports between the two threads under one mutex. Pictures go round
 * from FreeFrame through PushFrame and TakeDue to Recycle, so their pixel buffers are reused.
 * soundFrames counts the stereo frames not taken yet and must change with every push, take or
 * drop, since the room tests rely on it. Only WaitForRoom sleeps on the condition, so pushing does
 * not notify.
 */
#include "engine/video/VideoQueue.h"

#include <algorithm>
#include <chrono>
#include <utility>

namespace vestrel {

void VideoQueue::Abort() {
    abort = true;
    Wake();
}

void VideoQueue::Wake() {
    {
        std::lock_guard lock(mutex);
        // Remembered under the lock, so a wake sent while nobody waits still ends the next
        // WaitForRoom at once.
        woken = true;
    }
    changed.notify_all();
}

// The caller holds the mutex. Room for either kind is enough; at 48000 Hz sound has room below
// 36000 frames, and the last run pushed may go past that.
bool VideoQueue::RoomLocked(bool pictures, int soundFrequency) const {
    if (pictures && frames.size() < MaxFrames) return true;
    return soundFrequency > 0 && double(soundFrames) < MaxSoundSeconds * soundFrequency;
}

bool VideoQueue::HasFrameRoom() {
    std::lock_guard lock(mutex);
    return frames.size() < MaxFrames;
}

bool VideoQueue::HasSoundRoom(int frequency) {
    std::lock_guard lock(mutex);
    return frequency > 0 && double(soundFrames) < MaxSoundSeconds * frequency;
}

// A pooled frame comes back with its old contents, including pixels and layout.
std::unique_ptr<VideoFrame> VideoQueue::FreeFrame() {
    std::lock_guard lock(mutex);
    if (pool.empty()) return std::make_unique<VideoFrame>();
    auto frame = std::move(pool.back());
    pool.pop_back();
    return frame;
}

void VideoQueue::PushFrame(std::unique_ptr<VideoFrame> frame) {
    std::lock_guard lock(mutex);
    frames.push_back(std::move(frame));
}

void VideoQueue::PushSound(VideoSound s) {
    if (s.left() == 0) return;
    std::lock_guard lock(mutex);
    soundFrames += s.left();
    sound.push_back(std::move(s));
}

void VideoQueue::Post(Report report) {
    std::lock_guard lock(mutex);
    reports.push_back(std::move(report));
}

void VideoQueue::WaitForRoom(bool pictures, int soundFrequency, double seconds) {
    std::unique_lock lock(mutex);
    changed.wait_for(lock, std::chrono::duration<double>(seconds),
                     [&] { return abort.load() || woken || RoomLocked(pictures, soundFrequency); });
    // One wake ends one wait, whatever the reason for returning.
    woken = false;
}

std::vector<VideoQueue::Report> VideoQueue::TakeReports() {
    std::lock_guard lock(mutex);
    return std::exchange(reports, {});
}

std::unique_ptr<VideoFrame> VideoQueue::TakeDue(double time, std::int64_t& dropped) {
    std::unique_ptr<VideoFrame> due;
    {
        std::lock_guard lock(mutex);
        // With pictures at 1.00, 1.03 and 1.07 and time 1.05, the first is counted as dropped and
        // pooled, the second returned and the third left queued.
        while (!frames.empty() && frames.front()->time <= time) {
            if (due) {
                ++dropped;
                pool.push_back(std::move(due));
            }
            due = std::move(frames.front());
            frames.pop_front();
        }
    }
    if (due) changed.notify_all();
    return due;
}

void VideoQueue::Recycle(std::unique_ptr<VideoFrame> frame) {
    if (!frame) return;
    std::lock_guard lock(mutex);
    pool.push_back(std::move(frame));
}

bool VideoQueue::FramesEmpty() {
    std::lock_guard lock(mutex);
    return frames.empty();
}

int VideoQueue::TakeSound(std::int16_t* out, int maxFrames, double& time) {
    int copied = 0;
    {
        std::lock_guard lock(mutex);
        while (copied < maxFrames && !sound.empty()) {
            VideoSound& s = sound.front();
            // Only the first run sets the time; later runs are joined on without a gap.
            if (copied == 0) time = s.next();
            int n = int(std::min<std::size_t>(s.left(), std::size_t(maxFrames - copied)));
            std::copy_n(s.samples.data() + 2 * s.taken, 2 * n, out + 2 * copied);
            s.taken += std::size_t(n);
            soundFrames -= std::size_t(n);
            copied += n;
            if (s.left() == 0) sound.pop_front();
        }
    }
    if (copied > 0) changed.notify_all();
    return copied;
}

void VideoQueue::DropSoundBefore(double time) {
    {
        std::lock_guard lock(mutex);
        while (!sound.empty()) {
            VideoSound& s = sound.front();
            if (s.end() <= time) {
                soundFrames -= s.left();
                sound.pop_front();
                continue;
            }
            if (s.next() < time) {
                // For a run starting at 1.0 at 48000 Hz and time 1.25, 12000 frames are skipped.
                // Rounding down never skips a frame due after the time.
                auto skip = std::min(s.left(), std::size_t((time - s.next()) * s.frequency));
                s.taken += skip;
                soundFrames -= skip;
            }
            break;
        }
    }
    changed.notify_all();
}

void VideoQueue::DropSound() {
    {
        std::lock_guard lock(mutex);
        sound.clear();
        soundFrames = 0;
    }
    changed.notify_all();
}

bool VideoQueue::SoundEmpty() {
    std::lock_guard lock(mutex);
    return sound.empty();
}

}  // namespace vestrel
