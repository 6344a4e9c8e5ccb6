/*
 * Drives playback on the main thread while a decoding thread fills a shared queue. Prepare checks
 * the path and starts a Session; each Update then reads the thread's reports, moves clock_, shows
 * the picture due by it, tests for the end and delivers events last. Events are gathered in
 * pending_ rather than called where they arise, so no handler runs in the middle of a state
 * change. The session ends only through EndSession, which joins the thread and so waits for the
 * decoder to stop.
 */
#include "engine/video/VideoPlayer.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <system_error>
#include <thread>
#include <utility>

#include "engine/audio/AudioStream.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Time.h"
#include "engine/render/Graphics.h"
#include "engine/render/RenderTexture.h"
#include "engine/video/VideoDecoder.h"
#include "engine/video/VideoQueue.h"

namespace vestrel {

namespace {

// How far the sound may fall behind the frame time before the player counts
// it as having run dry (a stalled frame loop) and starts it again at the
// picture's time rather than letting the picture wait for it.
constexpr double ResyncSeconds = 0.25;

bool ResolvePath(const std::string& url, std::string& path, std::string& error) {
    std::string p = url;
    if (p.starts_with("file://")) {
        p = p.substr(7);
    } else if (p.find("://") != std::string::npos) {
        error = "only video files can be played, not " + url;
        return false;
    }
    if (p.empty()) {
        error = "no video file is set";
        return false;
    }
    std::filesystem::path file(p);
    if (file.is_relative()) {
        if (!Resources::IsSafePath(p)) {
            error = "the video path leaves the asset folder: " + url;
            return false;
        }
        if (!Resources::AssetRoot().empty()) file = Resources::AssetRoot() / file;
    }
    path = file.string();
    return true;
}

}  // namespace

struct VideoPlayer::Session {
    VideoQueue queue;
    std::thread thread;

