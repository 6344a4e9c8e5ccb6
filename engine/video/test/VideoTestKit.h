#pragma once
// Shared by the video tests: the clips the build encodes (tools/videogen), a
// frame driver that gives the decoding thread a moment between frames, and
// a recorder of a player's events.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "engine/app/FrameLoop.h"
#include "engine/core/GameObject.h"
#include "engine/video/VideoPlayer.h"

namespace vestrel::videotest {

// The test clips: 128 x 72 at 30 pictures a second; "tiny" runs 3 s with a
// tone of 400 + 100 k Hz in second k, "tiny-silent" 1 s without sound.
constexpr double Fps = 30;
inline std::filesystem::path Clip(const std::string& name) { return std::filesystem::path(VESTREL_VIDEO_CLIPS) / name; }
inline double ToneHz(int second) { return 400.0 + 100.0 * second; }
// The picture due at `seconds`: the last one starting at or before it.
inline std::int64_t FrameAt(double seconds) { return std::int64_t(std::floor(seconds * Fps + 1e-6)); }

inline std::vector<char> ReadBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteBytes(const std::filesystem::path& file, const std::vector<char>& bytes) {
    std::ofstream out(file, std::ios::binary);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

// Runs frames of `dt` seconds until `done`, sleeping a little after each so the
// decoder keeps up even on a busy machine. A test loop runs far faster than
// real time, so before each frame it also gives `player`'s decoder a
// few seconds to reach the clock: the frame clock then never waits for it, and
// times come out as the frames say. False when `maxFrames` ran out.
inline bool StepUntil(const std::function<bool()>& done, double dt = 1.0 / 60, int maxFrames = 2000,
                      const VideoPlayer* player = nullptr) {
    for (int i = 0; i < maxFrames; ++i) {
        for (int wait = 0; player && player->isBuffering() && wait < 20000; ++wait)
            std::this_thread::sleep_for(std::chrono::microseconds(250));
        FrameLoop::RunFrame(dt, nullptr);
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    return false;
}

// Every event of one player, in order: "prepared", "finished", "error: <message>".
struct EventLog {
    std::vector<std::string> events;

    void Attach(VideoPlayer& player) {
        player.prepareCompleted.Add([this](VideoPlayer&) { events.push_back("prepared"); });
        player.loopPointReached.Add([this](VideoPlayer&) { events.push_back("finished"); });
        player.errorReceived.Add([this](VideoPlayer&, const std::string& m) { events.push_back("error: " + m); });
    }
    bool Has(const std::string& prefix) const {
        for (const auto& e : events)
            if (e.rfind(prefix, 0) == 0) return true;
        return false;
    }
    bool Ended() const { return Has("finished") || Has("error"); }
};

inline VideoPlayer* MakePlayer(const std::filesystem::path& file, EventLog& log) {
    auto* player = GameObject::Create("Video Player")->AddComponent<VideoPlayer>();
    player->SetUrl(file.string());
    log.Attach(*player);
    return player;
}

}  // namespace vestrel::videotest
