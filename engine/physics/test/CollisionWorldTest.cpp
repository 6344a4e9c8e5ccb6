/*
 * Checks what a CollisionWorld answers to rays, sphere casts and sphere overlaps, using scenes
 * small enough that the expected distances can be worked out by hand. Each test builds its own
 * worlds, adds bodies and, where identity matters, compares the int that Add returned with the
 * body named in a WorldHit or listed by an overlap. The first test runs from the ShapeCases table;
 * the later ones cover rotation, filters, ordering, starts inside a shape, changes to a body and
 * unusable input. No world is shared between tests, and the one log listener is removed by the
 * test that adds it.
 */
#include "engine/physics/CollisionWorld.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/core/ArgumentError.h"
#include "engine/core/Log.h"

namespace vestrel {
namespace {

constexpr float Inf = std::numeric_limits<float>::infinity();

// Compares each component separately and without stopping the test, so one failure shows every
// axis that is off.
void ExpectNear(Vector3 expected, Vector3 actual, float tolerance, const char* what) {
    EXPECT_NEAR(expected.x, actual.x, tolerance) << what;
    EXPECT_NEAR(expected.y, actual.y, tolerance) << what;
    EXPECT_NEAR(expected.z, actual.z, tolerance) << what;
}

// A 2 m square at local z = 0 whose front faces -z.
std::shared_ptr<const CollisionMesh> Quad() {
    // For corners a, b, c the front is the side that (b - a) x (c - a) points to. Triangle 0, 3, 2
    // gives (0, 2, 0) x (2, 2, 0) = (0, 0, -4), hence -z. Reversing the winding would turn the
    // quad round and break the cases where a ray must pass through its back.
    auto mesh = std::make_shared<CollisionMesh>();
    mesh->vertices = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}};
    mesh->triangles = {0, 3, 2, 0, 2, 1};
    return mesh;
}

// One row of the table below. Box takes half sizes, so a box of 1 at z = 10 is met at 9. Capsule
// takes a radius, a full height that includes the caps, and an axis that is y unless given: radius
// 0.5 and height 3 puts the top at y = 1.5, which a ray from y = 10 reaches after 8.5.
struct ShapeCase {
    const char* name;
    CollisionShape shape;
    Vector3 position;
    Ray ray;
    float rayDistance;  // < 0: the ray misses
    // Compared only when the ray hits, so rows that miss leave it empty.
    Vector3 rayNormal;
    float sphereRadius;
    // Independent of rayDistance, since a sphere can touch what its centre line misses. In the
    // grazing row the path at x = 1.2 passes 0.2 from the box edge at x = 1, z = 9, so a radius of
    // 0.3 makes contact at 9 - sqrt(0.09 - 0.04), about 8.776. A mesh approached from behind also
    // stops the sphere but not the ray.
    float castDistance;  // < 0: the sphere cast misses
};

