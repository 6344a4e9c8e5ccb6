/*
 * Checks the items overlay at two levels: plain layout and text functions fed with tables of
 * numbers, and a live director whose overlay is pressed through fed mouse input. The fixture works
 * out button rectangles from the layout functions, turns their centres into screen pixels and taps
 * there; the tests then read back funds, levels, slots, toast text and the particle cursor. The
 * rectangles depend on the screen and the current panel mode, so the panel has to be open in the
 * wanted mode before they are asked for. A derived fixture adds the button geometry of the
 * production tab.
 */
#include <gtest/gtest.h>

#include "rules/IdleEconomy.h"
#include "rules/RunnerCatalog.h"
#include "rules/StageItemInventory.h"
#include "screens/ItemsLayout.h"
#include "director/screens_test/HomeDirector.h"
#include "world/CoastalStreet.h"

using namespace vestrel;
using Inv = StageItemInventory;

namespace {

// A narrow strip shows up to four cards and a wide one up to five, with gaps of 5. A smaller
// roster shares the whole width, so 3 cards in 344 are (344 - 10) / 3 wide. A larger one keeps the
// full-row width and scrolls: 5 cards in 344 stay 82.25 wide and need 431.25.
TEST(ItemsLayout, IdolStripFitsCardsByWidthAndScrollsPastThem) {
    struct Case {
        float width;
        int roster;
        bool narrow;
        float cardWidth;
        bool scrolls;
    } cases[] = {
        {344, 4, true, (344 - 15) / 4.0f, false},
        {344, 3, true, (344 - 10) / 3.0f, false},
        {344, 5, true, (344 - 15) / 4.0f, true},
        {344, 15, true, (344 - 15) / 4.0f, true},
        {510, 5, false, (510 - 20) / 5.0f, false},
        {510, 6, false, (510 - 20) / 5.0f, true},
        {510, 1, false, 510, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x" << c.roster);
        IdolStripLayout s = LayOutIdolStrip(c.width, c.roster, c.narrow);
        EXPECT_FLOAT_EQ(s.cardWidth, c.cardWidth);
        EXPECT_EQ(s.scrolls, c.scrolls);
        EXPECT_FLOAT_EQ(s.contentWidth, c.roster * s.cardWidth + 5 * (c.roster - 1));
        // A scrolling strip is 6 taller than its cards; one that fits adds nothing.
        EXPECT_FLOAT_EQ(s.height, s.cardHeight + (c.scrolls ? 6 : 0));
        EXPECT_FLOAT_EQ(s.cardHeight, c.narrow ? 58 : 46);
    }
}

// The toast sits 34 above the panel, but no higher than 4 below the top of the safe area, which
// matters when a short screen leaves little room above the panel. The picker has to end inside the
// panel even with fifteen idols in the strip.
TEST(ItemsLayout, LandscapeKeepsThePickerAndToastInside) {
    struct Case {
        float w, h;
        Rect safe;
    } cases[] = {
        {844, 390, {47, 0, 750, 369}},
        {390, 844, {0, 47, 390, 763}},
        {960, 540, {0, 0, 960, 540}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        ItemsOverlayLayout o = LayOutItemsOverlay(c.w, c.h, c.safe, false);
        EXPECT_GE(o.Toast().y, c.safe.y + 4);
        EXPECT_FLOAT_EQ(o.Toast().y, std::max(o.panel.y - 34, c.safe.y + 4));
        CharacterGearLayout g = LayOutCharacterGear(o.content, 15, o.narrow);
        // The 0.01 absorbs float rounding.
        EXPECT_LE(g.pickerView.yMax(), o.content.yMax() + 0.01f);
        EXPECT_LE(g.pickerView.yMax(), o.panel.yMax());
        // The rows still all exist: the list scrolls instead of spilling.
        EXPECT_GE(g.pickerContentHeight, 5 * (g.rowHeight + 6));
    }
    // A tall portrait screen keeps the toast just above the panel.
    ItemsOverlayLayout tall = LayOutItemsOverlay(390, 844, {0, 47, 390, 763}, false);
    EXPECT_FLOAT_EQ(tall.Toast().y, tall.panel.y - 34);
    EXPECT_TRUE(tall.narrow);
    EXPECT_FALSE(LayOutItemsOverlay(844, 390, {47, 0, 750, 369}, false).narrow);
}

// Each card gets a third of the area left after 92, held between 94 and 126. An area of 374 gives
// exactly (374 - 92) / 3 = 94, 420 gives about 109.3, and 500 would give 136 but stops at 126.
TEST(ItemsLayout, ProductionCardsKeepTheirMinimumAndStopGrowing) {
    struct Case {
        float area, card;
    } cases[] = {{200, 94}, {374, 94}, {500, 136.0f > 126 ? 126 : 136}, {420, (420 - 92) / 3.0f}, {900, 126}};
    for (const Case& c : cases) EXPECT_FLOAT_EQ(StageProductionCardHeight(c.area), c.card) << c.area;
}

// A level past the top, such as 12 of 9, still gives a full bar and not more.
TEST(ItemsLayout, LevelBarsFillByFraction) {
    struct Case {
        int level;
        float fill;
    } cases[] = {{0, 0}, {1, 1 / 9.0f}, {3, 3 / 9.0f}, {8, 8 / 9.0f}, {9, 1}, {12, 1}};
    for (const Case& c : cases) EXPECT_FLOAT_EQ(LevelBarFraction(c.level, 9), c.fill) << c.level;
}

// A bonus is added to the base and repeated in brackets when it is not zero, so 100 with 12 reads
// 112(+12). Defence is a fraction shown as a whole percent, with halves going to the even number:
// 12.5 shows as 12 and 13.5 as 14.
TEST(ItemsLayout, StatsLineShowsBonusesAndRoundedDefence) {
    struct Case {
        int hpBonus, atkBonus;
        float def;
        const char* line;
    } cases[] = {
        {0, 0, 0, "HP 100 · ATK 20 · DEF +0%"},
        {0, 0, 0.0009f, "HP 100 · ATK 20 · DEF +0%"},
        {12, 0, 0.05f, "HP 112(+12) · ATK 20 · DEF +5%"},
        {0, 3, 0.125f, "HP 100 · ATK 23(+3) · DEF +12%"},
        {0, 0, 0.135f, "HP 100 · ATK 20 · DEF +14%"},
    };
    for (const Case& c : cases) EXPECT_EQ(GearStatsLine(100, c.hpBonus, 20, c.atkBonus, c.def), c.line);
}

// The overlay drawn by the director and pressed as a player would.
class ItemsScreen : public test::HomeDirector {
protected:
    void SetUp() override {
        test::HomeDirector::SetUp();
        // Both arrays are static, so a photo loaded by one test would carry into the next. They
        // are cleared together because the flag and the pointer are read as a pair.
        ItemsOverlay::GearPhotoLoaded.fill(false);
        ItemsOverlay::GearPhotoCache.fill(nullptr);
    }
    ItemsOverlayLayout Frame() const {
        // Layout is done in GUI units, hence the division by the native scale. The mode is read on
        // each call, so a rectangle taken after a tab switch follows the new tab.
        float s = GuiKit::NativeUiScale();
        return LayOutItemsOverlay(Screen::width() / s, Screen::height() / s, GuiKit::NativeSafeRect(s),
                                  d->items.state.itemPanelMode == FixedCourseDemo::ItemPanelMode::StageProduction);
    }
    CharacterGearLayout Gear() const {
        ItemsOverlayLayout o = Frame();
        // Uses the live roster count, so idols registered by a test change the strip.
        return LayOutCharacterGear(o.content, RunnerCatalog::Count(), o.narrow);
    }
    // Takes GUI units and feeds screen pixels. Press and release get a frame each, so the overlay
    // sees the button go down and come up as separate states.
    void TapAt(Vector2 gui) {
        Vector2 at = gui * GuiKit::NativeUiScale();
        Input::FeedMouseButton(0, true, at);
        test::Frame();
        Input::FeedMouseButton(0, false, at);
        test::Frame();
    }
    void Tap(const Rect& r) { TapAt(r.center()); }
    // The action button of picker row k, unscrolled.
    Rect PickerButton(int k) const {
        // Rows are placed relative to the picker's view, so the view's origin is added. The button
        // ends 8 in from the row's right edge and is centred on its height. No scroll offset is
        // applied, so k has to be a row near the top of the list.
        CharacterGearLayout g = Gear();
        Rect row = g.PickerRow(k);
        float b = Frame().narrow ? 66 : 80;
        return Rect(g.pickerView.x + row.xMax() - b - 8, g.pickerView.y + row.y + row.height / 2 - 19, b, 38);
    }
    // The upgrade button on slot card slot.
    Rect SlotUpgrade(int slot) const {
        Rect c = Gear().slots[slot];
        // The two buttons share the card's width less 19, which is 7 at either side and 5 between
        // them. Remove takes 36 percent, held to 40..56, and upgrade takes the rest. A card 159
        // wide has 140 to share: 50.4 for remove and 89.6 for upgrade.
        float rw = std::clamp(0.36f * (c.width - 19), 40.0f, 56.0f);
        return Rect(c.x + 7, c.yMax() - 26, c.width - 19 - rw, 22);
    }
    Rect SlotRemove(int slot) const {
        Rect c = Gear().slots[slot];
        // Has to match the width used in SlotUpgrade, or the gap of 5 between the two rectangles
        // is lost.
        float rw = std::clamp(0.36f * (c.width - 19), 40.0f, 56.0f);
        return Rect(c.xMax() - rw - 7, c.yMax() - 26, rw, 22);
    }
    void Open(int performer, bool production = false) {
        d->OpenItemsPanel(performer, production ? 1 : 0, 0, FixedCourseDemo::ItemsReturnTarget::Home);
        // Draws the overlay once in the wanted mode before a test taps it.
        test::Frame();
    }
    const std::string& Id(int i) const { return RunnerCatalog::All()[i].Id(); }
};

// Each step is priced by the level it starts from. Levels 1, 4 and 7 open the grades R, SR and
// SSR, and reaching one of them gives a bigger burst and a different toast than a plain upgrade.
TEST_F(ItemsScreen, UpgradesPayTheCostOfEachLevelAndPresentTheTier) {
    d->economy->AddFunds(1'000'000'000);
    std::int64_t paid = 0;
    for (int lv = 0; lv < Inv::MaxGearLevel; ++lv) {
        SCOPED_TRACE(lv);
        std::int64_t before = d->economy->Funds();
        int cursor = d->cheerParticles.cursor;
        d->items.PerformGearUpgrade(2, Vector2(100, 100));
        std::int64_t cost = Inv::GearUpgradeFundCost(StageGearId::RoseRing, lv);
        EXPECT_GT(cost, 0);
        EXPECT_EQ(before - d->economy->Funds(), cost);
        paid += cost;
        EXPECT_EQ(d->stageItems->LevelOf(StageGearId::RoseRing), lv + 1);
        bool tierUp = lv == 0 || lv == 3 || lv == 6;
        // The cursor runs round 24 places, so the difference is taken modulo 24. After the craft
        // it stands at 20; the next 10 bring it to 6, and (6 - 20 + 24) % 24 is 10 again.
        EXPECT_EQ((d->cheerParticles.cursor - cursor + 24) % 24, tierUp ? 20 : 10);
        std::string name = Inv::GearName(StageGearId::RoseRing);
        if (lv == 0) EXPECT_EQ(d->items.state.itemToastText, name + " [R] Lv.1 제작 완료!");
        else if (lv == 3) EXPECT_EQ(d->items.state.itemToastText, "★ " + name + " [SR] 승급! (Lv.4)");
        else if (lv == 6) EXPECT_EQ(d->items.state.itemToastText, "★ " + name + " [SSR] 승급! (Lv.7)");
        else EXPECT_EQ(d->items.state.itemToastText, name + " Lv." + std::to_string(lv + 1) + " 강화 완료!");
    }
    // At the top nothing more is taken and nothing is shown.
    std::int64_t before = d->economy->Funds();
    // The toast of the last upgrade is still there; clearing it makes an empty string mean that
    // nothing new was shown.
    d->items.state.itemToastText.clear();
    int cursor = d->cheerParticles.cursor;
    d->items.PerformGearUpgrade(2, Vector2(100, 100));
    EXPECT_EQ(d->economy->Funds(), before);
    EXPECT_TRUE(d->items.state.itemToastText.empty());
    EXPECT_EQ(d->cheerParticles.cursor, cursor);
    EXPECT_GT(paid, 0);
}

TEST_F(ItemsScreen, SlotUpgradeFromThreeToFourIsATierUpWithoutSelectingTheSlot) {
    d->economy->AddFunds(1'000'000'000);
    // Index 0 is the pearl necklace. Level 3 is the last of its grade, so one upgrade crosses into
    // the next.
    d->stageItems->gearLevels[0] = 3;
    d->stageItems->EquipToSlot(StageGearId::PearlNecklace, Id(0), 1);
    Open(0);
    ASSERT_EQ(d->items.state.itemsSelectedSlot, 0);
    std::int64_t before = d->economy->Funds();
    Tap(SlotUpgrade(1));
    EXPECT_EQ(d->stageItems->LevelOf(StageGearId::PearlNecklace), 4);
    EXPECT_EQ(before - d->economy->Funds(), Inv::GearUpgradeFundCost(StageGearId::PearlNecklace, 3));
    EXPECT_NE(d->items.state.itemToastText.find("승급"), std::string::npos);
    EXPECT_EQ(d->cheerParticles.cursor, 20);
    // The press on card 1's button must not also count as a press on the card itself, which would
    // move the selection.
    EXPECT_EQ(d->items.state.itemsSelectedSlot, 0);

    // Remove acts at once too, and selects the emptied slot for the picker.
    Tap(SlotRemove(1));
    // Both start at -2, which is neither a gear index nor the -1 of an empty slot, so a query that
    // wrote nothing could not pass.
    int g0 = -2, g1 = -2;
    d->stageItems->GetIdolSlots(Id(0), g0, g1);
    EXPECT_EQ(g1, -1);
    EXPECT_EQ(d->items.state.itemsSelectedSlot, 1);
    EXPECT_EQ(d->items.state.itemToastText, RunnerCatalog::All()[0].DisplayName() + " · 슬롯 2 해제");
    EXPECT_TRUE(d->overlays.itemsPanelOpen);
}

// One picker button does different things by the state of the piece: it crafts and equips at level
// 0, moves a piece worn by another idol, and takes it off its own wearer. Along the way a piece
// stays with one idol at a time.
TEST_F(ItemsScreen, PickerCraftsIntoTheSelectedSlotAndSwapsFromAnotherIdol) {
    Open(0);
    // Too poor: the craft button is muted and does nothing.
    std::int64_t craft = Inv::GearUpgradeFundCost(StageGearId::DiamondEarrings, 0);
    // One short of the price, to pin the boundary: the exact price further down has to succeed and
    // leave 0.
    d->economy->credits = craft - 1;
    Tap(PickerButton(1));
    EXPECT_EQ(d->stageItems->LevelOf(StageGearId::DiamondEarrings), 0);
    EXPECT_EQ(d->cheerParticles.cursor, 0);

    d->economy->credits = craft;
    // Selects slot 1 first, so the craft that follows equips there and not in slot 0.
    Tap(Gear().slots[1]);
    ASSERT_EQ(d->items.state.itemsSelectedSlot, 1);
    Tap(PickerButton(1));
    EXPECT_EQ(d->stageItems->LevelOf(StageGearId::DiamondEarrings), 1);
    EXPECT_EQ(d->economy->Funds(), 0);
    int g0 = -2, g1 = -2;
    d->stageItems->GetIdolSlots(Id(0), g0, g1);
    EXPECT_EQ(g1, 1);
    // The refused press launched nothing, so 14 is the whole burst of this craft.
    EXPECT_EQ(d->cheerParticles.cursor, 14);
    EXPECT_NE(d->items.state.itemToastText.find("슬롯 2 장착!"), std::string::npos);

    // Another idol takes it: the piece moves and its old slot empties.
    d->items.state.itemsSelectedPerformer = 1;
    d->items.state.itemsSelectedSlot = 0;
    // The selection was written straight into the state, so a frame redraws the picker for idol 1
    // before its button is tapped.
    test::Frame();
    Tap(PickerButton(1));
    EXPECT_EQ(d->stageItems->EquippedRunnerId(StageGearId::DiamondEarrings), Id(1));
    d->stageItems->GetIdolSlots(Id(0), g0, g1);
    EXPECT_EQ(g1, -1);
    // Pressed again by its wearer, it comes off.
    Tap(PickerButton(1));
    EXPECT_EQ(d->stageItems->EquippedRunnerId(StageGearId::DiamondEarrings), "");
    EXPECT_EQ(d->items.state.itemToastText, Inv::GearName(StageGearId::DiamondEarrings) + " 해제");
}

TEST_F(ItemsScreen, PressOutsideClosesToTheReturnTargetAndInsideDoesNot) {
    // The cheer room is the return target here, so its flag shows that closing goes back to the
    // caller's screen and not simply home.
    d->OpenItemsPanel(0, 0, 0, FixedCourseDemo::ItemsReturnTarget::CheerRoom);
    test::Frame();
    ItemsOverlayLayout o = Frame();
    TapAt(Vector2(o.content.x + 2, o.gearTab.yMax() + 3));  // between controls
    EXPECT_TRUE(d->overlays.itemsPanelOpen);
    TapAt(Vector2(o.panel.x + o.panel.width / 2, o.panel.yMax() + 6));
    EXPECT_FALSE(d->overlays.itemsPanelOpen);
    EXPECT_TRUE(d->overlays.cheerRoomOpen);
}

TEST_F(ItemsScreen, TabsSwitchModeAndMissingRecordsCloseTheOverlay) {
    Open(0);
    Tap(Frame().productionTab);
    EXPECT_EQ(d->items.state.itemPanelMode, FixedCourseDemo::ItemPanelMode::StageProduction);
    Tap(Frame().gearTab);
    EXPECT_EQ(d->items.state.itemPanelMode, FixedCourseDemo::ItemPanelMode::CharacterGear);
    // With the records gone while the overlay is open, the next frame has to close it instead of
    // reading a null pointer.
    d->stageItems.reset();
    test::Frame();
    EXPECT_FALSE(d->overlays.itemsPanelOpen);
}

TEST_F(ItemsScreen, LockedIdolInTheStripHandsOverToCasting) {
    // Fills the roster to fifteen so that the strip overflows; a catalog already that large gains
    // nothing.
    for (int k = RunnerCatalog::Count(); k < 15; ++k)
        RunnerCatalog::RegisterOrUpdateOta(RunnerProfile("guest" + std::to_string(k), "Guest", RunnerGrade::R,
                                                         RunnerAccess::FreeStarter, "", "", "", true, true, "", "",
                                                         "", 1, "", RunnerRole::Healer));
    d->idolCasting->unlockedSet.clear();
    int locked = -1;
    // Looks at cards 1 to 3 only. Even a narrow strip shows four cards at rest, so the one found
    // can be tapped without scrolling.
    for (int i = 1; i < 4 && locked < 0; ++i)
        if (!d->idolCasting->IsUnlocked(i)) locked = i;
    if (locked < 0) GTEST_SKIP() << "every built-in idol is a free starter";
    Open(0);
    CharacterGearLayout g = Gear();
    ASSERT_TRUE(g.strip.scrolls);
    Rect card = g.strip.Card(locked);
    // Card rectangles are relative to the strip's view and need its origin added.
    Tap(Rect(g.stripView.x + card.x, g.stripView.y + card.y, card.width, card.height));
    EXPECT_FALSE(d->overlays.itemsPanelOpen);
}

// The stage production tab: card k's upgrade button.
class ProductionScreen : public ItemsScreen {
protected:
    // The first card starts 38 down, cards are 10 apart, and the button sits 14 below its card's
    // top and 12 in from the right. In an area 500 high the cards are 126 high, so card 1's button
    // starts at 38 + 136 + 14 = 188.
    Rect Button(int k) const {
        Rect area = Frame().content;
        float ch = StageProductionCardHeight(area.height);
        return Rect(area.xMax() - 116, area.y + 38 + k * (ch + 10) + 14, 104, 44);
    }
};

// Lighting has an effect outside the item records: its new level also has to reach the street.
TEST_F(ProductionScreen, UpgradesPayPushTheLightingAndPresentTheTier) {
    ASSERT_TRUE(d->street);
    d->economy->AddFunds(1'000'000'000);
    d->stageItems->SetLevel(StageProductionId::StageLighting, 3);
    Open(0, true);
    std::int64_t before = d->economy->Funds();
    Tap(Button(0));
    EXPECT_EQ(d->stageItems->LevelOf(StageProductionId::StageLighting), 4);
    EXPECT_EQ(before - d->economy->Funds(), Inv::UpgradeCostFunds(StageProductionId::StageLighting, 3));
    EXPECT_EQ(d->street->stageLightingLevel, 4);
    EXPECT_EQ(d->cheerParticles.cursor, 20);
    EXPECT_EQ(d->items.state.itemToastText, Inv::PillarName(StageProductionId::StageLighting) + " Lv.4 [SR] 강화 완료!");

    Tap(Button(1));
    EXPECT_EQ(d->stageItems->LevelOf(StageProductionId::SoundSystem), 2);
    // From 20, another 12 wraps to 8, and (8 + 24 - 20) % 24 is 12, the smaller burst of an
    // upgrade that opens no new grade.
    EXPECT_EQ((d->cheerParticles.cursor + 24 - 20) % 24, 12);
    EXPECT_EQ(d->street->stageLightingLevel, 4);
}

// Covers the two reasons apart: the top level with ample funds, then a level that could rise with
// funds one short of its price.
TEST_F(ProductionScreen, AMaxedOrUnaffordablePillarCannotBePressed) {
    d->stageItems->SetLevel(StageProductionId::StageEffects, 9);
    d->economy->AddFunds(1'000'000'000);
    Open(0, true);
    std::int64_t before = d->economy->Funds();
    Tap(Button(2));
    EXPECT_EQ(d->stageItems->LevelOf(StageProductionId::StageEffects), 9);
    EXPECT_EQ(d->economy->Funds(), before);
    EXPECT_TRUE(d->items.state.itemToastText.empty());

    d->economy->credits = Inv::UpgradeCostFunds(StageProductionId::SoundSystem, 1) - 1;
    Tap(Button(1));
    EXPECT_EQ(d->stageItems->LevelOf(StageProductionId::SoundSystem), 1);
    EXPECT_EQ(d->cheerParticles.cursor, 0);
    EXPECT_TRUE(d->overlays.itemsPanelOpen);
}

}  // namespace

namespace {
// The cache holds the photo and the flag records that a load was tried. Together they tell a photo
// not asked for yet from one that was looked for and not found. Indexes outside the gear range
// give null.
TEST_F(ItemsScreen, GearPhotosLoadOnceAndAMissingOneIsNotRetried) {
    EXPECT_EQ(ItemsOverlay::GearPhoto(-1), nullptr);
    EXPECT_EQ(ItemsOverlay::GearPhoto(Inv::GearCount), nullptr);
    const Texture2D* first = ItemsOverlay::GearPhoto(4);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(ItemsOverlay::GearPhoto(4), first);
    // An attempt that found nothing stays nothing: the tile falls back to its icon.
    ItemsOverlay::GearPhotoCache[2] = nullptr;
    // A set flag beside a null entry stands for a failed load, so null here shows that the flag
    // stops a second attempt.
    ItemsOverlay::GearPhotoLoaded[2] = true;
    EXPECT_EQ(ItemsOverlay::GearPhoto(2), nullptr);
    EXPECT_NE(ItemsOverlay::StageLightingPhoto(), nullptr);
}
}  // namespace
