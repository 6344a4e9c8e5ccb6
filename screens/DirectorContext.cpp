#include "screens/DirectorContext.h"

#include <algorithm>

#include "audio_fx/RunSpeedFeelFx.h"
#include "engine/core/Screen.h"
#include "engine/render/Camera.h"
#include "performers/RunnerView.h"
#include "world/CoastalStreet.h"

namespace vestrel {

DirectorContext::DirectorContext() = default;
DirectorContext::~DirectorContext() = default;

int DirectorContext::RunPerformer(int slot) const {
    if (!run || slot < 0 || slot >= run->Count()) return -1;
    return run->Item(slot).Performer();
}

RunnerView* DirectorContext::RunView(int slot) const {
    int performer = RunPerformer(slot);
    if (performer < 0 || performer >= static_cast<int>(views.size())) return nullptr;
    return views[performer].get();
}

float DirectorContext::CameraAspect() const { return followCamera ? followCamera->aspect() : 16.0f / 9.0f; }

float DirectorContext::GuiScale() {
    float shortSide = static_cast<float>(std::min(Screen::width(), Screen::height()));
    return std::clamp(shortSide / 390.0f, 1.0f, 4.0f);
}

}  // namespace vestrel
