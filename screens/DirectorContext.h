#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "audio_fx/CameraLook.h"
#include "engine/core/Vector3.h"
#include "rules/CheerFandomState.h"
#include "rules/CoastRunRecord.h"
#include "rules/GraphicsTier.h"
#include "rules/GwangalliCourse.h"
#include "rules/IdleEconomy.h"
#include "rules/IdolCastingState.h"
#include "rules/RunSession.h"
#include "rules/SquadLineup.h"
#include "rules/SquadTacticsSummary.h"
#include "rules/StageItemInventory.h"
#include "rules/StageTrackCatalog.h"
#include "screens/CheerParticles.h"
#include "screens/GuiKit.h"
#include "screens/PortraitCache.h"
#include "screens/OverlayRouter.h"

namespace vestrel {

class Camera;
class DirectorActions;
class CoastalStreet;
class Light;
class RunnerView;
class RunSpeedFeelFx;
class StreetAudio;
class Transform;
struct Bloom;
struct ColorAdjustments;
struct DepthOfField;
struct FilmGrain;
struct ShadowsMidtonesHighlights;
struct SplitToning;
struct Vignette;
struct WhiteBalance;

// The game state the director's topics and the sheets share: the world and
// its rig, the saved progress, the squad with its views, the run on show,
// which overlay shows, the GUI kit and the few camera and pointer facts
// several topics read. The director owns it; each topic object and sheet gets
// it at construction and keeps its own state to itself, and asks the
// director for the rest through its actions.
struct DirectorContext {
    DirectorContext();
    DirectorContext(const DirectorContext&) = delete;
    DirectorContext& operator=(const DirectorContext&) = delete;
    virtual ~DirectorContext();

    // ---- World and rig
    // The director's own transform: the rig hangs under it and the course's landmarks are placed in it.
    Transform* root = nullptr;
    std::unique_ptr<CoastalStreet> street;
    Camera* followCamera = nullptr;
    CameraLook look;
    // The sound component, made at start-up; every audio call is skipped while it is absent.
    StreetAudio* streetAudio = nullptr;
    // Wind streaks and foot puffs, driven by the run camera; hidden at home.
    std::unique_ptr<RunSpeedFeelFx> speedFeelFx;
    Light* sunLight = nullptr;
    Light* homeRimLight = nullptr;
    Light* beautyFillLight = nullptr;
    Light* runnerSpotFillLight = nullptr;
    ColorAdjustments* runtimeColorAdj = nullptr;
    WhiteBalance* runtimeWhiteBalance = nullptr;
    ShadowsMidtonesHighlights* runtimeSmh = nullptr;
    SplitToning* runtimeSplitToning = nullptr;
    Bloom* runtimeBloom = nullptr;
    Vignette* runtimeVignette = nullptr;
    FilmGrain* runtimeFilmGrain = nullptr;
    DepthOfField* homeDof = nullptr;

    // ---- Progress. Each state may be absent; the steps that need a missing one are skipped.
    std::optional<IdleEconomy> economy;
    std::optional<IdolCastingState> idolCasting;
    std::optional<CheerFandomState> cheerFandom;
    std::optional<StageItemInventory> stageItems;
    std::vector<GwangalliCourse> courses;
    CourseRecords records;
    int albumMask = 0;
    int clearStreak = 0;
    std::optional<GwangalliCourse> selectedCourse;
    // Where the selected course's id is saved, by whoever changes the selection.
    static inline const std::string CourseKey = "vestrel.coast.course.v1";
    std::map<std::string, int, std::less<>> coursePlayCounts;

    // ---- Options, saved by their setters on the director.
    bool autoNextCourse = false;
    bool autoBurst = true;
    bool simpleBurstVfx = false;
    GraphicsTier graphicsTier = GraphicsTier::High;
    // The run camera directs itself; off, the player's drags and picks hold.
    bool autoCamera = true;

