#pragma once
#include <cstddef>
#include <string>

namespace vestrel {

class Mesh;

// Whether a skinned mesh is fit to be repaired at bind time: the repairs read
// bone and triangle indices, feed positions to grid floors and invert bind
// poses, so a mesh with an index out of range, a non-finite number or a
// singular bind pose is refused before any of that and keeps its data.
class SkinnedMeshCheck {
public:
    // Checked once per mesh and bone count; a refusal is logged once, as a
    // warning naming the mesh and its first fault.
    static bool Sound(const Mesh& mesh, std::size_t boneCount);
    // The first fault found, empty for a sound mesh; nothing cached or logged.
    static std::string Fault(const Mesh& mesh, std::size_t boneCount);
};

}  // namespace vestrel
