/*
 * Draws repeatable numbers from a 64-bit state that advances once per NextUInt, on which the other
 * draws are built. How many steps a method takes affects what follows: NextDouble takes two, while
 * the integer Range takes none for an empty range and may take several otherwise.
 */
#include "engine/core/Random.h"

#include <chrono>

namespace vestrel {

Random::Random(std::uint64_t seed) { Seed(seed); }

void Random::Seed(std::uint64_t seed) {
    // Clearing the state first makes reseeding give the same sequence as a new generator.
    state_ = 0;
    inc_ = (0xda3e39cb94b95bdbULL << 1u) | 1u;
    NextUInt();
    state_ += seed;
    NextUInt();
}

std::uint32_t Random::NextUInt() {
    std::uint64_t old = state_;
    state_ = old * 6364136223846793005ULL + inc_;
    auto xorshifted = static_cast<std::uint32_t>(((old >> 18u) ^ old) >> 27u);
    auto rot = static_cast<std::uint32_t>(old >> 59u);
    // The mask turns a rotation of 0 into a shift of 0 instead of an undefined shift by 32.
    return (xorshifted >> rot) | (xorshifted << ((-rot) & 31u));
}

double Random::NextDouble() {
    std::uint64_t hi = NextUInt() >> 5;  // 27 bits
    std::uint64_t lo = NextUInt() >> 6;  // 26 bits
    // 27 + 26 bits fill a double's 53-bit precision, so the result never rounds up to 1.
    return static_cast<double>((hi << 26) | lo) * (1.0 / 9007199254740992.0);
}

float Random::Value() { return static_cast<float>(NextUInt() >> 8) * (1.0f / 16777216.0f); }

float Random::Range(float min, float max) { return min + (max - min) * Value(); }

int Random::Range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    // Worked in 64 bits because the full int range overflows an int. For a span of 6 the limit is
    // 4294967292, so the top four values are redrawn.
    auto span = static_cast<std::uint64_t>(static_cast<std::int64_t>(maxExclusive) - minInclusive);
    // Rejection keeps every value equally likely.
    std::uint64_t limit = (0x100000000ULL / span) * span;
    std::uint64_t v;
    do {
        v = NextUInt();
    } while (v >= limit);
    return static_cast<int>(minInclusive + static_cast<std::int64_t>(v % span));
}

Random& Random::Shared() {
    static Random shared(static_cast<std::uint64_t>(
        std::chrono::steady_clock::now().time_since_epoch().count()));
    return shared;
}

}  // namespace vestrel
