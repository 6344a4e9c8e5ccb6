/*
 * Checks the music shelf from its arithmetic up to its sound. The first tests call the layout,
 * clock and bar functions directly with fixed numbers. The next group opens the shelf on a running
 * director, recomputes the same layout to find where a button lies, feeds pointer or key events
 * there, and reads back the shelf state, the saved preferences and the draw list. The last group
 * mixes audio between game frames, with a different tone for each of two tracks, so that play,
 * pause, seek and stop can be both read and heard. Input takes effect when a frame runs, so
 * presses and releases are each followed by one.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "audio_fx/StreetAudio.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/test/AudioTestKit.h"
#include "rules/GameLocale.h"
#include "rules/StageLyrics.h"
#include "rules/StageTrackCatalog.h"
#include "screens/MusicShelf.h"
#include "director/screens_test/HomeDirector.h"

using namespace vestrel;

namespace {

// The wide layout is chosen by proportion: 448 by 400 is a ratio of 1.12 and counts as wide, 447
// by 400 is just under it and does not. The 370 by 330 case, about 1.121, is wide too, yet too
// narrow for the lobby pill, so width and pill are expected separately.
TEST(MusicShelfLayout, BandsFollowTheAspect) {
    struct Case {
        const char* name;
        Rect safe;
        bool wide;
        float row, deck;
        bool pill, beside;
    } cases[] = {
        {"phone portrait", {0, 47, 390, 763}, false, 90, 114, false, false},
        // Two rows would not fit above a flat deck: the deck stands beside the list.
        {"phone landscape", {47, 0, 750, 369}, true, 86, 131, true, true},
        {"just wide enough", {0, 0, 448, 400}, true, 86, 96, true, false},
        {"just too narrow", {0, 0, 447, 400}, false, 90, 114, false, false},
        // Wide, but the header leaves 90 units or less between its text and the close button.
        {"wide and cramped", {0, 0, 370, 330}, true, 86, 96, false, false},
        {"wide with room for the pill", {0, 0, 380, 330}, true, 86, 96, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MusicShelfLayout l = LayOutMusicShelf(c.safe);
        EXPECT_EQ(l.wide, c.wide);
        EXPECT_FLOAT_EQ(l.albumRow.height, c.row);
        EXPECT_FLOAT_EQ(l.deck.height, c.deck);
        EXPECT_EQ(l.lobbyPill.width > 0, c.pill);
        EXPECT_FLOAT_EQ(l.deck.yMax(), l.panel.yMax() - 12);
        // A wide screen does not imply a wide deck: once the deck stands beside the list, as in
        // the phone landscape case, it takes the narrow form although l.wide stays true.
        EXPECT_EQ(l.deckWide, c.wide && !c.beside);
        if (c.beside) {
            EXPECT_FLOAT_EQ(l.deck.y, l.trackList.y);
            EXPECT_LE(l.trackList.xMax() + 8, l.deck.x);
            EXPECT_GE(l.trackList.height, 2 * MusicRowPitch);
        }
        EXPECT_GE(l.trackList.height, 80);
        EXPECT_LE(l.panel.width, 820);
    }
    // A tall but tiny screen keeps the list usable even where it runs under the deck.
    MusicShelfLayout squat = LayOutMusicShelf({0, 0, 300, 330});
    // 80 units is the floor for the list height. The loop expects at least that much, while here
    // the floor itself is the result, so an exact match is required.
    EXPECT_FLOAT_EQ(squat.trackList.height, 80);
}

// The clock falls back to the track's nominal length, 74 seconds here, when the track is not the
// one previewing or its clip is too short to count. Times are cut down to whole seconds, not
// rounded: 184.5 reads as 3:04. A snippet replaces the text with a label but still keeps the
// clip's length of 184.
TEST(MusicDeckClock, ReadsTheNominalLengthUnlessAFullPreviewOfThisTrackPlays) {
    GameLocale::Set(AppLanguage::En, false);
    struct Case {
        bool current, snippet;
        float position, clip;
        const char* text;
        float length;
    } cases[] = {
        {false, false, 12, 200, "0:00 / 1:14", 74},  // another track's preview does not move this clock
        {true, false, 3.4f, 8, "0:03 / 0:08", 8},
        {true, false, 65, 184.5f, "1:05 / 3:04", 184.5f},
        {true, false, 1, 0.1f, "0:01 / 1:14", 74},  // a clip that short means no clip
        {true, true, 40, 184, "15s Preview", 184},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        MusicDeckClock clock = DeckClockFor(c.current, c.snippet, c.position, c.clip);
        EXPECT_EQ(DeckClockText(clock), c.text);
        EXPECT_FLOAT_EQ(clock.length, c.length);
    }
    GameLocale::Reset();
}

// The chorus mark is the drop time over the track length, and it is left out near both ends: 40 of
// 74 gives about 0.54, while 3 of 74 (0.04) and 71 of 74 (0.96) give no mark.
TEST(MusicDeckBar, ChorusMarkSeekAndUnlockShare) {
    EXPECT_FALSE(ChorusMarkFraction(3, 74));  // about 0.04: too near the start to read
    // Fatal on purpose, because the next line dereferences the optional result.
    ASSERT_TRUE(ChorusMarkFraction(40, 74));
    EXPECT_NEAR(*ChorusMarkFraction(40, 74), 40.0f / 74, 1e-6);
    EXPECT_FALSE(ChorusMarkFraction(71, 74));
    EXPECT_FALSE(ChorusMarkFraction(40, 0));  // no length: the drop lies past the end

    // The arguments are the pointer's x, the bar's left edge, its width and the track length. So
    // 150 lies 50 into a bar of 200, a quarter of 80 seconds, which is 20. Points left or right of
    // the bar clamp to 0 and to the full length.
    EXPECT_FLOAT_EQ(DeckSeekTarget(150, 100, 200, 80), 20);
    EXPECT_FLOAT_EQ(DeckSeekTarget(40, 100, 200, 80), 0);
    EXPECT_FLOAT_EQ(DeckSeekTarget(900, 100, 200, 80), 80);
    // The result of 40 shows that a zero width counts as one unit: 0.5 into it is half of 80.
    EXPECT_FLOAT_EQ(DeckSeekTarget(100.5f, 100, 0, 80), 40);  // a zero-width bar never divides by zero

    EXPECT_NEAR(AlbumUnlockFraction(1, 3), 1.0f / 3, 1e-6);
    EXPECT_FLOAT_EQ(AlbumUnlockFraction(5, 6), 5.0f / 6);
    // An album without tracks counts as nothing unlocked, so its share is 0 instead of a division
    // of zero by zero.
    EXPECT_FLOAT_EQ(AlbumUnlockFraction(0, 0), 0);
    EXPECT_FLOAT_EQ(AlbumUnlockFraction(4, 4), 1);
}

// The shelf as the director draws it, pressed through the pointer.
struct ShelfPointer {
    static MusicShelfLayout Shelf() { return LayOutMusicShelf(GuiKit::NativeSafeRect(GuiKit::NativeUiScale())); }
    static MusicDeckLayout Deck() {
        MusicShelfLayout l = Shelf();
        return LayOutMusicDeck(l.deck, l.wide);
    }
    // The rect of the k-th row with the list at its top. Scrolling is not taken into account, so a
    // caller must make sure the row is in view.
    static Rect Row(int k) {
        MusicShelfLayout l = Shelf();
        return Rect(l.trackList.x, l.trackList.y + MusicRowPitch * k, l.trackList.width - 6, MusicRowHeight);
    }
    // Layout rects are in GUI units while the input takes screen pixels, hence the scale factor.
    // The frame afterwards lets the shelf handle the press before a release can arrive.
    static void Press(Vector2 at) {
        Input::FeedMouseButton(0, true, at * GuiKit::NativeUiScale());
        test::Frame();
    }
    static void Release(Vector2 at) {
        Input::FeedMouseButton(0, false, at * GuiKit::NativeUiScale());
        test::Frame();
    }
    static void Tap(const Rect& r) {
        Press(r.center());
        Release(r.center());
    }
};

class MusicShelfScreen : public test::HomeDirector, public ShelfPointer {
protected:
    void SetUp() override {
        test::HomeDirector::SetUp();
        GameLocale::Set(AppLanguage::En, false);
    }
};

// Button 1 stands for AutoRemix, which the first assertions confirm is already active. Pressing it
// must neither write the preference nor show a toast. Button 0 is a real change, so it updates the
// mode, stores 0 and answers with a toast, and the shelf stays open.
TEST_F(MusicShelfScreen, PressingTheCurrentModeAgainSavesNothing) {
    ASSERT_TRUE(d->streetAudio);
    ASSERT_EQ(d->streetAudio->RunMusicMode(), RunMusicMode::AutoRemix);
    d->OpenMusicShelf("", "");
    test::Frame();
    MusicShelfLayout l = Shelf();
    Tap(RunModeButtonRect(l.strip, 1));
    EXPECT_FALSE(PlayerPrefs::HasKey(StreetAudio::RunMusicModePrefKey));
    EXPECT_TRUE(d->musicShelf.state.musicShelfToast.empty());

    Tap(RunModeButtonRect(l.strip, 0));
    EXPECT_EQ(d->streetAudio->RunMusicMode(), RunMusicMode::CourseDefault);
    EXPECT_EQ(PlayerPrefs::GetInt(StreetAudio::RunMusicModePrefKey, -1), 0);
    EXPECT_EQ(d->musicShelf.state.musicShelfToast, "Always plays each course's signature original");
    EXPECT_TRUE(d->overlays.musicShelfOpen);
}

TEST_F(MusicShelfScreen, LobbyAndPinButtonsFollowWhereTheTrackMayPlay) {
    struct Case {
        const char* track;
        bool pins;
        const char* pinToast;
    } cases[] = {
        {StageTrackCatalog::TrackGoldenWave, true, "Pinned run track: Golden Wave"},
        {StageTrackCatalog::TrackPauseIntermission, false, ""},  // unlocked, but never a run's music
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.track);
        // The first case stores a pinned track and leaves the mode at PinnedTrack. Without this
        // reset the second case would find that key and mode and could not show that its own pin
        // press did nothing.
        PlayerPrefs::DeleteAll();
        d->streetAudio->SetRunMusicMode(RunMusicMode::AutoRemix, false);
        const StageTrackInfo* t = StageTrackCatalog::Find(c.track);
        ASSERT_TRUE(t);
        d->OpenMusicShelf(t->AlbumId, c.track);
        // The case before ends with a lobby toast. It is cleared here so that the empty toast
        // expected for an unpinnable track is judged on this case's press alone.
        d->musicShelf.state.musicShelfToast.clear();
        test::Frame();
        MusicDeckLayout deck = Deck();
        Tap(deck.pin);
        EXPECT_EQ(d->streetAudio->RunMusicMode(), c.pins ? RunMusicMode::PinnedTrack : RunMusicMode::AutoRemix);
        EXPECT_EQ(PlayerPrefs::HasKey(StreetAudio::PinnedTrackPrefKey), c.pins);
        EXPECT_EQ(d->musicShelf.state.musicShelfToast, c.pinToast);
        // The lobby button works for both tracks, including the one that cannot be pinned: being
        // unlocked is enough for lobby music.
        Tap(deck.lobby);
        EXPECT_EQ(d->streetAudio->HomeTrackId(), c.track);
        EXPECT_EQ(PlayerPrefs::GetString(StreetAudio::HomeTrackPrefKey, ""), c.track);
        EXPECT_EQ(d->musicShelf.state.musicShelfToast, "Lobby BGM: " + t->FullDisplayTitle());
    }
}

TEST_F(MusicShelfScreen, AnAlbumPressSelectsItsFirstTrackAndEscapeCloses) {
    const auto& albums = StageTrackCatalog::Albums();
    ASSERT_GE(albums.size(), 2u);
    d->OpenMusicShelf("", "");
    test::Frame();
    MusicShelfLayout l = Shelf();
    // The tile rect depends on how many albums share the row, so the real count is passed. Index 1
    // is used because opening with empty ids does not name an album, and a press on the second
    // tile has to change both the album and the track.
    Tap(AlbumTileRect(l.albumRow, int(albums.size()), 1));
    EXPECT_EQ(d->musicShelf.state.selectedAlbumIndex, 1);
    EXPECT_EQ(d->musicShelf.state.selectedMusicTrackId, StageTrackCatalog::TracksInAlbum(albums[1].Id).front()->Id);

    Input::FeedKey(KeyCode::Escape, true);
    test::Frame();
    Input::FeedKey(KeyCode::Escape, false);
    EXPECT_FALSE(d->overlays.musicShelfOpen);
}

// The director's audio pointer is taken away for the presses. The shelf must still draw and stay
// open, and the lobby press shows its toast without saving a home track.
TEST_F(MusicShelfScreen, WithoutAudioTheDeckDrawsAndOnlyTheToastAnswers) {
    StreetAudio* audio = d->streetAudio;
    d->streetAudio = nullptr;
    d->OpenMusicShelf("", StageTrackCatalog::TrackGoldenWave);
    test::Frame();
    MusicDeckLayout deck = Deck();
    Tap(deck.play);
    Tap(deck.lobby);
    EXPECT_TRUE(d->overlays.musicShelfOpen);
    EXPECT_EQ(d->musicShelf.state.musicShelfToast.rfind("Lobby BGM: Golden Wave", 0), 0u) << d->musicShelf.state.musicShelfToast;
    EXPECT_FALSE(PlayerPrefs::HasKey(StreetAudio::HomeTrackPrefKey));
    // Put back before the fixture tears down. The checks above do not abort the test, so a failure
    // there still reaches this line. The detached audio is then asked whether the play press
    // started a preview after all.
    d->streetAudio = audio;
    EXPECT_EQ(audio->PreviewTrack(), nullptr);
}

// While a track previews, the deck's info line shows its lyric line at the
// preview position, in white for a verse; between lines, its vibe and tempo.
TEST_F(MusicShelfScreen, ThePlayingPreviewShowsItsLyricLine) {
    const StageTrackInfo* track = StageTrackCatalog::Find(StageTrackCatalog::TrackGoldenWave);
    d->OpenMusicShelf(track->AlbumId, track->Id);
    d->streetAudio->PlayAlbumPreview(track, false);
    ASSERT_EQ(d->streetAudio->PreviewTrack(), track);
    float line = -1, gap = -1;
    // Looks through the preview in steps of 0.05 seconds, one second clear of each end, for two
    // moments: a fully faded-in line that is not a highlight, and a time with no line at all. It
    // stops once both are found; a value still at -1 means there was none, which the assertions
    // below report.
    for (float t = 1; t < d->streetAudio->PreviewLength() - 1 && (line < 0 || gap < 0); t += 0.05f) {
        LyricLine l;
        float alpha = 0;
        bool sung = StageLyrics::TryGetLine(track, t, l, alpha);
        if (sung && !l.Highlight && alpha > 0.99f && line < 0) line = t;
        if (!sung && gap < 0) gap = t;
    }
    ASSERT_GE(line, 0);
    ASSERT_GE(gap, 0);
    // The info line is the only text drawn in either of its two colours.
    const Color verse(0.95f, 0.98f, 1, 1), vibe(0.76f, 0.86f, 0.96f, 0.85f);
    // Moves the preview source to the given time, runs a frame and searches the GUI draw list for
    // glyphs in the wanted colour, within 0.005 per channel. The two colours differ by far more
    // than that, so they cannot be mistaken for each other.
    auto shows = [&](float t, Color want) {
        d->streetAudio->previewSource->SetTime(t);
        test::Frame();
        for (const GuiDrawCommand& c : GuiLayer::drawList().commands())
            if (c.kind == GuiDrawCommand::Kind::Glyphs && std::abs(c.color.r - want.r) < 0.005f &&
                std::abs(c.color.g - want.g) < 0.005f && std::abs(c.color.b - want.b) < 0.005f &&
                std::abs(c.color.a - want.a) < 0.005f)
                return true;
        return false;
    };
    EXPECT_TRUE(shows(line, verse));
    EXPECT_FALSE(shows(line, vibe));
    EXPECT_TRUE(shows(gap, vibe));
    EXPECT_FALSE(shows(gap, verse));
}

// The director on the loopback output, with stand-in clips for one unlocked
// track and one locked one, so a preview is heard as the player hears it.
class MusicDeckAudio : public audiotest::AudioTest, public ShelfPointer {
protected:
    static constexpr double Fps = 60;
    FixedCourseDemo* d = nullptr;
    // Points into the catalog, and the tests compare it by address with the previewed track and
    // the album's list.
    const StageTrackInfo* locked = nullptr;

    void SetUp() override {
        AudioTest::SetUp();
        for (const StageTrackInfo& t : StageTrackCatalog::Tracks()) {
            if (!locked && t.AlbumId == StageTrackCatalog::AlbumGwangalli && !StageTrackCatalog::IsUnlocked(&t, nullptr))
                locked = &t;
        }
        // A fatal failure in SetUp keeps the test body from running, so the tests may use the
        // pointer without checking it again.
        ASSERT_TRUE(locked);
        // The pitch tells which track is heard: 220 Hz for the unlocked one, 440 Hz for the locked
        // one. The lengths of 8 and 30 seconds are the ones the seek and snippet checks count on.
        WriteWav("Audio/GwangalliStageKpop", Synth::Tone(220, 8, 0.5, audiotest::Rate, 1));
        WriteWav(locked->ResourcePath, Synth::Tone(440, 30, 0.5, audiotest::Rate, 1));
        std::filesystem::path clips = root;
        test::StartEngine(false);
        // The stand-in clips come first, ahead of any generated music of the build.
        Resources::SetRoots({clips, VESTREL_SOURCE_DIR "/assets"});
#ifdef VESTREL_BUILT_ASSETS
        Resources::AddRoot(VESTREL_BUILT_ASSETS);
#endif
        PlayerPrefs::SetInt(SplashStory::StorySeenKey, 1);
        GameLocale::Set(AppLanguage::En, false);
        d = test::CreateDirector();
        Frames(1);
        d->story.state.splashActive = false;
        ASSERT_TRUE(d->IsHome);
        ASSERT_TRUE(d->streetAudio);
        // The tone thresholds in the tests are absolute levels, so the music volume is fixed at
        // full.
        d->streetAudio->SetBgmVolume(1, false);
    }
    void TearDown() override {
        Scene::Clear();
        RunnerCatalog::ClearOta();
        GameLocale::Reset();
        AudioTest::TearDown();
    }
    // Frames of the game loop with the output mixed between them.
    audiotest::Mix Frames(int n) {
        // Each round mixes one sixtieth of a second of sound first and runs the game frame second.
        // What a frame starts or stops is therefore heard from the next round on, and 30 frames
        // yield about half a second of audio.
        audiotest::Mix mix;
        for (int i = 0; i < n; ++i) {
            mix.Append(AudioSystem::RenderLoopback(int(audiotest::Rate / Fps)));
            test::Frame(1 / Fps, false);
        }
        return mix;
    }
    // Like Tap, but through Frames, so the audio output advances along with the two game frames.
    // The sound mixed during the tap is dropped.
    void TapNoRender(const Rect& r) {
        Input::FeedMouseButton(0, true, r.center() * GuiKit::NativeUiScale());
        Frames(1);
        Input::FeedMouseButton(0, false, r.center() * GuiKit::NativeUiScale());
        Frames(1);
    }
};

TEST_F(MusicDeckAudio, APreviewPlaysPausesSeeksAndStops) {
    d->OpenMusicShelf(StageTrackCatalog::AlbumGwangalli, StageTrackCatalog::TrackGoldenWave);
    Frames(1);
    MusicDeckLayout deck = Deck();
    TapNoRender(deck.play);
    StreetAudio& a = *d->streetAudio;
    ASSERT_EQ(a.PreviewTrack(), StageTrackCatalog::Find(StageTrackCatalog::TrackGoldenWave));
    EXPECT_TRUE(a.IsPreviewPlaying());
    EXPECT_FALSE(a.IsPreviewSnippetOnly());
    audiotest::Mix playing = Frames(30);
    EXPECT_GT(playing.Tone(220, 0.1, 0.5), 0.02);
    EXPECT_NEAR(a.PreviewLength(), 8, 0.01);

    // The same button pauses. A paused preview stays active but is not playing; its position must
    // hold still and the tone must vanish from the output.
    TapNoRender(deck.play);
    EXPECT_TRUE(a.IsPreviewActive());
    EXPECT_FALSE(a.IsPreviewPlaying());
    float pausedAt = a.PreviewTime();
    audiotest::Mix paused = Frames(20);
    EXPECT_LT(paused.Tone(220, 0.05, 0.3), 0.005);
    EXPECT_NEAR(a.PreviewTime(), pausedAt, 1e-3);

    // The playing track's row resumes it as the deck's button would.
    TapNoRender(Row(0));
    EXPECT_TRUE(a.IsPreviewPlaying());
    EXPECT_EQ(a.PreviewTrack(), StageTrackCatalog::Find(StageTrackCatalog::TrackGoldenWave));
    // Pressing, then dragging along the bar seeks with each event.
    Vector2 quarter(deck.left + deck.tw * 0.25f, deck.bar.y + 3);
    // A quarter along the bar of an 8 second clip is 2 seconds. The drag then adds half the bar's
    // width, reaching three quarters, or 6 seconds, while the button is still held.
    Press(quarter);
    EXPECT_NEAR(a.PreviewTime(), 2, 0.1);
    Input::FeedMouseMove((quarter + Vector2(deck.tw * 0.5f, 0)) * GuiKit::NativeUiScale());
    Frames(1);
    EXPECT_NEAR(a.PreviewTime(), 6, 0.1);
    Release(quarter + Vector2(deck.tw * 0.5f, 0));

    Input::FeedKey(KeyCode::Escape, true);
    Frames(1);
    Input::FeedKey(KeyCode::Escape, false);
    EXPECT_FALSE(d->overlays.musicShelfOpen);
    EXPECT_FALSE(a.IsPreviewActive());
    // Closing the shelf also ends the preview, and this is checked in the sound itself as well as
    // in the state.
    audiotest::Mix stopped = Frames(20);
    EXPECT_LT(stopped.Tone(220, 0.05, 0.3), 0.005);
}

TEST_F(MusicDeckAudio, ALockedTrackPlaysOnlyASnippetThatCannotSeekOrBeKept) {
    d->OpenMusicShelf(StageTrackCatalog::AlbumGwangalli, StageTrackCatalog::TrackGoldenWave);
    Frames(1);
    auto tracks = StageTrackCatalog::TracksInAlbum(StageTrackCatalog::AlbumGwangalli);
    int row = int(std::find(tracks.begin(), tracks.end(), locked) - tracks.begin());
    ASSERT_LT(row, int(tracks.size()));
    Rect r = Row(row);
    // Row ignores scrolling, so a row beyond the list's lower edge would send the tap elsewhere.
    // The test stops here with a clear message instead.
    ASSERT_LT(r.yMax(), Shelf().trackList.yMax()) << "the locked row is scrolled out of the view";
    TapNoRender(r);
    StreetAudio& a = *d->streetAudio;
    EXPECT_EQ(d->musicShelf.state.selectedMusicTrackId, locked->Id);
    ASSERT_EQ(a.PreviewTrack(), locked);
    EXPECT_TRUE(a.IsPreviewSnippetOnly());
    float start = a.PreviewTime();
    // The snippet starts two seconds ahead of the chorus drop, held between 0 and 24. A drop at 10
    // would start at 8, one at 1 would start at 0, and one at 40 would start at 24.
    EXPECT_NEAR(start, std::clamp(locked->ChorusDropAt - 2, 0.0f, 24.0f), 0.1);
    EXPECT_GT(Frames(20).Tone(440, 0.05, 0.3), 0.02);

    MusicDeckLayout deck = Deck();
    // Nine tenths of the 30 second clip is about 27 seconds. The snippet starts no later than
    // about 24, so a seek would clearly exceed the one second allowed here.
    TapNoRender(Rect(deck.left + deck.tw * 0.9f, deck.bar.y, 2, 6));
    EXPECT_LT(a.PreviewTime(), start + 1);  // the press on the bar did not seek
    std::string homeBefore = a.HomeTrackId(), pinnedBefore = a.PinnedRunTrackId();
    TapNoRender(deck.lobby);
    TapNoRender(deck.pin);
    EXPECT_EQ(a.HomeTrackId(), homeBefore);
    EXPECT_EQ(a.PinnedRunTrackId(), pinnedBefore);
    // The empty toast shows that the lobby and pin presses were not answered at all, beyond
    // leaving both stored choices unchanged.
    EXPECT_TRUE(d->musicShelf.state.musicShelfToast.empty());
    EXPECT_EQ(DeckClockText(DeckClockFor(true, a.IsPreviewSnippetOnly(), a.PreviewTime(), a.PreviewLength())),
              "15s Preview");
}

}  // namespace
