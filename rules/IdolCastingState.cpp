/*
 * Draws idols for star gems, tracks who is owned and pays out what each grant is worth.
 * PerformPull takes the gems and calls RollSingle per draw, which picks a roster index and hands
 * it to GrantPerformer; TryExchangeContract spends scout contracts and goes straight to
 * GrantPerformer. Ownership and limit breaks live in unlockedSet and breakMap: RebuildMaps fills
 * them from the saved lists on load, and Save writes the lists back from them. RollSingle and
 * GrantPerformer leave saving to their caller, so a pull of five writes this record once.
 */
#include "rules/IdolCastingState.h"

#include <algorithm>
#include <limits>

#include "rules/CappedCounter.h"
#include "rules/CheerFandomState.h"
#include "rules/IdleEconomy.h"
#include "rules/RecordFields.h"
#include "rules/RunnerCatalog.h"
#include "rules/SavedRecord.h"

namespace vestrel {

namespace {
constexpr int IntMax = std::numeric_limits<int>::max();

struct Reward {
    int sticks;
    std::int64_t funds, fans;
};

// Indexed by grade: R, SR, SSR.
constexpr Reward NewIdolRewards[] = {{3, 100, 150}, {6, 200, 320}, {10, 350, 600}};
constexpr Reward DuplicateRewards[] = {{2, 90, 120}, {4, 160, 240}, {6, 260, 450}};
// Added to the duplicate reward once limit breaks are full: a maxed SSR pays 6 + 4 = 10 sticks,
// 440 funds and 700 fans.
constexpr Reward MaxedExtra = {4, 180, 250};

bool IsSrOrBetter(RunnerGrade grade) { return grade == RunnerGrade::SR || grade == RunnerGrade::SSR; }

bool InRoster(int index) { return index >= 0 && index < RunnerCatalog::Count(); }
}  // namespace

IdolCastingState IdolCastingState::Load() {
    IdolCastingState s;
    if (auto json = SavedRecord::Load(PrefKey)) {
        RecordFields f(*json);
        s.starGems = std::max(0, f.Int("starGems", 0));
        s.totalPulls = std::max(0, f.Int("totalPulls", 0));
        s.pityCount = std::clamp(f.Int("pityCount", 0), 0, PityThreshold);
        s.scoutContracts = std::max(0, f.Int("scoutContracts", 0));
        s.unlockedRunners = f.Strings("unlockedRunners");
        for (RecordFields& e : f.Objects("limitBreaks")) s.limitBreaks.push_back({e.String("id"), e.Int("stars", 0)});
        f.KeepOriginalIfUnusable(PrefKey);
        s.RebuildMaps();
        return s;
    }
    // Reached only when no record loads; saving at once lets the next start find a record instead
    // of granting the gems again.
    s.starGems = WelcomeGems;
    s.RebuildMaps();
    s.Save();
    return s;
}

// Must run after the lists are filled, because lookups and Save read only the set and the map.
// Limit breaks without an id or stars are dropped, stars above 5 become 5, and the last of several
// entries for one id wins.
void IdolCastingState::RebuildMaps() {
    unlockedSet.clear();
    breakMap.clear();
    for (const auto& id : unlockedRunners)
        if (!id.empty()) unlockedSet.insert(id);
    // A limit break implies ownership.
    for (const auto& e : limitBreaks) {
        if (e.id.empty() || e.stars <= 0) continue;
        breakMap[e.id] = std::clamp(e.stars, 0, MaxLimitBreak);
        unlockedSet.insert(e.id);
    }
}

// Rebuilds both lists from the set and the map first, so an edit made only to a list is lost here.
bool IdolCastingState::Save() {
    unlockedRunners.clear();
    for (const auto& id : unlockedSet)
        if (!id.empty()) unlockedRunners.push_back(id);
    limitBreaks.clear();
    for (const auto& [id, stars] : breakMap)
        if (stars >= 1) limitBreaks.push_back({id, stars});

    OrderedJson record;
    record["starGems"] = starGems;
    record["totalPulls"] = totalPulls;
    record["pityCount"] = pityCount;
    record["scoutContracts"] = scoutContracts;
    record["unlockedRunners"] = unlockedRunners;
    OrderedJson breaks = OrderedJson::array();
    for (const auto& e : limitBreaks) breaks.push_back(OrderedJson{{"id", e.id}, {"stars", e.stars}});
    record["limitBreaks"] = std::move(breaks);
    return SavedRecord::Save(PrefKey, record);
}

int IdolCastingState::StarGems() const { return std::max(0, starGems); }
int IdolCastingState::TotalPulls() const { return std::max(0, totalPulls); }
int IdolCastingState::PityCount() const { return std::clamp(pityCount, 0, PityThreshold); }
// A count of 0 gives 10 and 9 gives 1; the floor covers a count that has reached 10, when the next
// draw is still forced.
int IdolCastingState::PullsUntilGuaranteedSr() const { return std::max(1, PityThreshold - PityCount()); }
int IdolCastingState::ScoutContracts() const { return std::max(0, scoutContracts); }

bool IdolCastingState::IsUnlocked(int performerIndex) const {
    if (!InRoster(performerIndex)) return false;
    const RunnerProfile& idol = RunnerCatalog::All()[performerIndex];
    return idol.Access() == RunnerAccess::FreeStarter || IsUnlocked(idol.Id());
}

bool IdolCastingState::IsUnlocked(const std::string& runnerId) const {
    if (runnerId.empty()) return false;
    const int index = RunnerCatalog::FindIndex(runnerId);
    if (index >= 0 && RunnerCatalog::All()[index].Access() == RunnerAccess::FreeStarter) return true;
    return unlockedSet.count(runnerId) != 0;
}

void IdolCastingState::EnsureUnlocked(const std::string& runnerId) {
    if (runnerId.empty()) return;
    if (unlockedSet.insert(runnerId).second) Save();
}

int IdolCastingState::OwnedCount() const {
    int owned = 0;
    for (int i = 0; i < RunnerCatalog::Count(); ++i) owned += IsUnlocked(i) ? 1 : 0;
    return owned;
}

int IdolCastingState::GrantedCardMask() const {
    int mask = 0;
    for (int i = 0; i < RunnerCatalog::Count(); ++i) {
        const RunnerProfile& idol = RunnerCatalog::All()[i];
        // A starter is unlocked from the outset, so its first draw already takes the duplicate
        // path and leaves one limit break; that star, not the set, marks its card.
        bool granted = idol.Access() == RunnerAccess::FreeStarter ? LimitBreakOf(idol.Id()) >= 1
                                                                   : unlockedSet.count(idol.Id()) != 0;
        if (granted) mask |= int(1u << (i % 32));
    }
    return mask;
}

int IdolCastingState::FirstLockedPerformerIndex() const {
    for (int i = 0; i < RunnerCatalog::Count(); ++i)
        if (!IsUnlocked(i)) return i;
    return -1;
}

// Starters add nothing for being owned, only 0.03 per limit break. One owned SSR with two limit
// breaks gives 1 + 0.30 + 0.06 = 1.36.
float IdolCastingState::RosterFanRateMultiplier() const {
    float sum = 0.0f;
    for (int i = 0; i < RunnerCatalog::Count(); ++i) {
        if (!IsUnlocked(i)) continue;
        const RunnerProfile& idol = RunnerCatalog::All()[i];
        if (idol.Access() != RunnerAccess::FreeStarter) {
            switch (idol.Grade()) {
                case RunnerGrade::SSR: sum += 0.30f; break;
                case RunnerGrade::SR: sum += 0.16f; break;
                default: sum += 0.08f; break;
            }
        }
        sum += 0.03f * static_cast<float>(LimitBreakOf(idol.Id()));
    }
    return 1.0f + sum;
}

int IdolCastingState::LimitBreakOf(const std::string& runnerId) const {
    if (runnerId.empty()) return 0;
    auto it = breakMap.find(runnerId);
    return it == breakMap.end() ? 0 : std::clamp(it->second, 0, MaxLimitBreak);
}

float IdolCastingState::LimitBreakStatMult(const std::string& runnerId) const {
    return 1.0f + 0.08f * static_cast<float>(LimitBreakOf(runnerId));
}

void IdolCastingState::AddGems(int amount) {
    if (amount <= 0) return;
    starGems = CappedCounter::Add(starGems, amount, MaxStarGems);
    Save();
}

// Outside encounters the grade is ignored. In an encounter the extras stack: a first clear at S
// with the first-S bonus pays 60 + 100 + 80 = 240.
int IdolCastingState::StageClearGems(const StageScoreResult& score, bool firstClear, bool isEncounter) {
    if (!score.Cleared) return 0;
    if (!isEncounter) return firstClear ? 40 : 15;
    int gems = 20;
    switch (score.Grade) {
        case StageGrade::A: gems = 35; break;
        case StageGrade::S: gems = 60; break;
        case StageGrade::SPlus: gems = 100; break;
        default: break;
    }
    if (firstClear) gems += 100;
    if (score.IsFirstSBonus) gems += 80;
    return gems;
}

// The split at 5 must match PerformPull, or the button and the price would disagree.
bool IdolCastingState::CanPull(int count) const {
    return starGems >= (count < 5 ? SinglePullCost : FivePullCost);
}

std::optional<std::vector<CastingPullResult>> IdolCastingState::PerformPull(int count, IdleEconomy* eco,
                                                                            CheerFandomState* cheer) {
    const bool five = count >= 5;
    const int cost = five ? FivePullCost : SinglePullCost;
    if (starGems < cost || RunnerCatalog::Count() == 0) return std::nullopt;
    // Taken before the draws, so milestone gems won on the way cannot pay for this pull.
    starGems -= cost;
    std::vector<CastingPullResult> results;
    const int draws = five ? 5 : 1;
    bool srSeen = false;
    for (int i = 0; i < draws; ++i) {
        // Nine draws in a row without SR or better force the tenth; RollSingle raises the count
        // only after this test.
        bool forced = pityCount >= PityThreshold - 1;
        // The last of five is forced when the first four brought nothing of SR or better, whatever
        // the pity count says.
        if (five && i == 4 && !srSeen) forced = true;
        results.push_back(RollSingle(forced, eco, cheer));
        srSeen = srSeen || IsSrOrBetter(results.back().Grade);
    }
    Save();
    return results;
}

CastingPullResult IdolCastingState::RollSingle(bool forceSrPlus, IdleEconomy* eco, CheerFandomState* cheer) {
    const auto& roster = RunnerCatalog::All();
    if (roster.empty()) return CastingPullResult{};
    // All three counters rise before the draw, so a hit below can still set the pity count back to
    // 0.
    totalPulls = CappedCounter::Add(totalPulls, 1, IntMax);
    pityCount = CappedCounter::Add(pityCount, 1, IntMax);
    scoutContracts = CappedCounter::Add(scoutContracts, 1, MaxScoutContracts);

    std::vector<int> ssr, sr, r;
    for (int i = 0; i < static_cast<int>(roster.size()); ++i) {
        switch (roster[i].Grade()) {
            case RunnerGrade::SSR: ssr.push_back(i); break;
            case RunnerGrade::SR: sr.push_back(i); break;
            default: r.push_back(i); break;
        }
    }

    Random& rng = Rng();
    const float v = rng.Value();
    auto pick = [&rng](const std::vector<int>& list) { return list[rng.Range(0, static_cast<int>(list.size()))]; };
    int chosen;
    // One number decides the grade. Unforced, below 0.10 is SSR, from there to 0.34 SR, the rest
    // R; forced, below 0.28 is SSR and the rest SR. An empty grade falls through: with no SR idols
    // even a forced draw can give R, and the pity count then keeps running.
    if (!ssr.empty() && (v < 0.10f || (forceSrPlus && v < 0.28f))) {
        chosen = pick(ssr);
    } else if (!sr.empty() && (forceSrPlus || v < 0.34f)) {
        chosen = pick(sr);
    } else if (!r.empty()) {
        chosen = pick(r);
    } else {
        chosen = rng.Range(0, static_cast<int>(roster.size()));
    }
    if (IsSrOrBetter(roster[chosen].Grade())) pityCount = 0;
    return GrantPerformer(chosen, eco, cheer);
}

// A first grant unlocks the idol, a later one raises its limit break, and each has its own reward
// table. The caller must save afterwards. An index outside the roster returns a blank result and
// pays nothing.
CastingPullResult IdolCastingState::GrantPerformer(int chosen, IdleEconomy* eco, CheerFandomState* cheer) {
    CastingPullResult result;
    if (!InRoster(chosen)) return result;
    const RunnerProfile& idol = RunnerCatalog::All()[chosen];
    // The enum's numeric value indexes both reward tables, so its order must stay R, SR, SSR from
    // 0.
    const int grade = static_cast<int>(idol.Grade());
    Reward pay;
    if (!IsUnlocked(chosen)) {
        unlockedSet.insert(idol.Id());
        pay = NewIdolRewards[grade];
        result.IsNewUnlock = true;
    } else {
        pay = DuplicateRewards[grade];
        const int stars = LimitBreakOf(idol.Id());
        if (stars < MaxLimitBreak) {
            breakMap[idol.Id()] = stars + 1;
        } else {
            breakMap[idol.Id()] = MaxLimitBreak;
            result.WasMaxed = true;
            pay.sticks += MaxedExtra.sticks;
            pay.funds += MaxedExtra.funds;
            pay.fans += MaxedExtra.fans;
        }
    }
    if (cheer) cheer->AddSticks(pay.sticks);
    if (eco) {
        result.MilestoneGems = eco->AddFundsAndFans(pay.funds, pay.fans);
        // The calling pull or exchange saves these with the rest.
        starGems = CappedCounter::Add(starGems, result.MilestoneGems, MaxStarGems);
    }
    result.PerformerIndex = chosen;
    result.RunnerId = idol.Id();
    result.DisplayName = idol.DisplayName();
    result.Grade = idol.Grade();
    result.NewLimitBreak = LimitBreakOf(idol.Id());
    result.BonusSticks = pay.sticks;
    result.BonusFans = pay.fans;
    result.BonusFunds = pay.funds;
    return result;
}

// The index is checked before the 20 contracts are taken, so a bad one costs nothing. No draw
// takes place, so the pull total and the pity count stay as they were. On failure the result is
// blank.
bool IdolCastingState::TryExchangeContract(int performerIndex, IdleEconomy* eco, CheerFandomState* cheer,
                                           CastingPullResult& result) {
    result = CastingPullResult{};
    if (!InRoster(performerIndex) || scoutContracts < ContractExchangeCost) return false;
    scoutContracts -= ContractExchangeCost;
    result = GrantPerformer(performerIndex, eco, cheer);
    Save();
    return true;
}

}  // namespace vestrel
