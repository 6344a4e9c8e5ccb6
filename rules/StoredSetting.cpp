/*
 * Reads and writes one integer in the shared preference store, keeping a copy of a value whose
 * type does not fit.
 */
#include "rules/StoredSetting.h"

#include <variant>

#include "engine/core/PlayerPrefs.h"
#include "rules/SavedRecord.h"

namespace vestrel {

std::optional<int> StoredSetting::ReadInt(const std::string& key) {
    const auto& values = PlayerPrefs::Store().Values();
    auto it = values.find(key);
    if (it == values.end()) return std::nullopt;
    if (auto v = std::get_if<int>(&it->second)) return *v;
    std::string text;
    // The backup holds text, so a float is written out with six decimals: 2.5 becomes "2.500000".
    if (auto f = std::get_if<float>(&it->second)) text = std::to_string(*f);
    if (auto s = std::get_if<std::string>(&it->second)) text = *s;
    SavedRecord::KeepUnreadable(key, text, "not an integer");
    return std::nullopt;
}

bool StoredSetting::WriteInt(const std::string& key, int value) {
    PlayerPrefs::SetInt(key, value);
    // The result reports the save, not the set before it.
    return PlayerPrefs::Save();
}

}  // namespace vestrel
