/*
 * Checks the table that links layer names to numbers and the bit masks built from it. The table is
 * shared state, so the test resets it at the start and again at the end.
 */
#include <gtest/gtest.h>

#include "engine/core/LayerMask.h"

using namespace vestrel;

TEST(LayerMask, BuiltInAndUserLayersByNameAndMasksFromNames) {
    LayerMask::Reset();
    // Lookup is case sensitive, and a name that is empty or not registered gives -1.
    struct Case { const char* name; int layer; } cases[] = {
        {"Default", 0}, {"TransparentFX", 1}, {"Ignore Raycast", 2}, {"Water", 4}, {"UI", 5},
        {"ignore raycast", -1}, {"", -1}, {"Runners", -1},
    };
    for (const auto& c : cases) EXPECT_EQ(LayerMask::NameToLayer(c.name), c.layer) << c.name;
    EXPECT_EQ(LayerMask::LayerToName(2), "Ignore Raycast");
    EXPECT_EQ(LayerMask::LayerToName(3), "");
    EXPECT_EQ(LayerMask::LayerToName(32), "");
    EXPECT_EQ(LayerMask::LayerToName(-1), "");

    EXPECT_TRUE(LayerMask::SetLayerName(8, "Runners"));
    EXPECT_TRUE(LayerMask::SetLayerName(31, "Top"));
    EXPECT_EQ(LayerMask::NameToLayer("Runners"), 8);
    EXPECT_EQ(LayerMask::GetMask({"Default", "Ignore Raycast", "Runners"}), (1 << 0) | (1 << 2) | (1 << 8));
    // Layer 31 is the sign bit of an int, so the shift is done unsigned and the expected mask is
    // negative.
    EXPECT_EQ(LayerMask::GetMask({"Top"}), static_cast<int>(1u << 31));
    EXPECT_EQ(LayerMask::GetMask({"Nowhere", "UI"}), 1 << 5);  // unknown names add nothing
    EXPECT_EQ(LayerMask::GetMask({}), 0);
    LayerMask mask = LayerMask::GetMask({"Water"});
    EXPECT_EQ(static_cast<int>(mask), 1 << 4);

    // Built-in layers keep their names; one name names one layer.
    EXPECT_FALSE(LayerMask::SetLayerName(2, "Rays"));
    // Layer 8 already holds this name, so a second layer can't take it.
    EXPECT_FALSE(LayerMask::SetLayerName(9, "Runners"));
    EXPECT_FALSE(LayerMask::SetLayerName(32, "Beyond"));
    EXPECT_EQ(LayerMask::NameToLayer("Rays"), -1);
    // An empty name clears a user layer, after which its old name is no longer found.
    EXPECT_TRUE(LayerMask::SetLayerName(8, ""));
    EXPECT_EQ(LayerMask::NameToLayer("Runners"), -1);
    LayerMask::Reset();
    EXPECT_EQ(LayerMask::NameToLayer("Top"), -1);
}
