#pragma once
#include <cstdint>

namespace vestrel {

// Frame time as the game reads it. The application (or a test) drives it with
// BeginFrame; nothing here reads a clock by itself.
class Time {
public:
    static float deltaTime() { return static_cast<float>(state().delta); }
    static float unscaledDeltaTime() { return static_cast<float>(state().unscaledDelta); }
    static double deltaTimeAsDouble() { return state().delta; }
    static double unscaledDeltaTimeAsDouble() { return state().unscaledDelta; }
    static float time() { return static_cast<float>(state().time); }
    static float unscaledTime() { return static_cast<float>(state().unscaledTime); }
    static double timeAsDouble() { return state().time; }
    static double unscaledTimeAsDouble() { return state().unscaledTime; }
    static std::int64_t frameCount() { return state().frameCount; }
    static float timeScale() { return state().timeScale; }
    static float maximumDeltaTime() { return state().maximumDelta; }

    static void SetTimeScale(float scale);
    // The longest scaled step one frame may take, so a hitch does not jump the game.
    static void SetMaximumDeltaTime(float seconds);

    // Starts a frame that took `unscaledSeconds` of real time.
    static void BeginFrame(double unscaledSeconds);
    static void Reset();

private:
    struct State {
        double delta = 0;
        double unscaledDelta = 0;
        double time = 0;
        double unscaledTime = 0;
        std::int64_t frameCount = 0;
        float timeScale = 1;
        float maximumDelta = 1.0f / 3.0f;
    };
    static State& state();
};

}  // namespace vestrel
