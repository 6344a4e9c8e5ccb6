#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Matrix4x4.h"
#include "engine/core/Vector2.h"
#include "engine/core/Vector3.h"
#include "engine/core/Vector4.h"
#include "engine/render/Bounds.h"
#include "engine/render/GpuResource.h"

namespace vestrel {

enum class IndexFormat { UInt16, UInt32 };

struct BoneWeight {
    float weight0 = 0, weight1 = 0, weight2 = 0, weight3 = 0;
    int boneIndex0 = 0, boneIndex1 = 0, boneIndex2 = 0, boneIndex3 = 0;
};

struct BlendShapeFrame {
    float weight = 100;  // the shape's weight at which this frame is reached
    std::vector<Vector3> deltaVertices, deltaNormals, deltaTangents;
};

struct BlendShape {
    std::string name;
    std::vector<BlendShapeFrame> frames;
};

struct SubMesh {
    std::vector<std::uint32_t> indices;  // triangles
    Bounds bounds;
    std::uint32_t maxIndex = 0;  // the largest of indices, 0 for none
};

// Triangle geometry with its vertex attributes. Front faces follow the
// left-handed rule: (p1 - p0) x (p2 - p0) points out of the front. Arrays that
// do not fit the vertex count, and indices outside it, are refused with
// ArgumentError rather than reaching the GPU.
class Mesh {
public:
    Mesh();
    Mesh(const Mesh&) = delete;
    Mesh& operator=(const Mesh&) = delete;

    std::string name;
    int id() const { return id_; }

    // A new mesh (own id, nothing on the GPU yet) with every array of this
    // one: vertices and attributes, submeshes, bone weights, bind poses, blend
    // shapes and bounds. Repairs edit such copies, never a shared asset.
    // Needs the CPU copy.
    std::shared_ptr<Mesh> Clone() const;

    // Vertices first: every other array must then have the same length (or be
    // empty). A smaller vertex array than the triangles reference is refused.
    void SetVertices(std::vector<Vector3> v);
    // As SetVertices, handing the old array back in `v`: a mesh rebuilt
    // every frame then reuses its storage.
    void SwapVertices(std::vector<Vector3>& v);
    void SwapNormals(std::vector<Vector3>& n);
    void SetNormals(std::vector<Vector3> n);
    void SetTangents(std::vector<Vector4> t);
    void SetUVs(int channel, std::vector<Vector2> uv);  // channel 0 or 1
    void SetColors(std::vector<Color> c);
    void SetBoneWeights(std::vector<BoneWeight> w);
    void SetBindposes(std::vector<Matrix4x4> b);

    const std::vector<Vector3>& vertices() const { return vertices_; }
    const std::vector<Vector3>& normals() const { return normals_; }
    const std::vector<Vector4>& tangents() const { return tangents_; }
    const std::vector<Vector2>& uv() const { return uv0_; }
    const std::vector<Vector2>& uv2() const { return uv1_; }
    const std::vector<Color>& colors() const { return colors_; }
    const std::vector<BoneWeight>& boneWeights() const { return boneWeights_; }
    const std::vector<Matrix4x4>& bindposes() const { return bindposes_; }
    int vertexCount() const { return vertexCount_; }

    int subMeshCount() const { return static_cast<int>(subMeshes_.size()); }
    void SetSubMeshCount(int count);
    // A multiple of three indices into the vertex array. With UInt16 and an
    // index above 65,535 the mesh switches itself to UInt32 rather than wrap.
    void SetTriangles(const std::vector<int>& triangles, int submesh = 0, bool calculateBounds = true,
                      int baseVertex = 0);
    std::vector<int> GetTriangles(int submesh = 0) const;
    const std::vector<std::uint32_t>& indices(int submesh) const { return subMeshes_.at(submesh).indices; }
    int GetIndexCount(int submesh) const;
    int TriangleCount() const;  // over all submeshes, kept after the CPU copy is dropped
    IndexFormat indexFormat() const { return indexFormat_; }
    // Refuses UInt16 while an index above 65,535 is in use.
    void SetIndexFormat(IndexFormat format);

