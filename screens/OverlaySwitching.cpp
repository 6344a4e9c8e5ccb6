// Opening and closing the roster overlays: each opener clears the others, so
// they never stack, and the closers put the home stage back as it was.
#include <algorithm>

#include "audio_fx/StreetAudio.h"
#include "director/FixedCourseDemo.h"
#include "rules/RunnerCatalog.h"
#include "rules/StageTrackCatalog.h"

namespace vestrel {
namespace {
void ClearHomePanels(FixedCourseDemo& d) {
    d.overlays.CloseHomePanels();
    d.SettleSheetInput();
}

void CloseShelf(FixedCourseDemo& d) {
    if (!d.overlays.musicShelfOpen) return;
    d.overlays.musicShelfOpen = false;
    if (d.streetAudio) d.streetAudio->StopAlbumPreview();
}
}  // namespace

bool FixedCourseDemo::IsPerformerUnlocked(int performerIndex) const {
    return !idolCasting || idolCasting->IsUnlocked(performerIndex);
}

bool FixedCourseDemo::IsValidIdol(int performerIndex) const {
    return performerIndex >= 0 && performerIndex < RunnerCatalog::Count() && IsPerformerUnlocked(performerIndex);
}

void FixedCourseDemo::OpenCastingPanel() {
    if (!IsHome) ReturnHome();
    ClearHomePanels(*this);
    CloseShelf(*this);
    overlays.cheerRoomOpen = overlays.itemsPanelOpen = false;
    overlays.castingPanelOpen = true;
    if (streetAudio) streetAudio->PlayUiTap();
}

void FixedCourseDemo::RestoreStageAfterOverlay() {
    if (IsHome) {
        PoseHomeParty();
        FrameHome();
    } else if (run && activeLineup.Count() > 0) {
        ShowLineup(activeLineup);
    } else {
        ShowLineup(squad);
    }
    if (streetAudio) streetAudio->PlayUiBack();
}

void FixedCourseDemo::CloseCastingPanel() {
    overlays.castingPanelOpen = false;
    RestoreStageAfterOverlay();
}

void FixedCourseDemo::CloseCheerRoom() {
    overlays.cheerRoomOpen = false;
    cheerReactStartAt = -10;
    RestoreStageAfterOverlay();
}

void FixedCourseDemo::OpenCheerRoom(int preferredPerformer) {
    int index = preferredPerformer;
    if (!IsValidIdol(index)) index = squad.Count() > 0 ? squad.PerformerAt(squad.FocusIndex()) : 0;
    if (idolCasting && !idolCasting->IsUnlocked(index)) index = 0;
    cheerSelectedPerformer = index;
    if (!IsHome) ReturnHome();
    ClearHomePanels(*this);
    CloseShelf(*this);
    overlays.itemsPanelOpen = overlays.castingPanelOpen = false;
    overlays.cheerRoomOpen = true;
    PreviewCheerPerformerOnHomeStage(cheerSelectedPerformer);
    if (streetAudio) streetAudio->PlayUiTap();
}

void FixedCourseDemo::OpenItemsPanel(int preferredPerformer, int openProduction, int preferredSlot,
                                     ItemsReturnTarget returnTo) {
    if (!IsHome) ReturnHome();
    int index = preferredPerformer;
    if (!IsValidIdol(index)) {
        if (squad.Count() == 0) index = 0;
        else index = squad.Item(1) >= 0 ? squad.Item(1) : squad.PerformerAt(0);
    }
    itemPanelMode = static_cast<ItemPanelMode>(openProduction);
    itemsSelectedPerformer = index;
    itemsReturnTarget = returnTo;
    itemsSelectedSlot = preferredSlot > 0 ? 1 : 0;
    ClearHomePanels(*this);
    itemsScroll = Vector2(0, 0);
    CloseShelf(*this);
    overlays.cheerRoomOpen = overlays.castingPanelOpen = false;
    overlays.itemsPanelOpen = true;
    if (streetAudio) streetAudio->PlayUiTap();
}

void FixedCourseDemo::CloseItemsPanel() {
    ItemsReturnTarget target = itemsReturnTarget;
    overlays.itemsPanelOpen = false;
    itemsReturnTarget = ItemsReturnTarget::Home;
    if (streetAudio) streetAudio->PlayUiBack();
    switch (target) {
        case ItemsReturnTarget::IdleEconomy: overlays.idlePanelOpen = true; break;
        case ItemsReturnTarget::CheerRoom:
            overlays.cheerRoomOpen = true;
            cheerSelectedPerformer = std::clamp(itemsSelectedPerformer, 0, std::max(0, RunnerCatalog::Count() - 1));
            PreviewCheerPerformerOnHomeStage(cheerSelectedPerformer);
            break;
        case ItemsReturnTarget::Squad:
            overlays.squadPanelOpen = true;
            PoseHomeParty();
            FrameHome();
            break;
        case ItemsReturnTarget::Home: break;
    }
}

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

void FixedCourseDemo::OpenIdolHub(IdolHubTab tab, int preferredPerformer) {
    shelfOffset = 0;
    editingSlot = -1;
    idolHubTab = tab;
    int index = preferredPerformer;
    if (!(index >= 0 && index < RunnerCatalog::Count())) index = std::max(0, HomeFeaturedPerformer());
    idolHubPerformer = index;
    overlays.squadPanelOpen = true;
    SyncIdolHubStagePreview();
}

void FixedCourseDemo::CloseIdolHub() {
    if (streetAudio) streetAudio->PlayUiBack();
    editingSlot = -1;
    overlays.squadPanelOpen = false;
    idolHubTab = IdolHubTab::Squad;
    hubPhotoSwiping = false;
    hubPhotoDragX = hubPhotoSlideOffset = 0;
    PoseHomeParty();
    FrameHome();
}

}  // namespace vestrel
