#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Rect.h"
#include "engine/core/Vector2.h"
#include "engine/gui/GUIStyle.h"
#include "engine/render/PropertySheet.h"
#include "screens/CourseCard.h"
#include "screens/Overlay.h"
#include "screens/WorldGlobe.h"
#include "screens/WorldMap.h"

namespace vestrel {

struct DirectorContext;
class GwangalliCourse;
class HomeSpotPicker;
class IdolHub;
class Material;
class Texture2D;

// The hub's three tabs, in the order of its top bar.
enum class MapHubTab { Globe = 0, Courses = 1, HomeSpot = 2 };

// The world map hub: the globe tab with its camera, pins and gestures, the
// chapter maps with their course nodes and the squad token, the globe inset
// and the selected course's card. Its open flag is the router's course
// picker; the spot picker's tab draws on the same chapter map.
class MapHub : public Overlay {
public:
    // The spot picker is the hub's third tab and draws its board on the hub's chapter map.
    MapHub(DirectorContext& ctx, IdolHub& idolHub, HomeSpotPicker& spotPicker)
        : courseCard(ctx, idolHub, *this), ctx(ctx), spotPicker(spotPicker) {}

    struct State {
        int mapChapter = 1;
        bool mapAvatarInitialized = false;
        float mapTravelT = 1;
        float mapLastRepaintTime = 0;
        bool worldGlobeOpen = false;
        float worldGlobeZoomAnim = 0;
        bool worldGlobeDragging = false;
        int cachedProjectedChapter = 0;
        std::vector<MapPath> courseWorldPaths;
        std::vector<Vector2> projectedNodePos;
        std::vector<MapNode> mapNodeScratch;
        MapPath projectedPathScratch{};
        std::array<Vector2, 17> bridgeArcScratch{};
        Rect cachedDistrictRect;
        Vector2 mapAvatarPos, mapFromPos, mapToPos;
        float mapDiveReveal = 1;
        // The course card lies over the map's lower part on a short screen; the
        // map's nodes leave presses inside it to the card.
        Rect mapCardCover;
        Rect mapShownRect;

        // The globe tab's camera, gestures, taps and toast.
        globe::Camera worldGlobeCam;  // its zoomAnim mirrors worldGlobeZoomAnim, which the hub clears
        bool worldGlobeDragMoved = false;
        Vector2 worldGlobeDragStart, worldGlobeDragPrev;
        float worldGlobePinchDist = 0;
        int worldGlobePinchFingerA = 0, worldGlobePinchFingerB = 0;
        Vector2 worldGlobePinchMid;
        bool worldGlobePinchActive = false;
        std::int64_t worldGlobeSuppressMouseFrame = -1;
        std::int64_t worldGlobeRepaintFrame = -1;
        float worldGlobeLastTapTime = -10;
        Vector2 worldGlobeLastTapPos;
        int worldGlobeLastTapPinChapter = 0;
        float worldGlobeLastTime = 0;
        std::string worldGlobeToast;
        float worldGlobeToastUntil = 0;
    };
    State state;

    // The globe's GPU Earth: loaded once a process, the flat disc without them.
    // Apart from State so a reset keeps the loaded maps.
    struct GlobeArt {
        bool worldAssetsAttempted = false;
        std::shared_ptr<Material> worldGlobeMat;
        std::shared_ptr<Texture2D> worldEarthDayTex, worldEarthNightTex, worldEarthSpecTex, worldEarthCloudTex;
        std::shared_ptr<Texture2D> worldKoreaSatTex, worldSeoulSatTex, worldBusanSatTex;
        PropertySheet worldGlobeValues;
    };
    GlobeArt art;

    // The selected course's card under the chapter map.
    CourseCard courseCard;

    bool IsOpen() const override;
    // The course list at the selected course's chapter.
    void Open() override { OpenWorldTourHub(MapHubTab::Courses); }
    void Close() override { CloseMapHubSilently(); }
    // Draws at the screen's size; the home menu passes its own through DrawCoursePicker.
    void Draw() override;

    // Drops the routes and nodes made from the course list: called once it is loaded again.
    void ForgetCourseMaps();
    void ResetMapViewState();
    void SelectHomeCourse(const std::string& id);
    void SelectMapNode(const GwangalliCourse* course, Vector2 targetNodePos);
    void SwitchMapChapter(int chapter);
    void SwitchSpotChapter(int chapter);
    void OpenWorldTourHub(MapHubTab tab);
    void CloseWorldTourHub();
    // Closes the course list and the globe tab without the hub's back sound:
    // the caller plays its own.
    void CloseMapHubSilently();
    void OpenCourseMap();
    // The list index of the course the shown chapter selects, saving a new
    // selection when the saved one is not of that chapter; -1 for none.
    int MapSelectedIndex();
    void DrawCoursePicker(const Rect& safe);
    // The hub's rectangles as they stand on the current screen, in GUI units.
    MapHubLayout CurrentMapHubLayout() const;
    bool DrawUnifiedMapHubTopBar(float contentX, float topY, float maxContentW, float topBarH, MapHubTab activeTab);
    void EnsureMapLabelStyles();
    void EnsureMapPaths();
    void EnsureProjectedNodes(const Rect& districtRect);
    void FillProjectedRoute(int courseIndex, const Rect& districtRect);
    void DrawGwangalliOverworldMap(const Rect& mapRect, bool wide);
    void DrawGwanganBridgeArt(const Rect& seaRect, float pulse);
    void DrawDistrictStreetGrid(const Rect& districtRect, bool isJongno);
    void DrawMapCourseNode(int index, Vector2 pos, bool selected, int teamLv, float now, float pulse);
    void DrawMapSquadAvatar(float now, bool wide);

    // The globe tab and the map's globe inset.
    using WorldPin = globe::WorldPin;
    void OpenWorldGlobeView();
    void DrawWorldTourGlobeView(const Rect& mapRect, bool wide, float now, float pulse);
    void DrawWorldGlobeScaleInset(const Rect& mapRect, float pulse);
    void DrawInsetCityPill(const Rect& r, int chapter, const std::string& label, Color accent);
    // The two-finger pinch on the globe tab, read from the touches once a
    // frame; a splash over the screen holds it like a sheet over the hub.
    void UpdateWorldGlobePinch(bool splashShown);
    void FlyGlobeTo(float lat, float lon, float zoom);
    void BeginZoomIntoCity(int chapter, float lat, float lon);
    int ResolveNearestPlayableChapter(bool preferSelectedCourse) const;
    void DiveIntoNearestChapter(bool preferSelectedCourse);
    // One eased camera step per frame; true when it ended a dive.
    bool StepWorldGlobeCamera(float now);
    bool WorldGlobeMultiTouch() const;
    void HandleWorldGlobePointer(const Rect& mapRect, const Rect& globeRect, float now);
    void DrawWorldGlobeHubPins(const Rect& G, float now, float pulse, bool multiTouch);
    void DrawWorldGlobeDistrictPins(const Rect& G, float pulse, bool multiTouch);
    void EnsureGlobeStyles();
    void EnsureWorldGlobeAssets();
    void DrawGpuGlobeRect(const Rect& rect, float centerLonDeg, float centerLatDeg, float zoom, float alpha,
                          bool isInset, float now);

private:
    DirectorContext& ctx;
    HomeSpotPicker& spotPicker;
    GUIStyle mapNodeLabelStyle, globeInsetTagStyle;
    bool mapLabelStylesReady = false;
    GUIStyle globeCityLabelStyle, globeHintStyle;
    bool globeStylesReady = false;
};

}  // namespace vestrel
