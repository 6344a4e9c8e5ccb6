#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "avatars/ContentOta.h"
#include "rules/GraphicsTier.h"

namespace vestrel {

class GwangalliCourse;
class SquadLineup;

// How the items overlay opens, and where its close button leads back to.
enum class ItemPanelMode { CharacterGear = 0, StageProduction = 1 };
enum class ItemsReturnTarget { Home = 0, Squad = 1, CheerRoom = 2, IdleEconomy = 3 };
enum class IdolHubTab { Squad = 0, Profile = 1, Gear = 2, Photo = 3 };

// What the sheets ask of the director: the stage, the screen changes, the
// overlays still on the director, and the progress and art it keeps. The
// director implements it; a sheet reaches it through its context's actions.
class DirectorActions {
public:
    // ---- The home stage
    virtual void PoseHomeParty() = 0;
    virtual void FrameHome() = 0;
    virtual void ResetHomeOrbit() = 0;
    virtual void SetHomeChannels(const std::vector<int>& channels) = 0;
    virtual void ShowLineup(const SquadLineup& lineup) = 0;
    // One view slot per idol of the catalogue, each empty until that idol is first posed.
    virtual void EnsureViewSlots() = 0;
    virtual void SaveSquad() = 0;
    // Puts an idol into a formation slot of the squad, saves it and poses the stage.
    virtual void AssignHomeSlot(int slot, int performer) = 0;
    // The idols the home stage pages through: the saved channels, else the squad.
    virtual const std::vector<int>& HomeChannelRoster() = 0;
    // The stage starts its show over: breathing clock, reaction, orbit and zoom
    // at rest, posed and framed. A channel >= 0 is shown; `flip` plays the
    // channel flip over it.
    virtual void RestartHomeStage(int channel, bool flip) = 0;
    virtual void DrawChannelFlip(float width, float height) = 0;

    // ---- Screen changes
    virtual void ReturnHome() = 0;
    virtual void BeginRun() = 0;
    virtual void StartLineup(const SquadLineup& lineup, const GwangalliCourse& course) = 0;
    // Wipes the saved progress, goes home and, when asked, replays the story.
    virtual void ResetAllGameProgress(bool replayStoryAndTutorial) = 0;
    // Follows a finished roster sync: views, squad, channels and the spot board by runner id;
    // poses the home stage when asked.
    virtual void ApplyRosterSync(const ContentOta::SyncResult& result, bool pose) = 0;

    // ---- Options the settings sheet changes; the setters save them and apply the tier at once
    virtual void SetGraphicsTier(GraphicsTier tier, bool save) = 0;
    virtual void SetAutoNextCourse(bool enabled, bool save) = 0;
    // The story's replay, which also replays the tutorial.
    virtual void ReplayStoryAndTutorial() = 0;

    // ---- Overlays the director still opens
    virtual void OpenCastingPanel() = 0;
    virtual void OpenCheerRoom(int preferredPerformer) = 0;
    virtual void OpenItemsPanel(int preferredPerformer, int openProduction, int preferredSlot,
                                ItemsReturnTarget returnTo) = 0;
    virtual void OpenMusicShelf(const std::string& preferredAlbumId, const std::string& preferredTrackId) = 0;
    virtual void CloseMusicShelf() = 0;
    virtual void OpenIdolHub(IdolHubTab tab, int preferredPerformer) = 0;
    // Lets go of a held slider and the address field's keyboard once their sheet is gone.
    virtual void SettleSheetInput() = 0;
    // The idol a sheet is about stands alone in the featured idol's spot.
    virtual void PreviewCheerPerformerOnHomeStage(int performer) = 0;
    // What stands on the stage once a sheet that previewed an idol closes.
    virtual void RestoreStageAfterOverlay() = 0;

    // ---- Progress and the last run's result
    virtual std::int64_t RunnerXp(int performer) const = 0;
    virtual int RunnerLevel(int performer) const = 0;
    virtual int DistrictCourseCount() const = 0;
    virtual int TeamLevel(const SquadLineup& lineup) const = 0;
    virtual std::optional<std::vector<int>> RunnerLevelsFor(const SquadLineup* lineup) const = 0;
    virtual int RunnerStampCount(int performer) const = 0;
    virtual std::int64_t TeamCheer() const = 0;
    virtual float CurrentFundRateMultiplier() const = 0;
    virtual float CurrentFanRateMultiplier() const = 0;
    virtual int UnlockedCardCount() const = 0;
    // The cards the last run unlocked; 0 at home.
    virtual int NewCardMask() const = 0;
    // The idol the home stage centres, -1 for none.
    virtual int CurrentHomePerformerIndex() const = 0;

protected:
    ~DirectorActions() = default;
};

}  // namespace vestrel
