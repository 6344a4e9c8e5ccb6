/*
 * Runs the application loop on a real SDL window with OpenGL, using SDL's offscreen driver, and
 * checks saved pixels and the events that behaviours receive. The fixture supplies a temporary
 * directory and a command line; each test starts the App, adds its hooks and objects, then calls
 * Run, which returns once the frame limit, the last scheduled screenshot or a window close ends
 * it. Scripts push SDL events in one frame and look for their effect in the next. Results are
 * written to structs owned by the test and compared after Run.
 */
#include <gtest/gtest.h>

#include <SDL.h>
#include <cstdlib>
#include <epoxy/gl.h>
#include <filesystem>
#include <png.h>

#include "engine/app/App.h"
#include "engine/app/Window.h"
#include "engine/core/Application.h"
#include "engine/core/Behaviour.h"
#include "engine/core/FrameHooks.h"
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/core/Screen.h"
#include "engine/core/SystemInfo.h"
#include "engine/core/Time.h"

using namespace vestrel;

namespace {
// Four bytes per pixel, top row first, with no padding between rows. A width of 0 means that the
// file could not be read.
struct Picture {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;
    // No bounds check, so assert the size before calling. In a picture 160 wide, (10, 10) starts
    // at byte (10 * 160 + 10) * 4 = 6440.
    const std::uint8_t* At(int x, int y) const { return rgba.data() + (static_cast<size_t>(y) * width + x) * 4; }
};

// Either failure gives an empty Picture instead of an error, which the size assertions in the
// tests then catch.
Picture ReadPng(const std::filesystem::path& path) {
    // libpng's simplified API wants the struct zeroed and its version set before the first call.
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    Picture out;
    if (!png_image_begin_read_from_file(&img, path.c_str())) return out;
    // Has to be set before PNG_IMAGE_SIZE, which derives the byte count from it: 160 * 96 * 4 =
    // 61440. libpng converts whatever the file holds to this layout.
    img.format = PNG_FORMAT_RGBA;
    out.rgba.resize(PNG_IMAGE_SIZE(img));
    // A row stride of 0 asks for tightly packed rows from the top down, the layout At expects.
    if (!png_image_finish_read(&img, nullptr, out.rgba.data(), 0, nullptr)) return {};
    out.width = static_cast<int>(img.width);
    out.height = static_cast<int>(img.height);
    return out;
}

class OffscreenWindow : public ::testing::Test {
protected:
    void SetUp() override {
        // Always the offscreen driver: the test must not depend on a display.
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        // The process id keeps test processes that run at the same time out of each other's files.
        dir = std::filesystem::temp_directory_path() / ("vestrel-window-" + std::to_string(getpid()));
        std::filesystem::create_directories(dir);
    }
    // VESTREL_TEST_KEEP=1 keeps the screenshot for a look.
    void TearDown() override {
        if (!std::getenv("VESTREL_TEST_KEEP")) std::filesystem::remove_all(dir);
    }
    // Reads dir, so SetUp must have run. A test passes -1 frames when something else, such as a
    // close event or the last scheduled screenshot, is to end the run.
    CommandLine Options(int frames) {
        CommandLine cl;
        cl.frames = frames;
        cl.width = 160;
        cl.height = 96;
        cl.data = dir;
        cl.screenshot = dir / "shot.png";
        // Without the variable the command line keeps its own default for the assets.
        if (const char* assets = std::getenv("VESTREL_ASSETS")) cl.assets = assets;
        return cl;
    }
    // A real window, but never a sound device.
    static constexpr BootOptions Silent{false, true};
    std::filesystem::path dir;
};

// What a behaviour saw; kept by the test, as the scene is gone after Run.
struct Tally {
    int updates = 0;
    // One entry per callback, in order, so both the number and the order of the changes can be
    // compared.
    std::vector<bool> focus, pause;
};

// Holds only a reference, so the Tally must live until Run has returned.
struct Counter : Behaviour {
    explicit Counter(Tally& t) : tally(t) {}
    void Update() override { ++tally.updates; }
    void OnApplicationFocus(bool f) override { tally.focus.push_back(f); }
    void OnApplicationPause(bool p) override { tally.pause.push_back(p); }
    Tally& tally;
};
}  // namespace

