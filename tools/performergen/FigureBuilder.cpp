/*
 * Collects shapes, a node tree, materials and animation clips in engine space and turns them into
 * one glTF document at the end. MeshBuild's shapes all go through AddVertex and AddTriangle, which
 * keep the per-vertex arrays in step and the faces turned outwards; a finished mesh can then be
 * split by material or taken back from a posed to a rest position. FigureBuilder keeps its parts
 * in lists, and the indices it hands out are the ones that end up in the document, so entries must
 * keep their order. Mirroring of x happens in Write alone, so code that builds a figure never has
 * to allow for it.
 */
#include "tools/performergen/FigureBuilder.h"
#include "tools/performergen/Turns.h"

#include <cmath>
#include <utility>

namespace vestrel::performergen {

namespace {
// Engine space to glTF space: mirror x (the loader mirrors it back).
void PutMirrored(std::vector<float>& out, Vector3 v) { out.insert(out.end(), {-v.x, v.y, v.z}); }
}  // namespace

// Each array gets one entry per call, so one index reads them all. The bones are places in the
// skin's joint list, not node numbers. secondWeight is the second bone's share from 0 to 1; the
// first bone takes the rest. The normal may come in at any length but zero.
int MeshBuild::AddVertex(Vector3 p, Vector3 n, int bone, int secondBone, float secondWeight) {
    positions.push_back(p);
    normals.push_back(n.normalized());
    bone0.push_back(bone);
    bone1.push_back(secondBone);
    weight1.push_back(secondWeight);
    return VertexCount() - 1;
}

void MeshBuild::AddTriangle(int material, int a, int b, int c) {
    // The engine's front faces have Cross(b - a, c - a) outwards; the shapes
    // below give their outward normals, so the winding follows from them.
    auto at = [&](int i) { return positions[static_cast<size_t>(i)]; };
    // Only the sign of the dot product counts, so the sum needs no averaging.
    Vector3 n = normals[static_cast<size_t>(a)] + normals[static_cast<size_t>(b)] + normals[static_cast<size_t>(c)];
    // For corners (0,0,0), (1,0,0), (0,1,0) with normals (0,0,-1) the cross product is (0,0,1) and
    // the dot product -3, so b and c change places. Callers can therefore pass corners in either
    // order.
    if (Vector3::Dot(Vector3::Cross(at(b) - at(a), at(c) - at(a)), n) < 0) std::swap(b, c);
    auto& t = triangles[material];
    t.insert(t.end(), {static_cast<std::uint32_t>(a), static_cast<std::uint32_t>(b), static_cast<std::uint32_t>(c)});
}

// The map goes from a material number here to the one in the result; materials not in it are left
// out, and two that map to the same number are merged. Vertices and triangles are carried over,
// blend shapes are not.
MeshBuild MeshBuild::Part(const std::map<int, int>& materials) const {
    MeshBuild out;
    // Old vertex number to new, -1 until first used. It is kept across materials, so a vertex
    // shared by two of them stays one vertex, and vertices no chosen triangle uses are dropped.
    std::vector<int> made(positions.size(), -1);
    for (const auto& [key, material] : materials) {
        auto it = triangles.find(key);
        if (it == triangles.end()) continue;
        auto& into = out.triangles[material];
        for (std::uint32_t v : it->second) {
            int& n = made[v];
            if (n < 0) n = out.AddVertex(positions[v], normals[v], bone0[v], bone1[v], weight1[v]);
            into.push_back(static_cast<std::uint32_t>(n));
        }
    }
    return out;
}

// Finds, for each vertex, the rest place from which skinning with these turns would bring it to
// where it is now. The bones and weights must be final by then, as the result holds for that blend
// only.
void MeshBuild::Unpose(const std::vector<Turn>& byBone) {
    // A bone number past the end of the list, or a negative one, gets a default Turn.
    auto turnOf = [&](int bone) { return static_cast<size_t>(bone) < byBone.size() ? byBone[static_cast<size_t>(bone)] : Turn{}; };
    for (size_t i = 0; i < positions.size(); ++i) {
        // The blend of two turns is the linear map A v + t; invert it.
        float a[3][3] = {}, w[2] = {1 - weight1[i], weight1[i]};
        Vector3 t;
        const Turn turns[2] = {turnOf(bone0[i]), turnOf(bone1[i])};
        for (int k = 0; k < 2; ++k) {
            if (w[k] == 0) continue;
            // The columns of a rotation matrix are the turned unit axes.
            const Vector3 cols[3] = {turns[k].rotation * Vector3::right, turns[k].rotation * Vector3::up, turns[k].rotation * Vector3::forward};
            for (int c = 0; c < 3; ++c) {
                a[0][c] += w[k] * cols[c].x;
                a[1][c] += w[k] * cols[c].y;
                a[2][c] += w[k] * cols[c].z;
            }
            // A turn about a pivot p is R(v - p) + p, so its constant part is p - Rp. For a half
            // turn about z with p = (0,1,0) that is (0,2,0), and p itself maps to (0,-1,0) +
            // (0,2,0), back where it was.
            t += (turns[k].pivot - turns[k].rotation * turns[k].pivot) * w[k];
        }
        float det = a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) - a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
                    a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
        // Opposed turns can flatten the blend: no turn and a half turn about z, mixed evenly, give
        // diag(0, 0, 1) with determinant 0. Such a map has no inverse, so the vertex stays as it
        // is.
        if (std::fabs(det) < 1e-6f) continue;
        float inv[3][3];
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) {
                // Stepping the indices round in a cycle gives the cofactors their signs, and
                // taking rows from c and columns from r transposes them. For r = 0, c = 1 this is
                // (a[2][1] * a[0][2] - a[2][2] * a[0][1]) / det.
                int r1 = (c + 1) % 3, r2 = (c + 2) % 3, c1 = (r + 1) % 3, c2 = (r + 2) % 3;
                inv[r][c] = (a[r1][c1] * a[r2][c2] - a[r1][c2] * a[r2][c1]) / det;
            }
        auto apply = [&](const float m[3][3], Vector3 v) {
            return Vector3(m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z, m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z,
                           m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z);
        };
        positions[i] = apply(inv, positions[i] - t);
        // Normals go by the transpose of the forward map.
        float at[3][3];
        // Normals need the inverse transpose of the map that moves the positions. That map is
        // already the inverse of A, so the two inversions cancel and leave A's transpose.
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) at[r][c] = a[c][r];
        Vector3 n = apply(at, normals[i]);
        if (n.sqrMagnitude() > 1e-12f) normals[i] = n.normalized();
    }
}

