/*
 * Loads and stores JSON records in the preference store. Load separates a missing record from a
 * damaged one, and passes damaged text to KeepUnreadable before the caller can write a fresh
 * record over it.
 */
#include "rules/SavedRecord.h"

#include "engine/core/Log.h"
#include "engine/core/PlayerPrefs.h"

namespace vestrel {

std::optional<Json> SavedRecord::Load(const std::string& key) {
    if (!PlayerPrefs::HasKey(key)) return std::nullopt;
    std::string text = PlayerPrefs::GetString(key);
    // Text of nothing but whitespace counts as absent, so no backup is made.
    if (text.find_first_not_of(" \t\r\n") == std::string::npos) return std::nullopt;
    // With exceptions turned off, a syntax error gives a discarded value instead of a throw.
    Json record = Json::parse(text, nullptr, false);
    if (record.is_discarded() || !record.is_object()) {
        KeepUnreadable(key, text, "not a JSON object");
        return std::nullopt;
    }
    return record;
}

bool SavedRecord::Save(const std::string& key, const OrderedJson& record) {
    // Invalid UTF-8 is replaced in the output; the default handler would throw.
    PlayerPrefs::SetString(key, record.dump(-1, ' ', false, OrderedJson::error_handler_t::replace));
    return PlayerPrefs::Save();
}

void SavedRecord::KeepUnreadable(const std::string& key, const std::string& text, const std::string& why) {
    PlayerPrefs::SetString(BackupKey(key), text);
    PlayerPrefs::Save();
    Log::Warning("Saved record \"" + key + "\" is unreadable (" + why + "); kept as \"" + BackupKey(key) +
                 "\" and replaced by a fresh record");
}

}  // namespace vestrel
