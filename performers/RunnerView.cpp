/*
 * Builds one runner's avatar and poses it as the run goes on. The constructor makes a root with a
 * tap collider, loads a body model under it, then lets two installed hooks mount an external idol
 * on that body and dress it. If no body loads, a capsule takes its place and `performer` stays
 * null, so the posing methods test for it before touching bones. Pose places the root and samples
 * the run; ApplyBurst adds to that result and so has to follow it in the same frame. Foot
 * grounding is sampled after the bones have moved, since it reads where they ended up.
 */
#include "performers/RunnerView.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/ArgumentError.h"
#include "engine/core/GameObject.h"
#include "engine/core/LayerMask.h"
#include "engine/core/Log.h"
#include "engine/core/Mathf.h"
#include "engine/core/Transform.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/model/Model.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/PrimitiveMeshes.h"
#include "engine/render/Renderer.h"
#include "engine/render/Shader.h"
#include "performers/FootContact.h"
#include "performers/InfectedMotion.h"
#include "rules/GwangalliCourse.h"
#include "rules/Runner.h"
#include "rules/RunnerCatalog.h"
#include "rules/RunnerProfile.h"

namespace vestrel {

int RunnerView::IgnoreRaycastLayer() { return LayerMask::NameToLayer("Ignore Raycast"); }
RunnerView::MountHumanoid RunnerView::MountHumanoidHook = nullptr;
RunnerView::DressPerformer RunnerView::DressPerformerHook = nullptr;

// The table wins over the display name, so "cast-l-snow" gives "Snow" whatever the feed calls that
// runner. Other ids use the display name, or the id when that is empty. An empty result means no
// usable name, and TryMountExternalHumanoid then leaves the performer body in place.
std::string RunnerView::HumanoidModelName(const std::string& id, const std::string& displayName) {
    static constexpr std::pair<std::string_view, std::string_view> Table[] = {
        {"mina", "Mina"},          {"harin", "Harin"}, {"cast-j", "J"},    {"cast-l-snow", "Snow"},
        {"cast-m-velvet", "Velvet"}, {"cast-n-rose", "Rose"}, {"noir", "Noir"},
    };
    for (const auto& [known, name] : Table)
        if (id == known) return std::string(name);
    // A downloaded runner's name comes from the feed: only a plain name may
    // become part of a resource path, never one that climbs out of the folder.
    const std::string& name = displayName.empty() ? id : displayName;
    // A name such as "../x" fails on its dots and slash. The cast matters because isalnum is
    // undefined for a negative char, which a non-ASCII byte can be.
    bool plain = !name.empty() && name.size() <= 64 && std::all_of(name.begin(), name.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == ' ';
    });
    return plain ? name : std::string();
}
namespace {
// Distinct enough to tell the squad apart from the run camera's distance.
Color AvatarColour(int index) {
    static constexpr std::array<Color, 6> Palette = {
        Color(0.93f, 0.42f, 0.62f, 1), Color(0.32f, 0.62f, 0.95f, 1), Color(0.98f, 0.76f, 0.3f, 1),
        Color(0.55f, 0.86f, 0.72f, 1), Color(0.72f, 0.52f, 0.95f, 1), Color(0.95f, 0.55f, 0.35f, 1),
    };
    // Colours repeat after six runners: index 7 gives 7 % 6 = 1, the second colour. The
    // constructor has already refused negative indices, so the cast cannot wrap.
    return Palette[static_cast<std::size_t>(index) % Palette.size()];
}

std::string DefaultBody(int index) { return index == 1 ? "Harin" : "Mina"; }

// A downloaded runner names its body in the feed: one unknown name must not
// stop the whole squad from being built at every launch, so such a runner
// runs in the first idol's body instead.
std::shared_ptr<Model> LoadBody(int index, std::string& body) {
    // `body` is an output: it ends as the name of the last model tried. The constructor takes the
    // strike style, the eye bone's name prefix and the dressing hook's argument from it, so it
    // must follow the fallback too.
    const std::string& wanted = RunnerCatalog::Roster()[index].BodyBase();
    body = wanted.empty() ? DefaultBody(index) : wanted;
    std::shared_ptr<Model> model = Model::Load("Performers/" + body);
    // A null result is final here when the profile named no body or "Mina" itself was tried, since
    // a second load would not change the choice. The caller then draws a capsule.
    if (model || wanted.empty() || body == "Mina") return model;
    Log::Warning("Runner " + std::to_string(index + 1) + " has no performer body \"" + body + "\": drawn as \"Mina\"");
    body = "Mina";
    return Model::Load("Performers/" + body);
}
}  // namespace

