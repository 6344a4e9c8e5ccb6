#pragma once

namespace vestrel {

// What the player hears as a whole: one master volume and one pause for every
// source. Paused sources keep their positions and go on where they were.
class AudioListener {
public:
    static float volume();
    static void SetVolume(float volume);
    static bool pause();
    static void SetPause(bool paused);
};

}  // namespace vestrel
