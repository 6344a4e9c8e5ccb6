#pragma once
#include <functional>
#include <utility>

namespace vestrel {

// The drawn and undrawn steps of a frame, in the order they run. Hooks of one
// phase run in the order added, but a phase never depends on when its hooks
// were installed: the GUI overlay draws over the scene even if it was added first.
enum class FramePhase {
    Scene,       // the cameras' render step; skipped while nobody can see the window
    Overlay,     // drawn over the scene (the GUI); skipped with the scene
    EndOfFrame,  // every frame, drawn or not (audio streaming)
};

// Steps that engine modules plug into the frame loop without the loop knowing
// them, so the app layer does not depend on what each module draws.
class FrameHooks {
public:
    using Hook = std::function<void()>;

    static int Add(FramePhase phase, Hook hook);
    static void Remove(int id);
    static void Run(FramePhase phase);
    // The drawn phases: the scene, then the overlay.
    static void RunRender();
    static void RunEndOfFrame() { Run(FramePhase::EndOfFrame); }

    // Older names: a render hook is a scene hook.
    static int AddRender(Hook hook) { return Add(FramePhase::Scene, std::move(hook)); }
    static int AddEndOfFrame(Hook hook) { return Add(FramePhase::EndOfFrame, std::move(hook)); }
};

}  // namespace vestrel
