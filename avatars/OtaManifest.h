#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vestrel {

// One downloadable runner as the feed and the installed manifest describe it.
// Every file carries a SHA-256: the head in sha256, the textures in
// textureSha256 (same order as textures), the images in cardSha256 and outfitSha256.
struct OtaRunnerEntry {
    std::string id;
    std::string displayName;
    std::string grade;
    std::string access;
    std::string role;
    std::string bodyBase;
    std::string cardTitle;
    int revision = 0;
    std::string headFile;
    std::vector<std::string> textures;
    std::string cardFile;
    std::string outfitFile;
    std::string sha256;
    std::vector<std::string> textureSha256;
    std::string cardSha256;
    std::string outfitSha256;

    bool operator==(const OtaRunnerEntry&) const = default;
};

struct OtaManifest {
    int version = 0;
    int generation = 0;
    bool resetCache = false;
    std::string updatedAt;
    std::vector<OtaRunnerEntry> runners;
    // False when the record had no runner list at all (an invalid feed).
    bool hasRunners = false;

    bool operator==(const OtaManifest&) const = default;
};

// What the sync will fetch and keep, whatever a feed says.
struct OtaLimits {
    static constexpr std::size_t MaxManifestBytes = 256 * 1024;
    // The installed copy keeps what earlier feeds installed beside the latest
    // one and is written indented, so it may outgrow a downloaded feed; it is
    // still read whole at every start, so it is capped as well.
    static constexpr std::size_t MaxInstalledManifestBytes = 4 * MaxManifestBytes;
    static constexpr std::size_t MaxHeadBytes = 32 * 1024 * 1024;
    static constexpr std::size_t MaxTextureBytes = 16 * 1024 * 1024;
    static constexpr std::size_t MaxImageBytes = 8 * 1024 * 1024;
    static constexpr std::size_t MaxFeedRunners = 32;
    static constexpr std::size_t MaxTextures = 16;
};

class OtaManifestJson {
public:
    // Nothing, with the parser's message in *error, when the text is not JSON
    // or a field has the wrong type. A missing key keeps the field's default.
    static std::optional<OtaManifest> Parse(std::string_view text, std::string* error);
    // Indented JSON with the keys in field order.
    static std::string Write(const OtaManifest& manifest);
};

}  // namespace vestrel
