#pragma once
#include <cstdint>
#include <string>

#include "engine/core/Color.h"
#include "engine/core/Rect.h"
#include "engine/core/Vector2.h"
#include "screens/Overlay.h"

namespace vestrel {

struct DirectorContext;

// The idle economy sheet: the fandom's totals and wallets, the pending
// fandom gauge with its claim and guerrilla live, and the idol training list.
class IdleEconomySheet : public Overlay {
public:
    explicit IdleEconomySheet(DirectorContext& ctx) : ctx(ctx) {}

    struct State {
        std::string idleToastMessage;
        float idleToastUntil = -10;
        Vector2 idleRunnerScroll;
    };
    State state;

    bool IsOpen() const override;
    void Open() override;
    void Close() override;
    // Draws at the screen's size; the home menu passes its own through DrawIdleEconomySheet.
    void Draw() override;
    void DrawIdleEconomySheet(float width, float height, const Rect& safe);
    void DrawWalletChip(const Rect& rect, const std::string& label, std::int64_t amount, Color accent);
    void ApplyFandomClaimBonus(int gotSticks, int milestoneGems, bool isGuerrilla, std::int64_t gotFans,
                               std::int64_t gotFunds);

private:
    DirectorContext& ctx;
};

}  // namespace vestrel
