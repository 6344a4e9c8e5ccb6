/*
 * Draws the controls of a run and handles their input in the same pass. DrawRunControls sets up
 * the scaled frame, and DrawRunControlsIn goes through the HUD, the sound button and its sheet,
 * the pause sheet, the camera menu, and last the keys and the pointer. The open sheet ends the
 * pass early, so nothing after it is drawn or handled. Buttons change members such as paused and
 * cameraMenuOpen straight away, while the pass mostly follows copies taken at its start.
 */
#include <algorithm>
#include <cmath>

#include "audio_fx/StreetAudio.h"
#include "director/FixedCourseDemo.h"
#include "screens/RewardVisuals.h"
#include "engine/core/Event.h"
#include "engine/core/Mathf.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/gui/GUI.h"
#include "rules/GameLocale.h"
#include "rules/RunnerCatalog.h"

namespace vestrel {
namespace {
// Puts GUI::enabled back on every way out of a scope.
struct EnabledScope {
    // The initializer runs before the constructor's body, so the old value is kept before it is
    // overwritten.
    bool saved = GUI::enabled;
    // The old value is part of the result, so an inner scope can switch controls off but never
    // switch them on inside a disabled one.
    explicit EnabledScope(bool enabled) { GUI::enabled = saved && enabled; }
    ~EnabledScope() { GUI::enabled = saved; }
};
}  // namespace

// The cases are tried in order. An open overlay or sound sheet forbids the pinch everywhere, home
// needs someone in the squad, and a completed run needs its ending staged. The camera menu matters
// only while the run is still going.
bool FixedCourseDemo::CameraPinchAllowed() const {
    if (overlays.AnyOverlayOpen() || overlays.audioSettingsOpen) return false;
    if (IsHome) return squad.Count() > 0;
    if (!run) return false;
    if (run->Complete()) return ending.state.staged;
    return !cameraMenuOpen;
}

std::string FixedCourseDemo::RunName(int slot) const { return PerformerName(RunPerformer(slot)); }
std::string FixedCourseDemo::PerformerName(int performer) { return RunnerCatalog::DisplayName(performer); }

void FixedCourseDemo::DrawTitledSheet(const Rect& sheet, float radius, const std::string& title) {
    GuiKit::DrawGlassSurface(sheet, false, false, radius);
    RewardVisuals::DrawRoundedRim(sheet, GuiKit::MenuCreamRim, 1.1f, radius);
    kit.EnsureCheerStyles();
    kit.cheerTitleStyle.alignment = TextAnchor::MiddleCenter;
    kit.cheerTitleStyle.normal.textColor = GuiKit::MenuIconWarm;
    GUI::Label(Rect(sheet.x + 10, sheet.y + 10, sheet.width - 20, 24), GUIContent(title), kit.cheerTitleStyle);
    // Other screens share the style and expect it left-aligned.
    kit.cheerTitleStyle.alignment = TextAnchor::MiddleLeft;
}

void FixedCourseDemo::DrawRunControls() {
    if (!run || !activeCourse) return;
    float scale = GuiKit::NativeUiScale();
    // The frame has to live until the drawing below is done, and the safe area is asked for at the
    // same scale.
    GuiKit::ScaledFrame frame(scale);
    DrawRunControlsIn(GuiKit::NativeSafeRect(scale));
}

void FixedCourseDemo::DrawRunControlsIn(const Rect& safe) {
    float scale = GuiKit::NativeUiScale();
    bool encounter = run->Encounter();
    RunControlLayout layout(safe, run->Count(), encounter);
    // These copies keep one pass consistent. If pause is pressed below, wasPaused stays false, so
    // the pause sheet first appears in the next pass and cannot react to the same press.
    bool menu = cameraMenuOpen, wasPaused = paused;
    bool sheet = overlays.audioSettingsOpen;
    // A negative snapElapsed means that no snap is running.
    bool snap = bursts.state.snapElapsed >= 0;
    Event* e = Event::current;

    hud.DrawRunTrackChyron(layout.TrackChyron);
    if (!wasPaused && !sheet && !snap) DrawRunTutorialGuide(safe, layout);
    // Without the audio object there is no track time, and the subtitle draws nothing.
    if (!wasPaused && !menu && (!streetAudio || streetAudio->LyricsEnabled())) hud.DrawRunLyricSubtitle(safe, layout);
    {
        // The sheet lies over these: they draw greyed and take no presses through it.
        EnabledScope under(!sheet);
        hud.DrawUnifiedRunHud(layout);
        if (encounter && !paused) {
            // The false marks a burst made by hand, which the score records differently from an
            // automatic one.
            if (hud.DrawBurstOrb(layout.Burst)) TryBurstWithSource(false);
            if (hud.DrawBurstAutoToggle(layout.BurstAuto, autoBurst)) {
                SetAutoBurst(!autoBurst, true);
                if (streetAudio) streetAudio->PlayUiSwitch();
            }
            hud.DrawRunBurstCallout(safe, stagePerformance);
        }
        if (snap && !paused) hud.DrawBurstSkillBanner(safe, layout);
        // The cream of a primary button all but vanishes against a bright sky:
        // the paused play button gets a dark backing so it stays easy to find.
        if (paused) RewardVisuals::DrawRoundedRect(layout.Pause, Color(0.05f, 0.07f, 0.12f, 0.62f), TouchTarget / 2);
        if (kit.DrawIconButton(layout.Pause, paused ? HudIcon::Play : HudIcon::Pause, paused, false))
            controls.ToggleRunPause();
    }
    if (streetAudio) {
        std::optional<Color> dot;
        if (streetAudio->Muted() || streetAudio->PartiallyMuted()) dot = RewardVisuals::XpAmber;
        // This button stands outside the disabled scope because it is also the way to close the
        // sheet.
        if (kit.DrawIconButton(layout.Sound, HudIcon::Settings, sheet, false, {}, dot)) {
            if (sheet) streetAudio->PlayUiBack();
            else streetAudio->PlayUiTap();
            // No slider may stay held when the sheet opens or closes, so the active one is dropped
            // first.
            settingsSheet.state.activeAudioSlider = -1;
            overlays.audioSettingsOpen = !overlays.audioSettingsOpen;
        }
    }
    if (sheet) {
        // The key-up must land even now, or the next B press would be taken for a held key.
        if (e && e->type == EventType::KeyUp && e->keyCode == KeyCode::B) {
            controls.state.burstKeyHeld = false;
            e->Use();
        }
        Rect view = GuiScreen();
        settingsSheet.DrawAudioSettingsSheet(view.width, view.height, safe);
        // Leaving here also keeps digits, Escape and pointer moves from reaching the run under the
        // sheet.
        return;
    }

    if (wasPaused) {
        if (kit.DrawIconButton(layout.Leave, HudIcon::Home, false, false)) {
            ReturnHome();
            // The lines below still read the run, so the pass must end once it has been left.
            return;
        }
        const Rect& m = layout.PauseModal;
        DrawTitledSheet(m, 16, GameLocale::T("일시정지", "Paused", "一時停止", "暂停"));
        // The 28 is a margin of 10 on either side plus a gap of 8. In a sheet 228 wide each button
        // gets 100; the second starts at 118 and ends at 218, leaving 10.
        float bw = (m.width - 28) / 2;
        if (kit.DrawIconTextButton(Rect(m.x + 10, m.y + 44, bw, 46), HudIcon::Play,
                                   GameLocale::T("계속", "Resume", "再開", "继续"), true, false))
            controls.ToggleRunPause();
        if (kit.DrawIconTextButton(Rect(m.x + 18 + bw, m.y + 44, bw, 46), HudIcon::Home,
                                   GameLocale::T("홈", "Home", "ホーム", "主页"), false, false)) {
            ReturnHome();
            return;
        }
    }

    if (kit.DrawIconButton(layout.Camera, autoCamera ? HudIcon::CameraAuto : HudIcon::CameraManual, menu, false))
        cameraMenuOpen = !cameraMenuOpen;
    if (menu) {
        const Rect& o = layout.Options;
        auto at = [&](int i) { return Rect(o.x + 56.0f * i, o.y, TouchTarget, TouchTarget); };
        // The fixed views share this preparation: zoom, portrait and shot weights are cleared so
        // that nothing of the former shot remains, and the caller then picks the angle.
        auto holdShot = [&] {
            controls.ResetCameraZoom();
            cameraMenuOpen = false;
            camera.SetPortrait(false);
            camera.ClearShotWeights();
            camera.HoldCurrentView();
        };
        // The entry shows the mode a press would switch to, whereas the camera button above shows
        // the current one.
        if (kit.DrawDockLabeledIconButton(at(0), autoCamera ? HudIcon::CameraManual : HudIcon::CameraAuto,
                                          autoCamera ? GameLocale::T("수동", "Manual", "手動", "手动")
                                                     : GameLocale::T("자동", "Auto", "自動", "自动"),
                                          !autoCamera)) {
            autoCamera = !autoCamera;
            // The tour belongs to the automatic camera and ends with it. Going back to automatic
            // drops the player's zoom instead.
            if (!autoCamera) camera.SetTourMembersMode(false);
            else controls.ResetCameraZoom();
            cameraMenuOpen = false;
            camera.ReleaseHold();
        }
        if (kit.DrawDockLabeledIconButton(at(1), HudIcon::FrontAngle, GameLocale::T("정면", "Front", "正面", "正面"),
                                          false)) {
            holdShot();
            look.Front();
        }
        if (kit.DrawDockLabeledIconButton(at(2), HudIcon::BirdsEye, GameLocale::T("상공", "Aerial", "上空", "俯视"),
                                          false)) {
            holdShot();
            look.Overhead();
        }
        // A lone runner has nobody to tour, so the fourth place offers the close view instead.
        if (run->Count() < 2) {
            if (kit.DrawDockLabeledIconButton(at(3), camera.state.portrait ? HudIcon::FullBody : HudIcon::Portrait,
                                              camera.state.portrait ? GameLocale::T("전신", "Full", "全身", "全身")
                                                       : GameLocale::T("인물", "Close", "人物", "特写"),
                                              camera.state.portrait)) {
                // holdShot() would not do here, since it switches portrait off and the toggle
                // would then always turn it on.
                controls.ResetCameraZoom();
                camera.TogglePortrait(run->Item(0).Distance());
                if (camera.state.portrait) look.Front();
                camera.HoldCurrentView();
                cameraMenuOpen = false;
            }
        } else {
            // With a manual camera the tour entry is drawn but cannot be pressed.
            EnabledScope tour(autoCamera);
            if (kit.DrawDockLabeledIconButton(at(3), HudIcon::Tour, GameLocale::T("순회", "Tour", "巡回", "巡回"),
                                              camera.state.tourMembersMode)) {
                camera.SetTourMembersMode(!camera.state.tourMembersMode);
                camera.ReleaseHold();
                cameraMenuOpen = false;
            }
        }
    }

    if (e && e->isKey()) {
        if (e->type == EventType::KeyUp && e->keyCode == KeyCode::B) {
            controls.state.burstKeyHeld = false;
            e->Use();
        } else if (e->type == EventType::KeyDown) {
            KeyCode k = e->keyCode;
            if (k >= KeyCode::Alpha1 && k <= KeyCode::Alpha3) {
                // A paused run keeps its followed runner: the digits wait for the resume.
                if (!wasPaused) controls.HandleRunnerTapWithDoubleTap(int(k) - int(KeyCode::Alpha1));
                // The digit is used up even in a paused run, where it does nothing. Key 1 means
                // slot 0 and key 3 slot 2.
                e->Use();
            } else if (k == KeyCode::B && encounter) {
                // Key repeat sends further key-downs while B is held, and the flag lets only the
                // first one try a burst. It is set even when the try is refused, so the key must
                // be released before it can try again.
                if (!controls.state.burstKeyHeld) TryBurstWithSource(false);
                controls.state.burstKeyHeld = true;
                e->Use();
            } else if (k == KeyCode::Escape) {
                // Escape closes the innermost thing first: with the menu open it takes a second
                // press to pause.
                if (cameraMenuOpen) cameraMenuOpen = false;
                else controls.ToggleRunPause();
                e->Use();
            }
        }
    }
    // Pointer endings that are not mouse events are passed on as well, so that a drag can finish
    // when the pointer leaves the window.
    bool pointerEnds = e && (e->type == EventType::Ignore || e->type == EventType::MouseLeaveWindow);
    // The hit test takes the copies from the start of the pass, so it matches the controls drawn
    // in it and not those a press has just opened or closed.
    if (e && (e->isMouse() || pointerEnds))
        controls.HandleRunPointer(*e, e->mousePosition, layout.Contains(e->mousePosition, menu, wasPaused, encounter), scale);
}

}  // namespace vestrel
