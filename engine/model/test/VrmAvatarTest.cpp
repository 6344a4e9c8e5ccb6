/*
 * Builds small VRM avatars in memory, in the 1.0 and the 0.x layout, and checks what the loader
 * makes of them: bone placement, expressions, spring bones, refused files and a cancelled load.
 * VrmFixture writes the document, a test may then alter its JSON, and the fixture class's Load
 * turns it into bytes and hands it to the loader. Instances are left to the scene, which the base
 * fixture clears after each test. The Animator test runs without that fixture and clears the scene
 * itself. Bone name lookup is tested on its own.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/model/Animator.h"
#include "engine/model/VrmAvatarLoader.h"
#include "engine/model/VrmInstance.h"
#include "engine/model/test/ModelTestSupport.h"
#include "engine/model/testkit/GltfWriter.h"
#include "engine/render/ImageCodec.h"
#include "engine/render/Material.h"
#include "engine/render/SkinnedMeshRenderer.h"

using namespace vestrel;
using vestrel::test::Bytes;
using vestrel::test::ExpectNear;
using vestrel::test::ModelTest;

namespace {

// Gives the fixture an image that decodes. The pixel count must stay width times height, here 2 x
// 2 = 4.
std::vector<std::uint8_t> SmallPng() {
    Image img;
    img.width = img.height = 2;
    img.pixels.assign(4, Color32(200, 180, 160, 255));
    return ImageCodec::EncodePng(img);
}

// The checksum PNG puts after each chunk, worked out bit by bit with the low bit first. The
// register starts as all ones and is inverted at the end, as the format demands; without either
// step the header's checksum would not match.
std::uint32_t Crc32(const std::uint8_t* p, size_t n) {
    std::uint32_t c = 0xFFFFFFFFu;
    for (size_t i = 0; i < n; ++i) {
        c ^= p[i];
        for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    }
    return c ^ 0xFFFFFFFFu;
}

// A PNG whose header claims 100,000 pixels a side: refused before any pixel is allocated.
std::vector<std::uint8_t> AbsurdPng() {
    // The eight signature bytes, then the header chunk's length (13) and its type. PNG numbers are
    // big-endian, so the helper below pushes the highest byte first.
    std::vector<std::uint8_t> p = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    auto be = [&](std::uint32_t v) {
        for (int s = 24; s >= 0; s -= 8) p.push_back(static_cast<std::uint8_t>(v >> s));
    };
    be(100000);
    be(100000);
    // 8 bits a channel, colour type 6 (RGBA), then the standard compression and filter and no
    // interlacing: apart from its size the header is an ordinary one.
    p.insert(p.end(), {8, 6, 0, 0, 0});
    // The checksum covers the chunk's type and data but not its length: 4 + 13 = 17 bytes,
    // starting after the 8 signature bytes and the 4 length bytes. With it correct, the header
    // can't be turned down as corrupt before its size is looked at.
    be(Crc32(p.data() + 12, 17));
    return p;
}

// The least a VRM avatar is: a humanoid of the required bones, a face node
// with one shape ("smile") that an expression drives, a textured material.
// 1.0 faces +z in the file, 0.x faces -z: the same figure either way.
Json VrmFixture(int major, const std::vector<std::uint8_t>& png = SmallPng()) {
    // Turning a figure to face the other way is a half turn about y, which negates x and z
    // together. That is why f multiplies both in the offsets below and never y.
    const float f = major == 1 ? 1.0f : -1.0f;  // the file's front
    std::vector<std::uint8_t> bin;
    // Appends a block at the next multiple of four and returns where it starts, since accessors
    // need aligned data. The offset is read after the padding, so it points at the data itself.
    auto put = [&](const void* data, size_t n) {
        while (bin.size() % 4) bin.push_back(0);
        size_t at = bin.size();
        bin.resize(at + n);
        std::memcpy(bin.data() + at, data, n);
        return at;
    };
    const float pos[9] = {0, 0, 0, 0.1f, 0, 0, 0, 0.1f, 0};
    const std::uint16_t idx[3] = {0, 1, 2};
    const float delta[9] = {0, 0.01f, 0, 0, 0.01f, 0, 0, 0.01f, 0};
    // The blocks land at 0, 36, 44 and 80: the indices end at 42 and two zero bytes bring the
    // deltas to 44. The image comes last because its size varies.
    size_t p0 = put(pos, 36), i0 = put(idx, 6), d0 = put(delta, 36), g0 = put(png.data(), png.size());
    Json views = {{{"buffer", 0}, {"byteOffset", p0}, {"byteLength", 36}},
                  {{"buffer", 0}, {"byteOffset", i0}, {"byteLength", 6}},
                  {{"buffer", 0}, {"byteOffset", d0}, {"byteLength", 36}},
                  {{"buffer", 0}, {"byteOffset", g0}, {"byteLength", png.size()}}};
    // Bones: name, parent, offset in the file (x toward the figure's left for 1.0).
    struct B {
        const char* name;
        int parent;
        float x, y, z;
    };
    // A bone's place in this table is also its node index, and parent refers to the same
    // numbering. The spring and collider JSON further down names nodes 2 (head), 3 (left upper
    // arm) and 4 (left lower arm) by number, so new bones belong at the end.
    const B bones[] = {{"hips", -1, 0, 1, 0},          {"spine", 0, 0, 0.1f, 0},         {"head", 1, 0, 0.5f, 0.02f * f},
                       {"leftUpperArm", 1, 0.2f * f, 0.4f, 0}, {"leftLowerArm", 3, 0.25f * f, 0, 0}, {"leftHand", 4, 0.22f * f, 0, 0},
                       {"rightUpperArm", 1, -0.2f * f, 0.4f, 0}, {"rightLowerArm", 6, -0.25f * f, 0, 0}, {"rightHand", 7, -0.22f * f, 0, 0},
                       {"leftUpperLeg", 0, 0.1f * f, -0.05f, 0}, {"leftLowerLeg", 9, 0, -0.45f, 0}, {"leftFoot", 10, 0, -0.45f, 0.05f * f},
                       {"rightUpperLeg", 0, -0.1f * f, -0.05f, 0}, {"rightLowerLeg", 12, 0, -0.45f, 0}, {"rightFoot", 13, 0, -0.45f, 0.05f * f}};
    Json nodes = Json::array();
    for (const B& b : bones) nodes.push_back({{"name", b.name}, {"translation", {b.x, b.y, b.z}}});
    // glTF stores children rather than parents, so each bone is added to its parent's list. The
    // hips, with parent -1, are skipped and become a root of the scene instead.
    for (size_t i = 0; i < std::size(bones); ++i)
        if (bones[i].parent >= 0) nodes[static_cast<size_t>(bones[i].parent)]["children"].push_back(i);
    // Read before the push, so it is the index the face node is about to get: 15, after the
    // fifteen bones. The face is a second scene root, outside the skeleton.
    const int face = static_cast<int>(nodes.size());
    nodes.push_back({{"name", "Face"}, {"mesh", 0}, {"translation", {0, 1.6f, 0.05f * f}}});
    Json doc = {
        {"asset", {{"version", "2.0"}}},
        {"buffers", {{{"byteLength", bin.size()}, {"uri", "data:application/octet-stream;base64," + modelgen::Base64(bin)}}}},
        {"bufferViews", views},
        {"accessors",
         {{{"bufferView", 0}, {"componentType", 5126}, {"count", 3}, {"type", "VEC3"}, {"min", {0, 0, 0}}, {"max", {0.1f, 0.1f, 0}}},
          {{"bufferView", 1}, {"componentType", 5123}, {"count", 3}, {"type", "SCALAR"}},
          {{"bufferView", 2}, {"componentType", 5126}, {"count", 3}, {"type", "VEC3"}, {"min", {0, 0.01f, 0}}, {"max", {0, 0.01f, 0}}}}},
        {"images", {{{"bufferView", 3}, {"mimeType", "image/png"}, {"name", "FaceSkin"}}}},
        {"textures", {{{"source", 0}}}},
        {"materials", {{{"name", "Face"}, {"pbrMetallicRoughness", {{"baseColorTexture", {{"index", 0}}}}}}}},
        {"meshes", {{{"name", "Face"}, {"extras", {{"targetNames", {"smile"}}}},
                     {"primitives", {{{"attributes", {{"POSITION", 0}}}, {"indices", 1}, {"material", 0}, {"targets", {{{"POSITION", 2}}}}}}}}}},
        {"nodes", nodes},
        {"scenes", {{{"nodes", {0, face}}}}},
        {"scene", 0},
    };
    // The two versions describe the same avatar in different shapes. 1.0 keys its bones by name
    // and binds an expression to a node with a weight up to 1; 0.x lists its bones in an array and
    // binds to a mesh with a weight up to 100.
    if (major == 1) {
        Json human = Json::object();
        for (size_t i = 0; i < std::size(bones); ++i) human[bones[i].name] = {{"node", i}};
        doc["extensions"]["VRMC_vrm"] = {
            {"specVersion", "1.0"}, {"meta", {{"name", "Fixture"}}}, {"humanoid", {{"humanBones", human}}},
            {"expressions", {{"preset", {{"happy", {{"morphTargetBinds", {{{"node", face}, {"index", 0}, {"weight", 1.0}}}}}}}}}}};
        // The spring runs from the upper arm to the lower arm. The last joint carries no settings
        // because it only marks where the one before it ends.
        doc["extensions"]["VRMC_springBone"] = Json::parse(R"({
            "colliders": [{"node": 2, "shape": {"sphere": {"offset": [0, 0.1, 0], "radius": 0.1}}}],
            "colliderGroups": [{"colliders": [0]}],
            "springs": [{"name": "arm", "joints": [{"node": 3, "stiffness": 1.0}, {"node": 4}], "colliderGroups": [0]}]})");
    } else {
        Json human = Json::array();
        for (size_t i = 0; i < std::size(bones); ++i) human.push_back({{"bone", bones[i].name}, {"node", i}});
        // "stiffiness" is how the 0.x format itself spells the key, so it must stay that way. Only
        // the chain's first bone is listed; the rest follow from the node tree.
        Json vrm = Json::parse(R"({
            "meta": {"title": "Fixture"},
            "blendShapeMaster": {"blendShapeGroups": [{"presetName": "joy", "binds": [{"mesh": 0, "index": 0, "weight": 100}]}]},
            "secondaryAnimation": {
                "colliderGroups": [{"node": 2, "colliders": [{"offset": {"x": 0, "y": 0.1, "z": 0}, "radius": 0.1}]}],
                "boneGroups": [{"stiffiness": 1.0, "bones": [3], "colliderGroups": [0]}]}})");
        vrm["humanoid"]["humanBones"] = human;
        doc["extensions"]["VRM"] = vrm;
    }
    return doc;
}

class VrmAvatarTest : public ModelTest {
protected:
    // The document goes in as plain glTF JSON, with its buffer inside as a data URI, so nothing is
    // read from disk for it.
    VrmInstance* Load(const Json& doc, std::string* error) {
        auto bytes = Bytes(doc);
        return VrmAvatarLoader::Load(bytes, "Fixture", nullptr, error);
    }
};

}  // namespace

TEST_F(VrmAvatarTest, OneAndZeroPointFilesStandTheSameInOurFrame) {
    std::string error;
    VrmInstance* one = Load(VrmFixture(1), &error);
    ASSERT_NE(one, nullptr) << error;
    VrmInstance* zero = Load(VrmFixture(0), &error);
    ASSERT_NE(zero, nullptr) << error;
    EXPECT_EQ(one->sourceMajorVersion, 1);
    EXPECT_EQ(zero->sourceMajorVersion, 0);
    // Facing +z, the figure's left on -x.
    EXPECT_LT(one->humanoid->GetBoneTransform(HumanBone::LeftHand)->position().x, -0.5f);
    EXPECT_GT(one->humanoid->GetBoneTransform(HumanBone::Head)->position().z, 0.01f);
    // The same turn on the same bone puts both hands in the same place.
    for (VrmInstance* v : {one, zero}) {
        // The turn is multiplied on the right, so it is taken in the bone's own axes. The hands
        // can only meet if both loads give the bone the same local axes, not just the same
        // position.
        Transform* arm = v->humanoid->GetBoneTransform(HumanBone::LeftUpperArm);
        arm->SetLocalRotation(arm->localRotation() * Quaternion::Euler(10, 20, 70));
    }
    for (int i = 0; i < HumanBoneCount; ++i) {
        Transform* a = one->humanoid->GetBoneTransform(static_cast<HumanBone>(i));
        Transform* b = zero->humanoid->GetBoneTransform(static_cast<HumanBone>(i));
        // The fixture has only fifteen bones, so many roles are empty; they must be empty in both
        // avatars before the pair is compared or skipped.
        ASSERT_EQ(a == nullptr, b == nullptr) << HumanBoneName(static_cast<HumanBone>(i));
        if (!a) continue;
        ExpectNear(a->position(), b->position(), 1e-5f);
        // A quaternion and its negative are the same rotation, hence the absolute value: 1 means
        // equal, whatever the sign.
        EXPECT_GT(std::fabs(Quaternion::Dot(a->rotation(), b->rotation())), 0.99999f) << HumanBoneName(static_cast<HumanBone>(i));
    }
    // The face is no humanoid bone, so the loop above doesn't reach it.
    ExpectNear(one->Root()->transform()->Find("Face")->position(), zero->Root()->transform()->Find("Face")->position());
}

TEST_F(VrmAvatarTest, ExpressionsDriveTheirShapesAndSpringsAtRestStayAtRest) {
    for (int major : {1, 0}) {
        std::string error;
        VrmInstance* v = Load(VrmFixture(major), &error);
        ASSERT_NE(v, nullptr) << error;
        auto* face = v->Root()->transform()->Find("Face")->gameObject()->GetComponent<SkinnedMeshRenderer>();
        ASSERT_NE(face, nullptr);
        VrmExpressions& ex = v->runtime.expressions;
        ASSERT_TRUE(ex.Has("happy")) << "0.x joy is 1.0 happy";
        // Both files must give the same result: 0.28 with a bind of 1.0 in one and of 100 in the
        // other comes to 28 on the renderer's scale of 0 to 100.
        ex.SetWeight("happy", 0.28f);
        ex.Apply();
        EXPECT_NEAR(face->GetBlendShapeWeight(0), 28, 1e-4f);
        // Apply has to write the zero as well. If it passed over expressions without weight, the
        // shape would stay at 28.
        ex.SetWeight("happy", 0);
        ex.Apply();
        EXPECT_EQ(face->GetBlendShapeWeight(0), 0) << "a lowered weight lowers its shape";
        // 1.0 lists every joint, the tail last; 0.x names the chain's root and it runs down to the hand.
        EXPECT_EQ(v->runtime.springBones.jointCount(), major == 1 ? 1u : 2u);
        // The hand hangs below every joint of either chain, so a drift in one of them shows here.
        // Neither file sets a gravity power, and the head's sphere, centred at height 1.7 with
        // radius 0.1, lies above the arm at 1.5.
        Transform* hand = v->humanoid->GetBoneTransform(HumanBone::LeftHand);
        Vector3 rest = hand->position();
        for (int step = 0; step < 60; ++step) v->runtime.springBones.Update(1.0f / 60);
        ExpectNear(hand->position(), rest, 1e-4f);
    }
}

TEST_F(VrmAvatarTest, HostileFilesAreRefusedAndLeaveNothingBehind) {
    // Each case damages one thing in a valid 1.0 document and names a piece of the message
    // expected for it. The lambdas capture nothing, which lets them convert to the plain function
    // pointer. As an example of the numbers, 400 positions need 4800 bytes where the view holds
    // 36.
    struct Case {
        const char* what;
        void (*spoil)(Json&);
        const char* reason;
    } cases[] = {
        {"humanoid bone on a missing node", [](Json& d) { d["extensions"]["VRMC_vrm"]["humanoid"]["humanBones"]["head"]["node"] = 999; }, "missing node 999"},
        {"humanoid without a required bone", [](Json& d) { d["extensions"]["VRMC_vrm"]["humanoid"]["humanBones"].erase("leftFoot"); }, "leftFoot"},
        {"expression on a missing shape", [](Json& d) {
             // The mesh has a single shape, so 0 is the only index that exists.
             d["extensions"]["VRMC_vrm"]["expressions"]["preset"]["happy"]["morphTargetBinds"][0]["index"] = 5;
         }, "shape 5"},
        {"spring on a missing node", [](Json& d) { d["extensions"]["VRMC_springBone"]["springs"][0]["joints"][0]["node"] = -3; }, "missing node"},
        {"accessor past its view", [](Json& d) { d["accessors"][0]["count"] = 400; }, "reads past its buffer view"},
        {"accessor on a missing view", [](Json& d) { d["accessors"][2]["bufferView"] = 42; }, "missing buffer view"},
        {"image on the web", [](Json& d) {
             // An image takes its data from a view or from a uri. The view has to go, so that the
             // uri is the only source left.
             d["images"][0].erase("bufferView");
             d["images"][0]["uri"] = "https://example.com/skin.png";
         }, "outside itself"},
        {"image beside the file", [](Json& d) {
             d["images"][0].erase("bufferView");
             d["images"][0]["uri"] = "../../secret.png";
         }, "outside itself"},
        {"buffer in another file", [](Json& d) { d["buffers"][0]["uri"] = "/etc/passwd"; }, ""},
        {"a spring of endless joints", [](Json& d) {
             Json joints = Json::array();
             // Node 3 exists, so the number of joints is the only thing wrong with this spring.
             for (int i = 0; i < 5000; ++i) joints.push_back({{"node", 3}});
             d["extensions"]["VRMC_springBone"]["springs"][0]["joints"] = joints;
         }, "too many spring joints"},
        {"a spring naming one group endlessly", [](Json& d) {
             // Group 0 exists too; it is the repetition that must be caught.
             d["extensions"]["VRMC_springBone"]["springs"][0]["colliderGroups"] = std::vector<int>(2000, 0);
         }, "too many colliders"},
        {"no VRM data", [](Json& d) { d.erase("extensions"); }, "without VRM data"},
        {"VRM data of the wrong type", [](Json& d) { d["extensions"]["VRMC_vrm"]["humanoid"] = 7; }, "no humanoid bone map"},
    };
    for (const Case& c : cases) {
        // A new document for each case keeps one case's damage out of the next, and a new error
        // string keeps an earlier message from satisfying a later check.
        Json doc = VrmFixture(1);
        c.spoil(doc);
        // Counted just before the load, so a refusal that comes after some objects were created is
        // noticed if they are not removed again.
        int before = Scene::objectCount();
        std::string error;
        EXPECT_EQ(Load(doc, &error), nullptr) << c.what;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
        EXPECT_EQ(Scene::objectCount(), before) << c.what << " left objects in the scene";
    }
}

TEST_F(VrmAvatarTest, AnAbsurdImageIsRefusedAndTheAvatarLoadsWithoutIt) {
    std::string error;
    VrmInstance* v = Load(VrmFixture(1, AbsurdPng()), &error);
    ASSERT_NE(v, nullptr) << error;
    auto* face = v->Root()->transform()->Find("Face")->gameObject()->GetComponent<SkinnedMeshRenderer>();
    EXPECT_EQ(face->sharedMaterial()->GetTexture("_BaseMap"), nullptr);
    bool said = false;
    // One matching warning is enough, as others may be logged too. The base fixture's listener
    // collects them, and the file's only image has index 0.
    for (const auto& w : warnings) said |= w.find("image 0") != std::string::npos;
    EXPECT_TRUE(said);
}

TEST_F(VrmAvatarTest, ACancelledLoadBuildsNothing) {
    auto bytes = Bytes(VrmFixture(1));
    // Already set before the call, so the outcome doesn't depend on timing.
    auto cancel = std::make_shared<bool>(true);
    int before = Scene::objectCount();
    std::string error;
    EXPECT_EQ(VrmAvatarLoader::Load(bytes, "Fixture", nullptr, &error, cancel), nullptr);
    EXPECT_EQ(error, "cancelled");
    EXPECT_EQ(Scene::objectCount(), before);
}

TEST(Animator, RolesComeFromANameTableFirstCandidateFirst) {
    GameObject* root = GameObject::Create("Idol");
    GameObject* pelvis = GameObject::Create("Pelvis", root->transform());
    // A second candidate for the hips role, beside the pelvis: it shows that the order of names in
    // the table decides, and it serves the custom table later on.
    GameObject* hips = GameObject::Create("Hips", root->transform());
    GameObject* hand = GameObject::Create("HAND_L", pelvis->transform());
    hand->SetActive(false);
    auto* anim = root->AddComponent<Animator>();
    int found = anim->BindByNames(root->transform(), Animator::DefaultNames());
    EXPECT_EQ(found, 2);
    EXPECT_EQ(anim->GetBoneTransform(HumanBone::Hips), pelvis->transform()) << "our name before the role name, any case";
    EXPECT_EQ(anim->GetBoneTransform(HumanBone::LeftHand), hand->transform()) << "inactive nodes count";
    EXPECT_FALSE(anim->isHuman());
    (void)hips;
    const Animator::NameRow custom[] = {{HumanBone::Head, {"Kopf", "Hips"}}};
    // No node is called "Kopf", so the search goes on to "Hips". The result counts the roles bound
    // by this call alone, not the two from before.
    EXPECT_EQ(anim->BindByNames(root->transform(), custom), 1);
    EXPECT_EQ(anim->GetBoneTransform(HumanBone::Head), hips->transform());
    EXPECT_EQ(anim->GetBoneTransform(HumanBone::Hips), pelvis->transform()) << "roles outside the table stay";
    // This test has no fixture to tidy up after it, and objects left here would still be in the
    // scene for the next test.
    Scene::Clear();
}

TEST(HumanBone, NamesRoundTrip) {
    for (int i = 0; i < HumanBoneCount; ++i) {
        auto b = static_cast<HumanBone>(i);
        EXPECT_EQ(HumanBoneFromName(HumanBoneName(b)), b);
    }
    // A thumb bone's name in VRM 1.0, which this lookup does not know; it answers with nothing
    // rather than with a near match.
    EXPECT_FALSE(HumanBoneFromName("leftThumbMetacarpal"));
    EXPECT_FALSE(HumanBoneFromName(""));
}

// Gravity swings the upper arm down; a sphere where the elbow would come to
// rest keeps it out.
TEST_F(VrmAvatarTest, SpringsFallUnderGravityAndStayOutOfColliders) {
    // The run without the collider comes first and proves that the sphere really is in the way;
    // otherwise the second run could pass without touching it.
    for (bool collider : {false, true}) {
        Json doc = VrmFixture(1);
        Json& springs = doc["extensions"]["VRMC_springBone"];
        // With no stiffness nothing pulls the arm back to its rest pose, so gravity alone decides
        // where it ends, and the drag lets the swing die down.
        springs["springs"][0]["joints"][0]["stiffness"] = 0;
        springs["springs"][0]["joints"][0]["gravityPower"] = 2;
        springs["springs"][0]["joints"][0]["dragForce"] = 0.6;
        // On the hips, 0.25 m up and 0.2 m to the figure's left (+x in the file).
        springs["colliders"][0] = {{"node", 0}, {"shape", {{"sphere", {{"offset", {0.2, 0.25, 0}}, {"radius", 0.1}}}}}};
        // The sphere stays in the file; only the spring's reference to it goes.
        if (!collider) springs["springs"][0].erase("colliderGroups");
        std::string error;
        VrmInstance* v = Load(doc, &error);
        ASSERT_NE(v, nullptr) << error;
        Transform* elbow = v->humanoid->GetBoneTransform(HumanBone::LeftLowerArm);
        Vector3 rest = elbow->position();
        // Four seconds in fixed steps, long enough for the arm to settle before it is measured.
        for (int step = 0; step < 240; ++step) v->runtime.springBones.Update(1.0f / 60);
        // The shoulder is at height 1.5 and the arm is 0.25 long, so it would hang with the elbow
        // at 1.25, exactly the sphere's centre (hips at 1 plus 0.25). The file's +0.2 becomes -0.2
        // here because x is mirrored on loading.
        Vector3 centre = v->humanoid->GetBoneTransform(HumanBone::Hips)->TransformPoint({-0.2f, 0.25f, 0});
        // Holds in both runs: resting against the sphere, the elbow is still about 0.23 below the
        // shoulder's height, where it started.
        EXPECT_LT(elbow->position().y, rest.y - 0.1f) << "it fell";
        EXPECT_NEAR(Vector3::Distance(elbow->position(), v->humanoid->GetBoneTransform(HumanBone::LeftUpperArm)->position()),
                    Vector3::Distance(rest, v->humanoid->GetBoneTransform(HumanBone::LeftUpperArm)->position()), 1e-4f)
            << "the arm keeps its length";
        if (collider) EXPECT_GE(Vector3::Distance(elbow->position(), centre), 0.1f - 1e-3f);
        else EXPECT_LT(Vector3::Distance(elbow->position(), centre), 0.05f) << "without the collider it hangs where the sphere was";
        // Removes this avatar before the next one loads; v and the transforms taken from it must
        // not be used after this.
        Scene::Clear();
    }
}
