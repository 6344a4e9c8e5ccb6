#include <algorithm>
#include <cmath>
#include <exception>
#include <string>

#include "audio_fx/StreetAudio.h"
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
#include "director/FixedCourseDemo.h"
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
constexpr float HomeSquadSpacing = 0.86f;

float YawOf(Vector3 forward) {
    if (forward.x * forward.x + forward.z * forward.z <= 0.0001f) return 0;
    return PortableMath::Atan2(forward.x, forward.z) * Mathf::Rad2Deg;
}

float WrapDegrees(float angle) {
    float wrapped = std::fmod(angle, 360.0f);
    return wrapped < 0 ? wrapped + 360.0f : wrapped;
}

// A held Return or Escape sends repeats; only the press itself may act, or
// holding Return walks from home through the hub into a run.
bool FreshKeyDown(KeyCode key) {
    Event* e = Event::current;
    if (!e || e->type != EventType::KeyDown || e->keyCode != key) return false;
    e->Use();
    return !Input::GetKey(key) || Input::GetKeyDown(key);
}
}  // namespace

void FixedCourseDemo::ReturnHome() {
    overlays.CloseForReturnHome();
    mapHub.ResetMapViewState();
    IsHome = true;
    if (overlays.musicShelfOpen) {
        overlays.musicShelfOpen = false;
        if (streetAudio) streetAudio->StopAlbumPreview();
    }
    ending.state.hideUi = false;
    SettleSheetInput();
    ResetHomeOrbit();
    paused = dragging = orbiting = false;
    camera.SetPortrait(false);
    run.reset();
    downloadSheet.ApplyPendingRosterSync();
    homeTime = 0;
    zoomDistanceScale = 1;
    homeFullLook = false;
    pinchReferenceDistance.reset();
    homePressing = false;
    idolHub.state.editingSlot = -1;
    homeShowcaseSlot = squad.Count() > 0 ? squad.FocusIndex() : 0;
    LoadHomeChannels();
    // The way home may pass through a run's scenery: show the stage's own again.
    homeShownCourse.clear();
    PoseHomeParty();
    FrameHome();
    if (homeDof) homeDof->active = GraphicsQuality::ValuesOf(graphicsTier).HomeDof;
    if (homeRimLight) homeRimLight->gameObject()->SetActive(true);
    if (streetAudio) streetAudio->EnterHome();
}

// The featured idol stands alone on the stage; with the idol hub open the
// whole squad stands side by side.
void FixedCourseDemo::PoseHomeParty() {
    ShowLineup(squad);
    int featured = HomeFeaturedPerformer();
    const GwangalliCourse* stage = nullptr;
    float distance = 0;
    HomeSpot spot = homeSpotBook.HomeSpotOf(featured);
    homeSpotBook.ResolveHomeSpot(spot, stage, distance);
    // The default spot keeps the stage's old place a few metres along the promenade.
    if (spot == homeSpotBook.DefaultHomeSpot()) distance = static_cast<float>(HomeStageDistance);
    ShowHomeScenery(*stage);
    if (streetAudio) streetAudio->SetHomeCity(stage->IsJongno());
    int count = squad.Count();
    for (int party = 0; party < count; ++party) {
        int performer = squad.PerformerAt(party);
        if (performer < 0 || performer >= static_cast<int>(views.size()) || !views[performer]) continue;
        RunnerView* view = views[performer].get();
        view->SetActive(overlays.squadPanelOpen || performer == featured);
        float lane = overlays.squadPanelOpen ? ((count - 1) * 0.5f - party) * HomeSquadSpacing : 0.0f;
        PoseAtHomeSpot(*view, lane, *stage, distance);
    }
    // A channel outside the squad stands alone on the stage.
    bool inSquad = false;
    for (int party = 0; party < count; ++party) inSquad = inSquad || squad.PerformerAt(party) == featured;
    if (featured >= 0 && !overlays.squadPanelOpen && !inSquad) {
        EnsureViewSlots();
        if (featured >= static_cast<int>(views.size())) return;
        if (!views[featured]) views[featured] = std::make_unique<RunnerView>(transform(), featured);
        RunnerView* view = views[featured].get();
        view->SetActive(true);
        PoseAtHomeSpot(*view, 0, *stage, distance);
    }
    if (featured >= 0) CacheHomeLids(featured);
}

