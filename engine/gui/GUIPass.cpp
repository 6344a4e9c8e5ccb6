#include "engine/gui/GUIPass.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <memory>

#include "engine/core/FrameHooks.h"
#include "engine/core/GuiPass.h"
#include "engine/core/Log.h"
#include "engine/core/Screen.h"
#include "engine/gui/GUI.h"
#include "engine/gui/GUIUtility.h"
#include "engine/gui/GuiDraw.h"
#include "engine/gui/GuiRenderer.h"

namespace vestrel {

namespace {
int width = 0, height = 0;
bool followScreen = false;
// Repaints built without a position (tests) hover where the pointer was last.
Vector2 lastPointer{-1e7f, -1e7f};

Rect ScreenClip() {
    int w = width, h = height;
    if (followScreen) {
        w = Screen::width();
        h = Screen::height();
    }
    if (w > 0 && h > 0) return Rect(0, 0, float(w), float(h));
    return Rect(-1e7f, -1e7f, 2e7f, 2e7f);
}

bool IsPointer(EventType t) {
    return t == EventType::MouseDown || t == EventType::MouseUp || t == EventType::MouseMove ||
           t == EventType::MouseDrag || t == EventType::ScrollWheel;
}
}  // namespace

void GUIPass::Install() {
    static bool installed = false;
    followScreen = true;
    GuiPass::SetHooks([](Event& e) { BeginEvent(e); }, [](Event& e) { EndEvent(e); });
    if (installed) return;
    installed = true;
    GUIUtility::WatchComposition();
    FrameHooks::AddRender([] { DrawToCurrentContext(); });
}

void GUIPass::DrawToCurrentContext() {
    // Batch runs have no GL context: the list is recorded and left undrawn.
    // The renderer is never destroyed: its GL objects go with their context,
    // and at exit that context is already gone, so deleting them would call
    // GL with nothing current.
    static GuiRenderer* renderer = nullptr;
    static SDL_GLContext rendererContext = nullptr;
    static bool failed = false;
    SDL_GLContext context = SDL_GL_GetCurrentContext();
    if (!context || failed) return;
    if (renderer && rendererContext != context) renderer = nullptr;  // a new context cannot use the old one's objects
    if (!renderer) {
        auto* fresh = new GuiRenderer();
        if (!fresh->Init()) {
            Log::Error("GUI: no GLES 3 program; the GUI is not drawn");
            failed = true;
            delete fresh;  // it made no GL objects
            return;
        }
        renderer = fresh;
        rendererContext = context;
    }
    // The GUI goes on the screen, whatever target the last camera drew into.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    int w = Screen::width(), h = Screen::height();
    renderer->Render(drawList(), GuiDraw::atlas(), w, h);
}

void GUIPass::SetScreenSize(int w, int h) {
    followScreen = false;
    width = w > 0 ? w : 0;
    height = h > 0 ? h : 0;
}

DrawList& GUIPass::drawList() {
    static DrawList list;
    return list;
}

void GUIPass::BeginEvent(Event& event) {
    event.rawType = event.type;
    if (event.type == EventType::Layout) GUIUtility::TakeComposition();
    if (IsPointer(event.type)) lastPointer = event.mousePosition;
    GUIUtility::ResetControlIDs();
    GuiDraw::ResetClips(ScreenClip());
    if (event.type == EventType::Repaint) {
        GuiDraw::atlas().BeginFrame();
        drawList().Clear();
        GuiDraw::SetTarget(&drawList());
        GUI::BeginRepaint();
    } else {
        GuiDraw::SetTarget(nullptr);
    }
    GuiDraw::SetEvent(&event);
    GUI::ResetState();
}

void GUIPass::EndEvent(Event& event) {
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

void GUIPass::RunEvent(Event& event, const std::function<void()>& onGUI) {
    Event* outer = Event::current;
    Event::current = &event;
    BeginEvent(event);
    onGUI();
    EndEvent(event);
    Event::current = outer;
}

void GUIPass::RunFrame(std::vector<Event>& input, const std::function<void()>& onGUI) {
    Event repaint;
    repaint.type = EventType::Repaint;
    repaint.mousePosition = lastPointer;
    for (Event& e : input) {
        if (IsPointer(e.type)) repaint.mousePosition = e.mousePosition;
    }
    auto withLayout = [&](Event& e) {
        Event layout = e;
        layout.type = EventType::Layout;
        RunEvent(layout, onGUI);
        RunEvent(e, onGUI);
    };
    for (Event& e : input) withLayout(e);
    withLayout(repaint);
}

}  // namespace vestrel
