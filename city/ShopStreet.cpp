#include "city/ShopStreet.h"

namespace vestrel {

CoastalStreet::ShopStreet::ShopStreet(CoastalStreet& coast, Transform* parent) : coast(coast), parent(parent) {}

// The shops and blocks come with the city builder; until then the streets
// stand empty under their roots.
void CoastalStreet::ShopStreet::Build() {}
void CoastalStreet::ShopStreet::BuildCourseBlocks() {}

}  // namespace vestrel