void FixedCourseDemo::PoseAtHomeSpot(RunnerView& view, float lane, const GwangalliCourse& course, float distance) {
    CoursePose pose = course.At(distance, lane);
    view.Root()->SetLocalPositionAndRotation(pose.position, pose.rotation);
    if (view.Performer()) view.Performer()->SampleHomeIdle(homeTime);
}

void FixedCourseDemo::ShowHomeScenery(const GwangalliCourse& course) {
    if (!street || course.Id() == homeShownCourse) return;
    homeShownCourse = course.Id();
    street->ShowHomeScenery(course);
}

// The blink shapes are looked up once per featured idol, not every frame;
// their resting weights are read again at every posing.
void FixedCourseDemo::CacheHomeLids(int performer) {
    RunnerView* view = performer < static_cast<int>(views.size()) ? views[performer].get() : nullptr;
    if (performer != blinkingPerformer || view != blinkingView) {
        blinkingPerformer = performer;
        blinkingView = view;
        homeSkin.clear();
        homeLids.clear();
        if (view && view->Performer())
            homeSkin = view->Performer()->GetComponentsInChildren<SkinnedMeshRenderer>(true);
        for (SkinnedMeshRenderer* skin : homeSkin)
            homeLids.push_back(skin->sharedMesh ? skin->sharedMesh->GetBlendShapeIndex("blink") : -1);
    }
    restLids.assign(homeSkin.size(), 0);
    for (std::size_t i = 0; i < homeSkin.size(); ++i)
        if (homeLids[i] >= 0) restLids[i] = homeSkin[i]->GetBlendShapeWeight(homeLids[i]);
}

// One blink from 4.05 s to 4.34 s of each ten-second breath.
void FixedCourseDemo::BlinkHomeIdol() {
    float a = Mathf::Clamp01((homeTime - 4.05f) / 0.1f) * Mathf::Clamp01((4.34f - homeTime) / 0.16f);
    a = Mathf::Clamp01(a);
    a = a * a * (3 - 2 * a);
    for (std::size_t i = 0; i < homeSkin.size() && i < restLids.size(); ++i)
        if (homeLids[i] >= 0) homeSkin[i]->SetBlendShapeWeight(homeLids[i], restLids[i] + a * (100 - restLids[i]));
}

// Scenery between the idol and the camera pulls the camera in front of it.
float FixedCourseDemo::PullHomeCameraIn(Vector3 target, Vector3 direction, float distance) const {
    RaycastHit hit;
    if (!Physics::SphereCast(target, 0.22f, direction, hit, distance, Physics::DefaultRaycastLayers,
                             QueryTriggerInteraction::Ignore))
        return distance;
    return std::max(hit.distance - 0.1f, 0.6f);
}

bool FixedCourseDemo::HomeSceneOpen() const {
    return IsHome && HomeFeaturedPerformer() >= 0 && !overlays.CoversHomeScene();
}

void FixedCourseDemo::OrbitHome(float deltaX, float deltaY) {
    Vector2 angles = OrbitHomeAngles(homeOrbitYaw, homeOrbitPitch, deltaX, deltaY);
    homeOrbitYaw = angles.x;
    homeOrbitPitch = angles.y;
}

void FixedCourseDemo::ResetHomeOrbit() {
    homeOrbiting = false;
    homeOrbitYaw = homeOrbitPitch = 0;
}

