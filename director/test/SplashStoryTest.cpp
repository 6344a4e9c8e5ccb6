/*
 * Drives the director through its splash screen and story cutscene frame by frame, checking state,
 * stored flags, audio focus and the list of GUI quads instead of screen pixels. Fixture tests
 * start with a fresh engine and asset roots that make the video fail; those that need playback
 * switch the roots before the story opens. Most then call Home, set the splash or story state by
 * hand, and send taps or keys in zero-length frames so that input moves no clock. Tests at the end
 * cover batch mode, the clock text and the art crop without the fixture.
 */
#include <gtest/gtest.h>

#include "engine/core/GuiEventQueue.h"

#include <cmath>
#include <chrono>
#include <filesystem>
#include <thread>

#include "DirectorRig.h"
#include "director/screens_test/GuiPointer.h"
#include "engine/core/GuiEventQueue.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Texture2D.h"
#include "engine/video/VideoPlayer.h"

using namespace vestrel;

namespace {

// The packaged folder as the program has it: the built art and video first.
void UseBuiltAssets() { Resources::SetRoots({VESTREL_BUILT_ASSETS, VESTREL_SOURCE_DIR "/assets"}); }

// A packaged folder without the video, the art still found behind it.
void UseAssetsWithoutVideo() {
    auto empty = std::filesystem::temp_directory_path() / "vestrel-story-no-video";
    std::filesystem::create_directories(empty);
    // The order decides the outcome: with the empty folder in front the story is expected to fail,
    // although the built assets are still listed, and with the built assets in front it is
    // expected to find its video. Moving the empty folder further back would break the failure
    // tests.
    Resources::SetRoots({empty, VESTREL_BUILT_ASSETS, VESTREL_SOURCE_DIR "/assets"});
}

// This fixture has the same name as the class under test and hides it inside this namespace, so
// the code here has to write vestrel::SplashStory to reach the real one.
class SplashStory : public ::testing::Test {
protected:
    void SetUp() override {
        test::StartEngine(false);
        GuiLayer::SetScreenSize(Screen::width(), Screen::height());  // a GUI test before may have left its own
        Log::SetConsoleEnabled(false);
        // The failing video is the default, so a test that wants playback must call UseBuiltAssets
        // before it opens the story.
        UseAssetsWithoutVideo();
    }
    // Focus and console logging are set through static calls and would carry over into the next
    // test of the same process, so both are put back here whatever the test did.
    void TearDown() override {
        Scene::Clear();
        FrameLoop::SetFocus(true);
        Log::SetConsoleEnabled(true);
    }

