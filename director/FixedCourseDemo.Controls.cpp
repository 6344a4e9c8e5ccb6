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
// Half-open, so two touching controls never both claim a point on their edge.
bool In(const Rect& r, Vector2 p) { return r.x <= p.x && p.x < r.x + r.width && r.y <= p.y && p.y < r.y + r.height; }

// Puts GUI::enabled back on every way out of a scope.
struct EnabledScope {
    bool saved = GUI::enabled;
    explicit EnabledScope(bool enabled) { GUI::enabled = saved && enabled; }
    ~EnabledScope() { GUI::enabled = saved; }
};
}  // namespace

FixedCourseDemo::RunControlLayout::RunControlLayout(const Rect& safe, int count, bool encounter) {
    float L = safe.x + ControlGap, R = safe.x + safe.width - ControlGap;
    float B = safe.y + safe.height - ControlGap, top = safe.y + ControlGap;
    float A = R - L, cx = safe.x + safe.width / 2;
    Pause = Rect(R - TouchTarget, top, TouchTarget, TouchTarget);
    Sound = Rect(R - 2 * TouchTarget - ControlGap, top, TouchTarget, TouchTarget);
    float chyron = std::min(218.0f, std::max(0.0f, Sound.x - ControlGap - L));
    TrackChyron = chyron >= 128 ? Rect(L, top + 4, chyron, 38) : Rect(0, 0, 0, 0);
    float y1 = top + TouchTarget + ControlGap;
    Leave = Rect(R - TouchTarget, y1, TouchTarget, TouchTarget);
    Burst = Rect(R - 64, y1, 64, 64);
    BurstAuto = Rect(R - 64, y1 + 64 + 6, 64, 22);
    float nominal = encounter ? 420.0f : count > 1 ? 320.0f : 260.0f;
    float height = encounter ? 58.0f : 48.0f;
    float width = std::min(nominal, A);
    Hud = Rect(cx - width / 2, B - height, width, height);
    bool beside = A >= nominal + 112;
    Camera = beside ? Rect(Hud.x + nominal + ControlGap, B - TouchTarget, TouchTarget, TouchTarget)
                    : Rect(Hud.x + width - TouchTarget, Hud.y - ControlGap - TouchTarget, TouchTarget, TouchTarget);
    float optionsX = std::clamp(cx - 108, L, std::max(L, R - 216));
    Options = Rect(optionsX, (beside ? Hud.y : Camera.y) - ControlGap - TouchTarget, 216, TouchTarget);
    float modal = std::min(236.0f, A - 24);
    PauseModal = Rect(cx - modal / 2, safe.y + safe.height / 2 - 52, modal, 104);
}

bool FixedCourseDemo::RunControlLayout::Contains(Vector2 p, bool menu, bool paused, bool encounter) const {
    if (In(Hud, p) || In(Pause, p) || In(Sound, p) || In(Camera, p)) return true;
    if (paused && (In(Leave, p) || In(PauseModal, p))) return true;
    if (menu && In(Options, p)) return true;
    return !paused && encounter && (In(Burst, p) || In(BurstAuto, p));
}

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
    GuiKit::ScaledFrame frame(scale);
    DrawRunControlsIn(GuiKit::NativeSafeRect(scale));
}

void FixedCourseDemo::DrawRunControlsIn(const Rect& safe) {
    float scale = GuiKit::NativeUiScale();
    bool encounter = run->Encounter();
    RunControlLayout layout(safe, run->Count(), encounter);
    bool menu = cameraMenuOpen, wasPaused = paused;
    bool sheet = overlays.audioSettingsOpen;
    bool snap = bursts.state.snapElapsed >= 0;
    Event* e = Event::current;

    DrawRunTrackChyron(layout.TrackChyron);
    if (!wasPaused && !sheet && !snap) DrawRunTutorialGuide(safe, layout);
    // Without the audio object there is no track time, and the subtitle draws nothing.
    if (!wasPaused && !menu && (!streetAudio || streetAudio->LyricsEnabled())) DrawRunLyricSubtitle(safe, layout);
    {
        // The sheet lies over these: they draw greyed and take no presses through it.
        EnabledScope under(!sheet);
        DrawUnifiedRunHud(layout);
        if (encounter && !paused) {
            DrawBurstOrb(layout.Burst);
            DrawBurstAutoToggle(layout.BurstAuto);
            DrawRunBurstCallout(safe);
        }
        if (snap && !paused) DrawBurstSkillBanner(safe, layout);
        // The cream of a primary button all but vanishes against a bright sky:
        // the paused play button gets a dark backing so it stays easy to find.
        if (paused) RewardVisuals::DrawRoundedRect(layout.Pause, Color(0.05f, 0.07f, 0.12f, 0.62f), TouchTarget / 2);
        if (kit.DrawIconButton(layout.Pause, paused ? HudIcon::Play : HudIcon::Pause, paused, false))
            controls.ToggleRunPause();
    }
    if (streetAudio) {
        std::optional<Color> dot;
        if (streetAudio->Muted() || streetAudio->PartiallyMuted()) dot = RewardVisuals::XpAmber;
        if (kit.DrawIconButton(layout.Sound, HudIcon::Settings, sheet, false, {}, dot)) {
            if (sheet) streetAudio->PlayUiBack();
            else streetAudio->PlayUiTap();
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
        return;
    }

    if (wasPaused) {
        if (kit.DrawIconButton(layout.Leave, HudIcon::Home, false, false)) {
            ReturnHome();
            return;
        }
        const Rect& m = layout.PauseModal;
        DrawTitledSheet(m, 16, GameLocale::T("일시정지", "Paused", "一時停止", "暂停"));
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
        auto holdShot = [&] {
            controls.ResetCameraZoom();
            cameraMenuOpen = false;
            camera.SetPortrait(false);
            camera.ClearShotWeights();
            camera.HoldCurrentView();
        };
        if (kit.DrawDockLabeledIconButton(at(0), autoCamera ? HudIcon::CameraManual : HudIcon::CameraAuto,
                                          autoCamera ? GameLocale::T("수동", "Manual", "手動", "手动")
                                                     : GameLocale::T("자동", "Auto", "自動", "自动"),
                                          !autoCamera)) {
            autoCamera = !autoCamera;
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
        if (run->Count() < 2) {
            if (kit.DrawDockLabeledIconButton(at(3), camera.state.portrait ? HudIcon::FullBody : HudIcon::Portrait,
                                              camera.state.portrait ? GameLocale::T("전신", "Full", "全身", "全身")
                                                       : GameLocale::T("인물", "Close", "人物", "特写"),
                                              camera.state.portrait)) {
                controls.ResetCameraZoom();
                camera.TogglePortrait(run->Item(0).Distance());
                if (camera.state.portrait) look.Front();
                camera.HoldCurrentView();
                cameraMenuOpen = false;
            }
        } else {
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
                e->Use();
            } else if (k == KeyCode::B && encounter) {
                if (!controls.state.burstKeyHeld) TryBurstWithSource(false);
                controls.state.burstKeyHeld = true;
                e->Use();
            } else if (k == KeyCode::Escape) {
                if (cameraMenuOpen) cameraMenuOpen = false;
                else controls.ToggleRunPause();
                e->Use();
            }
        }
    }
    bool pointerEnds = e && (e->type == EventType::Ignore || e->type == EventType::MouseLeaveWindow);
    if (e && (e->isMouse() || pointerEnds))
        controls.HandleRunPointer(*e, e->mousePosition, layout.Contains(e->mousePosition, menu, wasPaused, encounter), scale);
}

}  // namespace vestrel