void FixedCourseDemo::FrameHome() {
    float dt = Time::unscaledDeltaTime();
    homeTime = std::fmod(homeTime + dt, 10.0f);
    if (homeTime < 0) homeTime += 10.0f;
    homeLiveTime += dt;
    float reactionAge = Time::unscaledTime() - homeReactionAt;
    if (homeReaction != HomeReaction::None && reactionAge >= PerformerMotion::HomeReactionLength(homeReaction))
        homeReaction = HomeReaction::None;

    bool squadFrame = overlays.squadPanelOpen && idolHub.state.idolHubTab == IdolHubTab::Squad;
    bool singleHub = overlays.squadPanelOpen && !squadFrame;
    int featured = HomeFeaturedPerformer();
    if (singleHub) featured = std::clamp(idolHub.state.idolHubPerformer, 0, std::max(RunnerCatalog::Count() - 1, 0));
    auto viewOf = [&](int performer) -> RunnerView* {
        if (performer < 0 || performer >= static_cast<int>(views.size())) return nullptr;
        return views[performer].get();
    };
    auto breathe = [&](int who) {
        RunnerView* view = viewOf(who);
        if (!view || !view->Performer()) return;
        // Each idol breathes out of step with its neighbours.
        bool reacting = who == featured;
        view->Performer()->SampleHomeIdle(homeTime, who * 7.3f + homeLiveTime,
                                          reacting ? homeReaction : HomeReaction::None, reactionAge);
    };
    if (squadFrame) {
        for (int party = 0; party < squad.Count(); ++party) breathe(squad.PerformerAt(party));
    } else {
        if (!overlays.cheerRoomOpen && !singleHub)
            for (std::size_t i = 0; i < views.size(); ++i)
                if (views[i] && views[i]->IsActive() != (static_cast<int>(i) == featured))
                    views[i]->SetActive(static_cast<int>(i) == featured);
        breathe(featured);
    }
    // A view rebuilt under the same idol leaves the cached lids behind.
    if (featured >= 0 && featured < static_cast<int>(views.size()) && views[featured].get() != blinkingView)
        CacheHomeLids(featured);
    if (featured >= 0 && featured == blinkingPerformer) BlinkHomeIdol();
    if (!followCamera) return;

    HomeLensInput in;
    in.aspect = followCamera->aspect();
    in.fullLook = homeFullLook;
    in.squadFrame = squadFrame;
    in.hubOpen = overlays.squadPanelOpen;
    in.members = squad.Count();
    in.zoomScale = zoomDistanceScale;
    HomeLens lens = HomeLensFor(in);
    followCamera->fieldOfView = lens.fieldOfView;

    Vector3 target = transform()->position();
    float bodyYaw = 0, lookYaw = 0;
    RunnerView* shown = viewOf(featured);
    if (shown) {
        target = shown->Root()->position();
        bodyYaw = YawOf(shown->Root()->forward());
        lookYaw = YawOf((shown->Head() ? shown->Head() : shown->Root())->forward());
    }
    int featuredParty = HomeFeaturedIndex();
    if (squadFrame && squad.Count() == 2 && featuredParty >= 0 && shown) {
        // A pair is framed between the two, leaning towards the featured one.
        if (RunnerView* other = viewOf(squad.PerformerAt(1 - featuredParty)))
            target = Vector3::Lerp(target, other->Root()->position(), 0.35f);
    }
    if (!squadFrame && (homeShownCourse.empty() || homeShownCourse == GwangalliCourse::Scenic().Id())) {
        // Look a little across the idol rather than straight at its face.
        float u = WrapDegrees(lookYaw - bodyYaw);
        if (u > 180) u -= 360;
        if (u < 15) lookYaw = bodyYaw + u + (16.5f - u) * 0.8f;
    } else if (!shown) {
        lookYaw = 0;
    }
    float sway = std::sin(homeTime * Mathf::PI * 0.2f);
    Quaternion rotation = Quaternion::Euler(1.2f - homeOrbitPitch, lookYaw + homeOrbitYaw + sway, 0);
    Vector3 direction = rotation * Vector3::forward;

    float height = lens.height;
    if (!squadFrame && shown)
        height = Mathf::Lerp(height, shown->FramingFace().y - target.y - 0.045f, camera.ZoomFaceWeight());
    target += Vector3(0, height, 0);
    float aspect = std::max(in.aspect, 0.25f);
    float halfTan = PortableMath::Tan(lens.fieldOfView * 0.5f * Mathf::Deg2Rad);
    if (lens.landscape) {
        // The bias moves the target to the camera's left, so the idol stands
        // right of centre for a positive factor. The hub's panel holds the
        // right of a landscape screen: beside it the idol goes left, into the
        // room the panel leaves. On the plain home screen the buttons hold the
        // lower left and the upper right: she stands in the middle, clear of both.
        float factor = singleHub ? -0.38f : overlays.squadPanelOpen ? -0.49f : 0.0f;
        target += rotation * Vector3::right * (lens.distance * halfTan * aspect * factor);
    } else if (overlays.squadPanelOpen) {
        float d = singleHub ? 0.26f : squad.Count() == 1 ? 0.095f : 0.38f;
        target -= Vector3(0, lens.distance * d * halfTan, 0);
    }
    float distance = PullHomeCameraIn(target, direction, lens.distance);

    Transform* cam = followCamera->transform();
    cam->SetPosition(target + direction * distance);
    cam->SetRotation(Quaternion::LookRotation(-direction, Vector3::up));
    camera.SetFocus(target);
    camera.SyncStageLights(false, 0, 0, 0, 0);
}

