// The generated performer and infected models, read back through the engine's
// loader: the names the animation searches for, the clips, the face shapes
// and the baked takes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/model/Model.h"
#include "engine/model/ModelExtras.h"
#include "engine/model/test/ModelTestSupport.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "tools/performergen/Performers.h"
#include "tools/performergen/test/InfectedTake.h"

using namespace vestrel;
namespace gait = vestrel::performergen::gait;

namespace {

// The fixture of the model tests: the generated assets first, then the committed ones.
class AssetTest : public vestrel::test::ModelTest {
protected:
    // Loads and instantiates; the root is named like the file.
    GameObject* Spawn(const char* path) {
        // The fixture keeps only the latest model. A second Spawn in the same test replaces it, so
        // clips must be read from the model before the next figure is loaded.
        model = Model::Load(path);
        EXPECT_TRUE(model) << path << " is written by the build into build/bin/assets";
        // EXPECT_TRUE does not stop the test, so a failed load comes back as null, and each caller
        // asserts on the result before touching it.
        return model ? model->Instantiate() : nullptr;
    }
    // Tests reach the clips through this after Spawn, because the instantiated object alone does
    // not hand them out here.
    std::shared_ptr<Model> model;
};

// Visits a parent before its children and goes through the whole subtree; a visitor has no way to
// end the walk early.
void Walk(Transform* t, const std::function<void(Transform*)>& visit) {
    visit(t);
    for (int i = 0; i < t->childCount(); ++i) Walk(t->GetChild(i), visit);
}

// A name shorter than the prefix is simply unequal: compare clips the range to the string's end,
// and position 0 is valid even for an empty name.
bool StartsWith(const std::string& s, const std::string& prefix) { return s.compare(0, prefix.size(), prefix) == 0; }
const std::string& NameOf(Transform* t) { return t->gameObject()->name(); }

// First transform under `root`, depth first in child order, whose name passes.
Transform* First(Transform* root, const std::function<bool(const std::string&)>& match) {
    // Since Walk cannot stop, the null test on found is what keeps the first match from being
    // overwritten by later ones.
    Transform* found = nullptr;
    Walk(root, [&](Transform* t) {
        if (!found && match(NameOf(t))) found = t;
    });
    return found;
}
Transform* Prefix(Transform* root, const std::string& p) {
    return First(root, [&](const std::string& n) { return StartsWith(n, p); });
}
Transform* Exactly(Transform* root, const std::string& e) {
    return First(root, [&](const std::string& n) { return n == e; });
}

// The rig as the animation finds it: named slots, then the legs by structure.
struct Rig {
    // A slot that finds no transform stays null. FindRig reports nothing itself, so the caller
    // decides which slots must exist.
    Transform *group0 = nullptr, *pelvis = nullptr, *spine = nullptr, *collar = nullptr, *belt = nullptr;
    // In every pair, index 0 is the left side and index 1 the right.
    Transform *clav[2]{}, *arm[2]{}, *forearm[2]{}, *wrist[2]{}, *boot[2]{}, *thigh[2]{}, *knee[2]{};
    Transform *torso = nullptr, *head = nullptr, *ponytail = nullptr;
};

// Arms, boots and trunk are found by name prefix, but thighs and knees carry no telling name and
// are taken from the shape of the hierarchy under Group_0. That makes child order part of the
// contract: swapping the two leg groups would swap the legs without any name changing.
Rig FindRig(Transform* root, const std::string& body) {
    Rig r;
    r.group0 = Exactly(root, "Group_0");
    r.pelvis = Exactly(root, "Group_1");
    r.spine = Prefix(root, "torso_");
    r.collar = Prefix(root, "CollarAnchor_");
    r.belt = Prefix(root, "MinaBelt_");
    r.ponytail = Exactly(root, "J_HighPonytail");
    for (int s : {0, 1}) {
        const std::string side = s ? "R_" : "L_";
        r.clav[s] = Prefix(root, "clavicle_" + side);
        r.arm[s] = Prefix(root, "arm_" + side);
        r.forearm[s] = Prefix(root, "forearm_" + side);
        r.wrist[s] = Prefix(root, "wrist_" + side);
        r.boot[s] = Prefix(root, s ? "RightBoot_" : "LeftBoot_");
    }
    if (r.group0) {
        // Runs 1, 0, -1: the first match fills the right leg, the second the left, and -1 ends the
        // loop so that later skinned groups are ignored.
        int leg = 1;  // the first leg group is the right one
        for (int i = 0; i < r.group0->childCount() && leg >= 0; ++i) {
            Transform* c = r.group0->GetChild(i);
            // A leg group needs a child and a grandchild, which become thigh and knee. Skinned
            // meshes without such a chain beneath them are passed over and do not use up a leg.
            if (!StartsWith(NameOf(c), "SkinnedMesh_") || c->childCount() == 0 || c->GetChild(0)->childCount() == 0) continue;
            r.thigh[leg] = c->GetChild(0);
            r.knee[leg] = c->GetChild(0)->GetChild(0);
            --leg;
        }
        // Climbs from the spine and takes the ancestor that sits directly under Group_0. If the
        // spine hangs there itself, it is its own torso; if it lies elsewhere, torso stays null.
        for (Transform* t = r.spine; t && t->parent(); t = t->parent())
            if (t->parent() == r.group0) r.torso = t;
    }
    // The head is not looked up by name; it is whatever carries the left eye. An eye moved to
    // another parent would therefore move the head slot as well.
    if (Transform* eye = Prefix(root, body + "EyeL_")) r.head = eye->parent();
    return r;
}

// Finger joints by the naming contract: "finger" d "-" j, at least 12 characters.
int FingerJoints(Transform* wrist) {
    // One cell for each finger and joint, so two transforms with the same finger and joint number
    // count once, and a missing joint cannot be hidden by a duplicate.
    bool cell[5][3] = {};
    Walk(wrist, [&](Transform* t) {
        const std::string& n = NameOf(t);
        // The length test comes first and keeps n[6] to n[8] inside the string. "finger2-1_R_" is
        // exactly 12 characters long and marks cell[1][0]; a bare "finger2-1" is too short and is
        // not counted.
        if (n.size() >= 12 && StartsWith(n, "finger") && n[6] >= '1' && n[6] <= '5' && n[7] == '-' && n[8] >= '1' && n[8] <= '3')
            cell[n[6] - '1'][n[8] - '1'] = true;
    });
    int count = 0;
    for (auto& row : cell)
        for (bool c : row) count += c;
    // A complete hand gives 5 x 3 = 15.
    return count;
}

// The joints that each run clip has to key. The spine, collar, ponytail and fingers are left out,
// so the clip tests demand nothing of them.
std::vector<Transform*> StanceJoints(const Rig& r) {
    return {r.torso, r.pelvis, r.belt, r.thigh[0], r.knee[0], r.boot[0], r.thigh[1], r.knee[1], r.boot[1], r.clav[0], r.arm[0],
            r.forearm[0], r.wrist[0], r.clav[1], r.arm[1], r.forearm[1], r.wrist[1], r.head};
}

// Each name serves both as the file name under Performers/ and as the prefix of that figure's own
// nodes, such as the eyes and the face.
const char* const Bodies[] = {"Mina", "Harin"};

}  // namespace

