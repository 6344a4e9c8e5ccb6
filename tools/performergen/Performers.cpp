#include "tools/performergen/Performers.h"
#include "tools/performergen/SkinSurface.h"
#include "tools/performergen/Turns.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <tuple>

namespace vestrel::performergen {

namespace {
float Clamp01(float x) { return std::clamp(x, 0.0f, 1.0f); }
float Ease(float v, float a, float b) { return a == b ? 0.0f : Smooth((v - a) / (b - a)); }
float Frac(float x) { return x - std::floor(x); }

// ---- proportions ----------------------------------------------------------
// A stylised 1.70 m figure. The hip and torso pivots stand 0.976 m and
// 0.977 m up and 12 mm back, where the home stance puts them; the head pivot
// sits at the jaw so that the eyes, 86 mm above and 68 mm ahead of it, are the
// point the head turn looks from, and the ponytail hangs from the point
// 158 mm up and 86 mm back that the hair sway pivots about; the belt rides
// 78 mm above the torso pivot, where its sway pivots. Thigh 0.43 m and shin
// 0.45 m put the ankle 96 mm above the floor, just over the 88 mm of the
// boot's heel contact point. The arm (0.26 + 0.235 m) hangs the wrist at
// mid-thigh; the hand is 8.5 cm to the knuckles.
constexpr float HipY = 0.976f, TorsoY = 0.977f, BodyZ = -0.012f, HipHalf = 0.085f;
constexpr float Thigh = 0.43f, Shin = 0.45f;
constexpr float UpperArm = 0.26f, Forearm = 0.235f;
const Vector3 SpineAt(0, 0.10f, 0), CollarAt(0, 0.43f, -0.01f), HeadAt(0, 0.52f, 0);
const Vector3 ClavicleAt(0.02f, 0.29f, -0.01f), ShoulderFromClavicle(0.15f, 0, 0);
const Vector3 EyeAt(0.034f, 0.086f, 0.068f);
const Vector3 BeltPivot(0, 0.078f, 0.006f);
const Vector3 HeadCentre(0, 0.088f, -0.012f), HeadRadii(0.091f, 0.113f, 0.094f);

// The eighteen joints the run clips key, in the animation's stance order.
enum Joint { Torso, Pelvis, Belt, ThighL, KneeL, BootL, ThighR, KneeR, BootR, ClavL, ArmL, ForearmL, WristL, ClavR, ArmR, ForearmR, WristR, Head, JointCount };

struct Pose {
    std::array<Vector3, JointCount> pos;
    std::array<Quaternion, JointCount> rot;
};

struct Rig {
    std::array<int, JointCount> node{};
    std::array<Vector3, JointCount> rest{};  // local rest positions
};

// ---- posing ---------------------------------------------------------------
// Two-bone leg in the sagittal plane, tilted sideways to reach; the knee bends
// forward. Returns the ankle the thigh and knee rotations actually reach.
Vector3 SolveLeg(Vector3 hip, Vector3 ankle, Quaternion& thigh, Quaternion& knee) {
    Vector3 d = ankle - hip;
    float roll = std::atan2(d.x, -d.y) * 180 / Pi;
    Vector3 flat = Quaternion::Inverse(Rz(roll)) * d;
    float r = std::clamp(flat.magnitude(), std::fabs(Thigh - Shin) + 1e-4f, Thigh + Shin - 1e-4f);
    float toward = std::atan2(flat.z, -flat.y);
    float atHip = std::acos(std::clamp((Thigh * Thigh + r * r - Shin * Shin) / (2 * Thigh * r), -1.0f, 1.0f));
    float atKnee = std::acos(std::clamp((Thigh * Thigh + Shin * Shin - r * r) / (2 * Thigh * Shin), -1.0f, 1.0f));
    thigh = Rz(roll) * Rx(-(toward + atHip) * 180 / Pi);
    knee = Rx((Pi - atKnee) * 180 / Pi);
    return hip + thigh * Vector3(0, -Thigh, 0) + (thigh * knee) * Vector3(0, -Shin, 0);
}

// Puts the boots where the legs end and the belt where it follows the pelvis.
void FinishPose(Pose& p, const Rig& rig) {
    for (auto [t, k, b] : {std::array<Joint, 3>{ThighL, KneeL, BootL}, std::array<Joint, 3>{ThighR, KneeR, BootR}})
        p.pos[b] = p.pos[t] + p.rot[t] * rig.rest[k] + (p.rot[t] * p.rot[k]) * Vector3(0, -Shin, 0);
    Quaternion q = Quaternion::Inverse(p.rot[Torso]) * p.rot[Pelvis];
    p.rot[Belt] = q;
    p.pos[Belt] = BeltPivot - q * BeltPivot;
}

Pose RestPose(const Rig& rig) {
    Pose p;
    for (int j = 0; j < JointCount; ++j) {
        p.pos[j] = rig.rest[j];
        p.rot[j] = Quaternion::identity;
    }
    // Arms 6 degrees off the thighs and the elbows a little soft, so the
    // hands hang clear of the legs.
    p.rot[ArmL] = Rz(-6);
    p.rot[ArmR] = Rz(6);
    p.rot[ForearmL] = p.rot[ForearmR] = Rx(-8);
    FinishPose(p, rig);
    return p;
}

// One foot over the stride: planted for the first `Stance` of its cycle,
// rolling from the heel onto the ball, then swinging through. Returns the
// ankle target and sets the boot rotation. `phase` 0 is the heel strike.
constexpr float Stance = 0.26f;   // share of a cycle each foot is on the ground: a jog's ~35 % contact, less a flight for the stylised bounce
constexpr float StanceCentre = -0.05f;  // metres: the foot lands a little ahead of the hip and leaves behind it
Vector3 FootAt(float phase, float side, Quaternion& boot) {
    const float travel = gait::Period * Stance;
    auto stanceAnkle = [&](float u, Quaternion& rot) {
        // Toe up 14 degrees at the strike, flat through mid-stance, 38 degrees toe down at push-off.
        float toeUp = u < 0.25f ? 14 * (1 - Smooth(u / 0.25f)) : u > 0.55f ? -38 * Smooth((u - 0.55f) / 0.45f) : 0.0f;
        Vector3 pivot = toeUp > 0 ? gait::SoleHeel : gait::SoleBall;
        rot = Rx(-toeUp);
        Vector3 flat(side * 0.075f, -gait::SoleHeel.y, BodyZ + StanceCentre + travel * (0.5f - u));
        return flat + pivot - rot * pivot;
    };
    if (phase < Stance) return stanceAnkle(phase / Stance, boot);
    float u = (phase - Stance) / (1 - Stance);
    Quaternion offRot, onRot;
    Vector3 off = stanceAnkle(1, offRot), on = stanceAnkle(0, onRot);
    // Hermite in z: the foot leaves at 40 % of ground speed backwards and
    // meets the ground moving back at 15 %, so the strike does not skid.
    float ground = -gait::Period * (1 - Stance);
    float m0 = 0.4f * ground, m1 = 0.15f * ground;
    float u2 = u * u, u3 = u2 * u;
    float z = (2 * u3 - 3 * u2 + 1) * off.z + (u3 - 2 * u2 + u) * m0 + (-2 * u3 + 3 * u2) * on.z + (u3 - u2) * m1;
    // The heel kicks up behind (0.26 m over the straight line) early in the swing.
    float y = off.y + (on.y - off.y) * u + 0.26f * std::sin(Pi * std::pow(u, 0.75f));
    float toeUp = -38 + 52 * Smooth(u) - 20 * std::sin(Pi * u);
    boot = Rx(-toeUp);
    return {side * 0.075f, y, z};
}

// Joint ranges stay inside a jogger's: hips 4 degrees forward and 6 either
// way in yaw, the torso leaning 7 degrees, thighs within 60 degrees of
// vertical, knees bent at most about 106 degrees in the swing, the upper arms
// swinging 22 degrees about 5 back, the elbows at 66 to 94 degrees.
Pose StridePose(const Rig& rig, float phase) {
    Pose p = RestPose(rig);
    float swing = std::cos(2 * Pi * phase);  // +1 with the right foot striking
    // Lowest at each mid-stance, highest in flight: 2 cm about 0.925 m.
    float bounce = std::cos(4 * Pi * (phase - Stance / 2));
    p.pos[Pelvis] = {0, 0.925f - 0.02f * bounce, BodyZ};
    p.rot[Pelvis] = Ry(-6 * swing) * Rx(4);
    p.pos[Torso] = p.pos[Pelvis] + Vector3(0, TorsoY - HipY, 0);
    p.rot[Torso] = Ry(4.5f * swing) * Rx(7);
    for (auto [t, k, side, offset] : {std::tuple<Joint, Joint, float, float>{ThighR, KneeR, 1.0f, 0.0f},
                                      std::tuple<Joint, Joint, float, float>{ThighL, KneeL, -1.0f, 0.5f}}) {
        Joint b = side > 0 ? BootR : BootL;
        Vector3 hip = p.pos[Pelvis] + p.rot[Pelvis] * Vector3(side * HipHalf, 0, 0);
        Vector3 ankle = FootAt(Frac(phase + offset), side, p.rot[b]);
        p.pos[t] = hip;
        Vector3 reached = SolveLeg(hip, ankle, p.rot[t], p.rot[k]);
        if ((reached - ankle).magnitude() > 0.002f)
            std::fprintf(stderr, "performergen: the stride overreaches at phase %.3f by %.3f m\n", phase, (reached - ankle).magnitude());
        // In the air the foot follows the shin, pointed 20 degrees, so the boot
        // shaft stays on the leg; on the ground it keeps its planted angle.
        float footPhase = Frac(phase + offset);
        if (footPhase > Stance) {
            float air = std::sin(Pi * (footPhase - Stance) / (1 - Stance));
            p.rot[b] = Quaternion::Slerp(p.rot[b], p.rot[t] * p.rot[k] * Rx(20), air);
        }
    }
    // Arms swing against the legs, elbows near a right angle and closing as the hand comes forward.
    p.rot[ArmL] = Rx(-22 * swing - 5) * Rz(-10);
    p.rot[ArmR] = Rx(22 * swing - 5) * Rz(10);
    p.rot[ForearmL] = Rx(-(80 + 14 * swing));
    p.rot[ForearmR] = Rx(-(80 - 14 * swing));
    p.rot[WristL] = Rz(-6);
    p.rot[WristR] = Rz(6);
    p.rot[ClavL] = Ry(3 * swing);
    p.rot[ClavR] = Ry(3 * swing);
    // The head holds the gaze level against the lean and the shoulders' turn.
    p.rot[Head] = Ry(-3.5f * swing) * Rx(-6);
    FinishPose(p, rig);
    return p;
}

// The vault over the first rail at clip distance 67: take-off at 65.6, over
// the rail at 67, landing at 68.4, hips up to 0.34 m higher, hurdler's legs.
Pose VaultPose(const Rig& rig, float progress) {
    Pose p = RestPose(rig);
    float arc = std::sin(Pi * Clamp01(progress));
    p.pos[Pelvis] = {0, 0.925f + 0.34f * arc, BodyZ};
    p.rot[Pelvis] = Rx(6) * Ry(-8);
    p.pos[Torso] = p.pos[Pelvis] + Vector3(0, TorsoY - HipY, 0);
    p.rot[Torso] = Rx(16) * Ry(6);
    p.pos[ThighR] = p.pos[Pelvis] + p.rot[Pelvis] * Vector3(HipHalf, 0, 0);
    p.pos[ThighL] = p.pos[Pelvis] + p.rot[Pelvis] * Vector3(-HipHalf, 0, 0);
    p.rot[ThighR] = Rx(-78);
    p.rot[KneeR] = Rx(62);
    p.rot[ThighL] = Rz(-38) * Rx(-30);
    p.rot[KneeL] = Rx(100);
    p.rot[BootR] = p.rot[ThighR] * p.rot[KneeR] * Rx(-12);
    p.rot[BootL] = p.rot[ThighL] * p.rot[KneeL] * Rx(-12);
    p.rot[ArmL] = Rx(-72) * Rz(-24);
    p.rot[ArmR] = Rx(-64) * Rz(24);
    p.rot[ForearmL] = p.rot[ForearmR] = Rx(-28);
    p.rot[Head] = Rx(-12);
    FinishPose(p, rig);
    return p;
}

Pose Blend(const Rig& rig, const Pose& a, const Pose& b, float w) {
    Pose p;
    for (int j = 0; j < JointCount; ++j) {
        p.pos[j] = Vector3::Lerp(a.pos[j], b.pos[j], w);
        p.rot[j] = Quaternion::Slerp(a.rot[j], b.rot[j], w);
    }
    FinishPose(p, rig);
    return p;
}

Pose RailPose(const Rig& rig, float clipDistance) {
    float phase = Frac(clipDistance / gait::Period);
    float w = Ease(clipDistance, gait::RailStart, 65.6f) * (1 - Ease(clipDistance, 68.4f, gait::RailEnd));
    return Blend(rig, StridePose(rig, phase), VaultPose(rig, (clipDistance - 65.6f) / (68.4f - 65.6f)), w);
}

void AddPoseClip(FigureBuilder& f, const Rig& rig, const std::string& name, const std::vector<float>& times, const std::vector<Pose>& poses) {
    std::map<int, Track> tracks;
    for (int j = 0; j < JointCount; ++j) {
        Track& t = tracks[rig.node[j]];
        for (const Pose& p : poses) {
            t.positions.push_back(p.pos[j]);
            t.rotations.push_back(p.rot[j]);
        }
    }
    f.AddClip(name, times, tracks);
}

// Clip seconds: one stride cycle lasts 0.72 s, two steps at 167 a minute, a
// jogging cadence; the animation samples by distance, so only the ratios matter.
constexpr float CycleSeconds = 0.72f;

void AddClips(FigureBuilder& f, const Rig& rig) {
    const int strideKeys = 32;
    std::vector<float> times;
    std::vector<Pose> poses;
    for (int k = 0; k <= strideKeys; ++k) {
        times.push_back(CycleSeconds * k / strideKeys);
        poses.push_back(StridePose(rig, static_cast<float>(k % strideKeys) / strideKeys));
    }
    AddPoseClip(f, rig, "stride", times, poses);

    const int railKeys = 48;
    const float railSeconds = CycleSeconds * (gait::RailEnd - gait::RailStart) / gait::Period;
    times.clear();
    poses.clear();
    for (int k = 0; k <= railKeys; ++k) {
        float t = static_cast<float>(k) / railKeys;
        times.push_back(railSeconds * t);
        poses.push_back(RailPose(rig, gait::RailStart + (gait::RailEnd - gait::RailStart) * t));
    }
    AddPoseClip(f, rig, "rail", times, poses);
    AddPoseClip(f, rig, "rest", {0}, {RestPose(rig)});
}

// ---- looks ----------------------------------------------------------------
struct Look {
    Color skin, top, bottom, boots, hair, eyes, lips, belt;
};

Look LookOf(const std::string& body) {
    if (body == "Harin")  // black crop top, denim shorts, ash-brown hair, black boots
        return {{0.80f, 0.58f, 0.46f}, {0.05f, 0.05f, 0.06f}, {0.18f, 0.30f, 0.55f}, {0.04f, 0.04f, 0.05f},
                {0.30f, 0.20f, 0.13f}, {0.20f, 0.10f, 0.05f}, {0.65f, 0.22f, 0.25f}, {0.55f, 0.45f, 0.20f}};
    // Mina: white top, navy skirt, near-black hair, white boots
    return {{0.82f, 0.60f, 0.48f}, {0.85f, 0.82f, 0.86f}, {0.06f, 0.08f, 0.22f}, {0.80f, 0.80f, 0.82f},
            {0.03f, 0.02f, 0.02f}, {0.12f, 0.06f, 0.03f}, {0.75f, 0.25f, 0.32f}, {0.75f, 0.10f, 0.20f}};
}

// ---- the face ---------------------------------------------------------------
// Lids, mouth and cheeks are thin strips laid on the head's skin, on bone
// `headBone`. Expression shapes:
//   "blink"      both upper lids down over the eyes (shut)
//   "wink"       the happy squint: upper lids half down, lower lids up
//   "smile"      mouth corners up and out
//   "openEyes"   upper lids raised (wide eyes)
//   "LensSmile"  cheeks lifted forward into view
//   "LidContour" the lower lid line raised and curved
struct FaceParts {
    std::vector<int> upperLid[2], upperLidEdge[2], lowerLid[2], mouthCorner[2], mouthMiddle, cheek[2];
};

// Where the head's skin is straight ahead of a point given in head space.
struct HeadSkin {
    const SkinSurface& surface;
    Vector3 origin;  // the head pivot in the surface's space
    // `lift` metres in front of the skin (negative: under it), in head space.
    Vector3 Front(Vector3 p, float lift) const {
        Vector3 hit;
        Vector3 from = origin + Vector3(p.x, p.y, 0.2f);
        if (!surface.Cast(from, Vector3::back, 0.25f, hit)) return p;
        return {p.x, p.y, hit.z - origin.z + lift};
    }
};

// A thin horizontal strip on the skin: `columns` x 2 vertices.
std::vector<int> Strip(MeshBuild& m, int material, int headBone, const HeadSkin& skin, Vector3 centre, float width, float height,
                       int columns, float lift) {
    std::vector<int> v;
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < columns; ++c) {
            float u = static_cast<float>(c) / (columns - 1) - 0.5f;
            Vector3 p = skin.Front(centre + Vector3(u * width, (r ? 0.5f : -0.5f) * height, 0), lift);
            v.push_back(m.AddVertex(p + skin.origin, Vector3::forward, headBone));
        }
    for (int c = 0; c + 1 < columns; ++c) {
        m.AddTriangle(material, v[static_cast<size_t>(c)], v[static_cast<size_t>(c + 1)], v[static_cast<size_t>(columns + c + 1)]);
        m.AddTriangle(material, v[static_cast<size_t>(c)], v[static_cast<size_t>(columns + c + 1)], v[static_cast<size_t>(columns + c)]);
    }
    return v;
}

// The head and neck as soft shapes: the skull, a narrower jaw and chin, a
// small nose, and the neck from the collar up into the jaw. `grow` metres
// fuller all round (a mounted head over the body's own).
void HeadShapes(SkinSurface& s, int head, int collar, Vector3 headAt, Vector3 collarAt, float grow, int headRegion, int neckRegion) {
    const Vector3 g(grow, grow, grow);
    s.Cone(collar, collarAt + Vector3(0, -0.022f, 0.002f), headAt + Vector3(0, 0.003f, 0.004f), 0.043f + grow, 0.037f + grow, 0.03f, neckRegion);
    s.Ellipsoid(head, headAt + HeadCentre, HeadRadii + g, 0.02f, headRegion);
    s.Ellipsoid(head, headAt + Vector3(0, 0.016f, 0.014f), Vector3(0.05f, 0.044f, 0.058f) + g, 0.03f, headRegion);
    s.Ellipsoid(head, headAt + Vector3(0, 0.055f, 0.079f), Vector3(0.0065f, 0.013f, 0.008f) + g, 0.008f, headRegion);
}

// The lids, mouth and cheeks on the head's skin, and the expression shapes
// moving them; the shapes cover every vertex of `m`, so this comes last.
void FaceFeatures(MeshBuild& m, int headBone, const HeadSkin& skin, int lid, int lips, int blush) {
    FaceParts parts;
    for (int s = 0; s < 2; ++s) {
        float x = s ? EyeAt.x : -EyeAt.x;
        Vector3 eye(x, EyeAt.y, 0);
        auto upper = Strip(m, lid, headBone, skin, eye + Vector3(0, 0.024f, 0), 0.038f, 0.008f, 5, 0.0035f);
        auto lower = Strip(m, lid, headBone, skin, eye + Vector3(0, -0.023f, 0), 0.034f, 0.005f, 5, 0.0025f);
        for (size_t i = 0; i < upper.size(); ++i) (i < 5 ? parts.upperLidEdge[s] : parts.upperLid[s]).push_back(upper[i]);
        parts.lowerLid[s] = lower;
        // Under the skin until the lens smile lifts them.
        parts.cheek[s] = Strip(m, blush, headBone, skin, Vector3(s ? 0.052f : -0.052f, 0.045f, 0), 0.026f, 0.014f, 3, -0.002f);
    }
    auto mouth = Strip(m, lips, headBone, skin, Vector3(0, 0.028f, 0), 0.032f, 0.006f, 5, 0.0015f);
    for (size_t i = 0; i < mouth.size(); ++i) {
        size_t c = i % 5;
        if (c == 0) parts.mouthCorner[0].push_back(mouth[i]);
        else if (c == 4) parts.mouthCorner[1].push_back(mouth[i]);
        else parts.mouthMiddle.push_back(mouth[i]);
    }
    auto shape = [&](const char* name, auto fill) {
        MeshBuild::Shape s{name, std::vector<Vector3>(static_cast<size_t>(m.VertexCount()))};
        fill(s.deltas);
        m.shapes.push_back(std::move(s));
    };
    auto move = [](std::vector<Vector3>& d, const std::vector<int>& v, Vector3 by) {
        for (int i : v) d[static_cast<size_t>(i)] += by;
    };
    // The lids are 4.6 cm apart edge to edge over a 4 cm eye: these moves close or open them.
    shape("wink", [&](auto& d) {
        for (int s = 0; s < 2; ++s) {
            move(d, parts.upperLidEdge[s], {0, -0.022f, 0.002f});
            move(d, parts.upperLid[s], {0, -0.012f, 0.002f});
            move(d, parts.lowerLid[s], {0, 0.012f, 0.002f});
        }
    });
    shape("smile", [&](auto& d) {
        move(d, parts.mouthCorner[0], {-0.004f, 0.007f, -0.002f});
        move(d, parts.mouthCorner[1], {0.004f, 0.007f, -0.002f});
        move(d, parts.mouthMiddle, {0, -0.001f, 0});
    });
    shape("blink", [&](auto& d) {
        for (int s = 0; s < 2; ++s) {
            move(d, parts.upperLidEdge[s], {0, -0.04f, 0.003f});
            move(d, parts.upperLid[s], {0, -0.02f, 0.003f});
        }
    });
    shape("openEyes", [&](auto& d) {
        for (int s = 0; s < 2; ++s) {
            move(d, parts.upperLidEdge[s], {0, 0.006f, 0});
            move(d, parts.upperLid[s], {0, 0.006f, 0});
        }
    });
    shape("LensSmile", [&](auto& d) {
        for (int s = 0; s < 2; ++s) move(d, parts.cheek[s], {0, 0.006f, 0.012f});
    });
    shape("LidContour", [&](auto& d) {
        for (int s = 0; s < 2; ++s)
            for (size_t i = 0; i < parts.lowerLid[s].size(); ++i) {
                float u = static_cast<float>(i % 5) / 4 - 0.5f;
                d[static_cast<size_t>(parts.lowerLid[s][i])] += Vector3(0, 0.004f + 0.006f * (0.25f - u * u), 0);
            }
    });
}

// ---- the body ---------------------------------------------------------------
struct BodyJoints {
    int pelvis, torso, spine, collar, head;
    int clav[2], arm[2], forearm[2], wrist[2], thigh[2], knee[2], boot[2];
    int finger[2][5][3];
};

// Finger joints in wrist space, the hand hanging with the palm to the thigh
// (palm normal +x on the left hand, -x on the right) and the thumb forward.
// Knuckles 8.5 cm below the wrist, 1.9 cm apart; segments 4.0, 2.6, 2.0 cm
// (the little finger shorter), the thumb from the heel of the hand.
Vector3 KnuckleAt(int finger, float side) {
    if (finger == 0) return {-side * 0.012f, -0.03f, 0.026f};
    const float z[5] = {0, 0.028f, 0.009f, -0.010f, -0.027f};
    return {0, -0.085f + (finger == 4 ? 0.008f : 0.0f), z[finger]};
}
Vector3 SegmentOf(int finger, int joint, float side) {
    if (finger == 0) {
        const Vector3 thumb[3] = {{0, 0, 0}, {-side * 0.006f, -0.022f, 0.02f}, {-side * 0.002f, -0.018f, 0.014f}};
        return thumb[joint];
    }
    const float len[3] = {0, 0.040f, 0.026f};
    float scale = finger == 4 ? 0.8f : finger == 1 ? 0.95f : 1.0f;
    return {0, -len[joint] * scale, 0};
}

void AddFingerJoints(FigureBuilder& f, int wristNode, const char* sideTag, float side, BodyJoints& b, int s) {
    for (int finger = 0; finger < 5; ++finger) {
        int parent = wristNode;
        for (int joint = 0; joint < 3; ++joint) {
            char name[32];
            std::snprintf(name, sizeof name, "finger%d-%d_%s_01", finger + 1, joint + 1, sideTag);
            Vector3 local = joint == 0 ? KnuckleAt(finger, side) : SegmentOf(finger, joint, side);
            parent = f.AddNode(name, parent, local);
            b.finger[s][finger][joint] = parent;
        }
    }
}

// Where each part of the body's one surface goes: the renderer it is cut
// into and the look it wears there. Right leg and left leg are apart; the
// feet (Shoe) are skin, inside the shoes.
enum Region { Hips, Waist, Chest, Sleeve, Hand, Neck, HeadSkinRegion, LegL, LegR, ShoeL, ShoeR, RegionCount };

// The metres between the body's vertices.
constexpr float Cell = 0.012f;

// The whole body as soft shapes on its bones (see SkinSurface): a head of
// about a seventh of the height, a narrow waist, long legs, mitten hands with
// a thumb, and feet for the shoes. The bones the motion keeps together though they do not
// hang from each other (pelvis and torso, pelvis and thighs, shins and boots,
// the collar between the spine and the head) share the skin across the joint.
// The arms are shaped held a little out from the sides, so that a hand
// hanging by the thigh stays a separate shape from it; Unpose then brings
// the surface back to the bind pose, arms straight down.
constexpr float ArmsOut = 6;

std::vector<MeshBuild::Turn> ArmsOutTurns(const FigureBuilder& f, const BodyJoints& b, const std::vector<int>& jointIndex, size_t joints) {
    std::vector<MeshBuild::Turn> turns(joints);
    for (int side : {0, 1}) {
        float x = side ? 1.0f : -1.0f;
        Quaternion out = Rz(x * ArmsOut);
        if ((out * Vector3::down).x * x < 0) out = Rz(-x * ArmsOut);
        std::vector<int> chain = {b.arm[side], b.forearm[side], b.wrist[side]};
        for (auto& finger : b.finger[side]) chain.insert(chain.end(), std::begin(finger), std::end(finger));
        for (int n : chain) turns[static_cast<size_t>(jointIndex[static_cast<size_t>(n)])] = {out, f.RestWorld(b.arm[side])};
    }
    return turns;
}

SkinSurface BodyShapes(const FigureBuilder& f, const BodyJoints& b, const std::vector<int>& jointIndex, const std::vector<MeshBuild::Turn>& pose) {
    SkinSurface s;
    auto J = [&](int node) { return jointIndex[static_cast<size_t>(node)]; };
    auto turn = [&](int n) { return pose[static_cast<size_t>(J(n))]; };
    // Rest positions in the pose, and offsets turned with their bone.
    auto at = [&](int n) {
        MeshBuild::Turn t = turn(n);
        return t.pivot + t.rotation * (f.RestWorld(n) - t.pivot);
    };
    auto off = [&](int n, Vector3 o) { return at(n) + turn(n).rotation * o; };
    auto bone = [&](int node, int parent, Vector3 tail) { s.AddBone(J(node), parent < 0 ? -1 : J(parent), at(node), tail); };
    bone(b.pelvis, -1, at(b.torso) + Vector3(0, 0.06f, 0));
    bone(b.torso, b.pelvis, at(b.spine));
    bone(b.spine, b.torso, at(b.collar));
    bone(b.collar, b.spine, at(b.head));
    bone(b.head, b.collar, at(b.head) + Vector3(0, 0.2f, 0));
    for (int side : {0, 1}) {
        const float x = side ? 1.0f : -1.0f;
        bone(b.clav[side], b.spine, at(b.arm[side]));
        bone(b.arm[side], b.clav[side], at(b.forearm[side]));
        bone(b.forearm[side], b.arm[side], at(b.wrist[side]));
        bone(b.wrist[side], b.forearm[side], off(b.wrist[side], {0, -0.06f, 0}));
        for (int finger = 0; finger < 5; ++finger)
            for (int j = 0; j < 3; ++j) {
                int n = b.finger[side][finger][j];
                Vector3 tip = j < 2 ? at(b.finger[side][finger][j + 1])
                                    : off(n, finger == 0 ? Vector3(-x * 0.001f, -0.014f, 0.01f) : Vector3(0, -0.018f, 0));
                bone(n, j == 0 ? b.wrist[side] : b.finger[side][finger][j - 1], tip);
            }
        bone(b.thigh[side], b.pelvis, at(b.knee[side]));
        bone(b.knee[side], b.thigh[side], at(b.boot[side]));
        bone(b.boot[side], b.knee[side], at(b.boot[side]) + Vector3(0, -0.06f, 0.13f));
    }

    // The trunk: hips and seat, a narrow waist, ribs, chest and shoulders; neck and head.
    const float z = BodyZ;
    auto E = [&](int node, Vector3 c, Vector3 r, float blend, int region) { s.Ellipsoid(J(node), c, r, blend, region); };
    E(b.pelvis, {0, 0.99f, z}, {0.118f, 0.08f, 0.09f}, 0.04f, Hips);
    for (float x : {-1.0f, 1.0f}) E(b.pelvis, {x * 0.05f, 0.955f, z - 0.024f}, {0.066f, 0.066f, 0.066f}, 0.04f, Hips);
    E(b.torso, {0, 1.075f, z}, {0.088f, 0.07f, 0.07f}, 0.05f, Waist);
    E(b.spine, {0, 1.17f, z + 0.002f}, {0.1f, 0.08f, 0.078f}, 0.05f, Chest);
    E(b.spine, {0, 1.262f, z + 0.004f}, {0.108f, 0.075f, 0.08f}, 0.04f, Chest);
    for (float x : {-1.0f, 1.0f}) E(b.spine, {x * 0.044f, 1.245f, z + 0.05f}, {0.046f, 0.044f, 0.04f}, 0.03f, Chest);
    s.Cone(J(b.spine), {-0.085f, 1.335f, z - 0.01f}, {0.085f, 1.335f, z - 0.01f}, 0.048f, 0.048f, 0.04f, Chest);
    for (int side : {0, 1}) {
        const float x = side ? 1.0f : -1.0f;
        s.Cone(J(b.clav[side]), {x * 0.03f, 1.355f, -0.022f}, at(b.arm[side]) + Vector3(0, 0.004f, 0), 0.042f, 0.045f, 0.03f, Chest);
    }
    HeadShapes(s, J(b.head), J(b.collar), at(b.head), at(b.collar), 0, HeadSkinRegion, Neck);

    for (int side : {0, 1}) {
        const float x = side ? 1.0f : -1.0f;
        // An arm, hanging close beside the chest, joins it at the shoulder only.
        s.BeginLimb(0.03f, at(b.arm[side]), 0.12f);
        s.Cone(J(b.arm[side]), at(b.arm[side]), at(b.forearm[side]), 0.041f, 0.031f, 0.02f, Sleeve);
        s.Cone(J(b.forearm[side]), at(b.forearm[side]), at(b.wrist[side]), 0.03f, 0.021f, 0.02f, Hand);
        // The mitten: a palm, four fingers fused along their length, and a thumb.
        s.Ellipsoid(J(b.wrist[side]), off(b.wrist[side], {0, -0.046f, 0.001f}), {0.013f, 0.043f, 0.037f}, 0.012f, Hand);
        for (int finger = 0; finger < 5; ++finger)
            for (int j = 0; j < 3; ++j) {
                int n = b.finger[side][finger][j];
                Vector3 from = at(n);
                Vector3 to = j < 2 ? at(b.finger[side][finger][j + 1])
                                   : off(n, finger == 0 ? Vector3(-x * 0.001f, -0.014f, 0.01f) : Vector3(0, -0.016f, 0));
                float r = (finger == 0 ? 0.0095f : 0.0092f) * (1 - 0.07f * static_cast<float>(j));
                s.Cone(J(n), from, to, r, r * 0.92f, finger == 0 ? 0.006f : 0.009f, Hand);
            }
    }
    for (int side : {0, 1}) {
        // A leg: a full thigh tapering to the knee, a shaped calf, a slim ankle and a boot.
        Vector3 hip = at(b.thigh[side]), knee = at(b.knee[side]), ankle = at(b.boot[side]);
        s.BeginLimb(0.04f, hip, 0.2f);
        int leg = side ? LegR : LegL, shoe = side ? ShoeR : ShoeL;
        s.Cone(J(b.thigh[side]), hip + Vector3(0, 0.03f, -0.004f), knee, 0.074f, 0.046f, 0.02f, leg);
        s.Cone(J(b.knee[side]), knee, ankle + Vector3(0, 0.06f, 0), 0.045f, 0.029f, 0.02f, leg);
        s.Ellipsoid(J(b.knee[side]), knee + Vector3(0, -0.13f, -0.012f), {0.042f, 0.1f, 0.042f}, 0.04f, leg);
        // The foot, on the boot bone, inside the shoe that bone carries.
        s.Ellipsoid(J(b.boot[side]), ankle + Vector3(0, -0.053f, 0.05f), {0.034f, 0.026f, 0.088f}, 0.03f, shoe);
        s.Ellipsoid(J(b.boot[side]), ankle + Vector3(0, -0.054f, -0.028f), {0.032f, 0.028f, 0.036f}, 0.02f, shoe);
    }
    return s;
}

// A skirt: a flared wall with a little thickness and soft pleats, from inside
// the waist (under the belt) to a hem above the knees, closed at both edges
// so its inside never shows. Below the hips its panels follow the thighs.
void Skirt(MeshBuild& m, int material, const BodyJoints& b, const std::vector<int>& jointIndex, Vector3 waist, Vector3 waistRadii) {
    const int columns = 48, rows = 8;
    const float top = waist.y + 0.01f, hem = 0.845f, thick = 0.008f;
    auto J = [&](int node) { return jointIndex[static_cast<size_t>(node)]; };
    auto ring = [&](int r, float inset) {
        std::vector<int> out;
        float t = static_cast<float>(r) / rows;
        float y = top + (hem - top) * t;
        float flare = 1 + 0.62f * std::pow(t, 0.7f);
        for (int c = 0; c < columns; ++c) {
            float a = 2 * Pi * static_cast<float>(c) / columns;
            float pleat = 1 + 0.05f * std::sqrt(t) * std::sin(14 * a);
            float rx = (waistRadii.x - 0.004f) * flare * pleat - inset, rz = (waistRadii.z - 0.004f) * flare * pleat - inset;
            Vector3 p(std::sin(a) * rx, y, waist.z + std::cos(a) * rz);
            Vector3 n = Vector3(std::sin(a) / rx, 0.35f * t, std::cos(a) / rz).normalized() * (inset > 0 ? -1.0f : 1.0f);
            // Below the hips each side follows its thigh most of the way, so a
            // thigh swinging forward lifts and flares the panel over it instead
            // of passing through; only the middle of the front and the back
            // stays with the pelvis, where the two sides meet. Both walls take
            // the same weights, so they move as one.
            float side = std::sin(a) * waistRadii.x * flare;
            float follow = 0.8f * Smooth((1.05f - y) / 0.2f) * Smooth((std::fabs(side) - 0.004f) / 0.12f);
            out.push_back(m.AddVertex(p, n, J(b.pelvis), J(b.thigh[side > 0 ? 1 : 0]), follow));
        }
        return out;
    };
    std::vector<std::vector<int>> outer, inner;
    for (int r = 0; r <= rows; ++r) outer.push_back(ring(r, 0));
    for (int r = 0; r <= rows; ++r) inner.push_back(ring(r, thick));
    auto band = [&](const std::vector<int>& a, const std::vector<int>& c) {
        for (int k = 0; k < columns; ++k) {
            int k1 = (k + 1) % columns;
            m.AddTriangle(material, a[k], c[k], a[k1]);
            m.AddTriangle(material, a[k1], c[k], c[k1]);
        }
    };
    for (int r = 0; r < rows; ++r) band(outer[r], outer[r + 1]), band(inner[r], inner[r + 1]);
    // The two edges: each quad's normal comes from its corners, which face
    // out on the outer wall and in on the inner one, so set them to the edge's own.
    auto edge = [&](const std::vector<int>& a, const std::vector<int>& c, Vector3 facing) {
        std::vector<int> a2, c2;
        for (size_t k = 0; k < a.size(); ++k) {
            a2.push_back(m.AddVertex(m.positions[a[k]], facing, m.bone0[a[k]], m.bone1[a[k]], m.weight1[a[k]]));
            c2.push_back(m.AddVertex(m.positions[c[k]], facing, m.bone0[c[k]], m.bone1[c[k]], m.weight1[c[k]]));
        }
        band(a2, c2);
    };
    edge(outer[rows], inner[rows], Vector3::down);
    edge(outer[0], inner[0], Vector3::up);
}

}  // namespace

