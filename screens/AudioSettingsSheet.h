#pragma once
#include <functional>
#include <string>

#include "engine/core/Color.h"
#include "engine/core/Rect.h"
#include "screens/HudIcons.h"
#include "screens/Overlay.h"

namespace vestrel {

struct DirectorContext;
class ProgressResetDialog;
class RunnerDownloadSheet;

// The settings sheet: language, sound mixer, graphics quality, the auto-next
// and lyrics switches and, at home, the ways on to the download sheet, the
// tutorial replay and the progress reset (whose confirm dialog it shows).
class AudioSettingsSheet : public Overlay {
public:
    AudioSettingsSheet(DirectorContext& ctx, ProgressResetDialog& progressReset, RunnerDownloadSheet& downloadSheet)
        : ctx(ctx), progressReset(progressReset), downloadSheet(downloadSheet) {}

    struct State {
        // The mixer slider the pointer holds, -1 for none.
        int activeAudioSlider = -1;
        // The control that owns the pointer while a mixer slider is held.
        int audioSliderControl = 0;
    };
    State state;

    bool IsOpen() const override;
    void Open() override;
    void Close() override;
    // Draws at the screen's size; the home menu and the run pass theirs through DrawAudioSettingsSheet.
    void Draw() override;
    void DrawAudioSettingsSheet(float width, float height, const Rect& safe);
    // The held slider's value is stored once it is let go, wherever that happens.
    void SettleAudioSlider();
    void DrawAudioMixerRow(int sliderId, const Rect& rect, HudIcon icon, const std::string& label, bool on,
                           float volume, Color accent, const std::function<void()>& onToggle,
                           const std::function<void(float, bool)>& onChange, const std::function<void()>& onRelease);
    void DrawGraphicsQualitySection(const Rect& rect, bool compact);
    void SetSimpleBurstVfx(bool enabled, bool save);

private:
    DirectorContext& ctx;
    ProgressResetDialog& progressReset;
    RunnerDownloadSheet& downloadSheet;
};

}  // namespace vestrel
