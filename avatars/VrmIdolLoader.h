#pragma once
#include <cstdint>
#include <exception>
#include <filesystem>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace vestrel {

class GameObject;
class Shader;
class VrmInstance;

// A VRM file that cannot become an avatar.
class InvalidDataError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Turns a VRM avatar file into a stage-ready idol: the engine's VRM loader
// builds it, then its materials move onto the stage, casting and stocking
// looks. No screen calls it; it is there for avatars in that format.
class VrmIdolLoader {
public:
    // A load in progress. The engine's loader reads in one go on the main
    // thread, so a task has completed by the time it is handed back; it is a
    // task so that callers treat it like any other loader.
    class Task {
    public:
        bool IsCompleted() const { return completed_; }
        bool IsFaulted() const { return error_ != nullptr; }
        bool IsCanceled() const { return canceled_; }
        VrmInstance* Result() const { return result_; }
        std::exception_ptr Error() const { return error_; }
        std::string ErrorText() const;

    private:
        friend class VrmIdolLoader;
        bool completed_ = false, canceled_ = false;
        VrmInstance* result_ = nullptr;
        std::exception_ptr error_;
    };
    using CancelFlag = std::shared_ptr<const bool>;

    static std::shared_ptr<Task> LoadFromBytesAsync(std::span<const std::uint8_t> bytes, const std::string& profileId,
                                                    bool enableStockings, const CancelFlag& ct = nullptr);
    static std::shared_ptr<Task> LoadFromPathAsync(const std::filesystem::path& path, const std::string& profileId,
                                                   bool enableStockings, const CancelFlag& ct = nullptr);
    // Restyles the materials under a loaded avatar; nothing without a root or the stage shader.
    static void UpgradeMaterialsToVestrelStage(GameObject* root, const std::string& profileId, bool enableStockings);
    // The same onto a given stage shader (null: nothing changes), whatever the build holds.
    static void UpgradeMaterialsOnto(GameObject* root, const std::string& profileId, bool enableStockings, Shader* stage);
    // A relaxed idle with a light smile, applied once.
    static void ApplyIdolIdlePose(VrmInstance* vrm);
};

}  // namespace vestrel
