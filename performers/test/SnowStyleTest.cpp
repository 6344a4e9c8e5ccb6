// Snow's costume layer on the generated performer bodies, with a casting head
// built in code carrying the pieces the layer reads: the trainer and drape
// meshes, fitting and removal, costume flow, the eye aim and the greeting.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/core/Transform.h"
#include "engine/model/Model.h"
#include "engine/model/test/ModelTestSupport.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Material.h"
#include "engine/render/PrimitiveMeshes.h"
#include "engine/render/Shader.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "performers/PerformerMotion.h"
#include "performers/SnowFootwear.h"
#include "performers/SnowStageStyle.h"

using namespace vestrel;
using vestrel::test::ExpectNear;

namespace {

// Tests the costume layer from its parts up to the samplers that drive it. The static builders for
// the trainer mesh, the drape, the ray test and the finger poses are compared with numbers worked
// out by hand. The fixture tests load a performer body, cache its rig, fit a head built here, and
// then read back what the layer did to child objects, property blocks, joint rotations and blend
// shape weights. The layer recognises its head by the names of the hair pieces, and the rig has to
// be cached before a head can be hung on it.
float AngleOf(Quaternion q) { return 2 * std::acos(std::min(1.0f, std::fabs(q.w))) * 180.0f / 3.14159265f; }

// Returns the renderer so that the caller can scale the piece through its transform. Without that
// it is a full unit cube at the parent's origin.
MeshRenderer* Piece(Transform* parent, const char* name) {
    GameObject* go = GameObject::Create(name, parent);
    go->AddComponent<MeshFilter>()->sharedMesh = PrimitiveMeshes::Get(PrimitiveType::Cube);
    return go->AddComponent<MeshRenderer>();
}

// A casting head with the named pieces, two eyes and a face that can smile.
Transform* Head(Transform* parent, std::vector<const char*> hair) {
    GameObject* head = GameObject::Create("StarterHead", parent);
    for (const char* name : hair) Piece(head->transform(), name);
    // The eyes are shrunk to 2 cm cubes, while the hair pieces keep their unit size because only
    // their names and property blocks are read.
    for (const char* eye : {"eye_l", "eye_r"}) Piece(head->transform(), eye)->transform()->SetLocalScale({0.02f, 0.02f, 0.02f});
    GameObject* face = GameObject::Create("face", head->transform());
    auto* skin = face->AddComponent<SkinnedMeshRenderer>();
    auto mesh = std::make_shared<Mesh>();
    mesh->SetVertices({{0, 0, 0}, {0.1f, 0, 0}, {0, 0.1f, 0}});
    mesh->SetTriangles({0, 1, 2});
    // The order of adding fixes the indices: blink is 0 and smile is 1, and the sampler test reads
    // the weights by those numbers. The blink moves no vertex, since only its weight matters here.
    mesh->AddBlendShapeFrame("blink", 100, {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}});
    mesh->AddBlendShapeFrame("smile", 100, {{0, 0, 0}, {0, 0.01f, 0}, {0, 0, 0}});
    skin->sharedMesh = mesh;
    return head->transform();
}

Transform* SnowHead(Transform* parent) { return Head(parent, {"L_SilverWaves", "L_WaveEdges", "L_FairyCurtains"}); }

// Gives the first renderer with that name, or nullptr. Callers use the result directly, so they
// have to ask for a piece their head was built with.
Renderer* Named(Transform* root, const std::string& name) {
    for (Renderer* r : root->gameObject()->GetComponentsInChildren<Renderer>(true))
        if (r->gameObject()->name() == name) return r;
    return nullptr;
}

Vector4 FlowOf(Renderer* r) {
    MaterialPropertyBlock b;
    r->GetPropertyBlock(b);
    // The nines mark a renderer that has had no flow written. A written flow of zero can then be
    // told from none, as the tests for a stilled costume require.
    return b.sheet.Has(SnowStageStyle::Flow()) ? b.GetVector("_CostumeFlow") : Vector4(9, 9, 9, 9);
}

