#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "rules/GwangalliCourse.h"
#include "rules/StageTrackCatalog.h"
#include "world/CoastalStreet.h"

using namespace vestrel;

// Each course gets its ground once; a switch only shows one and hides the others.
TEST(CoastalStreet, ShowsOneGroundStripPerCourseAndTheCoursesTrack) {
    Resources::SetRoots({VESTREL_SOURCE_DIR "/assets"});
    GameObject* director = GameObject::Create("director");
    CoastalStreet street(director->transform(), nullptr);
    const GwangalliCourse& scenic = GwangalliCourse::Scenic();
    street.ShowCourse(scenic, nullptr);
    GameObject* ground = street.GroundOf(scenic.Id());
    ASSERT_NE(ground, nullptr);
    EXPECT_EQ(ground->transform()->parent(), director->transform());
    EXPECT_EQ(street.activeStageTrack, StageTrackCatalog::DefaultTrackForCourse(&scenic));
    Mesh* mesh = ground->GetComponent<MeshFilter>()->sharedMesh.get();
    EXPECT_GT(mesh->TriangleCount(), 2 * static_cast<int>(scenic.Length() / 2));

    std::vector<GwangalliCourse> all = GwangalliCourse::LoadAll();
    auto other = std::find_if(all.begin(), all.end(), [](const GwangalliCourse& c) { return !c.IsScenic(); });
    ASSERT_NE(other, all.end());
    const StageTrackInfo* pinned = StageTrackCatalog::Find(StageTrackCatalog::TrackSeoulNoir);
    street.ShowCourse(*other, pinned);
    EXPECT_EQ(street.activeStageTrack, pinned);
    EXPECT_FALSE(ground->activeSelf());
    EXPECT_TRUE(street.GroundOf(other->Id())->activeSelf());
    EXPECT_EQ(street.IsJongnoActive(), other->IsJongno());
    street.ShowHomeScenery(scenic);
    EXPECT_TRUE(ground->activeSelf());
    EXPECT_EQ(street.GroundOf(scenic.Id()), ground);  // not rebuilt
    EXPECT_FALSE(street.CrossingPalm());
    EXPECT_EQ(street.ActiveEncounterStage(&scenic), nullptr);
    Scene::Clear();
}
