#pragma once
#include <array>
#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "audio_fx/CameraLook.h"
#include "avatars/ContentOta.h"
#include "screens/AlbumOverlay.h"
#include "screens/AudioSettingsSheet.h"
#include "screens/CastingOverlay.h"
#include "screens/CheerRoomOverlay.h"
#include "screens/ItemsOverlay.h"
#include "screens/MapHub.h"
#include "screens/MusicShelfOverlay.h"
#include "screens/DirectorActions.h"
#include "screens/DirectorContext.h"
#include "screens/IdleEconomySheet.h"
#include "screens/HomeDock.h"
#include "screens/IdolHub.h"
#include "screens/ProgressResetDialog.h"
#include "screens/RunnerDownloadSheet.h"
#include "screens/GuiKit.h"
#include "director/RunBursts.h"
#include "director/RunCamera.h"
#include "director/RunControls.h"
#include "director/RunEnding.h"
#include "director/RunHud.h"
#include "director/RunResultCard.h"
#include "director/RunTutorial.h"
#include "director/HomeStage.h"
#include "director/SplashStory.h"
#include "screens/HomeLayout.h"
#include "screens/HomeSpotBook.h"
#include "screens/HomeSpots.h"
#include "screens/HomeSpotPicker.h"
#include "screens/CheerParticles.h"
#include "screens/CheerRoom.h"
#include "screens/PortraitCache.h"
#include "engine/core/Scene.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Color.h"
#include "engine/core/Log.h"
#include "engine/core/Rect.h"
#include "engine/core/Touch.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Vector2.h"
#include "engine/core/Vector3.h"
#include "engine/render/Material.h"
#include "engine/render/Texture2D.h"
#include "performers/PerformerMotion.h"
#include "rules/CheerFandomState.h"
#include "rules/CoastRunRecord.h"
#include "rules/GraphicsTier.h"
#include "rules/GwangalliCourse.h"
#include "rules/IdleEconomy.h"
#include "rules/IdolCastingState.h"
#include "rules/RunSession.h"
#include "rules/RunnerState.h"
#include "rules/SquadLineup.h"
#include "rules/SquadTacticsSummary.h"
#include "rules/StageItemInventory.h"
#include "rules/StagePerformanceTracker.h"
#include "rules/StageScoreResult.h"
#include "rules/StageTrackCatalog.h"

namespace vestrel {

struct Event;
class Material;
class SkinnedMeshRenderer;
struct VolumeProfile;
class GameObject;
class RenderTexture;
class Texture2D;
struct StageAlbumInfo;
class VideoPlayer;

// The one engine-driven object of the game: it builds the scene rig, owns
// every game-state object, decides which screen is live and advances it.
// The state its topics share is the DirectorContext it derives from. The
// topics with a class of their own get that context and keep their state to
// themselves: in director/ RunBursts, RunEnding, RunTutorial, RunCamera,
// SplashStory, RunControls, RunHud, RunResultCard and HomeStage; in screens/ the sheets
// (album, progress reset, casting, cheer room, items, idol hub, the map hub
// with its course card, idle sheet, download sheet, settings sheet, home
// dock, music shelf, the saved home spots and the spot picker), which call
// back through DirectorActions. The rest still live in topic files of this
// class: start-up, the course list and the frame loop in FixedCourseDemo.cpp,
// the run flow in .Run, the run-end records in .Records,
// the run screen's controls in .Controls, the bursts in .Burst, the guide
// cards in .Tutorial, the home lobby's chrome in .Home, the progress
// reset and roster sync in .Progress, and the sheets' stage in .Overlays.
class FixedCourseDemo : public Behaviour, public DirectorContext, public DirectorActions {
public:
    static constexpr double OpeningDuration = 0.9;
    static constexpr float AutoNextDelay = RunResultCard::AutoNextDelay;
    static constexpr float ResultClockLimit = 4;
    static constexpr int MaxClearStreak = 99;

    static inline const std::string AutoNextKey = "vestrel.autonext.v1";
    static inline const std::string AutoBurstKey = "vestrel.burst.auto.v1";
    static inline const std::string LegacyPartyKey = "vestrel.coast.party.v1";
    static inline const std::string LineupKey = "vestrel.coast.lineup.v1";
    static inline const std::string StreakKey = "vestrel.coast.streak.v1";

    FixedCourseDemo();
    ~FixedCourseDemo() override;

    // The topics, each with its own state, in the order a frame reaches them.
    RunBursts bursts{*this};
    RunEnding ending{*this};
    RunTutorial tutorial{*this};
    RunCamera camera{*this, bursts, ending};
    SplashStory story{*this, kit};
    RunControls controls{*this, camera, ending, tutorial};
    RunHud hud{*this, controls, camera, bursts};
    // The sheets and overlays, drawn in the order OnGUI and DrawMenu give.
    AlbumOverlay album{*this};
    ProgressResetDialog progressReset{*this};
    CastingOverlay casting{*this};
    CheerRoomOverlay cheer{*this};
    ItemsOverlay items{*this, cheer};
    IdolHub idolHub{*this, items};
    MapHub mapHub{*this, idolHub, spotPicker};
    IdleEconomySheet idleSheet{*this};
    RunnerDownloadSheet downloadSheet{*this};
    AudioSettingsSheet settingsSheet{*this, progressReset, downloadSheet};
    HomeDock homeDock{*this};
    MusicShelfOverlay musicShelf{*this};
    HomeStage homeStage{*this, camera, homeSpotBook, spotPicker, idolHub, story};

