/*
 * Scrolls a view by drag, wheel and coasting, and works out the thin thumbs that show its
 * position. The caller owns the scroll position and passes it with an id and its limits, while the
 * gesture itself lives in GuiKit fields shared by the scroll views. A press claims those fields
 * for one id, a drag past the dead zone takes over from the buttons, and the release leaves a
 * velocity that later repaints use up.
 */
#include <algorithm>
#include <cmath>

#include "screens/GuiKit.h"
#include "screens/RewardVisuals.h"
#include "engine/core/Event.h"
#include "engine/core/Time.h"
#include "engine/gui/GUI.h"
#include "engine/gui/GUIUtility.h"

namespace vestrel {

namespace {
constexpr float DeadZone = 7;
constexpr float WheelStep = 28;
// Per second, as an exponent: after 0.1 s of coasting about 47% of the speed is left.
constexpr float CoastDecay = 7.5f;
constexpr Color ThumbColor{1, 1, 1, 0.34f};

// One axis's thumb along a track of length a starting 4 units in; nothing
// when the track has no room. The lower bound follows the track so a short
// view's thumb never outgrows it.
std::optional<std::pair<float, float>> ThumbSpan(float view, float content, float scroll) {
    if (content <= view + 2) return std::nullopt;
    float a = view - 8;
    if (a <= 0) return std::nullopt;
    // A view of 100 over content of 400 has a track of 92 and a thumb of 23; scrolled to 150 of
    // 300, the thumb starts at 4 + 69 * 0.5 = 38.5.
    float thumb = std::clamp(a * view / content, std::min(22.0f, a), a);
    float t = std::clamp(scroll / std::max(content - view, 1.0f), 0.0f, 1.0f);
    return std::pair{4 + (a - thumb) * t, thumb};
}
}  // namespace

void GuiKit::HandleMobileScrollView(int scrollId, const Rect& viewRect, Vector2& scrollPos, float maxX, float maxY) {
    Event* e = Event::current;
    maxX = std::max(maxX, 0.0f);
    maxY = std::max(maxY, 0.0f);
    bool canX = maxX > 1, canY = maxY > 1;
    if (!canX) scrollPos.x = 0;
    if (!canY) scrollPos.y = 0;
    if (!e) return;
    auto clampPos = [&] {
        if (canX) scrollPos.x = std::clamp(scrollPos.x, 0.0f, maxX);
        if (canY) scrollPos.y = std::clamp(scrollPos.y, 0.0f, maxY);
    };

    // Coasting moves at most one step per frame, even if Repaint comes more than once in it. Only
    // the view that was dragged last coasts, and not while a finger still drags.
    if (e->type == EventType::Repaint && mobileScrollInertiaId == scrollId && !mobileScrollDragging &&
        mobileScrollRepaintFrame != Time::frameCount()) {
        mobileScrollRepaintFrame = Time::frameCount();
        // The square is compared, so coasting stops at 2 units per second or slower.
        if (mobileScrollVelocity.sqrMagnitude() > 4) {
            // The cap keeps one slow frame from throwing the content far ahead.
            float dt = std::clamp(Time::unscaledDeltaTime(), 0.0f, 0.05f);
            if (canX) scrollPos.x += mobileScrollVelocity.x * dt;
            if (canY) scrollPos.y += mobileScrollVelocity.y * dt;
            clampPos();
            mobileScrollVelocity *= std::exp(-CoastDecay * dt);
        } else {
            mobileScrollVelocity = Vector2();
            mobileScrollInertiaId = -1;
        }
    }
    if (!canX && !canY) return;

    Vector2 pointer = e->mousePosition;
    // The wheel's y delta drives the vertical axis if it can scroll, otherwise the horizontal one.
    // It also stops any coasting, which would go on moving the view after the wheel.
    if (e->type == EventType::ScrollWheel && viewRect.Contains(pointer)) {
        if (canY)
            scrollPos.y = std::clamp(scrollPos.y + e->delta.y * WheelStep, 0.0f, maxY);
        else
            scrollPos.x = std::clamp(scrollPos.x + e->delta.y * WheelStep, 0.0f, maxX);
        mobileScrollVelocity = Vector2();
        e->Use();
        return;
    }
    if (e->type == EventType::MouseDown && e->button == 0 && viewRect.Contains(pointer)) {
        // Not consumed: buttons inside the view still get the press.
        mobileScrollActiveId = scrollId;
        mobileScrollDragging = false;
        mobileScrollStartPos = mobileScrollLastPos = pointer;
        mobileScrollStartScroll = scrollPos;
        mobileScrollVelocity = Vector2();
        return;
    }
    // The pointer's place is not tested against the view, so a drag goes on after it leaves the
    // rectangle.
    if (e->type == EventType::MouseDrag && e->button == 0 && mobileScrollActiveId == scrollId) {
        Vector2 d = pointer - mobileScrollStartPos;
        if (!mobileScrollDragging) {
            bool both = canX && canY;
            float ax = std::fabs(d.x), ay = std::fabs(d.y);
            // When both axes scroll, the larger movement has to pass the dead zone. Once the drag
            // has begun, both axes follow the pointer.
            bool startX = canX && ax > DeadZone && (!both || ax >= ay);
            bool startY = canY && ay > DeadZone && (!both || ay >= ax);
            if (!startX && !startY) return;
            mobileScrollInertiaId = scrollId;
            mobileScrollDragging = true;
            GUIUtility::hotControl = 0;  // cancels a button pressed inside the view
        }
        // Measured from the press and not added up step by step, so clamping at an edge builds up
        // no error and the content returns to the same point under the finger.
        if (canX) scrollPos.x = mobileScrollStartScroll.x - d.x;
        if (canY) scrollPos.y = mobileScrollStartScroll.y - d.y;
        clampPos();
        // The floor keeps a tiny or zero frame time from giving a huge velocity.
        float dt = std::max(Time::unscaledDeltaTime(), 0.008f);
        Vector2 step = pointer - mobileScrollLastPos;
        Vector2 instant(canX ? -step.x / dt : 0, canY ? -step.y / dt : 0);
        // Moves 55% of the way to the newest speed, which smooths uneven events: from rest, an
        // instant speed of 600 gives 330.
        mobileScrollVelocity += (instant - mobileScrollVelocity) * 0.55f;
        mobileScrollLastPos = pointer;
        e->Use();
        return;
    }
    // A press that never became a drag only gives up its claim here; the event stays unused, so a
    // button in the view can still click.
    if (e->rawType == EventType::MouseUp && mobileScrollActiveId == scrollId) {
        bool wasDragging = mobileScrollDragging;
        mobileScrollActiveId = -1;
        mobileScrollDragging = false;
        if (wasDragging) {
            // The release ends the drag and clicks nothing; the velocity coasts on.
            GUIUtility::hotControl = 0;
            e->Use();
        }
    }
}

std::optional<Rect> GuiKit::VerticalThumb(const Rect& viewRect, float scrollY, float contentH) {
    auto span = ThumbSpan(viewRect.height, contentH, scrollY);
    if (!span) return std::nullopt;
    // Three units wide and one unit clear of the view's right edge.
    return Rect(viewRect.xMax() - 4, viewRect.y + span->first, 3, span->second);
}

std::optional<Rect> GuiKit::HorizontalThumb(const Rect& viewRect, float scrollX, float contentW) {
    auto span = ThumbSpan(viewRect.width, contentW, scrollX);
    if (!span) return std::nullopt;
    return Rect(viewRect.x + span->first, viewRect.yMax() - 4, span->second, 3);
}

void GuiKit::DrawMobileScrollIndicator(const Rect& viewRect, Vector2 scrollPos, float contentW, float contentH) {
    for (auto thumb : {VerticalThumb(viewRect, scrollPos.y, contentH), HorizontalThumb(viewRect, scrollPos.x, contentW)})
        if (thumb) RewardVisuals::DrawRoundedRect(*thumb, ThumbColor, 1.5f);
}

}  // namespace vestrel
