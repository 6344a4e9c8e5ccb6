// An input script (--input) as a user or a test may write it: parsing never
// crashes, keeps its steps in frame order within the line limit, and feeding
// every frame of what it accepts goes through the input without fault.
#include <string_view>

#include "engine/app/DesktopInput.h"
#include "engine/app/InputScript.h"
#include "engine/core/Input.h"
#include "fuzz/FuzzSupport.h"

using namespace vestrel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Quiet();
    std::string error;
    auto script = InputScript::Parse(std::string_view(reinterpret_cast<const char*>(data), size), error);
    if (!script) {
        fuzz::Check(!error.empty(), "a refused script gave no reason");
        return 0;
    }
    const auto& steps = script->steps();
    for (std::size_t i = 0; i < steps.size(); ++i) {
        fuzz::Check(steps[i].frame >= 1, "a step before frame 1");
        fuzz::Check(i == 0 || steps[i - 1].frame <= steps[i].frame, "steps out of frame order");
        fuzz::Check(steps[i].line >= 1 && steps[i].line <= InputScript::MaxLines, "a step past the line limit");
    }
    // Every step, frame by frame, the way the game feeds it (each distinct frame once).
    for (std::size_t i = 0; i < steps.size(); ++i) {
        if (i > 0 && steps[i].frame == steps[i - 1].frame) continue;
        Input::BeginFrame();
        DesktopInput::BeginFrame();
        script->Feed(steps[i].frame);
    }
    Input::BeginFrame();
    return 0;
}
