// The player's life in batch mode: events, the frame clock, pause, stalls,
// and being stopped or destroyed at awkward moments.
#include <gtest/gtest.h>
#include <unistd.h>

#include "engine/app/TestRig.h"
#include "engine/core/Time.h"
#include "engine/video/test/VideoTestKit.h"

namespace vestrel {
namespace {

using namespace videotest;

// Runs players through the real frame loop in batch mode and compares what they report (events,
// time, picture number) with what the clock says is due. A typical test makes a player whose
// events go to a log, starts it, steps frames until a condition holds, then checks its state.
// Stepping must come between a call and its events, because they are delivered from the loop. The
// second half feeds a table of unusable inputs through one parameterized test, which builds each
// input in a temporary directory and expects playback to end in an error.
class VideoPlayerTest : public ::testing::Test {
protected:
    TestRig rig;
    EventLog log;
};

TEST_F(VideoPlayerTest, PlaysAShortClipThroughPreparedToFinished) {
    VideoPlayer* player = MakePlayer(Clip("tiny-silent.mp4"), log);
    player->Play();
    EXPECT_TRUE(log.events.empty()) << "events wait for the frame loop";
    ASSERT_TRUE(StepUntil([&] { return log.Ended(); }, 1.0 / 60, 2000, player));
    EXPECT_EQ(log.events, (std::vector<std::string>{"prepared", "finished"}));
    EXPECT_FALSE(player->isPlaying());
    EXPECT_NEAR(player->length(), 1.0, 0.05);
    EXPECT_NEAR(player->time(), player->length(), 0.05);
    EXPECT_EQ(player->frameCount(), 30);
    // Frames count from zero, so the last of 30 pictures is 29, and it stays current after the
    // end.
    EXPECT_EQ(player->frame(), 29);
    EXPECT_EQ(player->width(), 128);
    EXPECT_EQ(player->height(), 72);
    EXPECT_EQ(player->audioTrackCount(), 0);
}

TEST_F(VideoPlayerTest, PreparingAloneReportsReadyWithoutPlaying) {
    VideoPlayer* player = MakePlayer(Clip("tiny.mp4"), log);
    player->Prepare();
    ASSERT_TRUE(StepUntil([&] { return player->isPrepared(); }, 1.0 / 60, 2000, player));
    // The condition is never true, so this simply runs ten frames and its false result is ignored.
    // A clock that had wrongly started would by then be at 0.17 s, on picture 5.
    StepUntil([] { return false; }, 1.0 / 60, 10, player);
    EXPECT_EQ(log.events, std::vector<std::string>{"prepared"});
    EXPECT_FALSE(player->isPlaying());
    EXPECT_EQ(player->time(), 0.0);
    EXPECT_EQ(player->frame(), 0) << "the first picture is shown once prepared";
    EXPECT_EQ(player->audioTrackCount(), 1);
}

TEST_F(VideoPlayerTest, TheFrameShownFollowsTheFrameClock) {
    VideoPlayer* player = MakePlayer(Clip("tiny.mp4"), log);
    player->Play();
    ASSERT_TRUE(StepUntil([&] { return player->time() >= 1.5; }, 1.0 / 60, 2000, player));
    // A frame of no time lets a decoder that was behind catch up to the clock.
    ASSERT_TRUE(StepUntil([&] { return player->frame() == FrameAt(player->time()); }, 0.0, 200, player));
    // Stepping stops on the first frame at or past 1.5 s, so the overshoot is at most one 1/60 s
    // step. The zero-length frames above add nothing to it.
    EXPECT_NEAR(player->time(), 1.5, 1.0 / 60 + 1e-9);
    // A 60 Hz loop shows the pictures of a 30 Hz clip: a clock that skipped
    // them would drop dozens, while a loaded machine may make the decoder
    // late for one or two.
    EXPECT_LE(player->droppedFrames(), 2) << "a 60 Hz loop shows the pictures of a 30 Hz clip";
}

TEST_F(VideoPlayerTest, PauseHoldsThePositionAndPlayGoesOnFromIt) {
    VideoPlayer* player = MakePlayer(Clip("tiny.mp4"), log);
    player->Play();
    ASSERT_TRUE(StepUntil([&] { return player->time() >= 0.5; }, 1.0 / 60, 2000, player));
    player->Pause();
    double at = player->time();
    std::int64_t shown = FrameAt(at);  // the picture due then, shown once decoded
    StepUntil([] { return false; }, 1.0 / 60, 40, player);
    EXPECT_TRUE(player->isPaused());
    EXPECT_FALSE(player->isPlaying());
    // Exact equality is meant: 40 paused frames must add nothing at all, not merely little.
    EXPECT_EQ(player->time(), at);
    EXPECT_EQ(player->frame(), shown);

    player->Play();
    EXPECT_FALSE(player->isPaused());
    ASSERT_TRUE(StepUntil([&] { return player->time() >= at + 0.25; }, 1.0 / 60, 2000, player));
    // The 40 paused frames last 0.67 s. Had they been counted, the time would jump well past this
    // bound, which lies only 0.28 s after the pause.
    EXPECT_LT(player->time(), at + 0.25 + 2.0 / 60) << "it went on from where it was, not from where it would be";
    EXPECT_GE(player->frame(), shown);
}

TEST_F(VideoPlayerTest, AStalledFrameSkipsAheadAndDropsTheLatePictures) {
    VideoPlayer* player = MakePlayer(Clip("tiny.mp4"), log);
    player->Play();
    ASSERT_TRUE(StepUntil([&] { return player->time() >= 0.2; }, 1.0 / 60, 2000, player));
    double before = player->time();
    // Engine time that passed before the player's clock got going. It is measured here so that the
    // end of the test can show the gap has not grown.
    double lag = Time::unscaledTimeAsDouble() - before;
    // A single one-second frame, run directly instead of through StepUntil, so the decoder gets no
    // wait beforehand to reach the clock.
    FrameLoop::RunFrame(1.0, nullptr);
    EXPECT_NEAR(player->time(), before + 1.0, 1e-9) << "the clock took the whole stall";
    ASSERT_TRUE(StepUntil([&] { return player->frame() == FrameAt(player->time()); }, 0.0, 200, player));
    EXPECT_GE(player->frame(), FrameAt(before + 1.0));
    // Going from about 0.2 s to 1.2 s moves from picture 6 to picture 36, passing over some 29.
    // The bound of 20 leaves room for a few that were shown anyway.
    EXPECT_GE(player->droppedFrames(), 20) << "the second's pictures were skipped, not shown late";
    ASSERT_TRUE(StepUntil([&] { return log.Ended(); }, 1.0 / 60, 2000, player));
    EXPECT_EQ(log.events, (std::vector<std::string>{"prepared", "finished"}));
    EXPECT_NEAR(Time::unscaledTimeAsDouble() - player->time(), lag, 0.1) << "the stall did not hold the video back";
}

TEST_F(VideoPlayerTest, StopEndsDecodingAndGoesBackToTheStart) {
    VideoPlayer* player = MakePlayer(Clip("tiny.mp4"), log);
    player->Play();
    ASSERT_TRUE(StepUntil([&] { return player->time() >= 0.3; }, 1.0 / 60, 2000, player));
    player->Stop();
    EXPECT_FALSE(player->isPrepared());
    EXPECT_FALSE(player->isPlaying());
    EXPECT_EQ(player->time(), 0.0);
    EXPECT_EQ(player->frame(), -1);
    // A few more frames give an event still under way the chance to arrive, which would show up in
    // the log.
    StepUntil([] { return false; }, 1.0 / 60, 5, player);
    EXPECT_EQ(log.events, std::vector<std::string>{"prepared"});
    // And it plays again from the start.
    player->Play();
    // Ended searches the whole log, which was not cleared. This waits for the second run only
    // because the first one never logged an end.
    ASSERT_TRUE(StepUntil([&] { return log.Ended(); }, 1.0 / 60, 2000, player));
    EXPECT_EQ(log.events, (std::vector<std::string>{"prepared", "prepared", "finished"}));
}

TEST_F(VideoPlayerTest, DestroyedWhileDecodingOrFromItsOwnHandlers) {
    // Destroyed the frame it started, while the thread opens the file.
    VideoPlayer* early = MakePlayer(Clip("tiny.mp4"), log);
    // The id is kept because the pointer must not be used once the object is destroyed; the lookup
    // at the end goes by id.
    int earlyId = early->gameObject()->GetInstanceID();
    early->Play();
    GameObject::Destroy(early->gameObject());
    // Destroyed by its prepared handler, and stopped by its own handler.
    EventLog other;
    VideoPlayer* byHandler = MakePlayer(Clip("tiny.mp4"), other);
    int byHandlerId = byHandler->gameObject()->GetInstanceID();
    byHandler->prepareCompleted.Add([](VideoPlayer& p) { GameObject::Destroy(p.gameObject()); });
    VideoPlayer* stopper = MakePlayer(Clip("tiny-silent.mp4"), other);
    stopper->prepareCompleted.Add([](VideoPlayer& p) { p.Stop(); });
    stopper->Play();
    byHandler->Play();
    // Both players write to the same log, so two events mean that each has prepared, in whichever
    // order. No player is passed, so StepUntil does not wait for a decoder here.
    ASSERT_TRUE(StepUntil([&] { return other.events.size() >= 2 && !stopper->isPrepared(); }));
    StepUntil([] { return false; }, 1.0 / 60, 30);
    EXPECT_EQ(GameObject::FindByInstanceID(earlyId), nullptr);
    EXPECT_EQ(GameObject::FindByInstanceID(byHandlerId), nullptr);
    EXPECT_EQ(other.events, (std::vector<std::string>{"prepared", "prepared"}));
    EXPECT_FALSE(stopper->isPlaying());
    EXPECT_TRUE(log.events.empty());
}

// Each kind of bad input ends in the error event and nothing else.
struct BadInput {
    // Becomes part of the test's name and of its directory, so it must be unique and hold only
    // letters, digits and underscores.
    const char* name;
    std::function<std::string(const std::filesystem::path& dir)> make;  // the URL to play
    const char* says;  // part of the message
    bool preparesFirst;
};

// Writes the leading part of a good clip and returns its path. The fraction must not exceed 1,
// since a larger one would pad the file with zeros instead of cutting it. The directory has to
// exist already.
std::string Cut(const std::filesystem::path& dir, double fraction) {
    auto bytes = ReadBytes(Clip("tiny.mp4"));
    bytes.resize(std::size_t(bytes.size() * fraction));
    WriteBytes(dir / "cut.mp4", bytes);
    return (dir / "cut.mp4").string();
}

// The functions run inside the test, after its directory has been made, not when the table is
// built. The two cut files differ in how far they get: 2% of the clip fails before preparing,
// while half of it prepares and fails later.
const BadInput BadInputs[] = {
    {"missing", [](const auto& dir) { return (dir / "nothing-here.mp4").string(); }, "does not exist", false},
    {"text",
     [](const auto& dir) {
         WriteBytes(dir / "notes.mp4", std::vector<char>(300, 'x'));
         return (dir / "notes.mp4").string();
     },
     "not a video file", false},
    {"empty",
     [](const auto& dir) {
         WriteBytes(dir / "empty.mp4", {});
         return (dir / "empty.mp4").string();
     },
     "not a video file", false},
    {"header_only", [](const auto& dir) { return Cut(dir, 0.02); }, "", false},
    {"cut_mid_play", [](const auto& dir) { return Cut(dir, 0.5); }, "cut off", true},
    {"sound_only", [](const auto&) { return Clip("sound-only.mp4").string(); }, "no video stream", false},
    {"too_wide", [](const auto&) { return Clip("too-wide.mp4").string(); }, "larger than", false},
    {"web_url", [](const auto&) { return std::string("https://example.com/story.mp4"); }, "only video files", false},
    {"climbs_out", [](const auto&) { return std::string("../secrets.mp4"); }, "leaves the asset folder", false},
    {"no_url", [](const auto&) { return std::string(); }, "no video file", false},
};

// Gives each case a directory of its own. The process id and case name in the path keep cases
// apart when several test processes run at once.
class VideoBadInputTest : public ::testing::TestWithParam<BadInput> {
protected:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() /
              ("vestrel-video-" + std::to_string(::getpid()) + "-" + GetParam().name);
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    TestRig rig;
    std::filesystem::path dir;
};

TEST_P(VideoBadInputTest, EndsInTheErrorEvent) {
    EventLog log;
    // The directory is only a placeholder URL; the next line replaces it before Play.
    VideoPlayer* player = MakePlayer(dir, log);
    player->SetUrl(GetParam().make(dir));
    player->Play();
    ASSERT_TRUE(StepUntil([&] { return log.Ended(); }, 1.0 / 60, 2000, player)) << "no event came";
    // Runs on past the first ending, so that a second event would break the exact count below.
    StepUntil([] { return false; }, 1.0 / 60, 5, player);
    ASSERT_EQ(log.events.size(), GetParam().preparesFirst ? 2u : 1u);
    if (GetParam().preparesFirst) {
        EXPECT_EQ(log.events[0], "prepared");
    }
    // Needed besides the wait above, which a "finished" event would satisfy too.
    EXPECT_TRUE(log.events.back().starts_with("error: ")) << log.events.back();
    EXPECT_NE(log.events.back().find(GetParam().says), std::string::npos) << log.events.back();
    EXPECT_FALSE(player->isPlaying());
    EXPECT_FALSE(player->isPrepared());
}

// Names each case after its table entry instead of its index, so a failure reads as, for example,
// EndsInTheErrorEvent/too_wide.
INSTANTIATE_TEST_SUITE_P(Video, VideoBadInputTest, ::testing::ValuesIn(BadInputs),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vestrel
