#pragma once
#include "screens/HudIcons.h"
#include "screens/RewardVisuals.h"
#include "rules/RunnerProfile.h"

// What the idol hub's pages share when they draw an idol.
namespace vestrel::idol_hub_drawing {

inline HudIcon RoleIcon(RunnerRole role) {
    switch (role) {
        case RunnerRole::Defender: return HudIcon::Shield;
        case RunnerRole::Healer: return HudIcon::HealCross;
        default: return HudIcon::Burst;
    }
}

inline Color RoleColor(RunnerRole role) {
    switch (role) {
        case RunnerRole::Defender: return RewardVisuals::RouteCyan;
        case RunnerRole::Healer: return RewardVisuals::HpHigh;
        default: return RewardVisuals::XpAmber;
    }
}

}  // namespace vestrel::idol_hub_drawing
