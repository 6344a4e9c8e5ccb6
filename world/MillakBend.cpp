/*
 * Bends and shrinks the coast beyond Start by sending straight-line coordinates through a table of
 * frames. The table is computed on first use from a JSON curve and kept in one static state until
 * Reset; if loading fails it stays straight. Map interpolates the table for single points, and
 * Apply does so for whole meshes. Between BeginParcel and EndParcel, Architecture instead uses one
 * linear mapping fixed at the anchor, so straight walls stay straight.
 */
#include "world/MillakBend.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Json.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "world/CoastLines.h"

namespace vestrel {

namespace {

struct BendState {
    bool computed = false;
    bool usable = false;
    // Frame j belongs to station Start - j: x is the sideways shift, y the scale and z the
    // resulting position.
    std::array<Vector3, MillakBend::FrameCount> frames;
    bool rigid = false;
    Vector3 anchor, projectedAnchor, longitudinal;
    float parcelScale = 1;
};

BendState& State() {
    static BendState state;
    return state;
}

float Smooth01(float t) {
    float c = std::clamp(t, 0.0f, 1.0f);
    return c * c * (3 - 2 * c);
}

float Lerp(float a, float b, float t) { return a + (b - a) * t; }

std::array<Vector3, MillakBend::FrameCount> StraightFrames() {
    std::array<Vector3, MillakBend::FrameCount> f;
    for (int j = 0; j < MillakBend::FrameCount; ++j) f[j] = {0, 1, MillakBend::Start - static_cast<float>(j)};
    return f;
}

void Compute(BendState& s) {
    // Set before loading, so a failed load is logged once and not retried until Reset.
    s.computed = true;
    s.frames = StraightFrames();
    auto text = Resources::LoadText(MillakBend::AlignmentPath);
    if (!text) {
        Log::Error("Millak approach \"Coast/MillakApproach\" is missing: the coast south of z = -12 stays straight");
        return;
    }
    std::string why;
    auto curve = MillakBend::ParseCurve(*text, why);
    if (!curve) {
        Log::Error("Millak approach \"Coast/MillakApproach\" is unusable (" + why +
                   "): the coast south of z = -12 stays straight");
        return;
    }
    s.frames = MillakBend::ComputeFrames(*curve);
    s.usable = true;
}

BendState& Ready() {
    BendState& s = State();
    if (!s.computed) Compute(s);
    return s;
}

}  // namespace

std::optional<std::vector<float>> MillakBend::ParseCurve(std::string_view text, std::string& why) {
    Json root = Json::parse(text.begin(), text.end(), nullptr, false);
    if (root.is_discarded() || !root.is_object()) {
        why = "not a JSON object";
        return std::nullopt;
    }
    auto it = root.find("curve");
    if (it == root.end() || !it->is_array()) {
        why = "no \"curve\" list";
        return std::nullopt;
    }
    std::vector<float> curve;
    for (const Json& v : *it) {
        if (!v.is_number() || !std::isfinite(v.get<double>())) {
            why = "\"curve\" holds a value that is not a finite number";
            return std::nullopt;
        }
        curve.push_back(v.get<float>());
    }
    // Pairs are read four numbers at a time: an odd tail or a single pair
    // would be read past the end.
    if (curve.size() < 4 || curve.size() % 2 != 0) {
        why = "\"curve\" must hold an even count of at least four numbers";
        return std::nullopt;
    }
    return curve;
}

std::array<Vector3, MillakBend::FrameCount> MillakBend::ComputeFrames(const std::vector<float>& curve) {
    std::array<Vector3, FrameCount> f = StraightFrames();
    if (curve.size() < 4) return f;
    const size_t n = curve.size() - curve.size() % 2;
    size_t i = 0;
    // Starts at 1 because r / jf has no value at 0; frame 0 stays straight and joins the unbent
    // coast.
    for (int j = 1; j < FrameCount; ++j) {
        float c = Start - static_cast<float>(j);
        // Stations only decrease, so the segment index only moves on.
        while (i + 4 < n && c < curve[i + 2]) i += 2;
        float s0 = curve[i], s1 = curve[i + 2];
        // Curve pairs are station, offset and must be listed with falling stations. For {0, 0,
        // -100, 10}, c = -25 gives t = 0.25 and offset 2.5; past the last station the clamp holds
        // the last offset.
        float t = s1 == s0 ? 0.0f : std::clamp((c - s0) / (s1 - s0), 0.0f, 1.0f);
        float offset = Lerp(curve[i + 1], curve[i + 3], t);
        float jf = static_cast<float>(j);
        float x = Smooth01(jf / 22) * 0.59f * offset;
        // Compressed distance from Start. Its slope begins at 0.32 + 16.32 / 24 = 1, so the join
        // shows no jump in scale, and falls toward 0.32. At j = 24, r is about 18 and the scale
        // 0.75.
        float r = 0.32f * jf + 16.32f * (1 - std::exp(-jf / 24));
        f[j] = {x, r / jf, Start - r};
    }
    return f;
}

const std::array<Vector3, MillakBend::FrameCount>& MillakBend::Frames() { return Ready().frames; }

bool MillakBend::EnsureAlignment() { return Ready().usable; }

void MillakBend::Reset() { State() = BendState{}; }

Vector3 MillakBend::Map(Vector3 p) {
    // Written so that a NaN z also passes through unchanged.
    if (!(p.z < Start)) return p;
    const auto& frames = Ready().frames;
    // The cap keeps k + 1 inside the table; points farther out all land on nearly the last frame's
    // z.
    float u = std::min(Start - p.z, static_cast<float>(FrameCount) - 1.001f);
    float b = std::floor(u);
    float f = std::clamp(u - b, 0.0f, 1.0f);
    int k = static_cast<int>(b);
    Vector3 fr = Vector3::LerpUnclamped(frames[k], frames[k + 1], f);
    return {fr.x + (p.x - 8.35f) * fr.y + 8.35f, p.y * fr.y, fr.z};
}

void MillakBend::Apply(std::vector<Vector3>& vertices, std::vector<Vector3>& normals) {
    const Vector3 step = Vector3::forward * 0.1f;
    for (size_t i = 0; i < vertices.size(); ++i) {
        Vector3 v = vertices[i];
        if (!(v.z < Start)) continue;
        Vector3 bent = Map(v);
        if (i < normals.size()) {
            Vector3 F = Map(v + step), B = Map(v - step);
            Vector3 n = normals[i];
            // Inverse-transpose of the bend, multiplied through by the local scale so that n.x and
            // n.y stay as they are. F and B lie 0.2 apart, hence the factor 5. Beyond the table's
            // end F.z - B.z is 0, and the 0.1 floor prevents a division by zero.
            float nz = (((bent.z - Start) / (v.z - Start)) * n.z - 5 * (F.x - B.x) * n.x - 5 * (F.y - B.y) * n.y) /
                       std::max(5 * (F.z - B.z), 0.1f);
            normals[i] = Vector3(n.x, n.y, nz).normalized();
        }
        vertices[i] = bent;
    }
}

void MillakBend::BeginParcel(Vector3 p) {
    BendState& s = Ready();
    // An anchor at or before Start also closes any parcel still open, and Architecture then falls
    // back to Map.
    s.rigid = p.z < Start;
    if (!s.rigid) return;
    s.anchor = p;
    s.projectedAnchor = Map(p);
    s.parcelScale = (s.projectedAnchor.z - Start) / (p.z - Start);
    // Averages the bend over 6 units around the anchor, giving the direction and stretch for one
    // unit of z.
    s.longitudinal = (Map(p + Vector3::forward * 3) - Map(p - Vector3::forward * 3)) / 6;
}

void MillakBend::EndParcel() { State().rigid = false; }

bool MillakBend::ParcelOpen() { return State().rigid; }

Vector3 MillakBend::Architecture(Vector3 p) {
    const BendState& s = State();
    if (!s.rigid) return Map(p);
    Vector3 d = p - s.anchor;
    return s.projectedAnchor + Vector3(d.x * s.parcelScale, d.y * s.parcelScale, 0) + s.longitudinal * d.z;
}

float MillakBend::Bank(float station) {
    // Blends from 6 below the shore edge offset at station -165 to -51 at -246, with the midpoint
    // at -205.5.
    return Lerp(CoastLines::ShoreEdgeOffset(station) - 6, -51, Smooth01((-165 - station) / 81));
}

float MillakBend::DryEdge(float renderedZ, float originalEdge) {
    const auto& frames = Frames();
    if (!(renderedZ < Start) || renderedZ <= frames[FrameCount - 1].z) return originalEdge;
    // Frame z falls as the index rises, so the search keeps frames[hi].z <= renderedZ <
    // frames[lo].z until they are neighbours, then turns the position between them back into a
    // station.
    int lo = 0, hi = FrameCount - 1;
    while (hi - lo >= 2) {
        int mid = (lo + hi) / 2;
        if (renderedZ < frames[mid].z)
            lo = mid;
        else
            hi = mid;
    }
    float zl = frames[lo].z, zh = frames[hi].z;
    float t = zh == zl ? 0.0f : std::clamp((renderedZ - zl) / (zh - zl), 0.0f, 1.0f);
    float station = Start - (static_cast<float>(lo) + t);
    float e = Map({Bank(station), 0, station}).x + 0.025f;
    return std::max(e, originalEdge);
}

// Divides by the local scale so that Map brings the height back to -1.36: at a scale of 0.75 this
// returns about -1.81.
float MillakBend::SubmergedBase(float station) { return -1.36f / Map({0, 1, station}).y; }

}  // namespace vestrel
