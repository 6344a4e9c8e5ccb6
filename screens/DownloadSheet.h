#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace vestrel {

inline constexpr std::size_t MaxManifestUrlLength = 256;

// Empty when a typed feed address may be stored: https:// with a host, at
// most 256 characters, no spaces or control characters (surrounding white
// space is trimmed first). Otherwise the refusal to show.
std::string CheckManifestDraft(std::string_view draft);

// The ids of the roster in index order.
std::vector<std::string> RosterIds();

// Where the runner that stood at oldIndex of a roster with ids `before`
// stands now; -1 when it is gone (or oldIndex was no runner). An index past
// `before` is one of the current roster.
int RemapRunnerIndex(int oldIndex, const std::vector<std::string>& before);

}  // namespace vestrel
