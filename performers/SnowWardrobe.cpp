// Fitting Snow's costume onto a performer once her casting head is mounted.
#include <string_view>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Renderer.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "performers/PerformerMotion.h"
#include "performers/SnowStageStyle.h"

namespace vestrel {

void PerformerMotion::FitCastingWardrobe(Transform* cast) {
    // Dropping the pointer alone would leave the boots hidden and the drape and trainers in the
    // scene, because SnowStageStyle does this work in Remove, not in a destructor.
    if (snowStyle) snowStyle->Remove();
    snowStyle.reset();
    // A null cast takes the costume off and stops here.
    if (!cast) return;

    Renderer *waves = nullptr, *edges = nullptr, *curtains = nullptr;
    for (Renderer* r : cast->gameObject()->GetComponentsInChildren<Renderer>()) {
        const std::string& name = r->gameObject()->name();
        if (name == "L_SilverWaves") waves = r;
        if (name == "L_WaveEdges") edges = r;
        if (name == "L_FairyCurtains") curtains = r;
    }
    // All three hair pieces must be present; any other head leaves the performer without the
    // costume.
    if (!waves || !edges || !curtains) return;

    CacheStrideRig();
    SkinnedMeshRenderer* shorts = nullptr;
    for (SkinnedMeshRenderer* s : gameObject()->GetComponentsInChildren<SkinnedMeshRenderer>())
        if (std::string_view(s->gameObject()->name()).starts_with("HarinDenimShorts_")) {
            shorts = s;
            break;
        }
    // The drape is measured on the shorts in the standing pose.
    if (shorts) SampleClip(rest, restBinding, warnedRest, "rest", 0);
    // The constructor bakes the shorts and cuts the drape at once, so the rest pose has to be
    // sampled before this line.
    snowStyle = std::make_shared<SnowStageStyle>(rigPelvis, rigWristL, rigWristR, rigBootL, rigBootR, shorts, cast, waves,
                                                 edges, curtains);
}

}  // namespace vestrel