// Shapes centred 10 m ahead; rays and casts from the origin unless stated.
const ShapeCase ShapeCases[] = {
    {"box", CollisionShape::Box({1, 1, 1}), {0, 0, 10}, Ray({0, 0, 0}, {0, 0, 1}), 9, {0, 0, -1}, 0.5f, 8.5f},
    {"box side", CollisionShape::Box({1, 1, 1}), {0, 0, 10}, Ray({5, 0.5f, 10}, {-1, 0, 0}), 4, {1, 0, 0}, 0.4f, 3.6f},
    {"box missed", CollisionShape::Box({1, 1, 1}), {0, 0, 10}, Ray({1.2f, 0, 0}, {0, 0, 1}), -1, {}, 0.1f, -1},
    {"box grazed by the sphere", CollisionShape::Box({1, 1, 1}), {0, 0, 10}, Ray({1.2f, 0, 0}, {0, 0, 1}), -1, {}, 0.3f,
     9 - std::sqrt(0.3f * 0.3f - 0.2f * 0.2f)},
    {"sphere", CollisionShape::Sphere(2), {0, 0, 10}, Ray({0, 0, 0}, {0, 0, 1}), 8, {0, 0, -1}, 0.5f, 7.5f},
    {"sphere from above", CollisionShape::Sphere(2), {0, 0, 10}, Ray({0, 10, 10}, {0, -1, 0}), 8, {0, 1, 0}, 1, 7},
    {"capsule body", CollisionShape::Capsule(0.5f, 3), {0, 0, 10}, Ray({0, 0.9f, 0}, {0, 0, 1}), 9.5f, {0, 0, -1}, 0.25f,
     9.25f},
    {"capsule cap", CollisionShape::Capsule(0.5f, 3), {0, 0, 10}, Ray({0, 10, 10}, {0, -1, 0}), 8.5f, {0, 1, 0}, 0.5f, 8},
    {"capsule above its cap", CollisionShape::Capsule(0.5f, 3), {0, 0, 10}, Ray({0, 1.6f, 0}, {0, 0, 1}), -1, {}, 0.05f,
     -1},
    {"capsule along x", CollisionShape::Capsule(0.5f, 3, 0), {0, 0, 10}, Ray({0.8f, 0, 0}, {0, 0, 1}), 9.5f, {0, 0, -1},
     0.2f, 9.3f},
    {"capsule along x, its cap", CollisionShape::Capsule(0.5f, 3, 0), {0, 0, 10}, Ray({1.3f, 0, 0}, {0, 0, 1}),
     10 - 0.4f, {0.6f, 0, -0.8f}, 0.1f, 10 - std::sqrt(0.36f - 0.09f)},
    {"short capsule is a sphere", CollisionShape::Capsule(1, 1), {0, 0, 10}, Ray({0, 10, 10}, {0, -1, 0}), 9, {0, 1, 0},
     0.5f, 8.5f},
    {"mesh front", CollisionShape::Mesh(Quad()), {0, 0, 10}, Ray({0.3f, 0.2f, 0}, {0, 0, 1}), 10, {0, 0, -1}, 0.5f, 9.5f},
    {"mesh back", CollisionShape::Mesh(Quad()), {0, 0, 10}, Ray({0, 0, 20}, {0, 0, -1}), -1, {}, 0.5f, 9.5f},
    {"mesh scaled", CollisionShape::Mesh(Quad(), {3, 3, 1}), {0, 0, 10}, Ray({2.5f, 0, 0}, {0, 0, 1}), 10, {0, 0, -1},
     0.5f, 9.5f},
    {"mesh mirrored keeps its front", CollisionShape::Mesh(Quad(), {-1, 1, 1}), {0, 0, 10}, Ray({0, 0, 0}, {0, 0, 1}), 10,
     {0, 0, -1}, 0.5f, 9.5f},
};

TEST(CollisionWorldTest, RaysAndSphereCastsMeetEachShapeWhereItIs) {
    for (const ShapeCase& c : ShapeCases) {
        // A new world for each row keeps the shape under test alone, so no earlier body can supply
        // the hit.
        CollisionWorld world;
        int body = world.Add(c.shape, c.position, Quaternion::identity);
        WorldHit hit;
        bool rayHit = world.Raycast(c.ray, Inf, QueryFilter{}, hit);
        // ASSERT leaves the whole test, so the first row with a wrong hit or miss also ends the
        // rows after it.
        ASSERT_EQ(c.rayDistance >= 0, rayHit) << c.name;
        if (rayHit) {
            EXPECT_EQ(body, hit.body) << c.name;
            EXPECT_NEAR(c.rayDistance, hit.distance, 1e-3f) << c.name;
            ExpectNear(c.ray.GetPoint(c.rayDistance), hit.point, 1e-3f, c.name);
            ExpectNear(c.rayNormal, hit.normal, 1e-3f, c.name);
            // Ending the ray 1 cm before the surface must turn the hit into a miss, which shows
            // that the maximum distance is honoured.
            EXPECT_FALSE(world.Raycast(c.ray, c.rayDistance - 0.01f, QueryFilter{}, hit)) << c.name << " too short";
        }
        WorldHit cast;
        bool castHit = world.SphereCast(c.ray, c.sphereRadius, Inf, QueryFilter{}, cast);
        ASSERT_EQ(c.castDistance >= 0, castHit) << c.name;
        if (castHit) {
            EXPECT_NEAR(c.castDistance, cast.distance, 2e-3f) << c.name;
            // The touching point lies one radius from the sphere's centre at contact.
            EXPECT_NEAR(c.sphereRadius, Vector3::Distance(cast.point, c.ray.GetPoint(cast.distance)), 2e-3f) << c.name;
            // The normal must point back against the motion. Its exact value is left open, because
            // contact with an edge or a cap tilts it.
            EXPECT_LT(Vector3::Dot(cast.normal, c.ray.direction), 0.0f) << c.name;
        }
    }
}

