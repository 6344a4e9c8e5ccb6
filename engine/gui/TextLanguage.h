#pragma once
#include <cstdint>

namespace vestrel {

// Which forms the CJK faces give the ideographs and punctuation that the
// three languages share.
enum class TextLanguage : std::uint8_t { Korean, Japanese, SimplifiedChinese };

}  // namespace vestrel
