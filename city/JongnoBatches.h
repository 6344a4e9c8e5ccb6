#pragma once
#include <memory>
#include <string>
#include <vector>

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
// tile costs a draw per material in it and per shadow cascade: smaller tiles
// cull more but draw more often (40 m tiles came to 338 draws on the worst
// station of a course, 80 m to 267, 112 m to 190).
constexpr float TileSize = 112;

// "<material> <section>" with the lists as they are: for gate-local and
// far scenery that neither follows the survey nor bends toward Millak.
GameObject* BuildUnbent(PromenadeMesh& mesh, Transform* parent, int section = 0);
// The batch warped onto the survey, then cut into tiles by triangle centre,
// each tile an object "<material> <tile>" (with a mesh collider when
// `ground`). Empties the batch.
std::vector<GameObject*> BuildWarpedTiles(PromenadeMesh& mesh, Transform* parent, bool ground);
// The same for a photo batch; tile objects are named `name` and the section.
std::vector<GameObject*> FinishWarpedTiles(ShopMesh& mesh, Transform* parent, const std::string& name,
                                           const std::shared_ptr<Material>& material, bool castShadows);

}  // namespace JongnoBatches
}  // namespace vestrel
