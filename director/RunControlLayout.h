#pragma once
#include "engine/core/Rect.h"
#include "engine/core/Vector2.h"

namespace vestrel {

// The run screen's rectangles in GUI units, laid out in the safe rect: the
// HUD, its controls and the pause modal, shared by the controls, the HUD and
// the tutorial's guide cards.
struct RunControlLayout {
    static constexpr float TouchTarget = 48;
    static constexpr float ControlGap = 8;

    Rect Hud, TrackChyron, Pause, Sound, Leave, Camera, Options, Burst, BurstAuto, PauseModal;
    RunControlLayout(const Rect& safe, int count, bool encounter);
    // The pointer lies on a control that is live in the given state.
    bool Contains(Vector2 pointer, bool menu, bool paused, bool encounter) const;
};

}  // namespace vestrel
