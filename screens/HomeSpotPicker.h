#pragma once
#include <map>
#include <string>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Rect.h"
#include "engine/core/Vector2.h"
#include "engine/gui/GUIStyle.h"
#include "screens/HomeSpots.h"
#include "screens/Overlay.h"
#include "screens/SpotPicker.h"

namespace vestrel {

struct DirectorContext;
class GwangalliCourse;
class HomeSpotBook;
class MapHub;

// The home spot picker, the map hub's third tab: a board of the idols the
// home stage shows, each placed as a piece on a course of the chapter map,
// the roster tray to add idols from, and the preview of the selected idol on
// the stage. Nothing is saved until the board is applied.
class HomeSpotPicker : public Overlay {
public:
    HomeSpotPicker(DirectorContext& ctx, HomeSpotBook& homeSpotBook, MapHub& hub)
        : ctx(ctx), homeSpotBook(homeSpotBook), hub(hub) {}

    // The pending board; the spot book answers an idol's spot from spotPicks while the picker is open.
    struct State {
        std::vector<int> spotChannels;
        std::map<int, HomeSpot> spotPicks;
        // The selected idol; the stage shows her while the picker previews.
        int spotPickWho = -1;
        int pieceDownWho = -1, lastPieceTapWho = -1;
        float pieceDownAt = -10, lastPieceTapAt = -10;
        Vector2 pieceDownPos;
        float spotLandAt = -10;
        Vector2 spotLandPos;
        int shelfDragWho = -1;
        bool shelfDragging = false;
        Vector2 shelfDragStart;
        float spotBoardFullAt = -10;
        Rect lastSpotDistrictRect;
        std::vector<int> spotPieceOrder;
        std::vector<Rect> spotPieceRects;
        std::vector<Vector2> spotPieceBases;
    };
    State state;

    bool IsOpen() const override;
    void Open() override { OpenHomeSpotPicker(); }
    void Close() override { CloseHomeSpotPicker(); }
    // Draws at the screen's size; the home menu passes its own safe area.
    void Draw() override;

    void OpenHomeSpotPicker();
    SpotPickerLayout CurrentSpotPickerLayout() const;
    void DrawHomeSpotPicker(const Rect& safe);
    void DrawHomeSpotPreview(const Rect& safe);
    void EnterSpotPreview(int who);
    void ConfirmHomeSpot();
    void CloseHomeSpotPicker();
    // Closes it for another tab of the hub, without its back sound or a new pose of the stage.
    void LeaveHomeSpotPicker();
    static Color CityAccentColor(int chapter);
    static const std::string& CityShortTag(int chapter);

    bool EnsureRunnerOnSpotBoard(int who);
    void SelectRunnerOnSpotShelf(int who);
    void DrawSpotRosterTray(const Rect& tray, const Rect& mapRect);
    void DrawShelfDragGhost(const Rect& mapRect);

    bool SnapToCourse(Vector2 point, const Rect& districtRect, HomeSpot& spot);
    bool SpotOnMap(const HomeSpot& spot, const Rect& districtRect, Vector2& point);
    bool RouteProjected(int courseIndex) const;
    void DrawSpotPiece(int who, Vector2 at, std::vector<Vector2>& bases, bool held, float pulse);
    void DrawHomeSpotLayer(const Rect& tabs, const Rect& mapRect, const Rect& districtRect, float pulse);
    void DrawSpotGuidePill(const Rect& mapRect, const GwangalliCourse& course, bool offCity, float pulse);
    void HandleSpotBoardPointer(const Rect& tabs, const Rect& mapRect, const Rect& districtRect);

private:
    void EnsureSpotShelfStyles();

    DirectorContext& ctx;
    HomeSpotBook& homeSpotBook;
    MapHub& hub;
    GUIStyle spotCardNameStyle, spotCityBadgeStyle, spotGuideStyle;
    bool spotShelfStylesReady = false;
};

}  // namespace vestrel
