/*
 * Opens, closes and draws the map hub and keeps its chapter and course selection in step. Draw
 * sets up scaled GUI units and passes the usable area to DrawCoursePicker, which draws the top
 * bar, the map and the course card in that order. Which view is up depends on
 * ctx.overlays.coursePickerOpen and state.worldGlobeOpen, so the methods that open or close a view
 * set both. Where a course is selected here, its id is also written to PlayerPrefs.
 */
#include "screens/MapHub.h"

#include <algorithm>
#include <string>

#include "audio_fx/StreetAudio.h"
#include "screens/DirectorContext.h"
#include "screens/HomeLayout.h"
#include "screens/HomeSpotPicker.h"
#include "screens/HudIcons.h"
#include "screens/RewardVisuals.h"
#include "engine/core/Event.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/gui/GUI.h"
#include "engine/gui/GUISkin.h"
#include "rules/GameLocale.h"
#include "rules/StageTrackCatalog.h"
#include "screens/WorldMap.h"

namespace vestrel {
namespace {
// Saves at once, so the choice survives even if the game ends without a normal shutdown.
void SaveSelection(const GwangalliCourse& course) {
    PlayerPrefs::SetString(DirectorContext::CourseKey, course.Id());
    PlayerPrefs::Save();
}

// A held Escape sends repeats; only the press itself closes the hub, or the
// repeats would go on to whatever lies under it.
bool FreshEscape() {
    // The event is used up even when the answer is false; that is what swallows the repeats. False
    // for an Escape event means the key is held but did not go down in this frame.
    Event* e = Event::current;
    if (!e || e->type != EventType::KeyDown || e->keyCode != KeyCode::Escape) return false;
    e->Use();
    return !Input::GetKey(KeyCode::Escape) || Input::GetKeyDown(KeyCode::Escape);
}
}  // namespace

bool MapHub::IsOpen() const { return ctx.overlays.coursePickerOpen; }

void MapHub::Draw() {
    float scale = DirectorContext::GuiScale();
    GuiKit::ScaledFrame frame(scale);
    // Sizes are in GUI units: 2160 pixels at scale 2 give a width of 1080.
    float width = Screen::width() / scale, height = Screen::height() / scale;
    DrawCoursePicker(UsableSafeArea(GuiKit::NativeSafeRect(scale), width, height));
}

// Drops the stored paths and projected positions as well as the avatar's travel, whereas
// ResetMapViewState leaves the stored geometry alone.
void MapHub::ForgetCourseMaps() {
    state.courseWorldPaths.clear();
    state.projectedNodePos.clear();
    state.cachedProjectedChapter = 0;
    state.mapAvatarInitialized = false;
    // A travel value of 1 means no walk is under way; SelectMapNode sets it to 0 to start one.
    state.mapTravelT = 1;
    state.mapLastRepaintTime = 0;
    state.cachedDistrictRect = Rect();
}

void MapHub::ResetMapViewState() {
    state.mapAvatarInitialized = false;
    state.mapTravelT = 1;
    state.mapLastRepaintTime = 0;
}

// Works only on the home screen. An unknown id changes nothing and leaves the picker open.
void MapHub::SelectHomeCourse(const std::string& id) {
    if (!ctx.IsHome) return;
    for (const GwangalliCourse& course : ctx.courses) {
        if (course.Id() != id) continue;
        ctx.selectedCourse = course;
        state.mapChapter = course.Chapter();
        SaveSelection(course);
        ctx.overlays.coursePickerOpen = false;
        ResetMapViewState();
        return;
    }
}

void MapHub::SelectMapNode(const GwangalliCourse* course, Vector2 targetNodePos) {
    if (!course) return;
    ctx.selectedCourse = *course;
    SaveSelection(*course);
    // The walk starts from where the avatar is now, so a new choice made during a walk does not
    // make it jump.
    state.mapFromPos = state.mapAvatarPos;
    state.mapToPos = targetNodePos;
    state.mapTravelT = 0;
    state.mapLastRepaintTime = Time::unscaledTime();
    if (ctx.streetAudio) ctx.streetAudio->PlayUiSwitch();
}

// Keeps the selected course if it belongs to the new chapter, otherwise takes the first one listed
// there and saves it. A chapter without courses leaves the selection as it was.
void MapHub::SwitchMapChapter(int chapter) {
    if (chapter == state.mapChapter) return;
    state.mapChapter = chapter;
    state.cachedProjectedChapter = 0;
    ResetMapViewState();
    if (ctx.streetAudio) ctx.streetAudio->PlayUiSwitch();
    if (ctx.selectedCourse && ctx.selectedCourse->Chapter() == chapter) return;
    for (const GwangalliCourse& course : ctx.courses) {
        if (course.Chapter() != chapter) continue;
        ctx.selectedCourse = course;
        SaveSelection(course);
        return;
    }
}

// Changes only the chapter on show; the selected course and the avatar's travel stay untouched.
void MapHub::SwitchSpotChapter(int chapter) {
    if (chapter == state.mapChapter) return;
    state.mapChapter = chapter;
    state.cachedProjectedChapter = 0;
    if (ctx.streetAudio) ctx.streetAudio->PlayUiSwitch();
}

void MapHub::OpenWorldTourHub(MapHubTab tab) {
    if (tab == MapHubTab::HomeSpot) {
        ctx.overlays.coursePickerOpen = state.worldGlobeOpen = state.worldGlobeDragging = false;
        state.worldGlobeZoomAnim = 0;
        spotPicker.OpenHomeSpotPicker();
        return;
    }
    // The spot picker is left before the hub opens, so the two are not open together.
    if (ctx.overlays.spotPickerOpen) spotPicker.LeaveHomeSpotPicker();
    state.worldGlobeZoomAnim = 0;
    ctx.overlays.coursePickerOpen = true;
    state.worldGlobeDragging = false;
    state.mapLastRepaintTime = 0;
    if (tab == MapHubTab::Globe) {
        // Returns early because the globe plays its own sound and keeps the current mapChapter for
        // the case that no course is selected.
        OpenWorldGlobeView();
        return;
    }
    state.worldGlobeOpen = false;
    state.mapChapter = ctx.selectedCourse ? ctx.selectedCourse->Chapter() : 1;
    state.cachedProjectedChapter = 0;
    if (ctx.streetAudio) ctx.streetAudio->PlayUiSwitch();
}

void MapHub::CloseWorldTourHub() {
    // An open spot picker is closed in place of the hub.
    if (ctx.overlays.spotPickerOpen) {
        spotPicker.CloseHomeSpotPicker();
        return;
    }
    if (ctx.streetAudio) ctx.streetAudio->PlayUiBack();
    ctx.overlays.coursePickerOpen = state.worldGlobeOpen = state.worldGlobeDragging = false;
    state.worldGlobeZoomAnim = 0;
}

// Closes without a sound. Drag and zoom values are cleared by the next OpenWorldTourHub or
// OpenCourseMap.
void MapHub::CloseMapHubSilently() { ctx.overlays.coursePickerOpen = state.worldGlobeOpen = false; }

void MapHub::OpenCourseMap() {
    ctx.overlays.coursePickerOpen = true;
    state.worldGlobeOpen = state.worldGlobeDragging = false;
    state.worldGlobeZoomAnim = 0;
    state.mapChapter = ctx.selectedCourse ? ctx.selectedCourse->Chapter() : 1;
    state.mapLastRepaintTime = 0;
    if (ctx.streetAudio) ctx.streetAudio->PlayUiTap();
}

// Returns an index into ctx.courses, not a position within the chapter. It can also change the
// selection: if the selected course is not in this chapter, the chapter's first one takes its
// place. A chapter without courses gives 0, and an empty list gives -1.
int MapHub::MapSelectedIndex() {
    int firstOfChapter = -1;
    for (int i = 0; i < static_cast<int>(ctx.courses.size()); ++i) {
        if (ctx.courses[i].Chapter() != state.mapChapter) continue;
        if (ctx.selectedCourse && ctx.courses[i].Id() == ctx.selectedCourse->Id()) return i;
        if (firstOfChapter < 0) firstOfChapter = i;
    }
    if (firstOfChapter >= 0) {
        // The run and the ribbon read the selection from the store too, so
        // the chapter's stand-in choice is saved like any other.
        ctx.selectedCourse = ctx.courses[firstOfChapter];
        SaveSelection(ctx.courses[firstOfChapter]);
        return firstOfChapter;
    }
    return ctx.courses.empty() ? -1 : 0;
}

void MapHub::EnsureMapLabelStyles() {
    if (mapLabelStylesReady) return;
    mapLabelStylesReady = true;
    mapNodeLabelStyle = GuiKit::BoldLineLabel(TextAnchor::MiddleCenter, 10);
    globeInsetTagStyle = GuiKit::BoldLineLabel(TextAnchor::MiddleCenter, 9);
}

MapHubLayout MapHub::CurrentMapHubLayout() const {
    float scale = DirectorContext::GuiScale();
    // Must be computed from the same safe area as in Draw, so that callers get the layout that is
    // on screen.
    return LayOutMapHub(UsableSafeArea(GuiKit::NativeSafeRect(scale), Screen::width() / scale, Screen::height() / scale));
}

void MapHub::DrawCoursePicker(const Rect& safe) {
    EnsureMapPaths();
    float s = DirectorContext::GuiScale();
    RewardVisuals::DrawMapBackdrop({0, 0, Screen::width() / s, Screen::height() / s});
    MapHubLayout l = LayOutMapHub(safe);
    MapHubTab active = state.worldGlobeOpen ? MapHubTab::Globe : MapHubTab::Courses;
    // A handled button has changed which view is open, so the rest of this pass would draw the
    // wrong one.
    if (DrawUnifiedMapHubTopBar(l.contentLeft, l.topBar.y, l.contentWidth, 44, active)) return;
    // Set only while the map is drawn, so that the map can take account of the area the card will
    // cover.
    state.mapCardCover = l.card;
    DrawGwangalliOverworldMap(l.map, l.wide);
    // Checked again because a press on the map may have closed the hub.
    if (ctx.IsHome && ctx.overlays.coursePickerOpen) courseCard.DrawSelectedCourseCard(l.card, l.wide);
    state.mapCardCover = Rect();
}

// Returns true when it closed the hub or changed the tab.
bool MapHub::DrawUnifiedMapHubTopBar(float x0, float y0, float W, float H, MapHubTab activeTab) {
    if (ctx.kit.DrawIconButton({x0, y0, H, H}, HudIcon::Home, false, false)) {
        CloseWorldTourHub();
        return true;
    }
    if (ctx.kit.DrawIconButton({x0 + W - H, y0, H, H}, HudIcon::Close, false, false) || FreshEscape()) {
        CloseWorldTourHub();
        return true;
    }
    // With W = 400 and H = 44 the strip is 296 wide and each tab about 93.3. The tabs run from 56
    // to 344 inside a surface from 52 to 348, leaving 4 units at both ends.
    float ws = std::max(140.0f, W - 2 * H - 16);
    GuiKit::DrawGlassSurface({x0 + H + 8, y0 + 2, ws, H - 4}, false, false, 18);
    float wt = (ws - 16) / 3;
    // The labels follow the values of MapHubTab, since the index is cast to that type.
    static const MapTexts labels[3] = {{"지구본", "Globe", "地球儀", "地球仪"},
                                       {"코스", "Courses", "コース", "路线"},
                                       {"홈 배경", "Home", "ホーム", "主页"}};
    for (int i = 0; i < 3; ++i) {
        const std::string& label = MapText(labels[i]);
        bool isActive = i == static_cast<int>(activeTab);
        Rect tab(x0 + H + 12 + i * (wt + 4), y0 + 6, wt, H - 12);
        if (ctx.kit.DrawHomeButton(tab, label, isActive, false) && !isActive) {
            OpenWorldTourHub(static_cast<MapHubTab>(i));
            return true;
        }
    }
    return false;
}

}  // namespace vestrel
