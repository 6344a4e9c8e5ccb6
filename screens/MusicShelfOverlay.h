#pragma once
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/Color.h"
#include "engine/core/Rect.h"
#include "engine/core/Vector2.h"
#include "engine/gui/GUIStyle.h"
#include "screens/Overlay.h"

namespace vestrel {

struct DirectorContext;
struct StageAlbumInfo;
class Texture2D;

// The music shelf: the album row, the run-music mode strip, the album's
// track list and the preview deck that sets the lobby track or pins a run track.
class MusicShelfOverlay : public Overlay {
public:
    explicit MusicShelfOverlay(DirectorContext& ctx) : ctx(ctx) {}

    struct State {
        int selectedAlbumIndex = 0;
        std::string selectedMusicTrackId = "gwangalli_golden_wave";
        Vector2 musicTrackScroll;
        std::string musicShelfToast;
        float musicShelfToastUntil = -10;
    };
    State state;

    bool IsOpen() const override;
    // The shelf at the album and track it showed last.
    void Open() override { OpenMusicShelf("", ""); }
    void Close() override { CloseMusicShelf(); }
    void Draw() override { DrawMusicShelfOverlay(); }
    // Opens at the album asked for, on the track asked for when there is one,
    // else on the shown track when it is of that album, else the album's first.
    void OpenMusicShelf(const std::string& preferredAlbumId, const std::string& preferredTrackId);
    // Stops the preview with it; closing a closed shelf does nothing.
    void CloseMusicShelf();
    void DrawMusicShelfOverlay();
    void ShowMusicShelfToast(const std::string& message);
    void EnsureMusicShelfStyles();
    const Texture2D* LoadAlbumCover(const std::string& resourcePath);
    void DrawAlbumShelfRow(const Rect& rect, bool wide);
    void DrawRunMusicModeStrip(const Rect& rect);
    void DrawAlbumTrackList(const Rect& rect, const StageAlbumInfo& album);
    bool DrawShelfActionButton(const Rect& rect, const std::string& label, bool active, Color accent);
    void DrawMusicPreviewDeck(const Rect& rect, const StageAlbumInfo& album, bool wide);

private:
    DirectorContext& ctx;
    std::map<std::string, std::shared_ptr<Texture2D>, std::less<>> albumCoverCache;
    std::optional<GUIStyle> shelfTitleStyle;
    GUIStyle shelfSubStyle, shelfBadgeStyle, shelfTrackTitleStyle, shelfLyricStyle;
};

}  // namespace vestrel
