#pragma once
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>

#include "rules/RunnerCatalog.h"

namespace vestrel {

class Texture2D;

// The pictures every screen shows of an idol: the built-in idols' portraits
// and the card art of the whole roster, each loaded once for the life of the
// director. Misses are remembered too, so a screen that asks on every GUI
// event for an idol without art does not search the asset roots each time.
class RunnerArtCache {
public:
    // Larger downloaded cards are refused before decoding: a card is a small
    // picture, and decoding a huge one would stall the GUI event that asked.
    static constexpr int MaxCardSide = 2048;
    // A card file above this size cannot hold a sensible card of that size.
    static constexpr std::int64_t MaxCardFileBytes = 32ll << 20;
    static inline const std::string FallbackCard = "TourCards/HoneySunset";

    // Portrait of a roster index; a downloaded idol's portrait is its card.
    const Texture2D* Portrait(int performer);
    // Card art of a roster index: the downloaded card file, else the
    // profile's card asset, else the fallback card; null only when even the
    // fallback is missing.
    const Texture2D* Card(int performer);

    // id + "@" + revision: a new feed revision loads the new card.
    static std::string CardKey(const RunnerProfile& profile);
    // Width and height from a PNG or JPEG header, without decoding.
    static std::optional<std::array<int, 2>> PeekImageSize(std::span<const std::uint8_t> bytes);
    // The downloaded card file decoded into a texture named id + " Card", or
    // null when it is absent, too large or undecodable.
    static std::shared_ptr<Texture2D> LoadDownloadedCard(const RunnerProfile& profile);

    std::size_t CachedCards() const { return cardImages.size(); }

private:
    std::shared_ptr<Texture2D> LoadAsset(const std::string& path);

    std::array<std::shared_ptr<Texture2D>, RunnerCatalog::BuiltInCount> builtInPortraits;
    std::array<bool, RunnerCatalog::BuiltInCount> portraitTried{};
    std::map<std::string, std::shared_ptr<Texture2D>, std::less<>> cardImages;
    std::map<std::string, std::shared_ptr<Texture2D>, std::less<>> assets;
    std::set<std::string, std::less<>> missingAssets;
    std::string keyScratch;
};

}  // namespace vestrel
