/*
 * Draws the idle economy's pill in the lobby header and opens the idle panel when it is pressed.
 * The upper row shows what the player holds, the lower one what is waiting, with a bar for how
 * full the wait is. Two flags, empty and full, worked out once at the top, steer the rim, icon,
 * colours and bar. The text styles belong to the kit and are shared, so they are changed for a few
 * labels and then put back.
 */
#include <algorithm>
#include <cmath>
#include <string>

#include "audio_fx/StreetAudio.h"
#include "screens/DirectorActions.h"
#include "screens/DirectorContext.h"
#include "screens/HomeDock.h"
#include "screens/RewardVisuals.h"
#include "engine/core/Event.h"
#include "engine/core/Time.h"
#include "engine/gui/GUI.h"
#include "screens/IdleSheet.h"

namespace vestrel {
namespace {
constexpr Color GemAccent{0.86f, 0.54f, 1, 1};
constexpr Color FundsText{1, 0.96f, 0.86f, 0.98f};
constexpr Color GemsText{0.95f, 0.89f, 1, 0.98f};
}  // namespace

void HomeDock::DrawIdleSupplyPill(const Rect& r) {
    // The gems branch below dereferences ctx.idolCasting, so it relies on this choice being
    // FundsAndGems only when there is one.
    SupplyPillContent content = SupplyPillContentFor(r.width, ctx.idolCasting.has_value());
    if (!ctx.economy || content == SupplyPillContent::None) return;
    ctx.kit.PrepareEconomyStyles();
    // One clock reading serves the payout, the fill and the guerrilla check, so all three describe
    // the same moment.
    std::int64_t now = IdleEconomy::NowUtcSeconds();
    IdleEconomy::Payout pending = ctx.economy->PeekPendingFandom(
        ctx.CurrentBuzzLevel(), ctx.actions->CurrentFanRateMultiplier(), ctx.actions->CurrentFundRateMultiplier(), now);
    float fill = ctx.economy->PendingFillFraction(now);
    bool empty = pending.fans <= 0 && pending.funds <= 0 && pending.sticks <= 0;
    bool full = fill >= 0.99f;
    bool guerrilla = ctx.economy->CanGuerrillaLive(now);

    Color rim;
    if (empty) {
        rim = full ? RewardVisuals::XpGold.WithAlpha(0.62f) : Color(1, 1, 1, 0.26f);
    } else {
        // p swings between 0 and 1 about every 1.5 seconds, taking the rim's alpha from 0.62 to
        // 0.92 when full and from 0.45 to 0.70 before that. An empty pill does not pulse.
        float p = 0.5f + 0.5f * std::sin(4.2f * Time::unscaledTime());
        rim = full ? RewardVisuals::XpGold.WithAlpha(0.62f + 0.3f * p)
                   : RewardVisuals::CheerRose.WithAlpha(0.45f + 0.25f * p);
    }
    Event* e = Event::current;
    bool hovered = e && r.Contains(e->mousePosition);
    RewardVisuals::DrawRoundedRect(r, hovered ? Color(0.1f, 0.13f, 0.22f, 0.86f) : Color(0.05f, 0.07f, 0.13f, 0.76f),
                                   14);
    RewardVisuals::DrawRoundedRim(r, rim, full ? 1.5f : 1.1f, 14);

    GUIStyle& small = ctx.kit.ecoSmallStyle;
    // Colour and alignment are saved here for the restore below; the font style is not, and goes
    // back to Normal.
    Color smallColor = small.normal.textColor;
    TextAnchor smallAlignment = small.alignment;
    small.fontStyle = FontStyle::Bold;
    small.alignment = TextAnchor::MiddleRight;
    auto text = [&](const Rect& at, const std::string& s, Color c) {
        small.normal.textColor = c;
        GUI::Label(at, GUIContent(s), small);
    };
    std::string funds = IdleEconomy::FormatCompact(ctx.economy->Credits());
    if (content == SupplyPillContent::FundsAndGems) {
        // 24 is the side margins of 9 plus 6 between the halves. At width 212 each half is 94:
        // funds text runs from 24 to 103, gems text from 124 to 203.
        float half = (r.width - 24) / 2;
        RewardVisuals::DrawIcon({r.x + 9, r.y + 6.5f, 13, 13}, HudIcon::Diamond, RewardVisuals::XpGold);
        text({r.x + 24, r.y + 4, half - 15, 18}, funds, FundsText);
        RewardVisuals::DrawIcon({r.x + 9 + half + 6, r.y + 6.5f, 13, 13}, HudIcon::Star, GemAccent);
        text({r.x + 9 + half + 21, r.y + 4, half - 15, 18}, IdleEconomy::FormatCompact(ctx.idolCasting->StarGems()),
             GemsText);
    } else {
        RewardVisuals::DrawIcon({r.x + 9, r.y + 6.5f, 13, 13}, HudIcon::Diamond, RewardVisuals::XpGold);
        text({r.x + 25, r.y + 4, r.width - 34, 18}, funds, FundsText);
    }
    small.fontStyle = FontStyle::Normal;
    small.alignment = smallAlignment;
    small.normal.textColor = smallColor;

    RewardVisuals::DrawRoundedRect({r.x + 9, r.y + 22, r.width - 18, 1}, Color(1, 1, 1, 0.12f), 0);
    HudIcon waiting = full ? HudIcon::Gift : HudIcon::Heart;
    Color waitingColor = full ? RewardVisuals::XpGold : empty ? RewardVisuals::DimIcon : RewardVisuals::CheerRose;
    RewardVisuals::DrawIcon({r.x + 9, r.y + 25.5f, 13, 13}, waiting, waitingColor);
    GUIStyle& value = ctx.kit.ecoValueStyle;
    Color valueColor = value.normal.textColor;
    value.fontSize = 12;
    value.normal.textColor = full ? RewardVisuals::XpGold : Color::white;
    GUI::Label({r.x + 25, r.y + 23, r.width - 34, 18}, GUIContent("+" + IdleEconomy::FormatCompact(pending.fans)),
               value);
    // The size returns to a fixed 13, not to a saved value, so it has to match the size other
    // users of this style expect.
    value.fontSize = 13;
    value.normal.textColor = valueColor;

    // Anything waiting shows at least 6% of the bar, so a fill of 0.01 is still visible; an empty
    // payout gets no such floor.
    RewardVisuals::DrawColorBar({r.x + 9, r.y + r.height - 6, r.width - 18, 3}, std::max(fill, empty ? 0.0f : 0.06f),
                                full ? RewardVisuals::XpGold : RewardVisuals::CheerRose);
    // One dot serves both signals, and the guerrilla colour wins when both hold.
    if (full || guerrilla)
        RewardVisuals::DrawRoundedRect({r.x + r.width - 8, r.y + 3, 6, 6},
                                       guerrilla ? RewardVisuals::BurstCyan : RewardVisuals::XpGold, 3);

    if (GUI::Button(r, GUIContent::none, GUIStyle::none())) {
        if (ctx.streetAudio) ctx.streetAudio->PlayUiTap();
        OverlayRouter& o = ctx.overlays;
        // The other overlays close first, so the idle panel does not open beside one of them.
        o.coursePickerOpen = o.squadPanelOpen = o.itemsPanelOpen = o.castingPanelOpen = o.cheerRoomOpen = false;
        ctx.overlays.idlePanelOpen = true;
    }
}

}  // namespace vestrel
