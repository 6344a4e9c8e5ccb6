/*
 * Runs the opening story as a timed text card laid over the whole screen. Opening resets the
 * clock, updating counts it up, and either the time limit or the skip button closes the card and
 * saves that it was seen. Batch runs never open it.
 */
#include <algorithm>

#include "director/FixedCourseDemo.h"
#include "engine/core/Application.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/gui/GUI.h"
#include "engine/render/Texture2D.h"
#include "rules/GameLocale.h"

namespace vestrel {
namespace {
// No video player exists yet, so the story always takes its failure path:
// a text card that closes itself after this much story time.
constexpr float StoryFailedCloseSeconds = 9;
}  // namespace

void FixedCourseDemo::OpenEp0StoryCutscene() {
    if (Application::isBatchMode()) return;
    ep0StoryOpen = true;
    ep0StoryPaused = false;
    ep0StoryPreparing = false;
    ep0StoryFailed = true;
    ep0StoryElapsed = 0;
}

void FixedCourseDemo::UpdateEp0StoryCutscene(float dt) {
    if (!ep0StoryOpen || ep0StoryPaused) return;
    // Long frames count for at most 0.1 s, so a 2 s stall while loading cannot eat up the reading
    // time. The card therefore stays for at least about 90 updates.
    ep0StoryElapsed += std::clamp(dt, 0.0f, 0.1f);
    if (ep0StoryFailed && ep0StoryElapsed >= StoryFailedCloseSeconds) CloseEp0StoryCutscene(true);
}

void FixedCourseDemo::CloseEp0StoryCutscene(bool markSeen) {
    // Closing twice is harmless: the second call returns before it writes the preference.
    if (!ep0StoryOpen) return;
    ep0StoryOpen = false;
    ep0StoryPaused = false;
    ep0StoryPreparing = false;
    // Without the mark, the story opens again after the next splash.
    if (!markSeen) return;
    PlayerPrefs::SetInt(StorySeenKey, 1);
    PlayerPrefs::Save();
}

void FixedCourseDemo::DrawEp0StoryOverlay() {
    float scale = GuiScale();
    Matrix4x4 saved = GUI::matrix();
    GUI::SetMatrix(Matrix4x4::Scale({scale, scale, 1}));
    Rect screen = GuiScreen();
    GUI::DrawTexture(screen, Texture2D::WhiteTexture().get(), ScaleMode::StretchToFill, true, 0,
                     Color(0.03f, 0.04f, 0.08f, 1), 0, 0);
    // Leaves 18 units on either side and stops growing at 440: a 400 wide screen gives 364, a 640
    // wide one gives 440 with 100 on the left.
    float w = std::min(screen.width - 36, 440.0f);
    float left = (screen.width - w) / 2, top = screen.height / 2 - 68;
    MenuLabel({left + 16, top + 14, w - 32, 34}, "EP.0 · GOLDEN WAVE", 20, true);
    MenuLabel({left + 18, top + 52, w - 36, 70},
              GameLocale::T("감염자가 나타난 부산. 광안리의 언더그라운드 아이돌이 도시를 데뷔 무대로 바꾼다.",
                            "Busan, where the infected walk. Gwangalli's underground idols make the city their "
                            "debut stage.",
                            "感染者が現れた釜山。広安里の地下アイドルが街をデビューの舞台に変える。",
                            "感染者出现的釜山。广安里的地下偶像把城市变成出道舞台。"),
              14, false);
    if (MenuButton({screen.width - 96, 24, 72, 36}, GameLocale::T("건너뛰기", "Skip", "スキップ", "跳过")))
        CloseEp0StoryCutscene(true);
    GUI::SetMatrix(saved);
}

void FixedCourseDemo::ReleaseEp0StoryResources() {}

// The first-run tutorial comes later; batch runs never show it.
void FixedCourseDemo::BeginRunTutorial() {}
void FixedCourseDemo::AdvanceTutorial(float) {}

}  // namespace vestrel
