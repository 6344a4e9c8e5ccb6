/*
 * Owns the OpenAL device and context and keeps the registry of sources, clips and streams that use
 * them. All state sits in one State object; `output` says which mode is active and `context`
 * whether OpenAL calls can be made at all. The three Initialize functions start with Prepare(),
 * which closes whatever was open, so switching output works like a first start. Voices are OpenAL
 * source ids that circulate between AcquireVoice(), their users and `idleVoices`, and are deleted
 * only in Shutdown(). Retire() parks voices in `fading`, and Update() lets them go when their
 * glide is over.
 */
#include "engine/audio/AudioSystem.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>
#include <chrono>
#include <cstdarg>
#include <cstdlib>
#if defined(__linux__) && !defined(__ANDROID__)
#include <dlfcn.h>
#endif
#include <unordered_set>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioVoice.h"
#include "engine/audio/AudioStream.h"
#include "engine/core/Application.h"
#include "engine/core/FrameHooks.h"
#include "engine/core/Log.h"

namespace vestrel {

namespace {
struct State {
    AudioSystem::Output output = AudioSystem::Output::Closed;
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    int frequency = 0;
    LPALCRENDERSAMPLESSOFT renderSamples = nullptr;
    std::unordered_set<AudioSource*> sources;
    std::unordered_set<AudioClip*> clips;
    std::unordered_set<AudioStream*> streams;
    // Stopped ids kept for reuse, with no buffer attached.
    std::vector<ALuint> idleVoices;
    // Voices fading out, with the output's mixed frames and the clock when they started to.
    struct Fading {
        std::unique_ptr<AudioVoice> voice;
        std::int64_t mixedAt;
        std::chrono::steady_clock::time_point at;
    };
    std::vector<Fading> fading;
    // Frames rendered by loopback so far. It is never reset, as only differences from
    // `Fading::mixedAt` are used.
    std::int64_t mixedFrames = 0;
    // 0 until Update() is hooked into the frame loop; kept across Shutdown().
    int hook = 0;
    bool voicesExhaustedLogged = false;
};

// Never destroyed: sources held in other statics may still let go of their
// voices while the program exits.
State& S() {
    static State* state = new State();
    return *state;
}

// A loopback output has mixed the glide once it has rendered 10 ms past it; a
// device mixes on its own clock, a period or two behind, so it gets 60 ms.
void RetireFaded() {
    auto& s = S();
    auto now = std::chrono::steady_clock::now();
    std::erase_if(s.fading, [&](const State::Fading& f) {
        // At 48000 Hz this is 480 frames.
        if (s.output == AudioSystem::Output::Loopback) return s.mixedFrames - f.mixedAt >= s.frequency / 100;
        return now - f.at >= std::chrono::milliseconds(60);
    });
}

#if defined(__linux__) && !defined(__ANDROID__)
// The ALSA library prints its own lines when a machine has no sound card; while
// the device is probed they are muted, so a missing device stays one log line.
void SilentAlsaError(const char*, int, const char*, int, const char*, ...) {}

class QuietAlsaProbe {
public:
    QuietAlsaProbe() {
        lib = dlopen("libasound.so.2", RTLD_LAZY | RTLD_LOCAL);
        if (lib) setHandler = reinterpret_cast<SetHandler>(dlsym(lib, "snd_lib_error_set_handler"));
        if (setHandler) setHandler(&SilentAlsaError);
    }
    ~QuietAlsaProbe() {
        // A null handler puts ALSA's default back, which must happen before the library handle is
        // closed.
        if (setHandler) setHandler(nullptr);
        if (lib) dlclose(lib);
    }

private:
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetHandler = int (*)(Handler);
    void* lib = nullptr;
    SetHandler setHandler = nullptr;
};
#else
struct QuietAlsaProbe {};
#endif

void Prepare() {
    // The library reports a missing device on its own too; our one line says it.
    setenv("ALSOFT_LOGLEVEL", "0", 0);
    AudioSystem::Shutdown();
    // Outputs may be opened many times, but the hook is added once, or Update() would run several
    // times a frame.
    if (S().hook == 0) S().hook = FrameHooks::AddEndOfFrame([] { AudioSystem::Update(); });
}

// On failure the device stays with the caller, which closes it. State takes the device only on
// success, so Shutdown() can't close it a second time.
bool CreateContext(ALCdevice* device, const ALCint* attributes) {
    ALCcontext* context = alcCreateContext(device, attributes);
    if (!context || alcMakeContextCurrent(context) != ALC_TRUE) {
        if (context) alcDestroyContext(context);
        return false;
    }
    S().device = device;
    S().context = context;
    ALCint frequency = 0;
    // The rate the device really runs at, which may differ from the one asked for.
    alcGetIntegerv(device, ALC_FREQUENCY, 1, &frequency);
    S().frequency = frequency;
    // Needs the context stored above; a volume set before the output was open takes effect here.
    AudioSystem::ApplyListener();
    return true;
}
}  // namespace

bool AudioSystem::Initialize(const std::string& deviceName) {
    Prepare();
    if (Application::isBatchMode()) {
        Log::Diagnostic("Audio: batch mode, no output");
        // Silent rather than Closed, so EnsureOpen() doesn't try again at every sound.
        S().output = Output::Silent;
        return false;
    }
    ALCdevice* device = nullptr;
    {
        QuietAlsaProbe quiet;
        device = alcOpenDevice(deviceName.empty() ? nullptr : deviceName.c_str());
    }
    if (!device || !CreateContext(device, nullptr)) {
        if (device) alcCloseDevice(device);
        Log::Warning("No audio device: the game runs silent");
        S().output = Output::Silent;
        return false;
    }
    S().output = Output::Device;
    const ALCchar* name = alcGetString(device, ALC_DEVICE_SPECIFIER);
    Log::Info(std::string("Audio: ") + (name ? name : "output device") + " at " + std::to_string(S().frequency) + " Hz");
    return true;
}

bool AudioSystem::InitializeLoopback(int frequency) {
    Prepare();
    // These are extension functions, so they are looked up at run time; a null pointer leads to
    // the silent path below.
    auto open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    S().renderSamples = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
    ALCdevice* device = open ? open(nullptr) : nullptr;
    // Plain stereo with no headphone filter or limiter, so rendered samples are the mix itself.
    const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT,
                                 ALC_FREQUENCY, frequency, ALC_HRTF_SOFT, ALC_FALSE, ALC_OUTPUT_LIMITER_SOFT,
                                 ALC_FALSE, 0};
    if (!device || !S().renderSamples || !CreateContext(device, attributes)) {
        if (device) alcCloseDevice(device);
        Log::Warning("Audio: no loopback device");
        S().output = Output::Silent;
        return false;
    }
    S().output = Output::Loopback;
    return true;
}

