#pragma once
#include <string>
#include <string_view>

namespace vestrel {

// Case folding of the ASCII letters only: the names compared this way (device
// models, GPU names, locale codes, manifest fields) are ASCII, and the result
// must not change with the process's locale.
struct AsciiText {
    static char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

    static std::string Lower(std::string_view text) {
        std::string out(text);
        for (char& c : out) c = Lower(c);
        return out;
    }

    static bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
        if (a.size() != b.size()) return false;
        for (std::size_t i = 0; i < a.size(); ++i)
            if (Lower(a[i]) != Lower(b[i])) return false;
        return true;
    }
};

}  // namespace vestrel