    // ---- Squad and views: one view slot per roster entry, empty until made.
    SquadLineup squad;
    std::vector<std::unique_ptr<RunnerView>> views;
    // The idols' portraits and card art, loaded once each.
    RunnerArtCache runnerArt;
    const Texture2D* RunnerPortrait(int performer) { return runnerArt.Portrait(performer); }
    const Texture2D* LoadRunnerCardTexture(int performer) { return runnerArt.Card(performer); }

    // ---- The run on show, and which screen is up
    std::optional<RunSession> run;
    std::optional<GwangalliCourse> activeCourse;
    SquadLineup activeLineup;
    SquadTacticsSummary activeTactics;
    const StageTrackInfo* activeStageTrack = nullptr;
    bool paused = false;
    int subject = 0;  // the run slot the camera follows
    int DefaultRunSubject = 0;  // the lineup's focus, where the tour starts from
    bool IsHome = false;
    // The home stage shows the idol whole instead of the close look.
    bool homeFullLook = false;
    // The idol the home stage features, -1 for none; the home stage answers it.
    virtual int HomeFeaturedPerformer() const { return -1; }
    // Whether a two-finger pinch may zoom the camera now: no sheet over the
    // screen, and a camera that takes it (home, a live run, a staged ending);
    // the director answers it.
    virtual bool CameraPinchAllowed() const { return false; }
    // A double tap's close-up of a runner on the live run; the director starts it.
    virtual void TriggerRunFanService(int runnerIndex) { (void)runnerIndex; }
    bool IsResultScreen() const { return !IsHome && run && run->Complete(); }
    bool IsLiveRun() const { return !IsHome && run && !run->Complete(); }
    // The performer and the view of a run slot; -1 and null outside the run.
    int RunPerformer(int slot) const;
    RunnerView* RunView(int slot) const;

    // ---- The screens: which sheet shows, the drawing kit, and what they ask of the director
    OverlayRouter overlays;
    GuiKit kit;
    // The hearts and stars the celebrating sheets share, so a burst keeps
    // flying from one sheet into the next.
    CheerParticleRing cheerParticles;
    void SpawnCheerBurstParticles(Vector2 origin, Color accent, int count);
    void DrawCheerParticles();
    // Whether an idol may be shown: unlocked (everyone, without the casting
    // state) and, for IsValidIdol, in the roster.
    bool IsPerformerUnlocked(int performerIndex) const;
    bool IsValidIdol(int performerIndex) const;
    // Opens one of the roster overlays (casting, cheer room, items) alone:
    // home first, the home panels and the other roster overlays closed.
    void OpenRosterOverlayAlone(bool OverlayRouter::*overlay);
    // Courses cleared at least once, and the buzz level they and the S ranks give the idle economy.
    int ClearedCourseCount() const;
    // Whether a listed course (the scenic one aside) waits for its first
    // clear, in one chapter or anywhere on the map.
    bool HasUnclaimedFirstClearInChapter(int chapter) const;
    bool HasUnclaimedFirstClear() const;
    int CurrentBuzzLevel() const;
    // The stage light takes the bias idol's colour while her theme is on.
    void SyncStageBiasColor();
    DirectorActions* actions = nullptr;

    // ---- Camera facts shared by the run camera, the ending and the home stage
    // The pinch and wheel zoom, as a factor on the framed distance.
    float zoomDistanceScale = 1;
    std::optional<float> pinchReferenceDistance;
    // The run camera's last pose, where the ending's crane starts from.
    Vector3 lastCamFocus;
    Vector3 lastCamDir{0, 0, 1};
    float lastCamDist = 0;
    bool lastCamValid = false;
    float CameraAspect() const;

    // ---- The pointer: a pinch owns it, and the frame after a pinch takes no press.
    static constexpr float DragThreshold = 8;
    bool pinchOwnsPointer = false;
    std::int64_t suppressPointerFrame = -1;
    // A press on the run's view starts a drag, and an orbit once it passes
    // the threshold; either leaves the camera to the player.
    bool dragging = false;
    bool orbiting = false;
    // The run's camera menu is up: the director leaves the camera be.
    bool cameraMenuOpen = false;
    // GUI points per screen point: the short side over 390, from 1 to 4.
    static float GuiScale();
};

}  // namespace vestrel
