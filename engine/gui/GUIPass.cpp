#include "engine/gui/GUIPass.h"

#include "engine/core/Log.h"
#include "engine/gui/GUI.h"
#include "engine/gui/GUIUtility.h"
#include "engine/gui/GuiDraw.h"

namespace vestrel {

namespace {
int width = 0, height = 0;
Event* running = nullptr;
// Layout and repaint events carry the last pointer position, for hover.
Vector2 lastPointer{-1e7f, -1e7f};

Rect ScreenClip() {
    if (width > 0 && height > 0) return Rect(0, 0, float(width), float(height));
    return Rect(-1e7f, -1e7f, 2e7f, 2e7f);
}
}  // namespace

void GUIPass::SetScreenSize(int w, int h) {
    width = w > 0 ? w : 0;
    height = h > 0 ? h : 0;
}
int GUIPass::screenWidth() { return width; }
int GUIPass::screenHeight() { return height; }

DrawList& GUIPass::drawList() {
    static DrawList list;
    return list;
}

void GUIPass::BeginEvent(Event& event) {
    running = &event;
    if (event.isMouse()) lastPointer = event.screenPosition;
    else if (event.type == EventType::Layout || event.type == EventType::Repaint) event.screenPosition = lastPointer;
    Event::SetCurrent(&event);
    GUIUtility::ResetControlIDs();
    GuiDraw::ResetClips(ScreenClip());
    if (event.type == EventType::Repaint) {
        GuiDraw::atlas().BeginFrame();
        drawList().Clear();
        GuiDraw::SetTarget(&drawList());
    } else {
        GuiDraw::SetTarget(nullptr);
    }
    GUI::ResetState();
}

void GUIPass::BeginBehaviour() {
    GUIUtility::ResetControlIDs();
    GuiDraw::ResetClips(ScreenClip());
    GUI::ResetState();
}

void GUIPass::EndEvent() {
    if (GuiDraw::groupDepth() > 0) {
        Log::Warning("GUI: a group or scroll view was left open; closed at the end of the pass");
        GuiDraw::ResetClips(ScreenClip());
    }
    // A release no control claimed (its control is gone) still ends the press,
    // so a vanished button cannot keep the pointer.
    if (running && running->rawType == EventType::MouseUp) GUIUtility::hotControl = 0;
    if (running && running->type == EventType::Repaint) {
        drawList().SortByDepth();
        if (GUIUtility::keyboardControl == 0 && GUIUtility::textInputActive()) GUIUtility::RequestTextInput(false, {});
    }
    GuiDraw::SetTarget(nullptr);
    Event::SetCurrent(nullptr);
    running = nullptr;
}

void GUIPass::RunFrame(std::vector<Event>& input, const std::function<void()>& onGUI) {
    auto run = [&](Event& e) {
        BeginEvent(e);
        onGUI();
        EndEvent();
    };
    Event layout = Event::Of(EventType::Layout);
    run(layout);
    for (Event& e : input) {
        if (e.type == EventType::Layout || e.type == EventType::Repaint) continue;
        run(e);
    }
    Event repaint = Event::Of(EventType::Repaint);
    run(repaint);
}

}  // namespace vestrel
