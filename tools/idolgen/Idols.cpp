#include "tools/idolgen/Idols.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "engine/model/Animator.h"
#include "engine/render/ImageCodec.h"
#include "tools/performergen/FigureBuilder.h"
#include "tools/performergen/SkinSurface.h"

namespace vestrel::idolgen {

using performergen::FigureBuilder;
using performergen::MeshBuild;
using performergen::SkinSurface;
using Json = modelgen::GltfWriter::Json;

namespace {

constexpr float Pi = 3.14159265f;

// Proportions as fractions of standing height H. The joint heights, the
// shoulder and hip widths and the limb lengths are the segment fractions of
// the classic anthropometric tables (Drillis and Contini, 1966: shoulder
// 0.818 H, hip joint 0.53 H, knee 0.285 H, ankle 0.039 H, upper arm 0.186 H,
// forearm 0.146 H, hand 0.108 H, shoulder width 0.259 H); the head is drawn
// a little large for a stylised figure (about 7 heads tall instead of 7.5);
// girths, hair, lashes and garments are our own, sized by eye against those.
struct Body {
    float H;
    float hips() const { return 0.53f * H; }
    float shoulder() const { return 0.818f * H; }
    float knee() const { return 0.285f * H; }
    float ankle() const { return 0.039f * H; }
    float shoulderX() const { return 0.129f * H; }
    float upperArm() const { return 0.186f * H; }
    float forearm() const { return 0.146f * H; }
    float hipX() const { return 0.05f * H; }
    float waist() const { return 0.575f * H; }  // where the skirt sits
};

const std::vector<IdolSpec> kIdols = {
    // Heights span the 1.5 to 1.8 m the stage height fit expects.
    {"Mina", 1.63f, SkirtKind::SpringsWithSlit, FaceNames::Paired, false,
     Color(0.96f, 0.84f, 0.76f), Color(0.16f, 0.11f, 0.10f), Color(0.96f, 0.78f, 0.85f), Color(0.20f, 0.24f, 0.45f), Color(0.22f, 0.12f, 0.08f)},
    {"Harin", 1.68f, SkirtKind::BodySkinned, FaceNames::Underscored, true,
     Color(0.87f, 0.68f, 0.55f), Color(0.08f, 0.07f, 0.07f), Color(0.85f, 0.20f, 0.25f), Color(0.12f, 0.12f, 0.14f), Color(0.10f, 0.06f, 0.05f)},
    {"J", 1.66f, SkirtKind::Springs, FaceNames::Shared, false,
     Color(0.93f, 0.77f, 0.64f), Color(0.55f, 0.38f, 0.22f), Color(0.30f, 0.50f, 0.80f), Color(0.90f, 0.90f, 0.88f), Color(0.30f, 0.18f, 0.06f)},
    {"Snow", 1.58f, SkirtKind::Tiered, FaceNames::Paired, true,
     Color(0.98f, 0.90f, 0.86f), Color(0.92f, 0.93f, 0.96f), Color(0.75f, 0.85f, 0.95f), Color(0.95f, 0.96f, 1.00f), Color(0.25f, 0.45f, 0.75f)},
    {"Velvet", 1.72f, SkirtKind::BodySkinned, FaceNames::Paired, false,
     Color(0.90f, 0.76f, 0.66f), Color(0.35f, 0.05f, 0.10f), Color(0.40f, 0.08f, 0.16f), Color(0.25f, 0.04f, 0.08f), Color(0.45f, 0.06f, 0.12f)},
    {"Rose", 1.61f, SkirtKind::SpringsWithSlit, FaceNames::Underscored, true,
     Color(0.97f, 0.86f, 0.79f), Color(0.80f, 0.45f, 0.50f), Color(0.98f, 0.80f, 0.85f), Color(0.85f, 0.30f, 0.40f), Color(0.55f, 0.20f, 0.35f)},
    {"Noir", 1.75f, SkirtKind::Tiered, FaceNames::Shared, false,
     Color(0.92f, 0.79f, 0.70f), Color(0.05f, 0.05f, 0.06f), Color(0.10f, 0.10f, 0.12f), Color(0.06f, 0.06f, 0.07f), Color(0.20f, 0.16f, 0.30f)},
    {"Default", 1.65f, SkirtKind::Springs, FaceNames::Underscored, false,
     Color(0.95f, 0.83f, 0.74f), Color(0.30f, 0.20f, 0.15f), Color(0.90f, 0.90f, 0.90f), Color(0.30f, 0.30f, 0.35f), Color(0.18f, 0.12f, 0.08f)},
};

// Builds one idol facing +z. Every position written goes through Put, which
// turns the figure half a turn for a 0.x file, so both files describe the
// same figure in their own conventions.
class Builder {
public:
    Builder(const IdolSpec& spec, int major) : s_(spec), b_{spec.height}, major_(major) {}

    modelgen::GltfWriter Build() {
        Skeleton();
        int skinMat = Material(s_.name + "_Skin", s_.skin, 0.6f);
        int faceMat = Material(s_.name + "_Face", s_.skin, 0.55f);
        int hairMat = Material(s_.name + "_Hair", s_.hair, 0.45f);
        int bangMat = Material(s_.name + "_Hair_Bangs", s_.hair, 0.45f);
        int topMat = Material(s_.name + "_Top", s_.top, 0.8f);
        int skirtMat = Material(s_.name + "_Skirt", s_.skirtColor, 0.75f);
        int lashMat = Material(s_.name + "_Lash", Color(0.05f, 0.04f, 0.04f), 0.9f);
        int browMat = Material(s_.name + "_Brow", s_.hair * 0.6f, 0.9f);
        int corneaMat = Material(s_.name + "_Cornea", Color(0.9f, 0.95f, 1.0f), 0.05f);
        faceMat_ = faceMat;
        skinMat_ = skinMat;

        // Body first: it is mesh 0, which the 0.x expressions name.
        Attach("Body", BodyMesh(skinMat, faceMat));
        Attach("Hair", HairMesh(hairMat, bangMat));
        Attach("Top", TopMesh(topMat));
        Attach("Skirt", SkirtMesh(skirtMat));
        Attach("Lashes", FaceDetail(lashMat, 0.951f, 0.013f, 0.002f));
        Attach("Brows", FaceDetail(browMat, 0.966f, 0.016f, 0.0025f));
        Attach("Eye_Cornea", Corneas(corneaMat));

        modelgen::GltfWriter w = f_.Write();
        Textures(w);
        TexCoords(w);
        w.doc["materials"][static_cast<size_t>(lashMat)]["alphaMode"] = "MASK";
        w.doc["materials"][static_cast<size_t>(corneaMat)]["alphaMode"] = "BLEND";
        for (int m : {hairMat, bangMat, skirtMat, lashMat}) w.doc["materials"][static_cast<size_t>(m)]["doubleSided"] = true;
        w.doc["asset"]["generator"] = "vestrel idolgen";
        if (major_ == 1) Vrm1(w);
        else Vrm0(w);
        return w;
    }

private:
    const IdolSpec& s_;
    Body b_;
    int major_;
    FigureBuilder f_;
    std::map<std::string, Vector3> world_;  // bone rest positions, facing +z
    std::vector<int> joints_;               // every bone, the skin of every mesh
    std::map<int, int> jointOf_;            // node -> joint index
    std::vector<std::string> hairChains_, skirtChains_;  // first bones of spring chains
    std::vector<Color> colours_;  // by material
    int faceMat_ = -1, skinMat_ = -1;
    int headStart_ = -1;          // the body's first vertex after its surface (the lids)
    std::map<std::string, std::vector<float>> uvs_;  // by mesh, two per vertex
    int bodyNode_ = -1;
    struct Shapes {
        int blinkL = -1, blinkR = -1, smileL = -1, smileR = -1, cheekL = -1, cheekR = -1;
    } shapes_;

    Vector3 Put(Vector3 v) const { return major_ == 0 ? Vector3(-v.x, v.y, -v.z) : v; }

    int Bone(const std::string& name, const std::string& parent, Vector3 world) {
        int p = parent.empty() ? -1 : f_.Find(parent);
        Vector3 from = parent.empty() ? Vector3::zero : world_.at(parent);
        int node = f_.AddNode(name, p, Put(world - from));
        world_[name] = world;
        jointOf_[node] = static_cast<int>(joints_.size());
        joints_.push_back(node);
        return node;
    }
    int Material(const std::string& name, Color tone, float roughness) {
        colours_.push_back(tone);
        return f_.AddMaterial(name, tone, roughness);
    }

