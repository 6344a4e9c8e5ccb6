#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "engine/core/Rect.h"

namespace vestrel {

class CheerFandomState;
class IdleEconomy;
class IdolCastingState;

// One of the room's three send buttons as the sticks on hand allow it.
struct CheerSendButton {
    std::string label;
    int amount = 0;
    bool enabled = false;
    bool gold = false;  // the all-in button, in gold instead of the idol's accent
};

// The texts of one pass of the room, kept so their storage is reused.
struct CheerRoomText {
    std::string sticks, name, rank, gear, perk;
    std::array<CheerSendButton, 3> buttons;
};

// ×1, ×5 and all-in for this many sticks.
void FillCheerSendButtons(int sticks, std::array<CheerSendButton, 3>& buttons);

// What one send credited: nothing is reported that was not paid.
struct CheerSendResult {
    bool sent = false;
    int spent = 0;             // sticks taken from the fandom record
    bool leveledUp = false;
    int level = 1;             // the idol's level after the send
    std::int64_t fans = 0;     // group fans added to the idle economy
    int milestoneGems = 0;     // gems of fan milestones, paid to the casting record
    int levelGems = 0;         // the level-up bonus, paid to the casting record
};

// Spends up to amount sticks on the idol and pays fans and gems to the
// records that exist; an absent economy or casting record pays nothing.
CheerSendResult SendCheer(CheerFandomState& fandom, IdleEconomy* economy, IdolCastingState* casting,
                          const std::string& runnerId, int amount);
std::string CheerSendToast(const std::string& name, const CheerSendResult& result);
std::string CheerBiasToast(const std::string& name, bool nowBias);

// The room's rectangles in GUI units.
struct CheerRoomLayout {
    static constexpr int MaxThumbs = 15;
    bool landscape = false;
    float right = 0, panelWidth = 0;
    Rect shade, header, heartIcon, title, stickPill, close;
    Rect card;
    std::array<Rect, MaxThumbs> thumbs{};
    int thumbCount = 0;  // the thumbnails that fit; the rest are not shown
    Rect nameLine, rankLine, gear, bias, levelBar, perk, toast;
    std::array<Rect, 3> send{};
};

// width, height: the screen in GUI units; roster: idols in the strip;
// gearLink: the stage items exist, so the gear link takes room on the name line.
CheerRoomLayout LayOutCheerRoom(float width, float height, const Rect& safe, int roster, bool gearLink);

}  // namespace vestrel
