#pragma once
// Animation clips: keyed curves per node path, sampled onto any hierarchy
// whose object names give the same paths.
//
//   auto clip = std::make_shared<AnimationClip>("Wave");
//   clip->AddCurve("Hips/Spine", CurveProperty::Rotation, Interpolation::Linear,
//                  {0, 1}, {0, 0, 0, 1,  0, 0, 0.7071f, 0.7071f});
//   clip->SampleAnimation(model, 0.5f);   // writes local rotations at t = 0.5 s
//   AnimationClip::Binding b = clip->Bind(model);   // resolve paths once ...
//   clip->Sample(b, t);                              // ... then sample every frame
#include <memory>
#include <string>
#include <vector>

namespace vestrel {

class GameObject;
class Transform;
class SkinnedMeshRenderer;

enum class CurveProperty { Position, Rotation, Scale, BlendShape };
// Cubic spline keys hold an in-tangent, the value and an out-tangent, each a
// whole value, in that order (the tangents are per second).
enum class Interpolation { Step, Linear, CubicSpline };

struct ClipCurve {
    std::string path;  // object names from the sampled root's child down; "" is the root itself
    CurveProperty property = CurveProperty::Position;
    Interpolation interpolation = Interpolation::Linear;
    int components = 3;   // 3 (position, scale), 4 (rotation x y z w) or the blend-shape count
    int firstShape = 0;   // blend shapes: the curve's first component drives this shape index
    std::vector<float> times;
    std::vector<float> values;  // components per key (three times that for cubic splines)
};

class AnimationClip {
public:
    explicit AnimationClip(std::string name = {}) : name(std::move(name)) {}

    std::string name;
    // The last key time over all curves, seconds.
    float length() const { return length_; }
    const std::vector<ClipCurve>& curves() const { return curves_; }

    // Throws ArgumentError ("times", "values") for keys that are not finite and
    // increasing, or a value array that does not fit them. Blend-shape values
    // are weights 0 to 100, as the renderers take them; `components` is only
    // read for blend shapes.
    void AddCurve(std::string path, CurveProperty property, Interpolation interpolation, std::vector<float> times,
                  std::vector<float> values, int components = 1, int firstShape = 0);

    // Where each curve writes on one hierarchy; a curve whose path is missing there writes nothing.
    // It holds plain pointers: bind again after objects of that hierarchy are destroyed or renamed.
    struct Binding {
        const AnimationClip* clip = nullptr;
        std::vector<Transform*> targets;
        std::vector<std::vector<SkinnedMeshRenderer*>> renderers;
    };
    Binding Bind(GameObject* root) const;
    // Time is clamped to the keys of each curve.
    void Sample(const Binding& binding, float time) const;
    void SampleAnimation(GameObject* root, float time) const;

    // One curve's value at a time into out (components floats).
    static void Evaluate(const ClipCurve& curve, float time, float* out);

private:
    std::vector<ClipCurve> curves_;
    float length_ = 0;
};

}  // namespace vestrel