TEST_F(AssetTest, EveryPerformerBoneTheAnimationSearchesForResolvesInTheShapeItReliesOn) {
    for (const char* body : Bodies) {
        SCOPED_TRACE(body);
        GameObject* go = Spawn((std::string("Performers/") + body).c_str());
        ASSERT_TRUE(go);
        Transform* root = go->transform();
        EXPECT_EQ(go->name(), body);  // the stride offset goes by this name
        Rig r = FindRig(root, body);
        // Every slot is listed with a readable label, so one run reports all missing bones
        // together instead of stopping at the first.
        std::vector<std::pair<const char*, Transform*>> slots = {
            {"root group", r.group0}, {"pelvis", r.pelvis}, {"spine", r.spine}, {"collar anchor", r.collar}, {"belt", r.belt},
            {"ponytail", r.ponytail}, {"torso", r.torso}, {"head", r.head}};
        for (int s : {0, 1})
            for (auto [what, t] : {std::pair{"clavicle", r.clav[s]}, {"arm", r.arm[s]}, {"forearm", r.forearm[s]}, {"wrist", r.wrist[s]},
                                   {"boot", r.boot[s]}, {"thigh", r.thigh[s]}, {"knee", r.knee[s]}})
                slots.emplace_back(what, t);
        for (auto [what, t] : slots) EXPECT_TRUE(t) << what;
        // The checks below dereference the slots, so a null one must not get past here. HasFailure
        // covers the whole test: after any failure on Mina, Harin is checked only up to this
        // point.
        if (HasFailure()) continue;
        for (const char* knuckle : {"finger2-1_R_", "finger5-1_R_", "finger2-1_L_", "finger5-1_L_"}) EXPECT_TRUE(Prefix(root, knuckle)) << knuckle;
        for (int s : {0, 1}) EXPECT_EQ(FingerJoints(r.wrist[s]), 15) << "side " << s;
        EXPECT_EQ(NameOf(r.torso), "Group_3");
        EXPECT_EQ(r.head->parent(), r.torso) << "the torso's first Group_ child is the head's fallback";
        // The head and collar follow the spine by hand, not by hanging under it; the boots are placed, not carried.
        EXPECT_FALSE(r.head->IsChildOf(r.spine));
        // The left clavicle is the counterexample to the head and collar: it does hang under the
        // spine and is carried along by it.
        EXPECT_FALSE(r.collar->IsChildOf(r.spine));
        EXPECT_TRUE(r.clav[0]->IsChildOf(r.spine));
        for (int s : {0, 1}) EXPECT_FALSE(r.boot[s]->IsChildOf(r.knee[s]));
        EXPECT_GT(r.thigh[1]->position().x, 0) << "the first leg group is the right (+x) leg";
        // Boots are paired by name and knees by child order, so the two could disagree. The point
        // 0.497 below the right knee is where that shin ends, and the right boot must be closer to
        // it than the left one.
        EXPECT_LT((r.boot[1]->position() - r.knee[1]->TransformPoint({0, -0.497f, 0})).magnitude(),
                  (r.boot[0]->position() - r.knee[1]->TransformPoint({0, -0.497f, 0})).magnitude());
        // The belt and the ponytail rest at their parent's origin: the sway pivots are offsets from there.
        EXPECT_EQ(r.belt->localPosition(), Vector3::zero);
        EXPECT_EQ(r.ponytail->localPosition(), Vector3::zero);
        EXPECT_EQ(r.ponytail->parent(), r.head);
        // Hip and torso pivots where the home stance puts them.
        EXPECT_NEAR(r.pelvis->localPosition().y, 0.976f, 1e-5f);
        EXPECT_NEAR(r.torso->localPosition().y, 0.977f, 1e-5f);
        // Finger joints rest at the identity, sharing their wrist's axes.
        Walk(r.wrist[0], [&](Transform* t) { EXPECT_EQ(t->localRotation(), Quaternion::identity) << NameOf(t); });

        // Editor values in the extras; the lens eyes are renderers under the head.
        auto* extras = go->GetComponent<ModelExtras>();
        ASSERT_TRUE(extras);
        const Json& pm = extras->extras["PerformerMotion"];
        EXPECT_FLOAT_EQ(pm["cycle"].get<float>(), gait::Cycle);
        // Distance 67 must lie strictly inside the rail stretch, so neither end may sit on it.
        EXPECT_LT(pm["railStart"].get<float>(), 67.0f);
        EXPECT_GT(pm["railEnd"].get<float>(), 67.0f);
        for (const char* clip : {"stride", "rail", "rest"}) EXPECT_TRUE(model->GetClip(pm[clip].get<std::string>())) << clip;
        ASSERT_EQ(pm["lensEyes"].size(), 2u);
        for (int e : {0, 1}) {
            // The extras hold paths from the figure's root, not bare names. Entry 0 must be the
            // left eye and entry 1 the right, which the prefix check below confirms.
            Transform* eye = root->Find(pm["lensEyes"][e].get<std::string>());
            ASSERT_TRUE(eye);
            EXPECT_TRUE(eye->gameObject()->GetComponent<MeshRenderer>());
            EXPECT_EQ(eye->parent(), r.head);
            EXPECT_TRUE(StartsWith(NameOf(eye), std::string(body) + (e ? "EyeR_" : "EyeL_")));
        }
        // Eyes 86 mm above and 68 mm ahead of the head pivot: where the head turn looks from.
        Vector3 mid = (root->Find(pm["lensEyes"][0].get<std::string>())->localPosition() + root->Find(pm["lensEyes"][1].get<std::string>())->localPosition()) * 0.5f;
        EXPECT_NEAR(mid.y, 0.086f, 1e-5f);
        EXPECT_NEAR(mid.z, 0.068f, 1e-5f);

        // The built-in head pieces a casting head hides, and Harin's shorts.
        EXPECT_TRUE(Prefix(root, std::string(body) + "Crown_"));
        EXPECT_TRUE(Prefix(root, std::string(body) + "Locks_"));
        Transform* shorts = Prefix(root, "HarinDenimShorts_");
        // Works in both directions: Harin must have the shorts and Mina must not.
        EXPECT_EQ(shorts != nullptr, std::string(body) == "Harin");
        if (shorts) { EXPECT_TRUE(shorts->gameObject()->GetComponent<SkinnedMeshRenderer>()); }
        for (auto* skin : go->GetComponentsInChildren<SkinnedMeshRenderer>(true))
            EXPECT_LE(skin->bones.size(), SkinnedMeshRenderer::MaxGpuBones) << skin->gameObject()->name();
    }
}

