/*
 * Dresses the picture around a camera that has already been placed. SyncStageLights aims the rim
 * and fill lights, sets the district's grade when the district has changed, then hands over to
 * SyncCinematicVisuals for focus, exposure, vignette, grain, bloom and antialiasing, which also
 * drives the face spot and the fog. The look follows the shot weights in state and the burst
 * snap's timing, so it shifts along with the framing. The eased sun veil and exposure offset live
 * in grade between frames. InitCinematicRig has to run first, because the home screen's fog and
 * the face spot come from it.
 */
#include <cmath>

#include "director/CameraMath.h"
#include "director/RunCamera.h"
#include "director/DirectorContext.h"
#include "director/RunBursts.h"
#include "screens/RewardVisuals.h"
#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Mathf.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/PostProcessSettings.h"
#include "engine/render/RenderSettings.h"
#include "performers/RunnerView.h"
#include "rules/GraphicsQuality.h"
#include "world/CoastalStreet.h"

namespace vestrel {
using namespace camera_math;

namespace {
const Vector3 Up = Vector3::up;

int RunnersLayerMask() { return 1 << RunnersLayer(); }
// In two's complement -1 has each bit set, so a light with this mask reaches all layers.
constexpr int EverythingMask = -1;

// The blend is unclamped, so callers pass a constant or wrap the weight in C01; a weight above 1
// would overshoot the second colour.
Color Mix(Color a, Color b, float t) { return Color::LerpUnclamped(a, b, t); }

// A direction of almost no length has no heading to look along, so the light keeps its last
// rotation.
void Aim(Light& light, Vector3 direction) {
    if (direction.sqrMagnitude() > 1e-10f) light.transform()->SetRotation(Quaternion::LookRotation(direction, Up));
}

Vector3 Horizontal(Vector3 v) { return {v.x, 0, v.z}; }
}  // namespace

// Stores the scene's own fog on each call, so it must run before SyncCinematicFog has written a
// run's fog into the same settings. Otherwise the home screen would later restore the run's fog as
// its base.
void RunCamera::InitCinematicRig() {
    RenderSettings& scene = RenderSettings::Current();
    grade.baseFogColor = scene.fogColor;
    grade.baseFogDensity = scene.fogDensity;
    // A repeated call refreshes the stored fog but keeps the spot that already exists.
    if (ctx.runnerSpotFillLight) return;
    GameObject* go = GameObject::Create("Runner local beauty spot", ctx.root);
    Light* spot = go->AddComponent<Light>();
    spot->type = LightType::Spot;
    spot->range = 5.4f;
    spot->spotAngle = 70;
    spot->innerSpotAngle = 40;
    // The spot stands close to the runner; limiting it to the runners' layer keeps a bright pool
    // off the road.
    spot->cullingMask = RunnersLayerMask();
    spot->shadows = LightShadows::None;
    spot->color = Color(0.92f, 0.95f, 1, 1);
    // Starts dark and switched off. SyncLocalRunnerSpotFill decides both the intensity and the
    // switch whenever the stage lights are synced.
    spot->intensity = 0;
    spot->SetEnabled(false);
    ctx.runnerSpotFillLight = spot;
}

// Needs the camera's final pose for the frame, since the Jongno lights are aimed from its forward
// and right vectors. UpdateCamera therefore calls it after placing and rolling the camera.
void RunCamera::SyncStageLights(bool snap, float sw, float beat, float chorus, float drop) {
    if (!ctx.followCamera) return;
    Transform* cam = ctx.followCamera->transform();
    Vector3 forward = cam->forward(), right = cam->right();
    bool jongno = ctx.street && ctx.street->IsJongnoActive();
    bool home = ctx.IsHome;

    if (ctx.homeRimLight) {
        Light& rim = *ctx.homeRimLight;
        rim.SetEnabled(true);
        Color colour;
        if (jongno) {
            // The negated sum makes the light shine back toward the camera from ahead, to the
            // right and above, which catches the runner's far edge whichever way the camera has
            // swung.
            Aim(rim, -(forward + right * 0.48f + Up * 0.34f));
            rim.cullingMask = RunnersLayerMask();
            colour = Color(1, 0.6f, 0.82f, 1);
            rim.intensity = home ? 0.6f : 0.56f;
        } else {
            Vector3 sunForward = ctx.sunLight ? ctx.sunLight->transform()->forward() : Vector3::forward;
            // Turning the sun's direction about the vertical keeps its downward slope and moves
            // only its heading, by 34 degrees at home and 55 on a run. Without a sun light, world
            // forward stands in.
            Aim(rim, Quaternion::AngleAxis(home ? 34.0f : 55.0f, Up) * sunForward);
            rim.cullingMask = home ? RunnersLayerMask() : EverythingMask;
            colour = home ? Color(1, 0.76f, 0.46f, 1) : Color(1, 0.85f, 0.69f, 1);
            rim.intensity = home ? 0.58f : 0.11f;
        }
        if (bursts.IsBurstSnapActive()) {
            float env = bursts.ComputeBurstShutterEnvelope();
            Color accent = RewardVisuals::RunnerAccent(bursts.state.snapPerformer);
            float m = bursts.state.snapSimple ? 0.35f : 1;
            colour = Mix(colour, Mix(accent, Color::white, 0.2f), C01(0.82f * env * m));
            // The base intensity was assigned afresh above, so this addition cannot build up over
            // frames. With a Jongno run, a full snap and an envelope of 1 it gives 0.56 + 0.76 =
            // 1.32; a simple snap adds only 0.35 of its share.
            rim.intensity += m * env * (bursts.state.snapFull ? 0.76f : 0.56f);
        }
        rim.color = colour;
    }

    if (ctx.beautyFillLight) {
        Light& fill = *ctx.beautyFillLight;
        // A run outside Jongno has no fill light; it is switched off there rather than left at its
        // last setting.
        if (jongno || home) {
            fill.SetEnabled(true);
            fill.cullingMask = home ? RunnersLayerMask() : EverythingMask;
            Aim(fill, jongno ? forward - right * 0.32f - Up * 0.24f : Vector3(0.64f, -0.83f, 0.13f));
            fill.color = jongno ? Color(0.42f, 0.74f, 1, 1) : Color(0.7f, 0.83f, 1, 1);
            fill.intensity = jongno ? (home ? 0.18f : 0.11f) : 0.12f;
        } else {
            fill.SetEnabled(false);
        }
    }

    SyncAtmosphereGrade(jongno);
    SyncCinematicVisuals(jongno, snap, sw, beat, chorus, drop);
}

// The grade of a district is set once when the district changes; the
// per-frame look only touches exposure, contrast, saturation and bloom.
void RunCamera::SyncAtmosphereGrade(bool jongno) {
    // While the stored district is empty the test fails and the grade is written. The district is
    // recorded before the effects are checked for null, so they must exist by the first call: one
    // that appears later stays ungraded until the district changes.
    if (grade.gradedForJongno && *grade.gradedForJongno == jongno) return;
    grade.gradedForJongno = jongno;
    if (ctx.runtimeWhiteBalance) {
        ctx.runtimeWhiteBalance->temperature = jongno ? -4.5f : 4.5f;
        ctx.runtimeWhiteBalance->tint = jongno ? 3 : 1.5f;
    }
    if (ctx.runtimeSmh) {
        ctx.runtimeSmh->shadows = jongno ? Vector4(0.89f, 0.94f, 1.05f, 0) : Vector4(0.93f, 0.96f, 1.03f, -0.02f);
        ctx.runtimeSmh->midtones = jongno ? Vector4(1, 0.985f, 1, 0) : Vector4(1.01f, 0.995f, 0.985f, 0);
        ctx.runtimeSmh->highlights = jongno ? Vector4(1.06f, 0.99f, 1.04f, 0) : Vector4(1.035f, 1.005f, 0.965f, 0);
    }
    if (ctx.runtimeSplitToning) {
        ctx.runtimeSplitToning->highlights = jongno ? Color(1, 0.9f, 0.82f, 1) : Color(1, 0.905f, 0.795f, 1);
        ctx.runtimeSplitToning->shadows = jongno ? Color(0.58f, 0.76f, 1, 1) : Color(0.72f, 0.83f, 0.99f, 1);
        ctx.runtimeSplitToning->balance = jongno ? -4.0f : 6.0f;
    }
}

// The order matters here: the sun veil is eased first because the exposure and the bloom below
// both read it, and the exposure offset is eased before it goes into the colour adjustment.
void RunCamera::SyncCinematicVisuals(bool jongno, bool snap, float sw, float beat, float chorus, float drop) {
    bool home = ctx.IsHome;
    bool activeRun = !home && ctx.run && !ctx.run->Complete() && !ctx.paused;
    const GraphicsTierSpec& tierValues = GraphicsQuality::ValuesOf(ctx.graphicsTier);
    Transform* cam = ctx.followCamera ? ctx.followCamera->transform() : nullptr;
    float dtc = ClampedDt(Time::unscaledDeltaTime());
    // A snap lands on the target at once; otherwise the value covers a share of the remaining gap
    // set by the rate and the frame time.
    auto ease = [&](float& value, float target, float rate) {
        value = snap ? target : value + (target - value) * Ease(rate, dtc);
    };

    if (ctx.homeDof) {
        DepthOfField& dof = *ctx.homeDof;
        // The home branch reads dof.active but does not write it, so whether home blurs at all is
        // decided elsewhere. The two branches below do write it.
        if (home) {
            dof.mode = DepthOfFieldMode::Bokeh;
            dof.bladeCount = 9;
            dof.bladeCurvature = 1;
            dof.focalLength = jongno ? (ctx.homeFullLook ? 86 : 82) : (ctx.homeFullLook ? 85 : 78);
            dof.aperture = jongno ? (ctx.homeFullLook ? 2.2f : 1.9f) : (ctx.homeFullLook ? 2.5f : 2.2f);
            int featured = ctx.HomeFeaturedPerformer();
            // The featured index may be out of range and a view slot may be empty; in either case
            // the focus distance stays as it was.
            if (dof.active && cam && featured >= 0 && featured < static_cast<int>(ctx.views.size()) &&
                ctx.views[featured])
                dof.focusDistance =
                    std::clamp((cam->position() - ctx.views[featured]->FramingFace()).magnitude() + 0.02f, 0.9f, 9.0f);
        } else if (sw < 0.35f && activeRun && tierValues.HomeDof && ctx.subject >= 0) {
            dof.active = ctx.subject < ctx.run->Count();
            if (dof.active && cam) {
                float c = C01(state.broadcastClose);
                RunnerView* view = ctx.RunView(ctx.subject);
                Vector3 p = state.focus;
                // The focus point slides from 1.15 m up the body to the face as the close shot
                // comes in, so a tight lens is sharp on the eyes.
                if (view && view->Root()) p = Lerp(view->Root()->position() + Up * 1.15f, view->FramingFace(), c);
                float dist = std::clamp((cam->position() - p).magnitude(), 0.9f, 18.0f);
                if (Application::isMobilePlatform()) {
                    dof.mode = DepthOfFieldMode::Gaussian;
                    // The Gaussian blur is given a band behind the runner instead of a focus
                    // distance. With the runner 4 m away in a full close shot it starts at 6.2 m
                    // and is complete at 15.2 m; in a wide shot it starts at 9.5 m and ends at
                    // 29.5 m.
                    dof.gaussianStart = dist + Lerp(5.5f, 2.2f, c);
                    dof.gaussianEnd = dof.gaussianStart + Lerp(20, 9, c);
                    // The coast shot takes away up to 70 percent of the blur, since its background
                    // is part of the picture.
                    dof.gaussianMaxRadius = (1 - 0.7f * state.broadcastCoast) * Lerp(0.2f, 0.72f, c);
                } else {
                    dof.mode = DepthOfFieldMode::Bokeh;
                    dof.focusDistance = dist;
                    // A higher f-number means deeper focus. The close shot opens from 8 to 2.8,
                    // tracking pulls toward 5.6 as far as the close shot is not in charge, and the
                    // coast shot, applied last, stops down to 16.
                    float aperture =
                        Lerp(Lerp(8, 2.8f, c), 5.6f, C01(state.broadcastTracking * (1 - state.broadcastClose)));
                    dof.aperture = Lerp(aperture, 16, C01(state.broadcastCoast));
                    // The blur's lens is derived from the camera's current field of view, so the
                    // two stay in step while the view zooms.
                    dof.focalLength = FocalLengthForFov(ctx.followCamera->fieldOfView);
                }
            }
        } else {
            dof.active = false;
        }
    }

    SyncLocalRunnerSpotFill(jongno, activeRun, sw);

    // Looking into the low sun veils the picture a little.
    float veilTarget = 0;
    if (!jongno && ctx.sunLight && cam) {
        Vector3 toSun = -ctx.sunLight->transform()->forward();
        Vector3 look = cam->forward();
        // An angle with a zero vector has no meaning, so that case counts as looking straight into
        // the sun.
        float theta = toSun.sqrMagnitude() > 0 && look.sqrMagnitude() > 0 ? Vector3::Angle(look, toSun) : 0;
        // The ramp's argument is 0 at 25 degrees from the sun, 0.5 at 15.5 and 1 at 6. The survey
        // weight fades the veil out on the overhead shot.
        veilTarget = (1 - sw) * Smooth((25 - theta) / 19);
    }
    ease(grade.cinematicSunVeil, veilTarget, 6);
    float veil = grade.cinematicSunVeil;

    SyncCinematicFog(jongno, sw);

    float exposureTarget = 0;
    // At home and after the finish the target stays 0, so the offset drifts back to neutral
    // instead of jumping.
    if (!home && ctx.run && !ctx.run->Complete()) {
        if (jongno) {
            exposureTarget = 0.05f * std::max(state.broadcastClose, state.broadcastTracking);
        } else {
            bool plainCourse = ctx.activeCourse && !ctx.activeCourse->IsScenic();
            // A plain course is held 0.11 darker. In a full close shot without veil that becomes
            // -0.11 + 0.09 = -0.02, while a scenic coast shot at full weight is lifted by 0.24.
            exposureTarget = (plainCourse ? -0.11f : 0) + 0.24f * state.broadcastCoast +
                             0.09f * std::max(state.broadcastClose, 0.65f * state.broadcastTracking) - 0.06f * veil;
        }
    }
    ease(grade.cinematicExposureOffset, exposureTarget, 2.5f);

    float env = bursts.ComputeBurstShutterEnvelope();
    float e = bursts.state.snapElapsed;
    bool swelling = bursts.IsBurstSnapActive() && !bursts.state.snapSimple;
    // Rises over the first 0.16 s, holds, and fades between 1.02 s and 1.46 s; at 1.24 s the fade
    // is half done. ApplyBurstSnapCamera ends on the same times, so colour and camera move let go
    // together. A simple snap has no swell.
    float swell = swelling ? Smooth(e / 0.16f) * (1 - Smooth((e - 1.02f) / 0.44f)) : 0;
    bool fullSnap = bursts.state.snapFull;
    Color accent = RewardVisuals::RunnerAccent(bursts.state.snapPerformer);

    if (ctx.runtimeColorAdj) {
        float exposure = jongno ? 0.1f : home ? 0.02f : 0.15f;
        float contrast = jongno ? 17.5f : home ? 17 : 14;
        float saturation = jongno ? 11 : home ? 8.5f : 6.5f;
        // The burst darkens the frame while contrast and saturation rise. With envelope and swell
        // both at 1 and no offset, a coastal run goes from 0.15 to -0.11.
        ctx.runtimeColorAdj->postExposure = exposure + grade.cinematicExposureOffset - 0.18f * env - 0.08f * swell;
        ctx.runtimeColorAdj->contrast = contrast + 6 * env + 3.5f * swell;
        ctx.runtimeColorAdj->saturation = saturation + 6 * env + 3 * swell;
    }
    if (ctx.runtimeVignette) {
        float base = !home ? 0.14f : jongno ? 0.18f : 0.155f;
        ctx.runtimeVignette->intensity = Lerp(base, 0.24f, C01(std::max(env, 0.72f * swell)));
    }
    if (ctx.runtimeFilmGrain) {
        ctx.runtimeFilmGrain->active = home && tierValues.HomeDof;
        if (ctx.runtimeFilmGrain->active) {
            ctx.runtimeFilmGrain->intensity = jongno ? 0.075f : 0.052f;
            ctx.runtimeFilmGrain->response = 0.82f;
        }
    }
    if (ctx.runtimeBloom) {
        Bloom& bloom = *ctx.runtimeBloom;
        float threshold = jongno ? (home ? 0.82f : 0.88f) : (home ? 0.98f : 1.04f);
        float intensity = jongno ? (home ? 0.42f : 0.36f) : (home ? 0.24f : 0.22f);
        float scatter = jongno ? 0.78f : (home ? 0.74f : 0.72f);
        float pulse = 0;
        // The music moves the bloom only in an encounter of an active run. Drop, chorus and beat
        // at 1 during a full burst add 0.14 + 0.115 + 0.06 = 0.315.
        if (activeRun && ctx.run->Encounter())
            pulse = 0.14f * drop + (0.04f + 0.075f * chorus) * beat + (ctx.run->FullBurstActive() ? 0.06f : 0);
        // Bursts and veil draw the threshold toward 0.88. On a coastal run that lowers it from
        // 1.04, so more of the picture glows: a full veil alone gives 0.96.
        bloom.threshold = Lerp(threshold, 0.88f, C01(std::max({env, 0.45f * swell, 0.5f * veil})));
        bloom.scatter =
            Lerp(scatter, Lerp(std::max(scatter, 0.76f), 0.82f, C01(veil)), C01(std::max(veil, 0.6f * swell)));
        Color tint = jongno ? Color(1, 0.92f, 0.88f, 1) : Color(1, 0.95f, 0.9f, 1);
        if (swell > 0.01f) tint = Mix(tint, Mix(accent, Color::white, 0.45f), C01(0.52f * swell));
        bloom.tint = tint;
        float target = intensity + pulse + 0.11f * veil + std::max(env, 0.72f * swell) * (fullSnap ? 0.16f : 0.12f);
        // Only the intensity is eased here, fast enough to follow the beat; threshold, scatter and
        // tint are written directly because their inputs already move smoothly.
        ease(bloom.intensity, target, 14);
    }

    // The engine has no temporal antialiasing: the top tier's run setting
    // takes its best one, SMAA.
    if (!Application::isBatchMode() && !Application::isMobilePlatform() && ctx.followCamera &&
        ctx.followCamera->renderPostProcessing) {
        AntiAliasingMode mode =
            !home && ctx.graphicsTier == GraphicsTier::Ultra ? AntiAliasingMode::Smaa : tierValues.AntiAliasing;
        if (ctx.followCamera->antialiasing != mode) ctx.followCamera->antialiasing = mode;
    }
}

// A small spot from the camera's side keeps the followed face lit, strongest
// when the camera stands on the face's shadow side.
void RunCamera::SyncLocalRunnerSpotFill(bool jongno, bool activeRun, float sw) {
    // The spot is derived from the face, the camera and the sun, all flattened to the ground
    // plane, so the camera's height does not change which side it takes.
    if (!ctx.runnerSpotFillLight) return;
    Light& spot = *ctx.runnerSpotFillLight;
    bool home = ctx.IsHome;
    RunnerView* target = nullptr;
    if (home) {
        int featured = ctx.HomeFeaturedPerformer();
        if (featured >= 0 && featured < static_cast<int>(ctx.views.size())) target = ctx.views[featured].get();
    } else if (ctx.run && ctx.subject >= 0 && ctx.subject < ctx.run->Count()) {
        target = ctx.RunView(ctx.subject);
    }
    if (!target || !target->Root() || !ctx.followCamera) {
        spot.SetEnabled(false);
        return;
    }
    Vector3 p = target->FramingFace();
    Vector3 flat = Horizontal(ctx.followCamera->transform()->position() - p);
    // Points from the face to the camera. A camera within about 3 cm of straight above has no
    // usable heading, so the runner's own forward is taken.
    Vector3 t = flat.sqrMagnitude() <= 0.001f ? target->Root()->forward() : flat.normalized();
    Vector3 s = Vector3::Cross(Up, t).normalized();
    Vector3 sunFlat = ctx.sunLight ? -Horizontal(ctx.sunLight->transform()->forward()) : Vector3::zero;
    // Points toward the sun. With no sun, or one straight overhead, it is assumed to be behind the
    // runner, which asks for the strongest fill.
    Vector3 w = sunFlat.sqrMagnitude() <= 0.001f ? -t : sunFlat.normalized();
    // Chooses the side of the camera line on which the sun stands, so the spot agrees with the
    // sunlight instead of crossing it.
    float sigma = Vector3::Dot(s, w) >= 0 ? 1.0f : -1.0f;

    // On a run this is about 2.5 m from the face and at home about 2.6 m, well inside the spot's
    // range of 5.4.
    Vector3 position = home ? p + t * 1.82f + s * (1.58f * sigma) + Up * 1.06f
                            : p + t * 1.9f + s * (1.35f * sigma) + Up * 0.95f;
    spot.transform()->SetPosition(position);
    Vector3 aim = p - Up * 0.18f - position;
    if (aim.sqrMagnitude() > 1e-10f) spot.transform()->SetRotation(Quaternion::LookRotation(aim, Up));
    // 0 when the sun is behind the runner or square to the camera line, and 1 once it is within 60
    // degrees of the camera's side, where the face is already lit.
    float back = C01(2 * Vector3::Dot(t, w));

    float k;
    if (home) {
        k = jongno ? 1.72f : 0.58f;
    } else {
        float v = 1 - C01(std::max(sw, state.broadcastCoast));
        float cl = C01(std::max(state.broadcastClose, 0.65f * state.broadcastTracking));
        // Jongno keeps at least 45 percent of its fill in overhead and coast shots; elsewhere the
        // fill fades out completely with them.
        k = jongno ? (0.85f + 0.6f * cl) * Lerp(0.45f, 1, C01(v)) : v * (0.32f + 0.63f * cl);
    }
    if (bursts.IsBurstSnapActive()) k += 0.38f * bursts.ComputeBurstShutterEnvelope();
    spot.color = jongno ? Color(1, 0.9f, 0.78f, 1) : home ? Color(1, 0.93f, 0.84f, 1) : Color(0.95f, 0.96f, 1, 1);
    float low = !home ? 3 : jongno ? 1.55f : 1.98f;
    // On a coastal run in a full close shot k is 0.95, giving 2.85 with the sun behind the runner
    // and 0.95 with the sun on the face.
    float intensity = k * Lerp(low, 1, back);
    if (!home && !activeRun) intensity *= 0.5f;
    spot.intensity = intensity;
    spot.SetEnabled(intensity > 0.01f);
}

void RunCamera::SyncCinematicFog(bool jongno, float sw) {
    if (jongno) return;  // the night atmosphere owns Seoul's fog
    RenderSettings& scene = RenderSettings::Current();
    // The run's fog overwrites the shared scene settings, so home has to put back the values
    // InitCinematicRig stored.
    if (ctx.IsHome) {
        scene.fogColor = grade.baseFogColor;
        scene.fogDensity = grade.baseFogDensity;
        return;
    }
    bool plainCourse = ctx.activeCourse && !ctx.activeCourse->IsScenic();
    // The weights can add up past 1, hence the clamp. A plain course seen from overhead gives 0.45
    // + 0.35 = 0.8 of the cooler colour.
    float a = C01(0.45f * sw + 0.55f * state.broadcastCoast + (plainCourse ? 0.35f : 0));
    Color colour = Mix(Color(0.73f, 0.67f, 0.65f, 1), Color(0.64f, 0.69f, 0.76f, 1), a);
    colour.a = 1;
    scene.fogColor = colour;
    // The fog thins as the view opens, so the distance stays readable: a full coast shot alone
    // uses 0.7 of the way, about 0.0045.
    scene.fogDensity = Lerp(0.0054f, 0.0041f, C01(0.7f * state.broadcastCoast + sw));
}

}  // namespace vestrel
