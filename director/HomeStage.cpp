/*
 * Runs the lobby stage: it picks the featured performer, stands views at that performer's home
 * spot, animates them and aims the follow camera. HomeFeaturedPerformer is the root of it, since
 * posing, framing, tapping and channel changes ask it who is on show. Methods that change the
 * choice first write the indices and clocks in State, then call PoseHomeParty to place the views,
 * then FrameHome, which reads the placed transforms to set the camera. FrameHome also advances the
 * clocks and plays the blink and the reaction that TapHomeIdol starts. HandleHomePointer turns
 * presses into orbits, channel steps or taps.
 */
#include "director/HomeStage.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <string>

#include "audio_fx/StreetAudio.h"
#include "director/RunCamera.h"
#include "director/SplashStory.h"
#include "screens/DirectorActions.h"
#include "screens/DirectorContext.h"
#include "screens/HomeSpotBook.h"
#include "screens/HomeSpotPicker.h"
#include "screens/IdolHub.h"
#include "screens/HudIcons.h"
#include "screens/RewardVisuals.h"
#include "engine/core/Event.h"
#include "engine/core/Input.h"
#include "engine/core/PortableMath.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/physics/Physics.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/render/Mesh.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/core/Log.h"
#include "engine/core/Mathf.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/core/Transform.h"
#include "engine/gui/GUI.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/PostProcessSettings.h"
#include "performers/RunnerView.h"
#include "rules/GameLocale.h"
#include "rules/GraphicsQuality.h"
#include "rules/RunnerCatalog.h"
#include "screens/HomeChannels.h"
#include "screens/HomeLayout.h"
#include "world/CoastalStreet.h"

