/*
 * Runs the engine through TestRig with small text scripts as input and checks what game code saw
 * in each frame. Watch puts a Watcher into the scene, plays the script and steps the rig; the
 * Watcher appends one FrameSeen per Update and completes it during OnGUI. Record i therefore
 * belongs to script frame i + 1. The rig has to be built first, because a rig starts from an empty
 * scene. Engine state is static, so the first test also checks that a rig leaves nothing behind.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/app/DesktopInput.h"
#include "engine/app/FrameLoop.h"
#include "engine/app/TestRig.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Application.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Event.h"
#include "engine/core/FrameHooks.h"
#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/core/LayerMask.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/gui/GUIUtility.h"
#include "engine/physics/Physics.h"
#include "engine/render/Graphics.h"
#include "engine/render/RenderSettings.h"

using namespace vestrel;

namespace {
// What a test wants to know of each frame, seen from inside the frame loop.
struct FrameSeen {
    // Each field keeps its default when the frame has nothing to report, so a zero span means
    // fewer than two touches.
    float deltaTime = 0;
    int touches = 0;
    std::vector<TouchPhase> phases;
    float span = 0;  // between the first two touches
    bool mouseDown = false, mouseUp = false, space = false;
    Vector2 scroll;
    // Input events only, in order of arrival; Layout and Repaint are filtered out by Watcher.
    std::vector<EventType> gui;
    Vector2 repaintAt;
    float random = 0;
};

// Update opens a new record and OnGUI writes to the newest one, which relies on the GUI pass of a
// frame coming after its Update. The checks for an empty list cover a GUI event that arrives
// before the first Update.
struct Watcher : Behaviour {
    explicit Watcher(std::vector<FrameSeen>& s) : seen(s) {}
    void Update() override {
        FrameSeen f;
        f.deltaTime = Time::deltaTime();
        f.touches = Input::touchCount();
        for (int i = 0; i < f.touches; ++i) f.phases.push_back(Input::GetTouch(i).phase);
        // Asking for touch 1 needs at least two touches, hence the guard. The value is a distance,
        // so the order of the fingers does not matter.
        if (f.touches >= 2) f.span = (Input::GetTouch(1).position - Input::GetTouch(0).position).magnitude();
        f.mouseDown = Input::GetMouseButtonDown(0);
        f.mouseUp = Input::GetMouseButtonUp(0);
        f.space = Input::GetKeyDown(KeyCode::Space);
        f.scroll = Input::mouseScrollDelta();
        // One draw per frame from the shared generator puts its state into the record, which lets
        // the repeat test notice a different seed or position.
        f.random = Random::Shared().Value();
        seen.push_back(f);
    }
    void OnGUI() override {
        EventType t = Event::current->type;
        // A later Repaint in the same frame overwrites an earlier one, so the last position stays.
        if (t == EventType::Repaint && !seen.empty()) seen.back().repaintAt = Event::current->mousePosition;
        // Leaving out the two passes that are not input lets a test compare the list exactly, and
        // a frame without input gives an empty list.
        if (t != EventType::Layout && t != EventType::Repaint && !seen.empty()) seen.back().gui.push_back(t);
    }
    std::vector<FrameSeen>& seen;
};

// The watcher is created before the first step so that frame 1 is recorded too. An empty script
// gives frames without input.
std::vector<FrameSeen> Watch(TestRig& rig, const std::string& script, int frames) {
    std::vector<FrameSeen> seen;
    GameObject::Create("watcher")->AddComponent<Watcher>(seen);
    rig.Play(script);
    rig.Step(frames);
    return seen;
}

// At 800 by 600 the middle of the window is (400, 300), the point the pinch tests calculate from.
TestRigOptions Small() {
    TestRigOptions o;
    o.width = 800;
    o.height = 600;
    return o;
}
}  // namespace

// Dirties static state in many subsystems before a rig exists, then expects defaults inside the
// rig and a clean state again after the inner scope has destroyed it.
TEST(TestRig, BootsEveryPhaseInOrderFromCleanStatics) {
    // Leftovers of an earlier test, one per subsystem.
    GameObject::Create("leftover");
    Time::BeginFrame(0.5);
    Input::FeedKey(KeyCode::A, true);
    Application::Quit();
    Screen::SetSize(10, 10);
    LayerMask::SetLayerName(9, "Leftover");
    PlayerPrefs::SetInt("leftover", 1);
    RenderSettings::Current().fog = true;
    Physics::SetQueriesHitTriggers(false);
    AudioListener::SetVolume(0.25f);
    GUIUtility::hotControl = 42;
    {
        // Built only after the leftovers are in place, so the checks below see what booting
        // resets, not what was never touched.
        TestRig rig;
        using P = BootPhase;
        EXPECT_EQ(rig.app().bootedPhases(),
                  (std::vector<P>{P::Core, P::Display, P::Render, P::Gui, P::Audio, P::Physics, P::Game}));
        EXPECT_EQ(Scene::objectCount(), 0);
        EXPECT_EQ(Time::frameCount(), 0);
        EXPECT_FALSE(Input::GetKey(KeyCode::A));
        EXPECT_FALSE(Application::QuitRequested());
        EXPECT_TRUE(Application::isBatchMode());
        // The width is the rig's default here, not the 10 set above.
        EXPECT_EQ(Screen::width(), 1280);
        // A lookup by name gives -1 for a name no layer has, so the leftover name is gone.
        EXPECT_EQ(LayerMask::NameToLayer("Leftover"), -1);
        EXPECT_FALSE(PlayerPrefs::HasKey("leftover"));
        EXPECT_FALSE(RenderSettings::Current().fog);
        EXPECT_TRUE(Physics::queriesHitTriggers());
        EXPECT_EQ(AudioListener::volume(), 1);
        EXPECT_EQ(AudioSystem::output(), AudioSystem::Output::Silent);
        EXPECT_EQ(GUIUtility::hotControl, 0);
        // Fatal on failure, because the next line dereferences the backend.
        ASSERT_TRUE(Graphics::backend());
        EXPECT_STREQ(Graphics::backend()->name(), "null");

        // Saving succeeds inside the rig, yet the key must be gone afterwards: saved preferences
        // do not outlive the rig.
        PlayerPrefs::SetInt("written", 1);
        EXPECT_TRUE(PlayerPrefs::Save());
        GameObject::Create("made by the test");
    }
    // And clean again after it.
    EXPECT_EQ(Scene::objectCount(), 0);
    EXPECT_FALSE(PlayerPrefs::HasKey("written"));
    EXPECT_FALSE(Application::isBatchMode());
}

// StartGame reports through its return value and the error text. An exception from the factory is
// turned into false and must not reach the caller.
TEST(TestRig, TheGameFactoryRunsInTheGamePhaseAndItsFailureIsReported) {
    TestRig rig;
    App& app = rig.app();
    std::string error;
    EXPECT_TRUE(app.StartGame([] { GameObject::Create("director"); }, error));
    // The object made by the factory is still in the scene once StartGame has returned.
    EXPECT_NE(GameObject::Find("director"), nullptr);
    EXPECT_FALSE(app.StartGame([] { throw std::runtime_error("no stage"); }, error));
    // Looks for a part of the message only, so the words around it may change; the full text is
    // printed on a mismatch.
    EXPECT_NE(error.find("could not be created"), std::string::npos) << error;
}

// Three steps of 0.05 seconds must give three updates, three overlay passes, three ends of frame
// and a clock at 0.15.
TEST(TestRig, StepsTheRealFrameLoopByTheChosenFrameTime) {
    TestRigOptions o;
    o.frameTime = 0.05;
    TestRig rig(o);
    int drawn = 0, ended = 0;
    // The callbacks hold references to the two local counters, so they must be removed before this
    // test returns. Both kinds of hook give an id that the same Remove accepts.
    int hooks[] = {FrameHooks::Add(FramePhase::Overlay, [&] { ++drawn; }),
                   FrameHooks::AddEndOfFrame([&] { ++ended; })};
    std::vector<FrameSeen> seen = Watch(rig, "", 3);
    for (int id : hooks) FrameHooks::Remove(id);
    ASSERT_EQ(seen.size(), 3u);
    // Exact comparison works because the expected value is the same 0.05 rounded to float.
    for (const FrameSeen& f : seen) EXPECT_EQ(f.deltaTime, 0.05f);
    EXPECT_EQ(Time::frameCount(), 3);
    // Adding 0.05 three times in binary need not give exactly the double nearest 0.15, so this
    // allows a few units in the last place.
    EXPECT_DOUBLE_EQ(Time::timeAsDouble(), 0.15);
    EXPECT_EQ(rig.app().frame(), 3);
    EXPECT_EQ(drawn, 3);
    EXPECT_EQ(ended, 3);
}

// Script frames count from 1 and records from 0: "1 press" shows up in seen[0]. The same input is
// checked twice, as polled state and as GUI events.
TEST(TestRig, ScriptedInputReachesPollingAndTheGuiAtItsFrames) {
    TestRig rig(Small());
    std::vector<FrameSeen> seen = Watch(rig, "1 press 100 50\n2 move 120 50\n3 release 120 50\n3 key Space\n4 leave", 5);
    ASSERT_EQ(seen.size(), 5u);
    EXPECT_TRUE(seen[0].mouseDown);
    EXPECT_EQ(seen[0].touches, 1);  // the left button is touch 0
    // No button or touch is named in the move line; the touch moves because the press of frame 1
    // is still held.
    EXPECT_EQ(seen[1].phases, std::vector<TouchPhase>{TouchPhase::Moved});
    EXPECT_TRUE(seen[2].mouseUp);
    EXPECT_TRUE(seen[2].space);
    EXPECT_EQ(seen[0].gui, std::vector<EventType>{EventType::MouseDown});
    // A move with the button held reaches the GUI as a drag, not as a plain move.
    EXPECT_EQ(seen[1].gui, std::vector<EventType>{EventType::MouseDrag});
    // The single "key" line yields both a press and a release within one frame, after the mouse
    // release that stands before it in the script.
    EXPECT_EQ(seen[2].gui, (std::vector<EventType>{EventType::MouseUp, EventType::KeyDown, EventType::KeyUp}));
    EXPECT_EQ(seen[3].gui, std::vector<EventType>{EventType::MouseLeaveWindow});
    // The script's coordinates reach GUI events unchanged, so (120, 50) in the script is (120, 50)
    // here.
    EXPECT_EQ(seen[2].repaintAt, Vector2(120, 50));
    EXPECT_LT(seen[3].repaintAt.x, -1e6f);  // nothing hovered once the pointer has gone
    EXPECT_TRUE(seen[4].gui.empty());

    // A later script counts its frames from where it is played.
    seen.clear();
    rig.Play("2 key Space");
    rig.Step(2);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_FALSE(seen[0].space);
    EXPECT_TRUE(seen[1].space);
    // The press lacks its second coordinate. Play itself throws, before any frame is stepped.
    EXPECT_THROW(rig.Play("1 press 1"), std::invalid_argument);
}

// Each run builds its own rig, so the second one also shows that nothing of the first carries
// over, the random sequence included.
TEST(TestRig, TwoRunsWithTheSameInputRepeatStepForStep) {
    auto run = [] {
        TestRig rig(Small());
        // Eight frames of three values each, plus the final time, make a trace of 25 floats.
        std::vector<FrameSeen> seen = Watch(rig, "2 press 10 10\n5 move 30 40\n7 release 30 40", 8);
        std::vector<float> trace;
        for (const FrameSeen& f : seen) {
            trace.push_back(f.random);
            trace.push_back(f.deltaTime);
            trace.push_back(static_cast<float>(f.touches));
        }
        // Read while the rig is still alive, as the clock belongs to the run being traced.
        trace.push_back(Time::time());
        return trace;
    };
    // Compared without tolerance: the runs must agree bit for bit in value, not just closely.
    EXPECT_EQ(run(), run());
}

// Ctrl + wheel: two fingers land around the pointer, then spread (or close)
// one step each frame from the next, through the same touches a phone gives.
TEST(DesktopInput, CtrlWheelPinchesWithTwoFingers) {
    TestRig rig(Small());
    std::vector<FrameSeen> seen = Watch(rig,
                                        "1 move 400 300\n1 keydown LeftControl\n1 wheel 2\n"
                                        "3 wheel -1\n"
                                        "4 keyup LeftControl\n"
                                        "6 wheel 1\n",
                                        6);
    ASSERT_EQ(seen.size(), 6u);
    using T = TouchPhase;
    // The expected spans follow the wheel: start in frame 1, start * step * step after the two
    // notches up, and start * step once frame 3 takes one notch back.
    float start = DesktopInput::PinchStartSpan, step = DesktopInput::PinchStepScale;
    EXPECT_EQ(seen[0].phases, (std::vector<T>{T::Began, T::Began}));
    EXPECT_FLOAT_EQ(seen[0].span, start);
    EXPECT_EQ(seen[1].phases, (std::vector<T>{T::Moved, T::Moved}));
    EXPECT_NEAR(seen[1].span, start * step * step, 0.01f);
    EXPECT_NEAR(seen[2].span, start * step, 0.01f);
    // Letting go of Ctrl ends both fingers in that frame, and the frame after it has no touches.
    EXPECT_EQ(seen[3].phases, (std::vector<T>{T::Ended, T::Ended}));
    EXPECT_EQ(seen[4].touches, 0);
    // While the wheel drives the pinch it must not scroll as well. The message adds 1 so that it
    // names the script's frame number.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(seen[i].scroll, Vector2()) << "frame " << i + 1;
    // Without Ctrl the wheel scrolls again.
    EXPECT_EQ(seen[5].scroll, Vector2(0, 1));
    EXPECT_EQ(seen[5].touches, 0);
}

// Ctrl + drag: one finger under the pointer, one mirrored about the middle.
TEST(DesktopInput, CtrlDragPinchesAboutTheMiddleOfTheWindow) {
    TestRig rig(Small());
    std::vector<FrameSeen> seen = Watch(rig,
                                        "1 keydown LeftControl\n1 press 500 300\n"
                                        "2 move 600 300\n"
                                        "3 release 600 300\n3 keyup LeftControl\n"
                                        "5 press 500 300\n",
                                        5);
    ASSERT_EQ(seen.size(), 5u);
    using T = TouchPhase;
    EXPECT_EQ(seen[0].phases, (std::vector<T>{T::Began, T::Began}));
    // The middle is x = 400, so a pointer at 500 is mirrored to 300 and the span is 200. At 600
    // the mirror is at 200 and the span is 400.
    EXPECT_FLOAT_EQ(seen[0].span, 200);
    EXPECT_EQ(seen[1].phases, (std::vector<T>{T::Moved, T::Moved}));
    EXPECT_FLOAT_EQ(seen[1].span, 400);
    // The button and Ctrl go up in the same frame, and both fingers still end together.
    EXPECT_EQ(seen[2].phases, (std::vector<T>{T::Ended, T::Ended}));
    EXPECT_EQ(seen[3].touches, 0);
    // A press without Ctrl is the mouse again: touch 0 alone.
    EXPECT_EQ(seen[4].phases, std::vector<T>{T::Began});
    EXPECT_TRUE(seen[4].mouseDown);
}

// Focus is lost between two frames, by a direct call, while Ctrl is still held by the script.
TEST(DesktopInput, FocusLossCancelsAStandInPinch) {
    TestRig rig(Small());
    std::vector<FrameSeen> seen = Watch(rig, "1 keydown LeftControl\n1 wheel 1\n", 1);
    ASSERT_TRUE(DesktopInput::pinching());
    FrameLoop::SetFocus(false);
    // Checked without another step: the pinch has to end within SetFocus itself, not in the next
    // frame.
    EXPECT_FALSE(DesktopInput::pinching());
    rig.Play("1 wheel 1");  // Ctrl went up with the focus: a plain scroll
    rig.Step(2);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[1].touches, 0);
    EXPECT_EQ(seen[1].scroll, Vector2(0, 1));
}