    int J(const std::string& bone) const { return jointOf_.at(f_.Find(bone)); }
    Vector3 W(const std::string& bone) const { return world_.at(bone); }

    // Meshes are built facing +z and turned here as a whole, so both files
    // hold the same vertices in the same order.
    void Attach(const std::string& name, MeshBuild mesh) {
        if (name == "Body") uvs_[name] = FaceUvs();
        for (Vector3& p : mesh.positions) p = Put(p);
        for (Vector3& n : mesh.normals) n = Put(n);
        for (auto& shape : mesh.shapes)
            for (Vector3& d : shape.deltas) d = Put(d);
        int node = f_.AddNode(name, -1, Vector3::zero);
        if (name == "Body") bodyNode_ = node;
        f_.AttachSkin(node, name, mesh, joints_);
    }

    void Skeleton() {
        const float H = b_.H;
        Bone("Root", "", Vector3::zero);
        Bone("pelvis", "Root", {0, b_.hips(), 0});
        Bone("spine_01", "pelvis", {0, 0.58f * H, 0});
        Bone("spine_02", "spine_01", {0, 0.65f * H, 0});
        Bone("spine_03", "spine_02", {0, 0.72f * H, 0});
        Bone("neck_01", "spine_03", {0, 0.84f * H, 0});
        Bone("head", "neck_01", {0, 0.87f * H, 0});
        Bone("jaw", "head", {0, 0.90f * H, 0.03f * H});
        for (int side : {-1, 1}) {
            const std::string s = side < 0 ? "_l" : "_r";
            const float x = static_cast<float>(side);
            Bone("eye" + s, "head", {x * 0.019f * H, 0.935f * H, 0.045f * H});
            Bone("eyelid_upper" + s, "head", {x * 0.019f * H, 0.945f * H, 0.05f * H});
            Bone("eyelid_lower" + s, "head", {x * 0.019f * H, 0.925f * H, 0.05f * H});
        }
        for (int side : {-1, 1}) Arm(side);
        for (int side : {-1, 1}) Leg(side);
        for (int side : {-1, 1}) {
            const std::string s = side < 0 ? "_l" : "_r";
            const float x = static_cast<float>(side);
            Bone("breast" + s, "spine_03", {x * 0.045f * H, 0.735f * H, 0.05f * H});
            Bone("wk_glute" + s, "pelvis", {x * 0.045f * H, 0.50f * H, -0.05f * H});
        }
        // A bow at the small of the back, a tie at the collar.
        Bone("wk_ribbon_01", "spine_01", {0, 0.60f * H, -0.075f * H});
        Bone("wk_ribbon_02", "wk_ribbon_01", {0, 0.56f * H, -0.085f * H});
        Bone("wk_tie_01", "spine_03", {0, 0.80f * H, 0.06f * H});
        Bone("wk_tie_02", "wk_tie_01", {0, 0.74f * H, 0.075f * H});
        Hair();
        if (s_.skirt != SkirtKind::BodySkinned) SkirtBones();
    }

    void Arm(int side) {
        const float H = b_.H, x = static_cast<float>(side), y = b_.shoulder();
        const std::string s = side < 0 ? "_l" : "_r";
        // The arms stand out sideways: avatars are authored in a T pose.
        Bone("clavicle" + s, "spine_03", {x * 0.02f * H, 0.80f * H, 0});
        float a = b_.shoulderX(), e = a + b_.upperArm(), w = e + b_.forearm();
        Bone("upperarm" + s, "clavicle" + s, {x * a, y, 0});
        Bone("upperarm_twist_01" + s, "upperarm" + s, {x * (a + b_.upperArm() / 3), y, 0});
        Bone("upperarm_twist_02" + s, "upperarm" + s, {x * (a + 2 * b_.upperArm() / 3), y, 0});
        Bone("lowerarm" + s, "upperarm" + s, {x * e, y, 0});
        Bone("lowerarm_twist_01" + s, "lowerarm" + s, {x * (e + 2 * b_.forearm() / 3), y, 0});
        Bone("hand" + s, "lowerarm" + s, {x * w, y, 0});
        // Palm down: the thumb is on the forward side, the little finger at the back.
        const char* fingers[] = {"index", "middle", "ring", "pinky"};
        const float across[] = {0.012f, 0.004f, -0.004f, -0.012f};
        const float seg[] = {0.022f, 0.016f, 0.012f};
        for (int k = 0; k < 4; ++k) {
            float along = w + 0.055f * H;
            std::string parent = "hand" + s;
            for (int j = 0; j < 3; ++j) {
                std::string name = std::string(fingers[k]) + "_0" + std::to_string(j + 1) + s;
                Bone(name, parent, {x * along, y, across[k] * H});
                parent = name;
                along += seg[j] * H;
            }
        }
        Vector3 t = {x * (w + 0.015f * H), y - 0.005f * H, 0.02f * H};
        Bone("thumb_01" + s, "hand" + s, t);
        Bone("thumb_02" + s, "thumb_01" + s, t + Vector3(x * 0.018f * H, 0, 0.012f * H));
        Bone("thumb_03" + s, "thumb_02" + s, t + Vector3(x * 0.033f * H, 0, 0.02f * H));
    }

    void Leg(int side) {
        const float H = b_.H, x = static_cast<float>(side) * b_.hipX();
        const std::string s = side < 0 ? "_l" : "_r";
        Bone("thigh" + s, "pelvis", {x, 0.50f * H, 0});
        Bone("thigh_twist_01" + s, "thigh" + s, {x, 0.39f * H, 0});
        Bone("calf" + s, "thigh" + s, {x, b_.knee(), 0});
        Bone("calf_twist_01" + s, "calf" + s, {x, 0.16f * H, 0});
        Bone("foot" + s, "calf" + s, {x, b_.ankle(), 0});
        Bone("ball" + s, "foot" + s, {x, 0.008f * H, 0.10f * H});
    }

    void Chain(const std::string& first, const std::string& parent, Vector3 start, Vector3 step, int count) {
        std::string prev = parent;
        std::string stem = first.substr(0, first.size() - 2);  // without "01"
        for (int i = 0; i < count; ++i) {
            std::string name = stem + "0" + std::to_string(i + 1);
            Bone(name, prev, start + step * static_cast<float>(i));
            prev = name;
        }
        hairChains_.push_back(first);
    }

    void Hair() {
        const float H = b_.H;
        Vector3 down(0, -0.035f * H, 0);
        Chain("hair_front_01", "head", {0, 0.97f * H, 0.062f * H}, down * 0.8f, 2);
        Chain("hair_front_l_01", "head", {-0.035f * H, 0.965f * H, 0.058f * H}, down * 0.8f, 2);
        Chain("hair_front_r_01", "head", {0.035f * H, 0.965f * H, 0.058f * H}, down * 0.8f, 2);
        Chain("hair_side_l_01", "head", {-0.062f * H, 0.95f * H, 0.0f}, down, 3);
        Chain("hair_side_r_01", "head", {0.062f * H, 0.95f * H, 0.0f}, down, 3);
        Chain("hair_back_01", "head", {0, 0.955f * H, -0.065f * H}, down, 3);
        if (s_.ponytail) {
            // From just under the shell at the back of the crown, so the tail hangs on the head.
            Chain("ponytail_01", "head", {0, 0.975f * H, -0.056f * H}, Vector3(0, -0.04f * H, -0.008f * H), 4);
        } else {
            Chain("hair_back_l_01", "head", {-0.04f * H, 0.95f * H, -0.058f * H}, down, 2);
            Chain("hair_back_r_01", "head", {0.04f * H, 0.95f * H, -0.058f * H}, down, 2);
        }
        // Without skirt panels an idol would fall short of an idol's bone count.
        if (s_.skirt == SkirtKind::BodySkinned) {
            Chain("hair_under_l_01", "head", {-0.05f * H, 0.93f * H, -0.045f * H}, down, 2);
            Chain("hair_under_r_01", "head", {0.05f * H, 0.93f * H, -0.045f * H}, down, 2);
        }
    }

