/*
 * Puts the game into its home state and draws the menu from which a run starts. Coming home clears
 * what the run left behind, then stages the squad on the scenic course and aims the camera at the
 * same spot on it. Runner views are built on first need and afterwards only switched on or off, so
 * staging a lineup again is cheap. The menu works on the loaded courses and the current selection,
 * and the graphics tier decides which effects the home stage shows.
 */
#include <algorithm>
#include <cmath>
#include <exception>
#include <string>

#include "audio_fx/StreetAudio.h"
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
#include "world/CoastalStreet.h"

namespace vestrel {
namespace {
// Where the home party stands on the scenic course, and where the camera looks from.
constexpr double HomeStageDistance = 6;
constexpr float HomeSpacing = 1.1f;
// Close enough for the party to fill the stage, aimed low so it stands above the menu.
const Vector3 HomeCameraOffset{0.4f, 1.3f, 4.4f};
}  // namespace

// Needs the street to exist, while the depth of field, rim light and audio are each optional. The
// run is dropped before the party is posed.
void FixedCourseDemo::ReturnHome() {
    IsHome = true;
    musicShelfOpen = cheerRoomOpen = itemsPanelOpen = castingPanelOpen = audioSettingsOpen = false;
    run.reset();
    paused = false;
    dragging = false;
    portrait = false;
    zoomDistanceScale = 1;
    pinchReferenceDistance.reset();
    endingHideUi = false;
    street->ShowHomeScenery(GwangalliCourse::Scenic());
    PoseHomeParty();
    FrameHome();
    // The tier decides here as well, so a tier without home depth of field stays without it on
    // every return.
    if (homeDof) homeDof->active = GraphicsQuality::ValuesOf(graphicsTier).HomeDof;
    if (homeRimLight) homeRimLight->gameObject()->SetActive(true);
    if (streetAudio) streetAudio->EnterHome();
}

// The squad stands in a row facing back down the scenic course, toward the camera.
void FixedCourseDemo::PoseHomeParty() {
    // Must come first: it creates the views that the loop below moves.
    ShowLineup(squad);
    const GwangalliCourse& stage = GwangalliCourse::Scenic();
    int count = squad.Count();
    for (int party = 0; party < count; ++party) {
        int performer = squad.PerformerAt(party);
        // A runner whose view could not be built leaves a gap in the row; the others keep their
        // places.
        if (performer < 0 || performer >= static_cast<int>(views.size()) || !views[performer]) continue;
        // Centres the row on lane 0: three runners stand at -1.1, 0 and 1.1, two at -0.55 and
        // 0.55.
        float lane = (party - (count - 1) * 0.5f) * HomeSpacing;
        CoursePose pose = stage.At(HomeStageDistance, lane);
        views[performer]->Root()->SetLocalPositionAndRotation(pose.position,
                                                              pose.rotation * Quaternion::Euler(0, 180, 0));
    }
}

// Uses the same course distance as the party, at lane 0, so the camera stays on the middle of the
// row whatever the squad size. The offset is turned by the course rotation, so it holds for any
// heading of the street.
void FixedCourseDemo::FrameHome() {
    if (!followCamera) return;
    CoursePose pose = GwangalliCourse::Scenic().At(HomeStageDistance, 0);
    Vector3 target = pose.position + Vector3(0, 0.35f, 0);
    Vector3 eye = pose.position + pose.rotation * HomeCameraOffset;
    Transform* cam = followCamera->transform();
    cam->SetPosition(eye);
    cam->SetRotation(Quaternion::LookRotation(target - eye));
    focus = target;
    SyncStageLights(false, 0, 0, 0, 0);
}

// Shows exactly the runners in the lineup that have a view. Views outside it are hidden, not
// destroyed, and a runner who failed to build keeps an empty slot, so the next call tries again.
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

// Pass save as false to apply a tier without storing it. The tier is clamped first, so an
// out-of-range value is neither stored nor applied, and each camera, light or effect that does not
// exist is passed over.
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

// The world globe is not built yet; nothing can own two fingers at home.
void FixedCourseDemo::UpdateWorldGlobePinch() {}
void FixedCourseDemo::DrawResetToastOverlay() {}
void FixedCourseDemo::HandleHomePointer() {}

// The featured runner is the first of the party, or -1 for an empty squad; callers must check
// before indexing.
int FixedCourseDemo::HomeFeaturedPerformer() const { return squad.Count() > 0 ? squad.PerformerAt(0) : -1; }

void FixedCourseDemo::DrawMenu() {
    if (!IsHome) {
        if (run) DrawResultMenu();
        return;
    }
    float scale = GuiScale();
    // The menu is laid out in scaled units, so the matrix is put back at the end for whatever
    // draws next.
    Matrix4x4 saved = GUI::matrix();
    GUI::SetMatrix(Matrix4x4::Scale({scale, scale, 1}));
    Rect screen = GuiScreen();
    // Leaves 16 units free on each side up to a width of 320: a screen 300 wide gives a menu of
    // 268.
    float w = std::min(screen.width - 32, 320.0f);
    float left = (screen.width - w) / 2;
    float bottom = screen.height - 24;
    {
        std::string title = selectedCourse ? selectedCourse->Title() : std::string();
        MenuPanel({left + 40, bottom - 150, w - 80, 40});
        MenuLabel({left, bottom - 150, w, 40}, title, 17, true);
        bool hasCourses = courses.size() > 1;
        int step = 0;
        if (hasCourses && MenuButton({left, bottom - 104, 48, 44}, "<")) step = -1;
        if (hasCourses && MenuButton({left + w - 48, bottom - 104, 48, 44}, ">")) step = 1;
        if (step != 0) {
            auto it = std::find_if(courses.begin(), courses.end(), [&](const GwangalliCourse& c) {
                return selectedCourse && c.Id() == selectedCourse->Id();
            });
            int n = static_cast<int>(courses.size());
            // Steps with wrap-around; adding n keeps the left operand from going negative. With
            // three courses, going back from 0 gives (0 - 1 + 3) % 3 = 2. A selection that is not
            // in the list counts as position 0.
            int at = it == courses.end() ? 0 : static_cast<int>(it - courses.begin());
            AdvanceSelectedCourse(&courses[(at + step + n) % n]);
        }
        if (MenuButton({left + 56, bottom - 104, w - 112, 44}, GameLocale::T("출발", "Start run", "スタート", "出发")))
            BeginRun();
    }
    GUI::SetMatrix(saved);
}

}  // namespace vestrel
