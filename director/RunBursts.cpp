/*
 * Keeps the clocks of a run's burst snap and fan service and works out their effects from them.
 * BeginBurstSnap starts a snap; StepBurstSnap then advances it, fires the impact once, ends it and
 * returns the slow-motion factor for the run. An elapsed time of -1 marks either clock as idle.
 * AutoBurstTimingAt and BurstSlowMotion depend on their arguments alone, while the shutter flash
 * is read from the snap's current time.
 */
#include "director/RunBursts.h"

#include <algorithm>
#include <cmath>

#include "audio_fx/BurstShockwaveFx.h"
#include "audio_fx/StreetAudio.h"
#include "director/CameraMath.h"
#include "screens/DirectorContext.h"
#include "engine/core/Transform.h"
#include "performers/RunnerView.h"
#include "rules/RunnerState.h"
#include "screens/RewardVisuals.h"

namespace vestrel {
using namespace camera_math;
namespace {
// Eases in and out and holds at 0 and 1 outside the range: 0.25 gives about 0.156.
double SmoothStep01(double t) {
    double c = std::clamp(t, 0.0, 1.0);
    return c * c * (3 - 2 * c);
}
}  // namespace

void RunBursts::BeginBurstSnap(int runnerIndex, int performerIndex, bool isFullBurst, bool simple) {
    state.snapElapsed = 0;
    // The inner max keeps the clamp valid for a run without runners; SpawnBurstEffects checks the
    // index again before using it.
    state.snapRunner = ctx.run ? std::clamp(runnerIndex, 0, std::max(ctx.run->Count() - 1, 0)) : 0;
    state.snapPerformer = performerIndex;
    state.snapStyle = BurstShockwaveFx::StyleForPerformer(performerIndex);
    state.snapFull = isFullBurst;
    state.snapSimple = simple;
    state.snapImpacted = false;
    burstSnapSide = -burstSnapSide;
    state.readyElapsed = 0;
}

// Performer, style and strength keep their old values, since the next BeginBurstSnap overwrites
// them.
void RunBursts::ClearBurstSnap() {
    state.snapElapsed = -1;
    state.snapRunner = -1;
    state.snapSimple = false;
    state.snapImpacted = false;
    state.autoCooldown = 0;
    state.readyElapsed = 0;
}

RunBursts::AutoBurstTiming RunBursts::AutoBurstTimingAt(float trackTime, float bpm, float chorusDropAt,
                                                      int burstStage) {
    AutoBurstTiming timing;
    if (trackTime < 0) return timing;
    // Look ahead by the impact time, so that the effect lands on the beat.
    float t = trackTime + BurstImpactAt;
    float d = chorusDropAt - t;
    // Tempos below 60 count as 60, which caps a beat at one second and avoids dividing by zero.
    float p = 60 / std::max(bpm, 60.0f);
    float phase = std::clamp(t - p * std::floor(t / p), 0.0f, p);
    // Holds a burst back in the run-up to the drop: at 56.66 s the impact would land at 57, so a
    // drop at 60 is 3 s off and holds at stage 0.
    timing.hold = d > 0.08f && d < 3.6f && burstStage == 0;
    // Accepts a hit slightly late or early. At 120 bpm a beat is 0.5 s, so phases up to 0.085 or
    // from 0.445 pass.
    timing.onBeat = std::abs(d) <= 0.08f || phase <= 0.085f || phase >= p - 0.055f;
    return timing;
}

void RunBursts::ClearRunFanService() {
    state.fanServiceRunner = -1;
    state.fanServiceElapsed = -1;
}

void RunBursts::StepRunFanService(float dt) {
    if (!IsRunFanServiceActive()) return;
    state.fanServiceElapsed += dt;
    // Tested before the runner's state is read below, because the index may lie outside a run that
    // has changed.
    bool inRun = ctx.run && state.fanServiceRunner < ctx.run->Count();
    if (state.fanServiceElapsed >= RunFanServiceDuration || !inRun ||
        ctx.run->Item(state.fanServiceRunner).State() != RunnerState::Running)
        ClearRunFanService();
}

// The impact moment: the effect at the bursting runner's feet (the stomp
// point for the stomp), and for a healing burst a small bloom at every squad
// mate still on the course.
void RunBursts::SpawnBurstEffects() {
    if (!ctx.run || state.snapRunner < 0 || state.snapRunner >= ctx.run->Count()) return;
    RunnerView* view = ctx.RunView(state.snapRunner);
    Transform* root = view ? view->Root() : nullptr;
    if (!root) return;
    Color accent = RewardVisuals::RunnerAccent(state.snapPerformer);
    Vector3 at = state.snapStyle == BurstStyle::HeelStomp ? view->StompGroundPosition() : root->position();
    BurstShockwaveFx::Spawn(at, root->rotation(), accent, state.snapFull, state.snapStyle, false, state.snapSimple);
    if (state.snapStyle != BurstStyle::HealBloom) return;
    for (int slot = 0; slot < ctx.run->Count(); ++slot) {
        if (slot == state.snapRunner) continue;
        RunnerState runnerState = ctx.run->Item(slot).State();
        // Mates in other states get no bloom.
        if (runnerState != RunnerState::Running && runnerState != RunnerState::Blocked) continue;
        RunnerView* mate = ctx.RunView(slot);
        Transform* mateRoot = mate ? mate->Root() : nullptr;
        if (!mateRoot) continue;
        BurstShockwaveFx::Spawn(mateRoot->position(), mateRoot->rotation(), accent, false, BurstStyle::HealBloom, true,
                                state.snapSimple);
    }
}

// Slows to 0.32, then to 0.13 from 0.28 s, which covers the full burst's impact at 0.34 s. From
// 0.58 s it eases back, passing 0.565 at 0.91 s and reaching 1 at 1.24 s, before the snap ends.
double RunBursts::BurstSlowMotion(float e, bool simple) {
    if (simple) return 1;
    if (e < 0.28f) return 0.32;
    if (e < 0.58f) return 0.13;
    return 0.13 + 0.87 * SmoothStep01((e - 0.58) / 0.66);
}

double RunBursts::StepBurstSnap(float dt) {
    if (!IsBurstSnapActive()) return 1;
    state.snapElapsed += dt;
    float e = state.snapElapsed;
    double k = BurstSlowMotion(e, state.snapSimple);
    // Checked before the end of the snap, so one long step that jumps past both still spawns the
    // effects; the flag keeps them from repeating.
    if (!state.snapImpacted && e >= ActiveBurstImpactAt()) {
        state.snapImpacted = true;
        SpawnBurstEffects();
        if (ctx.streetAudio) ctx.streetAudio->PlayBurstImpact(state.snapStyle, state.snapFull, state.snapSimple);
    }
    if (e >= ActiveBurstSnapDuration()) {
        state.snapElapsed = -1;
        // Set when a snap runs its full course; ClearBurstSnap zeroes it instead.
        state.autoCooldown = BurstAutoCooldownSeconds;
    }
    return k;
}

// A quick flash as the snap opens, and a brighter one on the impact.
float RunBursts::ComputeBurstShutterEnvelope() const {
    float e = state.snapElapsed;
    if (e < 0 || e >= ActiveBurstSnapDuration()) return 0;
    float impact = ActiveBurstImpactAt();
    float start = 0.75f * Smooth(e / 0.09f) * (1 - Smooth((e - 0.18f) / 0.24f));
    // Placed around the impact: for a full burst it rises from 0.30 s to 0.40 s and fades from
    // 0.48 s to 0.72 s.
    float hit = Smooth((e - (impact - 0.04f)) / 0.10f) * (1 - Smooth((e - (impact + 0.14f)) / 0.24f));
    // Takes the stronger of the two flashes, so they do not add up where they overlap.
    float env = C01(std::max(start, hit));
    return state.snapSimple ? env * 0.28f : env;
}

}  // namespace vestrel
