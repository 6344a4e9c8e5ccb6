#pragma once
// For the runner-download targets: a manifest from the fuzzer names files by
// path and SHA-256, and no fuzzer forges a hash. Each file a runner names is
// given one of the input's further parts as its bytes, written where `place`
// says, with the true hash of those bytes, so fuzzing reaches what lies past
// the checks. Unsafe names are left alone: `place` returns nothing for them.
// With `localOnly`, every colon in a file's path becomes "_", so no file the
// fuzzer names is ever fetched from the network.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "avatars/ContentOta.h"
#include "avatars/OtaRuntimeLog.h"
#include "engine/core/Application.h"
#include "engine/core/Json.h"
#include "fuzz/FuzzSupport.h"
#include "rules/RunnerCatalog.h"

namespace vestrel::fuzz {

using PlaceFile = std::function<std::optional<std::filesystem::path>(const std::string& id, const std::string& file)>;

// An empty scratch folder as the data folder, and a roster of built-ins only.
inline void FreshOtaState() {
    Quiet();
    ClearScratch();
    RunnerCatalog::ClearOta();
    Application::SetPersistentDataPath(Scratch() / "data");
    OtaRuntimeLog::Reset();
}

inline void CheckRoster() {
    Check(RunnerCatalog::Count() <= RunnerCatalog::MaxRoster, "the roster overflowed");
    for (int i = RunnerCatalog::BuiltInCount; i < RunnerCatalog::Count(); ++i)
        Check(RunnerCatalog::IsSafeOtaId(RunnerCatalog::All()[i].Id()), "an unsafe id was registered");
}

inline std::string FillFiles(const std::vector<std::string>& parts, const PlaceFile& place, bool localOnly = false) {
    Json j = Json::parse(parts[0], nullptr, false);
    if (j.is_discarded() || !j.is_object() || !j.contains("runners") || !j["runners"].is_array()) return parts[0];
    std::size_t next = 1;
    auto bytes = [&]() -> std::string {
        if (parts.size() < 2) return "x";
        std::string b = parts[next];
        next = next + 1 < parts.size() ? next + 1 : 1;
        return b;
    };
    for (Json& r : j["runners"]) {
        if (!r.is_object() || !r.contains("id") || !r["id"].is_string()) continue;
        std::string id = r["id"].get<std::string>();
        auto fill = [&](Json& file, Json& hash) {
            if (!file.is_string()) return;
            if (localOnly) {
                std::string local = file.get<std::string>();
                for (char& c : local)
                    if (c == ':') c = '_';
                file = local;
            }
            auto where = place(id, file.get<std::string>());
            if (!where) return;
            std::string b = bytes();
            WriteFile(*where, b);
            hash = ContentOta::ComputeSha256Hex(b);
        };
        for (auto [fileKey, hashKey] : {std::pair{"headFile", "sha256"}, std::pair{"cardFile", "cardSha256"},
                                        std::pair{"outfitFile", "outfitSha256"}})
            if (r.contains(fileKey)) fill(r[fileKey], r[hashKey]);
        if (r.contains("textures") && r["textures"].is_array()) {
            Json& textures = r["textures"];
            Json hashes = Json::array();
            for (Json& t : textures) {
                hashes.push_back("");
                fill(t, hashes.back());
            }
            r["textureSha256"] = hashes;
        }
    }
    return j.dump();
}

}  // namespace vestrel::fuzz
