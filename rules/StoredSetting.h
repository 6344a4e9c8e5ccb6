#pragma once
#include <optional>
#include <string>

namespace vestrel {

// A single integer setting in the preference store (language, tier, flags).
class StoredSetting {
public:
    // The stored integer, or nothing when the key is absent. A value of another
    // type is unusable: it is kept under the saved-record backup key with a
    // warning and reads as absent, so a later save cannot lose it unseen.
    static std::optional<int> ReadInt(const std::string& key);

    // Stores the value and saves the preference store at once.
    static bool WriteInt(const std::string& key, int value);
};

}  // namespace vestrel