TEST(CollisionWorldTest, RotatedBoxIsHitOnItsTurnedFaces) {
    // The three half sizes differ, so mixing up two axes changes the result instead of going
    // unnoticed.
    const Vector3 half(2, 0.5f, 0.25f), centre(3, 1, 8);
    // Asymmetric points on three faces, so a rotation applied the wrong way round misses them.
    const Vector3 facePoints[] = {{2, 0.3f, -0.1f}, {-1.5f, 0.5f, 0.2f}, {0.7f, -0.4f, -0.25f}};
    const Vector3 faceNormals[] = {{1, 0, 0}, {0, 1, 0}, {0, 0, -1}};
    const Vector3 rotations[] = {{0, 90, 0}, {0, 0, 30}, {35, -70, 15}, {-120, 10, 80}};
    for (Vector3 euler : rotations) {
        Quaternion q = Quaternion::Euler(euler);
        CollisionWorld world;
        world.Add(CollisionShape::Box(half), centre, q);
        for (int f = 0; f < 3; ++f) {
            // Points turn with the box and then shift by its centre, while normals only turn.
            // Starting 5 m out along the normal and shooting straight back makes the expected
            // distance 5 for every face and rotation.
            Vector3 point = centre + q * facePoints[f], normal = q * faceNormals[f];
            WorldHit hit;
            ASSERT_TRUE(world.Raycast(Ray(point + normal * 5, -normal), Inf, QueryFilter{}, hit))
                << euler.x << " " << euler.y << " " << euler.z << " face " << f;
            EXPECT_NEAR(5, hit.distance, 1e-3f);
            ExpectNear(point, hit.point, 1e-3f, "point");
            ExpectNear(normal, hit.normal, 1e-3f, "normal");
        }
    }
    // Turned a quarter about y, the box's long side runs along z: hit 2 m before its centre.
    CollisionWorld world;
    world.Add(CollisionShape::Box(half), {0, 0, 10}, Quaternion::Euler(0, 90, 0));
    WorldHit hit;
    ASSERT_TRUE(world.Raycast(Ray({0, 0, 0}, {0, 0, 1}), Inf, QueryFilter{}, hit));
    EXPECT_NEAR(8, hit.distance, 1e-3f);
    // At x = 1.5 this ray would hit the unturned box, which reaches x = 2. After the quarter turn
    // the box reaches only 0.25 along x.
    EXPECT_FALSE(world.Raycast(Ray({1.5f, 0, 0}, {0, 0, 1}), Inf, QueryFilter{}, hit));
}

// The trigger sits on layer 0 in front of the wall on layer 4. A body is seen only if its layer's
// bit is in the mask and, for a trigger, if the filter also accepts triggers. With ~(1 << 4) and
// no triggers, the mask drops the wall and the flag drops the trigger, so nothing is left.
TEST(CollisionWorldTest, LayersAndTriggersDecideWhatAQuerySees) {
    CollisionWorld world;
    int trigger = world.Add(CollisionShape::Box({1, 1, 1}), {0, 0, 5}, Quaternion::identity, 0, true);
    int wall = world.Add(CollisionShape::Box({1, 1, 1}), {0, 0, 10}, Quaternion::identity, 4);
    const Ray ray({0, 0, 0}, {0, 0, 1});
    struct Case {
        int layerMask;
        bool hitTriggers;
        int expected;  // body, or -1 for none
        size_t overlaps;
    } cases[] = {
        {~0, true, trigger, 2},
        {~0, false, wall, 1},
        {1 << 4, true, wall, 1},
        {~(1 << 4), false, -1, 0},
        {1 << 0, true, trigger, 1},
        {0, true, -1, 0},
    };
    for (const Case& c : cases) {
        QueryFilter filter{c.layerMask, c.hitTriggers};
        WorldHit hit;
        bool got = world.Raycast(ray, Inf, filter, hit);
        EXPECT_EQ(c.expected >= 0, got) << c.layerMask << " " << c.hitTriggers;
        if (got) {
            EXPECT_EQ(c.expected, hit.body);
        }
        got = world.SphereCast(ray, 0.5f, Inf, filter, hit);
        EXPECT_EQ(c.expected >= 0, got) << "cast " << c.layerMask << " " << c.hitTriggers;
        if (got) {
            EXPECT_EQ(c.expected, hit.body);
        }
        std::vector<int> over;
        // Radius 2 around z = 7.5 spans 5.5 to 9.5. The trigger ends at z = 6 and the wall begins
        // at 9, so both are touched and only the filter decides the count.
        world.OverlapSphere({0, 0, 7.5f}, 2, filter, over);
        EXPECT_EQ(c.overlaps, over.size()) << "overlap " << c.layerMask << " " << c.hitTriggers;
    }
    // Both bodies are now solid and on layer 0, so the nearer one must win even with triggers
    // refused.
    world.SetLayer(wall, 0);
    world.SetTrigger(trigger, false);
    WorldHit hit;
    ASSERT_TRUE(world.Raycast(ray, Inf, QueryFilter{1 << 0, false}, hit));
    EXPECT_EQ(trigger, hit.body);
    // Layers are bit positions in a 32-bit mask, so 31 is the last one and 32 is refused with an
    // exception.
    EXPECT_THROW(world.SetLayer(wall, 32), ArgumentError);
}

