// A downloaded runner's listing fields (id, grade, access, role, name), as a
// manifest from the network may give them: parsing and registering never
// crash, never overfill the roster and never admit an id unfit for saved data.
#include "fuzz/FuzzSupport.h"
#include "rules/RunnerCatalog.h"

using namespace vestrel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Quiet();
    RunnerCatalog::ClearOta();
    auto parts = fuzz::SplitParts(data, size);
    for (std::size_t i = 0; i + 1 <= parts.size(); i += 5) {
        auto field = [&](std::size_t k) -> const std::string& {
            static const std::string none;
            return i + k < parts.size() ? parts[i + k] : none;
        };
        try {
            RunnerProfile profile(field(0), field(4), RunnerCatalog::ParseGrade(field(1)),
                                  RunnerCatalog::ParseAccess(field(2)), "", field(4), "", true, true, "", "", "",
                                  static_cast<int>(field(1).size()), "", RunnerCatalog::ParseRole(field(3), field(0)));
            int index = RunnerCatalog::RegisterOrUpdateOta(profile);
            if (index >= RunnerCatalog::BuiltInCount)
                fuzz::Check(RunnerCatalog::IsSafeOtaId(RunnerCatalog::All()[index].Id()), "an unsafe id was registered");
        } catch (const std::invalid_argument&) {
            // An empty id is refused with an argument error, as the roster promises.
        }
        fuzz::Check(RunnerCatalog::Count() <= RunnerCatalog::MaxRoster, "the roster overflowed");
        for (int r = 0; r < RunnerCatalog::Count(); ++r) (void)RunnerCatalog::BadgedName(r);
    }
    RunnerCatalog::ClearOta();
    return 0;
}
