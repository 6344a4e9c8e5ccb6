/*
 * Runs the opening splash on a single clock, splashElapsed. BeginOpeningSplash loads the art and
 * starts the clock, AdvanceOpeningSplash moves it and ends the splash, and the static functions
 * turn the elapsed time into fades, progress and picture crop for DrawOpeningSplashOverlay. A tap
 * does not end the splash directly but moves the clock to the start of the fade.
 * OnOpeningSplashFinished is for the caller to invoke afterwards, and leads on to the story if it
 * has not been seen.
 */
#include <algorithm>

#include "director/SplashStory.h"
#include "director/DirectorContext.h"
#include "screens/GuiKit.h"
#include "screens/RewardVisuals.h"
#include "engine/core/Application.h"
#include "engine/core/Event.h"
#include "engine/core/Mathf.h"
#include "engine/core/Screen.h"
#include "engine/gui/GUI.h"
#include "engine/gui/GUISkin.h"
#include "engine/render/Texture2D.h"

namespace vestrel {
namespace {

float Smooth01(float t) {
    // Clamping lets callers pass times before the start or past the end. The curve is flat at both
    // ends: 0.25 gives 0.156 and 0.5 gives 0.5.
    t = std::clamp(t, 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

GUIStyle SplashStyle(int size, FontStyle weight) {
    GUIStyle s = GUI::skin().label;
    s.fontSize = size;
    s.fontStyle = weight;
    s.alignment = TextAnchor::MiddleCenter;
    s.wordWrap = false;
    s.clipping = TextClipping::Clip;
    return s;
}

void Fill(const Rect& r, Color c, float radius = 0) { RewardVisuals::DrawRoundedRect(r, c, radius); }

void Text(const Rect& r, const char* text, GUIStyle& style, Color c) {
    style.normal.textColor = c;
    GUI::Label(r, GUIContent(text), style);
}

bool IsPointerEvent(const Event& e) { return e.isMouse() || e.isScrollWheel(); }

}  // namespace

void SplashStory::BeginOpeningSplash() {
    // Cleared before the batch mode check, so that an unattended run is left without a splash.
    state.splashActive = false;
    if (Application::isBatchMode()) return;
    splashArt = Texture2D::Load("Splash/VestrelSplash");
    splashArtPortrait = Texture2D::Load("Splash/VestrelSplashPortrait");
    state.splashElapsed = 0;
    state.splashActive = true;
}

void SplashStory::AdvanceOpeningSplash(float dt) {
    // Caps what one frame can add, so a slow frame while things load does not swallow the splash.
    state.splashElapsed += std::clamp(dt, 0.0f, SplashClockStep);
    if (state.splashElapsed >= SplashTotalSeconds) state.splashActive = false;
}

void SplashStory::OnOpeningSplashFinished() {
    // The story belongs to the home screen; if a run is already on, it is not opened and stays
    // unseen.
    if (Application::isBatchMode() || !ctx.IsHome) return;
    if (!HasSeenEp0Story()) OpenEp0StoryCutscene();
}

bool SplashStory::HandleSplashPointer() {
    Event* e = Event::current;
    // An open story draws alone, so the pointer is its own then.
    if (!state.splashActive || state.ep0StoryOpen || !e || !IsPointerEvent(*e)) return false;
    // Taps before SplashSkipFromSeconds change nothing, and those during the fade must not, since
    // setting the clock back to SplashHoldSeconds would restart it.
    if (e->type == EventType::MouseDown && e->button == 0 && state.splashElapsed >= SplashSkipFromSeconds &&
        state.splashElapsed < SplashHoldSeconds)
        state.splashElapsed = SplashHoldSeconds;
    // Presses, moves and scrolling are used up even when they skip nothing, so the screen under
    // the splash does not react to them.
    e->Use();
    return true;
}

float SplashStory::SplashFadeOut(float elapsed) {
    return elapsed <= SplashHoldSeconds ? 1 : 1 - Smooth01((elapsed - SplashHoldSeconds) / SplashFadeSeconds);
}

float SplashStory::SplashFadeIn(float elapsed) { return Smooth01(elapsed / 0.42f); }

// Follows time alone and measures no loading: half full at 0.943 s and full at 1.886 s.
float SplashStory::SplashProgress(float elapsed) { return Smooth01(elapsed / 1.886f); }

Rect SplashStory::SplashArtCrop(float screenW, float screenH, float artW, float artH, float elapsed,
                                    bool standIn) {
    float screenAspect = screenW / std::max(screenH, 1.0f);
    float artAspect = artW / std::max(artH, 1.0f);
    float w = 1, h = 1;
    // Crop sizes are fractions of the art, cut on one axis to fill the screen without stretching.
    // Aspect 0.5 over art of aspect 2 keeps a quarter of the width; aspect 2 over art of 1.5 keeps
    // three quarters of the height.
    if (screenAspect <= artAspect) w = screenAspect / artAspect;
    else h = artAspect / screenAspect;
    // A shrinking crop makes the art grow slowly, by 5.5 percent over the whole splash.
    float zoom = 1 + 0.055f * std::clamp(elapsed / SplashTotalSeconds, 0.0f, 1.0f);
    w /= zoom;
    h /= zoom;
    // A portrait screen showing the wide art looks at its right side, where
    // the sun and the second tower stand.
    float centre = standIn ? 0.72f : 0.5f;
    // Keeps the window inside the art: with centre 0.72 a width of 0.25 starts at 0.595, while a
    // width of 0.6 would start at 0.42 and is held at 0.4.
    float u = std::clamp(centre - w / 2, 0.0f, 1 - w);
    return Rect(u, (1 - h) / 2, w, h);
}

void SplashStory::EnsureSplashStyles() {
    if (splashStylesReady) return;
    splashKickerStyle = SplashStyle(11, FontStyle::Bold);
    splashTitleStyle = SplashStyle(42, FontStyle::Bold);
    splashSubStyle = SplashStyle(11, FontStyle::Normal);
    splashStylesReady = true;
}

void SplashStory::DrawOpeningSplashOverlay() {
    EnsureSplashStyles();
    float scale = GuiKit::NativeUiScale();
    GuiKit::ScaledFrame frame(scale);
    Color savedColour = GUI::color;
    float W = Screen::width() / scale, H = Screen::height() / scale;
    Rect S = GuiKit::NativeSafeRect(scale);
    // The fade-out b multiplies everything drawn below; the fade-in s is added for the texts and
    // the light, so the two never need separate phases.
    float e = state.splashElapsed, b = SplashFadeOut(e), s = SplashFadeIn(e);
    bool landscape = W >= 1.15f * H;
    float k = landscape ? 0.2f : 0.17f;

    Fill({0, 0, W, H}, Color(0.051f, 0.055f, 0.094f, b));
    bool portraitScreen = W < H;
    const Texture2D* art = portraitScreen && splashArtPortrait ? splashArtPortrait.get() : splashArt.get();
    if (art) {
        bool standIn = portraitScreen && art == splashArt.get();
        Rect crop = SplashArtCrop(W, H, float(art->width()), float(art->height()), e, standIn);
        // The art starts at 35 percent strength rather than from nothing. The tint is global GUI
        // state, hence the restore after the draw.
        GUI::color = Color(1, 1, 1, (0.35f + 0.65f * s) * b);
        GUI::DrawTextureWithTexCoords({0, 0, W, H}, art, crop, true);
        GUI::color = savedColour;
    }
    // The shades over the art and the light sweeping across it fade in at
    // their edges: hard-edged, they cut straight bands across the bridge.
    using Edge = GuiKit::SoftEdge;
    GuiKit::DrawSoftShade({0, 0, W, 0.42f * H}, Color(0.04f, 0.045f, 0.09f, 0.54f * b), Edge::Bottom);
    GuiKit::DrawSoftShade({0, 0.68f * H, W, 0.32f * H}, Color(0.04f, 0.045f, 0.09f, 0.66f * b), Edge::Top);
    // The light is two 90 unit halves, and taking off 90 puts their seam on the moving point. On a
    // 1000 unit screen it travels from -250 to 1250 between 0.25 s and 1.7 s, entering and leaving
    // out of sight.
    float sweep = Mathf::Lerp(-0.25f * W, 1.25f * W, std::clamp((e - 0.25f) / 1.45f, 0.0f, 1.0f)) - 90;
    Color light(1, 0.72f, 0.88f, 0.07f * s * b);
    GuiKit::DrawSoftShade({sweep, 0, 90, H}, light, Edge::Left);
    GuiKit::DrawSoftShade({sweep + 90, 0, 90, H}, light, Edge::Right);

    float centreX = S.x + S.width / 2;
    // Pill and title start 14 units low and rise into place as s goes from 0 to 1.
    Rect pill(centreX - 108, S.y + k * S.height - 24 + 14 * (1 - s), 216, 20);
    Fill(pill, Color(0.06f, 0.07f, 0.14f, 0.62f * s * b), 10);
    RewardVisuals::DrawRoundedRim(pill, Color(1, 0.64f, 0.82f, 0.7f * s * b), 1, 10);
    Text(pill, "BUSAN  ·  SEOUL  ·  STAGE RUN", splashKickerStyle, Color(1, 0.88f, 0.94f, s * b));

    float T = S.y + k * S.height + 2 + 14 * (1 - s);
    // Set at each draw because the styles are built once, while the screen can turn during the
    // splash.
    splashTitleStyle.fontSize = landscape ? 44 : 38;
    Rect title(S.x + 12, T, S.width - 24, 56);
    // Three passes in this order: a dark shadow 3 units lower, a pink glow 1.5 higher, then the
    // bright letters on top.
    Text({title.x, T + 3, title.width, title.height}, "VESTREL", splashTitleStyle, Color(0.03f, 0.03f, 0.07f, 0.8f * s * b));
    Text({title.x, T - 1.5f, title.width, title.height}, "VESTREL", splashTitleStyle, Color(1, 0.56f, 0.82f, 0.35f * s * b));
    Text(title, "VESTREL", splashTitleStyle, Color(1, 0.98f, 0.96f, s * b));
    float underline = 18 + 130 * s;
    Fill({centreX - underline / 2, T + 58, underline, 2.2f}, Color(1, 0.78f, 0.42f, 0.92f * s * b), 1);

    // Keeps 32 units free on each side up to a width of 248: a safe width of 300 gives 236.
    float trackW = std::min(S.width - 64, 248.0f);
    Rect track(centreX - trackW / 2, S.y + S.height - (landscape ? 38 : 56), trackW, 5);
    Fill(track, Color(1, 1, 1, 0.18f * b), 2.5f);
    float p = SplashProgress(e);
    Fill({track.x, track.y, std::max(4.0f, trackW * p), 5}, Color(1, 0.52f + 0.32f * p, 0.82f - 0.4f * p, b), 2.5f);
    Text({S.x + 16, track.y + 10, S.width - 32, 18}, e > 0.45f ? "TAP TO ENTER STAGE" : "PREPARING LIVE STAGE...",
         splashSubStyle, Color(0.92f, 0.94f, 1, 0.78f * s * b));
}

}  // namespace vestrel
