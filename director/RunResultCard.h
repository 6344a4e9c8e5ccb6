#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "engine/core/Rect.h"
#include "rules/StageScoreResult.h"

namespace vestrel {

struct DirectorContext;
class AlbumOverlay;
class GwangalliCourse;
class RunEnding;

// What a finished run earned, kept from the run's end until the next run
// start clears it whole: the run bookkeeping writes it, the result card
// shows it.
struct RunResult {
    float revealElapsed = 0;
    std::int64_t prevCheer = 0;  // the team's cheer when the run started
    std::array<std::int64_t, 3> prevXp{};
    std::array<int, 3> prevLevel{};
    int newStampMask = 0;
    int newCardMask = 0;
    std::int64_t runCheer = 0;
    StageScoreResult lastStageScore;
    int lastRunGems = 0;
    std::int64_t lastRunFunds = 0;
    std::int64_t lastRunFans = 0;
};

// The result screen of a finished run: the result card with its runners,
// cheer and rewards, the buttons that replay, go home or start the next
// course, the stage score card of a cleared encounter and the toggle that
// hides the interface over the ending. It draws from the run on show and the
// run's result; starting another run or going home is the director's to do,
// so the card says which button was pressed.
class RunResultCard {
public:
    // Seconds the automatic next course waits on the result screen.
    static constexpr float AutoNextDelay = 3;

    enum class Choice { None, Replay, Home, NextCourse };

    RunResultCard(DirectorContext& ctx, const RunResult& result, RunEnding& ending, AlbumOverlay& album)
        : ctx(ctx), result(result), ending(ending), album(album) {}

    std::string ResultHeadline() const;
    float ResultCardHeight(const Rect& safe) const;
    static int NextStageSecondsLeft(float revealElapsed);
    // `next` is the course after the one run, null after the last.
    Choice DrawVisualResultCard(float width, float height, const Rect& safe, float left, float bottom, float inset,
                                const GwangalliCourse* next);
    bool DrawAutoNextCheckboxButton(const Rect& rect, bool isOn);
    void DrawEndingHideUiToggle(const Rect& safe, float inset, bool landscape);
    void DrawResultStageScoreCard();
    // Where the stage score card of a cleared run sits (GUI units).
    static Rect ResultScoreCardRect(const Rect& safe);

private:
    DirectorContext& ctx;
    const RunResult& result;
    RunEnding& ending;
    AlbumOverlay& album;
};

}  // namespace vestrel