// fromLatitude is in degrees: -90 gives the whole ellipsoid, 0 the upper half, left open below.
// The radii must not be zero, since the normals divide by them.
void MeshBuild::Ellipsoid(int material, int bone, Vector3 c, Vector3 r, int segments, int rings, float fromLatitude) {
    int base = VertexCount();
    for (int i = 0; i <= rings; ++i) {
        float low = fromLatitude * Pi / 180;
        float lat = low + (Pi / 2 - low) * static_cast<float>(i) / rings;
        for (int j = 0; j <= segments; ++j) {
            float lon = 2 * Pi * static_cast<float>(j) / segments;
            Vector3 unit(std::cos(lat) * std::sin(lon), std::sin(lat), std::cos(lat) * std::cos(lon));
            Vector3 p(c.x + r.x * unit.x, c.y + r.y * unit.y, c.z + r.z * unit.z);
            // Dividing by the radii gives the true normal of a stretched sphere. With radii (2, 1,
            // 1), halfway up the x side, it is along (0.35, 0.71, 0), steeper than the direction
            // from the centre.
            AddVertex(p, Vector3(unit.x / r.x, unit.y / r.y, unit.z / r.z), bone);
        }
    }
    const int row = segments + 1;
    for (int i = 0; i < rings; ++i)
        for (int j = 0; j < segments; ++j) {
            int a = base + i * row + j, b = a + 1, d = a + row, e = d + 1;
            AddTriangle(material, a, b, d);
            AddTriangle(material, b, e, d);
        }
}

