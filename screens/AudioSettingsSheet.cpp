/*
 * Draws the settings sheet and applies each change as it is made. The drawing code runs again for
 * each GUI event, so a volume drag is kept in state: activeAudioSlider names the row, or -1 for
 * none, and audioSliderControl the control holding the pointer. DrawAudioMixerRow starts, follows
 * and ends a drag, passing live values until the release asks for a save. SettleAudioSlider
 * finishes a drag whose release was missed. Code that closes the sheet clears audioSettingsOpen
 * before calling it, because an open sheet with a held pointer counts as a drag still in progress.
 */
#include <algorithm>
#include <functional>
#include <string>

#include "audio_fx/StreetAudio.h"
#include "avatars/ContentOta.h"
#include "screens/RewardVisuals.h"
#include "engine/core/Event.h"
#include "engine/core/Input.h"
#include "engine/core/Mathf.h"
#include "engine/core/Screen.h"
#include "engine/gui/GUI.h"
#include "engine/gui/GUIUtility.h"
#include "rules/GameLocale.h"
#include "rules/GraphicsQuality.h"
#include "rules/RunnerCatalog.h"
#include "screens/AudioSettingsSheet.h"
#include "screens/DirectorActions.h"
#include "screens/DirectorContext.h"
#include "screens/HomeLayout.h"
#include "screens/ProgressResetDialog.h"
#include "screens/RunnerDownloadSheet.h"
#include "screens/SettingsSheet.h"
#include "screens/SheetDrawing.h"

