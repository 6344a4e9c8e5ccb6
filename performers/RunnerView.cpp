#include "performers/RunnerView.h"

#include <array>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/LayerMask.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/PrimitiveMeshes.h"
#include "engine/render/Shader.h"
#include "rules/GwangalliCourse.h"
#include "rules/Runner.h"
#include "rules/RunnerCatalog.h"

namespace vestrel {

int RunnerView::IgnoreRaycastLayer() { return LayerMask::NameToLayer("Ignore Raycast"); }
namespace {
// Distinct enough to tell the squad apart from the run camera's distance.
Color AvatarColour(int index) {
    static constexpr std::array<Color, 6> Palette = {
        Color(0.93f, 0.42f, 0.62f, 1), Color(0.32f, 0.62f, 0.95f, 1), Color(0.98f, 0.76f, 0.3f, 1),
        Color(0.55f, 0.86f, 0.72f, 1), Color(0.72f, 0.52f, 0.95f, 1), Color(0.95f, 0.55f, 0.35f, 1),
    };
    return Palette[static_cast<std::size_t>(index) % Palette.size()];
}

std::string BodyName(int index) {
    const auto& roster = RunnerCatalog::Roster();
    if (index >= 0 && index < static_cast<int>(roster.size()) && !roster[index].BodyBase().empty())
        return roster[index].BodyBase();
    return index == 1 ? "Harin" : "Mina";
}
}  // namespace

RunnerView::RunnerView(Transform* parent, int index) : index(index) {
    rootObject = GameObject::Create("Runner " + std::to_string(index + 1), parent);
    rootObject->SetLayer(IgnoreRaycastLayer());
    root = rootObject->transform();
    tapTarget = rootObject->AddComponent<CapsuleCollider>();
    tapTarget->SetIsTrigger(true);
    tapTarget->SetCenter({0, 0.95f, 0});
    tapTarget->SetHeight(1.9f);
    tapTarget->SetRadius(0.29f);
    Punch = BodyName(index) == "Harin";

    GameObject* body = GameObject::Create("Avatar", root);
    body->SetLayer(IgnoreRaycastLayer());
    body->transform()->SetLocalPosition({0, 0.85f, 0});
    body->transform()->SetLocalScale({0.5f, 0.85f, 0.5f});
    Shader* lit = Shader::Find("lit");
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

Vector3 RunnerView::FramingFace() const { return root->TransformPoint({0, 1.6f, 0.26f}); }

void RunnerView::Pose(const Runner& runner, float lane, const GwangalliCourse& course, bool, bool, float,
                      std::optional<Vector3>) {
    CoursePose pose = course.At(runner.Distance(), lane);
    root->SetLocalPositionAndRotation(pose.position, pose.rotation);
}

// The capsule has no limbs to pose: openings and endings keep it
// standing where the director or the last pose put it.
void RunnerView::ShowOpening(float) {}
void RunnerView::ShowEnding(PerformerMotion::EndingPose, float, float, float, bool, float) {}

Vector3 RunnerView::StompGroundPosition() const { return root->position(); }

void RunnerView::SetActive(bool active) { rootObject->SetActive(active); }
bool RunnerView::IsActive() const { return rootObject->activeSelf(); }

}  // namespace vestrel