// A tapered tube from a to b, closed at both ends. The two points must differ, or there is no
// axis, and flatten must not be zero, as the normals divide by it.
void MeshBuild::Limb(int material, int bone, Vector3 a, Vector3 b, float ra, float rb, int segments, float flatten) {
    Vector3 axis = (b - a).normalized();
    Vector3 side = Vector3::Cross(axis, Vector3::forward);
    // A limb that runs along forward makes the first cross product vanish, so right is used for it
    // instead.
    if (side.sqrMagnitude() < 1e-6f) side = Vector3::Cross(axis, Vector3::right);
    side = side.normalized();
    Vector3 other = Vector3::Cross(side, axis).normalized();
    int base = VertexCount();
    for (int end = 0; end < 2; ++end) {
        Vector3 c = end ? b : a;
        float r = end ? rb : ra;
        for (int j = 0; j < segments; ++j) {
            float t = 2 * Pi * static_cast<float>(j) / segments;
            // flatten scales the side direction only. On an upright limb side is right, so 0.5
            // with a radius of 0.1 makes it 0.05 to each side and 0.1 to front and back.
            Vector3 dir = side * (std::cos(t) * flatten) + other * std::sin(t);
            AddVertex(c + dir * r, side * std::cos(t) / flatten + other * std::sin(t), bone);
        }
    }
    // The cap points stand half a radius beyond the ends, so the limb reaches past a and b and
    // closes in a low cone.
    int capA = AddVertex(a - axis * (ra * 0.5f), axis * -1.0f, bone);
    int capB = AddVertex(b + axis * (rb * 0.5f), axis, bone);
    for (int j = 0; j < segments; ++j) {
        // The last segment joins back to the first vertex of the ring, so no column has to be
        // doubled.
        int k = (j + 1) % segments;
        int a0 = base + j, a1 = base + k, b0 = base + segments + j, b1 = base + segments + k;
        AddTriangle(material, a0, b0, a1);
        AddTriangle(material, a1, b0, b1);
        AddTriangle(material, capA, a0, a1);
        AddTriangle(material, capB, b1, b0);
    }
}

// h holds half the size along each axis. Each face has four vertices of its own, 24 in all,
// because the corners need a separate normal per face to look sharp.
void MeshBuild::Box(int material, int bone, Vector3 c, Vector3 h) {
    const Vector3 axes[3] = {Vector3::right, Vector3::up, Vector3::forward};
    for (int f = 0; f < 6; ++f) {
        // f / 2 picks the axis and odd numbers the negative side: f = 3 is the face pointing down.
        Vector3 n = axes[f / 2] * (f % 2 ? -1.0f : 1.0f);
        Vector3 u = axes[(f / 2 + 1) % 3], v = axes[(f / 2 + 2) % 3];
        Vector3 centre(c.x + n.x * h.x, c.y + n.y * h.y, c.z + n.z * h.z);
        auto scaled = [&](Vector3 d) { return Vector3(d.x * h.x, d.y * h.y, d.z * h.z); };
        int q[4];
        for (int k = 0; k < 4; ++k) {
            // Goes round the face as (-,-), (+,-), (+,+), (-,+), so that 0 and 2 are opposite
            // corners and the two triangles below fill it.
            float su = (k == 1 || k == 2) ? 1.0f : -1.0f, sv = k >= 2 ? 1.0f : -1.0f;
            q[k] = AddVertex(centre + scaled(u * su) + scaled(v * sv), n, bone);
        }
        AddTriangle(material, q[0], q[1], q[2]);
        AddTriangle(material, q[0], q[2], q[3]);
    }
}

// The position is relative to the parent, and a negative parent makes a root.
int FigureBuilder::AddNode(const std::string& name, int parent, Vector3 localPosition) {
    nodes_.push_back({name, parent, localPosition, -1, -1, nullptr});
    return static_cast<int>(nodes_.size()) - 1;
}

int FigureBuilder::Find(const std::string& name) const {
    for (size_t i = 0; i < nodes_.size(); ++i)
        if (nodes_[i].name == name) return static_cast<int>(i);
    return -1;
}

// Nodes have no rotation or scale at rest, so adding up the local positions to the root is enough:
// (0, 1, 0) under a parent at (0, 0.5, 0) is at (0, 1.5, 0).
Vector3 FigureBuilder::RestWorld(int node) const {
    Vector3 p;
    for (int n = node; n >= 0; n = nodes_[static_cast<size_t>(n)].parent) p += nodes_[static_cast<size_t>(n)].position;
    return p;
}