    static Vector3 Around(float angle) { return {std::sin(angle), 0, std::cos(angle)}; }

    // Eight panels, front first and going round by the left.
    static const char* Panel(int k) {
        static const char* names[] = {"front", "front_l", "l", "back_l", "back", "back_r", "r", "front_r"};
        return names[k];
    }
    static float PanelAngle(int k) { return -static_cast<float>(k) * Pi / 4; }

    void SkirtBones() {
        const float H = b_.H;
        for (int k = 0; k < 8; ++k) {
            Vector3 d = Around(PanelAngle(k));
            std::string top = std::string("wk_skirt_") + Panel(k) + "_01";
            Bone(top, "pelvis", d * (0.09f * H) + Vector3(0, 0.55f * H, 0));
            Bone(std::string("wk_skirt_") + Panel(k) + "_02", top, d * (0.12f * H) + Vector3(0, 0.47f * H, 0));
            skirtChains_.push_back(top);
        }
    }

    // ---- meshes ----

    void Limb(MeshBuild& m, int mat, const std::string& bone, Vector3 a, Vector3 b, float ra, float rb, float flatten = 1) {
        m.Limb(mat, J(bone), a, b, ra, rb, 10, flatten);
    }
    // Two triangles per cell of a grid of vertices whose rows run downwards
    // and whose columns go round by the left, facing outwards.
    static void Sheet(MeshBuild& m, int mat, const std::vector<std::vector<int>>& grid) {
        for (size_t r = 0; r + 1 < grid.size(); ++r)
            for (size_t c = 0; c + 1 < grid[r].size(); ++c) {
                int a = grid[r][c], b = grid[r][c + 1], d = grid[r + 1][c], e = grid[r + 1][c + 1];
                m.AddTriangle(mat, a, d, b);
                m.AddTriangle(mat, b, d, e);
            }
    }

    // A many-ringed tube from a to b on `bone`, handing over to `next` over
    // its last quarter so the joint bends smoothly. The legs use it: the thigh
    // measurements and the hip crease sample the thigh ring by ring.
    void Tube(MeshBuild& m, int mat, const std::string& bone, const std::string& next, Vector3 a, Vector3 b, float ra,
              float rb, int rings = 12, int segments = 16) {
        Vector3 axis = (b - a).normalized();
        Vector3 side = Vector3::Cross(axis, Vector3::forward).normalized();
        Vector3 other = Vector3::Cross(side, axis).normalized();
        int base = m.VertexCount();
        for (int r = 0; r <= rings; ++r) {
            float t = static_cast<float>(r) / rings;
            Vector3 c = a + (b - a) * t;
            float radius = ra + (rb - ra) * t;
            float hand = next.empty() ? 0 : std::clamp((t - 0.75f) / 0.25f, 0.0f, 1.0f) * 0.5f;
            for (int j = 0; j < segments; ++j) {
                float angle = 2 * Pi * static_cast<float>(j) / segments;
                Vector3 dir = side * std::cos(angle) + other * std::sin(angle);
                m.AddVertex(c + dir * radius, dir, J(bone), next.empty() ? 0 : J(next), hand);
            }
        }
        for (int r = 0; r < rings; ++r)
            for (int j = 0; j < segments; ++j) {
                int k = (j + 1) % segments;
                int a0 = base + r * segments + j, a1 = base + r * segments + k;
                int b0 = a0 + segments, b1 = a1 + segments;
                m.AddTriangle(mat, a0, b0, a1);
                m.AddTriangle(mat, a1, b0, b1);
            }
    }
    void Ellipsoid(MeshBuild& m, int mat, const std::string& bone, Vector3 c, Vector3 r, int seg = 12, int rings = 8) {
        m.Ellipsoid(mat, J(bone), c, r, seg, rings);
    }

    // Where each vertex of the body samples its maps: the front of the head
    // the face picture, the shoes their corner of the skin map, the rest skin.
    enum Region { SkinRegion = 0, ShoeRegion = 1, HeadRegion = 2 };
    static constexpr float ShoeU = 0.5625f, SkinU = 0.02f;
    std::vector<Vector2> bodyUv_;  // by body vertex

    // The trunk from the waist to the shoulders, on the pelvis, spine, breast
    // and collar bones; `ease` metres (a share of the height) fuller all round,
    // so the blouse is the body's own shape a little looser.
    void Torso(SkinSurface& s, float ease) const {
        const float H = b_.H;
        s.AddBone(J("pelvis"), -1, Vector3(0, 0.49f * H, 0), W("spine_01"));
        s.AddBone(J("spine_01"), J("pelvis"), W("spine_01"), W("spine_02"));
        s.AddBone(J("spine_02"), J("spine_01"), W("spine_02"), W("spine_03"));
        s.AddBone(J("spine_03"), J("spine_02"), W("spine_03"), W("neck_01"));
        const Vector3 more(ease, ease, ease);
        auto E = [&](const char* b, Vector3 c, Vector3 r, float blend) { s.Ellipsoid(J(b), c * H, (r + more) * H, blend * H); };
        E("spine_01", {0, 0.597f, -0.002f}, {0.064f, 0.05f, 0.048f}, 0.04f);
        E("spine_02", {0, 0.676f, 0.0f}, {0.07f, 0.058f, 0.052f}, 0.04f);
        E("spine_03", {0, 0.752f, -0.004f}, {0.08f, 0.062f, 0.054f}, 0.035f);
        s.Cone(J("spine_03"), Vector3(-0.07f, 0.798f, -0.008f) * H, Vector3(0.07f, 0.798f, -0.008f) * H, (0.028f + ease) * H,
               (0.028f + ease) * H, 0.03f * H);
        for (int side : {-1, 1}) {
            const std::string sd = side < 0 ? "_l" : "_r";
            const float x = static_cast<float>(side);
            s.AddBone(J("breast" + sd), J("spine_03"), W("breast" + sd), W("breast" + sd) + Vector3(0, 0, 0.03f * H));
            s.AddBone(J("clavicle" + sd), J("spine_03"), W("clavicle" + sd), W("upperarm" + sd));
            s.Ellipsoid(J("breast" + sd), W("breast" + sd) + Vector3(0, -0.006f, -0.01f) * H, (Vector3(0.034f, 0.031f, 0.03f) + more) * H, 0.025f * H);
            s.Cone(J("clavicle" + sd), Vector3(x * 0.03f, 0.805f, -0.006f) * H, W("upperarm" + sd) + Vector3(0, 0.002f, -0.004f) * H,
                   (0.026f + ease) * H, (0.03f + ease) * H, 0.025f * H);
        }
    }

