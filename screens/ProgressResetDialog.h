#pragma once

#include "engine/core/Rect.h"
#include "engine/gui/GUIStyle.h"
#include "screens/Overlay.h"

namespace vestrel {

struct DirectorContext;

// The settings sheet's "reset all progress" confirm dialog, and the toast
// that says afterwards whether the store took the reset. The reset itself is
// the director's: it reaches every topic.
class ProgressResetDialog : public Overlay {
public:
    static constexpr float ResetToastSeconds = 2.8f;

    explicit ProgressResetDialog(DirectorContext& ctx) : ctx(ctx) {}

    struct State {
        float resetToastRemaining = 0;
        // False when the store could not be written after the last reset.
        bool resetSaved = true;
    };
    State state;

    bool IsOpen() const override;
    void Open() override;
    void Close() override;
    // Over the whole GUI screen, as the settings sheet draws it.
    void Draw() override;

    void EnsureResetStyles();
    void DrawResetConfirmDialog(float width, float height, const Rect& safe);
    // After a reset: the toast shows, saying whether it was saved.
    void ShowResetToast(bool saved);
    void AdvanceResetToast(float dt);
    void DrawResetToastOverlay();

private:
    DirectorContext& ctx;
    GUIStyle resetBadgeStyle, resetBodyStyle;
    bool resetStylesReady = false;
};

}  // namespace vestrel
