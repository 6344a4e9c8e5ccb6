#pragma once
#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

namespace vestrel {

// Values by small integer keys (characters, glyph ids) in arrays of 256
// made when first written, so a look-up is two indexings and a sparse set
// of keys (a few hundred ideographs among 65,536 glyphs) costs only its
// blocks. Keys at or above Limit are not stored: callers work those out
// every time.
template <class T>
class GlyphTable {
public:
    static constexpr std::uint32_t Limit = 0x110000;  // every Unicode character, and every glyph id

    explicit GlyphTable(T unknown) : unknown_(unknown) {}

    // Null until Set.
    const T* Find(std::uint32_t key) const {
        std::size_t block = key >> BlockBits;
        if (block >= blocks_.size() || !blocks_[block]) return nullptr;
        const T& value = blocks_[block][key & BlockMask];
        return value == unknown_ ? nullptr : &value;
    }
    void Set(std::uint32_t key, const T& value) {
        if (key >= Limit) return;
        std::size_t block = key >> BlockBits;
        if (block >= blocks_.size()) blocks_.resize(block + 1);
        if (!blocks_[block]) {
            blocks_[block] = std::make_unique<T[]>(std::size_t(1) << BlockBits);
            std::fill_n(blocks_[block].get(), std::size_t(1) << BlockBits, unknown_);
        }
        blocks_[block][key & BlockMask] = value;
    }
    void Clear() { blocks_.clear(); }

private:
    static constexpr int BlockBits = 8;
    static constexpr std::uint32_t BlockMask = (1u << BlockBits) - 1;
    T unknown_;
    // By pointer: a look-up tests one pointer rather than a vector's size.
    std::vector<std::unique_ptr<T[]>> blocks_;
};

}  // namespace vestrel
