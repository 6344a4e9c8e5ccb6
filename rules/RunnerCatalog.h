#pragma once
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "rules/RunnerProfile.h"

namespace vestrel {

// The roster: the four built-in idols, then downloaded ones, fifteen at most.
// Play addresses an idol by its index here; saved data by its id.
class RunnerCatalog {
public:
    static constexpr int BuiltInCount = 4;
    static constexpr int MaxRoster = 15;
    // Downloaded ids end up in saved text, preference keys and cache folder names.
    static constexpr std::size_t MaxOtaIdLength = 64;

    static const std::array<RunnerProfile, BuiltInCount>& BuiltIns();
    // Stays valid across registrations (the storage never moves).
    static const std::vector<RunnerProfile>& All();
    static int Count();
    static int OtaCount() { return Count() - BuiltInCount; }

    static std::string DisplayName(int index);
    static std::string GradeTag(int index);
    static std::string BadgedName(int index);
    static RunnerRole RoleOf(int index);

    static int FindIndex(std::string_view id);
    static std::optional<RunnerProfile> Find(std::string_view id);

    // Adds a downloaded runner, or replaces the one with its id; returns its
    // roster index. A built-in id returns the built-in's index unchanged. -1 when
    // the roster is full or the id is unfit for saved data (with a warning).
    static int RegisterOrUpdateOta(const RunnerProfile& profile);
    static void ClearOta();

    static bool IsSafeOtaId(std::string_view id);

    static RunnerGrade ParseGrade(std::string_view raw);
    static RunnerAccess ParseAccess(std::string_view raw);
    static RunnerRole ParseRole(std::string_view raw, std::string_view id);

private:
    static std::vector<RunnerProfile>& Roster();
    static bool InRange(int index) { return index >= 0 && index < Count(); }
};

}  // namespace vestrel
