// The progress reset, which reaches every topic, and the two moments when
// screens that keep state derived from progress or from the roster must bring
// it up to date. Each screen adds its one call.
#include "audio_fx/StreetAudio.h"
#include "director/FixedCourseDemo.h"
#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/PlayerPrefs.h"
#include "rules/RunnerCatalog.h"
#include "screens/ProgressReset.h"
#include "world/CoastalStreet.h"

namespace vestrel {

void FixedCourseDemo::ResetAllGameProgress(bool replayStoryAndTutorial) {
    // Auto-next and auto-burst are options the player set, like the language
    // and the sound: they stay.
    bool saved = DeleteStoredProgress();

    economy = IdleEconomy::Load();
    cheerFandom = CheerFandomState::Load();
    stageItems = StageItemInventory::Load();
    idolCasting = IdolCastingState::Load();

    records.clear();
    albumMask = clearStreak = runResult.newCardMask = runResult.newStampMask = 0;
    coursePlayCounts.clear();
    LoadCourses();

    homeSpots.clear();
    homeSpotsLoaded = false;
    spotPicks.clear();
    spotChannels.clear();
    homeChannels.clear();
    homeChannelsLoaded = false;
    homeChannelIndex = 0;
    homeShownCourse.clear();

    squad = SquadLineup::Default(1);
    for (int party = 0; party < squad.Count(); ++party) {
        int performer = squad.PerformerAt(party);
        if (performer >= 0 && performer < RunnerCatalog::Count())
            idolCasting->EnsureUnlocked(RunnerCatalog::Roster()[performer].Id());
    }

    // The world shows what the fresh records say: the first lighting level and no bias colour.
    if (street) street->SetStageLightingLevel(stageItems->StageLightingLevel());
    SyncStageBiasColor();

    overlays.CloseForProgressReset();
    SettleAudioSlider();
    tutorial.state = {};
    ReturnHome();

    // The loads above wrote the first-launch records; the reset counts as
    // saved only when the store took every change.
    saved = PlayerPrefs::Save() && saved;
    if (!saved) Log::Warning("Progress reset: the preference store could not be written");
    progressReset.ShowResetToast(saved);
    if (streetAudio) streetAudio->PlayUiSwitch();
    OnProgressReset();
    if (replayStoryAndTutorial && !Application::isBatchMode()) story.OpenEp0StoryCutscene();
}


void FixedCourseDemo::OnProgressReset() {
    // The last draw would still say "NEW" for idols the fresh records no longer own.
    casting.ForgetCastingResults();
    album.RecheckAlbumSelection();
}

void FixedCourseDemo::OnRosterSynced(const ContentOta::SyncResult& result) {
    // Results name idols by roster place; an update or a removal may have moved them.
    if (result.Updated > 0 || result.Removed > 0) casting.ForgetCastingResults();
    album.RecheckAlbumSelection();
}

}  // namespace vestrel
