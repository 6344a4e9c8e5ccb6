#pragma once
#include <array>
#include <string>
#include <vector>

#include "engine/core/Rect.h"
#include "rules/CastingPullResult.h"

namespace vestrel {

class IdolCastingState;

// The casting panel's frame in GUI units: width and height are the screen,
// safe the safe area.
struct CastingPanelLayout {
    bool compact = false;  // a low safe area: shorter buttons and no hint line
    Rect scrim, panel, starIcon, title, subtitle, gemPill, close, content, contract;
    std::array<Rect, 2> buttons{};  // one audition, five auditions
    Rect hint;
};
CastingPanelLayout LayOutCastingPanel(float width, float height, const Rect& safe);

// Where each card of the last results stands inside the content box, for
// `revealEase` of the rise (0 at the start, 1 when done).
struct CastingShowcaseLayout {
    static constexpr int MaxCards = 5;
    bool twoRows = false;
    float artHeight = 0;
    int count = 0;
    std::array<Rect, MaxCards> cards{};
};
CastingShowcaseLayout LayOutCastingShowcase(const Rect& box, int count, float revealEase);

// The roster preview's cards: the first four idols at most.
struct CastingPreviewLayout {
    static constexpr int MaxCards = 4;
    float artHeight = 0;
    int count = 0;
    std::array<Rect, MaxCards> cards{};
};
CastingPreviewLayout LayOutCastingPreview(const Rect& box, int roster);

// How long the cards take to rise in, in seconds.
inline constexpr float CastingRevealSeconds = 1 / 3.2f;
// 0..1 of the reveal `elapsed` seconds after a draw, eased.
float CastingRevealEase(float elapsed);

// The idol a contract exchange recruits: the first one not owned, or when
// every idol is owned roster index 3 (0 for rosters of three or fewer).
int ContractTargetIndex(const IdolCastingState& casting, int roster);
// The contract bar's fill, contracts over the exchange cost, in 0..1.
float ContractFill(int contracts);

// The idol a draw's voice and focus go to: the last new idol, or without one
// the last idol of the highest grade.
int CastingFocusIndex(const std::vector<CastingPullResult>& results);

// A draw as the panel shows it: what a missing record did not receive is not
// reported as paid.
void KeepCreditedOnly(std::vector<CastingPullResult>& results, bool economyCredited, bool sticksCredited);
// The part of a card's art (texture coordinates, v up) that fills a window of
// that size: cropped to fill, centred on the upper part of the picture.
Rect CastingArtCrop(float windowW, float windowH, float artW, float artH);

// The result still names the idol at its roster index: a runner sync can move
// or remove idols after the draw.
bool CastingResultStillInRoster(const CastingPullResult& result);

// "★ NEW! 영입!", "★MAX 컴백!" or "★+N 컴백".
std::string CastingStatusText(const CastingPullResult& result);

}  // namespace vestrel
