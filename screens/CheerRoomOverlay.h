#pragma once
#include <string>

#include "engine/core/Color.h"
#include "engine/core/Rect.h"
#include "screens/CheerRoom.h"
#include "screens/Overlay.h"

namespace vestrel {

struct DirectorContext;

// The cheer room: an idol on the stage behind, cheer sticks to send her, her
// fandom level and rank, the bias stage light and the way to her gear.
class CheerRoomOverlay : public Overlay {
public:
    static constexpr float CheerReactDuration = 1.45f;

    explicit CheerRoomOverlay(DirectorContext& ctx) : ctx(ctx) {}

    struct State {
        int cheerSelectedPerformer = 0;
        float cheerReactStartAt = -10;
        std::string cheerToastText;
        float cheerToastUntil = -10;
    };
    State state;

    bool IsOpen() const override;
    void Open() override { OpenCheerRoom(-1); }
    void Close() override { CloseCheerRoom(); }
    void Draw() override { DrawCheerRoomOverlay(); }

    // Opens on that idol when she is in the roster and unlocked, else on the
    // squad's focus; goes home first and opens alone.
    void OpenCheerRoom(int preferredPerformer);
    void CloseCheerRoom();
    void DrawCheerRoomOverlay();
    void DrawCheerSendButton(const Rect& rect, const CheerSendButton& button, Color accent);
    void ShowCheerToast(const std::string& text, float seconds);
    // The room's idol breathes and answers a cheer; homeTime is the home stage's breathing clock.
    void UpdateCheerLiveReaction(float homeTime);

private:
    DirectorContext& ctx;
    // Reused every pass, so drawing the room allocates nothing once warm.
    CheerRoomText cheerText;
};

}  // namespace vestrel
