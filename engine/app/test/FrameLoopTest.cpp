/*
 * Runs real frames over small recording behaviours and compares the order of their callbacks.
 * Probe and a render hook append to the shared calls list, the fixture resets the engine's static
 * state around each test, and Frame plays one turn of the loop.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/app/FrameLoop.h"
#include "engine/core/Application.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Event.h"
#include "engine/core/FrameHooks.h"
#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/core/Scene.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"

using namespace vestrel;

namespace {
// SetUp empties this list, so anything logged while TearDown clears the scene does not reach the
// next test.
std::vector<std::string> calls;

struct Probe : Behaviour {
    void Start() override { calls.push_back(name() + ".Start"); }
    void Update() override {
        calls.push_back(name() + ".Update");
        if (destroyInUpdate) GameObject::Destroy(gameObject());
    }
    void LateUpdate() override { calls.push_back(name() + ".LateUpdate"); }
    // Layout events are left out, so the expected lists name just the input and repaint events.
    void OnGUI() override {
        if (Event::current->type != EventType::Layout)
            calls.push_back(name() + ".OnGUI:" + std::to_string(static_cast<int>(Event::current->type)));
    }
    void OnDestroy() override { calls.push_back(name() + ".OnDestroy"); }
    void OnApplicationFocus(bool f) override { calls.push_back(name() + (f ? ".Focus(1)" : ".Focus(0)")); }
    void OnApplicationPause(bool p) override { calls.push_back(name() + (p ? ".Pause(1)" : ".Pause(0)")); }
    bool destroyInUpdate = false;
};

class FrameLoopTest : public ::testing::Test {
protected:
    void SetUp() override {
        calls.clear();
        Time::Reset();
        Input::Reset();
        FrameLoop::Reset();
        hook = FrameHooks::AddRender([] { calls.push_back("render"); });
    }
    void TearDown() override {
        FrameHooks::Remove(hook);
        Scene::Clear();
        FrameLoop::Reset();
    }
    // Input fed before this call is seen by the frame it runs; Input::BeginFrame then moves input
    // on to the next one.
    static void Frame(double dt = 0.016) {
        FrameLoop::RunFrame(dt, FrameHooks::RunRender);
        Input::BeginFrame();
    }
    int hook = 0;
};

// The log holds event types as numbers, so the expected strings are built from the enum and
// survive a renumbering.
const std::string MouseDown = std::to_string(static_cast<int>(EventType::MouseDown));
const std::string Repaint = std::to_string(static_cast<int>(EventType::Repaint));
}  // namespace

// Both Starts come before the first Update. Object b destroys itself in Update, which ends its
// passes at once, yet its OnDestroy waits until after the render.
TEST_F(FrameLoopTest, PassesRunInOrderWithGuiEventsThenRenderThenDestroys) {
    GameObject::Create("a")->AddComponent<Probe>();
    GameObject::Create("b")->AddComponent<Probe>()->destroyInUpdate = true;
    Input::FeedMouseButton(0, true, {10, 10});
    Frame(0.02);
    EXPECT_EQ(calls, (std::vector<std::string>{
                         "a.Start", "b.Start", "a.Update", "b.Update", "a.LateUpdate",  // b is going: no more passes
                         "a.OnGUI:" + MouseDown, "a.OnGUI:" + Repaint, "render", "b.OnDestroy"}));
    EXPECT_EQ(Time::frameCount(), 1);
    EXPECT_FLOAT_EQ(Time::unscaledDeltaTime(), 0.02f);
    EXPECT_EQ(GameObject::Find("b"), nullptr);

    // The second frame shows what does not repeat: Start, the mouse press and everything of b.
    calls.clear();
    Frame();
    EXPECT_EQ(calls, (std::vector<std::string>{"a.Update", "a.LateUpdate", "a.OnGUI:" + Repaint, "render"}));
}

// Repeating a state is silent, so seven calls, four of them real changes, leave four entries. They
// are logged without a frame being run, so the change reaches behaviours inside the call itself.
TEST_F(FrameLoopTest, FocusAndPauseReachBehavioursOnceEachChange) {
    GameObject::Create("a")->AddComponent<Probe>();
    Input::FeedKey(KeyCode::Space, true);
    Frame();
    // Drops what the first frame logged, leaving just the focus and pause entries to compare.
    calls.clear();
    FrameLoop::SetFocus(false);
    FrameLoop::SetFocus(false);
    EXPECT_FALSE(Application::isFocused());
    EXPECT_FALSE(Input::GetKey(KeyCode::Space));  // released on focus loss
    FrameLoop::SetPaused(true);
    FrameLoop::SetPaused(true);
    FrameLoop::SetPaused(false);
    FrameLoop::SetFocus(true);
    EXPECT_EQ(calls, (std::vector<std::string>{"a.Focus(0)", "a.Pause(1)", "a.Pause(0)", "a.Focus(1)"}));
}
