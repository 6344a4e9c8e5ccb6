/*
 * Turns a distance in metres along a course, plus a sideways lane, into a pose, street width or
 * curvature, and passes the course's stations to a RunSession. A fitted course reads its surveyed
 * polyline through SurveySample, whose index and fraction drive position, tangent and width alike.
 * An unfitted one works from its arc pieces through PieceAt and takes a fixed half width of 6.
 */
#include "rules/GwangalliCourse.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <numbers>

#include "engine/core/Mathf.h"

namespace vestrel {

// Built once, on the first call, then shared. The single piece runs straight along +z for the full
// 174 m; stations not set here stay 0.
const GwangalliCourse& GwangalliCourse::Scenic() {
    static const GwangalliCourse scenicCourse = [] {
        GwangalliCourse c;
        c.id = "02-03";
        c.length = 174;
        c.gate = 114;
        c.parkour = 67;
        c.pieces.push_back(Piece{0, 174, 0, 0, 0, 0});
        c.scenic = true;
        return c;
    }();
    return scenicCourse;
}

std::string GwangalliCourse::Title() const {
    if (scenic) return "Scenic coast";
    return round + "  \u00b7  " + to;
}

float GwangalliCourse::BicycleStation() const {
    if (id == "jn-01") return parkour - 12;
    if (id == "jn-02") return (parkour + secondVault) * 0.5f;
    return -1;
}

RunSession GwangalliCourse::Start(const SquadLineup& lineup, CaptureScenario scenario, int teamLevel,
                                  const SquadTacticsSummary& tactics) const {
    return RunSession(lineup, scenario, length, gate, parkour, warning, crossing, teamLevel, recommendedLevel,
                      secondVault, tactics.RunnerMods, tactics.SquadHealMult);
}

RunSession GwangalliCourse::Start(const SquadLineup& lineup, CaptureScenario scenario, int teamLevel) const {
    return RunSession(lineup, scenario, length, gate, parkour, warning, crossing, teamLevel, recommendedLevel,
                      secondVault, {}, 1);
}

// One clear earns 5 + 5 = 10 and three earn 20. Widening before the multiplication keeps a large
// count from overflowing int.
std::int64_t GwangalliCourse::EarnedCheer(int clears) const {
    if (clears < 1 || scenic) return 0;
    return static_cast<std::int64_t>(CheerPerClear) * clears + FirstClearCheerBonus;
}

// Gives 10 for the first clear and 5 for later ones. INT_MAX is caught because clears + 1 would
// overflow.
std::int64_t GwangalliCourse::NextClearCheer(int clears) const {
    if (clears == INT_MAX) return 0;
    return EarnedCheer(clears + 1) - EarnedCheer(clears);
}

// The last piece is never tested: distances past every end fall on it.
const GwangalliCourse::Piece& GwangalliCourse::PieceAt(double d) const {
    for (std::size_t i = 0; i + 1 < pieces.size(); ++i)
        if (pieces[i].start + pieces[i].length > d) return pieces[i];
    return pieces.back();
}

CoursePose GwangalliCourse::GridPose(double distance, double lane) const {
    double d = std::clamp(distance, 0.0, length);
    const Piece& piece = PieceAt(d);
    double s = d - piece.start;
    double h = piece.yaw + s * piece.curvature;
    double dx, dz;
    if (piece.curvature == 0) {
        dx = s * std::sin(h);
        dz = s * std::cos(h);
    } else {
        // Integral of the heading's sine and cosine along the arc; it divides by curvature, hence
        // the straight case above. With yaw 0, curvature 0.1 and s 10, h is 1 rad, dx about 4.60
        // and dz about 8.41.
        dx = (std::cos(piece.yaw) - std::cos(h)) / piece.curvature;
        dz = (std::sin(h) - std::sin(piece.yaw)) / piece.curvature;
    }
    Vector3 position(static_cast<float>(piece.x + dx + lane * std::cos(h)), 0,
                     static_cast<float>(piece.z + dz - lane * std::sin(h)));
    float degrees = static_cast<float>(h * (180 / std::numbers::pi));
    return {position, Quaternion::Euler(0, degrees, 0)};
}

int GwangalliCourse::SurveySample(double at, double& t) const {
    int n = static_cast<int>(surveyedDistance.size());
    t = 0;
    if (n < 2) return 0;
    // Finds the first point beyond `at` and steps back one. With distances 0, 10, 25 and `at` 12
    // this gives i = 1 and t = 2/15. Clamping to n - 2 keeps i + 1 a valid point for callers.
    auto above = std::upper_bound(surveyedDistance.begin(), surveyedDistance.end(), at);
    int i = std::clamp(static_cast<int>(above - surveyedDistance.begin()) - 1, 0, n - 2);
    double span = surveyedDistance[i + 1] - surveyedDistance[i];
    t = span > 0 ? std::clamp((at - surveyedDistance[i]) / span, 0.0, 1.0) : 0.0;
    return i;
}

Vector3 GwangalliCourse::TangentThrough(const std::vector<Vector3>& path, int index) {
    int n = static_cast<int>(path.size());
    if (n < 2) return Vector3::zero;
    Vector3 ahead = path[std::clamp(index + 1, 0, n - 1)];
    Vector3 behind = path[std::clamp(index - 1, 0, n - 1)];
    return (ahead - behind).normalized();
}

Vector3 GwangalliCourse::SurveyTangent(int index) const {
    if (index >= 0 && index < static_cast<int>(surveyedTangent.size())) return surveyedTangent[index];
    return TangentThrough(surveyedPath, index);
}

CoursePose GwangalliCourse::At(double distance, double lane) const {
    if (!IsFitted()) return GridPose(distance, lane);
    double t;
    int i = SurveySample(distance, t);
    float tf = static_cast<float>(t);
    // Blending the tangents at both ends turns the heading gradually along a segment instead of
    // snapping at its points.
    Vector3 tangent = Vector3::LerpUnclamped(SurveyTangent(i), SurveyTangent(i + 1), tf).normalized();
    Quaternion rotation = Quaternion::LookRotation(tangent);
    Vector3 position = Vector3::LerpUnclamped(surveyedPath[i], surveyedPath[i + 1], tf) +
                       rotation * Vector3(static_cast<float>(lane), 0, 0);
    return {position, rotation};
}

float GwangalliCourse::StreetHalfWidth(double distance) const {
    if (!IsFitted()) return 6;
    double t;
    int i = SurveySample(distance, t);
    return Mathf::LerpUnclamped(surveyedWidth[i], surveyedWidth[i + 1], static_cast<float>(t));
}

float GwangalliCourse::CorridorHalfWidth(double distance) const { return IsFitted() ? StreetHalfWidth(distance) : 6; }

// Offsets within 75% of the usable half width `a` pass unchanged; larger ones ease toward `a`.
// With a = 4, an offset of 3 stays 3 and 4 becomes 4 - exp(-1), about 3.63. Value and slope both
// match at the join.
float GwangalliCourse::StreetSide(double distance, float offset) const {
    if (!IsFitted()) return offset;
    float a = StreetHalfWidth(distance) - 0.28f;
    if (a <= 0) return 0;
    float b = 0.25f * a;
    float c = std::fabs(offset) + (b - a);
    if (c <= 0) return offset;
    float size = a - b * std::exp(-c / b);
    return offset < 0 ? -size : size;
}

float GwangalliCourse::FormationLane(double distance, float slotOffset) const {
    if (slotOffset == 0 || !IsFitted()) return slotOffset;
    // Taking the narrower of here and 3.2 m ahead draws the formation in before the street
    // tightens. The scale eases from 0.72 at 1.6 m to 1.35 at 5.8 m.
    float w = std::min(StreetHalfWidth(distance), StreetHalfWidth(distance + 3.2));
    float u = std::clamp((w - 1.6f) / 4.2f, 0.0f, 1.0f);
    float s = 3 * u * u - 2 * u * u * u;
    return (1.35f * s + 0.72f * (1 - s)) * slotOffset;
}

float GwangalliCourse::SmoothCurvatureAt(double distance) const {
    if (IsFitted()) {
        double a = std::max(0.0, distance - 2);
        double b = std::min(length, distance + 2);
        if (a >= b) return 0;
        float ya = At(a, 0).rotation.eulerAngles().y;
        float yb = At(b, 0).rotation.eulerAngles().y;
        // Yaw wraps at 360, so the difference is brought into (-180, 180]: from 359 to 1 counts as
        // a turn of 2, not -358.
        float turn = yb - ya;
        while (turn > 180) turn -= 360;
        while (turn <= -180) turn += 360;
        return static_cast<float>(turn * Mathf::Deg2Rad / (b - a));
    }
    if (pieces.empty()) return 0;
    // Averaging five samples over 5.2 m turns a jump in curvature between pieces into small steps:
    // with one sample on an arc of 0.05 the result is 0.01.
    double sum = 0;
    for (double offset : {-2.6, -1.3, 0.0, 1.3, 2.6}) sum += PieceAt(std::clamp(distance + offset, 0.0, length)).curvature;
    return static_cast<float>(sum / 5);
}

}  // namespace vestrel