    // The body is one surface: soft shapes on the bones, melted together (see
    // SkinSurface). Sizes are fractions of the height: a head of about a
    // seventh, a narrow waist, long legs, mitten hands with a thumb and shoes.
    MeshBuild BodyMesh(int skin, int face) {
        const float H = b_.H;
        SkinSurface s;
        auto bone = [&](const std::string& name, const std::string& parent, Vector3 tail, Vector3 head = Vector3(1e9f, 0, 0)) {
            s.AddBone(J(name), parent.empty() ? -1 : J(parent), head.x > 1e8f ? W(name) : head, tail);
        };
        bone("neck_01", "spine_03", W("head"));
        bone("head", "neck_01", Vector3(0, 0.99f * H, 0.01f * H));
        for (int side : {-1, 1}) {
            const std::string sd = side < 0 ? "_l" : "_r";
            const float x = static_cast<float>(side);
            bone("upperarm" + sd, "clavicle" + sd, W("lowerarm" + sd));
            bone("lowerarm" + sd, "upperarm" + sd, W("hand" + sd));
            bone("hand" + sd, "lowerarm" + sd, W("hand" + sd) + Vector3(x * 0.055f * H, 0, 0));
            for (const char* finger : {"index", "middle", "ring", "pinky", "thumb"})
                for (int j = 1; j <= 3; ++j) {
                    std::string name = std::string(finger) + "_0" + std::to_string(j) + sd;
                    std::string parent = j == 1 ? "hand" + sd : std::string(finger) + "_0" + std::to_string(j - 1) + sd;
                    bone(name, parent, FingerTip(finger, j, sd));
                }
            bone("thigh" + sd, "pelvis", W("calf" + sd));
            bone("calf" + sd, "thigh" + sd, W("foot" + sd));
            bone("foot" + sd, "calf" + sd, W("ball" + sd));
            bone("ball" + sd, "foot" + sd, W("ball" + sd) + Vector3(0, 0, 0.04f * H));
        }

        // The trunk: hips, a narrow waist, ribs, chest and shoulders, neck and head.
        auto E = [&](const char* b, Vector3 c, Vector3 r, float blend, int region = SkinRegion) { s.Ellipsoid(J(b), c * H, r * H, blend * H, region); };
        E("pelvis", {0, 0.515f, -0.006f}, {0.086f, 0.062f, 0.064f}, 0.03f);
        for (float x : {-1.0f, 1.0f}) E("pelvis", {x * 0.042f, 0.492f, -0.022f}, {0.05f, 0.05f, 0.05f}, 0.03f);  // the seat
        Torso(s, 0);
        s.Cone(J("neck_01"), Vector3(0, 0.81f, -0.006f) * H, Vector3(0, 0.885f, -0.002f) * H, 0.027f * H, 0.023f * H, 0.02f * H);
        // The skull as the hair and the face picture expect it, a narrower jaw
        // with a small chin under it, and a small nose.
        s.Ellipsoid(J("head"), Vector3(0, HeadY, HeadZ) * H, HeadRadii(), 0.012f * H, HeadRegion);
        E("head", {0, 0.9f, 0.014f}, {0.043f, 0.036f, 0.046f}, 0.022f, HeadRegion);
        E("head", {0, 0.91f, 0.06f}, {0.0045f, 0.009f, 0.006f}, 0.007f, HeadRegion);

        for (int side : {-1, 1}) {
            const std::string sd = side < 0 ? "_l" : "_r";
            const float x = static_cast<float>(side);
            // An arm: shoulder to wrist, a mitten of four fused fingers and a thumb.
            s.BeginLimb(0.02f * H);
            Vector3 a = W("upperarm" + sd), e = W("lowerarm" + sd), w = W("hand" + sd);
            s.Cone(J("upperarm" + sd), a, e, 0.03f * H, 0.022f * H, 0.02f * H);
            s.Cone(J("lowerarm" + sd), e, w, 0.021f * H, 0.0155f * H, 0.02f * H);
            s.Ellipsoid(J("hand" + sd), w + Vector3(x * 0.03f, -0.001f, -0.001f) * H, Vector3(0.032f, 0.0105f, 0.025f) * H, 0.012f * H);
            for (const char* finger : {"index", "middle", "ring", "pinky", "thumb"}) {
                bool thumb = std::string(finger) == "thumb";
                for (int j = 1; j <= 3; ++j) {
                    std::string name = std::string(finger) + "_0" + std::to_string(j) + sd;
                    float r = (thumb ? 0.0068f : 0.006f) * H * (1 - 0.08f * static_cast<float>(j - 1));
                    s.Cone(J(name), W(name), FingerTip(finger, j, sd), r, r * 0.92f, (thumb ? 0.006f : 0.007f) * H);
                }
            }
        }
        for (int side : {-1, 1}) {
            const std::string sd = side < 0 ? "_l" : "_r";
            // A leg: a full thigh tapering to the knee, a shaped calf, a slim ankle and a shoe.
            s.BeginLimb(0.035f * H);
            Vector3 hip = W("thigh" + sd), knee = W("calf" + sd), ankle = W("foot" + sd), ball = W("ball" + sd);
            s.Cone(J("thigh" + sd), hip + Vector3(0, 0.02f * H, -0.004f * H), knee, 0.056f * H, 0.034f * H, 0.02f * H);
            s.Cone(J("calf" + sd), knee, ankle + Vector3(0, 0.01f * H, 0), 0.033f * H, 0.018f * H, 0.02f * H);
            s.Ellipsoid(J("calf" + sd), Vector3(ankle.x, 0.215f * H, -0.008f * H), Vector3(0.031f, 0.06f, 0.031f) * H, 0.03f * H);
            s.Ellipsoid(J("foot" + sd), Vector3(ankle.x, 0.03f * H, 0.012f * H), Vector3(0.026f, 0.03f, 0.048f) * H, 0.012f * H, ShoeRegion);
            s.Ellipsoid(J("ball" + sd), Vector3(ball.x, 0.017f * H, ball.z), Vector3(0.025f, 0.017f, 0.04f) * H, 0.015f * H, ShoeRegion);
        }

        MeshBuild m;
        auto built = s.Build(m, Cell * H, [&](int region) { return region == HeadRegion ? face : skin; });
        surface_ = std::move(s);
        bodyUv_.assign(static_cast<size_t>(m.VertexCount()), Vector2(SkinU, SkinU));
        for (size_t n = 0; n < built.vertices.size(); ++n) {
            size_t v = static_cast<size_t>(built.vertices[n]);
            Vector3 p = m.positions[v];
            if (built.regions[n] == ShoeRegion && p.y < 0.075f * H) bodyUv_[v] = Vector2(ShoeU, ShoeU);
            if (built.regions[n] == HeadRegion && p.z > 0) bodyUv_[v] = Vector2(std::clamp(FaceU(p.x), 0.0f, 1.0f), std::clamp(FaceV(p.y), 0.0f, 1.0f));
        }
        headStart_ = m.VertexCount();
        Lids(m, face);
        FaceShapes(m);
        return m;
    }
    // The metres between the body's vertices, as a share of the height.
    static constexpr float Cell = 0.0072f;
    SkinSurface surface_;

    // The end of a finger segment: the next joint, or past the last one.
    Vector3 FingerTip(const std::string& finger, int j, const std::string& sd) const {
        std::string name = finger + "_0" + std::to_string(j) + sd;
        if (j < 3) return W(finger + "_0" + std::to_string(j + 1) + sd);
        return W(name) + (W(name) - W(finger + "_02" + sd)) * 0.8f;
    }

    // The painted eye's outline, in the head's space: centre and half sizes.
    Vector3 EyeCentre(int side) const { return Vector3(static_cast<float>(side) * 0.019f * b_.H, 0.935f * b_.H, 0); }
    float EyeHalfWidth() const { return EyeW * 0.112f * b_.H; }
    float EyeHalfHeight() const { return EyeH * 0.136f * b_.H; }
    static constexpr float EyeW = 0.085f, EyeH = 0.105f;  // in the face picture

    // A point on the face's surface, seen straight from the front, a little out.
    Vector3 OnFace(float x, float y, float out) const {
        Vector3 hit;
        if (!surface_.Cast(Vector3(x, y, 0.2f * b_.H), Vector3(0, 0, -1), 0.2f * b_.H, hit)) hit = Vector3(x, y, 0.06f * b_.H);
        return hit + surface_.Gradient(hit).normalized() * out;
    }

