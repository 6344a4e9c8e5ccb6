// The director's side of the sheets: what the stage shows while one is open
// or once it closes, and the home dock drawn under them.
#include "audio_fx/StreetAudio.h"
#include "director/FixedCourseDemo.h"
#include "engine/core/Transform.h"
#include "performers/RunnerView.h"
#include "rules/RunnerCatalog.h"

namespace vestrel {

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

void FixedCourseDemo::PreviewCheerPerformerOnHomeStage(int performer) {
    if (!(performer >= 0 && performer < RunnerCatalog::Count())) return;
    EnsureViewSlots();
    if (performer >= static_cast<int>(views.size())) return;
    // The home camera frames the featured idol's spot, so the cheer idol takes it.
    Vector3 spot;
    Quaternion facing = Quaternion::Euler(0, 180, 0);
    int featured = HomeFeaturedPerformer();
    if (featured >= 0 && featured < static_cast<int>(views.size()) && views[featured]) {
        spot = views[featured]->Root()->localPosition();
        facing = views[featured]->Root()->localRotation();
    }
    if (!views[performer]) views[performer] = std::make_unique<RunnerView>(transform(), performer);
    for (std::size_t i = 0; i < views.size(); ++i)
        if (views[i]) views[i]->SetActive(static_cast<int>(i) == performer);
    views[performer]->Root()->SetLocalPositionAndRotation(spot, facing);
}

void FixedCourseDemo::DrawCheerFloatingControls() {
    if (!cheerFandom) return;
    if (IsHome) {
        if (homeDock.HomeDockShown()) homeDock.DrawHomeMetaGlassDock();
        return;
    }
    // Away from home the result menu draws the stage score card itself.
}

}  // namespace vestrel
