/*
 * Tests Mesh::Clone against one richly filled mesh: the copy must match it in content, carry its
 * own id and share no storage with it. Source builds that mesh anew for each test, so edits and
 * dropped data do not leak between them. An attribute added to Mesh needs a value in Source and a
 * check in the first test, or a clone that forgets it would go unnoticed.
 */
#include <gtest/gtest.h>

#include "engine/render/Mesh.h"

using namespace vestrel;

namespace {

// Two submeshes, every attribute, two bones, one blend shape with two frames.
std::shared_ptr<Mesh> Source() {
    auto m = std::make_shared<Mesh>();
    m->name = "Skirt";
    m->SetVertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}});
    m->SetNormals({{0, 0, -1}, {0, 0, -1}, {0, 0, -1}, {0, 0, -1}});
    // The last tangent has w = -1 while the others have 1, so a copy that loses the fourth
    // component or fills in a constant is caught.
    m->SetTangents({{1, 0, 0, 1}, {1, 0, 0, 1}, {1, 0, 0, 1}, {1, 0, 0, -1}});
    m->SetUVs(0, {{0, 0}, {1, 0}, {0, 1}, {1, 1}});
    // The second UV set differs from the first in its first entry, which exposes a clone that
    // copies one set into both.
    m->SetUVs(1, {{0.5f, 0}, {1, 0}, {0, 1}, {1, 1}});
    m->SetColors({Color::red, Color::green, Color::blue, Color::white});
    m->SetSubMeshCount(2);
    m->SetTriangles({0, 2, 1}, 0);
    m->SetTriangles({1, 2, 3}, 1);
    m->SetIndexFormat(IndexFormat::UInt32);
    BoneWeight w;
    w.boneIndex1 = 1;
    w.weight0 = 0.25f;
    w.weight1 = 0.75f;
    // The third vertex keeps default weights, the others split theirs 0.25 and 0.75, so the
    // entries are not all alike.
    m->SetBoneWeights({w, w, BoneWeight{}, w});
    m->SetBindposes({Matrix4x4::identity, Matrix4x4::Translate({0, -1, 0})});
    m->AddBlendShapeFrame("blink", 50, {{0, 0.1f, 0}, {}, {}, {}});
    // Only this frame passes normal deltas, so the shape mixes frames with and without them.
    m->AddBlendShapeFrame("blink", 100, {{0, 0.2f, 0}, {}, {}, {}}, {{0, 0, 1}, {}, {}, {}});
    m->RecalculateBounds();
    return m;
}

}  // namespace

TEST(MeshClone, CopiesEveryArrayUnderANewId) {
    auto src = Source();
    auto copy = src->Clone();
    EXPECT_NE(copy->id(), src->id());
    EXPECT_EQ(copy->name, src->name);
    EXPECT_EQ(copy->vertices(), src->vertices());
    EXPECT_EQ(copy->normals(), src->normals());
    EXPECT_EQ(copy->uv(), src->uv());
    EXPECT_EQ(copy->uv2(), src->uv2());
    ASSERT_EQ(copy->tangents().size(), 4u);
    EXPECT_EQ(copy->tangents()[3].w, -1);
    ASSERT_EQ(copy->colors().size(), 4u);
    EXPECT_EQ(copy->colors()[1].g, 1);
    EXPECT_EQ(copy->indexFormat(), IndexFormat::UInt32);
    ASSERT_EQ(copy->subMeshCount(), 2);
    // Submeshes are compared one at a time, since their triangles and bounds are held for each
    // index separately.
    for (int s = 0; s < 2; ++s) {
        EXPECT_EQ(copy->GetTriangles(s), src->GetTriangles(s));
        EXPECT_EQ(copy->GetSubMeshBounds(s).center, src->GetSubMeshBounds(s).center);
    }
    ASSERT_EQ(copy->boneWeights().size(), 4u);
    EXPECT_EQ(copy->boneWeights()[0].boneIndex1, 1);
    EXPECT_EQ(copy->boneWeights()[0].weight1, 0.75f);
    ASSERT_EQ(copy->bindposes().size(), 2u);
    EXPECT_EQ(copy->bindposes()[1].GetPosition(), Vector3(0, -1, 0));
    ASSERT_EQ(copy->blendShapeCount(), 1);
    ASSERT_EQ(copy->blendShapes()[0].frames.size(), 2u);
    EXPECT_EQ(copy->blendShapes()[0].frames[1].deltaVertices[0], Vector3(0, 0.2f, 0));
    EXPECT_EQ(copy->blendShapes()[0].frames[1].deltaNormals[0], Vector3(0, 0, 1));
    EXPECT_EQ(copy->bounds().center, src->bounds().center);
    EXPECT_EQ(copy->bounds().extents, src->bounds().extents);
}

TEST(MeshClone, EditsToTheCopyLeaveTheSourceAlone) {
    auto src = Source();
    auto copy = src->Clone();
    // Vertices, blend shapes and one submesh's triangles are changed in turn, as each could be
    // shared by mistake independently of the others.
    copy->SetVertices({{5, 5, 5}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}});
    copy->ClearBlendShapes();
    copy->SetTriangles({3, 2, 1}, 1);
    EXPECT_EQ(src->vertices()[0], Vector3(0, 0, 0));
    EXPECT_EQ(src->blendShapeCount(), 1);
    // The copy's second submesh is now 3, 2, 1, so finding 1, 2, 3 here shows that its index list
    // was duplicated.
    EXPECT_EQ(src->GetTriangles(1), (std::vector<int>{1, 2, 3}));
}

TEST(MeshClone, NeedsTheCpuCopy) {
    auto src = Source();
    // With the CPU arrays gone there is nothing to copy from, and Clone must throw rather than
    // hand back an empty mesh.
    src->DropCpuCopy();
    EXPECT_THROW(src->Clone(), std::logic_error);
}
