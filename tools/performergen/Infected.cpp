#include "tools/performergen/Infected.h"
#include "tools/performergen/SkinSurface.h"
#include "tools/performergen/Turns.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>

namespace vestrel::performergen {

namespace {
enum Bone { Hips, Back, Chest, Neck, Head, ArmL, ForearmL, HandL, ArmR, ForearmR, HandR, ThighL, ShinL, FootL, ThighR, ShinR, FootR, BoneCount };
const char* const BoneNames[BoneCount] = {"hips", "back", "chest", "neck", "head", "upperArm_L", "forearm_L", "hand_L", "upperArm_R",
                                          "forearm_R", "hand_R", "thigh_L", "shin_L", "foot_L", "thigh_R", "shin_R", "foot_R"};
const int ParentOf[BoneCount] = {-1, Hips, Back, Chest, Neck, Chest, ArmL, ForearmL, Chest, ArmR, ForearmR, Hips, ThighL, ShinL, Hips, ThighR, ShinR};

// A 1.72 m adult (scaled per look): hips 0.92 m up, thigh 0.42 and shin
// 0.41 m to an ankle 9 cm above the floor, as the foot contact points expect;
// the back bone 14 cm above the hips with the chest surface 14 cm ahead of it,
// and the chest bone 15 cm above that, so a deep stoop bends over two joints.
Vector3 RestOffset(int b, float s) {
    switch (b) {
        case Hips: return {0, 0.92f * s, 0};
        case Back: return {0, 0.14f * s, 0};
        case Chest: return {0, 0.15f * s, 0};
        case Neck: return {0, 0.16f * s, -0.01f};
        case Head: return {0, 0.08f * s, 0.01f};
        case ArmL: return {-0.19f * s, 0.11f * s, -0.01f};
        case ArmR: return {0.19f * s, 0.11f * s, -0.01f};
        case ForearmL: case ForearmR: return {0, -0.28f * s, 0};
        case HandL: case HandR: return {0, -0.25f * s, 0};
        case ThighL: return {-0.09f * s, 0, 0};
        case ThighR: return {0.09f * s, 0, 0};
        case ShinL: case ShinR: return {0, -0.42f * s, 0};
        default: return {0, -0.41f * s, 0};  // the feet: ankles 9 cm up at scale 1
    }
}

struct Pose {
    float scale = 1;
    Vector3 hips;
    std::array<Quaternion, BoneCount> rot;
};

Pose Base(float s) {
    Pose p;
    p.scale = s;
    p.hips = RestOffset(Hips, s);
    p.rot.fill(Quaternion::identity);
    return p;
}

// Feet kept flat, and the hips set at the height that puts the lower heel
// (the foot contact's heel point, 88 mm under the ankle) on the floor.
float Scale(const Pose& p) { return p.scale; }
void FlatFeet(Pose& p) {
    p.rot[FootL] = Quaternion::Inverse(p.rot[Hips] * p.rot[ThighL] * p.rot[ShinL]);
    p.rot[FootR] = Quaternion::Inverse(p.rot[Hips] * p.rot[ThighR] * p.rot[ShinR]);
    float lowest = 1e9f;
    for (auto [thigh, shin] : {std::array<int, 2>{ThighL, ShinL}, std::array<int, 2>{ThighR, ShinR}}) {
        Quaternion t = p.rot[Hips] * p.rot[thigh];
        Vector3 ankle = p.hips + p.rot[Hips] * RestOffset(thigh, Scale(p)) + t * RestOffset(shin, Scale(p)) +
                        (t * p.rot[shin]) * RestOffset(FootL, Scale(p));
        lowest = std::min(lowest, ankle.y - 0.088f);
    }
    p.hips.y -= lowest;
}

// Approach: two lurching steps with the arms coming up, then the lunge and
// the reach of the right (grabbing) hand; step 1 is the full reach.
Pose Approach(float t, float s) {
    Pose p = Base(s);
    float r = Smooth((t - 0.45f) / 0.5f);
    float lurch = std::sin(4 * Pi * t) * (1 - r);
    p.hips += Vector3(0.025f * lurch, -0.025f * std::fabs(lurch) - 0.04f * r, 0.08f * r);
    p.rot[Hips] = Ry(8 * lurch) * Rz(4 * lurch);
    p.rot[Back] = Ry(-10 * r) * Rx(14 + 10 * r) * Rz(-5 * lurch);
    p.rot[Neck] = Rx(-6 * r);
    p.rot[Head] = Rx(12 - 22 * r) * Rz(14 * (1 - r));
    p.rot[ArmR] = Rx(-(35 + 78 * r)) * Rz(6);
    p.rot[ForearmR] = Rx(-12 * (1 - r));
    p.rot[HandR] = Rx(12) * Rz(-10);
    p.rot[ArmL] = Rx(-(25 + 55 * r)) * Rz(-12);
    p.rot[ForearmL] = Rx(-35 + 10 * r);
    p.rot[HandL] = Rx(18);
    p.rot[ThighL] = Rx(-16 * lurch - 4 + 10 * r);
    p.rot[ShinL] = Rx(12 + 16 * std::max(0.0f, lurch) + 8 * r);
    p.rot[ThighR] = Rx(16 * lurch - 4 - 28 * r);
    p.rot[ShinR] = Rx(12 + 16 * std::max(0.0f, -lurch) + 30 * r);
    FlatFeet(p);
    return p;
}

// Press: leaning into a held runner, both arms pushing, shaking three times.
Pose Press(float t, float s) {
    Pose p = Approach(1, s);
    float shake = std::sin(6 * Pi * t), jolt = std::sin(10 * Pi * t);
    p.hips += Vector3(0, -0.02f * std::sin(Pi * t), 0.05f * std::sin(Pi * t));
    p.rot[Back] = Ry(-6) * Rx(34 + 8 * shake);
    p.rot[Head] = Rx(-14 + 6 * shake) * Rz(5 * jolt);
    p.rot[ArmR] = Rx(-82 + 6 * jolt) * Rz(4);
    p.rot[ForearmR] = Rx(-22 - 10 * jolt);
    p.rot[ArmL] = Rx(-70 - 6 * jolt) * Rz(-8);
    p.rot[ForearmL] = Rx(-30 + 10 * jolt);
    FlatFeet(p);
    return p;
}

Pose Blend(const Pose& a, const Pose& b, float w) {
    Pose p;
    p.scale = a.scale;
    p.hips = Vector3::Lerp(a.hips, b.hips, w);
    for (int i = 0; i < BoneCount; ++i) p.rot[i] = Quaternion::Slerp(a.rot[i], b.rot[i], w);
    return p;
}

// Withdraw: letting go, arms dropping, a step back into the shamble.
Pose Withdraw(float t, float s) {
    Pose p = Blend(Approach(1, s), Approach(0, s), Smooth(t));
    p.hips += Vector3(0, 0, -0.18f * Smooth(t));
    p.rot[ThighL] = p.rot[ThighL] * Rx(14 * std::sin(Pi * t));
    p.rot[ShinL] = p.rot[ShinL] * Rx(18 * std::sin(Pi * t));
    FlatFeet(p);
    return p;
}

// Recoil: thrown back by a burst: the back arches, the arms fly up and out,
// the head snaps back and the body staggers 0.4 m back, sagging at the end.
Pose Recoil(float t, float s) {
    Pose p = Approach(1, s);
    float hit = std::sin(Pi * std::min(1.0f, t * 1.6f)), settle = Smooth((t - 0.5f) / 0.5f);
    p.hips += Vector3(0, -0.05f * hit - 0.06f * settle, -0.4f * Smooth(t * 1.3f) - 0.08f);
    p.rot[Hips] = Rx(-10 * hit);
    p.rot[Back] = Rx(20 - 38 * hit + 10 * settle);
    p.rot[Head] = Rx(-32 * hit + 18 * settle) * Rz(10 * settle);
    p.rot[ArmR] = Rx(-(60 + 40 * hit)) * Rz(50 * hit);
    p.rot[ArmL] = Rx(-(50 + 40 * hit)) * Rz(-50 * hit);
    p.rot[ForearmR] = p.rot[ForearmL] = Rx(-20 * hit);
    p.rot[ThighR] = Rx(24 * hit);
    p.rot[ShinR] = Rx(30 * hit);
    p.rot[ThighL] = Rx(-8 * hit - 10 * settle);
    p.rot[ShinL] = Rx(10 + 25 * settle);
    FlatFeet(p);
    return p;
}

// The share of the trunk's bend the lower spine joint takes; the chest takes the rest.
constexpr float BackShare = 0.35f;

// The metres between the body's vertices: a horde of them is drawn at once.
constexpr float Cell = 0.02f;

struct Colours {
    Color skin, top, bottom, shoes;
    float scale;
};

Colours LookColours(const std::string& kind, const std::string& look) {
    // Grey-green skin for every infected; clothes by where they were caught.
    Color skin(0.48f, 0.52f, 0.42f);
    if (look == "Coast")  // a beachgoer: tank top and board shorts
        return {skin, kind == "Crossing" ? Color(0.75f, 0.45f, 0.15f) : Color(0.15f, 0.45f, 0.55f), {0.65f, 0.6f, 0.45f}, {0.2f, 0.2f, 0.2f}, 0.98f};
    if (kind == "Crossing")  // a commuter: pale shirt, dark slacks
        return {skin, {0.62f, 0.66f, 0.72f}, {0.10f, 0.10f, 0.13f}, {0.06f, 0.05f, 0.05f}, 1.03f};
    return {skin, {0.32f, 0.12f, 0.12f}, {0.12f, 0.16f, 0.28f}, {0.35f, 0.33f, 0.30f}, 1.0f};  // hoodie and jeans
}
}  // namespace

FigureBuilder Infected(const std::string& kind, const std::string& look) {
    FigureBuilder f;
    Colours c = LookColours(kind, look);
    const float s = c.scale;
    int mSkin = f.AddMaterial("InfectedSkin", c.skin, 0.8f);
    int mTop = f.AddMaterial(kind + look + "Top", c.top, 0.9f);
    int mBottom = f.AddMaterial(kind + look + "Bottom", c.bottom, 0.9f);
    int mShoes = f.AddMaterial(kind + look + "Shoes", c.shoes, 0.7f);
    int mMouth = f.AddMaterial("InfectedMouth", {0.25f, 0.04f, 0.05f}, 0.5f);
    int mEye = f.AddMaterial("InfectedEye", {0.85f, 0.82f, 0.55f}, 0.3f);

    int holder = f.AddNode("Infected", -1, {});
    std::array<int, BoneCount> node{};
    for (int b = 0; b < BoneCount; ++b) {
        int parent = b == Hips ? holder : node[static_cast<size_t>(ParentOf[b])];
        node[static_cast<size_t>(b)] = f.AddNode(BoneNames[b], parent, RestOffset(b, s));
    }
    int faceNode = f.AddNode("InfectedFace", holder, {});
    auto at = [&](int b) { return f.RestWorld(node[static_cast<size_t>(b)]); };

    // One closed surface of soft shapes on the bones (see SkinSurface),
    // coarser than a performer's and stooped in its own proportions: the
    // heavier trunk, the long arms and the big mitten hands of the shamble.
    enum Region { Hem, Trunk, Sleeve, Bare, Leg, Shin, Shoe };
    // Shaped with the arms a little out from the sides, clear of the hips,
    // then brought back to the bind pose.
    std::vector<MeshBuild::Turn> armsOut(BoneCount);
    for (auto [arm, x] : {std::pair<int, float>{ArmL, -1.0f}, {ArmR, 1.0f}}) {
        Quaternion out = Rz(x * 10);
        if ((out * Vector3::down).x * x < 0) out = Rz(-x * 10);
        for (int b = arm; b <= arm + 2; ++b) armsOut[static_cast<size_t>(b)] = {out, at(arm)};
    }
    auto pat = [&](int b) { return armsOut[static_cast<size_t>(b)].pivot + armsOut[static_cast<size_t>(b)].rotation * (at(b) - armsOut[static_cast<size_t>(b)].pivot); };
    auto off = [&](int b, Vector3 o) { return pat(b) + armsOut[static_cast<size_t>(b)].rotation * o; };
    SkinSurface skin;
    // Much softer joints than a performer's: the shamble bends the back far
    // over, and the reach and the recoil raise the arms past the shoulders.
    skin.SetFalloff(2);
    for (int b = 0; b < BoneCount; ++b) {
        Vector3 tail = b == Head ? pat(Head) + Vector3(0, 0.2f * s, 0)
                     : (b == HandL || b == HandR) ? off(b, {0, -0.12f * s, 0})
                     : (b == FootL || b == FootR) ? pat(b) + Vector3(0, -0.05f, 0.14f)
                     : b == Hips ? pat(Back) : pat(b + 1);
        skin.AddBone(b, ParentOf[b], pat(b), tail);
    }
    // The arms hang close beside the chest: measured along the arm, the flank
    // under it would go with the arm and fold when the arm rises.
    skin.HoldParentFromJoint(ArmL);
    skin.HoldParentFromJoint(ArmR);
    // Where the back and the thighs meet at the hips, and under the arms,
    // neighbouring vertices would follow different bones and fold apart.
    skin.SetSeamBand(0.03f);
    auto E = [&](int b, Vector3 c, Vector3 r, float blend, int region) { skin.Ellipsoid(b, c, r * s, blend, region); };
    E(Hips, pat(Hips) + Vector3(0, 0.03f, 0), {0.13f, 0.1f, 0.105f}, 0.05f, Hem);
    E(Back, Vector3(0, 1.1f * s, 0.008f), {0.12f, 0.1f, 0.11f}, 0.06f, Trunk);
    E(Chest, Vector3(0, 1.22f * s, 0), {0.128f, 0.11f, 0.12f}, 0.05f, Trunk);
    skin.Cone(Chest, Vector3(-0.11f * s, 1.31f * s, -0.01f), Vector3(0.11f * s, 1.31f * s, -0.01f), 0.058f * s, 0.058f * s, 0.05f, Trunk);
    skin.Cone(Neck, pat(Neck) + Vector3(0, -0.03f, 0), pat(Head) + Vector3(0, 0.03f, 0.01f), 0.05f * s, 0.044f * s, 0.03f, Bare);
    const Vector3 h = pat(Head) + Vector3(0, 0.1f * s, 0.01f);
    E(Head, h, {0.09f, 0.115f, 0.1f}, 0.02f, Bare);
    E(Head, pat(Head) + Vector3(0, 0.04f * s, 0.03f * s), {0.066f, 0.05f, 0.072f}, 0.03f, Bare);
    for (auto [arm, fore, hand] : {std::array<int, 3>{ArmL, ForearmL, HandL}, std::array<int, 3>{ArmR, ForearmR, HandR}}) {
        skin.BeginLimb(0.01f, pat(arm), 0.08f);
        skin.Cone(arm, pat(arm), pat(fore), 0.052f * s, 0.042f * s, 0.02f, Sleeve);
        skin.Cone(fore, pat(fore), pat(hand), 0.04f * s, 0.03f * s, 0.02f, Bare);
        E(hand, off(hand, {0, -0.06f * s, 0}), {0.025f, 0.06f, 0.045f}, 0.015f, Bare);
        skin.Cone(hand, off(hand, Vector3(0, -0.025f, 0.035f) * s), off(hand, Vector3(0, -0.075f, 0.058f) * s), 0.017f * s, 0.015f * s, 0.012f, Bare);
    }
    for (auto [thigh, shin, foot] : {std::array<int, 3>{ThighL, ShinL, FootL}, std::array<int, 3>{ThighR, ShinR, FootR}}) {
        skin.BeginLimb(0.04f, pat(thigh), 0.22f);
        skin.Cone(thigh, pat(thigh) + Vector3(0, 0.04f, 0), pat(shin), 0.078f * s, 0.055f * s, 0.02f, Leg);
        skin.Cone(shin, pat(shin), pat(foot) + Vector3(0, -0.012f, 0), 0.053f * s, 0.04f * s, 0.02f, Shin);
        skin.Ellipsoid(foot, pat(foot) + Vector3(0, -0.049f, 0.045f), {0.05f, 0.041f, 0.118f}, 0.03f, Shoe);
    }
    MeshBuild body;
    // Board shorts and a tank top leave the shins and arms bare.
    const bool coast = look == "Coast";
    const int materialOf[] = {mBottom, mTop, coast ? mSkin : mTop, mSkin, mBottom, coast ? mSkin : mBottom, mShoes};
    skin.SplitAtRegionEdges();
    skin.Build(body, Cell, [&](int region) { return materialOf[region]; });
    body.Unpose(armsOut);
    std::vector<int> joints(node.begin(), node.end());
    f.AttachSkin(holder, "InfectedBody", body, joints);

    // The face on the head's skin: two dull eyes and a mouth; shape 0,
    // "snarl", drops the jaw 2.4 cm and draws the lips back.
    auto front = [&](Vector3 p) {
        Vector3 hit;
        return skin.Cast(Vector3(p.x, p.y, p.z + 0.2f), Vector3::back, 0.3f, hit) ? hit : p;
    };
    MeshBuild face;
    for (float x : {-0.035f, 0.035f}) {
        Vector3 on = front(h + Vector3(x, 0.02f, 0.085f) * s);
        face.Ellipsoid(mEye, 0, on + Vector3(0, 0, -0.004f), Vector3(0.014f, 0.01f, 0.008f) * s, 6, 4);
    }
    std::vector<int> upper, lower;
    for (int r = 0; r < 2; ++r)
        for (int k = 0; k < 5; ++k) {
            float u = k / 4.0f - 0.5f;
            Vector3 p = front(h + Vector3(u * 0.045f, -0.045f - 0.008f * r, 0.094f) * s) + Vector3(0, 0, 0.002f);
            (r ? lower : upper).push_back(face.AddVertex(p, Vector3::forward, 0));
        }
    for (int k = 0; k < 4; ++k) {
        face.AddTriangle(mMouth, upper[static_cast<size_t>(k)], upper[static_cast<size_t>(k + 1)], lower[static_cast<size_t>(k + 1)]);
        face.AddTriangle(mMouth, upper[static_cast<size_t>(k)], lower[static_cast<size_t>(k + 1)], lower[static_cast<size_t>(k)]);
    }
    MeshBuild::Shape snarl{"snarl", std::vector<Vector3>(static_cast<size_t>(face.VertexCount()))};
    for (int i : lower) snarl.deltas[static_cast<size_t>(i)] = Vector3(0, -0.024f, -0.004f);
    for (int i : upper) snarl.deltas[static_cast<size_t>(i)] = Vector3(0, 0.004f, -0.003f);
    face.shapes.push_back(std::move(snarl));
    f.AttachSkin(faceNode, "InfectedFace", face, {node[Head]});

    // Takes as the motion reads them: per frame the hips' local position and
    // every bone's local rotation, frame-major, in engine space.
    auto bake = [&](const std::function<Pose(float, float)>& take, int frames) {
        FigureBuilder::Json hips = FigureBuilder::Json::array(), rotations = FigureBuilder::Json::array();
        auto round = [](float v) { return std::round(v * 1e5f) / 1e5f; };
        for (int i = 0; i < frames; ++i) {
            Pose p = take(frames > 1 ? static_cast<float>(i) / (frames - 1) : 0.0f, s);
            // The takes bend the back as one; the two spine joints share it,
            // so the belly curves instead of folding into the hips.
            Quaternion lower = Quaternion::Slerp(Quaternion::identity, p.rot[Back], BackShare);
            p.rot[Chest] = Quaternion::Inverse(lower) * p.rot[Back];
            p.rot[Back] = lower;
            for (float v : {p.hips.x, p.hips.y, p.hips.z}) hips.push_back(round(v));
            for (const Quaternion& q : p.rot)
                for (float v : {q.x, q.y, q.z, q.w}) rotations.push_back(round(v));
        }
        return FigureBuilder::Json{{"hips", hips}, {"rotations", rotations}};
    };
    FigureBuilder::Json bones = FigureBuilder::Json::array();
    auto relative = [&](int n) { return f.Path(n).substr(std::string("Infected/").size()); };
    for (int n : node) bones.push_back(relative(n));
    // Frame counts: 24 for the approach (its two steps and the reach), 16 for the shorter moves.
    f.SetNodeExtras(holder, {{"InfectedMotion",
                              {{"bones", bones},
                               {"leftFoot", relative(node[FootL])},
                               {"rightFoot", relative(node[FootR])},
                               {"grabbingHand", relative(node[HandR])},
                               {"face", relative(faceNode)},
                               {"approach", bake(Approach, 24)},
                               {"press", bake(Press, 16)},
                               {"withdraw", bake(Withdraw, 16)},
                               {"recoil", bake(Recoil, 16)}}}});
    f.assetExtras = {{"space", "engine"}, {"kind", kind}, {"look", look}};
    return f;
}

}  // namespace vestrel::performergen
