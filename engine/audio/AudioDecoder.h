#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vestrel {

using AudioBytes = std::shared_ptr<const std::vector<std::uint8_t>>;

// Reads an encoded clip (WAV or OGG Vorbis, told apart by their first bytes)
// as interleaved 16-bit stereo, whatever the file holds: a 2D source then plays
// every clip at its own level on both speakers, which a centred mono source
// in OpenAL would not.
class AudioDecoder {
public:
    struct Format {
        int channels = 0;
        int frequency = 0;
        std::int64_t frames = 0;
    };

    static constexpr int MinFrequency = 1000;
    static constexpr int MaxFrequency = 384000;
    // Longer than any track or ambience the game plays.
    static constexpr int MaxSeconds = 3600;

    virtual ~AudioDecoder() = default;

    // Nothing, with `error` set, when the bytes are no clip we can play.
    static std::unique_ptr<AudioDecoder> Open(AudioBytes bytes, std::string& error);

    const Format& format() const { return fmt; }
    virtual bool Seek(std::int64_t frame) = 0;
    // Up to `frames` stereo frames into `out`; 0 at the end, -1 on broken data.
    virtual std::int64_t ReadStereo(std::int16_t* out, std::int64_t frames) = 0;

    static bool FormatIsSane(const Format& format, std::string& error);

protected:
    Format fmt;
};

}  // namespace vestrel
