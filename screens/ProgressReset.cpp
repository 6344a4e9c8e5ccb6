/*
 * Deletes the listed progress keys and each key shaped like a course record from PlayerPrefs, then
 * saves once and returns the result of that save.
 */
#include "screens/ProgressReset.h"

#include <string>
#include <vector>

#include "engine/core/PlayerPrefs.h"

namespace vestrel {

bool IsCourseRecordKey(std::string_view key) {
    constexpr std::string_view prefix = "vestrel.coast.", suffix = ".v1";
    return key.size() > prefix.size() + suffix.size() && key.starts_with(prefix) && key.ends_with(suffix);
}

bool DeleteStoredProgress() {
    for (std::string_view key : ProgressResetKeys) PlayerPrefs::DeleteKey(std::string(key));
    // Matching keys are gathered first, so nothing is deleted while the store's values are being
    // iterated.
    std::vector<std::string> records;
    for (const auto& [key, value] : PlayerPrefs::Store().Values())
        if (IsCourseRecordKey(key)) records.push_back(key);
    for (const std::string& key : records) PlayerPrefs::DeleteKey(key);
    return PlayerPrefs::Save();
}

}  // namespace vestrel
