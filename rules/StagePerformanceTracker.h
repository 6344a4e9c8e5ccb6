#pragma once
#include <string>

#include "engine/core/Color.h"
#include "rules/StageScoreResult.h"

namespace vestrel {

class SquadLineup;
class StageItemInventory;
struct SquadTacticsSummary;

// Collects the judgement of every burst of a run against the music, for the
// HUD's callout and the stage score at the end.
class StagePerformanceTracker {
public:
    static constexpr int MaxBeatPoints = 4000;

    int beatPoints = 0;
    int perfectBursts = 0;
    int chorusDropHits = 0;
    int fullBurstTriggers = 0;
    bool chorusHitRecorded = false;
    std::string LastCalloutText;
    Color LastCalloutColor = Color(1, 1, 1, 1);
    float LastCalloutAt = -10.0f;  // unscaled seconds

    void Reset();

    // trackTime: position of the run music at the burst, negative without music
    // timing. items may be absent.
    void RecordBurst(float trackTime, float bpm, float chorusDropAt, bool fullBurst, bool manualInput,
                     StageItemInventory* items, const SquadLineup* lineup, const SquadTacticsSummary& tactics);

private:
    void Callout(const char* text, int points, Color color);
};

}  // namespace vestrel
