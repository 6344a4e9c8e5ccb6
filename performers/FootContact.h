#pragma once
#include <memory>

#include "engine/core/Vector3.h"
#include "engine/render/MaterialPropertyBlock.h"

namespace vestrel {

class Material;
class Mesh;
class MeshRenderer;
class Transform;

// A soft contact shadow under a character's feet: one flat 2 x 2 m quad on
// the character's floor, centred under the feet, whose shader gets the heel
// and toe points of both feet with their heights above the floor. Every
// patch shares one mesh and one material and differs only by its property
// block, so the patches batch. Without the "Coast/FootContact" shader the
// patch is not built and sampling does nothing.
class FootContact {
public:
    // Heel and toe contact points in a boot's local space.
    static const Vector3 Heel;
    static const Vector3 Toe;
    static int LeftHeel();
    static int LeftToe();
    static int RightHeel();
    static int RightToe();

    FootContact(Transform* root, Transform* leftShoe, Transform* rightShoe);
    FootContact(const FootContact&) = delete;
    FootContact& operator=(const FootContact&) = delete;

    // Switches to a humanoid model's feet; ignored unless both feet are given.
    void BindExternalFeet(Transform* leftFoot, Transform* rightFoot, Transform* lToe, Transform* rToe, float soleDrop);
    // Places the patch and updates its shader inputs from the current foot pose.
    void Sample();

    Transform* Floor() const { return floor; }
    MeshRenderer* PatchRenderer() const { return renderer; }
    const MaterialPropertyBlock& Properties() const { return properties; }
    float ExternalSoleDrop() const { return externalSoleDrop; }
    Transform* LeftFoot() const { return left; }
    Transform* RightFoot() const { return right; }

    static std::shared_ptr<Mesh> SharedPatch();
    // Null when the shader is missing (one warning).
    static std::shared_ptr<Material> SharedMaterial();

private:
    Transform *left = nullptr, *right = nullptr;
    Transform *leftToe = nullptr, *rightToe = nullptr;
    float externalSoleDrop = 0;
    Transform* floor = nullptr;
    MeshRenderer* renderer = nullptr;
    MaterialPropertyBlock properties;
};

}  // namespace vestrel
