#pragma once
#include <cstdint>

namespace vestrel {

// A runner is on course while Running or Blocked; the other three are final.
enum class RunnerState : std::int32_t { Running, Blocked, Caught, Finished, TimedOut };

// Where a run holds its runners. CourseDefault on a course with a crossing is
// an encounter run; every other choice is a plain race.
enum class CaptureScenario { ClearStreet, LeadAtGate, BothAtGate, TailAtFinish, CourseDefault };

}  // namespace vestrel