class SnowStyle : public vestrel::test::ModelTest {
protected:
    PerformerMotion* Body(const std::string& body) {
        // The head hangs under the rig's head bone, so the rig is found first.
        auto model = Model::Load("Performers/" + body);
        // ASSERT macros work only in functions returning void, so the failure is recorded with
        // EXPECT and the null return leaves it to the caller to stop.
        EXPECT_TRUE(model) << "the build writes Performers/" << body << ".glb into build/bin/assets";
        if (!model) return nullptr;
        PerformerMotion* m = PerformerMotion::AddTo(model->Instantiate(), *model);
        // The presence and the rig are both set up here, so a test only has to build a head and
        // fit it.
        m->SetStagePresence("cast-l-snow");
        m->EnsureRigCached();
        return m;
    }
    // Snapshots local rotations in a fixed walk order, left hand before right. Two snapshots of
    // the same body can therefore be compared index by index.
    static std::vector<Quaternion> Fingers(PerformerMotion* m) {
        std::vector<Quaternion> out;
        std::function<void(Transform*)> walk = [&](Transform* t) {
            // rfind with position 0 matches only at the start of the name, so this is a prefix
            // test.
            if (t->gameObject()->name().rfind("finger", 0) == 0) out.push_back(t->localRotation());
            for (int i = 0; i < t->childCount(); ++i) walk(t->GetChild(i));
        };
        walk(m->RigWristL());
        walk(m->RigWristR());
        // The greeting also turns the left wrist, so its rotation is added as the last entry.
        out.push_back(m->RigWristL()->localRotation());
        return out;
    }
};

}  // namespace

// ---- the trainer -------------------------------------------------------------

// Each part of the trainer in build order, by the gloss it carries in UV v.
TEST(SnowFootwear, PartsInOrderWithTheirGlossAndOneSharedMesh) {
    auto mesh = SnowFootwear::Mesh();
    ASSERT_TRUE(mesh);
    // The same pointer must come back, so that all trainers share one mesh.
    EXPECT_EQ(mesh, SnowFootwear::Mesh());
    // The count is asserted because the loops below index up to 1043.
    ASSERT_EQ(mesh->vertexCount(), 1044);
    // The ranges are half open and leave no gap: 246 + 82 + 289 + 18 + 289 + 18 + 102 = 1044.
    // Adding vertices to one part shifts each range after it.
    struct Part {
        int begin, end;
        float gloss;
        const char* what;
    } parts[] = {{0, 246, 0.34f, "outsole bands"}, {246, 328, 0.22f, "bottom face"}, {328, 617, 0.51f, "inner upper"},
                 {617, 635, 0.48f, "inner piping"}, {635, 924, 0.51f, "outer upper"}, {924, 942, 0.48f, "outer piping"},
                 {942, 1044, 0.63f, "cross-straps"}};
    const auto& uv = mesh->uv();
    for (const Part& p : parts)
        for (int i = p.begin; i < p.end; ++i) {
            ASSERT_FLOAT_EQ(uv[i].y, p.gloss) << p.what << " vertex " << i;
            ASSERT_EQ(mesh->colors()[i].a, 0.0f) << p.what;
        }
    // The terms follow the parts: 240 for the bands, 80 for the bottom, 528 for each half of the
    // upper with its piping, and 32 for each strap, 1472 in all.
    EXPECT_EQ(mesh->TriangleCount(), 3 * 80 + 80 + 2 * (2 * 256 + 16) + 3 * 32);
}

TEST(SnowFootwear, SoleOutlineAndUpperEdges) {
    // Index 0 is the toe, raised 1 cm above the height passed in, and index 20 is the heel, which
    // stays at that height.
    ExpectNear(SnowFootwear::SoleEdge(0, -0.08f, 1), {0, -0.07f, 0.171f});
    ExpectNear(SnowFootwear::SoleEdge(20, -0.08f, 1), {0, -0.08f, -0.067f});
    // A last argument of 0 shrinks the outline to its middle, whatever the index: (0.171 - 0.067)
    // / 2 = 0.052.
    ExpectNear(SnowFootwear::SoleEdge(7, -0.08f, 0), {0, -0.08f, 0.052f});
    // Off the opening the upper's inner edge is the centre line at the top height.
    for (int s : {0, 1, 2, 10, 12, 16})
        for (float side : {-1.0f, 1.0f})
            ExpectNear(SnowFootwear::UpperPoint(s, 0, side), {0, SnowFootwear::Tops[s], SnowFootwear::Zs[s]});
    // Halfway through the opening it is 3 cm to the side.
    EXPECT_NEAR(SnowFootwear::UpperPoint(6, 0, 1).x, 0.03f, 1e-4f);
    // The side argument mirrors x, so the two halves of the upper open symmetrically.
    EXPECT_NEAR(SnowFootwear::UpperPoint(6, 0, -1).x, -0.03f, 1e-4f);
    // Its outer edge sits on the outsole's top, which follows the toe spring.
    for (int s = 0; s < SnowFootwear::Sections; ++s) {
        // Each section is checked, because width and lift both change along z.
        float z = SnowFootwear::Zs[s];
        ExpectNear(SnowFootwear::UpperPoint(s, 1, 1), {SnowFootwear::SoleWidth(z), -0.073f + SnowFootwear::Rocker(z), z});
    }
}

