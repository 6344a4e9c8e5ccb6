/*
 * Draws the music shelf and handles its presses in one immediate pass: albums, run-music strip,
 * track list, then the preview deck. The selected album and track live in state, the open flag in
 * ctx.overlays, and playback, home track and run mode in ctx.streetAudio, which may be null and is
 * tested before use. The order of drawing matters, since a press in one part changes what the
 * parts after it show in the same pass. Shared text styles are altered while drawing and put back,
 * so later labels depend on that being done.
 */
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "audio_fx/StreetAudio.h"
#include "screens/RewardVisuals.h"
#include "engine/core/Event.h"
#include "engine/core/Matrix4x4.h"
#include "engine/core/Screen.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Time.h"
#include "engine/gui/GUI.h"
#include "engine/gui/GUISkin.h"
#include "engine/render/Texture2D.h"
#include "rules/GameLocale.h"
#include "rules/StageLyrics.h"
#include "rules/StageTrackCatalog.h"
#include "screens/DirectorActions.h"
#include "screens/DirectorContext.h"
#include "screens/MusicShelf.h"
#include "screens/MusicShelfOverlay.h"

namespace vestrel {
namespace {
using RV = RewardVisuals;

constexpr Color RemixPink{1, 0.42f, 0.84f, 1};

bool InvisibleButton(const Rect& r) { return GUI::Button(r, GUIContent::none, GUIStyle::none()); }
// Outside an event pass there is no pointer to ask about, so this answers false.
bool PointerIn(const Rect& r) { return Event::current && r.Contains(Event::current->mousePosition); }

// The colour is written into the caller's style and stays there, so each label drawn through here
// has to bring its own.
void Text(const Rect& r, std::string_view text, GUIStyle& style, Color c) {
    style.normal.textColor = c;
    GUI::Label(r, GUIContent(text), style);
}

// Every channel moved toward white by t, alpha kept.
Color Lift(Color c, float t) { return Color(c.r + (1 - c.r) * t, c.g + (1 - c.g) * t, c.b + (1 - c.b) * t, c.a); }

// In the default rounding mode halves go to the even number, so 92.5 reads 92 and 93.5 reads 94.
int RoundedBpm(float bpm) { return static_cast<int>(std::nearbyint(bpm)); }

std::string Fraction(int a, int b) {
    char s[32];
    std::snprintf(s, sizeof s, "%d/%d", a, b);
    return s;
}

// Works on a copy of the skin's label, leaving the skin itself unchanged. Text stays on one line
// and is clipped, because the shelf's rectangles have fixed heights.
GUIStyle ShelfStyle(int size, FontStyle weight, TextAnchor alignment) {
    GUIStyle s = GUI::skin().label;
    s.fontSize = size;
    s.fontStyle = weight;
    s.alignment = alignment;
    s.wordWrap = false;
    s.clipping = TextClipping::Clip;
    return s;
}

// Draws an icon turned about its centre by degrees, leaving the GUI transform as it was.
void DrawSpunIcon(const Rect& r, HudIcon icon, Color c, float degrees) {
    Matrix4x4 saved = GUI::matrix();
    Vector3 centre(r.x + r.width / 2, r.y + r.height / 2, 0);
    // The product applies from the right: the icon's centre moves to the origin, turns there,
    // moves back, and then takes the saved transform. Leaving out the saved one would lose the
    // shelf's UI scale.
    GUI::SetMatrix(saved * Matrix4x4::Translate(centre) * Matrix4x4::Rotate(Quaternion::Euler(0, 0, degrees)) *
                   Matrix4x4::Translate(Vector3(-centre.x, -centre.y, 0)));
    RV::DrawIcon(r, icon, c);
    GUI::SetMatrix(saved);
}

// The remix test comes first, so a track that is both remix and lounge is pink.
Color TrackColour(const StageTrackInfo& t) {
    if (t.IsRemix()) return RemixPink;
    if (t.IsLounge()) return RV::XpGold;
    return t.VerseColor;
}

// An id the catalogue does not know falls back to its first track, so null means that the
// catalogue is empty. The pointer is to the catalogue's own entry, which lets callers compare
// tracks by address.
const StageTrackInfo* ShownTrack(const std::string& id) {
    if (const StageTrackInfo* t = StageTrackCatalog::Find(id)) return t;
    const auto& all = StageTrackCatalog::Tracks();
    return all.empty() ? nullptr : &all.front();
}
}  // namespace

bool MusicShelfOverlay::IsOpen() const { return ctx.overlays.musicShelfOpen; }

// An unknown album id leaves the last selected album in place. A known track id is taken as it is,
// without moving the album to match; otherwise the earlier track is kept if the album contains it,
// and the album's first track is chosen if not.
void MusicShelfOverlay::OpenMusicShelf(const std::string& preferredAlbumId, const std::string& preferredTrackId) {
    ctx.overlays.CloseForMusicShelf();
    // Set after CloseForMusicShelf, so the flag ends up true whatever that call does with the
    // shelf's own.
    ctx.overlays.musicShelfOpen = true;
    ctx.actions->SettleSheetInput();
    const auto& albums = StageTrackCatalog::Albums();
    if (!preferredAlbumId.empty()) {
        auto it = std::find_if(albums.begin(), albums.end(), [&](const auto& a) { return a.Id == preferredAlbumId; });
        if (it != albums.end()) state.selectedAlbumIndex = static_cast<int>(it - albums.begin());
    }
    if (preferredTrackId.empty() || !StageTrackCatalog::Find(preferredTrackId)) {
        // Both the clamp and the lookup need at least one album: with none, the upper bound would
        // be -1, below the lower one.
        if (!albums.empty()) {
            int at = std::clamp(state.selectedAlbumIndex, 0, static_cast<int>(albums.size()) - 1);
            auto tracks = StageTrackCatalog::TracksInAlbum(albums[at].Id);
            bool kept = std::any_of(tracks.begin(), tracks.end(),
                                    [&](const StageTrackInfo* t) { return t->Id == state.selectedMusicTrackId; });
            if (!kept && !tracks.empty()) state.selectedMusicTrackId = tracks.front()->Id;
        }
    } else {
        state.selectedMusicTrackId = preferredTrackId;
    }
    state.musicTrackScroll = Vector2(0, 0);
    if (ctx.streetAudio) ctx.streetAudio->PlayUiTap();
}

void MusicShelfOverlay::CloseMusicShelf() {
    // Closing a shelf that is already closed does nothing, so a preview is stopped only when the
    // shelf really goes from open to closed.
    if (!ctx.overlays.musicShelfOpen) return;
    ctx.overlays.musicShelfOpen = false;
    if (ctx.streetAudio) ctx.streetAudio->StopAlbumPreview();
}

void MusicShelfOverlay::EnsureMusicShelfStyles() {
    // The title style doubles as the mark that the whole set has been built, so a style added to
    // the shelf belongs in this same block.
    if (shelfTitleStyle) return;
    shelfTitleStyle = ShelfStyle(15, FontStyle::Bold, TextAnchor::MiddleLeft);
    shelfSubStyle = ShelfStyle(10, FontStyle::Normal, TextAnchor::MiddleLeft);
    shelfBadgeStyle = ShelfStyle(9, FontStyle::Bold, TextAnchor::MiddleCenter);
    shelfTrackTitleStyle = ShelfStyle(12, FontStyle::Bold, TextAnchor::MiddleLeft);
    shelfLyricStyle = ShelfStyle(11, FontStyle::Italic, TextAnchor::MiddleCenter);
}

// The raw pointer is borrowed from the cache, whose shared_ptr keeps the texture alive, so it
// holds only as long as the entry does. The album row asks on each draw, which means a cover that
// fails to load costs a fresh attempt every time.
const Texture2D* MusicShelfOverlay::LoadAlbumCover(const std::string& resourcePath) {
    if (resourcePath.empty()) return nullptr;
    auto it = albumCoverCache.find(resourcePath);
    if (it != albumCoverCache.end() && it->second) return it->second.get();
    std::shared_ptr<Texture2D> cover = Texture2D::Load(resourcePath);
    if (!cover) return nullptr;  // tried again next time: the art may arrive later
    albumCoverCache[resourcePath] = cover;
    return cover.get();
}

// A new message replaces the one showing and restarts its 2.2 seconds: one set at 10.0 is last
// drawn just before 12.2.
void MusicShelfOverlay::ShowMusicShelfToast(const std::string& message) {
    state.musicShelfToast = message;
    state.musicShelfToastUntil = Time::unscaledTime() + 2.2f;
}

// Must run inside a GUI pass, after which the state may have changed. With no albums it closes the
// shelf instead of drawing it, and that early return is what lets the code below clamp and index
// the album list.
void MusicShelfOverlay::DrawMusicShelfOverlay() {
    const auto& albums = StageTrackCatalog::Albums();
    if (albums.empty()) {
        ctx.overlays.musicShelfOpen = false;
        return;
    }
    ctx.kit.PrepareMenuStyles();
    ctx.kit.EnsureCheerStyles();
    EnsureMusicShelfStyles();
    float s = GuiKit::NativeUiScale();
    // From here on coordinates are GUI units, not pixels, so the backdrop divides the screen by s:
    // 1920 pixels at a scale of 2 are 960 units. The frame object has to live until the end of the
    // method.
    GuiKit::ScaledFrame frame(s);
    Rect safe = GuiKit::NativeSafeRect(s);
    MusicShelfLayout l = LayOutMusicShelf(safe);

    RV::DrawRoundedRect(Rect(0, 0, Screen::width() / s, Screen::height() / s), Color(0.03f, 0.045f, 0.09f, 0.90f), 0);
    const StageAlbumInfo& album = albums[std::clamp(state.selectedAlbumIndex, 0, static_cast<int>(albums.size()) - 1)];
    Color accent = album.AccentColor;
    RV::DrawRoundedRect(l.panel, Color(0.055f, 0.075f, 0.135f, 0.96f), 20);
    RV::DrawRoundedRim(l.panel, accent.WithAlpha(0.42f), 1.4f, 20);

    Event* e = Event::current;
    bool escape = e && e->type == EventType::KeyDown && e->keyCode == KeyCode::Escape;
    // The button stands first in the condition so that it is drawn even when Escape has already
    // decided the matter. Only the key event is used up here, and the return skips the rest of a
    // shelf that has just closed.
    if (ctx.kit.DrawIconButton(l.close, HudIcon::Close, true, false) || escape) {
        if (escape) e->Use();
        if (ctx.streetAudio) ctx.streetAudio->PlayUiBack();
        CloseMusicShelf();
        return;
    }

    bool previewPlaying = ctx.streetAudio && ctx.streetAudio->IsPreviewPlaying();
    RV::DrawIcon(l.disc, HudIcon::AlbumDisc, previewPlaying ? Lift(accent, 0.25f) : accent);
    Text(l.title, GameLocale::T("앨범 쉘프", "Album Shelf", "アルバム棚", "专辑架"), *shelfTitleStyle, Color::white);
    RV::DrawRoundedRect(l.badge, accent.WithAlpha(0.2f), 8);
    char count[48];
    std::snprintf(count, sizeof count, "♪ %d / %d", StageTrackCatalog::CountUnlocked(&ctx.records, ""),
                  static_cast<int>(StageTrackCatalog::Tracks().size()));
    Text(l.badge, count, shelfBadgeStyle, Lift(accent, 0.45f).WithAlpha(1));

    const StageTrackInfo* home = ctx.streetAudio ? StageTrackCatalog::Find(ctx.streetAudio->HomeTrackId()) : nullptr;
    // No pill is drawn without audio, for a home id the catalogue lacks, or where the layout left
    // the pill at zero width.
    if (home && l.lobbyPill.width > 0) {
        RV::DrawRoundedRect(l.lobbyPill, Color(1, 0.84f, 0.42f, 0.14f), 12);
        RV::DrawRoundedRim(l.lobbyPill, Color(1, 0.84f, 0.42f, 0.45f), 1, 12);
        Text(l.lobbyPill, GameLocale::T("홈 BGM: ", "Lobby: ", "ロビー: ", "大厅: ") + home->Title, shelfBadgeStyle,
             RV::XpGold);
    }

    DrawAlbumShelfRow(l.albumRow, l.wide);
    DrawRunMusicModeStrip(l.strip);
    // An album press above may have changed the album the list shows.
    const StageAlbumInfo& shown = albums[std::clamp(state.selectedAlbumIndex, 0, static_cast<int>(albums.size()) - 1)];
    DrawAlbumTrackList(l.trackList, shown);
    // The deck comes after the list because it looks up the selected track afresh: a row pressed a
    // moment ago is already the deck's track in this pass.
    DrawMusicPreviewDeck(l.deck, shown, l.deckWide);

    // Drawn last so that it lies over everything else, and so that a toast raised by the strip or
    // the deck shows at once.
    if (Time::unscaledTime() < state.musicShelfToastUntil && !state.musicShelfToast.empty()) {
        RV::DrawRoundedRect(l.toast, Color(0.06f, 0.12f, 0.20f, 0.94f), 13);
        RV::DrawRoundedRim(l.toast, RV::XpGold, 1.2f, 13);
        Text(l.toast, state.musicShelfToast, shelfBadgeStyle, RV::XpGold);
    }
}

void MusicShelfOverlay::DrawAlbumShelfRow(const Rect& rect, bool wide) {
    const auto& albums = StageTrackCatalog::Albums();
    int n = static_cast<int>(albums.size());
    // Read once before the loop. A press on a tile changes the state but not this value, so the
    // highlight moves on the next draw, while the list below uses the new album already. The
    // caller has made sure that n is at least 1.
    int selected = std::clamp(state.selectedAlbumIndex, 0, n - 1);
    const StageTrackInfo* previewed = ctx.streetAudio && ctx.streetAudio->IsPreviewPlaying() ? ctx.streetAudio->PreviewTrack()
                                                                                      : nullptr;
    for (int i = 0; i < n; ++i) {
        const StageAlbumInfo& a = albums[i];
        Rect tile = AlbumTileRect(rect, n, i);
        bool isSelected = i == selected;
        Color ac = a.AccentColor;
        if (isSelected) {
            RV::DrawRoundedRect(tile, Color(0.24f * ac.r + 0.07f, 0.24f * ac.g + 0.08f, 0.24f * ac.b + 0.14f, 0.94f), 14);
            RV::DrawRoundedRim(tile, ac, 1.8f, 14);
        } else if (PointerIn(tile)) {
            RV::DrawRoundedRect(tile, Color(0.11f, 0.14f, 0.22f, 0.88f), 14);
            RV::DrawRoundedRim(tile, Color(1, 1, 1, 0.36f), 1, 14);
        } else {
            RV::DrawRoundedRect(tile, Color(0.08f, 0.10f, 0.17f, 0.82f), 14);
            RV::DrawRoundedRim(tile, Color(1, 1, 1, 0.16f), 1, 14);
        }
        // A narrow tile has no room beside the cover: its words go under it, across the tile.
        float c = wide ? std::min(66.0f, rect.height - 14) : std::min(40.0f, rect.height - 50);
        // In a wide row 86 high the cover is 66 square and centred. In a narrow row 90 high it is
        // 40 square with its bottom at 47, so the tag starts at 50 and the title at 61.
        Rect cover(tile.x + 8, wide ? rect.y + rect.height / 2 - c / 2 : rect.y + 7, c, c);
        float f = isSelected ? 0.32f : 0.2f;
        // The disc slides further out of the sleeve for the selected album. With a cover of 66 it
        // ends 116.12 past the cover's left edge when selected and 108.2 when not, and in a wide
        // row the words start 4 after that.
        Rect disc(cover.x + c / 2 + f * c, cover.y + 2, c - 4, c - 4);
        Color discColour = ac.WithAlpha(isSelected ? 0.88f : 0.45f);
        // The disc is drawn before the cover, which hides its inner part. While its album's
        // preview plays it turns 85 degrees a second, a full turn in about 4.2 seconds.
        if (previewed && previewed->AlbumId == a.Id)
            DrawSpunIcon(disc, HudIcon::AlbumDisc, discColour, std::fmod(85.0f * Time::unscaledTime(), 360.0f));
        else
            RV::DrawIcon(disc, HudIcon::AlbumDisc, discColour);
        if (const Texture2D* art = LoadAlbumCover(a.CoverResource))
            RV::DrawPortraitThumb(cover, art, isSelected ? ac : GuiKit::MenuLine, isSelected ? 1.8f : 1, false, true);
        else
            RV::DrawRoundedRect(cover, ac, 8);

        // Beside the cover the words start past the disc peeking out of the
        // sleeve, not over it.
        float x = wide ? disc.xMax() + 4 : tile.x + 8;
        float tx = wide ? std::max(28.0f, tile.xMax() - x - 6) : tile.width - 16;
        float tagY = wide ? rect.y + 8 : cover.yMax() + 3, titleY = wide ? rect.y + 23 : tagY + 11;
        shelfBadgeStyle.alignment = TextAnchor::MiddleLeft;
        Text(Rect(x, tagY, tx, 13), a.EditionTag, ctx.kit.FitMenuLabel(shelfBadgeStyle, a.EditionTag, tx, 9, 7), ac);
        // The badge style is shared across the shelf, so its size goes back to 9 here and its
        // alignment to the centre after the fraction. Without that, a size fitted to one tag could
        // carry over to later labels.
        shelfBadgeStyle.fontSize = 9;
        Text(Rect(x, titleY, tx, 18), a.Title, ctx.kit.FitMenuLabel(shelfTrackTitleStyle, a.Title, tx, wide ? 13 : 11, 8),
             Color::white);
        if (wide) Text(Rect(x, rect.y + 42, tx, 15), a.LocalizedSubtitle(), shelfSubStyle, Color(0.78f, 0.84f, 0.94f, 0.85f));
        int u = StageTrackCatalog::CountUnlocked(&ctx.records, a.Id), t = StageTrackCatalog::CountInAlbum(a.Id);
        // The bar gives up 34 units of the text column so that the unlocked fraction fits to its
        // right, but stays at least 24 long.
        RV::DrawColorBar(Rect(x, rect.yMax() - (wide ? 14 : 10), std::max(24.0f, tx - 34), wide ? 5 : 4),
                         AlbumUnlockFraction(u, t), ac);
        shelfBadgeStyle.alignment = TextAnchor::MiddleRight;
        Text(Rect(tile.xMax() - 36, rect.yMax() - (wide ? 19 : 15), 30, 15), Fraction(u, t), shelfBadgeStyle,
             u < t ? Color(0.84f, 0.90f, 0.98f, 0.88f) : RV::XpGold);
        shelfBadgeStyle.alignment = TextAnchor::MiddleCenter;

        // The button is called before the selected test, so the selected tile still takes its
        // press and simply does nothing with it.
        if (!InvisibleButton(tile) || isSelected) continue;
        state.selectedAlbumIndex = i;
        state.musicTrackScroll = Vector2(0, 0);
        // A new album starts at the top of its list with its first track chosen. An album without
        // tracks leaves the old track selected, and the deck goes on showing that one.
        auto tracks = StageTrackCatalog::TracksInAlbum(a.Id);
        if (!tracks.empty()) state.selectedMusicTrackId = tracks.front()->Id;
        if (ctx.streetAudio) ctx.streetAudio->PlayUiSwitch();
    }
    // A thin ledge under the tiles, inside the gap of 8 that the layout leaves above the strip.
    RV::DrawRoundedRect(Rect(rect.x + 4, rect.yMax() + 2, rect.width - 8, 2), Color(1, 0.90f, 0.72f, 0.22f), 1);
}

void MusicShelfOverlay::DrawRunMusicModeStrip(const Rect& rect) {
    RV::DrawRoundedRect(rect, Color(0.08f, 0.11f, 0.18f, 0.88f), 12);
    RV::DrawRoundedRim(rect, Color(1, 1, 1, 0.14f), 1, 12);
    // Without audio the strip shows AutoRemix as current. That also means PinnedTrack can be
    // current only when audio exists, which is why the pinned title below is fetched without
    // another null test.
    RunMusicMode mode = ctx.streetAudio ? ctx.streetAudio->RunMusicMode() : RunMusicMode::AutoRemix;
    // The same sum as in RunModeButtonRect, where the first button starts 6 past this width;
    // change both together.
    float lw = std::min(0.24f * rect.width, 92.0f);
    Text(Rect(rect.x + 10, rect.y, lw, rect.height), GameLocale::T("주행 재생", "Run Mix", "走行再生", "跑步播放"),
         shelfSubStyle, Color(0.76f, 0.84f, 0.96f, 0.90f));
    static constexpr RunMusicMode modes[] = {RunMusicMode::CourseDefault, RunMusicMode::AutoRemix,
                                             RunMusicMode::PinnedTrack};
    const Color colours[] = {RV::RouteCyan, Color(1, 0.42f, 0.82f, 1), RV::XpGold};
    for (int i = 0; i < 3; ++i) {
        Rect b = RunModeButtonRect(rect, i);
        bool current = modes[i] == mode;
        if (current) {
            RV::DrawRoundedRect(b, colours[i].WithAlpha(0.28f), 9);
            RV::DrawRoundedRim(b, colours[i].WithAlpha(0.88f), 1.2f, 9);
        } else {
            RV::DrawRoundedRect(b, Color(0.12f, 0.15f, 0.23f, 0.65f), 9);
        }
        std::string label = StageTrackCatalog::LocalizedRunModeLabel(modes[i]);
        // The track's title replaces the mode's name only where it has room. Buttons reach 120
        // once the strip is 474 wide, since (474 - 92 - 22) / 3 is 120.
        if (current && modes[i] == RunMusicMode::PinnedTrack && b.width >= 120) {
            if (const StageTrackInfo* pinned = StageTrackCatalog::Find(ctx.streetAudio->PinnedRunTrackId()))
                label = "★ " + pinned->Title;
        }
        Text(b, label, shelfBadgeStyle, current ? Color::white : Color(0.76f, 0.82f, 0.92f, 0.82f));
        if (!InvisibleButton(b) || current || !ctx.streetAudio) continue;
        ctx.streetAudio->SetRunMusicMode(modes[i], true);
        ctx.streetAudio->PlayUiSwitch();
        ShowMusicShelfToast(RunModeToast(modes[i]));
        // Later buttons in this pass compare against the new mode, so pressing the first stops the
        // third from being drawn as current. Buttons already drawn catch up on the next draw.
        mode = modes[i];
    }
}

void MusicShelfOverlay::DrawAlbumTrackList(const Rect& rect, const StageAlbumInfo& album) {
    auto tracks = StageTrackCatalog::TracksInAlbum(album.Id);
    int n = static_cast<int>(tracks.size());
    float H = MusicListContentHeight(n);
    // When the rows do not all fit, 6 units at the right are kept free for the scroll indicator.
    float cw = H > rect.height ? rect.width - 6 : rect.width;
    // Scrolling ends when the last row meets the bottom edge: ten rows are 554 high, so a view of
    // 258 scrolls by at most 296. A list that fits has a limit of 0.
    ctx.kit.HandleMobileScrollView(104, rect, state.musicTrackScroll, 0, std::max(0.0f, H - rect.height));

    std::string homeId = ctx.streetAudio ? ctx.streetAudio->HomeTrackId() : StageTrackCatalog::TrackHomeTwilight;
    // The id stays empty unless the run mode is PinnedTrack, so a track pinned earlier gets no run
    // tag while another mode is in force.
    std::string pinnedId =
        ctx.streetAudio && ctx.streetAudio->RunMusicMode() == RunMusicMode::PinnedTrack ? ctx.streetAudio->PinnedRunTrackId() : "";
    const StageTrackInfo* previewed = ctx.streetAudio && ctx.streetAudio->IsPreviewActive() ? ctx.streetAudio->PreviewTrack() : nullptr;
    bool previewPlaying = previewed && ctx.streetAudio->IsPreviewPlaying();
    float now = Time::unscaledTime();

    // Inside the group the list's corner is the origin, so rows start at x 0. The loop leaves a
    // row with continue, not return, because EndGroup must still be reached.
    GUI::BeginGroup(rect);
    for (int k = 0; k < n; ++k) {
        const StageTrackInfo& t = *tracks[k];
        float y = MusicRowPitch * k - state.musicTrackScroll.y;
        // Rows wholly outside the view are neither drawn nor given a button. Scrolled by 120, row
        // 1 spans -64 to -14 and is skipped, while row 2 spans -8 to 42 and is drawn.
        if (y + MusicRowHeight < 0 || y > rect.height) continue;
        Rect row(0, y, cw, MusicRowHeight);
        bool unlocked = StageTrackCatalog::IsUnlocked(&t, &ctx.records);
        bool selected = t.Id == state.selectedMusicTrackId;
        // Compared by address, which works because both pointers refer to entries of the
        // catalogue.
        bool playing = previewPlaying && previewed == &t;
        Color tc = TrackColour(t);
        if (selected) {
            RV::DrawRoundedRect(row, Color(0.22f * tc.r + 0.08f, 0.22f * tc.g + 0.10f, 0.22f * tc.b + 0.16f, 0.94f), 12);
            RV::DrawRoundedRim(row, tc.WithAlpha(0.85f), 1.5f, 12);
        } else {
            RV::DrawRoundedRect(row, PointerIn(row) ? Color(0.11f, 0.14f, 0.22f, 0.86f) : Color(0.08f, 0.10f, 0.16f, 0.78f),
                                12);
            RV::DrawRoundedRim(row, Color(1, 1, 1, 0.12f), 1, 12);
        }

        if (playing) {
            for (int i = 0; i < 3; ++i) {
                // Bar heights swing between 5 and 18 above a common base. The first bar peaks once
                // a beat, as the absolute sine repeats every half turn: at 120 BPM that is twice a
                // second. The others run 1.31 and 1.62 times as fast, so the three drift apart.
                float h = 5 + 13 * std::fabs(std::sin(1.1f * i + now * (t.Bpm / 60) * 3.14159265f * (1 + 0.31f * i)));
                RV::DrawRoundedRect(Rect(11 + 6.0f * i, y + 34 - h, 3.6f, h), tc, 1.5f);
            }
        } else if (unlocked) {
            char num[8];
            std::snprintf(num, sizeof num, "%02d", t.TrackNumber);
            Text(Rect(8, y + 13, 24, 24), num, shelfBadgeStyle, selected ? tc : Color(0.72f, 0.78f, 0.88f, 0.85f));
        } else {
            RV::DrawIcon(Rect(11, y + 16, 18, 18), HudIcon::Lock, RV::DimIcon);
        }

        Rect badge(36, y + 8, 48, 16);
        RV::DrawRoundedRect(badge, tc.WithAlpha(unlocked ? 0.24f : 0.1f), 8);
        RV::DrawRoundedRim(badge, tc.WithAlpha(unlocked ? 0.72f : 0.3f), 1, 8);
        Text(badge, t.IsRemix() ? "REMIX" : t.IsLounge() ? "LOUNGE" : "ORIG", shelfBadgeStyle,
             unlocked ? Lift(tc, 0.45f).WithAlpha(1) : RV::DimIcon);

        char bpm[24];
        std::snprintf(bpm, sizeof bpm, "%d BPM", RoundedBpm(t.Bpm));
        Text(Rect(cw - 62, y + 8, 52, 16), bpm, shelfBadgeStyle, Color(0.76f, 0.84f, 0.94f, unlocked ? 0.9f : 0.45f));

        // Tags are stacked leftward from the BPM text, with tagX holding the left edge of the last
        // thing placed. A run tag alone takes the place the home tag would have; with both, it
        // moves 50 further left.
        float tagX = cw - 62;
        bool tagged = false;
        if (t.Id == homeId) {
            Rect pill(cw - 112, y + 8, 46, 16);
            RV::DrawRoundedRect(pill, Color(1, 0.82f, 0.36f, 0.25f), 8);
            Text(pill, GameLocale::T("홈", "HOME", "ホーム", "大厅"), shelfBadgeStyle, RV::XpGold);
            tagX = pill.x;
            tagged = true;
        }
        if (!pinnedId.empty() && t.Id == pinnedId) {
            Rect pill(tagX - 4 - 46, y + 8, 46, 16);
            RV::DrawRoundedRect(pill, Color(0.28f, 0.92f, 1, 0.25f), 8);
            Text(pill, GameLocale::T("주행", "RUN", "走行", "跑步"), shelfBadgeStyle, RV::RouteCyan);
            tagX = pill.x;
            tagged = true;
        }
        float r = tagged ? tagX - 4 : cw - 66;
        // The title gets what lies between 92 and the nearest tag. In a row 400 wide that is 242
        // with no tag, 192 with one and 142 with both, and it is held to at least 60.
        float titleW = std::max(60.0f, r - 92);
        Text(Rect(92, y + 6, titleW, 19), t.FullDisplayTitle(),
             ctx.kit.FitMenuLabel(shelfTrackTitleStyle, t.FullDisplayTitle(), titleW, 12, 9),
             unlocked ? Color::white : Color(0.68f, 0.74f, 0.84f, 0.72f));
        Rect second(36, y + 27, cw - 46, 16);
        if (unlocked)
            Text(second, t.VibeTag, shelfSubStyle, Color(0.76f, 0.84f, 0.95f, 0.82f));
        else {
            // The padlock is drawn as the icon: no font of ours has the emoji, which showed as a box.
            Color hint(0.95f, 0.76f, 0.48f, 0.84f);
            RV::DrawIcon(Rect(second.x, second.y + 2.5f, 11, 11), HudIcon::Lock, hint);
            Text(Rect(second.x + 14, second.y, second.width - 14, second.height),
                 t.LocalizedUnlockHint() + "  ·  " +
                     GameLocale::T("탭하여 15초 미리듣기", "Tap for 15s preview", "タップで15秒試聴", "点击试听15秒"),
                 shelfSubStyle, hint);
        }

        // A row half scrolled out of the view takes no presses past the view's
        // edge, where the controls under the list would lose them.
        float hitTop = std::max(row.y, 0.0f), hitBottom = std::min(row.yMax(), rect.height);
        // The button covers only the visible part of the row. In a view 258 high, a row at 224
        // would reach 274, so its button is cut to 34 high. A row that only touches the edge gets
        // none.
        if (hitBottom <= hitTop || !InvisibleButton(Rect(row.x, hitTop, row.width, hitBottom - hitTop))) continue;
        // The row is selected even when there is no audio to play it, so the deck follows the
        // press either way.
        state.selectedMusicTrackId = t.Id;
        if (!ctx.streetAudio) continue;
        // Pressing the track whose preview is active toggles its pause; another track starts a new
        // preview. The second argument is true for a locked track, in keeping with the 15 second
        // preview its hint offers.
        if (ctx.streetAudio->PreviewTrack() == &t && ctx.streetAudio->IsPreviewActive()) ctx.streetAudio->ToggleAlbumPreviewPause();
        else ctx.streetAudio->PlayAlbumPreview(&t, !unlocked);
    }
    GUI::EndGroup();
    GuiKit::DrawMobileScrollIndicator(rect, state.musicTrackScroll, cw, H);
}

// The disabled look wins over active and hovered, and active over hovered. The method holds no
// state: the caller sets GUI::enabled beforehand and acts on the returned press.
bool MusicShelfOverlay::DrawShelfActionButton(const Rect& rect, const std::string& label, bool active, Color accent) {
    bool hovered = GUI::enabled && PointerIn(rect);
    Color fill = !GUI::enabled ? Color(0.08f, 0.10f, 0.15f, 0.45f)
                 : active      ? accent.WithAlpha(0.3f)
                 : hovered     ? accent.WithAlpha(0.18f)
                               : Color(0.12f, 0.15f, 0.24f, 0.84f);
    RV::DrawRoundedRect(rect, fill, 10);
    Color rim = !GUI::enabled ? Color(1, 1, 1, 0.1f) : accent.WithAlpha(active ? accent.a : hovered ? 0.85f : 0.45f);
    RV::DrawRoundedRim(rect, rim, active ? 1.5f : 1, 10);
    Text(rect, label, shelfBadgeStyle,
         !GUI::enabled ? GuiKit::MenuIconDisabled : active ? Color::white : Lift(accent, 0.4f));
    return InvisibleButton(rect);
}

// The deck follows the selected track, not the album, so the album argument goes unnamed. It
// covers playing, choosing the home track, pinning for runs and seeking, and everything that reads
// the preview first checks that this track is the one being previewed.
void MusicShelfOverlay::DrawMusicPreviewDeck(const Rect& rect, const StageAlbumInfo&, bool wide) {
    const StageTrackInfo* track = ShownTrack(state.selectedMusicTrackId);
    if (!track) return;
    bool unlocked = StageTrackCatalog::IsUnlocked(track, &ctx.records);
    // True only with audio present, so the later uses of streetAudio that depend on current need
    // no test of their own.
    bool current = ctx.streetAudio && ctx.streetAudio->PreviewTrack() == track;
    bool playing = current && ctx.streetAudio->IsPreviewPlaying();
    bool snippet = current && ctx.streetAudio->IsPreviewSnippetOnly();
    Color accent = track->IsRemix() ? RemixPink : track->VerseColor;
    MusicDeckLayout l = LayOutMusicDeck(rect, wide);

    RV::DrawRoundedRect(rect, Color(0.08f, 0.11f, 0.19f, 0.96f), 16);
    RV::DrawRoundedRim(rect, accent.WithAlpha(0.55f), 1.3f, 16);

    if (ctx.kit.DrawIconButton(l.play, playing ? HudIcon::Pause : HudIcon::Play, true, false) && ctx.streetAudio) {
        if (current && ctx.streetAudio->IsPreviewActive()) ctx.streetAudio->ToggleAlbumPreviewPause();
        else ctx.streetAudio->PlayAlbumPreview(track, !unlocked);
        // The press may have started this track, so both values are read again for the clock,
        // lyric and seeking below. The icon was drawn before the press and changes on the next
        // draw.
        current = ctx.streetAudio->PreviewTrack() == track;
        snippet = current && ctx.streetAudio->IsPreviewSnippetOnly();
    }

    bool guiWasEnabled = GUI::enabled;
    bool isHome = ctx.streetAudio && ctx.streetAudio->HomeTrackId() == track->Id;
    // Combined with the earlier setting, so a deck drawn while the GUI is disabled does not switch
    // its buttons back on. The pin button adds the condition that the track can be used in a run.
    GUI::enabled = guiWasEnabled && unlocked;
    std::string lobby = isHome ? GameLocale::T("✓ 홈 BGM", "✓ Lobby", "✓ ロビー", "✓ 大厅")
                               : GameLocale::T("홈 BGM", "Lobby BGM", "ロビー設定", "设为大厅");
    if (DrawShelfActionButton(l.lobby, lobby, isHome, RV::XpGold)) {
        if (ctx.streetAudio) {
            ctx.streetAudio->SetHomeTrack(track->Id, true);
            ctx.streetAudio->PlayUiConfirm();
        }
        ShowMusicShelfToast(GameLocale::T("홈 BGM 변경: ", "Lobby BGM: ", "ロビーBGM: ", "大厅BGM: ") +
                            track->FullDisplayTitle());
    }
    // The id alone is not enough: the track counts as pinned only while the run mode is
    // PinnedTrack too.
    bool pinned = ctx.streetAudio && ctx.streetAudio->RunMusicMode() == RunMusicMode::PinnedTrack &&
                  ctx.streetAudio->PinnedRunTrackId() == track->Id;
    GUI::enabled = guiWasEnabled && unlocked && track->CanUseInRun;
    std::string pin = pinned ? GameLocale::T("✓ 주행 고정", "✓ Pinned", "✓ 走行固定", "✓ 已指定")
                             : GameLocale::T("주행 고정", "Pin Run", "走行に指定", "指定跑步");
    if (DrawShelfActionButton(l.pin, pin, pinned, RV::RouteCyan)) {
        if (ctx.streetAudio) {
            ctx.streetAudio->SetPinnedRunTrack(track->Id, true);
            ctx.streetAudio->PlayUiConfirm();
        }
        ShowMusicShelfToast(GameLocale::T("주행 지정곡 설정: ", "Pinned run track: ", "走行トラック指定: ", "已指定跑步曲: ") +
                            track->FullDisplayTitle());
    }
    // Put back before the clock and titles are drawn, so that a locked track's disabled buttons do
    // not affect them or whatever is drawn after the deck.
    GUI::enabled = guiWasEnabled;

    MusicDeckClock clock = DeckClockFor(current, snippet, current ? ctx.streetAudio->PreviewTime() : 0,
                                        current ? ctx.streetAudio->PreviewLength() : 0);
    shelfBadgeStyle.alignment = TextAnchor::MiddleRight;
    Text(l.clock, DeckClockText(clock), shelfBadgeStyle, clock.snippet ? RV::XpAmber : Color(0.84f, 0.90f, 0.98f, 0.85f));
    shelfBadgeStyle.alignment = TextAnchor::MiddleCenter;
    Text(l.title, track->FullDisplayTitle(), ctx.kit.FitMenuLabel(shelfTrackTitleStyle, track->FullDisplayTitle(), l.title.width, 13, 9),
         Color::white);

    shelfLyricStyle.alignment = TextAnchor::MiddleLeft;
    LyricLine line;
    float alpha = 0;
    // A lyric line is looked up only for the track being previewed; at other times, or when no
    // line is found, the vibe tag and tempo fill the space. The alpha floor of 0.45 keeps a fading
    // line readable.
    if (current && StageLyrics::TryGetLine(track, clock.position, line, alpha)) {
        Color c = line.Highlight ? track->ChorusColor : Color(0.95f, 0.98f, 1, 1);
        Text(l.info, "♪ " + line.Text, shelfLyricStyle, c.WithAlpha(std::max(0.45f, alpha)));
    } else {
        char info[96];
        std::snprintf(info, sizeof info, "  ·  %d BPM", RoundedBpm(track->Bpm));
        Text(l.info, track->VibeTag + info, shelfLyricStyle, Color(0.76f, 0.86f, 0.96f, 0.85f));
    }
    shelfLyricStyle.alignment = TextAnchor::MiddleCenter;

    RV::DrawRoundedRect(l.bar, Color(1, 1, 1, 0.16f), 3);
    // The position is held within the bar, and the length is raised to 0.1 so that it cannot
    // divide by zero. At 37 of 74 a bar 514 long is filled to 257, and at the very start a stub of
    // 4 still shows.
    float fill = std::clamp(clock.position / std::max(clock.length, 0.1f), 0.0f, 1.0f);
    RV::DrawRoundedRect(Rect(l.left, l.bar.y, std::max(4.0f, l.tw * fill), l.bar.height), accent, 3);
    // The mark is 2 wide, centred on the drop, and stands 2 above and 2 below the bar.
    if (auto d = ChorusMarkFraction(track->ChorusDropAt, clock.length))
        RV::DrawRoundedRect(Rect(l.left + l.tw * *d - 1, l.bar.y - 2, 2, 10), track->ChorusColor, 1);

    Event* e = Event::current;
    // Seeking needs an unlocked track whose full preview is current; a snippet or another track's
    // preview leaves the bar as a display only.
    if (!unlocked || !current || snippet || !e) return;
    if (e->type != EventType::MouseDown && e->type != EventType::MouseDrag) return;
    Vector2 p = e->mousePosition;
    // The bar is 6 high but accepts presses from 6 above its top to 12 below it. The test applies
    // to each drag event as well, so a drag stops seeking once it leaves this band and resumes if
    // it comes back.
    if (p.x < l.left || p.x >= l.left + l.tw || p.y < l.bar.y - 6 || p.y >= l.bar.y + 12) return;
    ctx.streetAudio->SeekAlbumPreview(DeckSeekTarget(p.x, l.left, l.tw, clock.length));
    // Marks the event as handled, so that controls drawn later do not react to the same press or
    // drag.
    e->Use();
}

}  // namespace vestrel
