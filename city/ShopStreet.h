#pragma once
#include "world/CoastalStreet.h"

namespace vestrel {

class Transform;

// The block builder of one district: everything it makes lands under its
// parent, so hiding that root hides the whole district.
class CoastalStreet::ShopStreet {
public:
    ShopStreet(CoastalStreet& coast, Transform* parent);

    CoastalStreet& coast;
    Transform* parent;

    // The waterfront shop street of the scenic coast.
    void Build();
    // The city blocks of the non-scenic Busan courses on the street grid.
    void BuildCourseBlocks();
};

}  // namespace vestrel
