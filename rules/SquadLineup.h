#pragma once
#include <array>

namespace vestrel {

// Up to three idols in the formation slots vanguard (0), centre (1) and anchor
// (2), each a roster index or -1. Saved as one integer code.
class SquadLineup {
public:
    static constexpr int Slots = 3;
    static constexpr int VanguardSlot = 0;
    static constexpr int CentreSlot = 1;
    static constexpr int AnchorSlot = 2;
    static constexpr int MaxActive = 3;
    static constexpr int ExtendedOffset = 100;
    static constexpr int ExtendedRadix = 16;

    SquadLineup() = default;

    int Item(int slot) const;
    int Count() const;
    // Party index of the centre idol.
    int FocusIndex() const { return (members[0] >= 0 && members[1] >= 0) ? 1 : 0; }
    // First slot holding `performer`; with -1, the first empty slot.
    int SlotOf(int performer) const;
    int PerformerAt(int partyIndex) const;

    // Puts a roster index (or -1 to empty the slot) into `slot`; an idol already
    // in another slot trades places with the slot's occupant.
    void Assign(int slot, int performer);

    static SquadLineup Default(int count);

    int Encode() const;
    // Never fails: a code that cannot be a lineup gives Default(1).
    static SquadLineup Decode(int encoded);

    bool operator==(const SquadLineup&) const = default;

private:
    std::array<int, Slots> members{-1, -1, -1};

    static bool DecodeDigits(int value, int radix, int maxDigit, SquadLineup& out);
};

}  // namespace vestrel
