#include <set>
#include <string>

#include "audio_fx/StreetAudio.h"
#include "director/FixedCourseDemo.h"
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
void SaveSelection(const GwangalliCourse& course) {
    PlayerPrefs::SetString(FixedCourseDemo::CourseKey, course.Id());
    PlayerPrefs::Save();
}

// A held Escape sends repeats; only the press itself closes the hub, or the
// repeats would go on to whatever lies under it.
bool FreshEscape() {
    Event* e = Event::current;
    if (!e || e->type != EventType::KeyDown || e->keyCode != KeyCode::Escape) return false;
    e->Use();
    return !Input::GetKey(KeyCode::Escape) || Input::GetKeyDown(KeyCode::Escape);
}
}  // namespace

void FixedCourseDemo::LoadCourses() {
    courses.clear();
    // Records, the album and the selection are keyed by id, so a second
    // course under an id already listed would share the first one's record
    // and could never be selected: it is left out.
    std::set<std::string, std::less<>> seen;
    for (GwangalliCourse& course : GwangalliCourse::LoadAll()) {
        if (!seen.insert(course.Id()).second) {
            Log::Warning("Course \"" + course.Id() + "\" is listed twice; the later one is left out");
            continue;
        }
        courses.push_back(std::move(course));
    }
    courseWorldPaths.clear();
    projectedNodePos.clear();
    cachedProjectedChapter = 0;
    mapAvatarInitialized = false;
    mapTravelT = 1;
    mapLastRepaintTime = 0;
    cachedDistrictRect = Rect();

    std::string saved = PlayerPrefs::GetString(CourseKey, "");
    selectedCourse = GwangalliCourse::Scenic();
    records.clear();
    albumMask = 0;
    for (const GwangalliCourse& course : courses) {
        if (!saved.empty() && course.Id() == saved) selectedCourse = course;
        CoastRunRecord record = CoastRunRecord::Load(CoastRunRecord::StorageKeyFor(course.Id()));
        albumMask |= record.CardMask();
        records.insert_or_assign(course.Id(), std::move(record));
    }
    // Cards won at the casting have no course record; the casting record keeps them.
    if (idolCasting) albumMask |= idolCasting->GrantedCardMask();
    clearStreak = std::max(0, PlayerPrefs::GetInt(StreakKey, 0));
}

void FixedCourseDemo::ResetMapViewState() {
    mapAvatarInitialized = false;
    mapTravelT = 1;
    mapLastRepaintTime = 0;
}

void FixedCourseDemo::SelectHomeCourse(const std::string& id) {
    if (!IsHome) return;
    for (const GwangalliCourse& course : courses) {
        if (course.Id() != id) continue;
        selectedCourse = course;
        mapChapter = course.Chapter();
        SaveSelection(course);
        overlays.coursePickerOpen = false;
        ResetMapViewState();
        return;
    }
}

void FixedCourseDemo::SelectMapNode(const GwangalliCourse* course, Vector2 targetNodePos) {
    if (!course) return;
    selectedCourse = *course;
    SaveSelection(*course);
    mapFromPos = mapAvatarPos;
    mapToPos = targetNodePos;
    mapTravelT = 0;
    mapLastRepaintTime = Time::unscaledTime();
    if (streetAudio) streetAudio->PlayUiSwitch();
}

void FixedCourseDemo::SwitchMapChapter(int chapter) {
    if (chapter == mapChapter) return;
    mapChapter = chapter;
    cachedProjectedChapter = 0;
    ResetMapViewState();
    if (streetAudio) streetAudio->PlayUiSwitch();
    if (selectedCourse && selectedCourse->Chapter() == chapter) return;
    for (const GwangalliCourse& course : courses) {
        if (course.Chapter() != chapter) continue;
        selectedCourse = course;
        SaveSelection(course);
        return;
    }
}

void FixedCourseDemo::SwitchSpotChapter(int chapter) {
    if (chapter == mapChapter) return;
    mapChapter = chapter;
    cachedProjectedChapter = 0;
    if (streetAudio) streetAudio->PlayUiSwitch();
}

bool FixedCourseDemo::HasUnclaimedFirstClearInChapter(int chapter) const {
    for (const GwangalliCourse& course : courses) {
        if (course.IsScenic() || course.Chapter() != chapter) continue;
        auto it = records.find(course.Id());
        if (it != records.end() && it->second.Clears() == 0) return true;
    }
    return false;
}

bool FixedCourseDemo::HasUnclaimedFirstClear() const {
    for (const GwangalliCourse& course : courses) {
        if (course.IsScenic()) continue;
        auto it = records.find(course.Id());
        if (it != records.end() && it->second.Clears() == 0) return true;
    }
    return false;
}

