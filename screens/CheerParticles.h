#pragma once
#include <array>

#include "engine/core/Color.h"
#include "engine/core/Rect.h"
#include "engine/core/Vector2.h"

namespace vestrel {

class Random;

// One heart or star of a celebration burst, in GUI units (y grows downwards)
// and on the unscaled clock. A slot with Life <= 0 is empty.
struct CheerParticle {
    float BornAt = 0;
    float Life = 0;
    Vector2 StartPos;
    Vector2 Vel;
    float Size = 0;
    Color Tint{0, 0, 0, 0};
    bool IsStar = false;
};

// A fixed ring of particles shared by the overlays that celebrate, so a burst
// keeps flying when the player switches from one of them to another. New
// particles overwrite the oldest slots; nothing is allocated after construction.
struct CheerParticleRing {
    static constexpr int Capacity = 24;
    std::array<CheerParticle, Capacity> particles{};
    int cursor = 0;

    // count particles fountaining up from origin; six draws of rng per particle.
    void Spawn(Vector2 origin, Color accent, int count, float now, Random& rng);
    // Where and how a particle shows at time now: false when it is not alive.
    static bool Sample(const CheerParticle& p, float now, Rect& square, float& alpha);
    // Every live particle for the current GUI event.
    void Draw(float now) const;
};

}  // namespace vestrel
