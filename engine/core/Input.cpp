/*
 * Turns raw key, mouse and touch reports into state that game code polls and into events for
 * GuiEventQueue. The Feed functions write one shared InputState, which the getters read.
 * BeginFrame clears what lasts a single frame, so it has to run before that frame's reports are
 * fed, or their presses and releases would be lost unseen. Mouse and touch mirror each other: the
 * left button also makes a touch, and a first finger also presses button 0.
 */
#include "engine/core/Input.h"

#include <algorithm>
#include <bitset>
#include <limits>
#include <optional>

#include "engine/core/ArgumentError.h"
#include "engine/core/GuiEventQueue.h"
#include "engine/core/Screen.h"
#include "engine/core/Utf8.h"

namespace vestrel {
namespace {
// Device id kept for the touch made by the left mouse button. FeedTouch refuses it, so a finger
// can't take over that slot.
constexpr std::int64_t MouseDevice = std::numeric_limits<std::int64_t>::min();
constexpr int MouseButtons = 3;

struct Slot {
    Touch touch;
    // The id the reports come with; touch.fingerId is the small number that game code sees.
    std::int64_t device;
    bool lifted = false;  // ended or cancelled this frame; gone at the next frame
};

struct InputState {
    // `held` lasts across frames, while `down` and `up` mark changes since BeginFrame. A key
    // tapped within one frame has both marks set and `held` clear.
    std::bitset<KeyCodeCount> held, down, up;
    bool mouseHeld[MouseButtons] = {}, mouseDown[MouseButtons] = {}, mouseUp[MouseButtons] = {};
    Vector2 mouseWindow;  // top-left origin
    bool mousePresent = false;
    bool pointerOutside = false;
    Vector2 scroll;
    std::string text;
    std::vector<Slot> touches;
    std::optional<std::int64_t> primaryFinger;  // the finger that drives the mouse
    bool multiTouch = true;
};

InputState& State() {
    static InputState s;
    return s;
}

// Flips the vertical axis: in a window 600 high, y 100 becomes 500. Applying it twice gives the
// first value back, which ReleaseAll relies on.
Vector2 BottomLeft(Vector2 windowPos) { return {windowPos.x, static_cast<float>(Screen::height()) - windowPos.y}; }

bool ValidKey(KeyCode key) {
    int k = static_cast<int>(key);
    // Zero is not a usable key, and the upper bound keeps the bitset index in range.
    return k > 0 && k < KeyCodeCount;
}

void QueuePointer(EventType type, Vector2 windowPos, Vector2 delta, int button, int clicks, PointerType pointer) {
    Event e;
    e.type = type;
    e.mousePosition = windowPos;
    e.delta = delta;
    e.button = button;
    e.clickCount = clicks;
    e.modifiers = Input::modifiers();
    e.pointerType = pointer;
    GuiEventQueue::Push(e);
    // Any button or motion event means the pointer is back, undoing FeedPointerLeave. Scrolling
    // does not pass through here and leaves the flag alone.
    State().pointerOutside = false;
}

int HeldButton() {
    // The lowest button wins, so a drag with 0 and 1 both held is reported as button 0.
    for (int b = 0; b < MouseButtons; ++b)
        if (State().mouseHeld[b]) return b;
    return -1;
}

void SetButton(int button, bool down) {
    InputState& s = State();
    if (s.mouseHeld[button] == down) return;
    s.mouseHeld[button] = down;
    (down ? s.mouseDown : s.mouseUp)[button] = true;
}

Slot* FindLive(std::int64_t device) {
    for (Slot& slot : State().touches)
        if (slot.device == device && !slot.lifted) return &slot;
    return nullptr;
}

int FreeFingerId() {
    for (int id = 0;; ++id) {
        auto& t = State().touches;
        // Lifted touches still count, so an id is not reused in the frame its touch ends. With 0
        // and 2 taken, the result is 1.
        if (std::none_of(t.begin(), t.end(), [id](const Slot& s) { return s.touch.fingerId == id; })) return id;
    }
}

// Updates the touch list only; the caller handles the mouse side.
bool TrackTouch(std::int64_t device, TouchPhase phase, Vector2 windowPos) {
    InputState& s = State();
    Vector2 pos = BottomLeft(windowPos);
    if (phase == TouchPhase::Began) {
        if (FindLive(device)) return false;
        bool anyLive = std::any_of(s.touches.begin(), s.touches.end(), [](const Slot& t) { return !t.lifted; });
        // With multi-touch off, a new touch is refused while another is live, the mouse's own
        // included.
        if (!s.multiTouch && anyLive) return false;
        Slot slot{Touch{FreeFingerId(), pos, {}, 1, TouchPhase::Began}, device};
        s.touches.push_back(slot);
        return true;
    }
    Slot* slot = FindLive(device);
    if (!slot) return false;
    // Adds up, as several moves may arrive in one frame; BeginFrame zeroes it.
    slot->touch.deltaPosition += pos - slot->touch.position;
    slot->touch.position = pos;
    if (phase == TouchPhase::Moved) {
        // A touch that begins and moves in the same frame keeps reading Began, so pollers don't
        // miss its start.
        if (slot->touch.phase != TouchPhase::Began) slot->touch.phase = TouchPhase::Moved;
    } else {
        slot->touch.phase = phase;
        // The slot stays in the list until BeginFrame, so the ending can be polled for the rest of
        // this frame.
        slot->lifted = true;
    }
    return true;
}
}  // namespace

int Input::touchCount() { return static_cast<int>(State().touches.size()); }

Touch Input::GetTouch(int index) {
    if (index < 0 || index >= touchCount())
        throw ArgumentError("index", "touch index " + std::to_string(index) + " is outside 0.." +
                                         std::to_string(touchCount() - 1));
    return State().touches[static_cast<size_t>(index)].touch;
}

bool Input::multiTouchEnabled() { return State().multiTouch; }
void Input::SetMultiTouchEnabled(bool enabled) { State().multiTouch = enabled; }

Vector2 Input::mousePosition() { return BottomLeft(State().mouseWindow); }
Vector2 Input::mouseScrollDelta() { return State().scroll; }
bool Input::mousePresent() { return State().mousePresent; }
bool Input::pointerInWindow() { return !State().pointerOutside; }

bool Input::GetMouseButton(int b) { return b >= 0 && b < MouseButtons && State().mouseHeld[b]; }
bool Input::GetMouseButtonDown(int b) { return b >= 0 && b < MouseButtons && State().mouseDown[b]; }
bool Input::GetMouseButtonUp(int b) { return b >= 0 && b < MouseButtons && State().mouseUp[b]; }

bool Input::GetKey(KeyCode key) { return ValidKey(key) && State().held[static_cast<size_t>(key)]; }
bool Input::GetKeyDown(KeyCode key) { return ValidKey(key) && State().down[static_cast<size_t>(key)]; }
bool Input::GetKeyUp(KeyCode key) { return ValidKey(key) && State().up[static_cast<size_t>(key)]; }
// Mouse buttons count as keys here and in anyKeyDown.
bool Input::anyKey() { return State().held.any() || HeldButton() >= 0; }
bool Input::anyKeyDown() {
    const InputState& s = State();
    return s.down.any() || std::any_of(std::begin(s.mouseDown), std::end(s.mouseDown), [](bool d) { return d; });
}
const std::string& Input::inputString() { return State().text; }

unsigned Input::modifiers() {
    auto held = [](KeyCode a, KeyCode b) { return GetKey(a) || GetKey(b); };
    unsigned m = EventModifiers::None;
    if (held(KeyCode::LeftShift, KeyCode::RightShift)) m |= EventModifiers::Shift;
    if (held(KeyCode::LeftControl, KeyCode::RightControl)) m |= EventModifiers::Control;
    if (held(KeyCode::LeftAlt, KeyCode::RightAlt)) m |= EventModifiers::Alt;
    if (held(KeyCode::LeftCommand, KeyCode::RightCommand)) m |= EventModifiers::Command;
    return m;
}

void Input::BeginFrame() {
    InputState& s = State();
    s.down.reset();
    s.up.reset();
    std::fill(std::begin(s.mouseDown), std::end(s.mouseDown), false);
    std::fill(std::begin(s.mouseUp), std::end(s.mouseUp), false);
    s.scroll = {};
    s.text.clear();
    std::erase_if(s.touches, [](const Slot& t) { return t.lifted; });
    for (Slot& t : s.touches) {
        // Assumed still until this frame's reports say otherwise.
        t.touch.phase = TouchPhase::Stationary;
        t.touch.deltaPosition = {};
    }
}

void Input::FeedMouseButton(int button, bool down, Vector2 windowPos, int clicks) {
    if (button < 0 || button >= MouseButtons) return;
    InputState& s = State();
    // Comes before the position update, so a repeated report changes nothing at all. It also drops
    // a mouse press while a finger already holds button 0.
    if (s.mouseHeld[button] == down) return;
    s.mouseWindow = windowPos;
    s.mousePresent = true;
    SetButton(button, down);
    QueuePointer(down ? EventType::MouseDown : EventType::MouseUp, windowPos, {}, button, clicks, PointerType::Mouse);
    if (button == 0) TrackTouch(MouseDevice, down ? TouchPhase::Began : TouchPhase::Ended, windowPos);
}

void Input::FeedMouseMove(Vector2 windowPos) {
    InputState& s = State();
    // Must be taken before mouseWindow is overwritten.
    Vector2 delta = windowPos - s.mouseWindow;
    s.mouseWindow = windowPos;
    s.mousePresent = true;
    int held = HeldButton();
    // HeldButton gives -1 when nothing is held; a plain move then carries button 0.
    QueuePointer(held >= 0 ? EventType::MouseDrag : EventType::MouseMove, windowPos, delta, std::max(held, 0), 0,
                 PointerType::Mouse);
    // If a finger is what holds button 0, the mouse has no live slot and this does nothing.
    if (s.mouseHeld[0]) TrackTouch(MouseDevice, TouchPhase::Moved, windowPos);
}

void Input::FeedScroll(Vector2 steps) {
    State().scroll += steps;
    Event e;
    e.type = EventType::ScrollWheel;
    e.mousePosition = State().mouseWindow;
    // The event's vertical delta has the opposite sign to the polled one: steps of (0, 1) queue
    // (0, -1).
    e.delta = {steps.x, -steps.y};
    e.modifiers = modifiers();
    GuiEventQueue::Push(e);
}

void Input::FeedPointerLeave() {
    State().pointerOutside = true;
    Event e;
    e.type = EventType::MouseLeaveWindow;
    e.mousePosition = State().mouseWindow;
    e.modifiers = modifiers();
    GuiEventQueue::Push(e);
}

void Input::FeedKey(KeyCode key, bool down, bool repeat) {
    if (!ValidKey(key)) return;
    InputState& s = State();
    size_t k = static_cast<size_t>(key);
    // Auto-repeat leaves the held state and the frame marks alone and only queues another KeyDown.
    // A repeat for a key that isn't held is dropped.
    if (!repeat) {
        if (s.held[k] == down) return;
        s.held[k] = down;
        (down ? s.down : s.up)[k] = true;
    } else if (!down || !s.held[k]) {
        return;
    }
    Event e;
    e.type = down ? EventType::KeyDown : EventType::KeyUp;
    e.mousePosition = s.mouseWindow;
    e.keyCode = key;
    // Read after `held` changed, so pressing Shift carries the Shift bit and releasing the only
    // held Shift does not.
    e.modifiers = modifiers();
    GuiEventQueue::Push(e);
}

void Input::FeedText(const std::string& utf8) {
    State().text += utf8;
    for (size_t pos = 0; pos < utf8.size();) {
        // Moves `pos` forward, which is what ends the loop. Each code point becomes its own
        // KeyDown, separate from the one FeedKey queues.
        char32_t cp = Utf8::Next(utf8, pos);
        Event e;
        e.type = EventType::KeyDown;
        e.mousePosition = State().mouseWindow;
        e.character = cp;
        e.modifiers = modifiers();
        GuiEventQueue::Push(e);
    }
}

void Input::FeedTouch(std::int64_t deviceId, TouchPhase phase, Vector2 windowPos) {
    if (deviceId == MouseDevice || phase == TouchPhase::Stationary) return;
    InputState& s = State();
    // A touch that was refused or is unknown must not move the mouse either.
    if (!TrackTouch(deviceId, phase, windowPos)) return;
    // The first finger also plays the mouse, for code and GUI that only know a pointer.
    if (phase == TouchPhase::Began && !s.primaryFinger && !s.mouseHeld[0]) s.primaryFinger = deviceId;
    // An empty primaryFinger compares unequal too. When the primary finger lifts, those still down
    // do not inherit the mouse; that takes a new Began.
    if (s.primaryFinger != deviceId) return;
    Vector2 delta = windowPos - s.mouseWindow;
    s.mouseWindow = windowPos;
    switch (phase) {
        case TouchPhase::Began:
            SetButton(0, true);
            QueuePointer(EventType::MouseDown, windowPos, {}, 0, 1, PointerType::Touch);
            break;
        case TouchPhase::Moved:
            QueuePointer(EventType::MouseDrag, windowPos, delta, 0, 0, PointerType::Touch);
            break;
        // Ended and Canceled; Stationary has already returned above.
        default:
            SetButton(0, false);
            s.primaryFinger.reset();
            QueuePointer(EventType::MouseUp, windowPos, {}, 0, 1, PointerType::Touch);
            break;
    }
}

void Input::ReleaseAll() {
    InputState& s = State();
    for (int k = 1; k < KeyCodeCount; ++k)
        if (s.held[static_cast<size_t>(k)]) FeedKey(static_cast<KeyCode>(k), false);
    std::vector<std::int64_t> fingers;
    for (const Slot& t : s.touches)
        if (!t.lifted && t.device != MouseDevice) fingers.push_back(t.device);
    for (std::int64_t f : fingers) {
        // Never null: the ids come from live slots, and a device has at most one.
        Vector2 at = FindLive(f)->touch.position;
        // Cancelling the primary finger also releases button 0, so the button loop below handles
        // only what is still held.
        FeedTouch(f, TouchPhase::Canceled, {at.x, static_cast<float>(Screen::height()) - at.y});
    }
    // Marked directly rather than through FeedMouseButton, which would report Ended instead of
    // Canceled.
    if (Slot* mouseTouch = FindLive(MouseDevice)) {
        mouseTouch->touch.phase = TouchPhase::Canceled;
        mouseTouch->lifted = true;
    }
    for (int b = 0; b < MouseButtons; ++b)
        if (s.mouseHeld[b]) {
            SetButton(b, false);
            QueuePointer(EventType::MouseUp, s.mouseWindow, {}, b, 1, PointerType::Mouse);
        }
}

// Unlike ReleaseAll, this queues no events and leaves no release marks; it also turns multi-touch
// back on.
void Input::Reset() { State() = InputState{}; }

}  // namespace vestrel