    // Engine entry points.
    void Awake() override;
    void Update() override;
    void LateUpdate() override;
    void OnGUI() override;
    void OnApplicationFocus(bool hasFocus) override;
    void OnApplicationPause(bool pausedNow) override;
    void OnDisable() override;
    void OnDestroy() override;

    std::shared_ptr<VolumeProfile> twilightProfile;
    // Current run.
    double openingRemaining = 0;
    float runnerStepSeconds = 0;
    StagePerformanceTracker stagePerformance;
    // Roster index of the runner the finish celebrates: the first finisher, else the followed one.
    int finishWinner = -1;

    // Run-end results, kept until the next run start clears them whole.
    RunResult runResult;
    RunResultCard resultCard{*this, runResult, ending, album};
    int NewCardMask() const override { return runResult.newCardMask; }


    // Chosen in the scene, not in code.
    std::shared_ptr<Material> surface;
    int runnerCount = 1;
    CaptureScenario scenario = CaptureScenario::CourseDefault;

    // Operations of the director.
    void SaveSquad() override;
    void SetAutoBurst(bool enabled, bool save);
    bool AutoBurst() const { return autoBurst; }
    void EnsureViewSlots() override;
    void InterruptCameraPinch();
    // Loads the four progress states, then moves the legacy gifts into cheer sticks.
    void LoadProgress();
    void DrainLegacyGifts();

    // Run start and stepping.
    void BeginRun() override;
    void BeginRun(int count);
    void StartLineup(const SquadLineup& lineup, const GwangalliCourse& course) override;
    std::optional<GwangalliCourse> NextCourseAfter(const GwangalliCourse* current) const;
    void AdvanceSelectedCourse(const GwangalliCourse* next);
    void StartNextCourse(const GwangalliCourse& next);
    float FormationLaneFor(const GwangalliCourse& course, const RunSession& session, int slot) const;
    void SampleOpening(float time);
    void AdvancePresentation(double seconds);
    void AdvanceRun(double seconds);
    void UpdateRunners();
    void FeedStageMusic();
    bool PoseRunFanService();
    void PoseLensResponse();
    void AdvanceResult(float seconds);

    // Run-end bookkeeping and progression queries.
    void RecordCompletedRun();
    std::int64_t RunnerXp(int performer) const override;
    int RunnerLevel(int performer) const override;
    int TeamLevel(const SquadLineup& lineup) const override;
    std::optional<std::vector<int>> RunnerLevelsFor(const SquadLineup* lineup) const override;
    std::int64_t TeamCheer() const override;
    float CurrentFundRateMultiplier() const override;
    float CurrentFanRateMultiplier() const override;
    int DistrictCourseCount() const override;
    int RunnerStampCount(int performer) const override;
    int UnlockedCardCount() const override;

    // The story's replay from the settings sheet, which also replays the tutorial.
    void ReplayStoryAndTutorial() override;
    // Story pill over home: whether the home screen leaves it room (the window's batch mode aside).
    bool HomeStoryPillShown() const;

    // Home, world map and settings screens.
    void ReturnHome() override;
    void ShowLineup(const SquadLineup& lineup) override;
    void LoadCourses();
    void SetGraphicsTier(GraphicsTier tier, bool save) override;
    void SetAutoNextCourse(bool enabled, bool save) override;
    void DrawMenu();
    // ---- home lobby: the stage is HomeStage; the lobby's chrome is drawn here ----
    void DrawHomeLobby(float width, float height, const Rect& safe);
    // The lobby's chrome as it stands on the current screen, in GUI units.
    HomeLayout CurrentHomeLayout() const;
    // The stage's operations the sheets call through DirectorActions.
    void PoseHomeParty() override { homeStage.PoseHomeParty(); }
    void FrameHome() override { homeStage.FrameHome(); }
    void ResetHomeOrbit() override { homeStage.ResetHomeOrbit(); }
    void RestartHomeStage(int channel, bool flip) override { homeStage.RestartHomeStage(channel, flip); }
    void SetHomeChannels(const std::vector<int>& channels) override { homeStage.SetHomeChannels(channels); }
    const std::vector<int>& HomeChannelRoster() override { return homeStage.HomeChannelRoster(); }
    void DrawChannelFlip(float width, float height) override { homeStage.DrawChannelFlip(width, height); }
    int CurrentHomePerformerIndex() const override { return homeStage.CurrentHomePerformerIndex(); }
    void AssignHomeSlot(int slot, int performer) override { homeStage.AssignHomeSlot(slot, performer); }
    int HomeFeaturedPerformer() const override { return homeStage.HomeFeaturedPerformer(); }
    // ---- end of home lobby ----