void FixedCourseDemo::ShowLineup(const SquadLineup& lineup) {
    EnsureViewSlots();
    std::vector<bool> wanted(views.size(), false);
    for (int slot = 0; slot < SquadLineup::Slots; ++slot) {
        int performer = lineup.Item(slot);
        if (performer < 0 || performer >= static_cast<int>(views.size())) continue;
        wanted[performer] = true;
        if (views[performer]) continue;
        // One idol that cannot be built must not keep the rest of the squad off the stage.
        try {
            views[performer] = std::make_unique<RunnerView>(transform(), performer);
        } catch (const std::exception& e) {
            Log::Warning("Runner " + std::to_string(performer + 1) + " left off the stage: " + e.what());
        }
    }
    for (std::size_t i = 0; i < views.size(); ++i)
        if (views[i]) views[i]->SetActive(wanted[i]);
}

void FixedCourseDemo::SetGraphicsTier(GraphicsTier tier, bool save) {
    graphicsTier = GraphicsQuality::ClampTier(static_cast<int>(tier));
    if (save) GraphicsQuality::Save(graphicsTier);
    CameraQuality cameraQuality;
    LightShadows shadows = LightShadows::Soft;
    bool bloom = true, dof = false;
    GraphicsQuality::Apply(graphicsTier, &cameraQuality, &shadows, &bloom, &dof, IsHome);
    if (followCamera) {
        followCamera->antialiasing = cameraQuality.antiAliasing;
        followCamera->antialiasingQuality = cameraQuality.antiAliasingQuality;
        followCamera->renderPostProcessing = cameraQuality.postProcessing;
        followCamera->dithering = cameraQuality.dithering;
        followCamera->requiresDepthTexture = cameraQuality.depthTexture;
    }
    if (sunLight) sunLight->shadows = shadows;
    if (runtimeBloom) runtimeBloom->active = bloom;
    if (homeDof) homeDof->active = dof;
}

void FixedCourseDemo::SetAutoNextCourse(bool enabled, bool save) {
    autoNextCourse = enabled;
    if (!save) return;
    PlayerPrefs::SetInt(AutoNextKey, enabled ? 1 : 0);
    PlayerPrefs::Save();
}


