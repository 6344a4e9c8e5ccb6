#pragma once
#include <memory>
#include <vector>

namespace vestrel {

class Material;
class PromenadeMesh;
class WorldFactories;

// The boulevard between the promenade and the shop fronts: the promenade-side
// kerb and sett channel, the carriageway, the shop-side kerb and the clay
// pavement, with crossings, alley mouths, repaired cuts, curb drains and LED
// street lamps, in three stretches of twelve batches under the scenic fixtures.
class ShopWalk {
public:
    explicit ShopWalk(WorldFactories& world);

    static constexpr int StretchBounds[4] = {-166, -37, 84, 232};
    static constexpr float RepairStations[7] = {-84, -23, 17.5f, 78, 101, 146, 200};
    static constexpr float CurbDrains[4] = {-63.5f, 27.5f, 102.8f, 153.6f};
    static constexpr float ApproachSignals[2] = {29.4f, 128.7f};

    // z of the LED lamps of the stretch [start, end).
    static std::vector<float> LedLampPositions(float start, float end, float lampSpacing);
    // Height of the promenade-side kerb lip, dropped at the crossings.
    static float Lip(float z);

    void BuildShopwalk(std::shared_ptr<Material> kerb, std::shared_ptr<Material> hardware,
                       std::shared_ptr<Material> castIron, std::shared_ptr<Material> stainless,
                       std::shared_ptr<Material> ledBulb, float lampSpacing);
    // One LED street lamp at (x, 0, z), its arm toward x + armDirX.
    static void AddBoulevardLedLamp(PromenadeMesh& steel, PromenadeMesh& led, PromenadeMesh& plinth, float x, float z,
                                    float armDirX, float poleHeight);

private:
    WorldFactories& world;
};

}  // namespace vestrel
