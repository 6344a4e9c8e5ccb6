/*
 * Times and draws the opening title card, which batch runs skip, and once it has ended at home
 * opens the story for a player who has not seen it yet.
 */
#include <algorithm>

#include "director/FixedCourseDemo.h"
#include "engine/core/Application.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/gui/GUI.h"
#include "engine/render/Texture2D.h"

namespace vestrel {

void FixedCourseDemo::BeginOpeningSplash() {
    splashElapsed = 0;
    splashActive = !Application::isBatchMode();
}

void FixedCourseDemo::OnOpeningSplashFinished() {
    if (Application::isBatchMode() || !IsHome) return;
    if (PlayerPrefs::GetInt(StorySeenKey, 0) == 0) OpenEp0StoryCutscene();
}

// A plain title card until the splash art and its fade are drawn.
void FixedCourseDemo::DrawOpeningSplashOverlay() {
    // Opaque for the first 2.05 s, then fading over 0.55 s: alpha is 0.5 at 2.325 s and 0 from 2.6
    // s on.
    float fade = splashElapsed < 2.05f ? 1.0f : std::clamp(1 - (splashElapsed - 2.05f) / 0.55f, 0.0f, 1.0f);
    float scale = GuiScale();
    Matrix4x4 saved = GUI::matrix();
    GUI::SetMatrix(Matrix4x4::Scale({scale, scale, 1}));
    Rect screen = GuiScreen();
    Color savedColour = GUI::color;
    GUI::color = Color(1, 1, 1, fade);
    GUI::DrawTexture(screen, Texture2D::WhiteTexture().get(), ScaleMode::StretchToFill, true, 0,
                     Color(0.05f, 0.06f, 0.1f, 1), 0, 0);
    MenuLabel({0, screen.height / 2 - 30, screen.width, 60}, "VESTREL", 42, true);
    GUI::color = savedColour;
    GUI::SetMatrix(saved);
}

}  // namespace vestrel
