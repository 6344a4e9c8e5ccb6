// The bicycle in the Jongno street that the squad's rear runner kicks over in
// passing: parked so that the front tyre meets the rider's toe at the kick's
// contact, then slid, turned and tipped over by the rider's distance.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/core/GameObject.h"
#include "engine/core/Mathf.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Transform.h"
#include "performers/PerformerMotion.h"
#include "performers/RunnerView.h"
#include "rules/GwangalliCourse.h"
#include "rules/RunSession.h"
#include "rules/Runner.h"
#include "world/CoastalStreet.h"
#include "world/PromenadeMesh.h"

namespace vestrel {
namespace {

// Seconds since the rider passed the station (negative before). A held
// rider has no speed: it stands either short of the station or past it.
float SecondsFromStation(const Runner& rider, float station) {
    // A positive value means the rider is beyond the station. With speed, 3 m past at 6 m/s gives
    // 0.5 s, and 3 m short gives -0.5 s.
    double ahead = rider.Distance() - station;
    if (rider.Speed() > 1e-4) return static_cast<float>(ahead / rider.Speed());
    // The huge values fall outside SampleBicycle's kick window and clamp its fall to fully parked
    // or fully fallen, so a held rider never freezes the bicycle halfway.
    return ahead > 0 ? 1e6f : ahead < 0 ? -1e6f : 0.0f;
}

constexpr float KickContact = 0.42f;  // street-kick progress at which the toe meets the tyre
// WheelBase is half the spacing: the axles sit at z = -0.51 and +0.51. WheelHeight is TyreRadius
// plus the 0.024 m tyre tube, so the tyres rest on the ground.
constexpr float TyreRadius = 0.316f, WheelHeight = 0.34f, WheelBase = 0.51f;

// A wheel in its own space, the axle along x: tyre, rim, spokes and hub.
void BuildWheel(PromenadeMesh& tyre, PromenadeMesh& rim) {
    // 32 steps of pi/16 make a full turn, so the segment starting at j = 31 ends on the first
    // point and closes the ring.
    constexpr float Step = std::numbers::pi_v<float> / 16;
    auto at = [](int j, float radius) { return Vector3(0, radius * std::sin(j * Step), radius * std::cos(j * Step)); };
    for (int j = 0; j < 32; ++j) {
        tyre.Tube(at(j, TyreRadius), at(j + 1, TyreRadius), 0.024f, 0.024f, 8);
        rim.Tube(at(j, 0.288f), at(j + 1, 0.288f), 0.009f, 0.009f, 8);
        // Spokes alternate between the hub's two flanges.
        if (j % 2 == 0) rim.Tube({j % 4 == 0 ? 0.025f : -0.025f, 0, 0}, at(j, 0.288f), 0.0032f, 0.0032f, 8);
    }
    rim.Tube({-0.045f, 0, 0}, {0.045f, 0, 0}, 0.023f, 0.023f, 8);
}

}  // namespace

Transform* CoastalStreet::BuildBicycle() {
    Transform* parent = jongnoDistrict ? jongnoDistrict : root;
    Transform* model = GameObject::Create("Alley bicycle", parent)->transform();
    auto enamel = PromenadeMaterial("Bicycle enamel", Color::FromBytes(69, 112, 113), 0.57f);
    auto fittingsMat = PromenadeMaterial("Bicycle rims and fittings", Color::FromBytes(152, 157, 156), 0.65f);
    auto rubberMat = PromenadeMaterial("Rubber and saddle", Color::FromBytes(46, 42, 40), 0.21f);
    // One batch per material; every part added to a batch ends up in that batch's single Build.
    PromenadeMesh frame(enamel), fittings(fittingsMat), rubber(rubberMat);
    auto tube = [](PromenadeMesh& m, Vector3 a, Vector3 b, float r) { m.Tube(a, b, r, r, 8); };

    // The model faces -z: handlebar and front wheel have negative z, saddle and rear wheel
    // positive z.
    const Vector3 bottomBracket(0, 0.3f, 0.075f);
    tube(frame, bottomBracket, {0, 0.8f, 0.19f}, 0.024f);
    tube(frame, bottomBracket, {0, 0.72f, -0.38f}, 0.029f);
    tube(frame, {0, 0.705f, 0.19f}, HeadTube, 0.024f);
    for (float s : {-1.0f, 1.0f}) {
        const Vector3 rearAxle(0.045f * s, WheelHeight, WheelBase);
        tube(frame, rearAxle, {0.045f * s, 0.3f, 0.075f}, 0.014f);
        tube(frame, rearAxle, {0, 0.72f, 0.19f}, 0.013f);
        tube(fittings, {0.045f * s, WheelHeight, -WheelBase}, {0.045f * s, 0.81f, -0.38f}, 0.015f);
        // The sign of s flips the z offset as well as x, so the two level cranks point in opposite
        // directions, and the pedals below sit at their ends.
        tube(fittings, {0.045f * s, 0.3f, 0.075f}, {0.045f * s, 0.3f, 0.075f + 0.14f * s}, 0.013f);
        rubber.Board(0.092f * s, 0.3f, 0.075f + 0.14f * s, 0.095f, 0.033f, 0.056f, 0.01f);
        tube(fittings, {0, 0.96f, -0.46f}, {0.31f * s, 0.998f, -0.46f}, 0.012f);
        tube(rubber, {0.31f * s, 0.998f, -0.46f}, {0.31f * s - 0.085f * s, 0.998f, -0.46f}, 0.018f);
    }
    tube(fittings, HeadTube, {0, 0.96f, -0.46f}, 0.017f);
    rubber.Board(0, 0.827f, 0.195f, 0.157f, 0.049f, 0.239f, 0.018f);
    for (PromenadeMesh* batch : {&frame, &fittings, &rubber}) batch->Build(model, 0, false, false, false);

    static constexpr const char* Names[2] = {"Front wheel", "Rear wheel"};
    // Each wheel gets its own transform with its origin on the axle, because SampleBicycle rolls
    // it by setting a local rotation.
    for (int i = 0; i < 2; ++i) {
        wheels[i] = GameObject::Create(Names[i], model)->transform();
        wheels[i]->SetLocalPosition({0, WheelHeight, i == 0 ? -WheelBase : WheelBase});
        PromenadeMesh tyre(rubberMat), rim(fittingsMat);
        BuildWheel(tyre, rim);
        tyre.Build(wheels[i], 0, false, false, false);
        rim.Build(wheels[i], 0, false, false, false);
    }
    return model;
}

// Parks the bicycle once for each new combination of run, course, rear performer and encounter
// flag; calls that change none of these return early and leave the fall to SampleBicycle.
void CoastalStreet::PrepareBicycle(const GwangalliCourse& course, const RunSession& run, RunnerView* rider) {
    int last = run.Count() - 1;
    int riderPerformer = last >= 0 ? run.Item(last).Performer() : -1;
    // A clock that has gone backwards counts as a change too, which catches a restart within the
    // same RunSession object.
    bool same = &run == bicycleRun && course.Id() == bicycleCourse && riderPerformer == bicycleRider &&
                run.Encounter() == bicycleEncounter && run.ElapsedSeconds() >= bicycleClock;
    bicycleClock = run.ElapsedSeconds();
    if (same) return;
    bicycleRun = &run;
    bicycleCourse = course.Id();
    bicycleRider = riderPerformer;
    bicycleEncounter = run.Encounter();
    // Hidden before the checks below, so a course without a bicycle or a run without runners
    // leaves it inactive and BicycleLive reports false.
    if (bicycle) bicycle->gameObject()->SetActive(false);
    if (!run.Encounter() || course.BicycleStation() < 0 || last < 0) return;

    bicycleSlot = last;
    bicycleStation = course.BicycleStation();
    const Runner& r = run.Item(last);
    CoursePose base = course.At(bicycleStation, course.FormationLane(bicycleStation, static_cast<float>(r.Lane())));

    Vector3 toe = FixedKickToe;
    if (PerformerMotion* performer = rider ? rider->Performer() : nullptr) {
        // The toe is read only after the performer has been put at the station and into the
        // contact moment of the kick, so the tyre is fitted to the actual pose. Without a
        // performer or a toe, FixedKickToe serves.
        performer->SampleCourse(bicycleStation, true, course.Rail(), course.SecondRail(), 0,
                                course.SmoothCurvatureAt(bicycleStation));
        performer->SampleStreetKick(KickContact);
        toe = rider->KickToe().value_or(FixedKickToe);
    }
    // Half the tyre's chord at toe height, that is, how far the tyre extends from the axle at that
    // level. A toe 0.1 m below the axle gives sqrt(0.0999 - 0.01), about 0.3 m; a toe beyond the
    // tyre's top or bottom gives 0 instead of a root of a negative number.
    float reach = std::sqrt(std::max(0.0f, TyreRadius * TyreRadius - (toe.y - WheelHeight) * (toe.y - WheelHeight)));
    // The front axle lies 0.51 m towards -z from the model's origin, so this puts it at toe.z +
    // reach and the tyre's leading edge at toe.z. The 0.024 m keeps the tyre's centre plane one
    // tube radius to the side.
    Vector3 offset(toe.x + 0.024f, 0, toe.z + WheelBase + reach);
    parked = {base.position + base.rotation * offset, base.rotation};

    if (!bicycle) bicycle = BuildBicycle();
    bicycle->gameObject()->SetActive(true);
    bicycle->SetLocalPositionAndRotation(parked.position, parked.rotation);
}

// The slot was stored for one particular run, so it may index only that run, and only while the
// run still has that many runners.
bool CoastalStreet::BicycleLive(const RunSession& run) const {
    return bicycle && bicycle->gameObject()->activeSelf() && &run == bicycleRun && bicycleSlot >= 0 &&
           bicycleSlot < run.Count();
}

void CoastalStreet::SampleBicycle(const RunSession& run, RunnerView* rider) {
    if (!BicycleLive(run)) return;
    bicycleClock = run.ElapsedSeconds();
    const Runner& r = run.Item(bicycleSlot);
    float t = SecondsFromStation(r, bicycleStation);
    // The 0.76 s kick is timed so that t = 0 gives 0.32 / 0.76, about 0.42, which is KickContact:
    // the toe lands as the rider passes the station.
    if (t > -0.32f && t < 0.44f && r.State() == RunnerState::Running && rider && rider->Performer())
        rider->Performer()->SampleStreetKick((t + 0.32f) / 0.76f);
    // Negative t clamps to 0, so the bicycle stays exactly as parked until contact, and it comes
    // to rest 0.68 s later.
    float u = Mathf::Clamp01(t / 0.68f);
    // Fast at first, then slowing: at u = 0.5, e is already 0.875, a sideways slide of about 0.93
    // m.
    float e = 1 - (1 - u) * (1 - u) * (1 - u);
    // The tilt follows a smooth step of u rather than e, so it lags behind the slide: at u = 0.5
    // it is 27 of its 54 degrees.
    bicycle->SetLocalPositionAndRotation(parked.position + parked.rotation * Vector3(1.06f * e, 0, 0.44f * e),
                                         parked.rotation * Quaternion::Euler(0, 19 * e, -54 * Mathf::SmoothStep(0, 1, u)));
    // Rolled by the 0.44 m the bicycle moved along.
    float roll = 0.44f * e / WheelHeight * (180 / std::numbers::pi_v<float>);
    // At the end of the slide the roll is 0.44 / 0.34 radians, about 74 degrees.
    for (Transform* wheel : wheels)
        if (wheel) wheel->SetLocalRotation(Quaternion::Euler(roll, 0, 0));
}

float CoastalStreet::BicycleCameraClearance(const RunSession& run) const {
    if (!BicycleLive(run)) return 1;
    float away = std::abs(static_cast<float>(run.Item(bicycleSlot).Distance()) - bicycleStation);
    // 0 within 4 m of the station, 0.5 at 7 m and 1 from 10 m on; the distance counts alike before
    // and after passing.
    return Mathf::SmoothStep(0, 1, (away - 4) / 6);
}

}  // namespace vestrel