namespace vestrel {
namespace {
using RV = RewardVisuals;

using namespace sheet_drawing;

// Narrows GUI::enabled for the rest of a block and puts the old value back at its end. The saved
// value is part of the test, so a scope inside a disabled area cannot switch controls on again. It
// must be a named variable, since a temporary would be destroyed at once.
struct EnabledScope {
    bool saved = GUI::enabled;
    explicit EnabledScope(bool enabled) { GUI::enabled = saved && enabled; }
    ~EnabledScope() { GUI::enabled = saved; }
};
}  // namespace

bool AudioSettingsSheet::IsOpen() const { return ctx.overlays.audioSettingsOpen; }

void AudioSettingsSheet::Open() {
    ctx.overlays.audioSettingsOpen = true;
    // A new opening starts with no bar held, so nothing left from an earlier drag can be stored by
    // the first draw.
    state.activeAudioSlider = -1;
}

void AudioSettingsSheet::Close() {
    // The flag goes down first: SettleAudioSlider leaves a held bar alone while the sheet is open,
    // and would return here without storing its value.
    ctx.overlays.audioSettingsOpen = false;
    SettleAudioSlider();
}

void AudioSettingsSheet::Draw() {
    // Everything below works in scaled units, so the screen size is divided by the same factor
    // that the frame applies.
    float scale = DirectorContext::GuiScale();
    GuiKit::ScaledFrame frame(scale);
    float width = Screen::width() / scale, height = Screen::height() / scale;
    DrawAudioSettingsSheet(width, height, UsableSafeArea(GuiKit::NativeSafeRect(scale), width, height));
}

// Does nothing without an active bar or while its control still holds the pointer in an open
// sheet, so it can be called before any action and at the top of each draw.
void AudioSettingsSheet::SettleAudioSlider() {
    if (state.activeAudioSlider < 0) return;
    bool held = ctx.overlays.audioSettingsOpen && state.audioSliderControl != 0 && GUIUtility::hotControl == state.audioSliderControl;
    if (held) return;
    // Let go outside the sheet, or the sheet went away under the pointer: the
    // live value becomes the stored one.
    int slider = state.activeAudioSlider;
    // The drag state is cleared even when there is no sound component, so a stale row number
    // cannot keep hover effects off.
    state.activeAudioSlider = -1;
    // The pointer is let go only if this bar still owns it. Another control may have taken it
    // since, and its press must go on.
    if (GUIUtility::hotControl == state.audioSliderControl) GUIUtility::hotControl = 0;
    state.audioSliderControl = 0;
    if (!ctx.streetAudio) return;
    if (slider == 0) ctx.streetAudio->SetBgmVolume(ctx.streetAudio->BgmVolume(), true);
    else if (slider == 1) ctx.streetAudio->SetSfxVolume(ctx.streetAudio->SfxVolume(), true);
    else if (slider == 2) ctx.streetAudio->SetVoiceVolume(ctx.streetAudio->VoiceVolume(), true);
}

// With save false only the live flag changes, and the stored setting keeps its value.
void AudioSettingsSheet::SetSimpleBurstVfx(bool enabled, bool save) {
    ctx.simpleBurstVfx = enabled;
    if (save) GraphicsQuality::SaveSimpleBurst(enabled);
}

void AudioSettingsSheet::DrawAudioSettingsSheet(float width, float height, const Rect& safe) {
    // Comes before anything reads activeAudioSlider, so from here on a value of 0 or more means a
    // bar that is really held.
    SettleAudioSlider();
    ctx.kit.PrepareEconomyStyles();
    // The confirm dialog takes the place of the sheet while it is open, so none of the sheet's
    // controls can react behind it.
    if (ctx.overlays.resetConfirmOpen) {
        progressReset.DrawResetConfirmDialog(width, height, safe);
        return;
    }
    Event* e = Event::current;
    bool home = ctx.IsHome;
    // Without the sound component the sheet still opens (and closes): only
    // the rows that need it are left out.
    bool audio = ctx.streetAudio != nullptr;
    SettingsSheetLayout l = LayOutSettingsSheet(safe, home, audio);
    const Rect& panel = l.panel;
    bool sliderHeld = state.activeAudioSlider >= 0;

    RV::DrawRoundedRect({0, 0, width, height}, GuiKit::MenuScrim, 0);
    if (e) {
        // A press outside the panel closes the sheet, except during a drag, when the pointer may
        // well have left the panel.
        bool outside = e->type == EventType::MouseDown && !sliderHeld && !panel.Contains(e->mousePosition);
        if (outside || FreshEscape(e)) {
            ctx.overlays.audioSettingsOpen = false;
            SettleAudioSlider();
            if (ctx.streetAudio) ctx.streetAudio->PlayUiBack();
            // The event is used up so that the same press or Escape does not also reach what lies
            // under the sheet.
            e->Use();
            return;
        }
    }
    RV::DrawRoundedRect(panel, Color(0.07f, 0.1f, 0.17f, 0.96f), 18);
    RV::DrawRoundedRim(panel, GuiKit::MenuCreamRim, 1.2f, 18);

    // Header.
    float p = l.inset, x0 = panel.x, y0 = panel.y, PW = panel.width, RW = l.rowWidth, c = l.gap;
    float ty = y0 + l.headerTop;
    bool muted = audio && ctx.streetAudio->Muted();
    if (audio && ctx.kit.DrawIconButton({x0 + p, ty, 36, 36}, muted ? HudIcon::SoundOff : HudIcon::SoundOn, !muted, false)) {
        SettleAudioSlider();
        ctx.streetAudio->ToggleMute();
        // Read again after the toggle, because the summary line below is drawn in the same pass
        // and would otherwise tell the old state.
        muted = ctx.streetAudio->Muted();
    }
    RV::DrawIcon({x0 + p + 44, ty + 7, 20, 20}, HudIcon::Settings, GuiKit::MenuIconWarm);
    // The header is laid out from both ends and the title gets what is left, but at least 60. With
    // a panel 360 wide and an inset of 14, the close button starts at 310, the language button at
    // 246 and the title at 82, which leaves 160 for the text.
    float xc = x0 + PW - p - 36, xl = xc - 6 - 58, xt = x0 + p + 68;
    float TW = std::max(xl - xt - 4, 60.0f);
    Text({xt, ty - 2, TW, 22}, GameLocale::T("설정", "Settings", "設定", "设置"), ctx.kit.ecoTitleStyle,
         GuiKit::MenuIconWarm);
    const GraphicsTierSpec& spec = GraphicsQuality::ValuesOf(ctx.graphicsTier);
    std::string summary = GameLocale::GraphicsTierLabel(ctx.graphicsTier) + " · " + std::to_string(spec.TargetFrameRate) + "fps";
    if (audio)
        summary += " · " + (muted ? GameLocale::T("음소거", "Muted", "ミュート", "静音")
                                  : GameLocale::T("사운드 ON", "Sound ON", "音声 ON", "声音开"));
    Text({xt, ty + 18, TW, 18}, summary, ctx.kit.ecoSmallStyle, ctx.kit.ecoSmallStyle.normal.textColor);
    if (ctx.kit.DrawHomeButton({xl, ty + 4, 58, 28}, GameLocale::ShortBadge(GameLocale::Current()), true, false)) {
        SettleAudioSlider();
        GameLocale::CycleNext(true);
        if (ctx.streetAudio) ctx.streetAudio->PlayUiSwitch();
    }
    if (ctx.kit.DrawIconButton({xc, ty, 36, 36}, HudIcon::Close, false, false)) {
        ctx.overlays.audioSettingsOpen = false;
        SettleAudioSlider();
        if (ctx.streetAudio) ctx.streetAudio->PlayUiBack();
        return;
    }

    // Graphics need no sound component, so this section is drawn outside the audio test.
    DrawGraphicsQualitySection(l.Graphics(), l.compact);

    if (audio) {
        // The callbacks hold this component by reference. They run only inside the
        // DrawAudioMixerRow call they are passed to, so the pointer checked above still covers
        // them.
        StreetAudio& a = *ctx.streetAudio;
        // The empty last argument means that letting go of the music bar plays no sample, unlike
        // the two rows below.
        DrawAudioMixerRow(
            0, l.Mixer(0), HudIcon::MusicNote, "BGM", a.BgmEnabled(), a.BgmVolume(), RV::XpGold, [&a] { a.ToggleBgm(); },
            [&a](float v, bool save) { a.SetBgmVolume(v, save); }, {});
        DrawAudioMixerRow(
            1, l.Mixer(1), a.SfxEnabled() ? HudIcon::SoundOn : HudIcon::SoundOff, "SFX", a.SfxEnabled(), a.SfxVolume(),
            RV::RouteCyan, [&a] { a.ToggleSfx(); }, [&a](float v, bool save) { a.SetSfxVolume(v, save); },
            // A sample effect at the new level.
            [&a] { a.PlayUiTap(); });
        // The sample voice is the featured performer's at home and the current subject's during a
        // run. A negative index falls back to performer 0.
        int voiceOf = std::max(0, home ? ctx.HomeFeaturedPerformer() : ctx.RunPerformer(ctx.subject));
        DrawAudioMixerRow(
            2, l.Mixer(2), HudIcon::VoiceMic, "VOICE", a.VoiceEnabled(), a.VoiceVolume(), RV::CheerRose,
            [&a] { a.ToggleVoice(); }, [&a](float v, bool save) { a.SetVoiceVolume(v, save); },
            [&a, voiceOf] { a.PlayVoice(voiceOf, VoiceCue::Start, true); });
    }

    // Switches.
    float yS = l.SwitchTop(), b = l.switchRow;
    // While a bar is held, the pointer may pass over other rows, and they must not light up as if
    // they could be clicked.
    bool hoverOk = state.activeAudioSlider < 0;
    bool lyrics = audio && ctx.streetAudio->LyricsEnabled();
    // Shared by the split and the stacked layout, so both do the same steps in the same order.
    auto toggleAutoNext = [&] {
        SettleAudioSlider();
        ctx.actions->SetAutoNextCourse(!ctx.autoNextCourse, true);
        if (ctx.streetAudio) ctx.streetAudio->PlayUiSwitch();
    };
    // Uses the sound component without a test, so each caller has to check audio first, as both
    // layouts do.
    auto toggleLyrics = [&] {
        SettleAudioSlider();
        ctx.streetAudio->ToggleLyrics();
        ctx.streetAudio->PlayUiSwitch();
    };
    auto labelColour = [](bool on) { return on ? GuiKit::MenuIconLight : GuiKit::MenuIconDisabled; };
    if (l.split) {
        // The two switches share the row with a gap of 6: a row 332 wide gives 163 each. The label
        // gets hw - 72, which is 91 here, after 28 for the icon and 44 for the pill.
        float hw = (RW - 6) / 2;
        Rect next(x0 + p, yS, hw, b), lyr(x0 + p + hw + 6, yS, hw, b);
        GuiKit::DrawGlassSurface(next, ctx.autoNextCourse, hoverOk && PointerIn(next), 14);
        RV::DrawIcon({next.x + 8, yS + b / 2 - 9, 18, 18}, HudIcon::NextStage,
                     ctx.autoNextCourse ? RV::XpGold : GuiKit::MenuIconDisabled);
        Text({next.x + 28, yS, hw - 72, b}, GameLocale::T("자동 다음", "Auto Next", "自動次へ", "自动下一关"),
             ctx.kit.ecoSmallStyle, labelColour(ctx.autoNextCourse));
        RV::DrawTogglePill({next.x + hw - 44, yS + b / 2 - 11, 36, 22}, ctx.autoNextCourse, RV::XpGold);
        // The click is taken after the row is drawn, so the pill shows its new position from the
        // next pass on.
        if (InvisibleButton(next)) toggleAutoNext();
        // Disables the lyrics switch from here to the end of the block when there is no sound
        // component. The auto-next switch is already done by then and stays usable.
        EnabledScope needsAudio(audio);
        GuiKit::DrawGlassSurface(lyr, lyrics, hoverOk && audio && PointerIn(lyr), 14);
        RV::DrawIcon({lyr.x + 8, yS + b / 2 - 9, 18, 18}, HudIcon::MusicNote,
                     lyrics ? RV::BurstCyan : GuiKit::MenuIconDisabled);
        Text({lyr.x + 28, yS, hw - 72, b},
             lyrics ? GameLocale::T("가사 표시", "Lyrics On", "歌詞 ON", "歌词开")
                    : GameLocale::T("가사 숨김", "Lyrics Off", "歌詞 OFF", "歌词关"),
             ctx.kit.ecoSmallStyle, labelColour(lyrics));
        RV::DrawTogglePill({lyr.x + hw - 44, yS + b / 2 - 11, 36, 22}, lyrics, RV::BurstCyan);
        if (audio && InvisibleButton(lyr)) toggleLyrics();
    } else {
        // Stacked layout: each switch has the full width, and the lyrics row starts one row and
        // one gap lower.
        Rect next(x0 + p, yS, RW, b), lyr(x0 + p, yS + b + c, RW, b);
        GuiKit::DrawGlassSurface(next, ctx.autoNextCourse, hoverOk && PointerIn(next), 14);
        RV::DrawIcon({next.x + 12, next.y + b / 2 - 10, 20, 20}, HudIcon::NextStage,
                     ctx.autoNextCourse ? RV::XpGold : GuiKit::MenuIconDisabled);
        Text({next.x + 38, next.y, 175, b},
             GameLocale::T("자동 다음 코스 · 3초", "Auto-Next · 3s", "自動次ステージ · 3秒", "自动下一关 · 3秒"),
             ctx.kit.ecoLabelStyle, labelColour(ctx.autoNextCourse));
        RV::DrawTogglePill({next.x + RW - 60, next.y + b / 2 - 12, 50, 24}, ctx.autoNextCourse, RV::XpGold);
        if (InvisibleButton(next)) toggleAutoNext();
        EnabledScope needsAudio(audio);
        GuiKit::DrawGlassSurface(lyr, lyrics, hoverOk && audio && PointerIn(lyr), 14);
        RV::DrawIcon({lyr.x + 12, lyr.y + b / 2 - 10, 20, 20}, HudIcon::MusicNote,
                     lyrics ? RV::BurstCyan : GuiKit::MenuIconDisabled);
        Text({lyr.x + 38, lyr.y, 145, b}, GameLocale::T("가사 자막", "Lyrics", "歌詞字幕", "歌词字幕"), ctx.kit.ecoLabelStyle,
             labelColour(lyrics));
        TextAligned({lyr.x + RW - 116, lyr.y, 50, b},
                    lyrics ? GameLocale::T("표시", "On", "表示", "显示") : GameLocale::T("숨김", "Off", "非表示", "隐藏"),
                    ctx.kit.ecoSmallStyle, TextAnchor::MiddleRight, lyrics ? RV::BurstCyan : GuiKit::MenuIconDisabled);
        RV::DrawTogglePill({lyr.x + RW - 60, lyr.y + b / 2 - 12, 50, 24}, lyrics, RV::BurstCyan);
        if (audio && InvisibleButton(lyr)) toggleLyrics();
    }
    // The rows below belong to the home screen only; during a run the sheet ends here.
    if (!home) return;

    // Content sync: opens the download sheet; the sync itself waits for its button there.
    Rect content = l.ContentSync();
    float lh = content.height;
    GuiKit::DrawGlassSurface(content, downloadSheet.state.otaSyncing, hoverOk && PointerIn(content), 14);
    RV::DrawIcon({content.x + 12, content.y + lh / 2 - 10, 20, 20}, HudIcon::CloudDownload,
                 downloadSheet.state.otaSyncing ? RV::BurstCyan : GuiKit::MenuIconLight);
    Text({content.x + 38, content.y, 140, lh}, GameLocale::T("콘텐츠 업데이트", "Content Sync", "コンテンツ更新", "内容更新"),
         ctx.kit.ecoLabelStyle, GuiKit::MenuIconLight);
    int ota = RunnerCatalog::OtaCount();
    // Shows dots during a sync, otherwise the count with a plus sign. The bright colour depends on
    // the count alone and starts at 1.
    TextAligned({content.x + RW - 92, content.y, 56, lh}, downloadSheet.state.otaSyncing ? "..." : "+" + std::to_string(ota),
                ctx.kit.ecoValueStyle, TextAnchor::MiddleRight, ota >= 1 ? RV::DiffReady : RV::DimIcon);
    RV::DrawIcon({content.x + RW - 28, content.y + lh / 2 - 9, 18, 18}, HudIcon::Next, GuiKit::MenuIconLight);
    if (InvisibleButton(content)) {
        ctx.overlays.audioSettingsOpen = false;
        SettleAudioSlider();
        // The draft is filled from the current address before the panel opens, so edits left from
        // an earlier visit are replaced.
        downloadSheet.state.otaUrlDraft = ContentOta::ManifestUrl();
        ctx.overlays.otaPanelOpen = true;
        if (ctx.streetAudio) ctx.streetAudio->PlayUiTap();
        return;
    }

    Rect tutorial = l.Tutorial(), reset = l.Reset();
    // One height centres the icons and labels of both rows, so the layout has to keep the two rows
    // equally tall.
    float d = tutorial.height;
    GuiKit::DrawGlassSurface(tutorial, false, hoverOk && PointerIn(tutorial), 12);
    RV::DrawIcon({tutorial.x + 10, tutorial.y + d / 2 - 9, 18, 18}, HudIcon::Play, RV::RouteCyan);
    Text({tutorial.x + 32, tutorial.y, tutorial.width - 38, d},
         GameLocale::T("튜토리얼", "Tutorial", "チュートリアル", "新手教程"), ctx.kit.ecoLabelStyle, GuiKit::MenuIconLight);
    if (InvisibleButton(tutorial)) {
        ctx.overlays.audioSettingsOpen = false;
        SettleAudioSlider();
        ctx.overlays.resetConfirmOpen = false;
        if (ctx.streetAudio) ctx.streetAudio->PlayUiTap();
        // Called last, when the sheet is closed and any drag is stored, so the replay does not
        // start with the sheet still over it.
        ctx.actions->ReplayStoryAndTutorial();
        return;
    }
    bool resetHover = hoverOk && PointerIn(reset);
    RV::DrawRoundedRect(reset, RV::HpLow.WithAlpha(resetHover ? 0.24f : 0.13f), 12);
    RV::DrawRoundedRim(reset, RV::HpLow.WithAlpha(0.72f), 1.1f, 12);
    RV::DrawIcon({reset.x + 10, reset.y + d / 2 - 9, 18, 18}, HudIcon::Replay, RV::HpLow);
    Text({reset.x + 32, reset.y, reset.width - 38, d},
         GameLocale::T("초기화", "Reset Data", "データ初期化", "重置进度"), ctx.kit.ecoLabelStyle,
         Color(1, 0.86f, 0.88f, 0.98f));
    if (InvisibleButton(reset)) {
        SettleAudioSlider();
        // The sheet's own flag stays up, because the dialog is drawn from this function: the next
        // pass takes the early branch at the top.
        ctx.overlays.resetConfirmOpen = true;
        if (ctx.streetAudio) ctx.streetAudio->PlayUiTap();
    }
}

void AudioSettingsSheet::DrawAudioMixerRow(int sliderId, const Rect& rect, HudIcon icon, const std::string& label, bool on,
                                        float volume, Color accent, const std::function<void()>& onToggle,
                                        const std::function<void(float, bool)>& onChange,
                                        const std::function<void()>& onRelease) {
    float x = rect.x, y = rect.y, w = rect.width, h = rect.height;
    // Taken at the top on each pass, before the early returns, so that a row's control number does
    // not depend on which event is being handled.
    int control = GUIUtility::GetControlID();
    bool held = state.activeAudioSlider == sliderId;
    bool hovered = state.activeAudioSlider < 0 && PointerIn(rect);
    GuiKit::DrawGlassSurface(rect, on, hovered, 14);
    // The top line keeps clear of the bar: on the short rows of the compact
    // sheet it is drawn smaller and higher.
    float lh = std::min(24.0f, h - 24), ly = y + (h < 48 ? 3 : 6);
    // The pill shrinks with the line but keeps its 50 to 24 shape: a line of 20 gives a height of
    // 22 and a width of about 46.
    float is = std::min(20.0f, lh), ph = std::min(24.0f, lh + 2), pw = ph * 50 / 24;
    RV::DrawIcon({x + 12, ly + (lh - is) / 2, is, is}, icon, on ? accent : RV::DimIcon);
    Text({x + 38, ly, w - 155, lh}, label, ctx.kit.ecoLabelStyle, on ? GuiKit::MenuIconLight : GuiKit::MenuIconDisabled);
    TextAligned({x + w - 118, ly, 50, lh}, on ? VolumePercentLabel(volume) : "OFF", ctx.kit.ecoValueStyle,
                TextAnchor::MiddleRight, on ? accent : RV::DimIcon);
    Rect pill(x + w - 10 - pw, ly + (lh - ph) / 2, pw, ph);
    RV::DrawTogglePill(pill, on, accent);
    // Asked before the drag strip, because the two overlap: in a row 44 high the strip starts at
    // 14, while the pill reaches down to 24.
    if (!held && InvisibleButton(pill)) {
        SettleAudioSlider();
        onToggle();
        // The values passed in for this row are out of date after the toggle, so the rest is left
        // to the next pass.
        return;
    }
    // A channel that is off shows an empty bar, although its volume is kept and returns when it is
    // switched on.
    float fill = on ? volume : 0;
    Rect bar(x + 14, y + h - 18, w - 28, 8);
    RV::DrawColorBar(bar, fill, on ? accent : RV::DimIcon, std::nullopt, bar.height / 2);
    // The floor of 1 keeps the division below valid when a row is too narrow for a bar.
    float bw = std::max(w - 28, 1.0f);
    float knob = held ? 20.0f : 16.0f;
    Rect knobRect(x + 14 + bw * Mathf::Clamp01(fill) - knob / 2, bar.y + 4 - knob / 2, knob, knob);
    RV::DrawRoundedRect(knobRect, on ? Color(1, 1, 1, 1) : Color(0.55f, 0.6f, 0.68f, 0.85f), knob / 2);
    RV::DrawRoundedRim(knobRect, on ? accent : GuiKit::MenuLine, 1.8f, knob / 2);

    Event* e = Event::current;
    if (!e) return;
    // Turns the pointer's place along the bar into a volume: with bw = 300, a pointer 75 past the
    // bar's start gives 0.25. Beyond either end the value stays at 0 or 1.
    float v = Mathf::Clamp01((e->mousePosition.x - (x + 14)) / bw);
    Vector2 m = e->mousePosition;
    // The strip that can be grabbed is 30 high and reaches 8 past each end of the bar, so the knob
    // can be caught at 0 and at 1 too.
    bool inStrip = m.x >= x + 6 && m.x < x + w - 6 && m.y >= y + h - 30 && m.y < y + h;
    // Raw events do not respect a disabled GUI by themselves, so GUI::enabled is tested here by
    // hand.
    if (e->type == EventType::MouseDown && e->button == 0 && inStrip && GUI::enabled) {
        state.activeAudioSlider = sliderId;
        state.audioSliderControl = control;
        // Without this claim on the pointer, the next SettleAudioSlider would see the bar as let
        // go and end the drag.
        GUIUtility::hotControl = control;
        onChange(v, false);
        e->Use();
    } else if (e->type == EventType::MouseDrag && held) {
        onChange(v, false);
        e->Use();
    } else if ((e->type == EventType::MouseUp || e->rawType == EventType::MouseUp) && held) {
        // The state is cleared before the final value goes out, so a later SettleAudioSlider finds
        // no drag and does not store the volume twice. Testing rawType as well catches a release
        // that another control has already used.
        state.activeAudioSlider = -1;
        state.audioSliderControl = 0;
        if (GUIUtility::hotControl == control) GUIUtility::hotControl = 0;
        onChange(v, true);
        // Runs after the final value is set, so the sample is heard at the new level. The test is
        // needed because calling an empty std::function throws.
        if (onRelease) onRelease();
        e->Use();
    }
}

void AudioSettingsSheet::DrawGraphicsQualitySection(const Rect& rect, bool compact) {
    float x = rect.x, y = rect.y, w = rect.width, h = rect.height;
    GuiKit::DrawGlassSurface(rect, false, false, 14);
    // Read once: a click below changes the tier, and this pass still tells the old one.
    GraphicsTier shown = ctx.graphicsTier;
    const GraphicsTierSpec& spec = GraphicsQuality::ValuesOf(shown);
    GraphicsTier recommended = GraphicsQuality::DetectRecommendedTier();
    float scale = GraphicsQuality::EffectiveRenderScale(shown);

    // The compact sheet's section is too short for the medium measures: its
    // buttons and lines close up so the burst row stays inside it.
    bool tight = h < 100;
    float yh = y + (compact ? 5 : 7);
    RV::DrawIcon({x + 12, yh + 1, 18, 18}, HudIcon::Diamond, RV::BurstCyan);
    Text({x + 36, yh - 1, 110, 22}, GameLocale::T("그래픽 품질", "Graphics", "画質", "画质"), ctx.kit.ecoLabelStyle,
         GuiKit::MenuIconLight);
    TextAligned({x + 118, yh - 1, w - 130, 22},
                GameLocale::GraphicsTierLabel(shown) + " · " + std::to_string(spec.TargetFrameRate) + "fps",
                ctx.kit.ecoValueStyle, TextAnchor::MiddleRight, RV::BurstCyan);

    // The width leaves 10 at each side and three gaps of 6, together 38, so w = 338 gives buttons
    // of 75. The divisor is fixed at four, so it has to change along with TierCount.
    float yb = y + (tight ? 26 : compact ? 28 : 33), bh = tight ? 24.0f : compact ? 30.0f : 34.0f, bw = (w - 38) / 4;
    for (int i = 0; i < GraphicsQuality::TierCount; ++i) {
        GraphicsTier tier = static_cast<GraphicsTier>(i);
        std::string label = GameLocale::GraphicsTierLabel(tier);
        // The star marks the tier detected for this device, whether or not it is the one in use.
        if (tier == recommended) label += "★";
        if (ctx.kit.DrawHomeButton({x + 10 + i * (bw + 6), yb, bw, bh}, label, tier == ctx.graphicsTier, false)) {
            SettleAudioSlider();
            ctx.actions->SetGraphicsTier(tier, true);
            if (ctx.streetAudio) ctx.streetAudio->PlayUiConfirm();
        }
    }
    float yd = yb + bh + (tight ? 1 : compact ? 2 : 4);
    Text({x + 12, yd, w - 24, 16}, GraphicsDetailLine(spec, scale), ctx.kit.ecoSmallStyle, Color(0.84f, 0.9f, 0.98f, 0.84f));
    float yv = yd + (tight ? 15 : compact ? 17 : 20);
    RV::DrawRoundedRect({x + 10, yv, w - 20, 1}, Color(1, 1, 1, 0.12f), 0);

    // The burst row takes the height that is left. In a tight section 90 high the divider sits at
    // 66, so the row starts at 68, is 20 high and ends at 88.
    Rect row(x + 6, yv + 2, w - 12, std::max(y + h - yv - 4, tight ? 18.0f : 22.0f));
    if (PointerIn(row) && state.activeAudioSlider < 0) RV::DrawRoundedRect(row, Color(1, 1, 1, 0.06f), 8);
    float s = compact ? 15.0f : 17.0f;
    Rect box(row.x + 6, row.y + row.height / 2 - s / 2, s, s);
    RV::DrawRoundedRect(box, ctx.simpleBurstVfx ? RV::BurstCyan : Color(0.06f, 0.09f, 0.16f, 0.85f), 4);
    RV::DrawRoundedRim(box, ctx.simpleBurstVfx ? Color(1, 1, 1, 1) : GuiKit::MenuLine, 1.3f, 4);
    if (ctx.simpleBurstVfx)
        RV::DrawIcon({box.x + 2, box.y + 2, box.width - 4, box.height - 4}, HudIcon::Check, Color(0.05f, 0.08f, 0.14f, 1));
    Text({row.x + 6 + s + 8, row.y, 148, row.height},
         GameLocale::T("버스트 간결 연출", "Simple Burst VFX", "バースト簡潔演出", "简洁爆发特效"), ctx.kit.ecoSmallStyle,
         GuiKit::MenuIconLight);
    TextAligned({row.x + 150, row.y, row.width - 156, row.height},
                ctx.simpleBurstVfx ? GameLocale::T("간결", "Simple", "簡潔", "简洁")
                               : GameLocale::T("환상 · 마법/무공", "Fantasy · Magic/Qi", "幻想・魔法/武功", "幻想·魔法/武功"),
                ctx.kit.ecoSmallStyle, TextAnchor::MiddleRight, ctx.simpleBurstVfx ? RV::BurstCyan : RV::XpGold);
    // The whole row is the target, not just the box, and the new state is saved at once.
    if (InvisibleButton(row)) {
        SettleAudioSlider();
        SetSimpleBurstVfx(!ctx.simpleBurstVfx, true);
        if (ctx.streetAudio) ctx.streetAudio->PlayUiSwitch();
    }
}

}  // namespace vestrel
