#include <gtest/gtest.h>


#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/SphereCollider.h"

namespace vestrel {
namespace {

constexpr float Tolerance = 2e-3f;

void ExpectNear(Vector3 expected, Vector3 actual, const std::string& what) {
    EXPECT_NEAR(expected.x, actual.x, Tolerance) << what;
    EXPECT_NEAR(expected.y, actual.y, Tolerance) << what;
    EXPECT_NEAR(expected.z, actual.z, Tolerance) << what;
}

class ColliderTest : public ::testing::Test {
protected:
    void SetUp() override {
        Scene::Clear();
        Time::Reset();
        Physics::SetQueriesHitTriggers(true);
        Physics::SetAutoSyncTransforms(false);
    }
    void TearDown() override { Scene::Clear(); }

    static void NextFrame() {
        Scene::EndFrame();
        Time::BeginFrame(1.0 / 60.0);
    }
};

// A parent that is moved, turned and scaled, and a child with its own pose:
// the collider must sit where the transform hierarchy puts it.
GameObject* PosedObject(const char* name) {
    GameObject* parent = GameObject::Create(std::string(name) + " parent");
    parent->transform()->SetLocalPosition({2, -1, 6});
    parent->transform()->SetLocalRotation(Quaternion::Euler(0, 30, 0));
    parent->transform()->SetLocalScale({2, 2, 2});
    GameObject* go = GameObject::Create(name, parent->transform());
    go->transform()->SetLocalPosition({0.5f, 1, 2});
    go->transform()->SetLocalRotation(Quaternion::Euler(20, -50, 35));
    go->transform()->SetLocalScale({1, 0.5f, 1.5f});
    return go;
}

struct SurfaceCase {
    const char* name;
    Collider* (*make)(GameObject*);
    Vector3 localPoint;   // on the surface, in the object's local space
    Vector3 localNormal;  // outward there (before scale, so only axis-aligned faces)
};

const SurfaceCase SurfaceCases[] = {
    {"box +x face",
     [](GameObject* go) -> Collider* {
         auto* c = go->AddComponent<BoxCollider>();
         c->SetCenter({0.2f, 0.1f, -0.3f});
         c->SetSize({1, 2, 3});
         return c;
     },
     {0.7f, 0.4f, 0.5f}, {1, 0, 0}},
    {"box -z face",
     [](GameObject* go) -> Collider* {
         auto* c = go->AddComponent<BoxCollider>();
         c->SetSize({1, 2, 3});
         return c;
     },
     {-0.3f, 0.6f, -1.5f}, {0, 0, -1}},
    {"capsule tip along z",
     [](GameObject* go) -> Collider* {
         auto* c = go->AddComponent<CapsuleCollider>();
         c->SetDirection(2);
         c->SetRadius(0.2f);
         c->SetHeight(3);
         c->SetCenter({0, 0.3f, 0});
         return c;
     },
     // Scaled radius 0.3 m (the larger across-scale 1.5 x 2), height 9 m:
     // the tip sits 4.5 m out, i.e. 1.5 local units along z.
     {0, 0.3f, 1.5f}, {0, 0, 1}},
    {"mesh front",
     [](GameObject* go) -> Collider* {
         auto* c = go->AddComponent<MeshCollider>();
         c->SetMesh({{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}}, {0, 3, 2, 0, 2, 1});
         return c;
     },
     {0.3f, -0.2f, 0}, {0, 0, -1}},
};

TEST_F(ColliderTest, EachShapeIsHitWhereItsTransformPutsIt) {
    for (const SurfaceCase& c : SurfaceCases) {
        Scene::Clear();
        GameObject* go = PosedObject(c.name);
        Collider* collider = c.make(go);
        Transform* t = go->transform();
        Vector3 point = t->TransformPoint(c.localPoint);
        Vector3 normal = (t->rotation() * c.localNormal).normalized();
        RaycastHit hit;
        ASSERT_TRUE(Physics::Raycast(point + normal * 7, -normal, hit)) << c.name;
        EXPECT_EQ(collider, hit.collider) << c.name;
        EXPECT_EQ(t, hit.transform());
        EXPECT_NEAR(7, hit.distance, Tolerance) << c.name;
        ExpectNear(point, hit.point, c.name);
        ExpectNear(normal, hit.normal, c.name);
        ASSERT_TRUE(Physics::SphereCast(point + normal * 7, 0.25f, -normal, hit)) << c.name;
        EXPECT_NEAR(6.75f, hit.distance, Tolerance) << c.name;
        ASSERT_TRUE(collider->Raycast(Ray(point + normal * 7, -normal), hit, 10)) << c.name;
        EXPECT_NEAR(7, hit.distance, Tolerance) << c.name;
        EXPECT_FALSE(collider->Raycast(Ray(point + normal * 7, -normal), hit, 6.9f)) << c.name;
    }
}

TEST_F(ColliderTest, SphereGrowsWithTheLargestScale) {
    GameObject* go = GameObject::Create("ball");
    go->transform()->SetPosition({0, 0, 10});
    go->transform()->SetLocalScale({2, 3, 1});
    auto* sphere = go->AddComponent<SphereCollider>();
    sphere->SetCenter({0, 1, 0});
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(Vector3(0, 3, 0), Vector3::forward, hit));
    EXPECT_NEAR(10 - 1.5f, hit.distance, Tolerance);
    sphere->SetRadius(1);
    ASSERT_TRUE(Physics::Raycast(Vector3(0, 3, 0), Vector3::forward, hit));
    EXPECT_NEAR(10 - 3, hit.distance, Tolerance);
}

TEST_F(ColliderTest, LayersAndTriggersOfSceneObjects) {
    // As the game sets up a runner: a trigger capsule on the "Ignore Raycast"
    // layer as its tap target, and a wall behind it.
    GameObject* runner = GameObject::Create("Runner 1");
    runner->SetLayer(2);
    runner->transform()->SetPosition({0, 0, 5});
    auto* tap = runner->AddComponent<CapsuleCollider>();
    tap->SetIsTrigger(true);
    tap->SetCenter({0, 0.95f, 0});
    tap->SetHeight(1.9f);
    tap->SetRadius(0.29f);
    GameObject* wall = GameObject::Create("wall");
    wall->transform()->SetPosition({0, 0, 10});
    auto* box = wall->AddComponent<BoxCollider>();
    box->SetSize({10, 10, 1});

    const Ray ray({0, 1, 0}, Vector3::forward);
    RaycastHit hit;
    struct Case {
        int mask;
        QueryTriggerInteraction triggers;
        bool globalTriggers;
        Collider* expected;
    } cases[] = {
        {Physics::DefaultRaycastLayers, QueryTriggerInteraction::UseGlobal, true, box},
        {Physics::AllLayers, QueryTriggerInteraction::UseGlobal, true, tap},
        {Physics::AllLayers, QueryTriggerInteraction::UseGlobal, false, box},
        {Physics::AllLayers, QueryTriggerInteraction::Collide, false, tap},
        {Physics::AllLayers, QueryTriggerInteraction::Ignore, true, box},
        {Physics::IgnoreRaycastLayer, QueryTriggerInteraction::Ignore, true, nullptr},
    };
    for (const Case& c : cases) {
        Physics::SetQueriesHitTriggers(c.globalTriggers);
        bool got = Physics::Raycast(ray, hit, Physics::Infinity, c.mask, c.triggers);
        EXPECT_EQ(c.expected != nullptr, got) << c.mask;
        if (got) {
            EXPECT_EQ(c.expected, hit.collider) << c.mask;
        }
        got = Physics::SphereCast(ray, 0.1f, hit, Physics::Infinity, c.mask, c.triggers);
        EXPECT_EQ(c.expected != nullptr, got) << c.mask;
        if (got) {
            EXPECT_EQ(c.expected, hit.collider) << c.mask;
        }
    }
    Physics::SetQueriesHitTriggers(true);
    // The tap test asks the capsule itself, whatever its layer and trigger flag.
    ASSERT_TRUE(tap->Raycast(ray, hit, 100));
    EXPECT_NEAR(5 - 0.29f, hit.distance, Tolerance);
    // A layer change counts at once, without a sync.
    runner->SetLayer(0);
    ASSERT_TRUE(Physics::Raycast(ray, hit));
    EXPECT_EQ(tap, hit.collider);
    std::vector<RaycastHit> all = Physics::RaycastAll(ray);
    ASSERT_EQ(2u, all.size());
    EXPECT_EQ(tap, all[0].collider);
    EXPECT_EQ(box, all[1].collider);
    std::vector<Collider*> near = Physics::OverlapSphere({0, 1, 5.5f}, 0.3f);
    ASSERT_EQ(1u, near.size());
    EXPECT_EQ(tap, near[0]);
    EXPECT_TRUE(Physics::CheckSphere({0, 1, 9.3f}, 0.3f));
    EXPECT_FALSE(Physics::CheckSphere({0, 1, 9.3f}, 0.3f, ~1));
}

TEST_F(ColliderTest, MovedObjectsAreHitWhereTheyMoved) {
    GameObject* parent = GameObject::Create("cart");
    GameObject* go = GameObject::Create("crate", parent->transform());
    go->transform()->SetLocalPosition({0, 0, 10});
    go->AddComponent<BoxCollider>();
    const Ray ray({0, 0, 0}, Vector3::forward);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(ray, hit));
    EXPECT_NEAR(9.5f, hit.distance, Tolerance);

