#pragma once
// Small skinned models built in code for the bind-time repair tests: bones
// placed in world space, renderers at the model root (so mesh space is model
// space) with bind poses taken from where the bones stand.
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/render/Mesh.h"
#include "engine/render/SkinnedMeshRenderer.h"

namespace vestrel::repairtest {

struct Geometry {
    std::vector<Vector3> verts, normals;
    std::vector<int> tris;
    std::vector<BoneWeight> weights;

    int Add(Vector3 p, Vector3 n, BoneWeight w) {
        verts.push_back(p);
        normals.push_back(n);
        weights.push_back(w);
        return static_cast<int>(verts.size()) - 1;
    }
};

inline BoneWeight On(int bone, float w = 1, int bone2 = 0, float w2 = 0) {
    BoneWeight b;
    b.boneIndex0 = bone;
    b.weight0 = w;
    b.boneIndex1 = bone2;
    b.weight1 = w2;
    return b;
}

// Rings of `sides` vertices around the y axis from y0 up to y1 every dy,
// facing outwards, joined into quads; every vertex weighted as `w`.
inline Geometry Tube(float radius, float y0, float y1, float dy, int sides, BoneWeight w) {
    Geometry g;
    int rings = static_cast<int>(std::lround((y1 - y0) / dy)) + 1;
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < sides; ++s) {
            float a = 6.2831853f * static_cast<float>(s) / static_cast<float>(sides);
            Vector3 n(std::sin(a), 0, std::cos(a));
            g.Add(n * radius + Vector3(0, y0 + dy * static_cast<float>(r), 0), n, w);
        }
    for (int r = 0; r + 1 < rings; ++r)
        for (int s = 0; s < sides; ++s) {
            int a = r * sides + s, b = r * sides + (s + 1) % sides, c = a + sides, d = b + sides;
            g.tris.insert(g.tris.end(), {a, c, b, b, c, d});
        }
    return g;
}

inline void Append(Geometry& to, const Geometry& from) {
    int base = static_cast<int>(to.verts.size());
    for (size_t i = 0; i < from.verts.size(); ++i) to.Add(from.verts[i], from.normals[i], from.weights[i]);
    for (int t : from.tris) to.tris.push_back(base + t);
}

inline std::shared_ptr<Mesh> MakeMesh(const std::string& name, const Geometry& g) {
    auto m = std::make_shared<Mesh>();
    m->name = name;
    m->SetVertices(g.verts);
    if (!g.normals.empty()) m->SetNormals(g.normals);
    m->SetTriangles(g.tris);
    m->SetBoneWeights(g.weights);
    return m;
}

struct Model {
    GameObject* root = GameObject::Create("Idol");
    std::map<std::string, Transform*> bones;

    Transform* Bone(const std::string& name, Vector3 world, const std::string& parent = "") {
        Transform* p = parent.empty() ? root->transform() : bones.at(parent);
        Transform* t = GameObject::Create(name, p)->transform();
        t->SetPosition(world);
        bones[name] = t;
        return t;
    }
    // Pelvis, spine, head and both legs: enough for every repair.
    void Skeleton() {
        Bone("pelvis", {0, 1.0f, 0});
        Bone("spine_01", {0, 1.1f, 0}, "pelvis");
        Bone("head", {0, 1.5f, 0}, "spine_01");
        Bone("thigh_l", {0.1f, 0.95f, 0}, "pelvis");
        Bone("calf_l", {0.1f, 0.55f, 0}, "thigh_l");
        Bone("thigh_r", {-0.1f, 0.95f, 0}, "pelvis");
        Bone("calf_r", {-0.1f, 0.55f, 0}, "thigh_r");
    }
    // A renderer at the root over `mesh`; bind poses are set when the mesh has none.
    SkinnedMeshRenderer* Skinned(const std::string& name, std::shared_ptr<Mesh> mesh,
                                 const std::vector<std::string>& boneNames) {
        GameObject* go = GameObject::Create(name, root->transform());
        auto* smr = go->AddComponent<SkinnedMeshRenderer>();
        for (const std::string& b : boneNames) smr->bones.push_back(bones.at(b));
        if (mesh->bindposes().empty()) {
            std::vector<Matrix4x4> binds;
            for (Transform* b : smr->bones) binds.push_back(b->worldToLocalMatrix() * go->transform()->localToWorldMatrix());
            mesh->SetBindposes(binds);
        }
        smr->sharedMesh = std::move(mesh);
        return smr;
    }
    Transform* T() const { return root->transform(); }
};

