#pragma once
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace vestrel {

// Pair kerning read from an OpenType GPOS table ('kern' feature, pair
// adjustment lookups). The CJK faces we ship carry their Latin kerning only
// there, not in an old 'kern' table, so FreeType's own kerning sees none.
class GposKerning {
public:
    // Parses the table; malformed or truncated data leaves the pairs it could
    // not read at zero rather than failing the face.
    void Load(std::vector<std::uint8_t> table);
    bool empty() const { return subtables_.empty(); }
    // Horizontal advance adjustment of the left glyph, in font units.
    int Adjustment(std::uint32_t left, std::uint32_t right) const;

private:
    struct Subtable {
        std::uint32_t offset = 0;
        int format = 0;
    };
    int Lookup(const Subtable& sub, std::uint32_t left, std::uint32_t right, bool& found) const;
    int CoverageIndex(std::uint32_t coverageOffset, std::uint32_t glyph) const;
    int ClassOf(std::uint32_t classDefOffset, std::uint32_t glyph) const;
    int ValueXAdvance(std::uint32_t at, int valueFormat) const;
    void AddLookup(std::uint32_t lookupOffset);
    std::uint16_t U16(std::uint32_t at) const;
    std::uint32_t U32(std::uint32_t at) const;

    std::vector<std::uint8_t> data_;
    std::vector<Subtable> subtables_;
    mutable std::unordered_map<std::uint64_t, int> cache_;
};

}  // namespace vestrel