    // Moved within the frame: seen after SyncTransforms.
    go->transform()->SetLocalPosition({0, 0, 20});
    Physics::SyncTransforms();
    ASSERT_TRUE(Physics::Raycast(ray, hit));
    EXPECT_NEAR(19.5f, hit.distance, Tolerance);

    // Moved through its parent, then a new frame: seen by the first query.
    parent->transform()->SetPosition({0, 0, -5});
    NextFrame();
    ASSERT_TRUE(Physics::Raycast(ray, hit));
    EXPECT_NEAR(14.5f, hit.distance, Tolerance);

    // Scaled through its parent, then turned with a scale of its own.
    parent->transform()->SetLocalScale({1, 1, 4});
    NextFrame();
    ASSERT_TRUE(Physics::Raycast(ray, hit));
    EXPECT_NEAR(-5 + 80 - 2, hit.distance, Tolerance);
    parent->transform()->SetLocalScale({1, 1, 1});
    go->transform()->SetLocalRotation(Quaternion::Euler(0, 90, 0));
    go->transform()->SetLocalScale({3, 1, 1});  // its long local x now runs along z
    NextFrame();
    ASSERT_TRUE(Physics::Raycast(ray, hit));
    EXPECT_NEAR(-5 + 20 - 1.5f, hit.distance, Tolerance);

