#include "engine/core/FrameHooks.h"

#include <map>

namespace vestrel {
namespace {
struct Hooks {
    std::map<int, FrameHooks::Hook> render;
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

void FrameHooks::Remove(int id) { State().render.erase(id); }

void FrameHooks::RunRender() {
    auto hooks = State().render;  // a hook may remove itself
    for (auto& [id, hook] : hooks) hook();
}

}  // namespace vestrel