// ---- the drape ---------------------------------------------------------------

TEST(SnowDrape, FarthestHitOnASoup) {
    // A wall across the ray at z = 0.1, spanning y -1..1, and one behind the origin.
    std::vector<Vector3> v = {{-1, -1, 0.1f}, {1, -1, 0.1f}, {0, 1, 0.1f}, {-1, -1, -0.3f}, {1, -1, -0.3f}, {0, 1, -0.3f},
                              {-1, 0.5f, 0.4f}, {1, 0.5f, 0.4f}, {0, 0.9f, 0.4f}};
    // Each list holds one triangle as indices into v. The last one names vertex 99 where only nine
    // exist.
    std::vector<int> wall = {0, 1, 2}, behind = {3, 4, 5}, above = {6, 7, 8}, broken = {0, 1, 99};
    EXPECT_NEAR(SnowStageStyle::FarthestHit({0, 0, 0}, {0, 0, 1}, 0, v, wall), 0.1f, 1e-6f);
    // A hit behind the origin does not count, and 0 is the answer for no hit at all.
    EXPECT_EQ(SnowStageStyle::FarthestHit({0, 0, 0}, {0, 0, 1}, 0, v, behind), 0.0f);
    // A triangle wholly above the ray's height is never tested.
    EXPECT_EQ(SnowStageStyle::FarthestHit({0, 0, 0}, {0, 0, 1}, 0, v, above), 0.0f);
    // A triangle with an index out of range is passed over instead of being read.
    EXPECT_EQ(SnowStageStyle::FarthestHit({0, 0, 0}, {0, 0, 1}, 0, v, broken), 0.0f);
}

TEST_F(SnowStyle, DrapeWithoutShortsIsTheEllipse) {
    PerformerMotion* m = Body("Mina");
    ASSERT_TRUE(m);
    // A null second argument stands for a body without shorts, which selects the ellipse.
    auto mesh = SnowStageStyle::CutPanels(m->RigPelvis(), nullptr);
    // Two layers of 410 vertices, which is 10 rows of 41.
    ASSERT_EQ(mesh->vertexCount(), 820);
    EXPECT_EQ(mesh->name, "Snow's lined hip panels");
    const float a = 0.05f;
    // Radius of the ellipse at angle a plus a 5 mm stand-off: the root of 0.0075 squared plus
    // 0.1199 squared is about 0.1201, and 0.005 more gives 0.1251.
    float r = std::sqrt(std::pow(0.15f * std::sin(a), 2.0f) + std::pow(0.12f * std::cos(a), 2.0f)) + 0.005f;
    EXPECT_NEAR(r, 0.125f, 0.001f);
    // The angle is measured from the front, so vertex 0 lies slightly to the side at x = -0.0063
    // and z = 0.1249 - 0.017 = 0.1079.
    ExpectNear(mesh->vertices()[0], {-std::sin(a) * r, 0.055f, std::cos(a) * r - 0.017f});
    // Outer layer red 0, lining red 1.
    EXPECT_EQ(mesh->colors()[0].r, 0.0f);
    // Vertex 410 is the first of the second layer.
    EXPECT_EQ(mesh->colors()[410].r, 1.0f);
    // Two layers, two triangles per cell, and 9 by 40 cells between the 10 rows of 41: 1440.
    EXPECT_EQ(mesh->TriangleCount(), 2 * 2 * 9 * 40);
}

// The drape is cut for each body's own shorts: a body with shorts gets its
// own, a second body with the same shorts shares it, a body without shorts
// gets the ellipse whichever body came first.
TEST_F(SnowStyle, DrapeCachedPerShortsMesh) {
    PerformerMotion* harin = Body("Harin");
    // The body without shorts comes between the two with them, so a cache holding just the latest
    // mesh would fail the comparison for the second Harin.
    PerformerMotion* mina = Body("Mina");
    PerformerMotion* second = Body("Harin");
    ASSERT_TRUE(harin && mina && second);
    for (PerformerMotion* m : {harin, mina, second}) m->FitCastingWardrobe(SnowHead(m->RigHead()));
    auto drapeOf = [](PerformerMotion* m) {
        return m->SnowStyle()->Drape()->GetComponent<MeshFilter>()->sharedMesh;
    };
    auto fitted = drapeOf(harin), plain = drapeOf(mina);
    EXPECT_NE(fitted, plain);
    EXPECT_EQ(drapeOf(second), fitted);
    ExpectNear(plain->vertices()[0], SnowStageStyle::CutPanels(mina->RigPelvis(), nullptr)->vertices()[0]);
    // Cut to the shorts, the outer layer stands off them rather than on the ellipse.
    float apart = 0;
    // Both cuts have the same vertex layout, so equal indices can be compared. The largest gap is
    // enough to show that the shapes differ.
    for (int i = 0; i < 820; ++i) apart = std::max(apart, Vector3::Distance(fitted->vertices()[i], plain->vertices()[i]));
    EXPECT_GT(apart, 0.01f);
}

