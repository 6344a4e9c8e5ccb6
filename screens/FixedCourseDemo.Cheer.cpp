#include "director/FixedCourseDemo.h"
#include "director/RewardVisuals.h"
#include "rules/RunnerCatalog.h"
#include "world/CoastalStreet.h"

namespace vestrel {
namespace {
std::vector<Color> RunnerAccents() {
    std::vector<Color> accents;
    for (int i = 0; i < RunnerCatalog::Count(); ++i) accents.push_back(RewardVisuals::RunnerAccent(i));
    return accents;
}
}  // namespace

void FixedCourseDemo::DrawCheerRoomOverlay() { cheerRoomOpen = false; }
void FixedCourseDemo::DrawCheerFloatingControls() {
    if (HomeDockShown()) DrawHomeMetaGlassDock();
}
void FixedCourseDemo::UpdateCheerLiveReaction() {}

void FixedCourseDemo::SyncStageBiasColor() {
    Color colour;
    if (cheerFandom && cheerFandom->TryGetBiasStageColor(RunnerAccents(), colour))
        street->SetStageBiasColor(colour);
    else
        street->SetStageBiasColor(std::nullopt);
}

}  // namespace vestrel