TEST(CollisionWorldTest, RaycastAllGivesEachBodyOnceNearestFirst) {
    CollisionWorld world;
    // The farthest body is added first, so returning hits in the order of insertion would fail the
    // checks below.
    int far = world.Add(CollisionShape::Sphere(1), {0, 0, 30}, Quaternion::identity);
    int near = world.Add(CollisionShape::Box({1, 1, 1}), {0, 0, 5}, Quaternion::identity);
    // A closed box of triangles: the ray crosses two of its faces but reports it once.
    auto cube = std::make_shared<CollisionMesh>();
    cube->vertices = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1}, {-1, -1, 1}, {1, -1, 1}, {1, 1, 1}, {-1, 1, 1}};
    // The ray at x = y = 0 runs through the diagonal shared by both triangles of the front face,
    // so a single hit here also covers that shared edge.
    cube->triangles = {0, 3, 2, 0, 2, 1, 4, 5, 6, 4, 6, 7, 0, 4, 7, 0, 7, 3,
                       1, 2, 6, 1, 6, 5, 3, 7, 6, 3, 6, 2, 0, 1, 5, 0, 5, 4};
    int mesh = world.Add(CollisionShape::Mesh(cube), {0, 0, 15}, Quaternion::identity);
    int inside = world.Add(CollisionShape::Sphere(2), {0, 0, 0}, Quaternion::identity);
    std::vector<WorldHit> hits;
    world.RaycastAll(Ray({0, 0, 0}, {0, 0, 1}), Inf, QueryFilter{}, hits);
    ASSERT_EQ(3u, hits.size()) << "the sphere around the origin is not hit";
    EXPECT_EQ(near, hits[0].body);
    EXPECT_NEAR(4, hits[0].distance, 1e-3f);
    EXPECT_EQ(mesh, hits[1].body);
    EXPECT_NEAR(14, hits[1].distance, 1e-3f);
    EXPECT_EQ(far, hits[2].body);
    EXPECT_NEAR(29, hits[2].distance, 1e-3f);
    // Passes the list still holding three hits. Getting two back shows that the call replaces the
    // contents instead of appending to them.
    world.RaycastAll(Ray({0, 0, 0}, {0, 0, 1}), 20, QueryFilter{}, hits);
    EXPECT_EQ(2u, hits.size());
    WorldHit hit;
    EXPECT_FALSE(world.RaycastBody(inside, Ray({0, 0, 0}, {0, 0, 1}), Inf, false, hit));
    // RaycastBody tests the named body alone: the box at distance 4 does not hide the mesh behind
    // it at 14.
    ASSERT_TRUE(world.RaycastBody(mesh, Ray({0, 0, 0}, {0, 0, 1}), Inf, false, hit));
    EXPECT_NEAR(14, hit.distance, 1e-3f);
}

TEST(CollisionWorldTest, SphereCastPassesShapesItStartsIn) {
    CollisionWorld world;
    // Spans z = -0.5 to 1.5, so the origin lies inside it and the cast has to leave it without
    // reporting a hit.
    world.Add(CollisionShape::Box({1, 1, 1}), {0, 0, 0.5f}, Quaternion::identity);  // around the start
    // Its underside is at y = 0.2, within the 0.3 radius of the starting sphere although the
    // centre is outside the box.
    world.Add(CollisionShape::Box({1, 1, 1}), {0, 1.2f, 0}, Quaternion::identity);  // grazing the start sphere
    world.Add(CollisionShape::Sphere(1), {0, 0, -2}, Quaternion::identity);  // touching the start sphere
    int wall = world.Add(CollisionShape::Box({5, 5, 0.5f}), {0, 0, 10}, Quaternion::identity);
    WorldHit hit;
    ASSERT_TRUE(world.SphereCast(Ray({0, 0, 0}, {0, 0, 1}), 0.3f, Inf, QueryFilter{}, hit));
    EXPECT_EQ(wall, hit.body);
    // The wall's front is at 10 - 0.5 = 9.5 and the sphere touches it one radius earlier, at 9.2.
    // The limit of 9.1 below therefore stops just short.
    EXPECT_NEAR(9.2f, hit.distance, 2e-3f);
    EXPECT_FALSE(world.SphereCast(Ray({0, 0, 0}, {0, 0, 1}), 0.3f, 9.1f, QueryFilter{}, hit));
    ASSERT_TRUE(world.Raycast(Ray({0, 0, 0}, {0, 0, 1}), Inf, QueryFilter{}, hit));
    EXPECT_EQ(wall, hit.body) << "a ray starting inside a box does not hit it";
}

