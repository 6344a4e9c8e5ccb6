/*
 * Keeps one process-wide list of start-up functions that Add fills and RunOnce works through; the
 * ran flag closes the list to both until Reset empties it and clears the flag.
 */
#include "engine/app/StartupHooks.h"

#include <exception>

#include "engine/core/Log.h"

namespace vestrel {
namespace {

struct HookList {
    std::vector<StartupHooks::Hook> hooks;
    bool ran = false;
};

HookList& State() {
    static HookList list;
    return list;
}

}  // namespace

void StartupHooks::Add(std::vector<Hook> hooks) {
    HookList& list = State();
    for (Hook& hook : hooks) {
        if (list.ran) {
            Log::Warning("Start-up hook " + hook.name + " added after start-up; not run");
        } else if (hook.run) {
            // A hook with a null function is dropped silently, so RunOnce can call run without
            // checking it.
            list.hooks.push_back(std::move(hook));
        }
    }
}

int StartupHooks::RunOnce() {
    HookList& list = State();
    if (list.ran) return 0;
    // Set before the loop, so a hook that calls Add is refused instead of growing the vector being
    // iterated, and a nested RunOnce returns 0.
    list.ran = true;
    int ok = 0;
    for (const Hook& hook : list.hooks) {
        try {
            hook.run();
            ++ok;
        } catch (const std::exception& e) {
            Log::Error("Start-up hook " + hook.name + " failed: " + e.what());
        } catch (...) {
            Log::Error("Start-up hook " + hook.name + " failed");
        }
    }
    return ok;
}

bool StartupHooks::HasRun() { return State().ran; }

void StartupHooks::Reset() {
    State().hooks.clear();
    State().ran = false;
}

}  // namespace vestrel
