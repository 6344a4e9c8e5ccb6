#pragma once
#include <array>
#include <memory>
#include <span>

#include "engine/core/Vector3.h"
#include "engine/render/MaterialPropertyBlock.h"

namespace vestrel {

class Camera;
class Material;
class Mesh;
class MeshRenderer;
class Transform;

// Makes running speed visible: wind streaks that fly toward the run camera
// during a full burst, and dust puffs kicked up behind the running feet.
// A plain object made once at start-up and driven by the run camera every
// frame; its objects live for the whole program and nothing is allocated
// per frame.
class RunSpeedFeelFx {
public:
    static constexpr int StreakCount = 18;
    static constexpr int PuffCount = 18;

    RunSpeedFeelFx(Transform* parent, Camera* camera);

    // Only the leading activeRunnerCount entries of the two spans are read,
    // never more than either span holds.
    void Update(Camera* cam, float dt, bool showStreaks, bool showPuffs, bool jongno, bool fullBurst,
                float speedFactor, std::span<const Vector3> runnerPositions, std::span<const Vector3> runnerForwards,
                int activeRunnerCount);
    void HideAll();

    static std::shared_ptr<Mesh> BuildStreakMesh();

    // Read by checks and the benchmark.
    Transform* StreakRoot() const { return streakRoot; }
    Transform* Streak(int i) const { return streakTransforms[i]; }
    Transform* Puff(int i) const { return puffTransforms[i]; }
    MeshRenderer* StreakRenderer(int i) const { return streakRenderers[i]; }
    MeshRenderer* PuffRenderer(int i) const { return puffRenderers[i]; }
    bool PuffAlive(int i) const { return puffAge[i] < puffLife[i]; }
    float PuffAge(int i) const { return puffAge[i]; }
    float PuffLife(int i) const { return puffLife[i]; }
    Vector3 PuffVelocity(int i) const { return puffVel[i]; }
    float StreakDepth(int i) const { return streakDepth[i]; }
    float StreakAngle(int i) const { return streakAngle[i]; }
    float StreakRadius(int i) const { return streakRadius[i]; }
    int NextPuff() const { return nextPuff; }
    const std::shared_ptr<Material>& StreakMaterial() const { return streakMat; }
    const std::shared_ptr<Material>& PuffMaterial() const { return puffMat; }

private:
    void UpdateStreaks(Camera* cam, float t, bool jongno, bool fullBurst, float speedFactor);
    void SpawnPuff(bool fullBurst, std::span<const Vector3> positions, std::span<const Vector3> forwards, int count);
    void UpdatePuffs(Camera* cam, float t, bool jongno);
    void Paint(MeshRenderer* renderer, float r, float g, float b, float a);

    Transform* streakRoot = nullptr;
    std::array<Transform*, StreakCount> streakTransforms{};
    std::array<MeshRenderer*, StreakCount> streakRenderers{};
    std::array<float, StreakCount> streakAngle{}, streakRadius{}, streakDepth{}, streakSpeed{}, streakLen{};
    Transform* puffRoot = nullptr;
    std::array<Transform*, PuffCount> puffTransforms{};
    std::array<MeshRenderer*, PuffCount> puffRenderers{};
    std::array<Vector3, PuffCount> puffVel{};
    std::array<float, PuffCount> puffAge{}, puffLife{}, puffBaseScale{};
    int nextPuff = 0;
    float puffSpawnAccum = 0;
    std::shared_ptr<Material> streakMat, puffMat;
    MaterialPropertyBlock mpb;
};

}  // namespace vestrel
