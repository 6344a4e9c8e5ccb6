#pragma once
#include <memory>
#include <utility>
#include <vector>

namespace vestrel {

class Material;
class PromenadeMesh;
class Transform;
class WorldFactories;

// The seafront promenade along the beach walk: the stepped granite edge down
// to the beach and the fixtures that give the walk its rhythm (slot drains,
// shore lamps, bay benches, black pines in granite pits, lens-shaped lookout
// seats and lifebuoy posts), planned in thirteen 31 m sections and laid into
// one batch per material.
// It ends by building the shop walk with its materials and lamp spacing.
class Promenade {
public:
    Promenade(WorldFactories& world, Transform* root);

    static constexpr int FirstSection = -5, LastSection = 7;
    static constexpr float DefaultLampSpacing = 22.2f;

    // What stands in section n, unbent and unshifted z.
    struct SectionPlan {
        int n = 0;
        float start = 0, end = 0;
        std::vector<float> drains;
        std::vector<std::pair<float, int>> pines;  // z, seed
        std::vector<float> lamps;
        std::vector<float> benches, lookoutSeats, rescueFloats;
    };
    static SectionPlan PlanSection(int n, float lampSpacing);
    // The geo record's spacing when it is above 8 m (0 when the record has none).
    static float LampSpacing(float geoSpacing);

    // geoLampSpacing: the coast geo record's boulevardLampSpacing, 0 when absent.
    void BuildPromenade(float geoLampSpacing);

    void AddBeachStep(PromenadeMesh& mesh, float z0, float z1);
    void AddDrain(PromenadeMesh& paving, PromenadeMesh& recess, PromenadeMesh& metal, float z);
    void AddShoreLamp(PromenadeMesh& metal, PromenadeMesh& opal, PromenadeMesh& stone, float z);
    void AddBayBench(PromenadeMesh& metal, PromenadeMesh& timber, float z);
    void AddBlackPine(PromenadeMesh& bark, PromenadeMesh& needles, PromenadeMesh& granite, PromenadeMesh& soil, float z,
                      int seed);
    void AddLookoutSeat(PromenadeMesh& stone, PromenadeMesh& timber, float z);
    void AddRescueFloat(PromenadeMesh& post, PromenadeMesh& orange, PromenadeMesh& tape, PromenadeMesh& sign, float z);

private:
    struct Materials {
        std::shared_ptr<Material> stone, metal, recess, timber, bark, soil, needles, orange, sign, tape, pole, opal;
    };
    Materials MakeMaterials();

    WorldFactories& world;
    Transform* root;
};

}  // namespace vestrel