void FixedCourseDemo::HandleHomePointer() {
    Event* e = Event::current;
    if (!e) return;
    if (!HomeSceneOpen() || pinchOwnsPointer) {
        homeOrbiting = homePressing = false;
        return;
    }
    float s = GuiScale();
    if (e->type == EventType::MouseDown && e->button == 0) {
        if (overlays.resetConfirmOpen || story.IsEp0StoryOpen()) {
            e->Use();
            return;
        }
        homePressing = true;
        homeOrbiting = false;
        homePressPosition = e->mousePosition;
        homePressAt = Time::unscaledTime();
        // Not consumed: the controls drawn over the stage still see the press.
    } else if (e->type == EventType::MouseDrag && e->button == 0 && homePressing) {
        if (PressBecomesOrbit(homePressPosition, e->mousePosition, s)) homeOrbiting = true;
        if (homeOrbiting) OrbitHome(e->delta.x / s, e->delta.y / s);
        e->Use();
    } else if (e->rawType == EventType::MouseUp && homePressing) {
        homePressing = false;
        Vector2 travel = (e->mousePosition - homePressPosition) / s;
        float held = Time::unscaledTime() - homePressAt;
        bool wasOrbiting = homeOrbiting;
        homeOrbiting = false;
        bool canFlick = !overlays.spotPickerOpen && HomeChannelCount() >= 2;
        switch (ClassifyHomeRelease(travel, held, wasOrbiting, canFlick)) {
            case HomeRelease::NextChannel: SelectHomeChannel(homeChannelIndex + 1); break;
            case HomeRelease::PreviousChannel: SelectHomeChannel(homeChannelIndex - 1); break;
            case HomeRelease::Tap: TapHomeIdol(e->mousePosition); break;
            default: break;
        }
    }
}

void FixedCourseDemo::TapHomeIdol(Vector2 pointer) {
    int featured = HomeFeaturedPerformer();
    if (featured < 0 || featured >= static_cast<int>(views.size()) || !views[featured] || !followCamera) return;
    RunnerView* view = views[featured].get();
    if (!view->TapTarget()) return;
    Physics::SyncTransforms();
    Ray ray = followCamera->ScreenPointToRay(Vector3(pointer.x, static_cast<float>(Screen::height()) - pointer.y, 0));
    RaycastHit hit;
    if (!view->TapTarget()->Raycast(ray, hit, 100)) return;
    float now = Time::unscaledTime();
    if (homeReaction != HomeReaction::None && now - homeReactionAt < 0.6f) return;
    static constexpr HomeReaction TapReactions[] = {HomeReaction::Wave, HomeReaction::Peace, HomeReaction::Surprise,
                                                    HomeReaction::BigHeart};
    HomeReaction reaction;
    if (hit.point.y > view->FramingFace().y - 0.13f) {
        reaction = HomeReaction::Shy;
    } else {
        reaction = TapReactions[homeReactionTurn % 4];
        ++homeReactionTurn;
    }
    homeReaction = reaction;
    homeReactionAt = now;
    if (streetAudio) streetAudio->PlayReaction(featured, reaction);
}

void FixedCourseDemo::LoadHomeChannels() {
    if (homeChannelsLoaded) return;
    homeChannelsLoaded = true;
    homeChannels = ParseHomeChannels(PlayerPrefs::GetString(HomeChannelsKey, ""),
                                     [](std::string_view id) { return RunnerCatalog::FindIndex(id); });
}

void FixedCourseDemo::SetHomeChannels(const std::vector<int>& channels) {
    homeChannelsLoaded = true;
    homeChannels = KeepHomeChannels(channels, RunnerCatalog::Count());
    std::string saved;
    for (int index : homeChannels) {
        if (!saved.empty()) saved += ',';
        saved += RunnerCatalog::All()[index].Id();
    }
    if (saved.empty()) PlayerPrefs::DeleteKey(HomeChannelsKey);
    else PlayerPrefs::SetString(HomeChannelsKey, saved);
    PlayerPrefs::Save();
}

const std::vector<int>& FixedCourseDemo::HomeChannelRoster() {
    LoadHomeChannels();
    channelScratch.clear();
    if (!homeChannels.empty()) {
        channelScratch = homeChannels;
    } else {
        for (int party = 0; party < squad.Count(); ++party) channelScratch.push_back(squad.PerformerAt(party));
    }
    return channelScratch;
}

int FixedCourseDemo::HomeChannelCount() { return static_cast<int>(HomeChannelRoster().size()); }

