#pragma once
#include <optional>
#include <string>

#include "engine/core/Rect.h"
#include "rules/StageTrackCatalog.h"

namespace vestrel {

// The music shelf's rectangles in GUI units, for a safe area in them.
struct MusicShelfLayout {
    bool wide = false;      // landscape: subtitles in the album row
    bool deckWide = false;  // the flatter deck under the list (else upright, beside it or under it)
    float x0 = 0, W = 0;
    Rect panel, close, disc, title, badge;
    Rect lobbyPill;  // zero width when the header leaves no room for it
    Rect albumRow, strip, trackList, deck, toast;
};
MusicShelfLayout LayOutMusicShelf(const Rect& safe);

// Tile i of a row of n album tiles.
Rect AlbumTileRect(const Rect& row, int n, int i);
// Button i (course default, auto remix, pinned) of the run-music strip.
Rect RunModeButtonRect(const Rect& strip, int i);

// The track list's rows: 50 high at a pitch of 56.
constexpr float MusicRowHeight = 50, MusicRowPitch = 56;
float MusicListContentHeight(int rows);

// The preview deck's rectangles inside its band.
struct MusicDeckLayout {
    Rect play, lobby, pin, clock, title, info, bar;
    float left = 0, right = 0, tw = 0;  // the text column
};
MusicDeckLayout LayOutMusicDeck(const Rect& deck, bool wide);

// What the deck's clock shows. A track that is not being previewed, or a
// clip too short to mean anything, reads over the nominal length.
struct MusicDeckClock {
    static constexpr float NominalLength = 74;
    float position = 0, length = NominalLength;
    bool snippet = false;
};
MusicDeckClock DeckClockFor(bool current, bool snippet, float position, float clipLength);
std::string DeckClockText(const MusicDeckClock& clock);
// A clip time as m:ss; below zero, or not a number, reads 0:00.
std::string FormatTrackClock(float seconds);

// Where along the bar the chorus drop sits, 0..1; none when too near either end to read.
std::optional<float> ChorusMarkFraction(float chorusDropAt, float length);
// The share of an album's tracks unlocked; 0 for an empty album.
float AlbumUnlockFraction(int unlocked, int total);
// The clip time the bar maps pointer x to.
float DeckSeekTarget(float pointerX, float left, float tw, float length);

std::string RunModeToast(RunMusicMode mode);

}  // namespace vestrel