FigureBuilder Performer(const std::string& body) {
    FigureBuilder f;
    Look look = LookOf(body);
    const bool harin = body == "Harin";
    int mSkin = f.AddMaterial(body + "Skin", look.skin, 0.6f);
    int mTop = f.AddMaterial(body + "Top", look.top);
    int mBottom = f.AddMaterial(harin ? "HarinDenim" : "MinaSkirt", look.bottom, 0.85f);
    int mBoots = f.AddMaterial(body + "Boots", look.boots, 0.4f);
    int mHair = f.AddMaterial(body + "Hair", look.hair, 0.5f);
    int mEye = f.AddMaterial(body + "Eye", look.eyes, 0.15f);
    int mLips = f.AddMaterial(body + "Lips", look.lips, 0.5f);
    int mLid = f.AddMaterial(body + "Lid", Color(look.skin.r * 0.82f, look.skin.g * 0.82f, look.skin.b * 0.82f), 0.6f);
    int mBlush = f.AddMaterial(body + "Blush", {0.95f, 0.45f, 0.50f}, 0.6f);
    int mBelt = f.AddMaterial(body + "Belt", look.belt, 0.35f);

    Rig rig;
    BodyJoints b{};
    int root = f.AddNode("Group_0", -1, {});
    // Right leg first: the animation takes the first leg group for the right leg.
    int legGroup[2];
    for (int s : {1, 0}) {
        float side = s ? 1.0f : -1.0f;
        const char* tag = s ? "R" : "L";
        // The legs carry the renderer names the outfit restyle dresses in stockings.
        legGroup[s] = f.AddNode(harin ? (s ? "SkinnedMesh_65" : "SkinnedMesh_70") : (s ? "SkinnedMesh_70" : "SkinnedMesh_76"), root, {});
        b.thigh[s] = f.AddNode(std::string("thigh_") + tag + "_01", legGroup[s], {side * HipHalf, HipY, BodyZ});
        b.knee[s] = f.AddNode(std::string("knee_") + tag + "_01", b.thigh[s], {0, -Thigh, 0});
    }
    b.pelvis = f.AddNode("Group_1", root, {0, HipY, BodyZ});
    b.torso = f.AddNode("Group_3", root, {0, TorsoY, BodyZ});
    int belt = f.AddNode("MinaBelt_01", b.torso, {});
    b.spine = f.AddNode("torso_01", b.torso, SpineAt);
    for (int s : {0, 1}) {
        float side = s ? 1.0f : -1.0f;
        const char* tag = s ? "R" : "L";
        b.clav[s] = f.AddNode(std::string("clavicle_") + tag + "_01", b.spine, {side * ClavicleAt.x, ClavicleAt.y, ClavicleAt.z});
        b.arm[s] = f.AddNode(std::string("arm_") + tag + "_01", b.clav[s], Vector3(side * ShoulderFromClavicle.x, 0, 0));
        b.forearm[s] = f.AddNode(std::string("forearm_") + tag + "_01", b.arm[s], {0, -UpperArm, 0});
        b.wrist[s] = f.AddNode(std::string("wrist_") + tag + "_01", b.forearm[s], {0, -Forearm, 0});
    }
    b.collar = f.AddNode("CollarAnchor_01", b.torso, CollarAt);
    b.head = f.AddNode("Group_4", b.torso, HeadAt);
    int eye[2];
    for (int s : {0, 1}) eye[s] = f.AddNode(body + (s ? "EyeR_01" : "EyeL_01"), b.head, {s ? EyeAt.x : -EyeAt.x, EyeAt.y, EyeAt.z});
    int crown = f.AddNode(body + "Crown_01", b.head, {});
    int locks = f.AddNode(body + "Locks_01", b.head, {});
    int ponytail = f.AddNode("J_HighPonytail", b.head, {});
    for (int s : {0, 1}) {
        const char* name = s ? "RightBoot_01" : "LeftBoot_01";
        b.boot[s] = f.AddNode(name, root, {(s ? 1 : -1) * HipHalf, HipY - Thigh - Shin, BodyZ});
    }
    int bodyNode = f.AddNode("Body_01", root, {});
    int faceNode = f.AddNode(body + "Face_01", root, {});
    int shortsNode = harin ? f.AddNode("HarinDenimShorts_01", root, {}) : -1;

    // One joint list for every part cut from the body's surface, so that the
    // parts' shared border vertices name the same bones: pelvis, torso,
    // spine, the arms and thirty finger joints, then the collar, the head and
    // the legs down to the boots (49 joints).
    std::vector<int> joints = {b.pelvis, b.torso, b.spine};
    for (int s : {0, 1}) joints.insert(joints.end(), {b.clav[s], b.arm[s], b.forearm[s], b.wrist[s]});
    for (int s : {0, 1}) AddFingerJoints(f, b.wrist[s], s ? "R" : "L", s ? 1.0f : -1.0f, b, s);
    for (int s : {0, 1})
        for (auto& fj : b.finger[s])
            for (int n : fj) joints.push_back(n);
    joints.insert(joints.end(), {b.collar, b.head});
    for (int s : {0, 1}) joints.insert(joints.end(), {b.thigh[s], b.knee[s], b.boot[s]});
    std::vector<int> jointIndex(512, 0);
    for (size_t i = 0; i < joints.size(); ++i) jointIndex[static_cast<size_t>(joints[i])] = static_cast<int>(i);
    auto at = [&](int n) { return f.RestWorld(n); };

    // The body is one closed surface, cut into the renderers the motion and
    // the restyles look for: the trunk and arms, each leg with its boot, and
    // the neck and head, which carry the face.
    const auto armsOut = ArmsOutTurns(f, b, jointIndex, joints.size());
    SkinSurface surface = BodyShapes(f, b, jointIndex, armsOut);
    surface.SplitAtRegionEdges();
    MeshBuild whole;
    surface.Build(whole, Cell, [](int region) { return region; });
    whole.Unpose(armsOut);
    const int waistLook = harin ? mSkin : mTop, sleeveLook = harin ? mSkin : mTop, hipsLook = harin ? mSkin : mBottom;
    MeshBuild bodyMesh = whole.Part({{Hips, hipsLook}, {Waist, waistLook}, {Chest, mTop}, {Sleeve, sleeveLook}, {Hand, mSkin}});
    MeshBuild legMesh[2] = {whole.Part({{LegL, mSkin}, {ShoeL, mSkin}}), whole.Part({{LegR, mSkin}, {ShoeR, mSkin}})};
    MeshBuild face = whole.Part({{Neck, mSkin}, {HeadSkinRegion, mSkin}});

    // The waist's girth under the belt, measured on the surface.
    auto girth = [&](float y) {
        Vector3 hit, c(0, y, BodyZ), r;
        r.x = surface.Cast(c + Vector3(0.3f, 0, 0), Vector3::left, 0.3f, hit) ? hit.x : 0.09f;
        r.z = surface.Cast(c + Vector3(0, 0, 0.3f), Vector3::back, 0.3f, hit) ? hit.z - BodyZ : 0.07f;
        return r;
    };
    const Vector3 beltAt = at(b.torso) + BeltPivot;
    if (!harin) Skirt(bodyMesh, mBottom, b, jointIndex, Vector3(0, beltAt.y, BodyZ), girth(beltAt.y + 0.01f));
    f.AttachSkin(bodyNode, "Body", bodyMesh, joints);
    for (int s : {0, 1}) f.AttachSkin(legGroup[s], std::string("Leg") + (s ? "R" : "L"), legMesh[s], joints);

    if (harin) {
        // Denim shorts over the hips and the tops of the thighs, following both.
        SkinSurface shorts;
        shorts.AddBone(0, -1, at(b.pelvis), at(b.torso) + Vector3(0, 0.06f, 0));
        const float ease = 0.007f;
        shorts.Ellipsoid(0, {0, 0.99f, BodyZ}, Vector3(0.118f + ease, 0.08f + ease, 0.09f + ease), 0.04f);
        for (float x : {-1.0f, 1.0f}) shorts.Ellipsoid(0, {x * 0.05f, 0.955f, BodyZ - 0.024f}, Vector3(0.066f, 0.066f, 0.066f) + Vector3(ease, ease, ease), 0.04f);
        shorts.Ellipsoid(0, {0, 1.06f, BodyZ}, {0.092f + ease, 0.06f, 0.074f + ease}, 0.05f);
        for (int s : {0, 1}) {
            shorts.AddBone(1 + s, 0, at(b.thigh[s]), at(b.knee[s]));
            shorts.BeginLimb(0.04f, at(b.thigh[s]), 0.2f);
            shorts.Cone(1 + s, at(b.thigh[s]) + Vector3(0, 0.03f, -0.004f), at(b.knee[s]), 0.074f + ease + 0.003f, 0.046f + ease, 0.02f);
        }
        shorts.Cut(Vector3::down, -(HipY - 0.12f));
        shorts.Cut(Vector3::up, beltAt.y + 0.004f);
        MeshBuild mesh;
        shorts.Build(mesh, Cell, [&](int) { return mBottom; });
        f.AttachSkin(shortsNode, "HarinDenimShorts", mesh, {b.pelvis, b.thigh[0], b.thigh[1]});
    }

    // Rigid pieces: belt, eyes, hair. The belt hugs the waist it rides on.
    MeshBuild beltMesh;
    Vector3 waist = girth(beltAt.y);
    beltMesh.Limb(mBelt, 0, BeltPivot + Vector3(0, -0.012f, 0), BeltPivot + Vector3(0, 0.012f, 0), waist.z + 0.004f, waist.z + 0.004f, 24,
                  (waist.x + 0.004f) / (waist.z + 0.004f));
    f.AttachMesh(belt, "Belt", beltMesh);
    // Shoes, rigid on the boots the motion places (a stage style swaps them
    // for its own): a closed, rounded shoe round the foot, its sole on the
    // sole points, with a low collar the ankle rises out of.
    {
        SkinSurface shoe;
        shoe.Ellipsoid(0, {0, -0.056f, 0.055f}, {0.045f, 0.036f, 0.112f}, 0.03f);
        shoe.Ellipsoid(0, {0, -0.062f, -0.033f}, {0.042f, 0.03f, 0.045f}, 0.02f);
        shoe.Cone(0, {0, -0.045f, -0.01f}, {0, 0.03f, -0.008f}, 0.044f, 0.041f, 0.02f);
        MeshBuild shoeMesh;
        shoe.Build(shoeMesh, 0.014f, [&](int) { return mBoots; });
        for (int s : {0, 1}) f.AttachMesh(b.boot[s], s ? "RightBoot" : "LeftBoot", shoeMesh);
    }
    for (int s : {0, 1}) {
        MeshBuild eyeMesh;
        eyeMesh.Ellipsoid(mEye, 0, {0, 0, 0.012f}, {0.015f, 0.02f, 0.007f}, 8, 5);
        f.AttachMesh(eye[s], s ? "EyeR" : "EyeL", eyeMesh);
    }
    MeshBuild crownMesh;
    crownMesh.Ellipsoid(mHair, 0, HeadCentre + Vector3(0, 0.006f, -0.004f), HeadRadii + Vector3(0.009f, 0.009f, 0.009f), 14, 6, harin ? 2 : 8);
    f.AttachMesh(crown, "Crown", crownMesh);
    MeshBuild locksMesh;
    locksMesh.Ellipsoid(mHair, 0, HeadCentre + Vector3(0, -0.02f, -0.03f), {0.094f, harin ? 0.095f : 0.11f, 0.08f}, 12, 7);
    f.AttachMesh(locks, "Locks", locksMesh);
    MeshBuild tailMesh;
    const Vector3 tailRoot(0, 0.158f, -0.086f);
    tailMesh.Ellipsoid(mHair, 0, tailRoot, {0.03f, 0.03f, 0.03f}, 8, 5);
    tailMesh.Limb(mHair, 0, tailRoot, tailRoot + Vector3(0, harin ? -0.1f : -0.2f, -0.07f), 0.032f, 0.012f, 8);
    f.AttachMesh(ponytail, "Ponytail", tailMesh);

    FaceFeatures(face, jointIndex[static_cast<size_t>(b.head)], HeadSkin{surface, at(b.head)}, mLid, mLips, mBlush);
    f.AttachSkin(faceNode, body + "Face", face, joints);

    const Joint order[JointCount] = {Torso, Pelvis, Belt, ThighL, KneeL, BootL, ThighR, KneeR, BootR, ClavL, ArmL, ForearmL, WristL, ClavR, ArmR, ForearmR, WristR, Head};
    const int nodes[JointCount] = {b.torso, b.pelvis, belt, b.thigh[0], b.knee[0], b.boot[0], b.thigh[1], b.knee[1], b.boot[1], b.clav[0], b.arm[0], b.forearm[0], b.wrist[0],
                                   b.clav[1], b.arm[1], b.forearm[1], b.wrist[1], b.head};
    for (int i = 0; i < JointCount; ++i) rig.node[order[i]] = nodes[i];
    // Local rest positions: each joint's translation in its parent's space.
    auto parentOf = [&](int j) -> int {
        switch (j) {
            case KneeL: return b.thigh[0];
            case KneeR: return b.thigh[1];
            case ClavL: case ClavR: return b.spine;
            case ArmL: return b.clav[0];
            case ArmR: return b.clav[1];
            case ForearmL: return b.arm[0];
            case ForearmR: return b.arm[1];
            case WristL: return b.forearm[0];
            case WristR: return b.forearm[1];
            case Head: case Belt: return b.torso;
            default: return root;  // torso, pelvis and boots under the root group, thighs under their leg group at the origin
        }
    };
    for (int j = 0; j < JointCount; ++j) rig.rest[j] = f.RestWorld(rig.node[j]) - f.RestWorld(parentOf(j));
    AddClips(f, rig);

    f.assetExtras = {{"PerformerMotion",
                      {{"stride", "stride"},
                       {"rail", "rail"},
                       {"rest", "rest"},
                       {"cycle", gait::Cycle},
                       {"railStart", gait::RailStart},
                       {"railEnd", gait::RailEnd},
                       {"lensEyes", {f.Path(eye[0]), f.Path(eye[1])}}}}};
    return f;
}