TEST_F(AssetTest, TheRunClipsKeyEveryStanceJointLoopAndKeepTheBootsOnTheLegs) {
    for (const char* body : Bodies) {
        SCOPED_TRACE(body);
        GameObject* go = Spawn((std::string("Performers/") + body).c_str());
        ASSERT_TRUE(go);
        Rig r = FindRig(go->transform(), body);
        // The clips are applied to the same transforms these pointers refer to, so every later
        // sample changes what they read.
        auto stance = StanceJoints(r);
        // The shin vector: each boot in its knee's space at rest, as the animation measures it.
        model->GetClip("rest")->SampleAnimation(go, 0);
        Vector3 shinEnd[2];
        for (int s : {0, 1}) shinEnd[s] = r.knee[s]->InverseTransformPoint(r.boot[s]->position());
        for (const char* name : {"stride", "rail", "rest"}) {
            SCOPED_TRACE(name);
            auto clip = model->GetClip(name);
            ASSERT_TRUE(clip);
            for (Transform* joint : stance) {
                std::string path;
                // Builds the curve path from the joint upwards, leaving out the figure's root: a
                // joint Group_1 below Group_0 becomes "Group_0/Group_1". The empty check avoids a
                // trailing slash on the first name.
                for (Transform* t = joint; t != go->transform(); t = t->parent()) path = path.empty() ? NameOf(t) : NameOf(t) + "/" + path;
                int keyed = 0;
                for (const auto& c : clip->curves())
                    if (c.path == path && (c.property == CurveProperty::Position || c.property == CurveProperty::Rotation)) ++keyed;
                // Exactly one position curve and one rotation curve. A missing curve gives 1 and a
                // doubled one gives 3, so both fail.
                EXPECT_EQ(keyed, 2) << path;
            }
            // Boots where the legs end, at every key and between keys.
            for (int k = 0; k <= 50; ++k) {
                // 51 evenly spaced samples including both ends. They need not fall on keys, so
                // blending between keys is tested too.
                clip->SampleAnimation(go, clip->length() * k / 50);
                for (int s : {0, 1})
                    EXPECT_LT((r.boot[s]->position() - r.knee[s]->TransformPoint(shinEnd[s])).magnitude(), 0.004f) << "time " << k;
            }
        }
        // The stride ends where it starts, and no step between samples jumps.
        auto stride = model->GetClip("stride");
        // Returns copies of the local poses, so a snapshot stays valid after the figure is sampled
        // at another time.
        auto snapshot = [&](float t) {
            stride->SampleAnimation(go, t);
            std::vector<std::pair<Vector3, Quaternion>> v;
            for (Transform* j : stance) v.emplace_back(j->localPosition(), j->localRotation());
            return v;
        };
        auto first = snapshot(0), last = snapshot(stride->length());
        for (size_t j = 0; j < first.size(); ++j) {
            // Start and end are compared in local space, joint by joint, so a mismatch shows up at
            // the joint that causes it and not at everything below it.
            EXPECT_LT((first[j].first - last[j].first).magnitude(), 1e-5f) << j;
            EXPECT_LT(Quaternion::Angle(first[j].second, last[j].second), 0.01f) << j;
        }
        auto before = first;
        // Compares neighbouring samples 1/96 of the clip apart. A joint may move less than 8 cm
        // and turn less than 20 degrees in one step, which catches a rotation that flips between
        // two keys.
        for (int k = 1; k <= 96; ++k) {
            auto now = snapshot(stride->length() * k / 96);
            for (size_t j = 0; j < now.size(); ++j) {
                EXPECT_LT((now[j].first - before[j].first).magnitude(), 0.08f) << "joint " << j << " step " << k;
                EXPECT_LT(Quaternion::Angle(now[j].second, before[j].second), 20.0f) << "joint " << j << " step " << k;
            }
            before = now;
        }
    }
}

