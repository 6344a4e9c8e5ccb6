// Course files and the fit of Jongno courses to the survey.
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "engine/core/ArgumentError.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "rules/GwangalliCourse.h"
#include "rules/JongnoAlignment.h"

namespace vestrel {

namespace {

// A key that is absent (or null) leaves the field at its default; one of the
// wrong kind makes the round unusable.
bool ReadText(const Json& obj, const char* key, std::string& out, std::string& why) {
    // Sets why only on failure, so the caller can chain reads with && and report the first bad
    // field.
    auto it = obj.find(key);
    if (it == obj.end() || it->is_null()) return true;
    if (!it->is_string()) {
        why = std::string("\"") + key + "\" is not text";
        return false;
    }
    out = it->get<std::string>();
    return true;
}

// Reads through double and checks the range before the cast, since converting a value the target
// cannot hold is undefined. For an integer field a fraction is dropped: 2.7 becomes 2.
template <typename T>
bool ReadNumber(const Json& obj, const char* key, T& out, std::string& why) {
    auto it = obj.find(key);
    if (it == obj.end() || it->is_null()) return true;
    // A value of another kind becomes NAN, which the finite test below rejects along with real
    // infinities.
    double value = it->is_number() ? it->get<double>() : NAN;
    // lowest is needed rather than min, which for floating types is the smallest positive value
    // and would refuse zero and negatives.
    bool fits = std::isfinite(value) && value >= std::numeric_limits<T>::lowest() && value <= std::numeric_limits<T>::max();
    if (!fits) {
        why = std::string("\"") + key + "\" is not a usable number";
        return false;
    }
    out = static_cast<T>(value);
    return true;
}

bool ReadPiece(const Json& obj, GwangalliCourse::Piece& piece, std::string& why) {
    if (!obj.is_object()) {
        why = "a piece is not an object";
        return false;
    }
    return ReadNumber(obj, "start", piece.start, why) && ReadNumber(obj, "length", piece.length, why) &&
           ReadNumber(obj, "x", piece.x, why) && ReadNumber(obj, "z", piece.z, why) &&
           ReadNumber(obj, "yaw", piece.yaw, why) && ReadNumber(obj, "curvature", piece.curvature, why);
}

// Counts from 1 for the log, so index 0 reads "round 1". It must cope with a round that is not an
// object, because such rounds are reported too.
std::string RoundName(const Json& round, std::size_t index) {
    std::string name = "round " + std::to_string(index + 1);
    if (round.is_object()) {
        auto it = round.find("id");
        if (it != round.end() && it->is_string()) name += " (\"" + it->get<std::string>() + "\")";
    }
    return name;
}

}  // namespace

// Fills c field by field and returns false at the first unusable value, leaving c partly filled,
// so the caller must drop it. An out-of-range recommended level is the exception: it is bounded
// with a warning and the round is kept.
bool GwangalliCourse::ReadRound(const Json& obj, GwangalliCourse& c, std::string& why) {
    if (!obj.is_object()) {
        why = "not an object";
        return false;
    }
    bool ok = ReadText(obj, "id", c.id, why) && ReadText(obj, "round", c.round, why) &&
              ReadText(obj, "from", c.from, why) && ReadText(obj, "to", c.to, why) &&
              ReadText(obj, "railLook", c.railLook, why) && ReadText(obj, "alleyLook", c.alleyLook, why) &&
              ReadText(obj, "crossingLook", c.crossingLook, why) && ReadNumber(obj, "chapter", c.chapter, why) &&
              ReadNumber(obj, "length", c.length, why) && ReadNumber(obj, "parkour", c.parkour, why) &&
              ReadNumber(obj, "secondVault", c.secondVault, why) && ReadNumber(obj, "gate", c.gate, why) &&
              ReadNumber(obj, "warning", c.warning, why) && ReadNumber(obj, "crossing", c.crossing, why) &&
              ReadNumber(obj, "recommendedLevel", c.recommendedLevel, why);
    if (!ok) return false;
    if (c.recommendedLevel < 0 || c.recommendedLevel > MaxRecommendedLevel) {
        int bounded = std::clamp(c.recommendedLevel, 0, MaxRecommendedLevel);
        Log::Warning("Course \"" + c.id + "\": recommended level " + std::to_string(c.recommendedLevel) +
                     " is beyond 0 to 99; using " + std::to_string(bounded));
        c.recommendedLevel = bounded;
    }
    // An absent list gets past this step and is refused by Problem, which demands at least one
    // piece.
    auto pieces = obj.find("pieces");
    if (pieces != obj.end() && !pieces->is_null()) {
        if (!pieces->is_array()) {
            why = "\"pieces\" is not a list";
            return false;
        }
        for (const Json& p : *pieces) {
            Piece piece;
            if (!ReadPiece(p, piece, why)) return false;
            c.pieces.push_back(piece);
        }
    }
    // PiecesProblem compares the pieces with the length, so it runs only once Problem has accepted
    // that length.
    why = c.Problem();
    if (why.empty()) why = c.PiecesProblem();
    return why.empty();
}

// Why this course could not be posed or run, or empty text when it can.
std::string GwangalliCourse::Problem() const {
    if (id.empty()) return "no id";
    if (pieces.empty()) return "no pieces";
    // Written as a negation so that NaN, for which every comparison is false, is refused as well;
    // the gate test below does the same.
    if (!(length > 1) || length > MaxLength) return "length is not between 1 and 10000 m";
    // Both ends count as inside, so 0 passes. A second vault or crossing at 0 is then left out of
    // the order checks further down.
    auto within = [&](float v) { return v >= 0 && v <= length; };
    if (!within(parkour) || !within(secondVault) || !within(warning) || !within(crossing))
        return "a station lies outside the course";
    // Unlike the other stations the gate may not be 0: it must lie strictly between start and
    // finish.
    if (!(gate > 0) || !(gate < length)) return "the gate is not between the start and the finish";
    if (crossing >= length) return "the crossing is not before the finish";
    if (secondVault > 0 && secondVault < parkour) return "the second rail comes before the first";
    if (crossing > 0 && (parkour >= crossing || secondVault >= crossing)) return "a rail is not before the crossing";
    return "";
}

// The pieces must lay one unbroken centreline from the start to the finish,
// within the bounds of a city: a gap makes the poses jump, and numbers that
// are finite as doubles can still overflow the floats the poses are made of.
std::string GwangalliCourse::PiecesProblem() const {
    constexpr double Slack = 1e-3;           // metres of rounding in the files
    constexpr double CityExtent = 100000;    // metres from the plan's origin
    constexpr double MaxTurnRate = 10;       // radians per metre: a few centimetres' radius
    constexpr double MaxHeading = 1000;      // radians of accumulated turning
    // Where the previous piece stopped, which is where the next must start; the first piece
    // therefore starts at 0. After a piece of 0 to 40 m, a start at 40.0005 passes and one at
    // 40.01 is reported as a gap or overlap.
    double end = 0;
    for (const Piece& p : pieces) {
        // A piece of zero length is allowed.
        if (!(p.length >= 0) || p.length > MaxLength) return "a piece's length is not between 0 and 10000 m";
        if (!(std::fabs(p.x) <= CityExtent) || !(std::fabs(p.z) <= CityExtent))
            return "a piece lies beyond 100 km of the plan's origin";
        if (!(std::fabs(p.yaw) <= MaxHeading) || !(std::fabs(p.curvature) <= MaxTurnRate))
            return "a piece's heading or curvature is out of range";
        if (!(std::fabs(p.start - end) <= Slack)) return "the pieces leave a gap or overlap at " + std::to_string(end) + " m";
        end = p.start + p.length;
    }
    // Only falling short is refused; pieces may run on past the finish.
    if (end < length - Slack) return "the pieces end before the finish";
    return "";
}

std::vector<GwangalliCourse> GwangalliCourse::ReadRounds(std::string_view text, std::string_view fileName) {
    std::vector<GwangalliCourse> out;
    // The last argument turns exceptions off, so malformed text comes back as a discarded value,
    // tested next.
    Json root = Json::parse(text.begin(), text.end(), nullptr, false);
    if (root.is_discarded() || !root.is_object()) {
        Log::Warning("Course file \"" + std::string(fileName) + "\" is not a JSON object; its courses are skipped");
        return out;
    }
    auto rounds = root.find("rounds");
    // A file without "rounds" simply holds no courses and gives no warning.
    if (rounds == root.end()) return out;
    if (!rounds->is_array()) {
        Log::Warning("Course file \"" + std::string(fileName) + "\": \"rounds\" is not a list; its courses are skipped");
        return out;
    }
    // Each round is read into a new course, so a bad one costs only itself and leaves nothing
    // behind in the next.
    for (std::size_t i = 0; i < rounds->size(); ++i) {
        const Json& round = (*rounds)[i];
        GwangalliCourse course;
        std::string why;
        if (ReadRound(round, course, why)) {
            out.push_back(std::move(course));
        } else {
            Log::Warning("Course file \"" + std::string(fileName) + "\", " + RoundName(round, i) + " skipped: " + why);
        }
    }
    return out;
}

void GwangalliCourse::AppendFile(std::vector<GwangalliCourse>& list, const char* file, bool fit) {
    // A file that cannot be loaded adds nothing, and the courses already in the list stay.
    auto text = Resources::LoadText(file);
    if (!text) return;
    auto rounds = ReadRounds(*text, file);
    // Reported here, where the courses load, rather than deep in a district build.
    bool fitted = fit && !rounds.empty() && JongnoAlignment::EnsureSurvey();
    // When no fit was made, courses join the list on the geometry and distances of their file.
    for (auto& course : rounds) {
        if (fitted) {
            course.FitSurvey();
            // A course that loaded must always start: the fit moves every
            // station, so the round is checked again on its new distances.
            std::string why = course.FittedProblem();
            if (!why.empty()) {
                Log::Warning("Course file \"" + std::string(file) + "\", round \"" + course.id +
                             "\" skipped after the survey fit: " + why);
                continue;
            }
        }
        list.push_back(std::move(course));
    }
}

std::vector<GwangalliCourse> GwangalliCourse::LoadAll() {
    // The built-in course comes first and needs no file, so the list is never empty. Only the
    // Jongno file asks for the survey fit.
    std::vector<GwangalliCourse> list{Scenic()};
    AppendFile(list, CoastFile, false);
    AppendFile(list, JongnoFile, true);
    return list;
}

// Checks the result of FitSurvey. PiecesProblem is not repeated because the pieces keep their file
// distances while the length is now measured along the surveyed path, so the two no longer
// compare. Widths and distances can share the path's index since SetSurvey insists on equal sizes.
std::string GwangalliCourse::FittedProblem() const {
    for (std::size_t i = 0; i < surveyedPath.size(); ++i) {
        const Vector3& p = surveyedPath[i];
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z) || !std::isfinite(surveyedWidth[i]) ||
            !std::isfinite(surveyedDistance[i]))
            return "the fitted centreline is not finite";
    }
    return Problem();
}

