/*
 * Plays the queued input events and a final repaint through Scene::RunGUI, each one after a layout
 * copy of itself. RunEvent publishes the event as Event::current and wraps the scene's pass in the
 * two hooks.
 */
#include "engine/core/GuiPass.h"

#include "engine/core/GuiEventQueue.h"
#include "engine/core/Input.h"
#include "engine/core/Screen.h"
#include "engine/core/Scene.h"

namespace vestrel {
namespace {
struct Hooks {
    GuiPass::Hook before, after;
};
Hooks& State() {
    static Hooks h;
    return h;
}
}  // namespace

void GuiPass::SetHooks(Hook beforeEvent, Hook afterEvent) {
    State().before = std::move(beforeEvent);
    State().after = std::move(afterEvent);
}

void GuiPass::RunEvent(Event& e) {
    // Restored at the end, so a nested RunEvent gives the outer event back.
    Event* outer = Event::current;
    Event::current = &e;
    if (State().before) State().before(e);
    Scene::RunGUI();
    if (State().after) State().after(e);
    Event::current = outer;
}

void GuiPass::Run() {
    // Kept between frames, as the queue keeps its own room.
    static std::vector<Event> events;
    // Copied out before the clear, so events pushed while the pass runs wait for the next one.
    events.assign(GuiEventQueue::events().begin(), GuiEventQueue::events().end());
    GuiEventQueue::Clear();
    Event repaint;
    repaint.type = EventType::Repaint;
    Vector2 mouse = Input::mousePosition();
    // Input's origin is bottom-left, the events' is top-left.
    repaint.mousePosition = {mouse.x, static_cast<float>(Screen::height()) - mouse.y};
    // Nothing stays hovered under a pointer that has left the window.
    if (!Input::pointerInWindow()) repaint.mousePosition = {-1e7f, -1e7f};
    repaint.modifiers = Input::modifiers();
    events.push_back(repaint);
    for (Event& e : events) {
        Event layout = e;
        layout.type = EventType::Layout;
        RunEvent(layout);
        RunEvent(e);
    }
}

}  // namespace vestrel
