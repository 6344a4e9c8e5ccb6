/*
 * Builds a skinned triangle mesh from round cones and ellipsoids attached to bones. The setup
 * calls fill the shape, bone, limb and cut lists; their order matters, because a shape joins the
 * limb begun last and shapes added before any limb form the trunk. Build samples the blended
 * distance on a grid, puts a vertex in each crossed cell, joins the vertices into quads and writes
 * triangles per material. Distance computes the same blend at a single point, and Build uses it
 * through Gradient and OntoSurface to refine the grid's result, so a change to the blending must
 * be made in both places.
 */
#include "tools/performergen/SkinSurface.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <stdexcept>
#include <unordered_map>

namespace vestrel::performergen {

namespace {
// Works as infinity only while blends stay well under a metre, since SmoothMin ignores a value
// that is larger by at least `k`.
constexpr float Far = 1.0f;  // metres: the value of grid points no shape reaches

// Polynomial smooth minimum: the two distances melt over `k`.
float SmoothMin(float a, float b, float k) {
    // Also keeps the division below from a zero `k`, which happens where a limb is out of reach of
    // its root.
    if (k <= 0) return std::min(a, b);
    // h is 1 where the distances are equal and 0 once they differ by k. With a = b = 0.02 and k =
    // 0.04 the result is 0.02 - 0.01 = 0.01, so a blend swells the body by at most a quarter of k.
    float h = std::max(k - std::fabs(a - b), 0.0f) / k;
    return std::min(a, b) - h * h * k * 0.25f;
}

float SegmentDistance(Vector3 p, Vector3 a, Vector3 b) {
    Vector3 ab = b - a;
    float l2 = ab.sqrMagnitude();
    // The clamp keeps the nearest point between the ends; a segment of no length counts as the
    // point a.
    float t = l2 > 1e-12f ? std::clamp(Vector3::Dot(p - a, ab) / l2, 0.0f, 1.0f) : 0.0f;
    return (p - (a + ab * t)).magnitude();
}
}  // namespace

void SkinSurface::AddBone(int joint, int parentJoint, Vector3 head, Vector3 tail) {
    bones_.push_back({joint, parentJoint, head, tail});
}

// Marks only bones already in the list, so it has to come after AddBone for that joint; otherwise
// it changes nothing.
void SkinSurface::HoldParentFromJoint(int joint) {
    for (BoneSeg& b : bones_)
        if (b.joint == joint) b.parentFromJoint = true;
}

void SkinSurface::BeginLimb(float join, Vector3 root, float reach) {
    // The list starts with the trunk's entry, so fifteen limbs fit and the sixteenth call throws.
    // Distance keeps one slot per entry in a fixed array of this size.
    if (joins_.size() >= MaxLimbs) throw std::length_error("SkinSurface: too many limbs");
    joins_.push_back({join, root, reach});
}

// The blend radius at p: full within half of `reach`, then falling evenly to 0. With join 0.04 and
// reach 0.2 it is 0.04 at 0.05 m from the root, 0.02 at 0.15 m and 0 from 0.2 m on.
float SkinSurface::Join::At(Vector3 p) const {
    if (reach <= 0) return join;
    float t = 1 - (p - root).magnitude() / reach;
    return t <= 0 ? 0.0f : join * std::min(1.0f, 2 * t);
}

void SkinSurface::Cone(int joint, Vector3 a, Vector3 b, float ra, float rb, float blend, int region) {
    // The newest entry of the limb list is the current limb; before any BeginLimb that is 0, the
    // trunk.
    shapes_.push_back({true, static_cast<int>(joins_.size()) - 1, joint, region, a, b, ra, rb, blend});
}

void SkinSurface::Ellipsoid(int joint, Vector3 centre, Vector3 radii, float blend, int region) {
    // Reuses the cone's fields: a holds the centre and b the radii. No radius may be 0, because
    // ShapeDistance divides by them.
    shapes_.push_back({false, static_cast<int>(joins_.size()) - 1, joint, region, centre, radii, 0, 0, blend});
}

float SkinSurface::ShapeDistance(const Shape& s, Vector3 p) {
    if (!s.cone) {
        // A bound that is exact on the surface and close near it.
        Vector3 q = p - s.a;
        Vector3 r = s.b;
        // k0 is 1 on the surface, and k1 turns the scaled length back into metres. For a sphere of
        // radius 0.1 and a point 0.15 from its centre, k0 = 1.5 and k1 = 15, which gives 1.5 x 0.5
        // / 15 = 0.05.
        float k0 = Vector3(q.x / r.x, q.y / r.y, q.z / r.z).magnitude();
        float k1 = Vector3(q.x / (r.x * r.x), q.y / (r.y * r.y), q.z / (r.z * r.z)).magnitude();
        // At the centre k1 vanishes, so the depth to the nearest side is returned instead of
        // dividing by zero.
        if (k1 < 1e-9f) return -std::min({r.x, r.y, r.z});
        return k0 * (k0 - 1) / k1;
    }
    // A round cone: two spheres and the cone that touches both.
    Vector3 ba = s.b - s.a;
    float l2 = ba.sqrMagnitude();
    // With both ends in one place there is no axis, and the shape is the larger sphere.
    if (l2 < 1e-12f) return (p - s.a).magnitude() - std::max(s.ra, s.rb);
    float rr = s.ra - s.rb;
    float a2 = l2 - rr * rr;
    float il2 = 1.0f / l2;
    Vector3 pa = p - s.a;
    // y is the position along the axis scaled by l2: 0 at end a and l2 at end b, so z is positive
    // past b. x2 is the squared distance from the axis, scaled by l2 squared. Staying with squares
    // leaves one square root per call.
    float y = Vector3::Dot(pa, ba);
    float z = y - l2;
    float x2 = (pa * l2 - ba * y).sqrMagnitude();
    float y2 = y * y * l2;
    float z2 = z * z * l2;
    // Tilts the borders between the round ends and the side when the radii differ. With equal
    // radii it is 0, so the tests below reduce to z > 0 for end b and y < 0 for end a, and the
    // rest is distance from the axis minus the radius.
    float k = (rr > 0 ? 1.0f : rr < 0 ? -1.0f : 0.0f) * rr * rr * x2;
    if ((z > 0 ? 1.0f : z < 0 ? -1.0f : 0.0f) * a2 * z2 > k) return std::sqrt(x2 + z2) * il2 - s.rb;
    if ((y > 0 ? 1.0f : y < 0 ? -1.0f : 0.0f) * a2 * y2 < k) return std::sqrt(x2 + y2) * il2 - s.ra;
    return (std::sqrt(x2 * a2 * il2) + y * rr) * il2 - s.ra;
}

float SkinSurface::Distance(Vector3 p) const {
    std::array<float, MaxLimbs> limb;
    limb.fill(Far);
    // The smooth minimum depends on the order it is applied in; Build visits the shapes in the
    // same list order.
    for (const Shape& s : shapes_) limb[static_cast<size_t>(s.limb)] = SmoothMin(limb[static_cast<size_t>(s.limb)], ShapeDistance(s, p), s.blend);
    float d = limb[0];
    // Each limb is melted with the bare trunk, never with the running result, which is what keeps
    // limbs from melting into each other.
    for (size_t g = 1; g < joins_.size(); ++g) d = std::min(d, SmoothMin(limb[0], limb[g], joins_[g].At(p)));
    // Cut stores unit normals, so this is in metres. Taking the larger value removes what lies
    // beyond the plane and closes the body with a flat face there.
    for (const auto& [n, offset] : cuts_) d = std::max(d, Vector3::Dot(n, p) - offset);
    return d;
}

// Central differences over half a millimetre each way. The result is not normalized, and each call
// costs six passes over all the shapes.
Vector3 SkinSurface::Gradient(Vector3 p) const {
    const float e = 0.0005f;
    return Vector3(Distance(p + Vector3(e, 0, 0)) - Distance(p - Vector3(e, 0, 0)),
                   Distance(p + Vector3(0, e, 0)) - Distance(p - Vector3(0, e, 0)),
                   Distance(p + Vector3(0, 0, e)) - Distance(p - Vector3(0, 0, e))) /
           (2 * e);
}

// Compares the plain shapes, without blends, limb joins or cuts. On a tie the shape added first
// wins, so the order of adding can decide region and bone. The list must not be empty; callers
// check that first.
const SkinSurface::Shape& SkinSurface::NearestShape(Vector3 p) const {
    float best = std::numeric_limits<float>::max();
    const Shape* near = &shapes_.front();
    for (const Shape& s : shapes_)
        if (float d = ShapeDistance(s, p); d < best) best = d, near = &s;
    return *near;
}

int SkinSurface::RegionAt(Vector3 p) const { return shapes_.empty() ? 0 : NearestShape(p).region; }

// Steps along the ray by the distance to the body. `hit` is written only on success; running past
// `reach` or using up the 200 steps returns false.
bool SkinSurface::Cast(Vector3 from, Vector3 dir, float reach, Vector3& hit) const {
    dir = dir.normalized();
    float t = 0;
    for (int i = 0; i < 200 && t <= reach; ++i) {
        float d = Distance(from + dir * t);
        // A start inside the body has a negative distance and so counts as a hit at `from` itself.
        if (d < 1e-5f) {
            hit = from + dir * t;
            return true;
        }
        // The distance is only approximate, so a fifth is held back to avoid stepping through the
        // surface; the smallest step keeps a grazing ray moving.
        t += std::max(d * 0.8f, 1e-4f);
    }
    return false;
}

Vector3 SkinSurface::OntoSurface(Vector3 start, float cell) const {
    Vector3 p = start;
    for (int step = 0; step < 4; ++step) {
        float d = Distance(p);
        Vector3 g = Gradient(p);
        float g2 = g.sqrMagnitude();
        // Stops where the gradient gives no direction, which would divide by almost zero, or once
        // within a micrometre of the surface.
        if (g2 < 1e-8f || std::fabs(d) < 1e-6f) break;
        // Dividing by the squared length corrects for a gradient that is not unit length: at
        // distance 0.002 a gradient of length 0.5 moves the point 0.004.
        p -= g * (d / g2);
    }
    // A pull that left the cell's neighbourhood found another part of the body.
    return (p - start).magnitude() > 0.6f * cell ? start : p;
}

// bone0 is the joint of the shape the vertex lies on and keeps 1 - w1; bone1 is its strongest
// neighbour in the rig and gets w1.
void SkinSurface::Weights(Vector3 p, int joint, int& bone0, int& bone1, float& w1) const {
    const BoneSeg* own = nullptr;
    for (const BoneSeg& b : bones_)
        if (b.joint == joint) own = &b;
    bone0 = joint;
    bone1 = 0;
    w1 = 0;
    // A joint that was never added as a bone holds its skin alone.
    if (!own) return;
    // Inverse powers (the fourth unless set) of the distances to the bone
    // segments: near a joint the two sides share the vertex, a bone's length
    // away one has it.
    auto pull = [&](const BoneSeg& b) {
        const bool fromJoint = b.parentFromJoint && b.parent == joint;
        // The floor of a tenth of a millimetre keeps the power finite for a point lying on the
        // bone.
        float d = std::max(fromJoint ? (p - b.head).magnitude() : SegmentDistance(p, b.head, b.tail), 1e-4f);
        return 1.0f / std::pow(d, static_cast<float>(falloff_));
    };
    float mine = pull(*own), best = 0, second = 0;
    for (const BoneSeg& b : bones_) {
        // Only the parent and direct children may share the vertex; a sibling's bone is passed
        // over even when it is closer.
        if (b.joint == joint || (b.joint != own->parent && b.parent != joint)) continue;
        if (float w = pull(b); w > best) second = best, best = w, bone1 = b.joint;
        else if (w > second) second = w;
    }
    // At the fourth power, a vertex 0.02 m from its own bone and 0.04 m from the neighbour gives
    // the neighbour 1/17, about 6 percent.
    if (best > 0) w1 = best / (mine + best);
    if (seamBand_ > 0 && best > 0) {
        // A smooth step from 0 to 1, flat at both ends. Applied to the two best pulls, it gives 0
        // when they are equal, 0.5 when the best is 1.25 times the second, and 1 from 1.5 times
        // on.
        auto ease = [](float t) { t = std::clamp(t, 0.0f, 1.0f); return t * t * (3 - 2 * t); };
        // Where two neighbours pull alike the vertex changes partner; it is
        // left to its own bone there, so the change makes no step.
        if (second > 0) w1 *= ease((best / second - 1) / 0.5f);
        // Where this bone's skin meets a sibling's (the back and a thigh at the
        // hip, the two thighs at the crotch), the parent they share takes the
        // vertex, so the two sides meet on the same weights.
        if (bone1 == own->parent) {
            // Distances from p to the nearest shape of this joint and to the nearest shape of any
            // bone with the same parent. Without a sibling the second stays at Far.
            float mineNear = Far, sibling = Far;
            for (const Shape& s : shapes_) {
                if (s.joint == joint) {
                    mineNear = std::min(mineNear, ShapeDistance(s, p));
                    continue;
                }
                for (const BoneSeg& b : bones_)
                    if (b.joint == s.joint && b.parent == own->parent) sibling = std::min(sibling, ShapeDistance(s, p));
            }
            // Where both are equally near, w1 becomes 1 and the parent takes the whole vertex; a
            // full band away w1 is unchanged. Halfway, a w1 of 0.2 becomes 1 - 0.8 x 0.5 = 0.6.
            w1 = 1 - (1 - w1) * ease((sibling - mineNear) / seamBand_);
        }
    }
    // A vertex shared less than one percent is left to its own bone.
    if (w1 < 0.01f) w1 = 0, bone1 = 0;
}

SkinSurface::Result SkinSurface::Build(MeshBuild& m, float cell, const std::function<int(int)>& material) const {
    Result out;
    // Without shapes the mesh is left untouched and the result is empty.
    if (shapes_.empty()) return out;
    // The grid: every shape's box, two cells and its blend beyond it.
    Vector3 lo(1e9f, 1e9f, 1e9f), hi(-1e9f, -1e9f, -1e9f);
    auto box = [&](const Shape& s, Vector3& a, Vector3& b) {
        // A shape is sampled only inside this box, so the margin must cover the distance over
        // which it can still blend, plus the cells around the surface.
        float pad = s.blend + 2 * cell;
        if (s.cone) {
            float r = std::max(s.ra, s.rb) + pad;
            a = Vector3::Min(s.a, s.b) - Vector3(r, r, r);
            b = Vector3::Max(s.a, s.b) + Vector3(r, r, r);
        } else {
            a = s.a - s.b - Vector3(pad, pad, pad);
            b = s.a + s.b + Vector3(pad, pad, pad);
        }
    };
    for (const Shape& s : shapes_) {
        Vector3 a, b;
        box(s, a, b);
        lo = Vector3::Min(lo, a);
        hi = Vector3::Max(hi, b);
    }
    lo -= Vector3(cell, cell, cell);
    hi += Vector3(cell, cell, cell);
    // Counts points, not cells: a metre at a cell of 0.25 has 4 cells and 5 points.
    const int nx = static_cast<int>(std::ceil((hi.x - lo.x) / cell)) + 1;
    const int ny = static_cast<int>(std::ceil((hi.y - lo.y) / cell)) + 1;
    const int nz = static_cast<int>(std::ceil((hi.z - lo.z) / cell)) + 1;
    // The cast comes first so that the product is computed in size_t and a large grid does not
    // overflow int.
    auto at = [&](int i, int j, int k) { return (static_cast<size_t>(k) * ny + j) * nx + i; };
    auto point = [&](int i, int j, int k) { return lo + Vector3(i * cell, j * cell, k * cell); };
    // The trunk first, then each limb melted into it and kept as the lower of the two.
    std::vector<float> trunk(static_cast<size_t>(nx) * ny * nz, Far);
    std::vector<float> limb(trunk.size(), Far);
    std::vector<float> field;
    // Limb 0 has to be first: `field` starts as a copy of the finished trunk, and every later limb
    // reads the trunk grid.
    for (size_t g = 0; g < joins_.size(); ++g) {
        std::vector<float>& into = g == 0 ? trunk : limb;
        if (g > 0) std::fill(limb.begin(), limb.end(), Far);
        // Starts as an empty range, so a limb without shapes skips the melting loops below.
        int gi0 = nx, gi1 = -1, gj0 = ny, gj1 = -1, gk0 = nz, gk1 = -1;
        for (const Shape& s : shapes_) {
            if (static_cast<size_t>(s.limb) != g) continue;
            Vector3 a, b;
            box(s, a, b);
            // A limb can melt into the trunk up to its full join radius away, so its samples must
            // reach that much further. The trunk's own join is 0.
            float pad = joins_[g].join;
            a -= Vector3(pad, pad, pad);
            b += Vector3(pad, pad, pad);
            int i0 = std::max(0, static_cast<int>((a.x - lo.x) / cell)), i1 = std::min(nx - 1, static_cast<int>((b.x - lo.x) / cell) + 1);
            int j0 = std::max(0, static_cast<int>((a.y - lo.y) / cell)), j1 = std::min(ny - 1, static_cast<int>((b.y - lo.y) / cell) + 1);
            int k0 = std::max(0, static_cast<int>((a.z - lo.z) / cell)), k1 = std::min(nz - 1, static_cast<int>((b.z - lo.z) / cell) + 1);
            gi0 = std::min(gi0, i0), gi1 = std::max(gi1, i1), gj0 = std::min(gj0, j0), gj1 = std::max(gj1, j1), gk0 = std::min(gk0, k0), gk1 = std::max(gk1, k1);
            for (int k = k0; k <= k1; ++k)
                for (int j = j0; j <= j1; ++j)
                    for (int i = i0; i <= i1; ++i) {
                        float& f = into[at(i, j, k)];
                        f = SmoothMin(f, ShapeDistance(s, point(i, j, k)), s.blend);
                    }
        }
        if (g == 0) {
            field = trunk;
            continue;
        }
        for (int k = gk0; k <= gk1; ++k)
            for (int j = gj0; j <= gj1; ++j)
                for (int i = gi0; i <= gi1; ++i) {
                    size_t n = at(i, j, k);
                    // Reads `trunk`, not `field`, for the blend, matching Distance; blending with
                    // `field` would melt limbs into those done before.
                    field[n] = std::min(field[n], SmoothMin(trunk[n], limb[n], joins_[g].At(point(i, j, k))));
                }
    }

    if (!cuts_.empty())
        for (int k = 0; k < nz; ++k)
            for (int j = 0; j < ny; ++j)
                for (int i = 0; i < nx; ++i)
                    for (const auto& [n, offset] : cuts_) {
                        float& f = field[at(i, j, k)];
                        f = std::max(f, Vector3::Dot(n, point(i, j, k)) - offset);
                    }

    // Surface nets: one vertex in every cell the surface crosses, at the mean
    // of its edges' crossings, then pulled onto the surface.
    static const int corner[8][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {0, 0, 1}, {1, 0, 1}, {0, 1, 1}, {1, 1, 1}};
    // Corner numbers hold x, y and z in bits 0, 1 and 2, so corner 5 is {1, 0, 1}. The edges are
    // four along x, four along y and four along z.
    static const int edge[12][2] = {{0, 1}, {2, 3}, {4, 5}, {6, 7}, {0, 2}, {1, 3}, {4, 6}, {5, 7}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
    std::unordered_map<size_t, int> vertexOf;  // cell -> mesh vertex
    std::vector<Vector3> netted;               // each new vertex before its pull onto the surface
    for (int k = 0; k + 1 < nz; ++k)
        for (int j = 0; j + 1 < ny; ++j)
            for (int i = 0; i + 1 < nx; ++i) {
                float v[8];
                int inside = 0;
                for (int c = 0; c < 8; ++c) {
                    v[c] = field[at(i + corner[c][0], j + corner[c][1], k + corner[c][2])];
                    // A value of exactly 0 counts as outside. The edge test and the quad loop use
                    // the same comparison, so they agree on which edges are crossed.
                    inside += v[c] < 0;
                }
                if (inside == 0 || inside == 8) continue;
                Vector3 sum;
                int count = 0;
                for (const auto& e : edge) {
                    float a = v[e[0]], b = v[e[1]];
                    if ((a < 0) == (b < 0)) continue;
                    // The linear crossing point: a = -0.003 and b = 0.001 give t = 0.75. Exactly
                    // one of the two is negative, so the divisor is not 0.
                    float t = a / (a - b);
                    Vector3 pa(static_cast<float>(corner[e[0]][0]), static_cast<float>(corner[e[0]][1]), static_cast<float>(corner[e[0]][2]));
                    Vector3 pb(static_cast<float>(corner[e[1]][0]), static_cast<float>(corner[e[1]][1]), static_cast<float>(corner[e[1]][2]));
                    sum += pa + (pb - pa) * t;
                    ++count;
                }
                // A cell with corners on both sides has at least one crossed edge, so count is not
                // 0 here.
                Vector3 start = point(i, j, k) + sum * (cell / static_cast<float>(count));
                Vector3 p = OntoSurface(start, cell);
                // Normal, region and weights are made whole below.
                vertexOf[at(i, j, k)] = m.AddVertex(p, Vector3::up, 0);
                netted.push_back(start);
                out.vertices.push_back(m.VertexCount() - 1);
                out.regions.push_back(0);
            }
    // Normals, regions and weights of the new vertices.
    const int first = m.VertexCount() - static_cast<int>(out.vertices.size());
    for (size_t n = 0; n < out.vertices.size(); ++n) {
        int v = out.vertices[n];
        Vector3 p = m.positions[static_cast<size_t>(v)];
        Vector3 g = Gradient(p);
        m.normals[static_cast<size_t>(v)] = g.sqrMagnitude() > 1e-12f ? g.normalized() : Vector3::up;
        // One shape decides both the vertex's region and the bone that owns it.
        const Shape& near = NearestShape(p);
        out.regions[n] = near.region;
        Weights(p, near.joint, m.bone0[static_cast<size_t>(v)], m.bone1[static_cast<size_t>(v)], m.weight1[static_cast<size_t>(v)]);
    }
    auto regionOf = [&](int v) { return out.regions[static_cast<size_t>(v - first)]; };
    // A quad round every grid edge the surface crosses, of the four cells that
    // share it, facing from the inside end of the edge to the outside one.
    std::vector<std::array<int, 3>> made;
    std::vector<int> madeMaterial;
    auto quad = [&](int a, int b, int c, int d, bool flip) {
        // Swapping two opposite corners reverses the winding and so turns the quad to face the
        // other way.
        if (flip) std::swap(b, d);
        Vector3 pa = m.positions[static_cast<size_t>(a)], pb = m.positions[static_cast<size_t>(b)];
        Vector3 pc = m.positions[static_cast<size_t>(c)], pd = m.positions[static_cast<size_t>(d)];
        // Where a quad touches several regions, the highest region number picks the material for
        // both its triangles.
        int mat = material(std::max({regionOf(a), regionOf(b), regionOf(c), regionOf(d)}));
        // Cuts along the shorter diagonal, which avoids slivers; both ways keep the quad's
        // winding.
        if ((pa - pc).sqrMagnitude() <= (pb - pd).sqrMagnitude()) {
            made.push_back({a, b, c});
            made.push_back({a, c, d});
        } else {
            made.push_back({a, b, d});
            made.push_back({b, c, d});
        }
        madeMaterial.insert(madeMaterial.end(), {mat, mat});
    };
    auto cellVertex = [&](int i, int j, int k) {
        auto it = vertexOf.find(at(i, j, k));
        return it == vertexOf.end() ? -1 : it->second;
    };
    // Starts at 1 because the cells around an edge include those one step lower on the other two
    // axes.
    for (int k = 1; k + 1 < nz; ++k)
        for (int j = 1; j + 1 < ny; ++j)
            for (int i = 1; i + 1 < nx; ++i) {
                bool in = field[at(i, j, k)] < 0;
                if (in != (field[at(i + 1, j, k)] < 0)) {
                    int q[4] = {cellVertex(i, j - 1, k - 1), cellVertex(i, j, k - 1), cellVertex(i, j, k), cellVertex(i, j - 1, k)};
                    if (q[0] >= 0 && q[1] >= 0 && q[2] >= 0 && q[3] >= 0) quad(q[0], q[1], q[2], q[3], !in);
                }
                // The corners here run x then z, which turns about -y, whereas the x and z cases
                // turn about their positive axis. That is why this flip is `in` and the other two
                // are `!in`.
                if (in != (field[at(i, j + 1, k)] < 0)) {
                    int q[4] = {cellVertex(i - 1, j, k - 1), cellVertex(i, j, k - 1), cellVertex(i, j, k), cellVertex(i - 1, j, k)};
                    if (q[0] >= 0 && q[1] >= 0 && q[2] >= 0 && q[3] >= 0) quad(q[0], q[1], q[2], q[3], in);
                }
                if (in != (field[at(i, j, k + 1)] < 0)) {
                    int q[4] = {cellVertex(i - 1, j - 1, k), cellVertex(i, j - 1, k), cellVertex(i, j, k), cellVertex(i - 1, j, k)};
                    if (q[0] >= 0 && q[1] >= 0 && q[2] >= 0 && q[3] >= 0) quad(q[0], q[1], q[2], q[3], !in);
                }
            }
    // Where the pull onto the surface folded a triangle over (in a tight
    // crease), its corners go back to where the net put them.
    for (int pass = 0; pass < 3; ++pass) {
        // Moving corners back can fold a neighbouring triangle, so the check repeats up to three
        // times and ends early once nothing moves.
        bool moved = false;
        for (const auto& t : made) {
            Vector3 a = m.positions[static_cast<size_t>(t[0])], b = m.positions[static_cast<size_t>(t[1])], c = m.positions[static_cast<size_t>(t[2])];
            Vector3 n = Vector3::Cross(b - a, c - a);
            Vector3 g = m.normals[static_cast<size_t>(t[0])] + m.normals[static_cast<size_t>(t[1])] + m.normals[static_cast<size_t>(t[2])];
            // A triangle facing against the sum of its corner normals is folded; one with no area
            // gives 0 and is treated the same way.
            if (Vector3::Dot(n, g) > 0) continue;
            for (int v : t) {
                Vector3& p = m.positions[static_cast<size_t>(v)];
                Vector3 back = netted[static_cast<size_t>(v - first)];
                // Corners already back are skipped, so a triangle that is folded even in the net
                // does not count as a move.
                if (p == back) continue;
                p = back;
                // The normal is taken again at the new position; region and weights stay as found
                // at the pulled one.
                m.normals[static_cast<size_t>(v)] = Gradient(p).normalized();
                moved = true;
            }
        }
        if (!moved) break;
    }
    auto emit = [&](int mat, int a, int b, int c) {
        auto& tris = m.triangles[mat];
        tris.insert(tris.end(), {static_cast<std::uint32_t>(a), static_cast<std::uint32_t>(b), static_cast<std::uint32_t>(c)});
    };
    if (!splitRegions_) {
        for (size_t t = 0; t < made.size(); ++t) emit(madeMaterial[t], made[t][0], made[t][1], made[t][2]);
        return out;
    }
    // One vertex where the regions meet on each edge between two regions,
    // shared by the triangles on both sides of it, so no crack opens there.
    std::unordered_map<std::uint64_t, int> onEdge;
    auto meet = [&](int a, int b) {
        // Both triangles on an edge may name its ends in opposite order; sorting gives them the
        // same key and so the same vertex.
        if (a > b) std::swap(a, b);
        const std::uint64_t key = static_cast<std::uint64_t>(a) << 32 | static_cast<std::uint32_t>(b);
        if (auto it = onEdge.find(key); it != onEdge.end()) return it->second;
        const Vector3 pa = m.positions[static_cast<size_t>(a)], pb = m.positions[static_cast<size_t>(b)];
        const int ra = regionOf(a);
        float lo = 0, hi = 1;
        // Halves the stretch eight times, down to 1/256 of the edge. lo stays where the region is
        // a's, hi where it is another.
        for (int step = 0; step < 8; ++step) {
            float mid = 0.5f * (lo + hi);
            (RegionAt(pa + (pb - pa) * mid) == ra ? lo : hi) = mid;
        }
        // The straight edge cuts across a curved surface, so the meeting point is pulled onto it
        // like the other vertices.
        Vector3 p = OntoSurface(pa + (pb - pa) * (0.5f * (lo + hi)), cell);
        Vector3 g = Gradient(p);
        int v = m.AddVertex(p, g.sqrMagnitude() > 1e-12f ? g : Vector3::up, 0);
        Weights(p, NearestShape(p).joint, m.bone0[static_cast<size_t>(v)], m.bone1[static_cast<size_t>(v)], m.weight1[static_cast<size_t>(v)]);
        out.vertices.push_back(v);
        out.regions.push_back(ra);
        onEdge.emplace(key, v);
        return v;
    };
    for (size_t t = 0; t < made.size(); ++t) {
        const auto& c = made[t];
        const int r[3] = {regionOf(c[0]), regionOf(c[1]), regionOf(c[2])};
        if (r[0] == r[1] && r[1] == r[2]) {
            // Asks for the material again, because the quad's choice may come from a fourth corner
            // in a higher region that this triangle does not touch.
            emit(material(r[0]), c[0], c[1], c[2]);
        } else if (r[0] != r[1] && r[1] != r[2] && r[0] != r[2]) {
            // Three regions: a corner to each and the middle to the one the quad took.
            int m01 = meet(c[0], c[1]), m12 = meet(c[1], c[2]), m20 = meet(c[2], c[0]);
            emit(material(r[0]), c[0], m01, m20);
            emit(material(r[1]), c[1], m12, m01);
            emit(material(r[2]), c[2], m20, m12);
            emit(madeMaterial[t], m01, m12, m20);
        } else {
            // Turned (keeping the winding) so that corner 2 is the odd one out.
            int k = r[0] == r[1] ? 2 : r[1] == r[2] ? 0 : 1;
            // For regions {2, 5, 5} corner 0 is the odd one, so v0, v1, v2 are corners 1, 2, 0.
            // The matching pair keeps a four-sided piece, made of two triangles, and the odd
            // corner keeps the tip.
            int v0 = c[static_cast<size_t>((k + 1) % 3)], v1 = c[static_cast<size_t>((k + 2) % 3)], v2 = c[static_cast<size_t>(k)];
            int m12 = meet(v1, v2), m20 = meet(v2, v0);
            emit(material(regionOf(v0)), v0, v1, m12);
            emit(material(regionOf(v0)), v0, m12, m20);
            emit(material(regionOf(v2)), m20, m12, v2);
        }
    }
    return out;
}

}  // namespace vestrel::performergen