namespace vestrel {
namespace {
// Where the home stage stands on the scenic course.
constexpr double HomeStageDistance = 6;
// Lane distance between neighbours in the squad line-up; three members stand at lanes 0.86, 0 and
// -0.86.
constexpr float HomeSquadSpacing = 0.86f;

// Heading in degrees from the ground-plane part of a direction: +z gives 0, +x gives 90. A nearly
// vertical direction has no usable heading and gives 0.
float YawOf(Vector3 forward) {
    if (forward.x * forward.x + forward.z * forward.z <= 0.0001f) return 0;
    return PortableMath::Atan2(forward.x, forward.z) * Mathf::Rad2Deg;
}

// std::fmod keeps the sign of its input, so a negative remainder is lifted by a full turn: -30
// becomes 330.
float WrapDegrees(float angle) {
    float wrapped = std::fmod(angle, 360.0f);
    return wrapped < 0 ? wrapped + 360.0f : wrapped;
}
}  // namespace

// The featured idol stands alone on the stage; with the idol hub open the
// whole ctx.squad stands side by side.
void HomeStage::PoseHomeParty() {
    ctx.actions->ShowLineup(ctx.squad);
    int featured = HomeFeaturedPerformer();
    const GwangalliCourse* stage = nullptr;
    float distance = 0;
    HomeSpot spot = homeSpotBook.HomeSpotOf(featured);
    // Fills in stage and distance by reference; the rest of the method relies on stage pointing at
    // a course.
    homeSpotBook.ResolveHomeSpot(spot, stage, distance);
    // The default spot keeps the stage's old place a few metres along the promenade.
    if (spot == homeSpotBook.DefaultHomeSpot()) distance = static_cast<float>(HomeStageDistance);
    ShowHomeScenery(*stage);
    if (ctx.streetAudio) ctx.streetAudio->SetHomeCity(stage->IsJongno());
    int count = ctx.squad.Count();
    for (int party = 0; party < count; ++party) {
        int performer = ctx.squad.PerformerAt(party);
        // A squad member may have no view yet; it is skipped here rather than created.
        if (performer < 0 || performer >= static_cast<int>(ctx.views.size()) || !ctx.views[performer]) continue;
        RunnerView* view = ctx.views[performer].get();
        view->SetActive(ctx.overlays.squadPanelOpen || performer == featured);
        // Centres the row on lane 0, with the first member on the positive side: two members get
        // 0.43 and -0.43. With the hub closed the one visible idol takes the middle.
        float lane = ctx.overlays.squadPanelOpen ? ((count - 1) * 0.5f - party) * HomeSquadSpacing : 0.0f;
        PoseAtHomeSpot(*view, lane, *stage, distance);
    }
    // A channel outside the ctx.squad stands alone on the stage.
    bool inSquad = false;
    for (int party = 0; party < count; ++party) inSquad = inSquad || ctx.squad.PerformerAt(party) == featured;
    // Saved channels and the spot preview can feature a performer the squad loop above never
    // reached, so that view is made on demand and posed here.
    if (featured >= 0 && !ctx.overlays.squadPanelOpen && !inSquad) {
        ctx.actions->EnsureViewSlots();
        if (featured >= static_cast<int>(ctx.views.size())) return;
        if (!ctx.views[featured]) ctx.views[featured] = std::make_unique<RunnerView>(ctx.root, featured);
        RunnerView* view = ctx.views[featured].get();
        view->SetActive(true);
        PoseAtHomeSpot(*view, 0, *stage, distance);
    }
    // Comes after the posing, so that the resting lid weights are read from the pose just sampled.
    if (featured >= 0) CacheHomeLids(featured);
}

void HomeStage::PoseAtHomeSpot(RunnerView& view, float lane, const GwangalliCourse& course, float distance) {
    CoursePose pose = course.At(distance, lane);
    view.Root()->SetLocalPositionAndRotation(pose.position, pose.rotation);
    if (view.Performer()) view.Performer()->SampleHomeIdle(state.homeTime);
}

// Skips the call when the same course is already shown. The id is recorded only once a street
// exists, so an early call without one does not block a later one.
void HomeStage::ShowHomeScenery(const GwangalliCourse& course) {
    if (!ctx.street || course.Id() == state.homeShownCourse) return;
    state.homeShownCourse = course.Id();
    ctx.street->ShowHomeScenery(course);
}

// The blink shapes are looked up once per featured idol, not every frame;
// their resting weights are read again at every posing.
void HomeStage::CacheHomeLids(int performer) {
    // Only the upper bound is checked here; callers must pass a performer of 0 or more.
    RunnerView* view = performer < static_cast<int>(ctx.views.size()) ? ctx.views[performer].get() : nullptr;
    // The view pointer is compared as well as the index, because a rebuilt view of the same
    // performer has different skins and the cached pointers belong to the old one.
    if (performer != state.blinkingPerformer || view != state.blinkingView) {
        state.blinkingPerformer = performer;
        state.blinkingView = view;
        state.homeSkin.clear();
        state.homeLids.clear();
        if (view && view->Performer())
            state.homeSkin = view->Performer()->GetComponentsInChildren<SkinnedMeshRenderer>(true);
        // A skin without a mesh still gets an entry of -1, which keeps homeLids parallel to
        // homeSkin; later loops skip the negative entries.
        for (SkinnedMeshRenderer* skin : state.homeSkin)
            state.homeLids.push_back(skin->sharedMesh ? skin->sharedMesh->GetBlendShapeIndex("blink") : -1);
    }
    state.restLids.assign(state.homeSkin.size(), 0);
    for (std::size_t i = 0; i < state.homeSkin.size(); ++i)
        if (state.homeLids[i] >= 0) state.restLids[i] = state.homeSkin[i]->GetBlendShapeWeight(state.homeLids[i]);
}

// One blink from 4.05 s to 4.34 s of each ten-second breath.
void HomeStage::BlinkHomeIdol() {
    // The product of a closing ramp and an opening ramp: half closed at 4.10 s, fully closed from
    // 4.15 s to 4.18 s, half open again at 4.26 s, and 0 outside the blink.
    float a = Mathf::Clamp01((state.homeTime - 4.05f) / 0.1f) * Mathf::Clamp01((4.34f - state.homeTime) / 0.16f);
    a = Mathf::Clamp01(a);
    a = a * a * (3 - 2 * a);
    // Blends from the resting weight towards 100 instead of adding to it, so a lid resting at 20
    // goes to 60 at half a blink and cannot pass 100.
    for (std::size_t i = 0; i < state.homeSkin.size() && i < state.restLids.size(); ++i)
        if (state.homeLids[i] >= 0) state.homeSkin[i]->SetBlendShapeWeight(state.homeLids[i], state.restLids[i] + a * (100 - state.restLids[i]));
}

// Scenery between the idol and the camera pulls the camera in front of it.
float HomeStage::PullHomeCameraIn(Vector3 target, Vector3 direction, float distance) const {
    RaycastHit hit;
    // A sphere is cast rather than a ray, so the camera keeps some clearance from edges beside the
    // line of sight. Triggers do not count as scenery.
    if (!Physics::SphereCast(target, 0.22f, direction, hit, distance, Physics::DefaultRaycastLayers,
                             QueryTriggerInteraction::Ignore))
        return distance;
    // Stops 0.1 short of the obstacle but no nearer than 0.6 to the target: a hit at 2.0 gives
    // 1.9, a hit at 0.5 gives 0.6.
    return std::max(hit.distance - 0.1f, 0.6f);
}

bool HomeStage::HomeSceneOpen() const {
    return ctx.IsHome && HomeFeaturedPerformer() >= 0 && !ctx.overlays.CoversHomeScene();
}

// The deltas are expected in GUI units; HandleHomePointer has already divided them by the GUI
// scale.
void HomeStage::OrbitHome(float deltaX, float deltaY) {
    Vector2 angles = OrbitHomeAngles(state.homeOrbitYaw, state.homeOrbitPitch, deltaX, deltaY);
    state.homeOrbitYaw = angles.x;
    state.homeOrbitPitch = angles.y;
}

void HomeStage::ResetHomeOrbit() {
    state.homeOrbiting = false;
    state.homeOrbitYaw = state.homeOrbitPitch = 0;
}

// Each call adds the frame's unscaled delta to the clocks, including the direct calls that follow
// a channel or squad change. Views must be posed beforehand, because the camera is placed from
// their root and head transforms.
void HomeStage::FrameHome() {
    float dt = Time::unscaledDeltaTime();
    state.homeTime = std::fmod(state.homeTime + dt, 10.0f);
    if (state.homeTime < 0) state.homeTime += 10.0f;
    state.homeLiveTime += dt;
    // An expired reaction is dropped before the idle is sampled below, so no frame is sampled past
    // the reaction's length.
    float reactionAge = Time::unscaledTime() - state.homeReactionAt;
    if (state.homeReaction != HomeReaction::None && reactionAge >= PerformerMotion::HomeReactionLength(state.homeReaction))
        state.homeReaction = HomeReaction::None;

    // The hub has two framings, the whole squad on its Squad tab and one performer on the others.
    // Both flags are false while the hub is closed.
    bool squadFrame = ctx.overlays.squadPanelOpen && idolHub.state.idolHubTab == IdolHubTab::Squad;
    bool singleHub = ctx.overlays.squadPanelOpen && !squadFrame;
    int featured = HomeFeaturedPerformer();
    // The hub's own selection replaces the featured performer here. The inner max keeps the clamp
    // range valid when the catalog is empty.
    if (singleHub) featured = std::clamp(idolHub.state.idolHubPerformer, 0, std::max(RunnerCatalog::Count() - 1, 0));
    auto viewOf = [&](int performer) -> RunnerView* {
        if (performer < 0 || performer >= static_cast<int>(ctx.views.size())) return nullptr;
        return ctx.views[performer].get();
    };
    auto breathe = [&](int who) {
        RunnerView* view = viewOf(who);
        if (!view || !view->Performer()) return;
        // Each idol breathes out of step with its neighbours.
        bool reacting = who == featured;
        // The index shifts the idle clock by 7.3 s per performer, so performer 2 runs 14.6 s ahead
        // of performer 0. The reaction goes to the featured idol alone.
        view->Performer()->SampleHomeIdle(state.homeTime, who * 7.3f + state.homeLiveTime,
                                          reacting ? state.homeReaction : HomeReaction::None, reactionAge);
    };
    if (squadFrame) {
        for (int party = 0; party < ctx.squad.Count(); ++party) breathe(ctx.squad.PerformerAt(party));
    } else {
        // Visibility is corrected on each frame so that one idol remains, touching only views
        // whose state differs. The cheer room and the single-performer hub are left out, so their
        // visibility is not changed here.
        if (!ctx.overlays.cheerRoomOpen && !singleHub)
            for (std::size_t i = 0; i < ctx.views.size(); ++i)
                if (ctx.views[i] && ctx.views[i]->IsActive() != (static_cast<int>(i) == featured))
                    ctx.views[i]->SetActive(static_cast<int>(i) == featured);
        breathe(featured);
    }
    // A view rebuilt under the same idol leaves the cached lids behind.
    if (featured >= 0 && featured < static_cast<int>(ctx.views.size()) && ctx.views[featured].get() != state.blinkingView)
        CacheHomeLids(featured);
    // Must follow the cache refresh above: the blink writes through raw skin pointers, and those
    // of a replaced view may no longer be valid.
    if (featured >= 0 && featured == state.blinkingPerformer) BlinkHomeIdol();
    // The animation above runs even without a camera; everything below needs one.
    if (!ctx.followCamera) return;

    HomeLensInput in;
    in.aspect = ctx.followCamera->aspect();
    in.fullLook = ctx.homeFullLook;
    in.squadFrame = squadFrame;
    in.hubOpen = ctx.overlays.squadPanelOpen;
    in.members = ctx.squad.Count();
    in.zoomScale = ctx.zoomDistanceScale;
    HomeLens lens = HomeLensFor(in);
    ctx.followCamera->fieldOfView = lens.fieldOfView;

    // The stage root stands in as the target when the featured performer has no view.
    Vector3 target = ctx.root->position();
    float bodyYaw = 0, lookYaw = 0;
    RunnerView* shown = viewOf(featured);
    if (shown) {
        target = shown->Root()->position();
        bodyYaw = YawOf(shown->Root()->forward());
        // The head's heading is preferred to the body's, so the camera follows where the idol
        // looks as the idle turns it.
        lookYaw = YawOf((shown->Head() ? shown->Head() : shown->Root())->forward());
    }
    // This is -1 for a performer outside the squad, which rules out the pair framing below, where
    // 1 - featuredParty names the other of slots 0 and 1.
    int featuredParty = HomeFeaturedIndex();
    if (squadFrame && ctx.squad.Count() == 2 && featuredParty >= 0 && shown) {
        // A pair is framed between the two, leaning towards the featured one.
        if (RunnerView* other = viewOf(ctx.squad.PerformerAt(1 - featuredParty)))
            target = Vector3::Lerp(target, other->Root()->position(), 0.35f);
    }
    if (!squadFrame && (state.homeShownCourse.empty() || state.homeShownCourse == GwangalliCourse::Scenic().Id())) {
        // Look a little across the idol rather than straight at its face.
        float u = WrapDegrees(lookYaw - bodyYaw);
        // Brings the head's turn relative to the body into the range -180 to 180, so a slight turn
        // to the negative side is not read as nearly a full circle.
        if (u > 180) u -= 360;
        // A turn below 15 degrees is moved 80% of the way to 16.5: a head facing straight ahead
        // (0) puts the camera at 13.2 degrees from the body, a turn of 10 at 15.2. Larger turns
        // keep the head's own heading.
        if (u < 15) lookYaw = bodyYaw + u + (16.5f - u) * 0.8f;
    } else if (!shown) {
        lookYaw = 0;
    }
    // One full sine takes 10 s, the same as the wrap of homeTime, so the one-degree sway does not
    // jump when the clock starts over.
    float sway = std::sin(state.homeTime * Mathf::PI * 0.2f);
    Quaternion rotation = Quaternion::Euler(1.2f - state.homeOrbitPitch, lookYaw + state.homeOrbitYaw + sway, 0);
    // Points from the idol out to the camera, along the way the idol looks; the camera is later
    // turned to face back along it.
    Vector3 direction = rotation * Vector3::forward;

    float height = lens.height;
    // Zooming in moves the aim from the lens's height to just under the face. The face height is
    // taken relative to the target because it is added to the target below: a face 1.50 above the
    // root gives 1.455 at full weight. A squad frame has no single face to aim at.
    if (!squadFrame && shown)
        height = Mathf::Lerp(height, shown->FramingFace().y - target.y - 0.045f, camera.ZoomFaceWeight());
    target += Vector3(0, height, 0);
    float aspect = std::max(in.aspect, 0.25f);
    // Half the visible height at distance 1. Multiplied by the distance it turns the screen
    // fractions below into world units.
    float halfTan = PortableMath::Tan(lens.fieldOfView * 0.5f * Mathf::Deg2Rad);
    if (lens.landscape) {
        // The bias moves the target to the camera's left, so the idol stands
        // right of centre for a positive factor. The hub's panel holds the
        // right of a landscape screen: beside it the idol goes left, into the
        // room the panel leaves. On the plain home screen the buttons hold the
        // lower left and the upper right: she stands in the middle, clear of both.
        float factor = singleHub ? -0.38f : ctx.overlays.squadPanelOpen ? -0.49f : 0.0f;
        // The product before the factor is half the visible width at the target. With distance 3,
        // halfTan 0.364 and aspect 2 it is about 2.18, so a factor of -0.38 shifts the target by
        // about 0.83.
        target += rotation * Vector3::right * (lens.distance * halfTan * aspect * factor);
    } else if (ctx.overlays.squadPanelOpen) {
        // In portrait the target drops by this share of half the visible height, which raises the
        // idol on screen; 0.26 lifts it by about 13% of the full height.
        float d = singleHub ? 0.26f : ctx.squad.Count() == 1 ? 0.095f : 0.38f;
        target -= Vector3(0, lens.distance * d * halfTan, 0);
    }
    // Done after the shifts, because the cast has to start from the final target for the shortened
    // distance to be right.
    float distance = PullHomeCameraIn(target, direction, lens.distance);

    Transform* cam = ctx.followCamera->transform();
    cam->SetPosition(target + direction * distance);
    cam->SetRotation(Quaternion::LookRotation(-direction, Vector3::up));
    // Hands the final target to the run camera, so both agree on the point being looked at.
    camera.SetFocus(target);
    camera.SyncStageLights(false, 0, 0, 0, 0);
}

// Follows one pointer from press to release across separate GUI events. homePressing says that a
// press began on the stage, homeOrbiting that it has turned into a drag.
void HomeStage::HandleHomePointer() {
    Event* e = Event::current;
    if (!e) return;
    if (!HomeSceneOpen() || ctx.pinchOwnsPointer) {
        // Dropping the press here keeps its later release from counting as a tap or flick once the
        // scene is covered or a pinch has taken over.
        state.homeOrbiting = state.homePressing = false;
        return;
    }
    float s = ctx.GuiScale();
    if (e->type == EventType::MouseDown && e->button == 0) {
        // With either of these open the press is consumed and no stage press begins, so the drag
        // and release that follow do nothing here.
        if (ctx.overlays.resetConfirmOpen || story.IsEp0StoryOpen()) {
            e->Use();
            return;
        }
        state.homePressing = true;
        state.homeOrbiting = false;
        state.homePressPosition = e->mousePosition;
        state.homePressAt = Time::unscaledTime();
        // Not consumed: the controls drawn over the stage still see the press.
    } else if (e->type == EventType::MouseDrag && e->button == 0 && state.homePressing) {
        // Measured from the press position, so small jitter does not turn the camera. Once set,
        // the orbit lasts until release even if the pointer comes back to where it started.
        if (PressBecomesOrbit(state.homePressPosition, e->mousePosition, s)) state.homeOrbiting = true;
        if (state.homeOrbiting) OrbitHome(e->delta.x / s, e->delta.y / s);
        e->Use();
    } else if (e->rawType == EventType::MouseUp && state.homePressing) {
        state.homePressing = false;
        // Travel is converted to GUI units, so the gesture limits do not depend on resolution: 90
        // pixels at scale 1.5 count as 60.
        Vector2 travel = (e->mousePosition - state.homePressPosition) / s;
        float held = Time::unscaledTime() - state.homePressAt;
        // Saved before the flag is cleared, because the classification needs to know whether this
        // press was a drag.
        bool wasOrbiting = state.homeOrbiting;
        state.homeOrbiting = false;
        // A flick needs a second channel to go to, and is switched off while the spot picker is
        // open.
        bool canFlick = !ctx.overlays.spotPickerOpen && HomeChannelCount() >= 2;
        switch (ClassifyHomeRelease(travel, held, wasOrbiting, canFlick)) {
            case HomeRelease::NextChannel: SelectHomeChannel(state.homeChannelIndex + 1); break;
            case HomeRelease::PreviousChannel: SelectHomeChannel(state.homeChannelIndex - 1); break;
            case HomeRelease::Tap: TapHomeIdol(e->mousePosition); break;
            default: break;
        }
    }
}

void HomeStage::TapHomeIdol(Vector2 pointer) {
    int featured = HomeFeaturedPerformer();
    if (featured < 0 || featured >= static_cast<int>(ctx.views.size()) || !ctx.views[featured] || !ctx.followCamera) return;
    RunnerView* view = ctx.views[featured].get();
    if (!view->TapTarget()) return;
    // Views may have been moved since the last physics step; without this the ray could test the
    // collider at its old place.
    Physics::SyncTransforms();
    // GUI y counts down from the top and screen y up from the bottom: on a screen 1080 high, a
    // pointer at 200 becomes 880.
    Ray ray = ctx.followCamera->ScreenPointToRay(Vector3(pointer.x, static_cast<float>(Screen::height()) - pointer.y, 0));
    RaycastHit hit;
    // Tests the idol's own collider and nothing else, so scenery in between does not take the tap.
    if (!view->TapTarget()->Raycast(ray, hit, 100)) return;
    float now = Time::unscaledTime();
    // For 0.6 s a running reaction ignores further taps; after that a new tap replaces it even if
    // it has not finished.
    if (state.homeReaction != HomeReaction::None && now - state.homeReactionAt < 0.6f) return;
    static constexpr HomeReaction TapReactions[] = {HomeReaction::Wave, HomeReaction::Peace, HomeReaction::Surprise,
                                                    HomeReaction::BigHeart};
    HomeReaction reaction;
    // Hits from a little below the face upwards count as touching the head. They do not advance
    // the turn, so the body reactions keep their order.
    if (hit.point.y > view->FramingFace().y - 0.13f) {
        reaction = HomeReaction::Shy;
    } else {
        // Body taps cycle through the four entries, the fifth starting again with Wave.
        reaction = TapReactions[state.homeReactionTurn % 4];
        ++state.homeReactionTurn;
    }
    state.homeReaction = reaction;
    state.homeReactionAt = now;
    if (ctx.streetAudio) ctx.streetAudio->PlayReaction(featured, reaction);
}

void HomeStage::LoadHomeChannels() {
    // Reads the preferences once. SetHomeChannels sets the same flag, so a list just chosen is not
    // overwritten by a later load.
    if (state.homeChannelsLoaded) return;
    state.homeChannelsLoaded = true;
    state.homeChannels = ParseHomeChannels(PlayerPrefs::GetString(HomeChannelsKey, ""),
                                     [](std::string_view id) { return RunnerCatalog::FindIndex(id); });
}

void HomeStage::SetHomeChannels(const std::vector<int>& channels) {
    state.homeChannelsLoaded = true;
    state.homeChannels = KeepHomeChannels(channels, RunnerCatalog::Count());
    std::string saved;
    // Runner ids are stored rather than indices, and loading looks them up again, so a saved list
    // does not depend on the catalog's order.
    for (int index : state.homeChannels) {
        if (!saved.empty()) saved += ',';
        saved += RunnerCatalog::All()[index].Id();
    }
    // An empty list removes the key, after which the roster falls back to the squad.
    if (saved.empty()) PlayerPrefs::DeleteKey(HomeChannelsKey);
    else PlayerPrefs::SetString(HomeChannelsKey, saved);
    PlayerPrefs::Save();
}

// Returns a reference to a shared scratch list that the next call refills, HomeChannelCount
// included. Use it at once or copy it.
const std::vector<int>& HomeStage::HomeChannelRoster() {
    LoadHomeChannels();
    state.channelScratch.clear();
    if (!state.homeChannels.empty()) {
        state.channelScratch = state.homeChannels;
    } else {
        for (int party = 0; party < ctx.squad.Count(); ++party) state.channelScratch.push_back(ctx.squad.PerformerAt(party));
    }
    return state.channelScratch;
}

int HomeStage::HomeChannelCount() { return static_cast<int>(HomeChannelRoster().size()); }

void HomeStage::SelectHomeChannel(int channel) {
    // Counting also triggers the load, so the saved list is in place before the index is wrapped
    // against it.
    int count = HomeChannelCount();
    if (count == 0) return;
    state.homeTime = 0;
    state.homeReaction = HomeReaction::None;
    ResetHomeOrbit();
    // Flicks pass the current index plus or minus one, so the value can lie one step outside the
    // list until it is wrapped. It has to be stored before PoseHomeParty, which looks up the
    // featured performer through it.
    state.homeChannelIndex = WrapHomeChannel(channel, count);
    state.homeChannelAt = Time::unscaledTime();
    PoseHomeParty();
    FrameHome();
    if (!ctx.streetAudio) return;
    ctx.streetAudio->PlayUiSwitch();
    int featured = HomeFeaturedPerformer();
    if (featured >= 0) ctx.streetAudio->PlayArrival(featured);
}

void HomeStage::RestartHomeStage(int channel, bool flip) {
    // A negative channel keeps the current one. The index is stored unwrapped, since
    // HomeFeaturedPerformer wraps it when reading.
    if (channel >= 0) state.homeChannelIndex = channel;
    state.homeTime = 0;
    state.homeReaction = HomeReaction::None;
    ResetHomeOrbit();
    ctx.zoomDistanceScale = 1;
    ctx.pinchReferenceDistance.reset();
    // Starting this clock is what makes DrawChannelFlip show its effect; without it the stage
    // restarts with no flicker.
    if (flip) state.homeChannelAt = Time::unscaledTime();
    PoseHomeParty();
    FrameHome();
}

// Sources in order of priority: the spot picker's preview, the hub's showcase slot, the saved
// channels, then the squad. Returns -1 when the source it falls to is an empty squad.
int HomeStage::HomeFeaturedPerformer() const {
    int count = ctx.squad.Count();
    if (ctx.overlays.spotPickerOpen && ctx.overlays.spotPreviewing) return spotPicker.state.spotPickWho;
    if (ctx.overlays.squadPanelOpen) return count > 0 ? ctx.squad.PerformerAt(std::clamp(state.homeShowcaseSlot, 0, count - 1)) : -1;
    // Read before any load: the saved list is loaded on the first lobby frame.
    if (!state.homeChannels.empty()) {
        int n = static_cast<int>(state.homeChannels.size());
        return state.homeChannels[WrapHomeChannel(state.homeChannelIndex, n)];
    }
    return count > 0 ? ctx.squad.PerformerAt(WrapHomeChannel(state.homeChannelIndex, count)) : -1;
}

// Finds the featured performer's place in the squad, or -1 when nobody is featured or the featured
// channel is not a member.
int HomeStage::HomeFeaturedIndex() const {
    int featured = HomeFeaturedPerformer();
    if (featured < 0) return -1;
    for (int party = 0; party < ctx.squad.Count(); ++party)
        if (ctx.squad.PerformerAt(party) == featured) return party;
    return -1;
}

// Prefers whoever holds slot 1, then the first member. An empty squad gives 0, so this result
// alone does not show that the squad is empty.
int HomeStage::CurrentHomePerformerIndex() const {
    if (ctx.squad.Count() == 0) return 0;
    return ctx.squad.Item(1) >= 0 ? ctx.squad.Item(1) : ctx.squad.PerformerAt(0);
}

void HomeStage::AssignHomeSlot(int slot, int performer) {
    if (!ctx.IsHome) return;
    ctx.squad.Assign(slot, performer);
    ctx.actions->SaveSquad();
    idolHub.state.editingSlot = -1;
    int count = ctx.squad.Count();
    // The count is taken after the assignment, which may have changed it, so the focus is clamped
    // to the new size.
    int focus = count > 0 ? std::clamp(ctx.squad.FocusIndex(), 0, count - 1) : 0;
    state.homeShowcaseSlot = focus;
    // Puts a newly assigned performer on show instead of the focused slot; a negative performer
    // leaves the focus in place.
    if (count > 0 && performer >= 0) {
        for (int party = 0; party < count; ++party)
            if (ctx.squad.PerformerAt(party) == performer) state.homeShowcaseSlot = party;
    }
    // Moves the lobby channel as well, so closing the hub still shows the same performer if the
    // roster has them.
    if (performer >= 0) {
        const std::vector<int>& channels = HomeChannelRoster();
        auto it = std::find(channels.begin(), channels.end(), performer);
        if (it != channels.end()) state.homeChannelIndex = static_cast<int>(it - channels.begin());
    }
    PoseHomeParty();
    FrameHome();
    if (ctx.homeDof) ctx.homeDof->active = GraphicsQuality::ValuesOf(ctx.graphicsTier).HomeDof;
    if (ctx.homeRimLight) ctx.homeRimLight->gameObject()->SetActive(true);
    if (!ctx.streetAudio) return;
    ctx.streetAudio->EnterHome();
    ctx.streetAudio->PlaySquadToggle(performer >= 0);
    if (performer >= 0) ctx.streetAudio->PlayArrival(performer);
}

void HomeStage::DrawChannelFlip(float width, float height) {
    float now = Time::unscaledTime();
    float t = (now - state.homeChannelAt) / HomeChannelSeconds;
    // Written as a negated range test so that a NaN is rejected too, along with times before the
    // start and after the end.
    if (!(t >= 0 && t < 1)) return;
    // Fades quickly at first and then slowly: halfway through, a quarter of the strength is left.
    float a = (1 - t) * (1 - t);
    RewardVisuals::DrawRoundedRect({0, 0, width, height}, Color(0.03f, 0.05f, 0.1f, 0.62f * a), 0);
    // The seed changes 30 times a second, so the bars hold still between changes however fast
    // frames are drawn.
    float seed = std::floor(30 * now);
    // Going through a 64-bit integer keeps the conversion defined for seeds beyond 32 bits; a seed
    // that is not finite gets a fixed value.
    std::uint32_t noise = std::isfinite(seed) ? static_cast<std::uint32_t>(static_cast<std::int64_t>(seed))
                                              : 0x80000000u;
    auto next = [&] {
        noise = noise * 1664525u + 1013904223u;
        // Uses the upper 24 bits, which a float holds exactly, so the result is at least 0 and
        // below 1.
        return (noise >> 8) / 16777216.0f;
    };
    for (int line = 0; line < 6; ++line) {
        // The three draws happen in this order, so one seed gives the same bars on each redraw.
        // They set the position, the thickness (2 to 12) and the opacity.
        float r1 = next(), r2 = next(), r3 = next();
        RewardVisuals::DrawRoundedRect({0, r1 * height, width, 2 + 10 * r2},
                                       Color(0.86f, 0.92f, 1, a * (0.1f + 0.18f * r3)), 0);
    }
}

}  // namespace vestrel
