#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace vestrel {

// 8-bit RGBA images to PNG files.
class PngWriter {
public:
    // `rgba` holds width * height * 4 bytes, the top row first. The file is
    // written atomically; false with `error` on failure.
    static bool Write(const std::filesystem::path& path, int width, int height, const std::vector<std::uint8_t>& rgba,
                      std::string& error);
    static bool Encode(int width, int height, const std::vector<std::uint8_t>& rgba, std::string& png,
                       std::string& error);
};

}  // namespace vestrel