    // Moved aside: no longer in the way.
    go->transform()->SetLocalPosition({5, 0, 10});
    NextFrame();
    EXPECT_FALSE(Physics::Raycast(ray, hit));

    // With automatic sync every query sees the latest pose.
    Physics::SetAutoSyncTransforms(true);
    go->transform()->SetLocalPosition({0, 0, 8});
    ASSERT_TRUE(Physics::Raycast(ray, hit));
    EXPECT_NEAR(-5 + 8 - 1.5f, hit.distance, Tolerance);
}

TEST_F(ColliderTest, DisabledAndDestroyedObjectsAreNotHit) {
    GameObject* parent = GameObject::Create("row");
    GameObject* go = GameObject::Create("post", parent->transform());
    go->transform()->SetPosition({0, 0, 10});
    auto* collider = go->AddComponent<SphereCollider>();
    const Ray ray({0, 0, 0}, Vector3::forward);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(ray, hit));

    // Each switch counts at once, in the same frame.
    go->SetActive(false);
    EXPECT_FALSE(Physics::Raycast(ray, hit));
    EXPECT_FALSE(collider->Raycast(ray, hit, 100));
    EXPECT_TRUE(Physics::OverlapSphere({0, 0, 10}, 1).empty());
    go->SetActive(true);
    EXPECT_TRUE(Physics::Raycast(ray, hit));
    parent->SetActive(false);
    EXPECT_FALSE(Physics::Raycast(ray, hit));
    NextFrame();
    EXPECT_FALSE(Physics::Raycast(ray, hit));
    parent->SetActive(true);
    EXPECT_TRUE(Physics::Raycast(ray, hit));
    collider->SetEnabled(false);
    EXPECT_FALSE(Physics::Raycast(ray, hit));
    EXPECT_FALSE(Physics::SphereCast(ray, 0.2f, hit));
    collider->SetEnabled(true);
    // Moved while switched off: hit where it is once back on.
    go->SetActive(false);
    go->transform()->SetPosition({0, 0, 30});
    NextFrame();
    go->SetActive(true);
    ASSERT_TRUE(Physics::Raycast(ray, hit));
    EXPECT_NEAR(29.5f, hit.distance, Tolerance);

    // Destroying the object hides it at once, before the end of the frame.
    GameObject::Destroy(parent);
    EXPECT_FALSE(Physics::Raycast(ray, hit));
    NextFrame();
    EXPECT_FALSE(Physics::Raycast(ray, hit));

    GameObject* other = GameObject::Create("gate");
    other->transform()->SetPosition({0, 0, 10});
    auto* box = other->AddComponent<BoxCollider>();
    ASSERT_TRUE(Physics::Raycast(ray, hit));
    GameObject::Destroy(box);  // a collider destroyed on its own is gone at once too
    EXPECT_FALSE(Physics::Raycast(ray, hit));
    NextFrame();
    EXPECT_FALSE(Physics::Raycast(ray, hit));
    other->AddComponent<CapsuleCollider>();
    EXPECT_TRUE(Physics::Raycast(ray, hit));
    GameObject::DestroyImmediate(other);
    EXPECT_FALSE(Physics::Raycast(ray, hit));
}

