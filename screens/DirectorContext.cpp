/*
 * Answers the questions that the sheets and the director's topics put to their shared state.
 * Slots, performers and views are looked up with bounds checks, while clears and the buzz level
 * are worked out from the saved records on each call, so nothing here needs a cache kept in step.
 * Where a state object may be absent, a method falls back or does nothing. Opening a roster
 * overlay is the one step that changes screens, and it goes through the actions pointer, which
 * must be set by then.
 */
#include "screens/DirectorContext.h"

#include <algorithm>

#include "audio_fx/RunSpeedFeelFx.h"
#include "engine/core/Random.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "performers/RunnerView.h"
#include "rules/RunnerCatalog.h"
#include "screens/DirectorActions.h"
#include "screens/RewardVisuals.h"
#include "world/CoastalStreet.h"

namespace vestrel {

// Both are defined here, where the views, the street and the speed effects are complete types,
// because the unique_ptr members cannot be destroyed through forward declarations.
DirectorContext::DirectorContext() = default;
DirectorContext::~DirectorContext() = default;

int DirectorContext::RunPerformer(int slot) const {
    if (!run || slot < 0 || slot >= run->Count()) return -1;
    return run->Item(slot).Performer();
}

// Views are indexed by performer, not by run slot: slot 1 running performer 4 yields views[4].
// Null also means that the view has not been made yet.
RunnerView* DirectorContext::RunView(int slot) const {
    int performer = RunPerformer(slot);
    if (performer < 0 || performer >= static_cast<int>(views.size())) return nullptr;
    return views[performer].get();
}

void DirectorContext::SpawnCheerBurstParticles(Vector2 origin, Color accent, int count) {
    cheerParticles.Spawn(origin, accent, count, Time::unscaledTime(), Random::Shared());
}

void DirectorContext::DrawCheerParticles() { cheerParticles.Draw(Time::unscaledTime()); }

bool DirectorContext::IsPerformerUnlocked(int performerIndex) const {
    return !idolCasting || idolCasting->IsUnlocked(performerIndex);
}

// The range is tested first, so the casting state is not asked about an index outside the roster.
bool DirectorContext::IsValidIdol(int performerIndex) const {
    return performerIndex >= 0 && performerIndex < RunnerCatalog::Count() && IsPerformerUnlocked(performerIndex);
}

void DirectorContext::SyncStageBiasColor() {
    if (!street || !cheerFandom) return;
    std::vector<Color> accents;
    for (int i = 0; i < RunnerCatalog::Count(); ++i) accents.push_back(RewardVisuals::RunnerAccent(i));
    Color colour;
    bool active = cheerFandom->TryGetBiasStageColor(accents, colour);
    street->SetStageBiasColor(active, active ? colour : Color(0, 0, 0, 0));
}

int DirectorContext::ClearedCourseCount() const {
    return static_cast<int>(
        std::count_if(records.begin(), records.end(), [](const auto& entry) { return entry.second.Clears() > 0; }));
}

bool DirectorContext::HasUnclaimedFirstClearInChapter(int chapter) const {
    for (const GwangalliCourse& course : courses) {
        if (course.IsScenic() || course.Chapter() != chapter) continue;
        // A course without a record does not count as waiting; only a record with zero clears
        // does.
        auto it = records.find(course.Id());
        if (it != records.end() && it->second.Clears() == 0) return true;
    }
    return false;
}

bool DirectorContext::HasUnclaimedFirstClear() const {
    for (const GwangalliCourse& course : courses) {
        if (course.IsScenic()) continue;
        auto it = records.find(course.Id());
        if (it != records.end() && it->second.Clears() == 0) return true;
    }
    return false;
}

int DirectorContext::CurrentBuzzLevel() const {
    int sRank = cheerFandom ? cheerFandom->SOrHigherCourseCount() : 0;
    // The level is held at 1 or above, even with no clears and no fandom state.
    return std::max(1, IdleEconomy::BuzzLevelFor(ClearedCourseCount(), sRank));
}

void DirectorContext::OpenRosterOverlayAlone(bool OverlayRouter::*overlay) {
    if (!IsHome) actions->ReturnHome();
    overlays.CloseHomePanels();
    actions->SettleSheetInput();
    actions->CloseMusicShelf();
    // The three flags drop before the chosen one is raised, since that one may be among them.
    overlays.cheerRoomOpen = overlays.itemsPanelOpen = overlays.castingPanelOpen = false;
    overlays.*overlay = true;
}

float DirectorContext::CameraAspect() const { return followCamera ? followCamera->aspect() : 16.0f / 9.0f; }

float DirectorContext::GuiScale() { return GuiKit::NativeUiScale(); }

}  // namespace vestrel
