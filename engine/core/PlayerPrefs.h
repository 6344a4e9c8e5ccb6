#pragma once
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <variant>

namespace vestrel {

// A key-value store of ints, floats and strings. A key holds one value of one
// type; setting it with another type replaces it. With a file it is backed by
// one JSON object; without one it lives in memory only (tests).
class PrefsStore {
public:
    using Value = std::variant<int, float, std::string>;

    // A real store holds settings and a few saved records, well under a
    // megabyte; one past this is taken for damage and kept aside unread.
    static constexpr std::size_t MaxFileBytes = std::size_t{16} << 20;

    PrefsStore() = default;  // in memory
    // Reads the file if present. An unreadable file is moved aside (kept for
    // inspection, never overwritten) and the store starts empty.
    explicit PrefsStore(std::filesystem::path file);

    int GetInt(const std::string& key, int defaultValue = 0) const;
    float GetFloat(const std::string& key, float defaultValue = 0.0f) const;
    std::string GetString(const std::string& key, const std::string& defaultValue = "") const;
    void SetInt(const std::string& key, int value);
    void SetFloat(const std::string& key, float value);
    void SetString(const std::string& key, const std::string& value);
    bool HasKey(const std::string& key) const;
    void DeleteKey(const std::string& key);
    void DeleteAll();

    // Writes the file atomically. Returns false (and logs) when it could not;
    // the previous file then stays as it was. A memory store always succeeds.
    bool Save();

    const std::filesystem::path& File() const { return file_; }
    const std::map<std::string, Value>& Values() const { return values_; }

    std::string Serialize() const;

private:
    void Load();

    std::filesystem::path file_;
    bool blockedFile_ = false;
    std::map<std::string, Value> values_;
};

// The process's preference store, as the game code calls it.
class PlayerPrefs {
public:
    static PrefsStore& Store();
    static void Use(std::unique_ptr<PrefsStore> store);
    static void UseMemory();  // a fresh in-memory store
    static void OpenFile(const std::filesystem::path& file);

    static int GetInt(const std::string& key, int defaultValue = 0) { return Store().GetInt(key, defaultValue); }
    static float GetFloat(const std::string& key, float defaultValue = 0.0f) { return Store().GetFloat(key, defaultValue); }
    static std::string GetString(const std::string& key, const std::string& defaultValue = "") {
        return Store().GetString(key, defaultValue);
    }
    static void SetInt(const std::string& key, int value) { Store().SetInt(key, value); }
    static void SetFloat(const std::string& key, float value) { Store().SetFloat(key, value); }
    static void SetString(const std::string& key, const std::string& value) { Store().SetString(key, value); }
    static bool HasKey(const std::string& key) { return Store().HasKey(key); }
    static void DeleteKey(const std::string& key) { Store().DeleteKey(key); }
    static void DeleteAll() { Store().DeleteAll(); }
    static bool Save() { return Store().Save(); }
};

}  // namespace vestrel
