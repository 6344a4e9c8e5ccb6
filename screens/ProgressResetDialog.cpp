/*
 * Draws a confirm dialog for wiping progress and a short toast that reports whether the wipe was
 * saved. The open flag lives in the shared ctx.overlays, while the toast's timer and result live
 * in state. Draw sets up the scaled frame and passes logical sizes on; the dialog deals with
 * dismissal before it paints, and a confirm press hands over to ctx.actions. ShowResetToast starts
 * the timer, AdvanceResetToast runs it down, and DrawResetToastOverlay reads it without changing
 * it.
 */
#include <algorithm>
#include <string>

#include "audio_fx/StreetAudio.h"
#include "screens/RewardVisuals.h"
#include "engine/core/Application.h"
#include "engine/core/Event.h"
#include "engine/core/Input.h"
#include "engine/core/Mathf.h"
#include "engine/core/Screen.h"
#include "engine/gui/GUI.h"
#include "engine/gui/GUISkin.h"
#include "rules/GameLocale.h"
#include "rules/RunnerCatalog.h"
#include "screens/DirectorActions.h"
#include "screens/DirectorContext.h"
#include "screens/GuiKit.h"
#include "screens/HomeLayout.h"
#include "screens/ProgressResetDialog.h"
#include "screens/SheetDrawing.h"

