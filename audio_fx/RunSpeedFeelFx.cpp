/*
 * Draws two effects from fixed pools: wind streaks parented to the camera, and dust puffs placed
 * in world space behind the runners. The constructor creates the objects, meshes and materials up
 * front, with the streak root and the puffs inactive. Update then moves the streaks, spawns at
 * most one puff on a timer and ages the live puffs, in that order, so a new puff gets its size and
 * tint in the frame it appears. A missing shader gives a null material and then a null renderer,
 * which Paint skips.
 */
#include "audio_fx/RunSpeedFeelFx.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "audio_fx/BurstFxMath.h"
#include "audio_fx/BurstShockwaveFx.h"
#include "engine/core/GameObject.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/PrimitiveMeshes.h"
#include "engine/render/Shader.h"
#include "engine/render/Texture2D.h"

namespace vestrel {
namespace {
constexpr float TwoPi = 2 * std::numbers::pi_v<float>;

using burstfx::C01;
using burstfx::Frac;

int BaseColorId() {
    static const int id = Shader::PropertyToID("_BaseColor");
    return id;
}
int ColorId() {
    static const int id = Shader::PropertyToID("_Color");
    return id;
}

Shader* AdditiveShader() {
    if (Shader* s = Shader::Find("Vfx/BurstAdditive")) return s;
    return Shader::Find("Vestrel/BurstAdditive");
}
// The last resort is the additive shader, which may itself be null; the puffs then get no material
// and stay undrawn.
Shader* AlphaShader(Shader* additive) {
    if (Shader* s = Shader::Find("Vfx/BurstAlpha")) return s;
    if (Shader* s = Shader::Find("Vestrel/BurstAlpha")) return s;
    return additive;
}

// A streak or puff without its shader stays hidden rather than opaque.
std::shared_ptr<Material> MakeMaterial(Shader* shader, const char* name) {
    if (!shader) return nullptr;
    auto m = std::make_shared<Material>(shader);
    m->name = name;
    return m;
}

// Returns null without a material: the object keeps its mesh filter but has nothing to draw it, so
// callers must accept a null renderer.
MeshRenderer* AddRenderer(GameObject* go, const std::shared_ptr<Mesh>& mesh, const std::shared_ptr<Material>& mat) {
    go->AddComponent<MeshFilter>()->sharedMesh = mesh;
    if (!mat) return nullptr;
    auto* r = go->AddComponent<MeshRenderer>();
    r->SetSharedMaterial(mat);
    r->shadowCastingMode = ShadowCastingMode::Off;
    r->receiveShadows = false;
    return r;
}
}  // namespace

// Two unit quads crossed along Z, one flat and one upright, so a streak keeps some width from
// above and from the side. UpdateStreaks scales X and Y to the thickness and Z to the length.
std::shared_ptr<Mesh> RunSpeedFeelFx::BuildStreakMesh() {
    auto mesh = std::make_shared<Mesh>();
    mesh->name = "WK_WindStreakMesh";
    mesh->SetVertices({{-0.5f, 0, -0.5f}, {0.5f, 0, -0.5f}, {0.5f, 0, 0.5f}, {-0.5f, 0, 0.5f},
                       {0, -0.5f, -0.5f}, {0, 0.5f, -0.5f}, {0, 0.5f, 0.5f}, {0, -0.5f, 0.5f}});
    mesh->SetUVs(0, {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}, {1, 0}, {1, 1}, {0, 1}});
    // Each quad is listed in both windings, so back-face culling cannot hide either side.
    mesh->SetTriangles({0, 1, 2, 0, 2, 3, 2, 1, 0, 3, 2, 0, 4, 5, 6, 4, 6, 7, 6, 5, 4, 7, 6, 4});
    BurstShockwaveFx::FillWhiteColors(*mesh);
    mesh->RecalculateBounds();
    return mesh;
}

