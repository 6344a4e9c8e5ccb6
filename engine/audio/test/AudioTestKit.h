/*
 * A test writes clips below a root folder of its own, loads and plays them, and calls Render to
 * pull frames from the loopback device into a Mix. The measurements take windows in seconds from
 * the start of that Mix, not from the start of playback. SetUp resets the process-wide state
 * (batch mode, time, listener, resource roots) before it opens the device, and TearDown closes the
 * device before it undoes the rest, so tests do not affect each other.
 */
#pragma once
// Shared fixture of the audio tests: clips written into a temporary asset
// folder, a loopback device rendering into memory, and measurements of the mix.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Time.h"
#include "engine/audio/testkit/OggVorbisWriter.h"
#include "engine/audio/testkit/Synth.h"
#include "engine/audio/testkit/WavWriter.h"

namespace vestrel::audiotest {

// Mix converts seconds to frames with this, so it must match the rate the device is opened with.
constexpr int Rate = 48000;

// Interleaved stereo from the loopback device.
struct Mix {
    std::vector<float> samples;

    int frames() const { return int(samples.size() / 2); }
    float At(int frame, int channel = 0) const { return samples[std::size_t(frame) * 2 + channel]; }

    double Rms(double fromSec, double toSec, int channel = 0) const {
        // The window is cut to what was rendered; an empty one gives 0, the same as silence.
        int a = std::max(0, int(fromSec * Rate)), b = std::min(frames(), int(toSec * Rate));
        double sum = 0;
        for (int i = a; i < b; ++i) sum += double(At(i, channel)) * At(i, channel);
        return b > a ? std::sqrt(sum / (b - a)) : 0.0;
    }

    // Strength of one frequency (Goertzel), as the amplitude of a sine at it.
    double Tone(double hz, double fromSec, double toSec) const {
        // Only the end is clamped here and in Frequency, so fromSec must not be negative.
        int a = int(fromSec * Rate), b = std::min(frames(), int(toSec * Rate));
        double w = 2 * std::numbers::pi * hz / Rate, c = 2 * std::cos(w), s1 = 0, s2 = 0;
        for (int i = a; i < b; ++i) {
            double s0 = At(i) + c * s1 - s2;
            s2 = s1;
            s1 = s0;
        }
        // Rounding can take this slightly below zero when the tone is absent, hence the max before
        // the root.
        double power = s1 * s1 + s2 * s2 - c * s1 * s2;
        // A sine of amplitude A over N frames gives a magnitude of A * N / 2, hence the factor 2 /
        // N: 0.4 over 9600 frames gives 1920, and 2 * 1920 / 9600 = 0.4.
        return 2 * std::sqrt(std::max(0.0, power)) / std::max(1, b - a);
    }

    // Frequency from upward zero crossings.
    double Frequency(double fromSec, double toSec) const {
        int a = int(fromSec * Rate), b = std::min(frames(), int(toSec * Rate));
        int first = -1, last = -1, count = 0;
        for (int i = a + 1; i < b; ++i) {
            if (At(i - 1) < 0 && At(i) >= 0) {
                if (first < 0) first = i;
                last = i;
                ++count;
            }
        }
        // The crossings enclose one cycle fewer than their count: 5 crossings spanning 480 frames
        // are 4 * 48000 / 480 = 400 Hz. Fewer than two give 0.
        return count > 1 ? (count - 1) * double(Rate) / (last - first) : 0.0;
    }

    // Seconds of the last sample louder than `threshold`.
    double LastSound(double threshold = 0.01) const {
        for (int i = frames() - 1; i >= 0; --i)
            if (std::fabs(At(i)) > threshold) return double(i) / Rate;
        // -1 means nothing exceeded the threshold, which keeps silence apart from a sound at time
        // 0.
        return -1;
    }

    // Seconds of the first sample louder than `threshold` at or after `fromSec`.
    double FirstSound(double fromSec, double threshold = 0.05) const {
        for (int i = int(fromSec * Rate); i < frames(); ++i)
            if (std::fabs(At(i)) > threshold) return double(i) / Rate;
        return -1;
    }

    void Append(const std::vector<float>& more) { samples.insert(samples.end(), more.begin(), more.end()); }
};

class AudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and test name keep tests running in parallel out of each other's files.
        root = std::filesystem::temp_directory_path() /
               ("vestrel-audio-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(root);
        Resources::SetRoots({root});
        Application::SetBatchMode(false);
        Time::Reset();
        AudioListener::SetVolume(1);
        AudioListener::SetPause(false);
        // The callback captures this fixture, so TearDown must remove it before the fixture is
        // destroyed.
        listener = Log::AddListener([this](LogLevel level, const std::string& m) {
            if (level == LogLevel::Warning) warnings.push_back(m);
        });
        Log::SetConsoleEnabled(false);
        ASSERT_TRUE(AudioSystem::InitializeLoopback(Rate));
    }

    void TearDown() override {
        AudioSystem::Shutdown();
        AudioListener::SetPause(false);
        Log::RemoveListener(listener);
        Log::SetConsoleEnabled(true);
        Application::SetBatchMode(false);
        Resources::SetRoots({});
        std::filesystem::remove_all(root);
    }

    // A failed ASSERT leaves only this helper; the test body carries on with the failure recorded.
    void WriteWav(const std::string& path, const PcmClip& clip) { ASSERT_TRUE(WavWriter::Write(root / (path + ".wav"), clip)); }
    void WriteOgg(const std::string& path, const PcmClip& clip) {
        ASSERT_TRUE(OggVorbisWriter::Write(root / (path + ".ogg"), clip, 0.6f));
    }
    void WriteRaw(const std::string& file, const std::string& bytes) {
        std::filesystem::create_directories((root / file).parent_path());
        FILE* f = std::fopen((root / file).c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }

    // Renders like the frame loop: one frame's worth at a time, updating between.
    Mix Render(double seconds, double frameSeconds = 1.0 / 60, bool update = true) {
        Mix mix;
        int total = int(std::lround(seconds * Rate));
        int step = std::max(1, int(std::lround(frameSeconds * Rate)));
        // Half a second at the default step is 24000 frames in 30 rounds of 800; the last round is
        // shortened to fit. An update follows the last round too, so state such as isPlaying is
        // current on return.
        for (int done = 0; done < total; done += step) {
            mix.Append(AudioSystem::RenderLoopback(std::min(step, total - done)));
            if (update) AudioSystem::Update();
        }
        return mix;
    }

    std::filesystem::path root;
    std::vector<std::string> warnings;
    int listener = 0;
};

}  // namespace vestrel::audiotest
