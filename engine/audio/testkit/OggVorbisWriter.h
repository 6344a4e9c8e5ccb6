#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

#include "engine/audio/testkit/Synth.h"

namespace vestrel {

// OGG Vorbis files through libvorbisenc. The stream serial is fixed, so the
// same samples always give the same bytes.
class OggVorbisWriter {
public:
    // `quality` from -0.1 (smallest) to 1 (best).
    static std::optional<std::vector<std::uint8_t>> Encode(const PcmClip& clip, float quality = 0.5f);
    static bool Write(const std::filesystem::path& file, const PcmClip& clip, float quality = 0.5f);
};

}  // namespace vestrel
