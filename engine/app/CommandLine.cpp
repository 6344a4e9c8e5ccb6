#include "engine/app/CommandLine.h"

#include <charconv>

namespace vestrel {

std::string CommandLine::Usage() {
    return "usage: vestrel [options]\n"
           "  --help           show this help\n"
           "  --batch          run without a window, screen or sound\n"
           "  --frames N       run N frames, then exit\n"
           "  --assets DIR     asset folder (default: assets beside the executable)\n"
           "  --data DIR       persistent data folder holding the saved preferences\n";
}

namespace {
bool ParseInt(const std::string& text, int& out) {
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && ptr == text.data() + text.size();
}
}  // namespace

std::optional<CommandLine> CommandLine::Parse(const std::vector<std::string>& args, std::string& error) {
    CommandLine cl;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](const char* name) -> const std::string* {
            if (i + 1 >= args.size()) {
                error = std::string(name) + " needs a value";
                return nullptr;
            }
            return &args[++i];
        };
        if (a == "--help" || a == "-h") {
            cl.help = true;
        } else if (a == "--batch") {
            cl.batch = true;
        } else if (a == "--frames") {
            const std::string* v = value("--frames");
            if (!v) return std::nullopt;
            if (!ParseInt(*v, cl.frames) || cl.frames < 0) {
                error = "--frames needs a whole number of frames, not \"" + *v + "\"";
                return std::nullopt;
            }
        } else if (a == "--assets") {
            const std::string* v = value("--assets");
            if (!v) return std::nullopt;
            cl.assets = *v;
        } else if (a == "--data") {
            const std::string* v = value("--data");
            if (!v) return std::nullopt;
            cl.data = *v;
        } else {
            error = "unknown option \"" + a + "\"";
            return std::nullopt;
        }
    }
    return cl;
}

}  // namespace vestrel
