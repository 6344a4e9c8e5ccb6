/*
 * Sets the game up and drives each frame. StartUp builds world, camera rig, options, progress and
 * courses in dependency order and ends at home under the splash. Update then advances one thing at
 * a time, be it story, result or run, LateUpdate places the camera once the poses are made, and
 * OnGUI offers each event to the topmost layer first. Which branch they take hangs on IsHome, run,
 * the splash, the story and the open overlays. Focus and background changes clear half-finished
 * gestures, and going to the background also pauses a live run.
 */
#include "director/FixedCourseDemo.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "audio_fx/BurstShockwaveFx.h"
#include "audio_fx/RunSpeedFeelFx.h"
#include "audio_fx/StreetAudio.h"
#include "avatars/ContentOta.h"
#include "avatars/PerformerIdolRig.h"
#include "engine/core/Application.h"
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/Mathf.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/core/Screen.h"
#include "engine/core/SystemInfo.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/gui/GUI.h"
#include "engine/gui/GUISkin.h"
#include "engine/gui/GUIUtility.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/PostProcessVolume.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Shader.h"
#include "engine/render/Texture2D.h"
#include "engine/render/VolumeProfile.h"
#include "performers/RunnerView.h"
#include "rules/GameLocale.h"
#include "rules/GraphicsQuality.h"
#include "rules/RunnerCatalog.h"
#include "city/CityDistricts.h"
#include "world/CoastalStreet.h"

