#pragma once
// One closed, smoothly skinned surface from a body drawn as soft shapes on
// bones: round cones and ellipsoids, each blended into the rest with its own
// radius, sampled on a grid and meshed by surface nets, then pulled onto the
// true surface. A body made this way has no gaps or tube ends at its joints:
// the shapes melt into each other before the mesh is made.
//
// Each vertex follows the bone of the shape it lies on and one bone next to it
// in the rig (its parent or a child), shared by their distances, so every
// joint bends over a soft band instead of folding at a seam.
#include <functional>
#include <vector>

#include "tools/performergen/FigureBuilder.h"

namespace vestrel::performergen {

class SkinSurface {
public:
    // A bone the skin can follow: its joint index in the skin, its parent's
    // joint index (-1 when none follows it) and the segment it spans.
    void AddBone(int joint, int parentJoint, Vector3 head, Vector3 tail);
    // How fast a bone's hold falls off with distance (the power of it): the
    // lower, the wider the band a joint bends over.
    void SetFalloff(int power) { falloff_ = power; }
    // The bone's hold on its parent's skin is measured from its joint rather
    // than along its length: an arm hanging beside the chest then bends the
    // shoulder without dragging the flank under it.
    void HoldParentFromJoint(int joint);
    // Weights without steps where a vertex's second bone changes: where two
    // neighbours pull alike the vertex stays with its own bone, and over
    // `metres` either side of where a bone's skin meets a sibling's it goes
    // to their shared parent. Off (0) unless set.
    void SetSeamBand(float metres) { seamBand_ = metres; }
    // Shapes after this belong to a new limb: they melt into each other and
    // into the trunk (the shapes before the first limb) over `join`, but not
    // into other limbs, so two legs side by side stay apart. With a `reach`
    // the limb melts into the trunk only within that distance of `root`
    // (fading out toward it), so an arm hanging close beside the chest joins
    // it at the shoulder and nowhere else.
    void BeginLimb(float join, Vector3 root = {}, float reach = 0);
    static constexpr size_t MaxLimbs = 16;
    // A round cone from a (radius ra) to b (radius rb). `blend` is how far the
    // shape melts into the others of its limb; `region` is the caller's tag for it.
    void Cone(int joint, Vector3 a, Vector3 b, float ra, float rb, float blend, int region = 0);
    void Ellipsoid(int joint, Vector3 centre, Vector3 radii, float blend, int region = 0);
    // Triangles whose corners lie in different regions are split where the
    // regions meet, so a garment's edge (a neckline, a sleeve end) runs
    // smoothly across the cells instead of stepping from triangle to triangle.
    // The new corners on the line belong to the region of the lower-numbered
    // vertex of their edge.
    void SplitAtRegionEdges() { splitRegions_ = true; }
    // Keeps only the part of the body where Dot(normal, p) <= offset (a garment's edge).
    void Cut(Vector3 normal, float offset) { cuts_.push_back({normal.normalized(), offset}); }

    // The signed distance to the blended body (negative inside), roughly.
    float Distance(Vector3 p) const;
    Vector3 Gradient(Vector3 p) const;
    // The region of the shape nearest p.
    int RegionAt(Vector3 p) const;
    // Where a ray from `from` along `dir` first meets the surface, within `reach`.
    bool Cast(Vector3 from, Vector3 dir, float reach, Vector3& hit) const;

    struct Result {
        std::vector<int> vertices;  // indices in the mesh, in the order made
        std::vector<int> regions;   // one per vertex of `vertices`
    };
    // Meshes the body into `m` at about `cell` metres between vertices, each
    // triangle on the material `material(region)` gives.
    Result Build(MeshBuild& m, float cell, const std::function<int(int region)>& material) const;

private:
    struct Shape {
        bool cone;
        int limb;  // 0 the trunk
        int joint, region;
        Vector3 a, b;  // cone ends, or centre and radii
        float ra, rb, blend;
    };
    struct BoneSeg {
        int joint, parent;
        Vector3 head, tail;
        bool parentFromJoint = false;
    };
    static float ShapeDistance(const Shape& s, Vector3 p);
    const Shape& NearestShape(Vector3 p) const;
    // `start` pulled onto the surface along the gradient, or kept where the
    // pull would leave the neighbourhood of a grid cell of size `cell`.
    Vector3 OntoSurface(Vector3 start, float cell) const;
    void Weights(Vector3 p, int shapeJoint, int& bone0, int& bone1, float& w1) const;

    std::vector<Shape> shapes_;
    std::vector<BoneSeg> bones_;
    struct Join {
        float join = 0;
        Vector3 root;
        float reach = 0;  // 0: everywhere
        float At(Vector3 p) const;
    };
    std::vector<Join> joins_ = {Join{}};  // by limb
    std::vector<std::pair<Vector3, float>> cuts_;
    int falloff_ = 4;
    float seamBand_ = 0;
    bool splitRegions_ = false;
};

}  // namespace vestrel::performergen
