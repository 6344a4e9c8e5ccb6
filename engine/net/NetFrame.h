#pragma once

namespace vestrel {

// Plugs the network into the frame loop through the engine's frame hooks, so
// the app layer never needs to know this module: at the end of every frame the
// transfers move on, then the frame tasks take one step.
class NetFrame {
public:
    static void Ensure();
    static void Run();
};

}  // namespace vestrel
