#include "director/FixedCourseDemo.h"
#include "engine/core/Event.h"
#include "engine/core/Input.h"
#include "rules/GameLocale.h"

namespace vestrel {

// The mixer's sliders come with the street audio; until then the sheet is its
// frame, which closes on a press outside it or Escape.
void FixedCourseDemo::DrawAudioSettingsSheet(float width, float, const Rect& safe) {
    float w = std::min(320.0f, width - 24);
    Rect sheet(safe.x + (safe.width - w) / 2, safe.y + safe.height / 2 - 90, w, 180);
    DrawTitledSheet(sheet, 18, GameLocale::T("사운드", "Sound", "サウンド", "声音"));
    Event* e = Event::current;
    if (!e) return;
    bool outside = e->type == EventType::MouseDown && !sheet.Contains(e->mousePosition);
    bool escape = e->type == EventType::KeyDown && e->keyCode == KeyCode::Escape &&
                  (!Input::GetKey(KeyCode::Escape) || Input::GetKeyDown(KeyCode::Escape));
    if (outside || escape) {
        audioSettingsOpen = false;
        activeAudioSlider = -1;
        e->Use();
    } else if (e->isMouse() || e->isKey()) {
        // Presses on the sheet stop here, so nothing under it reacts.
        e->Use();
    }
}

}  // namespace vestrel
