// The progress reset, which reaches every topic, the roster sync that follows
// a download, and the two moments when screens that keep state derived from
// progress or from the roster must bring it up to date. Each screen adds its one call.
#include <algorithm>

#include "audio_fx/StreetAudio.h"
#include "director/FixedCourseDemo.h"
#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/core/Transform.h"
#include "performers/RunnerView.h"
#include "rules/RunnerCatalog.h"
#include "screens/DownloadSheet.h"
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

    homeSpotBook.state = {};
    spotPicker.state.spotPicks.clear();
    spotPicker.state.spotChannels.clear();
    homeStage.state.homeChannels.clear();
    homeStage.state.homeChannelsLoaded = false;
    homeStage.state.homeChannelIndex = 0;
    homeStage.state.homeShownCourse.clear();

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
    settingsSheet.SettleAudioSlider();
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

void FixedCourseDemo::SettleSheetInput() {
    settingsSheet.SettleAudioSlider();
    downloadSheet.SettleAddressField();
}

void FixedCourseDemo::ApplyRosterSync(const ContentOta::SyncResult& result, bool pose) {
    // No sync was started here (the roster changed under a sync of an
    // earlier director): the indices held are taken as the current ones.
    if (downloadSheet.state.otaRosterBefore.empty()) downloadSheet.state.otaRosterBefore = RosterIds();
    const std::vector<std::string> before = downloadSheet.state.otaRosterBefore;
    int featuredBefore = RemapRunnerIndex(HomeFeaturedPerformer(), before);
    EnsureViewSlots();
    if (result.Updated > 0 || result.Removed > 0) {
        // Downloaded runners may have new bodies or other indices: their views are made again when next shown.
        if (homeStage.state.blinkingView) {
            homeStage.state.blinkingView = nullptr;
            homeStage.state.blinkingPerformer = -1;
            homeStage.state.homeSkin.clear();
            homeStage.state.homeLids.clear();
            homeStage.state.restLids.clear();
        }
        for (std::size_t i = RunnerCatalog::BuiltInCount; i < views.size(); ++i) {
            if (!views[i]) continue;
            if (views[i]->Root()) GameObject::Destroy(views[i]->Root()->gameObject());
            views[i].reset();
        }
    }

    // Indices shift when a runner in the middle goes: follow each runner by id.
    SquadLineup remapped;
    bool gone = false;
    for (int slot = 0; slot < SquadLineup::Slots; ++slot) {
        int old = squad.Item(slot);
        if (old < 0) continue;
        int now = RemapRunnerIndex(old, before);
        if (now < 0) gone = true;
        else remapped.Assign(slot, now);
    }
    if (gone) remapped = SquadLineup::Default(std::clamp(squad.Count(), 1, SquadLineup::Slots));
    if (!(remapped == squad)) {
        squad = remapped;
        SaveSquad();
    }

    // The channels are saved by id: reading them again places each where it stands now.
    homeStage.state.homeChannels.clear();
    homeStage.state.homeChannelsLoaded = false;
    const std::vector<int>& channels = HomeChannelRoster();
    auto at = std::find(channels.begin(), channels.end(), featuredBefore);
    homeStage.state.homeChannelIndex = at == channels.end() ? 0 : static_cast<int>(at - channels.begin());

    // The spot picker's pending board names runners by index: it closes, its board remapped.
    overlays.CloseSpotPicker();
    HomeSpotPicker::State& spot = spotPicker.state;
    spot.pieceDownWho = spot.lastPieceTapWho = spot.shelfDragWho = -1;
    spot.shelfDragging = false;
    std::vector<int> board;
    std::map<int, HomeSpot> picks;
    for (int who : spot.spotChannels) {
        int now = RemapRunnerIndex(who, before);
        if (now < 0) continue;
        board.push_back(now);
        auto pick = spot.spotPicks.find(who);
        if (pick != spot.spotPicks.end()) picks[now] = pick->second;
    }
    spot.spotChannels = std::move(board);
    spot.spotPicks = std::move(picks);
    spot.spotPickWho = RemapRunnerIndex(spot.spotPickWho, before);
    spot.spotPieceOrder.clear();

    downloadSheet.state.otaRosterBefore = RosterIds();
    if (pose && IsHome) {
        PoseHomeParty();
        FrameHome();
    }
    OnRosterSynced(result);
}

}  // namespace vestrel