// Built from the node upwards by putting each parent's name in front, root first, as in
// "Root/Hips/Spine".
std::string FigureBuilder::Path(int node) const {
    std::string path;
    for (int n = node; n >= 0; n = nodes_[static_cast<size_t>(n)].parent)
        path = path.empty() ? nodes_[static_cast<size_t>(n)].name : nodes_[static_cast<size_t>(n)].name + "/" + path;
    return path;
}

int FigureBuilder::AddMaterial(const std::string& name, Color c, float roughness) {
    materials_.push_back({{"name", name},
                          {"pbrMetallicRoughness", {{"baseColorFactor", {c.r, c.g, c.b, 1.0}}, {"metallicFactor", 0.0}, {"roughnessFactor", roughness}}}});
    return static_cast<int>(materials_.size()) - 1;
}

void FigureBuilder::AttachMesh(int node, const std::string& meshName, const MeshBuild& mesh) {
    nodes_[static_cast<size_t>(node)].mesh = static_cast<int>(meshes_.size());
    meshes_.push_back({meshName, mesh, {}});
}

// joints holds node numbers, and a vertex's bone is a place in this list: bone 2 follows the node
// joints[2]. The list must not be empty, since Write takes an empty one to mean a mesh without a
// skin.
void FigureBuilder::AttachSkin(int node, const std::string& meshName, const MeshBuild& mesh, const std::vector<int>& joints) {
    nodes_[static_cast<size_t>(node)].mesh = static_cast<int>(meshes_.size());
    meshes_.push_back({meshName, mesh, joints});
}

// A track that isn't empty needs one value for each entry in times, because its keys share that
// one list.
void FigureBuilder::AddClip(const std::string& name, const std::vector<float>& times, const std::map<int, Track>& tracks) {
    clips_.push_back({name, times, tracks});
}

