/*
 * Checks the settings sheet in three steps: the pure layout for a given safe area, the label
 * texts, and the sheet itself driven by mouse and key frames. The interactive tests ask
 * LayOutSettingsSheet for the rows and aim their presses from that, so they follow the layout
 * instead of fixed pixels. A slider has two values to watch, the live volume in StreetAudio and
 * the stored preference, and the drag tests are about when the first reaches the second. Input
 * takes effect when a frame runs, so each input helper steps one.
 */
#include <gtest/gtest.h>

#include "audio_fx/StreetAudio.h"
#include "engine/core/PlayerPrefs.h"
#include "rules/GameLocale.h"
#include "rules/GraphicsQuality.h"
#include "screens/HomeLayout.h"
#include "screens/SettingsSheet.h"
#include "director/screens_test/HomeDirector.h"

using namespace vestrel;

namespace {

Rect SafeOfHeight(float h) { return {0, 0, 390, h}; }

// The heights are written as sums so that the sizes of each density stay visible. At 634 the two
// switches share one row of 42 and the panel is 537 high; at 635 they are stacked as 2 * 42 + 7 =
// 91, which makes 586. The home rows add 68 in the compact size: 375 at home against 307 in a run.
TEST(SettingsSheetLayout, DensityAndSwitchRowsFollowTheSafeHeight) {
    struct Case {
        float height;
        bool home;
        SettingsDensity density;
        bool split;
        float panelHeight;
    } cases[] = {
        // At home: compact below 460, roomy from 600, the switches apart from 635.
        {459, true, SettingsDensity::Compact, true, 42 + 90 + 4 + 3 * 44 + 30 + (4 + 30 + 4 + 30) + 9},
        {460, true, SettingsDensity::Medium, true, 46 + 104 + 5 + 3 * 53 + 34 + (5 + 34 + 5 + 34) + 11},
        {599, true, SettingsDensity::Medium, true, 46 + 104 + 5 + 3 * 53 + 34 + (5 + 34 + 5 + 34) + 11},
        {634, true, SettingsDensity::Roomy, true, 56 + 126 + 7 + 3 * 65 + 42 + (7 + 42 + 7 + 40) + 15},
        {635, true, SettingsDensity::Roomy, false, 56 + 126 + 7 + 3 * 65 + (2 * 42 + 7) + (7 + 42 + 7 + 40) + 15},
        // In a run the steps come earlier and the home rows are absent.
        {399, false, SettingsDensity::Compact, true, 42 + 90 + 4 + 3 * 44 + 30 + 9},
        {400, false, SettingsDensity::Medium, true, 46 + 104 + 5 + 3 * 53 + 34 + 11},
        {500, false, SettingsDensity::Roomy, true, 56 + 126 + 7 + 3 * 65 + 42 + 15},
        {529, false, SettingsDensity::Roomy, true, 56 + 126 + 7 + 3 * 65 + 42 + 15},
        {530, false, SettingsDensity::Roomy, false, 56 + 126 + 7 + 3 * 65 + (2 * 42 + 7) + 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.height) + (c.home ? " at home" : " in a run"));
        SettingsSheetLayout l = LayOutSettingsSheet(SafeOfHeight(c.height), c.home);
        EXPECT_EQ(l.density, c.density);
        EXPECT_EQ(l.split, c.split);
        EXPECT_EQ(l.compact, c.density != SettingsDensity::Roomy);
        EXPECT_FLOAT_EQ(l.panel.height, c.panelHeight);
        EXPECT_FLOAT_EQ(l.panel.width, 346);
        // The last row ends one inset above the panel's bottom.
        float last = c.home ? l.Reset().yMax() : l.SwitchTop() + l.switchBlock;
        EXPECT_FLOAT_EQ(l.panel.yMax() - last, l.inset);
    }
}

TEST(SettingsSheetLayout, APanelTallerThanTheSafeAreaStartsNearItsTop) {
    SettingsSheetLayout l = LayOutSettingsSheet({10, 30, 300, 300}, true);
    // The compact home panel is 375 high by the table above, in an area of 300. Centring it would
    // give y = 30 + (300 - 375) / 2 = -7.5, above the area; instead it starts 4 below the top.
    EXPECT_FLOAT_EQ(l.panel.y, 34);
    EXPECT_FLOAT_EQ(l.panel.width, 280);
    EXPECT_FLOAT_EQ(l.panel.x, 20);
    // Without the sound component the mixer rows are gone and the switches move up.
    SettingsSheetLayout silent = LayOutSettingsSheet(SafeOfHeight(700), true, false);
    EXPECT_FLOAT_EQ(silent.SwitchTop(), silent.Graphics().yMax() + silent.gap);
}

