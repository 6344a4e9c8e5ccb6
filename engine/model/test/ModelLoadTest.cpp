#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Instantiate.h"
#include "engine/core/Mathf.h"
#include "engine/core/Transform.h"
#include "engine/model/ModelExtras.h"
#include "engine/model/test/ModelTestSupport.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/render/Texture2D.h"

using namespace vestrel;
using vestrel::test::ExpectNear;
using vestrel::test::ModelTest;

namespace {
Transform* Child(GameObject* root, const char* path) {
    Transform* t = root->transform()->Find(path);
    EXPECT_TRUE(t) << path;
    return t;
}
}  // namespace

TEST_F(ModelTest, FigureGivesItsNodeTreeAndTransforms) {
    auto model = Figure();
    ASSERT_TRUE(model);
    GameObject* go = model->Instantiate();
    EXPECT_EQ(go->name(), "Figure");
    Transform* figure = Child(go, "Figure");
    ASSERT_EQ(figure->childCount(), 4);
    const char* names[] = {"Hips", "Body", "RightMarker", "Hat"};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(figure->GetChild(i)->gameObject()->name(), names[i]);
    ExpectNear(Child(go, "Figure/Hips/Spine")->localPosition(), {0, 1, 0});

    // The hat is placed by a matrix: offset, a quarter turn and a scale of 2.
    Transform* hat = Child(go, "Figure/Hat");
    ExpectNear(hat->localPosition(), {0, 2.2f, 0.1f});
    ExpectNear(hat->localScale(), {2, 2, 2});
    // glTF's quarter turn takes its +z to its +x, the asset's left: the engine's -x.
    ExpectNear(hat->forward(), {-1, 0, 0});
    EXPECT_EQ(model->NodePath(2), "Figure/Hips/Spine");
    EXPECT_EQ(model->meshes().size(), 2u);
    EXPECT_EQ(model->clips().size(), 2u);
}

TEST_F(ModelTest, TheModelsRightStaysOnItsRight) {
    auto model = Figure();
    ASSERT_TRUE(model);
    GameObject* go = model->Instantiate();
    for (float yaw : {0.0f, 90.0f, 200.0f}) {
        go->transform()->SetRotation(Quaternion::Euler(0, yaw, 0));
        Vector3 marker = Child(go, "Figure/RightMarker")->position() - go->transform()->position();
        EXPECT_NEAR(Vector3::Dot(marker, go->transform()->right()), 0.5f, 1e-5f) << yaw;
        EXPECT_NEAR(Vector3::Dot(marker, go->transform()->forward()), 0.0f, 1e-5f) << yaw;
    }
    // The body faces the asset's front (+z): its normals, its winding by the
    // engine's rule, and its tangent frame all agree after the mirror.
    const Mesh& body = *model->meshes()[0];
    auto tri = body.GetTriangles(0);
    for (size_t i = 0; i < tri.size(); i += 3) {
        Vector3 p0 = body.vertices()[tri[i]], p1 = body.vertices()[tri[i + 1]], p2 = body.vertices()[tri[i + 2]];
        Vector3 face = Vector3::Cross(p1 - p0, p2 - p0);
        EXPECT_GT(face.z, 0) << "triangle " << i / 3;
        EXPECT_GT(Vector3::Dot(face, body.normals()[tri[i]]), 0);
    }
    ASSERT_EQ(body.tangents().size(), 9u);
    Vector4 t = body.tangents()[0];
    Vector3 bitangent = Vector3::Cross(body.normals()[0], Vector3(t.x, t.y, t.z)) * t.w;
    ExpectNear(bitangent, {0, 1, 0});  // the file's bitangent (0, 1, 0), mirrored
    ExpectNear(body.vertices()[0], {0.1f, 0, 0});  // the file's (-0.1, 0, 0)
    EXPECT_EQ(body.uv()[0], Vector2(0, 1));     // v runs up in the engine
    // Bind poses mirror with the rest: the spine's undoes its (0, 1, 0) offset.
    ExpectNear(body.bindposes()[1].MultiplyPoint3x4({0, 1, 0}), {0, 0, 0});
}

