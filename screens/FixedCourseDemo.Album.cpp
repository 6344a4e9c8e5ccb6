#include "director/FixedCourseDemo.h"
#include "rules/RunnerCatalog.h"

namespace vestrel {

// The album itself comes with the roster screens; while it is missing its flag stays down.
void FixedCourseDemo::DrawAlbumOverlay() { IsAlbumOpen = false; }

int FixedCourseDemo::FirstCardInMask(int mask) {
    for (int i = 0; i < std::min(RunnerCatalog::Count(), 32); ++i)
        if (mask & (1 << i)) return i;
    return 0;
}

}  // namespace vestrel
