/*
 * Finds the texture for a roster index and keeps it, so repeated asks cost a lookup. Built-in
 * portraits have a slot per index, and other performers go through Card, which tries the
 * downloaded file, the profile's asset and the fallback in turn. Callers get raw pointers owned by
 * the maps and slots here; nothing is evicted, so they last as long as the cache. Calls share
 * keyScratch and the maps without a lock, so they must not overlap.
 */
#include "screens/PortraitCache.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "engine/core/FileUtil.h"
#include "engine/core/Log.h"
#include "engine/render/Texture2D.h"

namespace vestrel {

std::string RunnerArtCache::CardKey(const RunnerProfile& profile) {
    return profile.Id() + "@" + std::to_string(profile.Revision());
}

std::shared_ptr<Texture2D> RunnerArtCache::LoadAsset(const std::string& path) {
    // A path that failed once is not tried again by this cache, even if the asset turns up later.
    if (path.empty() || missingAssets.count(path)) return nullptr;
    if (auto it = assets.find(path); it != assets.end()) return it->second;
    std::shared_ptr<Texture2D> texture = Texture2D::Load(path);
    if (!texture) {
        missingAssets.insert(path);
        return nullptr;
    }
    assets.emplace(path, texture);
    return texture;
}

const Texture2D* RunnerArtCache::Portrait(int performer) {
    if (!(performer >= 0 && performer < RunnerCatalog::Count())) return nullptr;
    if (performer >= RunnerCatalog::BuiltInCount) return Card(performer);
    // A null slot alone can't tell "not asked yet" from "asked and missing"; portraitTried
    // separates the two.
    if (!builtInPortraits[performer] && !portraitTried[performer]) {
        portraitTried[performer] = true;
        builtInPortraits[performer] = LoadAsset("RunnerProfiles/" + RunnerCatalog::All()[performer].Id());
    }
    return builtInPortraits[performer].get();
}

const Texture2D* RunnerArtCache::Card(int performer) {
    if (!(performer >= 0 && performer < RunnerCatalog::Count())) return nullptr;
    const RunnerProfile& profile = RunnerCatalog::All()[performer];
    // Builds the same text as CardKey, for example "abc@3" for id "abc" at revision 3, in a reused
    // buffer so that a hit needs no new string once the buffer has grown.
    keyScratch.assign(profile.Id());
    keyScratch += '@';
    char digits[16];
    int n = std::snprintf(digits, sizeof digits, "%d", profile.Revision());
    keyScratch.append(digits, n > 0 ? std::size_t(n) : 0);
    if (auto it = cardImages.find(keyScratch); it != cardImages.end()) return it->second.get();

    std::shared_ptr<Texture2D> card = LoadDownloadedCard(profile);
    if (!card) card = LoadAsset(profile.CardPath());
    if (!card) card = LoadAsset(FallbackCard);
    // A null result is stored as well, so a complete miss is remembered. A new revision adds an
    // entry beside the old one.
    return cardImages.emplace(keyScratch, std::move(card)).first->second.get();
}

namespace {
int BigEndian16(std::span<const std::uint8_t> b, std::size_t at) { return b[at] << 8 | b[at + 1]; }
std::int64_t BigEndian32(std::span<const std::uint8_t> b, std::size_t at) {
    // The top byte is widened before the shift, so 0x80000000 reads as 2147483648 and not as a
    // negative number.
    return std::int64_t(b[at]) << 24 | b[at + 1] << 16 | b[at + 2] << 8 | b[at + 3];
}
}  // namespace

std::optional<std::array<int, 2>> RunnerArtCache::PeekImageSize(std::span<const std::uint8_t> bytes) {
    static constexpr std::uint8_t PngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    // 24 bytes reach the end of the height: signature 8, chunk length 4, chunk type 4, width 4,
    // height 4.
    if (bytes.size() >= 24 && std::equal(PngSignature, PngSignature + 8, bytes.begin())) {
        if (!std::equal(bytes.begin() + 12, bytes.begin() + 16, "IHDR")) return std::nullopt;
        std::int64_t w = BigEndian32(bytes, 16), h = BigEndian32(bytes, 20);
        if (w <= 0 || h <= 0 || w > 1 << 30 || h > 1 << 30) return std::nullopt;
        return std::array<int, 2>{int(w), int(h)};
    }
    if (bytes.size() < 4 || bytes[0] != 0xFF || bytes[1] != 0xD8) return std::nullopt;
    // Walk the JPEG segments to the first frame header.
    std::size_t at = 2;
    while (at + 4 <= bytes.size()) {
        if (bytes[at] != 0xFF) return std::nullopt;
        std::uint8_t marker = bytes[at + 1];
        // Extra 0xFF bytes may pad a marker; moving one byte lets the last of them start it.
        if (marker == 0xFF) {
            ++at;
            continue;
        }
        // These markers stand alone, with no length field to read.
        if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            at += 2;
            continue;
        }
        int length = BigEndian16(bytes, at + 2);
        if (length < 2) return std::nullopt;
        // C4, C8 and CC lie inside the range but are not frame headers, so they are skipped like
        // other segments.
        bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            if (at + 9 > bytes.size()) return std::nullopt;
            // Height comes before width, after the length and one precision byte.
            int h = BigEndian16(bytes, at + 5), w = BigEndian16(bytes, at + 7);
            if (w <= 0 || h <= 0) return std::nullopt;
            return std::array<int, 2>{w, h};
        }
        // The length counts its own two bytes but not the marker's: a segment at 2 with length 16
        // puts the next at 20.
        at += 2 + std::size_t(length);
    }
    return std::nullopt;
}

std::shared_ptr<Texture2D> RunnerArtCache::LoadDownloadedCard(const RunnerProfile& profile) {
    if (!profile.IsOta() || profile.LocalCardPath().empty()) return nullptr;
    std::filesystem::path file = profile.LocalCardPath();
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) return nullptr;
    auto size = std::filesystem::file_size(file, ec);
    // The size is checked before the read, so an oversized file never enters memory.
    if (ec || std::int64_t(size) > MaxCardFileBytes) {
        Log::Warning("Card of runner '" + profile.Id() + "' is too large; its built-in card is shown");
        return nullptr;
    }
    std::optional<std::vector<std::uint8_t>> bytes = FileUtil::ReadBytes(file);
    if (!bytes) return nullptr;
    std::optional<std::array<int, 2>> side = PeekImageSize(*bytes);
    if (!side) return nullptr;
    if ((*side)[0] > MaxCardSide || (*side)[1] > MaxCardSide) {
        Log::Warning("Card of runner '" + profile.Id() + "' is larger than " + std::to_string(MaxCardSide) +
                     " pixels a side; its built-in card is shown");
        return nullptr;
    }
    auto texture = std::make_shared<Texture2D>(2, 2, TextureFormat::RGBA32, false);
    texture->name = profile.Id() + " Card";
    if (!texture->LoadImage(*bytes)) return nullptr;
    return texture;
}


}  // namespace vestrel
