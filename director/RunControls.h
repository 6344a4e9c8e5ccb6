#pragma once
#include "engine/core/Touch.h"
#include "engine/core/Vector2.h"

namespace vestrel {

struct DirectorContext;
struct Event;
class RunCamera;
class RunEnding;
class RunTutorial;

// The run's own controls: pause, the runner picks and their double tap, the
// drag that turns the camera and the two-finger pinch that zooms it (the
// pinch also serves the home stage and the staged ending). A run start
// clears the picks and the held key; a gesture in flight keeps its fingers.
class RunControls {
public:
    static constexpr float RunDoubleTapSeconds = 0.42f;

    struct State {
        bool burstKeyHeld = false;
        int lastRunTapRunner = -1;
        float lastRunTapAt = -10;
    };
    State state;
    // The gesture in flight: where the press went down and the pinch's fingers and span.
    Vector2 pressPosition;
    int pinchFingerA = -1, pinchFingerB = -1;
    float previousPinchSpan = 0;

    RunControls(DirectorContext& ctx, RunCamera& camera, RunEnding& ending, RunTutorial& tutorial)
        : ctx(ctx), camera(camera), ending(ending), tutorial(tutorial) {}

    void ToggleRunPause();
    void SelectRunner(int slot);
    void ResetRunControls();
    void ResetCameraZoom();
    void HandleRunnerTapWithDoubleTap(int slot);
    void HandleRunPointer(Event& e, Vector2 pointer, bool overControl, float scale);
    // The runner slot whose tap target the pointer (GUI units) lies over, nearest first; -1 for none.
    int RunnerUnderPointer(Vector2 pointer, float scale) const;
    void UpdateCameraPinch();
    void ProcessCameraTouches(int touches, const Touch& a, const Touch& b);
    void SampleCameraPinch(const Touch& first, const Touch& second);

private:
    DirectorContext& ctx;
    RunCamera& camera;
    RunEnding& ending;
    RunTutorial& tutorial;
};

}  // namespace vestrel
