/*
 * Builds and animates the large centrepiece layers of a burst, up to four per style. Constant
 * tables say which shared mesh and texture each layer uses, and CreateHeroLayers puts table row k
 * into slot A, B, C or D together with its material. SampleHeroConstructs then recomputes each
 * pose and colour from the time and curve values it is given, keeping nothing between calls. The
 * two are tied by row order: the pose written for slot B assumes the mesh in the second row of
 * that style's table, so reordering a table means reordering the sampler too.
 */
#include <algorithm>
#include <cmath>
#include <span>

#include "audio_fx/BurstFxAssets.h"
#include "audio_fx/BurstFxMath.h"
#include "audio_fx/BurstShockwaveFx.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"

namespace vestrel {
namespace {
using namespace burstfx;
// Values are local to the parent, so a pose moves and turns with the burst itself.
void Pose(Transform* t, Vector3 position, Vector3 scale, Quaternion rotation) {
    t->SetLocalPositionAndRotation(position, rotation);
    t->SetLocalScale(scale);
}

// One hero layer of a style: what it draws and how its material flows.
struct HeroLayer {
    const char* label;
    // Pointers to members let the tables be plain constants: the real mesh and texture are looked
    // up in the shared assets only when a layer is created.
    std::shared_ptr<Mesh> BurstFxAssets::*mesh;
    std::shared_ptr<Texture2D> BurstFxAssets::*texture;
    bool additive;
    float height;
    // When false, ConfigureFlow is not called and the flow numbers are ignored.
    bool flows;
    // Handed to ConfigureFlow one by one in this order.
    float flow[7];
};

using A = BurstFxAssets;
// Also the table for a style without a case of its own. Its three rows leave slot D untouched.
const HeroLayer StompHeroes[] = {
    {"AstrolabeBandA", &A::torusBandMesh, &A::runeBandTexture, true, 1.02f, true, {0.75f, 0, 3, 2, 0.2f, 0.4f, 0.26f}},
    {"AstrolabeBandB", &A::torusBandMesh, &A::runeBandTexture, true, 1.12f, true, {-0.68f, 0, 3, 2, 0.2f, 0.4f, 0.26f}},
    {"CelestialBackHalo", &A::verticalQuadMesh, &A::arcaneAstrolabeTexture, true, 1.32f, true, {0, 0, 4, 0, 0.2f, 0, 0.28f}},
};
// Fills all four slots. The two blades differ only in the sign of their first flow value, and the
// sampler mirrors their tilt and roll as well.
const HeroLayer PalmHeroes[] = {
    {"QiVortexCone", &A::qiConeMesh, &A::qiVortexTexture, true, 1.05f, true, {0.55f, -2.2f, 4, 1, 0.24f, 0.4f, 0.15f}},
    {"PalmBaguaSeal", &A::verticalQuadMesh, &A::baguaTaijiTexture, true, 1.06f, true, {0, 0, 3, 0, 0.18f, 0, 0.22f}},
    {"QiCrescentBladeA", &A::crescentArcMesh, &A::crescentBladeTexture, true, 1.08f, true, {-1.4f, 0, 3, 1, 0.22f, 0.35f, 0.15f}},
    {"QiCrescentBladeB", &A::crescentArcMesh, &A::crescentBladeTexture, true, 1.08f, true, {1.4f, 0, 3, 1, 0.22f, 0.35f, 0.15f}},
};
const HeroLayer BloomHeroes[] = {
    {"SacredLotusCrown", &A::lotusCrownMesh, &A::lotusPetalTexture, true, 0.08f, true, {0, -0.45f, 2, 1, 0.2f, 0.45f, 0.22f}},
    {"HealHaloLower", &A::torusBandMesh, &A::runeBandTexture, true, 0.32f, true, {0.65f, 0, 3, 2, 0.18f, 0.3f, 0.22f}},
    {"HealHaloUpper", &A::flatQuadMesh, &A::lotusMandalaTexture, true, 0.72f, true, {0, 0, 3, 0, 0.18f, 0, 0.24f}},
};
// The core is the one hero layer that is not additive: a near-black disc has to cover what lies
// behind it, and adding black would show nothing.
const HeroLayer EclipseHeroes[] = {
    {"EclipseMoonCore", &A::verticalQuadMesh, &A::moonCoreTexture, false, 1.44f, false, {}},
    {"EclipseCoronaHalo", &A::verticalQuadMesh, &A::eclipseSigilTexture, true, 1.44f, true, {0, 0, 4, 0, 0.22f, 0, 0.28f}},
    {"VoidSlashArcA", &A::crescentArcMesh, &A::crescentBladeTexture, true, 1.08f, true, {-1.8f, 0, 3, 1, 0.22f, 0.35f, 0.18f}},
    {"VoidSlashArcB", &A::crescentArcMesh, &A::crescentBladeTexture, true, 1.18f, true, {1.8f, 0, 3, 1, 0.22f, 0.35f, 0.18f}},
};
}  // namespace

// Each table needs at least three rows, because the sampler tests only slots A and D for null, and
// at most four, the number of slots below.
void BurstShockwaveFx::CreateHeroLayers() {
    std::span<const HeroLayer> specs;
    switch (style) {
        case BurstStyle::MartialPalm: specs = PalmHeroes; break;
        case BurstStyle::HealBloom: specs = BloomHeroes; break;
        case BurstStyle::EclipseSnap: specs = EclipseHeroes; break;
        default: specs = StompHeroes; break;
    }
    // Both arrays hold the addresses of the members, in the same order, so that the loop can fill
    // them by row index.
    Transform** layers[] = {&heroA, &heroB, &heroC, &heroD};
    std::shared_ptr<Material>* mats[] = {&heroMatA, &heroMatB, &heroMatC, &heroMatD};
    BurstFxAssets& assets = BurstFxAssets::Shared();
    for (size_t k = 0; k < specs.size(); ++k) {
        const HeroLayer& h = specs[k];
        *layers[k] = CreateLayer(h.label, assets.*h.mesh, assets.*h.texture, *mats[k], h.height, h.additive);
        // Comes after CreateLayer, since it takes the material from the slot that call was given.
        if (h.flows)
            ConfigureFlow(mats[k]->get(), h.flow[0], h.flow[1], h.flow[2], h.flow[3], h.flow[4], h.flow[5], h.flow[6]);
    }
}

// Growth follows hEase, opacity hAlpha and spin t. Without a first layer there is nothing to pose
// and the call does nothing.
void BurstShockwaveFx::SampleHeroConstructs(float t, float hu, float hEase, float hAlpha, float hdr) {
    if (!heroA) return;
    // Clamped here because some scales add e directly, such as 1.25 + e, without the clamp inside
    // Lerp.
    float e = C01(hEase);
    // Local forward, kept when there is no camera or it stands almost straight above or below.
    Vector3 f{0, 0, 1};
    // Only the stomp's halo and the eclipse discs turn to the camera.
    bool faces = style != BurstStyle::MartialPalm && style != BurstStyle::HealBloom;
    if (faces) {
        if (Camera* cam = Camera::main()) {
            Vector3 v = cam->transform()->position() - transform()->position();
            // Dropping the height keeps the discs upright: they turn about the vertical only.
            v.y = 0;
            // A squared length, so the camera must be more than 0.1 units away horizontally for
            // its direction to count.
            if (v.sqrMagnitude() > 0.01f) {
                float m = v.magnitude();
                Vector3 dir = m > 0.00001f ? v / m : Vector3::zero;
                // The poses are local, so the world direction must be brought into the burst's own
                // frame.
                f = transform()->InverseTransformDirection(dir);
            }
        }
    }
    Quaternion look = Quaternion::LookRotation(f, Vector3::up);
    Material *ma = heroMatA.get(), *mb = heroMatB.get(), *mc = heroMatC.get(), *md = heroMatD.get();
    switch (style) {
        case BurstStyle::MartialPalm: {
            float cone = Lerp(0.55f, 1.85f, e), seal = Lerp(0.95f, 2.75f, e);
            // The cone stretches along z far more than it widens. At e = 0.5 it is 1.2 across and
            // 3.9 long.
            Pose(heroA, {0.06f, 1.06f, 0.78f}, {cone, cone, Lerp(1.2f, 6.6f, e)}, Quaternion::Euler(0, 0, 180 * t));
            SetDualHdrColor(ma, primaryColor, secondaryColor, 0.85f, hAlpha * 0.78f, hdr * 1.05f, t);
            Pose(heroB, {0.05f, 1.08f, Lerp(0.75f, 1.85f, e)}, {seal, seal, 1}, Quaternion::Euler(0, 0, -95 * t));
            SetDualHdrColor(mb, tertiaryColor, secondaryColor, 0.65f, hAlpha * 0.92f, hdr * 1.08f, t);
            float a = Lerp(1.35f, 4.1f, e);
            Pose(heroC, {0, 1.04f, Lerp(0.85f, 5.2f, e)}, {a, 0.55f * a, a}, Quaternion::Euler(16, 0, 35 * t + 22));
            SetDualHdrColor(mc, secondaryColor, tertiaryColor, 0.7f, hAlpha * 0.9f, hdr * 1.12f, t);
            if (heroD) {
                float b = Lerp(1.15f, 3.6f, e);
                // Mirrors the first blade with opposite tilt, start angle and spin, and trails it:
                // at e = 1 it is at z = 3.8 against 5.2.
                Pose(heroD, {0, 1.08f, Lerp(0.7f, 3.8f, e)}, {b, 0.55f * b, b}, Quaternion::Euler(-16, 0, -38 * t - 22));
                SetDualHdrColor(md, primaryColor, secondaryColor, 0.75f, hAlpha * 0.86f, hdr * 1.1f, t);
            }
            break;
        }
        case BurstStyle::HealBloom: {
            float crown = Lerp(0.78f, 1.42f, e);
            // Height has its own curve and is full once hu reaches 1 / 1.35, about 0.74, whatever
            // the width is doing then.
            Pose(heroA, {0, 0.04f, 0}, {crown, Lerp(0.68f, 1.28f, Ease(1.35f * hu)), crown}, Quaternion::Euler(0, 34 * t, 0));
            SetDualHdrColor(ma, primaryColor, secondaryColor, 0.76f, hAlpha * 0.98f, hdr * 1.24f, t);
            Pose(heroB, {0, Lerp(0.3f, 1.85f, e), 0}, {1.25f + e, 0.32f, 1.25f + e}, Quaternion::Euler(10, 92 * t, -8));
            SetDualHdrColor(mb, secondaryColor, tertiaryColor, 0.65f, hAlpha * 0.94f, hdr * 1.14f, t);
            float halo = Lerp(1.05f, 2.2f, e);
            Pose(heroC, {0, Lerp(0.55f, 2.25f, e), 0}, {halo, 1, halo}, Quaternion::Euler(0, -68 * t, 0));
            SetDualHdrColor(mc, tertiaryColor, primaryColor, 0.65f, hAlpha * 0.85f, hdr * 1.05f, t);
            break;
        }
        case BurstStyle::EclipseSnap: {
            float k = Lerp(1.65f, 2.25f, hEase);
            // f points to the camera, so subtracting it sets the discs behind the burst's centre
            // as the viewer sees it.
            Vector3 p = Vector3(0, 1.18f, 0) - f * 0.62f;
            // A further 0.04 back, so the halo lies in front of the dark core and the two do not
            // share a plane.
            Pose(heroA, p - f * 0.04f, {0.56f * k, 0.56f * k, 1}, look);
            SetAlphaColor(ma, {0.02f, 0.005f, 0.05f, 1}, hAlpha * 0.92f, t);
            // Multiplied on the right, the roll turns the disc about its own axis and it still
            // faces the camera.
            Pose(heroB, p, {k, k, 1}, look * Quaternion::Euler(0, 0, -34 * t));
            SetDualHdrColor(mb, primaryColor, secondaryColor, 0.72f, hAlpha * 0.98f, hdr * 1.28f, t);
            // The slash runs on its own clock, done at t = 0.88, and starts fast: at t = 0.44, o
            // is 0.5 and r1 already 0.86.
            float o = C01(t / 0.88f), r1 = 1 - std::pow(1 - o, 2.8f);
            float m1 = Lerp(1.85f, 3.55f, r1);
            Pose(heroC, {0, 1, 0.06f}, {m1, 0.85f * m1, m1}, look * Quaternion::Euler(32, 68 * r1 - 26, -22));
            // Opacity ignores hAlpha. The window is open by o = 0.06, starts closing at 0.52 and
            // is shut at 1.
            SetDualHdrColor(mc, primaryColor, tertiaryColor, 0.58f, 0.98f * Window(o, 0.06f, 0.52f, 0.48f), hdr * 1.32f, t);
            if (heroD) {
                // The second slash waits until t = 0.06 and ends at 0.96. Limiting m to 1 keeps
                // the base of the power from going negative, which would give NaN.
                float a = std::max(t - 0.06f, 0.0f), m = std::min(a / 0.9f, 1.0f), r2 = 1 - std::pow(1 - m, 2.6f);
                float m2 = Lerp(1.7f, 3.3f, r2);
                // Yaw runs from 30 down to -44 degrees while the first slash goes from -26 up to
                // 42, so the two cross.
                Pose(heroD, {0, 1.26f, 0.06f}, {m2, 0.85f * m2, m2}, look * Quaternion::Euler(-28, 30 - 74 * r2, 24));
                float alpha = a > 0 ? 0.95f * Window(m, 0.07f, 0.54f, 0.46f) : 0.0f;
                SetDualHdrColor(md, secondaryColor, primaryColor, 0.65f, alpha, hdr * 1.26f, t);
            }
            break;
        }
        default: {
            float band = Lerp(1.38f, 2.65f, e), inner = Lerp(1.15f, 2.25f, e), halo = Lerp(1.65f, 2.35f, e);
            // The bands tilt and spin in opposite senses, 112 against -98 degrees per unit of t.
            Pose(heroA, {0, 0.96f, 0}, {band, 0.34f, band}, Quaternion::Euler(28, 112 * t, 18));
            SetDualHdrColor(ma, primaryColor, secondaryColor, 0.72f, hAlpha * 0.92f, hdr * 1.05f, t);
            Pose(heroB, {0, 1.18f, 0}, {inner, 0.3f, inner}, Quaternion::Euler(-26, -98 * t, -22));
            SetDualHdrColor(mb, secondaryColor, tertiaryColor, 0.7f, hAlpha * 0.88f, hdr * 1.02f, t);
            Pose(heroC, Vector3(0, 1.36f, 0) - f * 0.68f, {halo, halo, 1}, look * Quaternion::Euler(0, 0, 28 * t));
            SetDualHdrColor(mc, primaryColor, tertiaryColor, 0.68f, hAlpha * 0.68f, hdr * 0.94f, t);
            break;
        }
    }
}

}  // namespace vestrel
