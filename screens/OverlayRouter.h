#pragma once

#include "screens/HomeLayout.h"

namespace vestrel {

// The one record of which sheet or overlay shows. Each flag is one sheet; the
// screens ask the named queries below instead of spelling the set out, and
// close through the named closers, each of which clears exactly the set its
// caller has always cleared.
struct OverlayRouter {
    // The full-screen overlays: one draws, alone, over everything at home.
    bool IsAlbumOpen = false;
    bool musicShelfOpen = false;
    bool cheerRoomOpen = false;
    bool itemsPanelOpen = false;
    bool castingPanelOpen = false;
    // The home panels that stand in for the lobby.
    bool audioSettingsOpen = false;
    bool squadPanelOpen = false;
    bool spotPickerOpen = false;
    bool spotPreviewing = false;  // the spot picker, previewing its idol on the stage
    bool coursePickerOpen = false;
    bool idlePanelOpen = false;
    bool otaPanelOpen = false;
    // The confirm dialog over the settings sheet.
    bool resetConfirmOpen = false;

    // ---- What is showing
    // A full-screen overlay is up; it draws in place of the menu and the dock.
    bool AnyOverlayOpen() const;
    // The home panels, for FirstOpenHomePanel to pick the one that draws.
    HomePanelFlags HomePanels() const;
    // Something covers the home stage: no idol tap, no orbit. The spot
    // picker's preview shows the stage, and the music shelf leaves it be.
    bool CoversHomeScene() const;
    // Something stands where the home dock goes. The album and the cheer room
    // leave it: the cheer room draws the dock itself.
    bool CoversHomeDock() const;
    // Something stands where the story pill goes.
    bool CoversStoryPill() const;
    // Any sheet other than the course picker, which the globe lies in.
    bool CoversGlobe() const;

    // ---- Closers
    // The panels an opener of a full-screen overlay clears, and the album.
    void CloseHomePanels();
    // What going home closes: every home panel, the dialog and the items
    // overlay (the shelf the caller closes with its preview).
    void CloseForReturnHome();
    // What a run start closes: the roster overlays and the shelf.
    void CloseForRunStart();
    // Everything but the confirm dialog, for the music shelf that opens alone.
    void CloseForMusicShelf();
    // The settings sheet with its dialog and the overlays a reset leaves from.
    void CloseForProgressReset();
    void CloseSpotPicker() { spotPickerOpen = spotPreviewing = false; }
};

}  // namespace vestrel
