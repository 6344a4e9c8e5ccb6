/*
 * Reads a text script of timed input into steps and plays them frame by frame through
 * DesktopInput. Load gets the text from a file and hands it to Parse, which turns each line that
 * has words into a Step with ParseStep and stops at the first bad one. Steps stay sorted by frame,
 * because Parse refuses a frame number that goes back, and Feed relies on that to find its steps
 * by binary search. Feed keeps no position of its own, so the caller names the frame each time.
 */
#include "engine/app/InputScript.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <sstream>
#include <utility>

#include "engine/app/DesktopInput.h"
#include "engine/core/FileUtil.h"

namespace vestrel {
namespace {
std::string Lower(std::string_view s) {
    std::string out(s);
    // tolower is undefined for most negative values, which a plain char may hold, so the lambda
    // takes an unsigned char.
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}

const std::pair<const char*, KeyCode> NamedKeys[] = {
    {"Backspace", KeyCode::Backspace},     {"Tab", KeyCode::Tab},
    {"Return", KeyCode::Return},           {"Escape", KeyCode::Escape},
    {"Space", KeyCode::Space},             {"Quote", KeyCode::Quote},
    {"Comma", KeyCode::Comma},             {"Minus", KeyCode::Minus},
    {"Period", KeyCode::Period},           {"Slash", KeyCode::Slash},
    {"Semicolon", KeyCode::Semicolon},     {"Equals", KeyCode::Equals},
    {"LeftBracket", KeyCode::LeftBracket}, {"Backslash", KeyCode::Backslash},
    {"RightBracket", KeyCode::RightBracket}, {"BackQuote", KeyCode::BackQuote},
    {"Delete", KeyCode::Delete},           {"UpArrow", KeyCode::UpArrow},
    {"DownArrow", KeyCode::DownArrow},     {"RightArrow", KeyCode::RightArrow},
    {"LeftArrow", KeyCode::LeftArrow},     {"Insert", KeyCode::Insert},
    {"Home", KeyCode::Home},               {"End", KeyCode::End},
    {"PageUp", KeyCode::PageUp},           {"PageDown", KeyCode::PageDown},
    {"RightShift", KeyCode::RightShift},   {"LeftShift", KeyCode::LeftShift},
    {"RightControl", KeyCode::RightControl}, {"LeftControl", KeyCode::LeftControl},
    {"RightAlt", KeyCode::RightAlt},       {"LeftAlt", KeyCode::LeftAlt},
    {"RightCommand", KeyCode::RightCommand}, {"LeftCommand", KeyCode::LeftCommand},
    {"KeypadEnter", KeyCode::KeypadEnter}, {"Menu", KeyCode::Menu},
};

// Names here must be lower case, since only the script's word is lowered before the comparison.
const std::pair<const char*, InputScript::Action> Actions[] = {
    {"press", InputScript::Action::Press},     {"move", InputScript::Action::Move},
    {"release", InputScript::Action::Release}, {"wheel", InputScript::Action::Wheel},
    {"key", InputScript::Action::Key},         {"keydown", InputScript::Action::KeyDown},
    {"keyup", InputScript::Action::KeyUp},     {"leave", InputScript::Action::Leave},
};

// True only when the whole text is one number that fits an int: "12x", an empty text and an
// overflow fail. On failure out may still have been written, as with the 12 of "12x".
bool ParseInt(std::string_view text, int& out) {
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return !text.empty() && ec == std::errc() && ptr == text.data() + text.size();
}

bool ParseFloat(std::string_view text, float& out) {
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    // from_chars also accepts "inf" and "nan", which isfinite turns away.
    return !text.empty() && ec == std::errc() && ptr == text.data() + text.size() && std::isfinite(out);
}

// Splits at runs of white space, so tabs and the carriage return of a CRLF line end do not become
// part of a word.
std::vector<std::string> Words(std::string_view line) {
    std::istringstream in{std::string(line)};
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

// One line's step; an empty string when it is good, else what is wrong.
std::string ParseStep(const std::vector<std::string>& w, InputScript::Step& step) {
    // w must hold at least one word; Parse skips lines without words before it calls.
    if (!ParseInt(w[0], step.frame) || step.frame < 1)
        return "the frame must be a whole number from 1, not \"" + w[0] + "\"";
    if (w.size() < 2) return "an action is missing after the frame";
    auto action = std::find_if(std::begin(Actions), std::end(Actions),
                               [&](const auto& a) { return Lower(w[1]) == a.first; });
    if (action == std::end(Actions))
        return "unknown action \"" + w[1] + "\" (press, move, release, wheel, key, keydown, keyup or leave)";
    step.action = action->second;
    // The counts leave out the frame and the action: "5 press 10 20 left" has five words and three
    // arguments. The size check above keeps the unsigned subtraction from wrapping round.
    auto arguments = [&](size_t least, size_t most, const char* form) -> std::string {
        if (w.size() - 2 < least || w.size() - 2 > most) return std::string(w[1]) + " takes " + form;
        return {};
    };
    using A = InputScript::Action;
    switch (step.action) {
        case A::Press:
        case A::Release:
        case A::Move: {
            bool withButton = step.action != A::Move;
            if (auto e = arguments(2, withButton ? 3 : 2, withButton ? "X Y [left|right|middle]" : "X Y"); !e.empty())
                return e;
            if (!ParseFloat(w[2], step.position.x) || !ParseFloat(w[3], step.position.y))
                return "X and Y must be numbers of pixels, not \"" + w[2] + " " + w[3] + "\"";
            // Only a press or release can have a fifth word here, as a move takes exactly two
            // arguments; without it the button stays 0, the left one.
            if (w.size() == 5) {
                static const char* const buttons[] = {"left", "right", "middle"};
                auto b = std::find(std::begin(buttons), std::end(buttons), Lower(w[4]));
                if (b == std::end(buttons)) return "the button must be left, right or middle, not \"" + w[4] + "\"";
                // The place in the table is the button number: left 0, right 1, middle 2.
                // Reordering the names would change which button is fed.
                step.button = static_cast<int>(b - std::begin(buttons));
            }
            return {};
        }
        case A::Wheel:
            if (auto e = arguments(1, 1, "STEPS"); !e.empty()) return e;
            if (!ParseFloat(w[2], step.steps) || step.steps == 0)
                return "the wheel steps must be a number other than 0, not \"" + w[2] + "\"";
            return {};
        case A::Key:
        case A::KeyDown:
        case A::KeyUp:
            if (auto e = arguments(1, 1, "a key NAME"); !e.empty()) return e;
            // KeyByName answers None for an unknown name, so None can serve as the error value
            // here.
            step.key = InputScript::KeyByName(w[2]);
            if (step.key == KeyCode::None) return "unknown key \"" + w[2] + "\"";
            return {};
        case A::Leave: return arguments(0, 0, "nothing more");
    }
    return {};
}
}  // namespace

KeyCode InputScript::KeyByName(std::string_view name) {
    std::string lower = Lower(name);
    if (lower.size() == 1 && ((lower[0] >= 'a' && lower[0] <= 'z') || (lower[0] >= '0' && lower[0] <= '9')))
        return static_cast<KeyCode>(lower[0]);  // printable keys carry their ASCII code
    for (const auto& [n, key] : NamedKeys)
        if (Lower(n) == lower) return key;
    int f = 0;
    // "F5" gives f = 5 and so F1 + 4, which relies on F1 to F12 having consecutive codes. A lone
    // "f" was already taken as a letter above.
    if (lower.size() >= 2 && lower[0] == 'f' && ParseInt(std::string_view(lower).substr(1), f) && f >= 1 && f <= 12)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + f - 1);
    return KeyCode::None;
}

std::optional<InputScript> InputScript::Parse(std::string_view text, std::string& error) {
    InputScript script;
    int number = 0;
    while (!text.empty()) {
        size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // A final newline leaves nothing behind it and so adds no extra line; text without one
        // ends with its last line.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        // Blank and comment lines count too, which keeps number in step with the line numbers of
        // the text.
        if (++number > MaxLines) {
            error = "longer than the limit of " + std::to_string(MaxLines) + " lines";
            return std::nullopt;
        }
        // Cuts at the first '#', even inside a word; without one, find gives npos and the whole
        // line stays.
        line = line.substr(0, line.find('#'));
        std::vector<std::string> words = Words(line);
        if (words.empty()) continue;
        Step step;
        step.line = number;
        std::string why = ParseStep(words, step);
        // Equal frames are allowed and keep their written order; a smaller one would break the
        // search in Feed and the result of lastFrame.
        if (why.empty() && !script.steps_.empty() && step.frame < script.steps_.back().frame)
            why = "frame " + std::to_string(step.frame) + " comes before frame " +
                  std::to_string(script.steps_.back().frame) + " of an earlier line";
        if (!why.empty()) {
            error = "line " + std::to_string(number) + ": " + why;
            return std::nullopt;
        }
        script.steps_.push_back(step);
    }
    return script;
}

std::optional<InputScript> InputScript::Load(const std::string& file, std::string& error) {
    FileUtil::ReadFault fault = FileUtil::ReadFault::None;
    std::optional<std::string> text = FileUtil::ReadText(file, MaxFileBytes, &fault);
    // Tested before the missing text so that the error names the limit and not a general failure
    // to read. The shift turns bytes into megabytes: 1 << 20 gives 1.
    if (fault == FileUtil::ReadFault::TooLarge) {
        error = "the input script \"" + file + "\" is larger than the limit of " +
                std::to_string(MaxFileBytes >> 20) + " MB";
        return std::nullopt;
    }
    if (!text) {
        error = "cannot read the input script \"" + file + "\"";
        return std::nullopt;
    }
    std::optional<InputScript> script = Parse(*text, error);
    if (!script) error = "input script \"" + file + "\", " + error;
    return script;
}

void InputScript::Feed(int frame) const {
    // Finds the first step at or after the frame. With steps on frames 1, 3, 3 and 7, frame 3
    // feeds two steps, while frame 4 lands on the 7 and feeds none.
    auto first = std::lower_bound(steps_.begin(), steps_.end(), frame,
                                  [](const Step& s, int f) { return s.frame < f; });
    for (auto it = first; it != steps_.end() && it->frame == frame; ++it) {
        const Step& s = *it;
        switch (s.action) {
            case Action::Press: DesktopInput::MouseButton(s.button, true, s.position); break;
            case Action::Release: DesktopInput::MouseButton(s.button, false, s.position); break;
            case Action::Move: DesktopInput::MouseMove(s.position); break;
            case Action::Wheel: DesktopInput::Wheel({0, s.steps}); break;
            // Down and up arrive in the same frame, so a Ctrl meant to be held over wheel or press
            // steps needs keydown and keyup instead.
            case Action::Key:
                DesktopInput::Key(s.key, true);
                DesktopInput::Key(s.key, false);
                break;
            case Action::KeyDown: DesktopInput::Key(s.key, true); break;
            case Action::KeyUp: DesktopInput::Key(s.key, false); break;
            case Action::Leave: DesktopInput::PointerLeave(); break;
        }
    }
}

}  // namespace vestrel
