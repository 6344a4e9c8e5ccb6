#pragma once
#include <functional>

namespace vestrel {

// Steps that engine modules plug into the frame loop without the loop knowing
// them: the renderer adds its render step here, so the app layer does not
// depend on the renderer.
class FrameHooks {
public:
    using Hook = std::function<void()>;

    // Called once per frame after the GUI pass, in the order added; skipped
    // while nobody can see the window.
    static int AddRender(Hook hook);
    // Called at the end of every frame, drawn or not (audio streaming).
    static int AddEndOfFrame(Hook hook);
    static void Remove(int id);
    static void RunRender();
    static void RunEndOfFrame();
};

}  // namespace vestrel
