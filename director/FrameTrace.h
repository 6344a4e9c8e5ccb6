#pragma once
#include <string>

namespace vestrel {

class FixedCourseDemo;

// One line of what a repeatable session must reproduce on every machine: the
// screen, each runner's distance and health, the HUD's numbers, the camera.
std::string FrameTraceFields(const FixedCourseDemo& game);

}  // namespace vestrel
