#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/video/VideoEvent.h"
#include "engine/video/VideoFrame.h"

namespace vestrel {

class AudioStream;
class RenderTexture;
class VideoQueue;

enum class VideoAudioOutputMode { None, Direct };

// Plays a video file into a render texture, with its sound straight to the
// audio output. A decoding thread works a few pictures ahead; each frame the
// player shows the one picture that is due (late ones are dropped, so a
// stalled frame loop skips ahead instead of slowing the video). The sound
// drives the clock when it is heard; otherwise (muted, no sound track, no
// device) the unscaled frame time does. The picture is fitted inside the
// target, black around it. The player never loops and never starts by itself.
//
// Events come only from the player's Update, on the main thread: prepared
// (the first picture is decoded and the length known), end reached, and
// error with a message saying what is wrong. After an error the thread has
// ended and nothing more comes until the next Prepare or Play.
//
// In batch mode a player prepares, keeps time and reports its events, but
// nothing is drawn or heard.
class VideoPlayer : public Behaviour {
public:
    VideoPlayer();
    ~VideoPlayer() override;

    VideoEvent<VideoPlayer&> prepareCompleted;
    VideoEvent<VideoPlayer&> loopPointReached;
    VideoEvent<VideoPlayer&, const std::string&> errorReceived;

    // A plain path, absolute or relative to the asset root (Resources::AssetRoot),
    // or a "file://" URL. Takes effect at the next Prepare.
    const std::string& url() const { return url_; }
    void SetUrl(std::string url);
    const std::shared_ptr<RenderTexture>& targetTexture() const { return target_; }
    // The size is taken at Prepare; a target of another size set later is
    // not drawn into until the next Prepare.
    void SetTargetTexture(std::shared_ptr<RenderTexture> target);
    VideoAudioOutputMode audioOutputMode() const { return audioMode_; }
    void SetAudioOutputMode(VideoAudioOutputMode mode);

    // Starts decoding; prepared (or error) follows. Nothing when already
    // preparing or prepared.
    void Prepare();
    // Plays from where it is; an unprepared (or finished, or failed) player
    // prepares first and plays once prepared.
    void Play();
    void Pause();
    // Ends the decoding thread and goes back to the start.
    void Stop();

    bool isPrepared() const { return state_ == State::Prepared; }
    bool isPlaying() const { return playing_; }
    bool isPaused() const { return paused_; }
    // Seconds of the video reached; the length as the file gives it (0 unknown).
    double time() const { return clock_; }
    double length() const { return info_.length; }
    // The number of the picture shown last (-1 before the first).
    std::int64_t frame() const { return frame_; }
    std::int64_t frameCount() const { return info_.frameCount; }
    double frameRate() const { return info_.frameRate; }
    int width() const { return info_.width; }
    int height() const { return info_.height; }
    // Playing, but the clock waits for a decoder that has not reached it yet
    // (the frame clock only; the sound's clock never waits).
    bool isBuffering() const;
    // Pictures never shown because they were late (a later one was due already).
    std::int64_t droppedFrames() const;

    // The sound track (0 or 1 once prepared; only the first is played).
    int audioTrackCount() const { return info_.audioTracks; }
    bool GetDirectAudioMute(int track) const;
    void SetDirectAudioMute(int track, bool mute);

    void Update() override;
    void OnDisable() override;

private:
    enum class State { Idle, Preparing, Prepared, Finished, Failed };
    struct Session;
    struct Pending {
        enum class Kind { Prepared, Finished, Error } kind;
        std::string message;
    };

    bool SoundDecoded() const;
    bool SoundHeard();
    void ReadReports();
    void Advance(double dt);
    void FeedSound();
    void RestartSound();
    void Present();
    void CheckFinished();
    void Fail(std::string message);
    void EndSession();
    void Deliver();

    std::string url_;
    std::shared_ptr<RenderTexture> target_;
    VideoAudioOutputMode audioMode_ = VideoAudioOutputMode::Direct;
    bool muted_ = false;

    State state_ = State::Idle;
    bool playing_ = false, paused_ = false, playWhenPrepared_ = false;
    bool startPending_ = false, streamEnded_ = false;
    double clock_ = 0;
    std::int64_t frame_ = -1, dropped_ = 0;
    VideoInfo info_;
    std::unique_ptr<Session> session_;

    // The sound on the device: what time its first written frame has, and
    // whether anything was written since the last restart.
    std::unique_ptr<AudioStream> sound_;
    double soundBase_ = 0;
    bool soundStarted_ = false;
    std::vector<std::int16_t> soundScratch_;

    std::vector<Pending> pending_;
    // Lets event delivery notice that a handler stopped, restarted or destroyed the player.
    int generation_ = 0;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace vestrel
