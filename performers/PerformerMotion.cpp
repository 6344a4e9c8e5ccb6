/*
 * Chooses and times the staging of a group ending. A course id selects a pose, the pose selects a
 * formation, and the formation with slot and group size gives a spot; the length of the walk to
 * that spot then sets the walk and turn times. The functions are static and keep no state, so they
 * can be called in any order.
 */
#include "performers/PerformerMotion.h"

#include <algorithm>
#include <string_view>

#include "rules/GwangalliCourse.h"

namespace vestrel {

void PerformerMotion::EndingWalkTiming(float travel, float& walkStart, float& walkEnd, float& turnEnd) {
    // A runner already standing on its spot only turns in place.
    if (travel <= 0.16f) {
        walkStart = 0;
        walkEnd = 0;
        turnEnd = 0.65f;
        return;
    }
    walkStart = 0.05f;
    // A walk of 0.54 m takes 0.4 + 0.28 = 0.68 s and ends at 0.73. The longest ends at 1.18, and
    // its turn at 1.45, which is EndingGather.
    walkEnd = std::clamp(travel / 1.35f + 0.28f, 0.5f, 1.13f) + 0.05f;
    turnEnd = std::min(walkEnd + 0.27f, EndingGather);
}

Vector4 PerformerMotion::FormationSpot(EndingFormation formation, int slot, int count) {
    // A lone performer, or the first of two, stands at the origin; the partner's slot sign picks
    // the side.
    if (count < 2 || (count == 2 && slot == 0)) return {0, 0, 0, 0};
    float s = static_cast<float>(slot);
    if (count == 2) {
        switch (formation) {
            case EndingFormation::Line: return {0.52f * s, 0, 0, 8};
            case EndingFormation::Diagonal: return {0.52f * s, 0, 0.22f * s, 0};
            case EndingFormation::Huddle: return {0.4f * s, 0, 0, 16};
            default: return {0.52f * s, 0, 0, 8};
        }
    }
    // From three up, the Vee puts the centre 0.48 ahead of its neighbours (0.32 against -0.16).
    if (slot == 0) {
        switch (formation) {
            case EndingFormation::Vee: return {0, 0, 0.32f, 0};
            case EndingFormation::Huddle: return {0, 0, 0.12f, 0};
            default: return {0, 0, 0, 0};
        }
    }
    switch (formation) {
        case EndingFormation::Vee: return {0.95f * s, 0, -0.16f, 12};
        case EndingFormation::Line: return {1.02f * s, 0, 0, 6};
        case EndingFormation::Diagonal: return {0.92f * s, 0, 0.42f * s, 0};
        default: return {0.64f * s, 0, -0.08f, 18};
    }
}

PerformerMotion::EndingPose PerformerMotion::EndingFor(const GwangalliCourse* course) {
    struct Entry {
        std::string_view id;
        EndingPose pose;
    };
    static constexpr Entry Table[] = {
        {"02-03", EndingPose::BigHeart},  {"02-11", EndingPose::FlowerFrame}, {"02-12", EndingPose::CheekPoke},
        {"07-13", EndingPose::BlowKiss},  {"08-14", EndingPose::FingerHeart}, {"09-15", EndingPose::FingerGun},
        {"07-16", EndingPose::HairSweep}, {"07-17", EndingPose::DoubleV},     {"jn-01", EndingPose::ChinV},
        {"jn-02", EndingPose::EyePeace},  {"jn-03", EndingPose::Crown},
    };
    if (course)
        for (const Entry& e : Table)
            if (course->Id() == e.id) return e.pose;
    // Reached without a course as well as with an id the table lacks.
    return EndingPose::DoubleV;
}

PerformerMotion::EndingFormation PerformerMotion::FormationFor(EndingPose pose) {
    switch (pose) {
        case EndingPose::BigHeart:
        case EndingPose::DoubleV: return EndingFormation::Line;
        case EndingPose::FlowerFrame:
        case EndingPose::CheekPoke:
        case EndingPose::ChinV: return EndingFormation::Huddle;
        case EndingPose::HairSweep: return EndingFormation::Diagonal;
        default: return EndingFormation::Vee;
    }
}

float PerformerMotion::EndingSpin(EndingPose pose, float clock) {
    if (pose != EndingPose::Crown && pose != EndingPose::FingerGun) return 0;
    // One full turn just before the group hits the pose.
    return 360 * Ease(clock, 1.49f, 1.92f);
}

}  // namespace vestrel
