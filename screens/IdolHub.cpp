// The idol hub's frame and its ctx.squad page: panel, tabs, idol stepping, the
// formation slots with their tactics line, and the runner shelf's gestures.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <span>
#include <string>

#include "audio_fx/StreetAudio.h"
#include "screens/DirectorContext.h"
#include "screens/IdolHub.h"
#include "screens/ItemsOverlay.h"
#include "screens/RewardVisuals.h"
#include "engine/core/Event.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/gui/GUI.h"
#include "engine/gui/GUIUtility.h"
#include "engine/render/Texture2D.h"
#include "rules/GameLocale.h"
#include "rules/RunnerCatalog.h"
#include "rules/SquadTactics.h"
#include "screens/IdolHubDrawing.h"
#include "screens/HomeLayout.h"
#include "screens/IdolHubLayout.h"
#include "screens/ItemsDrawing.h"

namespace vestrel {

namespace {
using namespace items_drawing;
using namespace idol_hub_drawing;

// Takes the color by value, so shared constants such as ShelfGold keep their own alpha.
Color WithAlpha(Color c, float a) {
    c.a = a;
    return c;
}

// The formation as plain indices in slot order, with a negative value for an empty slot, in the
// form ShelfTapTarget takes.
std::array<int, 3> SlotIdols(const SquadLineup& squad) { return {squad.Item(0), squad.Item(1), squad.Item(2)}; }

}  // namespace

// The open state lives in the shared overlay flags and not in this class, so code that clears the
// flag closes the hub without going through CloseIdolHub.
bool IdolHub::IsOpen() const { return ctx.overlays.squadPanelOpen; }

// Layout works in GUI units, so the pixel size is divided by the scale: 1170 pixels at scale 3 are
// 390 units. The frame object has to stay in scope until the page is drawn.
void IdolHub::Draw() {
    float scale = DirectorContext::GuiScale();
    GuiKit::ScaledFrame frame(scale);
    float width = Screen::width() / scale, height = Screen::height() / scale;
    DrawSquadPage(UsableSafeArea(GuiKit::NativeSafeRect(scale), width, height));
}

// Resets the shelf and the slot being edited, so nothing carries over from the last visit. An
// index outside the roster, such as -1, falls back to the idol featured at home, or to 0 if there
// is none.
void IdolHub::OpenIdolHub(IdolHubTab tab, int preferredPerformer) {
    state.shelfOffset = 0;
    state.editingSlot = -1;
    state.idolHubTab = tab;
    int index = preferredPerformer;
    if (!(index >= 0 && index < RunnerCatalog::Count())) index = std::max(0, ctx.HomeFeaturedPerformer());
    state.idolHubPerformer = index;
    // Must be set before the sync below, which does nothing while the hub is closed.
    ctx.overlays.squadPanelOpen = true;
    SyncIdolHubStagePreview();
}

// Besides lowering the flag it ends any photo swipe and goes back to the squad tab. The home party
// is posed directly, because SyncIdolHubStagePreview would return at once now that the flag is
// down.
void IdolHub::CloseIdolHub() {
    if (ctx.streetAudio) ctx.streetAudio->PlayUiBack();
    state.editingSlot = -1;
    ctx.overlays.squadPanelOpen = false;
    state.idolHubTab = IdolHubTab::Squad;
    state.hubPhotoSwiping = false;
    state.hubPhotoDragX = state.hubPhotoSlideOffset = 0;
    ctx.actions->PoseHomeParty();
    ctx.actions->FrameHome();
}

// Makes the home stage match the current tab: the whole party for the squad, the chosen idol alone
// for profile and gear. Call it after changing the tab or the idol, since it reads both from
// state.
void IdolHub::SyncIdolHubStagePreview() {
    if (!ctx.overlays.squadPanelOpen) return;
    switch (state.idolHubTab) {
        case IdolHubTab::Squad: ctx.actions->PoseHomeParty(); break;
        case IdolHubTab::Profile:
        case IdolHubTab::Gear: ctx.actions->PreviewCheerPerformerOnHomeStage(state.idolHubPerformer); break;
        // The photo tab leaves the stage and its framing as they are, because it covers the screen
        // with its own scrim and card.
        case IdolHubTab::Photo: return;
    }
    ctx.actions->FrameHome();
}

// Moves to the neighbouring idol and wraps at both ends; only the sign of dir matters, and 0
// counts as forward. With a single idol nothing happens, not even the sound.
void IdolHub::StepIdolHubPerformer(int dir) {
    int count = RunnerCatalog::Count();
    if (count <= 1) return;
    int step = dir < 0 ? -1 : 1;
    // The new photo starts 72 units off on the side it comes from, right for a forward step, and
    // the photo tab eases it to the middle.
    state.hubPhotoSlideOffset = 72.0f * step;
    // The count is added because the remainder of a negative number is negative in C++: from 0
    // back in a roster of 5, -1 % 5 is -1, and adding 5 gives 4.
    state.idolHubPerformer = ((state.idolHubPerformer + step) % count + count) % count;
    if (ctx.streetAudio) ctx.streetAudio->PlayUiSwitch();
    SyncIdolHubStagePreview();
}

// Draws the four tabs and switches on a press. The switch takes effect in state at once, so
// callers that go on drawing have to check the tab again afterwards.
void IdolHub::DrawIdolHubTabBar(const Rect& bar) {
    RewardVisuals::DrawRoundedRect(bar, Color(0.03f, 0.04f, 0.08f, 0.85f), 12);
    RewardVisuals::DrawRoundedRim(bar, Color(1, 1, 1, 0.16f), 1, 12);
    // The order has to follow the values of IdolHubTab, because the loop index is cast to the enum
    // and back.
    const std::string labels[4] = {GameLocale::T("편성", "Squad", "編成", "编队"),
                                   GameLocale::T("상세", "Idol", "詳細", "详情"),
                                   GameLocale::T("장비", "Gear", "装備", "装备"),
                                   GameLocale::T("화보", "Photo", "フォト", "画册")};
    for (int i = 0; i < 4; ++i) {
        Rect r = IdolHubTabRect(bar, i);
        bool current = static_cast<int>(state.idolHubTab) == i;
        if (current) {
            RewardVisuals::DrawRoundedRect(r, WithAlpha(ShelfGold, 0.28f), 9);
            RewardVisuals::DrawRoundedRim(r, WithAlpha(ShelfGold, 0.86f), 1.1f, 9);
        }
        Text(r, labels[i], ctx.kit.cheerBtnStyle, current ? Color(1, 1, 1, 1) : Color(0.76f, 0.82f, 0.92f, 0.78f));
        if (!current && InvisibleButton(r)) {
            state.idolHubTab = static_cast<IdolHubTab>(i);
            // Ends a swipe that was under way, so coming back to the photo tab does not resume it
            // with an old start point.
            state.hubPhotoSwiping = false;
            state.hubPhotoDragX = 0;
            if (ctx.streetAudio) ctx.streetAudio->PlayUiSwitch();
            SyncIdolHubStagePreview();
        }
    }
}

// Shared by the photo tab and the panel tabs. It returns false once the hub has been closed, and
// the caller must then stop drawing the pass.
bool IdolHub::DrawIdolHubCloseAndTabs(const Rect& close, const Rect& bar) {
    Event* e = Event::current;
    // Read before the button is drawn, but tested after it, so the button is still drawn in a pass
    // that brings Escape.
    bool escape = e && e->type == EventType::KeyDown && e->keyCode == KeyCode::Escape;
    if (ctx.kit.DrawIconButton(close, HudIcon::Close, false, false) || escape) {
        // Used up here so that one key press does not also close something behind the hub.
        if (escape) e->Use();
        CloseIdolHub();
        return false;
    }
    DrawIdolHubTabBar(bar);
    return true;
}

// The root of each hub pass. The photo tab branches off with a layout of its own; the others share
// the panel, and after the tab switch below only the squad page remains. There, input runs before
// drawing, so a moved shelf or a changed formation shows in the same pass.
void IdolHub::DrawSquadPage(const Rect& safe) {
    // Both style sets must be ready before any tab draws, as the tabs use them without checking.
    ctx.kit.EnsureCheerStyles();
    ctx.kit.PrepareEconomyStyles();
    IdolHubLayout l = LayOutIdolHub(safe);
    if (state.idolHubTab == IdolHubTab::Photo) {
        DrawIdolHubPhotoTab(safe, false);
        return;
    }
    int count = RunnerCatalog::Count();
    Event* e = Event::current;

    // Stepping comes before the tab content, so the content is already drawn for the new idol.
    if ((state.idolHubTab == IdolHubTab::Profile || state.idolHubTab == IdolHubTab::Gear) && count > 1) {
        float nudge = 2 * std::sin(2.6f * Time::unscaledTime());
        int step = 0;
        if (ctx.kit.DrawHomeEdgeChevron(l.leftChevron, true, nudge)) step = -1;
        if (ctx.kit.DrawHomeEdgeChevron(l.rightChevron, false, nudge)) step = 1;
        if (e && e->type == EventType::KeyDown &&
            (e->keyCode == KeyCode::LeftArrow || e->keyCode == KeyCode::RightArrow)) {
            // An arrow key replaces a chevron's step instead of adding to it, so one pass moves by
            // one idol at most.
            step = e->keyCode == KeyCode::LeftArrow ? -1 : 1;
            e->Use();
        }
        if (step != 0) StepIdolHubPerformer(step);
    }

    RewardVisuals::DrawRoundedRect(l.panel, Color(0.055f, 0.07f, 0.10f, 0.95f), 14);
    RewardVisuals::DrawRoundedRim(l.panel, Color(1, 1, 1, 0.18f), 1, 14);
    if (!DrawIdolHubCloseAndTabs(l.close, l.tabBar)) return;
    // The tab drawn is the one the frame was laid out for: a tab switched just
    // now shows from the next pass.
    switch (state.idolHubTab) {
        case IdolHubTab::Squad: break;
        case IdolHubTab::Gear: DrawIdolHubGearTab(l.ContentArea(), !l.wide); return;
        case IdolHubTab::Profile: DrawIdolHubProfileTab(l.ContentArea(), l.compact); return;
        case IdolHubTab::Photo: return;
    }

    float x0 = l.x0, W = l.innerWidth;
    // Kept in state because the input handler and the gear button test find slots through it; it
    // must be fresh before either runs.
    state.formationSlots = l.slots;
    ShelfMetrics m = MeasureShelf(W, count);
    // The range can shrink between passes, after a resize or with a smaller roster, so the old
    // offset is pulled back into it first.
    state.shelfOffset = std::clamp(state.shelfOffset, 0.0f, m.maxOffset);
    int target = ShelfTapTarget(state.editingSlot, SlotIdols(ctx.squad));
    HandleShelfInput(l.shelf, m.cardWidth, m.maxOffset, target);
    // A tap on a locked card closes the hub to open the audition, and in that case the page must
    // not be drawn over it.
    if (!ctx.overlays.squadPanelOpen || state.idolHubTab != IdolHubTab::Squad) return;
    // Worked out again because the input may have filled a slot or chosen another one to edit.
    target = ShelfTapTarget(state.editingSlot, SlotIdols(ctx.squad));

    Vector2 pointer = e ? e->mousePosition : Vector2();
    bool carrying = state.shelfGesture == ShelfGesture::Carry && state.pressedRunner >= 0;
    // The slot under a carried idol, or -1 when nothing is carried or the pointer is elsewhere.
    int hover = carrying ? SlotAt(state.formationSlots, pointer) : -1;

    bool emptySquad = ctx.squad.Count() == 0;
    // An empty squad has no levels to work from, so it is rated at level 1.
    int teamLevel = emptySquad ? 1 : ctx.actions->TeamLevel(ctx.squad);
    auto levels = ctx.actions->RunnerLevelsFor(&ctx.squad);
    // The span only points into levels, which therefore has to live until Evaluate has returned.
    // When there are no levels the span is empty.
    std::span<const int> levelSpan = levels ? std::span<const int>(*levels) : std::span<const int>();
    SquadTacticsSummary summary = SquadTactics::Evaluate(&ctx.squad, ctx.stageItems ? &*ctx.stageItems : nullptr,
                                                         teamLevel, ctx.selectedCourse ? &*ctx.selectedCourse : nullptr,
                                                         ctx.idolCasting ? &*ctx.idolCasting : nullptr, levelSpan);

    for (int i = 0; i < 3; ++i) {
        const Rect& s = state.formationSlots[i];
        // The middle slot is the centre and keeps its gold rim whether or not its idol fits
        // perfectly; the outer two have to earn theirs.
        bool highlighted = summary.SlotPerfectFit[i] || i == 1;
        // While an idol is carried over a slot, that slot is marked as the one to receive it;
        // otherwise the mark shows where a tap on a shelf card would go.
        bool primary = i == (hover >= 0 ? hover : target);
        GuiKit::DrawGlassSurface(s, primary, false, 12);
        if (highlighted)
            RewardVisuals::DrawRoundedRim(s, WithAlpha(ShelfGold, i == 1 ? 0.85f : 0.62f), i == 1 ? 1.5f : 1.2f, 12);
        int idol = ctx.squad.Item(i);
        if (idol < 0) {
            // Scales with the slot up to 20 units: a 40-high slot gets 16.8, and from about 48 on
            // the size stays at 20.
            float size = std::min(0.42f * s.height, 20.0f);
            RewardVisuals::DrawIcon({s.center().x - size / 2, s.y + (s.height - 16 - size) / 2 + 2, size, size},
                                    HudIcon::Plus, primary ? ShelfGold : GuiKit::MenuIconDisabled);
        } else {
            // Bounded by height and width, which leaves room for the title line below and the gear
            // button at the side.
            float size = std::min(s.height - 20, s.width - 26);
            Color border = highlighted ? ShelfGold : primary ? Color(1, 1, 1, 1) : RewardVisuals::RunnerAccent(idol);
            RewardVisuals::DrawPortraitThumb({s.center().x - size / 2 - 6, s.y + 3, size, size},
                                             ctx.RunnerPortrait(idol), border, primary ? 2 : 1.4f, false,
                                             true);
            Rect chip(s.x + 4, s.y + 4, 26, 14);
            RewardVisuals::DrawRoundedRect(chip, Color(0.04f, 0.05f, 0.10f, 0.88f), 4);
            Text(chip, "L" + std::to_string(ctx.actions->RunnerLevel(idol)), ctx.kit.cheerMicroCenterStyle, ShelfGold);
            // A press has already switched to the gear tab, so the rest of the squad page is
            // dropped. No group is open at this point, so a plain return is enough.
            if (ctx.stageItems && DrawSlotGearButton(FormationGearButtonRect(s), idol)) return;
        }
        std::string title = SquadTactics::PositionTitle(i);
        Text({s.x + 2, s.yMax() - 16, s.width - 4, 14}, highlighted ? "★" + title : title,
             ctx.kit.cheerMicroCenterStyle, highlighted ? ShelfGold : Color(0.78f, 0.84f, 0.92f, 0.86f));
    }

    RewardVisuals::DrawRoundedRect(l.tactics, WithAlpha(summary.SynergyColor, 0.15f), 9);
    RewardVisuals::DrawRoundedRim(l.tactics, WithAlpha(summary.SynergyColor, 0.48f), 1, 9);
    {
        std::string line1, line2;
        // With nobody in the formation there is nothing to rate, so the two lines explain the
        // positions instead.
        if (emptySquad) {
            line1 = "센터(2번) 멤버에 따라 무대 점수가 달라집니다";
            line2 = "선봉(ATK↑) · 센터(점수↑) · 앵커(DEF↑)";
        } else {
            char mult[32];
            // Two decimals, cut off at the buffer's size if ever longer: a multiplier of 1.256
            // shows as 1.26.
            std::snprintf(mult, sizeof mult, "%.2f", summary.EstimatedScoreMult);
            line1 = "★ " + summary.CenterTitle + " · 점수 ×" + mult;
            line2 = "팀 Lv." + std::to_string(summary.EffectiveTeamLevel) + "/권장 " +
                    std::to_string(summary.RecommendedLevel) + " " + summary.ReadinessLabel + " · " +
                    summary.SynergyName;
        }
        Text({x0 + 8, l.tactics.y + 3, W - 16, 15}, line1, ctx.kit.cheerMicroStyle,
             summary.CenterCourseMatch ? ShelfGold : Color(1, 1, 1, 1));
        Text({x0 + 8, l.tactics.y + (l.compact ? 18 : 20), W - 16, 15}, line2, ctx.kit.cheerMicroStyle,
             summary.ReadinessColor);
    }

    // Inside the group the shelf's corner is the origin and cards are clipped to it, so card
    // positions start at 0 minus the scroll offset.
    GUI::BeginGroup(l.shelf);
    for (int i = 0; i < count; ++i) {
        float x = m.pitch * i - state.shelfOffset;
        // Cards with no part inside the shelf are skipped; one that is cut by an edge is still
        // drawn.
        if (x + m.cardWidth > 0 && x < W) DrawShelfCard({x, 0, m.cardWidth, l.shelf.height}, i);
        // The card's info button opened the profile: the ctx.squad is done for this pass.
        if (state.idolHubTab != IdolHubTab::Squad) break;
    }
    // The loop above leaves with break and not return, so the group is closed before the tab is
    // checked again.
    GUI::EndGroup();
    if (state.idolHubTab != IdolHubTab::Squad) return;

    // The bar appears only when there is something to scroll. Its thumb covers the visible share:
    // with W 300 and 600 units of content it is 150 long, and at the full offset of 300 it starts
    // at 150 and ends with the track.
    if (m.maxOffset > 0) {
        Rect track(x0, l.shelf.yMax() + 4, W, 3);
        RewardVisuals::DrawRoundedRect(track, GuiKit::MenuLine, 1.5f);
        RewardVisuals::DrawRoundedRect(
            {x0 + W * state.shelfOffset / m.contentWidth, track.y, W * W / m.contentWidth, 3}, ShelfGold, 1.5f);
    }

    bool wasEnabled = GUI::enabled;
    // Each button is off at its own end of the shelf. The earlier enabled value is always part of
    // the condition, so a disabled page stays disabled.
    GUI::enabled = wasEnabled && state.shelfOffset > 0;
    // Moves by one card, and stops at 0 when less than a card is left.
    if (ctx.kit.DrawHomeButton(l.BackButton(), "‹", false, false))
        state.shelfOffset = std::max(0.0f, state.shelfOffset - m.pitch);
    GUI::enabled = wasEnabled && state.shelfOffset < m.maxOffset;
    if (ctx.kit.DrawHomeButton(l.ForwardButton(), "›", false, false))
        state.shelfOffset = std::min(m.maxOffset, state.shelfOffset + m.pitch);
    GUI::enabled = wasEnabled && !emptySquad;
    // The press is only noted here, so the enabled state is restored before the hub closes and the
    // run begins.
    bool depart = ctx.kit.DrawIconTextButton(l.DepartButton(), HudIcon::Play, "출발", !emptySquad, false);
    GUI::enabled = wasEnabled;
    if (depart) {
        ctx.overlays.squadPanelOpen = false;
        ctx.actions->BeginRun();
        return;
    }

    // The carried portrait is drawn last, over slots and shelf. It sits above the pointer, where a
    // finger does not hide it, and is held within the safe area's sides and top. The count check
    // covers a roster that shrank while the idol was held.
    if (carrying && state.pressedRunner < count) {
        Rect ghost(std::clamp(pointer.x - 24, safe.x, safe.x + safe.width - 48), std::max(safe.y, pointer.y - 52), 48,
                   48);
        RewardVisuals::DrawPortraitThumb(ghost, ctx.RunnerPortrait(state.pressedRunner), ShelfGold, 2.2f,
                                         false, true);
    }
}

// Tells taps, scrolling and carrying apart. A press takes hotControl and waits as Press; a drag
// far enough turns it into Scroll or Carry; the release then selects, assigns or does nothing. The
// shelf offset and the formation change here, so it has to run before the page is drawn.
void IdolHub::HandleShelfInput(const Rect& shelf, float cardWidth, float maxOffset, int target) {
    // Asked for before the early return, so the control keeps its place in the order of ids on
    // each pass that gets here.
    int id = GUIUtility::GetControlID(FocusType::Passive);
    Event* e = Event::current;
    if (!e) return;
    Vector2 p = e->mousePosition;
    int slot = SlotAt(state.formationSlots, p);
    // If another control took the pointer, or it was let go elsewhere, the unfinished gesture is
    // dropped so that it cannot carry on later.
    if (GUIUtility::hotControl != id) state.shelfGesture = ShelfGesture::None;
    int count = RunnerCatalog::Count();
    auto inShelf = [&](Vector2 q) {
        return q.x >= shelf.x && q.x < shelf.xMax() && q.y >= shelf.y && q.y < shelf.yMax();
    };
    auto unlocked = [&](int idol) { return !ctx.idolCasting || ctx.IsPerformerUnlocked(idol); };

    if (e->type == EventType::ScrollWheel && inShelf(p)) {
        // The stronger axis counts, so a plain vertical wheel scrolls the row sideways too: a
        // delta of 3 moves it by 66 units.
        float delta = std::fabs(e->delta.x) > std::fabs(e->delta.y) ? e->delta.x : e->delta.y;
        state.shelfOffset = std::clamp(state.shelfOffset + delta * 22, 0.0f, maxOffset);
        e->Use();
        return;
    }
    // Presses on a gear button are left alone. Those buttons are drawn later in the pass, and
    // claiming the press here would keep them from ever getting it.
    if (e->type == EventType::MouseDown && e->button == 0 && GUIUtility::hotControl == 0 &&
        !IsPointOverSquadGearButton(p, shelf, cardWidth)) {
        bool took = false;
        if (slot >= 0) {
            state.pressedSlot = slot;
            // Negative for an empty slot, so such a press can still select the slot but has no
            // idol to carry.
            state.pressedRunner = ctx.squad.Item(slot);
            took = true;
        } else if (inShelf(p)) {
            // -1 marks a press that began on the shelf; the drag and release code uses it to tell
            // cards from slots.
            state.pressedSlot = -1;
            // Finding the card uses a pitch of card width plus gap, and it has to agree with the
            // pitch the cards are drawn at.
            ShelfMetrics m{cardWidth, cardWidth + CardGap, 0, maxOffset};
            state.pressedRunner = ShelfCardAt(p.x - shelf.x, state.shelfOffset, m, count);
            took = true;
        }
        if (took) {
            state.shelfPress = p;
            // Scrolling is worked out from the offset at the press, so it is kept beside the
            // pointer's start position.
            state.shelfPressOffset = state.shelfOffset;
            state.shelfGesture = ShelfGesture::Press;
            GUIUtility::hotControl = id;
            e->Use();
        }
        return;
    }
    if (GUIUtility::hotControl != id) return;
    Vector2 d(p.x - state.shelfPress.x, p.y - state.shelfPress.y);
    bool far = IsFarShelfDrag(d);
    if (e->type == EventType::MouseDrag) {
        if (state.shelfGesture == ShelfGesture::Press) {
            // Small movements stay a Press, so an unsteady tap is still a tap. Past the threshold,
            // a mostly sideways drag from the shelf scrolls, as with (40, 10), while (10, 40)
            // carries the card; a drag from a slot carries either way.
            if (far)
                state.shelfGesture = state.pressedSlot < 0 && std::fabs(d.x) > std::fabs(d.y) ? ShelfGesture::Scroll
                                                                                              : ShelfGesture::Carry;
        } else if (state.shelfGesture == ShelfGesture::Scroll && slot >= 0 && state.pressedRunner >= 0) {
            // A scroll that reaches a formation slot becomes a carry, so an idol can also be
            // brought over along a slanted path.
            state.shelfGesture = ShelfGesture::Carry;
        } else if (state.shelfGesture == ShelfGesture::Scroll) {
            // The row follows the pointer: pressed at offset 200 and pulled 50 to the left, it
            // stands at 250, within the limits.
            state.shelfOffset = std::clamp(state.shelfPressOffset - d.x, 0.0f, maxOffset);
        }
        e->Use();
        return;
    }
    // Four things end the gesture: a release, an ignored event, the pointer leaving the window,
    // and Escape. Only a release of the main button has an effect; the others just cancel.
    bool escape = e->type == EventType::KeyDown && e->keyCode == KeyCode::Escape;
    bool end = e->rawType == EventType::MouseUp || e->type == EventType::Ignore ||
               e->type == EventType::MouseLeaveWindow || escape;
    if (!end) return;
    // A roster refresh during the gesture can shrink the roster under the
    // pressed idol: such a press drops nothing.
    bool stillListed = state.pressedRunner >= 0 && state.pressedRunner < count;
    if (e->rawType == EventType::MouseUp && e->button == 0 && !escape) {
        if (state.shelfGesture == ShelfGesture::Press && !far) {
            // A tap on a card counts only if the pointer is still over the shelf when it is
            // released.
            if (state.pressedSlot < 0 && stillListed && inShelf(p)) {
                if (unlocked(state.pressedRunner)) {
                    int current = ctx.squad.SlotOf(state.pressedRunner);
                    // With no slot to fill, or with the idol already in it, the tap selects the
                    // idol's own slot for editing. For an idol outside the squad that clears the
                    // selection. Otherwise the idol goes into the target slot.
                    if (target < 0 || target == current) state.editingSlot = current;
                    else ctx.actions->AssignHomeSlot(target, state.pressedRunner);
                } else {
                    ctx.overlays.squadPanelOpen = false;
                    ctx.actions->OpenCastingPanel();
                }
            } else if (state.pressedSlot >= 0 && slot == state.pressedSlot) {
                // A tap on a slot marks it as the one the next tap on a shelf card may fill; a
                // release over a different slot changes nothing.
                state.editingSlot = state.pressedSlot;
            }
        } else if (stillListed && unlocked(state.pressedRunner) && slot >= 0 &&
                   ctx.squad.Item(slot) != state.pressedRunner) {
            // Reached only by an unlocked idol released over a slot that holds someone else or
            // nobody, so dropping one back on its own slot assigns nothing.
            ctx.actions->AssignHomeSlot(slot, state.pressedRunner);
        }
    }
    // Given back however the gesture ended; while it is held, neither this handler nor another
    // control that checks it accepts a new press.
    GUIUtility::hotControl = 0;
    state.shelfGesture = ShelfGesture::None;
    e->Use();
}

// Has to mirror the conditions under which gear buttons are drawn: an inventory exists, the slot
// is filled, the shelf card is unlocked and in view. If the two drift apart, a button either loses
// its press to the shelf or blocks a tap where none is drawn.
bool IdolHub::IsPointOverSquadGearButton(Vector2 p, const Rect& shelf, float cardWidth) const {
    if (!ctx.stageItems) return false;
    for (int i = 0; i < 3; ++i)
        if (ctx.squad.Item(i) >= 0 && FormationGearButtonRect(state.formationSlots[i]).Contains(p)) return true;
    if (!shelf.Contains(p)) return false;
    // Shelf cards are drawn inside a group, so the pointer is moved to the group's origin before
    // it is compared with their buttons.
    Vector2 local(p.x - shelf.x, p.y - shelf.y);
    float pitch = cardWidth + CardGap;
    int count = RunnerCatalog::Count();
    for (int i = 0; i < count; ++i) {
        if (ctx.idolCasting && !ctx.IsPerformerUnlocked(i)) continue;
        float x = pitch * i - state.shelfOffset;
        if (x + cardWidth <= 0 || x >= shelf.width) continue;
        if (ShelfCardGearButtonRect({x, 0, cardWidth, shelf.height}).Contains(local)) return true;
    }
    return false;
}

// Returns true when the press has switched the hub to the gear tab, and the caller then ends its
// pass. The inventory is used without a check, so the caller has to make sure it exists and that
// idol is a valid index.
bool IdolHub::DrawSlotGearButton(const Rect& b, int idol) {
    int g0 = -1, g1 = -1;
    ctx.stageItems->GetIdolSlots(RunnerCatalog::All()[idol].Id(), g0, g1);
    if (g0 < 0 && g1 < 0) {
        Color rim(0.56f, 0.64f, 0.76f, 0.72f);
        RewardVisuals::DrawRoundedRect(b, Color(0.06f, 0.08f, 0.12f, 0.78f), 7);
        RewardVisuals::DrawRoundedRim(b, rim, 1.1f, 7);
        RewardVisuals::DrawIcon({b.x + 7.5f, b.y + 4, 13, 13}, HudIcon::Diamond, rim);
        // Centred where an 11-unit row at y + 16 would be, tall enough for the glyphs.
        Text({b.x, b.y + 14, 28, 15}, "장비", ctx.kit.cheerMicroCenterStyle, rim);
    } else {
        // There is room for one thumbnail, so the first slot's item wins and the second shows only
        // when the first is empty. With both filled, a small 2 marks the pair.
        int shown = g0 >= 0 ? g0 : g1;
        RewardVisuals::DrawRoundedRect(b, Color(0.06f, 0.09f, 0.15f, 0.92f), 7);
        items.DrawGearPhotoThumb({b.x + 2, b.y + 2, 24, 24}, shown,
                           ctx.stageItems->LevelOf(static_cast<StageGearId>(shown)), true, false, false);
        if (g0 >= 0 && g1 >= 0) {
            Rect badge(b.x + 15, b.y + 17, 13, 11);
            RewardVisuals::DrawRoundedRect(badge, Color(0.05f, 0.07f, 0.12f, 0.94f), 4);
            Text(badge, "2", ctx.kit.cheerMicroCenterStyle, RewardVisuals::XpGold);
        }
    }
    if (!InvisibleButton(b)) return false;
    state.idolHubPerformer = idol;
    state.idolHubTab = IdolHubTab::Gear;
    // Opens on the slot whose item the button shows: the second only if it alone is filled, and
    // the first in all other cases, including two empty slots.
    items.state.itemsSelectedSlot = g0 < 0 && g1 >= 0 ? 1 : 0;
    if (ctx.streetAudio) ctx.streetAudio->PlayUiTap();
    SyncIdolHubStagePreview();
    return true;
}

// Draws one card in shelf coordinates, from the art at the back to the rim on top. Its info button
// is handled midway and may switch the tab, which the caller's loop checks after each card.
void IdolHub::DrawShelfCard(const Rect& rect, int runner) {
    const RunnerProfile& p = RunnerCatalog::All()[runner];
    bool unlocked = !ctx.idolCasting || ctx.IsPerformerUnlocked(runner);
    bool inSquad = ctx.squad.SlotOf(runner) >= 0;
    int level = ctx.actions->RunnerLevel(runner);
    // The bottom 42 units belong to the name strip, so a 200-high card has 158 for the art. The
    // floor of 1 keeps the crop from getting a zero or negative height on a very low shelf.
    float artH = std::max(1.0f, rect.height - 42);
    // An image with no width or height is skipped, since its proportions could not be worked out
    // for the crop.
    if (const Texture2D* art = ctx.RunnerPortrait(runner); art && art->width() > 0 && art->height() > 0) {
        Color saved = GUI::color;
        // Locked idols are darkened through the global GUI color, which is put back right after
        // the art so that the rest of the card keeps its colors.
        if (!unlocked) GUI::color = Color(0.45f, 0.48f, 0.58f, 0.92f);
        GUI::DrawTextureWithTexCoords({rect.x, rect.y, rect.width, artH}, art,
                                      ShelfArtCrop(rect.width, artH, float(art->width()), float(art->height())));
        GUI::color = saved;
    }
    if (!unlocked) {
        Rect banner(rect.x + 8, rect.y + artH / 2 - 12, rect.width - 16, 24);
        RewardVisuals::DrawRoundedRect(banner, Color(0.08f, 0.04f, 0.14f, 0.90f), 8);
        Text(banner, "★ 오디션 영입", ctx.kit.cheerMicroCenterStyle, RewardVisuals::XpGold);
    }
    Rect chip(rect.x + 5, rect.y + 5, 96, 20);
    RewardVisuals::DrawRoundedRect(chip, Color(0.04f, 0.06f, 0.10f, 0.82f), 10);
    RewardVisuals::DrawIcon({chip.x + 4, chip.y + 3, 13, 13}, RoleIcon(p.Role()), RoleColor(p.Role()));
    RewardVisuals::DrawIcon({chip.x + 19, chip.y + 3, 13, 13}, HudIcon::Diamond, RewardVisuals::GradeColor(p.Grade()));
    RewardVisuals::DrawStarRow({chip.x + 34, chip.y + 4, 58, 12}, RewardVisuals::StarRankForLevel(level), 5,
                               RewardVisuals::XpGold, {}, true);
    if (inSquad) {
        RewardVisuals::DrawRoundedRect({rect.xMax() - 25, rect.y + 5, 20, 20}, ShelfGold, 10);
        RewardVisuals::DrawIcon({rect.xMax() - 22, rect.y + 8, 14, 14}, HudIcon::Check, Color(0.06f, 0.08f, 0.14f, 1));
    }
    // Locked cards get no button, and IsPointOverSquadGearButton skips them in the same way, so a
    // tap anywhere on them leads to the audition.
    if (unlocked && ctx.stageItems) {
        Rect b = ShelfCardGearButtonRect(rect);
        RewardVisuals::DrawRoundedRect(b, PointerIn(b) ? Color(0.14f, 0.22f, 0.34f, 0.95f)
                                                        : Color(0.05f, 0.07f, 0.12f, 0.88f),
                                       8);
        int g0 = -1, g1 = -1;
        ctx.stageItems->GetIdolSlots(p.Id(), g0, g1);
        if (g0 < 0 && g1 < 0) {
            RewardVisuals::DrawRoundedRim(b, Color(0.78f, 0.84f, 0.94f, 0.75f), 1, 8);
            RewardVisuals::DrawIcon({b.x + 6, b.y + 5.5f, 13, 13}, HudIcon::Diamond, RewardVisuals::XpGold);
            Text({b.x + 19, b.y, b.width - 22, 24}, GameLocale::T("상세", "Info", "詳細", "详情"),
                 ctx.kit.cheerMicroCenterStyle, Color::white);
        } else {
            RewardVisuals::DrawRoundedRim(b, RewardVisuals::BurstCyan, 1.3f, 8);
            float gx = b.x + 4;
            // Thumbnails close up to the left: with only the second slot filled, its item takes
            // the first place. The label then starts 24 units in after one item and 44 after two.
            for (int g : {g0, g1}) {
                if (g < 0) continue;
                items.DrawGearPhotoThumb({gx, b.y + 3, 18, 18}, g, ctx.stageItems->LevelOf(static_cast<StageGearId>(g)),
                                         true, false, false);
                gx += 20;
            }
            Text({gx, b.y, std::max(0.0f, b.xMax() - 3 - gx), 24}, "장비", ctx.kit.cheerMicroCenterStyle, Color::white);
        }
        if (InvisibleButton(b)) {
            state.idolHubPerformer = runner;
            state.idolHubTab = IdolHubTab::Profile;
            if (ctx.streetAudio) ctx.streetAudio->PlayUiTap();
            SyncIdolHubStagePreview();
            // The tab has changed, so the strip and rim are left out for this pass and the caller
            // stops drawing cards.
            return;
        }
    }
    float stripY = rect.yMax() - 42;
    RewardVisuals::DrawRoundedRect({rect.x, stripY, rect.width, 42}, Color(0.04f, 0.06f, 0.10f, 0.92f), 0);
    Text({rect.x + 6, stripY + 2, rect.width - 42, 15}, p.DisplayName(), ctx.kit.cheerSubStyle, Color::white);
    // This style is shared and otherwise left-aligned here, so the alignment is set back straight
    // after the level; the tactics lines draw with it too.
    ctx.kit.cheerMicroStyle.alignment = TextAnchor::MiddleRight;
    Text({rect.xMax() - 40, stripY + 2, 34, 15}, "Lv." + std::to_string(level), ctx.kit.cheerMicroStyle, ShelfGold);
    ctx.kit.cheerMicroStyle.alignment = TextAnchor::MiddleLeft;
    int stamps = ctx.actions->RunnerStampCount(runner);
    RewardVisuals::DrawIcon({rect.x + 6, stripY + 18, 11, 11}, HudIcon::Stamp,
                            stamps > 0 ? RewardVisuals::XpGold : RewardVisuals::DimIcon);
    RewardVisuals::DrawSegmentedDots({rect.x + 20, stripY + 20, rect.width - 26, 6},
                                     std::max(1, ctx.actions->DistrictCourseCount()), stamps, RewardVisuals::XpGold);
    RewardVisuals::DrawColorBar({rect.x + 6, stripY + 33, rect.width - 12, 5},
                                RewardVisuals::XpFraction(ctx.actions->RunnerXp(runner)), ShelfGold);
    RewardVisuals::DrawRoundedRim(rect, inSquad ? ShelfGold : GuiKit::MenuLine, inSquad ? 2 : 1, 4);
}

}  // namespace vestrel
