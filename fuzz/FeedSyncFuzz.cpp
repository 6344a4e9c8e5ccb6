// A runner feed as a server may send it, with the files it names (see
// OtaFuzzSupport.h), synced the whole way, feed checks, downloads, installs,
// the installed manifest and the roster, one frame step at a time from a file
// feed in a scratch folder. The sync always ends, never overfills the roster
// or admits an unsafe id, and a sync reported done leaves an installed
// manifest that reads back within its cap.
#include "avatars/ContentOta.h"
#include "avatars/OtaManifest.h"
#include "engine/core/FileUtil.h"
#include "engine/net/FileUrl.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/OtaFuzzSupport.h"
#include "rules/RunnerCatalog.h"

using namespace vestrel;
namespace fs = std::filesystem;

namespace {

// A path inside the feed folder, each part a plain name; a leading "/" reads
// from the feed's root, as the sync resolves it.
std::optional<fs::path> InFeed(const fs::path& feed, std::string_view path) {
    if (path.starts_with("/")) path.remove_prefix(1);
    fs::path out = feed;
    int parts = 0;
    while (!path.empty()) {
        std::size_t slash = path.find('/');
        std::string part(path.substr(0, slash));
        if (!ContentOta::IsSafeFileName(part) || ++parts > 4) return std::nullopt;
        out /= part;
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    }
    if (parts == 0) return std::nullopt;
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::FreshOtaState();
    const fs::path feed = fuzz::Scratch() / "feed";
    const fs::path cache = fuzz::Scratch() / "cache";
    auto parts = fuzz::SplitParts(data, size);
    std::string manifest = fuzz::FillFiles(parts, [&](const std::string&, const std::string& file) {
        auto at = InFeed(feed, file);
        // The manifest's own name stays the manifest's.
        return at && *at != feed / "manifest.json" ? at : std::nullopt;
    }, /*localOnly*/ true);
    fuzz::WriteFile(feed / "manifest.json", manifest);

    bool done = false;
    ContentOta::SyncResult result;
    FrameTask task = ContentOta::SyncFromUrl(FileUrl::FromPath(feed / "manifest.json"), nullptr,
                                             [&](const ContentOta::SyncResult& r) {
                                                 done = true;
                                                 result = r;
                                             },
                                             cache);
    for (int step = 0; step < 100000 && !task.isDone(); ++step) task.Step();
    fuzz::Check(task.isDone() && done, "a file feed's sync did not end");
    fuzz::CheckRoster();
    if (result.Ok) {
        FileUtil::ReadFault fault{};
        auto text = FileUtil::ReadText(cache / ContentOta::InstalledManifestName,
                                       OtaLimits::MaxInstalledManifestBytes, &fault);
        fuzz::Check(text && OtaManifestJson::Parse(*text, nullptr), "a finished sync left no readable installed manifest");
    }
    // What the sync left is what the next start loads.
    RunnerCatalog::ClearOta();
    ContentOta::LoadInstalledRunners(cache);
    fuzz::CheckRoster();
    RunnerCatalog::ClearOta();
    return 0;
}