void GwangalliCourse::SetSurvey(std::vector<Vector3> path, std::vector<double> distance, std::vector<float> width) {
    // Tested before anything is moved, so a throw leaves the course's earlier survey intact.
    if (path.size() < 2 || distance.size() != path.size() || width.size() != path.size())
        throw ArgumentError("path", "A surveyed path needs at least two points, each with a distance and a width");
    surveyedPath = std::move(path);
    surveyedDistance = std::move(distance);
    surveyedWidth = std::move(width);
    // Poses are taken every frame for every runner; the tangents at the points
    // are the same each time, so they are worked out once here.
    surveyedTangent.resize(surveyedPath.size());
    for (std::size_t i = 0; i < surveyedPath.size(); ++i)
        surveyedTangent[i] = TangentThrough(surveyedPath, static_cast<int>(i));
}

// Samples the course's own centreline, maps the samples onto the survey and re-measures everything
// along the mapped path. With n = ceil(2 * length) the samples lie at most half a metre apart:
// 100.3 m gives 201 steps of about 0.499 m. The length must be positive, or the divisions by n and
// by the file length break down.
void GwangalliCourse::FitSurvey() {
    // Kept apart because the stations are still in file metres when they are converted.
    double fileLength = length;
    int n = static_cast<int>(std::ceil(2 * fileLength));
    std::vector<Vector3> path(n + 1);
    std::vector<double> distance(n + 1, 0.0);
    std::vector<float> width(n + 1);
    // Runs to n inclusive, so both the start and the finish are sampled.
    for (int i = 0; i <= n; ++i) {
        CoursePose pose = GridPose(fileLength * i / n, 0);
        path[i] = JongnoAlignment::Map(pose.position);
        float forwardZ = (pose.rotation * Vector3::forward).z;
        // The width is looked up at the unmapped position, together with the z part of the
        // course's heading there.
        width[i] = JongnoAlignment::HalfWidth(pose.position, forwardZ);
        // A running sum of straight steps between mapped points, so distances start at 0 and never
        // decrease, which keeps the stations in order.
        if (i > 0) distance[i] = distance[i - 1] + Vector3::Distance(path[i - 1], path[i]);
    }
    SetSurvey(std::move(path), std::move(distance), std::move(width));
    auto refit = [&](float& station) {
        if (station == 0) return;
        // u is the station in sample steps. On a 100 m course with n = 200, a station at 25.1
        // gives u = 50.2 and j = 50; if samples 50 and 51 lie at 26.0 and 26.52 m, the station
        // moves to 26.0 + 0.2 * 0.52 = 26.104.
        double u = std::clamp(station / fileLength * n, 0.0, static_cast<double>(n));
        // A station exactly at the finish gives u = n; stopping j at n - 1 keeps j + 1 inside the
        // array.
        int j = std::min(n - 1, static_cast<int>(u));
        station = static_cast<float>(surveyedDistance[j] + (u - j) * (surveyedDistance[j + 1] - surveyedDistance[j]));
    };
    refit(parkour);
    refit(secondVault);
    refit(warning);
    refit(crossing);
    refit(gate);
    // The last distance is the whole mapped path, so the finish moves by the same measure as the
    // stations.
    length = surveyedDistance[n];
}

}  // namespace vestrel
