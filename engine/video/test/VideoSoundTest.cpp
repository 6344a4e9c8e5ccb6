// The soundtrack through the loopback device: the tone each second carries,
// the sound driving the picture, and the frame clock taking over when muted.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "engine/app/App.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Application.h"
#include "engine/core/Scene.h"
#include "engine/video/test/VideoTestKit.h"

namespace vestrel {
namespace {

using namespace videotest;

constexpr int Rate = 48000;
constexpr double Dt = 1.0 / 60;

// Strength of one frequency in the left channel of interleaved stereo (Goertzel).
double Tone(const std::vector<float>& mix, double hz, std::size_t from, std::size_t to) {
    double w = 2 * std::numbers::pi * hz / Rate, c = 2 * std::cos(w), s1 = 0, s2 = 0;
    for (std::size_t i = from; i < to; ++i) {
        double s0 = mix[2 * i] + c * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    return 2 * std::sqrt(std::max(0.0, s1 * s1 + s2 * s2 - c * s1 * s2)) / double(std::max<std::size_t>(1, to - from));
}

// The tone the clip plays at `seconds`, told from its neighbours a step away.
bool Sounds(const std::vector<float>& mix, int second, std::size_t from, std::size_t to) {
    double want = Tone(mix, ToneHz(second), from, to);
    return want > 0.1 && want > 3 * Tone(mix, ToneHz(second - 1), from, to) &&
           want > 3 * Tone(mix, ToneHz(second + 1), from, to);
}

class VideoSoundTest : public ::testing::Test {
protected:
    void SetUp() override {
        App::ResetCore();
        Application::SetBatchMode(false);
        ASSERT_TRUE(AudioSystem::InitializeLoopback(Rate));
        player = MakePlayer(Clip("tiny.mp4"), log);
    }
    void TearDown() override {
        Scene::Clear();
        AudioSystem::Shutdown();
        App::ResetCore();
    }

    // One frame of the loop with `seconds` of sound mixed before it; what the
    // player showed after it, and where the mix had got to.
    struct Step {
        double time;
        std::int64_t frame;
        std::size_t mixEnd;
    };
    void Run(int frames, double seconds = Dt) {
        for (int i = 0; i < frames && !log.Ended(); ++i) {
            auto out = AudioSystem::RenderLoopback(int(std::lround(seconds * Rate)));
            mix.insert(mix.end(), out.begin(), out.end());
            StepUntil([] { return false; }, Dt, 1, player);
            steps.push_back({player->time(), player->frame(), mix.size() / 2});
        }
    }
    std::size_t FirstSound() const {
        for (std::size_t i = 0; i < mix.size() / 2; ++i)
            if (std::fabs(mix[2 * i]) > 0.05) return i;
        return mix.size() / 2;
    }

    EventLog log;
    VideoPlayer* player = nullptr;
    std::vector<float> mix;
    std::vector<Step> steps;
};

TEST_F(VideoSoundTest, TheToneOfEachSecondSoundsWithItsPictures) {
    player->Play();
    Run(400);
    ASSERT_EQ(log.events, (std::vector<std::string>{"prepared", "finished"}));
    std::size_t heard = FirstSound();
    ASSERT_LT(heard, mix.size() / 2);
    // Where time 0 of the clip falls in the mix, taken from the middle of the
    // run (sound that came after the picture had started is not at 0).
    const Step& middle = steps[steps.size() / 2];
    auto start = std::size_t(std::llround(double(middle.mixEnd) - middle.time * Rate));
    // Each second of the clip has its own pitch, heard where it belongs.
    for (int second = 0; second < 3; ++second) {
        std::size_t from = start + std::size_t((second + 0.2) * Rate), to = start + std::size_t((second + 0.8) * Rate);
        EXPECT_TRUE(Sounds(mix, second, from, to)) << "second " << second;
    }
    // The picture shown at every step belongs to the second being heard then.
    int checked = 0;
    for (std::size_t i = 1; i < steps.size(); ++i) {
        const Step& s = steps[i];
        if (s.frame < 0 || s.frame % 30 < 4 || s.frame % 30 > 26 || s.mixEnd < heard + 800) continue;
        EXPECT_TRUE(Sounds(mix, int(s.frame / 30), s.mixEnd - 800, s.mixEnd)) << "frame " << s.frame;
        EXPECT_NEAR(s.time, (double(s.mixEnd) - double(start)) / Rate, 0.03) << "the clock is the sound heard";
        ++checked;
    }
    EXPECT_GT(checked, 100);
    EXPECT_NEAR(player->time(), 3.0, 0.05);
}

TEST_F(VideoSoundTest, TheSoundDrivesTheClockAndMutingHandsItToTheFrameTime) {
    player->Play();
    while (player->time() < 0.2 && steps.size() < 500) Run(1);
    double at = player->time();
    // Sound mixed twice as fast as frames pass: the picture follows the sound.
    Run(30, 2 * Dt);
    EXPECT_NEAR(player->time() - at, 1.0, 0.1) << "not the 0.5 s of frame time";

    player->SetDirectAudioMute(0, true);
    EXPECT_TRUE(player->GetDirectAudioMute(0));
    at = player->time();
    std::size_t mutedFrom = mix.size() / 2;
    Run(30, 2 * Dt);
    EXPECT_NEAR(player->time() - at, 0.5, 1e-6) << "muted, the frame time drives it";
    double loudest = 0;
    for (std::size_t i = mutedFrom + Rate / 20; i < mix.size() / 2; ++i) loudest = std::max(loudest, double(std::fabs(mix[2 * i])));
    EXPECT_LT(loudest, 0.01) << "and nothing is heard";

    // Unmuted, the sound comes back at once, at the picture's time.
    player->SetDirectAudioMute(0, false);
    Run(6);
    std::size_t end = mix.size() / 2;
    int second = int(player->time());
    if (player->time() - second > 0.15) {
        EXPECT_TRUE(Sounds(mix, second, end - 800, end)) << "at " << player->time();
    }
}

TEST_F(VideoSoundTest, AStallLongerThanTheQueuedSoundSkipsTheSoundAheadToo) {
    player->Play();
    while (player->time() < 0.3 && steps.size() < 500) Run(1);
    double before = player->time();
    // The device plays on through a one-second stall of the frame loop and
    // runs dry part way; then the stalled frame ends.
    auto out = AudioSystem::RenderLoopback(Rate);
    mix.insert(mix.end(), out.begin(), out.end());
    std::size_t end = mix.size() / 2;
    EXPECT_LT(Tone(mix, ToneHz(1), end - 4800, end), 0.05) << "the queue ran out before the stall ended";
    FrameLoop::RunFrame(1.0, nullptr);
    EXPECT_NEAR(player->time(), before + 1.0, 0.02) << "the sound did not hold the picture back";
    Run(20);
    end = mix.size() / 2;
    EXPECT_TRUE(Sounds(mix, int(player->time()), end - 800, end)) << "at " << player->time();
    EXPECT_EQ(log.events, std::vector<std::string>{"prepared"});
}

TEST_F(VideoSoundTest, LosingTheDeviceHandsTheClockToTheFrameTime) {
    player->Play();
    while (player->time() < 0.3 && steps.size() < 500) Run(1);
    double at = player->time();
    AudioSystem::Shutdown();
    for (int i = 0; i < 30; ++i) StepUntil([] { return false; }, Dt, 1, player);
    EXPECT_NEAR(player->time(), at + 0.5, 0.02);
    ASSERT_TRUE(StepUntil([&] { return log.Ended(); }, Dt, 2000, player));
    EXPECT_EQ(log.events, (std::vector<std::string>{"prepared", "finished"}));
}

}  // namespace
}  // namespace vestrel
