/*
 * Draws the controls and readouts shown during a run in immediate mode, working them out again
 * from the run, the audio and the burst state on each call. What it keeps between calls is mainly
 * the text styles, made on first use. Portrait taps go straight to the run controls, while the
 * burst orb and the auto switch only report a press and leave the action to the caller. The track
 * card, the runner bar and the orb read the run directly, so one must exist before they are drawn.
 */
#include "director/RunHud.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "audio_fx/StreetAudio.h"
#include "director/RunBursts.h"
#include "director/RunCamera.h"
#include "director/RunControls.h"
#include "rules/StagePerformanceTracker.h"
#include "screens/DirectorContext.h"
#include "screens/GuiKit.h"
#include "screens/RewardVisuals.h"
#include "engine/core/Event.h"
#include "engine/core/Mathf.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Time.h"
#include "engine/gui/GUI.h"
#include "engine/gui/GUISkin.h"
#include "engine/render/Texture2D.h"
#include "rules/GameLocale.h"
#include "rules/RunnerCatalog.h"
#include "rules/StageLyrics.h"

namespace vestrel {
namespace {
constexpr float Pi = 3.14159265f;
constexpr Color Ink{0.05f, 0.06f, 0.12f, 0.96f};
constexpr Color Paper{0.99f, 0.985f, 0.96f, 0.97f};

float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
// Eases in and out with zero slope at both ends: 0.25 gives about 0.156 and 0.5 stays 0.5. Input
// outside 0 to 1 is clamped first.
float Smooth01(float v) {
    float c = Clamp01(v);
    return c * c * (3 - 2 * c);
}
Color Blend(Color a, Color b, float t) { return Color::Lerp(a, b, t); }
Color Alpha(Color c, float a) { return c.WithAlpha(a); }
void Fill(const Rect& r, Color c, float radius) { RewardVisuals::DrawRoundedRect(r, c, radius); }
void Rim(const Rect& r, Color c, float width, float radius) { RewardVisuals::DrawRoundedRim(r, c, width, radius); }
// Draws nothing itself, so artwork drawn at the same rectangle acts as the button.
bool InvisibleButton(const Rect& r) { return GUI::Button(r, GUIContent::none, GUIStyle::none()); }
bool PointerIn(const Rect& r) { return Event::current && r.Contains(Event::current->mousePosition); }

GUIStyle Label(int size, TextAnchor alignment, bool wrap) {
    GUIStyle s = GUI::skin().label;
    s.fontSize = size;
    s.fontStyle = FontStyle::Bold;
    s.alignment = alignment;
    s.wordWrap = wrap;
    s.clipping = TextClipping::Clip;
    return s;
}

// Overwrites the style's text colour on each call, which lets one style serve both a shadow and
// the text over it.
void Text(const Rect& r, const std::string& text, GUIStyle& style, Color c) {
    style.normal.textColor = c;
    GUI::Label(r, GUIContent(text), style);
}

// Restores the GUI transform when the scope ends, also when drawing throws.
struct MatrixScope {
    // Also serves as the base for new transforms inside the scope. Nested scopes unwind from the
    // inside out, so each returns to the transform it found.
    Matrix4x4 saved = GUI::matrix();
    ~MatrixScope() { GUI::SetMatrix(saved); }
};

// Reads from right to left: move the pivot to the origin, scale and rotate, move back. The pivot
// itself stays in place. Callers multiply it after the saved matrix, so the outer GUI scale still
// applies.
Matrix4x4 AboutPoint(Vector2 pivot, float degrees, float scale) {
    Vector3 p(pivot.x, pivot.y, 0);
    return Matrix4x4::Translate(p) *
           Matrix4x4::TRS(Vector3(0, 0, 0), Quaternion::Euler(0, 0, degrees), Vector3(scale, scale, 1)) *
           Matrix4x4::Translate(Vector3(-p.x, -p.y, 0));
}

std::string TrackClock(float seconds) {
    // Rounds down and shows negative time as zero: 74.9 becomes 1:14 and 125 becomes 2:05.
    int s = std::max(0, int(std::floor(seconds)));
    char text[16];
    std::snprintf(text, sizeof text, "%d:%02d", s / 60, s % 60);
    return text;
}

}  // namespace

// Scenic runs draw the lyric without ever drawing the burst switch, so either may make the styles first.
void RunHud::EnsureRunHudStyles() {
    if (hudStylesReady) return;
    burstAutoLabelStyle = Label(10, TextAnchor::MiddleCenter, true);
    burstBannerTitleStyle = Label(16, TextAnchor::MiddleCenter, false);
    lyricSubStyle = Label(12, TextAnchor::MiddleCenter, true);
    hudStylesReady = true;
}

Color RunHud::FinishFlagColor(float progress) {
    return progress >= 0.92f ? RewardVisuals::XpGold : Color(1, 1, 1, 0.85f);
}

// The argument is the share of time left, not time used. Above 0.28 the colour moves from amber to
// gold; at 0.28 or less it switches to the low-health colour without a blend.
Color RunHud::RunClockColor(float c) {
    return c > 0.28f ? Blend(RewardVisuals::XpAmber, RewardVisuals::XpGold, c) : RewardVisuals::HpLow;
}

// A safe width of 390 with text 30 high gives 336 by 44; a safe width of 340 narrows the panel to
// 320. Both two-line heights are 44 or more and both one-line heights are below it, which
// DrawRunLyricSubtitle uses to tell them apart.
Vector2 RunHud::LyricPanelSize(float safeWidth, float textHeight) {
    bool wide = safeWidth >= 560;
    float width = std::min(wide ? 440.0f : 336.0f, safeWidth - 20);
    bool twoLines = textHeight > (wide ? 21 : 19);
    float height = twoLines ? (wide ? 46.0f : 44.0f) : (wide ? 30.0f : 28.0f);
    return {width, height};
}

// The upper bound never drops under the lower one, so a narrow safe area gets the smallest banner.
float RunHud::SkillBannerWidth(float textWidth, float portraitSide, float safeWidth) {
    // Text 90 wide with a 34 portrait gives 158. At a safe width of 240 the upper bound would be
    // 132, so it is raised to 152; std::clamp is undefined when its bounds are the wrong way
    // round.
    return std::clamp(textWidth + portraitSide + 34, 152.0f, std::max(152.0f, std::min(safeWidth - 108, 248.0f)));
}

RunHud::ChyronFacts RunHud::RunTrackChyronFacts() const {
    // Without the audio object the card shows the stage track's own facts.
    ChyronFacts f;
    f.title = ctx.activeStageTrack ? ctx.activeStageTrack->Title : std::string();
    // A negative time marks a clock that is not known yet; further down it is replaced by the
    // run's elapsed time.
    f.time = -1;
    if (ctx.streetAudio) {
        f.bpm = ctx.streetAudio->CurrentRunBpm();
        f.drop = ctx.streetAudio->CurrentChorusDropSeconds();
        f.title = ctx.streetAudio->CurrentRunTrackTitle();
        if (f.title.empty()) f.title = StreetAudio::ResolveStageTrackTitle(ctx.activeCourse ? &*ctx.activeCourse : nullptr);
        f.time = ctx.streetAudio->CurrentRunTrackDisplayTime();
        f.length = ctx.streetAudio->CurrentRunTrackLength();
    }
    if (f.time < 0) f.time = std::max(0.0f, ctx.run ? float(ctx.run->ElapsedSeconds()) : 0.0f);
    // A length of 0.1 or less is shown as 74 seconds. DrawRunTrackChyron applies the same fallback
    // for its progress bar, so change both together or the clock and the bar will disagree.
    float len = f.length <= 0.1f ? 74 : f.length;
    f.chorus = f.drop <= f.time;
    bool remix = ctx.activeStageTrack && ctx.activeStageTrack->IsRemix();
    char meta[64];
    int shownBpm = int(std::nearbyint(f.bpm));
    // Pause comes before the drop and verse texts, so a paused run hides the tempo. The output is
    // limited to the buffer size.
    if (ctx.paused) std::snprintf(meta, sizeof meta, "PAUSE");
    else if (f.chorus) std::snprintf(meta, sizeof meta, "%sDROP · %d BPM", remix ? "REMIX " : "", shownBpm);
    else std::snprintf(meta, sizeof meta, "%s · %d BPM", remix ? "REMIX" : "ON AIR", shownBpm);
    f.meta = meta;
    f.clock = TrackClock(f.time) + " / " + TrackClock(len);
    return f;
}

// Skips rectangles too small for its fixed offsets. Over the first 0.45 seconds of the run the
// card slides in from 16 units to the left and fades up from 15 percent; halfway through it is 8
// units out at 57.5 percent.
void RunHud::DrawRunTrackChyron(const Rect& rect) {
    if (rect.width < 128 || rect.height < 28) return;
    ChyronFacts facts = RunTrackChyronFacts();
    float t = facts.time;
    bool chorus = facts.chorus;
    Color verse = RewardVisuals::RouteCyan, chorusColor = RewardVisuals::XpGold;
    if (ctx.streetAudio) {
        verse = ctx.streetAudio->CurrentVerseColor();
        chorusColor = ctx.streetAudio->CurrentChorusColor();
    }
    float elapsed = float(ctx.run->ElapsedSeconds());
    float k = Smooth01(elapsed / 0.45f);
    float x = rect.x - 16 * (1 - k), y = rect.y, w = rect.width, h = rect.height;
    float a = 0.15f + 0.85f * k;
    float len = facts.length <= 0.1f ? 74 : facts.length;
    float progress = Clamp01(t / len), dropMark = Clamp01(facts.drop / len);
    Color accent = ctx.paused ? RewardVisuals::XpAmber : chorus ? chorusColor : verse;
    float beat = 0;
    if (!ctx.paused) {
        // The pulse is 1 on the beat and falls towards 0 before the next. At 120 BPM and 1.25
        // seconds the phase is 2.5, so the remaining half beat gives 0.5 to the power 2.2, about
        // 0.22.
        float phase = facts.bpm / 60 * t;
        beat = std::pow(1 - (phase - std::floor(phase)), 2.2f);
    }
    Fill(Rect(x, y, w, h), Color(0.04f, 0.05f, 0.09f, 0.64f * a), 10);
    Rim(Rect(x, y, w, h), Alpha(accent, a * (0.42f + 0.28f * beat)), 1, 10);
    Fill(Rect(x + 5, y + 6, 3, h - 14), Alpha(accent, 0.95f * a), 1.5f);
    // The bars run on unscaled time rather than the track position, each at its own speed, so they
    // do not move in step. While paused they hold a low, fixed staircase.
    float phi = ctx.paused ? 0 : facts.bpm / 60 * Time::unscaledTime() * Pi;
    for (int i = 0; i < 3; ++i) {
        float level = ctx.paused ? 0.08f * i : 0.76f * std::fabs(std::sin(1.15f * i + phi * (1 + 0.37f * i)));
        float base = ctx.paused ? 0.2f : 0.24f;
        // Height stays between 3 and 15, and the bars grow upwards from a common base line.
        float bar = std::max(3.0f, 15 * Clamp01((0.72f + 0.28f * beat) * (level + base)));
        Fill(Rect(x + 12 + 4.5f * i, y + 27 - bar, 2.8f, bar), Alpha(Blend(accent, Color::white, 0.22f * i), 0.92f * a),
             1.2f);
    }
    if (!chyronStylesReady) {
        chyronMetaStyle = Label(8, TextAnchor::MiddleLeft, false);
        chyronTimeStyle = Label(9, TextAnchor::MiddleRight, false);
        chyronTitleStyle = Label(11, TextAnchor::MiddleLeft, false);
        chyronStylesReady = true;
    }
    Color dot = ctx.paused ? Alpha(RewardVisuals::XpAmber, 0.85f * a)
                       : Alpha(chorus ? chorusColor : Color(1, 0.36f, 0.56f, 1), a * (0.45f + 0.55f * Clamp01(beat)));
    Fill(Rect(x + 28, y + 7.5f, 5, 5), dot, 2.5f);
    Text(Rect(x + 36, y + 3.5f, std::max(40.0f, w - 100), 12), facts.meta, chyronMetaStyle,
         Alpha(Blend(Color(0.86f, 0.9f, 0.96f, 1), accent, 0.35f), 0.92f * a));
    Text(Rect(x + w - 68, y + 3, 60, 13), facts.clock, chyronTimeStyle, Color(0.94f, 0.96f, 1, 0.88f * a));
    // The dark copy sits one unit lower and must come first, as it is the shadow of the white
    // title.
    Text(Rect(x + 28, y + 16.5f, w - 36, 16), facts.title, chyronTitleStyle, Color(0.02f, 0.02f, 0.05f, 0.72f * a));
    Text(Rect(x + 28, y + 15.5f, w - 36, 16), facts.title, chyronTitleStyle, Color(1, 1, 1, 0.98f * a));
    Fill(Rect(x + 8, y + h - 4, w - 16, 2), Color(1, 1, 1, 0.16f * a), 1);
    Fill(Rect(x + 8, y + h - 4, std::max(2.0f, (w - 16) * progress), 2), Alpha(accent, 0.95f * a), 1);
    // The drop mark is left out within 5 percent of either end. A drop at 30 seconds in a 120
    // second track lands at a quarter of the bar.
    if (dropMark > 0.05f && dropMark < 0.95f)
        Fill(Rect(x + 8 + (w - 16) * dropMark - 1, y + h - 5, 2, 4), Alpha(chorusColor, a * (chorus ? 1 : 0.75f)), 0);
}

// Has two layouts. Without an encounter it is one row of portraits followed by the subject's
// progress; with one, progress and the run clock share the upper row and the runners' health cells
// fill the lower.
void RunHud::DrawUnifiedRunHud(const RunControlLayout& layout) {
    const Rect& R = layout.Hud;
    GuiKit::DrawGlassSurface(R, false, false, 14);
    float right = R.x + R.width - 8, cy = R.y + R.height / 2;
    double length = ctx.activeCourse ? ctx.activeCourse->Length() : 0;
    float p = 0;
    // Progress stays 0 when the course has no length or the subject is not a valid slot, which
    // avoids both a division by zero and a bad index.
    if (length > 0 && ctx.subject >= 0 && ctx.subject < ctx.run->Count())
        p = Clamp01(float(ctx.run->Item(ctx.subject).Distance() / length));
    // Squaring the progress holds the cyan longer: at half distance the blend is only a quarter
    // gold.
    Color progressColor = Blend(RewardVisuals::RouteCyan, RewardVisuals::XpGold, std::min(p * p, 1.0f));
    int n = ctx.run->Count();

    if (!ctx.run->Encounter()) {
        float x = R.x + 6, s = R.height - 12;
        for (int i = 0; i < n; ++i) {
            const Runner& runner = ctx.run->Item(i);
            bool me = i == ctx.subject;
            Color border = me && ctx.paused ? RewardVisuals::HpMid
                           : me         ? Color::white
                                        : RewardVisuals::RunnerAccent(runner.Performer());
            Rect cell(x, cy - s / 2, s, s);
            RewardVisuals::DrawPortraitThumb(cell, ctx.RunnerPortrait(runner.Performer()), border, me ? 2 : 1.3f,
                                             me && ctx.paused, true);
            if (me && ctx.paused)
                RewardVisuals::DrawIcon(Rect(cell.x + 6, cell.y + 6, s - 12, s - 12), HudIcon::Pause, Color::white);
            // The button is not created at all while paused or for a runner who is off the course,
            // so such portraits do not react to taps.
            if (!ctx.paused && runner.OnCourse() && InvisibleButton(cell)) controls.HandleRunnerTapWithDoubleTap(i);
            x += s + 5;
        }
        x += 4;
        // Leaves 16 units at the right for the flag, but never shrinks the bar below 24; the
        // marker clamp on the bar needs that positive width.
        float bw = std::max(right - x - 16, 24.0f);
        RewardVisuals::DrawColorBar(Rect(x, cy - 4.5f, bw, 9), p, progressColor);
        Fill(Rect(std::clamp(x + p * bw - 4.5f, x, x + bw - 9), cy - 4.5f, 9, 9), Color::white, 4.5f);
        RewardVisuals::DrawIcon(Rect(x + bw + 3, cy - 6, 12, 12), HudIcon::Flag, FinishFlagColor(p));
        if (camera.state.tourMembersMode)
            RewardVisuals::DrawIcon(Rect(x, R.y + R.height - 16, 12, 12), HudIcon::Tour, RewardVisuals::XpGold);
        return;
    }

    float W = R.width - 16, left = R.x + 8, top = R.y + 6;
    // Gives about 62 percent of the row to progress and the rest to the clock. For a panel 316
    // wide, W is 300, split is 181 and the progress bar is 165.
    float split = std::max(0.62f * W - 5, 60.0f), bw = std::max(split - 16, 24.0f);
    RewardVisuals::DrawColorBar(Rect(left, top + 3.5f, bw, 7), p, progressColor);
    Fill(Rect(std::clamp(left + p * bw - 4, left, left + bw - 8), top + 3, 8, 8), Color::white, 4);
    RewardVisuals::DrawIcon(Rect(left + bw + 3, top + 1, 12, 12), HudIcon::Flag, FinishFlagColor(p));
    // Share of the run clock still left, held at 0 once the time has run out.
    float c = Clamp01((RunClockSeconds - float(ctx.run->ElapsedSeconds())) / RunClockSeconds);
    Color clock = RunClockColor(c);
    RewardVisuals::DrawIcon(Rect(left + split + 10, top + 1.5f, 11, 11), HudIcon::Clock, clock);
    float clockX = left + split + 25;
    RewardVisuals::DrawColorBar(Rect(clockX, top + 4, std::max(right - clockX, 20.0f), 6), c, clock);
    Fill(Rect(left, R.y + 22, W, 1), Color(1, 1, 1, 0.14f), 0);

    // Takes the 8 unit gaps out before dividing: 300 shared by three runners gives cells of about
    // 94.7. The single-cell branch also covers a count of zero, which must not be divided by.
    float cw = n > 1 ? (W - 8 * (n - 1)) / n : W;
    float ry = R.y + 25, rh = R.height - 30, y = ry + rh / 2;
    float ps = std::clamp(rh - 2, 20.0f, 26.0f);
    float d = float(ctx.run->ElapsedSeconds() - ctx.run->LastHealAt());
    // The heal glow rises and falls once in the 1.15 seconds after a heal, strongest at 0.575.
    // Outside that time it is 0.
    float g = d >= 0 && d < 1.15f ? std::sin((1 - d / 1.15f) * Pi) : 0;
    for (int i = 0; i < n; ++i) {
        const Runner& runner = ctx.run->Item(i);
        RunnerState state = runner.State();
        bool out = state == RunnerState::Caught || state == RunnerState::TimedOut;
        bool done = state == RunnerState::Finished;
        bool me = i == ctx.subject;
        bool healer = RunnerCatalog::RoleOf(runner.Performer()) == RunnerRole::Healer;
        // The order sets the priority: out, finished, glowing healer, subject, then the runner's
        // own accent. A subject who is caught therefore shows the low-health border, not the white
        // one.
        Color border = out    ? RewardVisuals::HpLow
                       : done ? RewardVisuals::XpGold
                       : g > 0.1f && healer ? RewardVisuals::HpHigh
                       : me                 ? Color::white
                                            : RewardVisuals::RunnerAccent(runner.Performer());
        float cx = left + (cw + 8) * i;
        Rect face(cx, y - ps / 2, ps, ps);
        RewardVisuals::DrawPortraitThumb(face, ctx.RunnerPortrait(runner.Performer()), border, me ? 2 : 1.3f,
                                         out || (me && ctx.paused), true);
        if (me && ctx.paused)
            RewardVisuals::DrawIcon(Rect(face.x + 5, face.y + 5, ps - 10, ps - 10), HudIcon::Pause, Color::white);
        if (healer) {
            Rect badge(face.xMax() - 9, face.yMax() - 9, 10, 10);
            Fill(badge, Color(0.06f, 0.14f, 0.12f, 0.94f), 5);
            RewardVisuals::DrawIcon(Rect(badge.x + 1, badge.y + 1, 8, 8), HudIcon::HealCross, RewardVisuals::HpHigh);
        }
        bool glowing = !out && !done && g > 0.08f;
        float hx = face.xMax() + 6, cellRight = cx + cw;
        // Keeps 15 units free at the right when a status icon will be drawn and 2 otherwise. The
        // 0.08 limit matches the one for glowing, so the healing cross does not cover the bar.
        float hw = std::max(cellRight - (out || done || g > 0.08f ? 15 : 2) - hx, 18.0f);
        // A runner who is out shows an empty bar whatever health remains. A finisher keeps the
        // real ratio and changes only in colour.
        float ratio = out ? 0 : runner.HealthRatio();
        Color health = done ? RewardVisuals::XpGold : RewardVisuals::HealthColor(ratio);
        if (glowing) health = Blend(health, Color(0.55f, 1, 0.78f, 1), Clamp01(0.65f * g));
        Rect bar(hx, y - 4, hw, 8);
        RewardVisuals::DrawColorBar(bar, ratio, health);
        // The heal rim takes the place of the shield rim while it lasts, so the two are not drawn
        // over each other.
        if (glowing) Rim(bar, Color(0.42f, 1, 0.70f, 0.85f * g), 1.4f, 4);
        else if (ctx.run->ShieldRemaining() > 0 && runner.OnCourse()) Rim(bar, RewardVisuals::BurstCyan, 1.3f, 4);
        Rect status(cellRight - 12, y - 6, 12, 12);
        if (done) RewardVisuals::DrawIcon(status, HudIcon::Crown, RewardVisuals::XpGold);
        else if (out) RewardVisuals::DrawIcon(status, HudIcon::Close, RewardVisuals::HpLow);
        else if (glowing) RewardVisuals::DrawIcon(status, HudIcon::HealCross, Color(0.4f, 1, 0.68f, Clamp01(1.2f * g)));
        // The whole cell takes the tap, not just the portrait, under the same conditions as in the
        // single-row layout.
        if (!ctx.paused && runner.OnCourse() && InvisibleButton(Rect(cx, ry, cw, rh))) controls.HandleRunnerTapWithDoubleTap(i);
    }
}

// Shows one of three states: burst running, still charging, or ready. The first two return false
// early, so a press can be reported only when the burst is ready.
bool RunHud::DrawBurstOrb(const Rect& O) {
    bool full = ctx.run->FullBurstActive(), ready = ctx.run->BurstReady();
    // A pulse between 0 and 1 about every 0.84 seconds. It uses unscaled time, so it keeps going
    // when game time is slowed or stopped.
    float k = 0.5f + 0.5f * std::sin(Time::unscaledTime() * 7.5f);
    using RV = RewardVisuals;
    if (full || ready) {
        Color halo = full ? Blend(RV::BurstCyan, RV::BurstGold, k) : Alpha(RV::BurstGold, 0.35f + 0.43f * k);
        Rim(Rect(O.x - 3, O.y - 3, O.width + 6, O.height + 6), halo, 2.2f, 21);
    }
    GuiKit::DrawGlassSurface(O, full || ready, ready && PointerIn(O), 18);
    float bottom = O.y + O.height;
    if (full) {
        // The full length depends on the number of runners. The divisor is at least 1 second, so a
        // very short or zero duration cannot break the bar.
        float e = Clamp01(float(ctx.run->FullBurstRemaining() /
                                std::max(RunSession::FullBurstDurationForCount(ctx.run->Count()), 1.0)));
        Color tint = Blend(RV::BurstCyan, RV::BurstGold, Clamp01(0.45f + 0.35f * k));
        Fill(Rect(O.x + 2, O.y + 2, O.width - 4, O.height - 4), Alpha(tint, 0.3f), 16);
        RV::DrawIcon(Rect(O.x + 14, O.y + 8, O.width - 28, O.height - 26), HudIcon::Burst, Color::white);
        RV::DrawColorBar(Rect(O.x + 8, bottom - 12, O.width - 16, 6), e, tint);
        return false;
    }
    if (!ready) {
        float c = Clamp01(float(ctx.run->Charge()));
        float age = float(ctx.run->ElapsedSeconds() - ctx.run->LastChargeDrainAt());
        // Flashes red for 0.45 seconds after charge is drained, fading evenly from 1 to 0. An age
        // below zero gives no flash.
        float f = age >= 0 && age <= 0.45f ? 1 - age / 0.45f : 0;
        // The fill rises from the bottom with the charge: an orb 64 high at half charge holds 24
        // units. A height of 1 or less is not drawn.
        float h = (O.height - 16) * c;
        if (h > 1) {
            Color liquid = Blend(RV::BurstCyan, RV::BurstGold, std::min(c * c, 1.0f));
            if (f > 0.01f) liquid = Blend(liquid, RV::HpLow, Clamp01(0.72f * f));
            Fill(Rect(O.x + 4, bottom - 12 - h, O.width - 8, h), Alpha(liquid, 0.44f), 10);
        }
        if (f > 0.01f) Rim(O, Alpha(RV::HpLow, 0.85f * f), 2, 18);
        RV::DrawIcon(Rect(O.x + 15, O.y + 9, O.width - 30, O.height - 28), HudIcon::Burst,
                     Color(1, 1, 1, 0.42f + 0.58f * c));
        RV::DrawSegmentedDots(Rect(O.x + 8, bottom - 11, O.width - 16, 7), 3, 0, RV::BurstGold);
        return false;
    }
    int next = ctx.run->NextBurstRunnerIndex();
    // Falls back to the subject when the run names no valid next runner, so the portrait lookup
    // gets a usable slot.
    int slot = next >= 0 && next < ctx.run->Count() ? next : ctx.subject;
    RV::DrawPortraitThumb(Rect(O.x + 7, O.y + 6, O.width - 14, O.height - 20), ctx.RunnerPortrait(ctx.RunPerformer(slot)),
                          RV::BurstGold, 1.6f, false, true);
    Rect disc(O.x + O.width - 20, O.y + 3, 17, 17);
    Fill(disc, RV::BurstGold, 8.5f);
    RV::DrawIcon(Rect(disc.x + 2, disc.y + 2, 13, 13), HudIcon::Burst, Color(0.08f, 0.10f, 0.16f, 1));
    RV::DrawSegmentedDots(Rect(O.x + 8, bottom - 12, O.width - 16, 8), 3, ctx.run->NextBurstStage(), RV::BurstGold);
    // Comes last so that the finished artwork serves as the button face; starting the burst is up
    // to the caller.
    return InvisibleButton(O);
}

// Does not change the setting. It returns true on a press, and the caller has to flip the value it
// passes in.
bool RunHud::DrawBurstAutoToggle(const Rect& A, bool autoBurst) {
    EnsureRunHudStyles();
    float radius = A.height / 2;
    GuiKit::DrawGlassSurface(A, autoBurst, PointerIn(A), radius);
    if (autoBurst) Rim(A, Alpha(RewardVisuals::BurstCyan, 0.72f), 1.2f, radius);
    std::string text = autoBurst ? GameLocale::T("자동", "AUTO", "自動", "自动") : GameLocale::T("수동", "MAN", "手動", "手动");
    Text(A, text, burstAutoLabelStyle, autoBurst ? Color::white : Color(0.78f, 0.84f, 0.90f, 0.85f));
    return InvisibleButton(A);
}

void RunHud::DrawBurstSkillBanner(const Rect& safe, const RunControlLayout& layout) {
    EnsureRunHudStyles();
    float t = bursts.state.snapElapsed;
    bool simple = bursts.state.snapSimple;
    // The simple banner starts to leave at 0.48 seconds and is gone by 0.68; the full one starts
    // at 1.10 and is gone by 1.46.
    float fadeIn = simple ? 0.13f : 0.17f, outStart = simple ? 0.48f : 1.10f, outLength = simple ? 0.20f : 0.36f;
    float size = simple ? 28.0f : 34.0f, BH = simple ? 34.0f : 42.0f;
    float in = Clamp01((t - 0.01f) / fadeIn);
    float out = Smooth01((t - outStart) / outLength);
    float a = Smooth01(in) * (1 - out);
    // Returns before any transform or tint is changed, so a faded banner costs little and leaves
    // nothing to restore.
    if (a <= 0.02f) return;
    // The style is shared between both banner kinds, so the size has to be set before CalcSize, or
    // the width would come from the previous banner's font.
    burstBannerTitleStyle.fontSize = simple ? 14 : 16;
    // The move's own name comes with the burst effects; until then the banner names the runner.
    std::string title = RunnerCatalog::DisplayName(bursts.state.snapPerformer);
    float textWidth = burstBannerTitleStyle.CalcSize(GUIContent(title)).x;
    float BW = SkillBannerWidth(textWidth, size, safe.width);
    // Grows from 0.62 to 1.09 during the fade-in, then settles to 1 between 0.18 and 0.30 seconds.
    // Both branches give 1.09 where they meet, so the scale does not jump.
    float pop = in < 1 ? 0.62f + 0.47f * Clamp01(std::sin(in * Pi / 2)) : 1.09f - 0.09f * Clamp01((t - 0.18f) / 0.12f);
    Color accent = RewardVisuals::RunnerAccent(bursts.state.snapPerformer);
    float x0 = safe.x + 16;
    // Sits 14 below the track card and at least 58 below the safe top, then lifts by 8 as it fades
    // out.
    float y0 = std::max(layout.TrackChyron.y + layout.TrackChyron.height + 14, safe.y + 58) - 8 * out;
    MatrixScope banner;
    GUI::SetMatrix(banner.saved * AboutPoint({x0 + BW / 2, y0 + BH / 2}, -3.4f, pop));
    // The spikes fade sooner than the banner: they reach zero at about 0.60 seconds in the simple
    // form and 1.28 in the full one.
    float spikeAlpha = Clamp01(1.35f - t / (simple ? 0.442f : 0.949f)) * a;
    if (spikeAlpha > 0.04f) DrawComicActionSpikes(simple ? 4 : 6, Rect(x0, y0, BW, BH), accent, spikeAlpha);
    {
        // This scope starts from the banner's tilt and adds 32 degrees for the small tail. It must
        // close before the body is drawn, or the body would turn with it.
        MatrixScope tag;
        GUI::SetMatrix(tag.saved * AboutPoint({x0 + 0.66f * BW, y0 + BH + 1}, 32, 1));
        Fill(Rect(x0 + 0.66f * BW - 2, y0 + BH - 3, 14, 14), Alpha(Ink, 0.96f * a), 2);
        Fill(Rect(x0 + 0.66f * BW - 5, y0 + BH - 6, 14, 14), Alpha(Ink, 0.96f * a), 2);
        Fill(Rect(x0 + 0.66f * BW - 3, y0 + BH - 6, 10, 11), Alpha(Paper, 0.97f * a), 1.5f);
    }
    // Layers go from back to front: offset shadow, paper, accent strip, outline. The tail is drawn
    // earlier so that the paper covers its upper part.
    Fill(Rect(x0 + 4, y0 + 4, BW, BH), Alpha(Ink, 0.96f * a), 0.46f * BH);
    Fill(Rect(x0, y0, BW, BH), Alpha(Paper, 0.97f * a), 0.46f * BH);
    Fill(Rect(x0 + 12, y0 + 3, BW - 24, 3.5f), Alpha(accent, 0.72f * a), 2);
    Rim(Rect(x0, y0, BW, BH), Alpha(Ink, 0.96f * a), 2.4f, 0.46f * BH);
    Color savedTint = GUI::color;
    // The portrait call takes no opacity, so the fade goes through the global tint. It is put back
    // straight after, because the title colours already carry the same fade.
    GUI::color = Color(1, 1, 1, a);
    RewardVisuals::DrawPortraitThumb(Rect(x0 + 5, y0 + BH / 2 - size / 2, size, size),
                                     ctx.RunnerPortrait(bursts.state.snapPerformer), accent, 2, false, true);
    GUI::color = savedTint;
    // When the banner width was not clamped, this leaves the measured text width plus 17 units; a
    // longer name is clipped.
    Rect text(x0 + size + 9, y0 + 1, BW - size - 17, BH - 2);
    Text(Rect(text.x + 1.5f, text.y + 1.5f, text.width, text.height), title, burstBannerTitleStyle,
         Alpha(accent, 0.45f * a));
    Text(text, title, burstBannerTitleStyle, Alpha(Ink, 0.96f * a));
}

// Lights the first litStage of three pips and dims the rest; 0 dims all of them. The row is 3
// sides plus two gaps of 5, so 34 wide at full size, and is centred in the rectangle.
void RunHud::DrawBurstStagePips(const Rect& rect, int litStage) {
    float side = std::min(rect.height, 8.0f);
    float x = rect.x + (rect.width - (3 * side + 10)) / 2;
    float y = rect.y + (rect.height - side) / 2;
    for (int i = 0; i < 3; ++i)
        RewardVisuals::DrawIcon(Rect(x + i * (side + 5), y, side, side), HudIcon::Diamond,
                                i < litStage ? RewardVisuals::BurstGold : RewardVisuals::DimIcon);
}

void RunHud::DrawComicActionSpikes(int count, const Rect& r, Color accent, float alpha) {
    struct Spike {
        float ax, ay, angle, w, h;
        bool accented;
    };
    float L = r.x, R = r.x + r.width, T = r.y, B = r.y + r.height;
    // The order matters because a smaller count takes the first entries: four gives the spikes at
    // the left and right, six adds the ones above and below.
    const Spike spikes[6] = {
        {R + 2, T + 4, -28, 16, 3.2f, true},           {L - 2, T + 6, -152, 11, 2.2f, false},
        {R + 4, B - 6, 22, 16, 3.2f, true},            {L - 4, B - 6, 158, 11, 2.2f, false},
        {L + 0.72f * r.width, T - 3, -62, 16, 3.2f, true}, {L + 0.25f * r.width, B + 3, 118, 11, 2.2f, false},
    };
    constexpr Color Cream{1, 0.98f, 0.92f, 1};
    MatrixScope scope;
    for (int i = 0; i < std::min(count, 6); ++i) {
        const Spike& s = spikes[i];
        // Starts from the saved matrix each time. Building on the current one would add up the
        // rotations from spike to spike.
        GUI::SetMatrix(scope.saved * AboutPoint({s.ax, s.ay}, s.angle, 1));
        Color c = s.accented ? Alpha(accent, alpha * 0.92f) : Alpha(Cream, alpha * 0.9f);
        Fill(Rect(s.ax, s.ay - s.h / 2, s.w, s.h), c, s.h / 2);
    }
}

// Lasts 1.35 seconds: it fades in over 0.12 and out over the last half second, since the factor 2
// turns 0.85 to 1.35 into 0 to 1. A start time in the future or an empty text draws nothing.
void RunHud::DrawRunBurstCallout(const Rect& safe, const StagePerformanceTracker& stage) {
    float t = Time::unscaledTime() - stage.LastCalloutAt;
    if (t < 0 || t > 1.35f || stage.LastCalloutText.empty()) return;
    float a = Smooth01(t / 0.12f) * (1 - Smooth01((t - 0.85f) * 2));
    Color c = stage.LastCalloutColor;
    // It rises from under the burst column and ends clear of the AUTO pill's
    // bottom (safe top + 156), which would otherwise cover its number.
    Rect r(safe.x + safe.width - 198, safe.y + 190 - 22 * t, 186, 28);
    Fill(r, Color(0.05f, 0.06f, 0.12f, 0.78f * a), 14);
    Rim(r, Alpha(c, 0.9f * a), 1.4f, 14);
    // Has to run before the callout style is read in the next line.
    ctx.kit.EnsureCheerStyles();
    Text(r, stage.LastCalloutText, ctx.kit.cheerCalloutStyle, Alpha(c, a));
}

// The line needs the ctx.run track's own clock, which only the audio object keeps;
// without it there is no honest time to show a line for.
void RunHud::DrawRunLyricSubtitle(const Rect& safe, const RunControlLayout& layout) {
    if (!ctx.streetAudio) return;
    float t = ctx.streetAudio->CurrentRunTrackDisplayTime();
    if (t < 0) return;
    const StageTrackInfo* track = ctx.streetAudio->CurrentRunTrack();
    // Looks for the track in three places: the audio object, the active stage, then the course's
    // default. The lyric lookup gets whichever is found first.
    if (!track) track = ctx.activeStageTrack;
    if (!track) track = StageTrackCatalog::DefaultTrackForCourse(ctx.activeCourse ? &*ctx.activeCourse : nullptr);
    LyricLine line;
    float f = 0;
    // Fills both the line and f, which is used below as the opacity of the whole panel. With no
    // line at this time nothing is drawn.
    if (!StageLyrics::TryGetLine(track, t, line, f)) return;

    EnsureRunHudStyles();
    bool wide = safe.width >= 560;
    // Set before CalcHeight, since the measured height decides between one and two lines.
    lyricSubStyle.fontSize = wide ? 13 : 12;
    GUIContent content(line.Text);
    // Repeats the width rule in LyricPanelSize, so the text is measured at the width it will be
    // drawn in. A safe width of 390 gives a panel of 336 and text 306 wide. Keep the two rules
    // equal.
    float probeWidth = std::min(wide ? 440.0f : 336.0f, safe.width - 20);
    float tw = std::max(probeWidth - 30, 80.0f);
    Vector2 panel = LyricPanelSize(safe.width, lyricSubStyle.CalcHeight(content, tw));
    float pw = panel.x, ph = panel.y;
    bool twoLines = ph >= 44;
    float radius = twoLines ? 13 : ph / 2;

    float rise = (t - line.Start) / 0.18f;
    // The line starts 4 units low and rises into place over 0.18 seconds. If it is shown before
    // its start time, it waits at the lower position.
    float offset = rise < 0 ? 4 : 4 * (1 - std::min(rise, 1.0f));
    Color lineColor = line.Highlight ? ctx.streetAudio->CurrentChorusColor() : ctx.streetAudio->CurrentVerseColor();

    float x = safe.x + safe.width / 2 - pw / 2;
    // Keeps 8 units above whichever reaches higher, the camera controls or the runner bar, so the
    // panel clears both.
    float y = std::min(layout.Camera.y, layout.Hud.y) - 8 - ph + offset;
    Rect r(x, y, pw, ph);
    Fill(r, Color(0.03f, 0.04f, 0.08f, f * (line.Highlight ? 0.54f : 0.42f)), radius);
    if (line.Highlight) Rim(r, Alpha(lineColor, 0.55f * f), 1, radius);
    float markerHeight = twoLines ? 22 : 10;
    Fill(Rect(x + 10, y + ph / 2 - markerHeight / 2, 3, markerHeight), Alpha(lineColor, 0.95f * f), 1.5f);

    Rect text = twoLines ? Rect(x + 18, y + 3, tw, ph - 6) : Rect(x + 18, y, tw, ph);
    Color shadow(0.02f, 0.02f, 0.05f, 0.85f * f);
    // Two dark copies, one shifted down and one to the right, outline the text so it stays
    // readable over a bright scene. The coloured text has to come after them.
    Text(Rect(text.x, text.y + 1.2f, text.width, text.height), line.Text, lyricSubStyle, shadow);
    Text(Rect(text.x + 1, text.y, text.width, text.height), line.Text, lyricSubStyle, shadow);
    Text(text, line.Text, lyricSubStyle, line.Highlight ? Color(1, 0.97f, 0.92f, f) : Color(0.95f, 0.97f, 1, 0.95f * f));
}

}  // namespace vestrel
