#pragma once
#include <cstdint>

#include "engine/core/Rect.h"
#include "engine/core/Vector2.h"
#include "screens/Overlay.h"

namespace vestrel {

struct DirectorContext;

// The card album: one unlocked idol card at a time, paged by chevrons, keys,
// thumbnails and swipes, with the idol's level and stamps under it.
class AlbumOverlay : public Overlay {
public:
    explicit AlbumOverlay(DirectorContext& ctx) : ctx(ctx) {}

    struct State {
        int selectedCard = 0;
        bool albumSwiping = false;
        Vector2 albumSwipeStart;
        float albumSwipeStartAt = 0;
        float albumSwipeDragX = 0;
        float albumSlideOffset = 0;
        std::int64_t albumRepaintFrame = -1;
    };
    State state;

    bool IsOpen() const override;
    // Opens on the card last shown.
    void Open() override { OpenAt(state.selectedCard); }
    void Close() override;
    void Draw() override { DrawAlbumOverlay(); }
    // Opens on a card, as the result card's new-card thumbnail does.
    void OpenAt(int card);

    static int FirstCardInMask(int mask);
    static int NextCardInMask(int mask, int current);
    static int StepCardInMask(int mask, int current, int dir);
    void StepAlbumCard(int dir);
    // The header button: shown once a card is unlocked, marked after a run that unlocked one.
    void DrawAlbumButton(const Rect& rect);
    void EndAlbumSwipe();
    // Moves the album's card to the first unlocked one when the roster no longer holds it unlocked.
    void RecheckAlbumSelection();
    void DrawAlbumOverlay();

private:
    DirectorContext& ctx;
};

}  // namespace vestrel
