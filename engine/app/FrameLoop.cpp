#include "engine/app/FrameLoop.h"

#include "engine/app/DesktopInput.h"

#include "engine/core/Application.h"
#include "engine/core/FrameHooks.h"
#include "engine/core/GuiPass.h"
#include "engine/core/Input.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"

namespace vestrel {
namespace {
bool& Paused() {
    static bool paused = false;
    return paused;
}
}  // namespace

void FrameLoop::RunFrame(double unscaledSeconds, const std::function<void()>& render) {
    Time::BeginFrame(unscaledSeconds);
    Scene::RunUpdate();
    Scene::RunLateUpdate();
    GuiPass::Run();
    if (render) render();
    FrameHooks::RunEndOfFrame();
    Scene::EndFrame();
}

void FrameLoop::SetFocus(bool focused) {
    if (Application::isFocused() == focused) return;
    Application::SetFocused(focused);
    if (!focused) {
        Input::ReleaseAll();
        DesktopInput::Cancel();
    }
    Scene::SendApplicationFocus(focused);
}

void FrameLoop::SetPaused(bool paused) {
    if (Paused() == paused) return;
    Paused() = paused;
    Scene::SendApplicationPause(paused);
}

bool FrameLoop::paused() { return Paused(); }

void FrameLoop::Reset() {
    Paused() = false;
    Application::SetFocused(true);
}

}  // namespace vestrel
