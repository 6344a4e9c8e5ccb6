/*
 * Draws the HUD icons from formulas rather than image files. Each icon is a signed distance in a
 * unit square, negative inside the shape and with y running upward, built in Evaluate from the Sd
 * primitives. Rasterise samples that distance at each pixel centre and AlphaAt turns it into a
 * soft edge. Get is the way in for drawing: it keeps one texture per icon in Cache and builds it
 * when the slot's texture is lost. Sizes and stroke widths are fractions of the square, so they do
 * not depend on the pixel size.
 */
#include "screens/HudIcons.h"

#include <algorithm>
#include <cmath>

#include "engine/core/PortableMath.h"
#include "screens/GeneratedTexture.h"

namespace vestrel {

// Shared by all callers and guarded by no lock, so Get must not run on two threads at once.
std::map<HudIcon, std::shared_ptr<Texture2D>> HudIcons::Cache;

namespace {

constexpr float Pi = 3.14159265358979323846f;
// Base stroke half-width; the icons use fixed fractions of it.
constexpr float W = 0.042f;
// The edge is anti-aliased over 2.2 pixels.
constexpr float EdgeWidth = 2.2f / HudIcons::Size;

float Length(float x, float y) { return std::sqrt(x * x + y * y); }
// Joins two shapes: a point inside either has a negative distance, and the smaller value keeps it.
float U(float a, float b) { return std::min(a, b); }
// Takes b out of a. Inside b, -b is positive, so the larger value puts the point outside.
float Cut(float a, float b) { return std::max(a, -b); }

using H = HudIcons;

float Seg(float x, float y, float ax, float ay, float bx, float by, float r) { return H::SdSeg(x, y, ax, ay, bx, by, r); }
float Circle(float x, float y, float cx, float cy, float r) { return H::SdCircle(x, y, cx, cy, r); }
float Ring(float x, float y, float cx, float cy, float r, float w) { return H::SdRing(x, y, cx, cy, r, w); }
float Box(float x, float y, float cx, float cy, float hx, float hy, float r) { return H::SdBox(x, y, cx, cy, hx, hy, r); }
float Tri(float x, float y, float ax, float ay, float bx, float by, float cx, float cy, float r) {
    return H::SdTri(x, y, ax, ay, bx, by, cx, cy, r);
}
float Arc(float x, float y, float cx, float cy, float r, float from, float to, float w) {
    return H::SdArc(x, y, cx, cy, r, from, to, w);
}

// Two strokes across the square's diagonals; Close and Clear both use it.
float Cross(float x, float y) {
    return U(Seg(x, y, 0.3f, 0.3f, 0.7f, 0.7f, W), Seg(x, y, 0.3f, 0.7f, 0.7f, 0.3f, W));
}

// The box ends at x 0.395 and the cone starts at 0.32, so the two overlap and leave no seam.
float Speaker(float x, float y) {
    return U(Box(x, y, 0.31f, 0.5f, 0.085f, 0.1f, 0.02f), Tri(x, y, 0.32f, 0.5f, 0.54f, 0.72f, 0.54f, 0.28f, 0.02f));
}

float HeartShape(float x, float y) { return H::SdHeart(x, y, 0.5f, 0.48f, 0.34f); }

float EyeShape(float x, float y) {
    // The larger of two distances keeps only the overlap of the circles: a lens from y 0.35 to
    // 0.65.
    float lens = std::max(Circle(x, y, 0.5f, 0.2f, 0.45f), Circle(x, y, 0.5f, 0.8f, 0.45f));
    // The absolute value turns the filled lens into its outline, 0.036 to each side. The inner
    // edge is 0.114 from the centre, so the pupil of 0.115 just meets the lids.
    return U(std::fabs(lens) - 0.036f, Circle(x, y, 0.5f, 0.5f, 0.115f));
}

// Draws one tooth and repeats it eight times by folding the angle into a single sector of 45
// degrees.
float Gear(float x, float y) {
    float a = PortableMath::Atan2(y - 0.5f, x - 0.5f) + Pi / 8;
    float sector = Pi / 4;
    // f is the angle from the nearest tooth's middle. At 50 degrees, adding 22.5 gives 72.5, the
    // remainder over 45 is 27.5, and f is 5 degrees past the tooth at 45. The clamp catches
    // rounding at the sector's edges.
    float f = std::clamp(a - std::floor(a / sector) * sector, 0.0f, sector) - Pi / 8;
    float r = Length(x - 0.5f, y - 0.5f);
    // The tooth reaches from radius 0.215 to 0.385 and so overlaps the body of 0.265; the hole of
    // 0.115 is cut out last.
    float tooth = Box(r * std::cos(f), r * std::sin(f), 0.3f, 0.0f, 0.085f, 0.056f, 0.022f);
    return Cut(U(tooth, Circle(x, y, 0.5f, 0.5f, 0.265f)), Circle(x, y, 0.5f, 0.5f, 0.115f));
}

float Cloud(float x, float y) {
    float cloud = U(U(Circle(x, y, 0.52f, 0.64f, 0.17f), Circle(x, y, 0.34f, 0.56f, 0.14f)),
                    U(Circle(x, y, 0.68f, 0.56f, 0.13f), Box(x, y, 0.51f, 0.5f, 0.22f, 0.08f, 0.03f)));
    // The outline opens at the bottom where the arrow leaves the cloud.
    float outline = (std::fabs(x - 0.5f) < 0.08f && y < 0.49f) ? 1.0f : std::fabs(cloud) - 0.0315f;
    // The shaft runs down from the middle of the cloud, and the two short strokes meet at y 0.22
    // as its head.
    float arrow = U(Seg(x, y, 0.5f, 0.5f, 0.5f, 0.24f, 0.0378f),
                    U(Seg(x, y, 0.38f, 0.34f, 0.5f, 0.22f, 0.0378f), Seg(x, y, 0.62f, 0.34f, 0.5f, 0.22f, 0.0378f)));
    return U(outline, arrow);
}

// Returns the icon's distance at one point. The parts are joined with U and holes are taken out
// with Cut, so a hole must be cut after the parts it goes through are joined. Angles are in
// degrees, counter-clockwise from the right, as SdArc reads them.
float Evaluate(HudIcon icon, float x, float y) {
    switch (icon) {
    case HudIcon::Play: return Tri(x, y, 0.36f, 0.25f, 0.36f, 0.75f, 0.76f, 0.5f, 0.045f);
    case HudIcon::Pause:
        return U(Box(x, y, 0.36f, 0.5f, 0.085f, 0.26f, 0.035f), Box(x, y, 0.64f, 0.5f, 0.085f, 0.26f, 0.035f));
    case HudIcon::Home: {
        float d = U(Seg(x, y, 0.2f, 0.52f, 0.5f, 0.78f, W), Seg(x, y, 0.5f, 0.78f, 0.8f, 0.52f, W));
        d = U(d, Seg(x, y, 0.28f, 0.54f, 0.28f, 0.24f, W));
        d = U(d, Seg(x, y, 0.72f, 0.54f, 0.72f, 0.24f, W));
        d = U(d, Seg(x, y, 0.28f, 0.24f, 0.72f, 0.24f, W));
        return U(d, Box(x, y, 0.5f, 0.34f, 0.08f, 0.11f, 0.025f));
    }
    // The arc sweeps 285 degrees, leaving a gap of 75 around the lower right; the triangle covers
    // its start at 45 degrees as the arrowhead.
    case HudIcon::Replay:
        return U(Arc(x, y, 0.5f, 0.5f, 0.26f, 45, 330, 0.0399f),
                 Tri(x, y, 0.68f, 0.78f, 0.64f, 0.58f, 0.82f, 0.64f, 0.02f));
    case HudIcon::Close:
    case HudIcon::Clear: return Cross(x, y);
    case HudIcon::Plus:
        return U(Seg(x, y, 0.27f, 0.5f, 0.73f, 0.5f, W), Seg(x, y, 0.5f, 0.27f, 0.5f, 0.73f, W));
    // The two short strokes at the upper right form a plus sign, which tells this camera from the
    // manual one.
    case HudIcon::CameraAuto: {
        float d = H::SdBoxStroke(x, y, 0.5f, 0.45f, 0.3f, 0.21f, 0.07f, 0.0357f);
        d = U(d, Box(x, y, 0.5f, 0.7f, 0.11f, 0.045f, 0.025f));
        d = U(d, Ring(x, y, 0.5f, 0.45f, 0.105f, 0.0315f));
        d = U(d, Seg(x, y, 0.78f, 0.74f, 0.78f, 0.86f, 0.022f));
        return U(d, Seg(x, y, 0.72f, 0.8f, 0.84f, 0.8f, 0.022f));
    }
    // The arc passes below the body, and the dot at 0.82, 0.36 sits on its end at 340 degrees.
    case HudIcon::CameraManual: {
        float d = H::SdBoxStroke(x, y, 0.5f, 0.48f, 0.28f, 0.19f, 0.065f, 0.0357f);
        d = U(d, Ring(x, y, 0.5f, 0.48f, 0.095f, 0.03024f));
        d = U(d, Arc(x, y, 0.5f, 0.48f, 0.35f, 200, 340, 0.026f));
        return U(d, Circle(x, y, 0.82f, 0.36f, 0.045f));
    }
    // A head and shoulders framed by four corner brackets, which mirror each other about the
    // centre; move one and the other three have to follow.
    case HudIcon::Portrait: {
        float d = U(Circle(x, y, 0.5f, 0.59f, 0.11f), Arc(x, y, 0.5f, 0.27f, 0.2f, 18, 162, 0.0357f));
        const float w = 0.028f;
        d = U(d, U(Seg(x, y, 0.7f, 0.8f, 0.8f, 0.8f, w), Seg(x, y, 0.8f, 0.7f, 0.8f, 0.8f, w)));
        d = U(d, U(Seg(x, y, 0.2f, 0.8f, 0.3f, 0.8f, w), Seg(x, y, 0.2f, 0.7f, 0.2f, 0.8f, w)));
        d = U(d, U(Seg(x, y, 0.7f, 0.2f, 0.8f, 0.2f, w), Seg(x, y, 0.8f, 0.3f, 0.8f, 0.2f, w)));
        return U(d, U(Seg(x, y, 0.2f, 0.2f, 0.3f, 0.2f, w), Seg(x, y, 0.2f, 0.3f, 0.2f, 0.2f, w)));
    }
    case HudIcon::FullBody: {
        float d = U(Circle(x, y, 0.5f, 0.74f, 0.082f), Seg(x, y, 0.5f, 0.62f, 0.5f, 0.44f, 0.055f));
        d = U(d, Seg(x, y, 0.47f, 0.44f, 0.4f, 0.22f, 0.038f));
        d = U(d, Seg(x, y, 0.53f, 0.44f, 0.6f, 0.22f, 0.038f));
        return U(d, Seg(x, y, 0.34f, 0.56f, 0.66f, 0.56f, 0.036f));
    }
    // The two arcs bend towards each other like eyelids. Their ends lie about 0.069 apart, and the
    // two half-widths of 0.0357 add up to just enough to close the corners.
    case HudIcon::FrontAngle:
        return U(U(Arc(x, y, 0.5f, 0.28f, 0.36f, 45, 135, 0.0357f), Arc(x, y, 0.5f, 0.72f, 0.36f, 225, 315, 0.0357f)),
                 Circle(x, y, 0.5f, 0.5f, 0.11f));
    case HudIcon::BirdsEye: {
        float d = U(Ring(x, y, 0.5f, 0.5f, 0.14f, 0.02856f), Circle(x, y, 0.5f, 0.5f, 0.045f));
        d = U(d, Ring(x, y, 0.5f, 0.5f, 0.3f, 0.03276f));
        d = U(d, Seg(x, y, 0.72f, 0.5f, 0.86f, 0.5f, 0.024f));
        d = U(d, Seg(x, y, 0.14f, 0.5f, 0.28f, 0.5f, 0.024f));
        d = U(d, Seg(x, y, 0.5f, 0.72f, 0.5f, 0.86f, 0.024f));
        return U(d, Seg(x, y, 0.5f, 0.14f, 0.5f, 0.28f, 0.024f));
    }
    // Two arcs with gaps of 40 degrees between them. The second arc and arrowhead are the first
    // pair turned by 180 degrees, so each x and y becomes 1 minus itself.
    case HudIcon::Tour: {
        float d = U(Arc(x, y, 0.5f, 0.5f, 0.26f, 25, 165, 0.0357f), Arc(x, y, 0.5f, 0.5f, 0.26f, 205, 345, 0.0357f));
        d = U(d, Tri(x, y, 0.22f, 0.58f, 0.34f, 0.64f, 0.25f, 0.74f, 0.015f));
        return U(d, Tri(x, y, 0.78f, 0.42f, 0.66f, 0.36f, 0.75f, 0.26f, 0.015f));
    }
    case HudIcon::SwitchRunner: {
        float d = U(Tri(x, y, 0.64f, 0.74f, 0.64f, 0.5f, 0.8f, 0.62f, 0.016f),
                    Seg(x, y, 0.24f, 0.62f, 0.74f, 0.62f, 0.0357f));
        d = U(d, Tri(x, y, 0.36f, 0.5f, 0.36f, 0.26f, 0.2f, 0.38f, 0.016f));
        return U(d, Seg(x, y, 0.26f, 0.38f, 0.76f, 0.38f, 0.0357f));
    }
    case HudIcon::Map: {
        float d = U(Ring(x, y, 0.5f, 0.58f, 0.16f, 0.0378f), Circle(x, y, 0.5f, 0.58f, 0.055f));
        d = U(d, Seg(x, y, 0.36f, 0.5f, 0.5f, 0.22f, 0.0378f));
        return U(d, Seg(x, y, 0.64f, 0.5f, 0.5f, 0.22f, 0.0378f));
    }
    case HudIcon::Photos: {
        float d = U(H::SdBoxStroke(x, y, 0.5f, 0.5f, 0.29f, 0.24f, 0.06f, 0.03444f), Circle(x, y, 0.64f, 0.62f, 0.055f));
        d = U(d, Seg(x, y, 0.27f, 0.33f, 0.43f, 0.52f, 0.0315f));
        d = U(d, Seg(x, y, 0.43f, 0.52f, 0.54f, 0.41f, 0.0315f));
        d = U(d, Seg(x, y, 0.54f, 0.41f, 0.63f, 0.5f, 0.0315f));
        return U(d, Seg(x, y, 0.63f, 0.5f, 0.74f, 0.33f, 0.0315f));
    }
    case HudIcon::CloudDownload: return Cloud(x, y);
    // The second triangle is the first turned by 180 degrees about the centre; they overlap there
    // and read as one bolt.
    case HudIcon::Burst:
        return U(Tri(x, y, 0.56f, 0.82f, 0.28f, 0.47f, 0.52f, 0.47f, 0.022f),
                 Tri(x, y, 0.44f, 0.18f, 0.72f, 0.53f, 0.48f, 0.53f, 0.022f));
    // Like Tour, one arc and arrowhead and their half turn, here with gaps of 35 degrees.
    case HudIcon::Refresh: {
        float d = U(Arc(x, y, 0.5f, 0.5f, 0.25f, 35, 180, 0.0357f), Arc(x, y, 0.5f, 0.5f, 0.25f, 215, 360, 0.0357f));
        d = U(d, Tri(x, y, 0.68f, 0.76f, 0.66f, 0.58f, 0.81f, 0.63f, 0.015f));
        return U(d, Tri(x, y, 0.32f, 0.24f, 0.34f, 0.42f, 0.19f, 0.37f, 0.015f));
    }
    case HudIcon::Next: return U(Seg(x, y, 0.4f, 0.72f, 0.64f, 0.5f, W), Seg(x, y, 0.64f, 0.5f, 0.4f, 0.28f, W));
    case HudIcon::Squad: {
        float d = U(Arc(x, y, 0.38f, 0.24f, 0.21f, 22, 158, 0.0378f), Circle(x, y, 0.38f, 0.64f, 0.11f));
        d = U(d, Arc(x, y, 0.65f, 0.24f, 0.18f, 18, 130, 0.0357f));
        return U(d, Circle(x, y, 0.65f, 0.6f, 0.095f));
    }
    // The sound waves share one centre near the cone's mouth. They start at a negative angle,
    // which SdArc wraps: -45 to 45 is a sweep of 90 through 0.
    case HudIcon::SoundOn: {
        float d = U(Speaker(x, y), Arc(x, y, 0.52f, 0.5f, 0.14f, -45, 45, 0.0357f));
        return U(d, Arc(x, y, 0.52f, 0.5f, 0.25f, -50, 50, 0.0357f));
    }
    case HudIcon::SoundOff: {
        float d = U(Speaker(x, y), Seg(x, y, 0.62f, 0.6f, 0.8f, 0.4f, 0.0357f));
        return U(d, Seg(x, y, 0.62f, 0.4f, 0.8f, 0.6f, 0.0357f));
    }
    case HudIcon::Crown: {
        float d = U(Box(x, y, 0.5f, 0.3f, 0.3f, 0.065f, 0.03f), Tri(x, y, 0.33f, 0.34f, 0.67f, 0.34f, 0.5f, 0.74f, 0.015f));
        d = U(d, Tri(x, y, 0.2f, 0.34f, 0.44f, 0.34f, 0.22f, 0.66f, 0.015f));
        d = U(d, Tri(x, y, 0.56f, 0.34f, 0.8f, 0.34f, 0.78f, 0.66f, 0.015f));
        d = U(d, Circle(x, y, 0.5f, 0.78f, 0.052f));
        d = U(d, Circle(x, y, 0.22f, 0.7f, 0.045f));
        return U(d, Circle(x, y, 0.78f, 0.7f, 0.045f));
    }
    case HudIcon::Star: return H::SdStar5(x, y, 0.5f, 0.5f, 0.35f, 0.44f);
    // The stroke spreads to both sides of the star's edge, so the radius is 0.33 instead of 0.35;
    // the tips still reach about 0.363.
    case HudIcon::StarOutline: return std::fabs(H::SdStar5(x, y, 0.5f, 0.5f, 0.33f, 0.44f)) - 0.03276f;
    case HudIcon::Heart: return HeartShape(x, y);
    case HudIcon::Flag: {
        float d = U(Seg(x, y, 0.3f, 0.2f, 0.3f, 0.8f, 0.0357f), Seg(x, y, 0.21f, 0.2f, 0.42f, 0.2f, 0.0315f));
        return U(d, Tri(x, y, 0.32f, 0.8f, 0.32f, 0.48f, 0.78f, 0.64f, 0.02f));
    }
    case HudIcon::Stamp: {
        float d = U(Ring(x, y, 0.5f, 0.5f, 0.34f, 0.03276f), Ring(x, y, 0.5f, 0.5f, 0.24f, 0.01764f));
        return U(d, H::SdStar5(x, y, 0.5f, 0.5f, 0.16f, 0.46f));
    }
    // The handles are mirrored arcs, each with a sweep of 170 degrees: the left one opens to the
    // right and the right one to the left.
    case HudIcon::Trophy: {
        float d = U(Box(x, y, 0.5f, 0.62f, 0.19f, 0.17f, 0.08f), Box(x, y, 0.5f, 0.77f, 0.23f, 0.04f, 0.02f));
        d = U(d, Arc(x, y, 0.31f, 0.64f, 0.12f, 95, 265, 0.0315f));
        d = U(d, Arc(x, y, 0.69f, 0.64f, 0.12f, -85, 85, 0.0315f));
        d = U(d, Seg(x, y, 0.5f, 0.46f, 0.5f, 0.28f, 0.0483f));
        return U(d, Box(x, y, 0.5f, 0.23f, 0.2f, 0.045f, 0.025f));
    }
    case HudIcon::MusicNote: {
        float d = U(Circle(x, y, 0.34f, 0.3f, 0.105f), Circle(x, y, 0.66f, 0.38f, 0.105f));
        d = U(d, Seg(x, y, 0.42f, 0.32f, 0.42f, 0.72f, 0.0357f));
        d = U(d, Seg(x, y, 0.74f, 0.4f, 0.74f, 0.8f, 0.0357f));
        return U(d, Seg(x, y, 0.42f, 0.72f, 0.74f, 0.8f, 0.0483f));
    }
    // The arc from 190 to 350 degrees passes through 270, the lowest point, so it cups the
    // microphone from below.
    case HudIcon::VoiceMic: {
        float d = U(Box(x, y, 0.5f, 0.62f, 0.12f, 0.19f, 0.115f), Arc(x, y, 0.5f, 0.55f, 0.22f, 190, 350, 0.03444f));
        d = U(d, Seg(x, y, 0.5f, 0.33f, 0.5f, 0.21f, 0.03444f));
        return U(d, Seg(x, y, 0.36f, 0.21f, 0.64f, 0.21f, 0.03444f));
    }
    // The inner flame has the same form as the outer one, only smaller, and is cut out so the
    // background shows through.
    case HudIcon::Flame: {
        float outer = U(Circle(x, y, 0.5f, 0.4f, 0.24f), Tri(x, y, 0.27f, 0.44f, 0.73f, 0.44f, 0.52f, 0.84f, 0.03f));
        float inner = U(Circle(x, y, 0.5f, 0.36f, 0.105f), Tri(x, y, 0.41f, 0.37f, 0.59f, 0.37f, 0.5f, 0.57f, 0.015f));
        return Cut(outer, inner);
    }
    case HudIcon::Gift: {
        float d = U(H::SdBoxStroke(x, y, 0.5f, 0.38f, 0.26f, 0.18f, 0.04f, 0.0357f), Box(x, y, 0.5f, 0.58f, 0.3f, 0.06f, 0.025f));
        d = U(d, Ring(x, y, 0.4f, 0.72f, 0.085f, 0.02856f));
        d = U(d, Ring(x, y, 0.6f, 0.72f, 0.085f, 0.02856f));
        return U(d, Seg(x, y, 0.5f, 0.21f, 0.5f, 0.64f, 0.0357f));
    }
    // Two triangles share the edge at y 0.5, one pointing up and the other down.
    case HudIcon::Diamond:
        return U(Tri(x, y, 0.22f, 0.5f, 0.78f, 0.5f, 0.5f, 0.84f, 0.025f),
                 Tri(x, y, 0.22f, 0.5f, 0.78f, 0.5f, 0.5f, 0.16f, 0.025f));
    case HudIcon::Check:
        return U(Seg(x, y, 0.24f, 0.5f, 0.42f, 0.3f, 0.0483f), Seg(x, y, 0.42f, 0.3f, 0.76f, 0.7f, 0.0483f));
    // The crack is a zigzag of three strokes whose ends meet, cut out of the whole heart.
    case HudIcon::BrokenHeart: {
        float crack = U(Seg(x, y, 0.52f, 0.7f, 0.45f, 0.52f, 0.028f),
                        U(Seg(x, y, 0.45f, 0.52f, 0.55f, 0.38f, 0.028f), Seg(x, y, 0.55f, 0.38f, 0.48f, 0.2f, 0.028f)));
        return Cut(HeartShape(x, y), crack);
    }
    case HudIcon::Clock: {
        float d = U(Ring(x, y, 0.5f, 0.5f, 0.3f, 0.03444f), Seg(x, y, 0.5f, 0.5f, 0.5f, 0.68f, 0.03276f));
        return U(d, Seg(x, y, 0.5f, 0.5f, 0.64f, 0.44f, 0.03276f));
    }
    // The same box twice with its half sizes swapped, so both bars are equally long and thick.
    case HudIcon::HealCross:
        return U(Box(x, y, 0.5f, 0.5f, 0.11f, 0.31f, 0.055f), Box(x, y, 0.5f, 0.5f, 0.31f, 0.11f, 0.055f));
    case HudIcon::Shield:
        return U(Box(x, y, 0.5f, 0.6f, 0.25f, 0.17f, 0.06f), Tri(x, y, 0.25f, 0.5f, 0.75f, 0.5f, 0.5f, 0.18f, 0.04f));
    // A disc over four arcs in two rows; 200 to 340 degrees is the lower part of each circle.
    case HudIcon::Wave: {
        float d = Circle(x, y, 0.5f, 0.72f, 0.11f);
        const float centres[4][2] = {{0.34f, 0.58f}, {0.66f, 0.58f}, {0.34f, 0.38f}, {0.66f, 0.38f}};
        for (const auto& c : centres) d = U(d, Arc(x, y, c[0], c[1], 0.16f, 200, 340, 0.0357f));
        return d;
    }
    case HudIcon::Hanok: {
        float d = Tri(x, y, 0.16f, 0.6f, 0.84f, 0.6f, 0.5f, 0.82f, 0.025f);
        d = U(d, Seg(x, y, 0.14f, 0.62f, 0.28f, 0.58f, 0.0378f));
        d = U(d, Seg(x, y, 0.86f, 0.62f, 0.72f, 0.58f, 0.0378f));
        d = U(d, Seg(x, y, 0.24f, 0.56f, 0.76f, 0.56f, 0.0357f));
        d = U(d, Seg(x, y, 0.2f, 0.23f, 0.8f, 0.23f, 0.0357f));
        d = U(d, Seg(x, y, 0.3f, 0.54f, 0.3f, 0.24f, 0.0378f));
        d = U(d, Seg(x, y, 0.7f, 0.54f, 0.7f, 0.24f, 0.0378f));
        return U(d, Box(x, y, 0.5f, 0.34f, 0.09f, 0.11f, 0.03f));
    }
    case HudIcon::Settings: return Gear(x, y);
    case HudIcon::NextStage:
        return U(Tri(x, y, 0.22f, 0.74f, 0.22f, 0.26f, 0.61f, 0.5f, 0.035f), Box(x, y, 0.72f, 0.5f, 0.052f, 0.24f, 0.028f));
    // The grooves are cut through the disc, so they show as transparent lines. The two arcs lie
    // opposite each other, 25 to 115 and 205 to 295 degrees.
    case HudIcon::AlbumDisc: {
        float disc = Cut(Circle(x, y, 0.5f, 0.5f, 0.36f), Circle(x, y, 0.5f, 0.5f, 0.095f));
        float grooves = U(Ring(x, y, 0.5f, 0.5f, 0.165f, 0.016f),
                          U(Arc(x, y, 0.5f, 0.5f, 0.255f, 25, 115, 0.018f), Arc(x, y, 0.5f, 0.5f, 0.255f, 205, 295, 0.018f)));
        return Cut(disc, grooves);
    }
    // The legs stand at x 0.365 and 0.635, which is 0.5 less and plus the bow's radius of 0.135;
    // change the radius and the legs must move too. They end at y 0.52, inside the body, whose top
    // is at 0.53.
    case HudIcon::Lock: {
        float d = U(Arc(x, y, 0.5f, 0.61f, 0.135f, 0, 180, 0.03276f), Seg(x, y, 0.365f, 0.52f, 0.365f, 0.61f, 0.03276f));
        d = U(d, Seg(x, y, 0.635f, 0.52f, 0.635f, 0.61f, 0.03276f));
        d = U(d, Box(x, y, 0.5f, 0.36f, 0.22f, 0.17f, 0.045f));
        return Cut(d, Circle(x, y, 0.5f, 0.36f, 0.048f));
    }
    case HudIcon::Decorate: {
        float d = U(Ring(x, y, 0.5f, 0.6f, 0.2f, 0.0357f), H::SdStar5(x, y, 0.5f, 0.6f, 0.115f, 0.46f));
        d = U(d, Seg(x, y, 0.33f, 0.49f, 0.5f, 0.18f, 0.0357f));
        return U(d, Seg(x, y, 0.67f, 0.49f, 0.5f, 0.18f, 0.0357f));
    }
    case HudIcon::Eye: return EyeShape(x, y);
    case HudIcon::EyeOff: return U(EyeShape(x, y), Seg(x, y, 0.18f, 0.18f, 0.82f, 0.82f, 0.04f));
    }
    // A value without a case above draws a plain disc rather than nothing.
    return Circle(x, y, 0.5f, 0.5f, 0.25f);
}

// Looked up by the icon's numeric value, so the order must follow the enum and not the cases
// above. With fewer names than Count, the last entries would be null pointers.
const char* const Names[HudIcons::Count] = {
    "Play", "Pause", "Home", "Replay", "Close", "Plus", "Clear", "CameraAuto", "CameraManual", "Portrait",
    "FullBody", "FrontAngle", "BirdsEye", "Tour", "SwitchRunner", "Map", "Photos", "CloudDownload", "Burst", "Refresh",
    "Next", "Squad", "SoundOn", "SoundOff", "Crown", "Star", "StarOutline", "Heart", "Flag", "Stamp",
    "Trophy", "MusicNote", "VoiceMic", "Flame", "Gift", "Diamond", "Check", "BrokenHeart", "Clock", "HealCross",
    "Shield", "Wave", "Hanok", "Settings", "NextStage", "AlbumDisc", "Lock", "Decorate", "Eye", "EyeOff",
};

}  // namespace

// Distance to the nearest point of a line with round ends. t is how far along the line that point
// lies, held between 0 and 1 so that it stays on the line. For the Plus icon's level stroke, the
// point 0.5, 0.55 gives t 0.5 and a distance of 0.05 - 0.042 = 0.008, just outside.
float HudIcons::SdSeg(float px, float py, float ax, float ay, float bx, float by, float r) {
    float dx = bx - ax, dy = by - ay;
    float len2 = dx * dx + dy * dy;
    // A line with almost no length has no direction to divide by; it becomes a dot of radius r.
    float t = len2 <= 1e-6f ? 0.0f : std::clamp(((px - ax) * dx + (py - ay) * dy) / len2, 0.0f, 1.0f);
    return Length(px - ax - dx * t, py - ay - dy * t) - r;
}

float HudIcons::SdCircle(float px, float py, float cx, float cy, float r) { return Length(px - cx, py - cy) - r; }

// r is the middle of the band, so the ring reaches out to r plus halfThick.
float HudIcons::SdRing(float px, float py, float cx, float cy, float r, float halfThick) {
    return std::fabs(Length(px - cx, py - cy) - r) - halfThick;
}

// hx and hy are half sizes with the rounding included: the box is shrunk by r, then grown back, so
// a larger r rounds the corners without making it bigger.
float HudIcons::SdBox(float px, float py, float cx, float cy, float hx, float hy, float r) {
    float qx = std::fabs(px - cx) - hx + r, qy = std::fabs(py - cy) - hy + r;
    // The first term counts only inside the shrunk box, the second only outside it. For a half
    // width of 0.11, r 0.055 and a point 0.15 to the side, qx is 0.095 and the result 0.04.
    return std::min(std::max(qx, qy), 0.0f) + Length(std::max(qx, 0.0f), std::max(qy, 0.0f)) - r;
}

// The stroke is centred on the box's edge, so the outer size grows by halfThick on each side.
float HudIcons::SdBoxStroke(float px, float py, float cx, float cy, float hx, float hy, float r, float halfThick) {
    return std::fabs(SdBox(px, py, cx, cy, hx, hy, r)) - halfThick;
}

// Takes the corners in either order. Unlike the box, r is added outside them: the tip of the Play
// icon at x 0.76 with r 0.045 reaches 0.805.
float HudIcons::SdTri(float px, float py, float ax, float ay, float bx, float by, float cx, float cy, float r) {
    const float vx[3] = {ax, bx, cx}, vy[3] = {ay, by, cy};
    float e0x = bx - ax, e0y = by - ay, e2x = ax - cx, e2y = ay - cy;
    // The winding decides which side of each edge is inside.
    float s = (e0x * e2y - e0y * e2x) < 0 ? -1.0f : 1.0f;
    float best = 1e30f, side = 1e30f;
    for (int i = 0; i < 3; ++i) {
        int j = (i + 1) % 3;
        float ex = vx[j] - vx[i], ey = vy[j] - vy[i];
        float wx = px - vx[i], wy = py - vy[i];
        float len2 = ex * ex + ey * ey;
        // Two corners at the same place make an edge without length, which counts as a point.
        float t = len2 <= 0 ? 0.0f : std::clamp((wx * ex + wy * ey) / len2, 0.0f, 1.0f);
        float qx = wx - ex * t, qy = wy - ey * t;
        // Squared lengths are compared here, so a single square root after the loop is enough.
        best = std::min(best, qx * qx + qy * qy);
        // The sign tells on which side of the edge the point lies. The minimum stays positive only
        // when the point is on the inner side of all three edges.
        side = std::min(side, s * (wx * ey - wy * ex));
    }
    float d = std::sqrt(best);
    return (side > 0 ? -d : d) - r;
}

// Draws from startDeg counter-clockwise to endDeg with round ends. Ends 360 degrees apart give a
// sweep of 0, so a full circle needs SdRing.
float HudIcons::SdArc(float px, float py, float cx, float cy, float r, float startDeg, float endDeg, float halfThick) {
    float angle = PortableMath::Atan2(py - cy, px - cx) * (180.0f / Pi);
    if (angle < 0) angle += 360.0f;
    // fmod keeps the sign of its input, hence the second round: -45 stays -45, becomes 315 after
    // adding 360, and the last fmod leaves it at 315.
    float a0 = std::fmod(std::fmod(startDeg, 360.0f) + 360.0f, 360.0f);
    float sweep = std::fmod(std::fmod(endDeg - startDeg, 360.0f) + 360.0f, 360.0f);
    // Measured from the start, so an arc across 0 needs no special case. For -45 to 45, a point at
    // 10 degrees gives rel 55, within the sweep of 90.
    float rel = std::fmod(std::fmod(angle - a0, 360.0f) + 360.0f, 360.0f);
    // Within the sweep the arc is a piece of a ring; beyond it, the nearer end point decides.
    if (rel <= sweep) return std::fabs(Length(px - cx, py - cy) - r) - halfThick;
    float s0 = startDeg * (Pi / 180.0f), s1 = endDeg * (Pi / 180.0f);
    float d0 = Length(px - (cx + r * std::cos(s0)), py - (cy + r * std::sin(s0)));
    float d1 = Length(px - (cx + r * std::cos(s1)), py - (cy + r * std::sin(s1)));
    return std::min(d0, d1) - halfThick;
}

// Folds the plane until a single edge is left, then measures to that edge. r is the radius of the
// tips and rf the radius of the notches as a share of r: 0.35 and 0.44 put the notches at 0.154.
// One tip points straight up.
float HudIcons::SdStar5(float px, float py, float cx, float cy, float r, float rf) {
    // The cosine and sine of 36 degrees, half the angle between neighbouring tips; the two vectors
    // are the normals of the mirror lines.
    const float k1x = 0.809017f, k1y = -0.587785f, k2x = -0.809017f, k2y = -0.587785f;
    float qx = std::fabs(px - cx), qy = py - cy;
    // Reflects the point only when it lies beyond the mirror line; the max leaves other points
    // where they are.
    float d1 = std::max(k1x * qx + k1y * qy, 0.0f);
    qx -= 2 * d1 * k1x;
    qy -= 2 * d1 * k1y;
    float d2 = std::max(k2x * qx + k2y * qy, 0.0f);
    qx -= 2 * d2 * k2x;
    qy -= 2 * d2 * k2y;
    qx = std::fabs(qx);
    // Moves the origin to the upper tip, from which the edge runs along ex, ey to the notch.
    qy -= r;
    float ex = 0.587785f * rf, ey = 0.809017f * rf - 1.0f;
    float h = std::clamp((qx * ex + qy * ey) / (ex * ex + ey * ey), 0.0f, r);
    float d = Length(qx - h * ex, qy - h * ey);
    // The cross product tells the side of the edge, and the inner side is negative.
    return (qy * ex - qx * ey < 0) ? -d : d;
}

// Works on the right half of a heart with its lower tip at 0, 0, mirrored by the absolute value.
// That heart is about 1.1 high, so adding 0.55 centres it on cy.
float HudIcons::SdHeart(float px, float py, float cx, float cy, float scale) {
    float u = std::fabs(px - cx) / scale, v = (py - cy) / scale + 0.55f;
    float d;
    if (u + v > 1.0f) {
        // The lobe is a circle around 0.25, 0.75; its radius, a quarter of the square root of 2,
        // makes it pass through the notch at 0, 1.
        d = Length(u - 0.25f, v - 0.75f) - 0.35355338f;
    } else {
        // m is the nearest point on the straight side, where u equals v; the max stops it at the
        // lower tip.
        float m = std::max(u + v, 0.0f) / 2;
        float top = (u * u + (v - 1) * (v - 1));
        float diag = (u - m) * (u - m) + (v - m) * (v - m);
        d = std::sqrt(std::min(top, diag));
        // Above the slanted side is inside.
        if (u - v < 0) d = -d;
    }
    // The distance was measured in the heart's own units, so it is scaled back for the edge width
    // in AlphaAt to fit.
    return d * scale;
}

float HudIcons::EvaluateSdf(HudIcon icon, float x, float y) { return Evaluate(icon, x, y); }

std::string HudIcons::NameOf(HudIcon icon) {
    int i = static_cast<int>(icon);
    // Checked before the table is read; a value outside it is named by its number, so -1 gives
    // "HudIcon_-1".
    if (i < 0 || i >= Count) return "HudIcon_" + std::to_string(i);
    return std::string("HudIcon_") + Names[i];
}

// The half puts the middle of the soft edge on the outline: distance 0 gives 0.5, 1.1 pixels
// inside gives 1 and 1.1 pixels outside gives 0.
std::uint8_t HudIcons::AlphaAt(float distance) { return GeneratedTexture::ByteHalfEven(0.5f - distance / EdgeWidth); }

std::vector<Color32> HudIcons::Rasterise(HudIcon icon) {
    std::vector<Color32> pixels(std::size_t(Size) * Size);
    for (int i = 0; i < Size; ++i)
        for (int j = 0; j < Size; ++j) {
            // The added half samples the middle of each pixel. The row index grows with y, so the
            // first row is the bottom of the icon.
            float d = Evaluate(icon, (j + 0.5f) / Size, (i + 0.5f) / Size);
            // Colour stays white even where alpha is 0, so smoothing between pixels brings in no
            // dark fringe.
            pixels[std::size_t(i) * Size + j] = Color32(255, 255, 255, AlphaAt(d));
        }
    return pixels;
}

std::shared_ptr<Texture2D> HudIcons::Build(HudIcon icon) {
    return GeneratedTexture::Make(NameOf(icon), Size, Size, Rasterise(icon));
}

std::shared_ptr<Texture2D> HudIcons::Get(HudIcon icon) {
    // The lookup adds an empty slot for an icon not asked for before. It is held by reference, so
    // the new texture lands in the cache itself.
    auto& slot = Cache[icon];
    if (GeneratedTexture::IsLost(slot)) slot = Build(icon);
    return slot;
}

}  // namespace vestrel
