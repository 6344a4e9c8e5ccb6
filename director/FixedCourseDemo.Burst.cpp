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

double SmoothStep01(double t) {
    double c = std::clamp(t, 0.0, 1.0);
    return c * c * (3 - 2 * c);
}
}  // namespace

bool FixedCourseDemo::TryBurstWithSource(bool triggeredByAuto) {
    if (IsHome || paused || !run) return false;
    // A second burst inside a snap would restart it before its impact, and the
    // first burst would never land its effect; the automatic rule waits anyway.
    if (IsBurstSnapActive()) return false;
    int stage = run->NextBurstStage();
    int slot = run->NextBurstRunnerIndex();
    int performer = RunPerformer(slot >= 0 && slot < run->Count() ? slot : subject);
    if (!run->UseBurst()) return false;
    bool full = run->FullBurstActive();
    if (run->Encounter()) {
        float trackTime = streetAudio ? streetAudio->CurrentRunTrackTime() : SilentTrackTime;
        float bpm = streetAudio ? streetAudio->CurrentRunBpm() : SilentBpm;
        float drop = streetAudio ? streetAudio->CurrentChorusDropSeconds() : SilentChorusDrop;
        stagePerformance.RecordBurst(trackTime, bpm, drop, full, !triggeredByAuto,
                                     stageItems ? &*stageItems : nullptr, &activeLineup, activeTactics);
    }
    BeginBurstSnap(slot, performer, full);
    if (streetAudio) streetAudio->PlayBurst(stage, full, performer);
    OnTutorialBurstUsed();
    return true;
}

void FixedCourseDemo::BeginBurstSnap(int runnerIndex, int performerIndex, bool isFullBurst) {
    burstSnapElapsed = 0;
    burstSnapRunner = run ? std::clamp(runnerIndex, 0, std::max(run->Count() - 1, 0)) : 0;
    burstSnapPerformer = performerIndex;
    burstSnapStyle = BurstShockwaveFx::StyleForPerformer(performerIndex);
    burstSnapFull = isFullBurst;
    burstSnapSimple = simpleBurstVfx;
    burstSnapImpacted = false;
    burstSnapSide = -burstSnapSide;
    burstReadyElapsed = 0;
}

void FixedCourseDemo::ClearBurstSnap() {
    burstSnapElapsed = -1;
    burstSnapRunner = -1;
    burstSnapSimple = false;
    burstSnapImpacted = false;
    burstAutoCooldown = 0;
    burstReadyElapsed = 0;
}

FixedCourseDemo::AutoBurstTiming FixedCourseDemo::AutoBurstTimingAt(float trackTime, float bpm, float chorusDropAt,
                                                                    int burstStage) {
    AutoBurstTiming timing;
    if (trackTime < 0) return timing;
    // Look ahead by the impact time, so that the effect lands on the beat.
    float t = trackTime + BurstImpactAt;
    float d = chorusDropAt - t;
    float p = 60 / std::max(bpm, 60.0f);
    float phase = std::clamp(t - p * std::floor(t / p), 0.0f, p);
    timing.hold = d > 0.08f && d < 3.6f && burstStage == 0;
    timing.onBeat = std::abs(d) <= 0.08f || phase <= 0.085f || phase >= p - 0.055f;
    return timing;
}

void FixedCourseDemo::StepAutoBurst(float dt) {
    burstAutoCooldown = std::max(0.0f, burstAutoCooldown - dt);
    bool ready = run && run->BurstReady();
    bool watching = autoBurst && run && run->Encounter() && ready && !IsBurstSnapActive() && burstAutoCooldown <= 0;
    if (!watching) {
        if (!ready) burstReadyElapsed = 0;
        return;
    }
    burstReadyElapsed += dt;
    for (int slot = 0; slot < run->Count(); ++slot)
        if (run->Item(slot).State() == RunnerState::Blocked) {
            TryBurstWithSource(true);
            return;
        }
    // Without the audio object there is no track clock, so never a hold nor a beat.
    AutoBurstTiming timing =
        streetAudio ? AutoBurstTimingAt(streetAudio->CurrentRunTrackTime(), streetAudio->CurrentRunBpm(),
                                        streetAudio->CurrentChorusDropSeconds(), run->BurstStage())
                    : AutoBurstTimingAt(SilentTrackTime, SilentBpm, SilentChorusDrop, run->BurstStage());
    if (timing.hold) return;
    if (burstReadyElapsed >= 0.12f && (burstReadyElapsed >= 0.52f || timing.onBeat)) TryBurstWithSource(true);
}

