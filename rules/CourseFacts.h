#pragma once

namespace vestrel {

// What the squad tactics read of a course: whether it is the built-in scenic
// course, whether it is a Jongno course, and the team level it recommends.
struct CourseFacts {
    bool IsScenic = false;
    bool IsJongno = false;
    int RecommendedLevel = 0;

    bool operator==(const CourseFacts&) const = default;
};

}  // namespace vestrel