TEST_F(ModelTest, BentJointMovesTheVertexItHolds) {
    auto model = Figure();
    ASSERT_TRUE(model);
    GameObject* go = model->Instantiate();
    auto* body = Child(go, "Figure/Body")->gameObject()->GetComponent<SkinnedMeshRenderer>();
    ASSERT_TRUE(body);
    ASSERT_EQ(body->bones.size(), 2u);
    EXPECT_EQ(body->bones[1], Child(go, "Figure/Hips/Spine"));
    EXPECT_EQ(body->rootBone, Child(go, "Figure/Hips"));
    EXPECT_FLOAT_EQ(body->GetBlendShapeWeight(0), 25);  // the mesh's default 0.25

    Child(go, "Figure/Hips/Spine")->SetLocalRotation(Quaternion::Euler(0, 0, 90));
    Mesh baked;
    body->BakeMesh(baked);
    // Vertex 4, the top row's, is (0.1, 2, 0) in engine space, raised 0.125 by
    // "Smile" at 25. In the spine's space that is (0.1, 1.125, 0); a quarter
    // turn about z takes (x, y) to (-y, x): (-1.125, 0.1); plus the spine at (0, 1, 0).
    ExpectNear(baked.vertices()[4], {-1.125f, 1.1f, 0});
    // A vertex of the hips stays where it was.
    ExpectNear(baked.vertices()[0], {0.1f, 0, 0});
}

TEST_F(ModelTest, MaterialsAndTexturesComeAcross) {
    auto model = Figure();
    ASSERT_TRUE(model);
    const auto& mats = model->materials();
    ASSERT_EQ(mats.size(), 3u);
    // Linear 0.5 in the file is sRGB 0.7354 for the engine's colour properties.
    EXPECT_NEAR(mats[0]->color().g, 0.7354f, 1e-3f);
    EXPECT_NEAR(mats[0]->GetFloat("_Smoothness"), 0.3f, 1e-6f);
    EXPECT_EQ(mats[0]->GetInt("_Cull"), 2);

    EXPECT_EQ(mats[1]->GetInt("_Surface"), 1);
    EXPECT_EQ(mats[1]->GetInt("_Cull"), 0);  // double-sided
    EXPECT_TRUE(mats[1]->IsKeywordEnabled("_EMISSION"));
    EXPECT_EQ(mats[1]->renderQueue(), RenderQueue::Transparent);

    EXPECT_TRUE(mats[2]->IsKeywordEnabled("_ALPHATEST_ON"));
    EXPECT_NEAR(mats[2]->GetFloat("_Cutoff"), 0.3f, 1e-6f);
    auto tex = std::dynamic_pointer_cast<Texture2D>(mats[2]->mainTexture());
    ASSERT_TRUE(tex);
    EXPECT_EQ(tex->width(), 4);
    EXPECT_EQ(tex->GetPixel(1, 0), Color::white);

    // Two submeshes, the second drawn with the badge material, its indices 32-bit.
    GameObject* go = model->Instantiate();
    auto* body = Child(go, "Figure/Body")->gameObject()->GetComponent<SkinnedMeshRenderer>();
    EXPECT_EQ(body->sharedMesh->subMeshCount(), 2);
    EXPECT_EQ(body->sharedMesh->indexFormat(), IndexFormat::UInt32);
    EXPECT_EQ(body->sharedMaterials()[1], mats[1]);
    auto* marker = Child(go, "Figure/RightMarker")->gameObject();
    ASSERT_TRUE(marker->GetComponent<MeshFilter>());
    EXPECT_EQ(marker->GetComponent<MeshRenderer>()->sharedMaterial(), mats[2]);
}

