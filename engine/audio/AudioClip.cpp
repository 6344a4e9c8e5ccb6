/*
 * Turns an asset path or encoded bytes into a clip whose format is known at once and whose samples
 * are decoded on demand. Load either probes a large OGG file and remembers its path, or reads the
 * file and hands it to FromBytes. Playback from a buffer goes from DeviceBuffer through
 * DecodeStereo and OpenDecoder to Encoded, which reads a probed file at last. A clip is registered
 * with AudioSystem exactly while it holds a device buffer.
 */
#include "engine/audio/AudioClip.h"

#include <AL/al.h>

#include <algorithm>
#include <filesystem>

#include "engine/audio/AudioSystem.h"
#include "engine/audio/VorbisDecoder.h"
#include "engine/core/FileUtil.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"

namespace vestrel {

std::shared_ptr<AudioClip> AudioClip::Load(std::string_view path) {
    auto file = Resources::Resolve(path, {"ogg", "wav"});
    if (!file) {
        Log::Warning("Audio clip not found: " + std::string(path));
        return nullptr;
    }
    std::error_code ec;
    std::uintmax_t size = std::filesystem::file_size(*file, ec);
    AudioDecoder::Format format;
    std::string error;
    // The error check comes first because a failed file_size returns the largest value, which
    // would pass as a big file. A failed probe drops its message and falls through to the full
    // read.
    if (!ec && size > ProbeAboveBytes && VorbisDecoder::ProbeFile(*file, format, error)) {
        // The constructor is private, so std::make_shared cannot be used.
        std::shared_ptr<AudioClip> clip(new AudioClip());
        clip->clipName = std::string(path);
        clip->file = file->string();
        clip->frames = format.frames;
        clip->freq = format.frequency;
        clip->channelCount = format.channels;
        if (double(clip->frames) / clip->freq > StreamAboveSeconds) clip->type = LoadType::Streaming;
        return clip;
    }
    // Anything else (small, WAV, or refused by the probe) is read whole and
    // checked as it always was, so what is refused is said the same way.
    auto data = FileUtil::ReadBytes(*file);
    if (!data) {
        Log::Warning("Audio clip unreadable: " + std::string(path));
        return nullptr;
    }
    return FromBytes(std::string(path), std::move(*data));
}

std::shared_ptr<AudioClip> AudioClip::FromBytes(std::string name, std::vector<std::uint8_t> bytes) {
    auto shared = std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes));
    std::string error;
    // The bytes are shared, not moved, as the clip keeps them after this decoder, which only
    // supplies the format, is gone.
    auto decoder = AudioDecoder::Open(shared, error);
    if (!decoder) {
        Log::Warning("Audio clip " + name + " is not playable: " + error);
        return nullptr;
    }
    std::shared_ptr<AudioClip> clip(new AudioClip());
    clip->clipName = std::move(name);
    clip->frames = decoder->format().frames;
    clip->freq = decoder->format().frequency;
    clip->channelCount = decoder->format().channels;
    clip->encoded = shared;
    // Open has checked the rate, so the divisor is at least 1000. Dividing as double matters:
    // 441001 frames at 44100 Hz are just over 10 seconds and stream, where integer division would
    // give 10.
    if (double(clip->frames) / clip->freq > StreamAboveSeconds) clip->type = LoadType::Streaming;
    return clip;
}

// Takes the clip off AudioSystem's list before its memory goes.
AudioClip::~AudioClip() { ReleaseDeviceData(); }

const AudioBytes& AudioClip::Encoded() const {
    if (!encoded && !file.empty()) {
        auto data = FileUtil::ReadBytes(file);
        if (data) encoded = std::make_shared<const std::vector<std::uint8_t>>(std::move(*data));
        else Log::Warning("Audio clip unreadable: " + clipName);
        // Tried once: a file gone since it was loaded leaves the clip silent, not retried each play.
        file.clear();
    }
    return encoded;
}

// Every call gives a decoder of its own over the same shared bytes. Null means unreadable or
// undecodable bytes; the reason is not passed on.
std::unique_ptr<AudioDecoder> AudioClip::OpenDecoder() const {
    if (!Encoded()) return nullptr;
    std::string error;
    return AudioDecoder::Open(encoded, error);
}

std::vector<std::int16_t> AudioClip::DecodeStereo() const {
    std::vector<std::int16_t> pcm(std::size_t(frames) * 2);
    auto decoder = OpenDecoder();
    // The length stays the one reported: frames the decoder did not reach stay silent.
    if (!decoder) return pcm;
    // A result of -1 for broken data also counts as ending early and is logged as 0.
    std::int64_t got = decoder->ReadStereo(pcm.data(), frames);
    if (got < frames)
        Log::Warning("Audio clip " + clipName + " ends early: " + std::to_string(std::max<std::int64_t>(got, 0)) +
                     " of " + std::to_string(frames) + " samples");
    return pcm;
}

unsigned int AudioClip::DeviceBuffer() {
    if (type == LoadType::Streaming || !AudioSystem::HasContext()) return 0;
    if (buffer != 0) return buffer;
    std::vector<std::int16_t> pcm = DecodeStereo();
    // Clears an older error, so that the check below speaks for alGenBuffers alone.
    alGetError();
    ALuint id = 0;
    alGenBuffers(1, &id);
    if (alGetError() != AL_NO_ERROR) return 0;
    // The size is in bytes: 44100 frames make 88200 samples and 176400 bytes. Clips here last at
    // most 10 seconds, so it fits ALsizei.
    alBufferData(id, AL_FORMAT_STEREO16, pcm.data(), ALsizei(pcm.size() * sizeof(std::int16_t)), freq);
    if (alGetError() != AL_NO_ERROR) {
        alDeleteBuffers(1, &id);
        return 0;
    }
    buffer = id;
    AudioSystem::TrackClip(this);
    return buffer;
}

void AudioClip::ReleaseDeviceData() {
    if (buffer == 0) return;
    AudioSystem::ForgetClip(this);
    // Without a context there is nothing to call OpenAL on, but the id is still reset so that
    // DeviceBuffer can build a new one later.
    if (AudioSystem::HasContext()) alDeleteBuffers(1, &buffer);
    buffer = 0;
}

}  // namespace vestrel
