/*
 * Checks the particle ring in three steps: what a burst writes, where the cursor goes, and what
 * Sample makes of a particle at a given time. The burst test runs a second generator from the same
 * seed and repeats the draws itself, so it fixes the order of the random calls as well as their
 * ranges. Spawn writes at the cursor and moves it on, and Sample reads a single particle without
 * needing the ring.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "screens/RewardVisuals.h"
#include "engine/core/Random.h"
#include "screens/CheerParticles.h"

namespace vestrel {
namespace {

constexpr Color Accent{0.2f, 0.6f, 1.0f, 1};

TEST(CheerParticles, BurstDrawsSixValuesPerParticleInOrder) {
    CheerParticleRing ring;
    Random rng(7), mirror(7);
    ring.Spawn({100, 200}, Accent, 5, 3.5f, rng);
    Color blended = Color::Lerp(Accent, RewardVisuals::XpGold, 0.45f);
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        // The angles run from -153 to -27 degrees, where the sine is negative throughout; y grows
        // downwards, so that means up.
        float angle = mirror.Range(-2.670354f, -0.47123894f);
        float speed = mirror.Range(68.0f, 165.0f);
        float life = mirror.Range(0.75f, 1.35f);
        // Two declarators in one statement are evaluated left to right, so dx is drawn before dy.
        // As arguments of a single call their order would be unspecified and the mirror could
        // drift.
        float dx = mirror.Range(-28.0f, 28.0f), dy = mirror.Range(-8.0f, 8.0f);
        float size = mirror.Range(14.0f, 24.0f);
        const CheerParticle& p = ring.particles[i];
        EXPECT_EQ(p.BornAt, 3.5f);
        EXPECT_EQ(p.Life, life);
        EXPECT_EQ(p.StartPos.x, 100 + dx);
        EXPECT_EQ(p.StartPos.y, 200 + dy);
        EXPECT_FLOAT_EQ(p.Vel.x, std::cos(angle) * speed);
        EXPECT_FLOAT_EQ(p.Vel.y, std::sin(angle) * speed);
        EXPECT_LT(p.Vel.y, 0);  // every particle starts upwards
        EXPECT_EQ(p.Size, size);
        // Stars at 0 and 3; the odd ones carry the accent blended toward gold.
        EXPECT_EQ(p.IsStar, i == 0 || i == 3);
        // Tint goes by odd and even, stars by threes, so star 0 is rose and star 3 has the blend.
        Color tint = i % 2 == 0 ? RewardVisuals::CheerRose : blended;
        EXPECT_FLOAT_EQ(p.Tint.r, tint.r);
        EXPECT_FLOAT_EQ(p.Tint.g, tint.g);
        EXPECT_FLOAT_EQ(p.Tint.b, tint.b);
    }
    EXPECT_EQ(ring.cursor, 5);
    // The slot after the burst is untouched, and a life of 0 marks it as empty.
    EXPECT_EQ(ring.particles[5].Life, 0);
}

TEST(CheerParticles, RingWrapsAndASecondFullBurstReplacesTheFirst) {
    CheerParticleRing ring;
    Random rng(1);
    // A count of zero or below writes nothing and leaves the cursor where it was.
    ring.Spawn({0, 0}, Accent, 0, 0, rng);
    ring.Spawn({0, 0}, Accent, -3, 0, rng);
    EXPECT_EQ(ring.cursor, 0);
    ring.Spawn({0, 0}, Accent, 24, 1, rng);
    EXPECT_EQ(ring.cursor, 0);
    for (const CheerParticle& p : ring.particles) EXPECT_GT(p.Life, 0);
    ring.Spawn({50, 50}, Accent, 24, 1, rng);
    // Starts scatter at most 28 to either side, so this tolerance takes any particle of the new
    // burst, while the old ones lay around 0.
    for (const CheerParticle& p : ring.particles) EXPECT_NEAR(p.StartPos.x, 50, 28);
    // A burst larger than the ring overwrites its own first particles.
    ring.Spawn({0, 0}, Accent, 30, 2, rng);
    // 30 particles go once round the 24 slots and 6 further.
    EXPECT_EQ(ring.cursor, 6);
    EXPECT_EQ(ring.particles[0].IsStar, true);  // particle 24 of the burst: 24 mod 3 = 0
    EXPECT_EQ(ring.particles[1].IsStar, false);
}

TEST(CheerParticles, SizeAlphaAndPathOverLife) {
    CheerParticle p;
    p.BornAt = 10;
    // With a life of one second, age and the fraction of life lived are the same number in the
    // samples below.
    p.Life = 1;
    p.StartPos = {100, 300};
    p.Vel = {20, -120};
    p.Size = 20;
    Rect square;
    float alpha = -1;
    // Alpha is a fade-in factor times the life left: at 0.0625 that is 0.5 * 0.9375, and from the
    // 0.5 sample on the factor is already 1.
    struct Sample {
        float age, edge, alpha;
    } samples[] = {
        {0, 15, 0},                                        // born small and invisible
        {0.0625f, 20 * (0.75f + 0.4f * std::sin(3.14159265f * 0.0625f)), 0.5f * 0.9375f},
        {0.5f, 23, 0.5f},                                  // 1.15 times its size at mid-life
        {0.9f, 20 * (0.75f + 0.4f * std::sin(3.14159265f * 0.9f)), 0.1f},
    };
    for (const Sample& s : samples) {
        SCOPED_TRACE(s.age);
        ASSERT_TRUE(CheerParticleRing::Sample(p, 10 + s.age, square, alpha));
        EXPECT_NEAR(square.width, s.edge, 1e-3);
        EXPECT_NEAR(alpha, s.alpha, 1e-3);
        EXPECT_NEAR(square.center().x, 100 + 20 * s.age, 1e-3);
        // The 45 is half a downward pull of 90 units per second squared: at age 0.5 the centre is
        // at 300 - 60 + 11.25 = 251.25.
        EXPECT_NEAR(square.center().y, 300 - 120 * s.age + 45 * s.age * s.age, 1e-3);
    }
    EXPECT_FALSE(CheerParticleRing::Sample(p, 9.99f, square, alpha));  // not born yet
    EXPECT_FALSE(CheerParticleRing::Sample(p, 11, square, alpha));     // its life is over
    // A particle with no life is refused even at its birth time, so unfilled slots can be sampled
    // too.
    EXPECT_FALSE(CheerParticleRing::Sample(CheerParticle{}, 0, square, alpha));
}

}  // namespace
}  // namespace vestrel