void FixedCourseDemo::TriggerRunFanService(int runnerIndex) {
    if (IsHome || paused || !run || run->Complete()) return;
    if (runnerIndex < 0 || runnerIndex >= run->Count() || !run->Item(runnerIndex).OnCourse()) return;
    tourMembersMode = false;
    subject = runnerIndex;
    portrait = false;
    runFanServiceRunner = runnerIndex;
    runFanServiceElapsed = 0;
    runFanServiceStyle = (runFanServiceStyle + 1) % 3;
    if (autoCamera) {
        manualHoldUntil = 0;
        ResetCameraZoom();
    }
    if (!streetAudio) return;
    if (autoCamera) streetAudio->PlayCameraWhoosh();
    else streetAudio->PlayUiConfirm();
}

void FixedCourseDemo::ClearRunFanService() {
    runFanServiceRunner = -1;
    runFanServiceElapsed = -1;
}

void FixedCourseDemo::StepRunFanService(float dt) {
    if (!IsRunFanServiceActive()) return;
    runFanServiceElapsed += dt;
    bool inRun = run && runFanServiceRunner < run->Count();
    if (runFanServiceElapsed >= RunFanServiceDuration || !inRun ||
        run->Item(runFanServiceRunner).State() != RunnerState::Running)
        ClearRunFanService();
}

// The impact moment: the effect at the bursting runner's feet (the stomp
// point for the stomp), and for a healing burst a small bloom at every squad
// mate still on the course.
void FixedCourseDemo::SpawnBurstEffects() {
    if (!run || burstSnapRunner < 0 || burstSnapRunner >= run->Count()) return;
    RunnerView* view = RunView(burstSnapRunner);
    Transform* root = view ? view->Root() : nullptr;
    if (!root) return;
    Color accent = RewardVisuals::RunnerAccent(burstSnapPerformer);
    Vector3 at = burstSnapStyle == BurstStyle::HeelStomp ? view->StompGroundPosition() : root->position();
    BurstShockwaveFx::Spawn(at, root->rotation(), accent, burstSnapFull, burstSnapStyle, false, burstSnapSimple);
    if (burstSnapStyle != BurstStyle::HealBloom) return;
    for (int slot = 0; slot < run->Count(); ++slot) {
        if (slot == burstSnapRunner) continue;
        RunnerState state = run->Item(slot).State();
        if (state != RunnerState::Running && state != RunnerState::Blocked) continue;
        RunnerView* mate = RunView(slot);
        Transform* mateRoot = mate ? mate->Root() : nullptr;
        if (!mateRoot) continue;
        BurstShockwaveFx::Spawn(mateRoot->position(), mateRoot->rotation(), accent, false, BurstStyle::HealBloom, true,
                                burstSnapSimple);
    }
}

double FixedCourseDemo::BurstSlowMotion(float e, bool simple) {
    if (simple) return 1;
    if (e < 0.28f) return 0.32;
    if (e < 0.58f) return 0.13;
    return 0.13 + 0.87 * SmoothStep01((e - 0.58) / 0.66);
}

double FixedCourseDemo::StepBurstSnap(float dt) {
    if (!IsBurstSnapActive()) return 1;
    burstSnapElapsed += dt;
    float e = burstSnapElapsed;
    double k = BurstSlowMotion(e, burstSnapSimple);
    if (!burstSnapImpacted && e >= ActiveBurstImpactAt()) {
        burstSnapImpacted = true;
        SpawnBurstEffects();
        if (streetAudio) streetAudio->PlayBurstImpact(burstSnapStyle, burstSnapFull, burstSnapSimple);
    }
    if (e >= ActiveBurstSnapDuration()) {
        burstSnapElapsed = -1;
        burstAutoCooldown = BurstAutoCooldownSeconds;
    }
    return k;
}

}  // namespace vestrel