// Sampled by distance at the clips' own pace, a planted sole point keeps its
// place on the course while the body runs over it.
TEST_F(AssetTest, StrideBootsStayWhereTheyArePlanted) {
    GameObject* go = Spawn("Performers/Mina");
    ASSERT_TRUE(go);
    Rig r = FindRig(go->transform(), "Mina");
    auto stride = model->GetClip("stride");
    // Samples for each cycle. The loop below runs over two cycles, so a foot that is down across
    // the clip's end is followed through the seam.
    const int steps = 400;
    for (int s : {0, 1}) {
        SCOPED_TRACE(s ? "right" : "left");
        int grounded = 0;
        for (const Vector3& sole : {gait::SoleHeel, gait::SoleBall}) {
            // The planted state belongs to one sole point of one foot and starts afresh for each:
            // the heel lifts while the ball is still down.
            bool wasDown = false;
            float plantedAt = 0;
            for (int k = 0; k <= 2 * steps; ++k) {
                float distance = gait::Period * k / steps;  // two cycles
                // The fractional part wraps the distance into the clip. At k = 600 the figure has
                // run 1.5 periods, the fraction is 0.5, and the clip is sampled at its middle.
                stride->SampleAnimation(go, stride->length() * (distance / gait::Period - std::floor(distance / gait::Period)));
                Vector3 p = go->transform()->InverseTransformPoint(r.boot[s]->TransformPoint(sole));
                EXPECT_GT(p.y, -0.004f) << "below the floor at " << distance;
                // Within 3 mm of the floor counts as down. Up to 4 mm below it is still accepted
                // by the check above.
                bool down = p.y < 0.003f;
                // The clip runs in place, so the distance is added back. A sole at z = 0.2 after
                // 1.0 m is at 1.2 on the course; after 1.3 m it must be at z = -0.1 to have stayed
                // there.
                float onCourse = p.z + distance;
                if (down && wasDown) { EXPECT_NEAR(onCourse, plantedAt, 0.012f) << "sliding at " << distance; }
                // The mark is set at touchdown and kept until the point lifts, so a slow drift
                // adds up against it instead of passing in small steps.
                if (down && !wasDown) plantedAt = onCourse;
                if (down) ++grounded;
                wasDown = down;
            }
        }
        // Guards against an empty pass: if neither point ever came down, the sliding check would
        // have nothing to compare. The count takes in both points over both cycles and must exceed
        // 80.
        EXPECT_GT(grounded, steps / 5) << "the foot is on the ground for a good part of each cycle";
    }
}

