#include "engine/core/FrameHooks.h"

#include <map>

namespace vestrel {
namespace {
constexpr int PhaseCount = 3;

struct Hooks {
    std::map<int, FrameHooks::Hook> phases[PhaseCount];
    int nextId = 1;
};
Hooks& State() {
    static Hooks hooks;
    return hooks;
}
}  // namespace

int FrameHooks::Add(FramePhase phase, Hook hook) {
    int id = State().nextId++;
    State().phases[static_cast<int>(phase)][id] = std::move(hook);
    return id;
}

void FrameHooks::Remove(int id) {
    for (auto& hooks : State().phases) hooks.erase(id);
}

void FrameHooks::Run(FramePhase phase) {
    auto copy = State().phases[static_cast<int>(phase)];  // a hook may remove itself
    for (auto& [id, hook] : copy) hook();
}

void FrameHooks::RunRender() {
    Run(FramePhase::Scene);
    Run(FramePhase::Overlay);
}

}  // namespace vestrel