void FixedCourseDemo::SelectHomeChannel(int channel) {
    int count = HomeChannelCount();
    if (count == 0) return;
    homeTime = 0;
    homeReaction = HomeReaction::None;
    ResetHomeOrbit();
    homeChannelIndex = WrapHomeChannel(channel, count);
    homeChannelAt = Time::unscaledTime();
    PoseHomeParty();
    FrameHome();
    if (!streetAudio) return;
    streetAudio->PlayUiSwitch();
    int featured = HomeFeaturedPerformer();
    if (featured >= 0) streetAudio->PlayArrival(featured);
}

void FixedCourseDemo::RestartHomeStage(int channel, bool flip) {
    if (channel >= 0) homeChannelIndex = channel;
    homeTime = 0;
    homeReaction = HomeReaction::None;
    ResetHomeOrbit();
    zoomDistanceScale = 1;
    pinchReferenceDistance.reset();
    if (flip) homeChannelAt = Time::unscaledTime();
    PoseHomeParty();
    FrameHome();
}

int FixedCourseDemo::HomeFeaturedPerformer() const {
    int count = squad.Count();
    if (overlays.spotPickerOpen && overlays.spotPreviewing) return spotPicker.state.spotPickWho;
    if (overlays.squadPanelOpen) return count > 0 ? squad.PerformerAt(std::clamp(homeShowcaseSlot, 0, count - 1)) : -1;
    // Read before any load: the saved list is loaded on the first lobby frame.
    if (!homeChannels.empty()) {
        int n = static_cast<int>(homeChannels.size());
        return homeChannels[WrapHomeChannel(homeChannelIndex, n)];
    }
    return count > 0 ? squad.PerformerAt(WrapHomeChannel(homeChannelIndex, count)) : -1;
}

int FixedCourseDemo::HomeFeaturedIndex() const {
    int featured = HomeFeaturedPerformer();
    if (featured < 0) return -1;
    for (int party = 0; party < squad.Count(); ++party)
        if (squad.PerformerAt(party) == featured) return party;
    return -1;
}

int FixedCourseDemo::CurrentHomePerformerIndex() const {
    if (squad.Count() == 0) return 0;
    return squad.Item(1) >= 0 ? squad.Item(1) : squad.PerformerAt(0);
}

void FixedCourseDemo::AssignHomeSlot(int slot, int performer) {
    if (!IsHome) return;
    squad.Assign(slot, performer);
    SaveSquad();
    idolHub.state.editingSlot = -1;
    int count = squad.Count();
    int focus = count > 0 ? std::clamp(squad.FocusIndex(), 0, count - 1) : 0;
    homeShowcaseSlot = focus;
    if (count > 0 && performer >= 0) {
        for (int party = 0; party < count; ++party)
            if (squad.PerformerAt(party) == performer) homeShowcaseSlot = party;
    }
    if (performer >= 0) {
        const std::vector<int>& channels = HomeChannelRoster();
        auto it = std::find(channels.begin(), channels.end(), performer);
        if (it != channels.end()) homeChannelIndex = static_cast<int>(it - channels.begin());
    }
    PoseHomeParty();
    FrameHome();
    if (homeDof) homeDof->active = GraphicsQuality::ValuesOf(graphicsTier).HomeDof;
    if (homeRimLight) homeRimLight->gameObject()->SetActive(true);
    if (!streetAudio) return;
    streetAudio->EnterHome();
    streetAudio->PlaySquadToggle(performer >= 0);
    if (performer >= 0) streetAudio->PlayArrival(performer);
}

void FixedCourseDemo::DrawChannelFlip(float width, float height) {
    float now = Time::unscaledTime();
    float t = (now - homeChannelAt) / HomeChannelSeconds;
    if (!(t >= 0 && t < 1)) return;
    float a = (1 - t) * (1 - t);
    RewardVisuals::DrawRoundedRect({0, 0, width, height}, Color(0.03f, 0.05f, 0.1f, 0.62f * a), 0);
    float seed = std::floor(30 * now);
    std::uint32_t state = std::isfinite(seed) ? static_cast<std::uint32_t>(static_cast<std::int64_t>(seed))
                                              : 0x80000000u;
    auto next = [&] {
        state = state * 1664525u + 1013904223u;
        return (state >> 8) / 16777216.0f;
    };
    for (int line = 0; line < 6; ++line) {
        float r1 = next(), r2 = next(), r3 = next();
        RewardVisuals::DrawRoundedRect({0, r1 * height, width, 2 + 10 * r2},
                                       Color(0.86f, 0.92f, 1, a * (0.1f + 0.18f * r3)), 0);
    }
}

