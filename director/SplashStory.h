#pragma once
#include <memory>
#include <string>

#include "engine/core/Rect.h"
#include "engine/gui/GUIStyle.h"

namespace vestrel {

struct DirectorContext;
struct GuiKit;
class GameObject;
class RenderTexture;
class Texture2D;
class VideoPlayer;

// The opening splash and the first episode's story: the splash's clock and
// picture, the story video with its fallback card and controls, and the
// focus the game's sound gets while either is up. The splash is not shown
// in batch mode, nor the story opened.
class SplashStory {
public:
    static constexpr float SplashTotalSeconds = 2.6f;
    static constexpr float SplashClockStep = 0.05f;
    static constexpr float SplashHoldSeconds = 2.05f;
    static constexpr float SplashFadeSeconds = 0.55f;
    static constexpr float SplashSkipFromSeconds = 0.35f;
    static inline const std::string StorySeenKey = "vestrel.ep0.story_seen.v1";
    static inline const std::string Ep0VideoRelativePath = "Story/ep0-story-intro.mp4";
    static constexpr float Ep0FallbackDurationSeconds = 105;
    static constexpr float Ep0FailedCloseSeconds = 9;

    struct State {
        bool splashActive = false;
        float splashElapsed = 0;
        bool ep0StoryOpen = false;
        bool ep0StoryPaused = false;
        bool ep0StoryPreparing = false;
        bool ep0StoryFailed = false;
        float ep0StoryElapsed = 0;
    };
    State state;

    // Loaded once and kept: the art, the poster, the video player and its
    // texture, and the styles.
    std::shared_ptr<Texture2D> splashArt, splashArtPortrait;
    GUIStyle splashKickerStyle, splashTitleStyle, splashSubStyle;
    bool splashStylesReady = false;
    GameObject* ep0VideoHost = nullptr;
    VideoPlayer* ep0VideoPlayer = nullptr;
    std::shared_ptr<RenderTexture> ep0VideoTexture;
    std::shared_ptr<Texture2D> ep0PosterTexture;
    bool ep0PosterLoaded = false;
    int ep0PreparedHandler = 0, ep0CompletedHandler = 0, ep0ErrorHandler = 0;
    // The story's styles, and the tutorial guide cards' that share its look.
    GUIStyle storyBadgeStyle, storyTimeStyle, storyFallbackTitleStyle, storyFallbackBodyStyle;
    GUIStyle tutorialStepBadgeStyle, tutorialTextStyle, tutorialCloseStyle;
    bool storyStylesReady = false;
    // The focus last handed to the game's sound: on only while the
    // application has focus and the story is closed.
    bool audioFocusGiven = true;

    SplashStory(DirectorContext& ctx, GuiKit& kit) : ctx(ctx), kit(kit) {}
    SplashStory(const SplashStory&) = delete;
    SplashStory& operator=(const SplashStory&) = delete;

    // ---- The splash (.Splash)
    void BeginOpeningSplash();
    void AdvanceOpeningSplash(float dt);
    void OnOpeningSplashFinished();
    void DrawOpeningSplashOverlay();
    void EnsureSplashStyles();
    // Takes every pointer event while the splash shows, so nothing under it
    // is pressed; a press inside the skip window jumps to the fade.
    bool HandleSplashPointer();
    bool SplashActive() const { return state.splashActive; }
    // The splash's curves of its clock: the fade-out, the fade-in and the progress.
    static float SplashFadeOut(float elapsed);
    static float SplashFadeIn(float elapsed);
    static float SplashProgress(float elapsed);
    // The part of the art (texture coordinates, v up) that fills a screen of
    // that aspect; standIn: the landscape art shown on a portrait screen.
    static Rect SplashArtCrop(float screenW, float screenH, float artW, float artH, float elapsed, bool standIn);

    // ---- The story (.Story, .StoryOverlay)
    static bool HasSeenEp0Story();
    bool IsEp0StoryOpen() const { return state.ep0StoryOpen; }
    void OpenEp0StoryCutscene();
    void PrepareEp0VideoPlayer();
    void OnEp0VideoPrepared(VideoPlayer& player);
    void OnEp0VideoCompleted(VideoPlayer& player);
    void OnEp0VideoError(VideoPlayer& player, const std::string& message);
    void UpdateEp0StoryCutscene(float dt);
    void CloseEp0StoryCutscene(bool markSeen);
    void ReleaseEp0StoryResources();
    void DrawEp0StoryOverlay();
    // The home's pill that replays the story, where the home screen leaves it room.
    void DrawHomeStoryReplayPill(bool shown);
    void EnsureStoryTutorialStyles();
    void PassAudioFocus();
    // Whether the story's picture is up: the video prepared and not failed.
    bool Ep0VideoShown() const;
    static std::string FormatTrackClock(float seconds);

private:
    DirectorContext& ctx;
    GuiKit& kit;
};

}  // namespace vestrel
