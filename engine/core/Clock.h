#pragma once
#include <cstdint>
#include <functional>

namespace vestrel {

// Wall clocks. The UTC clock is injectable so idle income and cooldowns can be
// tested over chosen spans.
class Clock {
public:
    // Unix seconds, UTC.
    static std::int64_t UtcNowSeconds();
    static void SetUtcSource(std::function<std::int64_t()> source);
    static void ResetUtcSource();

    // Monotonic seconds since the first call; used to measure frame times.
    static double MonotonicSeconds();
};

}  // namespace vestrel
