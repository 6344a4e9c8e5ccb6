/*
 * Keeps preferences in a typed map that is filled from a JSON object once, at construction, and
 * goes back to disk only when Save is called. Getters and setters touch the map alone, so a change
 * is lost unless a Save follows it. Load also settles whether the file may be written later:
 * damaged content that could not be moved aside makes Save refuse. The static PlayerPrefs calls
 * all reach one replaceable store behind a function-local pointer.
 */
#include "engine/core/PlayerPrefs.h"

#include <cmath>
#include <limits>
#include <new>

#include "engine/core/FileUtil.h"
#include "engine/core/Json.h"
#include "engine/core/Log.h"
#include "engine/core/OutsideNumber.h"

namespace vestrel {

PrefsStore::PrefsStore(std::filesystem::path file) : file_(std::move(file)) { Load(); }

void PrefsStore::Load() {
    std::error_code ec;
    // A missing file leaves the map empty but keeps file_ set, so the first Save can create it.
    if (!std::filesystem::exists(file_, ec)) return;
    FileUtil::ReadFault fault = FileUtil::ReadFault::None;
    auto text = FileUtil::ReadText(file_, MaxFileBytes, &fault);
    Json root;
    bool readable = false;
    if (text) {
        try {
            // The false argument turns parse exceptions off, so bad syntax comes back as a
            // discarded value; running out of memory still throws and is caught below. Valid JSON
            // that is not an object, such as a bare array, counts as unreadable too.
            root = Json::parse(*text, nullptr, false);
            readable = !root.is_discarded() && root.is_object();
        } catch (const std::bad_alloc&) {
            root = Json();
        }
    }
    if (!readable) {
        auto aside = FileUtil::MoveAside(file_, ".unreadable");
        std::string why = fault == FileUtil::ReadFault::TooLarge
                              ? " is larger than " + std::to_string(MaxFileBytes >> 20) + " MB"
                              : " is unreadable";
        if (aside) {
            Log::Warning("Preference store " + file_.string() + why + "; kept as " + aside->string() +
                         " and starting empty");
        } else {
            // Never write over a store we could not keep: the next save would lose it.
            Log::Error("Preference store " + file_.string() + why + " and could not be moved aside;" +
                       " saving is disabled for this run");
            file_.clear();
            // The empty path alone would make Save take this for a memory store and report
            // success; the flag makes it fail instead.
            blockedFile_ = true;
        }
        return;
    }
    for (auto& [key, value] : root.items()) {
        if (value.is_number_integer()) {
            // Read wide and then range-checked, so 3000000000 falls through to the warning instead
            // of wrapping to a negative int.
            auto v = value.get<long long>();
            if (v >= INT32_MIN && v <= INT32_MAX) {
                values_[key] = static_cast<int>(v);
                continue;
            }
        } else if (value.is_number_float()) {
            // Beyond the float range the value would load as infinity, and the
            // next save would write it as null and lose the key.
            if (auto v = OutsideNumber::ToFloat(value)) {
                values_[key] = *v;
                continue;
            }
        } else if (value.is_string()) {
            values_[key] = value.get<std::string>();
            continue;
        }
        // Booleans, nulls, arrays, nested objects and out-of-range numbers end here. The key stays
        // out of values_, so the next Save writes the file without it.
        Log::Warning("Preference store: ignored key \"" + key + "\" with a value of no known type");
    }
}

int PrefsStore::GetInt(const std::string& key, int defaultValue) const {
    auto it = values_.find(key);
    if (it == values_.end()) return defaultValue;
    // The stored type must match exactly: a key set as the float 2.0 gives the default here, not
    // 2. The other getters are as strict.
    if (auto v = std::get_if<int>(&it->second)) return *v;
    return defaultValue;
}

float PrefsStore::GetFloat(const std::string& key, float defaultValue) const {
    auto it = values_.find(key);
    if (it == values_.end()) return defaultValue;
    if (auto v = std::get_if<float>(&it->second)) return *v;
    return defaultValue;
}

std::string PrefsStore::GetString(const std::string& key, const std::string& defaultValue) const {
    auto it = values_.find(key);
    if (it == values_.end()) return defaultValue;
    if (auto v = std::get_if<std::string>(&it->second)) return *v;
    return defaultValue;
}

void PrefsStore::SetInt(const std::string& key, int value) { values_[key] = value; }

void PrefsStore::SetFloat(const std::string& key, float value) {
    // JSON has no NaN or infinity; a non-finite float would make the file unreadable.
    if (!std::isfinite(value)) {
        Log::Warning("Preference \"" + key + "\": refused a non-finite float");
        return;
    }
    values_[key] = value;
}

void PrefsStore::SetString(const std::string& key, const std::string& value) { values_[key] = value; }
bool PrefsStore::HasKey(const std::string& key) const { return values_.count(key) != 0; }
void PrefsStore::DeleteKey(const std::string& key) { values_.erase(key); }
void PrefsStore::DeleteAll() { values_.clear(); }

std::string PrefsStore::Serialize() const {
    Json root = Json::object();
    for (const auto& [key, value] : values_) {
        std::visit([&](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, float>) {
                // A whole float such as 2.0f is written as 2.0, not 2, so Load sees a float again
                // and the key keeps its type.
                root[key] = static_cast<double>(v);
            } else {
                root[key] = v;
            }
        }, value);
    }
    // Invalid UTF-8 in a string is replaced rather than failing the whole save.
    return root.dump(1, '\t', false, Json::error_handler_t::replace);
}

bool PrefsStore::Save() {
    // Must come before the empty-path test, because Load empties file_ when it sets this flag.
    if (blockedFile_) {
        Log::Error("Preference store not saved: the unreadable store on disk was kept");
        return false;
    }
    if (file_.empty()) return true;
    return FileUtil::WriteAtomically(file_, Serialize());
}

namespace {
std::unique_ptr<PrefsStore>& Current() {
    // Starts as a memory store on first use, so preferences work before OpenFile is called, though
    // nothing reaches disk.
    static std::unique_ptr<PrefsStore> store = std::make_unique<PrefsStore>();
    return store;
}
}  // namespace

PrefsStore& PlayerPrefs::Store() { return *Current(); }
// The old store is destroyed without being saved, and references taken from Store() end with it.
// The new one must not be null, since Store() dereferences it.
void PlayerPrefs::Use(std::unique_ptr<PrefsStore> store) { Current() = std::move(store); }
void PlayerPrefs::UseMemory() { Current() = std::make_unique<PrefsStore>(); }
// The new store reads the file before the old one is released, so unsaved changes to the same file
// are not carried over.
void PlayerPrefs::OpenFile(const std::filesystem::path& file) { Current() = std::make_unique<PrefsStore>(file); }

}  // namespace vestrel
