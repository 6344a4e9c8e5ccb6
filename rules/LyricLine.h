#pragma once
#include <string>

namespace vestrel {

// One sung line: its span in seconds and whether it is a chorus line.
struct LyricLine {
    float Start = 0.0f;
    float End = 0.0f;
    std::string Text;
    bool Highlight = false;

    LyricLine() = default;
    LyricLine(float start, float end, std::string text, bool highlight)
        : Start(start), End(end), Text(std::move(text)), Highlight(highlight) {}
};

}  // namespace vestrel
