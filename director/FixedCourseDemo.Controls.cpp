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
    MenuLabel({0, 16, screen.width, 28}, activeCourse->Title(), 15, true);
    MenuLabel({0, 42, screen.width, 24}, line, 13, false);
    if (paused) MenuLabel({0, screen.height / 2 - 20, screen.width, 40}, GameLocale::T("일시정지", "Paused", "一時停止", "已暂停"), 22, true);
    GUI::SetMatrix(saved);
}

}  // namespace vestrel
