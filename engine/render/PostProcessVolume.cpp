/*
 * Keeps a list of existing volumes, which constructors add to and destructors remove from, and
 * folds the live ones that have a profile and a positive weight into one settings value.
 */
#include "engine/core/StableSort.h"
#include "engine/render/PostProcessVolume.h"

#include <algorithm>

#include "engine/core/GameObject.h"

namespace vestrel {
namespace {

std::vector<PostProcessVolume*>& Registry() {
    static std::vector<PostProcessVolume*> volumes;
    return volumes;
}

}  // namespace

PostProcessVolume::PostProcessVolume() { Registry().push_back(this); }

PostProcessVolume::~PostProcessVolume() {
    auto& r = Registry();
    r.erase(std::remove(r.begin(), r.end(), this), r.end());
}

const std::vector<PostProcessVolume*>& PostProcessVolume::all() { return Registry(); }

bool PostProcessVolume::isLive() const {
    return enabled() && gameObject()->activeInHierarchy() && !gameObject()->IsDestroyPending();
}

PostProcessSettings PostProcessVolume::Blend() {
    static std::vector<PostProcessVolume*> live;  // kept: asked every frame
    live.clear();
    for (auto* v : Registry())
        if (v->isLive() && v->profile && v->weight > 0) live.push_back(v);
    // Stable, so volumes of equal priority keep their construction order.
    StableSortInPlace(live.begin(), live.end(), [](auto* a, auto* b) { return a->priority < b->priority; });
    PostProcessSettings out;
    // Later volumes fade over the earlier result: exposure 1 at weight 1, then 3 at weight 0.5,
    // gives 2.
    for (auto* v : live) out.BlendFrom(v->profile->settings, v->weight);
    return out;
}

}  // namespace vestrel
