// A runner feed as a server may send it, with the files it names (see
// OtaFuzzSupport.h), synced the whole way, feed checks, downloads, installs,
// the installed manifest and the roster, one frame step at a time against a
// stand-in server that answers every web address (never the network) after a
// couple of frames. The sync always ends, never overfills the roster or
// admits an unsafe id, and a sync reported done leaves an installed manifest
// that reads back within its cap.
#include <map>

#include "avatars/ContentOta.h"
#include "avatars/OtaManifest.h"
#include "engine/core/FileUtil.h"
#include "engine/net/Download.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/OtaFuzzSupport.h"
#include "rules/RunnerCatalog.h"

using namespace vestrel;
namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::FreshOtaState();
    const std::string feedUrl = "https://feed.example/ota/manifest.json";
    const fs::path cache = fuzz::Scratch() / "cache";
    auto parts = fuzz::SplitParts(data, size);
    std::map<std::string, std::string> served;
    std::string manifest = fuzz::FillFiles(parts, [&](const std::string&, const std::string& file, const std::string& bytes) {
        std::string url = ContentOta::ResolveRelativeUrl(feedUrl, file);
        // The manifest's own address stays the manifest's.
        if (url == feedUrl) return false;
        served[url] = bytes;
        return true;
    });
    served[feedUrl] = manifest;
    Download::UseFake([&](const std::string& url) {
        auto it = served.find(url);
        if (it == served.end()) return ByteResult::Fail("HTTP 404");
        return ByteResult::Of(std::vector<std::uint8_t>(it->second.begin(), it->second.end()));
    }, 2);

    bool done = false;
    ContentOta::SyncResult result;
    FrameTask task = ContentOta::SyncFromUrl(feedUrl, nullptr,
                                             [&](const ContentOta::SyncResult& r) {
                                                 done = true;
                                                 result = r;
                                             },
                                             cache);
    for (int step = 0; step < 100000 && !task.isDone(); ++step) task.Step();
    fuzz::Check(task.isDone() && done, "a sync against a server that always answers did not end");
    fuzz::CheckRoster();
    if (result.Ok) {
        FileUtil::ReadFault fault{};
        auto text = FileUtil::ReadText(cache / ContentOta::InstalledManifestName,
                                       OtaLimits::MaxInstalledManifestBytes, &fault);
        fuzz::Check(text && OtaManifestJson::Parse(*text, nullptr), "a finished sync left no readable installed manifest");
    }
    Download::UseFake(nullptr);
    // What the sync left is what the next start loads.
    RunnerCatalog::ClearOta();
    ContentOta::LoadInstalledRunners(cache);
    fuzz::CheckRoster();
    RunnerCatalog::ClearOta();
    return 0;
}
