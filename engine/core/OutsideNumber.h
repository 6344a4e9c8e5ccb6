#pragma once
#include <limits>
#include <optional>

#include "engine/core/Json.h"

namespace vestrel {

// Numbers from files and the network arrive as doubles. One that is finite
// as a double can still turn into infinity as a float (1e39 does), and an
// infinity let into a colour, a weight or a vertex spreads to everything
// computed from it. Every loader narrows outside numbers through here: the
// float, or nothing when the value is not finite or lies outside the range
// the caller allows (by default, the whole float range).
class OutsideNumber {
public:
    static constexpr double FloatMax = std::numeric_limits<float>::max();

    static std::optional<float> ToFloat(double v, double lo = -FloatMax, double hi = FloatMax) {
        // Written so that NaN fails both comparisons.
        if (!(v >= lo && v <= hi) || !(v >= -FloatMax && v <= FloatMax)) return std::nullopt;
        return static_cast<float>(v);
    }
    // A JSON value that is not a number gives nothing too.
    static std::optional<float> ToFloat(const Json& v, double lo = -FloatMax, double hi = FloatMax) {
        if (!v.is_number()) return std::nullopt;
        return ToFloat(v.get<double>(), lo, hi);
    }
    static float ToFloatOr(double v, float fallback, double lo = -FloatMax, double hi = FloatMax) {
        return ToFloat(v, lo, hi).value_or(fallback);
    }
};

}  // namespace vestrel
