/*
 * Works out the music shelf's geometry and its small text and clock sums from plain arguments,
 * without drawing anything or keeping state. The shelf is laid out first, and its album row, strip
 * and deck rectangles are then split further by the tile, button and deck functions. DeckClockFor
 * settles the position and length that the clock text, the bar's fill, the chorus mark and seeking
 * all work from.
 */
#include "screens/MusicShelf.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "rules/GameLocale.h"

namespace vestrel {

// Stacks header, album row, strip, list and deck from the top, with the deck measured up from the
// panel's bottom and the list given what is left. A safe area of 1000 by 600 at the origin puts
// the list's top at 210 and the deck's at 476, so the list is 258 high.
MusicShelfLayout LayOutMusicShelf(const Rect& safe) {
    MusicShelfLayout l;
    float pad = std::clamp(0.025f * safe.width, 10.0f, 16.0f);
    float pw = std::min(safe.width - 2 * pad, 820.0f);
    l.panel = Rect(safe.x + (safe.width - pw) / 2, safe.y + pad, pw, safe.height - 2 * pad);
    l.close = Rect(l.panel.xMax() - 54, l.panel.y + 12, 40, 40);
    l.x0 = l.panel.x + 14;
    l.W = pw - 28;
    float hy = l.panel.y + 12;
    l.disc = Rect(l.x0, hy + 6, 28, 28);
    l.title = Rect(l.x0 + 34, hy + 1, 150, 22);
    l.badge = Rect(l.x0 + 34, hy + 23, 84, 16);
    l.wide = safe.width >= 1.12f * safe.height;
    float pill = std::min(210.0f, l.close.x - (l.x0 + 188) - 10);
    // The title column ends 184 past x0, and the pill may use what lies between 188 and the close
    // button, up to 210. In portrait it keeps its zero width, which the overlay tests before
    // drawing it.
    if (l.wide && pill > 90) l.lobbyPill = Rect(l.close.x - pill - 10, hy + 8, pill, 24);
    l.albumRow = Rect(l.x0, hy + 48, l.W, l.wide ? 86 : 90);
    l.strip = Rect(l.x0, l.albumRow.yMax() + 8, l.W, 32);
    float dh = l.wide ? 96 : 114;
    l.deck = Rect(l.x0, l.panel.yMax() - 12 - dh, l.W, dh);
    float top = l.strip.yMax() + 8;
    l.trackList = Rect(l.x0, top, l.W, std::max(80.0f, l.deck.y - 8 - top));
    l.deckWide = l.wide;
    // A short landscape screen leaves the list under the deck less than two
    // rows: where the panel is wide enough the deck stands beside the list
    // instead, in its upright form.
    float dw = std::clamp(0.36f * l.W, 200.0f, 320.0f);
    // At 800 by 360 only 18 units would remain for the list, under the 112 of two rows. W is 740
    // and dw 266.4, which leaves the list 465.6 wide, so the deck moves beside it.
    if (l.wide && l.deck.y - 8 - top < 2 * MusicRowPitch && l.W - dw - 8 >= 220) {
        float bottom = l.panel.yMax() - 12;
        l.deck = Rect(l.x0 + l.W - dw, top, dw, bottom - top);
        l.trackList = Rect(l.x0, top, l.W - dw - 8, bottom - top);
        l.deckWide = false;
    }
    // Placed last because it hangs from the deck's final top; with the deck beside the list it
    // lies over the strip.
    float tw = std::min(l.W - 20, 290.0f);
    l.toast = Rect(l.panel.x + (l.panel.width - tw) / 2, l.deck.y - 32, tw, 26);
    return l;
}

// Gaps of 8 stand between tiles but not at the ends: three tiles in a row 316 wide are 100 each,
// at 0, 108 and 216. Raising n to 1 avoids dividing by zero.
Rect AlbumTileRect(const Rect& row, int n, int i) {
    n = std::max(n, 1);
    float tw = (row.width - 8 * (n - 1)) / n;
    return Rect(row.x + (tw + 8) * i, row.y, tw, row.height);
}

// The label width lw is worked out again in DrawRunMusicModeStrip, and the two must agree. The 22
// is two gaps of 5 and a margin of 6 at each end.
Rect RunModeButtonRect(const Rect& strip, int i) {
    float lw = std::min(0.24f * strip.width, 92.0f);
    float bw = (strip.width - lw - 22) / 3;
    return Rect(strip.x + lw + 6 + (bw + 5) * i, strip.y + 4, bw, strip.height - 8);
}

// The gap of 6 counts only between rows: three rows take 162, none take 0.
float MusicListContentHeight(int rows) {
    return MusicRowHeight * rows + (MusicRowPitch - MusicRowHeight) * std::max(0, rows - 1);
}

MusicDeckLayout LayOutMusicDeck(const Rect& r, bool wide) {
    MusicDeckLayout l;
    l.play = Rect(r.x + 10, wide ? r.y + (r.height - 44) / 2 : r.y + 10, 44, 44);
    if (wide) {
        float y = r.y + r.height / 2 - 17;
        l.pin = Rect(r.xMax() - 10 - 92, y, 92, 34);
        l.lobby = Rect(l.pin.x - 8 - 92, y, 92, 34);
    } else {
        float w = (r.width - 30) / 2;
        l.lobby = Rect(r.x + 10, r.yMax() - 42, w, 32);
        l.pin = Rect(l.lobby.xMax() + 10, r.yMax() - 42, w, 32);
    }
    l.left = r.x + 64;
    l.right = wide ? l.lobby.x - 12 : r.xMax() - 10;
    l.tw = std::max(80.0f, l.right - l.left);
    l.clock = Rect(l.right - 82, r.y + 11, 82, 16);
    l.title = Rect(l.left, r.y + 10, std::max(40.0f, l.tw - 76), 18);
    l.info = Rect(l.left, r.y + 29, l.tw, 18);
    l.bar = Rect(l.left, r.y + 52, l.tw, 6);
    return l;
}

MusicDeckClock DeckClockFor(bool current, bool snippet, float position, float clipLength) {
    MusicDeckClock c;
    if (!current) return c;
    c.position = position;
    if (clipLength > 0.1f) c.length = clipLength;
    c.snippet = snippet;
    return c;
}

std::string FormatTrackClock(float seconds) {
    // NaN fails every comparison, so it lands on 0 with the negatives; a
    // finite time past any video's length is held where a long still holds it.
    long whole = seconds > 0 && std::isfinite(seconds) ? static_cast<long>(std::floor(std::min(seconds, 1e9f))) : 0;
    char text[32];
    std::snprintf(text, sizeof text, "%ld:%02ld", whole / 60, whole % 60);
    return text;
}

std::string DeckClockText(const MusicDeckClock& c) {
    if (c.snippet) return "15s " + GameLocale::T("미리듣기", "Preview", "試聴", "试听");
    return FormatTrackClock(c.position) + " / " + FormatTrackClock(c.length);
}

std::optional<float> ChorusMarkFraction(float chorusDropAt, float length) {
    float d = std::clamp(chorusDropAt / std::max(length, 0.1f), 0.0f, 1.0f);
    if (d > 0.05f && d < 0.95f) return d;
    return std::nullopt;
}

float AlbumUnlockFraction(int unlocked, int total) {
    return total < 1 ? 0.0f : static_cast<float>(unlocked) / static_cast<float>(total);
}

float DeckSeekTarget(float pointerX, float left, float tw, float length) {
    return length * std::clamp((pointerX - left) / std::max(1.0f, tw), 0.0f, 1.0f);
}

std::string RunModeToast(RunMusicMode mode) {
    switch (mode) {
        case RunMusicMode::CourseDefault:
            return GameLocale::T("각 코스의 시그니처 원곡으로 재생", "Always plays each course's signature original",
                                 "各コースのオリジナル曲を再生", "始终播放各路线原曲");
        case RunMusicMode::AutoRemix:
            return GameLocale::T("반복 완주 시 원곡 ↔ 리믹스 자동 순환", "Auto-rotates Original ↔ Remix on repeat runs",
                                 "反復走行で原曲↔リミックス自動切替", "重复跑步时自动轮换原曲↔混音");
        case RunMusicMode::PinnedTrack:
            return GameLocale::T("아래에서 지정한 곡으로 전 코스 주행", "Runs every course with your pinned track",
                                 "指定した曲で全コース走行", "使用指定曲目跑全部路线");
    }
    // A value outside the three modes gives an empty string, which the overlay does not show as a
    // toast.
    return {};
}

}  // namespace vestrel
