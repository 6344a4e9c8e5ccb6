/*
 * Plans, creates, places and poses the infected actors that the runners meet on a course.
 * ShowEncounters rebuilds the cast when the course or track changes, turning the PlanCourseHorde
 * list into hidden actors, and then poses everyone from the run's current distances and times.
 * ShowCounter separately handles one responder per runner slot at the rails, but its actors are
 * hidden and destroyed together with the rest. Most movement combines an approach value and a
 * release value, both from 0 to 1, which set the sideways offset as well as the pose. On each
 * update a shown actor is placed first, then posed, then grounded.
 */
#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Transform.h"
#include "performers/InfectedMotion.h"
#include "performers/PerformerMotion.h"
#include "performers/RunnerView.h"
#include "rules/GwangalliCourse.h"
#include "rules/RunSession.h"
#include "rules/Runner.h"
#include "world/CoastalStreet.h"
#include "world/StageTiming.h"

namespace vestrel {
namespace {

float Clamp01(float x) { return std::clamp(x, 0.0f, 1.0f); }
// An S-curve with no slope at either end, so movements start and stop without a jerk: 0.25 gives
// about 0.156, 0.5 gives 0.5.
float Smooth(float x) {
    float c = Clamp01(x);
    return c * c * (3 - 2 * c);
}
float Fraction(float x) { return x - std::floor(x); }
// +v for even k, -v for odd.
float Alternate(float v, int k) { return k % 2 == 0 ? v : -v; }

// Seconds since a runner passed a point `metres` behind it. A held runner has
// no speed: it is either still short of the point or has long passed it.
float SecondsPast(float metres, float speed) {
    // Short of the point the time is 0, so a release driven by it has not begun.
    if (metres <= 0) return 0;
    return speed > 1e-4f ? metres / speed : 1e6f;
}

// The whole copy of the actor's model: what is named, hidden and removed.
GameObject* Copy(InfectedMotion* actor) { return actor->copy ? actor->copy : actor->gameObject(); }

void Show(InfectedMotion* actor, bool shown) {
    if (actor) Copy(actor)->SetActive(shown);
}

}  // namespace

// Turns the signed distance to a meeting point into an approach from 0 to 1. Start is negative,
// the distance at which the approach begins, and three overlapping stages weighing 0.54, 0.12 and
// 0.34 give it the rhythm of separate steps. With start = -7, a delta of -3.5 has finished the
// first stage and barely begun the second, about 0.56 in all; from delta 0 on the result is 1.
float CoastalStreet::ClosingStep(float delta, float start) {
    auto stage = [delta](float a, float b) { return a == b ? 0.0f : Smooth((delta - a) / (b - a)); };
    return 0.54f * stage(start, 0.52f * start) + 0.12f * stage(0.57f * start, 0.28f * start) +
           0.34f * stage(0.31f * start, 0);
}

// Radius in metres of the wave that pushes the horde aside, with 0 meaning no wave. It grows
// quickly and then slows: 16.25 m after 0.36 s, 18.5 m from 0.72 s, and it holds there until the
// wave ends at 2.2 s.
float CoastalStreet::BurstWaveRadius(bool burstUsed, float since) {
    if (!burstUsed || since < 0.04f || since >= 2.2f) return 0;
    float c = 1 - Clamp01(since / 0.72f);
    return 0.5f + 18 * (1 - c * c * c);
}

CoastalStreet::HordeSize CoastalStreet::HordeSizeAt(int level) {
    static constexpr std::array<HordeSize, 12> Sizes{{
        {0, 2, 0, 3, 3, 1, false, 1.12f},  // 1 or less
        {1, 3, 0, 3, 4, 2, false, 1.12f},
        {2, 4, 1, 4, 5, 2, true, 1.12f},
        {3, 5, 1, 4, 6, 3, true, 1.12f},
        {4, 6, 2, 4, 7, 3, true, 1.12f},
        {4, 6, 2, 5, 8, 4, true, 1.16f},
        {5, 7, 3, 6, 9, 4, true, 1.16f},
        {4, 6, 3, 5, 8, 3, true, 1.16f},  // the eighth level eases off
        {5, 7, 4, 5, 10, 4, true, 1.16f},
        {5, 7, 4, 5, 10, 4, true, 1.16f},
        {6, 8, 5, 6, 11, 5, true, 1.16f},
        {6, 8, 5, 6, 11, 5, true, 1.22f},  // 12 or more
    }};
    // Row index is level minus 1 after clamping, so level 0 reads the first row and level 20 the
    // last.
    return Sizes[static_cast<std::size_t>(std::clamp(level, 1, 12) - 1)];
}

// Works out where the horde stands without creating any actor. Groups are tied to the song's
// chorus and then to the rails and the crossing, and sprinters fill the stretches left between.
std::vector<CoastalStreet::HordePlace> CoastalStreet::PlanCourseHorde(const GwangalliCourse& course, float bpm,
                                                                      float chorusDropAt) {
    using stage_timing::SongSecondsToCourseDistance;
    int level = course.RecommendedLevel();
    HordeSize size = HordeSizeAt(level);
    float rail = course.Rail(), second = course.SecondRail(), crossing = course.Crossing();
    float length = static_cast<float>(course.Length());
    std::vector<HordePlace> out;
    auto add = [&](float dist, float lane, float yaw, bool blocker, int look, bool sprinter) {
        // Every place goes through this check, so nothing stands in the first 12 m or the last 8
        // m, and a group near either end may come out smaller than its size.
        if (dist <= 12 || dist >= length - 8) return;
        out.push_back({dist, lane, yaw, blocker, sprinter, look});
    };
    // A tempo below 60, zero included, counts as 60, which bounds a beat to one second; 120 bpm
    // gives 0.5 s.
    float beat = 60 / std::max(60.0f, bpm);
    // The drop group is held at least 24 m before the crossing, but the outer max wins: if both
    // limits conflict, it stands 28 m past the rail.
    float drop = std::max(std::min(SongSecondsToCourseDistance(chorusDropAt), crossing - 24), rail + 28);
    // Sixteen beats before the drop, which is 8 s at 120 bpm, again with the limit counted from
    // the rail taking precedence.
    float pre = std::max(std::min(SongSecondsToCourseDistance(chorusDropAt - 16 * beat), drop - 24), rail + 12);

    // The two groups need more than 20 m between them. If both are pressed back to their lower
    // limits, rail + 12 and rail + 28, only 16 m remain and this group is left out.
    if (pre > rail + 8 && level >= 2 && pre + 10 < drop - 10)
        for (int k = 0; k < size.PreChorus; ++k)
            add(pre + 2.4f * k, Alternate(2.05f + 0.25f * (k / 2), k), k % 2 == 0 ? -104 : 102, false, k, false);
    if (drop > rail + 18 && drop + 12 < crossing - 10)
        for (int k = 0; k < size.ChorusDrop; ++k)
            add(drop + 2 * k, Alternate(1.95f + 0.22f * (k / 2), k), k % 2 == 0 ? -106 : 104,
                size.Blockers && k == size.ChorusDrop / 2, k + 1, false);
    if (size.Blockers) {
        float post = drop + 30 * beat * stage_timing::MusicPace;
        // The group is skipped unless it starts more than 28 m before the crossing.
        if (post + 10 < crossing - 18)
            for (int k = 0; k < size.AfterChorus; ++k)
                add(post + 2.3f * k, Alternate(2.05f + 0.24f * (k / 2), k), k % 2 == 0 ? -108 : 106, level > 5 && k == 0,
                    k + 2, false);
    }
    static constexpr std::array<float, 6> CrossingOffsets{-3.4f, -2.2f, -1.0f, 0.4f, 1.7f, 3.0f};
    // The offsets table also caps the group, so a larger size can't read past its six entries.
    for (int k = 0; k < std::min<int>(size.Crossing, CrossingOffsets.size()); ++k)
        add(crossing + CrossingOffsets[k], Alternate(2.1f + 0.25f * (k % 3), k), k % 2 == 0 ? -108 : 106, false, k,
            false);
    if (size.Blockers) add(rail + 5.8f, -2.05f, 92, true, 1, false);
    // Without a second rail this blocker stands midway between the rail and the crossing.
    if (level >= 6) add(second > 0 ? second + 5.8f : (rail + crossing) / 2, 2.2f, -92, true, 2, false);
    if (level >= 12) add(crossing - 16, -1.95f, 96, true, 0, false);

    std::vector<float> candidates;
    // Tries a spot every 14 m and leaves out those near a rail, the alley contact at rail + 10 or
    // the crossing. With a rail at 67 m, 56 stays because it is 11 m away, while 70 and 84 are
    // dropped.
    for (float m = 28; m < length - 18; m += 14) {
        if (std::fabs(m - rail) < 10.5f || (second > 0 && std::fabs(m - second) < 10.5f) ||
            std::fabs(m - (rail + 10)) < 8.5f || std::fabs(m - crossing) < 11.5f)
            continue;
        candidates.push_back(m);
    }
    int n = static_cast<int>(candidates.size());
    int sprinters = std::min(size.Sprinters, n);
    // With 10 candidates and 4 sprinters the indices are 0, 3, 6 and 9. A single sprinter takes
    // index 0, which avoids dividing by zero, and with no candidates the loop never runs.
    for (int k = 0; k < sprinters; ++k) {
        // Spread over the free stretches, first and last candidate included.
        int index = n == 1 || sprinters == 1
                        ? 0
                        : static_cast<int>(std::nearbyint(static_cast<float>((n - 1) * k) / (sprinters - 1)));
        add(candidates[index], k % 2 == 0 ? 1.72f : -1.72f, 180, false, k, true);
    }
    return out;
}

// Finds the spot on the actor's back, in the actor's own space, that a strike at the given height
// should hit. It follows the line of the back bone to that height and passes the point to
// ContactOnJacket; without such a bone the origin is passed instead.
Vector3 CoastalStreet::StrikePivot(InfectedMotion& actor, float strikeHeight) {
    Transform* self = actor.transform();
    Transform* back = nullptr;
    for (Transform* bone : actor.bones)
        if (bone && bone->gameObject()->name() == "back") back = bone;
    if (!back) return actor.ContactOnJacket(Vector3::zero);
    Vector3 p = self->InverseTransformPoint(back->TransformPoint({0, 0, 0.143f}));
    Vector3 u = self->InverseTransformDirection(back->up());
    // A bone lying level never reaches the strike's height: aim at the bone itself.
    if (std::fabs(u.y) < 0.2f) return actor.ContactOnJacket(self->InverseTransformPoint(back->position()));
    // For a line starting at height 1.1 with u.y = 0.8, a strike at 1.3 gives k = 0.25. The check
    // above keeps u.y at 0.2 or more in size, so k is at most five times the height difference.
    float k = (strikeHeight - p.y) / u.y;
    return actor.ContactOnJacket(p + u * k);
}

// Hides and detaches the whole copy before destroying it, so the stage no longer holds it whenever
// the destruction takes effect. The caller's pointer is left as it was and must be cleared by the
// caller.
void CoastalStreet::Retire(InfectedMotion* actor) {
    if (!actor) return;
    GameObject* object = Copy(actor);
    object->SetActive(false);
    object->transform()->SetParent(nullptr);
    GameObject::Destroy(object);
}

// Gives no palm unless the crossing actor and all its parents are active, so callers can't follow
// a hidden hand.
std::optional<Vector3> CoastalStreet::CrossingPalm() const {
    if (!crossingContact || !Copy(crossingContact)->activeInHierarchy()) return std::nullopt;
    return crossingContact->Palm();
}

// Only switches the actors off; they are kept for the next call that shows them, unlike in
// RetireEncounters.
void CoastalStreet::HideEncounters() {
    Show(alleyContact, false);
    Show(crossingContact, false);
    for (InfectedMotion* r : counterActors) Show(r, false);
    for (const HordeSlot& h : hordeSlots) Show(h.Actor, false);
    for (const ChaserSlot& c : chaserSlots) Show(c.Actor, false);
}

void CoastalStreet::RetireEncounters() {
    // Taken by reference so that the null is written into the array, which makes ShowCounter
    // create a new responder.
    for (InfectedMotion*& r : counterActors) {
        Retire(r);
        r = nullptr;
    }
    counterPerformers = {-1, -1, -1};
    Retire(alleyContact);
    Retire(crossingContact);
    alleyContact = crossingContact = nullptr;
    for (const HordeSlot& h : hordeSlots) Retire(h.Actor);
    for (const ChaserSlot& c : chaserSlots) Retire(c.Actor);
    // The lists are emptied only after their actors have been retired, since they hold the
    // pointers needed for that.
    hordeSlots.clear();
    chaserSlots.clear();
}

// Appends to hordeSlots and chaserSlots without clearing them, so RetireEncounters has to run
// first, as it does in ShowEncounters.
void CoastalStreet::BuildCourseHorde(const GwangalliCourse& course) {
    const StageTrackInfo* track = activeStageTrack ? activeStageTrack : StageTrackCatalog::DefaultTrackForCourse(&course);
    stage_timing::StageTiming timing = stage_timing::ResolveStageTiming(track);
    HordeSize size = HordeSizeAt(course.RecommendedLevel());
    Transform* stage = ActiveEncounterStage(&course);
    for (const HordePlace& place : PlanCourseHorde(course, timing.bpm, timing.chorusDropAt)) {
        bool blocker = place.IsBlocker;
        // Blockers take the crossing look; the others alternate, with odd numbers taking the rail
        // look and even ones the alley look.
        const std::string& look = blocker ? course.CrossingLook() : place.Look % 2 ? course.RailLook() : course.AlleyLook();
        InfectedMotion* actor = InfectedMotion::CreateContact(blocker ? "Crossing" : "Alley", look, stage);
        // An actor that can't be created is skipped, and since names use the slot count, the
        // numbering has no gaps.
        if (!actor) continue;
        std::string kind = place.IsSprinter ? "Sprinter " : blocker ? "Blocker " : "Horde ";
        Copy(actor)->SetName(kind + std::to_string(hordeSlots.size()));
        if (blocker) Copy(actor)->transform()->SetLocalScale(Vector3::one * size.BlockerScale);
        Show(actor, false);
        hordeSlots.push_back({actor, place.Distance, place.Lane, place.Yaw, blocker, place.IsSprinter});
    }
    static constexpr std::array<float, 5> Trail{3.8f, 4.9f, 5.8f, 7.0f, 8.2f};
    static constexpr std::array<float, 5> Lanes{-1.18f, 0.44f, -0.38f, 1.22f, 0.06f};
    for (int i = 0; i < std::min(size.Chasers, 5); ++i) {
        bool odd = i % 2 == 1;
        const std::string& look = odd ? course.CrossingLook() : i == 0 ? course.AlleyLook() : course.RailLook();
        InfectedMotion* actor = InfectedMotion::CreateContact(odd ? "Crossing" : "Alley", look, stage);
        if (!actor) continue;
        Copy(actor)->SetName("Chaser " + std::to_string(i));
        Show(actor, false);
        // Phases 0.27 apart keep the chasers from moving in step; PoseCourseHorde wraps the gait,
        // so a phase above 1 does no harm.
        chaserSlots.push_back({actor, Trail[i], Lanes[i], 0.27f * i});
    }
}

void CoastalStreet::ShowEncounters(const GwangalliCourse& course, const RunSession& run) {
    // Also keeps Threatened from being asked of a run with no runners.
    if (!run.Encounter() || run.Complete() || run.Count() == 0) {
        HideEncounters();
        return;
    }
    std::string trackId = activeStageTrack ? activeStageTrack->Id : std::string();
    if (!encountersBuilt || course.Id() != encounterCourse || trackId != encounterTrackId) {
        // The old cast goes before the new one is created, because the assignments below overwrite
        // the only pointers to it.
        RetireEncounters();
        Transform* stage = ActiveEncounterStage(&course);
        alleyContact = InfectedMotion::CreateContact("Alley", course.AlleyLook(), stage);
        crossingContact = InfectedMotion::CreateContact("Crossing", course.CrossingLook(), stage);
        BuildCourseHorde(course);
        encounterCourse = course.Id();
        encounterTrackId = trackId;
        encountersBuilt = true;
    }
    // Slots without a runner get no ShowCounter update of their own, so a responder left there is
    // hidden here.
    for (int slot = std::max(run.Count(), 0); slot < 3; ++slot) Show(counterActors[slot], false);
    const Runner& t = run.Threatened();
    float distance = static_cast<float>(t.Distance());
    bool hurt = t.Health() < t.MaxHealth();

    if (alleyContact) {
        float at = course.Rail() + 10;
        float a = distance - at + 0.19f;
        bool shown = a > -10 && a < 7;
        Show(alleyContact, shown);
        if (shown) {
            // The approach completes at a = -0.185 and the release starts at a = 0.185, so the
            // actor holds full contact for 0.37 m of running.
            float step = ClosingStep(a + 0.185f, -7), release = Smooth((a - 0.185f) / 2.615f);
            // The actor begins 3.6 m out to the side, closes in as step rises and backs off by up
            // to 2.4 m on release.
            float lateral = course.FormationLane(at, 0.84f) + 0.09f + 3.6f * (1 - step) + 2.4f * release;
            Place(Copy(alleyContact)->transform(), course.At(at + 0.46f * release, course.StreetSide(at, lateral)), -90);
            alleyContact->Pose(step, release, 0, hurt);
            alleyContact->Ground();
        }
    }
    if (crossingContact) {
        float crossing = course.Crossing();
        float b = distance - crossing;
        bool shown = b > -54 && b < 18;
        Show(crossingContact, shown);
        if (shown) {
            bool burst = run.Opening() > 0 || (run.BurstUsed() && t.CrossingCleared());
            // After a burst the approach is fixed at the distance where the burst happened, so the
            // actor doesn't go on closing in while the runner moves past.
            float delta = burst ? static_cast<float>(run.BurstDistance()) - crossing : b;
            float step = ClosingStep(delta, -17);
            float since = std::max(0.0f, static_cast<float>(run.ElapsedSeconds() - run.BurstAt()));
            // A burst releases over 0.55 s from its start, otherwise over 0.58 s from the moment
            // the runner passes. At 6 m/s, 2 m past the crossing is 0.33 s, or r = 0.57; before
            // the crossing r is 0.
            float r = burst ? since / 0.55f : SecondsPast(b, static_cast<float>(t.Speed())) / 0.58f;
            float release = Smooth(r);
            bool held = t.State() == RunnerState::Blocked || t.State() == RunnerState::Caught;
            // Pressure rises and falls once over the capture: 0 at progress 0 and 1, and full at
            // 0.5.
            float pressure = held ? std::sin(std::numbers::pi_v<float> * static_cast<float>(t.CaptureProgress())) : 0;
            float p = crossing + 0.081f + 0.10099506f;
            float lateral =
                course.FormationLane(crossing, static_cast<float>(t.Lane())) + 0.155f + 4.2f * (1 - step) + 1.95f * release;
            Place(Copy(crossingContact)->transform(), course.At(p + 0.72f * release, course.StreetSide(p, lateral)), -90);
            crossingContact->Pose(step, release, pressure, burst);
            crossingContact->Ground();
        }
    }
    PoseCourseHorde(course, run);
}

// Standing horde members and sprinters react to the leading distance, while chasers follow the
// rearmost runner who is still running.
void CoastalStreet::PoseCourseHorde(const GwangalliCourse& course, const RunSession& run) {
    float lead = static_cast<float>(run.LeadDistance());
    float t = static_cast<float>(run.ElapsedSeconds());
    bool burstish = run.FullBurstActive() || run.Opening() > 0;
    float since = run.BurstUsed() ? std::max(0.0f, static_cast<float>(run.ElapsedSeconds() - run.BurstAt())) : 99;
    float w = BurstWaveRadius(run.BurstUsed(), since);
    bool wave = w > 0;
    float burstAt = static_cast<float>(run.BurstDistance());
    // How strongly the burst wave pushes a place: 0 beyond its edge, 1 from 4.5 m inside it. With
    // w = 16.25 and reach 1.8, a place 15.8 m away is 2.25 m inside, which gives 0.5.
    auto pushAt = [&](float at, float reach) {
        float gap = std::fabs(at - burstAt);
        return wave && gap <= w + reach ? Smooth((w + reach - gap) / 4.5f) : 0.0f;
    };
    for (std::size_t j = 0; j < hordeSlots.size(); ++j) {
        const HordeSlot& h = hordeSlots[j];
        if (!h.Actor) continue;
        float delta = lead - h.Distance;
        bool shown = delta > -72 && delta < 22;
        Show(h.Actor, shown);
        if (!shown) continue;
        float side = h.Lane < 0 ? -1.0f : 1.0f;
        if (!h.IsSprinter) {
            float step = ClosingStep(delta, -14);
            float push = pushAt(h.Distance, 1.8f);
            // During a burst members give way early, from 4 m before the lead reaches them until
            // 2.5 m after; otherwise from 0.4 m to 4.2 m after. A stronger wave push overrides
            // either.
            float release = std::max(push, burstish ? Smooth((delta + 4.0f) / 6.5f) : Smooth((delta - 0.4f) / 3.8f));
            bool strong = burstish || push > 0.05f;
            // Multiplying by side keeps the movement outward in both lanes: at lane -2.05 with
            // step and release at 0, the member waits at -3.85.
            float lateral = h.Lane + side * ((1 - step) * 1.8f + release * (strong ? 4.1f : 1.25f));
            Place(Copy(h.Actor)->transform(),
                  course.At(h.Distance + release * (push > 0.05f ? 1.85f : 0.65f), course.StreetSide(h.Distance, lateral)),
                  h.Yaw + 42 * side * push);
            h.Actor->Pose(step, release, 0, strong || delta > 0.2f);
        } else {
            float sway = std::sin(1.7f * t + 1.3f * j);
            // Lag fades the sway out between 58 m and 28 m ahead of the lead, while approach rises
            // from 34 m ahead to 1 m ahead.
            float lag = Clamp01((-28 - delta) / 30), approach = Clamp01((delta + 34) / 33);
            // The sprinter runs up to 12 m towards the lead, so one planned at 200 m is met at 188
            // m. The push and release below use this moved position, not the planned one.
            float e = h.Distance - 12 * approach;
            float push = pushAt(e, 2.2f);
            // Giving way starts when the lead is 1.8 m short of the sprinter and is complete 2.2 m
            // past it.
            float release = std::max(push, Smooth((lead - e + 1.8f) * 0.25f));
            bool strong = burstish || push > 0.05f;
            float gait = Clamp01(Fraction(0.31f * j + t * (approach > 0.05f ? 2.65f : 1.35f)));
            float lateral = h.Lane + 0.42f * sway * lag + side * ((1 - approach) * 0.45f + release * (strong ? 4.4f : 1.95f));
            Place(Copy(h.Actor)->transform(), course.At(e + release * (push > 0.05f ? 2.4f : 0.75f), course.StreetSide(e, lateral)),
                  180 + side * (52 * release + 14 * (1 - release)));
            h.Actor->Pose(gait, release, 0, strong || lead - e > 0);
        }
        h.Actor->Ground();
    }

    bool anyRunning = false;
    float rear = 0;
    for (int i = 0; i < run.Count(); ++i) {
        const Runner& r = run.Item(i);
        // Blocked or caught runners are left out, so the chasers stay behind those still moving.
        if (r.State() != RunnerState::Running) continue;
        float d = static_cast<float>(r.Distance());
        rear = anyRunning ? std::min(rear, d) : d;
        anyRunning = true;
    }
    bool shown = anyRunning && rear > 7.8f && !run.Complete();
    // Surge is added to the trailing distance, so the chasers fall back. In a wave it swells to
    // 3.8 m at 0.7 s and is gone by 1.4 s.
    float surge = wave ? 3.8f * std::sin(std::numbers::pi_v<float> * Clamp01(since / 1.4f))
                       : run.FullBurstActive() ? 2.4f : 0.0f;
    for (const ChaserSlot& c : chaserSlots) {
        if (!c.Actor) continue;
        Show(c.Actor, shown);
        if (!shown) continue;
        float gait = Clamp01(Fraction(2.45f * t + c.Phase));
        float lane = c.Lane + 0.22f * std::sin(1.4f * t + 4.5f * c.Phase);
        // With the rear runner at 20 m, a trail of 3.8 and a surge of 2.4, the chaser is at 13.8
        // m, give or take 0.48. The lower limit keeps it from going behind the 1 m mark.
        float d = std::max(1.0f, rear - c.TrailMeters - surge + 0.48f * std::sin(2.1f * t + 6.28f * c.Phase));
        Place(Copy(c.Actor)->transform(), course.At(d, course.StreetSide(d, lane)), 0);
        c.Actor->Pose(gait, surge > 0.6f ? 0.55f : 0, 0, surge > 0.6f);
        c.Actor->Ground();
    }
}

// Poses one runner's strike and the responder it hits at the nearer rail. The responder is kept
// per slot and replaced when that slot gets another performer.
void CoastalStreet::ShowCounter(const GwangalliCourse& course, const Runner& runner, RunnerView* view, int slot) {
    if (!view || slot < 0 || slot >= static_cast<int>(counterActors.size())) return;
    float distance = static_cast<float>(runner.Distance());
    float rail = course.Rail(), second = course.SecondRail();
    // Switches to the second rail halfway between the two: with rails at 60 and 100 m, beyond 80
    // m. A second rail of 0 or less means there is none.
    float hit = second > 0 && distance > (rail + second) / 2 ? second : rail;
    hit += PerformerMotion::StrikeOffset(view->Punch);
    float m = distance - hit;
    // A view drawn without a performer has no strike to pose; its responder still reacts.
    if (runner.State() == RunnerState::Running && view->Performer())
        view->Performer()->SampleCounterStrike(m, view->Punch);
    InfectedMotion*& responder = counterActors[slot];
    if (m < -13 || m > 15) {
        Show(responder, false);
        return;
    }
    if (!responder || counterPerformers[slot] != runner.Performer()) {
        Retire(responder);
        responder = view->Punch ? InfectedMotion::CreateContact("Crossing", course.CrossingLook(), ActiveEncounterStage(&course))
                                : InfectedMotion::CreateContact("Alley", course.RailLook(), ActiveEncounterStage(&course));
        counterPerformers[slot] = runner.Performer();
        if (!responder) return;
        Copy(responder)->SetName("Rail responder " + std::to_string(slot));
        // The full contact pose comes before StrikePivot, because the pivot is measured from the
        // bones as they stand at that moment. The result is stored and reused on later calls.
        responder->Pose(1, 0, 0, false);
        strikePivots[slot] = StrikePivot(*responder, view->StrikePoint.y);
    }
    Show(responder, true);
    float side = view->StrikePoint.x >= 0 ? 1.0f : -1.0f;
    float yaw = -88 * side;
    // The pivot is turned by the yaw the responder will have, so that subtracting it below brings
    // the struck spot, not the actor's origin, onto the strike point.
    Vector3 q = Quaternion::Euler(0, yaw, 0) * strikePivots[slot];
    float step = ClosingStep(m, -7);
    float s = SecondsPast(m, static_cast<float>(runner.Speed()));
    float a = Smooth(s / 0.13f), b = Smooth((s - 0.08f) / 0.97f);
    // The recoil has a quick jolt and a slow stagger: 28 percent within 0.13 s, then 72 percent
    // from 0.08 s to 1.05 s after the hit.
    float release = 0.28f * a + 0.72f * b, fwd = 0.32f * b;
    float shift = side * ((1 - step) * 3.6f + 2.1f * release);
    Vector3 strike = view->StrikePoint;
    float lane = static_cast<float>(runner.Lane());
    CoursePose pose;
    if (!course.IsJongno()) {
        pose = course.At(hit + strike.z - q.z + fwd, strike.x + lane - q.x + shift);
    } else {
        CoursePose base = course.At(hit, course.FormationLane(hit, lane));
        // On this course the offset is turned with the street's direction at the hit point,
        // whereas the branch above passes distance and lane straight to the course.
        Vector3 offset = base.rotation * Vector3(shift + strike.x - q.x, strike.y - q.y, fwd + strike.z - q.z);
        pose = base;
        // Only x and z are taken, so the height stays that of the course and Ground works from
        // there.
        pose.position.x += offset.x;
        pose.position.z += offset.z;
    }
    Place(Copy(responder)->transform(), pose, yaw);
    responder->Pose(step, release, 0, true);
    responder->Ground();
}

}  // namespace vestrel
