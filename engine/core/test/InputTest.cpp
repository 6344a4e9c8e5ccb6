#include <gtest/gtest.h>

#include "engine/core/ArgumentError.h"
#include "engine/core/GuiEventQueue.h"
#include "engine/core/Input.h"
#include "engine/core/Screen.h"

using namespace vestrel;

namespace {
class InputFeed : public ::testing::Test {
protected:
    void SetUp() override {
        Input::Reset();
        GuiEventQueue::Clear();
        Screen::SetSize(800, 600);
    }
    void TearDown() override {
        Input::Reset();
        GuiEventQueue::Clear();
        Screen::Reset();
    }
    static std::vector<EventType> Types() {
        std::vector<EventType> t;
        for (const Event& e : GuiEventQueue::events()) t.push_back(e.type);
        return t;
    }
};
}  // namespace

TEST_F(InputFeed, LeftMouseIsTouchZeroWithFramePhasesAndBottomLeftPositions) {
    Input::FeedMouseButton(0, true, {100, 50});
    ASSERT_EQ(Input::touchCount(), 1);
    Touch t = Input::GetTouch(0);
    EXPECT_EQ(t.fingerId, 0);
    EXPECT_EQ(t.phase, TouchPhase::Began);
    EXPECT_EQ(t.position, Vector2(100, 550));
    EXPECT_EQ(Input::mousePosition(), Vector2(100, 550));
    EXPECT_TRUE(Input::GetMouseButtonDown(0));

    Input::BeginFrame();
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Stationary);
    EXPECT_FALSE(Input::GetMouseButtonDown(0));
    EXPECT_TRUE(Input::GetMouseButton(0));
    Input::FeedMouseMove({110, 40});
    Input::FeedMouseMove({120, 30});
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
    EXPECT_EQ(Input::GetTouch(0).deltaPosition, Vector2(20, 20));

    Input::BeginFrame();
    Input::FeedMouseButton(0, false, {120, 30});
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    Input::BeginFrame();
    EXPECT_EQ(Input::touchCount(), 0);

    // GUI side: top-left positions; the two drags merged into one.
    EXPECT_EQ(Types(), (std::vector<EventType>{EventType::MouseDown, EventType::MouseDrag, EventType::MouseUp}));
    EXPECT_EQ(GuiEventQueue::events()[1].mousePosition, Vector2(120, 30));
    EXPECT_EQ(GuiEventQueue::events()[1].delta, Vector2(20, -20));
    EXPECT_THROW(Input::GetTouch(0), ArgumentError);
}

TEST_F(InputFeed, FingersGetSmallIdsAndTheFirstDrivesTheMouse) {
    Input::FeedTouch(9001, TouchPhase::Began, {10, 10});
    Input::FeedTouch(9002, TouchPhase::Began, {200, 10});
    ASSERT_EQ(Input::touchCount(), 2);
    EXPECT_EQ(Input::GetTouch(1).fingerId, 1);
    EXPECT_TRUE(Input::GetMouseButton(0));
    Input::FeedTouch(9002, TouchPhase::Moved, {210, 10});  // second finger: no pointer event
    Input::FeedTouch(9001, TouchPhase::Ended, {10, 10});
    EXPECT_FALSE(Input::GetMouseButton(0));
    Input::BeginFrame();
    ASSERT_EQ(Input::touchCount(), 1);
    // A new finger takes the lowest free id while finger 1 stays down.
    Input::FeedTouch(9003, TouchPhase::Began, {30, 30});
    EXPECT_EQ(Input::GetTouch(1).fingerId, 0);
    // Press and release of the first finger, then the new one takes the pointer over.
    EXPECT_EQ(Types(), (std::vector<EventType>{EventType::MouseDown, EventType::MouseUp, EventType::MouseDown}));
    EXPECT_EQ(GuiEventQueue::events()[0].pointerType, PointerType::Touch);

    // Without multi-touch a second finger is not reported.
    Input::Reset();
    Input::SetMultiTouchEnabled(false);
    Input::FeedTouch(1, TouchPhase::Began, {0, 0});
    Input::FeedTouch(2, TouchPhase::Began, {5, 5});
    EXPECT_EQ(Input::touchCount(), 1);
}