void FixedCourseDemo::DrawMenu() {
    float scale = GuiScale();
    GuiKit::ScaledFrame frame(scale);
    SettleSheetInput();
    kit.PrepareMenuStyles();
    float width = Screen::width() / scale, height = Screen::height() / scale;
    Rect safe = UsableSafeArea(GuiKit::NativeSafeRect(scale), width, height);
    if (!IsHome) {
        if (!run || !run->Complete() || (!runResult.lastStageScore.Cleared && !ending.state.hideUi))
            album.DrawAlbumButton(HomeHeaderRightButton(safe));
        if (run && !overlays.IsAlbumOpen) DrawResultMenu();
        return;
    }
    switch (FirstOpenHomePanel(overlays.HomePanels())) {
        case HomePanel::SpotPicker:
            overlays.spotPreviewing ? spotPicker.DrawHomeSpotPreview(safe) : spotPicker.DrawHomeSpotPicker(safe);
            return;
        case HomePanel::CoursePicker: mapHub.DrawCoursePicker(safe); return;
        case HomePanel::Settings: settingsSheet.DrawAudioSettingsSheet(width, height, safe); return;
        case HomePanel::IdleEconomy: idleSheet.DrawIdleEconomySheet(width, height, safe); return;
        case HomePanel::Ota: downloadSheet.DrawOtaPanel(safe); return;
        case HomePanel::None: DrawHomeLobby(width, height, safe); return;
        case HomePanel::Squad: idolHub.DrawSquadPage(safe); return;
        // The other panels come with their screens; an open one still hides the lobby.
        default: return;
    }
}

HomeLayout FixedCourseDemo::CurrentHomeLayout() const {
    float scale = GuiScale();
    float width = Screen::width() / scale, height = Screen::height() / scale;
    Rect safe = UsableSafeArea(GuiKit::NativeSafeRect(scale), width, height);
    return LayOutHome(width, height, safe, HomeHeaderRightButton(safe));
}

