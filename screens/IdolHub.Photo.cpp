// The idol hub's Photo tab: the hub idol's card art over the whole screen,
// stepped through the roster by swipes, chevrons and the arrow keys.
#include <algorithm>
#include <cmath>
#include <string>

#include "screens/DirectorContext.h"
#include "screens/IdolHub.h"
#include "screens/ItemsOverlay.h"
#include "screens/RewardVisuals.h"
#include "engine/core/Application.h"
#include "engine/core/Event.h"
#include "engine/core/Time.h"
#include "engine/gui/GUI.h"
#include "engine/gui/GUIUtility.h"
#include "rules/RunnerCatalog.h"
#include "screens/IdolHubLayout.h"
#include "screens/ItemsDrawing.h"

namespace vestrel {

namespace {
using RV = RewardVisuals;
using namespace items_drawing;
}  // namespace

// Draws the card and info bar first and handles swipes and arrow keys last. A step therefore never
// changes the idol halfway through a pass: the bar and the art show the same one, and the next
// pass shows the new one.
void IdolHub::DrawIdolHubPhotoTab(const Rect& safe, bool /*wide*/) {
    int idol = HubIdol();
    int count = RunnerCatalog::Count();
    Event* e = Event::current;
    RV::DrawRoundedRect({0, 0, safe.width + 2 * safe.x, safe.height + 2 * safe.y}, GuiKit::MenuScrim, 0);
    IdolPhotoLayout l = LayOutIdolPhoto(safe);

    // False means the hub has just been closed, so nothing more may be drawn.
    if (!DrawIdolHubCloseAndTabs(l.close, l.tabBar)) return;
    // The tab bar above may have switched tabs during this very call, so the tab is checked again;
    // an empty roster gives -1 and also stops here.
    if (state.idolHubTab != IdolHubTab::Photo || idol < 0) return;

    // Eases at most once per frame. A second repaint in the same frame would otherwise apply the
    // same delta time twice and speed the motion up.
    if (e && e->type == EventType::Repaint && state.hubPhotoRepaintFrame != Time::frameCount()) {
        state.hubPhotoRepaintFrame = Time::frameCount();
        float k = PhotoEaseFactor(Time::unscaledDeltaTime());
        // While a swipe is held the card follows the pointer, so only the slide offset eases then.
        if (!state.hubPhotoSwiping) state.hubPhotoDragX = EasePhotoOffset(state.hubPhotoDragX, k);
        state.hubPhotoSlideOffset = EasePhotoOffset(state.hubPhotoSlideOffset, k);
    }

    if (const Texture2D* art = ctx.LoadRunnerCardTexture(idol)) {
        // The card moves 0.65 of the pointer's way: a 100-unit drag shifts it by 65. A slide still
        // running from the last step is left out during a swipe, so the two do not add up.
        float h = 0.65f * state.hubPhotoDragX + (state.hubPhotoSwiping ? 0 : state.hubPhotoSlideOffset);
        float o = PhotoCardOpacity(h, l.cardWidth);
        Color saved = GUI::color;
        // An opacity of 1 gives full alpha and 0 still leaves 0.45. The tint is global GUI state,
        // so the saved color goes back right after the texture.
        GUI::color = Color(1, 1, 1, 0.45f + 0.55f * o);
        GUI::DrawTexture({l.card.x + h, l.card.y, l.card.width, l.card.height}, art, ScaleMode::ScaleToFit);
        GUI::color = saved;
    }

    // The chevrons only note the step here; it is carried out once the info bar is drawn.
    int step = 0;
    if (count > 1) {
        float nudge = 2 * std::sin(2.6f * Time::unscaledTime());
        if (ctx.kit.DrawHomeEdgeChevron(l.leftChevron, true, nudge)) step = -1;
        if (ctx.kit.DrawHomeEdgeChevron(l.rightChevron, false, nudge)) step = 1;
    }

    const RunnerProfile& p = RunnerCatalog::All()[idol];
    const Rect& bar = l.infoBar;
    GuiKit::DrawGlassSurface(bar, false, false, 12);
    RV::DrawIcon({bar.x + 10, bar.y + 10, 18, 18}, HudIcon::Diamond, RV::GradeColor(p.Grade()));
    Text({bar.x + 32, bar.y + 3, 112, 18}, p.DisplayName() + "  Lv." + Num(ctx.actions->RunnerLevel(idol)),
         ctx.kit.cheerSubStyle, Color::white);
    RV::DrawColorBar({bar.x + 32, bar.y + 24, 88, 6}, RV::XpFraction(ctx.actions->RunnerXp(idol)), ShelfGold);
    int n = ctx.actions->DistrictCourseCount();
    float available = std::max(40.0f, (bar.xMax() - 10) - (bar.x + 132));
    float s = StampIconSize(available, n, 19);
    // Right-aligns the stamps: five of 19 units with four gaps of 4 take 111. The loop skips
    // scenic courses, so the row ends at the margin only if DistrictCourseCount counts the same
    // courses.
    float sx = bar.xMax() - 10 - (n * s + 4 * std::max(0, n - 1));
    for (const GwangalliCourse& course : ctx.courses) {
        if (s <= 0) break;
        if (course.IsScenic()) continue;
        auto it = ctx.records.find(course.Id());
        // A course without a record counts as not stamped.
        bool stamped = it != ctx.records.end() && it->second.Stamped(idol);
        RV::DrawIcon({sx, bar.y + (38 - s) / 2, s, s}, HudIcon::Stamp, stamped ? RV::XpGold : RV::DimIcon);
        sx += s + 4;
    }

    // Returning here keeps the event that pressed a chevron from reaching the swipe code as well.
    if (step != 0) {
        StepIdolHubPerformer(step);
        return;
    }
    if (count <= 1) state.hubPhotoSwiping = false;  // the roster shrank under the swipe
    if (count <= 1 || !e) return;

    // A swipe the window could not see the end of stops where it is, and a
    // release the hub never got (a cancelled touch) ends it the same way.
    if (state.hubPhotoSwiping && (!Application::isFocused() || e->type == EventType::Ignore)) {
        state.hubPhotoSwiping = false;
        state.hubPhotoDragX = 0;
        return;
    }
    if (e->type == EventType::KeyDown && (e->keyCode == KeyCode::LeftArrow || e->keyCode == KeyCode::RightArrow)) {
        int dir = e->keyCode == KeyCode::LeftArrow ? -1 : 1;
        e->Use();
        StepIdolHubPerformer(dir);
        return;
    }
    Vector2 pointer = e->mousePosition;
    // A swipe starts only when no other control holds the pointer, and not on a chevron, whose
    // press must stay a single step.
    if (e->type == EventType::MouseDown && e->button == 0 && GUIUtility::hotControl == 0 &&
        l.card.Contains(pointer) && !l.leftChevron.Contains(pointer) && !l.rightChevron.Contains(pointer)) {
        state.hubPhotoSwiping = true;
        state.hubPhotoSwipeStart = pointer;
        state.hubPhotoSwipeAt = Time::unscaledTime();
        state.hubPhotoDragX = 0;
        e->Use();
        return;
    }
    if (!state.hubPhotoSwiping) return;
    if (e->type == EventType::MouseDrag && e->button == 0) {
        // Measured from the start point rather than added up per event, so a missed drag event
        // leaves no lasting error.
        state.hubPhotoDragX = pointer.x - state.hubPhotoSwipeStart.x;
        e->Use();
        return;
    }
    // rawType still says MouseUp when another control has already used the event, so the swipe
    // ends in that case too.
    if (e->rawType == EventType::MouseUp) {
        state.hubPhotoSwiping = false;
        // Cleared before stepping: StepIdolHubPerformer sets its own slide offset, and a leftover
        // drag would be added to it.
        state.hubPhotoDragX = 0;
        if (e->type != EventType::Used) e->Use();
        int swipe = PhotoSwipeStep(pointer - state.hubPhotoSwipeStart, Time::unscaledTime() - state.hubPhotoSwipeAt);
        if (swipe != 0) StepIdolHubPerformer(swipe);
    }
}

}  // namespace vestrel
