/*
 * Draws the guide cards of the first-run tutorial. Steps 1 to 4 appear over the run controls and
 * step 5 over the result screen, both taking badge, colour and sentence from one table. Each card
 * picks its width first, measures the translated sentence at that width, and sizes its panel to
 * fit. Closing either card completes the tutorial.
 */
#include <algorithm>
#include <string>

#include "audio_fx/StreetAudio.h"
#include "director/FixedCourseDemo.h"
#include "screens/RewardVisuals.h"
#include "engine/core/Application.h"
#include "engine/gui/GUI.h"
#include "rules/GameLocale.h"

namespace vestrel {
namespace {
// One tutorial step: its badge, the accent colour for rim and badge, and the sentence in the order
// GameLocale::T takes its languages.
struct GuideStep {
    const char* badge;
    Color accent;
    const char *ko, *en, *ja, *zh;
};

const GuideStep& GuideFor(int step) {
    // A function static, so the RewardVisuals colours are read at the first call and not during
    // program start, when another file's globals may not be set up yet.
    static const GuideStep Steps[5] = {
        {"STEP 1/5 · LIVE", RewardVisuals::CheerRose,
         "드론 PD 시점 ON! 주행·파쿠르·기본 공격은 아이돌이 자동으로 펼칩니다.",
         "Drone PD LIVE! Running, parkour & strikes are 100% automatic.",
         "ドローンPD視点ON！走行・パルクール・基本攻撃は自動です。",
         "无人机PD视角开启！奔跑、跑酷与基础攻击全自动进行。"},
        {"STEP 2/5 · CAM", RewardVisuals::RouteCyan,
         "화면 드래그로 시선 제어 · 1·2·3 키나 프로필로 멤버 전환 (방향은 바뀌지 않습니다)",
         "Drag to aim · Press 1·2·3 or tap portrait to switch idol (camera never steers).",
         "ドラッグで視点操作・1/2/3キーでメンバー切替（進行方向は変わりません）",
         "拖动控镜 · 按1/2/3或头像切换成员（镜头不改变奔跑方向）"},
        {"STEP 3/5 · STAGE", RewardVisuals::XpGold,
         "감염자 돌파도 파쿠르도 자동! 응원 게이지가 차는 동안 최고의 앵글을 잡아 보세요.",
         "Combat & parkour run automatically — frame the shot while Burst charges!",
         "突破もパルクールも自動！最高の画角を狙ってバースト充電を待ちましょう。",
         "突围与跑酷全自动！捕捉最佳镜头，等待应援能量充满。"},
        {"STEP 4/5 · BURST", RewardVisuals::BurstGold,
         "응원 100%! 오른쪽 BURST 버튼(또는 B키)으로 시그니처 필살기를 터뜨리세요!",
         "Cheer 100%! Tap BURST (or press B) to unleash their signature skill!",
         "応援100%！右のBURSTボタン（またはBキー）で必殺技を発動！",
         "应援100%！点击右侧BURST按钮（或按B键）释放专属必杀技！"},
        {"STEP 5/5 · CLEAR", RewardVisuals::XpGold,
         "부산 데뷔 클리어! 코스 지도에서 다음 무대인 서울 점을 확인해 보세요.",
         "Busan Debut Clear! Open the Map to spot the glowing Seoul stage dot.",
         "釜山デビュー達成！マップで次の舞台・ソウルの点を確認しましょう。",
         "釜山出道通关！打开地图看看下一站首尔的光点吧。"},
    };
    // Steps count from 1. Values outside 1 to 5 are clamped, so 0 reads the first entry and 9 the
    // fifth.
    return Steps[std::clamp(step, 1, 5) - 1];
}

// The guide's text box: two lines' worth as laid out for the card, or more
// where the language's sentence wraps to more, so no line's descenders
// leave the card.
float GuideTextHeight(const GUIStyle& style, const std::string& text, float width) {
    return std::max(24.0f, style.CalcHeight(GUIContent(text), width));
}

// Writes the colour into the style it is given, which is shared between frames, so each label has
// to pass its own colour.
void Label(const Rect& r, const std::string& text, GUIStyle& style, Color colour) {
    style.normal.textColor = colour;
    GUI::Label(r, GUIContent(text), style);
}
}  // namespace

void FixedCourseDemo::DrawRunTutorialGuide(const Rect& safe, const RunControlLayout& layout) {
    const RunTutorial::State& guide = tutorial.state;
    // Step 5 is left out because it belongs to DrawResultTutorialGuide.
    if (Application::isBatchMode() || guide.dismissedThisRun || guide.step < 1 || guide.step > 4) return;
    story.EnsureStoryTutorialStyles();
    const GuideStep& step = GuideFor(tutorial.state.step);
    const Rect& chyron = layout.TrackChyron;
    float left = safe.x + 8;
    // Sits 8 units under the track chyron, or 56 below the safe top when the layout gives the
    // chyron no width.
    float top = chyron.width > 0 ? chyron.y + chyron.height + 8 : safe.y + 56;
    // Aims to end 10 units before the burst button, within 220 to 360: with left at 8, a button at
    // 300 gives 282 and one at 700 gives 360.
    float width = std::clamp(layout.Burst.x - 10 - left, 220.0f, 360.0f);
    std::string text = GameLocale::T(step.ko, step.en, step.ja, step.zh);
    // Measured at the same width the label is drawn with below. If the two differ, the text wraps
    // differently and the card no longer fits it.
    float textHeight = GuideTextHeight(story.tutorialTextStyle, text, width - 34);
    // The text starts 21 units down, which leaves 3 under it.
    Rect card(left, top, width, 24 + textHeight);
    RewardVisuals::DrawRoundedRect(card, Color(0.04f, 0.05f, 0.1f, 0.78f), 12);
    RewardVisuals::DrawRoundedRim(card, step.accent.WithAlpha(0.78f), 1.3f, 12);
    Rect badge(left + 8, top + 6, 96, 15);
    RewardVisuals::DrawRoundedRect(badge, step.accent.WithAlpha(0.24f), 7.5f);
    Label(badge, step.badge, story.tutorialStepBadgeStyle, step.accent);
    Label(Rect(left + 9, top + 21, width - 34, textHeight), text, story.tutorialTextStyle, Color(0.97f, 0.98f, 1, 0.96f));
    story.tutorialCloseStyle.normal.textColor = Color(1, 1, 1, 0.72f);
    if (GUI::Button(Rect(left + width - 24, top + 4, 20, 20), GUIContent("×"), story.tutorialCloseStyle)) {
        if (streetAudio) streetAudio->PlayUiBack();
        tutorial.CompleteEp0Tutorial();
    }
}

void FixedCourseDemo::DrawResultTutorialGuide() {
    if (Application::isBatchMode() || IsHome || !run || !run->Complete() || run->Finishers() < 1 ||
        tutorial.state.dismissedThisRun || tutorial.state.step != 5 || ending.state.hideUi)
        return;
    story.EnsureStoryTutorialStyles();
    float scale = GuiKit::NativeUiScale();
    GuiKit::ScaledFrame frame(scale);
    Rect safe = GuiKit::NativeSafeRect(scale);
    const GuideStep& step = GuideFor(5);
    // Centred with at least 14 units on either side: a safe width of 400 gives a 372 wide card.
    float width = std::min(safe.width - 28, 380.0f);
    float left = safe.x + (safe.width - width) / 2, top = safe.y + 16;
    // Over the stage score card the guide would hide its score and lay its
    // close button on the card's cheer-room button, which takes the press
    // first: it goes beside the card, clear of the hide-UI toggle under it.
    if (runResult.lastStageScore.Cleared) {
        Rect scoreCard = RunResultCard::ResultScoreCardRect(safe);
        float inset = GuiKit::ScreenMargin(safe);
        // On a wide screen the guide goes to the left of the score card, 12 units short of it:
        // with left at 20, a card at 300 leaves 268. Otherwise it goes 8 units below the card.
        if (safe.width >= 1.15f * safe.height) {
            left = safe.x + inset;
            top = safe.y + inset;
            width = std::min(scoreCard.x - 12 - left, 380.0f);
        } else {
            left = safe.x + 14;
            top = scoreCard.yMax() + 8;
            // Keeps the margin, 44 units for the toggle and a gap of 8 free on the right. With a
            // 390 wide safe area from 0 and an inset of 12, that leaves 312.
            width = std::min(safe.x + safe.width - inset - 44 - 8 - left, 380.0f);
        }
    }
    std::string text = GameLocale::T(step.ko, step.en, step.ja, step.zh);
    // Comes after the placement above, because the width settled there decides how many lines the
    // sentence takes.
    float textHeight = GuideTextHeight(story.tutorialTextStyle, text, width - 36);
    Rect card(left, top, width, 26 + textHeight);
    RewardVisuals::DrawRoundedRect(card, Color(0.05f, 0.06f, 0.12f, 0.84f), 14);
    RewardVisuals::DrawRoundedRim(card, RewardVisuals::XpGold.WithAlpha(0.86f), 1.4f, 14);
    Rect badge(left + 10, top + 6, 108, 15);
    RewardVisuals::DrawRoundedRect(badge, RewardVisuals::XpGold.WithAlpha(0.24f), 7.5f);
    Label(badge, step.badge, story.tutorialStepBadgeStyle, RewardVisuals::XpGold);
    Label(Rect(left + 10, top + 22, width - 36, textHeight), text, story.tutorialTextStyle, Color::white);
    story.tutorialCloseStyle.normal.textColor = Color(1, 1, 1, 0.8f);
    if (GUI::Button(Rect(left + width - 24, top + 5, 20, 20), GUIContent("×"), story.tutorialCloseStyle)) {
        if (streetAudio) streetAudio->PlayUiConfirm();
        tutorial.CompleteEp0Tutorial();
    }
}

}  // namespace vestrel
