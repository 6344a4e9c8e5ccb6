#pragma once
#include <string>

namespace vestrel {

struct DirectorContext;

// The first-run tutorial over the first runs: five steps (live, camera,
// stage, burst, clear) that move on with time and with what the player does,
// until the player closes the guide or clears the course. Done once, kept in
// the preferences; a run start clears its state whole.
class RunTutorial {
public:
    static inline const std::string TutorialDoneKey = "vestrel.ep0.tutorial_done.v1";

    struct State {
        int step = 0;  // 0: no guide; 1 to 5: the step shown
        float stepElapsed = 0;
        bool runnerSwitched = false;
        bool cameraUsed = false;
        bool burstTriggered = false;
        bool dismissedThisRun = false;
    };
    State state;

    explicit RunTutorial(DirectorContext& ctx) : ctx(ctx) {}

    static bool IsEp0TutorialDone();
    void BeginRunTutorial();
    void UpdateRunTutorial(float dt);
    void CompleteEp0Tutorial();
    void SetTutorialStep(int step);
    void OnTutorialCameraDrag();
    void OnTutorialBurstUsed();
    void OnTutorialRunnerSwitch();

private:
    DirectorContext& ctx;
};

}  // namespace vestrel