// ---- fitting and removal -----------------------------------------------------

TEST_F(SnowStyle, FittedOnlyWithAllThreeActiveHairPieces) {
    // One row has all three pieces, two lack one of them, and the last has all three with one
    // switched off.
    struct Case {
        std::vector<const char*> hair;
        const char* inactive;
        bool fitted;
    } cases[] = {{{"L_SilverWaves", "L_WaveEdges", "L_FairyCurtains"}, nullptr, true},
                 {{"L_SilverWaves", "L_WaveEdges"}, nullptr, false},
                 {{"L_SilverWaves", "L_FairyCurtains"}, nullptr, false},
                 {{"L_SilverWaves", "L_WaveEdges", "L_FairyCurtains"}, "L_FairyCurtains", false}};
    for (const Case& c : cases) {
        PerformerMotion* m = Body("Mina");
        ASSERT_TRUE(m);
        Transform* head = Head(m->RigHead(), c.hair);
        // Switched off before fitting, because that is when the pieces are looked up.
        if (c.inactive) Named(head, c.inactive)->gameObject()->SetActive(false);
        m->FitCastingWardrobe(head);
        EXPECT_EQ(m->HasSnowStyle(), c.fitted) << c.hair.size();
        auto* boot = m->RigBootL()->gameObject()->GetComponentInChildren<MeshRenderer>();
        ASSERT_TRUE(boot);
        // The body's own boot is hidden exactly when the trainer takes its place.
        EXPECT_EQ(boot->enabled, !c.fitted);
        // The escapes are the UTF-8 bytes of a bullet. The space after them ends the last escape,
        // so the letters that follow are not read as hex digits.
        EXPECT_EQ(m->RigBootL()->Find("Snow \xE2\x80\xA2 stage trainer") != nullptr, c.fitted);
        EXPECT_EQ(m->RigPelvis()->Find("Snow \xE2\x80\xA2 ice silk hip drape") != nullptr, c.fitted);
        // The finished body is switched off before the next case loads another.
        m->gameObject()->SetActive(false);
    }
}

TEST_F(SnowStyle, RemoveAndRefitLeaveOneLayer) {
    PerformerMotion* m = Body("Mina");
    ASSERT_TRUE(m);
    Transform* head = SnowHead(m->RigHead());
    m->FitCastingWardrobe(head);
    // Fitting the same head again must replace the first layer, not add a second one.
    m->FitCastingWardrobe(head);
    ASSERT_TRUE(m->HasSnowStyle());
    auto live = [](Transform* parent, const char* name) {
        int n = 0;
        for (int i = 0; i < parent->childCount(); ++i) {
            GameObject* go = parent->GetChild(i)->gameObject();
            // A removed piece can still be listed as a child while its destruction is pending, so
            // such children are not counted.
            n += go->name() == name && go->activeSelf() && !go->IsDestroyPending();
        }
        return n;
    };
    EXPECT_EQ(live(m->RigBootR(), "Snow \xE2\x80\xA2 stage trainer"), 1);
    EXPECT_EQ(live(m->RigPelvis(), "Snow \xE2\x80\xA2 ice silk hip drape"), 1);
    // A head without Snow's hair takes the layer off.
    m->FitCastingWardrobe(Head(m->RigHead(), {"L_SilverWaves"}));
    EXPECT_FALSE(m->HasSnowStyle());
    EXPECT_EQ(live(m->RigBootR(), "Snow \xE2\x80\xA2 stage trainer"), 0);
    EXPECT_EQ(live(m->RigPelvis(), "Snow \xE2\x80\xA2 ice silk hip drape"), 0);
    // Taking the layer off also has to bring the hidden boot back.
    EXPECT_TRUE(m->RigBootR()->gameObject()->GetComponentInChildren<MeshRenderer>()->enabled);
}