void FixedCourseDemo::OpenWorldTourHub(MapHubTab tab) {
    if (tab == MapHubTab::HomeSpot) {
        overlays.coursePickerOpen = worldGlobeOpen = worldGlobeDragging = false;
        worldGlobeZoomAnim = 0;
        OpenHomeSpotPicker();
        return;
    }
    if (overlays.spotPickerOpen) {
        overlays.spotPickerOpen = overlays.spotPreviewing = false;
        pieceDownWho = -1;
        homeOrbitYaw = homeOrbitPitch = 0;
        homeOrbiting = false;
    }
    worldGlobeZoomAnim = 0;
    overlays.coursePickerOpen = true;
    worldGlobeDragging = false;
    mapLastRepaintTime = 0;
    if (tab == MapHubTab::Globe) {
        OpenWorldGlobeView();
        return;
    }
    worldGlobeOpen = false;
    mapChapter = selectedCourse ? selectedCourse->Chapter() : 1;
    cachedProjectedChapter = 0;
    if (streetAudio) streetAudio->PlayUiSwitch();
}

void FixedCourseDemo::CloseWorldTourHub() {
    if (overlays.spotPickerOpen) {
        CloseHomeSpotPicker();
        return;
    }
    if (streetAudio) streetAudio->PlayUiBack();
    overlays.coursePickerOpen = worldGlobeOpen = worldGlobeDragging = false;
    worldGlobeZoomAnim = 0;
}

void FixedCourseDemo::OpenCourseMap() {
    overlays.coursePickerOpen = true;
    worldGlobeOpen = worldGlobeDragging = false;
    worldGlobeZoomAnim = 0;
    mapChapter = selectedCourse ? selectedCourse->Chapter() : 1;
    mapLastRepaintTime = 0;
    if (streetAudio) streetAudio->PlayUiTap();
}

int FixedCourseDemo::MapSelectedIndex() {
    int firstOfChapter = -1;
    for (int i = 0; i < static_cast<int>(courses.size()); ++i) {
        if (courses[i].Chapter() != mapChapter) continue;
        if (selectedCourse && courses[i].Id() == selectedCourse->Id()) return i;
        if (firstOfChapter < 0) firstOfChapter = i;
    }
    if (firstOfChapter >= 0) {
        // The run and the ribbon read the selection from the store too, so
        // the chapter's stand-in choice is saved like any other.
        selectedCourse = courses[firstOfChapter];
        SaveSelection(courses[firstOfChapter]);
        return firstOfChapter;
    }
    return courses.empty() ? -1 : 0;
}

void FixedCourseDemo::EnsureMapLabelStyles() {
    if (mapLabelStylesReady) return;
    mapLabelStylesReady = true;
    mapNodeLabelStyle = GuiKit::BoldLineLabel(TextAnchor::MiddleCenter, 10);
    globeInsetTagStyle = GuiKit::BoldLineLabel(TextAnchor::MiddleCenter, 9);
}

MapHubLayout FixedCourseDemo::CurrentMapHubLayout() const {
    float scale = GuiScale();
    return LayOutMapHub(UsableSafeArea(GuiKit::NativeSafeRect(scale), Screen::width() / scale, Screen::height() / scale));
}

void FixedCourseDemo::DrawCoursePicker(const Rect& safe) {
    EnsureMapPaths();
    float s = GuiScale();
    RewardVisuals::DrawMapBackdrop({0, 0, Screen::width() / s, Screen::height() / s});
    MapHubLayout l = LayOutMapHub(safe);
    MapHubTab active = worldGlobeOpen ? MapHubTab::Globe : MapHubTab::Courses;
    if (DrawUnifiedMapHubTopBar(l.contentLeft, l.topBar.y, l.contentWidth, 44, active)) return;
    mapCardCover = l.card;
    DrawGwangalliOverworldMap(l.map, l.wide);
    if (IsHome && overlays.coursePickerOpen) courseCard.DrawSelectedCourseCard(l.card, l.wide);
    mapCardCover = Rect();
}

bool FixedCourseDemo::DrawUnifiedMapHubTopBar(float x0, float y0, float W, float H, MapHubTab activeTab) {
    if (kit.DrawIconButton({x0, y0, H, H}, HudIcon::Home, false, false)) {
        CloseWorldTourHub();
        return true;
    }
    if (kit.DrawIconButton({x0 + W - H, y0, H, H}, HudIcon::Close, false, false) || FreshEscape()) {
        CloseWorldTourHub();
        return true;
    }
    float ws = std::max(140.0f, W - 2 * H - 16);
    GuiKit::DrawGlassSurface({x0 + H + 8, y0 + 2, ws, H - 4}, false, false, 18);
    float wt = (ws - 16) / 3;
    static const MapTexts labels[3] = {{"지구본", "Globe", "地球儀", "地球仪"},
                                       {"코스", "Courses", "コース", "路线"},
                                       {"홈 배경", "Home", "ホーム", "主页"}};
    for (int i = 0; i < 3; ++i) {
        const std::string& label = MapText(labels[i]);
        bool isActive = i == static_cast<int>(activeTab);
        Rect tab(x0 + H + 12 + i * (wt + 4), y0 + 6, wt, H - 12);
        if (kit.DrawHomeButton(tab, label, isActive, false) && !isActive) {
            OpenWorldTourHub(static_cast<MapHubTab>(i));
            return true;
        }
    }
    return false;
}

}  // namespace vestrel
