/*
 * Works out what the cheer room offers, pays and reports, and where its controls stand, without
 * drawing anything. The button amounts come from the sticks on hand, a press hands its amount to
 * SendCheer, and the resulting CheerSendResult is what CheerSendToast puts into words. The layout
 * depends only on its arguments, so it can be computed afresh each pass.
 */
#include "screens/CheerRoom.h"

#include <algorithm>
#include <cstdio>

#include "rules/CheerFandomState.h"
#include "rules/IdleEconomy.h"
#include "rules/IdolCastingState.h"

namespace vestrel {

// With 3 sticks ×1 is enabled, ×5 is not, and the third button sends 3.
void FillCheerSendButtons(int sticks, std::array<CheerSendButton, 3>& buttons) {
    buttons[0].label = "응원 ×1";
    buttons[0].amount = 1;
    buttons[0].enabled = sticks >= 1;
    buttons[1].label = "응원 ×5";
    buttons[1].amount = 5;
    buttons[1].enabled = sticks >= 5;
    CheerSendButton& all = buttons[2];
    all.gold = true;
    all.amount = sticks;
    all.enabled = sticks > 0;
    if (sticks > 0) {
        char text[32];
        int n = std::snprintf(text, sizeof text, "ALL IN (%d)", sticks);
        all.label.assign(text, std::size_t(std::max(n, 0)));
    } else {
        all.label = "응원봉 없음";
    }
}

CheerSendResult SendCheer(CheerFandomState& fandom, IdleEconomy* economy, IdolCastingState* casting,
                          const std::string& runnerId, int amount) {
    CheerSendResult result;
    int before = fandom.Sticks();
    bool leveled = false;
    if (!fandom.SendSticks(runnerId, amount, leveled)) return result;
    result.sent = true;
    // Measured from the record rather than copied from amount, so fans and toast follow what was
    // really taken.
    result.spent = before - fandom.Sticks();
    result.leveledUp = leveled;
    result.level = fandom.FandomLevel(runnerId);
    if (economy) {
        // Eight fans a stick, so 5 sticks make 40; the gems AddFans returns are reported only once
        // paid to casting.
        result.fans = std::int64_t(result.spent) * 8;
        int gems = economy->AddFans(result.fans);
        if (gems > 0 && casting) {
            casting->AddGems(gems);
            result.milestoneGems = gems;
        }
    }
    if (leveled && casting) {
        casting->AddGems(50);
        result.levelGems = 50;
    }
    return result;
}

std::string CheerSendToast(const std::string& name, const CheerSendResult& r) {
    // A level-up takes over the whole toast, leaving out the sticks and fans.
    if (r.leveledUp) {
        std::string text = name + " 팬덤 Lv." + std::to_string(r.level);
        if (r.levelGems > 0) text += " (+" + std::to_string(r.levelGems) + " 젬!)";
        return text;
    }
    std::string text = name + "에게 응원봉 +" + std::to_string(r.spent);
    if (r.fans > 0) text += " · 그룹 팬 +" + std::to_string(r.fans);
    return text;
}

std::string CheerBiasToast(const std::string& name, bool nowBias) {
    return nowBias ? name + " 팬덤 컬러 무대 조명 적용!" : std::string("코스 기본 무대 조명으로 복원");
}

CheerRoomLayout LayOutCheerRoom(float W, float H, const Rect& safe, int roster, bool gearLink) {
    CheerRoomLayout l;
    l.landscape = safe.width >= 1.15f * safe.height;
    l.right = safe.x + safe.width - 12;
    l.shade = l.landscape ? Rect(0.46f * W, 0, 0.54f * W, H) : Rect(0, 0.48f * H, W, 0.52f * H);
    float pw = l.landscape ? std::clamp(0.48f * safe.width, 332.0f, 420.0f) : std::min(safe.width - 24, 440.0f);
    l.panelWidth = pw;
    float hx = l.landscape ? l.right - pw : safe.x + 12;
    float y0 = safe.y + 12;
    l.header = Rect(hx, y0, pw - 50, 42);
    l.heartIcon = Rect(hx + 11, y0 + 12, 18, 18);
    l.title = Rect(hx + 34, y0, pw - 180, 42);
    l.stickPill = Rect(hx + pw - 144, y0 + 6, 88, 30);
    l.close = Rect(l.right - 42, y0, 42, 42);

    float cx, cy, ch;
    if (l.landscape) {
        cx = l.right - pw;
        cy = y0 + 50;
        // 62 units lie above the card and 12 stay below it, hence 74.
        ch = std::min(safe.height - 74, 256.0f);
    } else {
        cx = safe.x + (safe.width - pw) / 2;
        cy = safe.y + safe.height - 268;
        ch = 256;
    }
    l.card = Rect(cx, cy, pw, ch);

    float ty = cy + 12;
    int n = std::clamp(roster, 0, CheerRoomLayout::MaxThumbs);
    // The strip is centred while it fits and starts 12 units in when it does not. In a 332-wide
    // panel 15 idols need 802 units, so x starts at cx + 12 and five thumbnails fit.
    float strip = n * 46.0f + 8.0f * std::max(n - 1, 0);
    float x = cx + pw / 2 - std::min(pw - 24, strip) / 2;
    for (int i = 0; i < n; ++i, x += 54) {
        if (x + 46 > cx + pw - 10) break;
        l.thumbs[i] = Rect(x, ty, 46, 46);
        l.thumbCount = i + 1;
    }

    // The gear link's 68 and its gap of 6 come off the name and rank lines, so they end 8 units
    // before it.
    float bw = 92 + (gearLink ? 68 + 6 : 0);
    float ny = ty + 58;
    l.nameLine = Rect(cx + 16, ny, pw - bw - 40, 22);
    l.rankLine = Rect(cx + 16, ny + 22, pw - bw - 40, 18);
    l.gear = gearLink ? Rect(cx + pw - 182, ny + 2, 68, 34) : Rect();
    l.bias = Rect(cx + pw - 108, ny + 2, 92, 34);
    l.levelBar = Rect(cx + 16, ny + 48, pw - 32, 10);
    // Two gaps of 8 and two margins of 16 make the 48.
    float sw = (pw - 48) / 3;
    for (int i = 0; i < 3; ++i) l.send[i] = Rect(cx + 16 + i * (sw + 8), ny + 68, sw, 44);
    l.perk = Rect(cx + 16, ny + 122, pw - 32, 30);
    float tw = std::min(pw, 300.0f);
    l.toast = Rect(cx + pw / 2 - tw / 2, cy - 36, tw, 28);
    return l;
}

}  // namespace vestrel
