#pragma once
#include <span>

namespace vestrel {

// The analytic lines the scenic coast stands on, as functions of the
// along-shore z (single precision, no state). Every builder that places
// something on the shore, the walk or the shop side reads them, so they agree.
class CoastLines {
public:
    // z of the boulevard's pedestrian crossings and of the shop side's service alleys.
    static constexpr float WalkCrossings[4] = {-98, 30, 129, 207};
    static constexpr float ServiceAlleys[3] = {-103.07f, 34.66f, 134};

    // Wobble of the shoreline in x; the beach edge of the walk is at this - 6.
    static float ShoreEdgeOffset(float z);
    // Smallest |z - e| over the entries; the largest finite float when there are none.
    static float NearestEntry(float z, std::span<const float> entries);
    // x of the walk kerb on the promenade side of the boulevard.
    static float WalkKerbX(float z);
    // x of the shop-side curb and the height of its top.
    static float ShopCurbX(float z);
    static float ShopCurbHeight(float z);
};

}  // namespace vestrel
