#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Json.h"
#include "rules/CoursePose.h"
#include "rules/RunSession.h"
#include "rules/SquadLineup.h"
#include "rules/SquadTacticsSummary.h"

namespace vestrel {

// One course: identity, labels, stations in metres, recommended level and a
// centreline of arc pieces. A Jongno course also carries the polyline its pieces
// make once warped onto the surveyed streets; its poses then follow that.
class GwangalliCourse {
public:
    static constexpr int CheerPerClear = 5;
    static constexpr int FirstClearCheerBonus = 5;
    static constexpr const char* CoastFile = "GwangalliCourses";
    static constexpr const char* JongnoFile = "JongnoCourses";
    // Longer rounds are refused as nonsense: a course is a few hundred metres.
    static constexpr double MaxLength = 10000;
    // The level curves are made for single- and double-digit levels.
    static constexpr int MaxRecommendedLevel = 99;

    // One stretch of centreline: straight when curvature is 0, else an arc whose
    // heading (radians from +z toward +x) grows by curvature per metre.
    struct Piece {
        double start = 0;
        double length = 0;
        double x = 0;
        double z = 0;
        double yaw = 0;
        double curvature = 0;
    };

    // The built-in scenic course "02-03".
    static const GwangalliCourse& Scenic();
    // Scenic, the coast rounds, then the Jongno rounds fitted to the survey.
    // Unreadable files and rounds are skipped with a warning; never fails.
    static std::vector<GwangalliCourse> LoadAll();
    // The usable rounds of one course file's text, in file order; `fileName`
    // names the file in warnings.
    static std::vector<GwangalliCourse> ReadRounds(std::string_view text, std::string_view fileName);

    const std::string& Id() const { return id; }
    const std::string& Round() const { return round; }
    const std::string& From() const { return from; }
    const std::string& To() const { return to; }
    const std::string& RailLook() const { return railLook; }
    const std::string& AlleyLook() const { return alleyLook; }
    const std::string& CrossingLook() const { return crossingLook; }
    double Length() const { return length; }
    float Rail() const { return parkour; }
    float SecondRail() const { return secondVault; }
    float Gate() const { return gate; }
    float Warning() const { return warning; }
    float Crossing() const { return crossing; }
    int RecommendedLevel() const { return recommendedLevel; }
    int Chapter() const { return chapter < 2 ? 1 : chapter; }
    bool IsJongno() const { return chapter == 2; }
    bool IsScenic() const { return scenic; }
    std::string Title() const;
    float BicycleStation() const;
    const std::vector<Piece>& Pieces() const { return pieces; }

    bool IsFitted() const { return surveyedPath.size() >= 2; }
    const std::vector<Vector3>& SurveyedPath() const { return surveyedPath; }
    const std::vector<double>& SurveyedDistance() const { return surveyedDistance; }
    const std::vector<float>& SurveyedWidth() const { return surveyedWidth; }

    RunSession Start(const SquadLineup& lineup, CaptureScenario scenario, int teamLevel,
                     const SquadTacticsSummary& tactics) const;
    RunSession Start(const SquadLineup& lineup, CaptureScenario scenario, int teamLevel) const;

    std::int64_t EarnedCheer(int clears) const;
    std::int64_t NextClearCheer(int clears) const;

    CoursePose At(double distance, double lane) const;
    CoursePose GridPose(double distance, double lane) const;
    // Half width of the surveyed street; 6 on a course without a polyline.
    float StreetHalfWidth(double distance) const;
    float CorridorHalfWidth(double distance) const;
    float StreetSide(double distance, float offset) const;
    float FormationLane(double distance, float slotOffset) const;
    float SmoothCurvatureAt(double distance) const;
    // Polyline segment index at `at` and the fraction t along it.
    int SurveySample(double at, double& t) const;
    Vector3 SurveyTangent(int index) const;

    // Warps the arc pieces through the Jongno survey into the polyline, and moves
    // the stations and the length to the fitted distances.
    void FitSurvey();
    // Sets the polyline directly: points, their course distances (ascending) and
    // street half widths, all of one size of at least two.
    void SetSurvey(std::vector<Vector3> path, std::vector<double> distance, std::vector<float> width);

private:
    std::string id, round, from, to, railLook, alleyLook, crossingLook;
    int chapter = 0;
    double length = 0;
    float parkour = 0;
    float secondVault = 0;
    float gate = 0;
    float warning = 0;
    float crossing = 0;
    int recommendedLevel = 0;
    std::vector<Piece> pieces;
    std::vector<Vector3> surveyedPath;
    std::vector<double> surveyedDistance;
    std::vector<float> surveyedWidth;
    std::vector<Vector3> surveyedTangent;  // one a point, from its neighbours
    bool scenic = false;

    const Piece& PieceAt(double d) const;
    static Vector3 TangentThrough(const std::vector<Vector3>& path, int index);
    static bool ReadRound(const Json& round, GwangalliCourse& out, std::string& why);
    std::string Problem() const;
    std::string PiecesProblem() const;
    // Problem() of a course fitted to the survey, and a centreline that is finite.
    std::string FittedProblem() const;
    static void AppendFile(std::vector<GwangalliCourse>& list, const char* file, bool fit);
};

}  // namespace vestrel
