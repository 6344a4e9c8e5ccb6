#include "engine/audio/AudioDecoder.h"

#include "engine/audio/VorbisDecoder.h"
#include "engine/audio/WavDecoder.h"

namespace vestrel {

std::unique_ptr<AudioDecoder> AudioDecoder::Open(AudioBytes bytes, std::string& error) {
    if (!bytes || bytes->empty()) {
        error = "empty file";
        return nullptr;
    }
    std::unique_ptr<AudioDecoder> decoder;
    if (WavDecoder::Matches(*bytes)) decoder = WavDecoder::Open(std::move(bytes), error);
    else if (VorbisDecoder::Matches(*bytes)) decoder = VorbisDecoder::Open(std::move(bytes), error);
    else error = "neither WAV nor OGG Vorbis";
    if (decoder && !FormatIsSane(decoder->format(), error)) return nullptr;
    return decoder;
}

// A header of a few bytes may claim any rate and length, and a clip is
// allocated from what it claims: both are checked before anything decodes.
bool AudioDecoder::FormatIsSane(const Format& f, std::string& error) {
    if (f.channels < 1 || f.channels > 2) {
        error = "unsupported channel count " + std::to_string(f.channels);
        return false;
    }
    if (f.frequency < MinFrequency || f.frequency > MaxFrequency) {
        error = "unsupported sample rate " + std::to_string(f.frequency);
        return false;
    }
    if (f.frames <= 0 || f.frames > std::int64_t{f.frequency} * MaxSeconds) {
        error = "implausible length of " + std::to_string(f.frames) + " samples";
        return false;
    }
    return true;
}

}  // namespace vestrel