// ---- costume flow and gaze ---------------------------------------------------

TEST_F(SnowStyle, CostumeFlowOnHairAndDrapeAndATenthOnTheFaceLocks) {
    PerformerMotion* m = Body("Mina");
    ASSERT_TRUE(m);
    Transform* head = SnowHead(m->RigHead());
    m->FitCastingWardrobe(head);
    SnowStageStyle* s = m->SnowStyle();
    ASSERT_TRUE(s);
    Renderer* drape = s->Drape()->GetComponent<MeshRenderer>();
    s->Sample(0.25f, 1);
    // At 0.25 the base angle is a quarter turn, 1.5707963, and the y term runs at twice that,
    // 3.1415927. With the lags taken off this gives about (0.796, -0.408, 1, 0.170). The z
    // component is the weight that was passed in.
    const Vector4 full(std::sin(1.5707963f - 0.65f), std::cos(3.1415927f - 1.15f), 1, std::sin(1.5707963f - 1.4f));
    for (Renderer* r : {Named(head, "L_SilverWaves"), Named(head, "L_WaveEdges"), drape}) {
        Vector4 f = FlowOf(r);
        EXPECT_NEAR(f.x, full.x, 1e-5f);
        EXPECT_NEAR(f.y, full.y, 1e-5f);
        EXPECT_NEAR(f.z, full.z, 1e-5f);
        EXPECT_NEAR(f.w, full.w, 1e-5f);
    }
    // The face locks get a tenth of the same flow: x is about 0.080 and z is 0.1.
    Vector4 locks = FlowOf(Named(head, "L_FairyCurtains"));
    EXPECT_NEAR(locks.x, 0.1f * full.x, 1e-5f);
    EXPECT_NEAR(locks.z, 0.1f, 1e-5f);
    // A weight of 0 still has to write the block, otherwise the flow of the previous sample would
    // stay on the renderers.
    s->Sample(0.7f, 0);
    for (Renderer* r : {Named(head, "L_SilverWaves"), Named(head, "L_FairyCurtains"), drape}) {
        Vector4 f = FlowOf(r);
        // The sum of squares is zero only when all four components are. The marker for no flow
        // would give 324.
        EXPECT_EQ(f.x * f.x + f.y * f.y + f.z * f.z + f.w * f.w, 0.0f);
    }
    // A destroyed hair piece is skipped, not written.
    GameObject::DestroyImmediate(Named(head, "L_WaveEdges")->gameObject());
    s->Sample(0.25f, 1);
    EXPECT_NEAR(FlowOf(drape).z, 1.0f, 1e-6f);
}

TEST_F(SnowStyle, EyesAimAtTheLensAndRestoreTheirBlocks) {
    PerformerMotion* m = Body("Mina");
    ASSERT_TRUE(m);
    Transform* head = SnowHead(m->RigHead());
    Renderer* eyes[2] = {Named(head, "eye_l"), Named(head, "eye_r")};
    MaterialPropertyBlock own;
    own.SetFloat("_Sparkle", 0.5f);
    // Only the left eye gets a block of its own, before fitting, so that the two eyes cover both
    // cases of restoring.
    eyes[0]->SetPropertyBlock(own);
    m->FitCastingWardrobe(head);
    SnowStageStyle* s = m->SnowStyle();
    ASSERT_TRUE(s);
    // Releasing a gaze that was not taken must not leave a block behind.
    s->ReleaseGaze();
    EXPECT_FALSE(eyes[1]->HasPropertyBlock());

    // e is the direction to the lens in the eye's own space. In the third row 0.2 sideways gives
    // 0.042; at that rate 0.5 would give 0.105, but the fourth row expects the limit of 0.078. A
    // lens straight to the side gives no aim, and a weight of 0.5 halves the result.
    struct Case {
        Vector3 e;
        float weight;
        float x, y;
    } cases[] = {{{0, 0, 1}, 1, 0, 0},
                 {{1, 0, 0}, 1, 0, 0},
                 {{0.2f, 0.2f, 0.96f}, 1, -0.042f, 0.038f},
                 {{0.5f, 0, 0.866f}, 1, -0.078f, 0},
                 {{0.2f, 0.2f, 0.96f}, 0.5f, -0.021f, 0.019f}};
    for (const Case& c : cases) {
        for (Renderer* eye : eyes) {
            Transform* t = eye->transform();
            // The lens is placed separately for each eye, two units from its centre. The call
            // moves both eyes, but only the one the lens was placed for is read.
            Vector3 lens = eye->bounds().center + t->TransformDirection(c.e.normalized()) * 2.0f;
            s->LookAtLens(lens, c.weight);
            MaterialPropertyBlock b;
            eye->GetPropertyBlock(b);
            Vector4 aim = b.GetVector("_EyeAim");
            EXPECT_NEAR(aim.x, c.x, 1e-3f) << c.e.x << "," << c.e.y;
            EXPECT_NEAR(aim.y, c.y, 1e-3f);
        }
    }
    s->ReleaseGaze();
    MaterialPropertyBlock back;
    eyes[0]->GetPropertyBlock(back);
    EXPECT_FLOAT_EQ(back.GetFloat("_Sparkle"), 0.5f);
    // The saved block is put back whole, so the aim disappears along with the gaze.
    EXPECT_FALSE(back.HasProperty("_EyeAim"));
    // An eye that had no block ends without one, not with an empty one.
    EXPECT_FALSE(eyes[1]->HasPropertyBlock());
}

