/*
 * Draws the stage production tab of the items overlay: a funds pill, one card per pillar and a
 * footer line. DrawStageProductionView picks a card height from the area and sets the cards out
 * plainly or in a scroll view. DrawStageProductionCard reads the pillar's level from
 * ctx.stageItems and the funds from ctx.economy, draws the card and handles a press on its upgrade
 * button. A bought level is passed to the street for stage lighting and answered with a sound,
 * particles and the toast that DrawItemsOverlay shows. The scroll position is state.itemsScroll,
 * which the gear picker uses too.
 */
#include <algorithm>
#include <cstdio>
#include <string>

#include "audio_fx/StreetAudio.h"
#include "screens/DirectorContext.h"
#include "screens/ItemsOverlay.h"
#include "screens/RewardVisuals.h"
#include "engine/core/Event.h"
#include "engine/gui/GUI.h"
#include "engine/render/Texture2D.h"
#include "screens/ItemsDrawing.h"
#include "screens/ItemsLayout.h"
#include "world/CoastalStreet.h"

namespace vestrel {
namespace {
using RV = RewardVisuals;
using Inv = StageItemInventory;

using namespace items_drawing;
}  // namespace

// The flag is set before the load, so a photo that fails to load is not tried again on each draw.
// The pointer is borrowed from stageLightingPhoto; null sends the card to its icon.
const Texture2D* ItemsOverlay::StageLightingPhoto() {
    if (!stageLightingPhotoLoaded) {
        stageLightingPhotoLoaded = true;
        stageLightingPhoto = Texture2D::Load(Inv::StageLightingResourcePath);
    }
    return stageLightingPhoto.get();
}

HudIcon ItemsOverlay::PillarHudIcon(int id) {
    switch (id) {
        case 0: return HudIcon::Star;
        case 1: return HudIcon::Burst;
        default: return HudIcon::Heart;
    }
}

void ItemsOverlay::DrawStageProductionView(const Rect& area) {
    if (!ctx.stageItems || !ctx.economy) return;
    Text(Rect(area.x + 2, area.y, area.width - 114, 32), "팀 전체 적용 · 정산금 단독 업그레이드", ctx.kit.cheerSubStyle,
         Color(0.84f, 0.9f, 0.98f, 0.88f));
    Rect pill(area.xMax() - 106, area.y + 1, 106, 30);
    RV::DrawRoundedRect(pill, RV::XpGold.WithAlpha(0.2f), 14);
    RV::DrawRoundedRim(pill, RV::XpGold.WithAlpha(0.68f), 1.1f, 14);
    Text(pill, "정산 " + IdleEconomy::FormatCompact(ctx.economy->Funds()), ctx.kit.cheerPillStyle, RV::XpGold);
    float ch = StageProductionCardHeight(area.height);
    // The cards keep their least height; where a short landscape screen has
    // no room for all three above the footer they scroll, rather than run
    // under the footer and off the screen out of reach.
    Rect view(area.x, area.y + 38, area.width, area.yMax() - 26 - (area.y + 38));
    // The last card has no gap under it, hence the - 10. With three pillars an area 481 high gives
    // cards of 126 and content of 398 against a view of 417, so they fit. An area 300 high holds
    // the cards at 94, and content of 302 in a view of 236 scrolls by up to 66.
    float content = Inv::PillarCount * (ch + 10) - 10;
    if (content <= view.height) {
        for (int i = 0; i < Inv::PillarCount; ++i)
            DrawStageProductionCard(Rect(area.x, view.y + i * (ch + 10), area.width, ch), i);
    } else {
        ctx.kit.HandleMobileScrollView(107, view, state.itemsScroll, 0, content - view.height);
        state.itemsScroll = GUI::BeginScrollView(view, state.itemsScroll, Rect(0, 0, area.width - 6, content), false,
                                                 false, GUIStyle::none(), GUIStyle::none());
        for (int i = 0; i < Inv::PillarCount; ++i)
            DrawStageProductionCard(Rect(0, i * (ch + 10), area.width - 6, ch), i);
        GUI::EndScrollView();
        GuiKit::DrawMobileScrollIndicator(view, state.itemsScroll, area.width - 6, content);
    }
    Text(Rect(area.x, area.yMax() - 24, area.width, 20), "무대 조명을 올리면 3D 무대 연출과 방치 팬덤 유입이 함께 강해집니다",
         ctx.kit.cheerMicroCenterStyle, Color(0.72f, 0.78f, 0.88f, 0.82f));
}

void ItemsOverlay::DrawStageProductionCard(const Rect& rect, int id) {
    StageProductionId pid = static_cast<StageProductionId>(id);
    int lv = ctx.stageItems->LevelOf(pid);
    std::int64_t cost = Inv::UpgradeCostFunds(pid, lv);
    bool max = lv > 8;
    // False at the top level whatever the funds, so this one flag decides the rim, the button's
    // look, the hover and whether the button takes a press.
    bool affordable = !max && ctx.economy->Funds() >= cost;
    Color accent = Inv::PillarAccent(pid), tier = Inv::TierColor(lv);
    float x = rect.x, y = rect.y, right = rect.xMax();

    RV::DrawRoundedRect(rect, Color(0.08f, 0.1f, 0.17f, 0.92f), 15);
    RV::DrawRoundedRim(rect, accent.WithAlpha(affordable ? 0.72f : 0.35f), affordable ? 1.4f : 1, 15);

    const Texture2D* photo = pid == StageProductionId::StageLighting ? StageLightingPhoto() : nullptr;
    if (photo) {
        RV::DrawRoundedRect(Rect(x + 11, y + 11, 54, 54), Color(0.04f, 0.05f, 0.09f, 0.96f), 11);
        GUI::DrawTexture(Rect(x + 12.5f, y + 12.5f, 51, 51), photo, ScaleMode::ScaleAndCrop);
        RV::DrawRoundedRim(Rect(x + 11, y + 11, 54, 54), tier.WithAlpha(0.85f), 1.4f, 11);
        Rect badge(x + 25, y + 50, 38, 13);
        RV::DrawRoundedRect(badge, Color(0.04f, 0.05f, 0.1f, 0.9f), 5);
        Text(badge, Inv::TierTag(lv) + "·L" + Num(lv), ctx.kit.cheerMicroCenterStyle, tier);
    } else {
        RV::DrawRoundedRect(Rect(x + 11, y + 11, 54, 54), accent.WithAlpha(0.18f), 12);
        RV::DrawRoundedRim(Rect(x + 11, y + 11, 54, 54), tier.WithAlpha(0.75f), 1.2f, 12);
        RV::DrawIcon(Rect(x + 25, y + 19, 26, 26), PillarHudIcon(id), accent);
        Text(Rect(x + 11, y + 50, 54, 13), Inv::TierTag(lv) + " L" + Num(lv), ctx.kit.cheerMicroCenterStyle, tier);
    }

    float bx = right - 116, by = y + 14;
    Rect btn(bx, by, 104, 44);
    bool hovered = affordable && PointerIn(btn);
    GuiKit::DrawGlassSurface(btn, affordable, hovered, 12);
    if (affordable) RV::DrawRoundedRim(btn, accent.WithAlpha(hovered ? 0.96f : 0.74f), 1.4f, 12);
    if (max) Text(Rect(bx + 4, by + 5, 96, 18), "★ MAX", ctx.kit.cheerBtnStyle, RV::XpGold);
    else
        Text(Rect(bx + 4, by + 5, 96, 18), "업그레이드", ctx.kit.cheerBtnStyle,
             affordable ? Color::white : Color(0.7f, 0.74f, 0.82f, 0.45f));
    Text(Rect(bx + 4, by + 24, 96, 15), max ? std::string("Lv.9 완성") : IdleEconomy::FormatCompact(cost) + " 정산",
         ctx.kit.cheerMicroCenterStyle, max || affordable ? RV::XpGold : Color(0.86f, 0.56f, 0.58f, 0.85f));
    // TryUpgrade runs only when the card is affordable and its button was pressed, and the effects
    // follow only if it reports success. lv still holds the level before the purchase, which the
    // tier comparison needs; the rest of the card shows that old level until the next draw.
    if (affordable && InvisibleButton(btn) && ctx.stageItems->TryUpgrade(&*ctx.economy, pid)) {
        int now = ctx.stageItems->LevelOf(pid);
        if (pid == StageProductionId::StageLighting && ctx.street) ctx.street->SetStageLightingLevel(now);
        bool tierChanged = Inv::TierTag(now) != Inv::TierTag(lv);
        if (ctx.streetAudio) {
            if (tierChanged) ctx.streetAudio->PlayLevelUp();
            else ctx.streetAudio->PlayRewardClaim();
        }
        ctx.SpawnCheerBurstParticles(Vector2(bx + 52, by + 22), accent, tierChanged ? 20 : 12);
        ShowItemToast(Inv::PillarName(pid) + " Lv." + Num(now) + " [" + Inv::TierTag(now) + "] 강화 완료!", 2.4f);
    }

    float tx = x + 76, tw = std::max(bx - tx - 10, 80.0f);
    // The name shrinks before its level ("Lv.1/9") goes to the ellipsis.
    std::string title = Inv::PillarName(pid) + "  Lv." + Num(lv) + "/" + Num(Inv::MaxLevel);
    Text(Rect(tx, y + 10, tw, 20), title, ctx.kit.FitMenuLabel(ctx.kit.cheerTitleStyle, title, tw, 14, 11), Color::white);
    // The title style is shared, so its size goes back to 14; a title shrunk toward 11 would
    // otherwise carry into the next text drawn with it.
    ctx.kit.cheerTitleStyle.fontSize = 14;
    Text(Rect(tx, y + 30, tw, 16), Inv::PillarVisualTag(pid, lv), ctx.kit.cheerMicroStyle, Lift(accent, 0.35f));
    float wide = right - 14 - tx;
    // The stats line sits level with the button's lower half: it keeps left of it, shrunk to fit.
    std::string stats = ctx.stageItems->PillarStatsLine(pid);
    // A copy, so that shrinking it leaves the shared cheerSubStyle at its own size.
    GUIStyle statsStyle = ctx.kit.cheerSubStyle;
    Text(Rect(tx, y + 47, tw, 17), stats,
         ctx.kit.FitMenuLabel(statsStyle, stats, tw, ctx.kit.cheerSubStyle.fontSize, 8), Color::white);
    // The hint starts at y + 66, below the button's end at y + 58, so it may use the full width.
    // On a card of the least height, 94, it ends at y + 82, just where the level bar begins.
    Text(Rect(tx, y + 66, wide, 16), Inv::PillarNextHint(pid, lv), ctx.kit.cheerMicroStyle,
         Color(0.76f, 0.84f, 0.94f, 0.86f));
    // A float fraction: an integer division would leave the bar empty until level 9.
    RV::DrawColorBar(Rect(x + 12, rect.yMax() - 12, rect.width - 24, 5), LevelBarFraction(lv, Inv::MaxLevel), tier,
                     std::nullopt, 2.5f);
}

}  // namespace vestrel
