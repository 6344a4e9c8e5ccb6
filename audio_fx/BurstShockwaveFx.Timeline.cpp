/*
 * Computes the look of a burst effect at a given age in seconds. Sample turns the age into several
 * progress values, poses the layers and writes their colours and opacity; it skips a layer whose
 * transform is null, so one path serves both small and full layer sets. Simple mode branches off
 * early into SampleSimple. Poses and colours come from the age and the settings stored by Init and
 * are not accumulated between frames, so the motion does not depend on the frame rate.
 */
#include <algorithm>
#include <cmath>

#include "audio_fx/BurstFxMath.h"
#include "audio_fx/BurstShockwaveFx.h"
#include "engine/core/Transform.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"

namespace vestrel {
namespace {
using namespace burstfx;
Quaternion TurnY(float deg) { return Quaternion::Euler(0, deg, 0); }
Quaternion TurnZ(float deg) { return Quaternion::Euler(0, 0, deg); }
// Leaves the position alone; layers that travel set it separately, in the effect's local space,
// where z follows the facing given at spawn.
void Place(Transform* t, Vector3 scale, Quaternion rotation) {
    t->SetLocalScale(scale);
    t->SetLocalRotation(rotation);
}
}  // namespace

void BurstShockwaveFx::Sample(float t) {
    float l = C01(t / duration);
    // Cubic ease-out: halfway through, l = 0.5 gives e = 1 - 0.125 = 0.875, so growth is nearly
    // done while the fades still run.
    float e = 1 - (1 - l) * (1 - l) * (1 - l);
    // Has to come before the fantasy timings: points such as 0.84 and 1.24 seconds lie past the
    // 0.66 second life of simple mode.
    if (simpleMode) {
        SampleSimple(t, l, e);
        return;
    }
    float hdr = fullBurst ? 2.05f : 1.75f;
    bool eclipse = style == BurstStyle::EclipseSnap;
    bool palm = style == BurstStyle::MartialPalm;
    bool heal = style == BurstStyle::HealBloom;
    // Fade-out progress from second a to the end of life: with a = 0.84 and duration = 1.36, t =
    // 1.1 passes 0.26 / 0.52 = 0.5 to Ease. A duration equal to a would divide by zero, so that
    // case counts as no fade.
    auto tail = [&](float a) { return duration == a ? 0.0f : Ease((t - a) / (duration - a)); };

    if (backdropTransform) {
        float s = Lerp(7, 9.8f, e);
        Place(backdropTransform, {s, 11.2f, s}, TurnY(12 * t));
        float a = (fullBurst ? 0.6f : 0.48f) * Ease(t / 0.14f) * (1 - tail(0.84f));
        SetAlphaMist(backdropMat.get(), backdropColor, mistColor, a, t);
    }
    if (raysTransform) {
        float w = Lerp(2, 4.1f, e);
        Place(raysTransform, {w, Lerp(4.6f, 8.2f, e), w}, TurnY((eclipse ? -38.0f : 32.0f) * t));
        SetDualHdrColor(raysMat.get(), primaryColor, secondaryColor, 0.68f, 0.8f * Ease(t / 0.12f) * (1 - tail(0.62f)),
                        hdr * 0.72f, t);
    }

    // The sigil group runs on its own 1.24 second clock and finishes before the 1.36 second effect
    // does. Disc, sigil and upper tier share w and sigilAlpha to stay in proportion: a full burst
    // ends with w = 7.6, a disc scale of 8.512 and an upper tier of 4.864.
    float s = C01(t / SigilDuration);
    float u = 1 - std::pow(1 - s, 3.4f);
    float w = isMiniMateFx ? Lerp(0.85f, 2.75f, u) : fullBurst ? Lerp(1.35f, 7.6f, u) : Lerp(1.35f, 6.1f, u);
    float sigilAlpha = Window(s, 0.07f, 0.64f, 0.36f);
    if (backingDiscTransform) {
        backingDiscTransform->SetLocalScale({1.12f * w, 1, 1.12f * w});
        SetAlphaColor(backingDiscMat.get(), backdropColor, sigilAlpha * (isMiniMateFx ? 0.42f : 0.78f), t);
    }
    if (sigilTransform) {
        Place(sigilTransform, {w, 1, w}, TurnY((eclipse ? -62.0f : heal ? 38.0f : 52.0f) * t));
        SetDualHdrColor(sigilMat.get(), secondaryColor, primaryColor, 0.58f, sigilAlpha, hdr * 1.15f, t);
    }
    if (upperSigilTransform) {
        // Opposite in sign to the lower sigil's spin for each style, so the two tiers
        // counter-rotate.
        float k = eclipse ? 88.0f : -74.0f;
        float tier = Lerp(0.5f, 0.64f, u) * w;
        upperSigilTransform->SetLocalPosition({0, Lerp(0.18f, 0.52f, u), 0});
        Place(upperSigilTransform, {tier, 1, tier}, TurnY(k * t + 22));
        SetDualHdrColor(upperSigilMat.get(), tertiaryColor, primaryColor, 0.65f, sigilAlpha * 0.62f, hdr * 0.96f, t);
    }
    if (ringTransform) {
        // The order of the tests matters: the mate size wins over any style, and a heal burst
        // stays at 15 even when it is a full burst.
        float target = isMiniMateFx ? 4.0f : heal ? 15.0f : fullBurst ? 24.0f : 18.0f;
        float c = Lerp(0.85f, target, e);
        if (palm && !isMiniMateFx) {
            // The palm's ring travels forward and stretches along its path: at e = 1 a full burst
            // scales to 0.76 * 24 = 18.24 across and 1.22 * 24 = 29.28 along z.
            ringTransform->SetLocalPosition({0, 0.06f, Lerp(0.6f, 10.2f, e)});
            ringTransform->SetLocalScale({0.76f * c, 1, 1.22f * c});
        } else {
            ringTransform->SetLocalScale({c, 1, c});
        }
        SetDualHdrColor(ringMat.get(), primaryColor, tertiaryColor, 0.45f, Window(l, 0.04f, 0.46f, 0.54f), hdr * 1.05f, t);
    }
    if (beamTransform) {
        // The beam is brightest at the start and fades with the square of what is left: b = 0.5
        // gives 0.25 * 0.44 = 0.11. A heal stretches this over 0.78 seconds instead of 0.48.
        float b = C01(t / (heal ? 0.78f : FlashDuration));
        float open = C01(1 - (1 - b) * (1 - b));
        float width = isMiniMateFx ? 0.95f : 0.75f + (fullBurst ? 1.4f : 1.0f) * open;
        float height = fullBurst ? Lerp(4.4f, 7.2f, b) : Lerp(4.4f, 5.8f, b);
        Place(beamTransform, {width, height, width}, TurnY(48 * t));
        SetDualHdrColor(beamMat.get(), primaryColor, secondaryColor, 0.55f,
                        (1 - b) * (1 - b) * (isMiniMateFx ? 0.40f : 0.44f), hdr * 0.82f, t);
    }
    if (secondaryRingTransform) {
        // Trails the main ring by 0.11 seconds. Until then a is 0 and alpha is forced to 0, which
        // hides the ring while it waits; the remaining 1.25 seconds become its own progress d.
        float a = std::max(t - 0.11f, 0.0f);
        float d = C01(a / (duration - 0.11f));
        float q = C01(1 - std::pow(1 - d, 2.7f));
        if (palm) secondaryRingTransform->SetLocalPosition({0, 0.07f, Lerp(0.4f, 6.8f, q)});
        float c = Lerp(0.7f, 20.5f, q);
        secondaryRingTransform->SetLocalScale({c, 1, c});
        float alpha = a > 0 ? Window(d, 0.06f, 0.48f, 0.52f) : 0.0f;
        SetDualHdrColor(secondaryRingMat.get(), secondaryColor, primaryColor, 0.52f, alpha, hdr * 0.95f, t);
    }

    // One 1.12 second clock drives the ribbon, the swarm and the hero constructs, which keeps them
    // in step.
    float hu = C01(t / 1.12f);
    float hEase = 1 - std::pow(1 - hu, 2.8f);
    float hAlpha = Window(hu, 0.08f, 0.6f, 0.4f);
    float f = C01(hEase);
    if (ribbonTransform) {
        if (palm) {
            ribbonTransform->SetLocalPosition({0.06f, 1.06f, Lerp(0.55f, 1.15f, f)});
            float m = Lerp(0.58f, 1.18f, f);
            // Turns about z, the axis this ribbon advances along, where the other styles turn
            // about the vertical.
            Place(ribbonTransform, {m, m, Lerp(0.55f, 1.45f, f)}, TurnZ(240 * t));
            SetDualHdrColor(ribbonMat.get(), secondaryColor, tertiaryColor, 0.78f, hAlpha * 0.96f, hdr * 1.22f, t);
        } else {
            ribbonTransform->SetLocalPosition({0, Lerp(-0.08f, 0.34f, f), 0});
            float m = Lerp(0.75f, 1.38f, f);
            Place(ribbonTransform, {m, Lerp(0.78f, 1.3f, f), m}, TurnY((eclipse ? -170.0f : 155.0f) * t));
            SetDualHdrColor(ribbonMat.get(), primaryColor, tertiaryColor, 0.85f, hAlpha * 0.94f, hdr * 1.16f, t);
        }
    }
    if (swarmTransform) {
        if (isMiniMateFx) {
            float m = Lerp(0.6f, 1.15f, f);
            swarmTransform->SetLocalPosition({0, Lerp(0.05f, 1.15f, f), 0});
            swarmTransform->SetLocalScale({m, Lerp(0.85f, 1.35f, f), m});
        } else {
            float m = Lerp(0.72f, 1.65f, f), h = Lerp(0.02f, 1.25f, f);
            if (palm) {
                swarmTransform->SetLocalPosition({0, 0.35f + 0.35f * h, Lerp(0.35f, 3.2f, f)});
                swarmTransform->SetLocalScale({1.05f * m, 0.95f * m, 1.45f * m});
            } else {
                swarmTransform->SetLocalPosition({0, h, 0});
                swarmTransform->SetLocalScale({m, Lerp(0.85f, 1.35f, f), m});
            }
        }
        swarmTransform->SetLocalRotation(TurnY((eclipse ? -95.0f : 82.0f) * t));
        SetDualHdrColor(swarmMat.get(), secondaryColor, primaryColor, 0.68f, hAlpha * (isMiniMateFx ? 0.82f : 1.0f),
                        hdr * 1.35f, t);
    }
    SampleHeroConstructs(t, hu, hEase, hAlpha, hdr);
    if (impactLight) {
        // Window gets seconds here, not a progress value as in the layer calls. The sine below
        // sways the colour mix between 0.10 and 0.60.
        impactLight->intensity = Window(t, 0.08f, 0.18f, 0.87f) * (fullBurst ? 1.65f : 1.25f);
        impactLight->color = Color::Lerp(primaryColor, secondaryColor, C01(0.35f + 0.25f * std::sin(9 * t)));
    }
}

void BurstShockwaveFx::SampleSimple(float t, float u, float easeOut) {
    easeOut = C01(easeOut);
    float g = fullBurst ? 1.65f : 1.45f;
    if (sigilTransform) {
        float s = Lerp(0.95f, isMiniMateFx ? 2.1f : 3.45f, easeOut);
        Place(sigilTransform, {s, 1, s}, TurnY(28 * t));
        SetDualHdrColor(sigilMat.get(), secondaryColor, primaryColor, 0.45f, 0.72f * Window(u, 0.08f, 0.45f, 0.55f),
                        g * 0.95f, t);
    }
    if (ringTransform) {
        float r = Lerp(0.85f, isMiniMateFx ? 3.2f : fullBurst ? 9.5f : 7.8f, easeOut);
        ringTransform->SetLocalScale({r, 1, r});
        SetDualHdrColor(ringMat.get(), primaryColor, secondaryColor, 0.3f, 0.88f * Window(u, 0.06f, 0.38f, 0.62f), g, t);
    }
}

}  // namespace vestrel
