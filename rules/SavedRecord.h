#pragma once
#include <optional>
#include <string>

#include "engine/core/Json.h"

namespace vestrel {

// Reading and writing of the game's saved records (JSON text under one
// preference key each). Every record of the rules goes through here so that an
// unreadable record is never lost and every change reaches the disk at once.
class SavedRecord {
public:
    // The record's JSON object, or nothing when the key is absent or empty (the
    // caller then builds its fresh record). Text that is not a JSON object is
    // kept under BackupKey(key), logged, and also gives nothing.
    static std::optional<Json> Load(const std::string& key);

    // Writes the record and saves the preference store at once.
    static bool Save(const std::string& key, const OrderedJson& record);

    // Keeps `text` under BackupKey(key) with a warning naming `why`; for records
    // that parse but cannot be used. The last unreadable text wins.
    static void KeepUnreadable(const std::string& key, const std::string& text, const std::string& why);

    static std::string BackupKey(const std::string& key) { return key + ".unreadable"; }
};

}  // namespace vestrel