// Every expression shape moves only the part of the face it names.
TEST_F(AssetTest, FaceShapesMoveTheirOwnPartOfTheFace) {
    // The bounds are checked against where a vertex rests, not where the shape takes it. X is
    // taken as an absolute value, so one range covers both halves of the face.
    struct Case {
        const char* shape;
        float minY, maxY;  // head space, the region of the moved vertices
        float minAbsX, maxAbsX;
        float meanDy;      // sign of the mean vertical move
    };
    const Case cases[] = {
        {"wink", 0.05f, 0.12f, 0.01f, 0.06f, -1}, {"blink", 0.09f, 0.12f, 0.01f, 0.06f, -1}, {"openEyes", 0.09f, 0.12f, 0.01f, 0.06f, 1},
        {"smile", 0.015f, 0.04f, 0.0f, 0.02f, 1}, {"LensSmile", 0.03f, 0.06f, 0.035f, 0.07f, 1}, {"LidContour", 0.05f, 0.07f, 0.01f, 0.06f, 1},
    };
    for (const char* body : Bodies) {
        SCOPED_TRACE(body);
        GameObject* go = Spawn((std::string("Performers/") + body).c_str());
        ASSERT_TRUE(go);
        Rig r = FindRig(go->transform(), body);
        Transform* faceT = Prefix(go->transform(), std::string(body) + "Face_");
        ASSERT_TRUE(faceT);
        auto* face = faceT->gameObject()->GetComponent<SkinnedMeshRenderer>();
        ASSERT_TRUE(face && face->sharedMesh);
        Mesh rest, posed;
        // The reference is baked before any weight is set; each shape is then measured as the
        // difference from it.
        face->BakeMesh(rest);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.shape);
            int index = face->sharedMesh->GetBlendShapeIndex(c.shape);
            ASSERT_GE(index, 0);
            face->SetBlendShapeWeight(index, 100);
            face->BakeMesh(posed);
            // Put back to zero at once, so that the next shape is measured alone. The baked copy
            // in posed is not affected.
            face->SetBlendShapeWeight(index, 0);
            int moved = 0;
            float dy = 0;
            for (size_t i = 0; i < rest.vertices().size(); ++i) {
                Vector3 d = posed.vertices()[i] - rest.vertices()[i];
                // Moves under 0.1 mm count as no move, so rounding in the bake does not pull in
                // vertices from elsewhere on the face.
                if (d.magnitude() < 1e-4f) continue;
                ++moved;
                dy += d.y;
                // Goes from the face's space to world and then to the head's, because the bounds
                // in the table are given in head space.
                Vector3 at = r.head->InverseTransformPoint(faceT->TransformPoint(rest.vertices()[i]));
                EXPECT_GE(at.y, c.minY);
                EXPECT_LE(at.y, c.maxY);
                EXPECT_GE(std::fabs(at.x), c.minAbsX);
                EXPECT_LE(std::fabs(at.x), c.maxAbsX);
                EXPECT_GT(at.z, 0.03f) << "on the front of the face";
            }
            // At least four vertices must move; without them the region checks above would pass
            // without testing anything.
            EXPECT_GT(moved, 3);
            // The product is positive only when the summed move has the expected sign. A wink that
            // sums to -0.02 times -1 gives 0.02 and passes.
            EXPECT_GT(dy * c.meanDy, 0);
        }
        // "blink" closes the upper lid past the eye's centre.
        Transform* eye = Prefix(go->transform(), std::string(body) + "EyeL_");
        int blink = face->sharedMesh->GetBlendShapeIndex("blink");
        face->SetBlendShapeWeight(blink, 100);
        face->BakeMesh(posed);
        // Starts above any face height in head space, so the first moved vertex replaces it.
        float lowest = 1;
        for (size_t i = 0; i < rest.vertices().size(); ++i)
            if ((posed.vertices()[i] - rest.vertices()[i]).magnitude() > 1e-4f)
                lowest = std::min(lowest, r.head->InverseTransformPoint(faceT->TransformPoint(posed.vertices()[i])).y);
        // The eye hangs directly under the head, so its local y and the lid's head-space y can be
        // compared as they are.
        EXPECT_LT(lowest, eye->localPosition().y);
    }
}

