// The wayfinding and shop sheets of both sign sets, cell by cell from the
// committed manifests, so a key's rectangle and its picture cannot drift apart.
#include <nlohmann/json.hpp>

#include "engine/core/FileUtil.h"
#include "tools/citygen/CityAtlases.h"
#include "tools/citygen/Lettering.h"

namespace vestrel::citygen {
namespace {

using nlohmann::json;

// Cuts the key at each colon: "ov:2:3:N" gives four parts. A key without a colon, even an empty
// one, still gives one part, which is why Wayfinding can read p[0] unchecked.
std::vector<std::string> Split(const std::string& key) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (std::size_t at; (at = key.find(':', start)) != std::string::npos; start = at + 1) parts.push_back(key.substr(start, at - start));
    parts.push_back(key.substr(start));
    return parts;
}

std::string Street(const json& streets, const char* kind, const std::string& index) {
    // value() returns a temporary, and binding it to a const reference keeps it alive to the end
    // of the function.
    const json& list = streets.value(kind, json::array());
    std::size_t i = std::stoul(index);
    // An index past the list gives an empty name, and Lettering draws nothing for empty text. An
    // index that is not a number throws in stoul instead.
    return i < list.size() ? list[i].get<std::string>() : std::string();
}

// The first part of the key picks the layout and the part count guards the indexing. A key that
// matches no layout leaves its cell in the sheet's ground colour.
void Wayfinding(Canvas& c, UvRect cell, const std::vector<std::string>& p, const json& streets) {
    const Color32 blue{18, 72, 150}, white{248, 248, 244}, green{20, 110, 70};
    UvRect top{cell.x + cell.w * 0.04f, cell.y + cell.h * 0.45f, cell.w * 0.92f, cell.h * 0.5f};
    UvRect bottom{cell.x + cell.w * 0.06f, cell.y + cell.h * 0.08f, cell.w * 0.88f, cell.h * 0.34f};
    if (p[0] == "ov" && p.size() == 4) {
        // Gantry panel: straight on along the road being driven and, below, the
        // crossing the approach meets, both ways.
        bool alongStreet = p[3] == "N" || p[3] == "S";
        const char* arrow = "↑ ";
        std::string ahead = alongStreet ? Street(streets, "ns", p[1]) : Street(streets, "ew", p[2]);
        std::string across = alongStreet ? Street(streets, "romanised_ew", p[2]) : Street(streets, "romanised_ns", p[1]);
        c.Fill(cell, alongStreet ? blue : green);
        c.Frame(cell, white, 0.002f);
        Lettering::Across(c, top, arrow + ahead, white);
        Lettering::Across(c, bottom, "← " + across + " →", white, false);
    } else if (p[0] == "ix" && p.size() == 3) {
        c.Fill(cell, white);
        c.Frame(cell, blue, 0.002f);
        Lettering::Across(c, top, Street(streets, "ns", p[1]) + "·" + Street(streets, "ew", p[2]), blue);
        Lettering::Across(c, bottom, Street(streets, "romanised_ew", p[2]) + " Jct", blue, false);
    } else if (p[0] == "rd" && p.size() == 4) {
        // Road-name plate: the name and the address number of the block.
        bool ns = p[1] == "ns";
        // Block 0 is numbered 2 and block 3 is numbered 74.
        std::string number = std::to_string(2 + 24 * std::stoi(p[3]));
        c.Fill(cell, blue);
        c.Frame(cell, white, 0.002f);
        Lettering::Across(c, top, Street(streets, ns ? "ns" : "ew", p[2]) + " " + number, white);
        Lettering::Across(c, bottom, Street(streets, ns ? "romanised_ns" : "romanised_ew", p[2]), white, false);
    }
}

void Shop(Canvas& c, UvRect cell, const std::string& key, const std::string& name, int index) {
    static const Color32 grounds[6] = {{200, 30, 40}, {20, 40, 90}, {250, 240, 220}, {30, 30, 30}, {0, 120, 110}, {240, 200, 40}};
    bool hanok = key.rfind("hanok:", 0) == 0;
    // index is the key's place in the manifest, so reordering keys recolours the shops.
    Color32 ground = hanok ? Color32{70, 44, 28} : grounds[index % 6];
    // Weighted brightness from 0 to 2550. The yellow ground scores 720 + 1200 + 40 = 1960 and
    // takes dark ink; the red scores 820 and takes light ink.
    int luma = ground.r * 3 + ground.g * 6 + ground.b;
    Color32 ink = hanok ? Color32{236, 200, 120} : luma > 1300 ? Color32{30, 30, 34} : Color32{252, 248, 236};
    c.Grain(cell, ground, 3.0f, 0.06f, 900 + index);
    c.Frame(cell, Shade(ink, 0.9f), 0.003f);
    UvRect inner{cell.x + cell.w * 0.08f, cell.y + cell.h * 0.06f, cell.w * 0.84f, cell.h * 0.88f};
    // Compared in pixels, since fractions alone would mislead on a canvas that is not square.
    // Square cells are lettered across.
    if (cell.w * c.width() < cell.h * c.height())
        Lettering::Upright(c, inner, name, ink);
    else
        Lettering::Across(c, inner, name, ink);
}

bool Sheets(const std::filesystem::path& manifestFile, const std::string& prefix, const AtlasWriter& write,
            std::string& error) {
    auto text = FileUtil::ReadText(manifestFile);
    // With exceptions off, malformed text parses to a discarded value, which is not an object, so
    // it ends in the same error as an absent file.
    json m = text ? json::parse(*text, nullptr, false) : json();
    if (!m.is_object() || !m.contains("keys")) {
        error = "sign manifest " + manifestFile.string() + " is missing or unreadable";
        return false;
    }
    Canvas sheets[2] = {Canvas(1024, 1024, {60, 64, 70, 255}), Canvas(1024, 1024, {40, 40, 44, 255})};
    // keys, sheets and rects run in parallel: key i owns sheets[i] and the four numbers from
    // rects[4 * i], stored as two opposite corners. Corners 0.25, 0.5, 0.5, 0.75 become a cell of
    // 0.25 by 0.25.
    const json& keys = m["keys"];
    const json& rects = m["rects"];
    const json& names = m.value("names", json::object());
    const json& streets = m.value("streets", json::object());
    for (std::size_t i = 0; i < keys.size(); ++i) {
        int sheet = m["sheets"][i].get<int>();
        UvRect cell{rects[4 * i].get<float>(), rects[4 * i + 1].get<float>(), 0, 0};
        cell.w = rects[4 * i + 2].get<float>() - cell.x;
        cell.h = rects[4 * i + 3].get<float>() - cell.y;
        std::string key = keys[i].get<std::string>();
        if (sheet == 0)
            Wayfinding(sheets[0], cell, Split(key), streets);
        else
            Shop(sheets[1], cell, key, names.value(key, key), static_cast<int>(i));
    }
    // Both sheets are handed over only after every cell is drawn. A true result means they reached
    // the writer; whether they were saved is for the writer to record.
    write(prefix + "Wayfinding", sheets[0]);
    write(prefix + "Shops", sheets[1]);
    return true;
}

}  // namespace

bool WriteSignSheets(const std::filesystem::path& assets, const AtlasWriter& write, std::string& error) {
    // The second set is not attempted when the first one fails, and error then describes the
    // first.
    return Sheets(assets / "Coast/GwanganSigns.json", "Coast/GwanganSigns", write, error) &&
           Sheets(assets / "Jongno/Signs.json", "Jongno/Signs", write, error);
}

}  // namespace vestrel::citygen
