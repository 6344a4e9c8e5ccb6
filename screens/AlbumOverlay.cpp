/*
 * Draws the card album and handles its input in the same pass, so the selection, the swipe and the
 * slide live in state between calls. Bit i of ctx.albumMask says whether runner i's card is
 * unlocked. DrawAlbumButton and OpenAt pick a card and raise ctx.overlays.IsAlbumOpen. From then
 * on chevrons, arrow keys and swipes go through StepAlbumCard, while a thumbnail sets the card
 * directly. Paging starts a sideways offset that later repaints pass through SettleAlbumOffset.
 * Within one event the chevrons are asked first, then closing, then the thumbnails, and the keys
 * and swipes last.
 */
#include <algorithm>
#include <cmath>
#include <string>

#include "audio_fx/StreetAudio.h"
#include "screens/RewardVisuals.h"
#include "engine/core/Application.h"
#include "engine/core/Event.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/gui/GUI.h"
#include "rules/RunnerCatalog.h"
#include "screens/AlbumOverlay.h"
#include "screens/CardAlbum.h"
#include "screens/DirectorActions.h"
#include "screens/DirectorContext.h"
#include "screens/IdolHubLayout.h"

namespace vestrel {
namespace {
using RV = RewardVisuals;

// The mask is an int with one bit per card, so runners past the first 32 have no bit and stay out
// of the album.
int CardCount() { return std::min(RunnerCatalog::Count(), 32); }
// The range test comes first, so the shift never gets a negative count or one past bit 31.
bool Unlocked(int mask, int i) { return i >= 0 && i < CardCount() && (mask >> i) & 1; }
bool InvisibleButton(const Rect& r) { return GUI::Button(r, GUIContent::none, GUIStyle::none()); }
}  // namespace

// Gives the lowest unlocked index, but also 0 when no card is unlocked, so a result of 0 alone
// does not prove that card 0 can be shown.
int AlbumOverlay::FirstCardInMask(int mask) {
    for (int i = 0; i < CardCount(); ++i)
        if (Unlocked(mask, i)) return i;
    return 0;
}

int AlbumOverlay::NextCardInMask(int mask, int current) { return StepCardInMask(mask, current, 1); }

int AlbumOverlay::StepCardInMask(int mask, int current, int dir) {
    int count = CardCount();
    if (count < 2) return current;
    for (int k = 1; k < count; ++k) {
        // Adding count before the second remainder keeps backward steps out of the negatives: with
        // 5 cards, current 0 and dir -1, the first try is (-1 % 5 + 5) % 5 = 4.
        int index = ((current + (dir < 0 ? -k : k)) % count + count) % count;
        if (Unlocked(mask, index)) return index;
    }
    // No other card is unlocked. StepAlbumCard takes the unchanged index to mean there is nothing
    // to do, and plays no sound.
    return current;
}

bool AlbumOverlay::IsOpen() const { return ctx.overlays.IsAlbumOpen; }

void AlbumOverlay::OpenAt(int card) {
    state.selectedCard = card;
    ctx.overlays.IsAlbumOpen = true;
}

void AlbumOverlay::Close() {
    // Swipe and slide are both cleared so that the next opening shows the card at rest, not part
    // way through a move.
    EndAlbumSwipe();
    state.albumSlideOffset = 0;
    ctx.overlays.IsAlbumOpen = false;
    if (ctx.streetAudio) ctx.streetAudio->PlayUiBack();
}

void AlbumOverlay::StepAlbumCard(int dir) {
    int next = StepCardInMask(ctx.albumMask, state.selectedCard, dir);
    if (next == state.selectedCard) return;
    state.selectedCard = next;
    // The new card starts 86 units off on the side it comes from: right for a forward step, left
    // for a backward one.
    state.albumSlideOffset = dir < 0 ? -86.0f : 86.0f;
    if (ctx.streetAudio) ctx.streetAudio->PlayUiSwitch();
}

void AlbumOverlay::EndAlbumSwipe() {
    state.albumSwiping = false;
    state.albumSwipeDragX = 0;
}

void AlbumOverlay::RecheckAlbumSelection() {
    if (!Unlocked(ctx.albumMask, state.selectedCard)) state.selectedCard = FirstCardInMask(ctx.albumMask);
}

void AlbumOverlay::DrawAlbumButton(const Rect& rect) {
    if (ctx.albumMask == 0) return;
    // New cards count only away from home. When there are some, the click below opens the album on
    // the first of them instead of the first unlocked card.
    bool fresh = !ctx.IsHome && ctx.actions->NewCardMask() != 0;
    std::optional<Color> dot;
    if (fresh) dot = RV::XpGold;
    if (!ctx.kit.DrawIconButton(rect, HudIcon::Photos, fresh, false, {}, dot)) return;
    ctx.actions->CloseMusicShelf();
    state.selectedCard = FirstCardInMask(fresh ? ctx.actions->NewCardMask() : ctx.albumMask);
    EndAlbumSwipe();
    state.albumSlideOffset = 0;
    ctx.overlays.IsAlbumOpen = true;
}

void AlbumOverlay::DrawAlbumOverlay() {
    ctx.kit.PrepareMenuStyles();
    ctx.kit.EnsureCheerStyles();
    float s = GuiKit::NativeUiScale();
    GuiKit::ScaledFrame frame(s);
    Rect safe = GuiKit::NativeSafeRect(s);
    CardAlbumLayout l = LayOutCardAlbum(safe);
    Event* e = Event::current;
    float now = Time::unscaledTime();
    // A finger lifted while the window was away never reports its release.
    if (state.albumSwiping && !Application::isFocused()) EndAlbumSwipe();

    RV::DrawRoundedRect(Rect(0, 0, Screen::width() / s, Screen::height() / s), GuiKit::MenuScrim, 0);

    // Both offsets move only on a repaint, and once per frame number, so extra GUI events in a
    // frame cannot speed up the motion.
    if (e && e->type == EventType::Repaint && Time::frameCount() != state.albumRepaintFrame) {
        state.albumRepaintFrame = Time::frameCount();
        float dt = Time::unscaledDeltaTime();
        if (!state.albumSwiping) state.albumSwipeDragX = SettleAlbumOffset(state.albumSwipeDragX, dt);
        state.albumSlideOffset = SettleAlbumOffset(state.albumSlideOffset, dt);
    }
    int n = ctx.actions->UnlockedCardCount();
    // The card follows at 0.65 of the finger's travel, so a drag of 100 shifts it by 65. A
    // leftover slide is ignored while swiping, so the two motions do not add up.
    float o = 0.65f * state.albumSwipeDragX + (state.albumSwiping ? 0 : state.albumSlideOffset);
    const Rect& card = l.card;

    if (const Texture2D* art = ctx.LoadRunnerCardTexture(state.selectedCard)) {
        // The art fades with distance but keeps at least 0.45 alpha. For a card 200 wide the
        // divisor is 230, so an offset of 65 gives a = 0.72 and an alpha of about 0.84.
        float a = std::clamp(1 - std::fabs(o) / std::max(1.15f * card.width, 220.0f), 0.0f, 1.0f);
        Color saved = GUI::color;
        GUI::color = Color(1, 1, 1, 0.45f + 0.55f * a);
        GUI::DrawTexture(Rect(card.x + o, card.y, card.width, card.height), art, ScaleMode::ScaleToFit);
        GUI::color = saved;
    }

    bool chevronClicked = false;
    if (n >= 2) {
        float nudge = 2 * std::sin(2.6f * now);
        if (ctx.kit.DrawHomeEdgeChevron(l.leftChevron, true, nudge)) {
            StepAlbumCard(-1);
            chevronClicked = true;
        }
        if (ctx.kit.DrawHomeEdgeChevron(l.rightChevron, false, nudge)) {
            StepAlbumCard(1);
            chevronClicked = true;
        }
    }

    const Rect& bar = l.infoBar;
    GuiKit::DrawGlassSurface(bar, false, false, 12);
    // Guards the index into All() below, and without a valid runner no stamp is lit.
    bool inRoster = state.selectedCard >= 0 && state.selectedCard < RunnerCatalog::Count();
    if (inRoster) {
        const RunnerProfile& idol = RunnerCatalog::All()[std::size_t(state.selectedCard)];
        RV::DrawIcon(Rect(l.left + 9, bar.y + 10, 18, 18), HudIcon::Diamond, RV::GradeColor(idol.Grade()));
        ctx.kit.cheerSubStyle.normal.textColor = Color::white;
        int level = ctx.actions->RunnerLevel(state.selectedCard);
        GUI::Label(Rect(l.left + 31, bar.y + 3, 108, 18),
                   GUIContent(idol.DisplayName() + "  Lv." + std::to_string(level)), ctx.kit.cheerSubStyle);
        Rect xp(l.left + 31, bar.y + 24, 88, 6);
        RV::DrawColorBar(xp, RV::XpFraction(ctx.actions->RunnerXp(state.selectedCard)), RV::XpGold, std::nullopt,
                         xp.height / 2);
    }
    int m = ctx.actions->DistrictCourseCount();
    float gaps = 4.0f * float(std::max(m - 1, 0));
    float slots = float(std::max(m, 1));
    float u = StampIconSize(std::max(l.right - 10 - (l.left + 132), 40.0f), m, 20.0f);
    // The row of stamps ends 10 units short of the right edge: with m = 5 and u = 20 it takes 16 +
    // 100 = 116 units, and sx is set that far back.
    float sx = l.right - 10 - (gaps + u * slots), sy = bar.y + (38 - u) / 2;
    for (const GwangalliCourse& course : ctx.courses) {
        if (u <= 0) break;
        if (course.IsScenic()) continue;
        auto it = ctx.records.find(course.Id());
        bool stamped = inRoster && it != ctx.records.end() && it->second.Stamped(state.selectedCard);
        RV::DrawIcon(Rect(sx, sy, u, u), HudIcon::Stamp, stamped ? RV::XpGold : RV::DimIcon);
        sx += u + 4;
    }

    bool escape = e && e->type == EventType::KeyDown && e->keyCode == KeyCode::Escape;
    if (ctx.kit.DrawIconButton(l.close, HudIcon::Close, true, false) || escape) {
        Close();
        if (e) e->Use();
        // The album is now closed, so the thumbnails and swipe code below must not act on this
        // event.
        return;
    }

    float x = l.left;
    // Locked runners take no space, and the row stops at the first thumbnail that would not fit.
    // With left 20 and thumbsEnd 200, thumbnails start at 20, 72 and 124; one at 176 would end at
    // 220.
    for (int i = 0; i < RunnerCatalog::Count() && x + 44 <= l.thumbsEnd; ++i) {
        if (!Unlocked(ctx.albumMask, i)) continue;
        Rect thumb(x, l.thumbsY + 2, 44, 44);
        bool selected = i == state.selectedCard;
        RV::DrawPortraitThumb(thumb, ctx.LoadRunnerCardTexture(i), selected ? RV::XpGold : GuiKit::MenuLine,
                              selected ? 2.2f : 1.2f, false, true);
        // The button is asked before the selected test, so it runs for the selected thumbnail too
        // and only its result is dropped.
        if (InvisibleButton(thumb) && !selected) {
            state.albumSlideOffset = state.selectedCard < i ? 64.0f : -64.0f;
            state.selectedCard = i;
            if (ctx.streetAudio) ctx.streetAudio->PlayUiSwitch();
        }
        x += 52;
    }

    // Paging needs a second card. After a chevron click the event is spent, so it must not also
    // start a swipe or step again.
    if (n < 2 || chevronClicked || !e) return;
    if (e->type == EventType::KeyDown && (e->keyCode == KeyCode::LeftArrow || e->keyCode == KeyCode::RightArrow)) {
        StepAlbumCard(e->keyCode == KeyCode::LeftArrow ? -1 : 1);
        e->Use();
    } else if (e->type == EventType::MouseDown && e->button == 0 && card.Contains(e->mousePosition)) {
        state.albumSwiping = true;
        state.albumSwipeStart = e->mousePosition;
        state.albumSwipeStartAt = now;
        state.albumSwipeDragX = 0;
        e->Use();
    } else if (state.albumSwiping && e->type == EventType::MouseDrag && e->button == 0) {
        state.albumSwipeDragX = e->mousePosition.x - state.albumSwipeStart.x;
        e->Use();
    } else if (state.albumSwiping && e->rawType == EventType::MouseUp) {
        // The branch tests rawType so that a release still ends the swipe when another control has
        // already changed the event's type.
        Vector2 d = e->mousePosition - state.albumSwipeStart;
        EndAlbumSwipe();
        // The step is judged from the travel on both axes and the time taken. Zero means the
        // gesture was no page turn and the card stays.
        int step = AlbumSwipeStep(d.x, d.y, now - state.albumSwipeStartAt);
        if (step != 0) StepAlbumCard(step);
        e->Use();
    }
}

}  // namespace vestrel
