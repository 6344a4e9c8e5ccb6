#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Vector3.h"

namespace vestrel {

class GameObject;
class Material;
class Mesh;
class ShopMesh;
class Transform;

// Both ends of the suspension bridge come ashore on a generated headland: a
// wooded, rocky cape, an abutment with wing walls, and an approach road that
// curves through a quarter turn inland, with parapets and coastal scrub. The
// cape is an analytic surface around the road's centreline, so terrain, road,
// abutment and scrub agree without sharing any mesh data. The north landing
// is the south one mirrored in z, with a longer cape and its own scrub seed.
class BridgeLandings {
public:
    // The length of a quarter circle of radius 16.5 m.
    static constexpr float QuarterTurn = 25.91814f;
    static constexpr float TurnRadius = 16.5f;

    // One end of the bridge and the shapes laid around it.
    struct End {
        float endZ = 0;
        float direction = 0;  // -1 south, +1 north
        float bridgeX = 0;    // the bridge axis at the end
        float tip = 0;        // seaward start of the cape
        std::uint64_t seed = 0;

        static End South();
        static End North();

        // The road's centreline: straight along the bridge for negative
        // levels, a quarter turn toward +x (inland) over 0..QuarterTurn,
        // straight inland beyond, climbing 2.8 %. at is the offset across the
        // road, n the base height.
        Vector3 Highway(float at, float level, float n) const;
        // The cape surface: v runs inland (0..1 over 220 m), n across it.
        Vector3 Coast(float v, float n) const;
        // The level of the road abreast of (x, beyond), beyond being the
        // distance past the bridge end, seen from the turn's centre.
        float LevelAbreast(float x, float beyond) const;
    };

    // One bush of the scrub: three crossed cards standing on foot.
    struct Bush {
        Vector3 foot;
        float height = 0, halfWidth = 0;
        float yaw = 0;  // of the first card; the others follow at 60 degree steps
        bool operator==(const Bush&) const = default;
    };

    // The tip row of the grid is one point (the cape narrows to nothing at
    // v = 0), so it is a single apex vertex closing the cape with a fan.
    static constexpr int CapeColumns = 73, CapeRows = 29;
    static constexpr int CapeVertexCount = 1 + (CapeColumns - 1) * CapeRows;
    static constexpr int CapeIndexCount = (CapeRows - 1) * 3 + (CapeColumns - 2) * (CapeRows - 1) * 6;

    // The cape terrain, normals computed; uploaded, its CPU copy going with
    // the upload.
    static std::shared_ptr<Mesh> CapeMesh(const End& end);
    // Where the end's seeded scrub stands: never below 2 m, never within
    // 5.1 m of the road centreline.
    static std::vector<Bush> ScrubLayout(const End& end);
    static void AddBush(ShopMesh& mesh, const Bush& bush);

    explicit BridgeLandings(Transform* root) : root_(root) {}

    // "Gwangan approach headlands" under the root with both landings.
    void BuildBridgeLandings();

    GameObject* headlands = nullptr;
    GameObject* south = nullptr;
    GameObject* north = nullptr;
    // The five materials, in the order cover, rock, concrete, asphalt, needles.
    std::shared_ptr<Material> cover, rock, concrete, asphalt, needles;

private:
    GameObject* Landing(const End& end);
    std::shared_ptr<Material> CoastalSurface(std::string name, const char* texture, Color tint);

    Transform* root_;
    std::shared_ptr<Mesh> scan_;
};

}  // namespace vestrel