RunSpeedFeelFx::RunSpeedFeelFx(Transform* parent, Camera* camera) {
    Shader* additive = AdditiveShader();
    streakMat = MakeMaterial(additive, "WK_SpeedWindStreak");
    puffMat = MakeMaterial(AlphaShader(additive), "WK_FootKickupPuff");
    // A soft round mask, so that a puff reads as dust and not as a square card.
    if (puffMat) {
        auto soft = BurstShockwaveFx::BuildBackingDiscTexture(32);
        puffMat->SetMainTexture(soft);
        // The peak is measured on the same texture that was just assigned, so a new mask size
        // needs no second edit here.
        if (puffMat->HasProperty("_MaskPeak")) puffMat->SetFloat("_MaskPeak", BurstShockwaveFx::MaskPeak(soft.get()));
    }

    // UpdateStreaks writes local positions, so the streaks follow the view only because their root
    // hangs under the camera.
    GameObject* streaks = GameObject::Create("Speed wind streaks", camera ? camera->transform() : nullptr);
    streakRoot = streaks->transform();
    std::shared_ptr<Mesh> streakMesh = BuildStreakMesh();
    for (int i = 0; i < StreakCount; ++i) {
        GameObject* go = GameObject::Create("Streak_" + std::to_string(i), streakRoot);
        streakTransforms[i] = go->transform();
        streakRenderers[i] = AddRenderer(go, streakMesh, streakMat);
        streakAngle[i] = static_cast<float>((i % 3) - 1) * 0.14f + (i + 0.37f) / StreakCount * TwoPi;
        streakRadius[i] = 1.18f + Frac(i * 0.6180339f) * 1.17f;
        // Depths start between 1.6 and 11.5, inside the 1.15 to 11.75 band that UpdateStreaks
        // cycles through. The fractional parts scatter the values without a random generator, so
        // the layout is the same at every start.
        streakDepth[i] = 1.6f + Frac(i * 0.4142135f) * 9.9f;
        streakSpeed[i] = 16.5f + Frac(i * 0.7320508f) * 9.5f;
        streakLen[i] = 0.85f + Frac(i * 0.381966f) * 1.1f;
    }
    streaks->SetActive(false);

    GameObject* puffs = GameObject::Create("Runner foot kickup", parent);
    puffRoot = puffs->transform();
    std::shared_ptr<Mesh> quad = PrimitiveMeshes::Get(PrimitiveType::Quad);
    for (int i = 0; i < PuffCount; ++i) {
        GameObject* go = GameObject::Create("Puff_" + std::to_string(i), puffRoot);
        puffTransforms[i] = go->transform();
        puffRenderers[i] = AddRenderer(go, quad, puffMat);
        go->SetActive(false);
        // An age at or past the life marks a free slot; 99 is far beyond any life set here.
        puffAge[i] = 99;
        puffLife[i] = 0.32f;
        puffBaseScale[i] = 0.16f;
    }
}

// Tints one renderer through the shared property block, leaving the shared material alone. Both
// colour names are written, so a shader that reads either one gets the tint.
void RunSpeedFeelFx::Paint(MeshRenderer* renderer, float r, float g, float b, float a) {
    if (!renderer) return;
    Color c{r, g, b, a};
    mpb.sheet.SetColor(BaseColorId(), c);
    mpb.sheet.SetColor(ColorId(), c);
    renderer->SetPropertyBlock(mpb);
}

// Without a camera or with no elapsed time nothing changes, not even visibility. Turning showPuffs
// off only stops new puffs; those in the air finish their life.
void RunSpeedFeelFx::Update(Camera* cam, float dt, bool showStreaks, bool showPuffs, bool jongno, bool fullBurst,
                            float speedFactor, std::span<const Vector3> runnerPositions,
                            std::span<const Vector3> runnerForwards, int activeRunnerCount) {
    if (dt <= 0 || !cam) return;
    // The cap keeps a long frame from throwing streaks and puffs far in one step.
    float t = std::clamp(dt, 0.004f, 0.05f);
    GameObject* root = streakRoot->gameObject();
    if (root->activeSelf() != showStreaks) root->SetActive(showStreaks);
    if (showStreaks) UpdateStreaks(cam, t, jongno, fullBurst, speedFactor);
    int count = std::min({activeRunnerCount, static_cast<int>(runnerPositions.size()),
                          static_cast<int>(runnerForwards.size())});
    if (count >= 1 && showPuffs) {
        // One step adds at most 0.05 * 1.45 = 0.0725, less than the 0.11 threshold, so a single
        // subtraction is enough and the remainder carries over to keep the rate even.
        puffSpawnAccum += t * (fullBurst ? 1.45f : 1.0f);
        if (puffSpawnAccum >= 0.11f) {
            puffSpawnAccum -= 0.11f;
            SpawnPuff(fullBurst, runnerPositions, runnerForwards, count);
        }
    }
    UpdatePuffs(cam, t, jongno);
}

