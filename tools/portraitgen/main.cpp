// portraitgen OUT: writes a stand-in portrait ("RunnerProfiles/<id>.png") and
// album card (the runner's card path) for every built-in runner under OUT.
// A portrait is a lit silhouette on the runner's accent with its initial; a
// card is a gradient in the accent with the card's title.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/FileUtil.h"
#include "engine/render/ImageCodec.h"
#include "rules/RunnerCatalog.h"

using namespace vestrel;

namespace {

// The runners' accents as the HUD draws them (tools build below the game's
// folders, so they are repeated here; a director test compares the art with
// the HUD's colours).
constexpr Color Accents[RunnerCatalog::BuiltInCount] = {
    {0.48f, 0.80f, 1, 1}, {1, 0.46f, 0.62f, 1}, {1, 0.78f, 0.40f, 1}, {0.86f, 0.94f, 1, 1}};

// 5 x 7 capitals, one byte a row, bit 4 the leftmost column.
const std::uint8_t* Glyph(char c) {
    static const std::uint8_t font[26][7] = {
        {14, 17, 17, 31, 17, 17, 17}, {30, 17, 17, 30, 17, 17, 30}, {14, 17, 16, 16, 16, 17, 14},
        {30, 17, 17, 17, 17, 17, 30}, {31, 16, 16, 30, 16, 16, 31}, {31, 16, 16, 30, 16, 16, 16},
        {14, 17, 16, 23, 17, 17, 15}, {17, 17, 17, 31, 17, 17, 17}, {14, 4, 4, 4, 4, 4, 14},
        {7, 2, 2, 2, 2, 18, 12},      {17, 18, 20, 24, 20, 18, 17}, {16, 16, 16, 16, 16, 16, 31},
        {17, 27, 21, 21, 17, 17, 17}, {17, 17, 25, 21, 19, 17, 17}, {14, 17, 17, 17, 17, 17, 14},
        {30, 17, 17, 30, 16, 16, 16}, {14, 17, 17, 17, 21, 18, 13}, {30, 17, 17, 30, 20, 18, 17},
        {15, 16, 16, 14, 1, 1, 30},   {31, 4, 4, 4, 4, 4, 4},       {17, 17, 17, 17, 17, 17, 14},
        {17, 17, 17, 17, 17, 10, 4},  {17, 17, 17, 21, 21, 21, 10}, {17, 17, 10, 4, 10, 17, 17},
        {17, 17, 10, 4, 4, 4, 4},     {31, 1, 2, 4, 8, 16, 31}};
    c = char(std::toupper(static_cast<unsigned char>(c)));
    return c >= 'A' && c <= 'Z' ? font[c - 'A'] : nullptr;
}

struct Canvas {
    int w, h;
    Image image;
    Canvas(int width, int height) : w(width), h(height), image{width, height, std::vector<Color32>(width * height)} {}
    // y counts from the top here; the image's row 0 is the bottom.
    void Put(int x, int y, Color c) {
        if (x < 0 || y < 0 || x >= w || y >= h) return;
        Color32& px = image.pixels[std::size_t(h - 1 - y) * w + x];
        auto mix = [&](std::uint8_t old, float v) {
            return std::uint8_t(std::clamp(old + (v * 255 - old) * c.a, 0.0f, 255.0f) + 0.5f);
        };
        px = Color32(mix(px.r, c.r), mix(px.g, c.g), mix(px.b, c.b), 255);
    }
    void Text(const std::string& text, int x, int y, int scale, Color c) {
        for (char ch : text) {
            if (const std::uint8_t* g = Glyph(ch))
                for (int row = 0; row < 7; ++row)
                    for (int col = 0; col < 5; ++col)
                        if (g[row] >> (4 - col) & 1)
                            for (int dy = 0; dy < scale; ++dy)
                                for (int dx = 0; dx < scale; ++dx) Put(x + col * scale + dx, y + row * scale + dy, c);
            x += 6 * scale;
        }
    }
    static int TextWidth(const std::string& text, int scale) { return int(text.size()) * 6 * scale - scale; }
};

float Smooth(float e0, float e1, float x) {
    float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

Canvas Portrait(Color accent, char initial) {
    // The top row is the accent at this shade, which the art test reads back.
    constexpr float BackingShade = 0.55f;
    const int n = 128;
    Canvas c(n, n);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            float u = (x + 0.5f) / n, v = (y + 0.5f) / n;
            Color back = Color::Lerp(accent * BackingShade, Color(0.06f, 0.08f, 0.14f, 1), v * 0.8f);
            back.a = 1;
            c.Put(x, y, back);
            // Head and shoulders as two soft shapes, lit from the upper left.
            float head = std::hypot(u - 0.5f, (v - 0.44f) * 1.1f) - 0.19f;
            float body = std::hypot((u - 0.5f) * 0.72f, v - 1.0f) - 0.34f;
            float d = std::min(head, body);
            float inside = 1 - Smooth(-0.006f, 0.006f, d);
            if (inside <= 0) continue;
            float light = 0.55f + 0.45f * std::clamp(1.2f - 1.4f * std::hypot(u - 0.36f, v - 0.28f), 0.0f, 1.0f);
            Color skin = Color::Lerp(accent, Color::white, 0.35f) * light;
            skin.a = inside;
            c.Put(x, y, skin);
            float rim = inside * Smooth(-0.03f, 0.0f, d) * (u > 0.5f ? 0.7f : 0.2f);
            c.Put(x, y, Color(1, 1, 1, rim));
        }
    std::string letter(1, initial);
    c.Text(letter, n - 28, n - 36, 4, Color(0.05f, 0.06f, 0.12f, 0.9f));
    return c;
}

// "TourCards/HoneySunset" -> "HONEY SUNSET".
std::string CardTitle(const std::string& path) {
    std::string name = path.substr(path.find_last_of('/') + 1), title;
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (i > 0 && std::isupper(static_cast<unsigned char>(name[i]))) title += ' ';
        title += char(std::toupper(static_cast<unsigned char>(name[i])));
    }
    return title;
}

