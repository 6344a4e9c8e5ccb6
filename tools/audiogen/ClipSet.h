#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/audio/testkit/Synth.h"

namespace vestrel {

// Every clip the build generates, each in a group that one build step writes.
struct GeneratedClip {
    std::string path;   // asset path with extension
    std::string group;  // music and ambience: one clip each; effects; one idol's voice
    std::function<PcmClip()> render;
    float quality = 0.4f;  // Vorbis quality
};

class ClipSet {
public:
    static std::vector<GeneratedClip> All();
};

}  // namespace vestrel
