/*
 * Turns the program's arguments into a CommandLine, or into an error message for the user. Parse
 * walks the arguments once from left to right, and options with a structured value go through
 * small strict parsers that accept the whole text or nothing. Rules that involve two options are
 * checked after the walk, so the order of options does not matter. The first problem found ends
 * parsing with an empty result and `error` set.
 */
#include "engine/app/CommandLine.h"

#include <charconv>
#include <string_view>

namespace vestrel {

// The text is typed by hand, apart from the code it describes: a new option, default or key form
// has to be added here too. Adjacent literals join into one string, so each line needs its own
// newline.
std::string CommandLine::Usage() {
    return "usage: vestrel [options]\n"
           "  --help           show this help\n"
           "  --batch          run without a window, screen or sound\n"
           "  --frames N       run N frames, then exit (batch mode: 1 frame, or as\n"
           "                   many as the --input script has)\n"
           "  --size WxH       window (or batch screen) size in pixels, default 1280x720\n"
           "  --safe-area L,T,R,B\n"
           "                   inset the safe area from the left, top, right and bottom\n"
           "                   edges by that many pixels, as on a phone\n"
           "  --screenshot FILE\n"
           "                   after the last frame (--frames, default 1) write the\n"
           "                   window to FILE as a PNG and exit; needs a window\n"
           "  --screenshot-at FRAME:FILE\n"
           "                   after frame FRAME (1 is the first) write the window to\n"
           "                   FILE as a PNG; repeatable; runs to the last such frame\n"
           "                   unless --frames says otherwise; needs a window\n"
           "  --frame-time SECONDS\n"
           "                   advance every frame by exactly SECONDS instead of the\n"
           "                   measured time, with a fixed random seed, so two runs\n"
           "                   with the same input repeat step for step\n"
           "  --input FILE     feed the timed events of FILE through the input, one\n"
           "                   per line: FRAME ACTION [ARGUMENTS], FRAME counting from\n"
           "                   1 (the event arrives before that frame runs), X and Y in\n"
           "                   window pixels from the top left, '#' starts a comment:\n"
           "                     FRAME press X Y [left|right|middle]\n"
           "                     FRAME move X Y\n"
           "                     FRAME release X Y [left|right|middle]\n"
           "                     FRAME wheel STEPS   (positive: turned away from you)\n"
           "                     FRAME key NAME      (pressed and released)\n"
           "                     FRAME keydown NAME\n"
           "                     FRAME keyup NAME\n"
           "                     FRAME leave         (the pointer leaves the window)\n"
           "                   NAME is a key such as A, 7, Space, Return, Escape,\n"
           "                   LeftArrow, LeftControl or F1\n"
           "  --trace FILE     after every frame write one line to FILE: the frame,\n"
           "                   the renderer's draw calls, triangles and shadow draws,\n"
           "                   the GUI's quads and glyphs, then the game's own numbers\n"
           "                   (the screen, each runner's distance and health, the\n"
           "                   HUD's); with --frame-time and --input, two machines\n"
           "                   that play alike write the same file\n"
           "  --assets DIR     asset folder (default: assets beside the executable)\n"
           "  --data DIR       persistent data folder holding the saved preferences\n"
           "\n"
           "On a desktop, Ctrl + mouse wheel and Ctrl + drag with the left button pinch\n"
           "with two fingers, as on a touch screen.\n";
}

namespace {
// The whole text must be a number: "12px", " 12" and "+12" fail, as does a value too large for
// int. A minus sign is accepted, so callers check the range themselves. `out` may already be
// changed on failure ("12px" leaves 12 there), so it counts only when the result is true.
bool ParseInt(std::string_view text, int& out) {
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return !text.empty() && ec == std::errc() && ptr == text.data() + text.size();
}

// The largest side we ask a window system for; beyond it a typo is likelier than a wish.
// The largest real displays are 8K; a frame beyond that costs gigabytes in
// the window's buffers and the screenshot.
constexpr int MaxSide = 8192;
// Limits the area as well as the sides: 7680 x 4320 is 33177600 pixels. 8192x4050 comes to exactly
// that and passes, 8192x4096 does not, and a portrait 4320x7680 does.
constexpr long long MaxPixels = 7680LL * 4320;

// Splits at the first x, so "1280x720" gives 1280 and 720. In "1x2x3" the second part is "2x3",
// which ParseInt refuses, and "1280x" fails on its empty second part.
bool ParseSize(const std::string& text, int& w, int& h) {
    size_t x = text.find_first_of("xX");
    if (x == std::string::npos) return false;
    std::string_view sv(text);
    return ParseInt(sv.substr(0, x), w) && ParseInt(sv.substr(x + 1), h) && w > 0 && h > 0 && w <= MaxSide &&
           h <= MaxSide && static_cast<long long>(w) * h <= MaxPixels;
}

// The longest frame step we take: beyond it a typo is likelier than a wish.
constexpr double MaxFrameTime = 10;

// from_chars also reads "inf" and "nan". The range test refuses both, since infinity exceeds the
// limit and every comparison with NaN is false. Zero has to be refused because App takes a frame
// time above 0 as the sign of a fixed-step run.
bool ParseSeconds(const std::string& text, double& out) {
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return !text.empty() && ec == std::errc() && ptr == text.data() + text.size() && out > 0 && out <= MaxFrameTime;
}

bool ParseShot(const std::string& text, CommandLine::Shot& out) {
    size_t colon = text.find(':');
    // Only the first colon separates, so the file name may contain others: "5:a:b.png" is frame 5
    // and file "a:b.png". With nothing after the colon there is no file to write.
    if (colon == std::string::npos || colon + 1 == text.size()) return false;
    out.file = text.substr(colon + 1);
    return ParseInt(std::string_view(text).substr(0, colon), out.frame) && out.frame >= 1;
}

// Reads exactly four numbers: the first three must be followed by a comma and the last must not.
// "1,2,3" fails at the third number for want of a comma, "1,2,3,4,5" at the fourth for having one.
// On failure `out` may be partly filled.
bool ParseInsets(const std::string& text, int (&out)[4]) {
    std::string_view sv(text);
    for (int i = 0; i < 4; ++i) {
        size_t comma = sv.find(',');
        if ((i < 3) != (comma != std::string_view::npos)) return false;
        // For the last number `comma` is npos, and substr then takes all that is left. The upper
        // bound also keeps the sums of opposite insets in Parse small, at most 8192 + 8192.
        if (!ParseInt(sv.substr(0, comma), out[i]) || out[i] < 0 || out[i] > MaxSide) return false;
        sv = i < 3 ? sv.substr(comma + 1) : std::string_view();
    }
    return true;
}
}  // namespace

// When a single-valued option is repeated the later value replaces the earlier one, while
// `--screenshot-at` collects them all. An option that is not given leaves the default of its
// field.
std::optional<CommandLine> CommandLine::Parse(const std::vector<std::string>& args, std::string& error) {
    CommandLine cl;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Hands out the argument after the option and moves `i` past it, so the loop does not read
        // it as an option. It is taken whatever it looks like: `--input --batch` names a file
        // "--batch". `a` still refers to the option itself.
        auto value = [&](const char* name) -> const std::string* {
            if (i + 1 >= args.size()) {
                error = std::string(name) + " needs a value";
                return nullptr;
            }
            return &args[++i];
        };
        if (a == "--help" || a == "-h") {
            // Parsing carries on after this, so a wrong option beside `--help` is still an error.
            cl.help = true;
        } else if (a == "--batch") {
            cl.batch = true;
        } else if (a == "--frames") {
            const std::string* v = value("--frames");
            if (!v) return std::nullopt;
            // Zero is allowed and runs no frame. Negative numbers are refused because App reads a
            // negative count as not given.
            if (!ParseInt(*v, cl.frames) || cl.frames < 0) {
                error = "--frames needs a whole number of frames, not \"" + *v + "\"";
                return std::nullopt;
            }
        } else if (a == "--assets") {
            const std::string* v = value("--assets");
            if (!v) return std::nullopt;
            // An empty value is let through here and for `--data`; App then uses its default
            // folder, as if the option were absent.
            cl.assets = *v;
        } else if (a == "--data") {
            const std::string* v = value("--data");
            if (!v) return std::nullopt;
            cl.data = *v;
        } else if (a == "--size") {
            const std::string* v = value("--size");
            if (!v) return std::nullopt;
            if (!ParseSize(*v, cl.width, cl.height)) {
                error = "--size needs WIDTHxHEIGHT in pixels, each 1 to " + std::to_string(MaxSide) +
                        " and at most 7680x4320 in all (such as 1280x720 or 720x1280), not \"" + *v + "\"";
                return std::nullopt;
            }
        } else if (a == "--safe-area") {
            const std::string* v = value("--safe-area");
            if (!v) return std::nullopt;
            int insets[4];
            if (!ParseInsets(*v, insets)) {
                error = "--safe-area needs four insets in pixels, LEFT,TOP,RIGHT,BOTTOM (such as 0,47,0,34), not \"" +
                        *v + "\"";
                return std::nullopt;
            }
            cl.safeLeft = insets[0];
            cl.safeTop = insets[1];
            cl.safeRight = insets[2];
            cl.safeBottom = insets[3];
        } else if (a == "--screenshot") {
            const std::string* v = value("--screenshot");
            if (!v) return std::nullopt;
            if (v->empty()) {
                error = "--screenshot needs a file name";
                return std::nullopt;
            }
            cl.screenshot = *v;
        } else if (a == "--screenshot-at") {
            const std::string* v = value("--screenshot-at");
            if (!v) return std::nullopt;
            Shot shot;
            if (!ParseShot(*v, shot)) {
                error = "--screenshot-at needs FRAME:FILE, FRAME a frame number from 1 (such as 30:title.png), not \"" +
                        *v + "\"";
                return std::nullopt;
            }
            cl.screenshotsAt.push_back(shot);
        } else if (a == "--frame-time") {
            const std::string* v = value("--frame-time");
            if (!v) return std::nullopt;
            if (!ParseSeconds(*v, cl.frameTime)) {
                error = "--frame-time needs seconds above 0 and at most 10 (such as 0.0166667), not \"" + *v + "\"";
                return std::nullopt;
            }
        } else if (a == "--trace") {
            const std::string* v = value("--trace");
            if (!v) return std::nullopt;
            if (v->empty()) {
                error = "--trace needs a file name";
                return std::nullopt;
            }
            cl.trace = *v;
        } else if (a == "--input") {
            const std::string* v = value("--input");
            if (!v) return std::nullopt;
            if (v->empty()) {
                error = "--input needs a file name";
                return std::nullopt;
            }
            cl.input = *v;
        } else {
            error = "unknown option \"" + a + "\"";
            return std::nullopt;
        }
    }
    // Waits until the loop is over, as `--size` may follow `--safe-area`. At least one pixel must
    // remain each way: on a width of 1280, left and right insets of 640 and 640 are refused, 640
    // and 639 pass.
    if (cl.safeLeft + cl.safeRight >= cl.width || cl.safeTop + cl.safeBottom >= cl.height) {
        error = "--safe-area insets leave no room on a " + std::to_string(cl.width) + "x" + std::to_string(cl.height) +
                " screen";
        return std::nullopt;
    }
    // App writes this screenshot while drawing the last frame, and with a count of 0 no frame is
    // drawn.
    if (!cl.screenshot.empty() && cl.frames == 0) {
        error = "--screenshot needs at least one frame to show";
        return std::nullopt;
    }
    // Without a window App::Render returns before it writes any shot, so this pairing, like the
    // next one, is refused up front rather than leaving the file missing without a word.
    if (cl.batch && !cl.screenshot.empty()) {
        error = "--screenshot needs a window and cannot be used with --batch";
        return std::nullopt;
    }
    if (cl.batch && !cl.screenshotsAt.empty()) {
        error = "--screenshot-at needs a window and cannot be used with --batch";
        return std::nullopt;
    }
    // Matters only when `--frames` was given; otherwise App runs on to the latest shot. With
    // `--frames 60`, a shot at 60 is accepted and one at 90 refused, since frame 90 would never
    // come.
    for (const Shot& shot : cl.screenshotsAt)
        if (cl.frames >= 0 && shot.frame > cl.frames) {
            error = "--screenshot-at frame " + std::to_string(shot.frame) + " comes after the last frame (--frames " +
                    std::to_string(cl.frames) + ")";
            return std::nullopt;
        }
    return cl;
}

}  // namespace vestrel
