/*
 * Finds the kerning of a glyph pair by reading big-endian fields straight from the bytes of a GPOS
 * table. Load walks from features to lookups and notes where the pair subtables start; Adjustment
 * then tries those in order and caches the result. Offsets in the table are relative to the
 * structure that holds them, so each step adds its base. With no subtables noted, every adjustment
 * is 0.
 */
#include "engine/gui/GposKerning.h"

#include <bit>
#include <set>

namespace vestrel {

namespace {
constexpr std::uint32_t Tag(char a, char b, char c, char d) {
    return (std::uint32_t(std::uint8_t(a)) << 24) | (std::uint32_t(std::uint8_t(b)) << 16) |
           (std::uint32_t(std::uint8_t(c)) << 8) | std::uint32_t(std::uint8_t(d));
}
constexpr int PairAdjustment = 2;
constexpr int ExtensionPositioning = 9;
constexpr std::size_t CacheLimit = 1 << 16;
}  // namespace

std::uint16_t GposKerning::U16(std::uint32_t at) const {
    // A read past the end gives 0, so a count missing from a truncated table becomes an empty
    // loop.
    if (std::size_t(at) + 2 > data_.size()) return 0;
    return std::uint16_t((data_[at] << 8) | data_[at + 1]);
}

std::uint32_t GposKerning::U32(std::uint32_t at) const {
    return (std::uint32_t(U16(at)) << 16) | U16(at + 2);
}

void GposKerning::Load(std::vector<std::uint8_t> table) {
    data_ = std::move(table);
    subtables_.clear();
    // Cached values belong to the previous table and would be wrong for the new one.
    cache_.clear();
    if (data_.size() < 10) return;
    std::uint32_t featureList = U16(6);
    std::uint32_t lookupList = U16(8);
    if (featureList == 0 || lookupList == 0) return;

    // Every lookup any script's 'kern' feature names; scripts differ only in
    // which of them they list, and the Latin pairs are what we need.
    std::set<int> lookups;
    int featureCount = U16(featureList);
    for (int i = 0; i < featureCount; ++i) {
        std::uint32_t record = featureList + 2 + i * 6;
        if (U32(record) != Tag('k', 'e', 'r', 'n')) continue;
        std::uint32_t feature = featureList + U16(record + 4);
        int count = U16(feature + 2);
        for (int k = 0; k < count; ++k) lookups.insert(U16(feature + 4 + k * 2));
    }
    int lookupCount = U16(lookupList);
    // The set gives each lookup once, in ascending index order, however many features name it;
    // that order decides which subtable answers first.
    for (int index : lookups) {
        if (index < lookupCount) AddLookup(lookupList + U16(lookupList + 2 + index * 2));
    }
}

void GposKerning::AddLookup(std::uint32_t lookup) {
    int type = U16(lookup);
    int count = U16(lookup + 4);
    for (int i = 0; i < count; ++i) {
        std::uint32_t sub = lookup + U16(lookup + 6 + i * 2);
        int subType = type;
        if (type == ExtensionPositioning) {
            subType = U16(sub + 2);
            // The 32-bit offset counts from the extension subtable itself, so the real type has to
            // be read before sub moves.
            sub += U32(sub + 4);
        }
        if (subType != PairAdjustment) continue;
        int format = U16(sub);
        if (format == 1 || format == 2) subtables_.push_back({sub, format});
    }
}

// Binary search for the glyph's position in the coverage table, or -1 when it is not covered.
int GposKerning::CoverageIndex(std::uint32_t cov, std::uint32_t glyph) const {
    int format = U16(cov);
    int count = U16(cov + 2);
    int lo = 0, hi = count - 1;
    while (lo <= hi) {
        int mid = (lo + hi) / 2;
        if (format == 1) {
            std::uint32_t g = U16(cov + 4 + mid * 2);
            if (g == glyph) return mid;
            if (g < glyph) lo = mid + 1; else hi = mid - 1;
        } else if (format == 2) {
            std::uint32_t rec = cov + 4 + mid * 6;
            std::uint32_t start = U16(rec), end = U16(rec + 2);
            // A range stores the index of its first glyph: for glyphs 40 to 49 starting at index
            // 5, glyph 43 gives 5 + 3 = 8.
            if (glyph < start) hi = mid - 1;
            else if (glyph > end) lo = mid + 1;
            else return int(U16(rec + 4) + (glyph - start));
        } else {
            return -1;
        }
    }
    return -1;
}

int GposKerning::ClassOf(std::uint32_t def, std::uint32_t glyph) const {
    int format = U16(def);
    if (format == 1) {
        std::uint32_t start = U16(def + 2);
        std::uint32_t count = U16(def + 4);
        if (glyph >= start && glyph < start + count) return U16(def + 6 + (glyph - start) * 2);
        // Glyphs the table does not list belong to class 0, which can still have kerning of its
        // own.
        return 0;
    }
    if (format == 2) {
        int count = U16(def + 2);
        int lo = 0, hi = count - 1;
        while (lo <= hi) {
            int mid = (lo + hi) / 2;
            std::uint32_t rec = def + 4 + mid * 6;
            if (glyph < U16(rec)) hi = mid - 1;
            else if (glyph > U16(rec + 2)) lo = mid + 1;
            else return U16(rec + 4);
        }
    }
    return 0;
}

int GposKerning::ValueXAdvance(std::uint32_t at, int valueFormat) const {
    // Value record fields come in bit order; x advance is bit 2.
    if (!(valueFormat & 0x4)) return 0;
    // Each field present before it takes two bytes: format 0x5 has one, so the advance is read at
    // at + 2.
    int before = std::popcount(unsigned(valueFormat & 0x3));
    // The cast restores the sign: 0xFFCE becomes -50.
    return std::int16_t(U16(at + before * 2));
}

// Sets found when this subtable settles the pair, even with a value of 0, which the return value
// alone could not tell from no match.
int GposKerning::Lookup(const Subtable& sub, std::uint32_t left, std::uint32_t right, bool& found) const {
    std::uint32_t s = sub.offset;
    int coverage = CoverageIndex(s + U16(s + 2), left);
    if (coverage < 0) return 0;
    int format1 = U16(s + 4), format2 = U16(s + 6);
    int size1 = std::popcount(unsigned(format1 & 0xFF)) * 2;
    int size2 = std::popcount(unsigned(format2 & 0xFF)) * 2;
    if (sub.format == 1) {
        if (coverage >= U16(s + 8)) return 0;
        std::uint32_t set = s + U16(s + 10 + coverage * 2);
        int count = U16(set);
        // The right glyph's id, then both value records: with format1 0x4 and format2 0, 2 + 2 + 0
        // = 4 bytes.
        int record = 2 + size1 + size2;
        int lo = 0, hi = count - 1;
        while (lo <= hi) {
            int mid = (lo + hi) / 2;
            std::uint32_t rec = set + 2 + mid * record;
            std::uint32_t g = U16(rec);
            if (g == right) {
                found = true;
                return ValueXAdvance(rec + 2, format1);
            }
            if (g < right) lo = mid + 1; else hi = mid - 1;
        }
        return 0;
    }
    int class1 = ClassOf(s + U16(s + 8), left);
    int class2 = ClassOf(s + U16(s + 10), right);
    int class1Count = U16(s + 12), class2Count = U16(s + 14);
    if (class1 >= class1Count || class2 >= class2Count) return 0;
    // Any class pair in range ends the search, whereas a pair absent from a format 1 set leaves it
    // to the next subtable.
    found = true;
    // Rows are first classes: classes 2 and 3 with class2Count 5 give record 13, at s + 16 + 26
    // when records take two bytes.
    std::uint32_t rec = s + 16 + std::uint32_t(class1 * class2Count + class2) * (size1 + size2);
    return ValueXAdvance(rec, format1);
}

int GposKerning::Adjustment(std::uint32_t left, std::uint32_t right) const {
    if (subtables_.empty()) return 0;
    // The left glyph fills the high half, so a pair and its reverse get separate entries.
    std::uint64_t key = (std::uint64_t(left) << 32) | right;
    auto it = cache_.find(key);
    if (it != cache_.end()) return it->second;
    int value = 0;
    for (const Subtable& sub : subtables_) {
        bool found = false;
        value = Lookup(sub, left, right, found);
        if (found) break;
    }
    // Emptied whole at 65,536 pairs to bound memory; pairs without kerning are cached too.
    if (cache_.size() >= CacheLimit) cache_.clear();
    cache_.emplace(key, value);
    return value;
}

}  // namespace vestrel
