#pragma once
#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "city/JongnoGeoData.h"

namespace vestrel::JongnoPlan {

constexpr std::array<float, 4> Bridges{22, 84, 146, 210};

inline bool NearBridge(float z) {
    for (float b : Bridges)
        if (std::fabs(z - b) < 4.2f) return true;
    return false;
}

struct StreamTree {
    float z;
    bool zelkova;  // else ginkgo
};

// The row west of the stream: one step per spacing from z -16 to 238, the
// steps near a bridge left out but still counted for the foliage.
inline std::vector<StreamTree> StreamTrees(float spacing) {
    std::vector<StreamTree> trees;
    int k = 0;
    for (float z = -16; z <= 238; z = -16 + spacing * static_cast<float>(++k))
        if (!NearBridge(z)) trees.push_back({z, k % 2 == 1});
    return trees;
}

// The running plot seed and the tree counter of block (row r, column c), both from 1.
inline int BlockSeed(int r, int c) { return 2 * (3 * (r - 1) + c - 1); }
inline int TreeCounterStart(int r, int c) { return 31 * r + 7 * c; }

template <class T>
const T& AtSeed(const std::vector<T>& list, int seed) {
    return list[static_cast<size_t>(seed) % list.size()];
}

inline int TowerStoreys(const CoastalStreet::JongnoGeoData& geo, int seed) {
    if (geo.towerFloors.empty()) return 2 * (seed % 5) + 4;
    return std::clamp(AtSeed(geo.towerFloors, seed), 3, 15);
}

// Built in 1984 or before; a year of zero or less is no year.
inline bool TowerAged(const CoastalStreet::JongnoGeoData& geo, int seed) {
    if (geo.towerYears.empty()) return false;
    int year = AtSeed(geo.towerYears, seed);
    return year >= 1 && year <= 1984;
}

inline float StoreyHeight(bool aged) { return aged ? 2.95f : 3.22f; }

// A 3.8 m ground storey and the rest at the storey height.
inline float TowerHeight(int storeys, bool aged) { return StoreyHeight(aged) * static_cast<float>(storeys - 1) + 3.8f; }

}  // namespace vestrel::JongnoPlan
