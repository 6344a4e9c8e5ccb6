#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/model/test/ModelTestSupport.h"
#include "engine/render/Camera.h"
#include "engine/render/Mesh.h"
#include "engine/render/RenderFrame.h"
#include "engine/render/SkinnedMeshRenderer.h"

using namespace vestrel;
using vestrel::test::ModelTest;

TEST_F(ModelTest, SkinnedBoundsComeFromTheBindPoseAndOffscreenSkinningIsAChoice) {
    auto model = Figure();
    ASSERT_TRUE(model);
    GameObject* go = model->Instantiate();
    auto* body = go->transform()->Find("Figure/Body")->gameObject()->GetComponent<SkinnedMeshRenderer>();
    // The hips' bind pose is the identity, so the box is the mesh's own.
    EXPECT_EQ(body->localBounds, model->meshes()[0]->bounds());
    EXPECT_FALSE(body->updateWhenOffscreen);

    GameObject* eye = GameObject::Create("Eye");
    eye->AddComponent<Camera>();
    eye->transform()->SetPosition({0, 1, -6});
    go->transform()->SetPosition({3, 0, 0});
    std::vector<DrawItem> draws;
    body->CollectDraws(draws);
    ASSERT_FALSE(draws.empty());
    Bounds expected = body->localBounds;
    expected.center += Vector3(3, 0, 0);  // around the root bone, wherever it goes
    EXPECT_EQ(draws[0].worldBounds, expected);
    Vector3 before = draws[0].mesh->vertices()[4];

    // Looking away: the pose of the last visible frame stands ...
    eye->transform()->SetRotation(Quaternion::Euler(0, 180, 0));
    go->transform()->Find("Figure/Hips/Spine")->SetLocalRotation(Quaternion::Euler(0, 0, 90));
    draws.clear();
    body->CollectDraws(draws);
    EXPECT_EQ(draws[0].mesh->vertices()[4], before);
    // ... unless the renderer is told to keep skinning, then bounded by what it drew.
    body->updateWhenOffscreen = true;
    draws.clear();
    body->CollectDraws(draws);
    EXPECT_NE(draws[0].mesh->vertices()[4], before);
    EXPECT_TRUE(draws[0].worldBounds.Contains(go->transform()->TransformPoint(draws[0].mesh->vertices()[4])));
    // Back in view, the renderer skins again without being told.
    body->updateWhenOffscreen = false;
    eye->transform()->SetRotation(Quaternion::identity);
    go->transform()->Find("Figure/Hips/Spine")->SetLocalRotation(Quaternion::identity);
    draws.clear();
    body->CollectDraws(draws);
    EXPECT_EQ(draws[0].mesh->vertices()[4], before);
}