// ---- the greeting ------------------------------------------------------------

TEST(SnowGreeting, FingerCurlAnglesAndSpread) {
    // A hand along +z with the palm facing down: knuckles spread across x.
    std::array<std::array<Vector3, 3>, 5> local{};
    // Fingers are numbered from the thumb at 0. The loop below fills all five rows, and the
    // thumb's row is then replaced with its own offsets.
    const float across[5] = {-0.03f, -0.02f, -0.005f, 0.01f, 0.025f};
    for (int i = 0; i < 5; ++i) local[i] = {Vector3(across[i], -0.005f, 0.08f), Vector3(0, 0, 0.03f), Vector3(0, 0, 0.022f)};
    local[0] = {Vector3(-0.025f, -0.01f, 0.025f), Vector3(-0.012f, -0.004f, 0.03f), Vector3(-0.008f, -0.002f, 0.025f)};
    float twist = 0;
    auto pose = SnowStageStyle::GreetingPose(local, twist);
    // Total rotation in degrees for fingers 1 to 4 at each joint. The first two stay almost
    // straight while the other two fold by about 174 and 185 degrees over their three joints.
    const float table[4][3] = {{4, 9, 5}, {7, 13, 7}, {58.81f, 75.35f, 39.51f}, {62.67f, 80.30f, 42.11f}};
    Vector3 p1 = local[1][0], p4 = local[4][0];
    // Normal of the hand, from the line across the knuckles and the middle of the outer two. For
    // these offsets it is about (0, 0.998, 0.062), pointing out of the back of the hand.
    Vector3 n = Vector3::Cross(p1 - p4, (p1 + p4) * 0.5f).normalized();
    for (int i = 1; i <= 4; ++i)
        for (int j = 0; j < 3; ++j) {
            Quaternion curl = pose[i][j];
            // The base joints of the first two fingers also carry a spread, -10 and 9 degrees
            // about n, applied after the curl. Multiplying by the opposite turn on the left leaves
            // the curl alone, which is what the table lists.
            if (j == 0 && i == 1) curl = Quaternion::AngleAxis(10, n) * curl;
            if (j == 0 && i == 2) curl = Quaternion::AngleAxis(-9, n) * curl;
            EXPECT_NEAR(AngleOf(curl), table[i - 1][j], 0.02f) << "finger " << i << " joint " << j;
        }
    // The right hand's relaxed curl grows toward the little finger.
    std::array<std::array<Vector3, 3>, 4> right{};
    // The right hand has no thumb row, so its index 0 is finger 1 of the left layout.
    for (int i = 0; i < 4; ++i) right[i] = local[i + 1];
    auto curl = SnowStageStyle::RightCurl(right);
    // Each finger adds 4 degrees to the first two joints and 2 to the last.
    const float expected[4][3] = {{8, 12, 5}, {12, 16, 7}, {16, 20, 9}, {20, 24, 11}};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_NEAR(AngleOf(curl[i][j]), expected[i][j], 0.02f);
}

TEST(SnowGreeting, ThumbTwistStaysWithin32DegreesForAnyHand) {
    // The fixed seed gives the same hands in each run of a build, so a failure can be repeated.
    std::mt19937 rng(35);
    std::uniform_real_distribution<float> u(-0.06f, 0.06f);
    auto any = [&] { return Vector3(u(rng), u(rng), u(rng)); };
    float widest = 0;
    for (int k = 0; k < 300; ++k) {
        std::array<std::array<Vector3, 3>, 5> local{};
        for (auto& row : local)
            for (auto& p : row) p = any();
        float twist = 0;
        auto pose = SnowStageStyle::GreetingPose(local, twist);
        ASSERT_LE(std::fabs(twist), 32.0f);
        widest = std::max(widest, std::fabs(twist));
        // A NaN or an infinity in one component also spoils the sum, so one check covers all four.
        for (const auto& row : pose)
            for (Quaternion q : row) ASSERT_TRUE(std::isfinite(q.x + q.y + q.z + q.w)) << k;
    }
    // The exact value shows that the limit was reached. Without it the bound above could hold
    // merely because no hand came near it.
    EXPECT_EQ(widest, 32.0f) << "some random hand should need the clamp";
}

