/*
 * Moves the player through a five-step guide held in `state`, where step 0 shows nothing.
 * BeginRunTutorial resets it and picks step 1 or 0, UpdateRunTutorial advances it on elapsed time
 * and on the run's condition, and the three On... callbacks push it ahead as the player acts. Step
 * 5 ends in CompleteEp0Tutorial, which stores the done flag so that later runs start at step 0.
 */
#include "director/RunTutorial.h"

#include <algorithm>

#include "screens/DirectorContext.h"
#include "engine/core/Application.h"
#include "engine/core/PlayerPrefs.h"

namespace vestrel {
namespace {
constexpr float IntroSeconds = 5.2f;
constexpr float AimSeconds = 10.5f;
constexpr float StageSecondsWithoutBurst = 9;
}  // namespace

bool RunTutorial::IsEp0TutorialDone() { return PlayerPrefs::GetInt(TutorialDoneKey, 0) != 0; }

void RunTutorial::SetTutorialStep(int step) {
    state.step = step;
    state.stepElapsed = 0;
}

void RunTutorial::BeginRunTutorial() {
    state = {};
    SetTutorialStep(Application::isBatchMode() || IsEp0TutorialDone() ? 0 : 1);
}

void RunTutorial::UpdateRunTutorial(float dt) {
    // Must come before the guard below, which returns at home and would leave step 5 unfinished.
    if (ctx.IsHome && state.step == 5) {
        CompleteEp0Tutorial();
        return;
    }
    if (Application::isBatchMode() || state.step <= 0 || state.dismissedThisRun || ctx.IsHome || !ctx.run || ctx.paused)
        return;
    // A long frame counts as 0.1 s at most, so a two-second stall cannot eat up a step.
    state.stepElapsed += std::clamp(dt, 0.0f, 0.1f);
    if (ctx.run->Complete()) {
        // A run that completes with no finishers keeps its step and writes nothing, so the guide
        // begins again with the next run.
        if (state.step >= 1 && state.step <= 4 && ctx.run->Finishers() > 0) SetTutorialStep(5);
        return;
    }
    switch (state.step) {
        case 1:
            if (state.stepElapsed >= IntroSeconds) SetTutorialStep(2);
            break;
        case 2:
            if (state.cameraUsed || state.runnerSwitched || state.stepElapsed >= AimSeconds) SetTutorialStep(3);
            break;
        case 3:
            // During an encounter this step waits for the burst without a time limit; the 9 s exit
            // applies outside one.
            if (ctx.run->Encounter() && ctx.run->BurstReady()) SetTutorialStep(4);
            else if (!ctx.run->Encounter() && state.stepElapsed >= StageSecondsWithoutBurst) SetTutorialStep(5);
            break;
        case 4:
            if (state.burstTriggered) SetTutorialStep(5);
            break;
        default: break;
    }
}

void RunTutorial::CompleteEp0Tutorial() {
    SetTutorialStep(0);
    state.dismissedThisRun = true;
    PlayerPrefs::SetInt(TutorialDoneKey, 1);
    PlayerPrefs::Save();
}

void RunTutorial::OnTutorialCameraDrag() {
    // The drag that ends step 1 is spent there: step 2 explains dragging and
    // waits for a drag of its own.
    if (state.step == 1) {
        SetTutorialStep(2);
        return;
    }
    state.cameraUsed = true;
    if (state.step == 2) SetTutorialStep(3);
}

void RunTutorial::OnTutorialBurstUsed() {
    state.burstTriggered = true;
    if (state.step >= 1 && state.step <= 4) SetTutorialStep(5);
}

void RunTutorial::OnTutorialRunnerSwitch() {
    state.runnerSwitched = true;
    if (state.step == 1 || state.step == 2) {
        state.step = 3;
        state.stepElapsed = 0;
    }
}

}  // namespace vestrel
