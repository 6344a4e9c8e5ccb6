/*
 * Takes the game back to the home stage and draws the menus, both there and over a run. ReturnHome
 * drops the run and the held gestures, then poses and frames the party. DrawMenu then chooses by
 * IsHome: away from home it offers the album button and the result menu, at home it draws one open
 * panel or, with none open, the lobby. Drawing and input share a pass, so the order of the calls
 * also decides which control gets a press first.
 */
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
// A held Return or Escape sends repeats; only the press itself may act, or
// holding Return walks from home through the hub into a run.
bool FreshKeyDown(KeyCode key) {
    Event* e = Event::current;
    if (!e || e->type != EventType::KeyDown || e->keyCode != key) return false;
    // The event is used up before the repeat test, so a repeat from a held key does not travel on
    // to a later control either.
    e->Use();
    // A repeat is the case where the key is held but did not go down in this frame. If the input
    // state does not show the key as held at all, the event itself is taken as a press.
    return !Input::GetKey(key) || Input::GetKeyDown(key);
}
}  // namespace

void FixedCourseDemo::ReturnHome() {
    overlays.CloseForReturnHome();
    mapHub.ResetMapViewState();
    IsHome = true;
    // The preview is stopped only when the shelf was open, so coming home without it leaves the
    // album preview calls alone.
    if (overlays.musicShelfOpen) {
        overlays.musicShelfOpen = false;
        if (streetAudio) streetAudio->StopAlbumPreview();
    }
    ending.state.hideUi = false;
    SettleSheetInput();
    homeStage.ResetHomeOrbit();
    paused = dragging = orbiting = false;
    camera.SetPortrait(false);
    run.reset();
    // A roster sync can renumber runners and replace the squad, so a pending one is applied before
    // the showcase slot is read from the squad and before the party is posed.
    downloadSheet.ApplyPendingRosterSync();
    homeStage.state.homeTime = 0;
    zoomDistanceScale = 1;
    homeFullLook = false;
    // SampleCameraPinch takes its zoom limits from this distance whenever it is set, so one left
    // over from a run would go on limiting the pinch at home.
    pinchReferenceDistance.reset();
    homeStage.state.homePressing = false;
    idolHub.state.editingSlot = -1;
    homeStage.state.homeShowcaseSlot = squad.Count() > 0 ? squad.FocusIndex() : 0;
    homeStage.LoadHomeChannels();
    // The way home may pass through a run's scenery: show the stage's own again.
    homeStage.state.homeShownCourse.clear();
    homeStage.PoseHomeParty();
    homeStage.FrameHome();
    // SetGraphicsTier passes IsHome along when it works out this switch, so a value set during a
    // run need not suit home. It is read again from the tier here.
    if (homeDof) homeDof->active = GraphicsQuality::ValuesOf(graphicsTier).HomeDof;
    if (homeRimLight) homeRimLight->gameObject()->SetActive(true);
    if (streetAudio) streetAudio->EnterHome();
}

// Views are indexed by performer, not by slot. They are built the first time they are needed and
// kept afterwards, so leaving the stage just deactivates them. With six views and a lineup of
// performers 4 and 0, those two end up active and 1, 2, 3 and 5 hidden. A negative item is an
// empty slot and is passed over.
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
            // After a throw the pointer stays null, so the loop below skips this performer and a
            // later call tries to build it again. The logged number counts from 1.
            Log::Warning("Runner " + std::to_string(performer + 1) + " left off the stage: " + e.what());
        }
    }
    for (std::size_t i = 0; i < views.size(); ++i)
        if (views[i]) views[i]->SetActive(wanted[i]);
}

// Clamps the tier first, so that the stored and the applied value agree. The camera, sun and
// effects may be absent, and each part is set just where its object exists. Passing save as false
// applies a tier without writing it.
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

// Without save the option changes in memory and the stored value stays as it was.
void FixedCourseDemo::SetAutoNextCourse(bool enabled, bool save) {
    autoNextCourse = enabled;
    if (!save) return;
    PlayerPrefs::SetInt(AutoNextKey, enabled ? 1 : 0);
    PlayerPrefs::Save();
}