TEST(CollisionWorldTest, OverlapSphereFindsWhatItTouches) {
    CollisionWorld world;
    // The bodies stand 10 m apart, so no query sphere here can reach two of them and a list of
    // exactly one entry is the right answer.
    int box = world.Add(CollisionShape::Box({1, 1, 1}), {0, 0, 0}, Quaternion::Euler(0, 45, 0));
    int mesh = world.Add(CollisionShape::Mesh(Quad()), {10, 0, 0}, Quaternion::identity);
    // Height 4 and radius 0.5 leave an inner segment from y = -1.5 to 1.5. The centre at y = 1.9,
    // z = 0.9 is sqrt(0.16 + 0.81) = 0.985 from its end, under the combined radii of 1; y = 2.6 is
    // 1.1 away and misses.
    int capsule = world.Add(CollisionShape::Capsule(0.5f, 4), {-10, 0, 0}, Quaternion::identity);
    struct Case {
        Vector3 centre;
        float radius;
        int expected;
    } cases[] = {
        {{0, 0, 2.3f}, 1, box},              // the turned box's corner reaches z = 1.414
        {{0, 0, 2.5f}, 1, -1},
        {{0, 0, 0}, 0.1f, box},              // inside counts
        {{10.5f, 0.5f, -0.4f}, 0.5f, mesh},  // in front of the quad
        {{10.5f, 0.5f, 0.4f}, 0.5f, mesh},   // behind it: a surface overlaps from both sides
        {{10.5f, 0.5f, 0.6f}, 0.5f, -1},
        {{-10, 1.9f, 0.9f}, 0.5f, capsule},
        {{-10, 2.6f, 0}, 0.5f, -1},
    };
    for (const Case& c : cases) {
        std::vector<int> over;
        world.OverlapSphere(c.centre, c.radius, QueryFilter{}, over);
        if (c.expected < 0) {
            EXPECT_TRUE(over.empty()) << c.centre.x << " " << c.centre.y << " " << c.centre.z;
        } else {
            ASSERT_EQ(1u, over.size()) << c.centre.x << " " << c.centre.y << " " << c.centre.z;
            EXPECT_EQ(c.expected, over[0]);
        }
        // CheckSphere gives only yes or no and must agree with the list for the same sphere.
        EXPECT_EQ(c.expected >= 0, world.CheckSphere(c.centre, c.radius, QueryFilter{}));
    }
}

TEST(CollisionWorldTest, MovedDisabledAndRemovedBodies) {
    CollisionWorld world;
    int body = world.Add(CollisionShape::Sphere(1), {0, 0, 10}, Quaternion::identity);
    const Ray ray({0, 0, 0}, {0, 0, 1});
    WorldHit hit;
    // Queries see a new pose at once; no update step is needed between SetPose and Raycast.
    world.SetPose(body, {0, 0, 20}, Quaternion::identity);
    ASSERT_TRUE(world.Raycast(ray, Inf, QueryFilter{}, hit));
    EXPECT_NEAR(19, hit.distance, 1e-3f);
    world.SetPose(body, {5, 0, 20}, Quaternion::identity);
    EXPECT_FALSE(world.Raycast(ray, Inf, QueryFilter{}, hit));
    world.SetPose(body, {0, 0, 20}, Quaternion::identity);
    world.SetShape(body, CollisionShape::Sphere(3));
    ASSERT_TRUE(world.Raycast(ray, Inf, QueryFilter{}, hit));
    // The new radius applies at the pose set earlier: 20 - 3 = 17.
    EXPECT_NEAR(17, hit.distance, 1e-3f);
    world.SetEnabled(body, false);
    EXPECT_FALSE(world.Raycast(ray, Inf, QueryFilter{}, hit));
    // Disabling hides a body even from a query that names it.
    EXPECT_FALSE(world.RaycastBody(body, ray, Inf, false, hit));
    EXPECT_FALSE(world.CheckSphere({0, 0, 20}, 1, QueryFilter{}));
    world.SetEnabled(body, true);
    EXPECT_TRUE(world.Raycast(ray, Inf, QueryFilter{}, hit));
    world.Remove(body);
    EXPECT_FALSE(world.Raycast(ray, Inf, QueryFilter{}, hit));
    // A removed body's number is no longer valid, and using it throws instead of being ignored.
    EXPECT_THROW(world.SetPose(body, {}, Quaternion::identity), ArgumentError);
    EXPECT_EQ(0, world.queryableCount());
}

