/*
 * Checks the three-slot squad: filling and swapping slots, and packing the squad into one integer
 * and back. A slot holds a roster index or -1. Party order runs through the filled slots from left
 * to right, so a party index and a slot differ once a slot before it is empty. Decoding looks at
 * the roster of the moment, so a code is good only while its idols are in the catalogue.
 */
#include <gtest/gtest.h>

#include <array>
#include <functional>

#include "engine/core/ArgumentError.h"
#include "rules/RunnerCatalog.h"
#include "rules/SquadLineup.h"
#include "rules/test/ExpectArgumentError.h"

using namespace vestrel;

namespace {

std::array<int, 3> Members(const SquadLineup& l) { return {l.Item(0), l.Item(1), l.Item(2)}; }

// The members must differ: assigning an idol a second time moves it and leaves its first slot
// empty.
SquadLineup Of(int m0, int m1, int m2) {
    SquadLineup l;
    if (m0 >= 0) l.Assign(0, m0);
    if (m1 >= 0) l.Assign(1, m1);
    if (m2 >= 0) l.Assign(2, m2);
    return l;
}

}  // namespace

TEST(SquadLineup, DefaultsPartyOrderAndFocus) {
    SquadLineup empty;
    EXPECT_EQ(empty.Count(), 0);
    EXPECT_EQ(Members(empty), (std::array<int, 3>{-1, -1, -1}));
    EXPECT_EQ(Members(SquadLineup::Default(1)), (std::array<int, 3>{-1, 0, -1}));
    EXPECT_EQ(Members(SquadLineup::Default(2)), (std::array<int, 3>{-1, 0, 1}));
    auto three = SquadLineup::Default(3);
    EXPECT_EQ(Members(three), (std::array<int, 3>{2, 0, 1}));
    EXPECT_EQ(three.PerformerAt(0), 2);
    EXPECT_EQ(three.PerformerAt(2), 1);
    // The focus is the party index of the centre slot: 1 with the first slot filled, 0 with it
    // empty.
    EXPECT_EQ(three.FocusIndex(), 1);
    EXPECT_EQ(SquadLineup::Default(2).FocusIndex(), 0);
    EXPECT_EQ(SquadLineup::Default(2).PerformerAt(1), 1);
    // Asking for -1 finds the first empty slot, and a full squad has none.
    EXPECT_EQ(SquadLineup::Default(2).SlotOf(-1), 0);
    EXPECT_EQ(three.SlotOf(-1), -1);
    EXPECT_EQ(three.SlotOf(3), -1);
}

TEST(SquadLineup, AssignSwapsAndEmpties) {
    auto l = SquadLineup::Default(3);
    // Idol 1 already stands in slot 2, so the two slots trade places and idol 2 moves there.
    l.Assign(0, 1);
    EXPECT_EQ(Members(l), (std::array<int, 3>{1, 0, 2}));

    // Idol 3 comes from outside the squad, so there is nothing to trade and idol 0 drops out.
    l.Assign(1, 3);
    EXPECT_EQ(Members(l), (std::array<int, 3>{1, 3, 2}));

    l.Assign(1, -1);
    EXPECT_EQ(Members(l), (std::array<int, 3>{1, -1, 2}));
    EXPECT_EQ(l.Count(), 2);
    l.Assign(0, -1);
    EXPECT_EQ(Members(l), (std::array<int, 3>{-1, -1, 2}));

    l.Assign(1, 2);  // moving into an empty slot leaves the old one empty
    EXPECT_EQ(Members(l), (std::array<int, 3>{-1, 2, -1}));
    l.Assign(1, 2);
    EXPECT_EQ(Members(l), (std::array<int, 3>{-1, 2, -1}));
}