void FixedCourseDemo::DrawMenu() {
    float scale = GuiScale();
    GuiKit::ScaledFrame frame(scale);
    SettleSheetInput();
    kit.PrepareMenuStyles();
    // Layout works in scaled units, not pixels: a screen 1200 pixels wide at scale 2 is 600 wide
    // here.
    float width = Screen::width() / scale, height = Screen::height() / scale;
    Rect safe = UsableSafeArea(GuiKit::NativeSafeRect(scale), width, height);
    if (!IsHome) {
        // The album button shows with no run or while the run is still going. Once the run is
        // complete it shows only if the stage was not cleared and the ending has not hidden its
        // interface.
        if (!run || !run->Complete() || (!runResult.lastStageScore.Cleared && !ending.state.hideUi))
            album.DrawAlbumButton(HomeHeaderRightButton(safe));
        if (run && !overlays.IsAlbumOpen) DrawResultMenu();
        return;
    }
    // One panel is drawn per pass, and the lobby only when none is open, so lobby buttons cannot
    // take a press meant for a sheet.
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

// Feeds LayOutHome the same inputs that DrawMenu passes on to DrawHomeLobby, so the rectangles
// match the drawn ones. A change to the inputs in one place has to be made in the other.
HomeLayout FixedCourseDemo::CurrentHomeLayout() const {
    float scale = GuiScale();
    float width = Screen::width() / scale, height = Screen::height() / scale;
    Rect safe = UsableSafeArea(GuiKit::NativeSafeRect(scale), width, height);
    return LayOutHome(width, height, safe, HomeHeaderRightButton(safe));
}

void FixedCourseDemo::DrawHomeLobby(float width, float height, const Rect& safe) {
    HomeLayout l = LayOutHome(width, height, safe, HomeHeaderRightButton(safe));
    homeStage.DrawChannelFlip(width, height);
    if (kit.menuShade) {
        // Starting at 1 with a height of -1 turns the shade texture upside down for the top band;
        // the bottom band uses it upright. The bottom band reaches the screen edge: with height
        // 800 and ribbonY 600 it starts at 556 and is 244 tall.
        GUI::DrawTextureWithTexCoords({0, 0, width, l.top + 68}, kit.menuShade.get(), {0, 1, 1, -1});
        GUI::DrawTextureWithTexCoords({0, l.ribbonY - 44, width, height - l.ribbonY + 44}, kit.menuShade.get(),
                                      {0, 0, 1, 1});
    }
    if (squad.Count() > 0 &&
        kit.DrawIconButton(l.FullLookButton(), homeFullLook ? HudIcon::Portrait : HudIcon::FullBody, homeFullLook,
                           false)) {
        // The pinch scale belongs to the framing being left, so both it and its reference are
        // cleared before the look changes.
        zoomDistanceScale = 1;
        pinchReferenceDistance.reset();
        homeFullLook = !homeFullLook;
        if (streetAudio) streetAudio->PlayCameraWhoosh();
    }
    std::optional<Color> settingsDot;
    // The first match wins: a running sync hides the mute colour, and full or partial muting hides
    // the one for downloaded runners.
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

    // With fewer than two channels there is nowhere to step, so the arrow keys are left unused for
    // others. With two or more, the keys work even when the layout has no room for chevrons.
    if (homeStage.HomeChannelCount() >= 2) {
        int step = 0;
        if (l.chevronY) {
            // Swings by 2 units either way about every 2.4 seconds, on unscaled time so that a
            // changed time scale does not affect it.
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
        if (step != 0) homeStage.SelectHomeChannel(homeStage.state.homeChannelIndex + step);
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
        // q runs between 0 and 1, so the alpha breathes from 0.22 to 0.32 and the radius from 44
        // to 48, about every 1.65 seconds.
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
    // This has to stay after the controls: placed earlier, it would use up the press before the
    // buttons saw it.
    if (e && e->type == EventType::MouseDown) {
        Vector2 p = e->mousePosition;  // already in the frame's GUI units
        Rect header(l.left, l.top, l.DecorateButton().xMax() - l.left, 48);
        // Reaches from the top of the ribbon to 56 below the top of the dock: with ribbonY 600 and
        // dockY 700 it is 156 tall and ends at 756.
        Rect bottom(l.left, l.ribbonY, l.ribbonWidth, l.dockY + 56 - l.ribbonY);
        if (header.Contains(p) || bottom.Contains(p)) e->Use();
    }
}

}  // namespace vestrel
