// Every saved record as its text may be found in the store (damaged, edited,
// from an older version): each loads, is used as the game uses it, and saves
// text that loads again.
#include "engine/core/PlayerPrefs.h"
#include "fuzz/FuzzSupport.h"
#include "rules/CheerFandomState.h"
#include "rules/CoastRunRecord.h"
#include "rules/GameLocale.h"
#include "rules/GraphicsQuality.h"
#include "rules/GwangalliCourse.h"
#include "rules/IdleEconomy.h"
#include "rules/IdolCastingState.h"
#include "rules/SquadLineup.h"
#include "rules/SquadTactics.h"
#include "rules/StageItemInventory.h"

using namespace vestrel;

namespace {

const std::string Keys[] = {"vestrel.economy.idle.v1", "vestrel.casting.gems.v1", "vestrel.fandom.cheer.v1",
                            "vestrel.items.jewelry.v3", CoastRunRecord::DefaultKey};

void UseRecords() {
    IdleEconomy eco = IdleEconomy::Load();
    CheerFandomState cheer = CheerFandomState::Load();
    IdolCastingState casting = IdolCastingState::Load();
    StageItemInventory items = StageItemInventory::Load();
    CoastRunRecord record = CoastRunRecord::Load(CoastRunRecord::DefaultKey);

    IdleEconomy::Payout got{};
    eco.ClaimIdleFandom(3, 1.5, 1.2, IdleEconomy::NowUtcSeconds(), got);
    eco.AddFundsAndFans(1000, 1000);
    (void)eco.NextMilestoneFraction();
    items.DrainLegacyGiftsToSticks();
    cheer.AddSticks(5);
    bool leveled = false;
    cheer.SendSticks("mina", 3, leveled);
    (void)cheer.FandomLevel("mina");
    if (casting.CanPull(1)) casting.PerformPull(1, &eco, &cheer);
    for (int slot = 0; slot < 2; ++slot) items.EquipToSlot(StageGearId::PearlNecklace, "mina", slot);
    items.UnequipSlot("mina", 1);
    int s0 = -1, s1 = -1;
    items.GetIdolSlots("harin", s0, s1);
    fuzz::Check(items.EquippedCountFor("harin") <= 2, "an idol wears more jewels than it has slots");
    SquadLineup lineup = SquadLineup::Default(3);
    const int levels[] = {1, 40, 99};
    auto summary = SquadTactics::Evaluate(&lineup, &items, 12, &GwangalliCourse::Scenic(), &casting, levels);
    (void)summary;
    (void)record.CardMask();
    (void)GameLocale::Current();
    (void)GraphicsQuality::LoadSavedOrRecommended();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Quiet();
    PlayerPrefs::UseMemory();
    auto parts = fuzz::SplitParts(data, size);
    for (std::size_t i = 0; i < parts.size() && i < std::size(Keys); ++i) PlayerPrefs::SetString(Keys[i], parts[i]);
    if (parts.size() > std::size(Keys)) {
        const std::string& extra = parts[std::size(Keys)];
        unsigned hash = 0;
        for (char c : extra) hash = hash * 31 + static_cast<unsigned char>(c);
        const int code = static_cast<int>(hash & 0x7FFFFFFF);
        PlayerPrefs::SetInt(GameLocale::PrefKey, code);
        PlayerPrefs::SetInt(GraphicsQuality::PrefKey, code >> 3);
        (void)SquadLineup::Decode(code);
    }
    UseRecords();
    // What the first pass saved must load again without being set aside.
    for (const std::string& key : Keys) PlayerPrefs::DeleteKey(key + ".unreadable");
    UseRecords();
    // The course record is written only by a finished run, so only the states
    // that save on load are checked here.
    for (const std::string& key : Keys)
        if (key != CoastRunRecord::DefaultKey && PlayerPrefs::HasKey(key + ".unreadable")) fuzz::Fail("the saved record " + key + " was unreadable on the next load: " + PlayerPrefs::GetString(key));
    return 0;
}
