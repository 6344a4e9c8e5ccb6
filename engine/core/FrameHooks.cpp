#include "engine/core/FrameHooks.h"

#include <map>
#include <vector>

namespace vestrel {
namespace {
constexpr int PhaseCount = 3;

struct Hooks {
    std::map<int, FrameHooks::Hook> phases[PhaseCount];
    int nextId = 1;
    // While hooks run, removals wait until the outermost run ends, so a hook
    // that removes itself (or one after it) is not destroyed mid-call; the
    // ids to run are taken when a run starts, in lists kept between frames.
    int running = 0;
    std::vector<int> removed;
    std::vector<std::vector<int>> idLists;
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
    if (State().running > 0) {
        State().removed.push_back(id);
        return;
    }
    for (auto& hooks : State().phases) hooks.erase(id);
}

void FrameHooks::Run(FramePhase phase) {
    Hooks& s = State();
    auto& hooks = s.phases[static_cast<int>(phase)];
    if (s.idLists.size() <= std::size_t(s.running)) s.idLists.resize(std::size_t(s.running) + 1);
    // Hooks added while this runs wait for the next run, as removed ones still run in this one.
    std::vector<int>& ids = s.idLists[std::size_t(s.running)];
    ids.clear();
    for (auto& entry : hooks) ids.push_back(entry.first);
    ++s.running;
    for (std::size_t i = 0; i < ids.size(); ++i) {
        auto found = hooks.find(ids[i]);
        if (found != hooks.end()) found->second();
    }
    if (--s.running > 0) return;
    for (int id : s.removed)
        for (auto& phaseHooks : s.phases) phaseHooks.erase(id);
    s.removed.clear();
}

void FrameHooks::RunRender() {
    Run(FramePhase::Scene);
    Run(FramePhase::Overlay);
}

}  // namespace vestrel
