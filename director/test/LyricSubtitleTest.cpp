// The run's lyric subtitle: the line of the stage track at the music clock,
// above the HUD bar, only while the run plays with lyrics on and the camera
// menu closed.
#include <gtest/gtest.h>

#include <optional>

#include "DirectorRig.h"
#include "audio_fx/StreetAudio.h"
#include "engine/audio/AudioSource.h"
#include "engine/render/HeadlessGlContext.h"
#include "rules/StageLyrics.h"
#include "rules/StageTrackCatalog.h"

using namespace vestrel;

namespace {

// The stage track the subtitle reads, as the run chose it.
const StageTrackInfo* RunTrack(const FixedCourseDemo& d) {
    if (const StageTrackInfo* t = d.streetAudio->CurrentRunTrack()) return t;
    if (d.activeStageTrack) return d.activeStageTrack;
    return StageTrackCatalog::DefaultTrackForCourse(&*d.activeCourse);
}

// A music time well inside a verse line (fully faded in) and one between lines.
struct LyricTimes {
    float line = -1, gap = -1;
};
LyricTimes FindTimes(const StageTrackInfo* track, float length) {
    LyricTimes times;
    for (float t = 1; t < length - 1 && (times.line < 0 || times.gap < 0); t += 0.05f) {
        LyricLine l;
        float alpha = 0;
        bool sung = StageLyrics::TryGetLine(track, t, l, alpha);
        if (sung && !l.Highlight && alpha > 0.99f && t - l.Start > 0.3f && times.line < 0) times.line = t;
        if (!sung && times.gap < 0) times.gap = t;
    }
    return times;
}

// A lone runner on the scenic course, the run track's clock put at `t`.
FixedCourseDemo* ScenicRunAt(int width, int height, bool batch) {
    test::StartEngine(batch, width, height);
    Log::SetConsoleEnabled(false);
    FixedCourseDemo* d = test::CreateDirector();
    EXPECT_TRUE(test::BeginRunOn(*d, 1, "02-03"));
    d->AdvancePresentation(2);
    return d;
}

void SetMusicTime(FixedCourseDemo& d, float t) { d.streetAudio->runBgmSource->SetTime(t); }

// How far a pixel leans to the verse colour's cyan, over the warm dusk scene.
int Cyan(Color32 c) { return int(c.g) + c.b - 2 * int(c.r); }

int CommandCount() { return int(GuiLayer::drawList().commands().size()); }

void GuiFrame(FixedCourseDemo& d) {
    std::vector<Event> none;
    GuiLayer::RunFrame(none, [&] { d.OnGUI(); });
}

}  // namespace