TEST(SettingsSheetLabels, VolumesRoundHalfToEven) {
    // Eighths are exact in binary, so these are true ties: 12.5 goes down to 12 and 37.5 up to 38,
    // both even.
    struct Case {
        float volume;
        const char* text;
    } cases[] = {{0.125f, "12%"}, {0.375f, "38%"}, {0.625f, "62%"}, {0.875f, "88%"}, {0, "0%"}, {1, "100%"}};
    for (const Case& c : cases) EXPECT_EQ(VolumePercentLabel(c.volume), c.text) << c.volume;
}

TEST(SettingsSheetLabels, TheDetailLineNamesWhatEachTierAdds) {
    GameLocale::Set(AppLanguage::En, false);
    struct Case {
        GraphicsTier tier;
        const char* suffix;
    } cases[] = {{GraphicsTier::Low, "fps"}, {GraphicsTier::Medium, " · Bloom"}, {GraphicsTier::High, " · Bokeh DoF"},
                 {GraphicsTier::Ultra, " · Bokeh DoF"}};
    for (const Case& c : cases) {
        const GraphicsTierSpec& spec = GraphicsQuality::ValuesOf(c.tier);
        // Only the start and the end of the line are compared. For Low the text must stop at fps,
        // so an effect added to it would fail.
        std::string line = GraphicsDetailLine(spec, 0.855f);
        EXPECT_TRUE(line.starts_with("Scale 86% · " + std::to_string(spec.TargetFrameRate) + "fps")) << line;
        EXPECT_TRUE(line.ends_with(c.suffix)) << line;
    }
    GameLocale::Reset();
}

TEST(SavedOptions, StartUpAppliesTheStoredOptionsWithoutWritingThem) {
    for (bool stored : {false, true}) {
        SCOPED_TRACE(stored ? "a tier of 7 stored" : "nothing stored");
        test::StartEngine();
        // The tier has to be stored before the director is created, because it is applied at
        // start-up.
        if (stored) PlayerPrefs::SetInt(GraphicsQuality::PrefKey, 7);
        FixedCourseDemo* d = test::CreateDirector();
        test::Frame();
        EXPECT_EQ(d->CurrentGraphicsTier(),
                  stored ? GraphicsTier::Ultra : GraphicsQuality::DetectRecommendedTier());
        // Start-up clamps 7 to Ultra in memory only: the key keeps its 7, and with nothing stored
        // no key appears.
        EXPECT_EQ(PlayerPrefs::HasKey(GraphicsQuality::PrefKey), stored);
        if (stored) { EXPECT_EQ(PlayerPrefs::GetInt(GraphicsQuality::PrefKey), 7); }
        for (const std::string& key : {GraphicsQuality::SimpleBurstPrefKey, FixedCourseDemo::AutoNextKey,
                                       FixedCourseDemo::AutoBurstKey})
            EXPECT_FALSE(PlayerPrefs::HasKey(key)) << key;
        d->SetGraphicsTier(static_cast<GraphicsTier>(9), true);
        EXPECT_EQ(d->CurrentGraphicsTier(), GraphicsTier::Ultra);
        // An explicit choice is clamped before it is written: 9 is stored as 3, the number of
        // Ultra.
        EXPECT_EQ(PlayerPrefs::GetInt(GraphicsQuality::PrefKey), 3);
        Scene::Clear();
    }
}

