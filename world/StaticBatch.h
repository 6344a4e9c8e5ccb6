#pragma once
#include <span>

namespace vestrel {

class Transform;

// Folds the many small static pieces under one root into one mesh per
// material, so a course's hundred dashes and bars cost a draw call a kind.
class StaticBatch {
public:
    // Every enabled mesh renderer in the active part of group's subtree that
    // has one readable submesh, no property block and shares its material and
    // shadow switches with at least one other is drawn from one new object
    // "<material> (merged)" under group instead; the originals stay (their
    // renderers off) so the layout can still be read. Subtrees rooted at
    // `apart` are left alone, for the parts that are shown, hidden or moved on
    // their own. Returns the number of merged objects made.
    static int Combine(Transform* group, std::span<Transform* const> apart = {});
};

}  // namespace vestrel
