#pragma once
#include <string>

#include "director/RunControlLayout.h"
#include "engine/core/Color.h"
#include "engine/core/Rect.h"
#include "engine/core/Vector2.h"
#include "engine/gui/GUIStyle.h"

namespace vestrel {

struct DirectorContext;
class RunBursts;
class RunCamera;
class RunControls;
class StagePerformanceTracker;

// The live run's heads-up display: the track card, the squad's progress and
// health, the burst orb and its automatic switch, the skill banner of a
// burst, the stage callout and the lyric line. It draws from the run on show
// and hands presses on the runners to the run controls; a press that bursts
// or switches the automatic burst is the director's to act on, so those
// draws say whether they were pressed. Its styles are made once, on first use.
class RunHud {
public:
    // The encounter clock's span, which its bar runs down.
    static constexpr float RunClockSeconds = 90;

    // What the track card says; without the audio object, 125 BPM, the drop at 42.3 s and 74 s long.
    struct ChyronFacts {
        float bpm = 125, drop = 42.3f, length = 0, time = 0;
        bool chorus = false;
        std::string title, meta, clock;
    };

    RunHud(DirectorContext& ctx, RunControls& controls, const RunCamera& camera, const RunBursts& bursts)
        : ctx(ctx), controls(controls), camera(camera), bursts(bursts) {}

    ChyronFacts RunTrackChyronFacts() const;
    void DrawRunTrackChyron(const Rect& rect);
    void DrawUnifiedRunHud(const RunControlLayout& layout);
    // True when the orb was pressed while a burst is ready.
    bool DrawBurstOrb(const Rect& rect);
    // True when the switch was pressed.
    bool DrawBurstAutoToggle(const Rect& rect, bool autoBurst);
    void DrawBurstSkillBanner(const Rect& safe, const RunControlLayout& layout);
    void DrawRunBurstCallout(const Rect& safe, const StagePerformanceTracker& stage);
    void DrawRunLyricSubtitle(const Rect& safe, const RunControlLayout& layout);

    // The numbers behind the drawings, apart so they can be checked.
    static Color RunClockColor(float remainingShare);
    static Color FinishFlagColor(float progress);
    static Vector2 LyricPanelSize(float safeWidth, float wrappedTextHeight);
    static float SkillBannerWidth(float textWidth, float portraitSide, float safeWidth);

private:
    void EnsureRunHudStyles();
    void DrawBurstStagePips(const Rect& rect, int litStage);
    void DrawComicActionSpikes(int count, const Rect& rect, Color accent, float alpha);

    DirectorContext& ctx;
    RunControls& controls;
    const RunCamera& camera;
    const RunBursts& bursts;
    GUIStyle chyronMetaStyle, chyronTimeStyle, chyronTitleStyle;
    GUIStyle burstAutoLabelStyle, burstBannerTitleStyle, lyricSubStyle;
    bool chyronStylesReady = false, hudStylesReady = false;
};

}  // namespace vestrel
