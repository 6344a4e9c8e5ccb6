// The idol hub's Gear tab: the hub idol's two gear slots and the picker of
// the five gear items, with the items overlay's cards and their feedback.
#include <algorithm>
#include <string>

#include "screens/DirectorContext.h"
#include "screens/IdolHub.h"
#include "screens/ItemsOverlay.h"
#include "screens/RewardVisuals.h"
#include "engine/core/Time.h"
#include "engine/gui/GUI.h"
#include "rules/GameLocale.h"
#include "rules/RunnerCatalog.h"
#include "screens/IdolHubLayout.h"
#include "screens/ItemsDrawing.h"

namespace vestrel {

namespace {
using RV = RewardVisuals;
using namespace items_drawing;
}  // namespace

// Works through the tab from top to bottom and leaves early in three cases: no inventory, economy
// or idol; a locked idol, who gets only the audition card; and an equip slot that ends the pass.
void IdolHub::DrawIdolHubGearTab(const Rect& area, bool narrow) {
    // Both are optional and are dereferenced further down without another check.
    if (!ctx.stageItems || !ctx.economy) return;
    int idol = HubIdol();
    if (idol < 0) return;
    const RunnerProfile& p = RunnerCatalog::All()[idol];
    float x = area.x, W = area.width, top = area.y;

    // Without a casting record there is nothing to unlock, so the idol counts as available.
    if (ctx.idolCasting && !ctx.IsPerformerUnlocked(idol)) {
        GuiKit::DrawGlassSurface({x, top + 12, W, 92}, false, false, 14);
        // cheerTitleStyle is shared, so the centring has to be undone after this one text; the
        // title line below and other tabs draw with the same style.
        ctx.kit.cheerTitleStyle.alignment = TextAnchor::MiddleCenter;
        Text({x + 12, top + 26, W - 24, 22},
             p.DisplayName() + " · " + GameLocale::T("미영입 아이돌", "Locked Idol", "未加入アイドル", "未解锁偶像"),
             ctx.kit.cheerTitleStyle, GuiKit::MenuIconWarm);
        ctx.kit.cheerTitleStyle.alignment = TextAnchor::MiddleLeft;
        if (ctx.kit.DrawIconTextButton({x + 24, top + 56, W - 48, 36}, HudIcon::Star,
                                   GameLocale::T("오디션으로 이동", "Go to Audition", "オーディションへ", "前往选秀"),
                                   true, false)) {
            // The hub's open flag goes down before the casting panel is opened, so the hub does
            // not stay open beside it.
            ctx.overlays.squadPanelOpen = false;
            ctx.actions->OpenCastingPanel();
        }
        return;
    }

    // The cards below report what they did through the items overlay's toast
    // and particles; the hub shows both over its own panel.
    auto feedback = [&] {
        // The toast runs on unscaled time, so a changed game time scale does not stretch it.
        if (Time::unscaledTime() < items.state.itemToastUntil && !items.state.itemToastText.empty()) {
            Rect t(x + 8, area.yMax() - 32, W - 16, 28);
            RV::DrawRoundedRect(t, Color(0.05f, 0.06f, 0.11f, 0.94f), 14);
            RV::DrawRoundedRim(t, RV::XpGold.WithAlpha(0.65f), 1.1f, 14);
            Text(t, items.state.itemToastText, ctx.kit.cheerCalloutStyle, RV::XpGold);
        }
        ctx.DrawCheerParticles();
    };

    int level = ctx.actions->RunnerLevel(idol);
    Text({x + 2, top, W - 96, 20},
         p.DisplayName() + " Lv." + Num(level) + " · " + GameLocale::T("장비", "Gear", "装備", "装备"),
         ctx.kit.cheerTitleStyle, GuiKit::MenuIconWarm);
    Rect chip(x + W - 84, top, 84, 20);
    RV::DrawRoundedRect(chip, RV::XpGold.WithAlpha(0.16f), 10);
    RV::DrawIcon({chip.x + 6, top + 4.5f, 11, 11}, HudIcon::Diamond, RV::XpGold);
    Text({chip.x + 18, top, 60, 20}, IdleEconomy::FormatCompact(ctx.economy->Funds()), ctx.kit.ecoValueStyle,
         RV::XpGold);

    int formation = ctx.squad.SlotOf(idol);
    // -1 stands for an empty slot, so both start out empty before the inventory fills them in.
    int g0 = -1, g1 = -1;
    ctx.stageItems->GetIdolSlots(p.Id(), g0, g1);
    float sw = (W - 8) / 2;
    // A false result ends the pass before the picker is drawn. The || also skips the second slot
    // when the first one returned false, and feedback still runs so the toast and particles do not
    // blink out for that pass.
    if (!items.DrawSelectableEquipSlot({x, top + 24, sw, 68}, 0, "슬롯 1", g0, p.Id(), p.DisplayName(), formation,
                                       narrow) ||
        !items.DrawSelectableEquipSlot({x + sw + 8, top + 24, sw, 68}, 1, "슬롯 2", g1, p.Id(), p.DisplayName(),
                                       formation, narrow)) {
        feedback();
        return;
    }

    // The picker keeps at least 80 units of height, even where the area has less left below the
    // slots.
    Rect view(x, top + 100, W, std::max(80.0f, area.yMax() - (top + 100)));
    // Rows sit 68 apart and are 62 tall, so the fifth starts at 272 and ends at 334, inside the
    // 344 units of content.
    float contentH = std::max(view.height, 344.0f);
    // The scroll limit is what the content has beyond the view: 344 units in a 200-unit view can
    // move by 144, and a view of 344 or more cannot move.
    ctx.kit.HandleMobileScrollView(105, view, state.hubGearScroll, 0, contentH - view.height);
    state.hubGearScroll = GUI::BeginScrollView(view, state.hubGearScroll, Rect(0, 0, W - 6, contentH), false, false,
                                         GUIStyle::none(), GUIStyle::none());
    // Rows are placed in content coordinates, from 0, because the scroll view already adds the
    // view's position and the scroll offset.
    for (int k = 0; k < StageItemInventory::GearCount; ++k)
        items.DrawEquipPickerRow({0, 68.0f * k, W - 6, 62}, k, p.Id(), p.DisplayName(), formation, narrow);
    GUI::EndScrollView();
    GuiKit::DrawMobileScrollIndicator(view, state.hubGearScroll, W - 6, contentH);
    // Drawn last, outside the scroll view, so the toast lies over the list and is not clipped by
    // it.
    feedback();
}

}  // namespace vestrel
