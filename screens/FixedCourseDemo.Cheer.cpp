#include "director/FixedCourseDemo.h"
#include "world/CoastalStreet.h"

namespace vestrel {
namespace {
// The idols' accent colours belong to the GUI kit's colour vocabulary; until
// it is in, no accent is known and the stage keeps its own colours.
const std::vector<Color>& RunnerAccents() {
    static const std::vector<Color> none;
    return none;
}
}  // namespace

void FixedCourseDemo::DrawCheerRoomOverlay() { cheerRoomOpen = false; }
void FixedCourseDemo::DrawCheerFloatingControls() {}
void FixedCourseDemo::UpdateCheerLiveReaction() {}

void FixedCourseDemo::SyncStageBiasColor() {
    Color colour;
    if (cheerFandom && cheerFandom->TryGetBiasStageColor(RunnerAccents(), colour))
        street->SetStageBiasColor(colour);
    else
        street->SetStageBiasColor(std::nullopt);
}

}  // namespace vestrel