TEST(SnowGreeting, ThumbReachIsClamped) {
    // Two bones of 3 cm and 2 cm, so the reach runs from 1.1 cm to 4.9 cm once the 1 mm margins
    // are applied.
    const Vector3 u1(0, 0, 0.03f), u2(0, 0, 0.02f), bend(0, 1, 0);
    float dist = 0;
    // Beyond reach: straight, 1 mm short of full length, pointing at the target.
    Vector3 c = SnowStageStyle::ThumbBend(u1, u2, {0.5f, 0, 0}, bend, dist);
    EXPECT_NEAR(dist, 0.049f, 1e-6f);
    EXPECT_NEAR(c.x, 0.03f, 1e-3f);
    // Slightly short of full length the thumb keeps a small bend: with sides 0.03, 0.02 and 0.049
    // the joint lies about 0.0049 off the line.
    EXPECT_LT(std::fabs(c.y), 0.006f);
    // Too close: folded, the reach the difference of the bones plus 1 mm.
    c = SnowStageStyle::ThumbBend(u1, u2, {0.001f, 0, 0}, bend, dist);
    EXPECT_NEAR(dist, 0.011f, 1e-6f);
    // c is the end of the first bone, so its length must stay 0.03 however far the thumb folds.
    EXPECT_NEAR(c.magnitude(), 0.03f, 1e-4f);
}

TEST_F(SnowStyle, FingerJointsFoundOnlyByTheirFullName) {
    GameObject* hand = GameObject::Create("hand");
    auto joint = [](Transform* parent, const std::string& name) { return GameObject::Create(name, parent)->transform(); };
    for (int d = 1; d <= 5; ++d) {
        Transform* parent = hand->transform();
        // Each joint becomes the parent of the next, so a finger is a chain of three under the
        // hand.
        for (int j = 1; j <= 3; ++j) parent = joint(parent, "finger" + std::to_string(d) + "-" + std::to_string(j) + "_L_01");
    }
    SnowStageStyle::Grid<5> left{};
    SnowStageStyle::Grid<4> right{};
    EXPECT_TRUE(SnowStageStyle::FindFingers(hand->transform(), left, 1));
    // The last argument is the digit stored in row 0. Starting at 2 leaves out the thumb and fills
    // the four rows of the right hand.
    EXPECT_TRUE(SnowStageStyle::FindFingers(hand->transform(), right, 2));
    // A fourth joint and a finger 6 are ignored.
    joint(hand->transform(), "finger2-4_L_01");
    joint(hand->transform(), "finger6-1_L_01");
    EXPECT_TRUE(SnowStageStyle::FindFingers(hand->transform(), left, 1));
    // Row 1 with a first digit of 1 is finger 2, and the extra joint has not displaced its first
    // one.
    EXPECT_EQ(left[1][0]->gameObject()->name(), "finger2-1_L_01");
    // An 11-character name does not count, so that hand is incomplete.
    hand->transform()->Find("finger3-1_L_01/finger3-2_L_01")->gameObject()->SetName("finger3-2_L");
    EXPECT_FALSE(SnowStageStyle::FindFingers(hand->transform(), left, 1));
    // A missing hand is reported as incomplete too.
    EXPECT_FALSE(SnowStageStyle::FindFingers(nullptr, left, 1));
}

