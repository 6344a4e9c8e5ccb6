/*
 * Places a shadow patch under a pair of feet and hands its shader the four contact points. The
 * constructor builds the patch below the given root, and Sample has to be called after the pose is
 * final, since nothing here follows the bones by itself. The points come from fixed spots in the
 * boots until BindExternalFeet swaps in other bones; a positive sole drop is what tells Sample to
 * take that second path. All points are worked out in the space of the patch's parent, whose zero
 * height counts as the floor.
 */
#include "performers/FootContact.h"

#include <algorithm>
#include <array>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Shader.h"

namespace vestrel {

const Vector3 FootContact::Heel(0, -0.088f, -0.034f);
const Vector3 FootContact::Toe(0, -0.074f, 0.125f);

namespace {
// The four shader inputs, resolved once per process.
const std::array<int, 4>& FootIds() {
    // The order must match the points array in Sample, which pairs the two by index.
    static const std::array<int, 4> ids = {Shader::PropertyToID("_LeftHeel"), Shader::PropertyToID("_LeftToe"),
                                           Shader::PropertyToID("_RightHeel"), Shader::PropertyToID("_RightToe")};
    return ids;
}
}  // namespace

int FootContact::LeftHeel() { return FootIds()[0]; }
int FootContact::LeftToe() { return FootIds()[1]; }
int FootContact::RightHeel() { return FootIds()[2]; }
int FootContact::RightToe() { return FootIds()[3]; }

std::shared_ptr<Mesh> FootContact::SharedPatch() {
    static const std::shared_ptr<Mesh> patch = [] {
        auto mesh = std::make_shared<Mesh>();
        mesh->name = "Foot contact patch";
        mesh->SetVertices({{-1, 0, -1}, {-1, 0, 1}, {1, 0, 1}, {1, 0, -1}});
        // Both triangles wind the same way round, so the whole quad faces one side.
        mesh->SetTriangles({0, 1, 2, 0, 2, 3});
        mesh->RecalculateBounds();
        return mesh;
    }();
    return patch;
}

std::shared_ptr<Material> FootContact::SharedMaterial() {
    // Looked up once: a missing shader warns once and leaves every patch unbuilt.
    static const std::shared_ptr<Material> material = []() -> std::shared_ptr<Material> {
        Shader* shader = Shader::Find("Coast/FootContact");
        if (!shader) {
            Log::Warning("Foot contact shadows are off: the \"Coast/FootContact\" shader is missing");
            return nullptr;
        }
        auto m = std::make_shared<Material>(shader);
        m->name = "Foot contact";
        return m;
    }();
    return material;
}

FootContact::FootContact(Transform* root, Transform* leftShoe, Transform* rightShoe) : left(leftShoe), right(rightShoe) {
    std::shared_ptr<Material> material = SharedMaterial();
    // The shoes are stored even so, but floor stays null, and that is what makes Sample return.
    if (!material || !root) return;
    GameObject* patch = GameObject::Create("Foot contact", root);
    floor = patch->transform();
    patch->AddComponent<MeshFilter>()->sharedMesh = SharedPatch();
    renderer = patch->AddComponent<MeshRenderer>();
    renderer->SetSharedMaterial(material);
    renderer->shadowCastingMode = ShadowCastingMode::Off;
    renderer->receiveShadows = false;
}

void FootContact::BindExternalFeet(Transform* leftFoot, Transform* rightFoot, Transform* lToe, Transform* rToe,
                                   float soleDrop) {
    // The toes may be null; Sample then puts a point ahead of the heel.
    if (!leftFoot || !rightFoot) return;
    left = leftFoot;
    right = rightFoot;
    leftToe = lToe;
    rightToe = rToe;
    // The minimum also keeps the value above zero, so a drop of 0 still switches Sample to the
    // external feet.
    externalSoleDrop = std::max(soleDrop, 0.02f);
}

void FootContact::Sample() {
    // A boot-mode patch without both boots stays where it was.
    if (!floor || !left || !right) return;
    Transform* space = floor->parent();
    auto local = [&](Vector3 world) { return space ? space->InverseTransformPoint(world) : world; };
    Vector3 points[4];  // left heel, left toe, right heel, right toe
    if (externalSoleDrop > 0) {
        // The parent's forward axis, in its own space.
        const Vector3 ahead(0, 0, 0.11f);
        Transform* feet[2] = {left, right};
        Transform* toes[2] = {leftToe, rightToe};
        for (int side = 0; side < 2; ++side) {
            Vector3 heel = local(feet[side]->position());
            // The bone lies above the sole, so a foot at 0.10 with a drop of 0.08 gives a heel
            // height of 0.02. A foot below the floor counts as touching it.
            heel.y = std::max(heel.y - externalSoleDrop, 0.0f);
            Vector3 toe = toes[side] ? local(toes[side]->position()) : heel + ahead;
            toe.y = std::max(toe.y - 0.35f * externalSoleDrop, 0.0f);
            points[2 * side] = heel;
            points[2 * side + 1] = toe;
        }
    } else {
        points[0] = local(left->TransformPoint(Heel));
        points[1] = local(left->TransformPoint(Toe));
        points[2] = local(right->TransformPoint(Heel));
        points[3] = local(right->TransformPoint(Toe));
    }
    float cx = (points[0].x + points[1].x + points[2].x + points[3].x) / 4;
    float cz = (points[0].z + points[1].z + points[2].z + points[3].z) / 4;
    // Slightly raised so that it doesn't lie in the same plane as the floor.
    floor->SetLocalPosition({cx, 0.019f, cz});
    // Sideways and forward values are relative to the patch's centre, but the height stays
    // measured from the parent's zero, not from the raised quad.
    for (int i = 0; i < 4; ++i) properties.sheet.SetVector(FootIds()[i], {points[i].x - cx, points[i].y, points[i].z - cz, 0});
    renderer->SetPropertyBlock(properties);
}

}  // namespace vestrel
