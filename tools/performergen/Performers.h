#pragma once
#include "tools/performergen/FigureBuilder.h"

namespace vestrel::performergen {

// The two performer bodies, by body name ("Mina" or "Harin"): the rig the
// animation searches by name, a segmented body skinned to it, the face with
// its expression shapes, the clips "stride", "rail" and "rest", and the
// editor values in the file's extras under "PerformerMotion".
FigureBuilder Performer(const std::string& body);
// The starter head of the design "J", mounted under a performer's head bone.
FigureBuilder StarterHead();

// Shared with the tests: what the clips were made for.
namespace gait {
constexpr float Cycle = 2.2f;            // metres; PerformerMotion's `cycle`
constexpr float Period = 1.26f * Cycle;  // metres of course per stride clip at the clips' own pace
constexpr float RailStart = 64.6f, RailEnd = 69.4f;
// Sole points in a boot's space: the heel and the ball of the foot, on the ground when planted.
inline const Vector3 SoleHeel(0, -0.092f, -0.062f), SoleBall(0, -0.092f, 0.135f);
}  // namespace gait

}  // namespace vestrel::performergen
