/*
 * Turns the safe area, the roster size and the pending or credited amounts into plain values for
 * the idle economy sheet: rectangles, button state and message text. The list layout builds on the
 * sheet layout, taking its listTop and sheet bounds, so the sheet has to be laid out first.
 * Nothing here draws or keeps state, so the same input gives the same result on each pass.
 */
#include "screens/IdleSheet.h"

#include <algorithm>

#include "rules/IdleEconomy.h"

namespace vestrel {

IdleSheetLayout LayOutIdleSheet(float, float, const Rect& safe) {
    IdleSheetLayout l;
    // Keeps 10 units free on each side until the caps apply: a 390 x 844 safe area gives 370 x
    // 656, centred.
    float w = std::min(safe.width - 20, 410.0f), h = std::min(safe.height - 20, 656.0f);
    float x = safe.x + (safe.width - w) / 2, y = safe.y + (safe.height - h) / 2;
    l.sheet = Rect(x, y, w, h);
    float xi = x + 14, wi = w - 28;
    l.heartIcon = Rect(xi, y + 13, 24, 24);
    l.title = Rect(xi + 32, y + 9, wi - 76, 23);
    l.subtitle = Rect(xi + 32, y + 30, wi - 76, 19);
    l.close = Rect(x + w - 52, y + 10, 38, 38);
    l.fansCard = Rect(xi, y + 52, wi, 48);
    l.fansText = Rect(xi + 10, y + 56, 0.52f * wi, 20);
    l.milestoneText = Rect(xi + 0.42f * wi, y + 57, 0.58f * wi - 10, 19);
    l.milestoneBar = Rect(xi + 10, y + 81, wi - 20, 9);
    // Two 6-unit gaps come off before the split in three: a 410-wide sheet has wi 382, so each
    // wallet is about 123.3 wide.
    float cw = (wi - 12) / 3;
    for (int i = 0; i < 3; ++i) l.wallets[std::size_t(i)] = Rect(xi + float(i) * (cw + 6), y + 108, cw, 30);
    float yg = y + 146, gx = xi + 12, gw = wi - 24;
    l.gauge = Rect(xi, yg, wi, 130);
    l.ratesText = Rect(gx, yg + 6, 0.65f * gw, 20);
    l.storageText = Rect(gx + 0.58f * gw, yg + 6, 0.42f * gw, 20);
    l.storageBar = Rect(gx, yg + 28, gw, 9);
    l.pendingFans = Rect(gx, yg + 42, 0.36f * gw, 22);
    l.pendingFunds = Rect(gx + 0.33f * gw, yg + 42, 0.36f * gw, 22);
    l.pendingSticks = Rect(gx + 0.68f * gw, yg + 42, 0.32f * gw, 22);
    float bw = (gw - 8) / 2;
    l.claim = Rect(gx, yg + 72, bw, 44);
    l.guerrilla = Rect(gx + bw + 8, yg + 72, gw - bw - 8, 44);
    // 8 units below the gauge card, which is 130 tall.
    l.listTop = yg + 138;
    return l;
}

IdleListLayout LayOutIdleList(const IdleSheetLayout& s, bool messageShown, int roster) {
    IdleListLayout l;
    float xi = s.sheet.x + 14, wi = s.sheet.width - 28, yl = s.listTop;
    if (messageShown) {
        l.message = Rect(xi, yl, wi, 24);
        yl += 28;
    }
    l.heading = Rect(xi, yl, wi, 20);
    yl += 22;
    // Never past the sheet's bottom edge: a low sheet gets a short list that scrolls.
    float vh = std::max(s.sheet.y + s.sheet.height - 14 - yl, 0.0f);
    l.view = Rect(xi, yl, wi, vh);
    // Content is at least as tall as the view, so a short roster has no scroll range. At full
    // height without a message vh is 336: four rows (280) fit, while five (350) scroll and give up
    // 6 units of width.
    l.contentHeight = std::max(float(std::max(roster, 0)) * IdleSheetLayout::RowPitch, vh);
    l.contentWidth = l.contentHeight > vh ? wi - 6 : wi;
    return l;
}

IdleClaimButton IdleClaimButtonFor(std::int64_t pendingFans, std::int64_t pendingFunds, int pendingSticks) {
    bool pending = pendingFans > 0 || pendingFunds > 0 || pendingSticks > 0;
    return {pending ? "팬덤 정산 받기" : "팬덤 모이는 중...", pending};
}

SupplyPillContent SupplyPillContentFor(float width, bool hasCasting) {
    if (width < 68) return SupplyPillContent::None;
    return width >= 164 && hasCasting ? SupplyPillContent::FundsAndGems : SupplyPillContent::Funds;
}

std::string IdleClaimMessage(const IdleClaimCredit& c, bool isGuerrilla) {
    std::string text = isGuerrilla ? "게릴라 라이브! " : "정산 완료! ";
    text += "팬 +" + IdleEconomy::FormatCompact(c.fans) + " · 정산 +" + IdleEconomy::FormatCompact(c.funds) +
            " · 봉 +" + std::to_string(c.sticks);
    // Gems are named only when some were credited; the other three amounts appear even at zero.
    if (c.gems > 0) text += " · 젬 +" + std::to_string(c.gems) + "!";
    return text;
}

std::string IdleTrainingMessage(const std::string& name, int oldLevel, int newLevel) {
    return name + " Lv." + std::to_string(oldLevel) + " → Lv." + std::to_string(newLevel) + " 트레이닝 완료!";
}

}  // namespace vestrel