void FixedCourseDemo::DrawHomeLobby(float width, float height, const Rect& safe) {
    HomeLayout l = LayOutHome(width, height, safe, HomeHeaderRightButton(safe));
    DrawChannelFlip(width, height);
    if (kit.menuShade) {
        GUI::DrawTextureWithTexCoords({0, 0, width, l.top + 68}, kit.menuShade.get(), {0, 1, 1, -1});
        GUI::DrawTextureWithTexCoords({0, l.ribbonY - 44, width, height - l.ribbonY + 44}, kit.menuShade.get(),
                                      {0, 0, 1, 1});
    }
    if (squad.Count() > 0 &&
        kit.DrawIconButton(l.FullLookButton(), homeFullLook ? HudIcon::Portrait : HudIcon::FullBody, homeFullLook,
                           false)) {
        zoomDistanceScale = 1;
        pinchReferenceDistance.reset();
        homeFullLook = !homeFullLook;
        if (streetAudio) streetAudio->PlayCameraWhoosh();
    }
    std::optional<Color> settingsDot;
    if (downloadSheet.state.otaSyncing) settingsDot = RewardVisuals::BurstCyan;
    else if (streetAudio && (streetAudio->Muted() || streetAudio->PartiallyMuted()))
        settingsDot = RewardVisuals::XpAmber;
    else if (RunnerCatalog::OtaCount() > 0) settingsDot = RewardVisuals::DiffReady;
    if (kit.DrawIconButton(l.SettingsButton(), HudIcon::Settings, overlays.audioSettingsOpen, false, {}, settingsDot)) {
        if (streetAudio) streetAudio->PlayUiTap();
        overlays.audioSettingsOpen = true;
        settingsSheet.state.activeAudioSlider = -1;
    }
    if (kit.DrawIconButton(l.DecorateButton(), HudIcon::Decorate, false, false)) {
        overlays.coursePickerOpen = false;
        spotPicker.OpenHomeSpotPicker();
    }
    if (l.supplyPill) homeDock.DrawIdleSupplyPill(*l.supplyPill);

    if (HomeChannelCount() >= 2) {
        int step = 0;
        if (l.chevronY) {
            float nudge = 2 * std::sin(2.6f * Time::unscaledTime());
            if (kit.DrawHomeEdgeChevron({safe.x + 2, *l.chevronY, 46, 76}, true, nudge)) step = -1;
            if (kit.DrawHomeEdgeChevron({safe.x + safe.width - 48, *l.chevronY, 46, 76}, false, nudge)) step = 1;
        }
        Event* key = Event::current;
        if (key && key->type == EventType::KeyDown &&
            (key->keyCode == KeyCode::LeftArrow || key->keyCode == KeyCode::RightArrow)) {
            step = key->keyCode == KeyCode::LeftArrow ? -1 : 1;
            key->Use();
        }
        if (step != 0) SelectHomeChannel(homeChannelIndex + step);
    }
    homeDock.DrawHomeVisualRibbon(l.Ribbon());
    if (GUI::Button(l.Ribbon(), GUIContent::none, GUIStyle::none())) mapHub.OpenWorldTourHub(MapHubTab::Courses);
    bool emptySquad = squad.Count() == 0;
    std::string idols = GameLocale::T("아이돌", "Idols", "アイドル", "偶像");
    std::optional<Color> idolsDot;
    if (emptySquad) idolsDot = RewardVisuals::HpLow;
    if (kit.DrawDockLabeledIconButton(l.IdolsButton(), HudIcon::Squad, idols, emptySquad, idolsDot, 3))
        OpenIdolHub(IdolHubTab::Squad, -1);
    homeDock.DrawSquadDotsOnButton(l.IdolsButton());
    {
        // The glow behind World Tour tells how the squad measures up to the chosen course.
        int teamLevel = squad.Count() > 0 ? TeamLevel(squad) : 1;
        bool scenic = !selectedCourse || selectedCourse->IsScenic();
        int recommended = selectedCourse ? selectedCourse->RecommendedLevel() : 1;
        // An uncleared course waiting anywhere on the map outshines the difficulty.
        Color glow = HasUnclaimedFirstClear() ? RewardVisuals::XpGold
                                           : RewardVisuals::DifficultyColor(scenic, teamLevel, recommended);
        float q = 0.5f + 0.5f * std::sin(3.8f * Time::unscaledTime());
        glow.a = 0.22f + 0.1f * q;
        Rect tourRect = l.WorldTourButton();
        RewardVisuals::DrawMapGlow({tourRect.center().x, l.dockY + 28}, 44 + 4 * q, glow);
    }
    std::string tour = GameLocale::T("월드 투어", "World Tour", "ワールドツアー", "世界巡演");
    bool go = kit.DrawIconTextButton(l.WorldTourButton(), HudIcon::Map, tour, true, false);
    if (go || FreshKeyDown(KeyCode::Return)) mapHub.OpenWorldTourHub(MapHubTab::Globe);

    // The chrome's rows are controls in their own right: a press on them
    // between the buttons stops here instead of reaching the stage.
    Event* e = Event::current;
    if (e && e->type == EventType::MouseDown) {
        Vector2 p = e->mousePosition;  // already in the frame's GUI units
        Rect header(l.left, l.top, l.DecorateButton().xMax() - l.left, 48);
        Rect bottom(l.left, l.ribbonY, l.ribbonWidth, l.dockY + 56 - l.ribbonY);
        if (header.Contains(p) || bottom.Contains(p)) e->Use();
    }
}

}  // namespace vestrel
