#pragma once
#include <future>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Vector2.h"
#include "engine/core/Vector3.h"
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
    // Frees the tables that weld the points added so far.
    void DropWelding();
};

// One tile's share of a batch, its vertices renumbered in first use.
struct TileLists {
    std::vector<Vector3> points, normals;
    std::vector<Vector2> uv;
    std::vector<int> triangles;
};

// A batch taken over to be warped and cut into tiles, with what making its
// tiles' objects needs decided beforehand, so that the cut touches nothing
// but the batch itself.
struct CutBatch {
    std::string name;  // the tiles are "<name> <tile>"
    std::shared_ptr<Material> material;
    bool ground = false;
    bool castShadows = true;
    bool tangents = false;
    bool through = false;  // its tiles cast through the shadow tiles
    TileLists whole;  // the batch's lists until Cut; none when it had nothing to build
    std::map<int, TileLists> tiles;  // filled by Cut
};
// Take a batch's lists, leaving it empty (a batch with nothing to build
// is left as it is). `shadows` only decides whether the tiles cast through.
CutBatch TakeBatch(PromenadeMesh& mesh, bool ground, const ShadowTiles* shadows);
CutBatch TakePhotoBatch(ShopMesh& mesh, std::string name, std::shared_ptr<Material> material, bool castShadows,
                        const ShadowTiles* shadows);
// Warps the batch onto the survey, then cuts it into tiles by triangle
// centre; the tiles that cast through go into shadows.
void Cut(CutBatch& batch, ShadowTiles* shadows);
// The tiles' objects under parent, a tile a slice (each with a mesh collider
// when `ground`), in tile order; they go to `made` when given.
BuildJob MakeTilesSteps(CutBatch& batch, Transform* parent, std::vector<GameObject*>* made = nullptr);

// Batches cut away from the main thread. Cut reads nothing but the batch, the
// shadow tiles and the loaded survey, so the whole lot goes over to a worker
// and comes back when it is done; until then neither side shares any of it.
struct CutWork {
    std::vector<CutBatch> batches;
    ShadowTiles shadows;
};
// Cuts every batch in order (the shadow tiles welded in that order too).
// The survey is loaded first, here. Where no thread can be started, the work
// is done at once.
std::future<CutWork> CutAside(CutWork work);

// "<material> <section>" with the lists as they are: for gate-local and
// far scenery that neither follows the survey nor bends toward Millak.
GameObject* BuildUnbent(PromenadeMesh& mesh, Transform* parent, int section = 0);
// The batch warped onto the survey, then cut into tiles by triangle centre,
// each tile an object "<material> <tile>" (with a mesh collider when
// `ground`). Empties the batch. Given `shadows`, the tiles cast through it
// rather than on their own.
std::vector<GameObject*> BuildWarpedTiles(PromenadeMesh& mesh, Transform* parent, bool ground,
                                          ShadowTiles* shadows = nullptr);

}  // namespace JongnoBatches
}  // namespace vestrel
