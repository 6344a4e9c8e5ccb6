#pragma once
#include <memory>
#include <span>
#include <vector>

#include "engine/core/Vector2.h"
#include "engine/core/Vector3.h"

namespace vestrel {

class GameObject;
class Material;
class Transform;

// The batch for the seafront and the organic things on it, bound to one
// material. Corners are stored unbent; Build bends (or warps) the whole batch
// once, can first make seaward pieces follow the shoreline wobble, and makes
// exactly one object. Quads here wind (a, b, c), (a, c, d).
class PromenadeMesh {
public:
    explicit PromenadeMesh(std::shared_ptr<Material> material);

    std::shared_ptr<Material> material;
    std::vector<Vector3> vertices;
    std::vector<Vector3> normals;
    std::vector<Vector2> uv;
    std::vector<int> indices;

    // One normal from (b - a) x (d - a).
    void Quad(Vector3 a, Vector3 b, Vector3 c, Vector3 d, Vector2 ua, Vector2 ub, Vector2 uc, Vector2 ud);
    void Quad(Vector3 a, Vector3 b, Vector3 c, Vector3 d, Vector2 ua, Vector2 ub, Vector2 uc, Vector2 ud, Vector3 na,
              Vector3 nb, Vector3 nc, Vector3 nd);
    // UVs are each corner's own (x, y).
    void Triangle(Vector3 a, Vector3 b, Vector3 c, Vector3 normal);
    // A bevelled eight-sided plank along z, centred at (x, y, z), with end caps.
    void Board(float x, float y, float z, float width, float height, float length, float bevel);
    // A tapered open tube with smooth normals.
    void Tube(Vector3 start, Vector3 end, float r0, float r1, int sides);
    // A smooth trunk along a Catmull-Rom spline through the joints; needs two
    // joints or more and a radius per joint, else adds nothing.
    void CurvedTrunk(std::span<const Vector3> joints, std::span<const float> radii, float scale);
    // A forked pine branch: twigs into bark, needle sprays into this batch.
    void ForkedSprays(PromenadeMesh& bark, Vector3 root, Vector3 direction, float width, float pitch, int seed);
    void PineSpray(Vector3 root, Vector3 outward, float length, float phase, int seed);

    // Makes the vertices from `first` on follow the shoreline wobble when
    // vertex `first` lies seaward of BeachSideX: what Build does for a whole
    // batch, for one fixture or section appended to a longer one.
    void FollowShore(size_t first = 0);

    // One object "<material name> <section>" under parent; a mesh collider
    // too when ground is set. The lists keep the bent geometry. Returns the
    // object made, or null for an empty batch.
    GameObject* Build(Transform* parent, int section, bool followShore, bool jongno, bool ground);

    // The first vertex seaward of this x moves the whole batch with the shoreline wobble.
    static constexpr float BeachSideX = -3.2f;

private:
    int Count() const { return static_cast<int>(vertices.size()); }
};

}  // namespace vestrel
