#pragma once
#include "engine/core/Quaternion.h"
#include "engine/core/Vector3.h"

namespace vestrel {

// A point on a course with the course's heading as rotation (local +z along the
// course, +x to its right).
struct CoursePose {
    Vector3 position;
    Quaternion rotation;
};

}  // namespace vestrel
