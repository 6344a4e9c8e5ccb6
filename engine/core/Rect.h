/*
 * Stores the minimum corner and the size and derives the far edges on demand, so changing x or y
 * moves the rectangle without resizing it.
 */
#pragma once
#include "engine/core/Vector2.h"

namespace vestrel {

// An axis-aligned rectangle; y grows downward in GUI space.
struct Rect {
    float x = 0, y = 0, width = 0, height = 0;

    constexpr Rect() = default;
    constexpr Rect(float x_, float y_, float w_, float h_) : x(x_), y(y_), width(w_), height(h_) {}
    // Edges 10, 10, 30, 20 give a width of 20 and a height of 10. Swapped edges are not reordered;
    // they give a negative size, and Contains is then false.
    static constexpr Rect MinMaxRect(float xmin, float ymin, float xmax, float ymax) {
        return {xmin, ymin, xmax - xmin, ymax - ymin};
    }

    constexpr float xMin() const { return x; }
    constexpr float yMin() const { return y; }
    constexpr float xMax() const { return x + width; }
    constexpr float yMax() const { return y + height; }
    constexpr Vector2 position() const { return {x, y}; }
    constexpr Vector2 size() const { return {width, height}; }
    constexpr Vector2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }

    // Edges: min inclusive, max exclusive.
    constexpr bool Contains(Vector2 p) const { return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height; }
    // Strict comparisons mean touching edges do not overlap: spans 0 to 10 and 10 to 20 are
    // separate.
    constexpr bool Overlaps(const Rect& o) const {
        return o.xMax() > x && o.x < xMax() && o.yMax() > y && o.y < yMax();
    }
    constexpr bool operator==(const Rect&) const = default;
};

}  // namespace vestrel
