#pragma once
#include <cstdint>

namespace vestrel {

// A small seeded generator (PCG32). Its sequence depends on the seed alone, on
// every platform, so seeded layouts and draws repeat exactly.
class Random {
public:
    explicit Random(std::uint64_t seed = 0x853c49e6748fea9bULL);

    void Seed(std::uint64_t seed);
    std::uint32_t NextUInt();
    double NextDouble();        // uniform in [0, 1)
    float Value();              // uniform in [0, 1)
    float Range(float min, float max);            // uniform in [min, max)
    int Range(int minInclusive, int maxExclusive);  // uniform; min when the range is empty

    // The process's shared generator (seeded from the clock at start-up).
    static Random& Shared();

private:
    std::uint64_t state_ = 0;
    std::uint64_t inc_ = 0;
};

}  // namespace vestrel
