#pragma once
// A rigged figure built in the engine's own space (left-handed, y up, z
// forward, the figure's right on +x) and written as glTF, which mirrors x on
// the way out so that the loader's mirror brings every value back unchanged.
//
// Every bone rests at the identity rotation, so a joint's bind pose is a plain
// translation and a pose is a set of local rotations away from it.
#include <map>
#include <string>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Vector3.h"
#include "engine/model/testkit/GltfWriter.h"

namespace vestrel::performergen {

// Triangles by material over one vertex array; each vertex follows one or two bones.
struct MeshBuild {
    struct Shape {
        std::string name;
        std::vector<Vector3> deltas;  // one per vertex
    };
    std::vector<Vector3> positions, normals;
    std::vector<int> bone0, bone1;  // indices into the skin's joint list
    std::vector<float> weight1;     // share of bone1
    std::map<int, std::vector<std::uint32_t>> triangles;  // by material
    std::vector<Shape> shapes;

    int AddVertex(Vector3 p, Vector3 n, int bone, int secondBone = 0, float secondWeight = 0);
    // Counter-clockwise seen from outside, in engine space.
    void AddTriangle(int material, int a, int b, int c);
    // An ellipsoid around `centre` with `radii`, rigid on `bone`.
    // `fromLatitude` (degrees, -90 the bottom pole) cuts the shape into a cap.
    void Ellipsoid(int material, int bone, Vector3 centre, Vector3 radii, int segments = 10, int rings = 7,
                   float fromLatitude = -90);
    // A closed tube from a to b, radius ra at a and rb at b, rigid on `bone`;
    // `flatten` squashes the section across (1 round, below 1 flatter).
    void Limb(int material, int bone, Vector3 a, Vector3 b, float ra, float rb, int segments = 8, float flatten = 1);
    // An axis-aligned box, rigid on `bone`.
    void Box(int material, int bone, Vector3 centre, Vector3 half);
    int VertexCount() const { return static_cast<int>(positions.size()); }
    // The triangles filed under the keys of `materials` (each refiled under its
    // value) with the vertices they use, as a mesh of their own. Two parts cut
    // from one mesh share their border vertices exactly, weights and all, so
    // no crack opens between them however the bones turn.
    MeshBuild Part(const std::map<int, int>& materials) const;
    // A bone's turn about a pivot, as a pose to take the mesh out of.
    struct Turn {
        Quaternion rotation = Quaternion::identity;
        Vector3 pivot;
    };
    // Brings a mesh made in a pose back to the bind pose: each vertex is
    // carried by the inverse of its bones' blended turns (by bone index).
    void Unpose(const std::vector<Turn>& byBone);
};

struct Track {
    std::vector<Vector3> positions;      // one per key, or empty
    std::vector<Quaternion> rotations;   // one per key, or empty
};

class FigureBuilder {
public:
    using Json = modelgen::GltfWriter::Json;

    int AddNode(const std::string& name, int parent, Vector3 localPosition);
    int Find(const std::string& name) const;
    Vector3 RestWorld(int node) const;  // relative to the file's scene root
    std::string Path(int node) const;   // node names from the scene root down, as clips and extras name them
    int AddMaterial(const std::string& name, Color linear, float roughness = 0.7f);

    // A rigid mesh on `node`, its vertices in that node's space (bone index 0).
    void AttachMesh(int node, const std::string& meshName, const MeshBuild& mesh);
    // A skinned mesh on `node` (which must rest at the scene origin), vertices in
    // the scene's space; the mesh's bone indices point into `joints`.
    void AttachSkin(int node, const std::string& meshName, const MeshBuild& mesh, const std::vector<int>& joints);
    // Keys shared by every track; tracks by node.
    void AddClip(const std::string& name, const std::vector<float>& times, const std::map<int, Track>& tracks);

    void SetNodeExtras(int node, Json extras) { nodes_[static_cast<size_t>(node)].extras = std::move(extras); }
    Json assetExtras;

    modelgen::GltfWriter Write() const;

private:
    struct Node {
        std::string name;
        int parent = -1;
        Vector3 position;
        int mesh = -1, skin = -1;
        Json extras;
    };
    struct PendingMesh {
        std::string name;
        MeshBuild build;
        std::vector<int> joints;  // empty when rigid
    };
    struct Clip {
        std::string name;
        std::vector<float> times;
        std::map<int, Track> tracks;
    };
    std::vector<Node> nodes_;
    std::vector<PendingMesh> meshes_;
    std::vector<Json> materials_;
    std::vector<Clip> clips_;
};

}  // namespace vestrel::performergen
