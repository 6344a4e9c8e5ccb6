#pragma once

namespace vestrel {

// The user's language as the system reports it.
enum class SystemLanguage {
    Unknown,
    English,
    Korean,
    Japanese,
    Chinese,  // no script or region given
    ChineseSimplified,
    ChineseTraditional,
    French,
    German,
    Spanish,
    Italian,
    Portuguese,
    Russian,
    Thai,
    Vietnamese,
    Indonesian,
};

}  // namespace vestrel