    // Eyelids: skin over each painted eye that lies folded flat along the lash
    // line when open; the blink shapes unfold it down over the eye, ending in
    // a lash-dark edge.
    struct LidRows {
        std::vector<int> verts;
        std::vector<Vector3> shut;  // where each vertex goes with the eye closed
    };
    LidRows lids_[2];
    void Lids(MeshBuild& m, int face) {
        const int columns = 9;
        const float rows[] = {0, 0.4f, 0.75f, 0.93f, 1};  // shares of the way down to the lower lid
        for (int e = 0; e < 2; ++e) {
            int side = e == 0 ? -1 : 1;
            Vector3 c = EyeCentre(side);
            float hw = EyeHalfWidth() * 1.1f, hh = EyeHalfHeight() * 1.06f;
            LidRows& lid = lids_[e];
            std::vector<std::vector<int>> grid;
            for (size_t r = 0; r < std::size(rows); ++r) {
                grid.emplace_back();
                for (int k = 0; k < columns; ++k) {
                    float u = -1 + 2 * static_cast<float>(k) / (columns - 1);
                    float arc = std::sqrt(std::max(0.0f, 1 - u * u));
                    float x = c.x + u * hw, top = c.y + hh * arc, bottom = c.y - hh * arc;
                    Vector3 open = OnFace(x, top, 0.0012f * b_.H);
                    Vector3 shut = OnFace(x, top + (bottom - top) * rows[r], 0.0015f * b_.H);
                    // The lid's edge samples the lash line, the rest plain skin.
                    Vector2 uv = r >= 3 ? Vector2(FaceU(c.x), FaceV(c.y + EyeHalfHeight() * 1.04f)) : Vector2(SkinU, SkinU);
                    int v = m.AddVertex(open, surface_.Gradient(open), J("head"));
                    bodyUv_.push_back(uv);
                    lid.verts.push_back(v);
                    lid.shut.push_back(shut);
                    grid.back().push_back(v);
                }
            }
            // Wound by the shut shape: open, every triangle is flat.
            auto& tris = m.triangles[face];
            auto shutAt = [&](int v) {
                for (size_t i = 0; i < lid.verts.size(); ++i)
                    if (lid.verts[i] == v) return lid.shut[i];
                return m.positions[static_cast<size_t>(v)];
            };
            auto tri = [&](int a, int b, int d) {
                Vector3 n = Vector3::Cross(shutAt(b) - shutAt(a), shutAt(d) - shutAt(a));
                if (n.z < 0) std::swap(b, d);
                tris.insert(tris.end(), {static_cast<std::uint32_t>(a), static_cast<std::uint32_t>(b), static_cast<std::uint32_t>(d)});
            };
            for (size_t r = 0; r + 1 < grid.size(); ++r)
                for (int k = 0; k + 1 < columns; ++k) {
                    tri(grid[r][k], grid[r][k + 1], grid[r + 1][k]);
                    tri(grid[r][k + 1], grid[r + 1][k + 1], grid[r + 1][k]);
                }
        }
    }

    // Blink unfolds the lids; smile lifts the mouth's corners up and out;
    // cheek raises and rounds the cheek under each eye; each on its own side.
    void FaceShapes(MeshBuild& m) {
        const float H = b_.H;
        auto zero = [&] { return std::vector<Vector3>(static_cast<size_t>(m.VertexCount()), Vector3::zero); };
        auto blinkSide = [&](int side) {
            auto d = zero();
            for (int e = 0; e < 2; ++e) {
                if (side != 0 && (e == 0) != (side < 0)) continue;
                for (size_t i = 0; i < lids_[e].verts.size(); ++i) {
                    size_t v = static_cast<size_t>(lids_[e].verts[i]);
                    d[v] = lids_[e].shut[i] - m.positions[v];
                }
            }
            return d;
        };
        // A soft round patch of the face around `centre`, moved by `delta` (mirrored on the left).
        auto patch = [&](Vector3 centre, float radius, Vector3 delta, int side) {
            auto d = zero();
            for (int i = 0; i < headStart_; ++i) {
                Vector3 p = m.positions[static_cast<size_t>(i)];
                if (p.z < 0.02f * H) continue;
                for (int k : {-1, 1}) {
                    if (side != 0 && k != side) continue;
                    Vector3 c(static_cast<float>(k) * centre.x, centre.y, 0);
                    float t = std::hypot(p.x - c.x, p.y - c.y) / radius;
                    if (t >= 1) continue;
                    float w = 1 - t * t * (3 - 2 * t);
                    d[static_cast<size_t>(i)] += Vector3(static_cast<float>(k) * delta.x, delta.y, delta.z) * w;
                }
            }
            return d;
        };
        const float mouthY = 0.897f * H, cornerX = 0.0065f * H;
        auto smileSide = [&](int side) { return patch(Vector3(cornerX, mouthY, 0), 0.011f * H, Vector3(0.0018f, 0.0032f, 0.0008f) * H, side); };
        auto cheekSide = [&](int side) { return patch(Vector3(0.029f * H, 0.912f * H, 0), 0.016f * H, Vector3(0, 0.0035f, 0.0022f) * H, side); };
        auto add = [&](const std::string& name, std::vector<Vector3> d) {
            m.shapes.push_back({name, std::move(d)});
            return static_cast<int>(m.shapes.size()) - 1;
        };
        switch (s_.face) {
            case FaceNames::Paired:
                shapes_.blinkL = add("eyeBlinkLeft", blinkSide(-1));
                shapes_.blinkR = add("eyeBlinkRight", blinkSide(1));
                shapes_.smileL = add("mouthSmileLeft", smileSide(-1));
                shapes_.smileR = add("mouthSmileRight", smileSide(1));
                shapes_.cheekL = add("cheekSquintLeft", cheekSide(-1));
                shapes_.cheekR = add("cheekSquintRight", cheekSide(1));
                break;
            case FaceNames::Underscored:
                shapes_.blinkL = add("blink_L", blinkSide(-1));
                shapes_.blinkR = add("blink_R", blinkSide(1));
                shapes_.smileL = add("smile_L", smileSide(-1));
                shapes_.smileR = add("smile_R", smileSide(1));
                shapes_.cheekL = add("cheek_L", cheekSide(-1));
                shapes_.cheekR = add("cheek_R", cheekSide(1));
                break;
            case FaceNames::Shared:
                shapes_.blinkL = shapes_.blinkR = add("Face.blink", blinkSide(0));
                shapes_.smileL = shapes_.smileR = add("Face.smile", smileSide(0));
                shapes_.cheekL = add("cheek_L", cheekSide(-1));
                shapes_.cheekR = add("cheek_R", cheekSide(1));
                break;
        }
    }

    // The head's hair: a shell a little outside the scalp, open over the face,
    // rigid on the head; locks hang from it down each hair chain.
    static constexpr float HeadY = 0.935f, HeadZ = 0.005f;
    Vector3 HeadRadii() const { return Vector3(0.056f, 0.068f, 0.062f) * b_.H; }
    Vector3 ShellRadii() const { return HeadRadii() + Vector3(0.007f, 0.008f, 0.008f) * b_.H; }
    // A point on the shell by its angle round the head (0 the face, going
    // by the left) and its height as an angle from the head's equator.
    Vector3 OnShell(float around, float up, float lift = 0) const {
        Vector3 r = ShellRadii() + Vector3(lift, lift, lift);
        return Vector3(std::sin(around) * std::cos(up) * r.x, HeadY * b_.H + std::sin(up) * r.y,
                       HeadZ * b_.H + std::cos(around) * std::cos(up) * r.z);
    }

    void HairShell(MeshBuild& m, int mat) {
        const int columns = 32, rows = 10;
        const float deg = Pi / 180;
        std::vector<std::vector<int>> grid(rows + 1);
        for (int r = 0; r <= rows; ++r)
            for (int c = 0; c <= columns; ++c) {
                float around = -2 * Pi * static_cast<float>(c) / columns;
                // The hairline: over the brows at the face, past the ears at the sides, at the nape behind.
                float low = (32 - 50 * (1 - std::cos(around))) * deg;
                float up = low + (90 * deg - low) * static_cast<float>(r) / rows;
                Vector3 p = OnShell(around, up);
                Vector3 n = Vector3(p.x, p.y - HeadY * b_.H, p.z - HeadZ * b_.H).normalized();
                grid[static_cast<size_t>(r)].push_back(m.AddVertex(p, n, J("head")));
            }
        // Built from the hairline up: turned over, its rows run down as a sheet's do.
        std::reverse(grid.begin(), grid.end());
        Sheet(m, mat, grid);
    }

    // One lock: a strip two vertices wide through `centres` (one per row),
    // tapering to a point; row 0 on the head, each further row on its bone.
    std::pair<int, int> Lock(MeshBuild& m, int mat, const std::vector<Vector3>& centres, const std::vector<std::string>& bones,
                             Vector3 across, Vector3 normal) {
        int prevA = -1, prevB = -1;
        for (size_t r = 0; r < centres.size(); ++r) {
            float t = static_cast<float>(r) / static_cast<float>(centres.size() - 1);
            Vector3 half = across * (1 - 0.6f * t * t);
            std::string bone = r == 0 ? "head" : bones[std::min(r, bones.size()) - 1];
            int a = m.AddVertex(centres[r] - half, normal, J(bone));
            int b = m.AddVertex(centres[r] + half, normal, J(bone));
            if (prevA >= 0) {
                m.AddTriangle(mat, prevA, a, prevB);
                m.AddTriangle(mat, prevB, a, b);
            }
            prevA = a;
            prevB = b;
        }
        return {prevA, prevB};
    }

