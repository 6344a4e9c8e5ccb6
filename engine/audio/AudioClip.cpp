#include "engine/audio/AudioClip.h"

#include <AL/al.h>

#include "engine/audio/AudioSystem.h"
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
    if (double(clip->frames) / clip->freq > StreamAboveSeconds) {
        clip->type = LoadType::Streaming;
        return clip;
    }
    clip->stereo.resize(std::size_t(clip->frames) * 2);
    std::int64_t got = decoder->ReadStereo(clip->stereo.data(), clip->frames);
    if (got <= 0) {
        Log::Warning("Audio clip " + clip->clipName + " is not playable: broken sample data");
        return nullptr;
    }
    if (got < clip->frames) {
        // Data that ends early keeps what decoded, so the clip reports its true length.
        Log::Warning("Audio clip " + clip->clipName + " ends early: " + std::to_string(got) + " of " +
                     std::to_string(clip->frames) + " samples");
        clip->frames = got;
        clip->stereo.resize(std::size_t(got) * 2);
    }
    return clip;
}

AudioClip::~AudioClip() { ReleaseDeviceData(); }

std::unique_ptr<AudioDecoder> AudioClip::OpenDecoder() const {
    if (!encoded) return nullptr;
    std::string error;
    return AudioDecoder::Open(encoded, error);
}

std::vector<std::int16_t> AudioClip::DecodeStereo() const {
    if (!stereo.empty()) return stereo;
    std::vector<std::int16_t> pcm(std::size_t(frames) * 2);
    auto decoder = OpenDecoder();
    // The length stays the one reported: frames the decoder did not reach stay silent.
    if (decoder) decoder->ReadStereo(pcm.data(), frames);
    return pcm;
}

unsigned int AudioClip::DeviceBuffer() {
    if (type == LoadType::Streaming || !AudioSystem::HasContext()) return 0;
    if (buffer != 0) return buffer;
    std::vector<std::int16_t> pcm = DecodeStereo();
    alGetError();
    ALuint id = 0;
    alGenBuffers(1, &id);
    if (alGetError() != AL_NO_ERROR) return 0;
    alBufferData(id, AL_FORMAT_STEREO16, pcm.data(), ALsizei(pcm.size() * sizeof(std::int16_t)), freq);
    if (alGetError() != AL_NO_ERROR) {
        alDeleteBuffers(1, &id);
        return 0;
    }
    buffer = id;
    stereo = {};
    AudioSystem::TrackClip(this);
    return buffer;
}

void AudioClip::ReleaseDeviceData() {
    if (buffer == 0) return;
    AudioSystem::ForgetClip(this);
    if (AudioSystem::HasContext()) alDeleteBuffers(1, &buffer);
    buffer = 0;
}

}  // namespace vestrel
