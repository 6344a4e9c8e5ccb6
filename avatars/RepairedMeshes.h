#pragma once
#include <map>
#include <memory>
#include <set>

#include "engine/render/Mesh.h"

namespace vestrel {

// What one per-mesh repair remembers for the process: for each source mesh id
// the mesh to show (a repaired copy, the source itself, or null for a repair
// that gave nothing), and the ids of the copies it made. Ids are never reused,
// so a new mesh at a freed mesh's address is never taken for it; the meshes
// are held here, so an entry never goes stale.
struct RepairedMeshes {
    std::map<int, std::shared_ptr<Mesh>> bySource;
    std::set<int> produced;

    bool Produced(const Mesh& mesh) const { return produced.count(mesh.id()) != 0; }
    // Stores the outcome for a source; a mesh other than the source is a copy made.
    const std::shared_ptr<Mesh>& Remember(const Mesh& source, std::shared_ptr<Mesh> shown) {
        if (shown && shown->id() != source.id()) produced.insert(shown->id());
        return bySource[source.id()] = std::move(shown);
    }
};

}  // namespace vestrel
