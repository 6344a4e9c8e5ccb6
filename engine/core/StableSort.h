#pragma once
#include <algorithm>
#include <utility>
#include <vector>

namespace vestrel {

// A stable sort in place that takes nothing from the heap, for the short
// lists a frame sorts (cameras, lights, volumes): std::stable_sort borrows
// a buffer on every call.
template <class It, class Less>
void StableSortInPlace(It first, It last, Less less) {
    if (first == last) return;
    for (It i = first + 1; i != last; ++i) {
        auto value = std::move(*i);
        It j = i;
        for (; j != first && less(value, *(j - 1)); --j) *j = std::move(*(j - 1));
        *j = std::move(value);
    }
}

// A stable sort of a longer list through a buffer the caller keeps, merging
// runs of doubling length back and forth.
template <class T, class Less>
void StableSortWith(std::vector<T>& items, std::vector<T>& buffer, Less less) {
    std::size_t n = items.size();
    if (n < 2) return;
    buffer.resize(n);
    for (std::size_t width = 1; width < n; width *= 2) {
        for (std::size_t lo = 0; lo < n; lo += 2 * width) {
            std::size_t mid = std::min(lo + width, n), hi = std::min(lo + 2 * width, n);
            std::merge(items.begin() + lo, items.begin() + mid, items.begin() + mid, items.begin() + hi,
                       buffer.begin() + lo, less);
        }
        items.swap(buffer);
    }
}

}  // namespace vestrel
