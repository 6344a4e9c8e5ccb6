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
// PerformerMotion's `cycle`, metres. With music the stride period is 60 / bpm
// x 5.76 m; at the default run tempo of 125 bpm that is 2.765 m, which equals
// the music-free period 1.26 x cycle for a cycle of 2.2 m, so at that tempo
// the planted feet do not slide.
constexpr float Cycle = 2.2f;
constexpr float Period = 1.26f * Cycle;  // metres of course per stride clip at the clips' own pace
// The vault window around the rail at clip distance 67: take-off at 65.6,
// landing at 68.4, a metre of run-in and of recovery either side; the kick's
// hit at 69.5 falls just past it, in the stride.
constexpr float RailStart = 64.6f, RailEnd = 69.4f;
// Sole points in a boot's space: the heel and the ball of the foot, on the ground when planted.
inline const Vector3 SoleHeel(0, -0.092f, -0.062f), SoleBall(0, -0.092f, 0.135f);
}  // namespace gait

}  // namespace vestrel::performergen