TEST_F(InputFeed, KeysTextAndFocusLossRelease) {
    Input::FeedKey(KeyCode::LeftShift, true);
    Input::FeedKey(KeyCode::A, true);
    Input::FeedKey(KeyCode::A, true, true);  // repeat: GUI only
    Input::FeedText("a\xED\x95\x9C\xFF");    // 'a', U+D55C, then a stray byte
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::A));
    EXPECT_TRUE(Input::GetKey(KeyCode::A));
    EXPECT_FALSE(Input::GetKeyUp(KeyCode::A));
    const auto& q = GuiEventQueue::events();
    ASSERT_EQ(q.size(), 6u);
    EXPECT_EQ(q[1].keyCode, KeyCode::A);
    EXPECT_TRUE(q[1].shift());
    EXPECT_EQ(q[2].keyCode, KeyCode::A);
    EXPECT_EQ(q[3].character, U'a');
    EXPECT_EQ(q[4].character, U'\uD55C');
    EXPECT_EQ(q[5].character, U'\uFFFD');

    Input::BeginFrame();
    Input::FeedMouseButton(1, true, {5, 5});
    Input::FeedTouch(77, TouchPhase::Began, {50, 50});
    GuiEventQueue::Clear();
    Input::ReleaseAll();
    EXPECT_FALSE(Input::GetKey(KeyCode::A));
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::LeftShift));
    EXPECT_FALSE(Input::GetMouseButton(1));
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Canceled);
    EXPECT_FALSE(Input::anyKey());
    // Keys, the finger's pointer release, then the right button.
    EXPECT_EQ(Types(), (std::vector<EventType>{EventType::KeyUp, EventType::KeyUp, EventType::MouseUp,
                                               EventType::MouseUp}));
    EXPECT_EQ(GuiEventQueue::events()[3].button, 1);
}

// Typed text reaches text fields as characters: a byte string that is not
// well-formed UTF-8 must not smuggle in a character (an overlong '/', a lone
// surrogate, a value past U+10FFFF); each bad byte stands as U+FFFD.
TEST_F(InputFeed, PointerLeavingTheWindowIsAGuiEventAtTheLastPosition) {
    Input::FeedMouseMove({30, 40});
    Input::FeedPointerLeave();
    ASSERT_EQ(Types(), (std::vector<EventType>{EventType::MouseMove, EventType::MouseLeaveWindow}));
    EXPECT_EQ(GuiEventQueue::events()[1].mousePosition, Vector2(30, 40));
    EXPECT_FALSE(Input::pointerInWindow());
    Input::FeedMouseMove({31, 40});
    EXPECT_TRUE(Input::pointerInWindow());
}

TEST_F(InputFeed, MalformedTypedTextGivesReplacementPerByte) {
    const struct {
        const char* bytes;
        size_t replacements;
    } cases[] = {
        {"\xC0\xAF", 2},          // overlong '/'
        {"\xE0\x80\xAF", 3},      // overlong '/' in three bytes
        {"\xED\xA0\x80", 3},      // U+D800, a surrogate
        {"\xF4\x90\x80\x80", 4},  // U+110000
        {"\xF5\x80\x80\x80", 4},  // no such lead byte
    };
    for (const auto& c : cases) {
        GuiEventQueue::Clear();
        Input::FeedText(c.bytes);
        const auto& q = GuiEventQueue::events();
        ASSERT_EQ(q.size(), c.replacements) << c.bytes;
        for (const Event& e : q) EXPECT_EQ(e.character, U'\uFFFD') << c.bytes;
    }
}
