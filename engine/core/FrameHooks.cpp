#include "engine/core/FrameHooks.h"

#include <map>

namespace vestrel {
namespace {
struct Hooks {
    std::map<int, FrameHooks::Hook> render;
    std::map<int, FrameHooks::Hook> endOfFrame;
    int nextId = 1;
};
Hooks& State() {
    static Hooks hooks;
    return hooks;
}
}  // namespace

int FrameHooks::AddRender(Hook hook) {
    int id = State().nextId++;
    State().render[id] = std::move(hook);
    return id;
}

int FrameHooks::AddEndOfFrame(Hook hook) {
    int id = State().nextId++;
    State().endOfFrame[id] = std::move(hook);
    return id;
}

void FrameHooks::Remove(int id) {
    State().render.erase(id);
    State().endOfFrame.erase(id);
}

namespace {
void RunAll(const std::map<int, FrameHooks::Hook>& hooks) {
    auto copy = hooks;  // a hook may remove itself
    for (auto& [id, hook] : copy) hook();
}
}  // namespace

void FrameHooks::RunRender() { RunAll(State().render); }
void FrameHooks::RunEndOfFrame() { RunAll(State().endOfFrame); }

}  // namespace vestrel
