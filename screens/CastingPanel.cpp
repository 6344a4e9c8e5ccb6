/*
 * Works out the casting panel's rectangles and the small decisions behind its texts, voice and
 * contract bar. The layouts go from the outside in: the panel's content box is what the showcase
 * and the preview divide into cards. Nothing here draws or keeps state, so the same input gives
 * the same frame, and the reveal's movement comes only from the ease value passed in.
 */
#include "screens/CastingPanel.h"

#include <algorithm>

#include "rules/IdolCastingState.h"
#include "rules/RunnerCatalog.h"

namespace vestrel {

CastingPanelLayout LayOutCastingPanel(float width, float height, const Rect& safe) {
    CastingPanelLayout l;
    l.compact = safe.height < 430;
    l.scrim = Rect(0, 0, width, height);
    float pw = std::min(safe.width - 24, 520.0f), ph = std::min(safe.height - 24, 592.0f);
    float px = safe.x + (safe.width - pw) / 2, py = safe.y + (safe.height - ph) / 2;
    l.panel = Rect(px, py, pw, ph);
    float y0 = py + 12;
    l.starIcon = Rect(px + 14, y0 + 5, 22, 22);
    l.title = Rect(px + 42, y0, pw - 180, 21);
    l.subtitle = Rect(px + 42, y0 + 20, pw - 150, 16);
    l.gemPill = Rect(px + pw - 148, y0 + 2, 92, 32);
    l.close = Rect(px + pw - 48, y0, 36, 36);
    float bx = px + 14, by = py + 56, bw = pw - 28;
    // What is left after the header, contract bar, buttons and gaps. A 592 high panel gives 592 -
    // 56 - 38 - 68 - 18 = 412: the buttons then start at 522 and the hint ends at 589, just
    // inside. The floor of 112 wins over fitting a very short panel.
    float bh = std::max(ph - 56 - 38 - (l.compact ? 54 : 68) - 18, 112.0f);
    l.content = Rect(bx, by, bw, bh);
    l.contract = Rect(bx, by + bh + 8, bw, 38);
    float buttonsY = by + bh + 54, buttonW = (bw - 10) / 2, buttonH = l.compact ? 40.0f : 48.0f;
    l.buttons[0] = Rect(bx, buttonsY, buttonW, buttonH);
    l.buttons[1] = Rect(bx + buttonW + 10, buttonsY, buttonW, buttonH);
    if (!l.compact) l.hint = Rect(bx, buttonsY + 52, bw, 15);
    return l;
}

CastingShowcaseLayout LayOutCastingShowcase(const Rect& box, int count, float revealEase) {
    CastingShowcaseLayout l;
    int n = std::clamp(count, 0, CastingShowcaseLayout::MaxCards);
    l.count = n;
    if (n == 0) return l;
    // Only five cards in a narrow box wrap, into rows of three and two.
    l.twoRows = box.width < 415 && n == 5;
    float g = std::max(box.height - 38, 84.0f), d, c;
    if (n == 1) {
        d = std::min(0.48f * box.width, 176.0f);
        c = std::min(g, 226.0f);
    } else if (l.twoRows) {
        d = (box.width - 36) / 3;
        c = std::min((g - 6) / 2, 152.0f);
    } else {
        d = (box.width - 20 - 6.0f * float(n - 1)) / float(n);
        c = std::min(g, 206.0f);
    }
    // Keeps 46 units under the art in two rows and 54 otherwise for the text lines, unless the
    // floor of 30 applies.
    l.artHeight = std::max(c - (l.twoRows ? 42 : 50) - 4, 30.0f);
    // The cards start 14 units low at ease 0 and rest at box.y + 30 at ease 1.
    float top = box.y + 30 + 14 * (1 - revealEase);
    float centre = box.x + box.width / 2;
    auto row = [&](int first, int cards, float y) {
        // Centres each row by its own width, so the two cards of the second row sit in the middle
        // under the three.
        float left = centre - (float(cards) * d + 6.0f * float(cards - 1)) / 2;
        for (int i = 0; i < cards; ++i) l.cards[first + i] = Rect(left + float(i) * (d + 6), y, d, c);
    };
    if (l.twoRows) {
        row(0, 3, top);
        row(3, 2, top + c + 6);
    } else {
        row(0, n, top);
    }
    return l;
}

CastingPreviewLayout LayOutCastingPreview(const Rect& box, int roster) {
    CastingPreviewLayout l;
    l.count = std::clamp(roster, 0, CastingPreviewLayout::MaxCards);
    // Returns before columns is set to the count, which would otherwise be a divisor of 0.
    if (l.count == 0) return l;
    bool compact = box.width < 410;
    int columns = compact ? 2 : l.count, rows = compact ? 2 : 1;
    float H = box.height - 36 - (compact ? 8 : 0);
    float b = std::min(compact ? H / 2 : H, compact ? 142.0f : 220.0f);
    float cw = (box.width - 24 - 8.0f * float(columns - 1)) / float(columns);
    float top = box.y + 28 + std::max(0.0f, (H - b * float(rows)) / 2);
    // Fills row by row: with two columns, card 3 lands in column 1 of row 1.
    for (int i = 0; i < l.count; ++i)
        l.cards[i] = Rect(box.x + 12 + (cw + 8) * float(i % columns), top + (b + 8) * float(i / columns), cw, b);
    l.artHeight = std::max(b - 44, 38.0f);
    return l;
}

float CastingRevealEase(float elapsed) {
    // Reaches 1 after 1 / 3.2, about 0.31 s; the curve below starts and ends gently, with 0.5 at
    // the halfway point.
    float r = std::clamp(elapsed * 3.2f, 0.0f, 1.0f);
    return r * r * (3 - 2 * r);
}

int ContractTargetIndex(const IdolCastingState& casting, int roster) {
    int locked = casting.FirstLockedPerformerIndex();
    if (locked >= 0) return locked;
    // With nobody left to unlock the target is index 3, or 0 for a roster too small to have it; an
    // empty roster also gives 0, so callers check the range.
    return roster > 3 ? 3 : 0;
}

float ContractFill(int contracts) {
    // The clamp keeps the bar full when more contracts are held than one exchange costs.
    return std::clamp(float(contracts) / float(IdolCastingState::ContractExchangeCost), 0.0f, 1.0f);
}

int CastingFocusIndex(const std::vector<CastingPullResult>& results) {
    if (results.empty()) return -1;
    int focus = results.front().PerformerIndex;
    RunnerGrade best = results.front().Grade;
    bool anyNew = false;
    for (const CastingPullResult& r : results) {
        // The last new unlock wins over any grade. Without one, the highest grade wins and a tie
        // goes to the later result: R, SR, SR picks the third.
        if (r.IsNewUnlock) {
            anyNew = true;
            focus = r.PerformerIndex;
        } else if (!anyNew && r.Grade >= best) {
            focus = r.PerformerIndex;
            best = r.Grade;
        }
    }
    return focus;
}

void KeepCreditedOnly(std::vector<CastingPullResult>& results, bool economyCredited, bool sticksCredited) {
    for (CastingPullResult& r : results) {
        if (!economyCredited) r.BonusFans = r.BonusFunds = r.MilestoneGems = 0;
        if (!sticksCredited) r.BonusSticks = 0;
    }
}

Rect CastingArtCrop(float windowW, float windowH, float artW, float artH) {
    if (windowW <= 0 || windowH <= 0 || artW <= 0 || artH <= 0) return Rect(0, 0, 1, 1);
    // The window's aspect over the art's. Below 1 the sides are cropped, above 1 the height: a 200
    // by 100 window on square art gives 2, so u is 1 and v is 0.5.
    float a = (windowW / windowH) / (artW / artH);
    float u = std::min(a, 1.0f), v = std::min(1 / a, 1.0f);
    // The crop is centred across and aims at 0.82 in height, held inside the texture: for v 0.5
    // the start 0.57 is pulled back to 0.5.
    return Rect((1 - u) / 2, std::clamp(0.82f - v / 2, 0.0f, 1 - v), u, v);
}

bool CastingResultStillInRoster(const CastingPullResult& r) {
    const auto& roster = RunnerCatalog::All();
    // The range is tested first so the lookup is valid; the id then catches a roster whose order
    // has changed.
    return r.PerformerIndex >= 0 && r.PerformerIndex < int(roster.size()) &&
           roster[std::size_t(r.PerformerIndex)].Id() == r.RunnerId;
}

std::string CastingStatusText(const CastingPullResult& result) {
    // The order decides: a new unlock is named as such before the maxed and numbered comebacks are
    // considered.
    if (result.IsNewUnlock) return "★ NEW! 영입!";
    if (result.WasMaxed) return "★MAX 컴백!";
    return "★+" + std::to_string(result.NewLimitBreak) + " 컴백";
}

}  // namespace vestrel