    // The abort must come before the join, or the join could wait on a thread that is itself
    // waiting for room. The thread uses the queue by pointer, so it has to be finished before the
    // queue member goes. It is not joinable when starting it failed.
    ~Session() {
        queue.Abort();
        if (thread.joinable()) thread.join();
    }
};

VideoPlayer::VideoPlayer() = default;

VideoPlayer::~VideoPlayer() { EndSession(); }

void VideoPlayer::SetUrl(std::string url) { url_ = std::move(url); }

void VideoPlayer::SetTargetTexture(std::shared_ptr<RenderTexture> target) { target_ = std::move(target); }

void VideoPlayer::SetAudioOutputMode(VideoAudioOutputMode mode) {
    if (mode == audioMode_) return;
    audioMode_ = mode;
    RestartSound();
}

bool VideoPlayer::GetDirectAudioMute(int track) const { return track == 0 && muted_; }

void VideoPlayer::SetDirectAudioMute(int track, bool mute) {
    // A call that changes nothing returns early, since RestartSound would flush sound that is
    // already playing.
    if (track != 0 || mute == muted_) return;
    muted_ = mute;
    RestartSound();
}

// The sound is decoded whenever it could be heard, muted or not, so that
// unmuting picks it up at once.
bool VideoPlayer::SoundDecoded() const {
    return audioMode_ == VideoAudioOutputMode::Direct && !Application::isBatchMode() && AudioSystem::HasContext();
}

// The sound drives the clock while it is heard and has something left to play.
bool VideoPlayer::SoundHeard() {
    if (!sound_ || !sound_->onDevice() || muted_ || !SoundDecoded() || !session_) return false;
    // Once the stream has ended and both the queue and the device buffer are empty, the answer
    // turns false. The frame time then carries the clock through pictures that outlast the sound
    // track, and CheckFinished is no longer held back.
    return !(streamEnded_ && session_->queue.SoundEmpty() && sound_->QueuedFrames() == 0);
}

void VideoPlayer::Prepare() {
    if (state_ == State::Preparing || state_ == State::Prepared) return;
    EndSession();
    // When a handler calls Prepare, the raised generation ends the delivery that called the
    // handler.
    ++generation_;
    state_ = State::Idle;
    clock_ = 0;
    frame_ = -1;
    // Has to follow EndSession, which adds the old session's skipped pictures to this count.
    dropped_ = 0;
    info_ = {};
    std::string path, error;
    if (!ResolvePath(url_, path, error)) return Fail(error);
    if (target_ && (target_->width() > VideoDecoder::MaxFrameSide || target_->height() > VideoDecoder::MaxFrameSide))
        return Fail("the target texture is larger than a video picture may be");
    // Like any first sound, the first video opens the output when nothing has yet.
    if (audioMode_ == VideoAudioOutputMode::Direct && !Application::isBatchMode()) AudioSystem::EnsureOpen();
    // Kept local until its thread runs, so a failed start leaves session_ empty. The plain queue
    // fields are filled in first because the thread reads them without the lock. The session lives
    // on the heap, so the queue pointer given to the thread stays valid when ownership moves to
    // session_.
    auto session = std::make_unique<Session>();
    session->queue.path = path;
    session->queue.presentPictures = target_ && !Application::isBatchMode();
    session->queue.targetWidth = target_ ? target_->width() : 0;
    session->queue.targetHeight = target_ ? target_->height() : 0;
    session->queue.wantSound = SoundDecoded();
    try {
        session->thread = std::thread([queue = &session->queue] { VideoDecoder(*queue).Run(); });
    } catch (const std::system_error& e) {
        return Fail(std::string("cannot start the decoding thread: ") + e.what());
    }
    session_ = std::move(session);
    state_ = State::Preparing;
}

void VideoPlayer::Play() {
    if (state_ == State::Prepared) {
        if (playing_) return;
        playing_ = true;
        paused_ = false;
        // The first Advance then counts no time, because that frame's delta covers time before
        // Play.
        startPending_ = true;
        return;
    }
    // Set before Prepare, which clears it again through Fail when it cannot start. While already
    // preparing, Prepare returns at once and this flag is all that changes.
    playWhenPrepared_ = true;
    paused_ = false;
    Prepare();
}

void VideoPlayer::Pause() {
    // Pausing during preparation takes back an earlier Play: the player becomes prepared but stays
    // paused.
    if (state_ == State::Preparing) playWhenPrepared_ = false;
    if (state_ != State::Prepared && state_ != State::Preparing) return;
    playing_ = false;
    paused_ = true;
    if (sound_) sound_->Pause();
}

void VideoPlayer::Stop() {
    EndSession();
    ++generation_;
    // Events not delivered yet are thrown away, so nothing from before the stop reaches a handler
    // later.
    pending_.clear();
    state_ = State::Idle;
    playing_ = paused_ = playWhenPrepared_ = false;
    clock_ = 0;
    frame_ = -1;
}

void VideoPlayer::OnDisable() { Stop(); }

bool VideoPlayer::isBuffering() const {
    // Equal counts as waiting: with pictures decoded up to 2.0 and the clock at 2.0, the clock
    // holds until the next one is decoded. After the stream's end it must run on, or CheckFinished
    // would never see it pass the last picture.
    return playing_ && session_ && !streamEnded_ && session_->queue.decodedUpTo.load() <= clock_;
}

std::int64_t VideoPlayer::droppedFrames() const {
    return dropped_ + (session_ ? session_->queue.skippedLate.load() : 0);
}

void VideoPlayer::EndSession() {
    // The count lives in the session's queue, so it is saved before the session is destroyed.
    if (session_) dropped_ += session_->queue.skippedLate.load();
    session_.reset();
    sound_.reset();
    soundStarted_ = false;
    streamEnded_ = false;
    startPending_ = false;
}

void VideoPlayer::Fail(std::string message) {
    EndSession();
    state_ = State::Failed;
    playing_ = paused_ = playWhenPrepared_ = false;
    pending_.push_back({Pending::Kind::Error, std::move(message)});
}

void VideoPlayer::Update() {
    if (session_) ReadReports();
    // Tested again because a failure report makes ReadReports drop the session.
    if (session_ && state_ == State::Prepared) {
        if (playing_) Advance(Time::unscaledDeltaTimeAsDouble());
        Present();
        CheckFinished();
    }
    Deliver();
}

void VideoPlayer::ReadReports() {
    for (auto& report : session_->queue.TakeReports()) {
        switch (report.kind) {
            case VideoQueue::Report::Kind::Prepared:
                info_ = report.info;
                state_ = State::Prepared;
                pending_.push_back({Pending::Kind::Prepared, {}});
                // Needs the new info_ and state_, from which it takes the track count and
                // frequency.
                RestartSound();
                if (playWhenPrepared_) {
                    playWhenPrepared_ = false;
                    playing_ = true;
                    startPending_ = true;
                }
                break;
            case VideoQueue::Report::Kind::Ended:
                streamEnded_ = true;
                break;
            case VideoQueue::Report::Kind::Failed:
                Fail(std::move(report.message));
                // Fail has destroyed the session, so the remaining reports are dropped.
                return;
        }
    }
}

// Sound on or off as the output mode and mute say; when on, it starts again
// at the picture's time.
void VideoPlayer::RestartSound() {
    if (!session_) return;
    VideoQueue& queue = session_->queue;
    // Before preparation is done the track count is unknown, so sound is asked for whenever the
    // mode allows it.
    queue.wantSound = SoundDecoded() && (state_ != State::Prepared || info_.audioTracks > 0);
    queue.Wake();
    soundStarted_ = false;
    if (!queue.wantSound) {
        sound_.reset();
        queue.DropSound();
        return;
    }
    if (state_ != State::Prepared) return;
    if (!sound_) sound_ = std::make_unique<AudioStream>(info_.audioFrequency);
    if (!sound_->onDevice()) {
        // No voice to be had: the picture runs on by the frame time.
        sound_.reset();
        queue.wantSound = false;
        queue.DropSound();
        return;
    }
    sound_->Flush();
    if (!muted_) FeedSound();
}

void VideoPlayer::Advance(double dt) {
    if (startPending_ || !std::isfinite(dt) || dt < 0) dt = 0;
    startPending_ = false;
    VideoQueue& queue = session_->queue;
    if (SoundHeard()) {
        FeedSound();
        double expected = clock_ + dt;
        if (!soundStarted_) {
            clock_ = expected;
        } else {
            // With soundBase_ 2.0 and 24000 frames played at 48000 Hz, heard is 2.5. An expected
            // time of 2.6 follows the sound; 2.8 is more than ResyncSeconds ahead, so the clock
            // takes 2.8 and the sound restarts there.
            double heard = soundBase_ + double(sound_->PlayedFrames()) / sound_->frequency();
            if (expected - heard > ResyncSeconds) {
                clock_ = expected;
                RestartSound();
            } else {
                // The larger value keeps the clock from running backwards.
                clock_ = std::max(clock_, heard);
            }
        }
    } else {
        // A decoder that has not reached the clock holds it, so a slow decode
        // shows every picture late rather than skipping them.
        if (!isBuffering()) clock_ += dt;
        // Sound decoded but not heard (muted) passes with the picture.
        if (queue.wantSound) queue.DropSoundBefore(clock_);
    }
    queue.clock = clock_;
    // Also resumes the device after a Pause. RestartSound above may have dropped sound_, hence the
    // test.
    if (sound_ && soundStarted_) sound_->Play();
}

void VideoPlayer::FeedSound() {
    if (!sound_ || !session_) return;
    VideoQueue& queue = session_->queue;
    sound_->Update();
    int frequency = sound_->frequency();
    if (!soundStarted_) queue.DropSoundBefore(clock_);
    for (int room = sound_->Writable(); room > 0; room = sound_->Writable()) {
        soundScratch_.resize(std::size_t(room) * 2);
        double time = 0;
        int n = queue.TakeSound(soundScratch_.data(), room, time);
        if (n == 0) break;
        // The silence is cut to the room left beside the n frames, so both writes fit. With the
        // clock at 1.0, first sound at 1.5 and 48000 Hz, an uncut gap is 24000 frames and
        // soundBase_ becomes 1.0. Silence counts as played frames, so the base has to move back by
        // its length.
        if (!soundStarted_) {
            // Silence up to the first sound, so the sound's clock starts at the picture's.
            int gap = int(std::clamp((time - clock_) * frequency, 0.0, double(room - n)));
            std::vector<std::int16_t> silence(std::size_t(gap) * 2, 0);
            sound_->Write(silence.data(), gap);
            soundBase_ = time - double(gap) / frequency;
            soundStarted_ = true;
        }
        sound_->Write(soundScratch_.data(), n);
    }
}

void VideoPlayer::Present() {
    VideoQueue& queue = session_->queue;
    auto due = queue.TakeDue(clock_, dropped_);
    if (!due) return;
    frame_ = due->number;
    // After a change of target size the picture is not drawn, but frame_ still advances and the
    // frame is still recycled.
    if (target_ && !Application::isBatchMode() && !due->pixels.empty() && due->width == target_->width() &&
        due->height == target_->height()) {
        if (RenderBackend* backend = Graphics::backend()) backend->WriteRenderTexture(*target_, due->pixels);
    }
    queue.Recycle(std::move(due));
}

void VideoPlayer::CheckFinished() {
    if (!playing_ || !streamEnded_ || !session_->queue.FramesEmpty()) return;
    double end = session_->queue.decodedUpTo.load();
    // The last picture keeps its full duration, and sound that runs longer is played out.
    if (clock_ < end || SoundHeard()) return;
    // With end 9.8 and length 10, a clock of 10.02 becomes 10; with an unknown length of 0 it
    // becomes 9.8.
    clock_ = std::max(end, std::min(clock_, info_.length));
    EndSession();
    state_ = State::Finished;
    playing_ = false;
    pending_.push_back({Pending::Kind::Finished, {}});
}

void VideoPlayer::Deliver() {
    if (pending_.empty()) return;
    // Events added by a handler go into the emptied list and wait for the next Update.
    auto events = std::exchange(pending_, {});
    // These are locals because a handler may destroy the player. The weak pointer is tested first,
    // so generation_ is not read from a destroyed object.
    std::weak_ptr<bool> alive = alive_;
    int generation = generation_;
    // A handler that destroys, stops or restarts the player ends this delivery.
    auto gone = [&] { return alive.expired() || generation_ != generation; };
    for (auto& event : events) {
        switch (event.kind) {
            case Pending::Kind::Prepared:
                for (auto& handler : prepareCompleted.Snapshot()) {
                    handler(*this);
                    if (gone()) return;
                }
                break;
            case Pending::Kind::Finished:
                for (auto& handler : loopPointReached.Snapshot()) {
                    handler(*this);
                    if (gone()) return;
                }
                break;
            case Pending::Kind::Error:
                Log::Warning("Video " + url_ + ": " + event.message);
                for (auto& handler : errorReceived.Snapshot()) {
                    handler(*this, event.message);
                    if (gone()) return;
                }
                break;
        }
    }
}

}  // namespace vestrel
