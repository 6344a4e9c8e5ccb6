#pragma once
#include <string>
#include <vector>

namespace vestrel {

// Static methods that run once when the program starts, before the first
// scene. The program names them in one explicit list at start-up: statics
// that register themselves are dropped by the linker when nothing else in
// their object file is used, so that list is the only way in.
class StartupHooks {
public:
    struct Hook {
        std::string name;
        void (*run)();
    };

    // Adds hooks to the end of the list; a hook added after the list ran is
    // refused with a warning, since "before the first scene" has passed.
    static void Add(std::vector<Hook> hooks);
    // Runs the list once, in order; later calls do nothing. A hook that throws
    // is logged and the rest still run. Returns how many ran without error.
    static int RunOnce();
    static bool HasRun();
    static void Reset();
};

}  // namespace vestrel
