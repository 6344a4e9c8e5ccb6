/*
 * Keeps the record of which sheets show, as plain flags that the queries combine and the closers
 * clear. Closers change flags and nothing else, so work tied to a sheet, such as ending a preview,
 * stays with the caller. Each set is written out by hand: a new flag has to be added to every
 * query and closer it belongs to.
 */
#include "screens/OverlayRouter.h"

namespace vestrel {

bool OverlayRouter::AnyOverlayOpen() const {
    return IsAlbumOpen || musicShelfOpen || cheerRoomOpen || itemsPanelOpen || castingPanelOpen;
}

HomePanelFlags OverlayRouter::HomePanels() const {
    HomePanelFlags open;
    open.spotPicker = spotPickerOpen;
    open.coursePicker = coursePickerOpen;
    open.squad = squadPanelOpen;
    open.settings = audioSettingsOpen;
    open.idleEconomy = idlePanelOpen;
    open.ota = otaPanelOpen;
    return open;
}

bool OverlayRouter::CoversHomeScene() const {
    // The picker counts only while it is not previewing: with spotPickerOpen and spotPreviewing
    // both true and the rest false this returns false, while CoversHomeDock still returns true.
    return IsAlbumOpen || cheerRoomOpen || itemsPanelOpen || castingPanelOpen || coursePickerOpen ||
           (spotPickerOpen && !spotPreviewing) || squadPanelOpen || audioSettingsOpen || idlePanelOpen || otaPanelOpen;
}

bool OverlayRouter::CoversHomeDock() const {
    return coursePickerOpen || spotPickerOpen || squadPanelOpen || idlePanelOpen || otaPanelOpen ||
           audioSettingsOpen || itemsPanelOpen || castingPanelOpen || musicShelfOpen;
}

bool OverlayRouter::CoversStoryPill() const {
    // Takes the full-screen set from AnyOverlayOpen, so a flag added there reaches this query too.
    return AnyOverlayOpen() || audioSettingsOpen || otaPanelOpen || coursePickerOpen || spotPickerOpen ||
           idlePanelOpen || squadPanelOpen;
}

bool OverlayRouter::CoversGlobe() const {
    return IsAlbumOpen || musicShelfOpen || audioSettingsOpen || resetConfirmOpen || idlePanelOpen || otaPanelOpen ||
           squadPanelOpen || spotPickerOpen || cheerRoomOpen || itemsPanelOpen || castingPanelOpen;
}

void OverlayRouter::CloseHomePanels() {
    coursePickerOpen = squadPanelOpen = idlePanelOpen = otaPanelOpen = audioSettingsOpen = false;
    IsAlbumOpen = false;
}

void OverlayRouter::CloseForReturnHome() {
    coursePickerOpen = squadPanelOpen = otaPanelOpen = audioSettingsOpen = resetConfirmOpen = false;
    // spotPreviewing falls together with the picker; left true, it would make the next opening
    // count as a preview and leave the stage uncovered.
    idlePanelOpen = itemsPanelOpen = spotPickerOpen = spotPreviewing = false;
}

void OverlayRouter::CloseForRunStart() { cheerRoomOpen = itemsPanelOpen = castingPanelOpen = musicShelfOpen = false; }

void OverlayRouter::CloseForMusicShelf() {
    IsAlbumOpen = false;
    cheerRoomOpen = itemsPanelOpen = castingPanelOpen = coursePickerOpen = spotPickerOpen = spotPreviewing = false;
    squadPanelOpen = otaPanelOpen = audioSettingsOpen = idlePanelOpen = false;
}

void OverlayRouter::CloseForProgressReset() {
    resetConfirmOpen = audioSettingsOpen = castingPanelOpen = cheerRoomOpen = IsAlbumOpen = false;
}

}  // namespace vestrel
