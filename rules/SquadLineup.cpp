/*
 * Fills three formation slots with roster indices and packs them into one integer for saving.
 * Slots are positions that may be empty, while party indices count just the filled ones, and
 * PerformerAt and SlotOf translate between the two. Assign and DecodeDigits both keep an idol from
 * standing in two slots.
 */
#include "rules/SquadLineup.h"

#include "engine/core/ArgumentError.h"
#include "rules/RunnerCatalog.h"

namespace vestrel {

int SquadLineup::Item(int slot) const {
    if (slot < 0 || slot >= Slots) throw ArgumentError("slot", "Slot must be 0, 1 or 2");
    return members[slot];
}

int SquadLineup::Count() const {
    int count = 0;
    for (int m : members) count += m >= 0;
    return count;
}

int SquadLineup::SlotOf(int performer) const {
    for (int slot = 0; slot < Slots; ++slot)
        if (members[slot] == performer) return slot;
    return -1;
}

int SquadLineup::PerformerAt(int partyIndex) const {
    if (partyIndex >= 0) {
        int n = 0;
        for (int m : members) {
            if (m < 0) continue;
            // With slots 2, -1 and 5, party index 1 is idol 5, since the empty slot is not
            // counted.
            if (n == partyIndex) return m;
            ++n;
        }
    }
    throw ArgumentError("partyIndex", "Party index is outside the squad");
}

void SquadLineup::Assign(int slot, int performer) {
    if (slot < 0 || slot >= Slots) throw ArgumentError("slot", "Slot must be 0, 1 or 2");
    if (performer < -1 || performer >= RunnerCatalog::Count())
        throw ArgumentError("performer", "Performer is not a roster index");
    // Emptying a slot removes its idol from the squad; the swap below would
    // otherwise move it into the first empty slot.
    if (performer >= 0) {
        int other = SlotOf(performer);
        // The occupant must move before the slot is overwritten. Putting idol 1 into slot 0 of 2,
        // 0, 1 gives 1, 0, 2.
        if (other >= 0 && other != slot) members[other] = members[slot];
    }
    members[slot] = performer;
}

SquadLineup SquadLineup::Default(int count) {
    if (count < 1 || count > MaxActive) throw ArgumentError("count", "A squad has 1 to 3 idols");
    SquadLineup lineup;
    lineup.members[1] = 0;
    if (count >= 2) lineup.members[2] = 1;
    if (count >= 3) lineup.members[0] = 2;
    return lineup;
}

int SquadLineup::Encode() const {
    bool compact = true;
    for (int m : members) compact = compact && m >= -1 && m <= 1;
    // Digits are member + 1 in base 3, so codes run from 0 to 26. Slots -1, 0, 1 give 0 + 3 + 18 =
    // 21; slots 2, 0, 1 need the extended form, 100 + 3 + 16 + 512 = 631.
    if (compact) return (members[0] + 1) + 3 * (members[1] + 1) + 9 * (members[2] + 1);
    return ExtendedOffset + (members[0] + 1) + ExtendedRadix * (members[1] + 1) +
           ExtendedRadix * ExtendedRadix * (members[2] + 1);
}

bool SquadLineup::DecodeDigits(int value, int radix, int maxDigit, SquadLineup& out) {
    for (int slot = 0; slot < Slots; ++slot) {
        int digit = value % radix;
        value /= radix;
        if (digit > maxDigit) return false;
        int member = digit - 1;
        // Relies on out starting empty. Code 4 has digits 1 and 1, the same idol twice, and is
        // refused.
        if (member >= 0 && out.SlotOf(member) >= 0) return false;
        out.members[slot] = member;
    }
    return value == 0;
}

SquadLineup SquadLineup::Decode(int encoded) {
    SquadLineup lineup;
    bool ok = false;
    if (encoded >= 0 && encoded <= 26)
        ok = DecodeDigits(encoded, 3, 2, lineup);
    else if (encoded >= ExtendedOffset)
        ok = DecodeDigits(encoded - ExtendedOffset, ExtendedRadix, RunnerCatalog::Count(), lineup);
    return ok ? lineup : Default(1);
}

}  // namespace vestrel
