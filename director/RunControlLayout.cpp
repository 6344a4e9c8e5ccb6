/*
 * Computes every control rectangle once, in the constructor, and then answers hit tests against
 * the stored results. Later rectangles build on earlier ones, so the constructor's lines depend on
 * their order. Contains decides from the caller's flags which rectangles count.
 */
#include "director/RunControlLayout.h"

#include <algorithm>

namespace vestrel {
namespace {
// Half-open, so two touching controls never both claim a point on their edge.
bool In(const Rect& r, Vector2 p) { return r.x <= p.x && p.x < r.x + r.width && r.y <= p.y && p.y < r.y + r.height; }
}  // namespace

RunControlLayout::RunControlLayout(const Rect& safe, int count, bool encounter) {
    float L = safe.x + ControlGap, R = safe.x + safe.width - ControlGap;
    float B = safe.y + safe.height - ControlGap, top = safe.y + ControlGap;
    float A = R - L, cx = safe.x + safe.width / 2;
    Pause = Rect(R - TouchTarget, top, TouchTarget, TouchTarget);
    Sound = Rect(R - 2 * TouchTarget - ControlGap, top, TouchTarget, TouchTarget);
    // The top row's remainder beside the two buttons, equal to A - 112. A safe width of 320 gives
    // A = 304 and a chyron of 192; below 128 it becomes an empty rectangle.
    float chyron = std::min(218.0f, std::max(0.0f, Sound.x - ControlGap - L));
    TrackChyron = chyron >= 128 ? Rect(L, top + 4, chyron, 38) : Rect(0, 0, 0, 0);
    float y1 = top + TouchTarget + ControlGap;
    Leave = Rect(R - TouchTarget, y1, TouchTarget, TouchTarget);
    Burst = Rect(R - 64, y1, 64, 64);
    BurstAuto = Rect(R - 64, y1 + 64 + 6, 64, 22);
    float nominal = encounter ? 420.0f : count > 1 ? 320.0f : 260.0f;
    float height = encounter ? 58.0f : 48.0f;
    float width = std::min(nominal, A);
    Hud = Rect(cx - width / 2, B - height, width, height);
    // The HUD is centred, so 112 spare leaves 56 on each side, exactly the gap plus the camera
    // button.
    bool beside = A >= nominal + 112;
    Camera = beside ? Rect(Hud.x + nominal + ControlGap, B - TouchTarget, TouchTarget, TouchTarget)
                    : Rect(Hud.x + width - TouchTarget, Hud.y - ControlGap - TouchTarget, TouchTarget, TouchTarget);
    // The inner max keeps the upper bound from falling below L, which std::clamp does not allow.
    float optionsX = std::clamp(cx - 108, L, std::max(L, R - 216));
    Options = Rect(optionsX, (beside ? Hud.y : Camera.y) - ControlGap - TouchTarget, 216, TouchTarget);
    float modal = std::min(236.0f, A - 24);
    PauseModal = Rect(cx - modal / 2, safe.y + safe.height / 2 - 52, modal, 104);
}

bool RunControlLayout::Contains(Vector2 p, bool menu, bool paused, bool encounter) const {
    if (In(Hud, p) || In(Pause, p) || In(Sound, p) || In(Camera, p)) return true;
    if (paused && (In(Leave, p) || In(PauseModal, p))) return true;
    if (menu && In(Options, p)) return true;
    // Burst overlaps Leave, so one is live only while running and the other only while paused.
    return !paused && encounter && (In(Burst, p) || In(BurstAuto, p));
}

}  // namespace vestrel