FigureBuilder StarterHead() {
    FigureBuilder f;
    int mSkin = f.AddMaterial("JSkin", {0.84f, 0.63f, 0.52f}, 0.6f);
    int mHair = f.AddMaterial("JHair", {0.55f, 0.08f, 0.12f}, 0.45f);
    int mLid = f.AddMaterial("JLid", {0.70f, 0.52f, 0.43f}, 0.6f);
    int mLips = f.AddMaterial("JLips", {0.80f, 0.25f, 0.35f}, 0.5f);
    int mBlush = f.AddMaterial("JBlush", {0.95f, 0.5f, 0.55f}, 0.6f);
    int mEye = f.AddMaterial("JEye", {0.25f, 0.08f, 0.1f}, 0.15f);
    // Joints stand where the performer's head and collar anchor will be once
    // the face is rebound to them: the head at the origin (the mount point).
    int root = f.AddNode("JHead", -1, {});
    int collar = f.AddNode("JCollar", root, CollarAt - HeadAt);
    int face = f.AddNode("JFace", -1, {});
    // One closed head and neck a little fuller than the body's own, which
    // stays underneath; the neck narrows into the body's neck below the jaw,
    // so the two meet in a line on the skin rather than at an edge.
    SkinSurface s;
    s.AddBone(0, -1, {}, {0, 0.2f, 0});
    s.AddBone(1, 0, CollarAt - HeadAt, {});
    s.Ellipsoid(0, HeadCentre, HeadRadii + Vector3(0.002f, 0.002f, 0.002f), 0.02f);
    s.Ellipsoid(0, {0, 0.016f, 0.014f}, {0.052f, 0.046f, 0.06f}, 0.03f);
    s.Ellipsoid(0, {0, 0.055f, 0.079f}, {0.0075f, 0.014f, 0.009f}, 0.008f);
    s.Cone(1, {0, -0.085f, -0.005f}, {0, 0.003f, 0.004f}, 0.036f, 0.041f, 0.03f);
    MeshBuild m;
    s.Build(m, Cell, [&](int) { return mSkin; });
    FaceFeatures(m, 0, HeadSkin{s, {}}, mLid, mLips, mBlush);
    f.AttachSkin(face, "JFace", m, {root, collar});
    for (int side : {0, 1}) {
        int eye = f.AddNode(side ? "JEyeR_01" : "JEyeL_01", -1, {side ? EyeAt.x : -EyeAt.x, EyeAt.y, EyeAt.z});
        MeshBuild e;
        e.Ellipsoid(mEye, 0, {0, 0, 0.014f}, {0.016f, 0.021f, 0.007f}, 8, 5);
        f.AttachMesh(eye, side ? "JEyeR" : "JEyeL", e);
    }
    // A bob with a fringe: a cap over the crown and a rounded mass to the jaw.
    int crown = f.AddNode("JCrown", -1, {});
    MeshBuild c;
    c.Ellipsoid(mHair, 0, HeadCentre + Vector3(0, 0.008f, -0.004f), HeadRadii + Vector3(0.014f, 0.012f, 0.013f), 14, 6, 6);
    f.AttachMesh(crown, "JCrown", c);
    int bob = f.AddNode("JBob", -1, {});
    MeshBuild bm;
    bm.Ellipsoid(mHair, 0, HeadCentre + Vector3(0, -0.015f, -0.03f), {0.108f, 0.1f, 0.085f}, 12, 7);
    f.AttachMesh(bob, "JBob", bm);
    return f;
}

}  // namespace vestrel::performergen
