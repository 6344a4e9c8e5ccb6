#pragma once
#include <array>
#include <map>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/Quaternion.h"
#include "engine/core/Vector3.h"
#include "engine/render/MaterialPropertyBlock.h"

namespace vestrel {

class GameObject;
class Material;
class Mesh;
class MeshRenderer;
class Renderer;
class SkinnedMeshRenderer;
class Transform;

// Snow's costume over the built-in performer body: an ice-silk hip drape
// over the shorts, stage trainers in place of the boots, hair and drape that
// ripple with the stride, eyes that find the lens, a steady smile and a
// V-sign greeting. A plain object the performer keeps while Snow's casting
// head is mounted; it owns the drape and trainer objects it creates and
// nothing else.
class SnowStageStyle {
public:
    template <size_t Rows>
    using Grid = std::array<std::array<Transform*, 3>, Rows>;
    template <size_t Rows>
    using Turns = std::array<std::array<Quaternion, 3>, Rows>;

    // Fits the layer. `hand` and `rightHand` are the wrists; `shorts` may be
    // null (the drape is then cut as an ellipse), so may either boot.
    SnowStageStyle(Transform* pelvis, Transform* hand, Transform* rightHand, Transform* leftBoot, Transform* rightBoot,
                   SkinnedMeshRenderer* shorts, Transform* cast, Renderer* waves, Renderer* edges, Renderer* curtains);
    SnowStageStyle(const SnowStageStyle&) = delete;
    SnowStageStyle& operator=(const SnowStageStyle&) = delete;

    // Costume flow at `phase` 0..1 of the stride with motion weight `pace`.
    void Sample(float phase, float pace);
    void LookAtLens(Vector3 lens, float weight);
    void ReleaseGaze();
    // The "smile" blend shape (0..100) on every head surface that has one.
    void Smile(float weight);
    // One frame of the home greeting; `body` is the performer's root.
    void Greet(Transform* body, float time);
    void EaseOpeningGreeting(float weight);
    void PoseRightHand(float weight, bool opening);
    void ReleaseGreeting();
    // Takes the layer off: boots shown again, drape and trainers destroyed.
    void Remove();

    // The drape for a body, in the pelvis's space. Cached per shorts mesh (and
    // once for bodies without shorts), so every body gets hips cut for its own
    // shorts rather than for the first body that wore the costume.
    static std::shared_ptr<Mesh> Tailoring(Transform* pelvis, SkinnedMeshRenderer* shorts);
    // Builds a drape without the cache.
    static std::shared_ptr<Mesh> CutPanels(Transform* pelvis, SkinnedMeshRenderer* shorts);
    // The farthest hit along a horizontal ray on a triangle soup, 0 for none.
    static float FarthestHit(Vector3 origin, Vector3 direction, float height, const std::vector<Vector3>& vertices,
                             const std::vector<int>& triangles);
    // The shared silk material: the jacquard shader, or plain lit without it.
    static std::shared_ptr<Material> Silk();
    // A silk material on the named shader, or on "lit" when it is missing.
    static std::shared_ptr<Material> SilkOn(std::string_view shaderName);

    template <size_t Rows>
    static bool FindFingers(Transform* hand, Grid<Rows>& joints, int firstFinger);
    // The left hand's greeting rotations from the finger joints' local
    // positions (rows thumb to little); `thumbTwist` receives the nail twist.
    static Turns<5> GreetingPose(const std::array<std::array<Vector3, 3>, 5>& local, float& thumbTwist);
    static Turns<4> RightCurl(const std::array<std::array<Vector3, 3>, 4>& local);
    // The bend point of the thumb's two-bone solve toward D, with the reach
    // clamped to what the bones can span; `dist` receives that reach.
    static Vector3 ThumbBend(Vector3 u1, Vector3 u2, Vector3 D, Vector3 bend, float& dist);

    static int Flow();
    static int EyeAim();

    bool CanGreet() const { return canGreet; }
    bool CanCurlRight() const { return canCurlRight; }
    bool Greeting() const { return greeting; }
    bool Looking() const { return looking; }
    GameObject* Drape() const { return drape; }
    GameObject* Trainer(int side) const { return trainers[side]; }
    const Turns<5>& FingerPose() const { return fingerPose; }
    const Turns<4>& RightFingerCurl() const { return rightFingerCurl; }
    float ThumbTwist() const { return thumbTwist; }

private:
    // A renderer of the head, with the object that holds it so a destroyed
    // piece is noticed before it is written.
    struct Piece {
        Renderer* renderer = nullptr;
        int owner = 0;
        Renderer* Live() const;
    };
    static Piece Track(Renderer* r);
    void PrepareGesture(Transform* hand);
    void PrepareRightCurl(Transform* rightHand);
    void Fit(int side, Transform* boot);

    std::array<Piece, 4> surfaces{};
    Piece faceLocks;
    MaterialPropertyBlock properties;
    GameObject* drape = nullptr;
    std::array<GameObject*, 2> trainers{};
    std::array<MeshRenderer*, 2> originalBoots{};
    Transform* wrist = nullptr;
    std::array<Piece, 2> eyes{};
    bool looking = false;
    std::array<MaterialPropertyBlock, 2> restingEyes;
    Grid<5> fingers{};
    Turns<5> fingerRest{}, fingerPose{};
    Grid<4> rightFingers{};
    Turns<4> rightFingerRest{}, rightFingerCurl{}, rightGreetingPose{};
    bool canCurlRight = false;
    bool greeting = false;
    bool canGreet = false;
    Quaternion wristRest = Quaternion::identity;
    struct SmileSurface {
        SkinnedMeshRenderer* skin;
        int index;
        int owner;
    };
    std::vector<SmileSurface> smileSurfaces;
    float thumbTwist = 0;
};

}  // namespace vestrel