TEST_F(SnowStyle, GreetTurnsTheWristAtMost15DegreesPerCall) {
    PerformerMotion* m = Body("Mina");
    ASSERT_TRUE(m);
    // Sampled before the layer exists, so the arm takes the idle pose without any greeting in the
    // wrist.
    m->SampleHomeIdle(0);
    m->FitCastingWardrobe(SnowHead(m->RigHead()));
    SnowStageStyle* s = m->SnowStyle();
    ASSERT_TRUE(s && s->CanGreet() && s->CanCurlRight());
    Transform* wrist = m->RigWristL();
    // Start 40 degrees or more off so the first steps are whole ones.
    wrist->SetLocalRotation(wrist->localRotation() * Quaternion::Euler(0, 0, 70));
    std::vector<float> steps;
    // Twenty steps of 15 degrees make 300, more than the 180 that can separate two rotations, so
    // the wrist has time to settle.
    for (int k = 0; k < 20; ++k) {
        Quaternion before = wrist->rotation();
        s->Greet(m->transform(), 1.0f);
        // Measured in world space between two calls, with nothing else moving the arm.
        steps.push_back(Quaternion::Angle(before, wrist->rotation()));
    }
    EXPECT_NEAR(steps[0], 15, 0.05f);
    EXPECT_NEAR(steps[1], 15, 0.05f);
    for (float a : steps) EXPECT_LE(a, 15.05f);
    EXPECT_LT(steps.back(), 0.05f) << "the wrist settles on its target";
    EXPECT_TRUE(s->Greeting());
}

TEST_F(SnowStyle, OpeningEaseAtZeroAndReleaseKeepTheClipPose) {
    PerformerMotion* m = Body("Mina");
    ASSERT_TRUE(m);
    m->FitCastingWardrobe(SnowHead(m->RigHead()));
    SnowStageStyle* s = m->SnowStyle();
    ASSERT_TRUE(s);
    m->Sample(3.0f, true);
    // The clip's pose is the reference for both comparisons below.
    auto clip = Fingers(m);
    // An ease of 0 switches the greeting on but must not yet move a joint.
    s->EaseOpeningGreeting(0);
    EXPECT_TRUE(s->Greeting());
    auto eased = Fingers(m);
    // q and -q are the same rotation, so the absolute dot product is compared. The bound 0.99999
    // allows about half a degree.
    for (size_t i = 0; i < clip.size(); ++i) EXPECT_GT(std::fabs(Quaternion::Dot(clip[i], eased[i])), 0.99999f) << i;
    s->ReleaseGreeting();
    EXPECT_FALSE(s->Greeting());
    s->Greet(m->transform(), 0.5f);
    // No clip is sampled after the greeting, so the old pose can only come back through the
    // release itself.
    s->ReleaseGreeting();
    auto back = Fingers(m);
    for (size_t i = 0; i < clip.size(); ++i) EXPECT_GT(std::fabs(Quaternion::Dot(clip[i], back[i])), 0.99999f) << i;
}

// The samplers drive the layer: the home idle greets and stills the flow,
// the run releases the greeting and sets the stride flow and the smile.
TEST_F(SnowStyle, HomeIdleGreetsAndTheRunReleases) {
    PerformerMotion* m = Body("Mina");
    ASSERT_TRUE(m);
    Transform* head = SnowHead(m->RigHead());
    m->FitCastingWardrobe(head);
    SnowStageStyle* s = m->SnowStyle();
    auto* face = head->Find("face")->gameObject()->GetComponent<SkinnedMeshRenderer>();
    m->SampleHomeIdle(2.0f);
    EXPECT_TRUE(s->Greeting());
    // The home idle must write a flow of zero here; an unwritten block would read as 9.
    EXPECT_EQ(FlowOf(Named(head, "L_SilverWaves")).z, 0.0f);
    // Index 1 is the smile. At 2 seconds it is 24 + 4 * sin(2.6), about 26.06.
    EXPECT_NEAR(face->GetBlendShapeWeight(1), 24 + 4 * std::sin(1.3f * 2.0f), 1e-4f);
    // A tap reaction skips the greeting.
    m->SampleHomeIdle(2.0f, 2.0f, HomeReaction::Wave, 0.5f);
    EXPECT_FALSE(s->Greeting());
    m->Sample(5.0f, true);
    EXPECT_FALSE(s->Greeting());
    EXPECT_EQ(FlowOf(Named(head, "L_SilverWaves")).z, 1.0f);
    EXPECT_EQ(face->GetBlendShapeWeight(1), 18.0f);
    EXPECT_EQ(face->GetBlendShapeWeight(0), 0.0f);
}

// Without the jacquard the costume still wears a material: plain lit.
TEST_F(SnowStyle, PlainLitSilkWhenTheShaderIsMissing) {
    auto silk = SnowStageStyle::SilkOn("Performers/NoSuchSilk");
    auto again = SnowStageStyle::SilkOn("Performers/NoSuchSilk");
    // Asserted first, because the next line reads the material.
    ASSERT_TRUE(silk && again);
    EXPECT_EQ(silk->shader(), Shader::Find("lit"));
    EXPECT_EQ(warnings.size(), 1u);
}
