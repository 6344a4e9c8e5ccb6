#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "engine/core/Rect.h"

namespace vestrel {

// The idle economy sheet's rectangles in GUI units; width and height are the
// screen, safe the safe area.
struct IdleSheetLayout {
    static constexpr float RowPitch = 70;
    Rect sheet, heartIcon, title, subtitle, close;
    Rect fansCard, fansText, milestoneText, milestoneBar;
    std::array<Rect, 3> wallets{};  // funds, sticks, star gems
    Rect gauge, ratesText, storageText, storageBar, pendingFans, pendingFunds, pendingSticks, claim, guerrilla;
    float listTop = 0;  // below the gauge card; the message strip and the heading follow
};
IdleSheetLayout LayOutIdleSheet(float width, float height, const Rect& safe);

// The idol list below the heading that starts at `listTop`, kept inside the
// sheet: on a low sheet it is short and scrolls rather than running past the
// sheet's bottom, where a press would close the sheet.
struct IdleListLayout {
    Rect message;        // the claim or training message strip, when shown
    Rect heading;
    Rect view;           // height 0: no room for the list at all
    float contentWidth = 0, contentHeight = 0;
};
IdleListLayout LayOutIdleList(const IdleSheetLayout& sheet, bool messageShown, int roster);

// What one claim credited, as its message reports it.
struct IdleClaimCredit {
    std::int64_t fans = 0, funds = 0;
    int sticks = 0;  // 0 unless the fandom record took them
    int gems = 0;    // 0 unless the casting record took them
};
std::string IdleClaimMessage(const IdleClaimCredit& credit, bool isGuerrilla);
std::string IdleTrainingMessage(const std::string& name, int oldLevel, int newLevel);

// The claim button as the pending amounts allow it.
struct IdleClaimButton {
    const char* label;
    bool enabled;
};
IdleClaimButton IdleClaimButtonFor(std::int64_t pendingFans, std::int64_t pendingFunds, int pendingSticks);

// What the supply pill's top line holds at a width: nothing below 68 units,
// the funds alone below 164 (or without a casting record), else funds and gems.
enum class SupplyPillContent { None, Funds, FundsAndGems };
SupplyPillContent SupplyPillContentFor(float width, bool hasCasting);

// How long each message shows, in seconds.
inline constexpr float IdleClaimToastSeconds = 3;
inline constexpr float IdleTrainingToastSeconds = 2.4f;

}  // namespace vestrel