namespace vestrel {
namespace {
using RV = RewardVisuals;

using namespace sheet_drawing;

GUIStyle LabelCopy(int size, FontStyle weight, TextAnchor anchor, bool wrap) {
    // Edits a copy, so the label style in the shared skin keeps its own size and alignment.
    GUIStyle style = GUI::skin().label;
    style.fontSize = size;
    style.fontStyle = weight;
    style.alignment = anchor;
    style.wordWrap = wrap;
    style.clipping = TextClipping::Clip;
    return style;
}

// Length of the closing fade in seconds: with 0.275 s left the toast is at half opacity.
constexpr float ResetToastFade = 0.55f;
}  // namespace

bool ProgressResetDialog::IsOpen() const { return ctx.overlays.resetConfirmOpen; }

void ProgressResetDialog::Open() { ctx.overlays.resetConfirmOpen = true; }

void ProgressResetDialog::Close() {
    ctx.overlays.resetConfirmOpen = false;
    if (ctx.streetAudio) ctx.streetAudio->PlayUiBack();
}

void ProgressResetDialog::Draw() {
    float scale = DirectorContext::GuiScale();
    GuiKit::ScaledFrame frame(scale);
    // Screen pixels become GUI units here: 1200 pixels at scale 2 are laid out as 600. The frame
    // above has to live until the drawing is done.
    float width = Screen::width() / scale, height = Screen::height() / scale;
    DrawResetConfirmDialog(width, height, UsableSafeArea(GuiKit::NativeSafeRect(scale), width, height));
}

void ProgressResetDialog::ShowResetToast(bool saved) {
    state.resetSaved = saved;
    state.resetToastRemaining = ResetToastSeconds;
}

void ProgressResetDialog::AdvanceResetToast(float dt) {
    state.resetToastRemaining = std::max(0.0f, state.resetToastRemaining - dt);
}

void ProgressResetDialog::EnsureResetStyles() {
    // Styles are built once, so later changes to the skin's label do not reach them.
    if (resetStylesReady) return;
    resetStylesReady = true;
    resetBadgeStyle = LabelCopy(11, FontStyle::Bold, TextAnchor::MiddleCenter, false);
    resetBodyStyle = LabelCopy(12, FontStyle::Normal, TextAnchor::UpperLeft, true);
}

void ProgressResetDialog::DrawResetConfirmDialog(float width, float height, const Rect& safe) {
    // Both calls come before any layout, because the body style is needed to measure the text that
    // sets the dialog's height.
    ctx.kit.PrepareEconomyStyles();
    EnsureResetStyles();
    RV::DrawRoundedRect({0, 0, width, height}, Color(0.02f, 0.03f, 0.07f, 0.82f), 0);
    // Leaves 14 units on each side, up to a width of 320: a safe width of 300 gives 272, one of
    // 360 gives 320.
    float w = std::min(safe.width - 28, 320.0f);
    std::string body = GameLocale::T(
        "코스 클리어, 앨범, 팬·재화·장비, 캐스팅, 홈 스팟과\nEP.0 스토리·튜토리얼이 모두 처음 상태로 "
        "돌아갑니다.\n(언어·그래픽·사운드 설정은 유지됩니다)",
        "Course clears, album cards, fans, gear, casting,\nhome spots, EP.0 story & tutorial will "
        "reset.\n(Language, graphics & audio settings are kept.)",
        "コース記録・アルバム・ファン・装備・キャスティング・\nホームスポット・EP."
        "0物語とチュートリアルが初期化されます。\n(言語・グラフィック・音量設定は保持されます)",
        "关卡记录、相册、粉丝、装备、招募、主页打卡点\n以及EP.0剧情与教程都将恢复初始状态。\n（语言、"
        "画质与音量设置将保留）");
    // The dialog grows where a language's lines wrap to more than the box holds.
    float bodyHeight = std::max(78.0f, resetBodyStyle.CalcHeight(GUIContent(body), w - 32));
    // 196 is the full height around a 78-unit body, so 118 units belong to everything else. A body
    // of 100 gives 218: the text ends at y + 148 and the buttons start at y + 168.
    float dh = 196 - 78 + bodyHeight;
    Rect dialog(safe.x + safe.width / 2 - w / 2, safe.y + safe.height / 2 - dh / 2, w, dh);
    Event* e = Event::current;
    // A press outside or a fresh Escape closes the dialog before its buttons are reached. Using
    // the event keeps controls handled later from reacting to the same press.
    if (e) {
        bool outside = e->type == EventType::MouseDown && !dialog.Contains(e->mousePosition);
        if (outside || FreshEscape(e)) {
            Close();
            e->Use();
            return;
        }
    }
    float x = dialog.x, y = dialog.y;
    RV::DrawRoundedRect(dialog, Color(0.08f, 0.09f, 0.15f, 0.98f), 18);
    RV::DrawRoundedRim(dialog, RV::HpLow.WithAlpha(0.85f), 1.5f, 18);
    RV::DrawIcon({x + 16, y + 16, 22, 22}, HudIcon::Replay, RV::HpLow);
    Text({x + 44, y + 14, w - 60, 26},
         GameLocale::T("진행 기록 초기화", "Reset All Progress", "進行データを初期化", "重置游戏进度"), ctx.kit.ecoTitleStyle,
         GuiKit::MenuIconWarm);
    Text({x + 16, y + 48, w - 32, bodyHeight}, body, resetBodyStyle, Color(0.92f, 0.94f, 0.98f, 0.94f));
    // The two buttons share what is left after 16-unit margins and a 10-unit gap: a width of 320
    // gives 139 each.
    float by = y + dh - 50, bw = (w - 42) / 2;
    if (ctx.kit.DrawHomeButton({x + 16, by, bw, 38}, GameLocale::T("취소", "Cancel", "キャンセル", "取消"), false, false)) {
        Close();
        return;
    }
    Rect confirm(x + 16 + bw + 10, by, bw, 38);
    RV::DrawRoundedRect(confirm, RV::HpLow.WithAlpha(PointerIn(confirm) ? 0.42f : 0.28f), 12);
    RV::DrawRoundedRim(confirm, RV::HpLow.WithAlpha(0.92f), 1.3f, 12);
    // Centred on a copy, so other users of the kit's label style are not affected.
    GUIStyle centred = ctx.kit.ecoLabelStyle;
    centred.alignment = TextAnchor::MiddleCenter;
    Text(confirm, GameLocale::T("초기화 실행", "Reset Now", "初期化する", "确认重置"), centred, Color::white);
    // The visible button is only painted above; this control over the same rect takes the press.
    if (InvisibleButton(confirm)) ctx.actions->ResetAllGameProgress(true);
}

void ProgressResetDialog::DrawResetToastOverlay() {
    // Hiding the toast does not pause it: the remaining time is left alone here and can run out
    // behind another overlay.
    if (state.resetToastRemaining <= 0 || Application::isBatchMode() || !ctx.IsHome || ctx.overlays.audioSettingsOpen ||
        ctx.overlays.resetConfirmOpen)
        return;
    float s = GuiKit::NativeUiScale();
    GuiKit::ScaledFrame frame(s);
    EnsureResetStyles();
    Rect safe = GuiKit::NativeSafeRect(s);
    float w = std::min(safe.width - 32, 280.0f);
    Rect toast(safe.x + safe.width / 2 - w / 2, safe.y + 12, w, 30);
    // Stays at 1 until less than 0.55 s remain, so a 2.8 s toast is solid for 2.25 s and then
    // fades. Every colour below is multiplied by it, which makes the parts fade together.
    float k = Mathf::Clamp01(state.resetToastRemaining / ResetToastFade);
    RV::DrawRoundedRect(toast, Color(0.06f, 0.11f, 0.16f, 0.92f * k), 15);
    RV::DrawRoundedRim(toast, (state.resetSaved ? RV::HpHigh : RV::HpLow).WithAlpha(0.78f * k), 1.1f, 15);
    std::string text = state.resetSaved ? GameLocale::T("진행 데이터가 초기화되었습니다", "Progress reset complete",
                                                  "進行データを初期化しました", "进度已重置")
                                  : GameLocale::T("초기화를 저장하지 못했습니다", "Reset could not be saved",
                                                  "初期化を保存できませんでした", "无法保存重置");
    Text(toast, text, resetBadgeStyle, Color(1, 1, 1, k));
}

}  // namespace vestrel