    void AddBlendShapeFrame(const std::string& shapeName, float frameWeight, std::vector<Vector3> deltaVertices,
                            std::vector<Vector3> deltaNormals = {}, std::vector<Vector3> deltaTangents = {});
    int blendShapeCount() const { return static_cast<int>(blendShapes_.size()); }
    const std::string& GetBlendShapeName(int index) const { return blendShapes_.at(index).name; }
    int GetBlendShapeIndex(const std::string& shapeName) const;  // -1 when none
    const std::vector<BlendShape>& blendShapes() const { return blendShapes_; }
    void ClearBlendShapes();

    const Bounds& bounds() const { return bounds_; }
    void SetBounds(const Bounds& b) { bounds_ = b; }
    const Bounds& GetSubMeshBounds(int submesh) const { return subMeshes_.at(submesh).bounds; }
    void RecalculateBounds();
    // Bounds worked out by the caller (a skinning loop that saw every vertex),
    // one a submesh, in place of RecalculateBounds.
    void SetComputedBounds(const Bounds& all, const std::vector<Bounds>& perSubmesh);
    // Per vertex, the one submesh whose triangles use it: -1 for none, -2 for
    // more than one. Kept until the triangles or the vertex count change.
    static constexpr int NoSubmesh = -1, SeveralSubmeshes = -2;
    const std::vector<int>& VertexSubmeshes() const;
    // Each vertex of several submeshes with each of them, (vertex, submesh)
    // once a pair in vertex order, so that such a vertex can go into every
    // box it belongs to. Kept as VertexSubmeshes is.
    struct SharedVertex {
        std::uint32_t vertex;
        int submesh;
    };
    const std::vector<SharedVertex>& SharedVertices() const;
    // Changes whenever any submesh's triangles may have changed, and is never
    // the same for two meshes: what was built from the triangles can be kept
    // while it stays.
    std::uint64_t trianglesStamp() const { return trianglesStamp_; }
    // Area-weighted face normals averaged per vertex (vertices are not merged).
    void RecalculateNormals();
    void RecalculateTangents();
    void Clear();

    // Sends the data to the GPU now when a renderer runs, else at its first
    // draw. With markNoLongerReadable the CPU arrays are dropped once the GPU
    // holds them; counts, bounds and submesh ranges stay.
    void UploadMeshData(bool markNoLongerReadable);
    void UploadAndDropCpuCopy() { UploadMeshData(true); }
    bool isReadable() const { return readable_; }
    bool dropAfterUpload() const { return dropAfterUpload_; }
    void DropCpuCopy();
    // Marks the data changed without changing it (after writing through a backend).
    void MarkDynamic() { dynamic_ = true; }
    bool isDynamic() const { return dynamic_; }

    GpuSlot gpu;

private:
    void RequireReadable(const char* what) const;
    template <class T>
    void CheckLength(const std::vector<T>& a, const char* param) const;
    std::uint32_t MaxIndex() const { return maxIndex_; }
    void RecountMaxIndex();

    int id_;
    std::vector<Vector3> vertices_, normals_;
    std::vector<Vector4> tangents_;
    std::vector<Vector2> uv0_, uv1_;
    std::vector<Color> colors_;
    std::vector<BoneWeight> boneWeights_;
    std::vector<Matrix4x4> bindposes_;
    std::vector<BlendShape> blendShapes_;
    std::vector<SubMesh> subMeshes_;
    std::vector<int> indexCounts_;  // kept when the CPU copy goes
    std::uint32_t maxIndex_ = 0;    // over every submesh, so new vertices are checked without a walk
    mutable std::vector<int> vertexSubmeshes_;
    mutable std::vector<SharedVertex> sharedVertices_;
    std::uint64_t trianglesStamp_ = 0;
    int vertexCount_ = 0;
    IndexFormat indexFormat_ = IndexFormat::UInt16;
    Bounds bounds_;
    bool readable_ = true;
    bool dropAfterUpload_ = false;
    bool dynamic_ = false;
};

}  // namespace vestrel
