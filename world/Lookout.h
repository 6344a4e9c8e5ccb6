#pragma once

namespace vestrel {

class Transform;
class WorldFactories;

// Four single set pieces of the scenic coast: the roofed viewing pavilion on
// the walk where it has no stair landing, the paddle rack on the beach, the
// swim-zone buoys bobbing in the bay, and the bridge's light lines drawn as
// camera-facing strips in one mesh.
class Lookout {
public:
    Lookout(WorldFactories& world, Transform* root);

    static constexpr int BridgeLightStrips = 170;

    void BuildLookout();
    void BuildPaddleRack();
    void BuildSwimMarkers();
    void BuildBridgeLamps();

    // Local height of the pavilion roof, arched along z and falling toward the land.
    static float Top(float x, float z);
    // Height of the main cable's light dash centred at zc.
    static float CableDashHeight(float zc);

private:
    WorldFactories& world;
    Transform* root;
};

}  // namespace vestrel
