#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Graphics.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/PrimitiveMeshes.h"
#include "world/StaticBatch.h"
#include "world/test/WorldTestKit.h"

using namespace vestrel;

namespace {

using StaticBatchTest = WorldTest;

MeshRenderer* Box(Transform* parent, Vector3 position, Vector3 scale, std::shared_ptr<Material> material) {
    GameObject* go = GameObject::Create("box", parent);
    go->transform()->SetLocalPosition(position);
    go->transform()->SetLocalScale(scale);
    go->AddComponent<MeshFilter>()->sharedMesh = PrimitiveMeshes::Get(PrimitiveType::Cube);
    auto* r = go->AddComponent<MeshRenderer>();
    r->SetSharedMaterial(std::move(material));
    return r;
}

std::vector<MeshRenderer*> Merged(Transform* group) {
    std::vector<MeshRenderer*> out;
    for (int i = 0; i < group->childCount(); ++i)
        if (group->GetChild(i)->gameObject()->name().ends_with("(merged)"))
            out.push_back(group->GetChild(i)->gameObject()->GetComponent<MeshRenderer>());
    return out;
}

// Two boxes, one squashed and one mirrored, fold into one mesh in the group's
// space whose faces still face out; what stands apart, what has a property
// block or a lone material keeps drawing itself.
TEST_F(StaticBatchTest, FoldsSharedMaterialsAndLeavesTheRestAlone) {
    Graphics::SetBackend(nullptr);  // keeps the merged mesh readable for the checks
    auto paint = std::make_shared<Material>(Shader::Find("lit"));
    paint->name = "Paint";
    auto lone = std::make_shared<Material>(Shader::Find("lit"));
    GameObject* groupObject = GameObject::Create("group");
    Transform* group = groupObject->transform();
    group->SetLocalPosition({100, 0, 0});
    MeshRenderer* a = Box(group, {0, 1, 0}, {2, 0.5f, 1}, paint);
    MeshRenderer* b = Box(group, {5, 1, 0}, {-1, 1, 1}, paint);  // mirrored in x
    MeshRenderer* single = Box(group, {9, 0, 0}, Vector3::one, lone);
    MeshRenderer* tinted = Box(group, {12, 0, 0}, Vector3::one, paint);
    MaterialPropertyBlock block;
    block.SetColor("_BaseColor", Color::red);
    tinted->SetPropertyBlock(block);
    Transform* apart = GameObject::Create("apart", group)->transform();
    MeshRenderer* kept = Box(apart, {20, 0, 0}, Vector3::one, paint);
    MeshRenderer* shadowless = Box(group, {30, 0, 0}, Vector3::one, paint);
    shadowless->shadowCastingMode = ShadowCastingMode::Off;

    Transform* keepApart[] = {apart};
    EXPECT_EQ(StaticBatch::Combine(group, keepApart), 1);
    EXPECT_FALSE(a->enabled);
    EXPECT_FALSE(b->enabled);
    for (MeshRenderer* r : {single, tinted, kept, shadowless}) EXPECT_TRUE(r->enabled);

    auto merged = Merged(group);
    ASSERT_EQ(merged.size(), 1u);
    EXPECT_EQ(merged[0]->sharedMaterial(), paint);
    const Mesh& mesh = *merged[0]->gameObject()->GetComponent<MeshFilter>()->sharedMesh;
    EXPECT_EQ(mesh.TriangleCount(), 2 * PrimitiveMeshes::Get(PrimitiveType::Cube)->TriangleCount());
    // In the group's space: the squashed box spans x -1..1, y 0.75..1.25.
    Bounds bounds = mesh.bounds();
    ExpectNear(bounds.min(), {-1, 0.5f, -0.5f}, 1e-5f);
    ExpectNear(bounds.max(), {5.5f, 1.5f, 0.5f}, 1e-5f);
    // Every face, the mirrored box's included, winds with its normals.
    std::vector<int> indices = mesh.GetTriangles(0);
    ExpectFacesAgreeWithNormals(mesh.vertices(), mesh.normals(), indices, 0.99f, "merged boxes");
    for (Vector3 n : mesh.normals()) EXPECT_NEAR(n.magnitude(), 1, 1e-5f);
}

}  // namespace
