/*
 * Keeps the list of playable idols in one process-wide vector that starts with the built-in
 * profiles and grows by downloaded ones. Lookups go from id to index and from index to profile,
 * and the getters by index answer with a fallback when the index is out of range. Registration
 * checks the id, then replaces or appends, and ClearOta cuts the list back to the built-ins. The
 * parsers turn manifest text into enum values and give a default for words they do not know.
 */
#include "rules/RunnerCatalog.h"

#include "engine/core/ArgumentError.h"
#include "engine/core/Log.h"
#include "rules/AsciiText.h"

namespace vestrel {

namespace {

RunnerProfile BuiltIn(const char* id, const char* name, RunnerGrade grade, RunnerAccess access, RunnerRole role,
                      const char* design, const char* title, const char* card, const char* body) {
    // Fills in what the built-ins share: playable, not downloaded, no local files and revision 0.
    // The role comes last in the profile's constructor, unlike here.
    return RunnerProfile(id, name, grade, access, design, title, card, true, false, body, "", "", 0, "", role);
}

}  // namespace

// The order fixes the roster indices: SquadLineup::Default places 0, 1 and 2, so its three-idol
// squad is mina, harin and cast-j. Code elsewhere compares these ids literally, and a display name
// may differ from its id, as with mina and Claire.
const std::array<RunnerProfile, RunnerCatalog::BuiltInCount>& RunnerCatalog::BuiltIns() {
    static const std::array<RunnerProfile, BuiltInCount> builtIns = {
        BuiltIn("mina", "Claire", RunnerGrade::R, RunnerAccess::FreeStarter, RunnerRole::Striker, "",
                "Claire  \u00b7  Blue Hour [R]", "TourCards/BlueHour", "Mina"),
        BuiltIn("harin", "Harin", RunnerGrade::R, RunnerAccess::FreeStarter, RunnerRole::Defender, "",
                "Harin  \u00b7  Cherry Signal [R]", "TourCards/CherrySignal", "Harin"),
        BuiltIn("cast-j", "J", RunnerGrade::R, RunnerAccess::FreeStarter, RunnerRole::Healer, "J",
                "J  \u00b7  Honey Sunset [R]", "TourCards/HoneySunset", "Mina"),
        BuiltIn("noir", "Noir", RunnerGrade::SR, RunnerAccess::Unlockable, RunnerRole::Striker, "",
                "Noir  \u00b7  Seoul Noir [SR]", "TourCards/SeoulNoir", "Harin"),
    };
    return builtIns;
}

std::vector<RunnerProfile>& RunnerCatalog::MutableRoster() {
    static std::vector<RunnerProfile> roster = [] {
        std::vector<RunnerProfile> list;
        // Reserving the full roster up front lets later additions fit without reallocating, which
        // keeps references from All() valid.
        list.reserve(MaxRoster);
        list.assign(BuiltIns().begin(), BuiltIns().end());
        return list;
    }();
    return roster;
}

const std::vector<RunnerProfile>& RunnerCatalog::All() { return MutableRoster(); }

int RunnerCatalog::Count() { return static_cast<int>(Roster().size()); }

std::string RunnerCatalog::DisplayName(int index) { return InRange(index) ? Roster()[index].DisplayName() : "?"; }

std::string RunnerCatalog::GradeTag(int index) { return InRange(index) ? Roster()[index].GradeTag() : "R"; }

std::string RunnerCatalog::BadgedName(int index) { return InRange(index) ? Roster()[index].BadgedName() : "?"; }

// An index out of range reads as Striker, so a caller that must tell a missing idol apart has to
// check the range first, as the squad synergy count does.
RunnerRole RunnerCatalog::RoleOf(int index) { return InRange(index) ? Roster()[index].Role() : RunnerRole::Striker; }

int RunnerCatalog::FindIndex(std::string_view id) {
    if (id.empty()) return -1;
    const auto& roster = MutableRoster();
    for (std::size_t i = 0; i < roster.size(); ++i)
        if (roster[i].Id() == id) return static_cast<int>(i);
    return -1;
}

std::optional<RunnerProfile> RunnerCatalog::Find(std::string_view id) {
    int index = FindIndex(id);
    if (index < 0) return std::nullopt;
    // The caller gets a copy, which a later update or ClearOta does not touch.
    return Roster()[index];
}

bool RunnerCatalog::IsSafeOtaId(std::string_view id) {
    if (id.empty() || id.size() > MaxOtaIdLength) return false;
    for (char c : id) {
        // Explicit ranges keep the answer independent of the locale. Bytes of non-ASCII text, dots
        // and slashes all fail; 64 characters pass and 65 do not.
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
        if (!ok) return false;
    }
    return true;
}

int RunnerCatalog::RegisterOrUpdateOta(const RunnerProfile& profile) {
    if (profile.Id().empty()) throw ArgumentError("profile", "Invalid OTA runner profile");
    int index = FindIndex(profile.Id());
    // Tested before the id rules, so a download can never replace a built-in profile.
    if (index >= 0 && index < BuiltInCount) return index;
    if (!IsSafeOtaId(profile.Id())) {
        Log::Warning("Downloaded runner refused: its id must be 1 to 64 ASCII letters, digits, '-' or '_'");
        return -1;
    }
    auto& roster = MutableRoster();
    // An update keeps its place, so a lineup holding this index still means the same idol. It also
    // works on a full roster, because the limit below applies to new ids.
    if (index >= 0) {
        roster[index] = profile;
        return index;
    }
    if (Count() >= MaxRoster) return -1;
    roster.push_back(profile);
    return Count() - 1;
}

void RunnerCatalog::ClearOta() {
    auto& roster = MutableRoster();
    // Indices from 4 up no longer name anyone afterwards, so a lineup may hold an index outside
    // the roster.
    roster.erase(roster.begin() + BuiltInCount, roster.end());
}

RunnerGrade RunnerCatalog::ParseGrade(std::string_view raw) {
    if (AsciiText::EqualsIgnoreCase(raw, "SSR")) return RunnerGrade::SSR;
    if (AsciiText::EqualsIgnoreCase(raw, "SR")) return RunnerGrade::SR;
    return RunnerGrade::R;
}

RunnerAccess RunnerCatalog::ParseAccess(std::string_view raw) {
    if (AsciiText::EqualsIgnoreCase(raw, "Featured")) return RunnerAccess::Featured;
    if (AsciiText::EqualsIgnoreCase(raw, "Unlockable")) return RunnerAccess::Unlockable;
    return RunnerAccess::FreeStarter;
}

RunnerRole RunnerCatalog::ParseRole(std::string_view raw, std::string_view id) {
    // An explicit role wins over the guess from the id; an unknown word is treated like a missing
    // one.
    if (AsciiText::EqualsIgnoreCase(raw, "Healer")) return RunnerRole::Healer;
    if (AsciiText::EqualsIgnoreCase(raw, "Defender")) return RunnerRole::Defender;
    if (AsciiText::EqualsIgnoreCase(raw, "Striker")) return RunnerRole::Striker;
    // Older manifests carry no role: guess it from the idol's id.
    std::string lower = AsciiText::Lower(id);
    // Healer is tested first, so an id with both "snow" and "rose" in it becomes a Healer. The
    // built-in ids must match as a whole, the other words anywhere in the id.
    if (lower.find("snow") != std::string::npos || lower.find("seraphina") != std::string::npos || lower == "cast-j")
        return RunnerRole::Healer;
    if (lower.find("rose") != std::string::npos || lower == "harin") return RunnerRole::Defender;
    return RunnerRole::Striker;
}

}  // namespace vestrel
