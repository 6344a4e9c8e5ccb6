#pragma once
#include "engine/audio/AudioDecoder.h"

namespace vestrel {

// RIFF WAVE: integer PCM of 8, 16, 24 or 32 bits and IEEE float of 32 or 64
// bits, mono or stereo, plain or in the extensible header.
class WavDecoder : public AudioDecoder {
public:
    static bool Matches(const std::vector<std::uint8_t>& bytes);
    static std::unique_ptr<WavDecoder> Open(AudioBytes bytes, std::string& error);

    bool Seek(std::int64_t frame) override;
    std::int64_t ReadStereo(std::int16_t* out, std::int64_t frames) override;

private:
    explicit WavDecoder(AudioBytes bytes) : data(std::move(bytes)) {}
    std::int16_t SampleAt(std::size_t offset) const;

    AudioBytes data;
    std::size_t dataOffset = 0;
    int bytesPerSample = 0;
    bool isFloat = false;
    std::int64_t cursor = 0;
};

}  // namespace vestrel
