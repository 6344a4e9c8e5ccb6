#pragma once
#include "performers/PerformerMotion.h"

namespace vestrel {

struct DirectorContext;

// The burst snap and the fan service of a live run: the camera's slow-motion
// snap onto the bursting runner with its effects on the impact, and the short
// close-up a tapped runner gets. The director decides when either starts (a
// press, the automatic rule, a tap); this keeps their clocks, and a run start
// clears them whole.
class RunBursts {
public:
    static constexpr float BurstSnapDuration = 1.46f;
    static constexpr float BurstSimpleDuration = 0.68f;
    static constexpr float BurstImpactAt = 0.34f;
    static constexpr float BurstSimpleImpactAt = 0.16f;
    static constexpr float RunFanServiceDuration = 2.25f;
    static constexpr float BurstAutoCooldownSeconds = 0.38f;

    struct State {
        bool snapSimple = false;  // the light effects of the simple-burst option, fixed at the snap's start
        bool snapImpacted = false;
        float snapElapsed = -1;
        int snapRunner = -1;
        int snapPerformer = -1;
        BurstStyle snapStyle = BurstStyle::HeelStomp;
        bool snapFull = false;
        float autoCooldown = 0;
        float readyElapsed = 0;  // how long the automatic rule has watched a ready burst
        int fanServiceRunner = -1;
        float fanServiceElapsed = -1;
    };
    State state;
    // Flipped at every snap and never reset, so the first snap swings to -1.
    int burstSnapSide = 1;
    // Advanced at every fan service and never reset, so the first one has style 1.
    int runFanServiceStyle = 0;

    explicit RunBursts(DirectorContext& ctx) : ctx(ctx) {}

    void BeginBurstSnap(int runnerIndex, int performerIndex, bool isFullBurst, bool simple);
    void ClearBurstSnap();
    void ClearRunFanService();
    // The fan service's and the snap's steps of one presentation step, on the
    // unscaled clock `dt`; the snap's returns the slow-motion factor for the run's step.
    void StepRunFanService(float dt);
    double StepBurstSnap(float dt);
    // The run's slow motion at `elapsed` seconds into a snap.
    static double BurstSlowMotion(float elapsed, bool simple);
    // Whether the automatic rule holds for the chorus drop, and whether it is
    // on the beat, for music at `trackTime` (below 0: no music timing).
    struct AutoBurstTiming {
        bool hold = false, onBeat = false;
    };
    static AutoBurstTiming AutoBurstTimingAt(float trackTime, float bpm, float chorusDropAt, int burstStage);
    // The impact moment: the effect at the bursting runner's feet.
    void SpawnBurstEffects();
    // The shutter flash over the snap, 0 to 1.
    float ComputeBurstShutterEnvelope() const;
    float ActiveBurstSnapDuration() const { return state.snapSimple ? BurstSimpleDuration : BurstSnapDuration; }
    float ActiveBurstImpactAt() const { return state.snapSimple ? BurstSimpleImpactAt : BurstImpactAt; }
    bool IsBurstSnapActive() const { return state.snapElapsed >= 0 && state.snapElapsed < ActiveBurstSnapDuration(); }
    bool IsRunFanServiceActive() const {
        return state.fanServiceRunner >= 0 && state.fanServiceElapsed >= 0 &&
               state.fanServiceElapsed < RunFanServiceDuration;
    }

private:
    DirectorContext& ctx;
};

}  // namespace vestrel
