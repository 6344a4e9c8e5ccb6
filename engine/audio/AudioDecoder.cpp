#include "engine/audio/AudioDecoder.h"

#include "engine/audio/VorbisDecoder.h"
#include "engine/audio/WavDecoder.h"

namespace vestrel {

std::unique_ptr<AudioDecoder> AudioDecoder::Open(AudioBytes bytes, std::string& error) {
    if (!bytes || bytes->empty()) {
        error = "empty file";
        return nullptr;
    }
    if (WavDecoder::Matches(*bytes)) return WavDecoder::Open(std::move(bytes), error);
    if (VorbisDecoder::Matches(*bytes)) return VorbisDecoder::Open(std::move(bytes), error);
    error = "neither WAV nor OGG Vorbis";
    return nullptr;
}

}  // namespace vestrel
