/*
 * Loads the baked takes and bone paths of an encounter actor from its model's extras and plays
 * them back as weighted blends over the current pose. AddTo finds the node that holds the data,
 * attaches the motion there and has Load resolve the paths and check the takes; CreateContact does
 * the same for a model it loads itself. Afterwards the owner drives the actor through Pose, where
 * later takes cover earlier ones. The bone list and each take's rotations share one order, so a
 * bone's index must stay the same in both. Missing data is reported at load and turned into null
 * pointers or unusable takes, which the posing code skips.
 */
#include "performers/InfectedMotion.h"

#include <cmath>
#include <functional>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/model/Model.h"
#include "engine/model/ModelExtras.h"
#include "engine/render/Mesh.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "performers/PerformerMath.h"

namespace vestrel {

using namespace performer_math;

namespace {

bool Finite(Vector3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Flat number arrays of the model file: three numbers a position, four a rotation.
bool ReadFloats(const Json& array, size_t stride, std::vector<float>& out) {
    // An empty array passes, since 0 divides by any stride. Prepare then refuses the take for
    // having no frames or too few rotations.
    if (!array.is_array() || array.size() % stride != 0) return false;
    // Load reuses one buffer for every array, so the numbers of the previous one must go first.
    // After a failure the buffer may be partly filled.
    out.clear();
    out.reserve(array.size());
    for (const Json& v : array) {
        if (!v.is_number()) return false;
        out.push_back(v.get<float>());
    }
    return true;
}

}  // namespace

bool InfectedMotion::Take::Prepare(size_t bones, std::string& why) {
    // Cleared first, so that a take refused on a later call does not keep its earlier approval.
    usable = false;
    boneCount = bones;
    if (hips.empty()) {
        why = "it has no frames";
        return false;
    }
    // Sample reads up to index frames * bones - 1, so 30 frames of 20 bones need at least 600
    // rotations. Surplus ones are accepted and never read.
    if (rotations.size() < hips.size() * bones) {
        why = "it has " + std::to_string(rotations.size()) + " rotations for " + std::to_string(hips.size()) +
              " frames of " + std::to_string(bones) + " bones";
        return false;
    }
    for (const Vector3& h : hips)
        if (!Finite(h)) {
            why = "a hips position is not a number";
            return false;
        }
    for (Quaternion& q : rotations) {
        // One component that is NaN or infinite makes the length so too, which lets a single test
        // cover all four. A length near zero is refused because the division below needs it.
        float n = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
        if (!std::isfinite(n) || n < 1e-6f) {
            why = "a rotation is not a rotation";
            return false;
        }
        q = Quaternion(q.x / n, q.y / n, q.z / n, q.w / n);
    }
    usable = true;
    return true;
}

void InfectedMotion::Take::Sample(const std::vector<Transform*>& posed, float phase, float weight) const {
    // The rotations are laid out in rows of boneCount, so a list of another size would read the
    // wrong bones' values.
    if (!usable || posed.empty() || posed.size() != boneCount) return;
    const int last = Frames() - 1;
    // With 11 frames, phase 0.25 gives x = 2.5: frames 2 and 3, mixed half and half. At phase 1
    // both indices stop at the last frame.
    float x = Clamp01(phase) * static_cast<float>(last);
    int i = std::min(static_cast<int>(x), last);
    int j = std::min(i + 1, last);
    float t = Clamp01(x - static_cast<float>(i));
    float w = Clamp01(weight);
    // The first bone alone also gets a position; the others keep their local offsets and are just
    // rotated.
    if (Transform* hipsBone = posed[0])
        hipsBone->SetLocalPosition(Vector3::Lerp(hipsBone->localPosition(), Vector3::Lerp(hips[i], hips[j], t), w));
    const size_t b = boneCount;
    for (size_t k = 0; k < b; ++k)
        if (Transform* bone = posed[k]) {
            Quaternion q = Quaternion::Slerp(rotations[i * b + k], rotations[j * b + k], t);
            bone->SetLocalRotation(Quaternion::Slerp(bone->localRotation(), q, weight));
        }
}

InfectedMotion* InfectedMotion::AddTo(GameObject* instance, std::string_view modelName) {
    if (!instance) return nullptr;
    GameObject* holder = nullptr;
    const Json* values = nullptr;
    // Searches depth first, a node before its children. Once holder is set the remaining calls
    // return at once, so the first match wins.
    std::function<void(Transform*)> find = [&](Transform* t) {
        if (holder) return;
        if (auto* e = t->gameObject()->GetComponent<ModelExtras>())
            if (e->extras.is_object() && e->extras.contains("InfectedMotion") && e->extras["InfectedMotion"].is_object()) {
                holder = t->gameObject();
                values = &e->extras["InfectedMotion"];
                return;
            }
        for (int i = 0; i < t->childCount(); ++i) find(t->GetChild(i));
    };
    find(instance->transform());
    if (!holder) {
        Log::Warning("Encounter model \"" + std::string(modelName) + "\" has no InfectedMotion values: it is not posed");
        return nullptr;
    }
    // The motion sits on the node with the extras, not on the instance's root, so the bone paths
    // in Load are resolved from that node.
    auto* motion = holder->AddComponent<InfectedMotion>();
    motion->Load(*values, modelName);
    return motion;
}

void InfectedMotion::Load(const Json& values, std::string_view modelName) {
    const std::string model(modelName);
    auto warn = [&](const std::string& what) { Log::Warning("Encounter model \"" + model + "\": " + what); };
    // A missing key, a value that is not a string and a path that leads nowhere all end as null
    // with one warning.
    auto path = [&](const char* key) -> Transform* {
        auto it = values.find(key);
        Transform* t = it != values.end() && it->is_string() ? transform()->Find(it->get<std::string>()) : nullptr;
        if (!t) warn(std::string("no \"") + key + "\" bone");
        return t;
    };
    leftFoot = path("leftFoot");
    rightFoot = path("rightFoot");
    grabbingHand = path("grabbingHand");
    if (Transform* f = path("face")) {
        face = f->gameObject()->GetComponent<SkinnedMeshRenderer>();
        // Pose writes blend shape 0, so a face without shapes is dropped here and Pose needs no
        // more than a null test.
        if (!face || !face->sharedMesh || face->sharedMesh->blendShapeCount() == 0) {
            warn("the face has no snarl shape: it keeps its look");
            face = nullptr;
        }
    }
    if (auto it = values.find("bones"); it != values.end() && it->is_array())
        for (const Json& p : *it) {
            Transform* t = p.is_string() ? transform()->Find(p.get<std::string>()) : nullptr;
            if (!t) warn("bone \"" + (p.is_string() ? p.get<std::string>() : std::string("?")) + "\" is missing: it is not posed");
            // A missing bone is stored as null to hold its place; leaving it out would shift every
            // later bone onto its neighbour's rotations.
            bones.push_back(t);
        }
    if (bones.empty()) warn("no posed bones: it keeps its rest pose");

    std::vector<float> numbers;
    for (auto [key, take] : {std::pair<const char*, Take*>{"approach", &approach}, {"withdraw", &withdraw},
                             {"recoil", &recoil}, {"press", &press}}) {
        auto it = values.find(key);
        std::string why = "it is missing";
        if (it != values.end() && it->is_object()) {
            bool read = true;
            if (it->contains("hips") && ReadFloats((*it)["hips"], 3, numbers)) {
                for (size_t i = 0; i < numbers.size(); i += 3) take->hips.emplace_back(numbers[i], numbers[i + 1], numbers[i + 2]);
            } else {
                read = false;
            }
            if (read && it->contains("rotations") && ReadFloats((*it)["rotations"], 4, numbers)) {
                for (size_t i = 0; i < numbers.size(); i += 4)
                    take->rotations.emplace_back(numbers[i], numbers[i + 1], numbers[i + 2], numbers[i + 3]);
            } else {
                read = false;
            }
            why = "its arrays are malformed";
            // Prepare replaces the reason only when it runs, so unreadable arrays keep the text
            // set just above. A take that passes skips the warning and the clearing below.
            if (read && !bones.empty() && take->Prepare(bones.size(), why)) continue;
            if (bones.empty()) why = "there are no bones to pose";
        }
        warn(std::string("take \"") + key + "\" is skipped: " + why);
        take->hips.clear();
        take->rotations.clear();
    }
}

InfectedMotion* InfectedMotion::CreateContact(const std::string& name, const std::string& look, Transform* parent) {
    std::shared_ptr<Model> model;
    for (const std::string& path : {"Encounters/" + name + "-" + look, "Encounters/" + name + "-visitor",
                                    std::string("Encounters/Alley-visitor")})
        if ((model = Model::Load(path))) break;
    if (!model) return nullptr;
    GameObject* instance = model->Instantiate(parent);
    instance->SetName(name + " contact");
    InfectedMotion* motion = AddTo(instance, model->name());
    // Without a motion nobody could pose the instance, so it is removed from the parent again.
    // Otherwise its root is kept, because the motion may sit on a deeper node.
    if (!motion) GameObject::DestroyImmediate(instance);
    else motion->copy = instance;
    return motion;
}

Vector3 InfectedMotion::Palm() const {
    return grabbingHand ? grabbingHand->TransformPoint({0, -0.04f, 0.005f}) : transform()->position();
}

Vector3 InfectedMotion::ContactOnJacket(Vector3 estimate) const {
    auto* skin = gameObject()->GetComponent<SkinnedMeshRenderer>();
    if (!skin || !skin->sharedMesh) return estimate;
    Mesh baked;
    skin->BakeMesh(baked);
    Transform* at = skin->transform();
    Vector3 best = estimate;
    // Starting at infinity lets the first vertex win; a mesh without vertices returns the
    // estimate.
    float lowest = INFINITY;
    for (const Vector3& v : baked.vertices()) {
        // Baked vertices are in the renderer's space. They go through world space into this
        // actor's space, where the estimate is given.
        Vector3 p = transform()->InverseTransformPoint(at->TransformPoint(v));
        Vector3 d = p - estimate;
        // A vertex 0.2 to the side costs 0.04 and one 0.1 higher costs 0.09, so the first is
        // chosen although it is further away.
        float cost = d.x * d.x + 9 * d.y * d.y + d.z * d.z;
        if (cost < lowest) {
            lowest = cost;
            best = p;
        }
    }
    return best;
}

void InfectedMotion::Ground() {
    if (!grounding) {
        if (!leftFoot || !rightFoot) {
            if (!warnedFeet) Log::Warning("Infected \"" + gameObject()->name() + "\" has no feet to ground");
            warnedFeet = true;
            return;
        }
        grounding = std::make_unique<FootContact>(transform(), leftFoot, rightFoot);
    }
    grounding->Sample();
}

void InfectedMotion::Pose(float step, float release, float pressure, bool burst) {
    // The grab starts at step 0.48 and is complete at 0.94.
    float grab = Smooth((step - 0.48f) / 0.46f);
    // Blend weights run to 100. Full pressure eases the snarl to 58, and a full release takes it
    // to 0.
    if (face) face->SetBlendShapeWeight(0, (1 - 0.42f * pressure) * (1 - release) * grab * 100);
    // The order matters: approach at full weight replaces the last frame's pose, press replaces
    // approach as soon as there is pressure, and the release blends over whichever of them is
    // showing.
    approach.Sample(bones, step, 1);
    if (pressure > 0) press.Sample(bones, pressure, 1);
    // The release take fades in over the first quarter: half weight at 0.125, full from 0.25 on.
    if (release > 0) (burst ? recoil : withdraw).Sample(bones, release, Smooth(4 * release));
}

}  // namespace vestrel
