#pragma once
#include "engine/core/Component.h"

namespace vestrel {

// What the player hears as a whole: one master volume and one pause for every
// source. Paused sources keep their positions and go on where they were. As a
// component it marks the object the game listens from (a camera); sound is 2D,
// so the volume and pause are shared by all listeners.
class AudioListener : public Component {
public:
    AudioListener() = default;

    static float volume();
    static void SetVolume(float volume);
    static bool pause();
    static void SetPause(bool paused);
};

}  // namespace vestrel