TEST(CollisionWorldTest, UnusableInputHitsNothing) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    CollisionWorld world;
    world.Add(CollisionShape::Box({1, 1, 1}), {0, 0, 10}, Quaternion::identity);
    WorldHit hit;
    const Ray forward({0, 0, 0}, {0, 0, 1});
    EXPECT_FALSE(world.Raycast(Ray({0, 0, 0}, {0, 0, 0}), Inf, QueryFilter{}, hit));
    EXPECT_FALSE(world.Raycast(Ray({nan, 0, 0}, {0, 0, 1}), Inf, QueryFilter{}, hit));
    EXPECT_FALSE(world.Raycast(forward, -1, QueryFilter{}, hit));
    EXPECT_FALSE(world.Raycast(forward, nan, QueryFilter{}, hit));
    EXPECT_FALSE(world.SphereCast(forward, -0.5f, Inf, QueryFilter{}, hit));
    EXPECT_FALSE(world.SphereCast(forward, nan, Inf, QueryFilter{}, hit));
    // The centre lies inside the box, yet a radius of zero finds nothing.
    EXPECT_FALSE(world.CheckSphere({0, 0, 10}, 0, QueryFilter{}));
    Ray longDirection;
    longDirection.direction = {0, 0, 5};  // set by hand, not through the constructor
    ASSERT_TRUE(world.Raycast(longDirection, Inf, QueryFilter{}, hit));
    // Distance is in world units, not in multiples of the direction's length, which would give 9 /
    // 5 = 1.8.
    EXPECT_NEAR(9, hit.distance, 1e-3f);

    // Bodies with a shape or a pose that cannot be used stay out of every
    // query until they get a usable one.
    int warnings = 0;
    // The lambda holds a reference to the local counter, so the listener has to be removed before
    // this test returns.
    int listener = Log::AddListener([&](LogLevel level, const std::string&) { warnings += level == LogLevel::Warning; });
    auto broken = std::make_shared<CollisionMesh>(*Quad());
    // Seven indices do not divide into triangles, and index 7 is beyond the quad's four vertices.
    broken->triangles.push_back(7);
    int bad = world.Add(CollisionShape::Mesh(broken), {0, 0, 5}, Quaternion::identity);
    int lost = world.Add(CollisionShape::Sphere(1), {nan, 0, 3}, Quaternion::identity);
    int flat = world.Add(CollisionShape::Sphere(0), {0, 0, 2}, Quaternion::identity);
    Log::RemoveListener(listener);
    // Adding unusable bodies does not throw, and the three together log a single warning.
    EXPECT_EQ(1, warnings);
    ASSERT_TRUE(world.Raycast(forward, Inf, QueryFilter{}, hit));
    // The three unusable bodies were placed at z = 5, 3 and 2, before the box. Reaching the box at
    // 9 shows that none of them takes part.
    EXPECT_NEAR(9, hit.distance, 1e-3f);
    EXPECT_EQ(1, world.queryableCount());
    world.SetPose(lost, {0, 0, 3}, Quaternion::identity);
    world.SetShape(bad, CollisionShape::Mesh(Quad()));
    // A box with one half size of zero is usable, as a flat plate, unlike a sphere of radius zero.
    world.SetShape(flat, CollisionShape::Box({1, 1, 0}));
    ASSERT_TRUE(world.Raycast(forward, Inf, QueryFilter{}, hit));
    EXPECT_EQ(flat, hit.body);
    EXPECT_NEAR(2, hit.distance, 1e-3f);
    EXPECT_EQ(4, world.queryableCount());
}

}  // namespace
}  // namespace vestrel