// The lane factor is full within 0.9 of lane 0.93 and gone at 1.65 from it: lane 2 is 1.07 away
// and gives 0.58 / 0.75, about 0.77. It multiplies a beat that is full from -0.2 to 0.25 past the
// contact and zero beyond 2.3 on either side.
float RunnerView::AvoidWeight(float lane, float pastRail) {
    return Mathf::Clamp01((1.65f - std::fabs(lane - 0.93f)) / 0.75f) * ContactBeat(pastRail, -2.3f, -0.2f, 0.25f, 2.3f);
}

RunnerView::RunnerView(Transform* parent, int index) : index(index) {
    // This check has to come first: LoadBody and the later roster reads index without one.
    // Throwing here also leaves no half-built object under the parent.
    if (index < 0 || index >= RunnerCatalog::Count())
        throw ArgumentError("index", "Runner index " + std::to_string(index) + " is outside the roster");
    rootObject = GameObject::Create("Runner " + std::to_string(index + 1), parent);
    rootObject->SetLayer(IgnoreRaycastLayer());
    root = rootObject->transform();
    tapTarget = rootObject->AddComponent<CapsuleCollider>();
    // A trigger can be hit by a tap without pushing other bodies. Centre 0.95 and height 1.9 make
    // it reach from the root's ground level up to 1.9.
    tapTarget->SetIsTrigger(true);
    tapTarget->SetCenter({0, 0.95f, 0});
    tapTarget->SetHeight(1.9f);
    tapTarget->SetRadius(0.29f);
    std::string body;
    std::shared_ptr<Model> model = LoadBody(index, body);
    // Taken from the body that was loaded, not the one asked for, so a runner who fell back to
    // "Mina" does not punch. MeasureStrike below needs the value.
    Punch = body == "Harin";
    if (!model) {
        Log::Warning("Runner " + std::to_string(index + 1) + " drawn as a capsule: the performer \"Performers/" + body +
                     "\" is missing");
        BuildCapsule();
        return;
    }
    GameObject* instance = model->Instantiate(root);
    performer = PerformerMotion::AddTo(instance, *model);
    performer->SetStagePresence(RunnerCatalog::Roster()[index].Id());
    performer->EnsureRigCached();
    StrikePoint = performer->MeasureStrike(Punch);
    head = performer->RigHead();
    grounding = performer->MakeFootContact(root);
    // Walks the whole body depth first, parents before children, and keeps the first left-eye node
    // it meets. The lambda is held in a std::function so that it can call itself.
    std::function<void(Transform*)> visit = [&](Transform* t) {
        if (!eye && t->gameObject()->name().starts_with(body + "EyeL_")) eye = t;
        t->gameObject()->SetLayer(IgnoreRaycastLayer());
        for (int i = 0; i < t->childCount(); ++i) visit(t->GetChild(i));
    };
    visit(instance->transform());
    // Mounting follows the walk because the idol's head and eye, where it has them, replace those
    // found on the body. Dressing comes last since it needs to know whether an idol was mounted.
    bool mounted = TryMountExternalHumanoid(instance);
    if (DressPerformerHook) DressPerformerHook(*performer, index, body, mounted);
}

