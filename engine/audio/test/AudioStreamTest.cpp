// A voice fed by its owner: what it plays and how far it says it has got.
#include <cmath>
#include <numbers>

#include "engine/audio/AudioStream.h"
#include "engine/audio/test/AudioTestKit.h"

namespace vestrel::audiotest {
namespace {

std::vector<std::int16_t> Sine(double hz, int frames) {
    std::vector<std::int16_t> out(std::size_t(frames) * 2);
    for (int i = 0; i < frames; ++i)
        out[2 * i] = out[2 * i + 1] = std::int16_t(12000 * std::sin(2 * std::numbers::pi * hz * i / Rate));
    return out;
}

class AudioStreamTest : public AudioTest {
protected:
    // Renders like the frame loop, updating the stream between frames.
    void Play(AudioStream& stream, Mix& mix, int frames) {
        for (int done = 0; done < frames; done += 800) {
            mix.Append(AudioSystem::RenderLoopback(std::min(800, frames - done)));
            stream.Update();
        }
    }
};

TEST_F(AudioStreamTest, PlaysWhatIsWrittenAndCountsWhatWasPlayed) {
    AudioStream stream(Rate);
    ASSERT_TRUE(stream.onDevice());
    auto tone = Sine(600, Rate / 2);
    EXPECT_EQ(stream.Write(tone.data(), Rate / 2), Rate / 2);
    stream.Play();
    Mix mix;
    Play(stream, mix, Rate / 4);
    EXPECT_EQ(stream.PlayedFrames(), Rate / 4);
    Play(stream, mix, Rate / 2);
    EXPECT_EQ(stream.PlayedFrames(), Rate / 2) << "the tail short of a whole buffer is played too";
    EXPECT_NEAR(mix.Frequency(0.05, 0.45), 600, 6);
    EXPECT_LT(mix.Rms(0.55, 0.75), 0.001);

    // Run dry, then fed again: the new sound is still to come, not counted as played.
    stream.Write(tone.data(), Rate / 4);
    stream.Update();
    EXPECT_EQ(stream.PlayedFrames(), Rate / 2);
    EXPECT_EQ(stream.QueuedFrames(), Rate / 4);
    Play(stream, mix, Rate / 8);
    EXPECT_EQ(stream.PlayedFrames(), Rate / 2 + Rate / 8);

    stream.Flush();
    EXPECT_EQ(stream.PlayedFrames(), 0);
    EXPECT_EQ(stream.QueuedFrames(), 0);
}

TEST_F(AudioStreamTest, TakesNoMoreThanItsBuffersAndNothingWithoutADevice) {
    AudioStream stream(Rate);
    auto tone = Sine(600, 3 * Rate);
    int capacity = AudioStream::BufferFrames * AudioStream::BufferCount;
    EXPECT_EQ(stream.Write(tone.data(), 3 * Rate), capacity);
    EXPECT_EQ(stream.Writable(), 0);

    AudioSystem::Shutdown();
    EXPECT_FALSE(stream.onDevice()) << "the closing device takes the voice with it";
    EXPECT_EQ(stream.Write(tone.data(), 100), 0);
    AudioStream none(Rate);
    EXPECT_FALSE(none.onDevice());
    EXPECT_EQ(none.PlayedFrames(), 0);
}

}  // namespace
}  // namespace vestrel::audiotest