TEST_F(ModelTest, ExtrasAreReadableOnTheObjects) {
    auto model = Figure();
    ASSERT_TRUE(model);
    GameObject* go = model->Instantiate();
    auto* file = go->GetComponent<ModelExtras>();
    ASSERT_TRUE(file);
    EXPECT_EQ(file->extras["units"], "metres");
    auto* marker = Child(go, "Figure/RightMarker")->gameObject()->GetComponent<ModelExtras>();
    ASSERT_TRUE(marker);
    EXPECT_EQ(marker->extras["side"], "right");
    EXPECT_EQ(marker->extras["score"], 3);
    EXPECT_EQ(Child(go, "Figure/Hat")->gameObject()->GetComponent<ModelExtras>(), nullptr);
    EXPECT_EQ(model->extras()["standIn"], true);
}

TEST_F(ModelTest, ClonesAreIndependentAndShareTheirData) {
    auto model = Figure();
    ASSERT_TRUE(model);
    GameObject* a = model->Instantiate();
    GameObject* b = model->Instantiate(a->transform());  // even under the other
    auto* ra = Child(a, "Figure/Body")->gameObject()->GetComponent<SkinnedMeshRenderer>();
    auto* rb = Child(b, "Figure/Body")->gameObject()->GetComponent<SkinnedMeshRenderer>();
    EXPECT_EQ(ra->sharedMesh, rb->sharedMesh);
    EXPECT_EQ(ra->sharedMaterials(), rb->sharedMaterials());
    EXPECT_NE(ra->bones[1], rb->bones[1]);
    EXPECT_EQ(rb->bones[1], Child(b, "Figure/Hips/Spine"));

    Child(a, "Figure/Hips/Spine")->SetLocalPosition({5, 5, 5});
    ra->SetBlendShapeWeight(0, 80);
    ExpectNear(Child(b, "Figure/Hips/Spine")->localPosition(), {0, 1, 0});
    EXPECT_FLOAT_EQ(rb->GetBlendShapeWeight(0), 25);

    GameObject::Destroy(b);
    Scene::EndFrame();
    GameObject* c = model->Instantiate();
    ExpectNear(Child(c, "Figure/Hips/Spine")->localPosition(), {0, 1, 0});
    EXPECT_EQ(c->transform()->Find("Figure/Body")->gameObject()->GetComponent<SkinnedMeshRenderer>()->sharedMesh,
              model->meshes()[0]);
    EXPECT_EQ(model->meshes()[0]->vertexCount(), 9);

    // A placed instance copies like any hierarchy: bones follow into the copy.
    GameObject* d = Instantiate(*a);
    auto* rd = Child(d, "Figure/Body")->gameObject()->GetComponent<SkinnedMeshRenderer>();
    ASSERT_TRUE(rd);
    EXPECT_EQ(rd->bones[1], Child(d, "Figure/Hips/Spine"));
    EXPECT_EQ(rd->rootBone, Child(d, "Figure/Hips"));
    EXPECT_EQ(rd->sharedMesh, ra->sharedMesh);
    EXPECT_FLOAT_EQ(rd->GetBlendShapeWeight(0), 80);
    EXPECT_EQ(rd->localBounds, ra->localBounds);
    ExpectNear(Child(d, "Figure/Hips/Spine")->localPosition(), {5, 5, 5});
    EXPECT_EQ(Child(d, "Figure/RightMarker")->gameObject()->GetComponent<ModelExtras>()->extras["side"], "right");
    EXPECT_TRUE(Child(d, "Figure/RightMarker")->gameObject()->GetComponent<MeshFilter>());
}

TEST_F(ModelTest, TheRockIsADisplacedEllipsoidOfFittingSize) {
    auto rock = Model::Load("Coast/BridgeCapeScan");
    ASSERT_TRUE(rock);
    ASSERT_FALSE(rock->meshes().empty());
    Vector3 size = rock->meshes()[0]->bounds().size();
    EXPECT_GE(std::max(size.x, size.z), 10.0f);
    EXPECT_LE(std::max(size.x, size.z), 20.0f);
    EXPECT_GT(size.y, 2.0f);
    EXPECT_EQ(Model::Load("Coast/BridgeCapeScan"), rock);  // cached per path
    EXPECT_EQ(Model::Load("Coast/NoSuchScan"), nullptr);
}
