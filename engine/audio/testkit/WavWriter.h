/*
 * Declares a WAV encoder that returns the file's bytes, and a variant that saves them and reports
 * success.
 */
#pragma once
#include <cstdint>
#include <filesystem>
#include <vector>

#include "engine/audio/testkit/Synth.h"

namespace vestrel {

// 16-bit PCM WAV files.
class WavWriter {
public:
    static std::vector<std::uint8_t> Encode(const PcmClip& clip);
    static bool Write(const std::filesystem::path& file, const PcmClip& clip);
};

}  // namespace vestrel
