/*
 * Runs the items overlay: opening and closing it, its frame and tabs, and the character gear tab.
 * DrawItemsOverlay lays out the panel, handles a press outside or Escape, then draws the tabs, the
 * close button and the active tab's content, with toast and particles on top. The gear tab goes
 * from idol strip to header, slot cards and picker rows; they share the selected idol and slot in
 * state, so a press higher up steers what is drawn below it. Gear changes go through
 * ctx.stageItems, paid from ctx.economy. OpenItemsPanel stores where the overlay was opened from,
 * and CloseItemsPanel leads back there.
 */
#include <algorithm>
#include <cstdio>
#include <string>

#include "audio_fx/StreetAudio.h"
#include "screens/CheerRoomOverlay.h"
#include "screens/DirectorContext.h"
#include "screens/ItemsOverlay.h"
#include "screens/RewardVisuals.h"
#include "engine/core/Event.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/gui/GUI.h"
#include "engine/gui/GuiDraw.h"
#include "engine/render/Texture2D.h"
#include "rules/GameLocale.h"
#include "rules/RunSession.h"
#include "rules/RunnerCatalog.h"
#include "rules/SquadTactics.h"
#include "screens/ItemsDrawing.h"
#include "screens/ItemsLayout.h"

namespace vestrel {
namespace {
using RV = RewardVisuals;
using Inv = StageItemInventory;

using namespace items_drawing;

// The cast checks nothing. Ids get here only after a range test against Inv::GearCount or from the
// picker's loop over it.
StageGearId Gear(int id) { return static_cast<StageGearId>(id); }

// The slot label of the header: short forms where the card is narrow.
const char* SlotLabel(int slot, bool narrow) {
    // A negative slot, meaning an idol outside the squad, falls to the default and reads as
    // waiting.
    switch (slot) {
        case 0: return narrow ? "선봉" : "선봉(ATK↑)";
        case 1: return narrow ? "★센터" : "★센터(효과↑)";
        case 2: return narrow ? "앵커" : "앵커(DEF↑)";
        default: return narrow ? "대기" : "대기중";
    }
}
}  // namespace

bool ItemsOverlay::IsOpen() const { return ctx.overlays.itemsPanelOpen; }

// Sets the tab, idol, slot and way back before OpenRosterOverlayAlone is handed the overlay's
// flag, so the first draw already has them. openProduction is the ItemPanelMode value as an int,
// and a preferredSlot above 0 means the second slot.
void ItemsOverlay::OpenItemsPanel(int preferredPerformer, int openProduction, int preferredSlot,
                                  ItemsReturnTarget returnTo) {
    if (!ctx.IsHome) ctx.actions->ReturnHome();
    int index = preferredPerformer;
    // An index that names no idol falls back to the squad: the member in slot 1, the centre, or
    // the first performer when that slot is empty. With an empty squad it is idol 0. If idol 4
    // stands in slot 1, an invalid preferred index selects idol 4.
    if (!ctx.IsValidIdol(index)) {
        if (ctx.squad.Count() == 0) index = 0;
        else index = ctx.squad.Item(1) >= 0 ? ctx.squad.Item(1) : ctx.squad.PerformerAt(0);
    }
    state.itemPanelMode = static_cast<ItemPanelMode>(openProduction);
    state.itemsSelectedPerformer = index;
    state.itemsReturnTarget = returnTo;
    state.itemsSelectedSlot = preferredSlot > 0 ? 1 : 0;
    // The offset left by the last visit may belong to the other tab's list.
    state.itemsScroll = Vector2(0, 0);
    ctx.OpenRosterOverlayAlone(&OverlayRouter::itemsPanelOpen);
    if (ctx.streetAudio) ctx.streetAudio->PlayUiTap();
}

void ItemsOverlay::CloseItemsPanel() {
    // The target is copied and the stored one put back to Home before the switch, so a way back is
    // followed once.
    ItemsReturnTarget target = state.itemsReturnTarget;
    ctx.overlays.itemsPanelOpen = false;
    state.itemsReturnTarget = ItemsReturnTarget::Home;
    if (ctx.streetAudio) ctx.streetAudio->PlayUiBack();
    switch (target) {
        case ItemsReturnTarget::IdleEconomy: ctx.overlays.idlePanelOpen = true; break;
        case ItemsReturnTarget::CheerRoom:
            ctx.overlays.cheerRoomOpen = true;
            // The idol selected here is handed to the cheer room. With an empty catalog Count() -
            // 1 is -1; the inner max lifts it to 0, since std::clamp needs a low bound no greater
            // than the high one.
            cheer.state.cheerSelectedPerformer =
                std::clamp(state.itemsSelectedPerformer, 0, std::max(0, RunnerCatalog::Count() - 1));
            ctx.actions->PreviewCheerPerformerOnHomeStage(cheer.state.cheerSelectedPerformer);
            break;
        case ItemsReturnTarget::Squad:
            ctx.overlays.squadPanelOpen = true;
            ctx.actions->PoseHomeParty();
            ctx.actions->FrameHome();
            break;
        case ItemsReturnTarget::Home: break;
    }
}

// Used by DrawGearPhotoThumb when a piece has no photo. Id 4 and anything outside 0 to 3 get the
// crown.
HudIcon ItemsOverlay::GearHudIcon(int id) {
    switch (id) {
        case 0: return HudIcon::Shield;
        case 1: return HudIcon::Diamond;
        case 2: return HudIcon::Star;
        case 3: return HudIcon::Heart;
        default: return HudIcon::Crown;
    }
}

// Takes the idol's role cast to int; values other than 0 to 2 share the last name.
std::string ItemsOverlay::RoleDisplayName(int role) {
    switch (role) {
        case 0: return "스트라이커";
        case 1: return "디펜더";
        case 2: return "힐러";
        default: return "러너";
    }
}

// Gives null for an id outside the gear range, a test that also protects the two arrays, and for a
// photo that failed to load; DrawGearPhotoThumb then draws an icon. The pointer is borrowed from
// GearPhotoCache, so callers must not delete it.
const Texture2D* ItemsOverlay::GearPhoto(int id) {
    if (id < 0 || id >= Inv::GearCount) return nullptr;
    // One attempt per id: a missing photo stays missing until restart.
    if (!GearPhotoLoaded[id]) {
        GearPhotoLoaded[id] = true;
        GearPhotoCache[id] = Texture2D::Load(Inv::GearResourcePath(Gear(id)));
    }
    return GearPhotoCache[id].get();
}

// There is one toast: a new text replaces the one showing and starts its own time. The end is kept
// on the unscaled clock, the same one DrawItemsOverlay compares against, so the two have to change
// together.
void ItemsOverlay::ShowItemToast(const std::string& text, float seconds) {
    state.itemToastText = text;
    state.itemToastUntil = Time::unscaledTime() + seconds;
}

// Draws the back plate, the photo or icon, the rim and the badge in that order, so rim and badge
// lie over the picture. level counts only when unlocked is true; a locked piece gets a grey rim
// and the not-owned badge. dimmed acts only on a photo, as the icon is toned by unlocked alone.
void ItemsOverlay::DrawGearPhotoThumb(const Rect& rect, int id, int level, bool unlocked, bool showBadge, bool dimmed) {
    Color c = Inv::GearAccent(Gear(id));
    Color rim = unlocked ? Inv::TierColor(level) : Color(0.45f, 0.5f, 0.6f, 1);
    float border = unlocked ? 1.5f : 1.0f;
    if (rect.width < 38) border = 1.1f;
    // The corner radius follows the width within 4 to 11: a thumb 50 wide gets 9.
    float r = std::clamp(0.18f * rect.width, 4.0f, 11.0f);
    RV::DrawRoundedRect(rect, Color(0.04f, 0.05f, 0.09f, 0.96f), r);
    // The picture is inset by the border but by at least 1.2. An unlocked thumb 50 wide holds a
    // picture of 47, and a locked one, with its border of 1, a picture of 47.6. The floor of 1
    // keeps the size positive in a tiny rect.
    float g = std::max(border, 1.2f);
    Rect inner(rect.x + g, rect.y + g, std::max(rect.width - 2 * g, 1.0f), std::max(rect.height - 2 * g, 1.0f));
    if (const Texture2D* photo = GearPhoto(id)) {
        // GUI::color tints what is drawn after it, so the old value is put back right after the
        // photo; otherwise the rim, the badge and later controls would be dimmed too.
        Color saved = GUI::color;
        if (!unlocked || dimmed) GUI::color = Color(0.56f, 0.6f, 0.68f, 0.78f);
        GUI::DrawTexture(inner, photo, ScaleMode::ScaleAndCrop);
        GUI::color = saved;
    } else {
        RV::DrawRoundedRect(inner, Color(c.r, c.g, c.b, unlocked ? 0.2f : 0.08f), std::max(r - 1, 2.0f));
        float e = 0.56f * inner.width;
        RV::DrawIcon(Rect(inner.center().x - e / 2, inner.center().y - e / 2, e, e), GearHudIcon(id),
                     unlocked ? c : RV::DimIcon);
    }
    RV::DrawRoundedRim(rect, rim.WithAlpha(unlocked ? 0.92f : 0.45f), border, r);
    // A thumb under 42 wide has no room for the badge, so the narrow slot card's thumb of 38 goes
    // without one although it asks for it. At 50 wide the owned badge takes its full 42; at 42
    // wide it is cut to 38, which leaves 2 units on either side.
    if (!showBadge || rect.width < 42) return;
    float bw = std::min(unlocked ? 42.0f : 36.0f, rect.width - 4);
    Rect badge(rect.xMax() - bw - 2, rect.yMax() - 16, bw, 14);
    RV::DrawRoundedRect(badge, Color(0.04f, 0.05f, 0.1f, 0.92f), 5);
    if (unlocked)
        Text(badge, Inv::TierTag(level) + "·L" + Num(level), ctx.kit.cheerMicroCenterStyle, Inv::TierColor(level));
    else Text(badge, "미보유", ctx.kit.cheerMicroCenterStyle, Color(0.72f, 0.76f, 0.86f, 0.9f));
}

// The active tab takes no press, so onClick cannot switch to the tab already shown and reset its
// scroll. onClick runs inside this call, which is why a caller may pass a lambda that captures its
// locals by reference.
void ItemsOverlay::DrawModeTabButton(const Rect& rect, const std::string& label, HudIcon icon, bool active,
                                     Color accent, const std::function<void()>& onClick) {
    GuiKit::DrawGlassSurface(rect, active, PointerIn(rect), 12);
    if (active) {
        RV::DrawRoundedRect(rect, accent.WithAlpha(0.22f), 12);
        RV::DrawRoundedRim(rect, accent.WithAlpha(0.9f), 1.4f, 12);
    }
    RV::DrawIcon(Rect(rect.x + 10, rect.y + rect.height / 2 - 8, 16, 16), icon,
                 active ? accent : Color(0.75f, 0.8f, 0.88f, 0.72f));
    Text(Rect(rect.x + 28, rect.y, rect.width - 32, rect.height), label, ctx.kit.cheerBtnStyle,
         active ? Color::white : Color(0.78f, 0.82f, 0.9f, 0.78f));
    if (!active && InvisibleButton(rect) && onClick) onClick();
}

// Draws back to front in one pass. The early returns matter: once the overlay has been closed,
// nothing more of it is drawn in that pass.
void ItemsOverlay::DrawItemsOverlay() {
    // The drawing below dereferences both the inventory and the economy. The flag is cleared
    // directly here, so the stored return target is not followed.
    if (!ctx.stageItems || !ctx.economy) {
        ctx.overlays.itemsPanelOpen = false;
        return;
    }
    int roster = RunnerCatalog::Count();
    // The index is used below for the accent and to look up the catalog, so a stale one becomes 0
    // first. With an empty roster 0 is still out of range, and DrawCharacterEquipmentView returns
    // before looking anything up.
    if (state.itemsSelectedPerformer < 0 || state.itemsSelectedPerformer >= roster) state.itemsSelectedPerformer = 0;
    ctx.kit.PrepareMenuStyles();
    ctx.kit.EnsureCheerStyles();
    float s = GuiKit::NativeUiScale();
    // From here on rects are in GUI units, pixels divided by s: a screen 1080 pixels wide at scale
    // 2 is 540 units. The frame object lives until the function returns, whichever return that is.
    GuiKit::ScaledFrame frame(s);
    Rect safe = GuiKit::NativeSafeRect(s);
    float W = Screen::width() / s, H = Screen::height() / s;
    bool production = state.itemPanelMode == ItemPanelMode::StageProduction;
    ItemsOverlayLayout l = LayOutItemsOverlay(W, H, safe, production);
    RV::DrawRoundedRect(Rect(0, 0, W, H), GuiKit::MenuScrim, 0);

    Event* e = Event::current;
    // Both tests come before the panel's controls, and Use() marks the event as handled, so the
    // same press or key does not also act on something else. The toast normally sits above the
    // panel, so a press on it counts as outside and closes the overlay.
    bool outside = e && e->type == EventType::MouseDown && !l.panel.Contains(e->mousePosition);
    bool escape = e && e->type == EventType::KeyDown && e->keyCode == KeyCode::Escape;
    if (outside || escape) {
        e->Use();
        CloseItemsPanel();
        return;
    }

    Color accent = production ? RV::XpGold : RV::RunnerAccent(state.itemsSelectedPerformer);
    RV::DrawRoundedRect(l.panel, Color(0.05f, 0.06f, 0.11f, 0.96f), 20);
    RV::DrawRoundedRim(l.panel, accent.WithAlpha(0.62f), 1.4f, 20);

    // The picker list and the pillar cards share itemsScroll, so an offset from one tab must not
    // carry into the other. The idol strip has its own offset and keeps it.
    auto switchTo = [this](ItemPanelMode mode) {
        state.itemPanelMode = mode;
        state.itemsScroll = Vector2(0, 0);
        if (ctx.streetAudio) ctx.streetAudio->PlayUiSwitch();
    };
    DrawModeTabButton(l.gearTab, "캐릭터 장비", HudIcon::Diamond, !production, RV::BurstCyan,
                      [&] { switchTo(ItemPanelMode::CharacterGear); });
    DrawModeTabButton(l.productionTab, "무대 프로덕션", HudIcon::Star, production, RV::XpGold,
                      [&] { switchTo(ItemPanelMode::StageProduction); });

    if (ctx.kit.DrawIconButton(l.close, HudIcon::Close, true, false)) {
        CloseItemsPanel();
        return;
    }

    // The tab drawn is the one the frame was laid out for, even when a tab
    // button switched the mode just now.
    if (production) DrawStageProductionView(l.content);
    else if (!DrawCharacterEquipmentView(l.content)) return;

    // Drawn after the content so it stays visible on a short screen, where it has no room above
    // the panel and overlaps the tabs.
    if (Time::unscaledTime() < state.itemToastUntil && !state.itemToastText.empty()) {
        Rect t = l.Toast();
        RV::DrawRoundedRect(t, Color(0.05f, 0.06f, 0.11f, 0.94f), 14);
        RV::DrawRoundedRim(t, RV::XpGold.WithAlpha(0.65f), 1.1f, 14);
        Text(t, state.itemToastText, ctx.kit.cheerCalloutStyle, RV::XpGold);
    }
    ctx.DrawCheerParticles();
}

// Returns false only when a press on an idol not yet owned has replaced the overlay with the
// casting panel; the caller then stops drawing. In the other cases it returns true, also when it
// stops early because a slot card acted.
bool ItemsOverlay::DrawCharacterEquipmentView(const Rect& area) {
    const std::vector<RunnerProfile>& all = RunnerCatalog::All();
    int n = static_cast<int>(all.size());
    if (n == 0) return true;
    bool narrow = area.width < 410;
    CharacterGearLayout l = LayOutCharacterGear(area, n, narrow);
    const IdolStripLayout& st = l.strip;
    int squadCount = ctx.squad.Count();

    // Idol strip.
    if (st.scrolls) {
        // In an area 510 wide with 7 idols the cards are 98 wide and the strip 716, so it scrolls
        // sideways by up to 206. A roster that fits goes into a plain group instead. Both put the
        // origin at the strip's corner, so Card(j) serves either.
        ctx.kit.HandleMobileScrollView(101, l.stripView, state.itemsIdolStripScroll, st.contentWidth - area.width, 0);
        state.itemsIdolStripScroll = GUI::BeginScrollView(l.stripView, state.itemsIdolStripScroll,
                                                    Rect(0, 0, st.contentWidth, st.cardHeight), false, false,
                                                    GUIStyle::none(), GUIStyle::none());
    } else {
        GUI::BeginGroup(l.stripView);
    }
    // The container closed must be the kind that was opened, so the loop's early exit and its
    // normal end share this.
    auto endStrip = [&] {
        if (st.scrolls) GUI::EndScrollView();
        else GUI::EndGroup();
    };
    for (int j = 0; j < n; ++j) {
        Rect r = st.Card(j);
        bool selected = j == state.itemsSelectedPerformer;
        // Without idolCasting each idol counts as owned.
        bool owned = !ctx.idolCasting || ctx.idolCasting->IsUnlocked(j);
        int slot = ctx.squad.SlotOf(j);
        int worn = ctx.stageItems->EquippedCountFor(all[j].Id());
        Color aj = RV::RunnerAccent(j);
        RV::DrawRoundedRect(r, selected ? aj.WithAlpha(0.28f) : Color(0.09f, 0.11f, 0.17f, owned ? 0.84f : 0.52f), 10);
        RV::DrawRoundedRim(r, selected ? aj : (slot == 1 ? RV::XpGold : GuiKit::MenuLine), selected ? 1.6f : 0.9f, 10);
        std::string status;
        Color statusColour;
        // Ownership is tested first, so an idol not owned says so whatever its slot. Slot 1 is the
        // centre and gets gold, a negative slot is outside the squad, and the others take their
        // title from SquadTactics. An owned idol then gets its worn gear added, as in "★센터 · 1/2".
        if (!owned) {
            status = "미영입";
            statusColour = Color(0.7f, 0.62f, 0.84f, 0.85f);
        } else if (slot == 1) {
            status = "★센터";
            statusColour = RV::XpGold;
        } else if (slot < 0) {
            status = "대기";
            statusColour = Color(0.62f, 0.66f, 0.74f, 0.75f);
        } else {
            status = SquadTactics::PositionTitle(slot);
            statusColour = RV::BurstCyan;
        }
        if (owned) status += (narrow ? "·" : " · ") + Num(worn) + "/2";
        Color nameColour = selected ? Color::white : Color(0.84f, 0.88f, 0.95f, owned ? 0.85f : 0.58f);
        Color border = selected ? aj : GuiKit::MenuLine;
        if (narrow) {
            RV::DrawPortraitThumb(Rect(r.x + r.width / 2 - 12, r.y + 3, 24, 24), ctx.RunnerPortrait(j), border,
                                  1.1f, !owned, true);
            Text(Rect(r.x + 2, r.y + 27, r.width - 4, 15), all[j].DisplayName(), ctx.kit.cheerMicroCenterStyle,
                 nameColour);
            Text(Rect(r.x + 2, r.y + 41, r.width - 4, 15), status, ctx.kit.cheerMicroCenterStyle, statusColour);
        } else {
            RV::DrawPortraitThumb(Rect(r.x + 5, r.y + 7, 30, 30), ctx.RunnerPortrait(j), border, 1.2f, !owned,
                                  true);
            Text(Rect(r.x + 38, r.y + 5, r.width - 40, 17), all[j].DisplayName(), ctx.kit.cheerSubStyle, nameColour);
            Text(Rect(r.x + 38, r.y + 23, r.width - 40, 15), status, ctx.kit.cheerMicroStyle, statusColour);
        }
        // The button is asked for on each card, selected or not; a press on the selected one is
        // dropped, so it neither changes anything nor makes a sound.
        if (!InvisibleButton(r) || selected) continue;
        if (!owned) {
            // The container must be closed before leaving the loop, or the GUI's begin and end
            // calls would no longer pair up. The flag is cleared without CloseItemsPanel, so the
            // way back stored at opening is not taken.
            endStrip();
            ctx.overlays.itemsPanelOpen = false;
            ctx.actions->OpenCastingPanel();
            return false;
        }
        // Cards before this one were drawn with the old selection, but the header, slots and
        // picker below read the new one in this same pass.
        state.itemsSelectedPerformer = j;
        if (ctx.streetAudio) ctx.streetAudio->PlayUiSwitch();
    }
    endStrip();
    if (st.scrolls)
        GuiKit::DrawMobileScrollIndicator(l.stripView, state.itemsIdolStripScroll, st.contentWidth, st.cardHeight);

    // Header card of the selected idol.
    int i = state.itemsSelectedPerformer;
    // The index is in range here: DrawItemsOverlay corrected a stale one, and the strip stores
    // only indices from its own loop.
    const RunnerProfile& idol = all[i];
    Color ai = RV::RunnerAccent(i);
    int formation = ctx.squad.SlotOf(i);
    const Rect& h = l.header;
    RV::DrawRoundedRect(h, Color(0.08f, 0.1f, 0.16f, 0.94f), 14);
    RV::DrawRoundedRim(h, ai.WithAlpha(0.58f), 1.2f, 14);
    RV::DrawPortraitThumb(Rect(area.x + 8, h.y + 7, 52, 52), ctx.RunnerPortrait(i),
                          RV::GradeColor(idol.Grade()), 1.8f, false, true);
    // The title gives way to the funds pill. In an area 510 wide tw is 430 and the title gets 334,
    // so it ends at 404, 6 short of the pill at 410.
    float tx = area.x + 70, tw = area.width - 80, pillW = narrow ? 78 : 92;
    int level = ctx.actions->RunnerLevel(i);
    std::string title = "Lv." + Num(level) + " " + idol.DisplayName() + " [" + idol.GradeTag() + "] · " +
                        RoleDisplayName(static_cast<int>(idol.Role())) + " · " + SlotLabel(formation, narrow);
    // The title shrinks before it loses its role and slot to the ellipsis.
    float titleW = std::max(tw - pillW - 4, 60.0f);
    Text(Rect(tx, h.y + 5, titleW, 19), title, ctx.kit.FitMenuLabel(ctx.kit.cheerTitleStyle, title, titleW, 14, 11),
         Color::white);
    // The fit may leave the shared style smaller, so 14 is set again before another text uses it.
    ctx.kit.cheerTitleStyle.fontSize = 14;
    Rect pill(area.x + area.width - pillW - 8, h.y + 5, pillW, 20);
    RV::DrawRoundedRect(pill, RV::XpGold.WithAlpha(0.18f), 10);
    RV::DrawRoundedRim(pill, RV::XpGold.WithAlpha(0.62f), 1, 10);
    Text(pill, "정산 " + IdleEconomy::FormatCompact(ctx.economy->Funds()), ctx.kit.cheerMicroCenterStyle, RV::XpGold);
    int bonusHp = 0, bonusAtk = 0;
    float def = 0, heal = 0;
    ctx.stageItems->GetEquippedCombatStats(idol.Id(), formation, bonusHp, bonusAtk, def, heal);
    // Defence counts only above 0.001, the same threshold at or below which GearStatsLine prints
    // it as 0.
    bool boosted = bonusHp > 0 || bonusAtk > 0 || def > 0.001f;
    Text(Rect(tx, h.y + 25, tw, 17),
         GearStatsLine(RunSession::RunnerMaxHealth(level), bonusHp, RunSession::RunnerAttack(level), bonusAtk, def),
         ctx.kit.cheerSubStyle, boosted ? RV::HpHigh : Color(0.84f, 0.88f, 0.95f, 0.92f));
    // -1 stands for an empty slot; the slot cards take an id outside the gear range as empty.
    int g0 = -1, g1 = -1;
    ctx.stageItems->GetIdolSlots(idol.Id(), g0, g1);
    Text(Rect(tx, h.y + 44, tw, 16), ctx.stageItems->IdolActiveEffectsLine(idol.Id(), formation, squadCount),
         ctx.kit.cheerMicroStyle, (g0 >= 0 || g1 >= 0) ? RV::XpGold : Color(0.68f, 0.74f, 0.84f, 0.82f));

    // The two slot cards; a card that acted has changed what the rest would show.
    if (!DrawSelectableEquipSlot(l.slots[0], 0, "슬롯 1", g0, idol.Id(), idol.DisplayName(), formation, narrow))
        return true;
    if (!DrawSelectableEquipSlot(l.slots[1], 1, "슬롯 2", g1, idol.Id(), idol.DisplayName(), formation, narrow))
        return true;

    // Read after the slot cards, so a slot pressed in this pass is already the one named in the
    // heading and filled by the picker. The number shown counts from 1.
    std::string slotNo = Num(state.itemsSelectedSlot + 1), owned = Num(ctx.stageItems->OwnedGearCount());
    std::string heading = GameLocale::T("슬롯 {0} 장비 선택 ({1}/{2})", "Select Gear · Slot {0} ({1}/{2})",
                                        "スロット{0} 装備 ({1}/{2})", "选择槽位{0}装备 ({1}/{2})");
    // Replaces each occurrence and searches again from the start, so a value must not contain its
    // own key or the loop would not end; the values here are plain digits. The placeholders let
    // each language put the numbers where its sentence needs them.
    auto fill = [&](const std::string& key, const std::string& value) {
        for (std::size_t at; (at = heading.find(key)) != std::string::npos;) heading.replace(at, key.size(), value);
    };
    fill("{0}", slotNo);
    fill("{1}", owned);
    // LayOutCharacterGear also sizes the list for five rows, while the loop below runs to
    // Inv::GearCount; a change in the number of pieces has to reach all three.
    fill("{2}", "5");
    Text(l.pickerHeading, heading, ctx.kit.cheerSubStyle, RV::BurstCyan);

    const Rect& view = l.pickerView;
    // On a very short screen the layout cuts the list's height to 0, and there is nothing to
    // scroll or press.
    if (view.height <= 0) return true;
    // The content height is at least the view's, so the scroll range cannot be negative. Rows 64
    // high need 5 * 70 + 6 = 356; in a view of 348 the list scrolls by up to 8.
    ctx.kit.HandleMobileScrollView(102, view, state.itemsScroll, 0, l.pickerContentHeight - view.height);
    state.itemsScroll = GUI::BeginScrollView(view, state.itemsScroll, Rect(0, 0, area.width - 6, l.pickerContentHeight),
                                             false, false, GUIStyle::none(), GUIStyle::none());
    for (int k = 0; k < Inv::GearCount; ++k)
        DrawEquipPickerRow(l.PickerRow(k), k, idol.Id(), idol.DisplayName(), formation, narrow);
    GUI::EndScrollView();
    GuiKit::DrawMobileScrollIndicator(view, state.itemsScroll, area.width - 6, l.pickerContentHeight);
    return true;
}

// Draws one gear slot and returns false when it tried an upgrade or emptied the slot, since the
// gear ids and stats the caller holds may then be out of date. Selecting the slot returns true, as
// the heading and the picker are drawn afterwards and read the new choice.
bool ItemsOverlay::DrawSelectableEquipSlot(const Rect& rect, int slotIdx, const std::string& label, int gearIdx,
                                           const std::string& runnerId, const std::string& runnerName,
                                           int formationSlot, bool narrow) {
    bool selected = slotIdx == state.itemsSelectedSlot;
    bool present = gearIdx >= 0 && gearIdx < Inv::GearCount;
    Color c = present ? Inv::GearAccent(Gear(gearIdx)) : Color(0.45f, 0.52f, 0.65f, 0.65f);
    RV::DrawRoundedRect(rect, selected ? c.WithAlpha(0.22f) : Color(0.06f, 0.08f, 0.13f, 0.86f), 12);
    if (selected) RV::DrawRoundedRim(rect, RV::XpGold, 1.8f, 12);
    else RV::DrawRoundedRim(rect, c.WithAlpha(present ? 0.78f : 0.36f), 1, 12);
    float x = rect.x, y = rect.y, w = rect.width, h = rect.height, right = rect.xMax();
    Rect selectArea = rect;
    if (present) {
        StageGearId id = Gear(gearIdx);
        int lv = ctx.stageItems->LevelOf(id);
        // An empty tag means no resonance for this piece in this formation; the line then shows
        // its plain stats in place of the starred tag.
        std::string tag = Inv::ActiveResonanceTag(id, formationSlot, ctx.squad.Count());
        float p = narrow ? 38 : 42;
        DrawGearPhotoThumb(Rect(x + 7, y + 6, p, p), gearIdx, lv, true, true, false);
        float nx = x + 14 + p, nw = std::max(right - nx - 6, 40.0f);
        Text(Rect(nx, y + 5, nw, 17), Inv::GearName(id), ctx.kit.cheerSubStyle, Color::white);
        if (!tag.empty()) Text(Rect(nx, y + 23, nw, 16), "★ " + tag, ctx.kit.cheerMicroStyle, RV::XpGold);
        else Text(Rect(nx, y + 23, nw, 16), Inv::GearSlotShortStatsAt(id, lv), ctx.kit.cheerMicroStyle, Lift(c, 0.36f));
        float by = y + h - 26;
        // The 19 is two side margins of 7 and a gap of 5. In a card 251 wide, 36 percent would be
        // 83.5 and is held to 56, which leaves 176 for the upgrade button.
        float rw = std::clamp(0.36f * (w - 19), 40.0f, 56.0f);
        Rect remove(right - rw - 7, by, rw, 22);
        Rect upgrade(x + 7, by, w - 19 - rw, 22);
        if (lv < Inv::MaxGearLevel) {
            std::int64_t cost = Inv::GearUpgradeFundCost(id, lv);
            // The inventory decides whether the upgrade can be paid; the cost above only feeds the
            // label. Without the funds no button is made, so PerformGearUpgrade is not reached.
            bool afford = ctx.stageItems->CanAffordGearUpgrade(&*ctx.economy, id);
            RV::DrawRoundedRect(upgrade, afford ? Color(0.14f, 0.32f, 0.22f, 0.94f) : Color(0.12f, 0.14f, 0.2f, 0.72f),
                                7);
            if (afford) RV::DrawRoundedRim(upgrade, RV::HpHigh.WithAlpha(0.75f), 1, 7);
            Text(upgrade, "강화 " + IdleEconomy::FormatCompact(cost), ctx.kit.cheerMicroCenterStyle,
                 afford ? RV::HpHigh : Color(0.6f, 0.66f, 0.76f, 0.58f));
            if (afford && InvisibleButton(upgrade)) {
                PerformGearUpgrade(gearIdx, Vector2(upgrade.center().x, by + 11));
                return false;
            }
        } else {
            RV::DrawRoundedRect(upgrade, Color(0.16f, 0.14f, 0.08f, 0.85f), 7);
            Text(upgrade, "★ SSR MAX", ctx.kit.cheerMicroCenterStyle, RV::XpGold);
        }
        RV::DrawRoundedRect(remove, Color(0.26f, 0.09f, 0.13f, 0.9f), 7);
        Text(remove, "해제", ctx.kit.cheerBtnStyle, RV::HpLow);
        if (InvisibleButton(remove)) {
            ctx.stageItems->UnequipSlot(runnerId, slotIdx);
            // The emptied slot becomes the selected one, so the next piece equipped from the list
            // goes into it.
            state.itemsSelectedSlot = slotIdx;
            if (ctx.streetAudio) ctx.streetAudio->PlayUiBack();
            ShowItemToast(runnerName + " · " + label + " 해제", 1.5f);
            return false;
        }
        // The buttons start 26 above the bottom edge. Taking 29 off ends the select area 3 units
        // higher, so a press on upgrade, remove or the max label does not also select the slot.
        selectArea.height = h - 29;
    } else {
        float p = narrow ? 36 : 42;
        Rect box(x + 10, y + h / 2 - p / 2, p, p);
        RV::DrawRoundedRect(box, Color(0.1f, 0.13f, 0.2f, 0.8f), 9);
        RV::DrawRoundedRim(box, selected ? RV::XpGold : Color(0.45f, 0.52f, 0.65f, 0.45f), 1.1f, 9);
        RV::DrawIcon(Rect(box.center().x - 9, box.center().y - 9, 18, 18), HudIcon::Plus,
                     selected ? RV::XpGold : Color(0.68f, 0.74f, 0.84f, 0.75f));
        float tx = x + 18 + p, tw = right - tx - 6;
        Text(Rect(tx, y + h / 2 - 16, tw, 17), (selected ? "▶ " : "") + label + " 비어있음", ctx.kit.cheerSubStyle,
             selected ? RV::XpGold : Color(0.82f, 0.86f, 0.94f, 0.88f));
        Text(Rect(tx, y + h / 2 + 1, tw, 15), "아래 목록에서 착용", ctx.kit.cheerMicroStyle,
             Color(0.64f, 0.7f, 0.8f, 0.82f));
    }
    if (InvisibleButton(selectArea)) {
        state.itemsSelectedSlot = slotIdx;
        if (ctx.streetAudio) ctx.streetAudio->PlayUiTap();
    }
    return true;
}

// Draws one piece of gear with a button whose meaning depends on the piece: craft and equip when
// not owned, remove when the selected idol wears it, swap or equip otherwise. What it equips goes
// to state.itemsSelectedSlot. Level and wearer are read at the top, so a press shows in the row
// from the next draw on.
void ItemsOverlay::DrawEquipPickerRow(const Rect& rect, int id, const std::string& selectedRunnerId,
                                      const std::string& selectedRunnerName, int formationSlot, bool narrow) {
    StageGearId gid = Gear(id);
    int lv = ctx.stageItems->LevelOf(gid);
    // Level 0 means the piece has not been crafted yet.
    bool owned = lv > 0;
    Color c = Inv::GearAccent(gid);
    int holder = ctx.stageItems->EquippedRunnerIndex(gid);
    bool mine = owned && ctx.stageItems->EquippedRunnerId(gid) == selectedRunnerId;
    std::string tag = Inv::ActiveResonanceTag(gid, formationSlot, ctx.squad.Count());
    float x = rect.x, y = rect.y, h = rect.height, right = rect.xMax();
    RV::DrawRoundedRect(rect,
                        !owned ? Color(0.07f, 0.08f, 0.14f, 0.76f)
                               : (mine ? Color(0.11f, 0.16f, 0.24f, 0.95f) : Color(0.09f, 0.11f, 0.18f, 0.92f)),
                        12);
    RV::DrawRoundedRim(rect, c.WithAlpha(mine ? 0.92f : owned ? 0.48f : 0.24f), mine ? 1.5f : 1, 12);
    float q = narrow ? 48 : 50;
    DrawGearPhotoThumb(Rect(x + 8, y + h / 2 - q / 2, q, q), id, lv, owned, true, !owned);
    float b = narrow ? 66 : 80;
    float tx = x + 17 + q, tw = std::max(right - b - 14 - tx, 60.0f);
    std::string title = owned ? Inv::GearName(gid) + " Lv." + Num(lv) : Inv::GearName(gid);
    Text(Rect(tx, y + 8, tw, 20), title, ctx.kit.FitMenuLabel(ctx.kit.cheerTitleStyle, title, tw, 13),
         owned ? Color::white : Color(0.8f, 0.84f, 0.92f, 0.88f));
    ctx.kit.cheerTitleStyle.fontSize = 14;
    // An uncrafted piece shows its effect at level 1, the level it starts at once crafted.
    std::string effect = Inv::GearCompactEffectAt(gid, std::max(lv, 1));
    // In the text the other wearer's name takes precedence over the resonance star, yet the colour
    // still follows the tag. The range test protects the catalog lookup, as holder is negative
    // when nobody wears the piece.
    if (!mine && holder >= 0 && holder < RunnerCatalog::Count())
        effect = RunnerCatalog::All()[holder].DisplayName() + " 착용 · " + effect;
    else if (!tag.empty()) effect = "★ " + effect;
    Color effectColour = !tag.empty() ? RV::XpGold : (!owned ? Color(0.76f, 0.82f, 0.92f, 0.82f) : Lift(c, 0.35f));
    // A floor under the start size: a long effect line shrinks rather than
    // lose its last figure ("코러스 +100") to the ellipsis.
    Text(Rect(tx, y + 32, tw, 20), effect, ctx.kit.FitMenuLabel(ctx.kit.cheerSubStyle, effect, tw, 11, 9), effectColour);
    // Back to the size the fit starts from, so a long effect in one row does not shrink the next
    // row's.
    ctx.kit.cheerSubStyle.fontSize = 11;

    Rect btn(right - b - 8, y + h / 2 - 19, b, 38);
    if (!owned) {
        // Asked for level 0, the upgrade cost is the price of crafting.
        std::int64_t cost = Inv::GearUpgradeFundCost(gid, 0);
        bool afford = ctx.economy->Funds() >= cost;
        if (afford) {
            GuiKit::DrawGlassSurface(btn, true, PointerIn(btn), 10);
            RV::DrawRoundedRim(btn, RV::XpGold.WithAlpha(0.88f), 1.3f, 10);
        } else {
            GuiKit::DrawGlassSurface(btn, false, false, 10);
        }
        Text(Rect(btn.x, btn.y + 4, btn.width, 17), "제작·장착", ctx.kit.cheerBtnStyle,
             afford ? Color::white : Color(0.68f, 0.72f, 0.8f, 0.55f));
        Text(Rect(btn.x, btn.y + 21, btn.width, 15), IdleEconomy::FormatCompact(cost) + " 정산",
             ctx.kit.cheerMicroCenterStyle, afford ? RV::XpGold : Color(0.64f, 0.68f, 0.76f, 0.5f));
        // Evaluated left to right: the funds, the press, then the craft itself. The effects below
        // run only when the craft succeeds; a refusal leaves the row silent.
        if (afford && InvisibleButton(btn) &&
            ctx.stageItems->TryCraftAndEquipToSlot(&*ctx.economy, gid, selectedRunnerId, state.itemsSelectedSlot)) {
            // The rows sit in a scroll view; the particles are drawn outside it.
            ctx.SpawnCheerBurstParticles(Vector2(btn.center().x, btn.y + 19) + GuiDraw::offset(), c, 14);
            if (ctx.streetAudio) ctx.streetAudio->PlayLevelUp();
            ShowItemToast(Inv::GearName(gid) + " 제작 후 " + selectedRunnerName + " 슬롯 " +
                              Num(state.itemsSelectedSlot + 1) + " 장착!",
                          1.9f);
        }
        // The rest handles owned pieces only, so an uncrafted one stops here whether or not it was
        // pressed.
        return;
    }
    GuiKit::DrawGlassSurface(btn, !mine, PointerIn(btn), 10);
    RV::DrawRoundedRim(btn, (mine ? RV::HpLow : c).WithAlpha(0.84f), 1.3f, 10);
    // holder is consulted only when the piece is not the selected idol's own, so 0 or more here
    // means another idol has it.
    std::string action = mine ? GameLocale::T("해제", "Remove", "外す", "卸下")
                              : holder >= 0 ? GameLocale::T("교체", "Swap", "入替", "替换")
                                            : GameLocale::T("장착", "Equip", "装備", "装备");
    Text(btn, action, ctx.kit.cheerBtnStyle, Color::white);
    if (!InvisibleButton(btn)) return;
    if (!mine) {
        // Swap and equip are the same call; only the button's label tells them apart.
        ctx.stageItems->EquipToSlot(gid, selectedRunnerId, state.itemsSelectedSlot);
        if (ctx.streetAudio) ctx.streetAudio->PlayUiSwitch();
        ShowItemToast(
            selectedRunnerName + " 슬롯 " + Num(state.itemsSelectedSlot + 1) + "에 " + Inv::GearName(gid) + " 장착!",
            1.6f);
    } else {
        // The remove press goes through EquipTo with the idol who already wears the piece. Unlike
        // the slot card's remove button it names no slot and leaves the selected slot as it is.
        ctx.stageItems->EquipTo(gid, selectedRunnerId);
        if (ctx.streetAudio) ctx.streetAudio->PlayUiBack();
        ShowItemToast(Inv::GearName(gid) + " 해제", 1.6f);
    }
}

// Upgrades a piece, or crafts it from level 0, and answers with particles, sound and a toast; a
// refused purchase returns without any of them. The level is read before and after, since a tier
// change is judged by comparing the two tags: a new tag gives 20 particles instead of 10.
void ItemsOverlay::PerformGearUpgrade(int id, Vector2 fxOrigin) {
    if (!ctx.stageItems || !ctx.economy || id < 0 || id >= Inv::GearCount) return;
    StageGearId gid = Gear(id);
    int old = ctx.stageItems->LevelOf(gid);
    std::string oldTag = Inv::TierTag(old);
    if (!ctx.stageItems->TryCraftOrUpgradeGear(&*ctx.economy, gid)) return;
    int now = ctx.stageItems->LevelOf(gid);
    std::string tag = Inv::TierTag(now);
    bool tierChanged = tag != oldTag;
    ctx.SpawnCheerBurstParticles(fxOrigin, Inv::TierColor(now), tierChanged ? 20 : 10);
    if (ctx.streetAudio) ctx.streetAudio->PlayLevelUp();
    std::string name = Inv::GearName(gid);
    // Crafting is tested first, so going from level 0 to 1 gets its own text even when the tag
    // changes with it.
    if (old == 0) ShowItemToast(name + " [R] Lv.1 제작 완료!", 2.0f);
    else if (tierChanged) ShowItemToast("★ " + name + " [" + tag + "] 승급! (Lv." + Num(now) + ")", 2.0f);
    else ShowItemToast(name + " Lv." + Num(now) + " 강화 완료!", 2.0f);
}

}  // namespace vestrel
