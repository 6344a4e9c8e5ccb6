#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "world/BuildJob.h"
#include "world/ShadowBatch.h"

namespace vestrel {

class GameObject;
class Material;
class PromenadeMesh;
class ShopMesh;
class Transform;

// How the Jongno district turns its batches into scene objects.
namespace JongnoBatches {

// Plan tiles the district's batches are cut into, so that the renderer can
// cull (and leave out of the shadow maps) what lies behind the camera. Each
// tile costs a draw per material in it, and one per shadow cascade once its
// casters go through ShadowTiles: smaller tiles cull more but draw more often
// (when every material cast on its own, 40 m tiles came to 338 draws on the
// worst station of a course, 80 m to 267, 112 m to 190). With the casters
// through ShadowTiles the camera's draws lead: at the end of the first course
// 112 m tiles came to 255 draws, 128 m to 225 and 168 m to 191, for 17 % and
// 39 % more triangles drawn on an average frame than at 112 m.
constexpr float TileSize = 128;

// The district's casting triangles, tile by tile, for one shadow batch per
// tile ("Shadow casters <tile>") in place of a shadow draw per material.
struct ShadowTiles {
    std::map<int, ShadowBatch> tiles;
    // Builds the tiles' shadow batches under parent; empties them.
    void Build(Transform* parent);
    // The same, a tile a slice.
    BuildJob BuildSteps(Transform* parent);
};

// "<material> <section>" with the lists as they are: for gate-local and
// far scenery that neither follows the survey nor bends toward Millak.
GameObject* BuildUnbent(PromenadeMesh& mesh, Transform* parent, int section = 0);
// The batch warped onto the survey, then cut into tiles by triangle centre,
// each tile an object "<material> <tile>" (with a mesh collider when
// `ground`). Empties the batch. Given `shadows`, the tiles cast through it
// rather than on their own.
std::vector<GameObject*> BuildWarpedTiles(PromenadeMesh& mesh, Transform* parent, bool ground,
                                          ShadowTiles* shadows = nullptr);
// The same for a photo batch; tile objects are named `name` and the section.
std::vector<GameObject*> FinishWarpedTiles(ShopMesh& mesh, Transform* parent, const std::string& name,
                                           const std::shared_ptr<Material>& material, bool castShadows,
                                           ShadowTiles* shadows = nullptr);
// Both as jobs: the warp a slice, then a tile a slice; the objects made go
// to `made` when given. The batch must outlive the job.
BuildJob WarpedTilesSteps(PromenadeMesh& mesh, Transform* parent, bool ground, ShadowTiles* shadows,
                          std::vector<GameObject*>* made = nullptr);
BuildJob FinishWarpedTilesSteps(ShopMesh& mesh, Transform* parent, std::string name,
                                std::shared_ptr<Material> material, bool castShadows, ShadowTiles* shadows,
                                std::vector<GameObject*>* made = nullptr);

}  // namespace JongnoBatches
}  // namespace vestrel