// Collects every log line written while it lives.
struct LogCapture {
    std::vector<std::string> lines, warnings;
    int id;
    LogCapture() {
        id = Log::AddListener([this](LogLevel level, const std::string& m) {
            lines.push_back(m);
            if (level == LogLevel::Warning) warnings.push_back(m);
        });
    }
    ~LogCapture() { Log::RemoveListener(id); }
    int Count(const std::string& prefix) const {
        int n = 0;
        for (const auto& l : lines) n += l.rfind(prefix, 0) == 0;
        return n;
    }
};

inline float WeightOn(const BoneWeight& w, int bone) {
    float s = 0;
    if (w.boneIndex0 == bone) s += w.weight0;
    if (w.boneIndex1 == bone) s += w.weight1;
    if (w.boneIndex2 == bone) s += w.weight2;
    if (w.boneIndex3 == bone) s += w.weight3;
    return s;
}

}  // namespace vestrel::repairtest

namespace vestrel::repairtest {

// Hips, a body tube 10 cm round from 0.7 to 1.1 m weighted to the left thigh,
// and a skirt tube 13 cm round whose top is at 1.0 m: on a spring bone of its
// own, straight on the pelvis, or in two shells 2 cm apart.
enum class SkirtStyle { Springs, BodySkinned, Tiered };

struct Hips {
    Model m;
    SkinnedMeshRenderer* body = nullptr;
    SkinnedMeshRenderer* skirt = nullptr;
    static inline const std::vector<std::string> BodyBones = {"pelvis", "spine_01", "head", "thigh_l",
                                                              "calf_l", "thigh_r",  "calf_r"};

    static Geometry BodyTube() { return Tube(0.1f, 0.7f, 1.1f, 0.01f, 24, On(3)); }
    static Geometry SkirtTube(SkirtStyle style) {
        BoneWeight w = On(style == SkirtStyle::BodySkinned ? 0 : 1);
        Geometry g = Tube(0.13f, 0.72f, 1.0f, 0.02f, 24, w);
        if (style == SkirtStyle::Tiered) Append(g, Tube(0.15f, 0.72f, 1.0f, 0.02f, 24, w));
        return g;
    }

    // With `extra`, vertices appended to the skirt (no triangles); with
    // `shared`, this copy reuses another model's meshes.
    explicit Hips(SkirtStyle style, const Geometry& extra = {}, const Hips* shared = nullptr,
                  const std::string& skirtName = "Skirt") {
        m.Skeleton();
        m.Bone("wk_skirt_f_01", {0, 0.95f, 0.13f}, "pelvis");
        body = m.Skinned("Body", shared ? shared->body->sharedMesh : MakeMesh("body", BodyTube()), BodyBones);
        std::shared_ptr<Mesh> skirtMesh;
        if (shared) {
            skirtMesh = shared->skirt->sharedMesh;
        } else {
            Geometry g = SkirtTube(style);
            std::vector<int> tris = g.tris;
            Append(g, extra);
            g.tris = tris;
            skirtMesh = MakeMesh("skirt", g);
        }
        skirt = m.Skinned(skirtName, skirtMesh,
                          {"pelvis", style == SkirtStyle::BodySkinned ? "thigh_r" : "wk_skirt_f_01"});
    }
};

}  // namespace vestrel::repairtest
