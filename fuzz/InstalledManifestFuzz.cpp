// The installed runner manifest as a damaged or edited cache may hold it,
// with the runner files it names (see OtaFuzzSupport.h): loading it at start
// never crashes, never overfills the roster and never admits an id unfit for
// saved data, however the files and their records disagree.
#include "avatars/ContentOta.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/OtaFuzzSupport.h"
#include "rules/RunnerCatalog.h"

using namespace vestrel;
namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::FreshOtaState();
    const fs::path cache = fuzz::Scratch() / "cache";
    auto parts = fuzz::SplitParts(data, size);
    std::string manifest = fuzz::FillFiles(parts, [&](const std::string& id, const std::string& file, const std::string& bytes) {
        std::string name = ContentOta::FileNameOf(file);
        if (!ContentOta::IsSafeFileName(name)) return false;
        fuzz::WriteFile(cache / ContentOta::SanitizeId(id) / name, bytes);
        return true;
    });
    fuzz::WriteFile(cache / ContentOta::InstalledManifestName, manifest);
    int registered = ContentOta::LoadInstalledRunners(cache);
    fuzz::Check(registered >= RunnerCatalog::OtaCount(), "the roster holds runners the load did not register");
    fuzz::CheckRoster();
    RunnerCatalog::ClearOta();
    return 0;
}
