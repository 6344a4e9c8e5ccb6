#include <gtest/gtest.h>

#include "rules/GwangalliCourse.h"
#include "world/HarbourSets.h"
#include "world/test/CoastTestKit.h"

namespace vestrel {

using CoastMeshesTest = CoastTest;

// The whole coast build in its order, both harbour sets after it: every mesh
// it makes has unit normals and no triangle without area. The bridge lights
// are camera-facing strips and are checked as such.
TEST_F(CoastMeshesTest, EveryBuiltMeshIsFreeOfNanNormalsAndSlivers) {
    ASSERT_TRUE(MillakBend::EnsureAlignment());
    BuildScenicCoast(world, root);
    Transform* district = GameObject::Create("Gwangalli district", root)->transform();
    auto courses = GwangalliCourse::LoadAll();
    for (const auto& course : courses) {
        if (course.Id() == "07-16") HarbourSets(world, district).BuildHarbourStage(course, true);
        if (course.Id() == "07-17") HarbourSets(world, district).BuildHarbourStage(course, false);
    }
    auto meshes = MeshesUnder(root);
    EXPECT_GT(meshes.size(), 60u);  // every builder was reached
    for (auto& [name, mesh] : meshes)
        ExpectSoundMesh(name, *mesh, name == "Gwangan architectural light fittings");
}

}  // namespace vestrel