// The sheet at home on the test screen, pressed through the engine's input.
class SettingsSheet : public test::HomeDirector {
protected:
    void SetUp() override {
        // The base provides the director, so it must run before anything touches d. The frame at
        // the end lets the sheet draw once before the first press.
        test::HomeDirector::SetUp();
        GameLocale::Set(AppLanguage::En, false);
        ASSERT_TRUE(d->streetAudio);
        d->overlays.audioSettingsOpen = true;
        test::Frame();
    }
    void TearDown() override {
        GameLocale::Reset();
        test::HomeDirector::TearDown();
    }
    static float Scale() { return FixedCourseDemo::GuiScale(); }
    // Works out the rows for the home sheet from the current screen. Without streetAudio the mixer
    // rows drop out, so a layout taken earlier no longer holds once that pointer changes.
    SettingsSheetLayout Layout() const {
        float s = Scale();
        Rect safe = UsableSafeArea(GuiKit::NativeSafeRect(s), Screen::width() / s, Screen::height() / s);
        return LayOutSettingsSheet(safe, true, d->streetAudio != nullptr);
    }
    // A point on the music bar at value v.
    Vector2 OnBar(float v) const {
        Rect row = Layout().Mixer(0);
        // The bar is inset 14 on both sides of the row: v = 0 gives row.x + 14, v = 1 gives
        // row.xMax() - 14, and larger values lie to the right of it.
        return {row.x + 14 + v * (row.width - 28), row.yMax() - 14};
    }
    static void Down(Vector2 gui) {
        Input::FeedMouseButton(0, true, gui * Scale());
        test::Frame();
    }
    static void Move(Vector2 gui) {
        Input::FeedMouseMove(gui * Scale());
        test::Frame();
    }
    static void Up(Vector2 gui) {
        Input::FeedMouseButton(0, false, gui * Scale());
        test::Frame();
    }
    static void Click(Vector2 gui) {
        Down(gui);
        Up(gui);
    }
    static void Escape() {
        Input::FeedKey(KeyCode::Escape, true);
        test::Frame();
        Input::FeedKey(KeyCode::Escape, false);
        test::Frame();
    }
    // The default of -1 tells a missing key from a stored volume of 0.
    static float StoredMusic() { return PlayerPrefs::GetFloat(StreetAudio::BgmVolPrefKey, -1); }
};

TEST_F(SettingsSheet, DraggingMusicFromZeroSwitchesItOnAndStoresTheVolumeOnceAtRelease) {
    StreetAudio& a = *d->streetAudio;
    a.SetBgmVolume(0, true);
    a.SetBgmEnabled(false);
    ASSERT_FLOAT_EQ(StoredMusic(), 0);
    // Taking hold of the bar at 0 is not enough to switch the music on; that happens when the
    // volume leaves 0.
    Down(OnBar(0));
    EXPECT_EQ(d->settingsSheet.state.activeAudioSlider, 0);
    EXPECT_FALSE(a.BgmEnabled());
    Move(OnBar(0.5f));
    EXPECT_TRUE(a.BgmEnabled());
    EXPECT_NEAR(a.BgmVolume(), 0.5f, 0.01f);
    // During the drag the sound follows the pointer, but the store keeps its old 0.
    EXPECT_FLOAT_EQ(StoredMusic(), 0);
    // Let go outside the panel: it is no press, so the sheet stays.
    Move({OnBar(1).x + 200, OnBar(1).y});
    Up({OnBar(1).x + 200, OnBar(1).y});
    EXPECT_TRUE(d->overlays.audioSettingsOpen);
    EXPECT_EQ(d->settingsSheet.state.activeAudioSlider, -1);
    EXPECT_FLOAT_EQ(a.BgmVolume(), 1);
    EXPECT_FLOAT_EQ(StoredMusic(), 1);
}