TEST_F(AssetTest, TheStarterHeadCarriesATwoBoneFaceWithASmile) {
    GameObject* go = Spawn("Performers/StarterJ/J");
    ASSERT_TRUE(go);
    int faces = 0;
    for (auto* skin : go->GetComponentsInChildren<SkinnedMeshRenderer>(true)) {
        // One bind pose belongs to each bone, so two of them mean a mesh bound to two bones.
        EXPECT_EQ(skin->sharedMesh->bindposes().size(), 2u);
        EXPECT_GE(skin->sharedMesh->GetBlendShapeIndex("smile"), 0);
        ++faces;
    }
    EXPECT_EQ(faces, 1);
}

namespace {
struct InfectedRig {
    Transform* holder = nullptr;
    // Kept in the order of the extras' bone list, which is also the order of the rotations within
    // each frame of a take. Sorting it would put rotations on the wrong bones.
    std::vector<Transform*> bones;
    Transform *leftFoot = nullptr, *rightFoot = nullptr, *hand = nullptr;
    SkinnedMeshRenderer* face = nullptr;
    Json extras;
};
}  // namespace

TEST_F(AssetTest, InfectedCarryTheirRigFaceAndFourTakes) {
    for (const char* path : {"Encounters/Alley-visitor", "Encounters/Crossing-visitor", "Encounters/Alley-Coast", "Encounters/Crossing-Coast"}) {
        SCOPED_TRACE(path);
        GameObject* go = Spawn(path);
        ASSERT_TRUE(go);
        InfectedRig r;
        for (auto* e : go->GetComponentsInChildren<ModelExtras>(true))
            if (e->extras.contains("InfectedMotion")) {
                // The motion data may sit on a child of the spawned root, so the holder is
                // searched for. The paths in the extras start at the holder, not at the root.
                r.holder = e->gameObject()->transform();
                r.extras = e->extras["InfectedMotion"];
            }
        ASSERT_TRUE(r.holder);
        // The body is skinned on the motion's own object, where the contact search looks.
        auto* body = r.holder->gameObject()->GetComponent<SkinnedMeshRenderer>();
        ASSERT_TRUE(body);
        EXPECT_LE(body->bones.size(), SkinnedMeshRenderer::MaxGpuBones);
        for (const auto& p : r.extras["bones"]) {
            Transform* t = r.holder->Find(p.get<std::string>());
            ASSERT_TRUE(t) << p;
            r.bones.push_back(t);
        }
        ASSERT_FALSE(r.bones.empty());
        // A take moves only one bone, the first, and feeds it the hips track, so the hips must
        // head the list.
        EXPECT_EQ(NameOf(r.bones[0]), "hips");
        Transform* back = nullptr;
        for (Transform* b : r.bones)
            if (NameOf(b) == "back") back = b;
        ASSERT_TRUE(back);
        // A dot product of 0.99 allows a lean of about 8 degrees.
        EXPECT_GT(Vector3::Dot(back->up(), Vector3::up), 0.99f) << "upright at rest";
        r.leftFoot = r.holder->Find(r.extras["leftFoot"].get<std::string>());
        r.rightFoot = r.holder->Find(r.extras["rightFoot"].get<std::string>());
        r.hand = r.holder->Find(r.extras["grabbingHand"].get<std::string>());
        Transform* faceT = r.holder->Find(r.extras["face"].get<std::string>());
        ASSERT_TRUE(r.leftFoot && r.rightFoot && r.hand && faceT);
        r.face = faceT->gameObject()->GetComponent<SkinnedMeshRenderer>();
        ASSERT_TRUE(r.face && r.face->sharedMesh->blendShapeCount() >= 1);

        const size_t B = r.bones.size();
        auto apply = [&](const Json& take, size_t frame) { test::ApplyTakeFrame(r.bones, take, frame); };
        for (const char* name : {"approach", "press", "withdraw", "recoil"}) {
            SCOPED_TRACE(name);
            const Json& take = r.extras[name];
            ASSERT_TRUE(take.is_object());
            size_t frames = test::TakeFrames(take);
            ASSERT_GE(frames, 1u);
            // Four numbers for each bone in each frame: 20 bones over 10 frames need 800. This
            // must hold before any frame is applied, since ApplyTakeFrame indexes the array
            // without checking its length.
            ASSERT_EQ(take["rotations"].size(), 4 * frames * B);
            for (size_t f = 0; f < frames; ++f) {
                apply(take, f);
                for (Transform* foot : {r.leftFoot, r.rightFoot}) {
                    // A fixed point at the heel in the foot's own space, measured from the spawned
                    // root so that the holder's placement counts as well.
                    Vector3 heel = go->transform()->InverseTransformPoint(foot->TransformPoint({0, -0.088f, -0.034f}));
                    EXPECT_GT(heel.y, -0.03f) << "frame " << f;
                    EXPECT_LT(heel.y, 0.25f) << "frame " << f;
                }
            }
        }
        // The full reach: the grabbing palm well ahead of the hips at shoulder height or so.
        apply(r.extras["approach"], test::TakeFrames(r.extras["approach"]) - 1);
        Vector3 palm = go->transform()->InverseTransformPoint(r.hand->TransformPoint({0, -0.04f, 0.005f}));
        Vector3 hips = go->transform()->InverseTransformPoint(r.bones[0]->position());
        EXPECT_GT(palm.z - hips.z, 0.4f);
        EXPECT_GT(palm.y, 1.0f);
        // Blend shape 0 opens the mouth.
        Mesh rest, snarl;
        // The take's last pose is still on the bones. Both bakes share it, so the difference
        // between them comes from the blend shape alone.
        r.face->BakeMesh(rest);
        r.face->SetBlendShapeWeight(0, 100);
        r.face->BakeMesh(snarl);
        float drop = 0;
        // Keeps the largest downward move of a single vertex. It starts at zero, so a shape that
        // only lifts vertices leaves 0 and fails the 15 mm check.
        for (size_t i = 0; i < rest.vertices().size(); ++i) drop = std::min(drop, snarl.vertices()[i].y - rest.vertices()[i].y);
        EXPECT_LT(drop, -0.015f);
    }
}