void AudioSystem::InitializeSilent() {
    Prepare();
    S().output = Output::Silent;
}

void AudioSystem::EnsureOpen() {
    if (S().output == Output::Closed) Initialize();
}

// Everything that holds OpenAL objects lets go while the context is still current: voices first,
// then clips, because OpenAL refuses to delete a buffer that a source still uses. The detached
// voices return their ids to `idleVoices`, which is why those are deleted after the walks.
void AudioSystem::Shutdown() {
    auto& s = S();
    s.fading.clear();
    for (AudioSource* source : s.sources) source->DetachFromDevice();
    // A stream removes itself from the set while detaching, so the walk needs a copy.
    std::vector<AudioStream*> streams(s.streams.begin(), s.streams.end());
    for (AudioStream* stream : streams) stream->DetachFromDevice();
    std::vector<AudioClip*> clips(s.clips.begin(), s.clips.end());
    for (AudioClip* clip : clips) clip->ReleaseDeviceData();
    if (s.context) {
        if (!s.idleVoices.empty()) alDeleteSources(ALsizei(s.idleVoices.size()), s.idleVoices.data());
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(s.context);
    }
    if (s.device) alcCloseDevice(s.device);
    s.idleVoices.clear();
    s.clips.clear();
    s.context = nullptr;
    s.device = nullptr;
    s.frequency = 0;
    s.voicesExhaustedLogged = false;
    s.output = Output::Closed;
}