modelgen::GltfWriter FigureBuilder::Write() const {
    modelgen::GltfWriter w;
    for (const auto& m : materials_) w.Add("materials", m);

    for (const auto& pm : meshes_) {
        const MeshBuild& b = pm.build;
        std::vector<float> pos, nrm;
        for (size_t i = 0; i < b.positions.size(); ++i) {
            PutMirrored(pos, b.positions[i]);
            PutMirrored(nrm, b.normals[i]);
        }
        Json attrs = {{"POSITION", w.AddFloats(pos, "VEC3", true, 34962)}, {"NORMAL", w.AddFloats(nrm, "VEC3", false, 34962)}};
        if (!pm.joints.empty()) {
            std::vector<std::uint8_t> j;
            std::vector<float> wt;
            for (size_t i = 0; i < b.positions.size(); ++i) {
                // Joint numbers are written as bytes, so a skin can address at most 256 joints.
                j.insert(j.end(), {static_cast<std::uint8_t>(b.bone0[i]), static_cast<std::uint8_t>(b.bone1[i]), 0, 0});
                wt.insert(wt.end(), {1 - b.weight1[i], b.weight1[i], 0, 0});
            }
            attrs["JOINTS_0"] = w.AddJoints(j);
            attrs["WEIGHTS_0"] = w.AddFloats(wt, "VEC4", false, 34962);
        }
        Json targets = Json::array();
        Json names = Json::array();
        for (const auto& s : b.shapes) {
            std::vector<float> d;
            for (Vector3 v : s.deltas) PutMirrored(d, v);
            targets.push_back({{"POSITION", w.AddFloats(d, "VEC3", true)}});
            names.push_back(s.name);
        }
        Json prims = Json::array();
        // One primitive per material; they share the vertex data and differ in their indices,
        // which are 16-bit, so a mesh must stay within 65536 vertices.
        for (const auto& [material, tris] : b.triangles) {
            // The mirror turns the winding; swapping two corners turns it back.
            std::vector<std::uint16_t> idx;
            for (size_t i = 0; i < tris.size(); i += 3)
                idx.insert(idx.end(), {static_cast<std::uint16_t>(tris[i]), static_cast<std::uint16_t>(tris[i + 2]), static_cast<std::uint16_t>(tris[i + 1])});
            Json p = {{"attributes", attrs}, {"indices", w.AddIndices16(idx)}, {"material", material}};
            if (!targets.empty()) p["targets"] = targets;
            prims.push_back(p);
        }
        Json mesh = {{"name", pm.name}, {"primitives", prims}};
        if (!names.empty()) {
            mesh["weights"] = std::vector<float>(names.size(), 0.0f);
            mesh["extras"] = {{"targetNames", names}};
        }
        w.Add("meshes", mesh);
        if (!pm.joints.empty()) {
            std::vector<float> ibm;
            for (int joint : pm.joints) {
                Vector3 p = RestWorld(joint);
                // The joints are unrotated at rest, so the inverse is a plain shift by minus the
                // rest position. Mirrored, that position is (-x, y, z), which makes the shift (x,
                // -y, -z).
                ibm.insert(ibm.end(), {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, p.x, -p.y, -p.z, 1});
            }
            w.Add("skins", {{"joints", pm.joints}, {"skeleton", pm.joints[0]}, {"inverseBindMatrices", w.AddFloats(ibm, "MAT4")}});
        }
    }

    std::vector<std::vector<int>> children(nodes_.size());
    std::vector<int> roots;
    for (size_t i = 0; i < nodes_.size(); ++i) {
        if (nodes_[i].parent < 0) roots.push_back(static_cast<int>(i));
        else children[static_cast<size_t>(nodes_[i].parent)].push_back(static_cast<int>(i));
    }
    int skinIndex = 0;
    // Counts skins as the loop above added them, skipping meshes without joints: skinned, plain,
    // skinned gives 0, -1, 1.
    std::vector<int> skinOfMesh(meshes_.size(), -1);
    for (size_t m = 0; m < meshes_.size(); ++m)
        if (!meshes_[m].joints.empty()) skinOfMesh[m] = skinIndex++;
    for (size_t i = 0; i < nodes_.size(); ++i) {
        const Node& n = nodes_[i];
        Json j = {{"name", n.name}};
        if (n.position.sqrMagnitude() > 0) j["translation"] = {-n.position.x, n.position.y, n.position.z};
        if (!children[i].empty()) j["children"] = children[i];
        if (n.mesh >= 0) {
            j["mesh"] = n.mesh;
            if (skinOfMesh[static_cast<size_t>(n.mesh)] >= 0) j["skin"] = skinOfMesh[static_cast<size_t>(n.mesh)];
        }
        if (!n.extras.is_null()) j["extras"] = n.extras;
        w.Add("nodes", j);
    }
    w.doc["scenes"] = Json::array({{{"nodes", roots}}});
    w.doc["scene"] = 0;

    for (const auto& clip : clips_) {
        int input = w.AddFloats(clip.times, "SCALAR", true);
        Json samplers = Json::array(), channels = Json::array();
        for (const auto& [node, track] : clip.tracks) {
            if (!track.positions.empty()) {
                std::vector<float> v;
                for (Vector3 p : track.positions) PutMirrored(v, p);
                // samplers.size() is read before the sampler is pushed, so the channel points at
                // the one added next; the two lines must keep this order.
                channels.push_back({{"sampler", samplers.size()}, {"target", {{"node", node}, {"path", "translation"}}}});
                samplers.push_back({{"input", input}, {"output", w.AddFloats(v, "VEC3")}, {"interpolation", "LINEAR"}});
            }
            if (!track.rotations.empty()) {
                std::vector<float> v;
                // Mirroring x keeps a rotation's x part and turns y and z round: 90 degrees about
                // y, (0, 0.71, 0, 0.71), becomes (0, -0.71, 0, 0.71).
                for (Quaternion q : track.rotations) v.insert(v.end(), {q.x, -q.y, -q.z, q.w});
                channels.push_back({{"sampler", samplers.size()}, {"target", {{"node", node}, {"path", "rotation"}}}});
                samplers.push_back({{"input", input}, {"output", w.AddFloats(v, "VEC4")}, {"interpolation", "LINEAR"}});
            }
        }
        w.Add("animations", {{"name", clip.name}, {"samplers", samplers}, {"channels", channels}});
    }
    if (!assetExtras.is_null()) w.doc["asset"]["extras"] = assetExtras;
    return w;
}

}  // namespace vestrel::performergen
