// Opening and closing the music shelf, the last roster overlay still on the
// director; the others open and close in their own classes, and the router
// (OverlayRouter) keeps which one shows.
#include <algorithm>

#include "audio_fx/StreetAudio.h"
#include "director/FixedCourseDemo.h"
#include "rules/StageTrackCatalog.h"

namespace vestrel {
namespace {
void CloseShelf(FixedCourseDemo& d) {
    if (!d.overlays.musicShelfOpen) return;
    d.overlays.musicShelfOpen = false;
    if (d.streetAudio) d.streetAudio->StopAlbumPreview();
}
}  // namespace

void FixedCourseDemo::OpenMusicShelf(const std::string& preferredAlbumId, const std::string& preferredTrackId) {
    overlays.CloseForMusicShelf();
    overlays.musicShelfOpen = true;
    SettleSheetInput();
    const auto& albums = StageTrackCatalog::Albums();
    if (!preferredAlbumId.empty()) {
        auto it = std::find_if(albums.begin(), albums.end(), [&](const auto& a) { return a.Id == preferredAlbumId; });
        if (it != albums.end()) selectedAlbumIndex = static_cast<int>(it - albums.begin());
    }
    if (preferredTrackId.empty() || !StageTrackCatalog::Find(preferredTrackId)) {
        if (!albums.empty()) {
            int at = std::clamp(selectedAlbumIndex, 0, static_cast<int>(albums.size()) - 1);
            auto tracks = StageTrackCatalog::TracksInAlbum(albums[at].Id);
            bool kept = std::any_of(tracks.begin(), tracks.end(),
                                    [&](const StageTrackInfo* t) { return t->Id == selectedMusicTrackId; });
            if (!kept && !tracks.empty()) selectedMusicTrackId = tracks.front()->Id;
        }
    } else {
        selectedMusicTrackId = preferredTrackId;
    }
    musicTrackScroll = Vector2(0, 0);
    if (streetAudio) streetAudio->PlayUiTap();
}

void FixedCourseDemo::CloseMusicShelf() { CloseShelf(*this); }

}  // namespace vestrel
