/*
 * Carries one run from its start to its result screen. StartLineup copies the course and lineup,
 * resolves music and tactics, builds the RunSession and poses the first frame. After that
 * AdvancePresentation spends frame time on the opening first and then, scaled by any burst slow
 * motion, on AdvanceRun, which steps the session and has UpdateRunners pose the views from it.
 * When the session completes, AdvanceRun settles winner, record and camera subject, and
 * AdvanceResult and DrawResultMenu take over; both can start the next course. The steps share run,
 * activeCourse and activeLineup, which stay separate from the selection shown at home.
 */
#include <algorithm>

#include "audio_fx/StreetAudio.h"
#include "audio_fx/BurstShockwaveFx.h"
#include "director/FixedCourseDemo.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/PostProcessSettings.h"
#include "performers/RunnerView.h"
#include "rules/SquadTactics.h"
#include "world/CoastalStreet.h"

namespace vestrel {
namespace {
float SmoothStep01(double t) {
    double c = std::clamp(t, 0.0, 1.0);
    return static_cast<float>(c * c * (3 - 2 * c));
}
}  // namespace

void FixedCourseDemo::BeginRun() {
    // From home this starts the selected course with the chosen squad. Away from home it replays
    // the last course and lineup, even if the selection has changed since.
    if (IsHome) {
        if (selectedCourse) StartLineup(squad, *selectedCourse);
    } else if (activeCourse) {
        StartLineup(activeLineup, *activeCourse);
    }
}

void FixedCourseDemo::BeginRun(int count) { StartLineup(SquadLineup::Default(count), GwangalliCourse::Scenic()); }

void FixedCourseDemo::StartLineup(const SquadLineup& lineup, const GwangalliCourse& courseIn) {
    // Both guards return before anything is changed, so a refused start leaves the current screen
    // and run as they were.
    if (lineup.Count() == 0) return;
    if (!IsHome && run && !run->Complete()) return;
    // The course may be our own activeCourse, which is about to be replaced.
    const GwangalliCourse course = courseIn;

    IsHome = false;
    if (followCamera) followCamera->fieldOfView = 40;
    if (homeDof) homeDof->active = false;

    runResult = {};
    overlays.CloseForRunStart();
    stagePerformance.Reset();
    ending.state = {};
    lastCamValid = false;

    // Has to follow the clearing of runResult above, which would wipe it.
    runResult.prevCheer = TeamCheer();
    activeCourse = course;
    // On a replay or a next course, lineup refers to activeLineup, so this is then a
    // self-assignment.
    activeLineup = lineup;

    // Without the audio object the run takes the automatic remix choice.
    int playCount = 0;
    if (auto it = coursePlayCounts.find(course.Id()); it != coursePlayCounts.end()) playCount = it->second;
    RunMusicMode mode = streetAudio ? streetAudio->RunMusicMode() : RunMusicMode::AutoRemix;
    std::string pinned = streetAudio ? streetAudio->PinnedRunTrackId() : StageTrackCatalog::TrackGoldenWave;
    activeStageTrack = StageTrackCatalog::ResolveRunTrack(&course, mode, pinned, playCount, &records);
    // Counts starts, not finishes. The resolver above saw the number of earlier starts, 0 the
    // first time and 1 the second, so the count goes up only after that call.
    coursePlayCounts[course.Id()] = playCount + 1;

    street->SetStageLightingLevel(stageItems ? stageItems->StageLightingLevel() : 1);
    street->ShowCourse(course, activeStageTrack);
    SyncStageBiasColor();

    int teamLevel = TeamLevel(lineup);
    // Kept in a local because the span passed to Evaluate points into it. No levels becomes an
    // empty span.
    std::optional<std::vector<int>> levels = RunnerLevelsFor(&lineup);
    activeTactics = SquadTactics::Evaluate(&lineup, stageItems ? &*stageItems : nullptr, teamLevel, &course,
                                           idolCasting ? &*idolCasting : nullptr,
                                           levels ? std::span<const int>(*levels) : std::span<const int>());
    // emplace destroys the previous session and builds the new one in its place, so references to
    // the old session's runners end here. The tactics are an input of the session and must be
    // evaluated first.
    run.emplace(course.Start(lineup, scenario, teamLevel, activeTactics));

    paused = false;
    subject = lineup.FocusIndex();
    DefaultRunSubject = subject;
    camera.state = {};
    // Needs the new session's runner count, and the cleared camera state from the line above.
    camera.ResetShotWeights(run->Count());
    dragging = false;
    look.Front();

    bursts.state = {};
    // The burst effects' shared meshes and textures take tens of
    // milliseconds to build: pay that while the run opens, not on the frame
    // of the first burst's impact.
    Guarded("burst effects", [&] { BurstShockwaveFx::EnsureSharedAssets(); });

    controls.ResetRunControls();
    pinchReferenceDistance.reset();
    // The next calls build on each other: ShowLineup supplies the views, UpdateRunners poses them
    // on the course, and SampleOpening(0) lays the opening's first pose on top. Sampling the
    // opening earlier would let the run pose overwrite it. The camera comes last, when the runners
    // stand where it has to look.
    ShowLineup(lineup);
    UpdateRunners();
    openingRemaining = OpeningDuration;
    SampleOpening(0);
    camera.UpdateCamera(true);
    if (streetAudio) Guarded("run audio", [&] { streetAudio->BeginRun(&*run, RunPerformer(subject), &course, activeStageTrack); });
    tutorial.BeginRunTutorial();
}

std::optional<GwangalliCourse> FixedCourseDemo::NextCourseAfter(const GwangalliCourse* current) const {
    // Courses are matched by id, not by address, because callers pass activeCourse, which is a
    // copy outside the list. With courses a, b, c, the course after b is c; the last course, an id
    // not in the list and null all give nullopt.
    if (!current || courses.empty()) return std::nullopt;
    for (std::size_t i = 0; i < courses.size(); ++i)
        if (courses[i].Id() == current->Id()) {
            if (i + 1 < courses.size()) return courses[i + 1];
            return std::nullopt;
        }
    return std::nullopt;
}

// Makes the course the home selection and saves its id, which LoadCourses reads at the next
// launch. The map moves to the course's chapter with it.
void FixedCourseDemo::AdvanceSelectedCourse(const GwangalliCourse* next) {
    if (!next) return;
    selectedCourse = *next;
    mapHub.state.mapChapter = next->Chapter();
    PlayerPrefs::SetString(CourseKey, next->Id());
    PlayerPrefs::Save();
    mapHub.ResetMapViewState();
}

void FixedCourseDemo::StartNextCourse(const GwangalliCourse& nextIn) {
    // The reference may point at selectedCourse or activeCourse, which the two calls below
    // overwrite, so they work from a copy.
    const GwangalliCourse next = nextIn;
    AdvanceSelectedCourse(&next);
    StartLineup(activeLineup, next);
}

float FixedCourseDemo::FormationLaneFor(const GwangalliCourse& course, const RunSession& session, int slot) const {
    const Runner& runner = session.Item(slot);
    return course.FormationLane(runner.Distance(), static_cast<float>(runner.Lane()));
}

// Takes the time since the opening began, counting up from 0 to OpeningDuration, whereas
// openingRemaining counts down.
void FixedCourseDemo::SampleOpening(float time) {
    if (!run) return;
    for (int slot = 0; slot < run->Count(); ++slot)
        if (RunnerView* view = RunView(slot)) view->ShowOpening(time);
}

void FixedCourseDemo::AdvancePresentation(double seconds) {
    // Zero seconds returns here too, so a stopped game clock also holds the real-time burst clocks
    // further down.
    if (IsHome || paused || seconds <= 0 || !run || run->Complete()) return;
    if (openingRemaining > 0) {
        // A frame that outlasts the opening is split. With 0.010 s of opening left and a 0.016 s
        // frame, the opening takes 0.010 and the remaining 0.006 goes on to the run.
        double used = std::min(seconds, openingRemaining);
        openingRemaining -= used;
        Guarded("posing", [&] { SampleOpening(static_cast<float>(OpeningDuration - openingRemaining)); });
        seconds -= used;
        if (seconds <= 0) return;
    }
    // The burst clocks run on real time, so the slow motion cannot slow them down.
    float unscaled = Time::unscaledDeltaTime();
    float dt = unscaled > 0 ? unscaled : static_cast<float>(seconds);
    // Declared outside the guarded block: if that block ends before StepBurstSnap answers, the
    // factor is still 1 and the run goes on at normal speed.
    double slowMotion = 1;
    Guarded("burst", [&] {
        StepAutoBurst(dt);
        bursts.StepRunFanService(dt);
        slowMotion = bursts.StepBurstSnap(dt);
    });
    // Only the run's own time is slowed: a factor of 0.25 turns a 0.016 s frame into 0.004 s of
    // running.
    AdvanceRun(seconds * slowMotion);
}

void FixedCourseDemo::AdvanceRun(double seconds) {
    if (IsHome || paused || !run || run->Complete()) return;
    // AdvancePresentation arrives with the opening already used up. For a caller that steps the
    // run directly, this drops what is left of it, so opening and run never overlap.
    openingRemaining = 0;
    run->Advance(seconds);
    if (streetAudio) Guarded("run audio", [&] { streetAudio->UpdateRun(&*run, &*activeCourse, paused, subject); });
    // Hands the step length to UpdateRunners, which passes it to the endings. It goes back to 0
    // afterwards, so posing outside a step, as StartLineup does, moves no ending forward.
    runnerStepSeconds = static_cast<float>(seconds);
    Guarded("posing", [&] { UpdateRunners(); });
    runnerStepSeconds = 0;
    // What follows happens once per run, because the next call already returns at the Complete
    // test on top.
    if (!run->Complete()) return;

    // First in slot order, not in order of arrival: if slot 0 did not finish but slots 1 and 2
    // did, the winner is slot 1. If nobody finished, the current subject's performer stands in.
    int firstFinisher = -1;
    for (int slot = 0; slot < run->Count(); ++slot)
        if (run->Item(slot).State() == RunnerState::Finished) {
            firstFinisher = slot;
            break;
        }
    finishWinner = firstFinisher >= 0 ? RunPerformer(firstFinisher) : RunPerformer(subject);
    if (streetAudio) Guarded("finish audio", [&] { streetAudio->PlayFinish(run->Finishers(), finishWinner); });
    RecordCompletedRun();
    // The camera stays with the runner being watched if that one finished, and otherwise moves to
    // the first finisher. The range tests come before Item(subject), which needs a valid slot.
    if (firstFinisher >= 0 && (subject < 0 || subject >= run->Count() ||
                               run->Item(subject).State() != RunnerState::Finished))
        subject = firstFinisher;
    camera.SetPortrait(false);
    if (RunnerView* view = RunView(subject)) camera.SetFocus(view->Root()->position() + Vector3(0, 1, 0));
    look.Front();
}

void FixedCourseDemo::UpdateRunners() {
    if (!run || !activeCourse) return;
    const GwangalliCourse& course = *activeCourse;
    // Sets the dance inputs before the loop below poses the runners, so that a pose is made with
    // this frame's beat and not the last one's.
    FeedStageMusic();
    street->PrepareBicycle(course, *run, RunView(run->Count() - 1));
    street->ShowEncounters(course, *run);
    float crossingWeight = 1;
    // Fades the crossing pose out over 0.4 s of run time after the burst: the weight is 0.84 after
    // 0.1 s, 0.5 after 0.2 s and 0 from 0.4 s on.
    if (run->BurstUsed()) crossingWeight = 1 - SmoothStep01((run->ElapsedSeconds() - run->BurstAt()) / 0.4);
    std::optional<Vector3> palm = run->Encounter() ? street->CrossingPalm() : std::nullopt;
    for (int slot = 0; slot < run->Count(); ++slot) {
        RunnerView* view = RunView(slot);
        if (!view) continue;
        const Runner& runner = run->Item(slot);
        // Compares addresses, so it asks whether this is the same runner object in the session,
        // not one with equal values.
        bool threatened = &runner == &run->Threatened();
        view->Pose(runner, FormationLaneFor(course, *run, slot), course, run->Encounter(), threatened,
                   crossingWeight, palm);
        if (run->Encounter()) street->ShowCounter(course, runner, view, slot);
        // Laid over the pose made just above, so it must stay after Pose. Progress is the elapsed
        // share of the snap: 0.3 s of a 1.2 s snap is 0.25.
        if (slot == bursts.state.snapRunner && bursts.IsBurstSnapActive())
            view->ApplyBurst(std::clamp(bursts.state.snapElapsed / bursts.ActiveBurstSnapDuration(), 0.0f, 1.0f),
                             bursts.state.snapStyle);
    }
    ending.PoseEndings(runnerStepSeconds);
    street->SampleBicycle(*run, RunView(run->Count() - 1));
    // A running gesture takes the place of the lens response, so the two never write to the same
    // performer in one pass.
    if (PoseRunFanService()) return;
    PoseLensResponse();
}

// The double-tapped runner's gesture for the camera; a runner in a burst snap
// keeps the burst move instead.
bool FixedCourseDemo::PoseRunFanService() {
    // True means a gesture was sampled. Each false leaves the frame to PoseLensResponse.
    if (!bursts.IsRunFanServiceActive() || bursts.state.fanServiceRunner >= run->Count()) return false;
    if (run->Item(bursts.state.fanServiceRunner).State() != RunnerState::Running) return false;
    if (bursts.IsBurstSnapActive() && bursts.state.fanServiceRunner == bursts.state.snapRunner) return false;
    RunnerView* view = RunView(bursts.state.fanServiceRunner);
    PerformerMotion* motion = view ? view->Performer() : nullptr;
    if (!motion) return false;
    motion->SampleRunFanService(bursts.state.fanServiceElapsed, RunBursts::RunFanServiceDuration,
                                bursts.runFanServiceStyle);
    return true;
}

// Only the lead idol and the snow costume answer the lens: in close-up by the
// subject's own distance, otherwise when the automatic camera holds a close shot.
void FixedCourseDemo::PoseLensResponse() {
    if (subject < 0 || subject >= run->Count()) return;
    const Runner& runner = run->Item(subject);
    RunnerView* view = RunView(subject);
    PerformerMotion* motion = view ? view->Performer() : nullptr;
    if (!motion || runner.State() != RunnerState::Running) return;
    if (RunPerformer(subject) != 0 && !motion->HasSnowStyle()) return;
    if (camera.state.portrait) {
        // In close-up, progress is the distance run since the portrait began, over 4.8: a portrait
        // taken at 30 reaches 0.5 at 32.4.
        motion->SampleLensResponse(float((runner.Distance() - camera.state.portraitAt) / 4.8));
        return;
    }
    if (!autoCamera || camera.state.broadcastClose <= 0.5f) return;
    double lead = run->LeadDistance();
    // The response is measured from 28, or from 39 once the lead of a three-member tour shot gets
    // that far. A lead of 30.4 gives 0.5, and in the tour shot 41.4 gives 0.5 again.
    double reference = camera.state.tourMembersMode && run->Count() == 3 && lead >= 39 ? 39 : 28;
    motion->SampleLensResponse(float((lead - reference) / 4.8));
}

// The performers dance to the music clock on encounter runs; elsewhere every
// input rests.
void FixedCourseDemo::FeedStageMusic() {
    float bpm = 0, beat = 0, chorus = 0, totalBeats = 0, flash = 0;
    bool preChorus = false, isChorus = false;
    if (run->Encounter() && activeCourse) {
        const StageTrackInfo* track =
            activeStageTrack ? activeStageTrack : StageTrackCatalog::DefaultTrackForCourse(&*activeCourse);
        float drop;
        Color verse, chorusColor;
        // A static call, so the tempo is known even without the audio object; beat and chorus then
        // stay at 0. The drop and the two colours are required outputs that go unused here.
        StreetAudio::ResolveStageTiming(track, bpm, drop, verse, chorusColor);
        if (streetAudio)
            streetAudio->GetStageMusicPulse(float(run->ElapsedSeconds()), beat, chorus, preChorus, isChorus, flash,
                                            totalBeats);
    }
    // Read from the session on every run, with or without an encounter.
    bool full = run->FullBurstActive();
    for (int slot = 0; slot < run->Count(); ++slot)
        if (RunnerView* view = RunView(slot))
            if (PerformerMotion* motion = view->Performer())
                motion->SetStagePerformance(bpm, chorus, preChorus, beat, totalBeats, full);
}

void FixedCourseDemo::AdvanceResult(float seconds) {
    Guarded("ending", [&] { ending.PoseEndings(seconds); });
    // The ending keeps moving while the UI is hidden, but the result clock stops, so the automatic
    // next course waits until the UI is back.
    if (ending.state.hideUi) return;
    runResult.revealElapsed = std::min(ResultClockLimit, runResult.revealElapsed + seconds);
    // A run without finishers never moves on by itself; the player has to choose from the card.
    if (!autoNextCourse || runResult.revealElapsed < AutoNextDelay || !run || run->Finishers() <= 0) return;
    if (std::optional<GwangalliCourse> next = NextCourseAfter(activeCourse ? &*activeCourse : nullptr))
        StartNextCourse(*next);
}

void FixedCourseDemo::DrawResultMenu() {
    float scale = GuiKit::NativeUiScale();
    {
        // Lives in its own block so that the scaled frame has ended before the stage score card is
        // drawn below.
        GuiKit::ScaledFrame frame(scale);
        Rect view = GuiScreen();
        Rect safe = GuiKit::NativeSafeRect(scale);
        float inset = GuiKit::ScreenMargin(safe);
        if (!ending.state.hideUi && run) {
            std::optional<GwangalliCourse> next = NextCourseAfter(activeCourse ? &*activeCourse : nullptr);
            switch (resultCard.DrawVisualResultCard(view.width, view.height, safe, safe.x + inset,
                                                    safe.y + safe.height - inset, inset, next ? &*next : nullptr)) {
                case RunResultCard::Choice::Replay: BeginRun(); break;
                case RunResultCard::Choice::Home: ReturnHome(); break;
                case RunResultCard::Choice::NextCourse: {
                    const GwangalliCourse course = *next;
                    AdvanceSelectedCourse(&course);
                    StartLineup(activeLineup, course);
                    break;
                }
                case RunResultCard::Choice::None: break;
            }
        }
        if (!run) return;  // the card's Home button ended the run
        resultCard.DrawEndingHideUiToggle(safe, inset, view.width >= 1.2f * view.height);
    }
    // Reads hideUi afresh, since the toggle drawn just above may have changed it in this same
    // event.
    if (run && !ending.state.hideUi) resultCard.DrawResultStageScoreCard();
}

}  // namespace vestrel
