/*
 * Holds pending GUI events in one static vector, folding runs of pointer motion together as they
 * arrive.
 */
#include "engine/core/GuiEventQueue.h"

namespace vestrel {
namespace {
std::vector<Event>& Queue() {
    static std::vector<Event> q;
    return q;
}
}  // namespace

void GuiEventQueue::Push(const Event& e) {
    auto& q = Queue();
    bool motion = e.type == EventType::MouseMove || e.type == EventType::MouseDrag;
    // Only the newest entry can absorb motion, so a click between two moves keeps its place.
    // Deltas (2,0) and (3,1) merge into (5,1).
    if (motion && !q.empty() && q.back().type == e.type && q.back().button == e.button &&
        q.back().pointerType == e.pointerType) {
        q.back().mousePosition = e.mousePosition;
        q.back().delta += e.delta;
        q.back().modifiers = e.modifiers;
        return;
    }
    q.push_back(e);
}

const std::vector<Event>& GuiEventQueue::events() { return Queue(); }

std::vector<Event> GuiEventQueue::Take() {
    std::vector<Event> out;
    out.swap(Queue());
    return out;
}

void GuiEventQueue::Clear() { Queue().clear(); }

}  // namespace vestrel
