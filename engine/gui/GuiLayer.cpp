/*
 * Wraps each GUI event in a begin and an end step that reset the shared GUI state, and records a
 * repaint into a draw list. Install gives both steps to the engine's pass and adds the drawing to
 * the frame, while RunFrame and RunEvent make the same calls directly. The state sits in the
 * current GuiContext, reached through C(), so switching context switches list, pointer and screen
 * size. The list is sorted only in EndEvent of a repaint, so it is ready to draw after that.
 */
#include "engine/gui/GuiLayer.h"

#include <memory>

#include "engine/core/FrameHooks.h"
#include "engine/core/GuiPass.h"
#include "engine/core/Log.h"
#include "engine/core/Screen.h"
#include "engine/gui/GuiAudit.h"
#include "engine/gui/GUI.h"
#include "engine/gui/GUIUtility.h"
#include "engine/gui/GuiDraw.h"
#include "engine/render/Graphics.h"
#include "engine/render/RenderBackend.h"

namespace vestrel {

namespace {
GuiContext& C() { return GuiContext::Current(); }

Rect ScreenClip() {
    int w = C().screenWidth, h = C().screenHeight;
    if (C().followScreen) {
        w = Screen::width();
        h = Screen::height();
    }
    // Without a known size the clip spans -1e7 to 1e7 on both axes, so it cuts off nothing on a
    // normal screen.
    if (w > 0 && h > 0) return Rect(0, 0, float(w), float(h));
    return Rect(-1e7f, -1e7f, 2e7f, 2e7f);
}

bool IsPointer(EventType t) {
    return t == EventType::MouseDown || t == EventType::MouseUp || t == EventType::MouseMove ||
           t == EventType::MouseDrag || t == EventType::ScrollWheel;
}
}  // namespace

void GuiLayer::Install() {
    static bool installed = false;
    C().followScreen = true;
    GuiPass::SetHooks([](Event& e) { BeginEvent(e); }, [](Event& e) { EndEvent(e); });
    if (installed) return;
    installed = true;
    // Over the scene, whatever order the steps were installed in.
    FrameHooks::Add(FramePhase::Overlay, [] { Draw(); });
}

void GuiLayer::Draw() {
    if (RenderBackend* backend = Graphics::backend()) backend->DrawGui(drawList());
}

void GuiLayer::SetScreenSize(int w, int h) {
    // Stops following Screen until Install runs again; a negative size becomes 0, which ScreenClip
    // takes as unknown.
    C().followScreen = false;
    C().screenWidth = w > 0 ? w : 0;
    C().screenHeight = h > 0 ? h : 0;
}

GuiDrawList& GuiLayer::drawList() { return C().drawList; }

void GuiLayer::BeginEvent(Event& event) {
    // EndEvent decides by this copy, so it still sees a release or a repaint if GUI code changes
    // the type in between.
    event.rawType = event.type;
    if (event.type == EventType::Layout) GUIUtility::TakeComposition();
    if (IsPointer(event.type)) C().lastPointer = event.mousePosition;
    GUIUtility::ResetControlIDs();
    GuiDraw::ResetClips(ScreenClip());
    if (event.type == EventType::Repaint) {
        GuiDraw::atlas().BeginFrame();
        GuiDraw::BeginTextFrame();
        drawList().Clear();
        if (GuiAudit::enabled()) GuiAudit::BeginRepaint();
        drawList().SetAtlas(&GuiDraw::atlas().pages(), GuiDraw::atlas().generation());
        GuiDraw::SetTarget(&drawList());
        GUI::BeginRepaint();
    } else {
        // Other events have nowhere to record, so the last repaint's list stays whole for Draw.
        GuiDraw::SetTarget(nullptr);
    }
    GuiDraw::SetEvent(&event);
    GUI::ResetState();
}

void GuiLayer::EndEvent(Event& event) {
    if (GuiDraw::groupDepth() > 0) {
        Log::Warning("GUI: a group or scroll view was left open; closed at the end of the pass");
        GuiDraw::ResetClips(ScreenClip());
    }
    // A release no control claimed (its control is gone) still ends the press,
    // so a vanished button cannot keep the pointer.
    if (event.rawType == EventType::MouseUp) GUIUtility::hotControl = 0;
    GUIUtility::EndPass();
    if (event.rawType == EventType::Repaint) {
        drawList().SortByDepth();
        GUI::EndRepaint();
        if (GUIUtility::keyboardControl == 0 && GUIUtility::textInputActive()) GUIUtility::RequestTextInput(false, {});
    }
    GuiDraw::SetTarget(nullptr);
    GuiDraw::RestoreEvent();
}

void GuiLayer::RunEvent(Event& event, const std::function<void()>& onGUI) {
    Event* outer = Event::current;
    Event::current = &event;
    BeginEvent(event);
    onGUI();
    EndEvent(event);
    Event::current = outer;
}

void GuiLayer::RunFrame(std::vector<Event>& input, const std::function<void()>& onGUI) {
    Event repaint;
    repaint.type = EventType::Repaint;
    // The newest pointer event in the input wins over the position remembered from earlier passes.
    repaint.mousePosition = C().lastPointer;
    for (Event& e : input) {
        if (IsPointer(e.type)) repaint.mousePosition = e.mousePosition;
    }
    auto withLayout = [&](Event& e) {
        // The layout pass works on a copy, so changes it makes to the event do not reach the real
        // one. Two input events give six RunEvent calls.
        Event layout = e;
        layout.type = EventType::Layout;
        RunEvent(layout, onGUI);
        RunEvent(e, onGUI);
    };
    for (Event& e : input) withLayout(e);
    withLayout(repaint);
}

}  // namespace vestrel