// Returns true once an idol is bound and the body hidden. On every false return the body is still
// visible and `head`, `eye` and `grounding` are unchanged.
bool RunnerView::TryMountExternalHumanoid(GameObject* performerBody) {
    if (!MountHumanoidHook) return false;
    const RunnerProfile& profile = RunnerCatalog::Roster()[index];
    std::string name = HumanoidModelName(profile.Id(), profile.DisplayName());
    if (name.empty()) return false;
    std::shared_ptr<Model> model = Model::Load("ExternalPerformers/WKVad_" + name);
    // Just these ids may borrow the default idol. A runner outside the list whose own model is
    // missing keeps the performer body.
    static constexpr std::string_view WithDefault[] = {"mina", "harin", "cast-j", "noir"};
    if (!model && std::find(std::begin(WithDefault), std::end(WithDefault), profile.Id()) != std::end(WithDefault))
        model = Model::Load("ExternalPerformers/WKVad_Default");
    if (!model) return false;
    // Gather the body's renderers before the idol is instantiated under the same transform.
    // Collected later, the list would include the idol's own renderers and the loop below would
    // hide both.
    std::vector<Renderer*> body = performerBody->GetComponentsInChildren<Renderer>(true);
    GameObject* idol = model->Instantiate(performerBody->transform());
    HumanoidMount mount = MountHumanoidHook(*performer, *idol);
    if (!mount.mirror) {
        GameObject::DestroyImmediate(idol);
        return false;
    }
    // The performer body stays as the invisible driver of the idol model.
    for (Renderer* r : body) r->enabled = false;
    std::function<void(Transform*)> layer = [&](Transform* t) {
        t->gameObject()->SetLayer(IgnoreRaycastLayer());
        for (int i = 0; i < t->childCount(); ++i) layer(t->GetChild(i));
    };
    layer(idol->transform());
    performer->AttachHumanoidOverlay(mount.mirror);
    humanoid = mount.mirror;
    // Parts the mount leaves null keep the value found on the performer body.
    if (mount.head) head = mount.head;
    if (mount.eye) eye = mount.eye;
    if (grounding) grounding->BindExternalFeet(mount.leftFoot, mount.rightFoot, mount.leftToes, mount.rightToes, mount.soleDrop);
    return true;
}

// Defined here because the header only forward-declares FootContact, and unique_ptr needs the full
// type to delete it.
RunnerView::~RunnerView() = default;

void RunnerView::BuildCapsule() {
    GameObject* body = GameObject::Create("Avatar", root);
    body->SetLayer(IgnoreRaycastLayer());
    body->transform()->SetLocalPosition({0, 0.85f, 0});
    body->transform()->SetLocalScale({0.5f, 0.85f, 0.5f});
    Shader* lit = Shader::Find("lit");
    // Without the shader the "Avatar" object still exists but gets no mesh, so the runner can be
    // tapped yet is not drawn.
    if (!lit) {
        Log::Warning("Runner avatar drawn without a body: the \"lit\" shader is missing");
        return;
    }
    paint = std::make_shared<Material>(lit);
    paint->name = "Runner paint " + std::to_string(index + 1);
    paint->SetColor("_BaseColor", AvatarColour(index));
    paint->SetFloat("_Smoothness", 0.45f);
    body->AddComponent<MeshFilter>()->sharedMesh = PrimitiveMeshes::Get(PrimitiveType::Capsule);
    body->AddComponent<MeshRenderer>()->SetSharedMaterial(paint);
}

// Only the height comes from the eye. The other two coordinates stay fixed to the root, so a
// swaying head does not drag the camera sideways.
Vector3 RunnerView::FramingFace() const {
    Vector3 face = root->TransformPoint({0, 1.6f, 0.26f});
    if (eye) face.y = eye->position().y;
    return face;
}

// Multiplies a smooth rise by a smooth fall, giving 1 between peak and hold. With AvoidWeight's
// numbers, -1.25 is halfway from -2.3 to -0.2 and gives 0.5. Callers keep hold at or after peak,
// so the two ramps do not overlap.
float RunnerView::ContactBeat(float distance, float start, float peak, float hold, float end) {
    return Mathf::SmoothStep(0, 1, Mathf::InverseLerp(start, peak, distance)) *
           (1 - Mathf::SmoothStep(0, 1, Mathf::InverseLerp(hold, end, distance)));
}

