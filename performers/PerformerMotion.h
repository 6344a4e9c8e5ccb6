#pragma once
#include "engine/core/Vector4.h"

namespace vestrel {

class GwangalliCourse;

// The animation of one performer rig. For now only the static timings and
// spots that the director stages runs and endings with; the rig itself and
// its sampling come with the animation.
class PerformerMotion {
public:
    enum class EndingPose { BigHeart, FlowerFrame, CheekPoke, BlowKiss, FingerHeart, FingerGun, HairSweep, DoubleV,
                            ChinV, EyePeace, Crown };
    enum class EndingFormation { Vee, Line, Diagonal, Huddle };

    static constexpr float EndingGather = 1.45f;
    static constexpr float EndingHit = 1.95f;
    static constexpr float EndingSettle = 0.35f;

    // Metres past a rail station at which the counter strike lands.
    static float StrikeOffset(bool punch) { return punch ? 4.0026f : 2.5f; }

    // Seconds of the ending clock at which the walk to the formation spot
    // starts and ends and the final turn ends.
    static void EndingWalkTiming(float travel, float& walkStart, float& walkEnd, float& turnEnd);

    // (sideways x, height, forward z, yaw degrees) of formation slot -1, 0 or +1
    // in a group of `count`.
    static Vector4 FormationSpot(EndingFormation formation, int slot, int count);

    static EndingPose EndingFor(const GwangalliCourse* course);

    // The current strike pose (counter strike, street kick or burst move):
    // how far in it is, 0 to 1, whether it is a kick and to which side (+1 or -1).
    float BasicAttackWeight = 0;
    bool BasicAttackIsKick = false;
    float BasicAttackSide = 1;
    static EndingFormation FormationFor(EndingPose pose);

    // Degrees about the vertical of the spinning endings at `clock` seconds
    // after the staging; 0 for the endings that do not spin.
    static float EndingSpin(EndingPose pose, float clock);
};

// The four burst moves, shared by the animation and the burst effects.
enum class BurstStyle { HeelStomp = 0, MartialPalm = 1, HealBloom = 2, EclipseSnap = 3 };

}  // namespace vestrel
