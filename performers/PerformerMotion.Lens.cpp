// The camera acknowledgement (smile, squint, eye attention and a head turn
// toward the lens) and the run fan-service gesture.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/core/GameObject.h"
#include "engine/core/PortableMath.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "performers/PerformerMath.h"
#include "performers/PerformerMotion.h"
#include "performers/SnowStageStyle.h"

namespace vestrel {

using namespace performer_math;

namespace {
// Rises between a and b, falls between c and d.
float Win(float t, float a, float b, float c, float d) {
    // The rise is multiplied by one minus the fall, so 0.42, 0.58, 0.82, 1.07 gives a plateau from
    // 0.58 to 0.82. Ease returns 0 for equal edges: with a equal to b the window stays at 0, with
    // c equal to d it does not fall.
    return PerformerMotion::Ease(t, a, b) * (1 - PerformerMotion::Ease(t, c, d));
}

// A null skin or a skin without a mesh gives -1. Read, Write and BuildExpressionSurfaces take a
// negative index as an absent shape, so no caller needs its own null check.
int ShapeIndex(const SkinnedMeshRenderer* skin, const char* name) {
    return skin && skin->sharedMesh ? skin->sharedMesh->GetBlendShapeIndex(name) : -1;
}

// The result alone cannot tell a missing camera from one at the origin, so callers must test found
// before using it.
Vector3 MainCameraPosition(bool& found) {
    Camera* camera = Camera::main();
    found = camera != nullptr;
    return camera ? camera->transform()->position() : Vector3::zero;
}
}  // namespace

// ---- face surface ---------------------------------------------------------

PerformerMotion::LensSurface::LensSurface(SkinnedMeshRenderer* skin) : skin(skin) {
    // The indices are looked up once, here, and belong to the mesh the skin has now; a mesh
    // swapped in later would need a new LensSurface.
    wink = ShapeIndex(skin, "wink");
    smile = ShapeIndex(skin, "smile");
    blink = ShapeIndex(skin, "blink");
    wide = ShapeIndex(skin, "openEyes");
    cheek = ShapeIndex(skin, "LensSmile");
    // Only the presence of this shape matters. It decides whether Pose also drives the wide shape.
    fittedLids = ShapeIndex(skin, "LidContour") >= 0;
}

float PerformerMotion::LensSurface::Read(int index) const { return index < 0 ? 0.0f : skin->GetBlendShapeWeight(index); }

void PerformerMotion::LensSurface::Write(int index, float weight) {
    if (index >= 0) skin->SetBlendShapeWeight(index, weight);
}

// Must run before the first Pose of a response. Taken later, it would store posed weights as the
// originals, and ReleaseLens would leave the face in that pose.
void PerformerMotion::LensSurface::Remember() {
    originalWink = Read(wink);
    originalSmile = Read(smile);
    originalBlink = Read(blink);
    originalWide = Read(wide);
    originalCheek = Read(cheek);
}

void PerformerMotion::LensSurface::SetLidCompression(float lid) {
    // A surface without the cheek shape does not take part, and an unchanged value costs no
    // property block work.
    if (cheek < 0 || lid == lidCompression) return;
    // The block is saved only when leaving zero, while it does not yet hold a compression value
    // from here.
    if (lidCompression == 0) skin->GetPropertyBlock(originalLidProperties);
    if (lid != 0) {
        // The current block is read back first, so the other properties set on the skin survive
        // the write.
        skin->GetPropertyBlock(lidProperties);
        // The shader gets the square, which holds back the early part of the closing: a lid of 0.5
        // writes 0.25, a lid of 1 writes 1.
        lidProperties.sheet.SetFloat(LidCompressionId(), lid * lid);
        skin->SetPropertyBlock(lidProperties);
    } else if (!originalLidProperties.isEmpty()) {
        skin->SetPropertyBlock(originalLidProperties);
    } else {
        skin->SetPropertyBlock(MaterialPropertyBlock());
    }
    lidCompression = lid;
}

// Each weight is worked out from the remembered originals and not from the current ones, so
// repeated calls do not add up and Pose(0, 0, 0) restores the face. With an original smile of 15,
// a grin of 0.5 gives 15 + 0.5 * 50 = 40.
void PerformerMotion::LensSurface::Pose(float lid, float grin, float fullness) {
    SetLidCompression(lid);
    Write(wink, originalWink + Clamp01(lid) * (100 - originalWink));
    Write(smile, originalSmile + Clamp01(grin) * (65 - originalSmile));
    Write(blink, (1 - lid) * originalBlink);
    if (fittedLids) Write(wide, (1 - lid) * originalWide);
    Write(cheek, originalCheek + Clamp01(fullness) * (100 - originalCheek));
}

// ---- acknowledgement ------------------------------------------------------

void PerformerMotion::SampleLensResponse(float e) {
    // Snow has her own response and leaves here, before any face surface is touched.
    if (snowStyle) {
        SnowLensResponse(e);
        return;
    }
    if (lensEyes.empty()) {
        AcknowledgeLens(Win(e, 0.42f, 0.58f, 0.82f, 1.07f));
        return;
    }
    // The channels are staggered: attention starts at 0.08, the grin at 0.2, the cheeks at 0.26
    // and the lids at 0.4. The lids are also the first to finish, at 0.99, while attention lasts
    // until 1.38.
    ApplyLens(Win(e, 0.4f, 0.56f, 0.72f, 0.99f), 0.86f * Win(e, 0.2f, 0.62f, 0.88f, 1.36f), Win(e, 0.26f, 0.59f, 0.79f, 1.23f),
              Win(e, 0.08f, 0.27f, 1.08f, 1.38f));
    float h = Win(e, 0.19f, 0.54f, 0.78f, 1.17f);
    // The turn has to follow ApplyLens, which undoes any head turn on both of its paths. It needs
    // exactly two live eyes, because it aims from their midpoint and turns the parent of the
    // first.
    if (h > 0 && lensEyes.size() == 2 && lensEyes[0] && lensEyes[1]) {
        bool camera = false;
        Vector3 lens = MainCameraPosition(camera);
        if (camera) {
            Vector3 eyes = (lensEyes[0]->transform()->position() + lensEyes[1]->transform()->position()) * 0.5f;
            TurnHeadToward(lens, h, lensEyes[0]->transform()->parent(), eyes);
        }
    }
    SyncMirror();
}

// Holds the response at one strength instead of playing it over time. Without lens eyes only lids
// and grin are used; with them the grin is scaled to 0.86, the same peak as in SampleLensResponse.
void PerformerMotion::AcknowledgeLens(float s) {
    s = Clamp01(s);
    if (!lensEyes.empty()) ApplyLens(s, 0.86f * s, s, s);
    else ApplyLens(s, s, 0, 0);
}

void PerformerMotion::BuildExpressionSurfaces() {
    // The flag is set even if no skin qualifies, so the search runs once and skins added
    // afterwards are not picked up.
    if (surfacesBuilt) return;
    surfacesBuilt = true;
    for (SkinnedMeshRenderer* skin : GetComponentsInChildren<SkinnedMeshRenderer>(false))
        if (ShapeIndex(skin, "wink") >= 0) expressionSurfaces.emplace_back(skin);
}

void PerformerMotion::ApplyLens(float lid, float grin, float cheek, float attention) {
    // All channels at exactly zero mean the response is over, so the originals go back and the
    // next response remembers the face afresh.
    if (lid == 0 && grin == 0 && cheek == 0 && attention == 0) {
        ReleaseLens();
        return;
    }
    ReleaseHeadTurn();
    BuildExpressionSurfaces();
    // The originals are taken once per response; on later calls the weights are already posed.
    if (!responding) {
        for (LensSurface& s : expressionSurfaces) s.Remember();
        responding = true;
    }
    for (LensSurface& s : expressionSurfaces) s.Pose(lid, grin, cheek);
    SetAttention(attention);
}

// Snow looks at the lens with her eyes and turns her head, smiling; her
// face surfaces and the mirror are left alone.
void PerformerMotion::SnowLensResponse(float e) {
    // Last call's turn comes off first, so turns do not pile up when this runs every frame.
    ReleaseHeadTurn();
    float g = Win(e, 0.045f, 0.225f, 1.03f, 1.35f), h = Win(e, 0.12f, 0.48f, 0.96f, 1.45f);
    // The head window outlasts the gaze window, 1.45 against 1.35, so at 1.4 this block is still
    // entered with g at 0 and the gaze is released.
    if (g > 0 || h > 0) {
        bool camera = false;
        Vector3 lens = MainCameraPosition(camera);
        if (camera) {
            if (h > 0 && rigHead) TurnHeadToward(lens, h, rigHead, rigHead->TransformPoint({0, 0.086f, 0.068f}));
            if (g > 0) snowStyle->LookAtLens(lens, g);
            else snowStyle->ReleaseGaze();
        } else {
            snowStyle->ReleaseGaze();
        }
    }
    // The smile moves between 18 and 18 + 52 = 70. Its low end is the value Sample sets, so there
    // is no jump where the response begins or ends.
    snowStyle->Smile(18 + 52 * Win(e, 0.2f, 0.68f, 1.0f, 1.6f));
}

void PerformerMotion::ReleaseLens() {
    // Gaze and head turn are undone before the responding test, because the Snow path and
    // TurnHeadToward use them without setting that flag.
    if (snowStyle) snowStyle->ReleaseGaze();
    ReleaseHeadTurn();
    if (!responding) return;
    for (LensSurface& s : expressionSurfaces) s.Pose(0, 0, 0);
    SetAttention(0);
    responding = false;
}

void PerformerMotion::SetAttention(float value) {
    if (value == eyeAttention || lensEyes.empty()) return;
    // One saved block per eye, matched by index with lensEyes.
    if (savedEyeProperties.size() != lensEyes.size()) savedEyeProperties.resize(lensEyes.size());
    for (size_t i = 0; i < lensEyes.size(); ++i) {
        Renderer* eye = lensEyes[i];
        if (!eye) continue;
        // The member still holds the previous value here, so zero means this eye's block has not
        // been changed by the response yet.
        if (eyeAttention == 0) eye->GetPropertyBlock(savedEyeProperties[i]);
        if (value != 0) {
            eye->GetPropertyBlock(eyeProperties);
            eyeProperties.sheet.SetFloat(LensAttentionId(), value);
            eye->SetPropertyBlock(eyeProperties);
        } else if (!savedEyeProperties[i].isEmpty()) {
            eye->SetPropertyBlock(savedEyeProperties[i]);
        } else {
            eye->SetPropertyBlock(MaterialPropertyBlock());
        }
    }
    // Updated only after the loop, since every eye has to be compared with the same old value.
    eyeAttention = value;
}

void PerformerMotion::TurnHeadToward(Vector3 lens, float weight, Transform* head, Vector3 eyes) {
    if (!head) return;
    Vector3 dir = head->InverseTransformDirection(Normal(lens - eyes));
    // Only a quarter of the angle is taken, and the clamp below limits it to 7 degrees: a lens 20
    // degrees to the side gives a yaw of 5, one at 40 degrees gives 10, cut to 7.
    float yaw = PortableMath::Atan2(dir.x, dir.z) * 180 / Pi / 4;
    float pitch = PortableMath::Asin(std::clamp(dir.y, -1.0f, 1.0f)) * 180 / Pi / 4;
    turnedHead = head;
    // Kept so that ReleaseHeadTurn can put the head back exactly as it was before the turn.
    strideHeadRotation = head->localRotation();
    // The turn fades with how far the lens is from straight ahead: the input is 1 at dir.z 0.84,
    // about 33 degrees off, and 0 at 0.52, about 59 degrees off.
    float f = Smooth((dir.z - 0.52f) / 0.32f) * weight;
    pitch = std::clamp(pitch, -3.0f, 3.0f);
    yaw = std::clamp(yaw, -7.0f, 7.0f);
    head->SetLocalRotation(head->localRotation() * Quaternion::Euler(-pitch * f, yaw * f, 0));
}

void PerformerMotion::ReleaseHeadTurn() {
    // Clearing turnedHead afterwards makes a second release harmless; otherwise it would write an
    // old rotation over a newer pose.
    if (turnedHead) turnedHead->SetLocalRotation(strideHeadRotation);
    turnedHead = nullptr;
}

// ---- hands ----------------------------------------------------------------

void PerformerMotion::StageHand(bool left, Vector3 offset, Vector3 pole, float amount, bool mirrorOffset) {
    Transform* arm = left ? rigArmL : rigArmR;
    Transform* elbow = left ? rigForearmL : rigForearmR;
    Transform* hand = left ? rigWristL : rigWristR;
    if (!arm || !elbow || !hand) return;
    // The side comes from where the arm really sits, not from the left flag. The pole is always
    // mirrored by it, the offset only on request: with the arm at negative x, a pole x of 0.9
    // becomes -0.9.
    float side = transform()->InverseTransformPoint(arm->position()).x >= 0 ? 1.0f : -1.0f;
    Vector3 reach = transform()->TransformDirection({offset.x * (mirrorOffset ? side : 1.0f), offset.y, offset.z});
    Vector3 bend = transform()->TransformDirection({pole.x * side, pole.y, pole.z});
    AimTwoBone(arm, elbow, hand, reach, bend, amount);
}

void PerformerMotion::SampleRunFanService(float age, float duration, int style) {
    if (duration <= 0.1f || age < 0 || age >= duration) return;
    // Fades in over the first 0.24 and out over the last 0.34, so a duration of 2 starts to fade
    // at 1.66.
    float amount = Smooth(age / 0.24f) * (1 - Ease(age, duration - 0.34f, duration));
    if (amount <= 0.001f) return;
    CacheStrideRig();
    // The response runs on a slowed clock: its last window, ending at 1.38, closes at an age of
    // about 1.92.
    if (!lensEyes.empty()) SampleLensResponse(0.72f * age);
    // The larger value wins, so a stronger joy set since Sample cleared it is kept.
    FaceJoy = std::max(FaceJoy, amount);
    RunFanSignWeight = amount;
    FaceWink = Win(age, 0.3f, 0.46f, 1.18f, 1.48f) * amount;
    if (rigHead) {
        bool camera = false;
        Vector3 lens = MainCameraPosition(camera);
        if (camera) TurnHeadToward(lens, 0.92f * amount, rigHead, rigHead->TransformPoint({0, 0.086f, 0.068f}));
        // The tilt is applied on top of whatever turn the head has now, and also without a camera.
        rigHead->SetLocalRotation(rigHead->localRotation() * Quaternion::Euler(-2.2f * amount, 0, 7.5f * amount));
    }
    // In 64 bits: the absolute value of the lowest int does not fit in an int.
    int gesture = static_cast<int>(std::llabs(static_cast<long long>(style)) % 3);
    // Used only by the waving gesture. The ease keeps the wave from starting before the arm is on
    // its way up.
    float q = std::sin(11.5f * age) * Ease(age, 0.22f, 0.46f);
    // The remainder picks the gesture for any style, negative ones included: -4 becomes 4, then 1,
    // the finger heart.
    switch (gesture) {
        case 0:
            StageHand(false, {0.11f, 0.2f, 0.16f}, {0.9f, -0.8f, 0.1f}, amount, true);
            SignHand(false, HandSign::Peace, {-0.1f, 1, 0.15f}, {-0.14f, 0, 1}, amount);
            break;
        case 1:
            StageHand(false, {0.06f, 0.08f, 0.29f}, {0.8f, -0.9f, -0.1f}, amount, true);
            SignHand(false, HandSign::FingerHeart, {0, 0.45f, 0.9f}, {0, 0.1f, 1}, amount);
            break;
        default:
            StageHand(false, {0.18f + 0.045f * q, 0.27f, 0.12f}, {1, -0.65f, -0.25f}, amount, true);
            SignHand(false, HandSign::Relaxed, {0.14f * q, 1, 0.12f}, {0, 0, 1}, amount);
            break;
    }
    // SampleLensResponse may have synced already, but that was before the tilt and the hand were
    // posed.
    SyncMirror();
}

}  // namespace vestrel
