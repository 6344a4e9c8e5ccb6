#include "rules/RecordFields.h"

#include <climits>
#include <cmath>

namespace vestrel {

int RecordFields::ToInt(const Json& value, int fallback) {
    if (value.is_number_integer()) {
        if (value.is_number_unsigned()) {
            auto u = value.get<std::uint64_t>();
            return u > static_cast<std::uint64_t>(INT_MAX) ? INT_MAX : static_cast<int>(u);
        }
        auto v = value.get<std::int64_t>();
        if (v > INT_MAX) return INT_MAX;
        if (v < INT_MIN) return INT_MIN;
        return static_cast<int>(v);
    }
    if (value.is_number_float()) {
        double d = value.get<double>();
        if (!std::isfinite(d)) return fallback;
        if (d >= static_cast<double>(INT_MAX)) return INT_MAX;
        if (d <= static_cast<double>(INT_MIN)) return INT_MIN;
        return static_cast<int>(d);
    }
    return fallback;
}

int RecordFields::Int(const Json& record, const char* key, int fallback) {
    auto it = record.find(key);
    return it == record.end() ? fallback : ToInt(*it, fallback);
}

float RecordFields::Float(const Json& record, const char* key, float fallback) {
    auto it = record.find(key);
    if (it == record.end() || !it->is_number()) return fallback;
    return static_cast<float>(it->get<double>());
}

bool RecordFields::Bool(const Json& record, const char* key, bool fallback) {
    auto it = record.find(key);
    return it == record.end() || !it->is_boolean() ? fallback : it->get<bool>();
}

std::optional<std::vector<int>> RecordFields::IntArray(const Json& record, const char* key) {
    auto it = record.find(key);
    if (it == record.end() || !it->is_array()) return std::nullopt;
    std::vector<int> values;
    values.reserve(it->size());
    for (const Json& entry : *it) values.push_back(ToInt(entry, 0));
    return values;
}

std::optional<std::vector<std::string>> RecordFields::StringArray(const Json& record, const char* key) {
    auto it = record.find(key);
    if (it == record.end() || !it->is_array()) return std::nullopt;
    std::vector<std::string> values;
    values.reserve(it->size());
    for (const Json& entry : *it) values.push_back(entry.is_string() ? entry.get<std::string>() : std::string());
    return values;
}

}  // namespace vestrel
