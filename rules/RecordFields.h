#pragma once
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Json.h"

namespace vestrel {

// Lenient reading of one field of a saved record: a missing field or one of the
// wrong type reads as the fallback, so an old or damaged record still loads and
// the record's own clamps and repairs take over from there.
class RecordFields {
public:
    // Integers, and finite fractional numbers truncated toward zero; both
    // saturate at the 32-bit range.
    static int Int(const Json& record, const char* key, int fallback = 0);
    static float Float(const Json& record, const char* key, float fallback = 0.0f);
    static bool Bool(const Json& record, const char* key, bool fallback = false);

    // Nothing when the field is missing or not an array. Entries that are not
    // numbers read as 0 (ints) and entries that are not strings as empty text.
    static std::optional<std::vector<int>> IntArray(const Json& record, const char* key);
    static std::optional<std::vector<std::string>> StringArray(const Json& record, const char* key);

    static int ToInt(const Json& value, int fallback = 0);
};

}  // namespace vestrel