TEST_F(ColliderTest, OneObjectMayCarrySeveralColliders) {
    // A tree's camera clearance: a trunk capsule and a crown box on one object.
    GameObject* tree = GameObject::Create("Black pine");
    tree->transform()->SetPosition({0, 0, 10});
    auto* trunk = tree->AddComponent<CapsuleCollider>();
    trunk->SetRadius(0.25f);
    trunk->SetHeight(2.9f);
    trunk->SetCenter({0, 1.45f, 0});
    auto* crown = tree->AddComponent<BoxCollider>();
    crown->SetCenter({0, 3.5f, 0});
    crown->SetSize({3, 1.5f, 3});
    RaycastHit hit;
    ASSERT_TRUE(Physics::SphereCast(Vector3(0, 1, 0), 0.26f, Vector3::forward, hit, 20));
    EXPECT_EQ(trunk, hit.collider);
    EXPECT_NEAR(10 - 0.25f - 0.26f, hit.distance, Tolerance);
    ASSERT_TRUE(Physics::SphereCast(Vector3(0, 3.5f, 0), 0.26f, Vector3::forward, hit, 20));
    EXPECT_EQ(crown, hit.collider);
    EXPECT_NEAR(10 - 1.5f - 0.26f, hit.distance, Tolerance);
    // The overhead test of the camera: look down from high above.
    ASSERT_TRUE(Physics::Raycast(Vector3(0.5f, 55, 10.5f), Vector3::down, hit, 55.5f));
    EXPECT_EQ(crown, hit.collider);
    EXPECT_NEAR(4.25f, hit.point.y, Tolerance);
    EXPECT_EQ(2u, Physics::OverlapSphere({0, 2.8f, 10}, 0.5f).size());
}

TEST_F(ColliderTest, BadSettingsAreRefusedAndTheGameGoesOn) {
    GameObject* go = GameObject::Create("ground");
    go->transform()->SetPosition({0, 0, 10});
    auto* mesh = go->AddComponent<MeshCollider>();
    mesh->SetMesh({{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}}, {0, 2, 1, 0, 3});
    auto* capsule = go->AddComponent<CapsuleCollider>();
    capsule->SetEnabled(false);
    capsule->SetDirection(3);
    EXPECT_EQ(1, capsule->direction());
    RaycastHit hit;
    EXPECT_FALSE(Physics::Raycast(Vector3(0, 0, 0), Vector3::forward, hit));
    mesh->SetMesh({{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}}, {0, 2, 1});
    EXPECT_TRUE(Physics::Raycast(Vector3(0.5f, -0.5f, 0), Vector3::forward, hit));
    // A transform scaled to nothing gives a box that nothing hits.
    GameObject* flat = GameObject::Create("flat");
    flat->transform()->SetPosition({0, 0, 5});
    flat->transform()->SetLocalScale({0, 0, 0});
    flat->AddComponent<BoxCollider>();
    ASSERT_TRUE(Physics::Raycast(Vector3(0.5f, -0.5f, 0), Vector3::forward, hit));
    EXPECT_EQ(mesh, hit.collider);

    // A world pose that overflows (each local value is fine) takes the
    // colliders out of the queries, with one warning each (the mesh and the
    // capsule) however many frames it lasts.
    GameObject* huge = GameObject::Create("huge");
    huge->transform()->SetLocalScale({1e30f, 1e30f, 1e30f});
    int warnings = 0;
    int listener = Log::AddListener([&](LogLevel level, const std::string&) { warnings += level == LogLevel::Warning; });
    go->transform()->SetParent(huge->transform(), false);
    go->transform()->SetLocalPosition({0, 0, 1e10f});
    NextFrame();
    EXPECT_FALSE(Physics::Raycast(Vector3(0.5f, -0.5f, 0), Vector3::forward, hit));
    go->transform()->SetLocalPosition({0, 0, 2e10f});
    NextFrame();
    EXPECT_FALSE(Physics::Raycast(Vector3(0.5f, -0.5f, 0), Vector3::forward, hit));
    Log::RemoveListener(listener);
    EXPECT_EQ(2, warnings);
    go->transform()->SetParent(nullptr, false);
    go->transform()->SetLocalPosition({0, 0, 10});
    NextFrame();
    EXPECT_TRUE(Physics::Raycast(Vector3(0.5f, -0.5f, 0), Vector3::forward, hit));
}

}  // namespace
}  // namespace vestrel
