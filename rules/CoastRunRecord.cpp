/*
 * Loads, checks, updates and writes one course's saved record. Load builds it from the stored
 * fields and hands back an empty one when Plausible refuses the result. Record folds a finished
 * run into the card bits, the counts and the best result, saves, then marks the run so that a
 * repeated call changes nothing. Readers mask or floor the stored numbers, so an odd value in the
 * save does not reach the caller.
 */
#include "rules/CoastRunRecord.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "engine/core/OutsideNumber.h"
#include "engine/core/PlayerPrefs.h"
#include "rules/CappedCounter.h"
#include "rules/RecordFields.h"
#include "rules/RunSession.h"
#include "rules/RunnerCatalog.h"
#include "rules/SavedRecord.h"

namespace vestrel {

namespace {

// A stored negative count reads as none.
int Incremented(int counter) { return CappedCounter::Add(std::max(0, counter), 1, INT_MAX); }

// The run time is kept in single precision; written through its shortest
// decimal form so the saved text reads 58.1, not 58.099998474121094.
double AsWritten(float seconds) {
    char text[32];
    // to_chars writes no terminator, which strtod needs; the range passed above leaves one byte
    // free for it.
    auto end = std::to_chars(text, text + sizeof text - 1, seconds).ptr;
    *end = '\0';
    return std::strtod(text, nullptr);
}

}  // namespace

CoastRunRecord CoastRunRecord::Load(const std::string& key) {
    // The fallback carries the key as well, so recording a run on it saves to the same place.
    CoastRunRecord fresh;
    fresh.storageKey = key;
    auto stored = SavedRecord::Load(key);
    if (!stored) return fresh;

    RecordFields fields(*stored, key + ": ");
    CoastRunRecord record;
    record.storageKey = key;
    record.cardMask = fields.Int("cardMask", 0);
    record.clears = fields.Int("clears", 0);
    record.minaSurvivalFinishes = fields.Int("minaSurvivalFinishes", 0);
    record.harinSurvivalFinishes = fields.Int("harinSurvivalFinishes", 0);
    record.starterJSurvivalFinishes = fields.Int("starterJSurvivalFinishes", 0);
    record.extraSurvivalFinishes = fields.IntList("extraSurvivalFinishes");
    record.bestSurvivors = fields.Int("bestSurvivors", 0);
    record.bestSeconds = OutsideNumber::ToFloatOr(fields.Double("bestSeconds", 0.0), 0.0f);
    fields.KeepOriginalIfUnusable(key);

    if (!record.Plausible()) {
        // The next recorded run overwrites it, so keep what was there.
        if (!fields.HasProblems())
            SavedRecord::KeepUnreadable(key, PlayerPrefs::GetString(key), "implausible best result");
        return fresh;
    }
    return record;
}

bool CoastRunRecord::Plausible() const {
    // A record is written only after a cleared run, so zero clears or zero survivors cannot be
    // genuine.
    return clears > 0 && bestSurvivors >= 1 && bestSurvivors <= 3 && std::isfinite(bestSeconds) && bestSeconds > 0.0f;
}

OrderedJson CoastRunRecord::ToJson() const {
    OrderedJson record;
    record["cardMask"] = cardMask;
    record["clears"] = clears;
    record["minaSurvivalFinishes"] = minaSurvivalFinishes;
    record["harinSurvivalFinishes"] = harinSurvivalFinishes;
    record["starterJSurvivalFinishes"] = starterJSurvivalFinishes;
    record["extraSurvivalFinishes"] = extraSurvivalFinishes;
    record["bestSurvivors"] = bestSurvivors;
    record["bestSeconds"] = AsWritten(bestSeconds);
    return record;
}

bool CoastRunRecord::Save() const { return SavedRecord::Save(storageKey, ToJson()); }

int CoastRunRecord::Record(RunSession& run) {
    if (!run.Complete() || run.Finishers() < 1 || run.Recorded()) return 0;
    unsigned flags = 0;
    // The modulo keeps the shift below 32, the width of the mask; a larger shift would be
    // undefined.
    for (const Runner& runner : run.Runners())
        if (runner.State() == RunnerState::Finished && runner.Performer() >= 0) flags |= 1u << (runner.Performer() % 32);
    // Taken before the merge so that the return value holds just the new cards: 0b001 before and
    // 0b101 finishing gives 0b100.
    unsigned before = static_cast<unsigned>(CardMask());
    cardMask = static_cast<int>(static_cast<unsigned>(cardMask) | flags);

    if (run.Encounter()) {
        for (const Runner& runner : run.Runners())
            if (runner.State() == RunnerState::Finished) AddSurvivalFinish(runner.Performer());
    }
    clears = Incremented(clears);
    float seconds = static_cast<float>(run.ElapsedSeconds());
    // Survivors outrank time: 3 finishers in 70 s replace 2 in 58 s, and time decides only between
    // equal counts. The initial 0 survivors lets a first clear win whatever its time.
    if (run.Finishers() > bestSurvivors || (run.Finishers() == bestSurvivors && seconds < bestSeconds)) {
        bestSurvivors = run.Finishers();
        bestSeconds = seconds;
    }
    Save();
    run.SetRecorded(true);
    return static_cast<int>(flags & ~before);
}

void CoastRunRecord::AddSurvivalFinish(int performer) {
    if (performer < 0 || performer >= RunnerCatalog::Count()) return;
    if (performer == 0) minaSurvivalFinishes = Incremented(minaSurvivalFinishes);
    else if (performer == 1) harinSurvivalFinishes = Incremented(harinSurvivalFinishes);
    else if (performer == 2) starterJSurvivalFinishes = Incremented(starterJSurvivalFinishes);
    else {
        // Performers from 3 up live in the list, offset by 3. Performer 5 on an empty list grows
        // it to three entries, the skipped ones at 0.
        std::size_t entry = static_cast<std::size_t>(performer - 3);
        if (extraSurvivalFinishes.size() <= entry) extraSurvivalFinishes.resize(entry + 1, 0);
        extraSurvivalFinishes[entry] = Incremented(extraSurvivalFinishes[entry]);
    }
}

int CoastRunRecord::CardMask() const {
    int count = RunnerCatalog::Count();
    // Shifting 1 by 31 would overflow a signed int, so from 31 runners on the mask is INT_MAX.
    // Five runners give 31, the low five bits.
    int rosterBits = count >= 31 ? INT_MAX : (1 << count) - 1;
    return cardMask & rosterBits;
}

int CoastRunRecord::SurvivalFinishes(int performer) const {
    int finishes = 0;
    if (performer == 0) finishes = minaSurvivalFinishes;
    else if (performer == 1) finishes = harinSurvivalFinishes;
    else if (performer == 2) finishes = starterJSurvivalFinishes;
    else if (performer >= 3 && performer - 3 < static_cast<int>(extraSurvivalFinishes.size()))
        finishes = extraSurvivalFinishes[performer - 3];
    // Performers without an entry and stored negative counts both read as 0.
    return finishes > 0 ? finishes : 0;
}

}  // namespace vestrel