    // A director at home with the splash over it (its story already seen, so
    // the splash's end opens nothing unless a test clears the flag).
    FixedCourseDemo* Home(bool storySeen = true) {
        // Passing false writes nothing; it does not clear a flag that is already stored. The flag
        // goes in before the director exists, so the director sees it from its first frame.
        if (storySeen) PlayerPrefs::SetInt(vestrel::SplashStory::StorySeenKey, 1);
        FixedCourseDemo* director = test::CreateDirector();
        // A frame of no time gives the director its first update and repaint while the splash
        // clock stays at 0.
        test::Frame(0);
        return director;
    }
    // A tap at a point of the GUI's 390-unit space, in frames of no time so
    // the splash clock stands still.
    static void Tap(Vector2 gui) { test::TapGui(gui, 0); }
    // Press and release get a frame each, so the press is handled before the release arrives. No
    // time passes, so a key cannot push the splash or the story past a time limit.
    static void Key(KeyCode key) {
        Input::FeedKey(key, true);
        test::Frame(0);
        Input::FeedKey(key, false);
        test::Frame(0);
    }
    static Vector2 StartButton(const FixedCourseDemo& director) {
        return director.CurrentHomeLayout().WorldTourButton().center();
    }
    // The offsets repeat the pill's place by hand, so they must follow when its layout changes.
    // With a safe area starting at 0,0 and a margin of 10, the point is (10 + 57, 10 + 56 + 15) =
    // (67, 81).
    static Vector2 ReplayPill() {
        Rect safe = GuiKit::NativeSafeRect(GuiKit::NativeUiScale());
        float m = GuiKit::ScreenMargin(safe);
        return {safe.x + m + 57, safe.y + m + 56 + 15};
    }
    // The quads of the last repaint in GUI units.
    static std::vector<std::pair<Rect, const GuiDrawCommand*>> Quads() {
        // The pointers lead into the draw list itself, not to copies, so use the result before the
        // next frame repaints.
        std::vector<std::pair<Rect, const GuiDrawCommand*>> out;
        float s = FixedCourseDemo::GuiScale();
        for (const GuiDrawCommand& c : GuiLayer::drawList().commands()) {
            if (c.kind != GuiDrawCommand::Kind::Quad) continue;
            Vector2 origin = c.toScreen.Apply({c.rect.x, c.rect.y});
            // Size takes only the a and d terms of the transform, which is enough for quads that
            // are moved and scaled but not turned. With a GUI scale of 2 and a = 2, a quad 248
            // wide comes out as 248 again.
            out.push_back({Rect(origin.x / s, origin.y / s, c.rect.width * c.toScreen.a / s,
                                c.rect.height * c.toScreen.d / s),
                           &c});
        }
        return out;
    }
    // Alpha is compared too, so a quad in the right colour but at another stage of a fade does not
    // match.
    static bool Near(Color a, Color b) {
        return std::abs(a.r - b.r) < 1e-4f && std::abs(a.g - b.g) < 1e-4f && std::abs(a.b - b.b) < 1e-4f &&
               std::abs(a.a - b.a) < 1e-4f;
    }
    // The last quad drawn in that colour (the splash draws over the home screen).
    static std::optional<Rect> QuadOfColour(Color colour) {
        // Later matches overwrite earlier ones, and no match leaves the result empty, which
        // callers test before reading the rectangle.
        std::optional<Rect> found;
        for (auto& [rect, command] : Quads())
            if (Near(command->color, colour)) found = rect;
        return found;
    }
    // Frames of 1/30 s until `done`, at most `limit` of them, giving the
    // decoding thread the time a real frame would.
    static bool StepUntil(FixedCourseDemo& director, const std::function<bool()>& done, int limit) {
        for (int i = 0; i < limit && !done(); ++i) {
            // The player is checked on each turn because a frame may have closed the story and
            // released it. The wait is bounded: 20000 sleeps of 250 microseconds are about 5
            // seconds, after which the frame runs anyway.
            for (int wait = 0; director.story.ep0VideoPlayer && director.story.ep0VideoPlayer->isBuffering() && wait < 20000; ++wait)
                std::this_thread::sleep_for(std::chrono::microseconds(250));
            test::Frame(1.0 / 30, false);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // Asking once more lets a condition met by the very last permitted frame still count as
        // success.
        return done();
    }
};

TEST_F(SplashStory, TheSplashClockTakesClampedStepsAndFillsItsProgressAtTheGivenTimes) {
    FixedCourseDemo* director = Home();
    ASSERT_TRUE(director->story.state.splashActive);
    ASSERT_TRUE(director->story.splashArt) << "the built splash art";
    ASSERT_TRUE(director->story.splashArtPortrait);
    test::Frame(2.0);  // a hitch moves the splash on by one clamped step
    EXPECT_FLOAT_EQ(director->story.state.splashElapsed, 0.05f);

    // The track is 248 wide on a phone; its fill is at least 4.
    struct Case {
        // The expected values fit the curve t * t * (3 - 2t), with progress running over 1.886 s,
        // the fade in over 0.42 s and the fade out from 2.05 to 2.6 s. At 0.21 s, progress has t =
        // 0.1113, giving 0.0344, while the fade in is halfway at t = 0.5, giving 0.5.
        float elapsed, progress, fadeOut, fadeIn;
    } cases[] = {
        {0, 0, 1, 0},           {0.21f, 0.0344f, 1, 0.5f}, {0.943f, 0.5f, 1, 1},
        {1.886f, 1, 1, 1},      {2.05f, 1, 1, 1},          {2.325f, 1, 0.5f, 1},
        {2.59f, 1, 0.00098f, 1}, {0.05f, 0.0021f, 1, 0.0391f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.elapsed);
        director->story.state.splashElapsed = c.elapsed;
        // The clock was set by hand, so a frame of no time repaints at exactly that moment; this
        // also lets the last case go back to 0.05.
        test::Frame(0);
        float p = vestrel::SplashStory::SplashProgress(c.elapsed), b = vestrel::SplashStory::SplashFadeOut(c.elapsed);
        EXPECT_NEAR(p, c.progress, 2e-4f);
        EXPECT_NEAR(b, c.fadeOut, 2e-4f);
        EXPECT_NEAR(vestrel::SplashStory::SplashFadeIn(c.elapsed), c.fadeIn, 2e-4f);
        // The fill's colour is worked out from progress and its alpha from the fade out, so
        // finding the quad at all proves both reached the drawing. At 0.943 s, p is 0.5: the
        // colour is (1, 0.68, 0.62, 1) and the width 248 * 0.5 = 124. At 0.05 s, 248 * 0.0021 is
        // about 0.5, so the minimum of 4 holds.
        auto fill = QuadOfColour(Color(1, 0.52f + 0.32f * p, 0.82f - 0.4f * p, b));
        ASSERT_TRUE(fill) << "the progress fill";
        EXPECT_NEAR(fill->width, std::max(4.0f, 248 * p), 0.01f);
        EXPECT_NEAR(fill->height, 5, 0.01f);
    }

    director->story.state.splashElapsed = 2.58f;
    // One full step takes the clock from 2.58 to 2.63, past the end at 2.6.
    test::Frame(0.05);
    EXPECT_FALSE(director->story.state.splashActive);
    EXPECT_FALSE(director->story.state.ep0StoryOpen) << "a seen story does not open again";
}

TEST_F(SplashStory, ASplashTapSkipsOnlyInsideItsWindowAndNeverReachesWhatLiesUnder) {
    FixedCourseDemo* director = Home();
    struct Case {
        // The window opens between 0.34 and 0.35, and a tap inside it jumps to 2.05, where the
        // fade out begins. At 2.2 the fade is already running, and a jump would turn the clock
        // back, so the time must stay.
        float elapsed, after;
    } cases[] = {{0.2f, 0.2f}, {0.34f, 0.34f}, {0.35f, 2.05f}, {1.0f, 2.05f}, {2.2f, 2.2f}};
    for (const Case& c : cases) {
        director->story.state.splashElapsed = c.elapsed;
        Tap(StartButton(*director));
        // In the skipping cases this second tap lands at 2.05, so it also shows that another tap
        // there leaves the clock alone.
        Tap(ReplayPill());
        EXPECT_FLOAT_EQ(director->story.state.splashElapsed, c.after) << "tapped at " << c.elapsed;
        EXPECT_TRUE(director->IsHome) << "the start button under the splash at " << c.elapsed;
        EXPECT_FALSE(director->overlays.coursePickerOpen) << "the start button under the splash at " << c.elapsed;
        EXPECT_FALSE(director->story.state.ep0StoryOpen) << "the story pill under the splash at " << c.elapsed;
    }
    director->story.state.splashElapsed = 2.59f;
    test::Frame(0.05);
    ASSERT_FALSE(director->story.state.splashActive);
    Tap(ReplayPill());
    EXPECT_TRUE(director->story.state.ep0StoryOpen) << "once the splash is gone the pill answers";
    // The story has to be closed first, or it would lie over the start button and take the next
    // tap. The final check proves that the points tapped under the splash do hit live buttons.
    director->story.CloseEp0StoryCutscene(true);
    Tap(StartButton(*director));
    EXPECT_TRUE(director->overlays.coursePickerOpen);
}

TEST_F(SplashStory, TheSplashEndOpensTheStoryOnlyWhenItWasNeverSeen) {
    for (bool seen : {false, true}) {
        // Each round restarts the engine and sets the roots again, since SetUp ran only once
        // before the loop.
        test::StartEngine(false);
        UseAssetsWithoutVideo();
        FixedCourseDemo* director = Home(seen);
        // Fifty-two steps of 0.05 s add up to a nominal 2.6 s, where the splash must still be up,
        // and the next step ends it. A change to the step clamp or the splash length moves this
        // count.
        for (int i = 0; i < 52; ++i) test::Frame(0.05);
        EXPECT_TRUE(director->story.state.splashActive);
        EXPECT_FALSE(director->story.state.ep0StoryOpen);
        test::Frame(0.05);
        EXPECT_FALSE(director->story.state.splashActive);
        EXPECT_EQ(director->story.state.ep0StoryOpen, !seen) << "in the frame the splash ends";
        Scene::Clear();
    }
}

TEST_F(SplashStory, AMissingVideoShowsThePosterAndCardAndClosesAsSeenAfterNineSeconds) {
    FixedCourseDemo* director = Home(false);
    director->story.state.splashActive = false;
    director->story.OpenEp0StoryCutscene();
    EXPECT_TRUE(director->story.state.ep0StoryOpen);
    EXPECT_TRUE(director->story.state.ep0StoryFailed);
    EXPECT_FALSE(director->story.state.ep0StoryPreparing);
    EXPECT_FALSE(director->story.ep0VideoHost) << "no player is made for a file that is not there";
    ASSERT_TRUE(director->story.ep0PosterTexture);
    // The story takes audio focus away from the game even when there is no video to play.
    EXPECT_FALSE(director->story.audioFocusGiven);

    test::Frame(0);
    bool poster = false;
    // Comparing texture pointers proves that this very poster is drawn, not just a quad of similar
    // size.
    for (auto& [rect, command] : Quads()) poster |= command->texture == director->story.ep0PosterTexture.get();
    EXPECT_TRUE(poster);
    EXPECT_TRUE(QuadOfColour(Color(0.03f, 0.04f, 0.08f, 0.52f))) << "the failure veil";
    bool card = false;
    for (auto& [rect, command] : Quads())
        card |= std::abs(rect.width - 354) < 0.01f && std::abs(rect.height - 136) < 0.01f;
    EXPECT_TRUE(card) << "the text card, 354 wide on a 390-unit phone";

    // A long frame counts only a tenth of a second of story time.
    for (int i = 0; i < 89; ++i) test::Frame(0.5, false);
    EXPECT_TRUE(director->story.state.ep0StoryOpen);
    // Each 0.5 s frame counts as 0.1 s, so 89 frames give 8.9 s, one step short of the nine-second
    // limit.
    EXPECT_NEAR(director->story.state.ep0StoryElapsed, 8.9f, 1e-3f);
    director->story.state.ep0StoryPaused = true;
    test::Frame(0.1, false);
    EXPECT_NEAR(director->story.state.ep0StoryElapsed, 8.9f, 1e-3f) << "paused, the story time stands";
    director->story.state.ep0StoryPaused = false;
    test::Frame(0.1, false);
    // The steps lead to a nominal 9.0 and then 9.1, so the check does not depend on whether the
    // rounded float sum quite reaches 9 on the first.
    test::Frame(0.1, false);
    EXPECT_FALSE(director->story.state.ep0StoryOpen);
    EXPECT_TRUE(vestrel::SplashStory::HasSeenEp0Story());
    EXPECT_TRUE(director->story.audioFocusGiven);
}

TEST_F(SplashStory, EveryWayOutOfTheStoryMarksItSeen) {
    enum class Way { Escape, Return, Skip };
    for (Way way : {Way::Escape, Way::Return, Way::Skip}) {
        test::StartEngine(false);
        UseAssetsWithoutVideo();
        FixedCourseDemo* director = Home(false);
        director->story.state.splashActive = false;
        director->story.OpenEp0StoryCutscene();
        test::Frame(0);
        if (way == Way::Escape) Key(KeyCode::Escape);
        if (way == Way::Return) Key(KeyCode::Return);
        if (way == Way::Skip) {
            Rect safe = GuiKit::NativeSafeRect(GuiKit::NativeUiScale());
            // The point is 62 left of the safe area's right edge and 27 below its top, for example
            // (328, 27) when that area starts at 0,0 and is 390 wide. It must follow the skip
            // button if that moves.
            Tap({safe.x + safe.width - 14 - 48, safe.y + 12 + 15});
        }
        EXPECT_FALSE(director->story.state.ep0StoryOpen) << int(way);
        EXPECT_TRUE(vestrel::SplashStory::HasSeenEp0Story()) << int(way);
        // The key or tap that closes the story must not also act on the home screen beneath it.
        EXPECT_TRUE(director->IsHome) << int(way);
        Scene::Clear();
    }
}

TEST_F(SplashStory, RepeatsOfAKeyHeldFromBeforeTheStoryLeaveItOpen) {
    for (KeyCode key : {KeyCode::Escape, KeyCode::Return}) {
        test::StartEngine(false);
        UseAssetsWithoutVideo();
        FixedCourseDemo* director = Home(false);
        director->story.state.splashActive = false;
        // The key went down before the story opened; only its repeats reach it.
        Input::FeedKey(key, true);
        // Clearing the queued event and starting a new input frame uses up the original press, so
        // that it cannot be mistaken for a fresh one once the story opens.
        GuiEventQueue::Clear();
        Input::BeginFrame();
        director->story.OpenEp0StoryCutscene();
        for (int i = 0; i < 3; ++i) {
            // The third argument marks the event as a repeat, the one thing that sets it apart
            // from a new press.
            Input::FeedKey(key, true, true);
            test::Frame(0);
        }
        EXPECT_TRUE(director->story.state.ep0StoryOpen) << int(key);
        // The key has to come up first, so that the press that follows is a new one.
        Input::FeedKey(key, false);
        test::Frame(0);
        Key(key);  // a fresh press still closes it
        EXPECT_FALSE(director->story.state.ep0StoryOpen) << int(key);
        Scene::Clear();
    }
}

TEST_F(SplashStory, ThePlayedVideoFillsTheFramePausesWithSpaceAndClosesAsSeenAtItsEnd) {
    // This replaces the roots from SetUp and must come before the story opens, because a missing
    // video is already settled inside the opening call.
    UseBuiltAssets();
    FixedCourseDemo* director = Home(false);
    director->story.state.splashActive = false;
    director->story.OpenEp0StoryCutscene();
    ASSERT_FALSE(director->story.state.ep0StoryFailed) << "the built story video is missing";
    EXPECT_TRUE(director->story.state.ep0StoryPreparing);
    ASSERT_TRUE(director->story.ep0VideoHost);
    EXPECT_EQ(director->story.ep0VideoHost->name(), "EP0 Story Video Player");
    EXPECT_EQ(director->story.ep0VideoHost->transform()->parent(), director->transform());
    ASSERT_TRUE(director->story.ep0VideoTexture);
    EXPECT_EQ(director->story.ep0VideoTexture->name, "EP0StoryRT");
    EXPECT_EQ(director->story.ep0VideoTexture->width(), 1280);
    EXPECT_EQ(director->story.ep0VideoTexture->height(), 720);
    EXPECT_EQ(director->story.ep0VideoTexture->depth(), 0);
    EXPECT_EQ(director->story.ep0VideoPlayer->targetTexture(), director->story.ep0VideoTexture);

    // Up to 600 frames, or 20 s of game time, are allowed for the video to prepare and pass its
    // first second; the captured state tells a slow start from a failure.
    ASSERT_TRUE(StepUntil(*director, [&] { return director->story.ep0VideoPlayer->time() > 1; }, 600))
        << "preparing " << director->story.state.ep0StoryPreparing << ", failed " << director->story.state.ep0StoryFailed;
    EXPECT_FALSE(director->story.state.ep0StoryPreparing);
    EXPECT_TRUE(director->story.Ep0VideoShown());
    // StepUntil passes false to its frames, so a plain frame is run here before the quads are
    // read.
    test::Frame(0);
    bool picture = false;
    for (auto& [rect, command] : Quads())
        picture |= command->texture == director->story.ep0VideoTexture.get() && !command->alphaBlend;
    EXPECT_TRUE(picture) << "the picture fills the frame, opaque";

    Key(KeyCode::Space);
    EXPECT_TRUE(director->story.state.ep0StoryPaused);
    EXPECT_TRUE(director->story.ep0VideoPlayer->isPaused());
    double videoAt = director->story.ep0VideoPlayer->time();
    float storyAt = director->story.state.ep0StoryElapsed;
    for (int i = 0; i < 10; ++i) test::Frame(1.0 / 30, false);
    // Exact equality is meant: while paused, neither clock may move by even a rounding step over
    // ten frames.
    EXPECT_EQ(director->story.ep0VideoPlayer->time(), videoAt);
    EXPECT_EQ(director->story.state.ep0StoryElapsed, storyAt);
    Key(KeyCode::Space);
    EXPECT_FALSE(director->story.state.ep0StoryPaused);

    ASSERT_TRUE(StepUntil(*director, [&] { return !director->story.state.ep0StoryOpen; }, 1200)) << "the video never ended";
    EXPECT_TRUE(vestrel::SplashStory::HasSeenEp0Story());
    // At its natural end the story stops the player but keeps it, so it can still be asked here;
    // disabling the director is what releases it.
    EXPECT_FALSE(director->story.ep0VideoPlayer->isPlaying());
    EXPECT_TRUE(director->story.audioFocusGiven);
}

TEST_F(SplashStory, FocusComingBackDuringTheStoryLeavesTheGameSilent) {
    FixedCourseDemo* director = Home(false);
    director->story.state.splashActive = false;
    EXPECT_TRUE(director->story.audioFocusGiven);
    director->story.OpenEp0StoryCutscene();
    EXPECT_FALSE(director->story.audioFocusGiven);
    FrameLoop::SetFocus(false);
    // Regaining window focus normally hands the sound back, so an open story has to hold that off.
    FrameLoop::SetFocus(true);
    EXPECT_FALSE(director->story.audioFocusGiven) << "the music must not come back under the video";
    FrameLoop::SetFocus(false);
    director->story.CloseEp0StoryCutscene(true);
    EXPECT_FALSE(director->story.audioFocusGiven) << "a story closed behind another window leaves the sound off";
    // Sound needs both conditions, a closed story and a focused window, and here the second one is
    // met last.
    FrameLoop::SetFocus(true);
    EXPECT_TRUE(director->story.audioFocusGiven);
}

TEST_F(SplashStory, DisablingTheDirectorClosesTheStoryAndReleasesItsPlayer) {
    UseBuiltAssets();
    FixedCourseDemo* director = Home(false);
    director->story.state.splashActive = false;
    director->story.OpenEp0StoryCutscene();
    ASSERT_TRUE(director->story.ep0VideoHost);
    // A second owner keeps the texture object alive after the director drops its own, so the test
    // can still ask whether its storage was released.
    std::shared_ptr<RenderTexture> texture = director->story.ep0VideoTexture;
    director->gameObject()->SetActive(false);
    EXPECT_FALSE(director->story.state.ep0StoryOpen);
    EXPECT_FALSE(director->story.state.ep0StoryPreparing);
    EXPECT_FALSE(director->story.ep0VideoPlayer);
    EXPECT_FALSE(director->story.ep0VideoHost);
    EXPECT_FALSE(director->story.ep0VideoTexture);
    EXPECT_FALSE(texture->IsCreated());
    EXPECT_FALSE(vestrel::SplashStory::HasSeenEp0Story()) << "the seen flag stays as it was";
    EXPECT_TRUE(director->story.audioFocusGiven);
    test::Frame(0);
    EXPECT_FALSE(GameObject::Find("EP0 Story Video Player"));

    director->gameObject()->SetActive(true);
    director->story.OpenEp0StoryCutscene();
    ASSERT_TRUE(director->story.ep0VideoHost) << "a story opened again makes a new player";
    // Preparing also ends when a video fails, so the check that follows is needed to tell a shown
    // video from a failed one.
    EXPECT_TRUE(StepUntil(*director, [&] { return !director->story.state.ep0StoryPreparing; }, 600));
    EXPECT_TRUE(director->story.Ep0VideoShown());
}

TEST_F(SplashStory, ReplayDeletesBothFlagsAndOpensTheStory) {
    FixedCourseDemo* director = Home();
    director->story.state.splashActive = false;
    PlayerPrefs::SetInt(RunTutorial::TutorialDoneKey, 1);
    // The tutorial gets values other than its reset ones, and Home stored the story flag, so each
    // check below can see a real change.
    director->tutorial.state.step = 3;
    director->tutorial.state.dismissedThisRun = true;
    director->ReplayStoryAndTutorial();
    EXPECT_FALSE(PlayerPrefs::HasKey(vestrel::SplashStory::StorySeenKey));
    EXPECT_FALSE(PlayerPrefs::HasKey(RunTutorial::TutorialDoneKey));
    EXPECT_EQ(director->tutorial.state.step, 0);
    EXPECT_FALSE(director->tutorial.state.dismissedThisRun);
    EXPECT_TRUE(director->story.state.ep0StoryOpen);
}

TEST_F(SplashStory, ThePillHidesUnderTheSettingsSheet) {
    FixedCourseDemo* director = Home();
    director->story.state.splashActive = false;
    director->overlays.audioSettingsOpen = true;
    Tap(ReplayPill());
    EXPECT_FALSE(director->story.state.ep0StoryOpen);
    director->overlays.audioSettingsOpen = false;
    // The same point is tapped again with the sheet closed, which proves that the first tap was
    // blocked and did not simply miss.
    Tap(ReplayPill());
    EXPECT_TRUE(director->story.state.ep0StoryOpen);
}

// It stands outside the fixture because it needs the engine started with true, so it clears the
// scene itself. Both the direct call and the replay must leave the story closed.
TEST(SplashStoryBatch, BatchModeHasNoSplashAndNoStory) {
    test::StartEngine(true);
    FixedCourseDemo* director = test::CreateDirector();
    EXPECT_FALSE(director->story.state.splashActive);
    director->story.OpenEp0StoryCutscene();
    director->ReplayStoryAndTutorial();
    EXPECT_FALSE(director->story.state.ep0StoryOpen);
    Scene::Clear();
}

TEST(SplashStoryClock, TrackClockWritesWholeMinutesAndSeconds) {
    const float nan = std::nanf("");
    // Fractions are cut off: 125.9 becomes 125, or 2 * 60 + 5. Minutes do not roll over into
    // hours, and negative or non-finite input gives 0:00. Huge input is capped at 1000000000
    // seconds, which is 16666666 * 60 + 40.
    struct Case {
        float seconds;
        const char* text;
    } cases[] = {{125.9f, "2:05"}, {-3, "0:00"},  {0, "0:00"},          {59.99f, "0:59"},
                 {60, "1:00"},     {3600, "60:00"}, {INFINITY, "0:00"}, {-INFINITY, "0:00"}, {nan, "0:00"}, {1e30f, "16666666:40"}};
    for (const Case& c : cases) EXPECT_EQ(vestrel::SplashStory::FormatTrackClock(c.seconds), c.text) << c.seconds;
}

TEST(SplashStoryArt, TheArtFillsTheScreenCroppedAndZoomsSlowly) {
    struct Case {
        float w, h, artW, artH, elapsed;
        bool standIn;
        Rect want;
    } cases[] = {
        {844, 390, 960, 540, 0, false, {0, (1 - 0.8215f) / 2, 1, 0.8215f}},   // wider screen: full width
        {390, 844, 540, 960, 0, false, {(1 - 0.8215f) / 2, 0, 0.8215f, 1}},   // the portrait art on a phone
        {390, 844, 960, 540, 0, true, {0.59f, 0, 0.2600f, 1}},  // the wide art's right side
        {960, 540, 960, 540, 2.6f, false, {0.0261f, 0.0261f, 0.9479f, 0.9479f}},  // the zoom at the end
    };
    for (const Case& c : cases) {
        Rect got = vestrel::SplashStory::SplashArtCrop(c.w, c.h, c.artW, c.artH, c.elapsed, c.standIn);
        EXPECT_NEAR(got.x, c.want.x, 2e-3f) << c.w << " x " << c.h;
        EXPECT_NEAR(got.y, c.want.y, 2e-3f) << c.w << " x " << c.h;
        EXPECT_NEAR(got.width, c.want.width, 2e-3f) << c.w << " x " << c.h;
        EXPECT_NEAR(got.height, c.want.height, 2e-3f) << c.w << " x " << c.h;
    }
}

}  // namespace
