/*
 * Vectors become base64 text of their raw memory, those strings go into a JSON archive, and the
 * dumped JSON is gzipped and written to disk. The bytes are taken as they lie in memory, so the
 * little-endian layout relies on a little-endian host. Archive supplies the shell, the caller
 * pushes its parts, and WriteArchive comes last.
 */
#pragma once
// Small casting-head archives written by the tests themselves: base64 arrays
// of little-endian values and tiny embedded pictures, gzipped.
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "engine/core/FileUtil.h"
#include "engine/core/Json.h"
#include "engine/net/Base64.h"
#include "engine/net/Gzip.h"
#include "engine/render/ImageCodec.h"

namespace vestrel::casthead_fixtures {

inline std::string EncodeBytes(const std::vector<std::uint8_t>& bytes) { return Base64::Encode(bytes); }
inline std::string EncodeFloats(const std::vector<float>& v) {
    return Base64::Encode(std::span(reinterpret_cast<const std::uint8_t*>(v.data()), v.size() * 4));
}
inline std::string EncodeInts(const std::vector<int>& values) {
    // Copying into int32_t pins each element at four bytes, which the byte count below relies on.
    std::vector<std::int32_t> v(values.begin(), values.end());
    return Base64::Encode(std::span(reinterpret_cast<const std::uint8_t*>(v.data()), v.size() * 4));
}
// Four pixels fill the 2 x 2 picture exactly.
inline std::string Picture(Color32 c) { return Base64::Encode(ImageCodec::EncodePng(Image{2, 2, std::vector<Color32>(4, c)})); }

// An archive with the three embedded pictures and no parts yet.
inline Json Archive(const std::string& code) {
    return Json{{"version", 1},
                {"code", code},
                {"skin", Picture(Color32(240, 210, 195))},
                {"eye", Picture(Color32(90, 120, 200))},
                {"lash", Picture(Color32(255, 255, 255))},
                {"parts", Json::array()}};
}

// Separate from WriteArchive so that a test can gzip text that is not valid JSON.
inline bool WriteGzip(const std::filesystem::path& file, const std::string& text) {
    auto gz = Gzip::Compress(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()), 6);
    return FileUtil::WriteAtomically(file, std::span<const std::uint8_t>(gz));
}
inline bool WriteArchive(const std::filesystem::path& file, const Json& archive) { return WriteGzip(file, archive.dump()); }

}  // namespace vestrel::casthead_fixtures
