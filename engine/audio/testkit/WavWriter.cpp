/*
 * Lays a clip out as a 44-byte WAV header followed by 16-bit samples, in memory or saved to a
 * file. U16 and U32 append the low byte first whatever the host's byte order, as the format
 * demands.
 */
#include "engine/audio/testkit/WavWriter.h"

#include <algorithm>
#include <cmath>

#include "engine/core/FileUtil.h"

namespace vestrel {

namespace {
void U32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(std::uint8_t(v >> (8 * i)));
}
void U16(std::vector<std::uint8_t>& out, std::uint16_t v) {
    out.push_back(std::uint8_t(v));
    out.push_back(std::uint8_t(v >> 8));
}
}  // namespace

std::vector<std::uint8_t> WavWriter::Encode(const PcmClip& clip) {
    std::uint32_t dataBytes = std::uint32_t(clip.samples.size() * 2);
    std::vector<std::uint8_t> out;
    out.reserve(44 + dataBytes);
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    // The RIFF size leaves out its own field and the tag before it, so it is 8 less than the
    // file's length.
    U32(out, 36 + dataBytes);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    U32(out, 16);
    U16(out, 1);
    U16(out, std::uint16_t(clip.channels));
    U32(out, std::uint32_t(clip.frequency));
    U32(out, std::uint32_t(clip.frequency * clip.channels * 2));
    U16(out, std::uint16_t(clip.channels * 2));
    U16(out, 16);
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    U32(out, dataBytes);
    for (float s : clip.samples) {
        // Clamped before scaling so that a loud sample flattens instead of wrapping to the
        // opposite sign; -1 becomes -32767.
        long v = std::lround(std::clamp(double(s), -1.0, 1.0) * 32767.0);
        U16(out, std::uint16_t(std::int16_t(v)));
    }
    return out;
}

bool WavWriter::Write(const std::filesystem::path& file, const PcmClip& clip) {
    return FileUtil::WriteAtomically(file, Encode(clip));
}

}  // namespace vestrel
