#include "director/FixedCourseDemo.h"

namespace vestrel {

// Not built yet: the flag goes back down so the screens underneath stay usable.
void FixedCourseDemo::DrawItemsOverlay() { itemsPanelOpen = false; }

}  // namespace vestrel