    MeshBuild HairMesh(int hair, int bangs) {
        const float H = b_.H, half = 0.012f * H;  // about 4 cm wide: well inside what the hair repair calls torn
        MeshBuild m;
        HairShell(m, hair);
        const int shellEnd = m.VertexCount();
        std::map<std::string, std::pair<int, int>> bottoms;  // chain -> its last row's two vertices
        for (const std::string& first : hairChains_) {
            std::string stem = first.substr(0, first.size() - 2);
            std::vector<std::string> bones;
            for (int i = 1; f_.Find(stem + "0" + std::to_string(i)) >= 0; ++i) bones.push_back(stem + "0" + std::to_string(i));
            Vector3 root = W(bones[0]);
            std::vector<Vector3> centres;
            if (first.rfind("hair_front", 0) == 0) {
                // Bangs lie on the shell's front and end at the brows, leaving the eyes clear.
                // Two locks on each chain make a full fringe across the forehead.
                float middle = std::asin(std::clamp(root.x / ShellRadii().x, -0.9f, 0.9f));
                for (float spread : {-0.17f, 0.17f}) {
                    float around = middle + spread;
                    centres.clear();
                    for (float up : {64.0f, 51.0f, 38.0f, 25.0f}) centres.push_back(OnShell(around, up * Pi / 180, 0.003f * H));
                    Vector3 out = Vector3(std::sin(around), 0, std::cos(around));
                    bottoms[first] = Lock(m, bangs, centres, bones, Vector3::Cross(Vector3::up, out).normalized() * half, out);
                }
                continue;
            }
            // The rest hang from the shell's surface down their chain, a little
            // outside the bones, turned to face out (side locks forward as well).
            Vector3 out = Vector3(root.x, 0, root.z).normalized();
            bool side = first.rfind("hair_side", 0) == 0;
            Vector3 face = side ? (out + Vector3(0, 0, 1.2f)).normalized() : out;
            // (A ponytail hangs from its own bones: the tail has body of its own.)
            bool tail = first.rfind("ponytail", 0) == 0;
            Vector3 shift = side ? out * (0.004f * H) + Vector3(0, 0, 0.03f * H) : tail ? Vector3() : out * (0.01f * H);
            for (size_t r = 0; r <= bones.size(); ++r) {
                Vector3 c = r < bones.size() ? W(bones[r]) : W(bones.back()) + (W(bones.back()) - W(r >= 2 ? bones[r - 2] : "head")).normalized() * (0.03f * H);
                if (r == 0) c += Vector3(0, 0.012f * H, 0);
                centres.push_back(c + shift);
            }
            // A side lock starts on the shell above where it hangs, at 18
            // degrees above the head's equator; a ponytail at its root's
            // height, so that it springs from the head and does not float
            // clear of it behind.
            float around = std::atan2(centres[1].x, centres[1].z - HeadZ * H);
            if (side) centres[0] = OnShell(around, 18 * Pi / 180);
            if (tail) centres[0] = OnShell(around, std::asin(std::clamp((centres[0].y - HeadY * H) / ShellRadii().y, -0.9f, 0.9f)), 0.002f * H);
            // A side lock then lies down the cheek, a little off the skin, not
            // out in the air beside it; it draws in gently row by row, so no
            // triangle of it grows as wide as the hair repair calls torn.
            if (side)
                for (size_t r = 1; r < centres.size(); ++r) {
                    Vector3 hit, c = centres[r];
                    float x = c.x > 0 ? 1.0f : -1.0f;
                    if (!surface_.Cast(Vector3(x * 0.15f * H, c.y, c.z), Vector3(-x, 0, 0), 0.15f * H, hit)) continue;
                    float in = std::max(std::fabs(hit.x) + 0.006f * H, std::fabs(centres[r - 1].x) - 0.004f * H);
                    centres[r].x = x * std::min(in, std::fabs(c.x));
                }
            Vector3 across = Vector3::Cross(Vector3::up, face).normalized() * half;
            bottoms[first] = Lock(m, hair, centres, bones, across, face);
            // A ponytail is two crossed strips, so it has body seen from any side.
            if (first.rfind("ponytail", 0) == 0) Lock(m, hair, centres, bones, face * half, across.normalized());
        }
        // The flaws the hair repair mends: a vertex of the back card pinned
        // half to the spine (it would stretch when the chest turns), and one
        // stray triangle bridging the two side cards across the nape.
        for (int i = shellEnd; i < m.VertexCount(); ++i) {
            Vector3 p = m.positions[static_cast<size_t>(i)];
            if (p.z < -0.05f * H && std::fabs(p.x) < half * 1.5f && p.y > 0.95f * H) {
                m.bone0[static_cast<size_t>(i)] = J("spine_03");
                m.bone1[static_cast<size_t>(i)] = J("head");
                m.weight1[static_cast<size_t>(i)] = 0.5f;
                break;
            }
        }
        auto l = bottoms.at("hair_side_l_01"), r = bottoms.at("hair_side_r_01");
        m.AddTriangle(hair, l.first, r.first, l.second);
        return m;
    }

    // The blouse: the trunk's shapes a little fuller, cut at the arm holes,
    // over the collar bones and at a hem that hangs below the waistband, so a
    // skirt hung on the body meets it at a seam, and looser over the hips.
    // The neck comes up through it.
    MeshBuild TopMesh(int mat) {
        const float H = b_.H;
        SkinSurface s;
        const float ease = 0.007f;
        s.Ellipsoid(J("pelvis"), Vector3(0, 0.53f, -0.006f) * H, Vector3(0.09f + ease, 0.05f + ease, 0.07f + ease) * H, 0.03f * H);
        Torso(s, ease);
        s.Cut(Vector3(1, 0, 0), 0.118f * H);
        s.Cut(Vector3(-1, 0, 0), 0.118f * H);
        s.Cut(Vector3(0, -1, 0), -(b_.waist() - 0.03f * H));
        MeshBuild m;
        s.Build(m, Cell * H, [&](int) { return mat; });
        // Tie and bow, each on its own spring bones, clear of the blouse's front and back.
        m.Box(mat, J("wk_tie_01"), W("wk_tie_01") + Vector3(0, -0.02f * H, 0.016f * H), Vector3(0.01f, 0.022f, 0.003f) * H);
        m.Box(mat, J("wk_tie_02"), W("wk_tie_02") + Vector3(0, -0.015f * H, 0.012f * H), Vector3(0.012f, 0.02f, 0.003f) * H);
        m.Box(mat, J("wk_ribbon_01"), W("wk_ribbon_01") + Vector3(0, 0, -0.008f * H), Vector3(0.035f, 0.012f, 0.006f) * H);
        m.Box(mat, J("wk_ribbon_02"), W("wk_ribbon_02") + Vector3(0, 0, -0.006f * H), Vector3(0.012f, 0.025f, 0.004f) * H);
        return m;
    }

    // A cone from the waistband to the hem, columns round the waist.
    void SkirtLayer(MeshBuild& m, int mat, float inset, float topY, float hemY, bool slit) {
        const float H = b_.H;
        const int columns = 24, rows = 8;
        // The seam sits between the front and front-left panels, so its two
        // lips fall to different panels.
        const float seamAngle = -Pi / 8;
        std::vector<std::vector<int>> grid(rows + 1);
        for (int r = 0; r <= rows; ++r) {
            float t = static_cast<float>(r) / rows;
            float y = topY + (hemY - topY) * t;
            float radius = (0.088f + 0.062f * t) * H - inset;
            for (int c = 0; c <= columns; ++c) {
                float angle = seamAngle - 2 * Pi * static_cast<float>(c) / columns;
                Vector3 p = Around(angle) * radius + Vector3(0, y, 0);
                // Below the middle the seam opens into a slit about 1.6 cm wide.
                if (slit && t > 0.5f && (c == 0 || c == columns)) p += Vector3::Cross(Vector3::up, Around(angle)) * (c == 0 ? -0.008f : 0.008f);
                Vector3 n = Around(angle) + Vector3(0, 0.35f, 0);
                int bone0, bone1 = 0;
                float w1 = 0;
                if (s_.skirt == SkirtKind::BodySkinned) {
                    bone0 = J("pelvis");
                    bone1 = J(p.x < 0 ? "thigh_l" : "thigh_r");
                    w1 = 0.8f * t;
                } else if (t < 0.12f) {
                    bone0 = J("pelvis");
                } else {
                    // By where the vertex is, so the two lips of a slit fall to the panels either side.
                    float at = std::atan2(p.x, p.z);
                    int k = static_cast<int>(std::lround(-at / (Pi / 4))) % 8;
                    k = (k + 8) % 8;
                    bone0 = J(std::string("wk_skirt_") + Panel(k) + "_01");
                    bone1 = J(std::string("wk_skirt_") + Panel(k) + "_02");
                    w1 = std::clamp((t - 0.12f) / 0.88f, 0.0f, 1.0f);
                }
                grid[static_cast<size_t>(r)].push_back(m.AddVertex(p, n, bone0, bone1, w1));
            }
        }
        Sheet(m, mat, grid);
    }

