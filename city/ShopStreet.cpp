/*
 * Turns the district's JSON into the waterfront street and supplies the materials and atlas cells
 * its parts are drawn with. Parse drops unusable buildings and puts the rest in a common winding;
 * BuildMappedBlocks then builds them one after another into shared mesh batches. When the stretch
 * of coast or the parent group changes, the batches are flushed into named objects, so the order
 * of the buildings decides how many objects there are. The materials must be loaded before
 * anything is flushed, because a flush hands them to the objects it makes. Long work is cut into
 * slices that a caller can spread out or run to the end at once.
 */
#include "city/ShopStreet.h"

#include <algorithm>
#include <cmath>

#include "world/ShadowBatch.h"
#include "engine/core/GameObject.h"
#include "engine/core/Json.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Transform.h"
#include "engine/render/Material.h"
#include "engine/render/MaterialFile.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Texture2D.h"
#include "world/JsonFields.h"
#include "world/MillakBend.h"

namespace vestrel {

namespace {

using Street = CoastalStreet::ShopStreet;

// Prints the id as it stands in the JSON, so an id of the wrong type can still be recognised in a
// warning.
std::string Describe(const Json& b) {
    auto way = b.find("way");
    return way != b.end() ? way->dump() : std::string("(no way)");
}

// Turns a clockwise footprint round (and its triangles with it) and makes
// every roof triangle face up; triangles naming no corner go.
void Normalise(Street::Building& b) {
    const int n = static_cast<int>(b.points.size() / 2);
    // The shoelace sign gives the winding. This has to come before the triangles are examined,
    // because they name corners by position.
    if (Street::ShoelaceArea(b.points) < 0) {
        std::vector<float> turned(b.points.size());
        for (int i = 0; i < n; ++i) {
            turned[2 * i] = b.points[2 * (n - 1 - i)];
            turned[2 * i + 1] = b.points[2 * (n - 1 - i) + 1];
        }
        b.points = std::move(turned);
        // Reversing the list moves corner r to n - 1 - r: of four corners, 1 becomes 2. Numbers
        // outside the footprint stay as they are and are dropped below.
        for (int& r : b.roof)
            if (r >= 0 && r < n) r = n - 1 - r;
    }
    std::vector<int> kept;
    for (size_t t = 0; t + 2 < b.roof.size(); t += 3) {
        int a = b.roof[t], c1 = b.roof[t + 1], c2 = b.roof[t + 2];
        if (a < 0 || c1 < 0 || c2 < 0 || a >= n || c1 >= n || c2 >= n) continue;
        Vector3 pa = Street::PointAt(b.points, a, 0), pb = Street::PointAt(b.points, c1, 0),
                pc = Street::PointAt(b.points, c2, 0);
        // The same sense as the footprint's area, so after the exchange each kept triangle turns
        // like the outline. A flat triangle gives zero and is kept unchanged.
        float turn = (pb.x - pa.x) * (pc.z - pa.z) - (pb.z - pa.z) * (pc.x - pa.x);
        if (turn < 0) std::swap(c1, c2);
        kept.insert(kept.end(), {a, c1, c2});
    }
    b.roof = std::move(kept);
}

}  // namespace

// Falls back to a copy of the plain surface named after the last part of the path, such as
// "ShopsFittings" for "Coast/ShopsFittings", so a missing file still leaves something to draw
// with.
std::shared_ptr<Material> Street::Asset(std::string_view path, const Material& surface) {
    if (auto m = MaterialFile::Load(path)) return m;
    Log::Warning("Material \"" + std::string(path) + "\" is missing: the shop street uses the plain surface");
    return std::make_shared<Material>(surface, std::string(path.substr(path.rfind('/') + 1)));
}

// Bad input costs as little as possible: text that is not an object gives an empty district, and
// an unusable building is left out with a warning while the others stay.
Street::District Street::District::Parse(std::string_view text, std::string_view source) {
    District d;
    // Exceptions are switched off here, so broken text comes back as a value that is not an object
    // and meets the next test.
    Json root = Json::parse(text, nullptr, false);
    if (!root.is_object()) {
        Log::Warning("\"" + std::string(source) + "\" is not a JSON object: no mapped blocks");
        return d;
    }
    if (auto roads = root.find("roads"); roads != root.end() && roads->is_array())
        for (const Json& r : *roads) {
            if (!r.is_object()) continue;
            Road road;
            ReadField(r, "width", road.width);
            ReadField(r, "points", road.points);
            // A road with a coordinate too many loses just that one, while a footprint with an odd
            // count rejects its whole building.
            if (road.points.size() % 2) road.points.pop_back();
            d.roads.push_back(std::move(road));
        }
    auto buildings = root.find("buildings");
    // Without a list of buildings, the roads read so far are still returned.
    if (buildings == root.end() || !buildings->is_array()) return d;
    for (const Json& j : *buildings) {
        if (!j.is_object()) continue;
        Building b;
        ReadField(j, "way", b.way);
        ReadField(j, "levels", b.levels);
        ReadField(j, "kind", b.kind);
        ReadField(j, "height", b.height);
        ReadField(j, "inset", b.inset);
        ReadField(j, "points", b.points);
        ReadField(j, "core", b.core);
        ReadField(j, "roof", b.roof);
        std::string why;
        // The way's remainder seeds the small tables; a negative one would index before them.
        if (b.way < 0) why = "a negative way id";
        else if (b.core.size() != 2) why = "no core point";
        else if (b.points.size() % 2 || b.points.size() < 6) why = "a footprint that is not three or more x, z pairs";
        if (!why.empty()) {
            Log::Warning("\"" + std::string(source) + "\": building " + Describe(j) + " has " + why + ": left out");
            continue;
        }
        // Has to follow the checks, since it relies on whole x, z pairs.
        Normalise(b);
        d.buildings.push_back(std::move(b));
    }
    return d;
}

// An entry may hold more than one rectangle: the second has two, from 0.045 to 0.397 and from
// 0.598 to 0.961. Code reading it has to loop.
const std::array<std::vector<Street::WindowRect>, 4> Street::Windows = {{
    {{0.078f, 0.33f, 0.68f, 0.79f}},
    {{0.045f, 0.33f, 0.397f, 0.796f}, {0.598f, 0.33f, 0.961f, 0.796f}},
    {{0.037f, 0.38f, 0.972f, 0.792f}},
    {{0.1f, 0.3f, 0.33f, 0.79f}},
}};

// Runs every slice of the loading before it returns, so the street can be built straight away.
Street::ShopStreet(CoastalStreet& coast, Transform* parent) : ShopStreet(coast, parent, LaterMaterials{}) {
    LoadMaterials().Finish();
}

// Leaves the materials unset; the caller has to run LoadMaterials to its end before building.
Street::ShopStreet(CoastalStreet& coast, Transform* parent, LaterMaterials) : coast(coast) {
    street = GameObject::Create("Gwangalli waterfront street", parent)->transform();
}

// Each material with an atlas of its own decodes it: a slice each.
BuildJob Street::LoadMaterials() {
    // Keeps the substitute alive across the slices, because surface is just a plain pointer to it.
    std::shared_ptr<Material> fallback;
    const Material* surface = coast.surface.get();
    if (!surface) {
        fallback = std::make_shared<Material>(Shader::Find("lit"));
        surface = fallback.get();
    }
    elevations = MakeMaterial(*surface, "Shopfronts", 0.24f);
    co_yield NextSlice;
    // The same as a second MakeMaterial of "Shopfronts", without decoding the atlas twice.
    agedElevations = std::make_shared<Material>(*elevations, "Aged weathered shopfronts");
    // The copy starts with the smoothness of 0.24 set above, so the worn look depends on these two
    // values replacing the copied ones.
    agedElevations->SetFloat("_Smoothness", 0.13f);
    agedElevations->SetColor("_BaseColor", Color(0.83f, 0.8f, 0.75f, 1));
    distantShader = CoastShader("Coast/ShopsDistant");
    membrane = coast.PromenadeMaterial("Weathered waterproofing", Color(106 / 255.0f, 139 / 255.0f, 127 / 255.0f, 1),
                                       0.25f, "RoofMembrane");
    gravel = coast.PromenadeMaterial("Bituminous cap sheet", Color::white, 0.25f, "RoofBitumen");
    gravel->SetMainTextureScale({0.2f, 0.2f});
    co_yield NextSlice;
    deliveryMaterial = MakeMaterial(*surface, "DeliveryPanels", 0.48f);
    co_yield NextSlice;
    hardwareMaterial = MakeMaterial(*surface, "GwanganHardware", 0.41f);
    co_yield NextSlice;
    // The twilight shader lights the upper windows. Where it cannot be found, the upper storeys
    // use ordinary materials with their own smoothness and tint.
    if (Shader* twilight = Shader::Find("Coast/GwanganTowerTwilight")) {
        auto bays = Texture2D::Load("Coast/GwanganUpperBays");
        // Creates a material from the shader alone, so the texture, the tint and the sky all have
        // to be set here.
        auto make = [&](std::string name, Color color, float smoothness, float lights) {
            auto m = std::make_shared<Material>(twilight);
            m->name = std::move(name);
            if (bays) m->SetTexture("_BaseMap", bays);
            m->SetColor("_BaseColor", color);
            m->SetFloat("_Smoothness", smoothness);
            m->SetFloat("_TwilightLights", lights);
            SetCoastalSky(*m);
            return m;
        };
        upperMaterial = make("GwanganUpperBays", Color::white, 0.34f, 1.05f);
        agedUpperMaterial = make("Aged weathered upper storeys", Color(0.84f, 0.81f, 0.77f, 1), 0.2f, 0.9f);
    } else {
        upperMaterial = MakeMaterial(*surface, "GwanganUpperBays", 0.38f);
        agedUpperMaterial = std::make_shared<Material>(*upperMaterial, "Aged weathered upper storeys");
        agedUpperMaterial->SetFloat("_Smoothness", 0.18f);
        agedUpperMaterial->SetColor("_BaseColor", Color(0.81f, 0.78f, 0.73f, 1));
    }
    co_yield NextSlice;
    letterMaterial = MakeMaterial(*surface, "GwanganShopLetters", 0.32f);
    co_yield NextSlice;
    // Needs distantShader, which was set in the first slices.
    distantTrim = Distant(distantShader, "ShopsInteriorSigns");
    co_yield NextSlice;
    laneMaterial = MakeMaterial(*surface, "ShopsBackLane", 0.27f);
    co_yield NextSlice;
    details = Asset("Coast/ShopsFittings", *surface);
    co_yield NextSlice;
    rooms = Asset("Coast/ShopsRoomLight", *surface);
    co_yield NextSlice;
    // Derived from rooms, so it cannot be moved ahead of the slice that loads them.
    potteryMaterial = PotteryMaterial(*rooms);
    leaves = Asset("Coast/ShopsOliveLeaves", *surface);
    co_yield NextSlice;
    glazing = std::make_shared<Material>(CoastShader("Coast/ShopsGlass"));
    glazing->name = "Shop glazing";
    SetCoastalSky(*glazing);
}

// The mapped blocks come first; the other two steps work on the street once those stand.
void Street::Build() {
    BuildMappedBlocks();
    CityReturns();
    FinishHarbourElevations();
}

void Street::BuildMappedBlocks() {
    auto text = Resources::LoadText("Coast/GwanganBlocks");
    if (!text) {
        Log::Error("\"Coast/GwanganBlocks\" is missing: the waterfront street has no buildings");
        // An empty district still runs the boulevard and the inland relief, so just the buildings
        // are absent.
        BuildMappedBlocks(District{});
        return;
    }
    BuildMappedBlocks(District::Parse(*text, "Coast/GwanganBlocks"));
}

namespace {
// Ends the parcel on every way out of the block, even by an exception. Copying is disabled because
// a copy would call EndParcel a second time.
struct ParcelScope {
    explicit ParcelScope(Vector3 core) { MillakBend::BeginParcel(core); }
    ~ParcelScope() { MillakBend::EndParcel(); }
    ParcelScope(const ParcelScope&) = delete;
    ParcelScope& operator=(const ParcelScope&) = delete;
};
}  // namespace

void Street::BuildMappedBlocks(const District& district) {
    BuildBoulevard(district.roads);
    // The boulevard's furniture is emptied as its own band: left in the
    // batches, it would join whatever band (or group) the first building has.
    FlushAs("boulevard", street);
    InlandRelief();
    int previousBand = NoBand;
    Transform* previousGroup = street;
    bool any = false;
    for (const Building& b : district.buildings) {
        int band = BandOf(b.core[1]);
        Transform* group = Outer(b) && coast.outerBlocks ? coast.outerBlocks : street;
        // The flush comes before the new building is added, so the batches still hold nothing but
        // the previous band and group. Bands 0, 0, 1, 0 therefore give three flushes, the last
        // again labelled 0.
        if (any && (band != previousBand || group != previousGroup)) Flush(previousBand, previousGroup);
        {
            // Lasts for this one building and has ended before the next flush.
            ParcelScope parcel({b.core[0], 0, b.core[1]});
            BuildParcel(b, group);
        }
        previousBand = band;
        previousGroup = group;
        any = true;
    }
    // The loop flushes on a change, so the last band is still waiting here. With no buildings this
    // uses NoBand and the street itself.
    Flush(previousBand, previousGroup);
}

// Rounds down instead of towards zero, so a core just below zero falls in band -1 and not in band
// 0. The range tests come before the cast, which is undefined for a value that does not fit an
// int.
int Street::BandOf(float coreZ) {
    double band = std::floor(static_cast<double>(coreZ) / BandLength);
    if (!std::isfinite(band) || band <= INT_MIN) return NoBand;
    if (band >= INT_MAX) return INT_MAX;
    return static_cast<int>(band);
}

// Outer means lying wholly beyond one of the two limits. A footprint from -50 to -40 crosses the
// limit at -44 and stays in the street. The loop starts at 1 because z is the second number of
// each pair.
bool Street::Outer(const Building& b) {
    float minZ = INFINITY, maxZ = -INFINITY;
    for (size_t i = 1; i < b.points.size(); i += 2) {
        minZ = std::fmin(minZ, b.points[i]);
        maxZ = std::fmax(maxZ, b.points[i]);
    }
    return maxZ < -44 || minZ > 286;
}

void Street::Flush(int band, Transform* group) { FlushAs(std::to_string(band), group); }

BuildJob Street::FlushSteps(int band, Transform* group) { return FlushAsSteps(std::to_string(band), group); }

void Street::FlushAs(const std::string& label, Transform* group) { FlushAsSteps(label, group).Finish(); }

// The label is taken by value because the body goes on after the call has returned, when a
// reference could be dangling. Nothing should be added to the batches between slices, or it would
// be filed under the wrong band.
BuildJob Street::FlushAsSteps(std::string label, Transform* group) {
    if (!group) group = street;
    struct Out {
        ShopMesh* mesh;
        const char* prefix;
        const std::shared_ptr<Material>* material;
        bool shadows;
    };
    // Pairs a batch with its material and the start of its object's name. The last value tells
    // whether it may cast a shadow; glazing, interiors and distant rooflines do not.
    const Out outs[] = {
        {&walls, "Masonry and windows ", &elevations, true},
        {&agedWalls, "Weathered masonry and windows ", &agedElevations, true},
        {&trim, "Shop fittings ", &details, true},
        {&bodyPanels, "Cab glass and load gates ", &deliveryMaterial, true},
        {&hardware, "Road equipment ", &hardwareMaterial, true},
        {&flatRoofs, "Waterproof roof decks ", &membrane, true},
        {&feltRoofs, "Mineral roof decks ", &gravel, true},
        {&upper, "Upper storeys ", &upperMaterial, true},
        {&agedUpper, "Weathered upper storeys ", &agedUpperMaterial, true},
        {&lettering, "Street lettering ", &letterMaterial, true},
        {&glass, "Glazing ", &glazing, false},
        {&roomMesh, "Open shop interiors ", &rooms, false},
        {&potteryRoom, "Ceramics workshop ", &potteryMaterial, false},
        {&plants, "Terrace olives ", &leaves, true},
        {&lanes, "Side lanes and terrace stone ", &laneMaterial, true},
        {&roofs, "Hotel rooflines ", &distantTrim, false},
    };
    // A band met again (unsorted buildings, or a second group) keeps its
    // number but gets a running mark, so every object's name is its own.
    auto ownName = [&](const std::string& prefix) {
        std::string name = prefix + label;
        // Counting starts at 2, so a label of 3 met twice gives names ending in "3" and "3 (2)".
        for (int k = 2; used_.count(name); ++k) name = prefix + label + " (" + std::to_string(k) + ")";
        used_.insert(name);
        return name;
    };
    // The band's casting batches cast as one (see ShadowBatch).
    auto merges = [](const Out& o) { return o.shadows && !o.mesh->indices.empty() && ShadowBatch::Casts(o.material->get()); };
    // A single casting batch gains nothing from a merged copy and casts for itself.
    const bool merged = std::count_if(std::begin(outs), std::end(outs), merges) > 1;
    ShadowBatch casters;
    for (const Out& o : outs) {
        if (o.mesh->indices.empty()) continue;
        const bool intoCaster = merged && merges(o);
        if (intoCaster) {
            // Added before Finish is called, while the positions and indices are certain to be
            // there.
            casters.Add(o.mesh->positions, o.mesh->indices, *o.material);
            co_yield NextSlice;
        }
        // A batch that went into the shared caster must not cast by itself too, or its shadow
        // would be drawn twice.
        o.mesh->Finish(group, ownName(o.prefix), *o.material, o.shadows && !intoCaster, false);
        co_yield NextSlice;
    }
    if (!casters.empty()) casters.Build(group, ownName("Shadow casters "));
}

// Reads the pair without a range check; callers must keep index within the number of points.
Vector3 Street::PointAt(std::span<const float> poly, int index, float y) {
    return {poly[2 * index], y, poly[2 * index + 1]};
}

// The name doubles as the texture's file name. If that texture is missing, the material keeps
// whatever the copied surface had.
std::shared_ptr<Material> Street::MakeMaterial(const Material& surface, std::string name, float smoothness) {
    auto m = std::make_shared<Material>(surface, name);
    if (auto tex = Texture2D::Load(std::string(TextureFolder) + name)) m->SetMainTexture(tex);
    m->SetColor("_BaseColor", Color::white);
    m->SetFloat("_Smoothness", smoothness);
    return m;
}

std::shared_ptr<Material> Street::Distant(Shader* shader, std::string_view map) {
    auto m = std::make_shared<Material>(shader);
    m->name = std::string(map);
    if (auto tex = Texture2D::Load(std::string(TextureFolder) + std::string(map))) m->SetTexture("_BaseMap", tex);
    SetCoastalSky(*m);
    return m;
}

// Takes over the textures the sky has at the time of the call; a skybox set later does not reach
// materials made before. Without a skybox the material is left alone.
void Street::SetCoastalSky(Material& mat) {
    const auto& sky = RenderSettings::Current().skybox;
    if (!sky) return;
    if (auto t = sky->GetTexture("_SkyTex")) mat.SetTexture("_SkyTex", t);
    if (auto t = sky->GetTexture("_HorizonTex")) mat.SetTexture("_HorizonTex", t);
}

// ---- Atlas lookups

Rect Street::Paint(int i) { return {(static_cast<float>(i) + 0.035f) * 0.0625f, 0.003f, 0.058125f, 0.117f}; }

Rect Street::AtlasBay(int tile) {
    return {static_cast<float>(tile % 4) * 0.25f + 0.003f, tile < 4 ? 0.508f : 0.009f, 0.244f, 0.481f};
}

// Two columns by two rows, again inset a little. Tile 1 starts at 0.377 across and 0.504 up.
Rect Street::AlleyTile(int tile) {
    return {static_cast<float>(tile % 2) * 0.375f + 0.002f, tile < 2 ? 0.504f : 0.003f, 0.37f, 0.491f};
}

Rect Street::Interior(int index) { return {static_cast<float>(index % 2) * 0.5f + 0.003f, 0.629f, 0.494f, 0.368f}; }

Rect Street::Sign(int i, bool blade) {
    // The rows are 64 pixels apart in a height of 1024 and go down as i grows: row 3 starts at
    // (578 - 192) / 1024 = 0.377. The blade form reads a narrow column from the same row.
    return {blade ? 0.876f : 0.09f, static_cast<float>(578 - (i % 8) * 64) / 1024, blade ? 0.064f : 0.722f, 0.058f};
}

// The trade narrows the choice and the seed settles it: a gallery with seed 4 gets row 6, a bar
// with seed 4 gets row 4. An unknown trade may get any of the eight rows.
int Street::SignFromShopKind(std::string_view kind, int seed) {
    if (kind == "cafe") return seed % 2 ? 1 : 7;
    if (kind == "gallery") return seed % 2 ? 3 : 6;
    if (kind == "korean" || kind == "seafood" || kind == "bar") return seed % 3 == 0 ? 2 : seed % 3 == 1 ? 4 : 0;
    if (kind == "lodging") return seed % 2 ? 3 : 5;
    return seed % 8;
}

int Street::SignRow(std::string_view shopKind, int seed) {
    return shopKind.empty() ? seed % 8 : SignFromShopKind(shopKind, seed);
}

// Turns a ratio into a number of pieces between 1 and a million. The negated test sends a value
// that is not a number to 1, and the cap keeps the cast within range. With the default rounding
// 2.5 becomes 2.
int Street::Count(float ratio) {
    float r = std::nearbyint(ratio);
    if (!(r >= 1)) return 1;
    return r > 1e6f ? 1000000 : static_cast<int>(r);
}

// BuildParcelRoof gives these ways neither a pitched roof nor a balustrade.
bool Street::HasHarbourElevation(int way) {
    return way == Pharos || way == FishMarket || way == Hamilton || way == Apartments || way == Terradium;
}

}  // namespace vestrel
