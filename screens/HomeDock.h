#pragma once
#include <string>

#include "engine/core/Color.h"
#include "engine/core/Rect.h"
#include "screens/HudIcons.h"

namespace vestrel {

struct DirectorContext;

// The home lobby's chrome over the stage: the glass dock with its four cells
// (cheer room, audition, stage production, music), the visual ribbon, the
// squad dots on the idols button (HomeDock.cpp) and the idle supply pill
// (HomeDock.SupplyPill.cpp). It keeps no state of its own.
class HomeDock {
public:
    explicit HomeDock(DirectorContext& ctx) : ctx(ctx) {}

    bool HomeDockShown() const;
    void DrawHomeMetaGlassDock();
    bool DrawHomeDockCell(const Rect& rect, const std::string& label, HudIcon icon, Color accent, bool highlight,
                          Color dotColor);
    // Opens the overlay behind dock cell 0..3: cheer room, casting, stage production, music shelf.
    void OpenFromHomeDock(int cell);
    void DrawHomeVisualRibbon(const Rect& rect);
    void DrawSquadDotsOnButton(const Rect& rect);
    static std::string PerformerBadgedName(int index);
    void DrawIdleSupplyPill(const Rect& rect);

private:
    DirectorContext& ctx;
};

}  // namespace vestrel