TEST(SquadLineup, ArgumentErrorsNameTheParameterAndChangeNothing) {
    auto l = SquadLineup::Default(3);
    ExpectError("slot", [&] { l.Assign(3, 0); });
    ExpectError("slot", [&] { l.Assign(-1, 0); });
    ExpectError("slot", [&] { l.Assign(5, 99); });  // slot is checked first
    ExpectError("performer", [&] { l.Assign(0, -2); });
    ExpectError("performer", [&] { l.Assign(0, RunnerCatalog::Count()); });
    ExpectError("partyIndex", [&] { l.PerformerAt(3); });
    ExpectError("partyIndex", [&] { l.PerformerAt(-1); });
    // Party indices end at Count(), so an empty squad has no valid one.
    ExpectError("partyIndex", [&] { SquadLineup().PerformerAt(0); });
    ExpectError("count", [] { SquadLineup::Default(0); });
    ExpectError("count", [] { SquadLineup::Default(4); });
    EXPECT_EQ(l, SquadLineup::Default(3));
}

TEST(SquadLineup, EncodeAndDecode) {
    struct Case { std::array<int, 3> members; int code; };
    // There are two formats. Squads of idols 0 and 1 alone use base 3 with digit idol + 1, slot 0
    // lowest: {-1, 0, 1} is 3 + 2 * 9 = 21. Others use 100 plus the same digits in base 16: {2, 0,
    // 1} is 100 + 3 + 16 + 2 * 256 = 631.
    const Case cases[] = {
        {{-1, -1, -1}, 0},       {{-1, 0, -1}, 3},          {{-1, 0, 1}, 21},
        {{2, 0, 1}, 631},        {{1, 0, -1}, 2 + 3},       {{0, 1, -1}, 1 + 6},
        {{3, -1, -1}, 104},      {{-1, -1, 3}, 100 + 1024}, {{-1, 2, -1}, 100 + 48},
    };
    for (const auto& c : cases) {
        auto l = Of(c.members[0], c.members[1], c.members[2]);
        EXPECT_EQ(l.Encode(), c.code);
        EXPECT_EQ(Members(SquadLineup::Decode(c.code)), c.members) << c.code;
    }
    EXPECT_EQ(SquadLineup::Decode(0).Count(), 0);
    EXPECT_EQ(SquadLineup::Decode(100).Count(), 0);
}

TEST(SquadLineup, BadCodesDecodeToTheDefault) {
    // The short format ends at 2 + 6 + 18 = 26 and the long one starts at 100, so 27 to 99 belong
    // to neither.
    const int bad[] = {
        13,           // idol 0 three times
        4,            // idol 0 in slots 0 and 1
        27, 99, -1, -100,
        100 + 5,      // digit 5 = idol 4, beyond the four built-ins
        100 + 1 + 16, // idol 0 twice
        100 + 4096,   // a fourth digit
        2147483647,
    };
    for (int code : bad) EXPECT_EQ(SquadLineup::Decode(code), SquadLineup::Default(1)) << code;
    EXPECT_EQ(SquadLineup::Decode(100 + 4).Item(0), 3);  // digit 4 = idol 3, the last built-in
}

TEST(SquadLineup, ExtendedCodesFollowTheRoster) {
    // No fixture does this here, and the new idol must land at index 4 for the code below to hold.
    RunnerCatalog::ClearOta();
    RunnerProfile ota("ota-1", "Ota", RunnerGrade::R, RunnerAccess::Featured, "", "", "", true, true, "", "", "", 1, "",
                      RunnerRole::Striker);
    ASSERT_EQ(RunnerCatalog::RegisterOrUpdateOta(ota), 4);
    auto l = Of(4, 0, -1);
    EXPECT_EQ(l.Encode(), 100 + 5 + 16);
    EXPECT_EQ(SquadLineup::Decode(121), l);
    RunnerCatalog::ClearOta();
    // With the idol gone, digit 5 has no owner. The whole code falls back to the default; idol 0
    // is not kept in its place.
    EXPECT_EQ(SquadLineup::Decode(121), SquadLineup::Default(1));
}
