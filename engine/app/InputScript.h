#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/KeyCode.h"
#include "engine/core/Vector2.h"

namespace vestrel {

// Timed input for tests and scripted screenshots, fed through the same path
// as the window's events. The text format is the one `--input` reads (see
// CommandLine::Usage): one event a line, "FRAME ACTION [ARGUMENTS]".
class InputScript {
public:
    enum class Action { Press, Move, Release, Wheel, Key, KeyDown, KeyUp, Leave };
    struct Step {
        int frame = 1;  // 1 is the first frame the script sees
        Action action = Action::Move;
        Vector2 position;  // window pixels, top-left origin
        int button = 0;
        float steps = 0;
        KeyCode key = KeyCode::None;
        int line = 0;
    };

    // A script is written by hand or by a test, a few hundred lines at most;
    // past these it is refused before it is played (batch mode would run a
    // frame for every line's frame), with an error naming the limit.
    static constexpr std::size_t MaxFileBytes = std::size_t{1} << 20;
    static constexpr int MaxLines = 20000;

    // Nothing, with `error` naming the line and what is wrong with it, for a
    // bad script.
    static std::optional<InputScript> Parse(std::string_view text, std::string& error);
    static std::optional<InputScript> Load(const std::string& file, std::string& error);

    // Feeds every step of script frame `frame`, in the order written.
    void Feed(int frame) const;
    const std::vector<Step>& steps() const { return steps_; }
    int lastFrame() const { return steps_.empty() ? 0 : steps_.back().frame; }

    // The key a script names ("A", "7", "Space", "LeftControl"; any case); None if none.
    static KeyCode KeyByName(std::string_view name);

private:
    std::vector<Step> steps_;
};

}  // namespace vestrel
