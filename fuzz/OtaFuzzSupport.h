#pragma once
// For the runner-download targets: a manifest from the fuzzer names files by
// path and SHA-256, and no fuzzer forges a hash. Each file a runner names is
// given one of the input's further parts as its bytes, handed to `put` (which
// may refuse a name it cannot place), with the true hash of those bytes, so
// fuzzing reaches what lies past the checks.
#include <filesystem>
#include <functional>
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

using PutFile = std::function<bool(const std::string& id, const std::string& file, const std::string& bytes)>;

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

inline std::string FillFiles(const std::vector<std::string>& parts, const PutFile& put) {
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
        auto fill = [&](const Json& file, Json& hash) {
            if (!file.is_string()) return;
            std::string b = bytes();
            if (put(id, file.get<std::string>(), b)) hash = ContentOta::ComputeSha256Hex(b);
        };
        for (auto [fileKey, hashKey] : {std::pair{"headFile", "sha256"}, std::pair{"cardFile", "cardSha256"},
                                        std::pair{"outfitFile", "outfitSha256"}})
            if (r.contains(fileKey)) fill(r[fileKey], r[hashKey]);
        if (r.contains("textures") && r["textures"].is_array()) {
            Json& textures = r["textures"];
            Json hashes = Json::array();
            for (const Json& t : textures) {
                hashes.push_back("");
                fill(t, hashes.back());
            }
            r["textureSha256"] = hashes;
        }
    }
    return j.dump();
}

}  // namespace vestrel::fuzz