    MeshBuild SkirtMesh(int mat) {
        const float H = b_.H;
        MeshBuild m;
        float top = b_.waist(), hem = 0.43f * H;
        switch (s_.skirt) {
            case SkirtKind::Springs: SkirtLayer(m, mat, 0, top, hem, false); break;
            case SkirtKind::SpringsWithSlit: SkirtLayer(m, mat, 0, top, hem, true); break;
            case SkirtKind::BodySkinned: SkirtLayer(m, mat, 0, top, hem, false); break;
            case SkirtKind::Tiered:
                // Two layers on the same columns and rows, 2.5 cm apart.
                SkirtLayer(m, mat, 0, top, hem + 0.04f * H, false);
                SkirtLayer(m, mat, 0.025f, top, hem + 0.04f * H, false);
                break;
        }
        return m;
    }

    // Lashes and brows sit on the face's surface, not out in front of it.
    MeshBuild FaceDetail(int mat, float height, float halfWidth, float thickness) {
        const float H = b_.H;
        MeshBuild m;
        for (int side : {-1, 1}) {
            float x = static_cast<float>(side) * 0.019f * H, y = height * H;
            Vector3 r = HeadRadii();
            float dx = x / r.x, dy = (y - HeadY * H) / r.y;
            float z = HeadZ * H + r.z * std::sqrt(std::max(0.0f, 1 - dx * dx - dy * dy));
            m.Box(mat, J("head"), Vector3(x, y, z), Vector3(halfWidth * H, thickness * H, 0.002f * H));
        }
        return m;
    }

    MeshBuild Corneas(int mat) {
        const float H = b_.H;
        MeshBuild m;
        for (const char* eye : {"eye_l", "eye_r"}) Ellipsoid(m, mat, eye, W(eye) + Vector3(0, 0, 0.008f * H), Vector3(0.011f, 0.011f, 0.006f) * H, 10, 6);
        return m;
    }

    // The colour lives in each material's base map, as in authored avatars:
    // the stage and casting looks keep the map and drop the colour factor, so
    // the factor is left white and the map carries the tone under a soft weave.
    // The idols' colours are picked as display (sRGB) tones and written as such.
    static std::uint8_t Byte(float c) { return static_cast<std::uint8_t>(std::lround(std::clamp(c, 0.0f, 1.0f) * 255)); }
    static Color32 Texel(Color c, float shade = 1) { return Color32(Byte(c.r * shade), Byte(c.g * shade), Byte(c.b * shade), 255); }

    void Textures(modelgen::GltfWriter& w) {
        for (size_t i = 0; i < colours_.size(); ++i) {
            Image img;
            if (static_cast<int>(i) == faceMat_) {
                img = FaceImage();
            } else {
                img.width = img.height = 8;
                // The skin map keeps the shoes' colour in its two middle columns.
                bool skin = static_cast<int>(i) == skinMat_;
                for (int y = 0; y < 8; ++y)
                    for (int x = 0; x < 8; ++x) {
                        Color tone = skin && (x == 4 || x == 5) ? Shoes() : colours_[i];
                        img.pixels.push_back(Texel(tone, (x + y) % 2 ? 1.0f : 0.94f));
                    }
            }
            int view = w.AddBytes(ImageCodec::EncodePng(img));
            Json& mat = w.doc["materials"][i];
            int image = w.Add("images", {{"bufferView", view}, {"mimeType", "image/png"}, {"name", mat["name"]}});
            int texture = w.Add("textures", {{"source", image}});
            mat["pbrMetallicRoughness"]["baseColorTexture"] = {{"index", texture}};
            mat["pbrMetallicRoughness"]["baseColorFactor"] = {1.0, 1.0, 1.0, 1.0};
        }
    }

    // Shoes a darker shade of the skirt.
    Color Shoes() const { return s_.skirtColor * 0.55f + Color(0.03f, 0.025f, 0.025f); }

    // Where the face texture's features sit: the head seen from the front,
    // u across its width and v down its height (glTF's v runs down the image).
    float FaceU(float x) const { return 0.5f + x / (0.112f * b_.H); }
    float FaceV(float y) const { return 0.5f - (y - 0.935f * b_.H) / (0.136f * b_.H); }

    std::vector<float> FaceUvs() const {
        std::vector<float> uv;
        for (Vector2 t : bodyUv_) uv.insert(uv.end(), {t.x, t.y});
        return uv;
    }

    void TexCoords(modelgen::GltfWriter& w) const {
        for (Json& mesh : w.doc["meshes"]) {
            auto hit = uvs_.find(mesh["name"].get<std::string>());
            if (hit == uvs_.end()) continue;
            int accessor = w.AddFloats(hit->second, "VEC2", false, 34962);
            for (Json& prim : mesh["primitives"]) prim["attributes"]["TEXCOORD_0"] = accessor;
        }
    }

    // Skin with two drawn eyes (white, iris, pupil, a catchlight and a lash
    // line), a small mouth and a touch of blush.
    Image FaceImage() const {
        const int size = 256;
        const float H = b_.H;
        Image img;
        img.width = img.height = size;
        const Color skin = s_.skin, white(0.86f, 0.86f, 0.88f), lash(0.03f, 0.02f, 0.02f);
        const Color lip = Color(0.62f, 0.22f, 0.22f), blush = Color(0.95f, 0.45f, 0.45f);
        const float ev = FaceV(0.935f * H), eu = FaceU(0.019f * H) - 0.5f;
        const float ew = EyeW, eh = EyeH;  // the eye's half width and height in the texture
        const float mv = FaceV(0.897f * H);
        auto mix = [](Color a, Color b, float t) { return a + (b - a) * std::clamp(t, 0.0f, 1.0f); };
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                // The engine's images run from the bottom row up; the file's v runs down.
                float u = (static_cast<float>(x) + 0.5f) / size, v = 1 - (static_cast<float>(y) + 0.5f) / size;
                Color c = skin;
                float du = std::fabs(u - 0.5f);
                // Blush below and outside each eye.
                float bx = (du - eu - 0.03f) / 0.08f, by = (v - ev - 0.16f) / 0.04f;
                c = mix(c, blush, 0.35f * (1 - std::sqrt(bx * bx + by * by)));
                // The eye: an ellipse whose top is drawn as a heavy lash line.
                float ex = (du - eu) / ew, ey = (v - ev) / eh;
                float r = std::sqrt(ex * ex + ey * ey);
                if (r < 1) {
                    c = white;
                    float ix = (du - eu) / 0.062f, iy = (v - ev - 0.012f) / 0.085f;
                    float ir = std::sqrt(ix * ix + iy * iy);
                    if (ir < 1) c = mix(s_.iris, s_.iris * 0.45f, 1 - (v - ev + eh) / (2 * eh));
                    if (ir < 0.45f) c = s_.iris * 0.15f;
                    float hx = (u - 0.5f) - (u < 0.5f ? -eu : eu) + 0.022f, hy = v - ev + 0.035f;
                    if (hx * hx + hy * hy < 0.016f * 0.016f) c = Color(1, 1, 1);
                }
                if (r < 1.18f && ey < -0.25f && r > 0.9f) c = lash;
                // The mouth: a short smiling arc.
                float mx = (u - 0.5f) / 0.055f;
                if (std::fabs(mx) < 1) {
                    float arc = mv + 0.02f * (1 - mx * mx) - 0.02f;
                    if (std::fabs(v - arc) < 0.009f * (1 - 0.5f * mx * mx)) c = lip;
                }
                img.pixels.push_back(Texel(c));
            }
        return img;
    }

