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

// A stop asked for by a signal is seen between the passes: the rest of the
// frame is skipped, as nobody will see it.
void FrameLoop::RunFrame(double unscaledSeconds, const std::function<void()>& render) {
    Time::BeginFrame(unscaledSeconds);
    Scene::RunUpdate();
    if (Application::QuitSignal() == 0) Scene::RunLateUpdate();
    if (Application::QuitSignal() == 0) GuiPass::Run();
    if (render && Application::QuitSignal() == 0) render();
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
