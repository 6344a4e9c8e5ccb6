/*
 * Starts bursts and fan service during a run. A press and the automatic rule both go through
 * TryBurstWithSource, which spends the burst in the run first and only then tells the score, the
 * snap, the sound and the tutorial. StepAutoBurst keeps the clocks of the automatic rule in
 * bursts.state and decides when to try. The audio object may be missing, in which case fixed
 * values stand in for the track.
 */
#include <algorithm>
#include <cmath>

#include "audio_fx/BurstShockwaveFx.h"
#include "audio_fx/StreetAudio.h"
#include "screens/RewardVisuals.h"
#include "director/FixedCourseDemo.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "performers/RunnerView.h"

namespace vestrel {
namespace {
// What the scoring and the automatic rule assume while no run music plays.
constexpr float SilentTrackTime = -1;
constexpr float SilentBpm = 125;
constexpr float SilentChorusDrop = 40;
}  // namespace

bool FixedCourseDemo::TryBurstWithSource(bool triggeredByAuto) {
    if (IsHome || paused || !run) return false;
    // A second burst inside a snap would restart it before its impact, and the
    // first burst would never land its effect; the automatic rule waits anyway.
    if (bursts.IsBurstSnapActive()) return false;
    // Stage, slot and performer describe the burst about to be spent, so they are read before
    // UseBurst(), while fullness is read after it. With no valid slot the followed runner lends
    // the performer.
    int stage = run->NextBurstStage();
    int slot = run->NextBurstRunnerIndex();
    int performer = RunPerformer(slot >= 0 && slot < run->Count() ? slot : subject);
    // A refusal leaves before anything is recorded, shown or played.
    if (!run->UseBurst()) return false;
    bool full = run->FullBurstActive();
    if (run->Encounter()) {
        float trackTime = streetAudio ? streetAudio->CurrentRunTrackTime() : SilentTrackTime;
        float bpm = streetAudio ? streetAudio->CurrentRunBpm() : SilentBpm;
        float drop = streetAudio ? streetAudio->CurrentChorusDropSeconds() : SilentChorusDrop;
        stagePerformance.RecordBurst(trackTime, bpm, drop, full, !triggeredByAuto,
                                     stageItems ? &*stageItems : nullptr, &activeLineup, activeTactics);
    }
    bursts.BeginBurstSnap(slot, performer, full, simpleBurstVfx);
    if (streetAudio) streetAudio->PlayBurst(stage, full, performer);
    tutorial.OnTutorialBurstUsed();
    return true;
}

void FixedCourseDemo::StepAutoBurst(float dt) {
    // The cooldown runs down even while the automatic rule is off.
    bursts.state.autoCooldown = std::max(0.0f, bursts.state.autoCooldown - dt);
    bool ready = run && run->BurstReady();
    bool watching = autoBurst && run && run->Encounter() && ready && !bursts.IsBurstSnapActive() &&
                    bursts.state.autoCooldown <= 0;
    if (!watching) {
        // The waiting time restarts only when the burst is no longer ready. A cooldown or a
        // running snap merely stops it.
        if (!ready) bursts.state.readyElapsed = 0;
        return;
    }
    bursts.state.readyElapsed += dt;
    // A blocked runner is helped at once, without regard to hold, beat or waiting time.
    for (int slot = 0; slot < run->Count(); ++slot)
        if (run->Item(slot).State() == RunnerState::Blocked) {
            TryBurstWithSource(true);
            return;
        }
    // Without the audio object there is no track clock, so never a hold nor a beat.
    RunBursts::AutoBurstTiming timing =
        streetAudio ? RunBursts::AutoBurstTimingAt(streetAudio->CurrentRunTrackTime(), streetAudio->CurrentRunBpm(),
                                        streetAudio->CurrentChorusDropSeconds(), run->BurstStage())
                    : RunBursts::AutoBurstTimingAt(SilentTrackTime, SilentBpm, SilentChorusDrop, run->BurstStage());
    // A hold outranks the time limit, but readyElapsed has already grown, so a wait past 0.52 s
    // fires as soon as the hold ends.
    if (timing.hold) return;
    // Ready for 0.3 s, the burst goes only on a beat; from 0.52 s it goes on any step. A refused
    // try leaves readyElapsed standing, so the next step can try again.
    if (bursts.state.readyElapsed >= 0.12f && (bursts.state.readyElapsed >= 0.52f || timing.onBeat))
        TryBurstWithSource(true);
}

void FixedCourseDemo::TriggerRunFanService(int runnerIndex) {
    if (IsHome || paused || !run || run->Complete()) return;
    if (runnerIndex < 0 || runnerIndex >= run->Count() || !run->Item(runnerIndex).OnCourse()) return;
    camera.SetTourMembersMode(false);
    subject = runnerIndex;
    camera.SetPortrait(false);
    bursts.state.fanServiceRunner = runnerIndex;
    bursts.state.fanServiceElapsed = 0;
    // The styles go round as 0, 1, 2 and back to 0, so two calls in a row never show the same one.
    bursts.runFanServiceStyle = (bursts.runFanServiceStyle + 1) % 3;
    if (autoCamera) {
        camera.ReleaseHold();
        controls.ResetCameraZoom();
    }
    if (!streetAudio) return;
    if (autoCamera) streetAudio->PlayCameraWhoosh();
    else streetAudio->PlayUiConfirm();
}

}  // namespace vestrel
