/*
 * Hands out instance ids from one process-wide counter, starting at 1.
 */
#include "engine/core/Object.h"

namespace vestrel {

int Object::NextInstanceID() {
    static int next = 0;
    return ++next;
}

}  // namespace vestrel