// The same frame with and without lyrics: the subtitle adds its panel only
// inside a line of a playing run with the camera menu closed.
TEST(LyricSubtitle, ShowsOnlyInsideALineOfAPlayingRunWithLyricsOn) {
    FixedCourseDemo* d = ScenicRunAt(390, 844, true);
    ASSERT_TRUE(d->streetAudio && d->streetAudio->runBgmSource);
    LyricTimes times = FindTimes(RunTrack(*d), d->streetAudio->CurrentRunTrackLength());
    ASSERT_GE(times.line, 0) << "the run track has no lyric line";
    ASSERT_GE(times.gap, 0) << "the run track has no gap between lines";

    struct Case {
        const char* what;
        bool inLine, paused, menu, shows;
    } cases[] = {
        {"inside a line", true, false, false, true},
        {"between lines", false, false, false, false},
        {"paused", true, true, false, false},
        {"camera menu open", true, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        d->paused = c.paused;
        d->cameraMenuOpen = c.menu;
        auto frame = [&](bool lyrics) {
            d->streetAudio->SetLyricsEnabled(lyrics, false);
            SetMusicTime(*d, c.inLine ? times.line : times.gap);
            ASSERT_NEAR(d->streetAudio->CurrentRunTrackDisplayTime(), c.inLine ? times.line : times.gap, 0.01f);
            GuiFrame(*d);
        };
        frame(false);
        int without = CommandCount();
        frame(true);
        int with = CommandCount();
        if (c.shows) EXPECT_GT(with, without);
        else EXPECT_EQ(with, without);
    }
    Scene::Clear();
}

// Without the music clock (the track's clip failed to load) there is no time
// to show a line for, and nothing is drawn.
TEST(LyricSubtitle, NothingWithoutTheRunTracksClock) {
    FixedCourseDemo* d = ScenicRunAt(390, 844, true);
    d->streetAudio->runBgm = nullptr;
    ASSERT_LT(d->streetAudio->CurrentRunTrackDisplayTime(), 0);
    int count[2] = {0, 0};
    for (bool lyrics : {false, true}) {
        d->streetAudio->SetLyricsEnabled(lyrics, false);
        GuiFrame(*d);
        count[lyrics] = CommandCount();
    }
    EXPECT_EQ(count[1], count[0]);
    Scene::Clear();
}

struct ShotSize {
    const char* name;
    int width, height;
};

class LyricSubtitleShots : public ::testing::TestWithParam<ShotSize> {};

// Drawn over the run on the GLES renderer: inside a line the marker bar
// shows in the line's colour just above the HUD; between lines that spot is scene.
TEST_P(LyricSubtitleShots, ThePanelSitsAboveTheHudInsideALine) {
    const ShotSize& size = GetParam();
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    HeadlessGlContext context(size.width, size.height);
    if (!context.ok()) GTEST_SKIP() << "no GLES 3 context: " << context.error();
    int marker[2] = {0, 0};
    for (int shot = 0; shot < 2; ++shot) {
        bool inLine = shot == 0;
        FixedCourseDemo* d = ScenicRunAt(size.width, size.height, true);
        if (!test::UseGles()) GTEST_SKIP() << "no GLES 3 backend";
        LyricTimes times = FindTimes(RunTrack(*d), d->streetAudio->CurrentRunTrackLength());
        ASSERT_GE(times.line, 0);
        ASSERT_GE(times.gap, 0);
        for (int i = 0; i < 3; ++i) {
            SetMusicTime(*d, inLine ? times.line : times.gap);
            test::Frame(1.0 / 30, i == 2);
        }
        auto image = Graphics::backend()->ReadScreenPixels();
        ASSERT_TRUE(image.has_value());
        test::KeepScreenPicture("vestrel-director-tests",
                                std::string("lyric-") + (inLine ? "line-" : "gap-") + size.name + ".png");

        float scale = FixedCourseDemo::GuiScale();
        Rect safe = GuiKit::NativeSafeRect(scale);
        FixedCourseDemo::RunControlLayout layout(safe, d->run->Count(), d->run->Encounter());
        // The one-line panel is 28 or 30 high; its marker is 10 high, 10 in from its left.
        bool wide = safe.width >= 560;
        float pw = std::min(wide ? 440.0f : 336.0f, safe.width - 20), ph = wide ? 30.0f : 28.0f;
        Vector2 at{safe.x + safe.width / 2 - pw / 2 + 11.5f, std::min(layout.Camera.y, layout.Hud.y) - 8 - ph / 2};
        // The bar is 3 units wide: look a few pixels around it for its colour.
        for (float dx = -3; dx <= 3; dx += 1)
            for (float dy = -4; dy <= 4; dy += 1)
                marker[shot] = std::max(marker[shot], Cyan(test::GuiPixel(*image, {at.x + dx, at.y + dy}, scale)));
        Scene::Clear();
        Graphics::SetBackend(std::make_unique<NullBackend>());
    }
    EXPECT_GT(marker[0], 150) << "the marker bar inside a line, in the verse colour";
    EXPECT_LT(marker[1], 60) << "the same spot between lines shows the dusk scene";
}

INSTANTIATE_TEST_SUITE_P(Sizes, LyricSubtitleShots,
                         ::testing::Values(ShotSize{"portrait", 390, 844}, ShotSize{"landscape", 844, 390}),
                         [](const auto& info) { return std::string(info.param.name); });
