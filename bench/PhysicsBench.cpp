/*
 * Times ray tests, sphere casts and the transform sync against a scene of 2,000 colliders laid out
 * from a fixed seed. Each benchmark builds the course, prepares the queries it needs and calls
 * SyncTransforms once before its timed loop, so that set-up stays out of the figures.
 * BM_PhysicsFrame then combines moving colliders with both kinds of query, while the other three
 * time one part by itself. The scene is shared global state, so the builder clears it first and
 * every benchmark clears it again at the end.
 */
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/SphereCollider.h"

using namespace vestrel;

namespace {

constexpr int ColliderCount = 2000;
constexpr int RaysPerFrame = 1000;
constexpr int SphereCastsPerFrame = 100;

// A course-like strip, 40 m wide and 600 m long: boxes for facades and props,
// capsules for trees and runners (some as triggers on the ignore-raycast
// layer), spheres for bushes, and a ground mesh per 50 m section (12 of them).
std::vector<Transform*> BuildCourse() {
    Scene::Clear();
    // A fixed seed gives every run and every benchmark the same layout, so their times can be
    // compared. Adding or removing a draw anywhere in the loop shifts all later props.
    Random random(7);
    // Holds plain pointers to transforms that belong to the scene; use them only until the next
    // Scene::Clear.
    std::vector<Transform*> movers;
    for (int i = 0; i < ColliderCount; ++i) {
        GameObject* go = GameObject::Create("prop");
        Transform* t = go->transform();
        t->SetPosition({random.Range(-20.0f, 20.0f), random.Range(0.0f, 6.0f), random.Range(0.0f, 600.0f)});
        t->SetRotation(Quaternion::Euler(0, random.Range(0.0f, 360.0f), 0));
        // The last digit of i picks the kind, which fixes the mix: 800 facade boxes, 400 trees,
        // 200 moving triggers, 400 spheres, and 200 for the default case, split into 12 ground
        // meshes and 188 small boxes.
        switch (i % 10) {
            case 0: case 1: case 2: case 3: {
                auto* box = go->AddComponent<BoxCollider>();
                box->SetSize({random.Range(1.0f, 8.0f), random.Range(1.0f, 12.0f), random.Range(1.0f, 8.0f)});
                break;
            }
            case 4: case 5: {
                auto* tree = go->AddComponent<CapsuleCollider>();
                tree->SetRadius(0.3f);
                tree->SetHeight(3);
                break;
            }
            case 6: {
                go->SetLayer(2);
                auto* tap = go->AddComponent<CapsuleCollider>();
                tap->SetIsTrigger(true);
                tap->SetRadius(0.29f);
                tap->SetHeight(1.9f);
                movers.push_back(t);
                break;
            }
            case 7: case 8: go->AddComponent<SphereCollider>()->SetRadius(random.Range(0.3f, 1.5f)); break;
            default: {
                // Here i ends in 9, so i / 10 numbers the sections: i = 9 gives section 0 and i =
                // 119 gives section 11. From i = 129 on, the quotient is 12 or more and the prop
                // becomes a low box.
                if (i / 10 >= 12) {
                    go->AddComponent<BoxCollider>()->SetSize({2, 0.5f, 2});
                    break;
                }
                // Ground sections: a 10 x 10 grid of quads, 40 m x 50 m.
                std::vector<Vector3> vertices;
                std::vector<int> triangles;
                for (int z = 0; z <= 10; ++z)
                    for (int x = 0; x <= 10; ++x) vertices.push_back({x * 4.0f - 20, 0, z * 5.0f});
                for (int z = 0; z < 10; ++z)
                    for (int x = 0; x < 10; ++x) {
                        // Eleven vertices make a row, so a + 11 is the same column one row further
                        // on. For z = 0, x = 0 the quad is split into triangles (0, 11, 12) and
                        // (0, 12, 1); the whole grid has 121 vertices and 200 triangles.
                        int a = z * 11 + x;
                        triangles.insert(triangles.end(), {a, a + 11, a + 12, a, a + 12, a + 1});
                    }
                // Replaces the random position and turn drawn above, because the sections must lie
                // end to end: section 11 starts at z = 550 and ends at 600.
                t->SetPosition({0, 0, (i / 10) * 50.0f});
                t->SetRotation(Quaternion::identity);
                go->AddComponent<MeshCollider>()->SetMesh(std::move(vertices), std::move(triangles));
            }
        }
    }
    return movers;
}

struct Query {
    Ray ray;
    float distance;
};

// Taps: rays from a camera a few metres behind and above a point of the
// course, through a spread of screen points. Camera casts: from a runner's
// chest back toward the camera.
std::vector<Query> MakeQueries(int count, float maxDistance, int seed) {
    // Callers pass fixed seeds, so BM_PhysicsFrame and BM_Raycasts1000 test the same rays, and the
    // two sphere cast loops the same casts.
    Random random(seed);
    std::vector<Query> out;
    for (int i = 0; i < count; ++i) {
        Vector3 focus(random.Range(-6.0f, 6.0f), 1.3f, random.Range(0.0f, 600.0f));
        // The camera sits 3 to 12 m behind the focus in z. With the focus at (0, 1.3, 100) and an
        // offset of (0, 4, -6) it is at (0, 5.3, 94), and the direction is (0, -4, 6) before the
        // random spread is added.
        Vector3 camera = focus + Vector3(random.Range(-4.0f, 4.0f), random.Range(1.0f, 8.0f), -random.Range(3.0f, 12.0f));
        out.push_back({Ray(camera, focus - camera + Vector3(random.Range(-3.0f, 3.0f), random.Range(-2.0f, 1.0f), 0)),
                       maxDistance});
    }
    return out;
}

// One frame of the game's worst case: 1,000 ray tests and 100 sphere casts,
// after the per-frame pick-up of every moved collider.
void BM_PhysicsFrame(benchmark::State& state) {
    std::vector<Transform*> movers = BuildCourse();
    std::vector<Query> rays = MakeQueries(RaysPerFrame, 100, 11);
    std::vector<Query> casts = MakeQueries(SphereCastsPerFrame, 12, 13);
    // Takes in the 2,000 new colliders now, so the first timed frame does not pay for them.
    Physics::SyncTransforms();
    int frame = 0, hits = 0;
    for (auto _ : state) {
        // This loop advances the clock for each frame and makes no SyncTransforms call of its own,
        // unlike BM_SyncTransforms2000.
        Time::BeginFrame(1.0 / 60.0);
        // The runners move every frame.
        for (Transform* t : movers) t->SetPosition(t->position() + Vector3(0, 0, frame % 2 ? 0.1f : -0.1f));
        RaycastHit hit;
        for (const Query& q : rays) hits += Physics::Raycast(q.ray, hit, q.distance);
        // The casts ignore triggers, so the 200 moving capsules cannot be hit by them.
        for (const Query& q : casts)
            hits += Physics::SphereCast(q.ray, 0.26f, hit, q.distance, Physics::DefaultRaycastLayers,
                                        QueryTriggerInteraction::Ignore);
        ++frame;
    }
    // Using the total keeps the compiler from dropping the queries as dead code.
    benchmark::DoNotOptimize(hits);
    // The divisor falls back to 1 so that zero frames cannot divide by zero; 600 hits over 2
    // frames report 300.
    state.counters["hitsPerFrame"] = benchmark::Counter(hits / static_cast<double>(frame ? frame : 1));
    state.SetLabel("microseconds per frame: 1000 rays + 100 sphere casts, 2000 colliders");
    Scene::Clear();
}
BENCHMARK(BM_PhysicsFrame)->Unit(benchmark::kMicrosecond);

void BM_Raycasts1000(benchmark::State& state) {
    // Nothing moves in this benchmark, so the returned movers are dropped and the loop times
    // queries against a settled scene.
    BuildCourse();
    std::vector<Query> rays = MakeQueries(RaysPerFrame, 100, 11);
    Physics::SyncTransforms();
    int hits = 0;
    for (auto _ : state) {
        RaycastHit hit;
        for (const Query& q : rays) hits += Physics::Raycast(q.ray, hit, q.distance);
    }
    benchmark::DoNotOptimize(hits);
    Scene::Clear();
}
BENCHMARK(BM_Raycasts1000)->Unit(benchmark::kMicrosecond);

void BM_SphereCasts100(benchmark::State& state) {
    BuildCourse();
    std::vector<Query> casts = MakeQueries(SphereCastsPerFrame, 12, 13);
    Physics::SyncTransforms();
    int hits = 0;
    for (auto _ : state) {
        RaycastHit hit;
        for (const Query& q : casts)
            hits += Physics::SphereCast(q.ray, 0.26f, hit, q.distance, Physics::DefaultRaycastLayers,
                                        QueryTriggerInteraction::Ignore);
    }
    benchmark::DoNotOptimize(hits);
    Scene::Clear();
}
BENCHMARK(BM_SphereCasts100)->Unit(benchmark::kMicrosecond);

// The per-frame pick-up of moves alone, with 200 of the 2,000 colliders moved.
void BM_SyncTransforms2000(benchmark::State& state) {
    std::vector<Transform*> movers = BuildCourse();
    // Without this first sync, the first timed pass would include all 2,000 new colliders instead
    // of just the 200 moved ones.
    Physics::SyncTransforms();
    int frame = 0;
    for (auto _ : state) {
        // Odd and even frames step in opposite directions, so the movers swing 0.1 m back and
        // forth and stay near their place however many iterations run.
        for (Transform* t : movers) t->SetPosition(t->position() + Vector3(0, 0, frame % 2 ? 0.1f : -0.1f));
        Physics::SyncTransforms();
        ++frame;
    }
    Scene::Clear();
}
BENCHMARK(BM_SyncTransforms2000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
