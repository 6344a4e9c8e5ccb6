/*
 * Shows bursts of hearts and stars whose motion is worked out from their age instead of being
 * stepped each frame. Spawn writes the starting values and birth time into the ring at cursor, and
 * Draw asks Sample for each slot's square and alpha, changing nothing. Spawn and Draw must be
 * given times from the same clock.
 */
#include "screens/CheerParticles.h"

#include <algorithm>
#include <cmath>

#include "screens/RewardVisuals.h"
#include "engine/core/Random.h"

namespace vestrel {

void CheerParticleRing::Spawn(Vector2 origin, Color accent, int count, float now, Random& rng) {
    Color blended = Color::Lerp(accent, RewardVisuals::XpGold, 0.45f);
    for (int i = 0; i < count; ++i) {
        // An upward fan: y grows downwards, so the angles are negative.
        float angle = rng.Range(-2.670354f, -0.47123894f);
        float speed = rng.Range(68.0f, 165.0f);
        float life = rng.Range(0.75f, 1.35f);
        float dx = rng.Range(-28.0f, 28.0f);
        float dy = rng.Range(-8.0f, 8.0f);
        float size = rng.Range(14.0f, 24.0f);
        CheerParticle& p = particles[cursor];
        p.BornAt = now;
        p.Life = life;
        p.StartPos = origin + Vector2(dx, dy);
        p.Vel = Vector2(std::cos(angle) * speed, std::sin(angle) * speed);
        p.Size = size;
        p.Tint = i % 2 == 0 ? RewardVisuals::CheerRose : blended;
        p.IsStar = i % 3 == 0;
        // A burst larger than Capacity wraps round and replaces its own first particles.
        cursor = (cursor + 1) % Capacity;
    }
}

bool CheerParticleRing::Sample(const CheerParticle& p, float now, Rect& square, float& alpha) {
    float age = now - p.BornAt;
    // An empty slot leaves here, before Life becomes a divisor.
    if (p.Life <= 0 || age < 0 || age >= p.Life) return false;
    float u = age / p.Life;
    float edge = p.Size * (0.75f + 0.4f * std::sin(3.14159265f * u));
    Vector2 centre = p.StartPos + p.Vel * age + Vector2(0, 45 * age * age);
    // The clamp fades the particle in over its first 0.125 s, while the other factor falls to 0 at
    // the end of Life.
    alpha = (1 - u) * std::clamp(8 * age, 0.0f, 1.0f);
    square = Rect(centre.x - edge / 2, centre.y - edge / 2, edge, edge);
    return true;
}

void CheerParticleRing::Draw(float now) const {
    for (const CheerParticle& p : particles) {
        Rect square;
        float alpha;
        if (!Sample(p, now, square, alpha)) continue;
        RewardVisuals::DrawIcon(square, p.IsStar ? HudIcon::Star : HudIcon::Heart, p.Tint.WithAlpha(alpha));
    }
}

}  // namespace vestrel
