#pragma once
#include <memory>
#include <string>
#include <vector>

namespace vestrel {

class AudioClip;
class AudioSource;
class AudioStream;
class AudioVoice;

// The sound output: a real device, an in-memory loopback device (tests,
// benchmarks, rendering to a file) or none at all. Without a device every
// source still keeps time by the frame clock, so music-timed game logic runs
// the same in silence.
//
// In the application: Initialize once batch mode and the asset roots are set,
// Update once per frame after the game's passes (the render hook does it on
// every rendered frame; a loop that skips rendering should call it itself),
// Shutdown before exit.
class AudioSystem {
public:
    enum class Output { Closed, Device, Loopback, Silent };

    // Opens the named (default when empty) output device. Without one, or in
    // batch mode, the game runs silent; a missing device is logged once.
    // Also adds Update to the frame hooks, so the frame loop runs it.
    static bool Initialize(const std::string& deviceName = {});
    // A device that mixes only when asked (RenderLoopback): interleaved float stereo.
    static bool InitializeLoopback(int frequency = 48000);
    static void InitializeSilent();
    // Opens the default device when nothing is open yet: the first sound needs no set-up call.
    static void EnsureOpen();
    // Sources keep their clips and positions and carry on by the frame clock.
    static void Shutdown();

    // Refills streamed clips, restarts any that ran dry, retires finished
    // one-shots. Once per frame; a late or skipped call costs at most a gap in
    // streamed music, never its position.
    static void Update();

    // Mixes `frames` stereo frames of the loopback device into `out`.
    static void RenderLoopback(float* out, int frames);
    static std::vector<float> RenderLoopback(int frames);

    static Output output();
    static bool HasContext();
    static int outputFrequency();

    // Engine side: sources and clips with device objects, and the device's voices.
    static void TrackSource(AudioSource* source);
    static void ForgetSource(AudioSource* source);
    static void TrackClip(AudioClip* clip);
    static void ForgetClip(AudioClip* clip);
    static void TrackStream(AudioStream* stream);
    static void ForgetStream(AudioStream* stream);
    // Takes over a voice that is being stopped mid-sound: silenced at once (the
    // mixer glides its gain down over a few milliseconds rather than cut it in
    // mid-swing, which clicks) and let go once the output has mixed past the glide.
    static void Retire(std::unique_ptr<AudioVoice> voice);
    static unsigned int AcquireVoice();
    static void ReleaseVoice(unsigned int id);
    static bool listenerPaused();
    static void ApplyListener();
    static void HoldAll(bool held);
};

}  // namespace vestrel