// The solver never bends a knee backwards or sideways, and the ranges stay a runner's.
TEST_F(AssetTest, KneesBendForwardWithinAHumanRange) {
    GameObject* go = Spawn("Performers/Mina");
    ASSERT_TRUE(go);
    Rig r = FindRig(go->transform(), "Mina");
    for (const char* name : {"stride", "rail"}) {
        SCOPED_TRACE(name);
        auto clip = model->GetClip(name);
        float most = 0, widest = 0;
        for (int k = 0; k <= 64; ++k) {
            clip->SampleAnimation(go, clip->length() * k / 64);
            for (int s : {0, 1}) {
                // The shin turns about the knee's own x axis only, toward the back.
                Vector3 shin = r.knee[s]->localRotation() * Vector3::down;
                EXPECT_NEAR(shin.x, 0, 1e-3f);
                EXPECT_LE(shin.z, 1e-3f);
                most = std::max(most, Quaternion::Angle(Quaternion::identity, r.knee[s]->localRotation()));
                // Measured in world space against straight down, so it includes the pelvis tilt
                // and any sideways spread as well as the swing.
                widest = std::max(widest, Vector3::Angle(r.thigh[s]->rotation() * Vector3::down, Vector3::down));
            }
        }
        EXPECT_LT(most, 125.0f);
        EXPECT_LT(widest, 85.0f);
    }
}
