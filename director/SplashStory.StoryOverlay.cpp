/*
 * Draws the open story over the whole screen and the home screen's pill that replays it. The
 * overlay shows the video once it is prepared and otherwise the poster, with a preparing line or a
 * failure card on top; badge, skip button and progress bar follow in both cases. Its buttons and
 * keys act at once on the story state and the video player, so what is drawn and what is handled
 * share one pass. Layout is in scaled GUI units inside the safe area, apart from the backdrop and
 * picture, which use the full screen.
 */
#include <algorithm>

#include "director/SplashStory.h"
#include "director/DirectorContext.h"
#include "screens/GuiKit.h"
#include "engine/core/Input.h"
#include "screens/RewardVisuals.h"
#include "engine/core/Application.h"
#include "engine/core/Event.h"
#include "engine/core/Screen.h"
#include "engine/gui/GUI.h"
#include "engine/gui/GUISkin.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Texture2D.h"
#include "engine/video/VideoPlayer.h"
#include "rules/GameLocale.h"

namespace vestrel {
namespace {

// Works on a copy of the skin's label style, so these settings do not leak into other labels.
GUIStyle StoryStyle(int size, FontStyle weight, TextAnchor alignment, bool wrap, bool clip) {
    GUIStyle s = GUI::skin().label;
    s.fontSize = size;
    s.fontStyle = weight;
    s.alignment = alignment;
    s.wordWrap = wrap;
    if (clip) s.clipping = TextClipping::Clip;
    return s;
}

void Fill(const Rect& r, Color c, float radius = 0) { RewardVisuals::DrawRoundedRect(r, c, radius); }

void Text(const Rect& r, const std::string& text, GUIStyle& style, Color c) {
    // The colour is written into the shared style, so it lasts until the next call; two texts may
    // use one style because each sets its own colour first.
    style.normal.textColor = c;
    GUI::Label(r, GUIContent(text), style);
}

// The largest 16:9 rect the screen holds, centred.
Rect StoryFrame(float w, float h) {
    if (w / std::max(h, 1.0f) > 16.0f / 9.0f) {
        // Wider than 16:9: full height, bars at the sides. A 2400 by 1080 screen gives a 1920 wide
        // frame starting at x 240.
        float fw = h * 16 / 9;
        return Rect((w - fw) / 2, 0, fw, h);
    }
    // Narrower or exactly 16:9: full width, bars above and below. A 1080 by 2400 screen gives a
    // frame 607.5 high starting at y 896.25.
    float fh = w * 9 / 16;
    return Rect(0, (h - fh) / 2, w, fh);
}

const char* StoryTitle = "EP.0 · GOLDEN WAVE";

void TogglePause(bool& paused, VideoPlayer& player) {
    // The flag also halts the clock in UpdateEp0StoryCutscene and picks the button's icon, so it
    // has to change together with the player.
    paused = !paused;
    if (paused) player.Pause();
    else player.Play();
}

}  // namespace

void SplashStory::EnsureStoryTutorialStyles() {
    if (storyStylesReady) return;
    storyBadgeStyle = StoryStyle(11, FontStyle::Bold, TextAnchor::MiddleLeft, false, true);
    storyTimeStyle = StoryStyle(11, FontStyle::Bold, TextAnchor::MiddleRight, false, false);
    storyFallbackTitleStyle = StoryStyle(24, FontStyle::Bold, TextAnchor::MiddleCenter, true, false);
    storyFallbackBodyStyle = StoryStyle(14, FontStyle::Normal, TextAnchor::MiddleCenter, true, false);
    tutorialStepBadgeStyle = StoryStyle(10, FontStyle::Bold, TextAnchor::MiddleCenter, false, false);
    tutorialTextStyle = StoryStyle(12, FontStyle::Bold, TextAnchor::MiddleLeft, true, false);
    tutorialCloseStyle = StoryStyle(13, FontStyle::Bold, TextAnchor::MiddleCenter, false, false);
    storyStylesReady = true;
}

void SplashStory::DrawEp0StoryOverlay() {
    EnsureStoryTutorialStyles();
    float scale = GuiKit::NativeUiScale();
    GuiKit::ScaledFrame scaled(scale);
    // Pixels are divided by the scale to match the scaled frame: 1920 pixels at scale 2 are 960
    // units.
    float W = Screen::width() / scale, H = Screen::height() / scale;
    Rect S = GuiKit::NativeSafeRect(scale);
    float c = S.y + S.height / 2;
    // True means that the player and its texture exist, which is why the code under `shown` uses
    // both without a null check.
    bool shown = Ep0VideoShown();

    Fill({0, 0, W, H}, Color(0.02f, 0.024f, 0.05f, 1));
    Rect frame = StoryFrame(W, H);
    if (shown) {
        GUI::DrawTexture(frame, ep0VideoTexture.get(), ScaleMode::ScaleToFit, false);
    } else {
        if (ep0PosterTexture) {
            GUI::DrawTexture(frame, ep0PosterTexture.get(), ScaleMode::ScaleToFit, true);
            // The shade is heavier after a failure because a card of text is then laid over the
            // poster.
            Fill(frame, Color(0.03f, 0.04f, 0.08f, state.ep0StoryFailed ? 0.52f : 0.34f));
        }
        if (state.ep0StoryPreparing && !state.ep0StoryFailed)
            Text({S.x + 16, c - 16, S.width - 32, 32},
                 GameLocale::T("EP.0 스토리 준비 중...", "Preparing EP.0 Story...", "EP.0 ストーリー準備中...",
                               "正在准备 EP.0 剧情..."),
                 storyFallbackBodyStyle, Color(1, 0.94f, 0.84f, 0.92f));
    }

    if (state.ep0StoryFailed) {
        // Leaves 18 units on each side of a narrow screen and stops at 440 on a wide one: a safe
        // width of 390 gives 354. Half the card's height of 136 is the 68 taken from the centre.
        float w = std::min(S.width - 36, 440.0f);
        Rect card(S.x + (S.width - w) / 2, c - 68, w, 136);
        GuiKit::DrawGlassSurface(card, false, false, 18);
        Text({card.x + 16, card.y + 14, w - 32, 34}, StoryTitle, storyFallbackTitleStyle, RewardVisuals::XpGold);
        Text({card.x + 18, card.y + 52, w - 36, 70},
             GameLocale::T("감염자가 나타난 부산.\n광안리의 언더그라운드 아이돌 하린, 클레어, J가 도시를 데뷔 무대로 바꾼다.",
                           "Busan, where the infected walk the streets.\nGwangalli's underground idols Harin, Claire "
                           "and J turn the city into their debut stage.",
                           "感染者が現れた釜山。\n広安里の地下アイドル、ハリン・クレア・Jが街をデビューの舞台に変える。",
                           "感染者出没的釜山。\n广安里的地下偶像夏琳、克莱尔和J把整座城市变成出道舞台。"),
             storyFallbackBodyStyle, Color(0.96f, 0.97f, 1, 0.96f));
    }

    Rect badge(S.x + 14, S.y + 12, 174, 30);
    Fill(badge, Color(0.04f, 0.05f, 0.1f, 0.72f), 15);
    RewardVisuals::DrawRoundedRim(badge, Color(1, 0.38f, 0.64f, 0.8f), 1.1f, 15);
    Fill({badge.x + 11, badge.y + 11, 8, 8}, Color(1, 0.22f, 0.36f, 1), 4);
    Text({badge.x + 25, badge.y, 144, 30}, StoryTitle, storyBadgeStyle, Color::white);

    // The buttons share the badge's row, centred on it.
    Rect skip(S.x + S.width - 14 - 96, badge.y + 15 - 17, 96, 34);
    if (kit.DrawHomeButton(skip, GameLocale::T("건너뛰기", "Skip", "スキップ", "跳过"), true, false)) {
        CloseEp0StoryCutscene(true);
        // The story is closed and its player stopped by now, so the pause button, bar and keys
        // below must not run for it.
        return;
    }
    if (shown) {
        Rect toggle(skip.x - 42, skip.y, 34, 34);
        if (kit.DrawIconButton(toggle, state.ep0StoryPaused ? HudIcon::Play : HudIcon::Pause, state.ep0StoryPaused, false))
            TogglePause(state.ep0StoryPaused, *ep0VideoPlayer);
    }

    // Without a video the bar follows the story's own clock against the fallback length.
    float time = state.ep0StoryElapsed, length = Ep0FallbackDurationSeconds;
    if (shown) {
        time = float(ep0VideoPlayer->time());
        float reported = float(ep0VideoPlayer->length());
        // A reported length of half a second or less is taken as not known, and the fallback
        // stands in for it.
        length = reported > 0.5f ? reported : Ep0FallbackDurationSeconds;
    }
    float fraction = std::clamp(time / std::max(0.1f, length), 0.0f, 1.0f);
    Rect track(S.x + 14, S.y + S.height - 18, S.width - 28, 4);
    Fill(track, Color(1, 1, 1, 0.22f), 2);
    // At least 4 units wide, so the bar is visible at time zero; a 360 unit track at a quarter of
    // the time fills 90. The colour shifts from rose to gold by the same fraction.
    Fill({track.x, track.y, std::max(4.0f, track.width * fraction), 4},
         Color::Lerp(RewardVisuals::CheerRose, RewardVisuals::XpGold, fraction), 2);
    Text({S.x + S.width - 114, track.y - 20, 100, 16}, FormatTrackClock(time) + " / " + FormatTrackClock(length),
         storyTimeStyle, Color(0.92f, 0.94f, 1, 0.84f));

    Event* e = Event::current;
    if (!e || e->type != EventType::KeyDown) return;
    if (e->keyCode == KeyCode::Escape || e->keyCode == KeyCode::Return) {
        // Used up before the repeat test, so a held key that does not close the story is not
        // passed on either.
        e->Use();
        // A repeat of a key held since before the story opened (the Return
        // that started it) must not close it at once.
        bool repeat = Input::GetKey(e->keyCode) && !Input::GetKeyDown(e->keyCode);
        if (!repeat) CloseEp0StoryCutscene(true);
    } else if (e->keyCode == KeyCode::Space && Ep0VideoShown()) {
        e->Use();
        TogglePause(state.ep0StoryPaused, *ep0VideoPlayer);
    }
}

void SplashStory::DrawHomeStoryReplayPill(bool shown) {
    if (Application::isBatchMode() || !shown) return;
    EnsureStoryTutorialStyles();
    float scale = GuiKit::NativeUiScale();
    GuiKit::ScaledFrame scaled(scale);
    Rect S = GuiKit::NativeSafeRect(scale);
    float m = GuiKit::ScreenMargin(S);
    Rect pill(S.x + m, S.y + m + 56, 114, 30);
    Event* e = Event::current;
    // Affects the look alone; the click is taken by the button at the end.
    bool hovered = e && GUI::enabled && pill.Contains(e->mousePosition);
    GuiKit::DrawGlassSurface(pill, false, hovered, 15);
    RewardVisuals::DrawRoundedRim(pill, Color(1, 0.44f, 0.72f, hovered ? 0.85f : 0.52f), 1.1f, 15);
    RewardVisuals::DrawIcon({pill.x + 9, pill.y + 8, 14, 14}, HudIcon::Play, RewardVisuals::XpGold);
    Text({pill.x + 26, pill.y, 82, 30}, GameLocale::T("EP.0 스토리", "EP.0 Story", "EP.0 物語", "EP.0 剧情"),
         storyBadgeStyle, GuiKit::MenuIconWarm);
    // Drawn last with no content or style, this button adds a click area over the finished pill.
    // It opens the story whether or not it has been seen.
    if (GUI::Button(pill, GUIContent::none, GUIStyle::none())) OpenEp0StoryCutscene();
}

}  // namespace vestrel
