#include <algorithm>
#include <cmath>
#include <cstdio>

#include "director/FixedCourseDemo.h"
#include "engine/gui/GUI.h"
#include "rules/GameLocale.h"

namespace vestrel {

// The run HUD and its controls come later; for now the run shows its clock
// and the lead's distance so a player can tell it is moving.
void FixedCourseDemo::DrawRunControls() {
    if (!run || !activeCourse) return;
    float scale = GuiScale();
    Matrix4x4 saved = GUI::matrix();
    GUI::SetMatrix(Matrix4x4::Scale({scale, scale, 1}));
    Rect screen = GuiScreen();
    char line[96];
    std::snprintf(line, sizeof line, "%.1f s  ·  %.0f / %.0f m", run->ElapsedSeconds(), run->LeadDistance(),
                  activeCourse->Length());
    float panel = std::min(screen.width - 32, 280.0f);
    MenuPanel({(screen.width - panel) / 2, 12, panel, 58});
    MenuLabel({0, 16, screen.width, 28}, activeCourse->Title(), 15, true);
    MenuLabel({0, 42, screen.width, 24}, line, 13, false);
    // A run paused by the background waits for the player, so the pause needs a way out.
    if (paused) {
        float w = std::min(screen.width - 32, 240.0f);
        MenuLabel({0, screen.height / 2 - 70, screen.width, 40},
                  GameLocale::T("일시정지", "Paused", "一時停止", "已暂停"), 22, true);
        if (MenuButton({(screen.width - w) / 2, screen.height / 2 - 22, w, 44},
                       GameLocale::T("계속", "Resume", "再開", "继续")))
            paused = false;
        if (MenuButton({(screen.width - w) / 2, screen.height / 2 + 30, w, 44},
                       GameLocale::T("홈", "Home", "ホーム", "主页")))
            ReturnHome();
    }
    GUI::SetMatrix(saved);
}

}  // namespace vestrel
