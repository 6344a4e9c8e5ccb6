#include "rules/StagePerformanceTracker.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Time.h"
#include "rules/SquadTacticsSummary.h"
#include "rules/StageItemInventory.h"

namespace vestrel {

namespace {
// Stage-score numbers round half to even.
int RoundEven(float value) {
    // The bound keeps the conversion defined whatever the multipliers held.
    return static_cast<int>(std::clamp(std::nearbyint(value), -1.0e9f, 1.0e9f));
}

float PositiveOr(float value, float fallback) { return value > 0 ? value : fallback; }
}  // namespace

void StagePerformanceTracker::Reset() {
    LastCalloutText.clear();
    beatPoints = 0;
    perfectBursts = 0;
    chorusDropHits = 0;
    fullBurstTriggers = 0;
    chorusHitRecorded = false;
    LastCalloutAt = -10.0f;
}

void StagePerformanceTracker::RecordBurst(float trackTime, float bpm, float chorusDropAt, bool fullBurst,
                                          bool manualInput, StageItemInventory* items, const SquadLineup* lineup,
                                          const SquadTacticsSummary& tactics) {
    if (fullBurst) ++fullBurstTriggers;
    const float beat = 60.0f / std::max(60.0f, bpm);
    float phase = 0.25f;
    float dropDistance = 99.0f;
    if (trackTime >= 0) {
        // Bursts land a little after the tap; judge where the move will hit.
        const float t = trackTime + 0.3f;
        phase = std::clamp(t - beat * std::floor(t / beat), 0.0f, beat);
        dropDistance = std::fabs(t - chorusDropAt);
    }
    const float beatOffset = std::min(phase, beat - phase);

    float m = PositiveOr(tactics.CenterBeatMult, 1.0f);
    float window = 0.0f;
    int chorusBonus = 0;
    if (items) {
        m = m * items->BeatScoreMultiplier() * items->BeatScoreMultiplierFor(lineup);
        window = items->PerfectWindowBonus() + items->PerfectWindowBonusFor(lineup);
        chorusBonus = items->ChorusDropBonus() + items->ChorusDropBonusFor(lineup);
    }

    if (!chorusHitRecorded && dropDistance <= 2.0f * window + 1.35f) {
        chorusHitRecorded = true;
        ++perfectBursts;
        ++chorusDropHits;
        const int base = manualInput ? 1600 : 1200;
        const int points = RoundEven(m * static_cast<float>(chorusBonus + base + tactics.CenterChorusBonus));
        Callout(manualInput ? "CHORUS DROP! +" : "CHORUS SYNC! +", points, Color(1, 0.84f, 0.34f, 1));
    } else if (beatOffset <= window + 0.115f) {
        ++perfectBursts;
        const int points = RoundEven((manualInput ? 1200.0f : 860.0f) * m);
        Callout(manualInput ? "PERFECT BEAT! +" : "ON BEAT +", points, Color(1, 0.56f, 0.86f, 1));
    } else if (beatOffset <= window + 0.2f) {
        const int points = RoundEven((manualInput ? 850.0f : 680.0f) * m);
        Callout("GREAT BEAT +", points, Color(0.36f, 0.92f, 1, 1));
    } else {
        Callout("STAGE BURST +", RoundEven(m * 580.0f), Color(0.84f, 0.92f, 1, 1));
    }
}

void StagePerformanceTracker::Callout(const char* text, int points, Color color) {
    LastCalloutText = text + std::to_string(points);
    LastCalloutColor = color;
    beatPoints = static_cast<int>(std::min<long long>(MaxBeatPoints, static_cast<long long>(beatPoints) + points));
    LastCalloutAt = Time::unscaledTime();
}

}  // namespace vestrel
