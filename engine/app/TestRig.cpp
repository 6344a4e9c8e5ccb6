/*
 * Boots an App in batch mode for a test, advances it by whole frames, optionally under an input
 * script, and resets the engine's core at the end. A failed start or an unparsable script becomes
 * an exception.
 */
#include "engine/app/TestRig.h"

#include <cstdlib>
#include <stdexcept>

#include <unistd.h>

namespace vestrel {

TestRig::TestRig(const TestRigOptions& options) {
    // The process id keeps test processes that run at the same time out of each other's data
    // folder.
    data_ = std::filesystem::temp_directory_path() / ("vestrel-rig-" + std::to_string(::getpid()));
    CommandLine cl;
    cl.batch = true;
    cl.width = options.width;
    cl.height = options.height;
    cl.frameTime = options.frameTime;
    cl.data = data_;
    cl.assets = options.assets;
    if (cl.assets.empty())
        if (const char* env = std::getenv("VESTREL_ASSETS")) cl.assets = env;
    std::string error;
    // Batch mode with an in-memory store opens nothing that can fail.
    if (!app_.Start(cl, error, BootOptions{true, true}) || !app_.StartGame(nullptr, error))
        throw std::runtime_error("the test rig could not start: " + error);
}

TestRig::~TestRig() {
    // This runs while app_ still exists, since members are destroyed after the destructor's body.
    App::ResetCore();
    std::error_code ec;
    // Passing ec reports a failed delete there instead of throwing out of the destructor.
    std::filesystem::remove_all(data_, ec);
}

void TestRig::Step(int frames) {
    for (int i = 0; i < frames; ++i) app_.Step();
}

void TestRig::Play(std::string_view script) {
    std::string error;
    std::optional<InputScript> parsed = InputScript::Parse(script, error);
    if (!parsed) throw std::invalid_argument("input script " + error);
    app_.Play(std::move(*parsed));
}

}  // namespace vestrel
