#pragma once
#include <string>

#include "engine/core/Color.h"
#include "rules/StageScoreResult.h"

namespace vestrel {

class GwangalliCourse;
class RunSession;
class SquadLineup;
class StageItemInventory;
struct SquadTacticsSummary;

// Collects the judgement of every burst of a run against the music, for the
// HUD's callout and the stage score at the end.
class StagePerformanceTracker {
public:
    static constexpr int MaxBeatPoints = 4000;

    // Where the run was held: only an encounter run on a course other than the
    // built-in scenic one is scored as a stage.
    enum class CourseKind { None, Scenic, Stage };
    static CourseKind KindOf(const GwangalliCourse* course);

    // What the score reads of a finished run.
    struct RunFacts {
        int count = 0;
        int finishers = 0;
        float meanFinishedHealth = 0;  // over the Finished runners, each clamped to 0..1
        bool encounter = false;
        int burstCount = 0;
        static RunFacts Of(const RunSession& run);
    };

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
                     const StageItemInventory* items, const SquadLineup* lineup, const SquadTacticsSummary& tactics);

    // The stage score of a completed run; the tracker is left as it is.
    StageScoreResult FinalizeRun(const RunSession* run, CourseKind course, bool firstClear, bool alreadyHadS,
                                 const StageItemInventory* items, const SquadLineup* lineup,
                                 const SquadTacticsSummary& tactics) const;
    StageScoreResult FinalizeRun(const RunSession* run, const GwangalliCourse* course, bool firstClear,
                                 bool alreadyHadS, const StageItemInventory* items, const SquadLineup* lineup,
                                 const SquadTacticsSummary& tactics) const {
        return FinalizeRun(run, KindOf(course), firstClear, alreadyHadS, items, lineup, tactics);
    }
    StageScoreResult FinalizeRun(const RunFacts& run, CourseKind course, bool firstClear, bool alreadyHadS,
                                 const StageItemInventory* items, const SquadLineup* lineup,
                                 const SquadTacticsSummary& tactics) const;

private:
    void Callout(const char* text, int points, Color color);
};

}  // namespace vestrel