TEST_F(SettingsSheet, AHeldSliderIsStoredAndLetGoWhenTheSheetCloses) {
    StreetAudio& a = *d->streetAudio;
    using Closer = std::function<void(FixedCourseDemo&)>;
    struct Case {
        const char* name;
        Closer close;
    } cases[] = {
        {"the way home", [](FixedCourseDemo& f) { f.ReturnHome(); }},
        {"a roster overlay", [](FixedCourseDemo& f) { f.OpenCheerRoom(-1); }},
        {"the flag alone", [](FixedCourseDemo& f) { f.overlays.audioSettingsOpen = false; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous case may have left the cheer room open, the sheet closed and 0.3 stored, so
        // the start is built anew. The stored 0.8 is far enough from 0.3 for the check to tell
        // them apart.
        d->ReturnHome();
        d->overlays.cheerRoomOpen = false;
        d->overlays.audioSettingsOpen = true;
        a.SetBgmVolume(0.8f, true);
        test::Frame();
        Down(OnBar(0.2f));
        Move(OnBar(0.3f));
        ASSERT_EQ(d->settingsSheet.state.activeAudioSlider, 0);
        c.close(*d);
        // Clearing the flag calls no method, so in that case the held slider can be noticed and
        // stored only when the next frame runs.
        test::Frame();
        EXPECT_EQ(d->settingsSheet.state.activeAudioSlider, -1);
        EXPECT_NEAR(StoredMusic(), 0.3f, 0.01f);
        // The release that follows, far to the right, reads no volume from the pointer.
        Up(OnBar(1));
        EXPECT_NEAR(a.BgmVolume(), 0.3f, 0.01f);
        EXPECT_NEAR(StoredMusic(), 0.3f, 0.01f);
    }
}

TEST_F(SettingsSheet, PressOutsideAndEscapeCloseButAPressOutsideDuringADragDoesNot) {
    Rect panel = Layout().panel;
    Click({panel.x + 4, panel.yMax() + 6});
    EXPECT_FALSE(d->overlays.audioSettingsOpen);
    d->overlays.audioSettingsOpen = true;
    test::Frame();
    Escape();
    EXPECT_FALSE(d->overlays.audioSettingsOpen);
    // A held slider keeps the sheet whatever the pointer does.
    d->overlays.audioSettingsOpen = true;
    test::Frame();
    Down(OnBar(0.4f));
    Move({panel.x + 4, panel.yMax() + 6});
    EXPECT_TRUE(d->overlays.audioSettingsOpen);
    Up({panel.x + 4, panel.yMax() + 6});
    EXPECT_TRUE(d->overlays.audioSettingsOpen);
}

TEST_F(SettingsSheet, WithoutTheSoundComponentTheSheetStillOpensAndCloses) {
    // Only the pointer is taken away; the component still exists and is put back at the end.
    StreetAudio* audio = d->streetAudio;
    d->streetAudio = nullptr;
    test::Frame();
    SettingsSheetLayout l = Layout();
    EXPECT_EQ(l.mixerRows, 0);
    // The auto-next switch still works; then a press outside closes the sheet.
    Click({l.rowX + 20, l.SwitchTop() + l.switchRow / 2});
    EXPECT_TRUE(d->AutoNextCourse());
    EXPECT_EQ(PlayerPrefs::GetInt(FixedCourseDemo::AutoNextKey, -1), 1);
    Click({l.panel.x + 4, l.panel.yMax() + 6});
    EXPECT_FALSE(d->overlays.audioSettingsOpen);
    d->streetAudio = audio;
}

TEST_F(SettingsSheet, TierButtonsStoreTheTierAndTheBurstRowFlipsTheSimpleEffect) {
    Rect g = Layout().Graphics();
    // 38 is two margins of 10 and three gaps of 6, around four buttons. With g.width = 318, bw is
    // 70, and the centres of buttons 0 and 2 lie 45 and 197 from g.x.
    float bw = (g.width - 38) / 4;
    bool tight = g.height < 100;
    float yb = g.y + (tight ? 26 : 28) + 10;
    Click({g.x + 10 + 0 * (bw + 6) + bw / 2, yb});
    EXPECT_EQ(d->CurrentGraphicsTier(), GraphicsTier::Low);
    EXPECT_EQ(PlayerPrefs::GetInt(GraphicsQuality::PrefKey, -1), 0);
    Click({g.x + 10 + 2 * (bw + 6) + bw / 2, yb});
    EXPECT_EQ(d->CurrentGraphicsTier(), GraphicsTier::High);
    EXPECT_EQ(PlayerPrefs::GetInt(GraphicsQuality::PrefKey, -1), 2);
    Click({g.x + 30, g.yMax() - 8});
    EXPECT_TRUE(d->SimpleBurstVfx());
    EXPECT_EQ(PlayerPrefs::GetInt(GraphicsQuality::SimpleBurstPrefKey, -1), 1);
}

TEST_F(SettingsSheet, FourTapsOnTheLanguageChipComeBackToTheStart) {
    SettingsSheetLayout l = Layout();
    float xc = l.panel.xMax() - l.inset - 36, xl = xc - 6 - 58;
    Vector2 chip{xl + 29, l.panel.y + l.headerTop + 18};
    AppLanguage start = GameLocale::Current();
    Click(chip);
    // Without this check, taps that missed the chip would pass too, since nothing would have
    // changed. One tap here and three below make the full round of four.
    EXPECT_NE(GameLocale::Current(), start);
    for (int i = 0; i < 3; ++i) Click(chip);
    EXPECT_EQ(GameLocale::Current(), start);
}

}  // namespace
