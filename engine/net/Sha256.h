#pragma once
#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>

namespace vestrel {

// SHA-256, fed in pieces or taken over a whole buffer or file.
class Sha256 {
public:
    using Digest = std::array<std::uint8_t, 32>;

    Sha256();
    ~Sha256();
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;

    void Update(std::span<const std::uint8_t> bytes);
    // Ends the hash; the object starts over afterwards.
    Digest Final();

    static Digest Of(std::span<const std::uint8_t> bytes);
    // Reads the file in pieces, so a large file costs no memory. Nothing when
    // it cannot be read.
    static std::optional<Digest> OfFile(const std::filesystem::path& path);
    // 64 lower-case hex characters.
    static std::string Hex(const Digest& digest);
    static std::string HexOf(std::span<const std::uint8_t> bytes) { return Hex(Of(bytes)); }

private:
    void* context_;
};

}  // namespace vestrel
