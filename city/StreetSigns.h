#pragma once
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Rect.h"
#include "engine/core/Vector2.h"
#include "engine/core/Vector3.h"
#include "world/CoastalStreet.h"
#include "world/PromenadeMesh.h"

namespace vestrel {

namespace JongnoBatches {
struct ShadowTiles;
}

// The sign set of one district: reads its manifest of atlas cells and shop
// pools, plans the overhead poles so lamps and trees can keep clear of them,
// and draws every sign face as a quad into one of two emissive sheets.
class CoastalStreet::StreetSigns {
public:
    struct Cell {
        int sheet = 0;
        Rect rect;
    };

    StreetSigns(std::string_view manifest, std::shared_ptr<Material> wayfinding, std::shared_ptr<Material> shops,
                std::span<const float> zs, bool mainRoadsOnly, bool jongno);

    std::map<std::string, Cell, std::less<>> cells;
    std::map<std::string, std::vector<std::string>, std::less<>> pools;
    std::array<PromenadeMesh, 2> sheets;
    bool jongno = false;
    std::vector<float> Xs, Zs;
    bool MainRoadsOnly = false;
    bool BeachWest = false;
    std::vector<std::string> Hanok;
    std::vector<Vector2> Poles;

    // The road's shop-sign keys, or null.
    const std::vector<std::string>* Pool(std::string_view road) const;
    // pool[seed mod n], negative seeds wrapping; null for a missing or empty pool.
    static const std::string* Pick(const std::vector<std::string>* pool, int seed);
    static const std::string* Pick(const std::vector<std::string>& pool, int seed) { return Pick(&pool, seed); }
    // Draws the key's cell facing `facing`; false when the key is null or unknown.
    bool Face(const std::string* key, Vector3 centre, Vector3 facing, float width, float height);
    bool Face(const std::string& key, Vector3 centre, Vector3 facing, float width, float height) {
        return Face(&key, centre, facing, width, height);
    }
    bool NearPole(float x, float z, float radius) const;
    // Street index, crossing index, approach letter, pole foot, panel centre, facing.
    using Approach = std::function<void(int, int, char, Vector3, Vector3, Vector3)>;
    void ForEachApproach(const Approach& visit) const;
    void PlanOverheadPoles();
    void BuildOverhead(PromenadeMesh& steel, bool placePlates);
    void RoadPlates(PromenadeMesh& steel, float x, float z, int nsRoad, int nsBlock, int ewRoad, int ewBlock,
                    float top);
    // A two-sided projecting shop sign on the wall at wallX, standing out
    // toward outward (+1 or -1); the brackets go into steel.
    void Blade(PromenadeMesh& steel, const std::string& key, float wallX, float outward, float y, float z);
    // Both sheets under parent: as section 0, or for the Jongno set warped
    // and cut into the district's tiles (casting through `shadows` if given).
    void Build(Transform* parent, JongnoBatches::ShadowTiles* shadows = nullptr);
};

}  // namespace vestrel
