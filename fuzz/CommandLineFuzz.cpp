// The executable's options as a shell may pass them: the input is split at
// NUL bytes into arguments. Parsing never crashes, and whatever it accepts
// keeps the sizes, insets and frame numbers inside what the game can run.
#include <string>
#include <vector>

#include "engine/app/CommandLine.h"
#include "fuzz/FuzzSupport.h"

using namespace vestrel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> args(1);
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 0) args.emplace_back();
        else args.back() += static_cast<char>(data[i]);
    }
    std::string error;
    auto cl = CommandLine::Parse(args, error);
    if (!cl) {
        fuzz::Check(!error.empty(), "a refused command line gave no reason");
        return 0;
    }
    fuzz::Check(cl->width >= 1 && cl->height >= 1 && cl->width <= 8192 && cl->height <= 8192, "a size past the limit");
    fuzz::Check(static_cast<long long>(cl->width) * cl->height <= 7680LL * 4320, "more pixels than the limit");
    fuzz::Check(cl->safeLeft >= 0 && cl->safeTop >= 0 && cl->safeRight >= 0 && cl->safeBottom >= 0, "a negative inset");
    fuzz::Check(cl->safeLeft + cl->safeRight < cl->width && cl->safeTop + cl->safeBottom < cl->height,
                "insets that leave no room");
    fuzz::Check(cl->frames >= -1, "a negative frame count");
    fuzz::Check(cl->frameTime >= 0 && cl->frameTime <= 10, "a frame time out of range");
    for (const CommandLine::Shot& shot : cl->screenshotsAt) fuzz::Check(shot.frame >= 1, "a screenshot before frame 1");
    return 0;
}
