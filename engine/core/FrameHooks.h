#pragma once
#include <functional>

namespace vestrel {

// Steps that engine modules plug into the frame loop without the loop knowing
// them: the renderer adds its render step here, so the app layer does not
// depend on the renderer.
class FrameHooks {
public:
    using Hook = std::function<void()>;

    // Called once per frame after the GUI pass, in the order added.
    static int AddRender(Hook hook);
    static void Remove(int id);
    static void RunRender();
};

}  // namespace vestrel
