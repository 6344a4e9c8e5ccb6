#pragma once
#include <array>
#include <memory>

#include "engine/core/Vector4.h"

namespace vestrel {

class GameObject;
class Material;
class Transform;
class WorldFactories;

// The two large surfaces of the scenic coast: the beach walk with its stair
// landings and the paving behind it, and the foreshore with the sea. Both are
// generated in unbent shore coordinates under the world root.
class CoastWalk {
public:
    CoastWalk(WorldFactories& world, Transform* root);

    // Swim buoys: x, y, z and scale. The bay material rings the water round them.
    static constexpr std::array<Vector4, 3> SwimMarkers = {Vector4(-37, -0.92f, -7, 0.67f),
                                                           Vector4(-45, -0.92f, 50, 0.88f),
                                                           Vector4(-40, -0.92f, 112, 0.74f)};

    static constexpr int WalkFirstZ = -166, WalkLastZ = 231;  // metre strips from z to z + 1
    static constexpr int WalkVertices = 8 * (WalkLastZ - WalkFirstZ + 1);
    static constexpr int ShoreRows = 341, ShoreColumns = 135;

    // "Gwangalli paving": the renderer shows the bent copy, the collider the unbent mesh.
    GameObject* BuildWalk();
    // "Gwangalli foreshore": one grid from the open sea up to the dry beach.
    GameObject* BuildShore();
    // The walk's granite, or none when the source material asset is missing.
    std::shared_ptr<Material> CreatePromenadePaving();

    // z of the stair landing centre nearest the strip from z to z + 1.
    static float LandingCenter(int z);
    static bool IsLandingStrip(int z);
    // Which stretch of exposure to the spray the strip's stone shows (0 off the playable stretch).
    static int ExposurePage(int z);
    // Row z and waterline x of the foreshore grid.
    static float ShoreRowZ(int row);
    static float Waterline(float z);

private:
    WorldFactories& world;
    Transform* root;
};

}  // namespace vestrel
