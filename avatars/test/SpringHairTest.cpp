// The spring hair of a mounted casting head: which "Groom" pieces hang from
// pivots, the settings of their springs, and the jewels' toon material.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "avatars/PerformerIdolRig.h"
#include "avatars/SpringHairManager.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Shader.h"

using namespace vestrel;

namespace {

// The smallest hierarchy the hair code accepts: performer, head, then "Groom" as a direct child of
// the head. Members are initialised in declaration order, so each parent exists before its child
// is created. The objects live in the scene and go away when TearDown clears it.
struct Rig {
    GameObject* performer = GameObject::Create("Performer");
    GameObject* head = GameObject::Create("StarterHead", performer->transform());
    GameObject* groom = GameObject::Create("Groom", head->transform());
    GameObject* Piece(const std::string& name) {
        GameObject* go = GameObject::Create(name, groom->transform());
        // Away from the groom's origin, so a piece that lost its placement when moved under a
        // pivot would show up.
        go->transform()->SetLocalPosition(Vector3(0.01f, -0.05f, -0.02f));
        return go;
    }
};

class SpringHair : public ::testing::Test {
protected:
    // The clock is global like the scene, and one test advances it, so both are put back.
    void TearDown() override {
        Scene::Clear();
        Time::Reset();
    }
};

// Names match in any case and anywhere in the word: "L_BackWave", "ribbon_bow" and "side LOCKS"
// each get a pivot, while "Fringe" stays directly under the groom.
TEST_F(SpringHair, LocksBackPiecesTailsAndRibbonsHangFromOnePivotEach) {
    Rig rig;
    GameObject* back = rig.Piece("L_BackWave");
    GameObject* ribbon = rig.Piece("ribbon_bow");
    GameObject* fringe = rig.Piece("Fringe");
    GameObject* locks = rig.Piece("side LOCKS");
    // Taken before the pieces are moved under their pivots, for the comparison of world positions
    // below.
    Vector3 before = back->transform()->position();
    PerformerIdolRig::AttachSpringHair(rig.performer, rig.head);

    Transform* groom = rig.groom->transform();
    EXPECT_EQ(fringe->transform()->parent(), groom);
    for (GameObject* piece : {back, ribbon, locks}) {
        const std::string& name = piece->name();
        Transform* pivot = piece->transform()->parent();
        ASSERT_EQ(pivot->gameObject()->name(), "SpringPivot_" + name);
        EXPECT_EQ(pivot->parent(), groom) << "a pivot is never wrapped in another";
        EXPECT_EQ(pivot->localPosition(), Vector3(0, 0.08f, -0.04f));
        Transform* tip = pivot->Find("SpringTip_" + name);
        ASSERT_NE(tip, nullptr);
        EXPECT_EQ(tip->localPosition(), Vector3(0, -0.26f, -0.05f));
        // Exactly the piece and its tip; a higher count would mean two pieces share a pivot or a
        // tip was added twice.
        EXPECT_EQ(pivot->childCount(), 2);
    }
    // The local position has to change for this to hold: under an unrotated pivot at (0, 0.08,
    // -0.04) the piece moves from (0.01, -0.05, -0.02) to (0.01, -0.13, 0.02).
    EXPECT_LT((back->transform()->position() - before).magnitude(), 1e-6f) << "pieces keep their world placement";

    // The manager sits on the performer, not on the head or the groom.
    auto* manager = rig.performer->GetComponent<SpringHairManager>();
    ASSERT_NE(manager, nullptr);
    EXPECT_TRUE(manager->automaticUpdates);
    EXPECT_FALSE(manager->collision);
    EXPECT_FALSE(manager->groundCollision);
    const SpringManager& springs = manager->springs;
    EXPECT_EQ(springs.rate, 60);
    EXPECT_TRUE(springs.angleLimits);
    EXPECT_FLOAT_EQ(springs.dynamicRatio, 0.34f);
    EXPECT_EQ(springs.gravity, Vector3(0, -9.8f, 0));
    // Bones and settings are parallel lists, read with one index below, so both sizes are asserted
    // before the loop.
    ASSERT_EQ(springs.bones.size(), 3u);
    ASSERT_EQ(manager->settings.size(), 3u);
    // Springs follow the order in which the pieces were created under the groom, with the fringe
    // left out.
    const char* order[] = {"SpringPivot_L_BackWave", "SpringPivot_ribbon_bow", "SpringPivot_side LOCKS"};
    for (std::size_t i = 0; i < 3; ++i) {
        const SpringBone& b = springs.bones[i];
        EXPECT_EQ(b.pivot->gameObject()->name(), order[i]);
        EXPECT_FLOAT_EQ(b.stiffness, 0.09f);
        EXPECT_FLOAT_EQ(b.drag, 0.56f);
        EXPECT_EQ(b.springForce, Vector3(0, -0.0018f, -0.0008f));
        EXPECT_EQ(b.tipLocal, Vector3(0, -0.26f, -0.05f));
        EXPECT_TRUE(b.limitY && b.limitZ);
        EXPECT_EQ(std::vector<float>({b.minY, b.maxY, b.minZ, b.maxZ}), std::vector<float>({-8, 8, -7, 9}));
        // The tip offset (0, -0.26, -0.05) is about 0.265 long; a bone that was not initialised
        // would fail here.
        EXPECT_GT(b.length, 0.26f) << "initialised from the pivot's pose";
        EXPECT_EQ(manager->settings[i].pivotNode, groom);
        EXPECT_FLOAT_EQ(manager->settings[i].windInfluence, 0.35f);
        EXPECT_FLOAT_EQ(manager->settings[i].radius, 0.03f);
    }

    // The springs step with the frame: a head turn swings the locks behind it.
    Quaternion rest = springs.bones[0].pivot->localRotation();
    // Only the head turns. A pivot that merely followed it would keep its local rotation, so the
    // change measured below has to come from the spring.
    rig.head->transform()->SetLocalRotation(Quaternion::Euler(0, 40, 0));
    Time::BeginFrame(1.0 / 30);
    manager->LateUpdate();
    EXPECT_GT(Quaternion::Angle(rest, springs.bones[0].pivot->localRotation()), 0.01f);
}

TEST_F(SpringHair, NoGroomOrNoSwingingPieceAddsNoManager) {
    Rig bare;
    bare.Piece("Fringe");
    bare.Piece("Crown");
    PerformerIdolRig::AttachSpringHair(bare.performer, bare.head);
    EXPECT_EQ(bare.performer->GetComponent<SpringHairManager>(), nullptr);

    // A second performer whose groom sits one level too deep. The two calls with a null argument
    // must return quietly, and the performer still ends up without a manager.
    GameObject* performer = GameObject::Create("Performer");
    GameObject* head = GameObject::Create("StarterHead", performer->transform());
    GameObject* nested = GameObject::Create("Inner", head->transform());
    GameObject::Create("Groom", nested->transform());  // only a direct child counts
    PerformerIdolRig::AttachSpringHair(performer, head);
    PerformerIdolRig::AttachSpringHair(nullptr, head);
    PerformerIdolRig::AttachSpringHair(performer, nullptr);
    EXPECT_EQ(performer->GetComponent<SpringHairManager>(), nullptr);
}

TEST_F(SpringHair, JewelsGetAGlitteringToonCopy) {
    if (!PerformerIdolRig::LoadLilToonBase()) GTEST_SKIP() << "no toon base in this build";
    Rig rig;
    std::vector<MeshRenderer*> pieces;
    // The first two names mark jewels, again in any case; "Bob" is the control. None of the
    // renderers is given a material here.
    for (const char* name : {"PearlPin", "hair CLIP", "Bob"}) pieces.push_back(rig.Piece(name)->AddComponent<MeshRenderer>());
    PerformerIdolRig::AttachSpringHair(rig.performer, rig.head);
    for (std::size_t i = 0; i < 2; ++i) {
        auto m = pieces[i]->sharedMaterial();
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->name, pieces[i]->gameObject()->name() + " (lilToon Jewel)");
        // Each value is checked only if the shader of the loaded base declares that property.
        if (m->HasProperty("_UseGlitter")) { EXPECT_EQ(m->GetFloat("_UseGlitter"), 1); }
        if (m->HasProperty("_MatCapBlend")) { EXPECT_FLOAT_EQ(m->GetFloat("_MatCapBlend"), 0.72f); }
        if (m->HasProperty("_Color")) { EXPECT_FLOAT_EQ(m->GetColor("_Color").g, 0.97f); }
    }
    // A piece that is no jewel is left without a material.
    EXPECT_EQ(pieces[2]->sharedMaterial(), nullptr);
}

}  // namespace
