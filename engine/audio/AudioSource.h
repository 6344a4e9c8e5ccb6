#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Component.h"

namespace vestrel {

class AudioClip;
class AudioVoice;

// A 2D playback channel: one clip with volume, pitch, loop and a seekable
// position, plus one-shots mixed over it. Without a device it
// keeps time by the frame clock; in batch mode nothing starts. Added to a scene
// object (AddComponent<AudioSource>()) it lives and falls silent with it; it
// also works on its own, outside any scene.
class AudioSource : public Component {
public:
    // One-shots beyond this many at once cut the oldest.
    static constexpr int MaxOneShots = 24;

    AudioSource();
    ~AudioSource() override;

    const std::shared_ptr<AudioClip>& clip() const { return clipRef; }
    // A new clip stops the current one; the next Play starts at its beginning.
    void SetClip(std::shared_ptr<AudioClip> clip);

    float volume() const { return vol; }
    void SetVolume(float volume);  // 0 to 1
    float pitch() const { return pit; }
    void SetPitch(float pitch);  // playback speed, MinPitch to MaxPitch
    bool loop() const { return looping; }
    void SetLoop(bool loop);
    bool mute() const { return muted; }
    void SetMute(bool mute);

    static constexpr float MinPitch = 0.05f;
    static constexpr float MaxPitch = 4.0f;

    // The clip's playback position as the output has really got to it; set to seek
    // (on a stopped source, where the next Play starts).
    float time() const;
    void SetTime(float seconds);
    std::int64_t timeSamples() const;
    void SetTimeSamples(std::int64_t samples);

    // True while the clip or a one-shot plays and the source is not paused.
    bool isPlaying() const;

    // Plays the clip from `time`; a source already playing starts over.
    void Play();
    // Stops the clip and every one-shot and rewinds to the start.
    void Stop();
    void Pause();
    void UnPause();
    // The clip once over whatever plays, at volume × `volumeScale` and the pitch
    // the source has now.
    void PlayOneShot(std::shared_ptr<AudioClip> clip, float volumeScale = 1.0f);

    // Engine side.
    void Update();
    void SetHeld(bool held);
    void DetachFromDevice();

private:
    struct OneShot {
        std::unique_ptr<AudioVoice> voice;
        float scale;
    };

    bool MainPlaying() const;
    float Gain(float scale) const;
    void ApplyGains();
    void StartMain(std::int64_t frame);

    std::shared_ptr<AudioClip> clipRef;
    float vol = 1.0f;
    float pit = 1.0f;
    bool looping = false;
    bool muted = false;
    bool paused = false;
    // Paused with the clip under way: it carries on from `pendingFrame` on UnPause.
    bool resumeMain = false;
    std::int64_t pendingFrame = 0;
    std::unique_ptr<AudioVoice> voice;
    std::vector<OneShot> oneShots;
};

}  // namespace vestrel