void AudioSystem::Update() {
    auto& s = S();
    if (s.output == Output::Device) {
        ALCint connected = ALC_TRUE;
        alcGetIntegerv(s.device, ALC_CONNECTED, 1, &connected);
        if (connected == ALC_FALSE) {
            Log::Warning("Audio device lost: the game runs silent");
            // Goes through Shutdown(), which moves the sources' voices over to the frame clock.
            InitializeSilent();
        }
    }
    RetireFaded();
    // A source may stop others while it updates; walk a copy.
    std::vector<AudioSource*> sources(s.sources.begin(), s.sources.end());
    for (AudioSource* source : sources) {
        // An earlier source's Update() may have destroyed this one, so the set is asked before the
        // pointer is used.
        if (s.sources.count(source)) source->Update();
    }
}

void AudioSystem::RenderLoopback(float* out, int frames) {
    if (S().output != Output::Loopback || frames <= 0) {
        std::fill(out, out + std::max(frames, 0) * 2, 0.0f);
        return;
    }
    S().renderSamples(S().device, out, frames);
    S().mixedFrames += frames;
}

void AudioSystem::Retire(std::unique_ptr<AudioVoice> voice) {
    // A voice nobody can hear needs no glide; it is destroyed on return, as the parameter owns it.
    if (!voice || !voice->Audible() || !S().context) return;
    voice->Silence();
    S().fading.push_back({std::move(voice), S().mixedFrames, std::chrono::steady_clock::now()});
}

std::vector<float> AudioSystem::RenderLoopback(int frames) {
    std::vector<float> out(std::size_t(std::max(frames, 0)) * 2);
    RenderLoopback(out.data(), frames);
    return out;
}

AudioSystem::Output AudioSystem::output() { return S().output; }
bool AudioSystem::HasContext() { return S().context != nullptr; }
int AudioSystem::outputFrequency() { return S().frequency; }

void AudioSystem::TrackSource(AudioSource* source) { S().sources.insert(source); }
void AudioSystem::ForgetSource(AudioSource* source) { S().sources.erase(source); }
void AudioSystem::TrackClip(AudioClip* clip) { S().clips.insert(clip); }
void AudioSystem::ForgetClip(AudioClip* clip) { S().clips.erase(clip); }
void AudioSystem::TrackStream(AudioStream* stream) { S().streams.insert(stream); }
void AudioSystem::ForgetStream(AudioStream* stream) { S().streams.erase(stream); }

// Returns 0 when there is no context or no voice left, and callers then run without the device.
unsigned int AudioSystem::AcquireVoice() {
    auto& s = S();
    if (!s.context) return 0;
    if (!s.idleVoices.empty()) {
        ALuint id = s.idleVoices.back();
        s.idleVoices.pop_back();
        // Back to AL_INITIAL: AudioVoice applies its start frame only in that state, and a reused
        // id would otherwise still be stopped.
        alSourceRewind(id);
        return id;
    }
    // Clears an older error so that the check below sees only this call's.
    alGetError();
    ALuint id = 0;
    alGenSources(1, &id);
    if (alGetError() != AL_NO_ERROR && !s.fading.empty()) {
        // Every voice is taken: a sound that is only fading out gives its voice up.
        s.fading.erase(s.fading.begin());
        // Destroying the oldest fading voice has put its id on the idle list through
        // ReleaseVoice().
        if (!s.idleVoices.empty()) {
            id = s.idleVoices.back();
            s.idleVoices.pop_back();
            alSourceRewind(id);
            return id;
        }
    }
    if (id == 0) {
        // More sounds at once than the device mixes: the extra ones keep time silently.
        if (!s.voicesExhaustedLogged) Log::Warning("Audio: out of device voices, extra sounds stay silent");
        // One warning per opened output; Shutdown() clears the flag.
        s.voicesExhaustedLogged = true;
        return 0;
    }
    return id;
}

// The id must come in stopped and without a buffer, since AcquireVoice() only rewinds it before
// handing it out again.
void AudioSystem::ReleaseVoice(unsigned int id) {
    if (S().context && id != 0) S().idleVoices.push_back(id);
}

bool AudioSystem::listenerPaused() { return AudioListener::pause(); }

void AudioSystem::ApplyListener() {
    // The listener's gain scales all voices at once, so each keeps its own gain unchanged.
    if (S().context) alListenerf(AL_GAIN, AudioListener::volume());
}

void AudioSystem::HoldAll(bool held) {
    for (AudioSource* source : S().sources) source->SetHeld(held);
}

}  // namespace vestrel
