#pragma once
#include <string>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Rect.h"
#include "engine/core/Vector2.h"
#include "rules/CastingPullResult.h"
#include "screens/Overlay.h"

namespace vestrel {

struct DirectorContext;

// The casting panel: one or five auditions for star gems, the cards of the
// last draw rising in, or the roster's preview before any draw.
class CastingOverlay : public Overlay {
public:
    explicit CastingOverlay(DirectorContext& ctx) : ctx(ctx) {}

    struct State {
        std::vector<CastingPullResult> lastCastingResults;
        float castingRevealAt = -10;
    };
    State state;

    bool IsOpen() const override;
    void Open() override { OpenCastingPanel(); }
    void Close() override { CloseCastingPanel(); }
    void Draw() override { DrawCastingOverlay(); }

    // Goes home if needed and opens alone, over the home panels.
    void OpenCastingPanel();
    void CloseCastingPanel();
    void DrawCastingOverlay();
    void DrawCastingResultsShowcase(const Rect& box);
    void DrawCastingRosterPreview(const Rect& box);
    void DrawScoutContractBar(const Rect& rect, Color accent);
    void DrawCastingButton(const Rect& rect, const std::string& title, const std::string& costLabel, bool enabled,
                           Color accent, int pullCount);
    void ApplyCastingPresentation(const std::vector<CastingPullResult>& res, Vector2 particleOrigin, Color accent);
    // True while the last draw's cards are still rising in; presses wait for it.
    bool CastingRevealRunning() const;
    // Drops the last draw's results: the idols they name may have moved, left or been reset.
    void ForgetCastingResults();

private:
    DirectorContext& ctx;
};

}  // namespace vestrel
