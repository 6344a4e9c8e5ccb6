/*
 * Stores a mesh's vertex attributes, submesh index lists and blend shapes, checks edits to them
 * and derives bounds, normals, tangents and the map from vertices to submeshes. Vertices must be
 * set first, since their count limits the triangle indices and fixes the length of per-vertex
 * arrays. Index edits refresh the cached largest index and the triangles stamp, and gpu.Touch()
 * marks edits to uploaded data. Once DropCpuCopy has run, calls that need the arrays throw until
 * Clear makes the mesh readable again.
 */
#include "engine/render/Mesh.h"

#include <algorithm>
#include <stdexcept>

#include "engine/core/ArgumentError.h"
#include "engine/render/Graphics.h"

namespace vestrel {
namespace {
int NextMeshId() {
    static int next = 1;
    return next++;
}
// One counter serves all meshes, so a stamp identifies one state of one mesh's triangles and two
// meshes do not share a value.
std::uint64_t NextTrianglesStamp() {
    static std::uint64_t next = 1;
    return next++;
}
}  // namespace

// subMeshes_ and indexCounts_ run in parallel and must keep the same length; both start with one
// empty submesh, the minimum SetSubMeshCount accepts.
Mesh::Mesh() : id_(NextMeshId()), trianglesStamp_(NextTrianglesStamp()) {
    subMeshes_.resize(1);
    indexCounts_.resize(1);
}

std::shared_ptr<Mesh> Mesh::Clone() const {
    RequireReadable("copy it");
    // The constructor gives the clone its own id and triangles stamp. The vertex-to-submesh map is
    // not copied, as it is rebuilt on demand.
    auto m = std::make_shared<Mesh>();
    m->name = name;
    m->vertices_ = vertices_;
    m->normals_ = normals_;
    m->tangents_ = tangents_;
    m->uv0_ = uv0_;
    m->uv1_ = uv1_;
    m->colors_ = colors_;
    m->boneWeights_ = boneWeights_;
    m->bindposes_ = bindposes_;
    m->blendShapes_ = blendShapes_;
    m->subMeshes_ = subMeshes_;
    m->indexCounts_ = indexCounts_;
    m->maxIndex_ = maxIndex_;
    m->vertexCount_ = vertexCount_;
    m->indexFormat_ = indexFormat_;
    m->bounds_ = bounds_;
    return m;
}

void Mesh::RequireReadable(const char* what) const {
    if (!readable_) throw std::logic_error(std::string("Mesh '") + name + "' is not readable: cannot " + what);
}

template <class T>
void Mesh::CheckLength(const std::vector<T>& a, const char* param) const {
    // An empty array passes for any vertex count: it is how an attribute gets removed.
    if (!a.empty() && a.size() != static_cast<size_t>(vertexCount_))
        throw ArgumentError(param, "Array length does not match the vertex count");
}

// Must run after an index list changes. It takes the largest of the submeshes' own maxima (11 and
// 7 give 11), drops the vertex-to-submesh map and draws a new stamp.
void Mesh::RecountMaxIndex() {
    std::uint32_t m = 0;
    for (const auto& s : subMeshes_) m = std::max(m, s.maxIndex);
    maxIndex_ = m;
    vertexSubmeshes_.clear();
    trianglesStamp_ = NextTrianglesStamp();
}

const std::vector<int>& Mesh::VertexSubmeshes() const {
    // The size doubles as the validity flag: clearing the list makes it differ from the vertex
    // count, which forces a rebuild. Code that changes indices must therefore clear it, or stale
    // owners are returned.
    if (vertexSubmeshes_.size() == vertices_.size()) return vertexSubmeshes_;
    vertexSubmeshes_.assign(vertices_.size(), NoSubmesh);
    sharedVertices_.clear();
    bool shared = false;
    for (size_t s = 0; s < subMeshes_.size(); ++s)
        for (auto i : subMeshes_[s].indices) {
            int& owner = vertexSubmeshes_[i];
            // An owner goes from NoSubmesh to one submesh and then to SeveralSubmeshes, where it
            // stays. A vertex used by submesh 0, then 1, then 0 again ends as SeveralSubmeshes.
            owner = owner == NoSubmesh || owner == static_cast<int>(s) ? static_cast<int>(s) : SeveralSubmeshes;
            shared = shared || owner == SeveralSubmeshes;
        }
    // The second walk over the indices is needed only when some vertex has several owners.
    if (shared) {
        for (size_t s = 0; s < subMeshes_.size(); ++s)
            for (auto i : subMeshes_[s].indices)
                if (vertexSubmeshes_[i] == SeveralSubmeshes) sharedVertices_.push_back({i, static_cast<int>(s)});
        std::sort(sharedVertices_.begin(), sharedVertices_.end(), [](const SharedVertex& a, const SharedVertex& b) {
            return a.vertex != b.vertex ? a.vertex < b.vertex : a.submesh < b.submesh;
        });
        // A vertex is pushed once for each index that names it, so repeats are common. Sorting
        // puts them side by side for unique: (4,1), (4,0), (4,0) becomes (4,0), (4,1).
        sharedVertices_.erase(std::unique(sharedVertices_.begin(), sharedVertices_.end(),
                                          [](const SharedVertex& a, const SharedVertex& b) {
                                              return a.vertex == b.vertex && a.submesh == b.submesh;
                                          }),
                              sharedVertices_.end());
    }
    return vertexSubmeshes_;
}

const std::vector<Mesh::SharedVertex>& Mesh::SharedVertices() const {
    // Called for its side effect: a rebuild of the owners also fills sharedVertices_.
    VertexSubmeshes();
    // With no vertices the owners' list is always current, so the pairs may not be.
    if (vertices_.empty()) sharedVertices_.clear();
    return sharedVertices_;
}

// Takes boxes worked out elsewhere. It needs no vertex data, so it also works on a mesh that is no
// longer readable.
void Mesh::SetComputedBounds(const Bounds& all, const std::vector<Bounds>& perSubmesh) {
    if (perSubmesh.size() != subMeshes_.size()) throw ArgumentError("perSubmesh", "One box a submesh");
    bounds_ = all;
    for (size_t s = 0; s < subMeshes_.size(); ++s) subMeshes_[s].bounds = perSubmesh[s];
}

void Mesh::SetVertices(std::vector<Vector3> v) { SwapVertices(v); }

// Exchanges storage with the caller, who gets the previous positions back in `v` and can reuse
// that memory. If a check throws, neither side has changed.
void Mesh::SwapVertices(std::vector<Vector3>& v) {
    RequireReadable("set vertices");
    bool anyIndex = false;
    for (const auto& s : subMeshes_) anyIndex |= !s.indices.empty();
    // A largest index of 0 can mean no indices at all or only vertex 0, hence the separate
    // anyIndex test. With a largest index of 7, at least 8 vertices are needed.
    if (anyIndex && MaxIndex() >= v.size())
        throw ArgumentError("vertices", "Fewer vertices than the triangles reference");
    size_t n = v.size();
    // Owners depend on the indices and not on positions, so moving the same number of vertices
    // keeps the map.
    if (n != vertices_.size()) vertexSubmeshes_.clear();
    vertices_.swap(v);
    vertexCount_ = static_cast<int>(n);
    // Attribute arrays of the old length no longer fit.
    if (normals_.size() != n) normals_.clear();
    if (tangents_.size() != n) tangents_.clear();
    if (uv0_.size() != n) uv0_.clear();
    if (uv1_.size() != n) uv1_.clear();
    if (colors_.size() != n) colors_.clear();
    if (boneWeights_.size() != n) boneWeights_.clear();
    gpu.Touch();
}

void Mesh::SetNormals(std::vector<Vector3> n) { SwapNormals(n); }
void Mesh::SwapNormals(std::vector<Vector3>& n) { RequireReadable("set normals"); CheckLength(n, "normals"); normals_.swap(n); gpu.Touch(); }
void Mesh::SetTangents(std::vector<Vector4> t) { RequireReadable("set tangents"); CheckLength(t, "tangents"); tangents_ = std::move(t); gpu.Touch(); }
void Mesh::SetColors(std::vector<Color> c) { RequireReadable("set colours"); CheckLength(c, "colors"); colors_ = std::move(c); gpu.Touch(); }
void Mesh::SetBoneWeights(std::vector<BoneWeight> w) { RequireReadable("set bone weights"); CheckLength(w, "boneWeights"); boneWeights_ = std::move(w); gpu.Touch(); }
// Bind poses are not per vertex, so there is no length to check against the vertex count.
void Mesh::SetBindposes(std::vector<Matrix4x4> b) { RequireReadable("set bind poses"); bindposes_ = std::move(b); }

void Mesh::SetUVs(int channel, std::vector<Vector2> uv) {
    RequireReadable("set UVs");
    if (channel != 0 && channel != 1) throw ArgumentError("channel", "UV channel must be 0 or 1");
    CheckLength(uv, "uvs");
    (channel == 0 ? uv0_ : uv1_) = std::move(uv);
    gpu.Touch();
}

void Mesh::SetSubMeshCount(int count) {
    RequireReadable("set the submesh count");
    if (count < 1) throw ArgumentError("count", "A mesh has at least one submesh");
    // Growing adds empty submeshes at the end; shrinking discards the last ones with their
    // indices, which can lower the largest index.
    subMeshes_.resize(static_cast<size_t>(count));
    indexCounts_.resize(static_cast<size_t>(count));
    RecountMaxIndex();
    gpu.Touch();
}

// Replaces one submesh's index list. baseVertex is added to each index before it is checked and
// stored: {0, 1, 2} with baseVertex 4 is kept as {4, 5, 6} and needs at least 7 vertices.
void Mesh::SetTriangles(const std::vector<int>& triangles, int submesh, bool calculateBounds, int baseVertex) {
    RequireReadable("set triangles");
    if (submesh < 0 || submesh >= subMeshCount()) throw ArgumentError("submesh", "No such submesh");
    if (triangles.size() % 3 != 0) throw ArgumentError("triangles", "Index count is not a multiple of three");
    // The check finds the submesh's largest index on the way, so the mesh's
    // largest is a look over the submeshes instead of a walk of every index.
    long long largest = -1, smallest = 0;
    for (int t : triangles) {
        // Widened before adding, so a large index plus baseVertex cannot overflow int and slip
        // past the range check.
        long long idx = static_cast<long long>(t) + baseVertex;
        largest = std::max(largest, idx);
        smallest = std::min(smallest, idx);
    }
    // Nothing has been written yet, so a bad list leaves the mesh as it was. An empty list keeps
    // largest at -1 and smallest at 0 and passes, which empties the submesh.
    if (smallest < 0 || largest >= vertexCount_) {
        long long bad = 0;
        for (int t : triangles) {  // the first one out, as a reader of the list would find it
            long long idx = static_cast<long long>(t) + baseVertex;
            if (idx < 0 || idx >= vertexCount_) {
                bad = idx;
                break;
            }
        }
        throw ArgumentError("triangles", "Index " + std::to_string(bad) + " outside the vertex array");
    }
    // 65535 still fits 16 bits; 65536 switches the mesh to 32-bit indices. A later, smaller list
    // does not switch it back.
    if (largest > 0xFFFF) indexFormat_ = IndexFormat::UInt32;
    // Into the submesh's own array: a mesh rebuilt every frame keeps its storage.
    auto& sm = subMeshes_[static_cast<size_t>(submesh)];
    sm.indices.resize(triangles.size());
    for (size_t i = 0; i < triangles.size(); ++i) sm.indices[i] = static_cast<std::uint32_t>(triangles[i] + baseVertex);
    sm.maxIndex = largest < 0 ? 0 : static_cast<std::uint32_t>(largest);
    indexCounts_[static_cast<size_t>(submesh)] = static_cast<int>(sm.indices.size());
    RecountMaxIndex();
    // This walks the whole mesh, not just this submesh, so when filling several submeshes it is
    // cheaper to pass false and recalculate once at the end.
    if (calculateBounds) RecalculateBounds();
    gpu.Touch();
}

std::vector<int> Mesh::GetTriangles(int submesh) const {
    RequireReadable("read triangles");
    if (submesh < 0 || submesh >= subMeshCount()) throw ArgumentError("submesh", "No such submesh");
    const auto& src = subMeshes_[static_cast<size_t>(submesh)].indices;
    return std::vector<int>(src.begin(), src.end());
}

// Answers from the separate counts, which outlive the index arrays, so it works on a mesh that is
// no longer readable.
int Mesh::GetIndexCount(int submesh) const {
    if (submesh < 0 || submesh >= subMeshCount()) throw ArgumentError("submesh", "No such submesh");
    return indexCounts_[static_cast<size_t>(submesh)];
}

int Mesh::TriangleCount() const {
    int n = 0;
    for (int c : indexCounts_) n += c / 3;
    return n;
}

void Mesh::SetIndexFormat(IndexFormat format) {
    if (format == IndexFormat::UInt16 && readable_ && MaxIndex() > 0xFFFF)
        throw ArgumentError("format", "16-bit indices cannot address this mesh's vertices");
    indexFormat_ = format;
    gpu.Touch();
}

// Adds a frame to the named shape, creating the shape if needed. Position deltas are required for
// every vertex; normal and tangent deltas may be empty.
void Mesh::AddBlendShapeFrame(const std::string& shapeName, float frameWeight, std::vector<Vector3> dv,
                              std::vector<Vector3> dn, std::vector<Vector3> dt) {
    RequireReadable("add blend shapes");
    if (dv.size() != static_cast<size_t>(vertexCount_))
        throw ArgumentError("deltaVertices", "Delta array length does not match the vertex count");
    if (!dn.empty() && dn.size() != dv.size()) throw ArgumentError("deltaNormals", "Delta array length mismatch");
    if (!dt.empty() && dt.size() != dv.size()) throw ArgumentError("deltaTangents", "Delta array length mismatch");
    int index = GetBlendShapeIndex(shapeName);
    if (index < 0) {
        // A new shape has no frames, so the weight check below cannot reject it; a refused call
        // therefore never leaves an empty shape behind.
        blendShapes_.push_back(BlendShape{shapeName, {}});
        index = blendShapeCount() - 1;
    }
    auto& frames = blendShapes_[static_cast<size_t>(index)].frames;
    // Weights must rise strictly within a shape: 50 then 100 is accepted, a second 50 throws.
    if (!frames.empty() && frameWeight <= frames.back().weight)
        throw ArgumentError("frameWeight", "Frame weights must increase");
    frames.push_back(BlendShapeFrame{frameWeight, std::move(dv), std::move(dn), std::move(dt)});
}

int Mesh::GetBlendShapeIndex(const std::string& shapeName) const {
    for (int i = 0; i < blendShapeCount(); ++i)
        if (blendShapes_[static_cast<size_t>(i)].name == shapeName) return i;
    return -1;
}

void Mesh::ClearBlendShapes() { blendShapes_.clear(); }

// A submesh's box covers only the vertices its indices name, while the mesh's box covers every
// vertex, used or not. Each box starts with zero size at its first point and grows; without points
// it stays a default Bounds.
void Mesh::RecalculateBounds() {
    RequireReadable("recalculate bounds");
    Bounds all;
    bool first = true;
    for (auto& sm : subMeshes_) {
        Bounds b;
        bool any = false;
        for (auto i : sm.indices) {
            if (!any) { b = Bounds(vertices_[i], Vector3::zero); any = true; }
            else b.Encapsulate(vertices_[i]);
        }
        sm.bounds = b;
    }
    for (const auto& v : vertices_) {
        if (first) { all = Bounds(v, Vector3::zero); first = false; }
        else all.Encapsulate(v);
    }
    bounds_ = all;
}

void Mesh::RecalculateNormals() {
    RequireReadable("recalculate normals");
    std::vector<Vector3> n(vertices_.size());
    for (const auto& sm : subMeshes_)
        for (size_t t = 0; t + 2 < sm.indices.size(); t += 3) {
            auto a = sm.indices[t], b = sm.indices[t + 1], c = sm.indices[t + 2];
            // The cross product is left unnormalised: its length is twice the triangle's area, so
            // larger faces weigh more in the sum at each shared vertex.
            Vector3 face = Vector3::Cross(vertices_[b] - vertices_[a], vertices_[c] - vertices_[a]);
            n[a] += face;
            n[b] += face;
            n[c] += face;
        }
    for (auto& v : n) v = v.normalized();
    normals_ = std::move(n);
    gpu.Touch();
}

void Mesh::RecalculateTangents() {
    RequireReadable("recalculate tangents");
    // Tangents need both UVs and normals, so normals must be set or recalculated first; without
    // either, existing tangents stay as they are.
    if (uv0_.empty() || normals_.empty()) return;
    std::vector<Vector3> tan(vertices_.size()), bit(vertices_.size());
    for (const auto& sm : subMeshes_)
        for (size_t t = 0; t + 2 < sm.indices.size(); t += 3) {
            auto a = sm.indices[t], b = sm.indices[t + 1], c = sm.indices[t + 2];
            Vector3 e1 = vertices_[b] - vertices_[a], e2 = vertices_[c] - vertices_[a];
            Vector2 d1 = uv0_[b] - uv0_[a], d2 = uv0_[c] - uv0_[a];
            float det = d1.x * d2.y - d2.x * d1.y;
            // A triangle whose UVs have no area gives no tangent direction, and dividing by its
            // determinant would blow up, so it adds nothing.
            if (std::fabs(det) < 1e-12f) continue;
            float r = 1.0f / det;
            // Solves for the directions in which U (s) and V (u) grow across the triangle. With UV
            // edges d1 = (1, 0) and d2 = (0, 1), det is 1, s is e1 and u is e2.
            Vector3 s = (e1 * d2.y - e2 * d1.y) * r, u = (e2 * d1.x - e1 * d2.x) * r;
            for (auto i : {a, b, c}) { tan[i] += s; bit[i] += u; }
        }
    tangents_.resize(vertices_.size());
    for (size_t i = 0; i < vertices_.size(); ++i) {
        Vector3 nn = normals_[i];
        // Removes the part of the summed tangent that lies along the normal, so that the two are
        // perpendicular.
        Vector3 t = (tan[i] - nn * Vector3::Dot(nn, tan[i])).normalized();
        // w records handedness: -1 where the UVs are mirrored, so the bitangent can be rebuilt as
        // cross(normal, tangent) * w.
        float w = Vector3::Dot(Vector3::Cross(nn, t), bit[i]) < 0 ? -1.0f : 1.0f;
        tangents_[i] = Vector4(t, w);
    }
    gpu.Touch();
}

// Has no readable check on purpose of use: it is the way back for a mesh whose arrays were
// dropped. Bind poses and the index format are kept.
void Mesh::Clear() {
    vertices_.clear(); normals_.clear(); tangents_.clear(); uv0_.clear(); uv1_.clear(); colors_.clear();
    boneWeights_.clear(); blendShapes_.clear();
    subMeshes_.assign(1, SubMesh{});
    indexCounts_.assign(1, 0);
    maxIndex_ = 0;
    vertexSubmeshes_.clear();
    trianglesStamp_ = NextTrianglesStamp();
    vertexCount_ = 0;
    bounds_ = Bounds();
    readable_ = true;
    dropAfterUpload_ = false;
    gpu.Touch();
}

void Mesh::UploadMeshData(bool markNoLongerReadable) {
    // Set before the backend is called, so the flag is in place when PrepareMesh runs. The arrays
    // are not dropped here, and with no backend the mesh is only marked as changed.
    dropAfterUpload_ = markNoLongerReadable;
    gpu.Touch();
    if (RenderBackend* backend = Graphics::backend()) backend->PrepareMesh(*this);
}

// Empties the vertex, index and blend shape data but leaves the vertex count, index counts,
// largest index and bounds, so size and bounds queries that use them still work.
void Mesh::DropCpuCopy() {
    vertices_ = {}; normals_ = {}; tangents_ = {}; uv0_ = {}; uv1_ = {}; colors_ = {}; boneWeights_ = {};
    blendShapes_ = {};
    for (auto& s : subMeshes_) s.indices = {};
    vertexSubmeshes_ = {};
    trianglesStamp_ = NextTrianglesStamp();
    readable_ = false;
}

}  // namespace vestrel
