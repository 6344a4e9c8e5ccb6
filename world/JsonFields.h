#pragma once
#include "engine/core/Json.h"

namespace vestrel {

// Reads object[key] into out; a missing field, or one of the wrong type, is
// as good as missing and keeps out's default.
template <class T>
void ReadField(const Json& object, const char* key, T& out) {
    auto it = object.find(key);
    if (it == object.end()) return;
    try {
        out = it->template get<T>();
    } catch (const Json::exception&) {
    }
}

}  // namespace vestrel
