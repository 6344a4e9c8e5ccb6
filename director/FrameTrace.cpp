/*
 * Turns the game's current state into one line of text, so two traces can be compared field by
 * field. The line opens with the screen name, then adds run, economy and camera groups read
 * through a const reference. A group whose object is null is left out, so the fields present vary
 * from frame to frame.
 */
#include "director/FrameTrace.h"

#include <cstdio>

#include "director/FixedCourseDemo.h"
#include "engine/core/Mathf.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"

namespace vestrel {
namespace {
// Floats and doubles at full precision, so any bit that differs shows.
std::string Num(double v) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.17g", v);
    return buf;
}
// Nine significant digits identify a float; the double overload would print 0.1f as
// 0.10000000149011612 instead of 0.100000001.
std::string Num(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.9g", double(v));
    return buf;
}

const char* ScreenName(const FixedCourseDemo& g) {
    // The first match wins, so a splash or story showing while IsHome is set is reported as
    // itself, not as home.
    if (g.story.SplashActive()) return "splash";
    if (g.story.IsEp0StoryOpen()) return "story";
    if (g.IsHome) return g.overlays.coursePickerOpen ? "home map" : "home";
    if (g.IsResultScreen()) return "result";
    if (g.IsLiveRun()) return "run";
    return "other";
}
}  // namespace

std::string FrameTraceFields(const FixedCourseDemo& g) {
    std::string s = ScreenName(g);

    // A run that still exists while home is showing is not traced.
    if (g.run && !g.IsHome) {
        s += " course " + (g.activeCourse ? g.activeCourse->Id() : std::string("?")) + " t " +
             Num(g.run->ElapsedSeconds());
        for (int i = 0; i < g.run->Count(); ++i) {
            const Runner& r = g.run->Item(i);
            s += " | runner " + std::to_string(r.Performer()) + " d " + Num(r.Distance()) + " hp " +
                 std::to_string(r.Health()) + "/" + std::to_string(r.MaxHealth()) + " state " +
                 std::to_string(int(r.State()));
        }
        // The HUD's own numbers: the followed runner's progress bar, the run
        // clock, the burst gauge and its stage.
        double length = g.activeCourse ? g.activeCourse->Length() : 0;
        // A zero length or a subject outside the roster gives 0; 150 along a 600 course gives
        // 0.25.
        float progress = length > 0 && g.subject >= 0 && g.subject < g.run->Count()
                             ? Mathf::Clamp01(float(g.run->Item(g.subject).Distance() / length))
                             : 0;
        // Counts down from 1 at the start to 0 once RunClockSeconds have passed, and the clamp
        // holds it there.
        float clock = Mathf::Clamp01((RunHud::RunClockSeconds - float(g.run->ElapsedSeconds())) /
                                     RunHud::RunClockSeconds);
        s += " | hud progress " + Num(progress) + " clock " + Num(clock) + " charge " + Num(g.run->Charge()) +
             " burst " + std::to_string(g.run->NextBurstStage()) + " finishers " + std::to_string(g.run->Finishers());
    }
    if (g.economy)
        s += " | funds " + std::to_string(g.economy->Funds()) + " fans " + std::to_string(g.economy->TotalFans());
    if (g.cheerFandom) s += " sticks " + std::to_string(g.cheerFandom->Sticks());
    if (g.followCamera) {
        Vector3 p = g.followCamera->transform()->position();
        s += " | camera " + Num(p.x) + " " + Num(p.y) + " " + Num(p.z);
    }
    return s;
}

}  // namespace vestrel