namespace vestrel {
namespace {
// The names GameLocale reads; anything it does not know counts as English.
const char* LanguageName(SystemLanguage language) {
    switch (language) {
        case SystemLanguage::Korean: return "Korean";
        case SystemLanguage::Japanese: return "Japanese";
        case SystemLanguage::Chinese: return "Chinese";
        case SystemLanguage::ChineseSimplified: return "ChineseSimplified";
        case SystemLanguage::ChineseTraditional: return "ChineseTraditional";
        case SystemLanguage::English: return "English";
        default: return "Unknown";
    }
}

GraphicsDevice DeviceFromSystem() {
    GraphicsDevice device;
    // Android is asked first because it is a mobile platform too; the other way round it would end
    // up as OtherMobile.
    device.platform = Application::isAndroid() ? DevicePlatform::Android
                      : Application::isMobilePlatform() ? DevicePlatform::OtherMobile
                                                        : DevicePlatform::Desktop;
    device.deviceModel = SystemInfo::deviceModel();
    device.gpuName = SystemInfo::graphicsDeviceName();
    device.memoryMb = SystemInfo::systemMemorySize();
    device.screenWidth = Screen::width();
    device.screenHeight = Screen::height();
    return device;
}

Light* AddDirectionalLight(Transform* parent, const char* name, Vector3 euler, Color colour, float intensity) {
    GameObject* go = GameObject::Create(name, parent);
    go->transform()->SetLocalEulerAngles(euler);
    Light* light = go->AddComponent<Light>();
    light->type = LightType::Directional;
    light->color = colour;
    light->intensity = intensity;
    // Lights start without shadows. BuildRig turns them on for the sun alone, so one light casts
    // them.
    light->shadows = LightShadows::None;
    return light;
}

// Takes channels from 0 to 255 and returns them from 0 to 1, opaque: 174 becomes 0.682.
Color Rgb255(float r, float g, float b) { return Color(r / 255, g / 255, b / 255, 1); }
}  // namespace

FixedCourseDemo::FixedCourseDemo() { actions = this; }
// Defined here, where CoastalStreet and RunSpeedFeelFx are complete types, as destroying a
// unique_ptr to them requires.
FixedCourseDemo::~FixedCourseDemo() = default;

void FixedCourseDemo::Awake() { StartUp(); }

// The platform answers the rules need before they settle the language and the tier.
static void WirePlatformSources() {
    GameLocale::SetSystemLanguageSource([] { return std::string(LanguageName(Application::systemLanguage())); });
    GraphicsQuality::SetDevice(DeviceFromSystem());
}

// The order carries dependencies. The platform sources come before ReadOptions, which settles the
// graphics tier. BuildRig comes before the speed effects and the audio, which are given
// followCamera. LoadProgress comes before LoadCourses, which adds the casting's cards to the
// album. Installed runners are loaded before EnsureViewSlots, which counts the catalog.
void FixedCourseDemo::StartUp() {
    root = transform();
    WirePlatformSources();
    // A material that is already set is kept. If the shader is not found, surface stays null and
    // is passed on as null.
    if (!surface) {
        if (Shader* lit = Shader::Find("lit")) {
            surface = std::make_shared<Material>(lit);
            surface->name = "Coast surface";
        }
    }
    street = std::make_unique<CoastalStreet>(transform(), surface, &CityDistricts::Shared());
    BuildRig();
    // Speed effects and audio are optional: when their set-up fails the pointers stay null, which
    // is why code using them tests them first.
    Guarded("speed feel", [&] { speedFeelFx = std::make_unique<RunSpeedFeelFx>(transform(), followCamera); });
    ReadOptions();
    Guarded("audio", [&] { streetAudio = StreetAudio::Attach(transform(), followCamera); });
    LoadProgress();
    ContentOta::LoadInstalledRunners();
    EnsureViewSlots();
    LoadCourses();
    ChooseSquad();
    if (idolCasting) {
        // Makes sure the runners seated in the squad are unlocked in the casting, since a saved or
        // default squad is chosen without asking it. A seat number outside the catalog is skipped,
        // because All() is indexed with it.
        for (int slot = 0; slot < SquadLineup::Slots; ++slot) {
            int performer = squad.Item(slot);
            if (performer >= 0 && performer < RunnerCatalog::Count())
                idolCasting->EnsureUnlocked(RunnerCatalog::All()[performer].Id());
        }
    }
    Input::SetMultiTouchEnabled(true);
    ReturnHome();
    // Started last, so that home is already built when the splash gives way to it.
    story.BeginOpeningSplash();
}

void FixedCourseDemo::BuildRig() {
    GameObject* cameraObject = GameObject::Create("Follow Camera", transform());
    cameraObject->SetTag("MainCamera");
    followCamera = cameraObject->AddComponent<Camera>();
    followCamera->clearFlags = CameraClearFlags::Skybox;
    followCamera->backgroundColor = Rgb255(174, 188, 194);
    followCamera->fieldOfView = 40;
    followCamera->nearClipPlane = 0.1f;
    followCamera->farClipPlane = 520;

    sunLight = AddDirectionalLight(transform(), "Daylight", {20, 132, 0}, Color(1, 0.9f, 0.8f, 1), 1.5f);
    sunLight->shadows = LightShadows::Soft;
    sunLight->shadowStrength = 0.82f;
    sunLight->shadowBias = 1.25f;
    sunLight->shadowNormalBias = 1.2f;
    sunLight->usePipelineShadowSettings = true;
    // A reference to the current scene settings, so the assignments below act on the scene
    // directly.
    RenderSettings& scene = RenderSettings::Current();
    scene.sun = sunLight;
    homeRimLight = AddDirectionalLight(transform(), "Home sunset rim", {20, 205, 0}, Color(1, 0.8f, 0.58f, 1), 0.42f);
    beautyFillLight =
        AddDirectionalLight(transform(), "Stage beauty fill", {14, 158, 0}, Color(1, 0.94f, 0.88f, 1), 0.16f);

    scene.ambientMode = AmbientMode::Trilight;
    scene.ambientSkyColor = Color(0.4032f, 0.4392f, 0.504f, 0.72f);
    scene.ambientEquatorColor = Color(0.3744f, 0.36f, 0.3816f, 0.72f);
    scene.ambientGroundColor = Color(0.3168f, 0.2736f, 0.2592f, 0.72f);
    PerformerIdolRig::EnsureGlobalRealismTextures();
    scene.fog = true;
    scene.fogMode = FogMode::ExponentialSquared;
    scene.fogColor = Rgb255(186, 171, 166);
    // With squared exponential fog, what remains visible is exp(-(density * distance)^2): about 73
    // percent at 100 units and almost nothing at 520. The far clip plane lies at 520, so geometry
    // is lost in the fog before it is cut off. Thinner fog or a nearer plane would show the cut.
    scene.fogDensity = 0.0056f;
    if (!Application::isBatchMode()) {
        // Batch runs keep their own pace. Otherwise vertical sync is switched off along with this,
        // so that the target of 60 sets the rate.
        Application::SetTargetFrameRate(60);
        Application::SetVSyncCount(0);
    }
    followCamera->renderPostProcessing = true;
    followCamera->dithering = true;
    followCamera->requiresDepthTexture = true;
    followCamera->antialiasing = AntiAliasingMode::Smaa;
    followCamera->antialiasingQuality = AntiAliasingQuality::High;
    BuildPostVolume();
}

void FixedCourseDemo::BuildPostVolume() {
    GameObject* volumeObject = GameObject::Create("Twilight colour", transform());
    auto* volume = volumeObject->AddComponent<PostProcessVolume>();
    volume->isGlobal = true;
    std::shared_ptr<VolumeProfile> loaded = VolumeProfile::Load("Coast/TwilightGrade");
    // Works on a copy, so that changes made during play do not reach the loaded profile. If it
    // cannot be loaded, a default profile takes its place.
    twilightProfile = loaded ? std::make_shared<VolumeProfile>(*loaded) : std::make_shared<VolumeProfile>();
    // The values below replace the loaded ones field by field; fields not named here keep what the
    // profile brought.
    PostProcessSettings& s = twilightProfile->settings;
    s.colorAdjustments.active = true;
    s.colorAdjustments.postExposure = 0.15f;
    s.colorAdjustments.contrast = 13;
    s.colorAdjustments.saturation = 7;
    s.whiteBalance.active = true;
    s.whiteBalance.temperature = 4.5f;
    s.whiteBalance.tint = 1.5f;
    auto& smh = s.shadowsMidtonesHighlights;
    smh.active = true;
    smh.shadows = {0.95f, 0.97f, 1.03f, 0};
    smh.midtones = {1.01f, 0.995f, 0.985f, 0};
    smh.highlights = {1.045f, 1.01f, 0.96f, 0};
    smh.shadowsStart = 0;
    smh.shadowsEnd = 0.32f;
    smh.highlightsStart = 0.58f;
    smh.highlightsEnd = 1;
    s.splitToning.active = true;
    s.splitToning.highlights = Color(1, 0.91f, 0.8f, 1);
    s.splitToning.shadows = Color(0.74f, 0.83f, 0.98f, 1);
    s.splitToning.balance = 8;
    s.bloom.active = true;
    // Just above white, so ordinary lit surfaces stay crisp and brighter highlights glow.
    s.bloom.threshold = 1.04f;
    s.bloom.intensity = 0.22f;
    s.bloom.scatter = 0.72f;
    s.bloom.tint = Color(1, 0.95f, 0.9f, 1);
    // The grade's contrast lifts lit highlights past white; the curve rolls them off.
    s.tonemapping.active = true;
    s.vignette.active = true;
    s.vignette.intensity = 0.16f;
    s.vignette.smoothness = 0.52f;
    // Grain and depth of field are fully set up but switched off, so turning them on later takes
    // no more than the active flag.
    s.filmGrain.active = false;
    s.filmGrain.type = FilmGrainType::Thin1;
    s.filmGrain.intensity = 0.052f;
    s.filmGrain.response = 0.82f;
    s.depthOfField.active = false;
    s.depthOfField.mode = DepthOfFieldMode::Bokeh;
    s.depthOfField.focusDistance = 2.65f;
    s.depthOfField.focalLength = 52;
    s.depthOfField.aperture = 3.2f;
    s.depthOfField.bladeCount = 9;
    s.depthOfField.bladeCurvature = 1;
    // These point into twilightProfile's settings and stay valid as long as that profile lives.
    // The volume below shares the same object, so a write through them changes the picture.
    // Whoever replaces the profile must take the pointers again.
    runtimeColorAdj = &s.colorAdjustments;
    runtimeWhiteBalance = &s.whiteBalance;
    runtimeSmh = &s.shadowsMidtonesHighlights;
    runtimeSplitToning = &s.splitToning;
    runtimeBloom = &s.bloom;
    runtimeVignette = &s.vignette;
    runtimeFilmGrain = &s.filmGrain;
    homeDof = &s.depthOfField;
    camera.InitCinematicRig();
    volume->profile = twilightProfile;
}

void FixedCourseDemo::ReadOptions() {
    // On a fresh install the automatic next course is off and the automatic burst is on.
    autoNextCourse = PlayerPrefs::GetInt(AutoNextKey, 0) != 0;
    autoBurst = PlayerPrefs::GetInt(AutoBurstKey, 1) != 0;
    simpleBurstVfx = GraphicsQuality::LoadSimpleBurst();
    SetGraphicsTier(GraphicsQuality::LoadSavedOrRecommended(), false);
}

void FixedCourseDemo::LoadProgress() {
    economy = IdleEconomy::Load();
    cheerFandom = CheerFandomState::Load();
    stageItems = StageItemInventory::Load();
    idolCasting = IdolCastingState::Load();
    // Moves sticks from stageItems to cheerFandom, so both must have been loaded above.
    DrainLegacyGifts();
}

void FixedCourseDemo::LoadCourses() {
    courses.clear();
    // Records, the album and the selection are keyed by id, so a second
    // course under an id already listed would share the first one's record
    // and could never be selected: it is left out.
    std::set<std::string, std::less<>> seen;
    // Keeps the order of LoadAll, which is also the order NextCourseAfter steps through.
    for (GwangalliCourse& course : GwangalliCourse::LoadAll()) {
        if (!seen.insert(course.Id()).second) {
            Log::Warning("Course \"" + course.Id() + "\" is listed twice; the later one is left out");
            continue;
        }
        courses.push_back(std::move(course));
    }
    mapHub.ForgetCourseMaps();

    std::string saved = PlayerPrefs::GetString(CourseKey, "");
    // The default selection; it stays when nothing was saved or the saved id is no longer in the
    // list.
    selectedCourse = GwangalliCourse::Scenic();
    records.clear();
    albumMask = 0;
    for (const GwangalliCourse& course : courses) {
        if (!saved.empty() && course.Id() == saved) selectedCourse = course;
        CoastRunRecord record = CoastRunRecord::Load(CoastRunRecord::StorageKeyFor(course.Id()));
        // Joins the cards of the courses bit by bit: masks 1 and 4 make 5. It is read before the
        // record is moved into the map on the next line.
        albumMask |= record.CardMask();
        records.insert_or_assign(course.Id(), std::move(record));
    }
    // Cards won at the casting have no course record; the casting record keeps them.
    if (idolCasting) albumMask |= idolCasting->GrantedCardMask();
    // A negative saved value counts as no streak.
    clearStreak = std::max(0, PlayerPrefs::GetInt(StreakKey, 0));
}

void FixedCourseDemo::DrainLegacyGifts() {
    // Draining zeroes and saves the old gift counters, so it may only run when
    // the fandom state is there to receive the sticks; otherwise they wait.
    if (stageItems && cheerFandom) {
        int sticks = stageItems->DrainLegacyGiftsToSticks();
        if (sticks >= 1) cheerFandom->AddSticks(sticks);
    }
}

void FixedCourseDemo::ChooseSquad() {
    bool plainScenario = scenario == CaptureScenario::ClearStreet || scenario == CaptureScenario::CourseDefault;
    // The player's saved squad is used for a single runner in a plain scenario. The other cases
    // get a default squad, so their line-up does not depend on what is stored.
    if (runnerCount == 1 && plainScenario) {
        int partySize = PlayerPrefs::GetInt(LegacyPartyKey, 1);
        // A stored lineup wins over the older party size, which is still read for players who have
        // no lineup saved. That size is clamped to 1 to 3, so 0 becomes 1 and 7 becomes 3.
        if (PlayerPrefs::HasKey(LineupKey))
            squad = SquadLineup::Decode(PlayerPrefs::GetInt(LineupKey, 0));
        else
            squad = SquadLineup::Default(std::clamp(partySize, 1, 3));
    } else if (runnerCount == 1) {
        squad = SquadLineup::Default(1);
    } else {
        squad = SquadLineup::Default(std::clamp(runnerCount, 1, 3));
    }
}

void FixedCourseDemo::SaveSquad() {
    PlayerPrefs::SetInt(LineupKey, squad.Encode());
    PlayerPrefs::Save();
}

void FixedCourseDemo::SetAutoBurst(bool enabled, bool save) {
    autoBurst = enabled;
    // Without save the switch lasts for this session, and the next launch reads the stored choice
    // again.
    if (!save) return;
    PlayerPrefs::SetInt(AutoBurstKey, enabled ? 1 : 0);
    PlayerPrefs::Save();
}

// Adds empty slots until there is one per catalog runner. It never shrinks the list or touches
// existing slots, so it can be called again after the catalog grows.
void FixedCourseDemo::EnsureViewSlots() {
    while (static_cast<int>(views.size()) < RunnerCatalog::Count()) views.emplace_back();
}

void FixedCourseDemo::Update() {
    float unscaled = Time::unscaledDeltaTime();
    if (story.SplashActive()) {
        story.AdvanceOpeningSplash(unscaled);
        progressReset.AdvanceResetToast(unscaled);
        // Asked again because the advance above may just have ended the splash. The call is thus
        // made once, in the frame of the change, and a story it opens is picked up by the test
        // below in the same frame.
        if (!story.SplashActive()) story.OnOpeningSplashFinished();
    } else {
        progressReset.AdvanceResetToast(unscaled);
    }
    if (story.IsEp0StoryOpen()) {
        story.UpdateEp0StoryCutscene(unscaled);
        // While the story is open, neither run, result nor pinch moves on.
        return;
    }
    Guarded("camera pinch", [&] {
        controls.UpdateCameraPinch();
        mapHub.UpdateWorldGlobePinch(story.SplashActive());
    });
    if (IsResultScreen()) {
        tutorial.UpdateRunTutorial(unscaled);
        // An open album or a window without focus stops the result clock, so the next course does
        // not start behind the player's back.
        if (!overlays.IsAlbumOpen && Application::isFocused()) AdvanceResult(unscaled);
        return;
    }
    // The run goes by game time, while splash, story, tutorial and result go by real time.
    AdvancePresentation(Time::deltaTimeAsDouble());
    tutorial.UpdateRunTutorial(unscaled);
}

void FixedCourseDemo::LateUpdate() {
    if (IsHome) {
        // Written each frame at home, because a run may have left the camera and bloom at other
        // values. Both numbers match those set in BuildRig and BuildPostVolume.
        if (followCamera) followCamera->fieldOfView = 40;
        if (runtimeBloom) runtimeBloom->intensity = 0.22f;
        // Each home task has its own guard, so that a failure in one does not keep the following
        // ones from running.
        Guarded("stage halo", [&] { street->UpdateStageFloorHalo(Vector3::zero, 0, 0, false, false); });
        Guarded("home camera", [&] { FrameHome(); });
        if (speedFeelFx) speedFeelFx->HideAll();
        Guarded("cheer reaction", [&] { cheer.UpdateCheerLiveReaction(homeStage.state.homeTime); });
        // The selected course's district, built ahead while home is up, so that its run starts without a stall.
        Guarded("course ahead", [&] { if (selectedCourse) street->PrepareAhead(*selectedCourse); });
        // Then the burst effects' shared meshes and textures, so a run's opening finds them built.
        if (CoastalStreet::BuildsAhead() && !street->PreparingAhead())
            Guarded("burst effects ahead", [] { BurstShockwaveFx::BuildSharedAssetsAhead(CoastalStreet::AheadSliceSeconds); });
        return;
    }
    // On the result screen the directing stops, but the camera below still updates.
    if (run && !run->Complete()) Guarded("run camera", [&] { camera.DirectRun(Time::unscaledDeltaTime()); });
    Guarded("camera", [&] { camera.UpdateCamera(false); });
}

void FixedCourseDemo::OnGUI() {
    Event* e = Event::current;
    // The splash lies over everything: what is under it must not see the pointer.
    if (story.HandleSplashPointer()) return;
    if (story.IsEp0StoryOpen()) {
        Guarded("story", [&] { story.DrawEp0StoryOverlay(); });
        return;
    }
    // While a pinch owns the fingers, and in the frame GestureReset has marked, mouse events are
    // swallowed; otherwise a lifting finger could press the button beneath it. Clearing hotControl
    // releases a control that had already taken the press. Layout and repaint events pass through,
    // so the screen is still drawn.
    bool suppressed = pinchOwnsPointer || suppressPointerFrame == Time::frameCount();
    if (suppressed && e && e->isMouse()) {
        GUIUtility::hotControl = 0;
        e->Use();
        return;
    }
    // One overlay is drawn at a time, in this fixed order. The casting is the fallback, so a new
    // overlay counted by AnyOverlayOpen needs its own branch above it.
    if (overlays.AnyOverlayOpen()) {
        if (album.IsOpen()) album.Draw();
        else if (overlays.musicShelfOpen) musicShelf.DrawMusicShelfOverlay();
        else if (cheer.IsOpen()) cheer.Draw();
        else if (items.IsOpen()) items.Draw();
        else casting.Draw();
    } else if (IsHome || IsResultScreen()) {
        Guarded("menu", [&] { DrawMenu(); });
        Guarded("dock", [&] { DrawCheerFloatingControls(); });
        Guarded("story pill", [&] { story.DrawHomeStoryReplayPill(HomeStoryPillShown()); });
        Guarded("result guide", [&] { DrawResultTutorialGuide(); });
        Guarded("toast", [&] {
            if (!story.SplashActive() && !story.IsEp0StoryOpen()) progressReset.DrawResetToastOverlay();
        });
        // Comes after the buttons and cards, which get the event first; the stage pointer handles
        // what they leave.
        if (IsHome) Guarded("home pointer", [&] { homeStage.HandleHomePointer(); });
        else Guarded("ending pointer", [&] { ending.HandleEndingPointer(); });
    } else if (run) {
        Guarded("HUD", [&] { DrawRunControls(); });
    }
    // Drawn last so that it covers everything else.
    if (story.SplashActive()) Guarded("splash", [&] { story.DrawOpeningSplashOverlay(); });
}

void FixedCourseDemo::GestureReset() {
    controls.previousPinchSpan = 0;
    dragging = false;
    orbiting = false;
    ending.state.pressing = false;
    ending.state.orbiting = false;
    album.EndAlbumSwipe();
    // The window reports focus and background changes between frames, so the
    // pointer events to swallow arrive in the frame that starts next.
    if (pinchOwnsPointer) suppressPointerFrame = Time::frameCount() + 1;
    pinchOwnsPointer = false;
}

void FixedCourseDemo::InterruptCameraPinch() { GestureReset(); }

void FixedCourseDemo::OnApplicationFocus(bool hasFocus) {
    if (!hasFocus) {
        // The key's release does not reach a window without focus, so the key would otherwise
        // still count as held on return.
        controls.state.burstKeyHeld = false;
        GestureReset();
    }
    story.PassAudioFocus();
}

// Only a live run that is not paused yet pauses: pausing twice would restart
// the pause music and play the back sound again.
void FixedCourseDemo::OnApplicationPause(bool goingToBackground) {
    // Coming back does not resume the run; it stays paused until the player continues.
    if (!goingToBackground) return;
    GestureReset();
    if (IsLiveRun() && !paused) {
        paused = true;
        dragging = false;
        if (streetAudio) streetAudio->SetPaused(true);
    }
}

void FixedCourseDemo::OnDisable() { story.ReleaseEp0StoryResources(); }

bool FixedCourseDemo::HomeStoryPillShown() const {
    // The idol hub hides the home header the pill belongs to, and on a squarish
    // screen its panel reaches up under the pill: the pill would take the
    // presses meant for the hub's first slot.
    return IsHome && !story.IsEp0StoryOpen() && !overlays.CoversStoryPill();
}

void FixedCourseDemo::ReplayStoryAndTutorial() {
    // Forgets both marks, so the first-start sequence plays again: the story right away, the
    // tutorial with fresh state. Closing the story sets its mark again.
    PlayerPrefs::DeleteKey(SplashStory::StorySeenKey);
    PlayerPrefs::DeleteKey(RunTutorial::TutorialDoneKey);
    PlayerPrefs::Save();
    tutorial.state = {};
    story.OpenEp0StoryCutscene();
}

void FixedCourseDemo::OnDestroy() {}

Rect FixedCourseDemo::GuiScreen() const {
    // Screen size in GUI units, matching the scale the overlays draw with: 1920 pixels at a scale
    // of 2 are 960 units.
    float s = GuiScale();
    return Rect(0, 0, Screen::width() / s, Screen::height() / s);
}

bool FixedCourseDemo::MenuButton(const Rect& rect, const std::string& text) {
    // A copy of the skin's style, so the size and weight set here do not spread to other buttons.
    GUIStyle style(GUI::skin().button);
    style.fontSize = 15;
    style.fontStyle = FontStyle::Bold;
    return GUI::Button(rect, GUIContent(text), style);
}

void FixedCourseDemo::MenuLabel(const Rect& rect, const std::string& text, int fontSize, bool bold) {
    GUIStyle style(GUI::skin().label);
    style.fontSize = fontSize;
    style.fontStyle = bold ? FontStyle::Bold : FontStyle::Normal;
    style.alignment = TextAnchor::MiddleCenter;
    style.wordWrap = true;
    GUI::Label(rect, GUIContent(text), style);
}

void FixedCourseDemo::MenuPanel(const Rect& rect) {
    // Border width 0 fills the whole shape, and 12 is the radius of its corners.
    GUI::DrawTexture(rect, Texture2D::WhiteTexture().get(), ScaleMode::StretchToFill, true, 0,
                     Color(0.05f, 0.06f, 0.1f, 0.45f), 0, 12);
}

}  // namespace vestrel
