/*
 * Cuts meshes into plan tiles, so that each tile becomes an object of its own. A batch passes
 * through three stages: TakeBatch or TakePhotoBatch empties the source mesh into it, Cut warps the
 * lists and sorts the triangles by tile, and MakeTilesSteps makes the objects, pausing after each.
 * CutAside runs the middle stage on another thread, with batches and shadow tiles travelling
 * together in one CutWork. Cut also hands casting triangles to ShadowTiles, which is built
 * separately.
 */
#include "city/JongnoBatches.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <system_error>
#include <utility>

#include "engine/core/GameObject.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/physics/MeshCollider.h"
#include "rules/JongnoAlignment.h"
#include "world/BatchObject.h"
#include "world/PromenadeMesh.h"
#include "world/ShopMesh.h"

namespace vestrel::JongnoBatches {

namespace {

// The plan cell of a triangle, numbered row by row west to east from the
// south-west corner of the district.
int TileOf(Vector3 a, Vector3 b, Vector3 c) {
    constexpr float West = -60, South = -40;
    constexpr int Columns = 8;
    float x = (a.x + b.x + c.x) / 3, z = (a.z + b.z + c.z) / 3;
    // Columns are clamped because one past the last would be read as part of the next row: column
    // 9 of row 2 would give 25, while the clamp gives 23. Rows have no such limit to the north.
    int col = std::clamp(static_cast<int>(std::floor((x - West) / TileSize)), 0, Columns - 1);
    int row = std::max(0, static_cast<int>(std::floor((z - South) / TileSize)));
    return row * Columns + col;
}

// Each tile gets the vertices its triangles use, renumbered in first use.
std::map<int, TileLists> CutIntoTiles(const std::vector<Vector3>& points, const std::vector<Vector3>& normals,
                                      const std::vector<Vector2>& uv, const std::vector<int>& triangles) {
    std::map<int, TileLists> tiles;
    std::map<int, std::vector<int>> remap;
    const int count = static_cast<int>(points.size());
    for (size_t t = 0; t + 2 < triangles.size(); t += 3) {
        int v[3] = {triangles[t], triangles[t + 1], triangles[t + 2]};
        // A triangle with an index out of range is dropped whole, and the loop condition leaves
        // out an unfinished triple at the end. A vertex used in two tiles is copied into both.
        if (v[0] < 0 || v[1] < 0 || v[2] < 0 || v[0] >= count || v[1] >= count || v[2] >= count) continue;
        int tile = TileOf(points[v[0]], points[v[1]], points[v[2]]);
        TileLists& l = tiles[tile];
        std::vector<int>& map = remap[tile];
        if (map.empty()) map.assign(points.size(), -1);
        for (int i : v) {
            if (map[i] < 0) {
                map[i] = static_cast<int>(l.points.size());
                l.points.push_back(points[i]);
                l.normals.push_back(i < static_cast<int>(normals.size()) ? normals[i] : Vector3::up);
                l.uv.push_back(i < static_cast<int>(uv.size()) ? uv[i] : Vector2());
            }
            l.triangles.push_back(map[i]);
        }
    }
    return tiles;
}

TileLists TakeLists(std::vector<Vector3>& points, std::vector<Vector3>& normals, std::vector<Vector2>& uv,
                    std::vector<int>& triangles) {
    // Leaves the source lists empty, so the mesh can be filled again without repeating what the
    // batch took.
    return {std::exchange(points, {}), std::exchange(normals, {}), std::exchange(uv, {}), std::exchange(triangles, {})};
}

bool CastsThrough(const std::shared_ptr<Material>& material, bool castShadows, const ShadowTiles* shadows) {
    return castShadows && shadows && ShadowBatch::Casts(material.get());
}

}  // namespace

void ShadowTiles::Build(Transform* parent) { BuildSteps(parent).Finish(); }

// Suspends in the middle of walking through tiles, so the object must stay alive and its tiles
// unchanged until the job has finished.
BuildJob ShadowTiles::BuildSteps(Transform* parent) {
    for (auto& [tile, batch] : tiles) {
        batch.Build(parent, "Shadow casters " + std::to_string(tile));
        co_yield NextSlice;
    }
    tiles.clear();
}

void ShadowTiles::DropWelding() {
    for (auto& [tile, batch] : tiles) batch.DropWelding();
}

CutBatch TakeBatch(PromenadeMesh& mesh, bool ground, const ShadowTiles* shadows) {
    CutBatch batch;
    batch.name = mesh.material ? mesh.material->name : std::string();
    batch.material = mesh.material;
    batch.ground = ground;
    batch.tangents = mesh.material && mesh.material->IsKeywordEnabled("_NORMALMAP");
    batch.through = CastsThrough(mesh.material, true, shadows);
    if (!mesh.vertices.empty()) batch.whole = TakeLists(mesh.vertices, mesh.normals, mesh.uv, mesh.indices);
    return batch;
}

CutBatch TakePhotoBatch(ShopMesh& mesh, std::string name, std::shared_ptr<Material> material, bool castShadows,
                        const ShadowTiles* shadows) {
    CutBatch batch;
    batch.name = std::move(name);
    // Has to be worked out before material is moved away on the next line.
    batch.through = CastsThrough(material, castShadows, shadows);
    batch.material = std::move(material);
    batch.castShadows = castShadows;
    if (!mesh.indices.empty()) batch.whole = TakeLists(mesh.positions, mesh.normals, mesh.uvs, mesh.indices);
    return batch;
}

void Cut(CutBatch& batch, ShadowTiles* shadows) {
    TileLists& w = batch.whole;
    if (w.points.empty() && w.triangles.empty()) return;
    // Warped whole first, so a long patch is already cut small and spreads
    // over the tiles it covers; shared edges get one midpoint, no cracks.
    JongnoAlignment::Warp(w.points, w.normals, w.uv, w.triangles);
    batch.tiles = CutIntoTiles(w.points, w.normals, w.uv, w.triangles);
    w = {};
    if (batch.through && shadows)
        for (const auto& [tile, l] : batch.tiles) shadows->tiles[tile].Add(l.points, l.triangles, batch.material);
}

// batch is held by reference across the yields, so it has to outlive the job. Each tile's lists
// are released once its object is made, which keeps the memory falling as the job goes on. made
// may be null.
BuildJob MakeTilesSteps(CutBatch& batch, Transform* parent, std::vector<GameObject*>* made) {
    for (auto& [tile, l] : batch.tiles) {
        std::string name = batch.name + " " + std::to_string(tile);
        auto built = BatchObject::MakeMesh(name, l.points, l.normals, l.uv, l.triangles);
        if (batch.tangents) built->RecalculateTangents();
        GameObject* go = BatchObject::Create(parent, name, built, batch.material);
        if (batch.ground) go->AddComponent<MeshCollider>()->SetMesh(l.points, l.triangles);
        // A batch whose triangles went into the shadow tiles must not cast as well, or its shadow
        // would be drawn twice.
        go->GetComponent<MeshRenderer>()->shadowCastingMode =
            batch.castShadows && !batch.through ? ShadowCastingMode::On : ShadowCastingMode::Off;
        built->UploadAndDropCpuCopy();
        l = {};
        if (made) made->push_back(go);
        co_yield NextSlice;
    }
    batch.tiles.clear();
}

std::future<CutWork> CutAside(CutWork work) {
    // Called before the task starts, so that it is finished when Cut reaches Warp on the other
    // thread.
    JongnoAlignment::EnsureSurvey();
    auto cutAll = [](CutWork w) {
        for (CutBatch& batch : w.batches) Cut(batch, &w.shadows);
        // Freed here rather than in the main thread's slices.
        w.shadows.DropWelding();
        return w;
    };
    // Held apart from the task, so that a thread that fails to start loses none of it.
    auto held = std::make_shared<CutWork>(std::move(work));
    try {
        // The destructor of a future from std::async waits for its task, so a caller that drops
        // the result blocks until the cut is done.
        return std::async(std::launch::async, [cutAll, held] { return cutAll(std::move(*held)); });
    } catch (const std::system_error&) {
        std::promise<CutWork> done;
        done.set_value(cutAll(std::move(*held)));
        return done.get_future();
    }
}

// For meshes whose parent transform already places them, such as the gate pillars. An empty mesh
// makes no object, so the result can be null.
GameObject* BuildUnbent(PromenadeMesh& mesh, Transform* parent, int section) {
    if (mesh.vertices.empty()) return nullptr;
    std::string name = (mesh.material ? mesh.material->name : std::string()) + " " + std::to_string(section);
    auto built = BatchObject::MakeMesh(name, mesh.vertices, mesh.normals, mesh.uv, mesh.indices);
    built->UploadAndDropCpuCopy();
    return BatchObject::Create(parent, name, built, mesh.material);
}

// Runs all three stages in one call, without pauses. Shadow casters are just collected in shadows
// here; the caller still has to build them once the last mesh is in.
std::vector<GameObject*> BuildWarpedTiles(PromenadeMesh& mesh, Transform* parent, bool ground, ShadowTiles* shadows) {
    std::vector<GameObject*> made;
    CutBatch batch = TakeBatch(mesh, ground, shadows);
    Cut(batch, shadows);
    MakeTilesSteps(batch, parent, &made).Finish();
    return made;
}

}  // namespace vestrel::JongnoBatches