void RunnerView::Pose(const Runner& runner, float lane, const GwangalliCourse& course, bool courseSurvival,
                      bool threatened, float crossingWeight, std::optional<Vector3> palm) {
    double d = runner.Distance();
    CoursePose pose = course.At(d, lane);
    // The root moves before either early return, so a capsule and a finished runner are still
    // placed on the course.
    root->SetLocalPositionAndRotation(pose.position, pose.rotation);
    if (!performer) return;
    RunnerState state = runner.State();
    // A finished runner's bones belong to the ending, which blends in from
    // whatever they hold now: sampling the standing course pose here would
    // make every ending start from rest instead of the last stride.
    if (state == RunnerState::Finished) return;
    float distance = static_cast<float>(d);
    bool held = state == RunnerState::Blocked || state == RunnerState::Caught;
    bool moving = held || state == RunnerState::Running;
    float capture = static_cast<float>(runner.CaptureProgress());
    // While held, the plant reaches full weight at a quarter of the capture. After release it
    // follows the remaining pressure and fades over 1.6 past the crossing: pressure 0.1 at 0.8
    // past gives 0.4 * 0.5 = 0.2.
    float plant = held ? Mathf::Clamp01(4 * capture)
                       : Mathf::Clamp01(4 * static_cast<float>(runner.ReleasedPressure())) *
                             (1 - Mathf::SmoothStep(0, 1, (distance - course.Crossing()) / 1.6f));
    // The stride is sampled first; the contact reactions below are laid over it.
    performer->SampleCourse(d, moving, course.Rail(), course.SecondRail(), plant, course.SmoothCurvatureAt(d));
    if (courseSurvival) {
        // Contact is reckoned 10 beyond the first rail, so x is negative on approach and 0 at the
        // contact itself.
        float x = distance - (course.Rail() + 10);
        float avoid = AvoidWeight(lane, x);
        float graze = runner.Health() < 100 ? ContactBeat(x, -0.3f, 0.1f, 0.5f, 3.5f) : 0.0f;
        float guard = threatened ? ContactBeat(distance - course.Crossing(), -2.4f, -0.25f, 0.2f, 2.8f) * crossingWeight : 0.0f;
        performer->ReactToContact(avoid, graze, guard, held ? capture : 0.0f, palm);
        ShowPursuer(false);
    } else if (held) {
        // The flag is kept apart from the pointer so that a failed load is not repeated on each
        // held frame.
        if (!pursuerTried) {
            pursuerTried = true;
            pursuer = InfectedMotion::CreateContact("Crossing", "visitor", root);
        }
        ShowPursuer(true);
        if (pursuer) {
            // The pursuer is a child of the root and closes in from behind: -3 at capture 0,
            // -1.675 at 0.5 and -0.35 at 1. Values outside 0 to 1 stay at those ends.
            pursuer->transform()->SetLocalPosition({0, 0, capture < 0 ? -3.0f : -(3 - 2.65f * std::min(capture, 1.0f))});
            pursuer->Pose(capture, 0, 0, false);
            pursuer->Ground();
        }
        performer->ReactToContact(0, 0, capture, capture, std::nullopt);
    } else {
        ShowPursuer(false);
    }
    SampleGrounding();
}

void RunnerView::ShowPursuer(bool shown) {
    if (pursuer) pursuer->gameObject()->SetActive(shown);
}

void RunnerView::SampleGrounding() {
    if (grounding) grounding->Sample();
}

void RunnerView::ShowOpening(float time) {
    if (!performer) return;
    performer->SampleOpening(time);
    SampleGrounding();
}

void RunnerView::ApplyBurst(float progress, BurstStyle style) {
    if (!performer) return;
    performer->SampleBurst(progress, style);
    SampleGrounding();
    // The lift, up to 0.085, is added to the root's present position. Pose resets that position
    // beforehand; without that the lifts would pile up from frame to frame.
    if (style == BurstStyle::HealBloom)
        root->SetLocalPosition(root->localPosition() + Vector3::up * (0.085f * ContactBeat(progress, 0.18f, 0.36f, 0.68f, 0.96f)));
}
// The director has placed the root once the ending is staged; the performer only poses.
void RunnerView::ShowEnding(PerformerMotion::EndingPose pose, float wait, float clock, float travel, bool mirror,
                            float lean) {
    if (!performer) return;
    performer->SampleEnding(pose, wait, clock, travel, mirror, lean);
    SampleGrounding();
}

// The point is set in the boot's space and returned in the root's, so it does not depend on where
// along the course the runner stands.
std::optional<Vector3> RunnerView::KickToe() const {
    Transform* boot = performer ? performer->RigBootR() : nullptr;
    if (!boot) return std::nullopt;
    return root->InverseTransformPoint(boot->TransformPoint({0, -0.04f, 0.14f}));
}

Vector3 RunnerView::StompGroundPosition() const {
    Vector3 at = performer ? performer->StompFootWorldPosition() : root->position();
    at.y = root->position().y;
    return at;
}

void RunnerView::SetActive(bool active) { rootObject->SetActive(active); }
bool RunnerView::IsActive() const { return rootObject->activeSelf(); }

}  // namespace vestrel
