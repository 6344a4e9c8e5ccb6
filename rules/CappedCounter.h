#pragma once
#include <cstdint>

namespace vestrel {

// Counters of the saved records stop at their caps; they never wrap.
struct CappedCounter {
    // value + amount, at most cap. A non-positive amount, or a value already at
    // or above the cap (an older record), leaves the value as it is.
    static std::int64_t Add(std::int64_t value, std::int64_t amount, std::int64_t cap) {
        if (amount <= 0 || value >= cap) return value;
        std::uint64_t room = static_cast<std::uint64_t>(cap) - static_cast<std::uint64_t>(value);
        if (static_cast<std::uint64_t>(amount) >= room) return cap;
        return value + amount;
    }
    static int Add(int value, std::int64_t amount, int cap) {
        return static_cast<int>(Add(static_cast<std::int64_t>(value), amount, static_cast<std::int64_t>(cap)));
    }
};

}  // namespace vestrel
