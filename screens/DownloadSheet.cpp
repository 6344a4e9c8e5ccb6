/*
 * Checks a typed feed address and keeps runner indices meaningful across a roster change. For the
 * second, a caller takes the ids before the change and afterwards passes them in with each old
 * index it holds. The id is the link between the two rosters, since positions may shift.
 */
#include "screens/DownloadSheet.h"

#include <cctype>

#include "rules/RunnerCatalog.h"

namespace vestrel {
namespace {
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// Returns a view into the caller's text, which must outlive it; text of nothing but white space
// becomes empty.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsSpace(s.back())) s.remove_suffix(1);
    return s;
}
}  // namespace

std::string CheckManifestDraft(std::string_view draft) {
    std::string_view url = Trim(draft);
    if (url.size() > MaxManifestUrlLength) return "Address too long (256 characters at most).";
    for (char c : url)
        if (IsSpace(c) || static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return "Address must not contain spaces.";
    constexpr std::string_view scheme = "https://";
    if (url.size() < scheme.size()) return "Address must start with https://";
    // The scheme is compared without regard to case, and the length test above keeps the index in
    // range.
    for (std::size_t i = 0; i < scheme.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(url[i])) != scheme[i]) return "Address must start with https://";
    std::string_view rest = url.substr(scheme.size());
    std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
    // A user part before '@' is not a host.
    std::size_t at = authority.rfind('@');
    std::string_view host = at == std::string_view::npos ? authority : authority.substr(at + 1);
    // Cuts the port, so "host:8443" leaves "host" and ":8443" leaves nothing and is refused. A
    // bracketed IPv6 host has colons of its own and stays whole.
    if (!host.empty() && host.front() != '[') host = host.substr(0, host.find(':'));
    if (host.empty()) return "Address needs a host after https://";
    return {};
}

std::vector<std::string> RosterIds() {
    std::vector<std::string> ids;
    for (const RunnerProfile& profile : RunnerCatalog::Roster()) ids.push_back(profile.Id());
    return ids;
}

int RemapRunnerIndex(int oldIndex, const std::vector<std::string>& before) {
    if (oldIndex < 0) return -1;
    // Picked after the picture was taken (a runner the sync had already
    // added): it is an index of the roster as it stands.
    if (oldIndex >= static_cast<int>(before.size())) return oldIndex < RunnerCatalog::Count() ? oldIndex : -1;
    // If the middle one of three runners is gone, old index 2 finds its id at 1.
    return RunnerCatalog::FindIndex(before[static_cast<std::size_t>(oldIndex)]);
}

}  // namespace vestrel