// OpenGL counts rows from the bottom and a PNG from the top. One coloured corner shows whether the
// screenshot turned the rows over.
TEST_F(OffscreenWindow, ClearColourScreenshotKeepsRowsTopDown) {
    App app;
    std::string error;
    ASSERT_TRUE(app.Start(Options(2), error, Silent)) << error;
    EXPECT_FALSE(Application::isBatchMode());
    EXPECT_EQ(Screen::width(), 160);
    EXPECT_NE(SystemInfo::graphicsDeviceName(), "Null Device");
    // Times 255 these give the bytes 51, 102 and 153 expected below.
    app.SetClearColor(Color(0.2f, 0.4f, 0.6f, 1));
    // A stand-in render step paints the top-left quarter red, so a flipped image would show.
    int hook = FrameHooks::AddRender([] {
        glEnable(GL_SCISSOR_TEST);
        // The origin is at the bottom left, so y from 48 to 95 is the upper half of the 96 rows,
        // and x from 0 to 79 is the left half.
        glScissor(0, 48, 80, 48);
        glClearColor(1, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        // The scissor test also limits glClear. Left on, it would confine the next frame's full
        // clear to this quarter.
        glDisable(GL_SCISSOR_TEST);
    });
    Tally tally;
    GameObject::Create("counter")->AddComponent<Counter>(tally);
    EXPECT_EQ(app.Run(), 0);
    EXPECT_EQ(tally.updates, 2);
    FrameHooks::Remove(hook);

    Picture shot = ReadPng(dir / "shot.png");
    ASSERT_EQ(shot.width, 160);
    ASSERT_EQ(shot.height, 96);
    // (10, 10) lies inside the red quarter and (150, 90) in the opposite one, both well away from
    // the edges between them.
    const std::uint8_t* topLeft = shot.At(10, 10);
    const std::uint8_t* bottomRight = shot.At(150, 90);
    EXPECT_EQ(topLeft[0], 255);
    EXPECT_EQ(topLeft[1], 0);
    EXPECT_EQ(topLeft[2], 0);
    // One step of tolerance allows for how the driver rounds a colour to 8 bits.
    EXPECT_NEAR(bottomRight[0], 51, 1);
    EXPECT_NEAR(bottomRight[1], 102, 1);
    EXPECT_NEAR(bottomRight[2], 153, 1);
    EXPECT_EQ(bottomRight[3], 255);
}

// With no frame limit, only the close event pushed in frame 3 can end this run.
TEST_F(OffscreenWindow, WindowEventsReachBehavioursAndCloseEndsTheLoop) {
    App app;
    std::string error;
    CommandLine cl = Options(-1);
    cl.screenshot.clear();
    ASSERT_TRUE(app.Start(cl, error, Silent)) << error;
    Tally tally;
    GameObject::Create("counter")->AddComponent<Counter>(tally);
    struct Script : Behaviour {
        void Update() override {
            auto push = [](Uint8 what) {
                SDL_Event e{};
                e.type = SDL_WINDOWEVENT;
                e.window.event = what;
                // SDL copies the event into its queue, so the local may go out of scope at once.
                SDL_PushEvent(&e);
            };
            // Events pushed in one frame arrive at the start of the next.
            if (++frame == 1) {
                // Focus and minimising are recorded separately: this pair gives focus false and
                // pause true, the next pair the reverse.
                push(SDL_WINDOWEVENT_FOCUS_LOST);
                push(SDL_WINDOWEVENT_MINIMIZED);
            } else if (frame == 2) {
                push(SDL_WINDOWEVENT_RESTORED);
                push(SDL_WINDOWEVENT_FOCUS_GAINED);
            } else if (frame == 3) {
                push(SDL_WINDOWEVENT_CLOSE);
            }
        }
        int frame = 0;
    };
    GameObject::Create("script")->AddComponent<Script>();
    EXPECT_EQ(app.Run(), 0);
    EXPECT_EQ(tally.updates, 3);  // the close ends the loop before a fourth frame
    EXPECT_EQ(tally.focus, (std::vector<bool>{false, true}));
    EXPECT_EQ(tally.pause, (std::vector<bool>{true, false}));
}

// Frame 1 pushes the input and frame 2 reads it, so a limit of two frames is just enough.
TEST_F(OffscreenWindow, SdlInputReachesPollingAndTheGuiPass) {
    App app;
    std::string error;
    CommandLine cl = Options(2);
    cl.screenshot.clear();
    ASSERT_TRUE(app.Start(cl, error, Silent)) << error;
    struct Seen {
        bool mouseDown = false, spaceDown = false;
        Vector2 mouse;
        std::vector<Touch> touches;
        std::string text;
        std::vector<Event> gui;
    } seen;
    struct Script : Behaviour {
        explicit Script(Seen& s) : seen(s) {}
        void Update() override {
            if (++frame == 1) {
                SDL_Event e{};
                e.type = SDL_MOUSEBUTTONDOWN;
                e.button.button = SDL_BUTTON_LEFT;
                e.button.state = SDL_PRESSED;
                e.button.clicks = 2;
                // SDL measures from the top left. Polling measures from the bottom, so y = 10
                // becomes 96 - 10 = 86, while the GUI keeps 10.
                e.button.x = 40;
                e.button.y = 10;
                SDL_PushEvent(&e);
                // SDL_Event is a union; clearing it keeps fields of the previous event out of the
                // next one.
                e = {};
                e.type = SDL_FINGERDOWN;
                e.tfinger.fingerId = 7;
                // Finger positions are fractions of the window: 0.5 * 160 = 80 across, and 0.25 *
                // 96 = 24 from the top, which is 72 from the bottom. SDL's finger id 7 comes out
                // as 1.
                e.tfinger.x = 0.5f;
                e.tfinger.y = 0.25f;
                SDL_PushEvent(&e);
                e = {};
                e.type = SDL_KEYDOWN;
                e.key.keysym.sym = SDLK_SPACE;
                SDL_PushEvent(&e);
                e = {};
                e.type = SDL_TEXTINPUT;
                SDL_strlcpy(e.text.text, "x", sizeof e.text.text);
                SDL_PushEvent(&e);
                e = {};
                e.type = SDL_WINDOWEVENT;
                e.window.event = SDL_WINDOWEVENT_LEAVE;
                SDL_PushEvent(&e);
                // Nothing is recorded in frame 1, as the events are still waiting in the queue.
                return;
            }
            seen.mouseDown = Input::GetMouseButtonDown(0);
            seen.spaceDown = Input::GetKeyDown(KeyCode::Space);
            seen.mouse = Input::mousePosition();
            for (int i = 0; i < Input::touchCount(); ++i) seen.touches.push_back(Input::GetTouch(i));
            seen.text = Input::inputString();
        }
        void OnGUI() override {
            EventType t = Event::current->type;
            // Stores a copy of the event, since the pointer refers to whichever event is being
            // handled at the moment.
            if (frame == 2 && t != EventType::Layout && t != EventType::Repaint) seen.gui.push_back(*Event::current);
        }
        Seen& seen;
        int frame = 0;
    };
    GameObject::Create("script")->AddComponent<Script>(seen);
    EXPECT_EQ(app.Run(), 0);

    EXPECT_TRUE(seen.mouseDown);
    EXPECT_TRUE(seen.spaceDown);
    EXPECT_EQ(seen.text, "x");
    // The leave event arrives in the same frame, yet polling still reports the last position.
    EXPECT_EQ(seen.mouse, Vector2(40, 86));  // bottom-left origin on a 96-pixel-high screen
    ASSERT_EQ(seen.touches.size(), 2u);      // the left button as touch 0, then the finger
    EXPECT_EQ(seen.touches[0].fingerId, 0);
    EXPECT_EQ(seen.touches[1].fingerId, 1);
    EXPECT_EQ(seen.touches[1].position, Vector2(80, 72));
    // The mouse press (the finger does not take the pointer while the button is down),
    // the key, the typed character, the pointer leaving.
    ASSERT_EQ(seen.gui.size(), 4u);
    EXPECT_EQ(seen.gui[0].type, EventType::MouseDown);
    EXPECT_EQ(seen.gui[0].mousePosition, Vector2(40, 10));
    EXPECT_EQ(seen.gui[0].clickCount, 2);
    EXPECT_EQ(seen.gui[1].keyCode, KeyCode::Space);
    EXPECT_EQ(seen.gui[2].character, U'x');
    EXPECT_EQ(seen.gui[3].type, EventType::MouseLeaveWindow);
}

// Scheduled screenshots: several in one run, each of its own frame, read back
// through the renderer; the run ends with the last of them.
TEST_F(OffscreenWindow, ScreenshotsAtSeveralFramesInOneRun) {
    App app;
    std::string error;
    CommandLine cl = Options(-1);
    cl.screenshot.clear();
    // Listed out of order on purpose of the check: frame 1 must be saved although frame 3 comes
    // first in the list.
    cl.screenshotsAt = {{3, dir / "third.png"}, {1, dir / "first.png"}};
    ASSERT_TRUE(app.Start(cl, error, Silent)) << error;
    // Frame n clears to a grey of n * 60.
    int hook = FrameHooks::Add(FramePhase::Overlay, [] {
        // Frame 1 gives 60 / 255 and frame 3 gives 180 / 255, so a picture taken a frame early or
        // late is off by 60.
        float grey = static_cast<float>(Time::frameCount()) * 60.0f / 255.0f;
        glClearColor(grey, grey, grey, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    });
    Tally tally;
    GameObject::Create("counter")->AddComponent<Counter>(tally);
    EXPECT_EQ(app.Run(), 0);
    FrameHooks::Remove(hook);
    // No frame limit was given, so three updates show that the shot of frame 3 ended the run.
    EXPECT_EQ(tally.updates, 3);
    struct Expect { const char* file; int grey; } shots[] = {{"first.png", 60}, {"third.png", 180}};
    for (const auto& s : shots) {
        Picture shot = ReadPng(dir / s.file);
        ASSERT_EQ(shot.width, 160) << s.file;
        // The whole frame has one grey, so a single channel of the centre pixel is enough.
        EXPECT_NEAR(shot.At(80, 48)[0], s.grey, 1) << s.file;
    }
}