Canvas Card(Color accent, const std::string& title) {
    const int w = 128, h = 192;
    Canvas c(w, h);
    Color warm = Color::Lerp(accent, Color(1, 0.62f, 0.38f, 1), 0.45f);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            float v = (y + 0.5f) / h, u = (x + 0.5f) / w;
            Color col = Color::Lerp(Color::Lerp(accent, Color::white, 0.25f), warm * 0.7f, v);
            float sun = 1 - Smooth(0.12f, 0.2f, std::hypot(u - 0.5f, v - 0.55f));
            col = Color::Lerp(col, Color(1, 0.95f, 0.8f, 1), 0.7f * sun);
            col.a = 1;
            c.Put(x, y, col);
        }
    // The title stands in a thin band along the top, inside the middle 70 %
    // of the width (one word a line when it does not fit on one): every crop
    // of a card window keeps the top of the picture and its middle, so the
    // words show whole (at the bottom, a landscape crop cut them through).
    const int scale = 1, line = 9 * scale, top = 7;
    std::vector<std::string> lines{title};
    if (Canvas::TextWidth(title, scale) > int(0.7f * w)) {
        lines.clear();
        for (std::size_t at = 0; at <= title.size();) {
            std::size_t end = std::min(title.find(' ', at), title.size());
            if (end > at) lines.push_back(title.substr(at, end - at));
            at = end + 1;
        }
    }
    int bandBottom = top + line * int(lines.size()) + 3;
    for (int y = 3; y < bandBottom; ++y)
        for (int x = 0; x < w; ++x) c.Put(x, y, Color(0.05f, 0.07f, 0.13f, 0.55f));
    for (std::size_t i = 0; i < lines.size(); ++i)
        c.Text(lines[i], (w - Canvas::TextWidth(lines[i], scale)) / 2, top + 1 + line * int(i), scale, Color::white);
    for (int x = 0; x < w; ++x)
        for (int t = 0; t < 3; ++t) {
            c.Put(x, t, Color(1, 1, 1, 0.8f));
            c.Put(x, h - 1 - t, Color(1, 1, 1, 0.8f));
        }
    for (int y = 0; y < h; ++y)
        for (int t = 0; t < 3; ++t) {
            c.Put(t, y, Color(1, 1, 1, 0.8f));
            c.Put(w - 1 - t, y, Color(1, 1, 1, 0.8f));
        }
    return c;
}

bool Write(const std::filesystem::path& file, const Canvas& canvas) {
    std::vector<std::uint8_t> png = ImageCodec::EncodePng(canvas.image);
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    if (png.empty() || !FileUtil::WriteAtomically(file, std::span<const std::uint8_t>(png))) {
        std::fprintf(stderr, "portraitgen: cannot write %s\n", file.string().c_str());
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: portraitgen OUT_DIR\n");
        return 2;
    }
    std::filesystem::path out = argv[1];
    bool ok = true;
    for (int i = 0; i < RunnerCatalog::BuiltInCount; ++i) {
        const RunnerProfile& runner = RunnerCatalog::BuiltIns()[i];
        Color accent = Accents[i];
        char initial = runner.DisplayName().empty() ? '?' : runner.DisplayName()[0];
        ok &= Write(out / ("RunnerProfiles/" + runner.Id() + ".png"), Portrait(accent, initial));
        ok &= Write(out / (runner.CardPath() + ".png"), Card(accent, CardTitle(runner.CardPath())));
    }
    return ok ? 0 : 1;
}