    // ---- VRM data ----

    // 1.0 counts a thumb from its metacarpal, 0.x from its proximal bone.
    static std::string RoleName(HumanBone bone, int major) {
        std::string n(HumanBoneName(bone));
        if (major == 1)
            for (const char* side : {"left", "right"}) {
                std::string s = side;
                if (n == s + "ThumbProximal") n = s + "ThumbMetacarpal";
                else if (n == s + "ThumbIntermediate") n = s + "ThumbProximal";
            }
        return n;
    }

    std::vector<std::pair<std::string, int>> HumanBones(int major) const {
        std::vector<std::pair<std::string, int>> out;
        for (const auto& row : Animator::DefaultNames()) {
            int node = f_.Find(std::string(row.names[0]));
            if (node >= 0) out.emplace_back(RoleName(row.bone, major), node);
        }
        return out;
    }

    struct Expr {
        const char* name;      // 1.0 preset
        const char* preset0;   // 0.x preset
        std::vector<std::pair<int, float>> shapes;
    };
    std::vector<Expr> Expressions() const {
        std::vector<std::pair<int, float>> happy = {{shapes_.smileL, 1}, {shapes_.cheekL, 0.6f}, {shapes_.cheekR, 0.6f}};
        if (shapes_.smileR != shapes_.smileL) happy.push_back({shapes_.smileR, 1});
        std::vector<std::pair<int, float>> blink = {{shapes_.blinkL, 1}};
        if (shapes_.blinkR != shapes_.blinkL) blink.push_back({shapes_.blinkR, 1});
        return {{"happy", "joy", happy}, {"blink", "blink", blink},
                {"blinkLeft", "blink_l", {{shapes_.blinkL, 1}}}, {"blinkRight", "blink_r", {{shapes_.blinkR, 1}}}};
    }

    struct Sphere {
        const char* bone;
        Vector3 offset;  // facing +z
        float radius;
    };
    std::vector<Sphere> Colliders() const {
        const float H = b_.H;
        return {{"head", Vector3(0, 0.065f * H, 0.005f * H), 0.062f * H},
                {"spine_03", Vector3(0, 0.05f * H, 0), 0.075f * H},
                {"pelvis", Vector3(0, -0.01f * H, 0), 0.085f * H},
                {"thigh_l", Vector3(0, -0.08f * H, 0), 0.055f * H},
                {"thigh_r", Vector3(0, -0.08f * H, 0), 0.055f * H}};
    }

    std::vector<std::string> ChainBones(const std::string& first) const {
        std::string stem = first.substr(0, first.size() - 2);
        std::vector<std::string> out;
        for (int i = 1; f_.Find(stem + "0" + std::to_string(i)) >= 0; ++i) out.push_back(stem + "0" + std::to_string(i));
        return out;
    }

    // glTF vectors: mirrored x, after the 0.x half turn.
    Json FileVector(Vector3 v) const {
        Vector3 p = Put(v);
        return {-p.x, p.y, p.z};
    }

    void Vrm1(modelgen::GltfWriter& w) const {
        Json bones = Json::object();
        for (const auto& [role, node] : HumanBones(1)) bones[role] = {{"node", node}};
        Json preset = Json::object();
        for (const Expr& e : Expressions()) {
            Json binds = Json::array();
            for (auto [shape, weight] : e.shapes) binds.push_back({{"node", bodyNode_}, {"index", shape}, {"weight", weight}});
            preset[e.name] = {{"morphTargetBinds", binds}, {"isBinary", false}};
        }
        w.doc["extensions"]["VRMC_vrm"] = {
            {"specVersion", "1.0"},
            {"meta", {{"name", s_.name}, {"version", "1"}, {"authors", {"Vestrel"}},
                      {"avatarPermission", "onlyAuthor"}, {"commercialUsage", "personalNonProfit"}}},
            {"humanoid", {{"humanBones", bones}}},
            {"expressions", {{"preset", preset}}}};
        Json colliders = Json::array(), group = Json::array();
        for (const Sphere& c : Colliders()) {
            group.push_back(colliders.size());
            colliders.push_back({{"node", f_.Find(c.bone)}, {"shape", {{"sphere", {{"offset", FileVector(c.offset)}, {"radius", c.radius}}}}}});
        }
        Json springs = Json::array();
        auto spring = [&](const std::string& first, float stiffness, float gravity, float drag) {
            Json joints = Json::array();
            for (const std::string& b : ChainBones(first))
                joints.push_back({{"node", f_.Find(b)}, {"hitRadius", 0.01f * b_.H}, {"stiffness", stiffness}, {"gravityPower", gravity},
                                  {"gravityDir", FileVector(Vector3(0, -1, 0))}, {"dragForce", drag}});
            springs.push_back({{"name", first}, {"joints", joints}, {"colliderGroups", {0}}});
        };
        for (const auto& c : hairChains_) spring(c, 1.0f, 0.1f, 0.4f);
        for (const auto& c : skirtChains_) spring(c, 1.6f, 0.2f, 0.5f);
        w.doc["extensions"]["VRMC_springBone"] = {{"specVersion", "1.0"}, {"colliders", colliders},
                                                   {"colliderGroups", {{{"name", "Body"}, {"colliders", group}}}},
                                                   {"springs", springs}};
        w.doc["extensionsUsed"] = {"VRMC_vrm", "VRMC_springBone"};
    }

    void Vrm0(modelgen::GltfWriter& w) const {
        Json bones = Json::array();
        for (const auto& [role, node] : HumanBones(0)) bones.push_back({{"bone", role}, {"node", node}, {"useDefaultValues", true}});
        Json groups = Json::array();
        for (const Expr& e : Expressions()) {
            Json binds = Json::array();
            for (auto [shape, weight] : e.shapes) binds.push_back({{"mesh", 0}, {"index", shape}, {"weight", weight * 100}});
            groups.push_back({{"name", e.name}, {"presetName", e.preset0}, {"binds", binds}, {"isBinary", false}});
        }
        auto object = [](const Json& v) { return Json{{"x", v[0]}, {"y", v[1]}, {"z", v[2]}}; };
        Json colliderGroups = Json::array(), groupIndices = Json::array();
        for (const Sphere& c : Colliders()) {
            groupIndices.push_back(colliderGroups.size());
            colliderGroups.push_back({{"node", f_.Find(c.bone)}, {"colliders", {{{"offset", object(FileVector(c.offset))}, {"radius", c.radius}}}}});
        }
        auto roots = [&](const std::vector<std::string>& chains) {
            Json r = Json::array();
            for (const auto& c : chains) r.push_back(f_.Find(c));
            return r;
        };
        auto group = [&](const char* comment, const std::vector<std::string>& chains, float stiffness, float gravity, float drag) {
            return Json{{"comment", comment}, {"stiffiness", stiffness}, {"gravityPower", gravity},
                        {"gravityDir", object(FileVector(Vector3(0, -1, 0)))}, {"dragForce", drag}, {"center", -1},
                        {"hitRadius", 0.01f * b_.H}, {"bones", roots(chains)}, {"colliderGroups", groupIndices}};
        };
        Json boneGroups = Json::array({group("hair", hairChains_, 1.0f, 0.1f, 0.4f)});
        if (!skirtChains_.empty()) boneGroups.push_back(group("skirt", skirtChains_, 1.6f, 0.2f, 0.5f));
        w.doc["extensions"]["VRM"] = {
            {"exporterVersion", "vestrel idolgen"}, {"specVersion", "0.0"},
            {"meta", {{"title", s_.name}, {"version", "1"}, {"author", "Vestrel"}, {"allowedUserName", "OnlyAuthor"}}},
            {"humanoid", {{"humanBones", bones}}},
            {"blendShapeMaster", {{"blendShapeGroups", groups}}},
            {"secondaryAnimation", {{"boneGroups", boneGroups}, {"colliderGroups", colliderGroups}}}};
        w.doc["extensionsUsed"] = {"VRM"};
    }
};

}  // namespace

const std::vector<IdolSpec>& Idols() { return kIdols; }

modelgen::GltfWriter BuildIdol(const IdolSpec& spec, int vrmMajor) { return Builder(spec, vrmMajor).Build(); }

}  // namespace vestrel::idolgen
