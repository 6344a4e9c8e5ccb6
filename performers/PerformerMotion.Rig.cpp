// The rig of a performer: bones found once by name and by structure, the
// stage inputs, the editor values from the model file, and the operations
// every sampler shares.
#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/model/Model.h"
#include "engine/model/ModelExtras.h"
#include "engine/render/Renderer.h"
#include "engine/render/Shader.h"
#include "performers/PerformerMotion.h"
#include "performers/SnowStageStyle.h"
#include "performers/PerformerMath.h"

namespace vestrel {

using namespace performer_math;

// Null until someone installs a hook; SyncMirror does nothing until then.
PerformerMotion::MirrorSync PerformerMotion::SyncPoseHook = nullptr;

int PerformerMotion::LidCompressionId() {
    // A function static is set on the first call, so the name is looked up once and not during
    // program start-up.
    static const int id = Shader::PropertyToID("_LidCompression");
    return id;
}

int PerformerMotion::LensAttentionId() {
    static const int id = Shader::PropertyToID("_LensAttention");
    return id;
}

// Always returns a component. When the model carries no values it keeps its defaults, and the
// warning is the only sign.
PerformerMotion* PerformerMotion::AddTo(GameObject* instance, const Model& model) {
    auto* motion = instance->AddComponent<PerformerMotion>();
    auto* extras = instance->GetComponent<ModelExtras>();
    const Json* values = nullptr;
    // Each level is checked for being an object before it is indexed, so malformed extras end in
    // the warning below. The pointer refers into the component's own data and is used only within
    // this call.
    if (extras && extras->extras.is_object() && extras->extras.contains("PerformerMotion") &&
        extras->extras["PerformerMotion"].is_object())
        values = &extras->extras["PerformerMotion"];
    if (!values) {
        Log::Warning("Performer \"" + model.name() + "\" has no PerformerMotion values: it stands still");
        return motion;
    }
    // A missing key or a value that is not a string gives a null clip. Nothing is reported here;
    // SampleClip warns when the clip is first needed.
    auto clip = [&](const char* key) -> std::shared_ptr<AnimationClip> {
        auto it = values->find(key);
        return it != values->end() && it->is_string() ? model.GetClip(it->get<std::string>()) : nullptr;
    };
    // A missing number reads as 0. For the cycle that means Sample warns and holds the stride at
    // its first frame.
    auto number = [&](const char* key) {
        auto it = values->find(key);
        return it != values->end() && it->is_number() ? it->get<float>() : 0.0f;
    };
    motion->stride = clip("stride");
    motion->rail = clip("rail");
    motion->rest = clip("rest");
    motion->cycle = number("cycle");
    motion->railStart = number("railStart");
    motion->railEnd = number("railEnd");
    if (auto it = values->find("lensEyes"); it != values->end() && it->is_array())
        for (const Json& path : *it) {
            // Paths are resolved from the instance's own transform. One that finds no renderer is
            // skipped, so the list can be shorter than in the file, and SampleLensResponse turns
            // the head only when it holds two.
            Transform* t = path.is_string() ? instance->transform()->Find(path.get<std::string>()) : nullptr;
            if (Renderer* r = t ? t->gameObject()->GetComponent<Renderer>() : nullptr) motion->lensEyes.push_back(r);
        }
    return motion;
}

void PerformerMotion::SetStagePerformance(float bpm, float chorusWeight, bool isPreChorus, float beatPulse,
                                          float totalBeats, bool fullBurst) {
    // The tempo is stored as given, while the weight and the pulse are clamped to 0..1.
    // StridePeriod treats 60 or less as no music.
    stageMusicBpm = bpm;
    stageChorusWeight = Clamp01(chorusWeight);
    stagePreChorus = isPreChorus;
    stageBeatPulse = Clamp01(beatPulse);
    stageTotalBeats = totalBeats;
    stageFullBurst = fullBurst;
}

void PerformerMotion::SetStagePresence(std::string_view id) {
    struct Entry {
        std::string_view id;
        StagePresence presence;
    };
    static constexpr Entry Table[] = {
        {"mina", StagePresence::Mina},           {"harin", StagePresence::Harin},
        {"cast-j", StagePresence::J},            {"cast-l-snow", StagePresence::Snow},
        {"cast-v-velvet", StagePresence::Velvet}, {"noir", StagePresence::Velvet},
        {"cast-r-rose", StagePresence::Rose},
    };
    // Reset first, so an unknown id falls back to Classic instead of keeping the previous
    // presence.
    presence = StagePresence::Classic;
    for (const Entry& e : Table)
        if (e.id == id) presence = e.presence;
}

// A shift of the stride in metres, as a share of the cycle: with a cycle of 2, J gets 0.96. Zero
// makes SampleCourse leave the clip distance alone.
float PerformerMotion::PresenceStridePhaseMeters() const {
    switch (presence) {
        case StagePresence::J: return 0.48f * cycle;
        case StagePresence::Snow: return 0.24f * cycle;
        case StagePresence::Velvet: return 0.62f * cycle;
        case StagePresence::Rose: return 0.78f * cycle;
        default: return 0;
    }
}

namespace {
bool Starts(const std::string& name, std::string_view prefix) { return name.starts_with(prefix); }

template <class Visit>
void Walk(Transform* t, Visit& visit) {
    // Parents are visited before their children and children in order, which settles which of
    // several matching names is found first. The visitor cannot stop the descent.
    visit(t);
    for (int i = 0; i < t->childCount(); ++i) Walk(t->GetChild(i), visit);
}
}  // namespace

void PerformerMotion::CacheStrideRig() {
    if (rigCached) return;
    // Set before the search, so a rig with missing bones is not walked again on every sample.
    rigCached = true;
    stridePhaseOffset = Starts(gameObject()->name(), "Harin") ? 0.3f : 0.0f;

    Transform* rootGroup = nullptr;
    Transform* group3 = nullptr;
    Transform* eyeNamed = nullptr;
    // Slots in the order they are tested; each transform fills at most one.
    struct Slot {
        Transform** target;
        std::string_view name;
        bool exact;
    };
    Slot slots[] = {
        {&rootGroup, "Group_0", true},          {&rigPelvis, "Group_1", true},
        {&rigSpine, "torso_", false},           {&collarAnchor, "CollarAnchor_", false},
        {&rigBelt, "MinaBelt_", false},         {&rigClavL, "clavicle_L_", false},
        {&rigClavR, "clavicle_R_", false},      {&rigArmL, "arm_L_", false},
        {&rigForearmL, "forearm_L_", false},    {&rigWristL, "wrist_L_", false},
        {&rigArmR, "arm_R_", false},            {&rigForearmR, "forearm_R_", false},
        {&rigWristR, "wrist_R_", false},        {&rigBootL, "LeftBoot_", false},
        {&rigBootR, "RightBoot_", false},       {&rightIndexKnuckle, "finger2-1_R_", false},
        {&rightLittleKnuckle, "finger5-1_R_", false}, {&indexKnuckle, "finger2-1_L_", false},
        {&littleKnuckle, "finger5-1_L_", false}, {&rigPonytail, "J_HighPonytail", true},
    };
    auto visit = [&](Transform* t) {
        const std::string& name = t->gameObject()->name();
        // These two are tested apart from the slots, so a transform taken here can still fill a
        // slot too.
        if (!group3 && name == "Group_3") group3 = t;
        if (!eyeNamed && (Starts(name, "HarinEyeL_") || Starts(name, "MinaEyeL_"))) eyeNamed = t;
        for (Slot& s : slots) {
            // A filled slot is passed over: the first match in walk order stays, and a later
            // transform with the same prefix is tried against the remaining slots.
            if (*s.target) continue;
            if (s.exact ? name == s.name : Starts(name, s.name)) {
                *s.target = t;
                return;
            }
        }
    };
    Walk(transform(), visit);

    if (rootGroup) {
        // The legs are found by structure, as the first two skinned groups that have a child and a
        // grandchild. The first is taken as right and the second as left, until the boots confirm
        // it below.
        int found = 0;
        for (int i = 0; i < rootGroup->childCount() && found < 2; ++i) {
            Transform* c = rootGroup->GetChild(i);
            if (!Starts(c->gameObject()->name(), "SkinnedMesh_") || c->childCount() == 0) continue;
            Transform* thigh = c->GetChild(0);
            if (thigh->childCount() == 0) continue;
            (found == 0 ? rigThighR : rigThighL) = thigh;
            (found == 0 ? rigKneeR : rigKneeL) = thigh->GetChild(0);
            ++found;
        }
    }
    if (rigKneeL && rigKneeR && rigBootL && rigBootR) {
        // Each knee predicts its ankle 0.497 below itself, and the squared distances to the boots
        // are summed for both pairings. If straight gives 0.3 and crossed 0.02, the legs were
        // found in the other order and are swapped.
        Vector3 guessR = rigKneeR->TransformPoint({0, -0.497f, 0});
        Vector3 guessL = rigKneeL->TransformPoint({0, -0.497f, 0});
        float straight = (guessR - rigBootR->position()).sqrMagnitude() + (guessL - rigBootL->position()).sqrMagnitude();
        float crossed = (guessR - rigBootL->position()).sqrMagnitude() + (guessL - rigBootR->position()).sqrMagnitude();
        if (straight > crossed) {
            std::swap(rigThighL, rigThighR);
            std::swap(rigKneeL, rigKneeR);
        }
        // Measured after the swap, or each shin would point at the other leg's boot. AimLeg uses
        // these vectors as the length and direction of the shin in knee space.
        shinEndR = rigKneeR->InverseTransformPoint(rigBootR->position());
        shinEndL = rigKneeL->InverseTransformPoint(rigBootL->position());
    }
    if (rigSpine) rigSpineRestRot = rigSpine->localRotation();
    // Climbs from the spine to the ancestor directly under the root group, so the torso is found
    // whatever its own name is. Group_3 serves only if this finds nothing.
    if (rootGroup)
        for (Transform* t = rigSpine; t && t->parent(); t = t->parent())
            if (t->parent() == rootGroup) {
                rigTorso = t;
                break;
            }
    if (!rigTorso) rigTorso = group3;
    // The head is the parent of an eye where one is known, the model's lens eyes before the named
    // eye. Only without either is the first Group_ child of the torso used.
    if (!lensEyes.empty() && lensEyes[0]) rigHead = lensEyes[0]->transform()->parent();
    else if (eyeNamed) rigHead = eyeNamed->parent();
    else if (rigTorso)
        for (int i = 0; i < rigTorso->childCount(); ++i)
            if (Starts(rigTorso->GetChild(i)->gameObject()->name(), "Group_")) {
                rigHead = rigTorso->GetChild(i);
                break;
            }
}

void PerformerMotion::SyncMirror() {
    if (humanoidOverlay && SyncPoseHook) SyncPoseHook(*humanoidOverlay);
}

float PerformerMotion::Ease(float value, float from, float to) {
    // Avoids a division by zero. Edges in falling order work as well: from 5 to 3, a value of 4 is
    // halfway.
    if (from == to) return 0;
    return Smooth((value - from) / (to - from));
}

void PerformerMotion::SignHand(bool left, HandSign sign, Vector3 fingers, Vector3 palm, float weight) {
    // Directions are given as for the right hand, so x is flipped for the left.
    if (left) {
        fingers.x = -fingers.x;
        palm.x = -palm.x;
    }
    // A direction of almost no length cannot be normalised, so it counts as a sign without an aim.
    bool valid = fingers.sqrMagnitude() > 1e-6f && palm.sqrMagnitude() > 1e-6f;
    HandSign& base = left ? LeftHandSign : RightHandSign;
    HandSign& over = left ? LeftSignOver : RightSignOver;
    float& overWeight = left ? LeftSignOverWeight : RightSignOverWeight;
    Vector3& fingerAim = left ? LeftFingerAim : RightFingerAim;
    Vector3& palmAim = left ? LeftPalmAim : RightPalmAim;
    float& aimWeight = left ? LeftAimWeight : RightAimWeight;
    // At full weight the sign becomes the new base and the override is cleared. Below that the
    // base stays, and the sign is laid over it by its weight.
    if (weight >= 0.999f) {
        base = sign;
        overWeight = 0;
        fingerAim = fingers;
        palmAim = palm;
        aimWeight = valid ? 1.0f : 0.0f;
        return;
    }
    weight = Clamp01(weight);
    float g = aimWeight;
    if (!valid) {
        // A sign without an aim fades out the aim already there: 0.8 at weight 0.25 leaves 0.6.
        aimWeight = (1 - weight) * g;
    } else if (g <= 0) {
        // With no aim in force the stored directions are stale, so the new ones are taken whole
        // and only the weight grows.
        fingerAim = fingers;
        palmAim = palm;
        aimWeight = weight;
    } else {
        fingerAim = SlerpDirection(Normal(fingerAim), Normal(fingers), weight);
        palmAim = SlerpDirection(Normal(palmAim), Normal(palm), weight);
        // Covers part of the distance still left to 1, so layers add up without passing it: 0.5 at
        // weight 0.5 gives 0.75.
        aimWeight = g + weight * (1 - g);
    }
    over = sign;
    overWeight = weight;
}

void PerformerMotion::ResetBasicAttack() {
    BasicAttackWeight = 0;
    // The saved joints are valid only while this flag is set. Restoring them a second time would
    // overwrite poses made since.
    if (!hasAttackPose) return;
    for (size_t i = 0; i < attackJoints.size(); ++i)
        if (Transform* t = attackJoints[i]) {
            // The size checks allow saved lists that are shorter than the joint list.
            if (i < preAttackRotations.size()) t->SetLocalRotation(preAttackRotations[i]);
            if (i < preAttackPositions.size()) t->SetLocalPosition(preAttackPositions[i]);
        }
    hasAttackPose = false;
}

void PerformerMotion::ResetContact() {
    if (!hasContactPose) return;
    for (int i = 0; i < ContactCount; ++i)
        if (Transform* t = contactJoints[i]) t->SetLocalRotation(preContactRotations[i]);
    // A contact restores the head and the collar anchor by position as well, which the joint
    // rotations do not cover.
    if (rigHead) rigHead->SetLocalPosition(headBeforeContact);
    if (collarAnchor) collarAnchor->SetLocalPosition(collarBeforeContact);
    hasContactPose = false;
}

void PerformerMotion::OnDisable() {
    // Undoes each temporary layer, so the performer is not left with a turned head, a held attack
    // or a contact pose. The resets do nothing when their layer is not active.
    ReleaseLens();
    ResetBasicAttack();
    ResetContact();
    if (snowStyle) snowStyle->ReleaseGreeting();
}

}  // namespace vestrel