void RunSpeedFeelFx::UpdateStreaks(Camera* cam, float t, bool jongno, bool fullBurst, float speedFactor) {
    float m = std::clamp(speedFactor, 0.6f, 1.8f) * (fullBurst ? 1.48f : 1.0f);
    float a0 = fullBurst ? 0.24f : jongno ? 0.15f : 0.14f;
    float r = 1, g = 0.93f, b = 0.82f;
    if (jongno && fullBurst) r = 1, g = 0.42f, b = 0.82f;
    else if (jongno) r = 0.45f, g = 0.88f, b = 1;
    else if (fullBurst) r = 1, g = 0.86f, b = 0.56f;
    float aspect = std::clamp(cam->aspect(), 0.45f, 2.2f);
    // Portrait screens spread the ring upward.
    float xs = aspect >= 1 ? 1.25f : 0.72f, ys = aspect >= 1 ? 0.78f : 1.18f;
    float w = fullBurst ? 0.015f : 0.0105f, lengthFactor = fullBurst ? 1.45f : 1.0f;
    for (int i = 0; i < StreakCount; ++i) {
        // The largest step is 0.05 * 1.8 * 1.48 * 26, about 3.5, so adding 10.6 once always brings
        // a streak back into the band.
        streakDepth[i] -= t * m * streakSpeed[i];
        if (streakDepth[i] < 1.15f) {
            // Past the lens: restart far away at a new angle.
            streakDepth[i] += 10.6f;
            streakAngle[i] = std::fmod(streakAngle[i] + 1.13f, TwoPi);
        }
        float u = C01((streakDepth[i] - 1.15f) / 10.6f);
        // The fade is zero at both ends of the band and full in the middle, which hides the jump
        // from near to far.
        float fade = std::sin(u * std::numbers::pi_v<float>);
        // The ring narrows from 1.28 times the radius at the far end to 0.76 at the near end.
        float rr = (0.76f + 0.52f * u) * streakRadius[i];
        Vector3 p{xs * rr * std::cos(streakAngle[i]), ys * rr * std::sin(streakAngle[i]), streakDepth[i]};
        // Tilts the streak outward by its offset: one unit to the side leans it about 12 degrees.
        Vector3 dir{0.22f * p.x, 0.22f * p.y, 1};
        float len = dir.magnitude();
        dir = len > 1e-5f ? dir / len : Vector3::zero;
        streakTransforms[i]->SetLocalPositionAndRotation(p, Quaternion::LookRotation(dir, Vector3::up));
        streakTransforms[i]->SetLocalScale({w, w, lengthFactor * streakLen[i]});
        Paint(streakRenderers[i], r, g, b, a0 * fade);
    }
}

// Takes the next runner in turn and the next pool slot; count must be at least 1, which Update
// checks. Slots are reused after 18 spawns, over 1.3 seconds of effect time, so a puff has ended
// before its slot comes round again.
void RunSpeedFeelFx::SpawnPuff(bool fullBurst, std::span<const Vector3> positions, std::span<const Vector3> forwards,
                               int count) {
    int k = nextPuff % count;
    Vector3 p = positions[k], f = forwards[k];
    Vector3 side = Vector3::Cross(Vector3::up, f);
    float len = side.magnitude();
    // A zero or vertical forward has no sideways direction; the puff then starts on the runner's
    // centre line.
    side = len > 1e-5f ? side / len : Vector3::zero;
    // The foot alternates with each pass through the runners.
    float s = (nextPuff / count) % 2 == 0 ? -0.14f : 0.14f;
    int j = nextPuff % PuffCount;
    ++nextPuff;
    puffAge[j] = 0;
    puffLife[j] = fullBurst ? 0.28f : 0.34f;
    puffBaseScale[j] = fullBurst ? 0.2f : 0.15f;
    // Drifts toward the foot's own side, up, and backward against the heading. The slot number
    // varies the lift (0.48 or 0.70) and the backward speed (1.85, 2.20 or 2.55), so neighbouring
    // puffs don't move alike.
    puffVel[j] = side * (0.9f * s) + Vector3::up * (0.48f + 0.22f * (j % 2)) - f * (1.85f + 0.35f * (j % 3));
    puffTransforms[j]->SetPosition(p + side * s - f * 0.18f + Vector3::up * 0.06f);
    puffTransforms[j]->gameObject()->SetActive(true);
}

void RunSpeedFeelFx::UpdatePuffs(Camera* cam, float t, bool jongno) {
    // Exponential drag slows the puffs by the same amount per second at any frame rate.
    float d = std::exp(-3.4f * t);
    float r = jongno ? 0.62f : 0.96f, g = jongno ? 0.74f : 0.87f, b = jongno ? 0.94f : 0.74f;
    float alphaBase = jongno ? 0.20f : 0.22f;
    Quaternion facing = cam->transform()->rotation();
    for (int i = 0; i < PuffCount; ++i) {
        if (puffAge[i] >= puffLife[i]) continue;
        puffAge[i] += t;
        // Checked again after ageing, so a puff is hidden in the step that ends its life and q
        // stays below 1 further down.
        if (puffAge[i] >= puffLife[i]) {
            puffTransforms[i]->gameObject()->SetActive(false);
            continue;
        }
        Transform* tr = puffTransforms[i];
        tr->SetPositionAndRotation(tr->position() + puffVel[i] * t, facing);
        puffVel[i] = puffVel[i] * d;
        float q = puffAge[i] / puffLife[i];
        // Grows from 0.55 to 1.85 times the base scale, while the squared fade leaves a quarter of
        // the alpha at half life.
        float size = (0.55f + 1.3f * C01(q)) * puffBaseScale[i];
        tr->SetLocalScale({size, 0.72f * size, 1});
        Paint(puffRenderers[i], r, g, b, (1 - q) * (1 - q) * alphaBase);
    }
}

// Clears the puffs at once but keeps streak depths, the spawn timer and the slot counter, so a
// later Update carries on from there.
void RunSpeedFeelFx::HideAll() {
    GameObject* root = streakRoot->gameObject();
    if (root->activeSelf()) root->SetActive(false);
    for (int i = 0; i < PuffCount; ++i) {
        puffAge[i] = 99;
        puffTransforms[i]->gameObject()->SetActive(false);
    }
}

}  // namespace vestrel
