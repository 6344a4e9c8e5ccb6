#pragma once
#include <nlohmann/json.hpp>

namespace vestrel {

using Json = nlohmann::json;
// Saved records keep their keys in field order.
using OrderedJson = nlohmann::ordered_json;

}  // namespace vestrel
