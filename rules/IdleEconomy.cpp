/*
 * Keeps the player's funds, fans and runner bonus XP, and works out what has built up since the
 * last claim. Rates per minute or hour come from a buzz level and multipliers; Pending applies
 * them to the capped elapsed time, and the claim methods pay out whole units and move the time
 * stamps. Changes are made in memory first and then written as one record by Save, so state that
 * belongs together must be set before the call that saves. Sticks and milestone gems are only
 * returned to the caller, not stored here.
 */
#include "rules/IdleEconomy.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "engine/core/Clock.h"
#include "rules/CappedCounter.h"
#include "rules/RecordFields.h"
#include "rules/SavedRecord.h"

namespace vestrel {

// Indexed by rank and ascending, which the downward search in AgencyRankForFans relies on.
// FanMilestoneGems and AgencyRankNames share the index; rank 0 needs no fans and pays no gems.
const std::array<std::int64_t, 7> IdleEconomy::FanMilestones = {0, 1000, 5000, 20000, 100000, 500000, 2000000};
const std::array<int, 7> IdleEconomy::FanMilestoneGems = {0, 150, 200, 300, 450, 600, 1000};
const std::array<std::string, 7> IdleEconomy::AgencyRankNames = {
    "광안리 버스킹 루키", "부산 로컬 핫플", "광안리 헤드라이너", "서울 종로 쇼케이스",
    "음방 1위 아이돌",   "아시아 투어 스타", "글로벌 월드 투어",
};

namespace {
// A rate multiplier that is not a number counts as none.
double ClampMult(double mult, double lo, double hi) {
    if (std::isnan(mult)) return lo;
    return std::clamp(mult, lo, hi);
}

// The whole part of a non-negative amount; the bound keeps the conversion
// defined whatever a saved remainder held.
std::int64_t Whole(double total) {
    double f = std::floor(total);
    // Written as a negated test so that NaN also gives 0.
    if (!(f > 0)) return 0;
    return f >= 9.0e18 ? static_cast<std::int64_t>(9.0e18) : static_cast<std::int64_t>(f);
}

// Saturates at the int maximum instead of wrapping.
int WholeInt(double total) {
    return static_cast<int>(std::min<std::int64_t>(Whole(total), std::numeric_limits<int>::max()));
}

// nearbyint follows the current rounding mode, by default ties to even: 2.5 gives 2 and 3.5 gives
// 4.
std::int64_t RoundHalfEven(double value) { return Whole(std::nearbyint(value)); }
}  // namespace

std::int64_t IdleEconomy::NowUtcSeconds() { return Clock::UtcNowSeconds(); }

// Reads the record, repairs values out of range, and saves the result straight away, so later code
// can count on non-negative balances and a tier that is a valid table index.
IdleEconomy IdleEconomy::Load() {
    const std::int64_t now = NowUtcSeconds();
    IdleEconomy e;
    if (auto json = SavedRecord::Load(PrefKey)) {
        RecordFields f(*json);
        e.credits = f.Int64("credits", 0);
        e.battleData = f.Int64("battleData", 0);
        e.totalFans = f.Int64("totalFans", 0);
        e.claimedMilestoneTier = f.Int("claimedMilestoneTier", 0);
        e.lastClaimUtc = f.Int64("lastClaimUtc", 0);
        e.lastWipeoutUtc = f.Int64("lastWipeoutUtc", 0);
        // With 0.0 as the first argument, std::max turns a NaN into 0 as well as a negative value,
        // because the comparison with NaN is false.
        e.creditRemainder = std::max(0.0, f.Double("creditRemainder", 0));
        e.fanRemainder = std::max(0.0, f.Double("fanRemainder", 0));
        e.stickRemainder = std::max(0.0, f.Double("stickRemainder", 0));
        for (RecordFields& entry : f.Objects("runnerBonusXp"))
            e.runnerBonusXp.push_back({entry.String("id"), entry.Int64("xp", 0)});
        f.KeepOriginalIfUnusable(PrefKey);

        // A stamp up to 300 seconds ahead is tolerated as clock drift. Beyond that the claim time
        // restarts at now; otherwise nothing would build up until the clock caught up with it.
        if (e.lastClaimUtc <= 0 || e.lastClaimUtc > now + 300) e.lastClaimUtc = now;
        if (e.lastWipeoutUtc > now + 300) e.lastWipeoutUtc = 0;
        // Must come before battleData is added, or a negative balance would swallow part of it.
        // The amount moves into credits once: zeroing battleData and the Save below keep the next
        // load from adding it again.
        e.credits = std::max<std::int64_t>(0, e.credits);
        if (e.battleData > 0) {
            e.credits = CappedCounter::Add(e.credits, e.battleData, CounterCap);
            e.battleData = 0;
        }
        e.totalFans = std::max<std::int64_t>(0, e.totalFans);
        e.claimedMilestoneTier = std::clamp(e.claimedMilestoneTier, 0, 6);
    } else {
        // With no record, the last claim is set in the past, so a new player already has idle time
        // to collect.
        e.lastClaimUtc = now - StarterWelcomeSeconds;
    }
    e.RebuildMap();
    e.Save();
    return e;
}

// Drops entries without an id or with no XP; when an id occurs twice, the later entry wins.
void IdleEconomy::RebuildMap() {
    bonusXpMap.clear();
    for (const auto& entry : runnerBonusXp)
        if (!entry.id.empty() && entry.xp > 0) bonusXpMap[entry.id] = entry.xp;
}

void IdleEconomy::SyncListFromMap() {
    runnerBonusXp.clear();
    for (const auto& [id, xp] : bonusXpMap)
        if (xp > 0) runnerBonusXp.push_back({id, xp});
}

// The map is the working copy of the bonus XP and the list is rebuilt from it here, so an edit
// made only to runnerBonusXp is lost on saving.
bool IdleEconomy::Save() {
    SyncListFromMap();
    OrderedJson record;
    record["credits"] = credits;
    record["battleData"] = battleData;
    record["totalFans"] = totalFans;
    record["claimedMilestoneTier"] = claimedMilestoneTier;
    record["lastClaimUtc"] = lastClaimUtc;
    record["lastWipeoutUtc"] = lastWipeoutUtc;
    record["creditRemainder"] = creditRemainder;
    record["fanRemainder"] = fanRemainder;
    record["stickRemainder"] = stickRemainder;
    OrderedJson list = OrderedJson::array();
    for (const auto& entry : runnerBonusXp) list.push_back(OrderedJson{{"id", entry.id}, {"xp", entry.xp}});
    record["runnerBonusXp"] = std::move(list);
    return SavedRecord::Save(PrefKey, record);
}

std::int64_t IdleEconomy::Funds() const { return std::max<std::int64_t>(0, credits); }
std::int64_t IdleEconomy::TotalFans() const { return std::max<std::int64_t>(0, totalFans); }

// Searches from the top, so the first milestone reached is the highest. Exactly 5000 fans is rank
// 2, and a negative count falls through to 0.
int IdleEconomy::AgencyRankForFans(std::int64_t fans) {
    for (int i = 6; i >= 1; --i)
        if (FanMilestones[i] <= fans) return i;
    return 0;
}

std::string IdleEconomy::AgencyRankTitleFor(int rank) { return AgencyRankNames[std::clamp(rank, 0, 6)]; }

// Progress is measured from the current rank's milestone, not from zero: 3000 fans lie between
// 1000 and 5000, which gives 2000 / 4000 = 0.5. The top rank has no next milestone and reads as
// full.
float IdleEconomy::NextMilestoneFraction() const {
    const int rank = AgencyRank();
    if (rank >= 6) return 1.0f;
    const float done = static_cast<float>(TotalFans() - FanMilestones[rank]);
    const float span = static_cast<float>(std::max<std::int64_t>(1, FanMilestones[rank + 1] - FanMilestones[rank]));
    return std::clamp(done / span, 0.0f, 1.0f);
}

std::int64_t IdleEconomy::NextMilestoneTarget() const {
    const int rank = AgencyRank();
    return rank >= 6 ? FanMilestones[6] : FanMilestones[rank + 1];
}

int IdleEconomy::NextMilestoneGemReward() const {
    const int rank = AgencyRank();
    return rank >= 6 ? 0 : FanMilestoneGems[rank + 1];
}

// Starts at 1 and counts an S rank on top of its clear: 3 cleared courses with 1 S rank give 5.
// The 64-bit sum keeps two large counts from overflowing.
int IdleEconomy::BuzzLevelFor(int clearedCourses, int sRankCourses) {
    std::int64_t level = std::int64_t{std::max(0, clearedCourses)} + std::max(0, sRankCourses) + 1;
    return static_cast<int>(std::clamp<std::int64_t>(level, 1, std::numeric_limits<int>::max()));
}

// Level 1 gives 14 a minute and level 3 gives 14 + 9 * 2 = 32. The multiplier is held to 1 to 5,
// so it can't lower the base rate.
double IdleEconomy::FansPerMinute(int buzzLevel, double fanMult) {
    return (14.0 + 9.0 * std::max(0.0, static_cast<double>(buzzLevel) - 1.0)) * ClampMult(fanMult, 1, 5);
}

double IdleEconomy::FundsPerMinute(int buzzLevel, double fundMult) {
    return (24.0 + 9.0 * std::max(0.0, static_cast<double>(buzzLevel) - 1.0)) * ClampMult(fundMult, 1, 5);
}

// Per hour, unlike the two rates above, and without a multiplier: 2 at level 1, 2.9 at level 3.
double IdleEconomy::SticksPerHour(int buzzLevel) {
    return 2.0 + 0.45 * std::max(0.0, static_cast<double>(buzzLevel) - 1.0);
}

// Time beyond MaxStorageSeconds earns nothing.
std::int64_t IdleEconomy::PendingElapsedSeconds(std::int64_t nowUtc) const {
    // A clock set back gives a negative span, which counts as none.
    if (nowUtc <= lastClaimUtc) return 0;
    return std::min<std::int64_t>(MaxStorageSeconds, nowUtc - lastClaimUtc);
}

float IdleEconomy::PendingFillFraction(std::int64_t nowUtc) const {
    float fraction = static_cast<float>(PendingElapsedSeconds(nowUtc)) / static_cast<float>(MaxStorageSeconds);
    return std::clamp(fraction, 0.0f, 1.0f);
}

// Starts from the fractions left by the last claim, so frequent claims lose nothing to rounding.
// Ten minutes at level 1 without multipliers add 140 fans, 240 funds and a third of a stick.
IdleEconomy::PendingTotals IdleEconomy::Pending(int buzzLevel, double fanMult, double fundMult,
                                                std::int64_t nowUtc) const {
    const double minutes = static_cast<double>(PendingElapsedSeconds(nowUtc)) / 60.0;
    PendingTotals t;
    t.fans = fanRemainder + minutes * FansPerMinute(buzzLevel, fanMult);
    t.funds = creditRemainder + minutes * FundsPerMinute(buzzLevel, fundMult);
    t.sticks = stickRemainder + (minutes / 60.0) * SticksPerHour(buzzLevel);
    return t;
}

// Shares Pending and the rounding with ClaimIdleFandom, so a preview matches a claim made with the
// same arguments. Milestone gems aren't worked out here.
IdleEconomy::Payout IdleEconomy::PeekPendingFandom(int buzzLevel, double fanMult, double fundMult,
                                                   std::int64_t nowUtc) const {
    PendingTotals t = Pending(buzzLevel, fanMult, fundMult, nowUtc);
    Payout p;
    p.fans = Whole(t.fans);
    p.funds = Whole(t.funds);
    p.sticks = WholeInt(t.sticks);
    return p;
}

// A stamp of 0 means no live has been held, so it is available at once.
bool IdleEconomy::CanGuerrillaLive(std::int64_t nowUtc) const {
    return lastWipeoutUtc <= 0 || nowUtc - lastWipeoutUtc >= GuerrillaCooldownSeconds;
}

std::int64_t IdleEconomy::GuerrillaCooldownRemaining(std::int64_t nowUtc) const {
    if (CanGuerrillaLive(nowUtc)) return 0;
    return std::max<std::int64_t>(0, lastWipeoutUtc + GuerrillaCooldownSeconds - nowUtc);
}

std::int64_t IdleEconomy::BonusXpFor(const std::string& runnerId) const {
    if (runnerId.empty()) return 0;
    auto it = bonusXpMap.find(runnerId);
    return it == bonusXpMap.end() ? 0 : std::max<std::int64_t>(0, it->second);
}

// Level 1 costs 160 and level 3 costs 160 + 115 * 2 = 390; levels below 1 cost the same as level
// 1.
std::int64_t IdleEconomy::UpgradeFundCost(int currentLevel) {
    return 160 + 115 * std::max<std::int64_t>(0, std::int64_t{currentLevel} - 1);
}

bool IdleEconomy::CanAffordLevelUp(int currentLevel) const { return credits >= UpgradeFundCost(currentLevel); }

// Changes memory only; the caller has to save.
void IdleEconomy::AddCredits(std::int64_t amount) { credits = CappedCounter::Add(credits, amount, CounterCap); }

// Pays for each tier passed since the last one claimed, so one big gain can pay several: going
// from 0 to 6000 fans reaches rank 2 and returns 150 + 200 = 350 gems. Because
// claimedMilestoneTier is saved, a tier pays only once. Doesn't save by itself.
int IdleEconomy::RaiseFans(std::int64_t amount) {
    if (amount <= 0) return 0;
    totalFans = CappedCounter::Add(totalFans, amount, CounterCap);
    int gems = 0;
    const int rank = AgencyRank();
    while (claimedMilestoneTier < rank) {
        ++claimedMilestoneTier;
        gems += FanMilestoneGems[claimedMilestoneTier];
    }
    return gems;
}

int IdleEconomy::AddFans(std::int64_t amount) {
    if (amount <= 0) return 0;
    const int gems = RaiseFans(amount);
    Save();
    return gems;
}

// Makes both changes before a single Save. The claim methods depend on that Save to write their
// new stamps and remainders too.
int IdleEconomy::AddFundsAndFans(std::int64_t funds, std::int64_t fans) {
    AddCredits(funds);
    const int gems = RaiseFans(fans);
    Save();
    return gems;
}

void IdleEconomy::AddFunds(std::int64_t amount) {
    if (amount <= 0) return;
    AddCredits(amount);
    Save();
}

// A negative cost counts as 0, so it can't add funds. On failure nothing is changed or saved.
bool IdleEconomy::TrySpendFunds(std::int64_t fundCost) {
    const std::int64_t cost = std::max<std::int64_t>(0, fundCost);
    if (credits < cost) return false;
    credits -= cost;
    Save();
    return true;
}

bool IdleEconomy::ClaimIdleFandom(int buzzLevel, double fanMult, double fundMult, std::int64_t nowUtc, Payout& got) {
    got = Payout{};
    const PendingTotals t = Pending(buzzLevel, fanMult, fundMult, nowUtc);
    const std::int64_t fans = Whole(t.fans);
    const std::int64_t funds = Whole(t.funds);
    const int sticks = WholeInt(t.sticks);
    // With less than one whole unit pending, the claim time stays put and the elapsed seconds keep
    // counting.
    if (fans <= 0 && funds <= 0 && sticks <= 0) return false;
    // The fraction that wasn't paid is carried over: 240.6 pays 240 and leaves 0.6. This and the
    // new claim time must be set before AddFundsAndFans, which saves; with the old time on record,
    // the same span could be claimed again after a reload.
    creditRemainder = std::max(0.0, t.funds - static_cast<double>(funds));
    fanRemainder = std::max(0.0, t.fans - static_cast<double>(fans));
    stickRemainder = std::max(0.0, t.sticks - static_cast<double>(sticks));
    lastClaimUtc = nowUtc;
    got.fans = fans;
    got.funds = funds;
    got.sticks = sticks;
    got.milestoneGems = AddFundsAndFans(funds, fans);
    return true;
}

bool IdleEconomy::ClaimGuerrillaLive(int buzzLevel, double fanMult, double fundMult, std::int64_t nowUtc,
                                     Payout& got) {
    got = Payout{};
    if (!CanGuerrillaLive(nowUtc)) return false;
    // Pays GuerrillaMinutes' worth of income at once, plus two hours of sticks: 4 at level 1, 5 at
    // level 2 (4.9 rounded). Idle earnings are untouched, as lastClaimUtc and the remainders stay
    // as they are.
    got.fans = RoundHalfEven(FansPerMinute(buzzLevel, fanMult) * GuerrillaMinutes);
    got.funds = RoundHalfEven(FundsPerMinute(buzzLevel, fundMult) * GuerrillaMinutes);
    got.sticks = static_cast<int>(std::min<std::int64_t>(
        std::max<std::int64_t>(2, RoundHalfEven(2.0 * SticksPerHour(buzzLevel))), std::numeric_limits<int>::max()));
    lastWipeoutUtc = nowUtc;
    got.milestoneGems = AddFundsAndFans(got.funds, got.fans);
    return true;
}

void IdleEconomy::GrantRunClearReward(int recommendedLevel, bool firstClear, bool scenic, float gradeMultiplier,
                                      float fundMult, float fanMult, Payout& got) {
    got = Payout{};
    // Held in 64 bits so that the base times a large level can't overflow int.
    const std::int64_t level = std::max(1, recommendedLevel);
    const float grade = static_cast<float>(ClampMult(gradeMultiplier, 1.0, 2.5));
    const float funds = static_cast<float>(ClampMult(fundMult, 1.0, 3.0));
    const float fans = static_cast<float>(ClampMult(fanMult, 1.0, 3.0));
    std::int64_t fundsBase, fansBase;
    // Scenic rewards are flat and ignore the level.
    if (scenic) {
        fundsBase = firstClear ? 130 : 65;
        fansBase = firstClear ? 110 : 45;
    } else {
        fundsBase = (firstClear ? 260 : 115) * level;
        fansBase = (firstClear ? 240 : 95) * level;
    }
    // A first clear at level 3 with grade 1.5 gives 260 * 3 * 1.5 = 1170 funds. A repeat at level
    // 1 gives 115 * 1.5 = 172.5, which rounds to the even 172.
    got.funds = RoundHalfEven(funds * (grade * static_cast<float>(fundsBase)));
    got.fans = RoundHalfEven(fans * (grade * static_cast<float>(fansBase)));
    got.milestoneGems = AddFundsAndFans(got.funds, got.fans);
}

// Buys 200 bonus XP rather than setting a level; the price follows from the currentLevel the
// caller passes in. Nothing changes if the id is empty or the funds fall short.
bool IdleEconomy::TryLevelUpRunner(const std::string& runnerId, int currentLevel) {
    const std::int64_t cost = UpgradeFundCost(currentLevel);
    if (runnerId.empty() || credits < cost) return false;
    credits -= cost;
    bonusXpMap[runnerId] = CappedCounter::Add(BonusXpFor(runnerId), 200, std::numeric_limits<std::int64_t>::max());
    Save();
    return true;
}

// 12345 becomes 12.3K and 1500000 becomes 1.5M. Negative amounts are never shortened: -1234567
// becomes -1,234,567. Negating as unsigned keeps the smallest 64-bit value defined.
std::string IdleEconomy::FormatCompact(std::int64_t value) {
    char text[48];
    if (value > 999999) {
        std::snprintf(text, sizeof text, "%.1fM", static_cast<double>(value) / 1000000.0);
        return text;
    }
    if (value >= 1000) {
        std::snprintf(text, sizeof text, "%.1fK", static_cast<double>(value) / 1000.0);
        return text;
    }
    // Below a thousand, but a negative amount can be long: group its thousands.
    std::string digits = std::to_string(value < 0 ? -static_cast<std::uint64_t>(value) : value);
    std::string grouped;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in wherever the digits still to come form whole groups of three; i > 0
        // prevents a leading one.
        if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ',';
        grouped += digits[i];
    }
    return value < 0 ? "-" + grouped : grouped;
}

// Hours aren't wrapped into days: 3725 gives 01:02:05 and 90000 gives 25:00:00. Negative input
// shows as zero.
std::string IdleEconomy::FormatDuration(std::int64_t totalSeconds) {
    const std::int64_t s = std::max<std::int64_t>(0, totalSeconds);
    char text[48];
    std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld", static_cast<long long>(s / 3600),
                  static_cast<long long>(s / 60 % 60), static_cast<long long>(s % 60));
    return text;
}

}  // namespace vestrel