    // ---- settings options, progress reset and roster sync ----
    // Lets go of a held mixer slider and drops the address field's keyboard once the download sheet is closed.
    void SettleSheetInput() override;
    GraphicsTier CurrentGraphicsTier() const { return graphicsTier; }
    bool SimpleBurstVfx() const { return simpleBurstVfx; }
    bool AutoNextCourse() const { return autoNextCourse; }
    void ResetAllGameProgress(bool replayStoryAndTutorial) override;
    void ApplyRosterSync(const ContentOta::SyncResult& result, bool pose) override;
    // Called once after a progress reset and once after a sync that changed the
    // roster has been applied, for screens that keep their own derived state.
    void OnProgressReset();
    void OnRosterSynced(const ContentOta::SyncResult& result);
    // ---- end of settings options, progress reset and roster sync ----

    // ---- home spots: where each idol stands on the home stage, and the spot picker's pending board ----
    using HomeSpot = vestrel::HomeSpot;
    HomeSpotPicker spotPicker{*this, homeSpotBook, mapHub};
    HomeSpotBook homeSpotBook{*this, spotPicker.state.spotPicks};
    // ---- end of home spots ----

    // The map hub's tabs, as the home lobby and the spot picker name them.
    using MapHubTab = vestrel::MapHubTab;

    // Roster and progression screens.
    void DrawCheerFloatingControls();


    // The GUI's unit: a virtual screen whose short side is 390, in pixels.
    Rect GuiScreen() const;
    // The plain controls the screens draw with until the glass kit is in.
    static bool MenuButton(const Rect& rect, const std::string& text);
    static void MenuLabel(const Rect& rect, const std::string& text, int fontSize, bool bold);
    // A dark rounded backing that keeps labels readable over a bright scene.
    static void MenuPanel(const Rect& rect);


    // ---- Run controls, run HUD and result cards (.Controls, .Hud, .Result) ----
    using RunControlLayout = vestrel::RunControlLayout;
    static constexpr float TouchTarget = RunControlLayout::TouchTarget;


    // ---- Roster overlays: the openers screens call ----
    using ItemPanelMode = vestrel::ItemPanelMode;
    using ItemsReturnTarget = vestrel::ItemsReturnTarget;
    using IdolHubTab = vestrel::IdolHubTab;
    using CheerParticle = vestrel::CheerParticle;
    void OpenCastingPanel() override { casting.OpenCastingPanel(); }
    void OpenCheerRoom(int preferredPerformer) override { cheer.OpenCheerRoom(preferredPerformer); }
    void OpenItemsPanel(int preferredPerformer, int openProduction, int preferredSlot,
                        ItemsReturnTarget returnTo) override {
        items.OpenItemsPanel(preferredPerformer, openProduction, preferredSlot, returnTo);
    }
    void OpenMusicShelf(const std::string& preferredAlbumId, const std::string& preferredTrackId) override {
        musicShelf.OpenMusicShelf(preferredAlbumId, preferredTrackId);
    }
    void CloseMusicShelf() override { musicShelf.CloseMusicShelf(); }
    void OpenIdolHub(IdolHubTab tab, int preferredPerformer) override { idolHub.OpenIdolHub(tab, preferredPerformer); }
    // What stands on the home stage once the casting panel or cheer room closes.
    void RestoreStageAfterOverlay() override;
    void PreviewCheerPerformerOnHomeStage(int performer) override;
    // ---- end of roster overlays ----




    std::string RunName(int slot) const;
    static std::string PerformerName(int performer);
    bool TryBurstWithSource(bool automatic);
    void DrawRunControlsIn(const Rect& safe);
    // A glass sheet with a cream rim and its title centred along the top.
    void DrawTitledSheet(const Rect& sheet, float radius, const std::string& title);
    void DrawResultMenu();
    // ---- end of run controls, HUD and result cards ----

    // ---- Bursts and fan service (.Burst) ----
    // The burst steps of one presentation step are StepAutoBurst, then the
    // topic's StepRunFanService and StepBurstSnap (the slow-motion factor).
    bool TryBurst() { return TryBurstWithSource(false); }
    void StepAutoBurst(float dt);
    void TriggerRunFanService(int runnerIndex) override;

    // The run's pointer and pinch are RunControls; whether a pinch may zoom is the director's to say.
    bool CameraPinchAllowed() const override;

    // ---- The first-run tutorial's guide cards (.Tutorial; its steps are RunTutorial) ----
    void DrawRunTutorialGuide(const Rect& safe, const RunControlLayout& layout);
    void DrawResultTutorialGuide();

private:
    void StartUp();
    void BuildRig();
    void BuildPostVolume();
    void ReadOptions();
    void ChooseSquad();
    void GestureReset();
    void DrawRunControls();

public:
    // Runs one sub-step of a frame; an error in it is logged once and the
    // rest of the frame goes on.
    template <class F>
    void Guarded(const char* step, F&& f) {
        Scene::Guarded(step, std::function<void()>(std::forward<F>(f)));
    }
};

}  // namespace vestrel
