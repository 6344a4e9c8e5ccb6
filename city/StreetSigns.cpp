/*
 * Turns a sign manifest into a table of keys, each naming one of two texture sheets and a
 * rectangle in it, then places signs as textured quads cut from those sheets. The supporting steel
 * goes into a mesh the caller passes in, while the quads gather in the two sheet meshes until
 * Build emits them, so signs are placed before that call. Overhead signs come from a single walk
 * over the street grid, which both records the pole positions and draws the poles, so the two
 * agree.
 */
#include "city/StreetSigns.h"

#include <algorithm>
#include <string>

#include "city/JongnoBatches.h"
#include "engine/core/Json.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/render/Material.h"
#include "engine/render/Texture2D.h"

namespace vestrel {

namespace {

// Boards run along z; a board along x is a board along z with sizes swapped.
void BoardAlong(PromenadeMesh& mesh, bool alongX, Vector3 c, float across, float height, float along, float bevel) {
    if (alongX)
        mesh.Board(c.x, c.y, c.z, along, height, across, bevel);
    else
        mesh.Board(c.x, c.y, c.z, across, height, along, bevel);
}

}  // namespace

CoastalStreet::StreetSigns::StreetSigns(std::string_view manifest, std::shared_ptr<Material> wayfinding,
                                        std::shared_ptr<Material> shops, std::span<const float> zs,
                                        bool mainRoadsOnly, bool jongno)
    : sheets{PromenadeMesh(std::move(wayfinding)), PromenadeMesh(std::move(shops))},
      jongno(jongno),
      Xs(GridStreetXs.begin(), GridStreetXs.end()),
      Zs(zs.begin(), zs.end()),
      MainRoadsOnly(mainRoadsOnly),
      BeachWest(!jongno) {
    auto text = Resources::LoadText(manifest);
    if (!text) return;
    // With exceptions switched off, broken JSON yields a discarded value, which the object test
    // below turns away along with valid JSON of another type.
    Json root = Json::parse(*text, nullptr, false);
    if (!root.is_object()) {
        Log::Warning("Sign manifest \"" + std::string(manifest) + "\" is not a JSON object: no signs");
        return;
    }
    // Values of the wrong type throw from the conversions, and whatever was stored before the
    // throw is kept. A bad pool, for instance, leaves the cells intact.
    try {
        if (auto it = root.find("hanok"); it != root.end() && it->is_array())
            Hanok = it->get<std::vector<std::string>>();
        auto keys = root.find("keys");
        if (keys == root.end() || !keys->is_array()) return;
        auto names = keys->get<std::vector<std::string>>();
        auto sheetsOf = root.value("sheets", std::vector<int>{});
        auto rects = root.value("rects", std::vector<float>{});
        // A key without its sheet or rectangle would be read past the arrays.
        size_t usable = std::min({names.size(), sheetsOf.size(), rects.size() / 4});
        // Four floats make one rectangle: ten names, ten sheets and 36 floats leave 9 usable keys,
        // and the warning counts 1.
        if (usable < names.size())
            Log::Warning("Sign manifest \"" + std::string(manifest) + "\" lacks sheets or rects for " +
                         std::to_string(names.size() - usable) + " keys");
        for (size_t i = 0; i < usable; ++i) {
            float x0 = rects[4 * i], y0 = rects[4 * i + 1], x1 = rects[4 * i + 2], y1 = rects[4 * i + 3];
            // The manifest gives two opposite corners, while Rect wants a corner and a size. The
            // sheet number is clamped because it later indexes the two-entry sheets array. A
            // repeated key keeps its last cell.
            cells[names[i]] = Cell{std::clamp(sheetsOf[i], 0, 1), Rect(x0, y0, x1 - x0, y1 - y0)};
        }
        if (auto it = root.find("pools"); it != root.end() && it->is_array())
            for (const Json& pool : *it)
                if (pool.is_object()) pools[pool.value("road", std::string())] =
                    pool.value("keys", std::vector<std::string>{});
    } catch (const Json::exception&) {
        Log::Warning("Sign manifest \"" + std::string(manifest) + "\" is malformed: some signs are missing");
    }
    // Needs only the grid and flags set in the initialiser list, so it also runs after a malformed
    // manifest was caught above.
    PlanOverheadPoles();
}

const std::vector<std::string>* CoastalStreet::StreetSigns::Pool(std::string_view road) const {
    auto it = pools.find(road);
    return it == pools.end() ? nullptr : &it->second;
}

// Accepts the null that Pool returns for an unknown road. The remainder may be negative, so n is
// added before the second one: with five entries, seed -1 gives (5 - 1) % 5 = 4 and seed 7 gives
// 2. The result points into the pool and lasts no longer than it.
const std::string* CoastalStreet::StreetSigns::Pick(const std::vector<std::string>* pool, int seed) {
    if (!pool || pool->empty()) return nullptr;
    int n = static_cast<int>(pool->size());
    return &(*pool)[static_cast<size_t>((n + seed % n) % n)];
}

// Returns false and draws nothing for a null key or one without a cell. The facing must have a
// horizontal part, since the side vector is built from x and z alone. Reversing the facing
// reverses the side too, so a sign printed on both faces of a board is not mirrored on the back.
bool CoastalStreet::StreetSigns::Face(const std::string* key, Vector3 centre, Vector3 facing, float width,
                                      float height) {
    if (!key) return false;
    auto it = cells.find(*key);
    if (it == cells.end()) return false;
    const Rect& r = it->second.rect;
    Vector3 side = Vector3(-facing.z, 0, facing.x).normalized();
    Vector3 hw = side * (width / 2), hh = Vector3::up * (height / 2);
    sheets[static_cast<size_t>(it->second.sheet)].Quad(
        centre - hw - hh, centre - hw + hh, centre + hw + hh, centre + hw - hh, {r.x, r.y}, {r.x, r.y + r.height},
        {r.x + r.width, r.y + r.height}, {r.x + r.width, r.y});
    return true;
}

// The test is a box, not a circle: a fixed 1.5 m across x and the given radius along z. The y of
// each stored pole holds its world z.
bool CoastalStreet::StreetSigns::NearPole(float x, float z, float radius) const {
    for (Vector2 p : Poles)
        if (std::fabs(p.x - x) < 1.5f && std::fabs(p.y - z) < radius) return true;
    return false;
}

void CoastalStreet::StreetSigns::ForEachApproach(const Approach& visit) const {
    // Distance from the crossing to the sign, expecting Xs and Zs in rising order. Streets 40 m
    // apart give 28 * 0.3 + 6 = 14.4 m; from 52 m apart the cap holds it at 18 m.
    auto gap = [](float a, float b) { return std::min((b - a - 12) * 0.3f, 12.0f) + 6; };
    const int rows = static_cast<int>(Zs.size()), cols = static_cast<int>(Xs.size());
    for (int r = 0; r < rows; ++r) {
        float z = Zs[static_cast<size_t>(r)];
        for (int c = 0; c < cols; ++c) {
            float x = Xs[static_cast<size_t>(c)];
            // The letter names the heading of the traffic, not the side of the crossing: 'N'
            // stands at lower z and faces back towards -z. Edge rows and columns have no neighbour
            // to approach from, so they skip that direction.
            if (r > 0) {
                float g = gap(Zs[static_cast<size_t>(r - 1)], z);
                visit(c, r, 'N', {x + 6.5f, 0, z - g}, {x + 3.4f, 6, z - g}, {0, 0, -1});
            }
            if (r < rows - 1 && !(c == 0 && BeachWest)) {
                float g = gap(z, Zs[static_cast<size_t>(r + 1)]);
                visit(c, r, 'S', {x - 6.5f, 0, z + g}, {x - 3.4f, 6, z + g}, {0, 0, 1});
            }
            if (MainRoadsOnly) continue;
            if (c > 0) {
                float g = gap(Xs[static_cast<size_t>(c - 1)], x);
                visit(c, r, 'E', {x - g, 0, z - 6.5f}, {x - g, 6, z - 3.4f}, {-1, 0, 0});
            }
            if (c < cols - 1) {
                float g = gap(x, Xs[static_cast<size_t>(c + 1)]);
                visit(c, r, 'W', {x + g, 0, z + 6.5f}, {x + g, 6, z + 3.4f}, {1, 0, 0});
            }
        }
    }
}

void CoastalStreet::StreetSigns::PlanOverheadPoles() {
    Poles.clear();
    // Clearing first keeps a repeated call from doubling the poles. Vector2 stores x and z here,
    // as NearPole expects.
    ForEachApproach([this](int, int, char, Vector3 pole, Vector3, Vector3) { Poles.push_back({pole.x, pole.z}); });
}

void CoastalStreet::StreetSigns::BuildOverhead(PromenadeMesh& steel, bool placePlates) {
    ForEachApproach([&](int c, int r, char d, Vector3 pole, Vector3 panel, Vector3 facing) {
        steel.Tube(pole + Vector3(0, 0.05f, 0), pole + Vector3(0, 7, 0), 0.13f, 0.1f, 8);
        Vector3 offset = Vector3(panel.x - pole.x, 0, panel.z - pole.z);
        Vector3 dir = offset.normalized();
        Vector3 e = panel + dir * 2.2f;
        bool alongX = std::fabs(offset.x) > std::fabs(offset.z);
        // The arms reach 2.2 m past the panel's centre. For 'N' the pole is at x + 6.5 and the
        // panel at x + 3.4, so the end is x + 1.2 and the span 5.3 m.
        float span = alongX ? std::fabs(e.x - pole.x) : std::fabs(e.z - pole.z);
        for (float dy : {0.6175f, -0.6175f}) {
            Vector3 mid((pole.x + e.x) / 2, panel.y + dy, (pole.z + e.z) / 2);
            BoardAlong(steel, alongX, mid, 0.12f, 0.12f, span, 0.02f);
        }
        // The panel runs across the road: along x for a panel facing along z.
        bool panelAlongX = std::fabs(facing.z) > std::fabs(facing.x);
        BoardAlong(steel, panelAlongX, panel - facing * 0.09f, 0.1f, 1.675f, 4.48f, 0.02f);
        // The sign is printed on the back as well: the bare steel back, seen
        // by the camera looking back along the street from the finish, read
        // as a blank banner whose picture had gone missing.
        std::string key = "ov:" + std::to_string(c) + ":" + std::to_string(r) + ":" + std::string(1, d);
        // The board fills 0.04 to 0.14 m behind the panel point, so prints at 0.03 and 0.15 each
        // sit 1 cm clear of the steel and do not flicker against it.
        Face(key, panel - facing * 0.03f, facing, 4.4f, 1.595f);
        Face(key, panel - facing * 0.15f, -facing, 4.4f, 1.595f);
        // Leaves only this visit of the walk, after the overhead sign is complete.
        if (!placePlates) return;
        Vector3 plate = Vector3(pole.x, 4.35f, pole.z) + facing * 0.16f;
        BoardAlong(steel, panelAlongX, plate, 0.05f, 0.4582759f, 1.16f, 0.01f);
        // The key carries no direction, so the approaches to one crossing share the same plate
        // picture.
        Face("ix:" + std::to_string(c) + ":" + std::to_string(r), plate + facing * 0.035f, facing, 1.1f, 0.3982759f);
    });
}

// The second plate hangs 0.43 m below the first, just over the plate height of 0.388 m, so they do
// not overlap. The upper one reads from +x, the lower one from -z.
void CoastalStreet::StreetSigns::RoadPlates(PromenadeMesh& steel, float x, float z, int nsRoad, int nsBlock,
                                            int ewRoad, int ewBlock, float top) {
    steel.Board(x + 0.1f, top, z, 0.03f, 0.3875862f, 1, 0.005f);
    Face("rd:ns:" + std::to_string(nsRoad) + ":" + std::to_string(nsBlock), {x + 0.125f, top, z}, {1, 0, 0}, 0.96f, 0.3475862f);
    steel.Board(x, top - 0.43f, z - 0.1f, 1, 0.3875862f, 0.03f, 0.005f);
    Face("rd:ew:" + std::to_string(ewRoad) + ":" + std::to_string(ewBlock), {x, top - 0.43f, z - 0.125f}, {0, 0, -1}, 0.96f, 0.3475862f);
}

// The outward argument is a sign, 1 or -1, that mirrors the blade about the wall. The brackets
// reach 0.34 m out and the board starts at 0.315 m, so they overlap and leave no gap.
void CoastalStreet::StreetSigns::Blade(PromenadeMesh& steel, const std::string& key, float wallX, float outward,
                                       float y, float z) {
    for (float dy : {0.6674182f, -0.6674182f})
        steel.Board(wallX + 0.17f * outward, y + dy, z, 0.34f, 0.05f, 0.05f, 0.01f);
    steel.Board(wallX + 0.62f * outward, y, z, 0.61f, 1.8063636f, 0.1f, 0.015f);
    Face(key, {wallX + 0.62f * outward, y, z + 0.055f}, {0, 0, 1}, 0.56f, 1.7563636f);
    Face(key, {wallX + 0.62f * outward, y, z - 0.055f}, {0, 0, -1}, 0.56f, 1.7563636f);
}

// Emits only the printed sheets; the steel belongs to the caller. The shadows argument is used for
// Jongno alone.
void CoastalStreet::StreetSigns::Build(Transform* parent, JongnoBatches::ShadowTiles* shadows) {
    // The Jongno sheets span the district like its batches, so they are cut
    // into its tiles for culling.
    for (PromenadeMesh& sheet : sheets)
        if (jongno)
            JongnoBatches::BuildWarpedTiles(sheet, parent, false, shadows);
        else
            sheet.Build(parent, 0, false, false, false);
}

// The prefix names the manifest and both textures: "Coast" and "GwanganSigns" give the manifest
// Coast/GwanganSigns and the sheet Coast/GwanganSignsWayfinding. Wayfinding is passed first
// because the manifest's sheet 0 refers to it, and shops is sheet 1. A missing texture is only
// warned about, and the material is still made.
std::unique_ptr<CoastalStreet::StreetSigns> CoastalStreet::CreateStreetSigns(std::string_view folder,
                                                                              std::string_view prefix,
                                                                              std::span<const float> zs,
                                                                              bool mainRoadsOnly, bool jongno,
                                                                              Color wayGlow, Color shopGlow) {
    std::string base = std::string(folder) + "/";
    auto sheet = [&](std::string name, std::string texture, Color glow) {
        auto m = std::make_shared<Material>(*surface, std::move(name));
        auto tex = Texture2D::Load(base + texture);
        if (!tex) Log::Warning("Sign sheet \"" + base + texture + "\" is missing");
        m->SetTexture("_BaseMap", tex);
        // The same picture drives the emission, so the glow colour brightens the lettering in its
        // own colours instead of washing over the board.
        m->SetTexture("_EmissionMap", tex);
        m->SetColor("_BaseColor", Color::white);
        m->SetFloat("_Smoothness", 0.34f);
        m->SetColor("_EmissionColor", glow);
        m->EnableKeyword("_EMISSION");
        return m;
    };
    auto wayfinding = sheet(std::string(prefix) + " wayfinding", std::string(prefix) + "Wayfinding", wayGlow);
    auto shops = sheet(std::string(prefix) + " shopfronts", std::string(prefix) + "Shops", shopGlow);
    return std::make_unique<StreetSigns>(base + std::string(prefix), wayfinding, shops, zs, mainRoadsOnly, jongno);
}

std::unique_ptr<CoastalStreet::StreetSigns> CoastalStreet::CreateGwanganSigns() {
    // Main roads only, so just the 'N' and 'S' approaches get overhead signs, and without the
    // Jongno flag the first column also loses its 'S' one.
    return CreateStreetSigns("Coast", "GwanganSigns", GwanganCrossingZs, true, false, Color(0.1f, 0.1f, 0.11f, 1),
                             Color(0.16f, 0.15f, 0.14f, 1));
}

}  // namespace vestrel
