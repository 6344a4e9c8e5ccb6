#include "city/JongnoBatches.h"

#include <algorithm>
#include <cmath>
#include <map>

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

struct Lists {
    std::vector<Vector3> points, normals;
    std::vector<Vector2> uv;
    std::vector<int> triangles;
};

// The plan cell of a triangle, numbered row by row west to east from the
// south-west corner of the district.
int TileOf(Vector3 a, Vector3 b, Vector3 c) {
    constexpr float West = -60, South = -40;
    constexpr int Columns = 8;
    float x = (a.x + b.x + c.x) / 3, z = (a.z + b.z + c.z) / 3;
    int col = std::clamp(static_cast<int>(std::floor((x - West) / TileSize)), 0, Columns - 1);
    int row = std::max(0, static_cast<int>(std::floor((z - South) / TileSize)));
    return row * Columns + col;
}

// Each tile gets the vertices its triangles use, renumbered in first use.
std::map<int, Lists> CutIntoTiles(const std::vector<Vector3>& points, const std::vector<Vector3>& normals,
                                  const std::vector<Vector2>& uv, const std::vector<int>& triangles) {
    std::map<int, Lists> tiles;
    std::map<int, std::vector<int>> remap;
    const int count = static_cast<int>(points.size());
    for (size_t t = 0; t + 2 < triangles.size(); t += 3) {
        int v[3] = {triangles[t], triangles[t + 1], triangles[t + 2]};
        if (v[0] < 0 || v[1] < 0 || v[2] < 0 || v[0] >= count || v[1] >= count || v[2] >= count) continue;
        int tile = TileOf(points[v[0]], points[v[1]], points[v[2]]);
        Lists& l = tiles[tile];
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

// A tile's casting: its own, or through the district's shadow tiles.
void CastTile(GameObject* go, int tile, const Lists& l, const std::shared_ptr<Material>& material, bool castShadows,
              ShadowTiles* shadows) {
    const bool through = castShadows && shadows && ShadowBatch::Casts(material.get());
    if (through) shadows->tiles[tile].Add(l.points, l.triangles, material);
    go->GetComponent<MeshRenderer>()->shadowCastingMode =
        castShadows && !through ? ShadowCastingMode::On : ShadowCastingMode::Off;
}

}  // namespace

void ShadowTiles::Build(Transform* parent) { BuildSteps(parent).Finish(); }

BuildJob ShadowTiles::BuildSteps(Transform* parent) {
    for (auto& [tile, batch] : tiles) {
        batch.Build(parent, "Shadow casters " + std::to_string(tile));
        co_yield NextSlice;
    }
    tiles.clear();
}

GameObject* BuildUnbent(PromenadeMesh& mesh, Transform* parent, int section) {
    if (mesh.vertices.empty()) return nullptr;
    std::string name = (mesh.material ? mesh.material->name : std::string()) + " " + std::to_string(section);
    auto built = BatchObject::MakeMesh(name, mesh.vertices, mesh.normals, mesh.uv, mesh.indices);
    built->UploadAndDropCpuCopy();
    return BatchObject::Create(parent, name, built, mesh.material);
}

std::vector<GameObject*> BuildWarpedTiles(PromenadeMesh& mesh, Transform* parent, bool ground, ShadowTiles* shadows) {
    std::vector<GameObject*> made;
    WarpedTilesSteps(mesh, parent, ground, shadows, &made).Finish();
    return made;
}

BuildJob WarpedTilesSteps(PromenadeMesh& mesh, Transform* parent, bool ground, ShadowTiles* shadows,
                          std::vector<GameObject*>* made) {
    if (mesh.vertices.empty()) co_return;
    // Warped whole first, so a long patch is already cut small and spreads
    // over the tiles it covers; shared edges get one midpoint, no cracks.
    JongnoAlignment::Warp(mesh.vertices, mesh.normals, mesh.uv, mesh.indices);
    co_yield NextSlice;
    const std::string base = mesh.material ? mesh.material->name : std::string();
    const bool tangents = mesh.material && mesh.material->IsKeywordEnabled("_NORMALMAP");
    std::map<int, Lists> tiles = CutIntoTiles(mesh.vertices, mesh.normals, mesh.uv, mesh.indices);
    for (auto& [tile, l] : tiles) {
        std::string name = base + " " + std::to_string(tile);
        auto built = BatchObject::MakeMesh(name, l.points, l.normals, l.uv, l.triangles);
        if (tangents) built->RecalculateTangents();
        GameObject* go = BatchObject::Create(parent, name, built, mesh.material);
        if (ground) go->AddComponent<MeshCollider>()->SetMesh(l.points, l.triangles);
        CastTile(go, tile, l, mesh.material, true, shadows);
        built->UploadAndDropCpuCopy();
        if (made) made->push_back(go);
        co_yield NextSlice;
    }
    mesh.vertices.clear();
    mesh.normals.clear();
    mesh.uv.clear();
    mesh.indices.clear();
}

std::vector<GameObject*> FinishWarpedTiles(ShopMesh& mesh, Transform* parent, const std::string& name,
                                           const std::shared_ptr<Material>& material, bool castShadows,
                                           ShadowTiles* shadows) {
    std::vector<GameObject*> made;
    FinishWarpedTilesSteps(mesh, parent, name, material, castShadows, shadows, &made).Finish();
    return made;
}

BuildJob FinishWarpedTilesSteps(ShopMesh& mesh, Transform* parent, std::string name,
                                std::shared_ptr<Material> material, bool castShadows, ShadowTiles* shadows,
                                std::vector<GameObject*>* made) {
    if (mesh.indices.empty()) co_return;
    JongnoAlignment::Warp(mesh.positions, mesh.normals, mesh.uvs, mesh.indices);
    co_yield NextSlice;
    std::map<int, Lists> tiles = CutIntoTiles(mesh.positions, mesh.normals, mesh.uvs, mesh.indices);
    for (auto& [tile, l] : tiles) {
        std::string tileName = name + " " + std::to_string(tile);
        auto built = BatchObject::MakeMesh(tileName, l.points, l.normals, l.uv, l.triangles);
        built->UploadAndDropCpuCopy();
        GameObject* go = BatchObject::Create(parent, tileName, built, material);
        CastTile(go, tile, l, material, castShadows, shadows);
        if (made) made->push_back(go);
        co_yield NextSlice;
    }
    mesh.positions.clear();
    mesh.normals.clear();
    mesh.uvs.clear();
    mesh.indices.clear();
}

}  // namespace vestrel::JongnoBatches
